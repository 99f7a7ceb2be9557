#pragma once

// FastLZ block codec: a byte-oriented LZ77 format with two levels. Level 1
// reaches back 8 KiB with matches of up to 264 bytes; level 2 reaches back
// 72 KiB with matches of any length. The level is stored in the top three bits
// of the first byte, so the decoder needs no other framing.

// Compresses `p_length` bytes at level 1 when the input is shorter than 64 KiB,
// else at level 2. `p_output` must hold at least the input size plus 5% plus
// 66 bytes. Returns the compressed size; 0 for an empty input.
int fastlz_compress(const void *p_input, int p_length, void *p_output);

// As `fastlz_compress` with the level chosen by the caller (1 or 2; other
// values give 0).
int fastlz_compress_level(int p_level, const void *p_input, int p_length, void *p_output);

// Decodes a block into at most `p_max_output` bytes. Returns the decoded size,
// or 0 when the block is malformed or does not fit. Never reads outside the
// input nor writes outside the output.
int fastlz_decompress(const void *p_input, int p_length, void *p_output, int p_max_output);
