#include "servers/rendering/rendering_server.h"

#include "core/error/error_macros.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/math_funcs.h"
#include "core/math/rect2.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <cstring>

namespace {

constexpr uint64_t SURFACE_VERSION_FIELD = (uint64_t)RenderingServer::ARRAY_FLAG_FORMAT_VERSION_MASK << RenderingServer::ARRAY_FLAG_FORMAT_VERSION_SHIFT;

// 16-bit quantisation: scale by 65535, clamp, truncate; NaN gives 0.
inline uint16_t quantize_f(float p_value) {
	const float v = p_value * 65535.0f;
	if (!(v > 0.0f)) {
		return 0;
	}
	return v >= 65535.0f ? 65535 : (uint16_t)v;
}

inline uint16_t quantize_d(double p_value) {
	const double v = p_value * 65535.0;
	if (!(v > 0.0)) {
		return 0;
	}
	return v >= 65535.0 ? 65535 : (uint16_t)v;
}

inline float dequantize(uint16_t p_value) {
	return (float)((double)p_value / 65535.0);
}

inline uint8_t color_byte(float p_channel) {
	const double v = (double)p_channel * 255.0;
	if (!(v > 0.0)) {
		return 0;
	}
	return v >= 255.0 ? 255 : (uint8_t)v;
}

inline void put_u16(uint8_t *p_dst, uint16_t p_a, uint16_t p_b) {
	const uint16_t v[2] = { p_a, p_b };
	memcpy(p_dst, v, 4);
}

inline uint16_t get_u16(const uint8_t *p_src) {
	uint16_t v;
	memcpy(&v, p_src, 2);
	return v;
}

inline float get_f32(const uint8_t *p_src) {
	float v;
	memcpy(&v, p_src, 4);
	return v;
}

inline uint32_t custom_element_size(uint64_t p_format, int p_slot) {
	static const uint32_t sizes[RenderingServer::ARRAY_CUSTOM_MAX] = { 4, 4, 4, 8, 4, 8, 12, 16 };
	const uint32_t shift = RenderingServer::ARRAY_FORMAT_CUSTOM_BASE + RenderingServer::ARRAY_FORMAT_CUSTOM_BITS * (p_slot - RenderingServer::ARRAY_CUSTOM0);
	return sizes[(p_format >> shift) & RenderingServer::ARRAY_FORMAT_CUSTOM_MASK];
}

inline uint32_t custom_format(uint64_t p_format, int p_slot) {
	const uint32_t shift = RenderingServer::ARRAY_FORMAT_CUSTOM_BASE + RenderingServer::ARRAY_FORMAT_CUSTOM_BITS * (p_slot - RenderingServer::ARRAY_CUSTOM0);
	return (p_format >> shift) & RenderingServer::ARRAY_FORMAT_CUSTOM_MASK;
}

// Index width of the main index buffer: 2 bytes for 1 to 65536 vertices.
inline uint32_t index_width(int64_t p_vertex_len) {
	return (p_vertex_len > 0 && p_vertex_len <= 65536) ? 2 : 4;
}

// The tangent generated for a normal without a tangent array.
inline Vector3 generated_tangent(const Vector3 &p_normal) {
	const Vector3 n = p_normal.normalized();
	return Vector3(n.z, -n.x, n.y).cross(n).normalized();
}

// Compressed normal and tangent: the rotation axis (octahedral) and the angle code.
inline void encode_rotation(const Vector3 &p_normal, const Vector3 &p_tangent, float p_sign, uint16_t r_axis[2], uint16_t &r_angle) {
	const Vector3 n = p_normal.normalized();
	const Vector3 t = p_tangent.normalized();
	const Vector3 b = n.cross(t).normalized();
	Basis basis;
	basis.rows[0] = t;
	basis.rows[1] = b;
	basis.rows[2] = n;
	Vector3 axis;
	real_t angle;
	basis.get_axis_angle(axis, angle);
	const double r = (double)angle / Math::PI_64;
	double code;
	if (p_sign < 0.0f) {
		code = CLAMP((1.0 - r) * 0.5, 0.0, 0.49999);
	} else {
		code = CLAMP(r * 0.5 + 0.5, 0.500008, 1.0);
	}
	r_angle = quantize_f((float)code);
	const Vector2 oct = axis.octahedron_encode();
	r_axis[0] = quantize_f(oct.x);
	r_axis[1] = quantize_f(oct.y);
}

inline void decode_rotation(uint16_t p_axis_a, uint16_t p_axis_b, uint16_t p_angle, Vector3 &r_normal, Vector3 &r_tangent, float &r_sign) {
	const Vector3 axis = Vector3::octahedron_decode(Vector2(dequantize(p_axis_a), dequantize(p_axis_b)));
	const float c = dequantize(p_angle);
	const float angle = (float)(Math::abs(2.0 * (double)c - 1.0) * Math::PI_64);
	Basis basis;
	basis.set_axis_angle(axis, angle);
	r_normal = basis.rows[2];
	r_tangent = basis.rows[0];
	r_sign = c > 0.5f ? 1.0f : -1.0f;
}

inline void encode_tangent(const Vector3 &p_tangent, float p_sign, uint16_t r_value[2]) {
	const Vector2 enc = p_tangent.tangent_octahedron_encode(p_sign);
	r_value[0] = quantize_f(enc.x);
	r_value[1] = quantize_f(enc.y);
	if (r_value[0] == 0 && r_value[1] == 65535) {
		// (0, 65535) decodes ambiguously; store the equivalent corner.
		r_value[0] = 65535;
	}
}

// A UV scale whose components are all within 0.00001 of zero means unscaled UVs.
inline bool uv_scale_is_zero(const Vector4 &p_scale) {
	return Math::abs(p_scale.x) < 0.00001f && Math::abs(p_scale.y) < 0.00001f && Math::abs(p_scale.z) < 0.00001f && Math::abs(p_scale.w) < 0.00001f;
}

// Tangents given as 32- or 64-bit floats, narrowed to 32-bit.
PackedFloat32Array read_tangents(const Variant &p_value) {
	if (p_value.get_type() == Variant::PACKED_FLOAT64_ARRAY) {
		const PackedFloat64Array src = p_value;
		PackedFloat32Array dst;
		dst.resize(src.size());
		float *w = dst.ptrw();
		for (int64_t i = 0; i < src.size(); i++) {
			w[i] = (float)src[i];
		}
		return dst;
	}
	return p_value;
}

} // namespace

namespace {

// The walk over the slots; the decoder uses it as well as the server.
void mesh_surface_make_offsets_from_format(uint64_t p_format, int p_vertex_len, int p_index_len, uint32_t *r_offsets, uint32_t &r_vertex_element_size, uint32_t &r_normal_element_size, uint32_t &r_attrib_element_size, uint32_t &r_skin_element_size) {
	r_vertex_element_size = 0;
	r_normal_element_size = 0;
	r_attrib_element_size = 0;
	r_skin_element_size = 0;

	uint32_t *size_accum = nullptr;

	for (int i = 0; i < (int)RenderingServer::ARRAY_MAX; i++) {
		r_offsets[i] = 0;

		if (i == RenderingServer::ARRAY_VERTEX) {
			size_accum = &r_vertex_element_size;
		} else if (i == RenderingServer::ARRAY_NORMAL) {
			size_accum = &r_normal_element_size;
		} else if (i == RenderingServer::ARRAY_COLOR) {
			size_accum = &r_attrib_element_size;
		} else if (i == RenderingServer::ARRAY_BONES) {
			size_accum = &r_skin_element_size;
		}

		if (!(p_format & (1ULL << i))) {
			continue;
		}

		uint32_t elem_size = 0;
		switch (i) {
			case RenderingServer::ARRAY_VERTEX:
				elem_size = (p_format & (RenderingServer::ARRAY_FLAG_USE_2D_VERTICES | RenderingServer::ARRAY_FLAG_COMPRESS_ATTRIBUTES)) ? 8 : 12;
				break;
			case RenderingServer::ARRAY_NORMAL:
				elem_size = 4;
				break;
			case RenderingServer::ARRAY_TANGENT:
				elem_size = (p_format & RenderingServer::ARRAY_FLAG_COMPRESS_ATTRIBUTES) ? 0 : 4;
				break;
			case RenderingServer::ARRAY_COLOR:
				elem_size = 4;
				break;
			case RenderingServer::ARRAY_TEX_UV:
			case RenderingServer::ARRAY_TEX_UV2:
				elem_size = (p_format & RenderingServer::ARRAY_FLAG_COMPRESS_ATTRIBUTES) ? 4 : 8;
				break;
			case RenderingServer::ARRAY_CUSTOM0:
			case RenderingServer::ARRAY_CUSTOM1:
			case RenderingServer::ARRAY_CUSTOM2:
			case RenderingServer::ARRAY_CUSTOM3:
				elem_size = custom_element_size(p_format, i);
				break;
			case RenderingServer::ARRAY_BONES:
			case RenderingServer::ARRAY_WEIGHTS:
				elem_size = (p_format & RenderingServer::ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 16 : 8;
				break;
			case RenderingServer::ARRAY_INDEX:
				if (p_index_len <= 0) {
					ERR_PRINT("index_array_len==NO_INDEX_ARRAY");
					continue;
				}
				r_offsets[i] = index_width(p_vertex_len);
				continue;
		}

		r_offsets[i] = *size_accum;
		if (i == RenderingServer::ARRAY_NORMAL || i == RenderingServer::ARRAY_TANGENT) {
			r_offsets[i] += (uint32_t)((uint64_t)r_vertex_element_size * (uint64_t)(uint32_t)p_vertex_len);
		}
		*size_accum += elem_size;
	}
}

} // namespace

void RenderingServer::mesh_surface_make_offsets_from_format(uint64_t p_format, int p_vertex_len, int p_index_len, uint32_t *r_offsets, uint32_t &r_vertex_element_size, uint32_t &r_normal_element_size, uint32_t &r_attrib_element_size, uint32_t &r_skin_element_size) const {
	::mesh_surface_make_offsets_from_format(p_format, p_vertex_len, p_index_len, r_offsets, r_vertex_element_size, r_normal_element_size, r_attrib_element_size, r_skin_element_size);
}

uint32_t RenderingServer::mesh_surface_get_format_offset(BitField<ArrayFormat> p_format, int p_vertex_len, int p_array_index) const {
	ERR_FAIL_INDEX_V(p_array_index, ARRAY_MAX, 0);
	const uint64_t format = (uint64_t)(int64_t)p_format & ~(uint64_t)ARRAY_FORMAT_INDEX;
	uint32_t offsets[ARRAY_MAX];
	uint32_t vs, ns, as, ss;
	mesh_surface_make_offsets_from_format(format, p_vertex_len, 0, offsets, vs, ns, as, ss);
	return offsets[p_array_index];
}

#define SURFACE_STRIDE_QUERY(m_name, m_result)                                                        \
	uint32_t RenderingServer::m_name(BitField<ArrayFormat> p_format, int p_vertex_len) const { \
		const uint64_t format = (uint64_t)(int64_t)p_format & ~(uint64_t)ARRAY_FORMAT_INDEX; \
		uint32_t offsets[ARRAY_MAX]; \
		uint32_t vs, ns, as, ss; \
		mesh_surface_make_offsets_from_format(format, p_vertex_len, 0, offsets, vs, ns, as, ss); \
		return m_result;                                                                              \
	}

SURFACE_STRIDE_QUERY(mesh_surface_get_format_vertex_stride, vs)
SURFACE_STRIDE_QUERY(mesh_surface_get_format_normal_tangent_stride, ns)
SURFACE_STRIDE_QUERY(mesh_surface_get_format_attribute_stride, as)
SURFACE_STRIDE_QUERY(mesh_surface_get_format_skin_stride, ss)

#undef SURFACE_STRIDE_QUERY

uint32_t RenderingServer::mesh_surface_get_format_index_stride(BitField<ArrayFormat> p_format, int p_vertex_len) const {
	if (!((uint64_t)(int64_t)p_format & ARRAY_FORMAT_INDEX)) {
		return 0;
	}
	return index_width(p_vertex_len);
}

namespace {

// The array writer: the buffers already have their final sizes.
Error _surface_set_data(const Array &p_arrays, uint64_t p_format, const uint32_t *p_offsets, uint32_t p_vertex_stride, uint32_t p_normal_stride, uint32_t p_attrib_stride, uint32_t p_skin_stride, Vector<uint8_t> &r_vertex_array, Vector<uint8_t> &r_attrib_array, Vector<uint8_t> &r_skin_array, int p_vertex_array_len, Vector<uint8_t> &r_index_array, int p_index_array_len, AABB &r_aabb, Vector<AABB> &r_bone_aabb, Vector4 &r_uv_scale) {
	ERR_FAIL_COND_V(p_arrays.size() != RenderingServer::ARRAY_MAX, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_vertex_array_len < 0, ERR_INVALID_PARAMETER);
	// Every write below stays inside buffers of these sizes.
	const uint64_t vertex_len = (uint64_t)p_vertex_array_len;
	ERR_FAIL_COND_V((uint64_t)r_vertex_array.size() < vertex_len * ((uint64_t)p_vertex_stride + p_normal_stride), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V((uint64_t)r_attrib_array.size() < vertex_len * p_attrib_stride, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V((uint64_t)r_skin_array.size() < vertex_len * p_skin_stride, ERR_INVALID_PARAMETER);

	uint8_t *vw = r_vertex_array.ptrw();
	uint8_t *aw = r_attrib_array.ptrw();
	uint8_t *sw = r_skin_array.ptrw();
	uint8_t *iw = nullptr;
	if (r_index_array.size()) {
		iw = r_index_array.ptrw();
	}

	const bool compressed = p_format & RenderingServer::ARRAY_FLAG_COMPRESS_ATTRIBUTES;
	int max_bone = 0;

	if (compressed && (p_format & (RenderingServer::ARRAY_FORMAT_TEX_UV | RenderingServer::ARRAY_FORMAT_TEX_UV2))) {
		const PackedVector2Array uvs = (p_format & RenderingServer::ARRAY_FORMAT_TEX_UV) ? p_arrays[RenderingServer::ARRAY_TEX_UV].operator PackedVector2Array() : PackedVector2Array();
		const PackedVector2Array uv2s = (p_format & RenderingServer::ARRAY_FORMAT_TEX_UV2) ? p_arrays[RenderingServer::ARRAY_TEX_UV2].operator PackedVector2Array() : PackedVector2Array();
		Vector2 uv_max, uv_min, uv2_max, uv2_min;
		for (int64_t i = 0; i < uvs.size(); i++) {
			uv_max = uv_max.max(uvs[i]);
			uv_min = uv_min.min(uvs[i]);
		}
		for (int64_t i = 0; i < uv2s.size(); i++) {
			uv2_max = uv2_max.max(uv2s[i]);
			uv2_min = uv2_min.min(uv2s[i]);
		}
		const Vector4 m(MAX(Math::abs(uv_max.x), Math::abs(uv_min.x)), MAX(Math::abs(uv_max.y), Math::abs(uv_min.y)), MAX(Math::abs(uv2_max.x), Math::abs(uv2_min.x)), MAX(Math::abs(uv2_max.y), Math::abs(uv2_min.y)));
		if (m.x > 1 || m.y > 1 || m.z > 1 || m.w > 1 || uv_min.x < 0 || uv_min.y < 0 || uv2_min.x < 0 || uv2_min.y < 0) {
			r_uv_scale = m * 2.0f;
		} else {
			r_uv_scale = Vector4();
		}
	}

	for (int ai = 0; ai < (int)RenderingServer::ARRAY_MAX; ai++) {
		if (!(p_format & (1ULL << ai))) {
			continue;
		}

		switch (ai) {
			case RenderingServer::ARRAY_VERTEX: {
				if (p_format & RenderingServer::ARRAY_FLAG_USE_2D_VERTICES) {
					const PackedVector2Array array = p_arrays[ai];
					ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
					const Vector2 *src = array.ptr();
					Rect2 aabb;
					for (int i = 0; i < p_vertex_array_len; i++) {
						memcpy(&vw[p_offsets[ai] + (uint64_t)i * p_vertex_stride], &src[i], sizeof(float) * 2);
						if (i == 0) {
							aabb = Rect2(src[i], Vector2(0.00001, 0.00001));
						} else {
							const Vector2 begin = aabb.position.min(src[i]);
							const Vector2 end = (aabb.position + aabb.size).max(src[i]);
							aabb = Rect2(begin, end - begin);
						}
					}
					r_aabb = AABB(Vector3(aabb.position.x, aabb.position.y, 0), Vector3(aabb.size.x, aabb.size.y, 0));
				} else {
					const PackedVector3Array array = p_arrays[ai];
					ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
					const Vector3 *src = array.ptr();

					if (p_vertex_array_len > 0) {
						Vector3 lo = src[0];
						Vector3 hi = src[0];
						for (int i = 1; i < p_vertex_array_len; i++) {
							lo = lo.min(src[i]);
							hi = hi.max(src[i]);
						}
						r_aabb = AABB(lo, (hi - lo).maxf(0.00001));
					} else {
						r_aabb = AABB();
					}

					if (!compressed) {
						for (int i = 0; i < p_vertex_array_len; i++) {
							memcpy(&vw[p_offsets[ai] + (uint64_t)i * p_vertex_stride], &src[i], sizeof(float) * 3);
						}
					} else {
						const Vector3 pos = r_aabb.position;
						const Vector3 size = r_aabb.size;
						const bool with_normals = p_format & RenderingServer::ARRAY_FORMAT_NORMAL;
						PackedVector3Array normal_array;
						PackedFloat32Array tangent_array;
						if (with_normals) {
							ERR_FAIL_COND_V(p_arrays[RenderingServer::ARRAY_NORMAL].get_type() != Variant::PACKED_VECTOR3_ARRAY, ERR_INVALID_PARAMETER);
							normal_array = p_arrays[RenderingServer::ARRAY_NORMAL];
							ERR_FAIL_COND_V(normal_array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
							const Variant::Type tangent_type = p_arrays[RenderingServer::ARRAY_TANGENT].get_type();
							ERR_FAIL_COND_V(tangent_type != Variant::PACKED_FLOAT32_ARRAY && tangent_type != Variant::PACKED_FLOAT64_ARRAY && tangent_type != Variant::NIL, ERR_INVALID_PARAMETER);
							if (tangent_type != Variant::NIL) {
								tangent_array = read_tangents(p_arrays[RenderingServer::ARRAY_TANGENT]);
								ERR_FAIL_COND_V(tangent_array.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
							}
						}
						const Vector3 *normals = normal_array.ptr();
						const float *tangents = tangent_array.ptr();
						for (int i = 0; i < p_vertex_array_len; i++) {
							uint16_t v[4];
							for (int k = 0; k < 3; k++) {
								v[k] = quantize_f((src[i][k] - pos[k]) / size[k]);
							}
							v[3] = 0;
							if (with_normals) {
								Vector3 tangent;
								float sign = 1.0f;
								if (tangents) {
									tangent = Vector3(tangents[i * 4 + 0], tangents[i * 4 + 1], tangents[i * 4 + 2]);
									sign = tangents[i * 4 + 3];
								} else {
									tangent = generated_tangent(normals[i]);
								}
								uint16_t axis[2];
								encode_rotation(normals[i], tangent, sign, axis, v[3]);
								put_u16(&vw[p_offsets[RenderingServer::ARRAY_NORMAL] + (uint64_t)i * p_normal_stride], axis[0], axis[1]);
							}
							memcpy(&vw[p_offsets[ai] + (uint64_t)i * p_vertex_stride], v, 8);
						}
					}
				}
			} break;
			case RenderingServer::ARRAY_NORMAL: {
				if (compressed) {
					break; // Written with the positions.
				}
				ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_VECTOR3_ARRAY, ERR_INVALID_PARAMETER);
				const PackedVector3Array array = p_arrays[ai];
				ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
				const Vector3 *src = array.ptr();
				for (int i = 0; i < p_vertex_array_len; i++) {
					const Vector2 res = src[i].octahedron_encode();
					put_u16(&vw[p_offsets[ai] + (uint64_t)i * p_normal_stride], quantize_f(res.x), quantize_f(res.y));
				}
			} break;
			case RenderingServer::ARRAY_TANGENT: {
				if (compressed) {
					break; // Carried by the rotation of the normal slot.
				}
				const Variant::Type type = p_arrays[ai].get_type();
				ERR_FAIL_COND_V(type != Variant::PACKED_FLOAT32_ARRAY && type != Variant::PACKED_FLOAT64_ARRAY && type != Variant::NIL, ERR_INVALID_PARAMETER);
				if (type == Variant::NIL) {
					ERR_FAIL_COND_V(p_arrays[RenderingServer::ARRAY_NORMAL].get_type() != Variant::PACKED_VECTOR3_ARRAY, ERR_INVALID_PARAMETER);
					const PackedVector3Array normal_array = p_arrays[RenderingServer::ARRAY_NORMAL];
					ERR_FAIL_COND_V(normal_array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
					const Vector3 *normals = normal_array.ptr();
					for (int i = 0; i < p_vertex_array_len; i++) {
						uint16_t v[2];
						encode_tangent(generated_tangent(normals[i]), 1.0f, v);
						put_u16(&vw[p_offsets[ai] + (uint64_t)i * p_normal_stride], v[0], v[1]);
					}
				} else {
					const PackedFloat32Array array = read_tangents(p_arrays[ai]);
					ERR_FAIL_COND_V(array.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
					const float *src = array.ptr();
					for (int i = 0; i < p_vertex_array_len; i++) {
						uint16_t v[2];
						encode_tangent(Vector3(src[i * 4 + 0], src[i * 4 + 1], src[i * 4 + 2]), src[i * 4 + 3], v);
						put_u16(&vw[p_offsets[ai] + (uint64_t)i * p_normal_stride], v[0], v[1]);
					}
				}
			} break;
			case RenderingServer::ARRAY_COLOR: {
				ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_COLOR_ARRAY, ERR_INVALID_PARAMETER);
				const PackedColorArray array = p_arrays[ai];
				ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
				const Color *src = array.ptr();
				for (int i = 0; i < p_vertex_array_len; i++) {
					const uint8_t color8[4] = { color_byte(src[i].r), color_byte(src[i].g), color_byte(src[i].b), color_byte(src[i].a) };
					memcpy(&aw[p_offsets[ai] + (uint64_t)i * p_attrib_stride], color8, 4);
				}
			} break;
			case RenderingServer::ARRAY_TEX_UV:
			case RenderingServer::ARRAY_TEX_UV2: {
				ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_VECTOR3_ARRAY && p_arrays[ai].get_type() != Variant::PACKED_VECTOR2_ARRAY, ERR_INVALID_PARAMETER);
				const PackedVector2Array array = p_arrays[ai];
				ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
				const Vector2 *src = array.ptr();
				const float sx = ai == RenderingServer::ARRAY_TEX_UV ? r_uv_scale.x : r_uv_scale.z;
				const float sy = ai == RenderingServer::ARRAY_TEX_UV ? r_uv_scale.y : r_uv_scale.w;
				const bool scaled = !uv_scale_is_zero(r_uv_scale);
				for (int i = 0; i < p_vertex_array_len; i++) {
					uint8_t *dst = &aw[p_offsets[ai] + (uint64_t)i * p_attrib_stride];
					if (compressed) {
						if (scaled) {
							put_u16(dst, quantize_f(src[i].x / sx + 0.5f), quantize_f(src[i].y / sy + 0.5f));
						} else {
							put_u16(dst, quantize_f(src[i].x), quantize_f(src[i].y));
						}
					} else {
						memcpy(dst, &src[i], sizeof(float) * 2);
					}
				}
			} break;
			case RenderingServer::ARRAY_CUSTOM0:
			case RenderingServer::ARRAY_CUSTOM1:
			case RenderingServer::ARRAY_CUSTOM2:
			case RenderingServer::ARRAY_CUSTOM3: {
				const uint32_t type = custom_format(p_format, ai);
				switch (type) {
					case RenderingServer::ARRAY_CUSTOM_RGBA8_UNORM:
					case RenderingServer::ARRAY_CUSTOM_RGBA8_SNORM:
					case RenderingServer::ARRAY_CUSTOM_RG_HALF: {
						ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_BYTE_ARRAY, ERR_INVALID_PARAMETER);
						const PackedByteArray array = p_arrays[ai];
						ERR_FAIL_COND_V(array.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
						const uint8_t *src = array.ptr();
						for (int i = 0; i < p_vertex_array_len; i++) {
							memcpy(&aw[p_offsets[ai] + (uint64_t)i * p_attrib_stride], &src[i * 4], 4);
						}
					} break;
					case RenderingServer::ARRAY_CUSTOM_RGBA_HALF: {
						ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_BYTE_ARRAY, ERR_INVALID_PARAMETER);
						const PackedByteArray array = p_arrays[ai];
						ERR_FAIL_COND_V(array.size() != p_vertex_array_len * 8, ERR_INVALID_PARAMETER);
						const uint8_t *src = array.ptr();
						for (int i = 0; i < p_vertex_array_len; i++) {
							memcpy(&aw[p_offsets[ai] + (uint64_t)i * p_attrib_stride], &src[(int64_t)i * 8], 8);
						}
					} break;
					default: {
						ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_FLOAT32_ARRAY, ERR_INVALID_PARAMETER);
						const PackedFloat32Array array = p_arrays[ai];
						const int64_t s = type - RenderingServer::ARRAY_CUSTOM_R_FLOAT + 1;
						ERR_FAIL_COND_V(array.size() != p_vertex_array_len * s, ERR_INVALID_PARAMETER);
						const float *src = array.ptr();
						for (int i = 0; i < p_vertex_array_len; i++) {
							memcpy(&aw[p_offsets[ai] + (uint64_t)i * p_attrib_stride], &src[i * s], sizeof(float) * s);
						}
					} break;
				}
			} break;
			case RenderingServer::ARRAY_BONES: {
				ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_INT32_ARRAY && p_arrays[ai].get_type() != Variant::PACKED_FLOAT32_ARRAY, ERR_INVALID_PARAMETER);
				const PackedInt32Array array = p_arrays[ai];
				const uint32_t bone_count = (p_format & RenderingServer::ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 8 : 4;
				ERR_FAIL_COND_V(array.size() != (int32_t)(p_vertex_array_len * bone_count), ERR_INVALID_PARAMETER);
				const int32_t *src = array.ptr();
				for (int i = 0; i < p_vertex_array_len; i++) {
					uint16_t data[8];
					for (uint32_t j = 0; j < bone_count; j++) {
						data[j] = (uint16_t)(uint32_t)src[(int64_t)i * bone_count + j];
						max_bone = MAX((int)data[j], max_bone);
					}
					memcpy(&sw[p_offsets[ai] + (uint64_t)i * p_skin_stride], data, 2 * bone_count);
				}
			} break;
			case RenderingServer::ARRAY_WEIGHTS: {
				const Variant::Type type = p_arrays[ai].get_type();
				ERR_FAIL_COND_V(type != Variant::PACKED_FLOAT32_ARRAY && type != Variant::PACKED_FLOAT64_ARRAY, ERR_INVALID_PARAMETER);
				const uint32_t bone_count = (p_format & RenderingServer::ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 8 : 4;
				if (type == Variant::PACKED_FLOAT32_ARRAY) {
					const PackedFloat32Array array = p_arrays[ai];
					ERR_FAIL_COND_V(array.size() != (int32_t)(p_vertex_array_len * bone_count), ERR_INVALID_PARAMETER);
					const float *src = array.ptr();
					for (int i = 0; i < p_vertex_array_len; i++) {
						uint16_t data[8];
						for (uint32_t j = 0; j < bone_count; j++) {
							data[j] = quantize_f(src[(int64_t)i * bone_count + j]);
						}
						memcpy(&sw[p_offsets[ai] + (uint64_t)i * p_skin_stride], data, 2 * bone_count);
					}
				} else {
					const PackedFloat64Array array = p_arrays[ai];
					ERR_FAIL_COND_V(array.size() != (int32_t)(p_vertex_array_len * bone_count), ERR_INVALID_PARAMETER);
					const double *src = array.ptr();
					for (int i = 0; i < p_vertex_array_len; i++) {
						uint16_t data[8];
						for (uint32_t j = 0; j < bone_count; j++) {
							data[j] = quantize_d(src[(int64_t)i * bone_count + j]);
						}
						memcpy(&sw[p_offsets[ai] + (uint64_t)i * p_skin_stride], data, 2 * bone_count);
					}
				}
			} break;
			case RenderingServer::ARRAY_INDEX: {
				ERR_FAIL_NULL_V(iw, ERR_INVALID_DATA);
				ERR_FAIL_COND_V(p_index_array_len <= 0, ERR_INVALID_DATA);
				ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_INT32_ARRAY, ERR_INVALID_PARAMETER);
				const Vector<int> indices = p_arrays[ai];
				ERR_FAIL_COND_V(indices.is_empty(), ERR_INVALID_PARAMETER);
				ERR_FAIL_COND_V(indices.size() != p_index_array_len, ERR_INVALID_PARAMETER);
				const uint32_t width = index_width(p_vertex_array_len);
				ERR_FAIL_COND_V((uint64_t)r_index_array.size() < (uint64_t)p_index_array_len * width, ERR_INVALID_PARAMETER);
				const int *src = indices.ptr();
				for (int i = 0; i < p_index_array_len; i++) {
					if (width == 2) {
						const uint16_t v = (uint16_t)(uint32_t)src[i];
						memcpy(&iw[(int64_t)i * 2], &v, 2);
					} else {
						memcpy(&iw[(int64_t)i * 4], &src[i], 4);
					}
				}
			} break;
		}
	}

	if (p_format & RenderingServer::ARRAY_FORMAT_BONES) {
		const int total_bones = max_bone + 1;
		const bool first = r_bone_aabb.is_empty();
		r_bone_aabb.resize(total_bones);
		if (first) {
			AABB *w = r_bone_aabb.ptrw();
			for (int i = 0; i < total_bones; i++) {
				w[i].size = Vector3(-1, -1, -1);
			}
		}
		bool any_valid = false;
		const PackedVector3Array vertices = p_arrays[RenderingServer::ARRAY_VERTEX];
		const PackedInt32Array bones = p_arrays[RenderingServer::ARRAY_BONES];
		const PackedFloat32Array weights = p_arrays[RenderingServer::ARRAY_WEIGHTS];
		const int64_t bone_count = (p_format & RenderingServer::ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 8 : 4;
		if (!vertices.is_empty() && bones.size() == vertices.size() * bone_count && weights.size() == bones.size()) {
			const Vector3 *v = vertices.ptr();
			const int32_t *bi = bones.ptr();
			const float *bw = weights.ptr();
			AABB *bptr = r_bone_aabb.ptrw();
			for (int64_t i = 0; i < vertices.size(); i++) {
				for (int64_t j = 0; j < bone_count; j++) {
					const int idx = bi[i * bone_count + j];
					const float w = bw[i * bone_count + j];
					if (w == 0) {
						continue;
					}
					ERR_FAIL_INDEX_V(idx, total_bones, ERR_INVALID_DATA);
					if (bptr[idx].size.x < 0) {
						bptr[idx] = AABB(v[i], Vector3(0.00001, 0.00001, 0.00001));
						any_valid = true;
					} else {
						bptr[idx].expand_in_place(v[i]);
					}
				}
			}
		}
		if (first && !any_valid) {
			r_bone_aabb.clear();
		}
	}
	return OK;
}

} // namespace

Error RenderingServer::mesh_create_surface_data_from_arrays(SurfaceData *r_surface_data, PrimitiveType p_primitive, const Array &p_arrays, const Array &p_blend_shapes, const Dictionary &p_lods, uint64_t p_compress_format) {
	ERR_FAIL_NULL_V(r_surface_data, ERR_INVALID_PARAMETER);
	ERR_FAIL_INDEX_V(p_primitive, RenderingServer::PRIMITIVE_MAX, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_arrays.size() != RenderingServer::ARRAY_MAX, ERR_INVALID_PARAMETER);

	uint64_t format = 0;
	int array_len = 0;
	int index_array_len = 0;

	for (int i = 0; i < p_arrays.size(); i++) {
		if (p_arrays[i].get_type() == Variant::NIL) {
			continue;
		}
		format |= (1ULL << i);

		if (i == RenderingServer::ARRAY_VERTEX) {
			switch (p_arrays[i].get_type()) {
				case Variant::PACKED_VECTOR2_ARRAY: {
					array_len = (int)p_arrays[i].operator PackedVector2Array().size();
					format |= ARRAY_FLAG_USE_2D_VERTICES;
				} break;
				case Variant::PACKED_VECTOR3_ARRAY: {
					ERR_FAIL_COND_V(p_compress_format & ARRAY_FLAG_USE_2D_VERTICES, ERR_INVALID_PARAMETER);
					array_len = (int)p_arrays[i].operator PackedVector3Array().size();
				} break;
				default: {
					ERR_FAIL_V_MSG(ERR_INVALID_DATA, "Vertex array must be a PackedVector2Array or PackedVector3Array.");
				} break;
			}
			ERR_FAIL_COND_V(array_len == 0, ERR_INVALID_DATA);
		} else if (i == RenderingServer::ARRAY_NORMAL) {
			if (p_arrays[RenderingServer::ARRAY_TANGENT].get_type() == Variant::NIL) {
				// Tangents are generated from the normals.
				format |= (1ULL << RenderingServer::ARRAY_TANGENT);
			}
		} else if (i == RenderingServer::ARRAY_BONES) {
			switch (p_arrays[i].get_type()) {
				case Variant::PACKED_INT32_ARRAY: {
					const PackedVector3Array vertices = p_arrays[RenderingServer::ARRAY_VERTEX];
					const PackedInt32Array bones = p_arrays[i];
					const int32_t bone_8_group_count = bones.size() / (ARRAY_WEIGHTS_SIZE * 2);
					const int32_t vertex_count = vertices.size();
					if (vertex_count == bone_8_group_count) {
						format |= RenderingServer::ARRAY_FLAG_USE_8_BONE_WEIGHTS;
					}
				} break;
				default: {
					ERR_FAIL_V_MSG(ERR_INVALID_DATA, "Bones array must be a PackedInt32Array.");
				} break;
			}
		} else if (i == RenderingServer::ARRAY_INDEX) {
			index_array_len = (int)p_arrays[i].operator PackedInt32Array().size();
		}
	}

	if (p_blend_shapes.size()) {
		// Each blend shape carries the vertex, normal and tangent arrays of the surface.
		for (int i = 0; i < p_blend_shapes.size(); i++) {
			uint64_t bsformat = 0;
			const Array arr = p_blend_shapes[i];
			for (int j = 0; j < arr.size(); j++) {
				if (arr[j].get_type() != Variant::NIL) {
					bsformat |= (1ULL << j);
				}
			}
			if (bsformat & RenderingServer::ARRAY_FORMAT_NORMAL) {
				bsformat |= RenderingServer::ARRAY_FORMAT_TANGENT;
			}
			ERR_FAIL_COND_V_MSG(bsformat != (format & RenderingServer::ARRAY_FORMAT_BLEND_SHAPE_MASK), ERR_INVALID_PARAMETER, "Blend shape format must match the main array format for Vertex, Normal and Tangent arrays.");
		}
	}

	for (uint32_t i = 0; i < RenderingServer::ARRAY_CUSTOM_COUNT; ++i) {
		// Include the custom format of each custom array present.
		if (format & (1ULL << (ARRAY_CUSTOM0 + i))) {
			const uint32_t shift = ARRAY_FORMAT_CUSTOM_BASE + i * ARRAY_FORMAT_CUSTOM_BITS;
			format |= (uint64_t)(ARRAY_FORMAT_CUSTOM_MASK << shift) & p_compress_format;
		}
	}

	// Every flag from bit 13 upward comes from the caller; the version is ours.
	uint64_t compress_format = p_compress_format & ~((1ULL << ARRAY_FORMAT_CUSTOM_BASE) - 1);
	compress_format &= ~SURFACE_VERSION_FIELD;
	format &= ~SURFACE_VERSION_FIELD;
	format |= compress_format | RenderingServer::ARRAY_FLAG_FORMAT_CURRENT_VERSION;

	uint32_t offsets[RenderingServer::ARRAY_MAX];
	uint32_t vertex_element_size;
	uint32_t normal_element_size;
	uint32_t attrib_element_size;
	uint32_t skin_element_size;
	mesh_surface_make_offsets_from_format(format, array_len, index_array_len, offsets, vertex_element_size, normal_element_size, attrib_element_size, skin_element_size);

	if ((format & RenderingServer::ARRAY_FORMAT_VERTEX) == 0 && !(format & RenderingServer::ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY)) {
		ERR_PRINT("Mesh created without vertex array. This mesh will not be visible with the default shader. If using an empty vertex array is intentional, create the mesh with the ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY flag to silence this error.");
		format |= RenderingServer::ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY;
	}

	if ((format & RenderingServer::ARRAY_FLAG_COMPRESS_ATTRIBUTES) && ((format & RenderingServer::ARRAY_FORMAT_NORMAL) || (format & RenderingServer::ARRAY_FORMAT_TANGENT))) {
		// Compressed normals and tangents live in the positions' fourth value.
		ERR_FAIL_COND_V_MSG(!(format & RenderingServer::ARRAY_FORMAT_VERTEX), ERR_INVALID_PARAMETER, "Can't use compression flag 'ARRAY_FLAG_COMPRESS_ATTRIBUTES' while using normals or tangents without vertex array.");
		ERR_FAIL_COND_V_MSG(!(format & RenderingServer::ARRAY_FORMAT_NORMAL), ERR_INVALID_PARAMETER, "Can't use compression flag 'ARRAY_FLAG_COMPRESS_ATTRIBUTES' while using tangents without normal array.");
	}

	// Offsets are 32-bit: a surface whose buffers would not fit them is refused.
	const uint64_t vertex_array_size = ((uint64_t)vertex_element_size + normal_element_size) * (uint64_t)array_len;
	const uint64_t attrib_array_size = (uint64_t)attrib_element_size * (uint64_t)array_len;
	const uint64_t skin_array_size = (uint64_t)skin_element_size * (uint64_t)array_len;
	const uint64_t index_array_size = (uint64_t)offsets[RenderingServer::ARRAY_INDEX] * (uint64_t)index_array_len;
	ERR_FAIL_COND_V_MSG(vertex_array_size > UINT32_MAX || attrib_array_size > UINT32_MAX || skin_array_size > UINT32_MAX || index_array_size > UINT32_MAX, ERR_OUT_OF_MEMORY, "Surface buffers exceed 4 GiB.");

	Vector<uint8_t> vertex_array;
	vertex_array.resize(vertex_array_size);
	Vector<uint8_t> attrib_array;
	attrib_array.resize(attrib_array_size);
	Vector<uint8_t> skin_array;
	skin_array.resize(skin_array_size);
	Vector<uint8_t> index_array;
	index_array.resize(index_array_size);

	AABB aabb;
	Vector<AABB> bone_aabb;
	Vector4 uv_scale;

	Error err = _surface_set_data(p_arrays, format, offsets, vertex_element_size, normal_element_size, attrib_element_size, skin_element_size, vertex_array, attrib_array, skin_array, array_len, index_array, index_array_len, aabb, bone_aabb, uv_scale);
	ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Invalid array format for surface.");

	Vector<uint8_t> blend_shape_data;

	if (p_blend_shapes.size()) {
		// Blend shapes are uncompressed 3D blocks whatever the surface's own
		// encoding, so they get offsets and strides of their own (for a plain
		// 3D surface these equal the surface's).
		const uint64_t bs_format = format & RenderingServer::ARRAY_FORMAT_BLEND_SHAPE_MASK;
		uint32_t bs_offsets[RenderingServer::ARRAY_MAX];
		uint32_t bs_vertex_size, bs_normal_size, bs_attrib_size, bs_skin_size;
		mesh_surface_make_offsets_from_format(bs_format, array_len, 0, bs_offsets, bs_vertex_size, bs_normal_size, bs_attrib_size, bs_skin_size);
		const uint64_t bs_block_size = ((uint64_t)bs_vertex_size + bs_normal_size) * (uint64_t)array_len;
		ERR_FAIL_COND_V_MSG(bs_block_size * (uint64_t)p_blend_shapes.size() > UINT32_MAX, ERR_OUT_OF_MEMORY, "Surface buffers exceed 4 GiB.");

		for (int i = 0; i < p_blend_shapes.size(); i++) {
			Vector<uint8_t> vertex_array_shape;
			vertex_array_shape.resize(bs_block_size);
			Vector<uint8_t> noindex;
			Vector<uint8_t> noattrib;
			Vector<uint8_t> noskin;

			AABB laabb;
			Vector4 bs_uv_scale;
			Error err2 = _surface_set_data(p_blend_shapes[i], bs_format, bs_offsets, bs_vertex_size, bs_normal_size, 0, 0, vertex_array_shape, noattrib, noskin, array_len, noindex, 0, laabb, bone_aabb, bs_uv_scale);
			aabb.merge_with(laabb);
			ERR_FAIL_COND_V_MSG(err2 != OK, ERR_INVALID_DATA, "Invalid blend shape array format for surface.");

			blend_shape_data.append_array(vertex_array_shape);
		}
	}

	Vector<SurfaceData::LOD> lods;
	if (index_array_len) {
		LocalVector<Variant> keys = p_lods.get_key_list();
		// Ascending in Variant order; an insertion sort stays safe whatever
		// the keys (NaN included).
		for (uint32_t i = 1; i < keys.size(); i++) {
			for (uint32_t j = i; j > 0 && keys[j] < keys[j - 1]; j--) {
				SWAP(keys[j], keys[j - 1]);
			}
		}

		for (uint32_t i = 0; i < keys.size(); i++) {
			const float distance = keys[i];
			ERR_CONTINUE(distance <= 0.0);
			const PackedInt32Array indices = p_lods[keys[i]];
			ERR_CONTINUE(indices.is_empty());
			const uint32_t index_count = indices.size();
			ERR_CONTINUE(index_count >= (uint32_t)index_array_len);

			SurfaceData::LOD lod;
			lod.edge_length = distance;
			const int32_t *r = indices.ptr();
			if (array_len > 65536) {
				lod.index_data.resize((int64_t)index_count * 4);
				memcpy(lod.index_data.ptrw(), r, (size_t)index_count * 4);
			} else {
				lod.index_data.resize((int64_t)index_count * 2);
				uint8_t *w = lod.index_data.ptrw();
				for (uint32_t j = 0; j < index_count; j++) {
					const uint16_t v = (uint16_t)(uint32_t)r[j];
					memcpy(&w[j * 2], &v, 2);
				}
			}
			lods.push_back(lod);
		}
	}

	SurfaceData &surface_data = *r_surface_data;
	surface_data.format = format;
	surface_data.primitive = p_primitive;
	surface_data.aabb = aabb;
	surface_data.vertex_data = vertex_array;
	surface_data.attribute_data = attrib_array;
	surface_data.skin_data = skin_array;
	surface_data.vertex_count = array_len;
	surface_data.index_data = index_array;
	surface_data.index_count = index_array_len;
	surface_data.blend_shape_data = blend_shape_data;
	surface_data.bone_aabbs = bone_aabb;
	surface_data.lods = lods;
	surface_data.uv_scale = uv_scale;

	return OK;
}

namespace {

// The decoder. Buffers shorter than the format and counts need are refused
// with an error and an empty Array.
Array _surface_get_data(uint64_t p_format, const Vector<uint8_t> &p_vertex_data, const Vector<uint8_t> &p_attrib_data, const Vector<uint8_t> &p_skin_data, int p_vertex_len, const Vector<uint8_t> &p_index_data, int p_index_len, const AABB &p_aabb, const Vector4 &p_uv_scale) {
	uint32_t offsets[RenderingServer::ARRAY_MAX];
	uint32_t vertex_elem_size;
	uint32_t normal_elem_size;
	uint32_t attrib_elem_size;
	uint32_t skin_elem_size;
	mesh_surface_make_offsets_from_format(p_format, p_vertex_len, p_index_len, offsets, vertex_elem_size, normal_elem_size, attrib_elem_size, skin_elem_size);

	// The record comes from outside (a resource file or a script): its buffers
	// must hold what its format and counts say before anything is read.
	ERR_FAIL_COND_V_MSG(p_vertex_len < 0, Array(), "Surface vertex count is negative.");
	const uint64_t vertex_len = (uint64_t)p_vertex_len;
	ERR_FAIL_COND_V_MSG(vertex_len * ((uint64_t)vertex_elem_size + normal_elem_size) > UINT32_MAX, Array(), "Surface vertex buffer exceeds 4 GiB.");
	ERR_FAIL_COND_V_MSG((uint64_t)p_vertex_data.size() < vertex_len * ((uint64_t)vertex_elem_size + normal_elem_size), Array(), "Surface vertex buffer is shorter than its format and vertex count require.");
	ERR_FAIL_COND_V_MSG((uint64_t)p_attrib_data.size() < vertex_len * attrib_elem_size, Array(), "Surface attribute buffer is shorter than its format and vertex count require.");
	ERR_FAIL_COND_V_MSG((uint64_t)p_skin_data.size() < vertex_len * skin_elem_size, Array(), "Surface skin buffer is shorter than its format and vertex count require.");
	const uint32_t index_elem_size = index_width(p_vertex_len);
	if ((p_format & RenderingServer::ARRAY_FORMAT_INDEX) && p_index_len > 0) {
		ERR_FAIL_COND_V_MSG((uint64_t)p_index_data.size() < (uint64_t)p_index_len * index_elem_size, Array(), "Surface index buffer is shorter than its index count requires.");
	}

	Array ret;
	ret.resize(RenderingServer::ARRAY_MAX);

	const uint8_t *r = p_vertex_data.ptr();
	const uint8_t *ar = p_attrib_data.ptr();
	const uint8_t *sr = p_skin_data.ptr();
	const bool compressed = p_format & RenderingServer::ARRAY_FLAG_COMPRESS_ATTRIBUTES;
	const bool uv_scaled = !uv_scale_is_zero(p_uv_scale);

	for (int i = 0; i < (int)RenderingServer::ARRAY_MAX; i++) {
		if (!(p_format & (1ULL << i))) {
			continue;
		}

		switch (i) {
			case RenderingServer::ARRAY_VERTEX: {
				if (p_format & RenderingServer::ARRAY_FLAG_USE_2D_VERTICES) {
					PackedVector2Array arr_2d;
					arr_2d.resize(p_vertex_len);
					Vector2 *w = arr_2d.ptrw();
					for (int j = 0; j < p_vertex_len; j++) {
						const uint8_t *v = &r[(uint64_t)j * vertex_elem_size + offsets[i]];
						w[j] = Vector2(get_f32(v), get_f32(v + 4));
					}
					ret[i] = arr_2d;
				} else {
					PackedVector3Array arr_3d;
					arr_3d.resize(p_vertex_len);
					Vector3 *w = arr_3d.ptrw();
					if (compressed) {
						const bool with_normals = p_format & RenderingServer::ARRAY_FORMAT_NORMAL;
						PackedVector3Array normals;
						PackedFloat32Array tangents;
						if (with_normals) {
							normals.resize(p_vertex_len);
							tangents.resize((int64_t)p_vertex_len * 4);
						}
						Vector3 *nw = normals.ptrw();
						float *tw = tangents.ptrw();
						for (int j = 0; j < p_vertex_len; j++) {
							const uint8_t *v = &r[(uint64_t)j * vertex_elem_size + offsets[i]];
							const uint16_t q[4] = { get_u16(v), get_u16(v + 2), get_u16(v + 4), get_u16(v + 6) };
							w[j] = Vector3(dequantize(q[0]), dequantize(q[1]), dequantize(q[2])) * p_aabb.size + p_aabb.position;
							if (with_normals) {
								const uint8_t *n = &r[(uint64_t)j * normal_elem_size + offsets[RenderingServer::ARRAY_NORMAL]];
								Vector3 normal, tangent;
								float sign;
								decode_rotation(get_u16(n), get_u16(n + 2), q[3], normal, tangent, sign);
								nw[j] = normal;
								tw[j * 4 + 0] = tangent.x;
								tw[j * 4 + 1] = tangent.y;
								tw[j * 4 + 2] = tangent.z;
								tw[j * 4 + 3] = sign;
							}
						}
						if (with_normals) {
							ret[RenderingServer::ARRAY_NORMAL] = normals;
							ret[RenderingServer::ARRAY_TANGENT] = tangents;
						}
					} else {
						for (int j = 0; j < p_vertex_len; j++) {
							const uint8_t *v = &r[(uint64_t)j * vertex_elem_size + offsets[i]];
							w[j] = Vector3(get_f32(v), get_f32(v + 4), get_f32(v + 8));
						}
					}
					ret[i] = arr_3d;
				}
			} break;
			case RenderingServer::ARRAY_NORMAL: {
				if (compressed) {
					break; // Decoded with the positions.
				}
				PackedVector3Array arr;
				arr.resize(p_vertex_len);
				Vector3 *w = arr.ptrw();
				for (int j = 0; j < p_vertex_len; j++) {
					const uint8_t *v = &r[(uint64_t)j * normal_elem_size + offsets[i]];
					w[j] = Vector3::octahedron_decode(Vector2(dequantize(get_u16(v)), dequantize(get_u16(v + 2))));
				}
				ret[i] = arr;
			} break;
			case RenderingServer::ARRAY_TANGENT: {
				if (compressed) {
					break; // Decoded with the positions.
				}
				PackedFloat32Array arr;
				arr.resize((int64_t)p_vertex_len * 4);
				float *w = arr.ptrw();
				for (int j = 0; j < p_vertex_len; j++) {
					const uint8_t *v = &r[(uint64_t)j * normal_elem_size + offsets[i]];
					float sign;
					const Vector3 res = Vector3::tangent_octahedron_decode(Vector2(dequantize(get_u16(v)), dequantize(get_u16(v + 2))), &sign);
					w[j * 4 + 0] = res.x;
					w[j * 4 + 1] = res.y;
					w[j * 4 + 2] = res.z;
					w[j * 4 + 3] = sign;
				}
				ret[i] = arr;
			} break;
			case RenderingServer::ARRAY_COLOR: {
				PackedColorArray arr;
				arr.resize(p_vertex_len);
				Color *w = arr.ptrw();
				for (int j = 0; j < p_vertex_len; j++) {
					const uint8_t *v = &ar[(uint64_t)j * attrib_elem_size + offsets[i]];
					w[j] = Color((float)(v[0] / 255.0), (float)(v[1] / 255.0), (float)(v[2] / 255.0), (float)(v[3] / 255.0));
				}
				ret[i] = arr;
			} break;
			case RenderingServer::ARRAY_TEX_UV:
			case RenderingServer::ARRAY_TEX_UV2: {
				PackedVector2Array arr;
				arr.resize(p_vertex_len);
				Vector2 *w = arr.ptrw();
				const float sx = i == RenderingServer::ARRAY_TEX_UV ? p_uv_scale.x : p_uv_scale.z;
				const float sy = i == RenderingServer::ARRAY_TEX_UV ? p_uv_scale.y : p_uv_scale.w;
				for (int j = 0; j < p_vertex_len; j++) {
					const uint8_t *v = &ar[(uint64_t)j * attrib_elem_size + offsets[i]];
					if (compressed) {
						const Vector2 uv(dequantize(get_u16(v)), dequantize(get_u16(v + 2)));
						w[j] = uv_scaled ? Vector2((uv.x - 0.5f) * sx, (uv.y - 0.5f) * sy) : uv;
					} else {
						w[j] = Vector2(get_f32(v), get_f32(v + 4));
					}
				}
				ret[i] = arr;
			} break;
			case RenderingServer::ARRAY_CUSTOM0:
			case RenderingServer::ARRAY_CUSTOM1:
			case RenderingServer::ARRAY_CUSTOM2:
			case RenderingServer::ARRAY_CUSTOM3: {
				const uint32_t type = custom_format(p_format, i);
				const uint32_t s = custom_element_size(p_format, i);
				if (type >= RenderingServer::ARRAY_CUSTOM_R_FLOAT) {
					PackedFloat32Array arr;
					arr.resize((int64_t)p_vertex_len * (s / 4));
					uint8_t *w = (uint8_t *)arr.ptrw();
					for (int j = 0; j < p_vertex_len; j++) {
						memcpy(&w[(uint64_t)j * s], &ar[(uint64_t)j * attrib_elem_size + offsets[i]], s);
					}
					ret[i] = arr;
				} else {
					PackedByteArray arr;
					arr.resize((int64_t)p_vertex_len * s);
					uint8_t *w = arr.ptrw();
					for (int j = 0; j < p_vertex_len; j++) {
						memcpy(&w[(uint64_t)j * s], &ar[(uint64_t)j * attrib_elem_size + offsets[i]], s);
					}
					ret[i] = arr;
				}
			} break;
			case RenderingServer::ARRAY_BONES:
			case RenderingServer::ARRAY_WEIGHTS: {
				const uint32_t bone_count = (p_format & RenderingServer::ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 8 : 4;
				PackedInt32Array bones;
				PackedFloat32Array weights;
				if (i == RenderingServer::ARRAY_BONES) {
					bones.resize((int64_t)p_vertex_len * bone_count);
				} else {
					weights.resize((int64_t)p_vertex_len * bone_count);
				}
				int32_t *bw = bones.ptrw();
				float *ww = weights.ptrw();
				for (int j = 0; j < p_vertex_len; j++) {
					const uint8_t *v = &sr[(uint64_t)j * skin_elem_size + offsets[i]];
					for (uint32_t k = 0; k < bone_count; k++) {
						const uint16_t value = get_u16(v + k * 2);
						if (bw) {
							bw[(int64_t)j * bone_count + k] = value;
						} else {
							ww[(int64_t)j * bone_count + k] = dequantize(value);
						}
					}
				}
				if (i == RenderingServer::ARRAY_BONES) {
					ret[i] = bones;
				} else {
					ret[i] = weights;
				}
			} break;
			case RenderingServer::ARRAY_INDEX: {
				const int index_len = MAX(p_index_len, 0);
				PackedInt32Array arr;
				arr.resize(index_len);
				int32_t *w = arr.ptrw();
				const uint8_t *ir = p_index_data.ptr();
				for (int j = 0; j < index_len; j++) {
					if (index_elem_size == 2) {
						w[j] = get_u16(&ir[(int64_t)j * 2]);
					} else {
						memcpy(&w[j], &ir[(int64_t)j * 4], 4);
					}
				}
				ret[i] = arr;
			} break;
		}
	}

	return ret;
}

} // namespace

Array RenderingServer::mesh_create_arrays_from_surface_data(const SurfaceData &p_data) const {
	const Vector<uint8_t> &vertex_data = p_data.vertex_data;
	ERR_FAIL_COND_V(vertex_data.is_empty() && (p_data.format & RenderingServer::ARRAY_FORMAT_VERTEX), Array());
	return _surface_get_data(p_data.format, vertex_data, p_data.attribute_data, p_data.skin_data, p_data.vertex_count, p_data.index_data, p_data.index_count, p_data.aabb, p_data.uv_scale);
}

Array RenderingServer::mesh_surface_get_arrays(RID p_mesh, int p_surface) const {
	const SurfaceData sd = mesh_get_surface(p_mesh, p_surface);
	return mesh_create_arrays_from_surface_data(sd);
}

TypedArray<Array> RenderingServer::mesh_surface_get_blend_shape_arrays(RID p_mesh, int p_surface) const {
	const SurfaceData sd = mesh_get_surface(p_mesh, p_surface);
	ERR_FAIL_COND_V(sd.vertex_count == 0, Array());

	const Vector<uint8_t> &blend_shape_data = sd.blend_shape_data;
	if (blend_shape_data.is_empty()) {
		return TypedArray<Array>();
	}

	const uint64_t format = sd.format & RenderingServer::ARRAY_FORMAT_BLEND_SHAPE_MASK;
	uint32_t bs_offsets[RenderingServer::ARRAY_MAX];
	uint32_t bs_vertex_size, bs_normal_size, bs_attrib_size, bs_skin_size;
	mesh_surface_make_offsets_from_format(format, sd.vertex_count, 0, bs_offsets, bs_vertex_size, bs_normal_size, bs_attrib_size, bs_skin_size);

	const uint64_t divisor = ((uint64_t)bs_vertex_size + bs_normal_size) * sd.vertex_count;
	// A format without vertex, normal or tangent bits has no blocks to divide into.
	ERR_FAIL_COND_V_MSG(divisor == 0, Array(), "Blend shape data is present but the surface format has no blend shape arrays.");
	ERR_FAIL_COND_V((blend_shape_data.size() % divisor) != 0, Array());

	const uint32_t blend_shape_count = blend_shape_data.size() / divisor;
	ERR_FAIL_COND_V(blend_shape_count != (uint32_t)mesh_get_blend_shape_count(p_mesh), Array());

	TypedArray<Array> blend_shape_array;
	blend_shape_array.resize(blend_shape_count);
	for (uint32_t i = 0; i < blend_shape_count; i++) {
		const Vector<uint8_t> bs_data = blend_shape_data.slice((int64_t)(i * divisor), (int64_t)((i + 1) * divisor));
		const Vector<uint8_t> unused;
		blend_shape_array.set(i, _surface_get_data(format, bs_data, unused, unused, sd.vertex_count, unused, 0, sd.aabb, sd.uv_scale));
	}
	return blend_shape_array;
}

Dictionary RenderingServer::mesh_surface_get_lods(RID p_mesh, int p_surface) const {
	const SurfaceData sd = mesh_get_surface(p_mesh, p_surface);
	ERR_FAIL_COND_V(sd.vertex_count == 0, Dictionary());

	Dictionary ret;
	for (int64_t i = 0; i < sd.lods.size(); i++) {
		const Vector<uint8_t> &data = sd.lods[i].index_data;
		const uint8_t *r = data.ptr();
		PackedInt32Array lods;
		if (sd.vertex_count > 65536) {
			const int64_t lc = data.size() / 4;
			lods.resize(lc);
			if (lc) {
				memcpy(lods.ptrw(), r, lc * 4);
			}
		} else {
			const int64_t lc = data.size() / 2;
			lods.resize(lc);
			int32_t *w = lods.ptrw();
			for (int64_t j = 0; j < lc; j++) {
				w[j] = get_u16(&r[j * 2]);
			}
		}
		ret[sd.lods[i].edge_length] = lods;
	}
	return ret;
}

namespace {

// The surface dictionary of a record, keys in their fixed order.
Dictionary _surf_to_dict(const RenderingServer::SurfaceData &p_surface) {
	Dictionary d;
	d["primitive"] = p_surface.primitive;
	d["format"] = p_surface.format;
	d["vertex_data"] = p_surface.vertex_data;
	if (p_surface.attribute_data.size()) {
		d["attribute_data"] = p_surface.attribute_data;
	}
	if (p_surface.skin_data.size()) {
		d["skin_data"] = p_surface.skin_data;
	}
	d["vertex_count"] = p_surface.vertex_count;
	if (p_surface.index_count) {
		d["index_data"] = p_surface.index_data;
		d["index_count"] = p_surface.index_count;
	}
	d["aabb"] = p_surface.aabb;
	d["uv_scale"] = p_surface.uv_scale;
	if (p_surface.lods.size()) {
		Array lods;
		for (int64_t i = 0; i < p_surface.lods.size(); i++) {
			Dictionary ld;
			ld["edge_length"] = p_surface.lods[i].edge_length;
			ld["index_data"] = p_surface.lods[i].index_data;
			lods.push_back(ld);
		}
		d["lods"] = lods;
	}
	if (p_surface.bone_aabbs.size()) {
		Array aabbs;
		for (int64_t i = 0; i < p_surface.bone_aabbs.size(); i++) {
			aabbs.push_back(p_surface.bone_aabbs[i]);
		}
		d["bone_aabbs"] = aabbs;
	}
	if (p_surface.blend_shape_data.size()) {
		d["blend_shape_data"] = p_surface.blend_shape_data;
	}
	if (p_surface.material.is_valid()) {
		d["material"] = p_surface.material;
	}
	return d;
}

// The record of a surface dictionary; a default record when a required key is missing.
RenderingServer::SurfaceData _dict_to_surf(const Dictionary &p_dictionary) {
	ERR_FAIL_COND_V(!p_dictionary.has("primitive"), RenderingServer::SurfaceData());
	ERR_FAIL_COND_V(!p_dictionary.has("format"), RenderingServer::SurfaceData());
	ERR_FAIL_COND_V(!p_dictionary.has("vertex_data"), RenderingServer::SurfaceData());
	ERR_FAIL_COND_V(!p_dictionary.has("vertex_count"), RenderingServer::SurfaceData());
	ERR_FAIL_COND_V(!p_dictionary.has("aabb"), RenderingServer::SurfaceData());

	RenderingServer::SurfaceData sd;

	sd.primitive = RenderingServer::PrimitiveType(int(p_dictionary["primitive"]));
	sd.format = p_dictionary["format"];
	sd.vertex_data = p_dictionary["vertex_data"];
	if (p_dictionary.has("attribute_data")) {
		sd.attribute_data = p_dictionary["attribute_data"];
	}
	if (p_dictionary.has("skin_data")) {
		sd.skin_data = p_dictionary["skin_data"];
	}

	sd.vertex_count = p_dictionary["vertex_count"];

	if (p_dictionary.has("index_data")) {
		sd.index_data = p_dictionary["index_data"];
		ERR_FAIL_COND_V(!p_dictionary.has("index_count"), RenderingServer::SurfaceData());
		sd.index_count = p_dictionary["index_count"];
	}

	sd.aabb = p_dictionary["aabb"];
	if (p_dictionary.has("uv_scale")) {
		sd.uv_scale = p_dictionary["uv_scale"];
	}

	if (p_dictionary.has("lods")) {
		const Array lods = p_dictionary["lods"];
		for (int i = 0; i < lods.size(); i++) {
			const Dictionary lod = lods[i];
			ERR_CONTINUE(!lod.has("edge_length"));
			ERR_CONTINUE(!lod.has("index_data"));
			RenderingServer::SurfaceData::LOD l;
			l.edge_length = lod["edge_length"];
			l.index_data = lod["index_data"];
			sd.lods.push_back(l);
		}
	}

	if (p_dictionary.has("bone_aabbs")) {
		const Array aabbs = p_dictionary["bone_aabbs"];
		for (int i = 0; i < aabbs.size(); i++) {
			const AABB aabb = aabbs[i];
			sd.bone_aabbs.push_back(aabb);
		}
	}

	if (p_dictionary.has("blend_shape_data")) {
		sd.blend_shape_data = p_dictionary["blend_shape_data"];
	}

	if (p_dictionary.has("material")) {
		sd.material = p_dictionary["material"];
	}

	return sd;
}

// One interleaved version-1 vertex block (stride p_stride per vertex) into
// the split layout. False, with nothing written, when the reads would leave
// the block.
bool convert_interleaved_block(const uint8_t *p_src, uint64_t p_src_size, uint64_t p_vertex_count, uint64_t p_stride, uint32_t p_position_size, uint32_t p_normal_size, uint32_t p_normal_tangent_size, uint8_t *p_dst, uint64_t p_dst_size) {
	const uint32_t tangent_size = p_normal_tangent_size - p_normal_size;
	if ((uint64_t)p_position_size + p_normal_tangent_size == 0) {
		return true; // Nothing of the vertices moves.
	}
	if (p_vertex_count == 0 || p_stride < (uint64_t)p_position_size + p_normal_tangent_size) {
		return false;
	}
	if ((p_vertex_count - 1) * p_stride + p_position_size + p_normal_tangent_size > p_src_size) {
		return false;
	}
	if (p_vertex_count * ((uint64_t)p_position_size + p_normal_tangent_size) > p_dst_size) {
		return false;
	}
	for (uint64_t i = 0; i < p_vertex_count; i++) {
		const uint8_t *v = p_src + i * p_stride;
		if (p_position_size) {
			memcpy(p_dst + i * p_position_size, v, p_position_size);
		}
		uint8_t *nt = p_dst + p_vertex_count * p_position_size + i * p_normal_tangent_size;
		if (p_normal_size) {
			memcpy(nt, v + p_position_size, p_normal_size);
		}
		if (tangent_size) {
			memcpy(nt + p_normal_size, v + p_position_size + p_normal_size, tangent_size);
		}
	}
	return true;
}

} // namespace

Dictionary RenderingServer::_mesh_get_surface(RID p_mesh, int p_surface) {
	return _surf_to_dict(mesh_get_surface(p_mesh, p_surface));
}

void RenderingServer::_mesh_add_surface(RID p_mesh, const Dictionary &p_surface) {
	mesh_add_surface(p_mesh, _dict_to_surf(p_surface));
}

RID RenderingServer::_mesh_create_from_surfaces(const TypedArray<Dictionary> &p_surfaces, int p_blend_shape_count) {
	Vector<SurfaceData> surfaces;
	for (int i = 0; i < p_surfaces.size(); i++) {
		surfaces.push_back(_dict_to_surf(p_surfaces[i]));
	}
	return mesh_create_from_surfaces(surfaces, p_blend_shape_count);
}

void RenderingServer::mesh_add_surface_from_arrays(RID p_mesh, PrimitiveType p_primitive, const Array &p_arrays, const Array &p_blend_shapes, const Dictionary &p_lods, BitField<ArrayFormat> p_compress_format) {
	SurfaceData sd;
	const Error err = mesh_create_surface_data_from_arrays(&sd, p_primitive, p_arrays, p_blend_shapes, p_lods, (uint64_t)(int64_t)p_compress_format);
	if (err != OK) {
		return;
	}
	mesh_add_surface(p_mesh, sd);
}

void RenderingServer::fix_surface_compatibility(SurfaceData &p_surface) const {
	const uint64_t surface_version = p_surface.format & SURFACE_VERSION_FIELD;
	ERR_FAIL_COND_MSG(surface_version > ARRAY_FLAG_FORMAT_CURRENT_VERSION, "Cannot convert surface with version provided (" + String::num_uint64((surface_version >> RenderingServer::ARRAY_FLAG_FORMAT_VERSION_SHIFT) & RenderingServer::ARRAY_FLAG_FORMAT_VERSION_MASK) + ") to current version (" + String::num_uint64((RenderingServer::ARRAY_FLAG_FORMAT_CURRENT_VERSION >> RenderingServer::ARRAY_FLAG_FORMAT_VERSION_SHIFT) & RenderingServer::ARRAY_FLAG_FORMAT_VERSION_MASK) + ")");

	if (surface_version == ARRAY_FLAG_FORMAT_VERSION_1 && !p_surface.vertex_data.is_empty() && p_surface.vertex_count != 0) {
		const uint64_t vertex_count = p_surface.vertex_count;
		const uint64_t stride = (uint64_t)p_surface.vertex_data.size() / vertex_count;
		const uint32_t position_size = (p_surface.format & ARRAY_FORMAT_VERTEX) ? ((p_surface.format & ARRAY_FLAG_USE_2D_VERTICES) ? 8 : 12) : 0;
		const uint32_t normal_size = (p_surface.format & ARRAY_FORMAT_NORMAL) ? 4 : 0;
		const uint32_t normal_tangent_size = normal_size + ((p_surface.format & ARRAY_FORMAT_TANGENT) ? 4 : 0);

		// A record whose vertices are narrower than its format says cannot be
		// converted inside its buffers: it is reported and left as it is.
		ERR_FAIL_COND_MSG(stride < (uint64_t)position_size + normal_tangent_size, "Cannot convert surface: its vertex buffer is too short for its format and vertex count.");

		Vector<uint8_t> new_vertex_data;
		new_vertex_data.resize(p_surface.vertex_data.size());
		memset(new_vertex_data.ptrw(), 0, new_vertex_data.size());
		convert_interleaved_block(p_surface.vertex_data.ptr(), p_surface.vertex_data.size(), vertex_count, stride, position_size, normal_size, normal_tangent_size, new_vertex_data.ptrw(), new_vertex_data.size());
		p_surface.vertex_data = new_vertex_data;

		if (!p_surface.blend_shape_data.is_empty()) {
			const uint64_t divisor = vertex_count * ((uint64_t)position_size + normal_tangent_size);
			ERR_FAIL_COND_MSG(divisor == 0, "Cannot convert blend shapes of a surface without vertex, normal or tangent arrays.");
			ERR_FAIL_COND((p_surface.blend_shape_data.size() % divisor) != 0);

			const uint64_t count = p_surface.blend_shape_data.size() / divisor;
			Vector<uint8_t> new_blend_shape_data;
			new_blend_shape_data.resize(p_surface.blend_shape_data.size());
			for (uint64_t i = 0; i < count; i++) {
				const bool converted = convert_interleaved_block(p_surface.blend_shape_data.ptr() + i * divisor, divisor, vertex_count, stride, position_size, normal_size, normal_tangent_size, new_blend_shape_data.ptrw() + i * divisor, divisor);
				// Blend-shape blocks must hold the record's vertex stride.
				ERR_FAIL_COND_MSG(!converted, "Cannot convert blend shapes whose blocks do not hold the surface's vertex stride.");
			}
			ERR_FAIL_COND(p_surface.blend_shape_data.size() != new_blend_shape_data.size());
			p_surface.blend_shape_data = new_blend_shape_data;
		}
	}

	p_surface.format &= ~SURFACE_VERSION_FIELD;
	p_surface.format |= ARRAY_FLAG_FORMAT_CURRENT_VERSION;
}
