#include "core/io/marshalls.h"

#include "core/io/encoded_object_as_id.h"
#include "core/io/resource_loader.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

// Header word: the type number in the lowest byte, the flags in the third.
constexpr uint32_t HEADER_TYPE_MASK = 0xFF;
// INT, FLOAT and the real-based types: 64-bit numbers in the payload.
constexpr uint32_t HEADER_DATA_FLAG_64 = 1 << 16;
// OBJECT: the payload is the instance id only.
constexpr uint32_t HEADER_DATA_FLAG_OBJECT_AS_ID = 1 << 16;
// ARRAY elements and DICTIONARY keys; DICTIONARY values.
constexpr int HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT = 16;
constexpr int HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT = 16;
constexpr int HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT = 18;
constexpr uint32_t HEADER_DATA_FIELD_KIND_MASK = 0b11;

// The descriptor that follows the header of a typed container.
enum ContainerTypeKind : uint32_t {
	CONTAINER_TYPE_KIND_NONE = 0,
	CONTAINER_TYPE_KIND_BUILTIN = 1,
	CONTAINER_TYPE_KIND_CLASS_NAME = 2,
	CONTAINER_TYPE_KIND_SCRIPT = 3,
};

// NODE_PATH: the name-count word always carries this bit.
constexpr uint32_t NODE_PATH_NEW_FORMAT = 0x80000000;
constexpr uint32_t NODE_PATH_FLAG_ABSOLUTE = 1;
constexpr uint32_t NODE_PATH_FLAG_PROPERTY = 2;

constexpr uint32_t CONTAINER_COUNT_MASK = 0x7FFFFFFF;

constexpr bool HOST_LITTLE_ENDIAN = std::endian::native == std::endian::little;

} // namespace


namespace {

/* Writing */

// The output cursor is null while measuring: then only the length grows.

void _write_u32(uint8_t *&r_buf, int &r_len, uint32_t p_value) {
	if (r_buf) {
		r_buf += encode_uint32(p_value, r_buf);
	}
	r_len += 4;
}

void _write_u64(uint8_t *&r_buf, int &r_len, uint64_t p_value) {
	if (r_buf) {
		r_buf += encode_uint64(p_value, r_buf);
	}
	r_len += 8;
}

// p_size bytes, then zero bytes up to a multiple of 4.
void _write_padded(uint8_t *&r_buf, int &r_len, const void *p_data, int p_size) {
	int pad = (4 - p_size % 4) % 4;
	if (r_buf) {
		if (p_size > 0) {
			memcpy(r_buf, p_data, p_size);
		}
		memset(r_buf + p_size, 0, pad);
		r_buf += p_size + pad;
	}
	r_len += p_size + pad;
}

// Reals always go out as 32-bit floats.
void _write_reals(uint8_t *&r_buf, int &r_len, const real_t *p_reals, int p_count) {
	if (r_buf) {
		for (int i = 0; i < p_count; i++) {
			r_buf += encode_float((float)p_reals[i], r_buf);
		}
	}
	r_len += 4 * p_count;
}

// Elements whose stored form is the wire form: one copy on a little-endian host.
template <typename T, int Words>
void _write_words(uint8_t *&r_buf, int &r_len, const T *p_data, int p_count) {
	static_assert(sizeof(T) == Words * 4);
	if (r_buf && p_count > 0) {
		if constexpr (HOST_LITTLE_ENDIAN) {
			memcpy(r_buf, p_data, (size_t)p_count * sizeof(T));
		} else {
			const uint32_t *words = reinterpret_cast<const uint32_t *>(p_data);
			for (int i = 0; i < p_count * Words; i++) {
				encode_uint32(words[i], r_buf + i * 4);
			}
		}
		r_buf += (size_t)p_count * sizeof(T);
	}
	r_len += p_count * (int)sizeof(T);
}

void _encode_string(const String &p_string, uint8_t *&buf, int &r_len) {
	CharString utf8 = p_string.utf8();
	_write_u32(buf, r_len, utf8.length());
	_write_padded(buf, r_len, utf8.get_data(), utf8.length());
}

uint32_t _container_type_kind(const ContainerType &p_type, bool p_full_objects) {
	if (p_type.builtin_type == Variant::NIL) {
		return CONTAINER_TYPE_KIND_NONE;
	}
	if (p_type.script.is_valid()) {
		return p_full_objects ? CONTAINER_TYPE_KIND_SCRIPT : CONTAINER_TYPE_KIND_CLASS_NAME;
	}
	if (p_type.class_name != StringName()) {
		return CONTAINER_TYPE_KIND_CLASS_NAME;
	}
	return CONTAINER_TYPE_KIND_BUILTIN;
}

Error _encode_container_type(const ContainerType &p_type, uint8_t *&buf, int &r_len, bool p_full_objects) {
	if (p_type.builtin_type == Variant::NIL) {
		return OK;
	}
	if (p_type.script.is_valid()) {
		if (p_full_objects) {
			String path = p_type.script->get_path();
			ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), ERR_UNAVAILABLE, "Failed to encode a path to a custom script for a container type.");
			_encode_string(path, buf, r_len);
		} else {
			_encode_string(EncodedObjectAsID::get_class_static(), buf, r_len);
		}
	} else if (p_type.class_name == StringName()) {
		_write_u32(buf, r_len, p_type.builtin_type);
	} else if (p_full_objects) {
		_encode_string(p_type.class_name, buf, r_len);
	} else {
		_encode_string(EncodedObjectAsID::get_class_static(), buf, r_len);
	}
	return OK;
}

// The components of a real-based math value, in wire order; their count.
int _get_reals(const Variant &p_variant, real_t *r_reals) {
	int n = 0;
	auto put = [&](real_t p_value) { r_reals[n++] = p_value; };
	switch (p_variant.get_type()) {
		case Variant::VECTOR2: {
			Vector2 v = p_variant;
			put(v.x);
			put(v.y);
		} break;
		case Variant::RECT2: {
			Rect2 r = p_variant;
			put(r.position.x);
			put(r.position.y);
			put(r.size.x);
			put(r.size.y);
		} break;
		case Variant::VECTOR3: {
			Vector3 v = p_variant;
			put(v.x);
			put(v.y);
			put(v.z);
		} break;
		case Variant::TRANSFORM2D: {
			Transform2D t = p_variant;
			for (int i = 0; i < 3; i++) {
				put(t.columns[i].x);
				put(t.columns[i].y);
			}
		} break;
		case Variant::VECTOR4: {
			Vector4 v = p_variant;
			put(v.x);
			put(v.y);
			put(v.z);
			put(v.w);
		} break;
		case Variant::PLANE: {
			Plane p = p_variant;
			put(p.normal.x);
			put(p.normal.y);
			put(p.normal.z);
			put(p.d);
		} break;
		case Variant::QUATERNION: {
			Quaternion q = p_variant;
			put(q.x);
			put(q.y);
			put(q.z);
			put(q.w);
		} break;
		case Variant::AABB: {
			::AABB b = p_variant;
			put(b.position.x);
			put(b.position.y);
			put(b.position.z);
			put(b.size.x);
			put(b.size.y);
			put(b.size.z);
		} break;
		case Variant::BASIS: {
			Basis b = p_variant;
			for (int i = 0; i < 3; i++) {
				put(b.rows[i].x);
				put(b.rows[i].y);
				put(b.rows[i].z);
			}
		} break;
		case Variant::TRANSFORM3D: {
			Transform3D t = p_variant;
			for (int i = 0; i < 3; i++) {
				put(t.basis.rows[i].x);
				put(t.basis.rows[i].y);
				put(t.basis.rows[i].z);
			}
			put(t.origin.x);
			put(t.origin.y);
			put(t.origin.z);
		} break;
		case Variant::PROJECTION: {
			Projection p = p_variant;
			for (int i = 0; i < 4; i++) {
				put(p.columns[i].x);
				put(p.columns[i].y);
				put(p.columns[i].z);
				put(p.columns[i].w);
			}
		} break;
		default:
			break;
	}
	return n;
}

// The value of a real-based type from its components in wire order.
Variant _make_from_reals(Variant::Type p_type, const real_t *p) {
	switch (p_type) {
		case Variant::VECTOR2:
			return Vector2(p[0], p[1]);
		case Variant::RECT2:
			return Rect2(p[0], p[1], p[2], p[3]);
		case Variant::VECTOR3:
			return Vector3(p[0], p[1], p[2]);
		case Variant::TRANSFORM2D: {
			Transform2D t;
			for (int i = 0; i < 3; i++) {
				t.columns[i] = Vector2(p[i * 2], p[i * 2 + 1]);
			}
			return t;
		}
		case Variant::VECTOR4:
			return Vector4(p[0], p[1], p[2], p[3]);
		case Variant::PLANE:
			return Plane(Vector3(p[0], p[1], p[2]), p[3]);
		case Variant::QUATERNION: {
			Quaternion q;
			q.x = p[0];
			q.y = p[1];
			q.z = p[2];
			q.w = p[3];
			return q;
		}
		case Variant::AABB:
			return ::AABB(Vector3(p[0], p[1], p[2]), Vector3(p[3], p[4], p[5]));
		case Variant::BASIS: {
			Basis b;
			for (int i = 0; i < 3; i++) {
				b.rows[i] = Vector3(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
			}
			return b;
		}
		case Variant::TRANSFORM3D: {
			Transform3D t;
			for (int i = 0; i < 3; i++) {
				t.basis.rows[i] = Vector3(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
			}
			t.origin = Vector3(p[9], p[10], p[11]);
			return t;
		}
		case Variant::PROJECTION: {
			Projection m;
			for (int i = 0; i < 4; i++) {
				m.columns[i] = Vector4(p[i * 4], p[i * 4 + 1], p[i * 4 + 2], p[i * 4 + 3]);
			}
			return m;
		}
		default:
			return Variant();
	}
}

// p_count reals, 64-bit ones narrowed to the engine's real type.
Variant _read_reals(Variant::Type p_type, const uint8_t *p_buf, int p_count, bool p_64) {
	real_t reals[16];
	for (int i = 0; i < p_count; i++) {
		reals[i] = p_64 ? (real_t)decode_double(p_buf + i * 8) : (real_t)decode_float(p_buf + i * 4);
	}
	return _make_from_reals(p_type, reals);
}

// Writes the payload of the types without nested values. Containers and
// objects are written by encode_variant itself.
void _encode_flat_payload(const Variant &p_variant, uint8_t *&buf, int &r_len, uint32_t p_header) {
	switch (p_variant.get_type()) {
		case Variant::BOOL: {
			_write_u32(buf, r_len, p_variant.operator bool() ? 1 : 0);
		} break;
		case Variant::INT: {
			int64_t value = p_variant;
			if (p_header & HEADER_DATA_FLAG_64) {
				_write_u64(buf, r_len, (uint64_t)value);
			} else {
				_write_u32(buf, r_len, (uint32_t)value);
			}
		} break;
		case Variant::FLOAT: {
			double value = p_variant;
			if (p_header & HEADER_DATA_FLAG_64) {
				_write_u64(buf, r_len, std::bit_cast<uint64_t>(value));
			} else {
				_write_u32(buf, r_len, std::bit_cast<uint32_t>((float)value));
			}
		} break;
		case Variant::STRING: {
			_encode_string(p_variant.operator String(), buf, r_len);
		} break;
		case Variant::STRING_NAME: {
			_encode_string(String(p_variant.operator StringName()), buf, r_len);
		} break;
		case Variant::VECTOR2I: {
			Vector2i v = p_variant;
			_write_u32(buf, r_len, v.x);
			_write_u32(buf, r_len, v.y);
		} break;
		case Variant::RECT2I: {
			Rect2i r = p_variant;
			_write_u32(buf, r_len, r.position.x);
			_write_u32(buf, r_len, r.position.y);
			_write_u32(buf, r_len, r.size.x);
			_write_u32(buf, r_len, r.size.y);
		} break;
		case Variant::VECTOR3I: {
			Vector3i v = p_variant;
			_write_u32(buf, r_len, v.x);
			_write_u32(buf, r_len, v.y);
			_write_u32(buf, r_len, v.z);
		} break;
		case Variant::VECTOR4I: {
			Vector4i v = p_variant;
			_write_u32(buf, r_len, v.x);
			_write_u32(buf, r_len, v.y);
			_write_u32(buf, r_len, v.z);
			_write_u32(buf, r_len, v.w);
		} break;
		case Variant::VECTOR2:
		case Variant::RECT2:
		case Variant::VECTOR3:
		case Variant::TRANSFORM2D:
		case Variant::VECTOR4:
		case Variant::PLANE:
		case Variant::QUATERNION:
		case Variant::AABB:
		case Variant::BASIS:
		case Variant::TRANSFORM3D:
		case Variant::PROJECTION: {
			real_t reals[16];
			int count = _get_reals(p_variant, reals);
			_write_reals(buf, r_len, reals, count);
		} break;
		case Variant::COLOR: {
			Color c = p_variant;
			_write_u32(buf, r_len, std::bit_cast<uint32_t>(c.r));
			_write_u32(buf, r_len, std::bit_cast<uint32_t>(c.g));
			_write_u32(buf, r_len, std::bit_cast<uint32_t>(c.b));
			_write_u32(buf, r_len, std::bit_cast<uint32_t>(c.a));
		} break;
		case Variant::NODE_PATH: {
			NodePath np = p_variant;
			_write_u32(buf, r_len, (uint32_t)np.get_name_count() | NODE_PATH_NEW_FORMAT);
			_write_u32(buf, r_len, np.get_subname_count());
			_write_u32(buf, r_len, np.is_absolute() ? NODE_PATH_FLAG_ABSOLUTE : 0);
			for (int i = 0; i < np.get_name_count(); i++) {
				_encode_string(np.get_name(i), buf, r_len);
			}
			for (int i = 0; i < np.get_subname_count(); i++) {
				_encode_string(np.get_subname(i), buf, r_len);
			}
		} break;
		case Variant::RID: {
			::RID rid = p_variant;
			_write_u64(buf, r_len, rid.get_id());
		} break;
		case Variant::SIGNAL: {
			Signal signal = p_variant;
			_encode_string(signal.get_name(), buf, r_len);
			_write_u64(buf, r_len, (uint64_t)signal.get_object_id());
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			PackedByteArray data = p_variant;
			_write_u32(buf, r_len, data.size());
			_write_padded(buf, r_len, data.ptr(), data.size());
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			PackedInt32Array data = p_variant;
			_write_u32(buf, r_len, data.size());
			_write_words<int32_t, 1>(buf, r_len, data.ptr(), data.size());
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			PackedInt64Array data = p_variant;
			_write_u32(buf, r_len, data.size());
			if constexpr (HOST_LITTLE_ENDIAN) {
				_write_words<int64_t, 2>(buf, r_len, data.ptr(), data.size());
			} else {
				for (int i = 0; i < data.size(); i++) {
					_write_u64(buf, r_len, (uint64_t)data[i]);
				}
			}
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			PackedFloat32Array data = p_variant;
			_write_u32(buf, r_len, data.size());
			_write_words<float, 1>(buf, r_len, data.ptr(), data.size());
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			PackedFloat64Array data = p_variant;
			_write_u32(buf, r_len, data.size());
			if constexpr (HOST_LITTLE_ENDIAN) {
				_write_words<double, 2>(buf, r_len, data.ptr(), data.size());
			} else {
				for (int i = 0; i < data.size(); i++) {
					_write_u64(buf, r_len, std::bit_cast<uint64_t>(data[i]));
				}
			}
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			PackedStringArray data = p_variant;
			_write_u32(buf, r_len, data.size());
			for (int i = 0; i < data.size(); i++) {
				CharString utf8 = data[i].utf8();
				// The element's count includes its terminating zero byte.
				_write_u32(buf, r_len, utf8.length() + 1);
				_write_padded(buf, r_len, utf8.get_data(), utf8.length() + 1);
			}
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			PackedVector2Array data = p_variant;
			_write_u32(buf, r_len, data.size());
			_write_words<Vector2, 2>(buf, r_len, data.ptr(), data.size());
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			PackedVector3Array data = p_variant;
			_write_u32(buf, r_len, data.size());
			_write_words<Vector3, 3>(buf, r_len, data.ptr(), data.size());
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			PackedColorArray data = p_variant;
			_write_u32(buf, r_len, data.size());
			_write_words<Color, 4>(buf, r_len, data.ptr(), data.size());
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			PackedVector4Array data = p_variant;
			_write_u32(buf, r_len, data.size());
			_write_words<Vector4, 4>(buf, r_len, data.ptr(), data.size());
		} break;
		default:
			break;
	}
}

/* Reading */

Error _decode_string(const uint8_t *&buf, int &len, int *r_len, String &r_string) {
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

	int32_t strlen = (int32_t)decode_uint32(buf);
	int32_t pad = 0;

	// Byte count plus padding to the next multiple of 4.
	if (strlen % 4) {
		pad = 4 - strlen % 4;
	}

	buf += 4;
	len -= 4;

	ERR_FAIL_COND_V(((int32_t)(pad)) < 0 || ((int32_t)(strlen)) < 0 || ((int32_t)(strlen)) > 2147483647 - ((int32_t)(pad)), ERR_FILE_EOF);
	ERR_FAIL_COND_V(strlen < 0 || strlen + pad > len, ERR_FILE_EOF);

	String str;
	ERR_FAIL_COND_V(str.append_utf8((const char *)buf, strlen) != OK, ERR_INVALID_DATA);
	r_string = str;

	buf += strlen + pad;
	len -= strlen + pad;

	if (r_len) {
		(*r_len) += 4 + strlen + pad;
	}

	return OK;
}

Error _decode_container_type(const uint8_t *&buf, int &len, int *r_len, bool p_allow_objects, uint32_t p_kind, ContainerType &r_type) {
	switch (p_kind) {
		case CONTAINER_TYPE_KIND_NONE: {
		} break;
		case CONTAINER_TYPE_KIND_BUILTIN: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

			uint32_t bt = decode_uint32(buf);
			buf += 4;
			len -= 4;
			if (r_len) {
				(*r_len) += 4;
			}

			ERR_FAIL_INDEX_V(bt, Variant::VARIANT_MAX, ERR_INVALID_DATA);
			r_type.builtin_type = (Variant::Type)bt;
			if (!p_allow_objects && r_type.builtin_type == Variant::OBJECT) {
				r_type.class_name = EncodedObjectAsID::get_class_static();
			}
		} break;
		case CONTAINER_TYPE_KIND_CLASS_NAME: {
			String str;
			Error err = _decode_string(buf, len, r_len, str);
			if (err) {
				return err;
			}

			r_type.builtin_type = Variant::OBJECT;
			if (p_allow_objects) {
				r_type.class_name = str;
			} else {
				r_type.class_name = EncodedObjectAsID::get_class_static();
			}
		} break;
		case CONTAINER_TYPE_KIND_SCRIPT: {
			String path;
			Error err = _decode_string(buf, len, r_len, path);
			if (err) {
				return err;
			}

			r_type.builtin_type = Variant::OBJECT;
			if (p_allow_objects) {
				ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://") || !ResourceLoader::exists(path, "Script"), ERR_INVALID_DATA, vformat("Invalid script path \"%s\".", path));
				r_type.script = ResourceLoader::load(path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE);
				ERR_FAIL_COND_V_MSG(r_type.script.is_null(), ERR_INVALID_DATA, vformat("Can't load script at path \"%s\".", path));
				r_type.class_name = r_type.script->get_instance_base_type();
			} else {
				r_type.class_name = EncodedObjectAsID::get_class_static();
			}
		} break;
	}

	return OK;
}

// Frees a new object unless released first. Only for objects that are not
// reference-counted: a counted one dies with its last reference.
struct PendingObject {
	Object *object = nullptr;
	~PendingObject() {
		if (object) {
			memdelete(object);
		}
	}
};

// Copies p_count elements whose stored form is the wire form.
template <typename T, int Words>
Vector<T> _read_words(const uint8_t *p_buf, int p_count) {
	static_assert(sizeof(T) == Words * 4);
	Vector<T> data;
	data.resize(p_count);
	if (p_count > 0) {
		if constexpr (HOST_LITTLE_ENDIAN) {
			memcpy((void *)data.ptrw(), p_buf, (size_t)p_count * sizeof(T));
		} else {
			uint32_t *words = reinterpret_cast<uint32_t *>(data.ptrw());
			for (int i = 0; i < p_count * Words; i++) {
				words[i] = decode_uint32(p_buf + i * 4);
			}
		}
	}
	return data;
}

template <typename T>
Vector<T> _read_64(const uint8_t *p_buf, int p_count) {
	if constexpr (HOST_LITTLE_ENDIAN) {
		return _read_words<T, 2>(p_buf, p_count);
	} else {
		Vector<T> data;
		data.resize(p_count);
		T *w = data.ptrw();
		for (int i = 0; i < p_count; i++) {
			w[i] = std::bit_cast<T>(decode_uint64(p_buf + i * 8));
		}
		return data;
	}
}

// Vectors of p_components reals each, 64-bit components narrowed.
template <typename T, int Components>
Vector<T> _read_real_vectors(const uint8_t *p_buf, int p_count, bool p_64) {
	if (!p_64) {
		return _read_words<T, Components>(p_buf, p_count);
	}
	Vector<T> data;
	data.resize(p_count);
	real_t *w = reinterpret_cast<real_t *>(data.ptrw());
	for (int i = 0; i < p_count * Components; i++) {
		w[i] = (real_t)decode_double(p_buf + i * 8);
	}
	return data;
}

} // namespace

#define CHECK_REALS(m_count)                                                               \
	if (header & HEADER_DATA_FLAG_64) {                                                    \
		ERR_FAIL_COND_V((size_t)len < sizeof(double) * m_count, ERR_INVALID_DATA);         \
	} else {                                                                               \
		ERR_FAIL_COND_V((size_t)len < sizeof(float) * m_count, ERR_INVALID_DATA);          \
	}

#define CHECK_MUL_OF(m_count, m_size) \
	ERR_FAIL_COND_V(((int32_t)(m_count)) < 0 || ((int32_t)(m_size)) <= 0 || ((int32_t)(m_count)) > 2147483647 / ((int32_t)(m_size)), ERR_INVALID_DATA)

Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY, "Variant is too deep. Bailing.");

	const uint8_t *buf = p_buffer;
	int len = p_len;

	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

	uint32_t header = decode_uint32(buf);
	ERR_FAIL_COND_V((header & 0xFF) >= Variant::VARIANT_MAX, ERR_INVALID_DATA);
	// Only the type byte and the flag byte count; the rest is reserved.
	header &= HEADER_TYPE_MASK | (0xFF << 16);

	buf += 4;
	len -= 4;
	if (r_len) {
		*r_len = 4;
	}

	Variant value;
	const Variant::Type type = (Variant::Type)(header & HEADER_TYPE_MASK);
	const bool is_64 = (header & HEADER_DATA_FLAG_64) != 0;

	switch (type) {
		case Variant::NIL: {
		} break;
		case Variant::BOOL: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			value = decode_uint32(buf) != 0;
			if (r_len) {
				(*r_len) += 4;
			}
		} break;
		case Variant::INT: {
			if (is_64) {
				ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
				value = (int64_t)decode_uint64(buf);
				if (r_len) {
					(*r_len) += 8;
				}
			} else {
				ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
				value = (int64_t)(int32_t)decode_uint32(buf);
				if (r_len) {
					(*r_len) += 4;
				}
			}
		} break;
		case Variant::FLOAT: {
			if (is_64) {
				ERR_FAIL_COND_V((size_t)len < sizeof(double), ERR_INVALID_DATA);
				value = decode_double(buf);
				if (r_len) {
					(*r_len) += 8;
				}
			} else {
				ERR_FAIL_COND_V((size_t)len < sizeof(float), ERR_INVALID_DATA);
				value = (double)decode_float(buf);
				if (r_len) {
					(*r_len) += 4;
				}
			}
		} break;
		case Variant::STRING:
		case Variant::STRING_NAME: {
			String str;
			Error err = _decode_string(buf, len, r_len, str);
			if (err) {
				return err;
			}
			if (type == Variant::STRING) {
				value = str;
			} else {
				value = StringName(str);
			}
		} break;

		// Math types.
		case Variant::VECTOR2I: {
			ERR_FAIL_COND_V(len < 4 * 2, ERR_INVALID_DATA);
			value = Vector2i((int32_t)decode_uint32(buf), (int32_t)decode_uint32(buf + 4));
			if (r_len) {
				(*r_len) += 4 * 2;
			}
		} break;
		case Variant::RECT2I: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			value = Rect2i((int32_t)decode_uint32(buf), (int32_t)decode_uint32(buf + 4), (int32_t)decode_uint32(buf + 8), (int32_t)decode_uint32(buf + 12));
			if (r_len) {
				(*r_len) += 4 * 4;
			}
		} break;
		case Variant::VECTOR3I: {
			ERR_FAIL_COND_V(len < 4 * 3, ERR_INVALID_DATA);
			value = Vector3i((int32_t)decode_uint32(buf), (int32_t)decode_uint32(buf + 4), (int32_t)decode_uint32(buf + 8));
			if (r_len) {
				(*r_len) += 4 * 3;
			}
		} break;
		case Variant::VECTOR4I: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			value = Vector4i((int32_t)decode_uint32(buf), (int32_t)decode_uint32(buf + 4), (int32_t)decode_uint32(buf + 8), (int32_t)decode_uint32(buf + 12));
			if (r_len) {
				(*r_len) += 4 * 4;
			}
		} break;
		case Variant::COLOR: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			value = Color(decode_float(buf), decode_float(buf + 4), decode_float(buf + 8), decode_float(buf + 12));
			if (r_len) {
				(*r_len) += 4 * 4;
			}
		} break;
		case Variant::VECTOR2:
		case Variant::RECT2:
		case Variant::VECTOR3:
		case Variant::TRANSFORM2D:
		case Variant::VECTOR4:
		case Variant::PLANE:
		case Variant::QUATERNION:
		case Variant::AABB:
		case Variant::BASIS:
		case Variant::TRANSFORM3D:
		case Variant::PROJECTION: {
			int count = 0;
			switch (type) {
				case Variant::VECTOR2: {
					CHECK_REALS(2);
					count = 2;
				} break;
				case Variant::RECT2: {
					CHECK_REALS(4);
					count = 4;
				} break;
				case Variant::VECTOR3: {
					CHECK_REALS(3);
					count = 3;
				} break;
				case Variant::TRANSFORM2D: {
					CHECK_REALS(6);
					count = 6;
				} break;
				case Variant::VECTOR4: {
					CHECK_REALS(4);
					count = 4;
				} break;
				case Variant::PLANE: {
					CHECK_REALS(4);
					count = 4;
				} break;
				case Variant::QUATERNION: {
					CHECK_REALS(4);
					count = 4;
				} break;
				case Variant::AABB: {
					CHECK_REALS(6);
					count = 6;
				} break;
				case Variant::BASIS: {
					CHECK_REALS(9);
					count = 9;
				} break;
				case Variant::TRANSFORM3D: {
					CHECK_REALS(12);
					count = 12;
				} break;
				default: {
					CHECK_REALS(16);
					count = 16;
				} break;
			}
			value = _read_reals(type, buf, count, is_64);
			if (r_len) {
				(*r_len) += count * (is_64 ? 8 : 4);
			}
		} break;

		// Misc types.
		case Variant::NODE_PATH: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			uint32_t strlen = decode_uint32(buf);
			if (!(strlen & NODE_PATH_NEW_FORMAT)) {
				ERR_FAIL_V(ERR_INVALID_DATA);
			}
			ERR_FAIL_COND_V(len < 12, ERR_INVALID_DATA);

			const int64_t namecount = strlen & ~NODE_PATH_NEW_FORMAT;
			const int64_t subnamecount = (int32_t)decode_uint32(buf + 4);
			const uint32_t np_flags = buf[8];
			buf += 12;
			len -= 12;
			if (r_len) {
				(*r_len) += 12;
			}

			Vector<StringName> names;
			Vector<StringName> subnames;
			const int64_t total = namecount + subnamecount + ((np_flags & NODE_PATH_FLAG_PROPERTY) ? 1 : 0);
			for (int64_t i = 0; i < total; i++) {
				String str;
				Error err = _decode_string(buf, len, r_len, str);
				if (err) {
					return err;
				}
				if (i < namecount) {
					names.push_back(str);
				} else {
					subnames.push_back(str);
				}
			}
			value = NodePath(names, subnames, (np_flags & NODE_PATH_FLAG_ABSOLUTE) != 0);
		} break;
		case Variant::RID: {
			ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
			value = ::RID::from_uint64(decode_uint64(buf));
			if (r_len) {
				(*r_len) += 8;
			}
		} break;
		case Variant::OBJECT: {
			if (header & HEADER_DATA_FLAG_OBJECT_AS_ID) {
				// An id alone is never more than a number: accepted without objects.
				ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
				ObjectID id = ObjectID(decode_uint64(buf));
				if (r_len) {
					(*r_len) += 8;
				}

				if (id.is_null()) {
					value = (Object *)nullptr;
				} else {
					Ref<EncodedObjectAsID> obj_as_id;
					obj_as_id.instantiate();
					obj_as_id->set_object_id(id);
					value = Variant(obj_as_id.ptr());
				}
			} else {
				ERR_FAIL_COND_V(!p_allow_objects, ERR_UNAUTHORIZED);

				String str;
				Error err = _decode_string(buf, len, r_len, str);
				if (err) {
					return err;
				}

				if (str.is_empty()) {
					value = (Object *)nullptr;
				} else {
					ERR_FAIL_COND_V(!ClassDB::can_instantiate(str), ERR_INVALID_DATA);
					Object *obj = ClassDB::instantiate(str);
					ERR_FAIL_NULL_V(obj, ERR_UNAVAILABLE);

					// Nobody else is given the object when the decode fails: free it
					// rather than leak it.
					PendingObject pending{ obj->is_ref_counted() ? nullptr : obj };
					// Held at once, so that setters running scripts cannot free it early.
					Variant holder = obj;

					ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

					int32_t count = (int32_t)decode_uint32(buf);
					buf += 4;
					len -= 4;
					if (r_len) {
						(*r_len) += 4;
					}

					for (int i = 0; i < count; i++) {
						str = String();
						err = _decode_string(buf, len, r_len, str);
						if (err) {
							return err;
						}

						Variant prop_value;
						int used = 0;
						err = decode_variant(prop_value, buf, len, &used, p_allow_objects, p_depth + 1);
						if (err) {
							return err;
						}
						buf += used;
						len -= used;
						if (r_len) {
							(*r_len) += used;
						}

						if (str == "script" && prop_value.get_type() != Variant::NIL) {
							ERR_FAIL_COND_V_MSG(prop_value.get_type() != Variant::STRING, ERR_INVALID_DATA, "Invalid value for \"script\" property, expected script path as String.");
							String path = prop_value;
							ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://") || !ResourceLoader::exists(path, "Script"), ERR_INVALID_DATA, vformat("Invalid script path \"%s\".", path));
							Ref<Script> script = ResourceLoader::load(path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE);
							ERR_FAIL_COND_V_MSG(script.is_null(), ERR_INVALID_DATA, vformat("Can't load script at path \"%s\".", path));
							obj->set_script(Variant(script.ptr()));
						} else {
							obj->set(str, prop_value);
						}
					}

					pending.object = nullptr;
					value = holder;
				}
			}
		} break;
		case Variant::CALLABLE: {
			value = Callable();
		} break;
		case Variant::SIGNAL: {
			String name;
			Error err = _decode_string(buf, len, r_len, name);
			if (err) {
				return err;
			}

			ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
			ObjectID id = ObjectID(decode_uint64(buf));
			if (r_len) {
				(*r_len) += 8;
			}

			value = Signal(id, StringName(name));
		} break;
		case Variant::DICTIONARY: {
			ContainerType key_type;
			{
				Error err = _decode_container_type(buf, len, r_len, p_allow_objects, (header >> HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT) & HEADER_DATA_FIELD_KIND_MASK, key_type);
				if (err) {
					return err;
				}
			}

			ContainerType value_type;
			{
				Error err = _decode_container_type(buf, len, r_len, p_allow_objects, (header >> HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT) & HEADER_DATA_FIELD_KIND_MASK, value_type);
				if (err) {
					return err;
				}
			}

			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

			int32_t count = decode_uint32(buf) & CONTAINER_COUNT_MASK;
			buf += 4;
			len -= 4;
			if (r_len) {
				(*r_len) += 4;
			}

			Dictionary dict;
			if (key_type.builtin_type != Variant::NIL || value_type.builtin_type != Variant::NIL) {
				dict.set_typed(key_type, value_type);
			}

			for (int i = 0; i < count; i++) {
				Variant key, val;
				int used = 0;
				Error err = decode_variant(key, buf, len, &used, p_allow_objects, p_depth + 1);
				ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
				buf += used;
				len -= used;
				if (r_len) {
					(*r_len) += used;
				}

				err = decode_variant(val, buf, len, &used, p_allow_objects, p_depth + 1);
				ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
				buf += used;
				len -= used;
				if (r_len) {
					(*r_len) += used;
				}

				dict.set(key, val);
			}

			value = dict;
		} break;
		case Variant::ARRAY: {
			ContainerType element_type;
			{
				Error err = _decode_container_type(buf, len, r_len, p_allow_objects, (header >> HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT) & HEADER_DATA_FIELD_KIND_MASK, element_type);
				if (err) {
					return err;
				}
			}

			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

			int32_t count = decode_uint32(buf) & CONTAINER_COUNT_MASK;
			buf += 4;
			len -= 4;
			if (r_len) {
				(*r_len) += 4;
			}

			Array array;
			if (element_type.builtin_type != Variant::NIL) {
				array.set_typed(element_type);
			}

			for (int i = 0; i < count; i++) {
				Variant element;
				int used = 0;
				Error err = decode_variant(element, buf, len, &used, p_allow_objects, p_depth + 1);
				ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
				buf += used;
				len -= used;
				array.push_back(element);
				if (r_len) {
					(*r_len) += used;
				}
			}

			value = array;
		} break;

		// Packed arrays.
		case Variant::PACKED_BYTE_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = decode_uint32(buf);
			buf += 4;
			len -= 4;
			ERR_FAIL_COND_V(count < 0 || count > len, ERR_INVALID_DATA);

			PackedByteArray data;
			if (count) {
				data.resize(count);
				memcpy(data.ptrw(), buf, count);
			}
			value = data;

			if (r_len) {
				// The padding counts even where the buffer ends before it.
				(*r_len) += 4 + count + (4 - count % 4) % 4;
			}
		} break;
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = decode_uint32(buf);
			buf += 4;
			len -= 4;
			CHECK_MUL_OF(count, 4);
			ERR_FAIL_COND_V(count < 0 || count * 4 > len, ERR_INVALID_DATA);

			if (type == Variant::PACKED_INT32_ARRAY) {
				value = _read_words<int32_t, 1>(buf, count);
			} else {
				value = _read_words<float, 1>(buf, count);
			}
			if (r_len) {
				(*r_len) += 4 + count * 4;
			}
		} break;
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = decode_uint32(buf);
			buf += 4;
			len -= 4;
			CHECK_MUL_OF(count, 8);
			ERR_FAIL_COND_V(count < 0 || count * 8 > len, ERR_INVALID_DATA);

			if (type == Variant::PACKED_INT64_ARRAY) {
				value = _read_64<int64_t>(buf, count);
			} else {
				value = _read_64<double>(buf, count);
			}
			if (r_len) {
				(*r_len) += 4 + count * 8;
			}
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = decode_uint32(buf);
			buf += 4;
			len -= 4;
			if (r_len) {
				(*r_len) += 4;
			}

			PackedStringArray strings;
			for (int32_t i = 0; i < count; i++) {
				String str;
				Error err = _decode_string(buf, len, r_len, str);
				if (err) {
					return err;
				}
				strings.push_back(str);
			}
			value = strings;
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = decode_uint32(buf);
			buf += 4;
			len -= 4;
			int element_size;
			if (is_64) {
				CHECK_MUL_OF(count, sizeof(double) * 2);
				ERR_FAIL_COND_V(count < 0 || count * sizeof(double) * 2 > (size_t)len, ERR_INVALID_DATA);
				element_size = sizeof(double) * 2;
			} else {
				CHECK_MUL_OF(count, sizeof(float) * 2);
				ERR_FAIL_COND_V(count < 0 || count * sizeof(float) * 2 > (size_t)len, ERR_INVALID_DATA);
				element_size = sizeof(float) * 2;
			}

			value = _read_real_vectors<Vector2, 2>(buf, count, is_64);
			if (r_len) {
				(*r_len) += 4 + count * element_size;
			}
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = decode_uint32(buf);
			buf += 4;
			len -= 4;
			int element_size;
			if (is_64) {
				CHECK_MUL_OF(count, sizeof(double) * 3);
				ERR_FAIL_COND_V(count < 0 || count * sizeof(double) * 3 > (size_t)len, ERR_INVALID_DATA);
				element_size = sizeof(double) * 3;
			} else {
				CHECK_MUL_OF(count, sizeof(float) * 3);
				ERR_FAIL_COND_V(count < 0 || count * sizeof(float) * 3 > (size_t)len, ERR_INVALID_DATA);
				element_size = sizeof(float) * 3;
			}

			value = _read_real_vectors<Vector3, 3>(buf, count, is_64);
			if (r_len) {
				(*r_len) += 4 + count * element_size;
			}
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = decode_uint32(buf);
			buf += 4;
			len -= 4;
			CHECK_MUL_OF(count, 4 * 4);
			ERR_FAIL_COND_V(count < 0 || count * 4 * 4 > len, ERR_INVALID_DATA);

			value = _read_words<Color, 4>(buf, count);
			if (r_len) {
				(*r_len) += 4 + count * 4 * 4;
			}
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = decode_uint32(buf);
			buf += 4;
			len -= 4;
			int element_size;
			if (is_64) {
				CHECK_MUL_OF(count, sizeof(double) * 4);
				ERR_FAIL_COND_V(count < 0 || count * sizeof(double) * 4 > (size_t)len, ERR_INVALID_DATA);
				element_size = sizeof(double) * 4;
			} else {
				CHECK_MUL_OF(count, sizeof(float) * 4);
				ERR_FAIL_COND_V(count < 0 || count * sizeof(float) * 4 > (size_t)len, ERR_INVALID_DATA);
				element_size = sizeof(float) * 4;
			}

			value = _read_real_vectors<Vector4, 4>(buf, count, is_64);
			if (r_len) {
				(*r_len) += 4 + count * element_size;
			}
		} break;
		default: {
			ERR_FAIL_V(ERR_BUG);
		}
	}

	r_variant = value;
	return OK;
}

Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_full_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY, "Potential infinite recursion detected. Bailing.");

	uint8_t *buf = r_buffer;
	r_len = 0;

	const Variant::Type type = p_variant.get_type();
	uint32_t header = type;
	Object *obj = nullptr;

	switch (type) {
		case Variant::INT: {
			int64_t val = p_variant;
			if (val != (int64_t)(int32_t)val) {
				header |= HEADER_DATA_FLAG_64;
			}
		} break;
		case Variant::FLOAT: {
			// A NaN never equals itself, so it always goes out as a double. A
			// finite value beyond the float range is not narrowed at all.
			double d = p_variant;
			if ((std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) || (double)(float)d != d) {
				header |= HEADER_DATA_FLAG_64;
			}
		} break;
		case Variant::OBJECT: {
			obj = p_variant.get_validated_object();
			if (!obj) {
				// A null or freed object goes out as nil.
				if (buf) {
					encode_uint32(Variant::NIL, buf);
				}
				r_len = 4;
				return OK;
			}
			if (!p_full_objects) {
				header |= HEADER_DATA_FLAG_OBJECT_AS_ID;
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;
			header |= _container_type_kind(dict.get_key_type(), p_full_objects) << HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT;
			header |= _container_type_kind(dict.get_value_type(), p_full_objects) << HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT;
		} break;
		case Variant::ARRAY: {
			const Array array = p_variant;
			header |= _container_type_kind(array.get_element_type(), p_full_objects) << HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT;
		} break;
		default: {
		} break;
	}

	_write_u32(buf, r_len, header);

	switch (type) {
		case Variant::NIL:
		case Variant::CALLABLE: {
			// No payload; a callable's target is not sent.
		} break;
		case Variant::BOOL:
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::STRING:
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::RECT2:
		case Variant::RECT2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::TRANSFORM2D:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
		case Variant::PLANE:
		case Variant::QUATERNION:
		case Variant::AABB:
		case Variant::BASIS:
		case Variant::TRANSFORM3D:
		case Variant::PROJECTION:
		case Variant::COLOR:
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
		case Variant::RID:
		case Variant::SIGNAL:
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::PACKED_VECTOR2_ARRAY:
		case Variant::PACKED_VECTOR3_ARRAY:
		case Variant::PACKED_COLOR_ARRAY:
		case Variant::PACKED_VECTOR4_ARRAY: {
			_encode_flat_payload(p_variant, buf, r_len, header);
		} break;
		case Variant::OBJECT: {
			if (!p_full_objects) {
				_write_u64(buf, r_len, (uint64_t)obj->get_instance_id());
				break;
			}

			ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), ERR_INVALID_PARAMETER);

			_encode_string(obj->get_class(), buf, r_len);

			List<PropertyInfo> props;
			obj->get_property_list(&props);

			uint32_t prop_count = 0;
			for (const PropertyInfo &pi : props) {
				if (pi.usage & PROPERTY_USAGE_STORAGE) {
					prop_count++;
				}
			}
			_write_u32(buf, r_len, prop_count);

			for (const PropertyInfo &pi : props) {
				if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}

				_encode_string(pi.name, buf, r_len);

				Variant value;
				if (pi.name == "script") {
					Ref<Script> script = Object::cast_to<Script>(obj->get_script().get_validated_object());
					if (script.is_valid()) {
						String path = script->get_path();
						ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), ERR_UNAVAILABLE, "Failed to encode a path to a custom script.");
						value = path;
					}
				} else {
					value = obj->get(pi.name);
				}

				int len;
				Error err = encode_variant(value, buf, len, true, p_depth + 1);
				ERR_FAIL_COND_V(err, err);
				ERR_FAIL_COND_V(len % 4, ERR_BUG);
				r_len += len;
				if (buf) {
					buf += len;
				}
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;

			{
				Error err = _encode_container_type(dict.get_key_type(), buf, r_len, p_full_objects);
				if (err) {
					return err;
				}
			}
			{
				Error err = _encode_container_type(dict.get_value_type(), buf, r_len, p_full_objects);
				if (err) {
					return err;
				}
			}

			_write_u32(buf, r_len, dict.size());

			for (const KeyValue<Variant, Variant> &kv : dict) {
				int len;
				Error err = encode_variant(kv.key, buf, len, p_full_objects, p_depth + 1);
				ERR_FAIL_COND_V(err, err);
				ERR_FAIL_COND_V(len % 4, ERR_BUG);
				r_len += len;
				if (buf) {
					buf += len;
				}

				err = encode_variant(kv.value, buf, len, p_full_objects, p_depth + 1);
				ERR_FAIL_COND_V(err, err);
				ERR_FAIL_COND_V(len % 4, ERR_BUG);
				r_len += len;
				if (buf) {
					buf += len;
				}
			}
		} break;
		case Variant::ARRAY: {
			const Array array = p_variant;

			{
				Error err = _encode_container_type(array.get_element_type(), buf, r_len, p_full_objects);
				if (err) {
					return err;
				}
			}

			_write_u32(buf, r_len, array.size());

			for (int i = 0; i < array.size(); i++) {
				int len;
				Error err = encode_variant(array[i], buf, len, p_full_objects, p_depth + 1);
				ERR_FAIL_COND_V(err, err);
				ERR_FAIL_COND_V(len % 4, ERR_BUG);
				r_len += len;
				if (buf) {
					buf += len;
				}
			}
		} break;
		default: {
			ERR_FAIL_V(ERR_BUG);
		}
	}

	return OK;
}
