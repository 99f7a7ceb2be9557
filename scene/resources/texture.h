#pragma once

// The base of two-dimensional textures, as far as the servers use it: a
// resource whose pixels can be read back as an image. A texture class that
// holds pixels overrides get_image.

#include "core/io/image.h"
#include "core/io/resource.h"

class Texture2D : public Resource {
	OVCLASS(Texture2D, Resource);

public:
	// The texture's pixels, or null when it has none to give.
	virtual Ref<Image> get_image() const { return Ref<Image>(); }
};
