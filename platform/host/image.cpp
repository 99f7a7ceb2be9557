#include "platform/host/image.h"

#include <png.h>

#include <cstring>

namespace host {

namespace {

// Larger bitmaps are refused, as the system refuses what it cannot allocate.
constexpr int64_t MAX_BITMAP_BYTES = int64_t(1) << 30;

} // namespace

std::shared_ptr<BitmapRep> BitmapRep::create(int p_width, int p_height, int p_bits_per_sample, int p_samples_per_pixel, bool p_has_alpha, int p_bytes_per_row) {
	if (p_width <= 0 || p_height <= 0 || p_bits_per_sample != 8) {
		return nullptr;
	}
	if (p_samples_per_pixel != 3 && p_samples_per_pixel != 4) {
		return nullptr;
	}
	if (p_has_alpha != (p_samples_per_pixel == 4)) {
		return nullptr;
	}
	if ((int64_t)p_bytes_per_row < (int64_t)p_width * p_samples_per_pixel) {
		return nullptr;
	}
	if ((int64_t)p_bytes_per_row * p_height > MAX_BITMAP_BYTES) {
		return nullptr;
	}
	std::shared_ptr<BitmapRep> rep = std::make_shared<BitmapRep>();
	rep->width = p_width;
	rep->height = p_height;
	rep->bits_per_sample = p_bits_per_sample;
	rep->samples_per_pixel = p_samples_per_pixel;
	rep->has_alpha = p_has_alpha;
	rep->bytes_per_row = p_bytes_per_row;
	rep->data.assign((size_t)p_bytes_per_row * p_height, 0);
	return rep;
}

std::shared_ptr<BitmapRep> BitmapRep::from_data(const std::vector<uint8_t> &p_data) {
	if (p_data.empty()) {
		return nullptr;
	}
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_memory(&image, p_data.data(), p_data.size())) {
		return nullptr;
	}
	image.format = PNG_FORMAT_RGBA;
	if (image.width == 0 || image.height == 0 || image.width > (1u << 16) || image.height > (1u << 16)) {
		png_image_free(&image);
		return nullptr;
	}
	std::shared_ptr<BitmapRep> rep = create((int)image.width, (int)image.height, 8, 4, true, (int)image.width * 4);
	if (!rep) {
		png_image_free(&image);
		return nullptr;
	}
	if (!png_image_finish_read(&image, nullptr, rep->data.data(), rep->bytes_per_row, nullptr)) {
		png_image_free(&image);
		return nullptr;
	}
	return rep;
}

std::vector<uint8_t> BitmapRep::png_representation() const {
	if (width <= 0 || height <= 0 || bits_per_sample != 8 || (samples_per_pixel != 3 && samples_per_pixel != 4)) {
		return {};
	}
	const size_t row = (size_t)width * samples_per_pixel;
	if ((size_t)bytes_per_row < row || data.size() < (size_t)bytes_per_row * height) {
		return {};
	}
	// Rows without padding, as the encoder takes them.
	std::vector<uint8_t> tight(row * height);
	for (int y = 0; y < height; y++) {
		memcpy(&tight[row * y], &data[(size_t)bytes_per_row * y], row);
	}
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	image.width = width;
	image.height = height;
	image.format = samples_per_pixel == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
	png_alloc_size_t size = 0;
	if (!png_image_write_to_memory(&image, nullptr, &size, 0, tight.data(), 0, nullptr)) {
		return {};
	}
	std::vector<uint8_t> out(size);
	if (!png_image_write_to_memory(&image, out.data(), &size, 0, tight.data(), 0, nullptr)) {
		return {};
	}
	out.resize(size);
	return out;
}

std::shared_ptr<Image> Image::create(const Size &p_size) {
	std::shared_ptr<Image> image = std::make_shared<Image>();
	image->size = p_size;
	return image;
}

std::shared_ptr<Image> Image::from_data(const std::vector<uint8_t> &p_data) {
	std::shared_ptr<BitmapRep> rep = BitmapRep::from_data(p_data);
	if (!rep) {
		return nullptr;
	}
	std::shared_ptr<Image> image = create(Size{ (double)rep->width, (double)rep->height });
	image->add_representation(rep);
	return image;
}

} // namespace host
