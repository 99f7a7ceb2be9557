#pragma once

// A 2D texture baked from a gradient. Only the type exists so far: an
// environment watches its "changed" signal when it serves as the colour
// correction.

#include "scene/resources/texture.h"

class GradientTexture1D : public Texture2D {
	OVCLASS(GradientTexture1D, Texture2D);
};
