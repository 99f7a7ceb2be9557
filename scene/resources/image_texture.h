#pragma once

// A 2D texture made from a run-time image. Only what the scene tree calls
// exists so far: making one from an image and reading the image back. The
// server texture, updates and the stored "image" property come later.

#include "scene/resources/texture.h"

class ImageTexture : public Texture2D {
	OVCLASS(ImageTexture, Texture2D);
	OVRES_BASE_EXTENSION("tex");

	Ref<Image> image;
	int width = 0;
	int height = 0;

protected:
	static void _bind_methods();

public:
	// A texture holding a copy of the image; null with a report for an empty
	// image.
	static Ref<ImageTexture> create_from_image(const Ref<Image> &p_image);

	Ref<Image> get_image() const override;
	int get_width() const { return width; }
	int get_height() const { return height; }
};
