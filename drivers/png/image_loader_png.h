#pragma once

// The image loader of ".png" files, and the in-memory PNG hooks of Image: the
// decoding of PNG bytes and the packed form that texture resources keep, the
// bytes "PNG " followed by a complete PNG file.

#include "core/io/image_loader.h"

class ImageLoaderPNG : public ImageFormatLoader {
	OVCLASS(ImageLoaderPNG, ImageFormatLoader);

	static Ref<Image> load_mem_png(const uint8_t *p_png, int p_size);
	static Ref<Image> unpack_mem_png(const uint8_t *p_png, int p_size);
	static Ref<Image> unpack_png_bytes(const Vector<uint8_t> &p_data);
	static Vector<uint8_t> lossless_pack_png(const Ref<Image> &p_image);

public:
	Error load_image(Ref<Image> p_image, Ref<FileAccess> f, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	// Fills the PNG hooks of Image.
	ImageLoaderPNG();
};
