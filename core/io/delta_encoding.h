#pragma once

// Delta patches: a new version of a file described against its old version.
// A patch is the magic "OVDL", a version byte (1) and one Zstandard frame
// that states its decompressed size and is decoded with the whole old file
// referenced as a raw-content prefix, so that matches may copy from it.

#include "core/error/error_list.h"
#include "core/templates/vector.h"

static constexpr uint8_t DELTA_MAGIC[4] = { 'O', 'V', 'D', 'L' };
static constexpr uint8_t DELTA_VERSION_NUMBER = 1;
static constexpr int DELTA_HEADER_SIZE = 5;

// Applies p_delta to p_old_data into r_new_data; on failure r_new_data must not be used.
Error decode_delta(const Vector<uint8_t> &p_old_data, const Vector<uint8_t> &p_delta, Vector<uint8_t> &r_new_data);
