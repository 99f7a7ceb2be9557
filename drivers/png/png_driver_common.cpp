#include "drivers/png/png_driver_common.h"

#include "core/error/error_macros.h"

#include <png.h>

#include <cstring>

namespace PNGDriverCommon {

// libpng's format bits that are never asked for here.
static constexpr png_uint_32 PNG_FORMAT_UNUSED_BITS = PNG_FORMAT_FLAG_LINEAR | PNG_FORMAT_FLAG_COLORMAP | PNG_FORMAT_FLAG_BGR | PNG_FORMAT_FLAG_AFIRST;

static void _prepare_record(png_image &r_record) {
	memset(&r_record, 0, sizeof(r_record));
	r_record.version = PNG_IMAGE_VERSION;
}

// A failed libpng call leaves its message in the record: print it as a warning.
// The caller judges the call by its result.
static void check_error(const png_image &p_record) {
	if (p_record.warning_or_error & PNG_IMAGE_ERROR) {
		WARN_PRINT(p_record.message);
	}
}

Error png_to_image(const uint8_t *p_source, size_t p_size, bool p_force_linear, Ref<Image> p_image) {
	ERR_FAIL_COND_V(p_image.is_null(), ERR_INVALID_PARAMETER);

	png_image png_img;
	_prepare_record(png_img);

	bool success = png_image_begin_read_from_memory(&png_img, p_source, p_size);
	check_error(png_img);
	ERR_FAIL_COND_V(!success, ERR_FILE_CORRUPT);

	const png_uint_32 png_format = png_img.format & ~PNG_FORMAT_UNUSED_BITS;
	Image::Format dest_format;
	switch (png_format) {
		case PNG_FORMAT_GRAY:
			dest_format = Image::FORMAT_L8;
			break;
		case PNG_FORMAT_GA:
			dest_format = Image::FORMAT_LA8;
			break;
		case PNG_FORMAT_RGB:
			dest_format = Image::FORMAT_RGB8;
			break;
		case PNG_FORMAT_RGBA:
			dest_format = Image::FORMAT_RGBA8;
			break;
		default:
			png_image_free(&png_img);
			ERR_PRINT("Unsupported png format.");
			return ERR_UNAVAILABLE;
	}
	png_img.format = png_format;

	if (!p_force_linear) {
		// Take 16-bit samples of a file without gAMA or sRGB as sRGB-encoded.
		png_img.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
	}

	// A header may claim up to libpng's own limit (a million pixels a side);
	// refuse what no image can hold before sizing the pixel buffer for it.
	const uint64_t pixel_count = uint64_t(png_img.width) * uint64_t(png_img.height);
	if (png_img.width > uint32_t(Image::MAX_WIDTH) || png_img.height > uint32_t(Image::MAX_HEIGHT) || pixel_count > uint64_t(Image::MAX_PIXELS)) {
		png_image_free(&png_img);
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("PNG image size %dx%d is larger than an image can hold.", int64_t(png_img.width), int64_t(png_img.height)));
	}

	const png_uint_32 stride = PNG_IMAGE_ROW_STRIDE(png_img);
	Vector<uint8_t> buffer;
	Error err = buffer.resize(int64_t(PNG_IMAGE_BUFFER_SIZE(png_img, stride)));
	if (err) {
		png_image_free(&png_img);
		return err;
	}
	uint8_t *writer = buffer.ptrw();

	success = png_image_finish_read(&png_img, nullptr, writer, png_int_32(stride), nullptr);
	check_error(png_img);
	ERR_FAIL_COND_V(!success, ERR_FILE_CORRUPT);

	p_image->set_data(int(png_img.width), int(png_img.height), false, dest_format, buffer);
	return OK;
}

Error image_to_png(const Ref<Image> &p_image, Vector<uint8_t> &r_buffer) {
	ERR_FAIL_COND_V(p_image.is_null(), ERR_INVALID_PARAMETER);

	Ref<Image> source_image = p_image->duplicate();
	ERR_FAIL_COND_V(source_image.is_null(), FAILED);

	if (source_image->is_compressed()) {
		source_image->decompress();
	}
	ERR_FAIL_COND_V(source_image->is_compressed(), FAILED);

	png_image png_img;
	_prepare_record(png_img);
	png_img.width = png_uint_32(source_image->get_width());
	png_img.height = png_uint_32(source_image->get_height());

	switch (source_image->get_format()) {
		case Image::FORMAT_L8:
			png_img.format = PNG_FORMAT_GRAY;
			break;
		case Image::FORMAT_LA8:
			png_img.format = PNG_FORMAT_GA;
			break;
		case Image::FORMAT_RGB8:
			png_img.format = PNG_FORMAT_RGB;
			break;
		case Image::FORMAT_RGBA8:
			png_img.format = PNG_FORMAT_RGBA;
			break;
		default:
			// Alpha is detected on 8-bit RGBA pixels only, so every other
			// format is looked at in that form (its alpha would otherwise be
			// dropped); an opaque image is written as RGB.
			source_image->convert(Image::FORMAT_RGBA8);
			if (source_image->detect_alpha()) {
				png_img.format = PNG_FORMAT_RGBA;
			} else {
				source_image->convert(Image::FORMAT_RGB8);
				png_img.format = PNG_FORMAT_RGB;
			}
	}

	const Vector<uint8_t> image_data = source_image->get_data();
	const uint8_t *reader = image_data.ptr();

	const int64_t offset = r_buffer.size();
	const png_alloc_size_t png_size_estimate = PNG_IMAGE_PNG_SIZE_MAX(png_img);
	Error err = r_buffer.resize(offset + int64_t(png_size_estimate));
	ERR_FAIL_COND_V(err, err);

	png_alloc_size_t compressed_size = png_size_estimate;
	bool success = png_image_write_to_memory(&png_img, r_buffer.ptrw() + offset, &compressed_size, 0, reader, 0, nullptr);
	check_error(png_img);

	if (!success) {
		// libpng reports the size that it needed when the space was too small.
		if (compressed_size <= png_size_estimate) {
			r_buffer.resize(offset);
		}
		ERR_FAIL_COND_V(compressed_size <= png_size_estimate, FAILED);

		err = r_buffer.resize(offset + int64_t(compressed_size));
		ERR_FAIL_COND_V(err, err);

		success = png_image_write_to_memory(&png_img, r_buffer.ptrw() + offset, &compressed_size, 0, reader, 0, nullptr);
		check_error(png_img);
		if (!success) {
			r_buffer.resize(offset);
		}
		ERR_FAIL_COND_V(!success, FAILED);
	}

	err = r_buffer.resize(offset + int64_t(compressed_size));
	ERR_FAIL_COND_V(err, err);
	return OK;
}

} // namespace PNGDriverCommon
