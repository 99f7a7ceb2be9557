#include "core/io/fastlz.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int LITERAL_RUN_MAX = 32;
constexpr int MIN_MATCH = 3;
constexpr int LEVEL1_MAX_MATCH = 264;
constexpr int LEVEL1_MAX_DISTANCE = 8192;
// Level 2 keeps distances up to this value in the two-byte form; larger ones
// are marked with the all-ones offset and followed by a 16-bit extension.
constexpr int LEVEL2_NEAR_DISTANCE = 8191;
constexpr int LEVEL2_MAX_DISTANCE = LEVEL2_NEAR_DISTANCE + 1 + 65535;
constexpr int LEVEL2_MAX_MATCH = 1 << 16;

constexpr int HASH_BITS = 14;
constexpr int HASH_SIZE = 1 << HASH_BITS;

inline uint32_t read3(const uint8_t *p) {
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

inline uint32_t hash3(uint32_t p_v) {
	return (p_v * 2654435761u) >> (32 - HASH_BITS);
}

uint8_t *emit_literals(uint8_t *op, const uint8_t *p_from, int p_count) {
	while (p_count > 0) {
		const int n = p_count < LITERAL_RUN_MAX ? p_count : LITERAL_RUN_MAX;
		*op++ = uint8_t(n - 1);
		memcpy(op, p_from, n);
		op += n;
		p_from += n;
		p_count -= n;
	}
	return op;
}

// A match token: three bits of length, thirteen bits of distance - 1, with the
// level's extensions for long matches and (level 2) far distances.
uint8_t *emit_match(uint8_t *op, int p_level, int p_length, int p_distance) {
	const bool far = p_level == 2 && p_distance > LEVEL2_NEAR_DISTANCE;
	const int ofs = far ? (31 << 8) | 255 : p_distance - 1;
	if (p_length < 9) {
		*op++ = uint8_t(((p_length - 2) << 5) | (ofs >> 8));
	} else {
		*op++ = uint8_t((7 << 5) | (ofs >> 8));
		int rest = p_length - 9;
		if (p_level == 2) {
			while (rest >= 255) {
				*op++ = 255;
				rest -= 255;
			}
		}
		*op++ = uint8_t(rest);
	}
	*op++ = uint8_t(ofs & 255);
	if (far) {
		const int ext = p_distance - LEVEL2_NEAR_DISTANCE - 1;
		*op++ = uint8_t(ext >> 8);
		*op++ = uint8_t(ext & 255);
	}
	return op;
}

} // namespace

int fastlz_compress_level(int p_level, const void *p_input, int p_length, void *p_output) {
	if ((p_level != 1 && p_level != 2) || p_length <= 0) {
		return 0;
	}
	const uint8_t *in = static_cast<const uint8_t *>(p_input);
	uint8_t *out = static_cast<uint8_t *>(p_output);
	uint8_t *op = out;

	const int max_distance = p_level == 1 ? LEVEL1_MAX_DISTANCE : LEVEL2_MAX_DISTANCE;
	const int max_match = p_level == 1 ? LEVEL1_MAX_MATCH : LEVEL2_MAX_MATCH;

	int32_t table[HASH_SIZE];
	for (int i = 0; i < HASH_SIZE; i++) {
		table[i] = -1;
	}

	int literal_start = 0;
	int pos = 0;
	while (pos + MIN_MATCH <= p_length) {
		const uint32_t seq = read3(in + pos);
		const uint32_t h = hash3(seq);
		const int candidate = table[h];
		table[h] = pos;
		const int distance = pos - candidate;
		if (candidate < 0 || distance > max_distance || read3(in + candidate) != seq) {
			pos++;
			continue;
		}
		int length = MIN_MATCH;
		const int limit = (p_length - pos) < max_match ? (p_length - pos) : max_match;
		while (length < limit && in[candidate + length] == in[pos + length]) {
			length++;
		}
		// A far match costs five bytes or more: short ones are kept as literals.
		if (p_level == 2 && distance > LEVEL2_NEAR_DISTANCE && length < 5) {
			pos++;
			continue;
		}
		op = emit_literals(op, in + literal_start, pos - literal_start);
		op = emit_match(op, p_level, length, distance);
		const int end = pos + length;
		// Index the tail of the match so that the next search can find it.
		for (int i = end - 2 > pos + 1 ? end - 2 : pos + 1; i < end && i + MIN_MATCH <= p_length; i++) {
			table[hash3(read3(in + i))] = i;
		}
		pos = end;
		literal_start = pos;
	}
	op = emit_literals(op, in + literal_start, p_length - literal_start);

	// The first token is always a literal run (nothing precedes position 0 to
	// match against); its free top bits carry the level.
	if (p_level == 2) {
		out[0] |= (1 << 5);
	}
	return int(op - out);
}

int fastlz_compress(const void *p_input, int p_length, void *p_output) {
	return fastlz_compress_level(p_length < 65536 ? 1 : 2, p_input, p_length, p_output);
}

int fastlz_decompress(const void *p_input, int p_length, void *p_output, int p_max_output) {
	if (p_length <= 0 || p_max_output < 0) {
		return 0;
	}
	const uint8_t *ip = static_cast<const uint8_t *>(p_input);
	const uint8_t *ip_end = ip + p_length;
	uint8_t *out = static_cast<uint8_t *>(p_output);
	uint8_t *op = out;
	uint8_t *op_end = out + p_max_output;

	const int level = (*ip >> 5) + 1;
	if (level != 1 && level != 2) {
		return 0;
	}
	uint32_t ctrl = *ip++ & 31;
	while (true) {
		if (ctrl >= 32) {
			int64_t length = int64_t(ctrl >> 5) - 1;
			int64_t distance = int64_t(ctrl & 31) << 8;
			if (length == 6) {
				if (level == 1) {
					if (ip >= ip_end) {
						return 0;
					}
					length += *ip++;
				} else {
					uint8_t code;
					do {
						if (ip >= ip_end) {
							return 0;
						}
						code = *ip++;
						length += code;
					} while (code == 255);
				}
			}
			if (ip >= ip_end) {
				return 0;
			}
			const uint8_t code = *ip++;
			distance += code;
			if (level == 2 && code == 255 && (ctrl & 31) == 31) {
				if (ip_end - ip < 2) {
					return 0;
				}
				distance = ((int64_t(ip[0]) << 8) | ip[1]) + LEVEL2_NEAR_DISTANCE;
				ip += 2;
			}
			distance += 1;
			length += 3;
			if (distance > op - out || length > op_end - op) {
				return 0;
			}
			const uint8_t *ref = op - distance;
			if (distance >= length) {
				memcpy(op, ref, length);
			} else {
				// Byte by byte: the match overlaps the bytes it produces.
				for (int64_t i = 0; i < length; i++) {
					op[i] = ref[i];
				}
			}
			op += length;
		} else {
			const int64_t count = int64_t(ctrl) + 1;
			if (count > ip_end - ip || count > op_end - op) {
				return 0;
			}
			memcpy(op, ip, count);
			ip += count;
			op += count;
		}
		if (ip >= ip_end) {
			break;
		}
		ctrl = *ip++;
	}
	return int(op - out);
}
