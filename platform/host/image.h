#pragma once

// Stand-in for the window system's images: a bitmap representation (RGBA
// samples in rows from the top) and an image made of representations. Image
// data is decoded from PNG only; any other data is refused.

#include "platform/host/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace host {

class BitmapRep {
public:
	int width = 0;
	int height = 0;
	int bits_per_sample = 8;
	int samples_per_pixel = 4;
	bool has_alpha = true;
	int bytes_per_row = 0;
	std::vector<uint8_t> data;

	// A bitmap with zeroed samples; null when the layout is not one this
	// stand-in holds (8 bits per sample, 3 or 4 samples, rows wide enough).
	static std::shared_ptr<BitmapRep> create(int p_width, int p_height, int p_bits_per_sample, int p_samples_per_pixel, bool p_has_alpha, int p_bytes_per_row);
	// Decodes PNG data; null for anything else.
	static std::shared_ptr<BitmapRep> from_data(const std::vector<uint8_t> &p_data);
	// The bitmap as PNG data; empty on failure.
	std::vector<uint8_t> png_representation() const;
};

class Image {
public:
	Size size;
	std::vector<std::shared_ptr<BitmapRep>> representations;

	static std::shared_ptr<Image> create(const Size &p_size);
	// Decodes PNG data into an image with one representation; null for
	// anything else.
	static std::shared_ptr<Image> from_data(const std::vector<uint8_t> &p_data);
	void add_representation(const std::shared_ptr<BitmapRep> &p_rep) { representations.push_back(p_rep); }
};

} // namespace host
