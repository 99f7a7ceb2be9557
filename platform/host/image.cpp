#include "platform/host/image.h"

// Placeholder bodies; the real ones replace this file.

namespace host {

std::shared_ptr<BitmapRep> BitmapRep::create(int p_width, int p_height, int p_bits_per_sample, int p_samples_per_pixel, bool p_has_alpha, int p_bytes_per_row) {
	return nullptr;
}

std::shared_ptr<BitmapRep> BitmapRep::from_data(const std::vector<uint8_t> &p_data) {
	return nullptr;
}

std::vector<uint8_t> BitmapRep::png_representation() const {
	return {};
}

std::shared_ptr<Image> Image::create(const Size &p_size) {
	std::shared_ptr<Image> image = std::make_shared<Image>();
	image->size = p_size;
	return image;
}

std::shared_ptr<Image> Image::from_data(const std::vector<uint8_t> &p_data) {
	return nullptr;
}

} // namespace host
