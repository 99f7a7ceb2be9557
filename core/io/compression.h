#pragma once

// Whole-buffer compression and decompression in the engine's stream formats.

#include "core/templates/vector.h"

class Compression {
public:
	enum Mode : int32_t {
		MODE_FASTLZ,
		MODE_DEFLATE,
		MODE_ZSTD,
		MODE_GZIP,
		MODE_BROTLI,
	};

	// Levels and options chosen by the project; written once at start-up.
	static inline int zlib_level = -1;
	static inline int gzip_level = -1;
	static inline int zstd_level = 3;
	static inline bool zstd_long_distance_matching = false;
	static inline int zstd_window_log_size = 27;
	// Growth step of `decompress_dynamic`.
	static inline int gzip_chunk = 16384;

	// Writes the compressed form of the source; the destination must hold
	// `get_max_compressed_buffer_size` bytes. The size written, or a negative
	// value on failure.
	static int64_t compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode = MODE_ZSTD);
	static int64_t get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode = MODE_ZSTD);
	// Decodes into at most `p_dst_max_size` bytes. The size produced, or a
	// negative value on failure.
	static int64_t decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode = MODE_ZSTD);
	// Decodes output of unknown size into a growing array, refusing more than
	// `p_max_dst_size` bytes (-1: no limit). A zlib-style code: 0 success,
	// -1 wrong mode or set-up failure, -2 stream, -3 data, -4 memory,
	// -5 buffer error (limit exceeded or input ended early).
	static int decompress_dynamic(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode);
};
