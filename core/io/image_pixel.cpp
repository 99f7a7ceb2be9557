// Image: the per-pixel codec, single-pixel access, fills and alpha queries.

#include "core/io/image.h"

#include "core/io/image_pixel_codec.h"

using namespace ImagePixelCodec;

namespace {

template <typename T>
inline T read_as(const uint8_t *p_ptr) {
	T value;
	memcpy(&value, p_ptr, sizeof(T));
	return value;
}

template <typename T>
inline void write_as(uint8_t *p_ptr, T p_value) {
	memcpy(p_ptr, &p_value, sizeof(T));
}

// Replicates the first p_pixel_size bytes of p_ptr over p_count pixels with a
// logarithmic number of block copies.
void replicate_first_pixel(uint8_t *p_ptr, uint64_t p_count, uint64_t p_pixel_size) {
	uint64_t filled = 1;
	while (filled * 2 <= p_count) {
		memcpy(p_ptr + filled * p_pixel_size, p_ptr, filled * p_pixel_size);
		filled *= 2;
	}
	if (filled < p_count) {
		memcpy(p_ptr + filled * p_pixel_size, p_ptr, (p_count - filled) * p_pixel_size);
	}
}

} // namespace

bool Image::_decode_color(Format p_format, const uint8_t *p_ptr, uint32_t p_ofs, Color &r_color) {
	r_color = _decode_color_switch(p_format, p_ptr, p_ofs);
	return !is_format_compressed(p_format) && (uint32_t)p_format < (uint32_t)FORMAT_MAX;
}

Color Image::_decode_color_switch(Format p_format, const uint8_t *p_ptr, uint32_t p_ofs) {
	switch (p_format) {
		case FORMAT_L8: {
			const float l = decode_unorm(p_ptr[p_ofs], 255.0);
			return Color(l, l, l, 1.0f);
		}
		case FORMAT_LA8: {
			const float l = decode_unorm(p_ptr[p_ofs * 2 + 0], 255.0);
			const float a = decode_unorm(p_ptr[p_ofs * 2 + 1], 255.0);
			return Color(l, l, l, a);
		}
		case FORMAT_R8:
			return Color(decode_unorm(p_ptr[p_ofs], 255.0), 0.0f, 0.0f, 1.0f);
		case FORMAT_RG8: {
			const uint8_t *p = p_ptr + uint64_t(p_ofs) * 2;
			return Color(decode_unorm(p[0], 255.0), decode_unorm(p[1], 255.0), 0.0f, 1.0f);
		}
		case FORMAT_RGB8: {
			const uint8_t *p = p_ptr + uint64_t(p_ofs) * 3;
			return Color(decode_unorm(p[0], 255.0), decode_unorm(p[1], 255.0), decode_unorm(p[2], 255.0), 1.0f);
		}
		case FORMAT_RGBA8: {
			const uint8_t *p = p_ptr + uint64_t(p_ofs) * 4;
			return Color(decode_unorm(p[0], 255.0), decode_unorm(p[1], 255.0), decode_unorm(p[2], 255.0), decode_unorm(p[3], 255.0));
		}
		case FORMAT_RGBA4444: {
			const uint16_t u = read_as<uint16_t>(p_ptr + uint64_t(p_ofs) * 2);
			return Color(decode_unorm((u >> 12) & 0xF, 15.0), decode_unorm((u >> 8) & 0xF, 15.0), decode_unorm((u >> 4) & 0xF, 15.0), decode_unorm(u & 0xF, 15.0));
		}
		case FORMAT_RGB565: {
			const uint16_t u = read_as<uint16_t>(p_ptr + uint64_t(p_ofs) * 2);
			return Color(decode_unorm((u >> 11) & 0x1F, 31.0), decode_unorm((u >> 5) & 0x3F, 63.0), decode_unorm(u & 0x1F, 31.0), 1.0f);
		}
		case FORMAT_RF:
			return Color(read_as<float>(p_ptr + uint64_t(p_ofs) * 4), 0.0f, 0.0f, 1.0f);
		case FORMAT_RGF: {
			const uint8_t *p = p_ptr + uint64_t(p_ofs) * 8;
			return Color(read_as<float>(p), read_as<float>(p + 4), 0.0f, 1.0f);
		}
		case FORMAT_RGBF: {
			const uint8_t *p = p_ptr + uint64_t(p_ofs) * 12;
			return Color(read_as<float>(p), read_as<float>(p + 4), read_as<float>(p + 8), 1.0f);
		}
		case FORMAT_RGBAF: {
			const uint8_t *p = p_ptr + uint64_t(p_ofs) * 16;
			return Color(read_as<float>(p), read_as<float>(p + 4), read_as<float>(p + 8), read_as<float>(p + 12));
		}
		case FORMAT_RH:
			return Color(half_to_float(read_as<uint16_t>(p_ptr + uint64_t(p_ofs) * 2)), 0.0f, 0.0f, 1.0f);
		case FORMAT_RGH: {
			const uint8_t *p = p_ptr + uint64_t(p_ofs) * 4;
			return Color(half_to_float(read_as<uint16_t>(p)), half_to_float(read_as<uint16_t>(p + 2)), 0.0f, 1.0f);
		}
		case FORMAT_RGBH: {
			const uint8_t *p = p_ptr + uint64_t(p_ofs) * 6;
			return Color(half_to_float(read_as<uint16_t>(p)), half_to_float(read_as<uint16_t>(p + 2)), half_to_float(read_as<uint16_t>(p + 4)), 1.0f);
		}
		case FORMAT_RGBAH: {
			const uint8_t *p = p_ptr + uint64_t(p_ofs) * 8;
			return Color(half_to_float(read_as<uint16_t>(p)), half_to_float(read_as<uint16_t>(p + 2)), half_to_float(read_as<uint16_t>(p + 4)), half_to_float(read_as<uint16_t>(p + 6)));
		}
		case FORMAT_RGBE9995:
			return Color::from_rgbe9995(read_as<uint32_t>(p_ptr + uint64_t(p_ofs) * 4));
		case FORMAT_R16:
			return Color(decode_unorm16(read_as<uint16_t>(p_ptr + uint64_t(p_ofs) * 2)), 0.0f, 0.0f, 1.0f);
		case FORMAT_RG16: {
			const uint8_t *p = p_ptr + uint64_t(p_ofs) * 4;
			return Color(decode_unorm16(read_as<uint16_t>(p)), decode_unorm16(read_as<uint16_t>(p + 2)), 0.0f, 1.0f);
		}
		case FORMAT_RGB16: {
			const uint8_t *p = p_ptr + uint64_t(p_ofs) * 6;
			return Color(decode_unorm16(read_as<uint16_t>(p)), decode_unorm16(read_as<uint16_t>(p + 2)), decode_unorm16(read_as<uint16_t>(p + 4)), 1.0f);
		}
		case FORMAT_RGBA16: {
			const uint8_t *p = p_ptr + uint64_t(p_ofs) * 8;
			return Color(decode_unorm16(read_as<uint16_t>(p)), decode_unorm16(read_as<uint16_t>(p + 2)), decode_unorm16(read_as<uint16_t>(p + 4)), decode_unorm16(read_as<uint16_t>(p + 6)));
		}
		case FORMAT_R16I:
			return Color(float(read_as<uint16_t>(p_ptr + uint64_t(p_ofs) * 2)), 0.0f, 0.0f, 1.0f);
		case FORMAT_RG16I: {
			const uint8_t *p = p_ptr + uint64_t(p_ofs) * 4;
			return Color(float(read_as<uint16_t>(p)), float(read_as<uint16_t>(p + 2)), 0.0f, 1.0f);
		}
		case FORMAT_RGB16I: {
			const uint8_t *p = p_ptr + uint64_t(p_ofs) * 6;
			return Color(float(read_as<uint16_t>(p)), float(read_as<uint16_t>(p + 2)), float(read_as<uint16_t>(p + 4)), 1.0f);
		}
		case FORMAT_RGBA16I: {
			const uint8_t *p = p_ptr + uint64_t(p_ofs) * 8;
			return Color(float(read_as<uint16_t>(p)), float(read_as<uint16_t>(p + 2)), float(read_as<uint16_t>(p + 4)), float(read_as<uint16_t>(p + 6)));
		}
		default:
			return Color();
	}
}

Color Image::_get_color_at_ofs(const uint8_t *p_ptr, uint32_t p_ofs) const {
	Color color;
	if (!_decode_color(format, p_ptr, p_ofs, color)) [[unlikely]] {
		ERR_FAIL_V_MSG(Color(), "Can't get_pixel() on compressed image, sorry.");
	}
	return color;
}

bool Image::_encode_color(Format p_format, uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color) {
	switch (p_format) {
		case FORMAT_L8: {
			p_ptr[p_ofs] = uint8_t(encode_unorm(MAX(MAX(p_color.r, p_color.g), p_color.b), 255.0));
		} break;
		case FORMAT_LA8: {
			p_ptr[uint64_t(p_ofs) * 2 + 0] = uint8_t(encode_unorm(MAX(MAX(p_color.r, p_color.g), p_color.b), 255.0));
			p_ptr[uint64_t(p_ofs) * 2 + 1] = uint8_t(encode_unorm(p_color.a, 255.0));
		} break;
		case FORMAT_R8: {
			p_ptr[p_ofs] = uint8_t(encode_unorm(p_color.r, 255.0));
		} break;
		case FORMAT_RG8:
		case FORMAT_RGB8:
		case FORMAT_RGBA8: {
			const int channels = p_format == FORMAT_RG8 ? 2 : (p_format == FORMAT_RGB8 ? 3 : 4);
			uint8_t *p = p_ptr + uint64_t(p_ofs) * channels;
			for (int i = 0; i < channels; i++) {
				p[i] = uint8_t(encode_unorm(p_color.components[i], 255.0));
			}
		} break;
		case FORMAT_RGBA4444: {
			const uint16_t u = uint16_t(encode_unorm(p_color.r, 15.0) << 12 | encode_unorm(p_color.g, 15.0) << 8 | encode_unorm(p_color.b, 15.0) << 4 | encode_unorm(p_color.a, 15.0));
			write_as<uint16_t>(p_ptr + uint64_t(p_ofs) * 2, u);
		} break;
		case FORMAT_RGB565: {
			const uint16_t u = uint16_t(encode_unorm(p_color.r, 31.0) << 11 | encode_unorm(p_color.g, 63.0) << 5 | encode_unorm(p_color.b, 31.0));
			write_as<uint16_t>(p_ptr + uint64_t(p_ofs) * 2, u);
		} break;
		case FORMAT_RF:
		case FORMAT_RGF:
		case FORMAT_RGBF:
		case FORMAT_RGBAF: {
			const int channels = p_format - FORMAT_RF + 1;
			memcpy(p_ptr + uint64_t(p_ofs) * channels * 4, p_color.components, channels * 4);
		} break;
		case FORMAT_RH:
		case FORMAT_RGH:
		case FORMAT_RGBH:
		case FORMAT_RGBAH: {
			const int channels = p_format - FORMAT_RH + 1;
			uint8_t *p = p_ptr + uint64_t(p_ofs) * channels * 2;
			for (int i = 0; i < channels; i++) {
				write_as<uint16_t>(p + i * 2, float_to_half(p_color.components[i]));
			}
		} break;
		case FORMAT_RGBE9995: {
			write_as<uint32_t>(p_ptr + uint64_t(p_ofs) * 4, encode_rgbe9995(p_color.r, p_color.g, p_color.b));
		} break;
		case FORMAT_R16:
		case FORMAT_RG16:
		case FORMAT_RGB16:
		case FORMAT_RGBA16: {
			const int channels = p_format - FORMAT_R16 + 1;
			uint8_t *p = p_ptr + uint64_t(p_ofs) * channels * 2;
			for (int i = 0; i < channels; i++) {
				write_as<uint16_t>(p + i * 2, uint16_t(encode_unorm(p_color.components[i], 65535.0)));
			}
		} break;
		case FORMAT_R16I:
		case FORMAT_RG16I:
		case FORMAT_RGB16I:
		case FORMAT_RGBA16I: {
			const int channels = p_format - FORMAT_R16I + 1;
			uint8_t *p = p_ptr + uint64_t(p_ofs) * channels * 2;
			for (int i = 0; i < channels; i++) {
				write_as<uint16_t>(p + i * 2, encode_uint16(p_color.components[i]));
			}
		} break;
		default:
			return false;
	}
	return true;
}

void Image::_set_color_at_ofs(uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color) {
	if (!_encode_color(format, p_ptr, p_ofs, p_color)) [[unlikely]] {
		ERR_FAIL_MSG("Can't set_pixel() on compressed image, sorry.");
	}
}

Color Image::get_pixel(int p_x, int p_y) const {
	// Outside the image nothing is read: the caller gets opaque black.
	ERR_FAIL_INDEX_V(p_x, width, Color());
	ERR_FAIL_INDEX_V(p_y, height, Color());
	ERR_FAIL_COND_V(data.is_empty(), Color());
	const uint32_t ofs = uint32_t(p_y) * uint32_t(width) + uint32_t(p_x);
	return _get_color_at_ofs(data.ptr(), ofs);
}

void Image::set_pixel(int p_x, int p_y, const Color &p_color) {
	ERR_FAIL_INDEX(p_x, width);
	ERR_FAIL_INDEX(p_y, height);
	ERR_FAIL_COND(data.is_empty());
	const uint32_t ofs = uint32_t(p_y) * uint32_t(width) + uint32_t(p_x);
	_set_color_at_ofs(data.ptrw(), ofs, p_color);
}

void Image::fill(const Color &p_color) {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot fill in compressed image formats.");

	const uint64_t pixel_size = format_pixel_bytes(format);
	const uint64_t count = uint64_t(data.size()) / pixel_size;
	if (count == 0) {
		return;
	}
	uint8_t *dst = data.ptrw();
	_set_color_at_ofs(dst, 0, p_color);
	replicate_first_pixel(dst, count, pixel_size);
}

void Image::fill_rect(const Rect2i &p_rect, const Color &p_color) {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot fill rect in compressed image formats.");

	const Rect2i r = Rect2i(0, 0, width, height).intersection(p_rect.abs());
	if (!r.has_area()) {
		return;
	}

	const uint64_t pixel_size = format_pixel_bytes(format);
	uint8_t *dst = data.ptrw();
	const uint32_t first = uint32_t(r.position.y) * uint32_t(width) + uint32_t(r.position.x);
	_set_color_at_ofs(dst, first, p_color);
	uint8_t *start = dst + uint64_t(first) * pixel_size;
	if (r.size.x == width) {
		replicate_first_pixel(start, uint64_t(r.size.x) * uint64_t(r.size.y), pixel_size);
		return;
	}
	replicate_first_pixel(start, uint64_t(r.size.x), pixel_size);
	const uint64_t row_bytes = uint64_t(r.size.x) * pixel_size;
	const uint64_t stride = uint64_t(width) * pixel_size;
	for (int y = 1; y < r.size.y; y++) {
		memcpy(start + y * stride, start, row_bytes);
	}
}

bool Image::is_invisible() const {
	const int64_t level_size = _level_size(width, height, format);
	if (level_size == 0 || data.is_empty()) {
		return true;
	}
	const uint8_t *p = data.ptr();
	const int pixel_size = format_pixel_bytes(format);
	const int64_t count = MIN(level_size, (int64_t)data.size()) / MAX(pixel_size, 1);
	switch (format) {
		case FORMAT_LA8: {
			for (int64_t i = 0; i < count; i++) {
				if (p[i * 2 + 1] != 0) {
					return false;
				}
			}
		} break;
		case FORMAT_RGBA8: {
			for (int64_t i = 0; i < count; i++) {
				if (p[i * 4 + 3] != 0) {
					return false;
				}
			}
		} break;
		case FORMAT_RGBA4444: {
			for (int64_t i = 0; i < count; i++) {
				if ((read_as<uint16_t>(p + i * 2) & 0xF) != 0) {
					return false;
				}
			}
		} break;
		case FORMAT_RGBAF: {
			for (int64_t i = 0; i < count; i++) {
				if ((read_as<uint32_t>(p + i * 16 + 12) & 0x7FFFFFFFu) != 0) {
					return false;
				}
			}
		} break;
		case FORMAT_RGBAH: {
			for (int64_t i = 0; i < count; i++) {
				if ((read_as<uint16_t>(p + i * 8 + 6) & 0x7FFF) != 0) {
					return false;
				}
			}
		} break;
		case FORMAT_RGBA16:
		case FORMAT_RGBA16I: {
			for (int64_t i = 0; i < count; i++) {
				if (read_as<uint16_t>(p + i * 8 + 6) != 0) {
					return false;
				}
			}
		} break;
		default:
			return false;
	}
	return true;
}

Image::AlphaMode Image::detect_alpha() const {
	if (data.is_empty()) {
		return ALPHA_NONE;
	}
	if (format == FORMAT_DXT3 || format == FORMAT_DXT5) {
		return ALPHA_BLEND;
	}
	if (format != FORMAT_LA8 && format != FORMAT_RGBA8) {
		return ALPHA_NONE;
	}
	const int pixel_size = format == FORMAT_LA8 ? 2 : 4;
	const int64_t count = MIN(_level_size(width, height, format), (int64_t)data.size()) / pixel_size;
	const uint8_t *p = data.ptr() + pixel_size - 1;
	bool bit = false;
	for (int64_t i = 0; i < count; i++) {
		const uint8_t a = p[i * pixel_size];
		if (a < 2) {
			bit = true;
		} else if (a < 254) {
			return ALPHA_BLEND;
		}
	}
	return bit ? ALPHA_BIT : ALPHA_NONE;
}
