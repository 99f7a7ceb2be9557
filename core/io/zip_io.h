#pragma once

// Allocation callbacks shared by every zlib and minizip stream of the engine,
// so that their memory goes through the engine's memory layer.

#include <cstdint>

// A zero-filled block of `p_items` times `p_size` bytes, without a size header.
void *zipio_alloc(void *p_opaque, unsigned int p_items, unsigned int p_size);
void zipio_free(void *p_opaque, void *p_address);
