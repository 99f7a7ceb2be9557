#pragma once

// PNG bytes to images and back, through libpng's simplified interface (the
// png_image control record). libpng runs its own error recovery inside each
// simplified call and reports failure through the call's result and the
// record's message, so no libpng error ever unwinds through engine frames.

#include "core/io/image.h"
#include "core/templates/vector.h"

#include <cstddef>
#include <cstdint>

namespace PNGDriverCommon {

// Decodes PNG bytes into p_image (8 bits a channel: L8, LA8, RGB8 or RGBA8,
// no mipmaps). With p_force_linear, 16-bit samples of a file that states no
// colour space are taken as linear values, else as sRGB-encoded.
Error png_to_image(const uint8_t *p_source, size_t p_size, bool p_force_linear, Ref<Image> p_image);

// Appends the PNG encoding of p_image to r_buffer; bytes already in it stay in
// front. p_image itself is never modified.
Error image_to_png(const Ref<Image> &p_image, Vector<uint8_t> &r_buffer);

} // namespace PNGDriverCommon
