#pragma once

// Basic definitions shared by the whole engine. Kept light: every header includes it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#define _FORCE_INLINE_ __attribute__((always_inline)) inline
#define _NO_INLINE_ __attribute__((noinline))
#define _COLD_ __attribute__((cold, noinline))

#define _STR(m_x) #m_x
#define _MKSTR(m_x) _STR(m_x)

// Unqualified name of the enclosing function, as reports show it.
#define FUNCTION_STR __FUNCTION__

// The engine's real number type for math values is 32-bit.
typedef float real_t;

template <typename T>
constexpr T MIN(const T &a, const T &b) { return a < b ? a : b; }
template <typename T>
constexpr T MAX(const T &a, const T &b) { return a > b ? a : b; }
template <typename T>
constexpr T CLAMP(const T &v, const T &lo, const T &hi) { return v < lo ? lo : (v > hi ? hi : v); }
template <typename T>
constexpr void SWAP(T &a, T &b) {
	T tmp = std::move(a);
	a = std::move(b);
	b = std::move(tmp);
}

// Smallest power of two >= x (x = 0 gives 0).
constexpr uint64_t next_power_of_2_64(uint64_t x) {
	if (x == 0) {
		return 0;
	}
	--x;
	x |= x >> 1;
	x |= x >> 2;
	x |= x >> 4;
	x |= x >> 8;
	x |= x >> 16;
	x |= x >> 32;
	return ++x;
}

// The same in 32 bits: 0 past 2^31, where the power does not fit.
constexpr uint32_t next_power_of_2(uint32_t x) {
	return (uint32_t)next_power_of_2_64(x);
}

// Base-2 logarithm of a power of two.
constexpr uint32_t get_shift_from_power_of_2(uint32_t p_bits) {
	for (uint32_t i = 0; i < 32; i++) {
		if (p_bits == (uint32_t)(1u << i)) {
			return i;
		}
	}
	return 0xFFFFFFFF;
}

// Compile-time classification of element types used by the containers.
template <typename T>
inline constexpr bool is_zero_constructible_v = std::is_trivially_constructible_v<T>;
