#pragma once

// PCG32 pseudo-random generator (XSH-RR output on a 64-bit LCG state), and
// RandomPCG, a plain value holding one generator with the seed and sequence it
// was started with. Not suitable for secrets.

#include "core/math/math_defs.h"
#include "core/typedefs.h"

#include <cmath>

template <typename T>
class Vector;

// The PCG32 core: an LCG state and its (odd) increment.
struct PCG32State {
	uint64_t state = 0;
	uint64_t inc = 0;

	static constexpr uint64_t MULTIPLIER = 6364136223846793005ULL;

	// One step; the output is computed from the old state.
	constexpr uint32_t next() {
		const uint64_t old = state;
		state = old * MULTIPLIER + (inc | 1);
		const uint32_t xorshifted = (uint32_t)(((old >> 18u) ^ old) >> 27u);
		const uint32_t rot = (uint32_t)(old >> 59u);
		return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31));
	}

	constexpr void seed(uint64_t p_initstate, uint64_t p_initseq) {
		state = 0U;
		inc = (p_initseq << 1u) | 1u;
		next();
		state += p_initstate;
		next();
	}

	// Unbiased value in [0, bound); bound must be at least 1.
	constexpr uint32_t bounded(uint32_t p_bound) {
		const uint32_t threshold = (0u - p_bound) % p_bound;
		for (;;) {
			const uint32_t r = next();
			if (r >= threshold) {
				return r % p_bound;
			}
		}
	}
};

class RandomPCG {
	PCG32State pcg;
	uint64_t current_seed = 0; // The seed last given to seed().
	uint64_t current_inc = 0; // The sequence selector, before it is made odd.

	// 2^p_exp for the exponents of the float draws (-63 .. -32 for floats,
	// -95 .. -64 for doubles): multiplying by it is exact, like ldexp.
	static constexpr float _pow2f(int p_exp) { return __builtin_bit_cast(float, (uint32_t)(127 + p_exp) << 23); }
	static constexpr double _pow2d(int p_exp) { return __builtin_bit_cast(double, (uint64_t)(1023 + p_exp) << 52); }

public:
	static constexpr uint64_t DEFAULT_SEED = 12047754176567800795ULL;
	static constexpr uint64_t DEFAULT_INC = 1442695040888963407ULL;

	constexpr RandomPCG(uint64_t p_seed = DEFAULT_SEED, uint64_t p_inc = DEFAULT_INC) :
			current_seed(p_seed), current_inc(p_inc) {
		seed(p_seed);
	}

	constexpr void seed(uint64_t p_seed) {
		current_seed = p_seed;
		pcg.seed(current_seed, current_inc);
	}
	uint64_t get_seed() const { return current_seed; }

	// Overwrites the state word only; the increment and seed stay.
	void set_state(uint64_t p_state) { pcg.state = p_state; }
	uint64_t get_state() const { return pcg.state; }

	// Seeds from the clock and the present state.
	void randomize();

	_FORCE_INLINE_ uint32_t rand() { return pcg.next(); }
	_FORCE_INLINE_ uint32_t rand(uint32_t p_bound) { return pcg.bounded(p_bound); }

	// Uniform in [0, 1]; exactly 0 only when the first step yields 0.
	// Inline, so that randfn and callers' loops keep the state in registers.
	_FORCE_INLINE_ float randf() {
		const uint32_t proto_exp_offset = rand();
		if (proto_exp_offset == 0) [[unlikely]] {
			return 0;
		}
		// The leading zeros of the first word pick the exponent, the second word the mantissa.
		return (float)(rand() | 0x80000001u) * _pow2f(-32 - __builtin_clz(proto_exp_offset));
	}
	double randd();
	// Normally distributed (Box-Muller, cosine half); consumes two randf draws.
	// The logarithm and cosine are the single-precision ones (logf, cosf, as
	// Math::log and Math::cos of a float); the rest is in double, in this order.
	_FORCE_INLINE_ float randfn(float p_mean, float p_deviation) {
		float temp = randf();
		const float angle = randf() * Math::TAU;
		if ((double)temp < 0.00001) [[unlikely]] {
			temp = (float)((double)temp + 0.00001); // Keeps the logarithm finite.
		}
		return (float)(std::sqrt(-2.0 * (double)::logf(temp)) * (double)::cosf(angle) * (double)p_deviation + (double)p_mean);
	}

	// Uniform integer in the closed range; the order of the bounds does not
	// matter. Inline, so that constant bounds fold the bounded draw's divisions.
	_FORCE_INLINE_ int32_t random(int32_t p_from, int32_t p_to) {
		if (p_from == p_to) {
			return p_from;
		}
		const int32_t low = p_from < p_to ? p_from : p_to;
		const int32_t high = p_from < p_to ? p_to : p_from;
		const uint32_t span = (uint32_t)high - (uint32_t)low;
		if (span == UINT32_MAX) {
			return (int32_t)((uint32_t)low + rand());
		}
		return (int32_t)((uint32_t)low + rand(span + 1));
	}
	float random(float p_from, float p_to) { return p_from + (p_to - p_from) * randf(); }
	double random(double p_from, double p_to) { return p_from + (p_to - p_from) * randd(); }

	// Index drawn with probability proportional to its weight; -1 on failure.
	int64_t rand_weighted(const Vector<float> &p_weights);
};

static_assert(sizeof(RandomPCG) == 32, "RandomPCG is the PCG32 state, the seed and the increment.");
