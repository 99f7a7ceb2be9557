#pragma once

// Decoder of the short-string compression used by compact translation
// catalogs: a fixed codebook of 254 frequent English fragments plus escapes
// for verbatim bytes. The codebook is part of the file format.
//
// Codes: 0-253 write that codebook entry; 254 writes the next byte as is;
// 255 n writes the n + 1 bytes that follow (1 to 256).

#include "core/typedefs.h"

// Expands p_in into p_out. Returns the number of bytes written, or
// p_out_capacity + 1 when a code does not fit in the output or the input ends
// inside a code; the output then holds the bytes of the codes before it. Never
// reads past p_in_len bytes; every byte of p_out past those written is zeroed.
// The output is not terminated.
int smaz_decompress(const uint8_t *p_in, int p_in_len, uint8_t *p_out, int p_out_capacity);

// Expands a stored text whose uncompressed length is known into p_out
// (p_length bytes). Data that does not expand to exactly p_length bytes is
// corrupt: it is reported and false is returned, with p_out zero past the
// bytes decoded.
bool smaz_decompress_exact(const uint8_t *p_in, int p_in_len, uint8_t *p_out, int p_length);
