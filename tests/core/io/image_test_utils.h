#pragma once

// Helpers shared by the Image tests.

#include "core/io/image.h"

#include <cstring>
#include <vector>

// An image of the given shape whose bytes are p_bytes (which must have the chain size).
inline Ref<Image> image_from_bytes(int p_width, int p_height, bool p_mipmaps, Image::Format p_format, const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> data;
	data.resize(p_bytes.size());
	if (!p_bytes.empty()) {
		memcpy(data.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return Image::create_from_data(p_width, p_height, p_mipmaps, p_format, data);
}

inline std::vector<uint8_t> image_bytes(const Ref<Image> &p_image) {
	const Vector<uint8_t> data = p_image->get_data();
	return std::vector<uint8_t>(data.ptr(), data.ptr() + data.size());
}

template <typename T>
inline std::vector<uint8_t> bytes_of(const std::vector<T> &p_values) {
	std::vector<uint8_t> out(p_values.size() * sizeof(T));
	if (!out.empty()) {
		memcpy(out.data(), p_values.data(), out.size());
	}
	return out;
}

template <typename T>
inline std::vector<T> values_of(const Ref<Image> &p_image) {
	const Vector<uint8_t> data = p_image->get_data();
	std::vector<T> out(data.size() / sizeof(T));
	if (!out.empty()) {
		memcpy(out.data(), data.ptr(), out.size() * sizeof(T));
	}
	return out;
}
