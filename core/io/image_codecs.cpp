// Image: saving and loading through the codec hooks of the format modules.

#include "core/io/image.h"

#include "core/io/image_loader.h"
#include "core/io/resource_uid.h"

Image::ImageMemLoadFunc Image::_png_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_png_mem_unpacker_func = nullptr;
Image::ImageMemLoadFunc Image::_jpg_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_webp_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_tga_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_bmp_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_dds_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_ktx_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_exr_mem_loader_func = nullptr;
Image::ScalableImageMemLoadFunc Image::_svg_scalable_mem_loader_func = nullptr;

Image::SavePNGFunc Image::save_png_func = nullptr;
Image::SavePNGBufferFunc Image::save_png_buffer_func = nullptr;
Image::SaveJPGFunc Image::save_jpg_func = nullptr;
Image::SaveJPGBufferFunc Image::save_jpg_buffer_func = nullptr;
Image::SaveWebPFunc Image::save_webp_func = nullptr;
Image::SaveWebPBufferFunc Image::save_webp_buffer_func = nullptr;
Image::SaveEXRFunc Image::save_exr_func = nullptr;
Image::SaveEXRBufferFunc Image::save_exr_buffer_func = nullptr;
Image::SaveDDSFunc Image::save_dds_func = nullptr;
Image::SaveDDSBufferFunc Image::save_dds_buffer_func = nullptr;

Vector<uint8_t> (*Image::png_packer)(const Ref<Image> &p_image) = nullptr;
Ref<Image> (*Image::png_unpacker)(const Vector<uint8_t> &p_buffer) = nullptr;
Vector<uint8_t> (*Image::webp_lossy_packer)(const Ref<Image> &p_image, float p_quality) = nullptr;
Vector<uint8_t> (*Image::webp_lossless_packer)(const Ref<Image> &p_image) = nullptr;
Ref<Image> (*Image::webp_unpacker)(const Vector<uint8_t> &p_buffer) = nullptr;
Ref<Image> (*Image::basis_universal_unpacker)(const Vector<uint8_t> &p_buffer) = nullptr;
Ref<Image> (*Image::basis_universal_unpacker_ptr)(const uint8_t *p_data, int p_size) = nullptr;

namespace {

// This image as the hooks take it: a reference that shares ownership.
Ref<Image> self_ref(const Image *p_image) {
	return Ref<Image>(const_cast<Image *>(p_image));
}

} // namespace

/* Savers: an absent module answers ERR_UNAVAILABLE (or no bytes) quietly. */

Error Image::save_png(const String &p_path) const {
	if (save_png_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return save_png_func(p_path, self_ref(this));
}

Vector<uint8_t> Image::save_png_to_buffer() const {
	if (save_png_buffer_func == nullptr) {
		return Vector<uint8_t>();
	}
	return save_png_buffer_func(self_ref(this));
}

Error Image::save_jpg(const String &p_path, float p_quality) const {
	if (save_jpg_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return save_jpg_func(p_path, self_ref(this), p_quality);
}

Vector<uint8_t> Image::save_jpg_to_buffer(float p_quality) const {
	if (save_jpg_buffer_func == nullptr) {
		return Vector<uint8_t>();
	}
	return save_jpg_buffer_func(self_ref(this), p_quality);
}

Error Image::save_webp(const String &p_path, bool p_lossy, float p_quality) const {
	if (save_webp_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	ERR_FAIL_COND_V_MSG(p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f), ERR_INVALID_PARAMETER, vformat("The WebP lossy quality was set to %f, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive).", p_quality));
	return save_webp_func(p_path, self_ref(this), p_lossy, p_quality);
}

Vector<uint8_t> Image::save_webp_to_buffer(bool p_lossy, float p_quality) const {
	if (save_webp_buffer_func == nullptr) {
		return Vector<uint8_t>();
	}
	ERR_FAIL_COND_V_MSG(p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f), Vector<uint8_t>(), vformat("The WebP lossy quality was set to %f, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive).", p_quality));
	return save_webp_buffer_func(self_ref(this), p_lossy, p_quality);
}

Error Image::save_exr(const String &p_path, bool p_grayscale) const {
	if (save_exr_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return save_exr_func(p_path, self_ref(this), p_grayscale);
}

Vector<uint8_t> Image::save_exr_to_buffer(bool p_grayscale) const {
	if (save_exr_buffer_func == nullptr) {
		return Vector<uint8_t>();
	}
	return save_exr_buffer_func(self_ref(this), p_grayscale);
}

Error Image::save_dds(const String &p_path) const {
	if (save_dds_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return save_dds_func(p_path, self_ref(this));
}

Vector<uint8_t> Image::save_dds_to_buffer() const {
	if (save_dds_buffer_func == nullptr) {
		return Vector<uint8_t>();
	}
	return save_dds_buffer_func(self_ref(this));
}

/* Loading from encoded bytes. */

Error Image::_load_from_buffer(const Vector<uint8_t> &p_array, ImageMemLoadFunc p_loader) {
	const int64_t buffer_size = p_array.size();
	ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(p_loader, ERR_INVALID_PARAMETER);
	// The decoders take a 32-bit count.
	ERR_FAIL_COND_V(buffer_size > INT32_MAX, ERR_INVALID_PARAMETER);
	Ref<Image> image = p_loader(p_array.ptr(), int(buffer_size));
	ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);
	copy_internals_from(image);
	return OK;
}

Error Image::load_png_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _png_mem_loader_func);
}

Error Image::load_jpg_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _jpg_mem_loader_func);
}

Error Image::load_webp_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _webp_mem_loader_func);
}

Error Image::load_tga_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_tga_mem_loader_func, ERR_UNAVAILABLE, "The TGA module isn't enabled. Recompile the Orvex editor or export template binary with the `module_tga_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _tga_mem_loader_func);
}

Error Image::load_bmp_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_bmp_mem_loader_func, ERR_UNAVAILABLE, "The BMP module isn't enabled. Recompile the Orvex editor or export template binary with the `module_bmp_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _bmp_mem_loader_func);
}

Error Image::load_ktx_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_ktx_mem_loader_func, ERR_UNAVAILABLE, "The KTX module isn't enabled. Recompile the Orvex editor or export template binary with the `module_ktx_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _ktx_mem_loader_func);
}

Error Image::load_dds_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_dds_mem_loader_func, ERR_UNAVAILABLE, "The DDS module isn't enabled. Recompile the Orvex editor or export template binary with the `module_dds_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _dds_mem_loader_func);
}

Error Image::load_exr_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_exr_mem_loader_func, ERR_UNAVAILABLE, "The TinyEXR module isn't enabled. Recompile the Orvex editor or export template binary with the `tinyexr_export_templates=yes` SCons option.");
	return _load_from_buffer(p_array, _exr_mem_loader_func);
}

Error Image::load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale) {
	ERR_FAIL_NULL_V_MSG(_svg_scalable_mem_loader_func, ERR_UNAVAILABLE, "The SVG module isn't enabled. Recompile the Orvex editor or export template binary with the `module_svg_enabled=yes` SCons option.");
	const int64_t buffer_size = p_array.size();
	ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(buffer_size > INT32_MAX, ERR_INVALID_PARAMETER);
	Ref<Image> image = _svg_scalable_mem_loader_func(p_array.ptr(), int(buffer_size), p_scale);
	ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);
	copy_internals_from(image);
	return OK;
}

Error Image::load_svg_from_string(const String &p_svg_str, float p_scale) {
	return load_svg_from_buffer(p_svg_str.to_utf8_buffer(), p_scale);
}

/* Loading from files. */

Error Image::load(const String &p_path) {
	return ImageLoader::load_image(ResourceUID::ensure_path(p_path), Ref<Image>(this));
}

Ref<Image> Image::load_from_file(const String &p_path) {
	Ref<Image> image;
	image.instantiate();
	const Error err = ImageLoader::load_image(ResourceUID::ensure_path(p_path), image);
	if (err != OK) {
		ERR_FAIL_V_MSG(Ref<Image>(), vformat("Failed to load image. Error %d", err));
	}
	return image;
}

Image::Image(const uint8_t *p_data, int p_length) {
	// Every caller knows how many bytes it holds: a decoder is never handed
	// an unbounded length.
	ERR_FAIL_COND_MSG(p_data == nullptr || p_length <= 0, "Cannot decode an image without its data and its length in bytes.");
	const ImageMemLoadFunc loaders[] = { _png_mem_loader_func, _jpg_mem_loader_func, _webp_mem_loader_func };
	for (ImageMemLoadFunc loader : loaders) {
		if (loader && is_empty()) {
			copy_internals_from(loader(p_data, p_length));
		}
	}
}
