// Image: the block compression and decompression hooks and the detection of
// the channels a compressor should keep.

#include "core/io/image.h"

#include "core/config/project_settings.h"

void (*Image::_image_compress_bc_func)(Image *, UsedChannels) = nullptr;
void (*Image::_image_compress_bptc_func)(Image *, UsedChannels) = nullptr;
void (*Image::_image_compress_etc1_func)(Image *) = nullptr;
void (*Image::_image_compress_etc2_func)(Image *, UsedChannels) = nullptr;
void (*Image::_image_compress_astc_func)(Image *, ASTCFormat) = nullptr;
Error (*Image::_image_compress_bptc_gpu_func)(Image *, UsedChannels) = nullptr;
Error (*Image::_image_compress_bc_gpu_func)(Image *, UsedChannels) = nullptr;
void (*Image::_image_decompress_bc_func)(Image *) = nullptr;
void (*Image::_image_decompress_bptc_func)(Image *) = nullptr;
void (*Image::_image_decompress_etc1_func)(Image *) = nullptr;
void (*Image::_image_decompress_etc2_func)(Image *) = nullptr;
void (*Image::_image_decompress_astc_func)(Image *) = nullptr;

Error Image::decompress() {
	void (*decoder)(Image *) = nullptr;
	if ((format >= FORMAT_DXT1 && format <= FORMAT_RGTC_RG) || format == FORMAT_DXT5_RA_AS_RG) {
		decoder = _image_decompress_bc_func;
	} else if (format >= FORMAT_BPTC_RGBA && format <= FORMAT_BPTC_RGBFU) {
		decoder = _image_decompress_bptc_func;
	} else if (format == FORMAT_ETC) {
		decoder = _image_decompress_etc1_func;
	} else if (format >= FORMAT_ETC2_R11 && format <= FORMAT_ETC2_RA_AS_RG) {
		decoder = _image_decompress_etc2_func;
	} else if (format >= FORMAT_ASTC_4x4 && format <= FORMAT_ASTC_8x8_HDR) {
		decoder = _image_decompress_astc_func;
	}
	if (decoder == nullptr) {
		return ERR_UNAVAILABLE;
	}
	const Format compressed_format = format;
	decoder(this);
	// A decoder that fails reports and leaves the image compressed.
	ERR_FAIL_COND_V_MSG(is_compressed(), ERR_CANT_RESOLVE, vformat("The decompressor of the %s format could not decode the image.", get_format_name(compressed_format)));
	return OK;
}

bool Image::has_decompressor(const String &p_family) {
	if (p_family == "astc") {
		return _image_decompress_astc_func != nullptr;
	}
	if (p_family == "bptc") {
		return _image_decompress_bptc_func != nullptr;
	}
	if (p_family == "etc2") {
		return _image_decompress_etc2_func != nullptr;
	}
	if (p_family == "s3tc") {
		return _image_decompress_bc_func != nullptr;
	}
	return false;
}

Error Image::compress(CompressMode p_mode, CompressSource p_source, ASTCFormat p_astc_format) {
	ERR_FAIL_INDEX_V_MSG(p_mode, COMPRESS_MAX, ERR_INVALID_PARAMETER, "Invalid compress mode.");
	constexpr int COMPRESS_SOURCE_MAX = 3;
	ERR_FAIL_INDEX_V_MSG(p_source, COMPRESS_SOURCE_MAX, ERR_INVALID_PARAMETER, "Invalid compress source.");
	return compress_from_channels(p_mode, detect_used_channels(p_source), p_astc_format);
}

Error Image::compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format) {
	ERR_FAIL_COND_V(data.is_empty(), ERR_INVALID_DATA);

	bool gpu = false;
	if (ProjectSettings::get_singleton()) {
		gpu = ProjectSettings::get_singleton()->get_setting_with_override("rendering/textures/vram_compression/compress_with_gpu").booleanize();
	}

	switch (p_mode) {
		case COMPRESS_S3TC: {
			if (gpu && _image_compress_bc_gpu_func) {
				if (_image_compress_bc_gpu_func(this, p_channels) == OK) {
					return OK;
				}
			}
			ERR_FAIL_NULL_V(_image_compress_bc_func, ERR_UNAVAILABLE);
			_image_compress_bc_func(this, p_channels);
		} break;
		case COMPRESS_ETC: {
			ERR_FAIL_NULL_V(_image_compress_etc1_func, ERR_UNAVAILABLE);
			_image_compress_etc1_func(this);
		} break;
		case COMPRESS_ETC2: {
			ERR_FAIL_NULL_V(_image_compress_etc2_func, ERR_UNAVAILABLE);
			_image_compress_etc2_func(this, p_channels);
		} break;
		case COMPRESS_BPTC: {
			if (gpu && format >= FORMAT_RF && format <= FORMAT_RGBE9995 && _image_compress_bptc_gpu_func) {
				if (_image_compress_bptc_gpu_func(this, p_channels) == OK) {
					return OK;
				}
			}
			ERR_FAIL_NULL_V(_image_compress_bptc_func, ERR_UNAVAILABLE);
			_image_compress_bptc_func(this, p_channels);
		} break;
		case COMPRESS_ASTC: {
			ERR_FAIL_NULL_V(_image_compress_astc_func, ERR_UNAVAILABLE);
			_image_compress_astc_func(this, p_astc_format);
		} break;
		default: {
			ERR_FAIL_V(ERR_INVALID_PARAMETER);
		}
	}
	// A compressor that fails leaves the image uncompressed.
	ERR_FAIL_COND_V_MSG(!is_compressed(), ERR_CANT_CREATE, "The compressor could not compress the image.");
	return OK;
}

Image::UsedChannels Image::detect_used_channels(CompressSource p_source) const {
	ERR_FAIL_COND_V(data.is_empty(), USED_CHANNELS_RGBA);
	ERR_FAIL_COND_V(is_compressed(), USED_CHANNELS_RGBA);

	if (p_source == COMPRESS_SOURCE_NORMAL) {
		return USED_CHANNELS_RG;
	}
	if (format == FORMAT_L8) {
		return USED_CHANNELS_L;
	}
	if (format == FORMAT_R8 || format == FORMAT_RF || format == FORMAT_RH || format == FORMAT_R16 || format == FORMAT_R16I) {
		return USED_CHANNELS_R;
	}
	const uint64_t count = uint64_t(width) * uint64_t(height);
	if (count == 0) {
		return USED_CHANNELS_L;
	}

	const bool four_channels = format == FORMAT_RGBA8 || format == FORMAT_RGBA4444 || format == FORMAT_RGBAF || format == FORMAT_RGBAH || format == FORMAT_RGBA16 || format == FORMAT_RGBA16I;
	bool r = false;
	bool g = false;
	bool b = false;
	bool a = false;
	bool color = false;
	const uint8_t *src = data.ptr();
	for (uint64_t i = 0; i < count; i++) {
		Color c;
		_decode_color(format, src, uint32_t(i), c);
		r = r || double(c.r) > 0.001;
		g = g || double(c.g) > 0.001;
		b = b || double(c.b) > 0.001;
		a = a || double(c.a) < 0.999;
		color = color || c.r != c.g || c.r != c.b || c.g != c.b;
		if (r && g && b && color && (!four_channels || a)) {
			return a ? USED_CHANNELS_RGBA : USED_CHANNELS_RGB;
		}
	}

	if (!color) {
		return a ? USED_CHANNELS_LA : USED_CHANNELS_L;
	}
	if (a) {
		return USED_CHANNELS_RGBA;
	}
	if (b) {
		return USED_CHANNELS_RGB;
	}
	if (p_source == COMPRESS_SOURCE_SRGB) {
		return USED_CHANNELS_RGB;
	}
	return g ? USED_CHANNELS_RG : USED_CHANNELS_R;
}
