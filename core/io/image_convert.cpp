// Image: format conversion and the colour-space helpers built on it.

#include "core/io/image.h"
#include "core/io/image_pixel_codec.h"

#include <array>
#include <utility>

namespace {

typedef void (*ConvertFunc)(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_count);

// BT.709 weights in 16-bit fixed point; they sum to 65536 so grey stays grey.
inline uint8_t grey_of(uint32_t p_r, uint32_t p_g, uint32_t p_b) {
	return uint8_t((13938 * p_r + 46869 * p_g + 4729 * p_b + 32768) >> 16);
}

// The 8-bit group in format order: L8, LA8, R8, RG8, RGB8, RGBA8.
constexpr int byte_channels[6] = { 1, 2, 1, 2, 3, 4 };
constexpr bool byte_grey[6] = { true, true, false, false, false, false };

// One pair of the 8-bit group: read (r, g, b, a) with a = 255 when absent,
// write the target's channels, grey through the weighted Y.
template <int S, bool SOURCE_GREY, int D, bool TARGET_GREY>
void convert_bytes(const uint8_t *__restrict p_src, uint8_t *__restrict p_dst, uint32_t p_count) {
	for (uint32_t i = 0; i < p_count; i++) {
		const uint8_t *s = p_src + uint64_t(i) * S;
		uint8_t *d = p_dst + uint64_t(i) * D;
		uint32_t r = 0;
		uint32_t g = 0;
		uint32_t b = 0;
		uint32_t a = 255;
		if constexpr (SOURCE_GREY) {
			r = g = b = s[0];
			if constexpr (S == 2) {
				a = s[1];
			}
		} else {
			r = s[0];
			if constexpr (S > 1) {
				g = s[1];
			}
			if constexpr (S > 2) {
				b = s[2];
			}
			if constexpr (S == 4) {
				a = s[3];
			}
		}
		if constexpr (TARGET_GREY) {
			d[0] = grey_of(r, g, b);
			if constexpr (D == 2) {
				d[1] = uint8_t(a);
			}
		} else {
			d[0] = uint8_t(r);
			if constexpr (D > 1) {
				d[1] = uint8_t(g);
			}
			if constexpr (D > 2) {
				d[2] = uint8_t(b);
			}
			if constexpr (D == 4) {
				d[3] = uint8_t(a);
			}
		}
	}
}

template <int SI, int DI>
constexpr ConvertFunc byte_pair() {
	if constexpr (SI == DI) {
		return nullptr;
	} else {
		return &convert_bytes<byte_channels[SI], byte_grey[SI], byte_channels[DI], byte_grey[DI]>;
	}
}

template <int SI, size_t... DI>
constexpr std::array<ConvertFunc, 6> byte_row(std::index_sequence<DI...>) {
	return { byte_pair<SI, int(DI)>()... };
}

template <size_t... SI>
constexpr std::array<std::array<ConvertFunc, 6>, 6> byte_table(std::index_sequence<SI...>) {
	return { byte_row<int(SI)>(std::make_index_sequence<6>())... };
}

constexpr std::array<std::array<ConvertFunc, 6>, 6> byte_pairs = byte_table(std::make_index_sequence<6>());

// The wide groups: channel values copied bit for bit; added colour channels
// are 0 and an added alpha takes the group's value of one.
struct FloatGroup {
	typedef uint32_t T;
	static constexpr T ALPHA = 0x3F800000u; // 1.0f
};
struct HalfGroup {
	typedef uint16_t T;
	static constexpr T ALPHA = 0x3C00; // half 1.0
};
struct Norm16Group {
	typedef uint16_t T;
	static constexpr T ALPHA = 65535;
};
struct Int16Group {
	typedef uint16_t T;
	static constexpr T ALPHA = 1;
};

template <typename G, int S, int D>
void convert_wide(const uint8_t *__restrict p_src, uint8_t *__restrict p_dst, uint32_t p_count) {
	typedef typename G::T T;
	constexpr int COPIED = S < D ? S : D;
	for (uint32_t i = 0; i < p_count; i++) {
		T px[4] = { 0, 0, 0, G::ALPHA };
		memcpy(px, p_src + uint64_t(i) * S * sizeof(T), COPIED * sizeof(T));
		if constexpr (D == 4 && S < 4) {
			px[3] = G::ALPHA;
		}
		memcpy(p_dst + uint64_t(i) * D * sizeof(T), px, D * sizeof(T));
	}
}

template <typename G, int SI, int DI>
constexpr ConvertFunc wide_pair() {
	if constexpr (SI == DI) {
		return nullptr;
	} else {
		return &convert_wide<G, SI + 1, DI + 1>;
	}
}

template <typename G, int SI, size_t... DI>
constexpr std::array<ConvertFunc, 4> wide_row(std::index_sequence<DI...>) {
	return { wide_pair<G, SI, int(DI)>()... };
}

template <typename G, size_t... SI>
constexpr std::array<std::array<ConvertFunc, 4>, 4> wide_table(std::index_sequence<SI...>) {
	return { wide_row<G, int(SI)>(std::make_index_sequence<4>())... };
}

constexpr auto float_pairs = wide_table<FloatGroup>(std::make_index_sequence<4>());
constexpr auto half_pairs = wide_table<HalfGroup>(std::make_index_sequence<4>());
constexpr auto norm16_pairs = wide_table<Norm16Group>(std::make_index_sequence<4>());
constexpr auto int16_pairs = wide_table<Int16Group>(std::make_index_sequence<4>());

// 8-bit channels (L8 to RGBA8) to 32-bit floats (RF to RGBAF): each pixel is
// widened to RGBA8 bytes by the channel copy, which yields the channels that
// its colour decodes to, and each byte becomes the float that decoding gives.
// A float format stores the colour's first channels as they are.
void convert_bytes_to_floats(Image::Format p_from, Image::Format p_to, const uint8_t *p_src, uint8_t *p_dst, uint32_t p_count) {
	static const std::array<float, 256> unorm8 = [] {
		std::array<float, 256> table = {};
		for (uint32_t i = 0; i < 256; i++) {
			table[i] = ImagePixelCodec::decode_unorm(i, 255.0);
		}
		return table;
	}();
	const ConvertFunc to_rgba8 = byte_pairs[p_from - Image::FORMAT_L8][Image::FORMAT_RGBA8 - Image::FORMAT_L8];
	const uint32_t src_size = uint32_t(byte_channels[p_from - Image::FORMAT_L8]);
	const uint32_t channels = uint32_t(p_to - Image::FORMAT_RF + 1);
	constexpr uint32_t CHUNK = 256;
	uint8_t rgba[CHUNK * 4];
	float out[CHUNK * 4];
	for (uint32_t start = 0; start < p_count; start += CHUNK) {
		const uint32_t n = MIN(CHUNK, p_count - start);
		const uint8_t *px = p_src + uint64_t(start) * src_size;
		if (to_rgba8) {
			to_rgba8(px, rgba, n);
			px = rgba;
		}
		uint32_t k = 0;
		for (uint32_t i = 0; i < n; i++) {
			for (uint32_t c = 0; c < channels; c++) {
				out[k++] = unorm8[px[i * 4 + c]];
			}
		}
		memcpy(p_dst + uint64_t(start) * channels * 4, out, size_t(k) * 4);
	}
}

// The channel-copy routine of a pair whose two formats share a group, else null.
ConvertFunc channel_copy_func(Image::Format p_from, Image::Format p_to) {
	auto in_group = [&](Image::Format p_first, int p_count) {
		return p_from >= p_first && p_from < p_first + p_count && p_to >= p_first && p_to < p_first + p_count;
	};
	if (in_group(Image::FORMAT_L8, 6)) {
		return byte_pairs[p_from - Image::FORMAT_L8][p_to - Image::FORMAT_L8];
	}
	if (in_group(Image::FORMAT_RF, 4)) {
		return float_pairs[p_from - Image::FORMAT_RF][p_to - Image::FORMAT_RF];
	}
	if (in_group(Image::FORMAT_RH, 4)) {
		return half_pairs[p_from - Image::FORMAT_RH][p_to - Image::FORMAT_RH];
	}
	if (in_group(Image::FORMAT_R16, 4)) {
		return norm16_pairs[p_from - Image::FORMAT_R16][p_to - Image::FORMAT_R16];
	}
	if (in_group(Image::FORMAT_R16I, 4)) {
		return int16_pairs[p_from - Image::FORMAT_R16I][p_to - Image::FORMAT_R16I];
	}
	return nullptr;
}

// Entry i is the integer part of 255 f(i / 255), f the sRGB transfer
// function of IEC 61966-2-1, computed exactly.
const uint8_t srgb_to_linear_table[256] = {
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3,
	3, 3, 4, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12,
	13, 13, 13, 14, 14, 15, 15, 16, 16, 16, 17, 17, 18, 18, 19, 19, 20, 20, 21, 22, 22, 23, 23, 24, 24, 25, 26, 26, 27, 27, 28, 29,
	29, 30, 31, 31, 32, 33, 33, 34, 35, 36, 36, 37, 38, 38, 39, 40, 41, 42, 42, 43, 44, 45, 46, 47, 47, 48, 49, 50, 51, 52, 53, 54,
	55, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 70, 71, 72, 73, 74, 75, 76, 77, 78, 80, 81, 82, 83, 84, 85, 87, 88,
	89, 90, 92, 93, 94, 95, 97, 98, 99, 101, 102, 103, 105, 106, 107, 109, 110, 112, 113, 114, 116, 117, 119, 120, 122, 123, 125, 126, 128, 129, 131, 132,
	134, 135, 137, 139, 140, 142, 144, 145, 147, 148, 150, 152, 153, 155, 157, 159, 160, 162, 164, 166, 167, 169, 171, 173, 175, 176, 178, 180, 182, 184, 186, 188,
	190, 192, 193, 195, 197, 199, 201, 203, 205, 207, 209, 211, 213, 215, 218, 220, 222, 224, 226, 228, 230, 232, 235, 237, 239, 241, 243, 245, 248, 250, 252, 255
};

const uint8_t linear_to_srgb_table[256] = {
	0, 12, 21, 28, 33, 38, 42, 46, 49, 52, 55, 58, 61, 63, 66, 68, 70, 73, 75, 77, 79, 81, 82, 84, 86, 88, 89, 91, 93, 94, 96, 97,
	99, 100, 102, 103, 104, 106, 107, 109, 110, 111, 112, 114, 115, 116, 117, 118, 120, 121, 122, 123, 124, 125, 126, 127, 129, 130, 131, 132, 133, 134, 135, 136,
	137, 138, 139, 140, 141, 142, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 151, 152, 153, 154, 155, 156, 157, 157, 158, 159, 160, 161, 161, 162, 163, 164,
	165, 165, 166, 167, 168, 168, 169, 170, 171, 171, 172, 173, 174, 174, 175, 176, 176, 177, 178, 179, 179, 180, 181, 181, 182, 183, 183, 184, 185, 185, 186, 187,
	187, 188, 189, 189, 190, 191, 191, 192, 193, 193, 194, 194, 195, 196, 196, 197, 197, 198, 199, 199, 200, 201, 201, 202, 202, 203, 204, 204, 205, 205, 206, 206,
	207, 208, 208, 209, 209, 210, 210, 211, 212, 212, 213, 213, 214, 214, 215, 215, 216, 217, 217, 218, 218, 219, 219, 220, 220, 221, 221, 222, 222, 223, 223, 224,
	224, 225, 226, 226, 227, 227, 228, 228, 229, 229, 230, 230, 231, 231, 232, 232, 233, 233, 234, 234, 235, 235, 236, 236, 237, 237, 237, 238, 238, 239, 239, 240,
	240, 241, 241, 242, 242, 243, 243, 244, 244, 245, 245, 245, 246, 246, 247, 247, 248, 248, 249, 249, 250, 250, 251, 251, 251, 252, 252, 253, 253, 254, 254, 255
};

void map_colour_bytes(uint8_t *p_data, int64_t p_size, bool p_has_alpha, const uint8_t *p_table) {
	if (p_has_alpha) {
		for (int64_t i = 0; i + 4 <= p_size; i += 4) {
			p_data[i + 0] = p_table[p_data[i + 0]];
			p_data[i + 1] = p_table[p_data[i + 1]];
			p_data[i + 2] = p_table[p_data[i + 2]];
		}
	} else {
		for (int64_t i = 0; i + 3 <= p_size; i += 3) {
			p_data[i + 0] = p_table[p_data[i + 0]];
			p_data[i + 1] = p_table[p_data[i + 1]];
			p_data[i + 2] = p_table[p_data[i + 2]];
		}
	}
}

// One channel to sRGB: linear below the knee, else the power curve with its
// multiply and subtract in double.
float linear_channel_to_srgb(float p_value) {
	if (p_value < 0.0031308f) {
		return p_value * 12.92f;
	}
	const float p = Math::pow(p_value, float(1.0 / 2.4));
	return float(1.055 * double(p) - 0.055);
}

} // namespace

void Image::_convert_pixels(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_count, Format p_dst_format) const {
	ConvertFunc func = channel_copy_func(format, p_dst_format);
	if (func) {
		func(p_src, p_dst, p_count);
		return;
	}
	if (format >= FORMAT_L8 && format <= FORMAT_RGBA8 && p_dst_format >= FORMAT_RF && p_dst_format <= FORMAT_RGBAF) {
		convert_bytes_to_floats(format, p_dst_format, p_src, p_dst, p_count);
		return;
	}
	// Any other pair goes through colours, exactly as get_pixel then set_pixel would.
	for (uint32_t i = 0; i < p_count; i++) {
		Color color;
		_decode_color(format, p_src, i, color);
		_encode_color(p_dst_format, p_dst, i, color);
	}
}

void Image::convert(Format p_new_format) {
	ERR_FAIL_INDEX_MSG(p_new_format, FORMAT_MAX, vformat("The Image format specified (%d) is out of range. See Image's Format enum.", p_new_format));
	ERR_FAIL_COND_MSG(Image::is_format_compressed(format) || Image::is_format_compressed(p_new_format), "Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.");
	if (data.is_empty() || p_new_format == format) {
		return;
	}

	const int levels = mipmaps ? get_mipmap_count() : 0;
	Ref<Image> converted;
	converted.instantiate();
	converted->initialize_data(width, height, mipmaps, p_new_format);
	ERR_FAIL_COND(converted->data.size() != compute_data_size(width, height, p_new_format, mipmaps));

	const uint8_t *src = data.ptr();
	uint8_t *dst = converted->data.ptrw();
	for (int level = 0; level <= levels; level++) {
		int64_t src_ofs = 0;
		int64_t src_size = 0;
		int w = 0;
		int h = 0;
		get_level_offset_size_and_dimensions(level, src_ofs, src_size, w, h);
		const int64_t dst_ofs = converted->get_mipmap_offset(level);
		_convert_pixels(src + src_ofs, dst + dst_ofs, uint32_t(w) * uint32_t(h), p_new_format);
	}
	_take_from(*converted.ptr());
}

void Image::srgb_to_linear() {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
	map_colour_bytes(data.ptrw(), data.size(), format == FORMAT_RGBA8, srgb_to_linear_table);
}

void Image::linear_to_srgb() {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
	map_colour_bytes(data.ptrw(), data.size(), format == FORMAT_RGBA8, linear_to_srgb_table);
}

void Image::normal_map_to_xy() {
	convert(FORMAT_RGBA8);
	// A failed conversion (a compressed image) leaves bytes that are not RGBA8
	// pixels: they are not touched.
	if (format != FORMAT_RGBA8) {
		return;
	}
	if (!data.is_empty()) {
		uint8_t *p = data.ptrw();
		const int64_t size = data.size();
		for (int64_t i = 0; i + 4 <= size; i += 4) {
			const uint8_t r = p[i + 0];
			const uint8_t g = p[i + 1];
			p[i + 0] = g;
			p[i + 1] = g;
			p[i + 2] = g;
			p[i + 3] = r;
		}
	}
	convert(FORMAT_LA8);
}

Ref<Image> Image::rgbe_to_srgb() {
	if (data.is_empty()) {
		return Ref<Image>();
	}
	ERR_FAIL_COND_V(format != FORMAT_RGBE9995, Ref<Image>());

	Ref<Image> result;
	result.instantiate();
	result->initialize_data(width, height, false, FORMAT_RGB8);
	const uint8_t *src = data.ptr();
	uint8_t *dst = result->data.ptrw();
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const uint32_t ofs = uint32_t(y) * uint32_t(width) + uint32_t(x);
			Color c = _get_color_at_ofs(src, ofs);
			c.r = linear_channel_to_srgb(c.r);
			c.g = linear_channel_to_srgb(c.g);
			c.b = linear_channel_to_srgb(c.b);
			result->_set_color_at_ofs(dst, ofs, c);
		}
	}
	if (mipmaps) {
		result->generate_mipmaps(false);
	}
	return result;
}

void Image::convert_ra_rgba8_to_rg() {
	ERR_FAIL_COND(format != FORMAT_RGBA8);
	ERR_FAIL_COND(data.is_empty());
	uint8_t *p = data.ptrw();
	const int64_t size = data.size();
	for (int64_t i = 0; i + 4 <= size; i += 4) {
		p[i + 1] = p[i + 3];
		p[i + 2] = 0;
		p[i + 3] = 255;
	}
}
