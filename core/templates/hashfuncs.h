#pragma once

// The engine's 32-bit hash functions and the default hash and equality
// policies of the hashed containers. Every function is a pure function of its
// inputs, so hashes can be cached and compared across runs.

#include "core/typedefs.h"

#include <bit>
#include <concepts>

template <typename T>
class CharStringT;

// Default seed of the MurmurHash3-style functions.
inline constexpr uint32_t HASH_MURMUR3_SEED = 0x7F07C65;

// djb2 with XOR instead of addition, over the unsigned bytes of a C string.
_FORCE_INLINE_ uint32_t hash_djb2_xor(const char *p_cstr) {
	const unsigned char *chr = (const unsigned char *)p_cstr;
	uint32_t hash = 5381;
	uint32_t c;
	while ((c = *chr++)) {
		hash = ((hash << 5) + hash) ^ c;
	}
	return hash;
}

// One MurmurHash3 body step; does not finalise.
_FORCE_INLINE_ uint32_t hash_murmur3_one_32(uint32_t p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	p_in *= 0xCC9E2D51;
	p_in = std::rotl(p_in, 15);
	p_in *= 0x1B873593;

	p_seed ^= p_in;
	p_seed = std::rotl(p_seed, 13);
	p_seed = p_seed * 5 + 0xE6546B64;
	return p_seed;
}

// 0.0 and -0.0 hash alike, and so do all NaNs.
_FORCE_INLINE_ uint32_t hash_murmur3_one_float(float p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	uint32_t bits;
	if (p_in == 0.0f) {
		bits = 0;
	} else if (p_in != p_in) {
		bits = 0x7FC00000;
	} else {
		bits = std::bit_cast<uint32_t>(p_in);
	}
	return hash_murmur3_one_32(bits, p_seed);
}

_FORCE_INLINE_ uint32_t hash_murmur3_one_64(uint64_t p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	p_seed = hash_murmur3_one_32((uint32_t)(p_in & 0xFFFFFFFF), p_seed);
	return hash_murmur3_one_32((uint32_t)(p_in >> 32), p_seed);
}

_FORCE_INLINE_ uint32_t hash_murmur3_one_double(double p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	uint64_t bits;
	if (p_in == 0.0) {
		bits = 0;
	} else if (p_in != p_in) {
		bits = 0x7FF8000000000000ULL;
	} else {
		bits = std::bit_cast<uint64_t>(p_in);
	}
	return hash_murmur3_one_64(bits, p_seed);
}

// The MurmurHash3 finaliser; maps 0 to 0.
_FORCE_INLINE_ uint32_t hash_fmix32(uint32_t h) {
	h ^= h >> 16;
	h *= 0x85EBCA6B;
	h ^= h >> 13;
	h *= 0xC2B2AE35;
	h ^= h >> 16;
	return h;
}

// MurmurHash3 x86 32-bit of a byte buffer, finaliser included.
_FORCE_INLINE_ uint32_t hash_murmur3_buffer(const void *p_key, int p_length, uint32_t p_seed = HASH_MURMUR3_SEED) {
	const uint8_t *data = (const uint8_t *)p_key;
	const int nblocks = p_length / 4;

	uint32_t h1 = p_seed;
	for (int i = 0; i < nblocks; i++) {
		uint32_t k1;
		memcpy(&k1, data + i * 4, 4);
		if constexpr (std::endian::native == std::endian::big) {
			k1 = __builtin_bswap32(k1);
		}
		k1 *= 0xCC9E2D51;
		k1 = std::rotl(k1, 15);
		k1 *= 0x1B873593;

		h1 ^= k1;
		h1 = std::rotl(h1, 13);
		h1 = h1 * 5 + 0xE6546B64;
	}

	const uint8_t *tail = data + nblocks * 4;
	uint32_t k1 = 0;
	switch (p_length & 3) {
		case 3:
			k1 ^= (uint32_t)tail[2] << 16;
			[[fallthrough]];
		case 2:
			k1 ^= (uint32_t)tail[1] << 8;
			[[fallthrough]];
		case 1:
			k1 ^= tail[0];
			k1 *= 0xCC9E2D51;
			k1 = std::rotl(k1, 15);
			k1 *= 0x1B873593;
			h1 ^= k1;
	}

	h1 ^= (uint32_t)p_length;
	return hash_fmix32(h1);
}

// 64-bit to 32-bit integer mix.
_FORCE_INLINE_ uint32_t hash_one_uint64(uint64_t p_int) {
	uint64_t v = p_int;
	v = (~v) + (v << 18);
	v = v ^ (v >> 31);
	v = v * 21;
	v = v ^ (v >> 11);
	v = v * 65;
	v = v ^ (v >> 22);
	return (uint32_t)v;
}

/*************************************************************************/
/*  Default policies of the hashed containers                            */
/*************************************************************************/

// A type that knows its own hash (String, StringName, NodePath, ...).
template <typename T>
concept HasHashMember = requires(const T &p_value) {
	{ p_value.hash() } -> std::convertible_to<uint32_t>;
};

struct HashMapHasherDefault {
	template <typename T>
	static _FORCE_INLINE_ uint32_t hash(const T &p_value) {
		if constexpr (HasHashMember<T>) {
			// Text hash for String, the stored hash for StringName, the cached one for NodePath.
			return (uint32_t)p_value.hash();
		} else if constexpr (std::is_pointer_v<T>) {
			return hash_one_uint64((uint64_t)(uintptr_t)p_value);
		} else if constexpr (std::is_same_v<T, float>) {
			return hash_fmix32(hash_murmur3_one_float(p_value));
		} else if constexpr (std::is_same_v<T, double>) {
			return hash_fmix32(hash_murmur3_one_double(p_value));
		} else if constexpr (std::is_enum_v<T>) {
			return hash(static_cast<std::underlying_type_t<T>>(p_value));
		} else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4) {
			return hash_fmix32((uint32_t)p_value);
		} else if constexpr (std::is_integral_v<T>) {
			return hash_one_uint64((uint64_t)p_value);
		} else {
			static_assert(HasHashMember<T>, "No default hash for this key type: give it a hash() member or pass a hasher.");
			return 0;
		}
	}

	// 8-bit text: djb2 with XOR over its bytes.
	template <typename C>
	static _FORCE_INLINE_ uint32_t hash(const CharStringT<C> &p_cstr) {
		static_assert(std::is_same_v<C, char>, "Only 8-bit text has a default hash.");
		return hash_djb2_xor(p_cstr.get_data());
	}
};

// Key equality; floats treat every NaN as equal, matching their hash.
template <typename T>
struct HashMapComparatorDefault {
	static _FORCE_INLINE_ bool compare(const T &p_lhs, const T &p_rhs) {
		if constexpr (std::is_floating_point_v<T>) {
			return p_lhs == p_rhs || (p_lhs != p_lhs && p_rhs != p_rhs);
		} else {
			return p_lhs == p_rhs;
		}
	}
};

/*************************************************************************/
/*  Prime capacities of HashMap and HashSet                              */
/*************************************************************************/

inline constexpr int HASH_TABLE_SIZE_MAX = 29;

inline constexpr uint32_t hash_table_size_primes[HASH_TABLE_SIZE_MAX] = {
	5,
	13,
	23,
	47,
	97,
	193,
	389,
	769,
	1543,
	3079,
	6151,
	12289,
	24593,
	49157,
	98317,
	196613,
	393241,
	786433,
	1572869,
	3145739,
	6291469,
	12582917,
	25165843,
	50331653,
	100663319,
	201326611,
	402653189,
	805306457,
	1610612741,
};

// For each prime p, floor((2^64 - 1) / p) + 1: the multiplier of the fast modulo.
inline constexpr struct HashTablePrimeInverses {
	uint64_t values[HASH_TABLE_SIZE_MAX] = {};
	constexpr HashTablePrimeInverses() {
		for (int i = 0; i < HASH_TABLE_SIZE_MAX; i++) {
			values[i] = UINT64_MAX / hash_table_size_primes[i] + 1;
		}
	}
	constexpr uint64_t operator[](uint32_t p_idx) const { return values[p_idx]; }
} hash_table_size_primes_inv;

// n mod d without division, given c = floor((2^64 - 1) / d) + 1.
_FORCE_INLINE_ uint32_t fastmod(uint32_t p_n, uint64_t p_c, uint32_t p_d) {
	const uint64_t lowbits = p_c * p_n;
	return (uint32_t)(((__uint128_t)lowbits * p_d) >> 64);
}
