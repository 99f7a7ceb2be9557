// Image: the mipmap chain (2x2 box reduction), its removal, and halving.

#include "core/io/image.h"

#include "core/io/image_pixel_codec.h"

using namespace ImagePixelCodec;

namespace {

enum class Component {
	U8,
	U16,
	F32,
	F16,
	RGBA4444,
	RGB565,
	RGBE9995,
};

template <Component K>
struct ComponentType;
template <>
struct ComponentType<Component::U8> {
	typedef uint8_t T;
};
template <>
struct ComponentType<Component::U16> {
	typedef uint16_t T;
};
template <>
struct ComponentType<Component::F32> {
	typedef float T;
};
template <>
struct ComponentType<Component::F16> {
	typedef uint16_t T;
};
template <>
struct ComponentType<Component::RGBA4444> {
	typedef uint16_t T;
};
template <>
struct ComponentType<Component::RGB565> {
	typedef uint16_t T;
};
template <>
struct ComponentType<Component::RGBE9995> {
	typedef uint32_t T;
};

// The mean of four samples in sample order: upper-left, upper-right,
// lower-left, lower-right.
template <Component K, typename T>
inline T average4(T p_a, T p_b, T p_c, T p_d) {
	if constexpr (K == Component::U8 || K == Component::U16) {
		return T((uint32_t(p_a) + uint32_t(p_b) + uint32_t(p_c) + uint32_t(p_d) + 2) >> 2);
	} else if constexpr (K == Component::F32) {
		return (p_a + p_b + p_c + p_d) * 0.25f;
	} else if constexpr (K == Component::F16) {
		return float_to_half((half_to_float(p_a) + half_to_float(p_b) + half_to_float(p_c) + half_to_float(p_d)) * 0.25f);
	} else if constexpr (K == Component::RGBA4444) {
		float sum[4] = {};
		for (T word : { p_a, p_b, p_c, p_d }) {
			for (int i = 0; i < 4; i++) {
				sum[i] += decode_unorm((word >> (12 - 4 * i)) & 0xF, 15.0);
			}
		}
		uint32_t out = 0;
		for (int i = 0; i < 4; i++) {
			out |= encode_unorm(sum[i] * 0.25f, 15.0) << (12 - 4 * i);
		}
		return T(out);
	} else if constexpr (K == Component::RGB565) {
		float r = 0.0f;
		float g = 0.0f;
		float b = 0.0f;
		for (T word : { p_a, p_b, p_c, p_d }) {
			r += decode_unorm((word >> 11) & 0x1F, 31.0);
			g += decode_unorm((word >> 5) & 0x3F, 63.0);
			b += decode_unorm(word & 0x1F, 31.0);
		}
		return T(encode_unorm(r * 0.25f, 31.0) << 11 | encode_unorm(g * 0.25f, 63.0) << 5 | encode_unorm(b * 0.25f, 31.0));
	} else {
		float r = 0.0f;
		float g = 0.0f;
		float b = 0.0f;
		for (T word : { p_a, p_b, p_c, p_d }) {
			const Color c = Color::from_rgbe9995(word);
			r += c.r;
			g += c.g;
			b += c.b;
		}
		return encode_rgbe9995(r * 0.25f, g * 0.25f, b * 0.25f);
	}
}

// Rescales the first three components of a pixel, read as a vector in
// [-1, 1], to unit length.
template <Component K, typename T>
inline void renormalize(T *p_px) {
	if constexpr (K == Component::U8 || K == Component::U16) {
		constexpr double MAX_VALUE = K == Component::U8 ? 255.0 : 65535.0;
		float n[3];
		for (int i = 0; i < 3; i++) {
			n[i] = float(double(p_px[i]) / MAX_VALUE) * 2.0f - 1.0f;
		}
		const float len2 = (n[0] * n[0] + n[1] * n[1]) + n[2] * n[2];
		for (int i = 0; i < 3; i++) {
			float v;
			if (len2 == 0.0f) {
				v = float(MAX_VALUE) * 0.5f;
			} else {
				v = (n[i] / Math::sqrt(len2) + 1.0f) * 0.5f * float(MAX_VALUE);
			}
			v = Math::round(v);
			p_px[i] = T(CLAMP(v, 0.0f, float(MAX_VALUE)));
		}
	} else if constexpr (K == Component::F32 || K == Component::F16) {
		float n[3];
		for (int i = 0; i < 3; i++) {
			if constexpr (K == Component::F32) {
				n[i] = p_px[i] * 2.0f - 1.0f;
			} else {
				n[i] = half_to_float(p_px[i]) * 2.0f - 1.0f;
			}
		}
		const float len2 = (n[0] * n[0] + n[1] * n[1]) + n[2] * n[2];
		for (int i = 0; i < 3; i++) {
			const float v = len2 == 0.0f ? 0.5f : (n[i] / Math::sqrt(len2) + 1.0f) * 0.5f;
			if constexpr (K == Component::F32) {
				p_px[i] = v;
			} else {
				p_px[i] = float_to_half(v);
			}
		}
	}
}

// One 2x2 reduction from a level of w x h pixels to the next. For an odd
// width or height the last column or row is not read; a single column or
// row serves as both samples.
template <Component K, int CC, bool RENORMALIZE>
void reduce_level(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width, uint32_t p_height) {
	typedef typename ComponentType<K>::T T;
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	const uint32_t dst_w = MAX(p_width >> 1, 1u);
	const uint32_t dst_h = MAX(p_height >> 1, 1u);
	const uint64_t right = p_width == 1 ? 0 : CC;
	const uint64_t down = p_height == 1 ? 0 : uint64_t(p_width) * CC;
	for (uint32_t y = 0; y < dst_h; y++) {
		const T *upper = src + uint64_t(y) * 2 * down;
		const T *lower = upper + down;
		T *out = dst + uint64_t(y) * dst_w * CC;
		for (uint32_t x = 0; x < dst_w; x++) {
			for (int j = 0; j < CC; j++) {
				out[j] = average4<K, T>(upper[j], upper[j + right], lower[j], lower[j + right]);
			}
			if constexpr (RENORMALIZE && CC >= 3) {
				renormalize<K, T>(out);
			}
			upper += 2 * right;
			lower += 2 * right;
			out += CC;
		}
	}
}

typedef void (*ReduceFunc)(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width, uint32_t p_height);

template <Component K, int CC>
ReduceFunc reduce_for(bool p_renormalize) {
	if constexpr (CC >= 3 && (K == Component::U8 || K == Component::U16 || K == Component::F32 || K == Component::F16)) {
		if (p_renormalize) {
			return &reduce_level<K, CC, true>;
		}
	}
	return &reduce_level<K, CC, false>;
}

ReduceFunc reduce_func(Image::Format p_format, bool p_renormalize) {
	switch (p_format) {
		case Image::FORMAT_L8:
		case Image::FORMAT_R8:
			return reduce_for<Component::U8, 1>(p_renormalize);
		case Image::FORMAT_LA8:
		case Image::FORMAT_RG8:
			return reduce_for<Component::U8, 2>(p_renormalize);
		case Image::FORMAT_RGB8:
			return reduce_for<Component::U8, 3>(p_renormalize);
		case Image::FORMAT_RGBA8:
			return reduce_for<Component::U8, 4>(p_renormalize);
		case Image::FORMAT_RGBA4444:
			return reduce_for<Component::RGBA4444, 1>(p_renormalize);
		case Image::FORMAT_RGB565:
			return reduce_for<Component::RGB565, 1>(p_renormalize);
		case Image::FORMAT_RF:
			return reduce_for<Component::F32, 1>(p_renormalize);
		case Image::FORMAT_RGF:
			return reduce_for<Component::F32, 2>(p_renormalize);
		case Image::FORMAT_RGBF:
			return reduce_for<Component::F32, 3>(p_renormalize);
		case Image::FORMAT_RGBAF:
			return reduce_for<Component::F32, 4>(p_renormalize);
		case Image::FORMAT_RH:
			return reduce_for<Component::F16, 1>(p_renormalize);
		case Image::FORMAT_RGH:
			return reduce_for<Component::F16, 2>(p_renormalize);
		case Image::FORMAT_RGBH:
			return reduce_for<Component::F16, 3>(p_renormalize);
		case Image::FORMAT_RGBAH:
			return reduce_for<Component::F16, 4>(p_renormalize);
		case Image::FORMAT_RGBE9995:
			return reduce_for<Component::RGBE9995, 1>(p_renormalize);
		case Image::FORMAT_R16:
		case Image::FORMAT_R16I:
			return reduce_for<Component::U16, 1>(p_renormalize);
		case Image::FORMAT_RG16:
		case Image::FORMAT_RG16I:
			return reduce_for<Component::U16, 2>(p_renormalize);
		case Image::FORMAT_RGB16:
		case Image::FORMAT_RGB16I:
			return reduce_for<Component::U16, 3>(p_renormalize);
		case Image::FORMAT_RGBA16:
		case Image::FORMAT_RGBA16I:
			return reduce_for<Component::U16, 4>(p_renormalize);
		default:
			return nullptr;
	}
}

} // namespace

Error Image::generate_mipmaps(bool p_renormalize) {
	ERR_FAIL_COND_V_MSG(is_compressed(), ERR_UNAVAILABLE, "Cannot generate mipmaps from compressed image formats.");
	ERR_FAIL_COND_V_MSG(width == 0 || height == 0, ERR_UNCONFIGURED, "Cannot generate mipmaps with width or height equal to 0.");
	const ReduceFunc reduce = reduce_func(format, p_renormalize);
	ERR_FAIL_NULL_V(reduce, ERR_UNAVAILABLE);

	int levels = 0;
	const int64_t size = _compute_size_and_levels(width, height, format, levels);
	data.resize(size);
	uint8_t *wr = data.ptrw();
	for (int i = 1; i <= levels; i++) {
		int64_t src_ofs = 0;
		int src_w = 0;
		int src_h = 0;
		_level_offset_and_dimensions(i - 1, src_ofs, src_w, src_h);
		int64_t dst_ofs = 0;
		int dst_w = 0;
		int dst_h = 0;
		_level_offset_and_dimensions(i, dst_ofs, dst_w, dst_h);
		reduce(wr + src_ofs, wr + dst_ofs, uint32_t(src_w), uint32_t(src_h));
	}
	mipmaps = true;
	return OK;
}

void Image::clear_mipmaps() {
	if (!mipmaps) {
		return;
	}
	if (data.is_empty()) {
		return;
	}
	data.resize(_level_size(width, height, format));
	mipmaps = false;
}

void Image::shrink_x2() {
	ERR_FAIL_COND(data.is_empty());

	Vector<uint8_t> new_data;
	if (mipmaps) {
		// A chain that ends at its base has no level to promote.
		ERR_FAIL_COND_MSG(get_mipmap_count() == 0, "Cannot shrink a 1x1 image.");
		const int64_t ofs = get_mipmap_offset(1);
		new_data.resize_uninitialized(data.size() - ofs);
		ERR_FAIL_COND(new_data.is_empty());
		memcpy(new_data.ptrw(), data.ptr() + ofs, new_data.size());
	} else {
		ERR_FAIL_COND(is_compressed());
		new_data.resize_uninitialized(int64_t(width / 2) * (height / 2) * format_pixel_bytes(format));
		ERR_FAIL_COND(data.is_empty() || new_data.is_empty());
		const ReduceFunc reduce = reduce_func(format, false);
		ERR_FAIL_NULL(reduce);
		reduce(data.ptr(), new_data.ptrw(), uint32_t(width), uint32_t(height));
	}
	width = MAX(width / 2, 1);
	height = MAX(height / 2, 1);
	data = new_data;
}
