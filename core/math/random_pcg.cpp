#include "core/math/random_pcg.h"

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/templates/vector.h"

#include <ctime>

// Draws of floats and doubles spend one word on the exponent: the position of
// its highest set bit halves the range each time, so every representable value
// near zero stays reachable. The remaining words fill the mantissa, whose
// lowest bit is forced on so that the conversion rounds without bias. Both
// draws can round up to exactly 1.
//
// randf and randfn are defined in the header so that loops of draws keep the
// state in registers. randfn's values are observable (games replay them from a
// seed), so its steps never change: two randf draws, the 0.00001 floor on the
// first, the single-precision logf and cosf, then the square root, the
// products and the sum in double, in that order. The tests compare it bit for
// bit with that formula written out; any rewrite must keep every bit.
//
// randd, which the global double-precision draws use, stays out of line.

void RandomPCG::randomize() {
	// Any wall clock with a sub-second fraction and any monotonic microsecond
	// counter serve; the present state makes two generators seeded in the same
	// microsecond differ.
	timespec wall;
	timespec mono;
	clock_gettime(CLOCK_REALTIME, &wall);
	clock_gettime(CLOCK_MONOTONIC, &mono);
	const double unix_time = (double)wall.tv_sec + (double)wall.tv_nsec / 1000000000.0;
	const uint64_t ticks_usec = (uint64_t)mono.tv_sec * 1000000ULL + (uint64_t)mono.tv_nsec / 1000ULL;
	seed(((uint64_t)unix_time + ticks_usec) * pcg.state + DEFAULT_INC);
}

double RandomPCG::randd() {
	const uint32_t proto_exp_offset = rand();
	if (proto_exp_offset == 0) [[unlikely]] {
		return 0;
	}
	const uint64_t hi = rand(); // Drawn before the low word.
	return (double)((hi << 32) | rand() | 0x8000000000000001ULL) * _pow2d(-64 - __builtin_clz(proto_exp_offset));
}

int64_t RandomPCG::rand_weighted(const Vector<float> &p_weights) {
	ERR_FAIL_COND_V_MSG(p_weights.is_empty(), -1, "Weights array is empty.");
	const int64_t weights_size = p_weights.size();
	const float *weights = p_weights.ptr();
	// A negative weight counts as zero: it would shrink the sum and shift the
	// draw onto the wrong indices.
	float weights_sum = 0.0f;
	for (int64_t i = 0; i < weights_size; ++i) {
		weights_sum += weights[i] > 0 ? weights[i] : 0.0f;
	}

	float remaining_distance = randf() * weights_sum;
	for (int64_t i = 0; i < weights_size; ++i) {
		remaining_distance -= weights[i] > 0 ? weights[i] : 0.0f;
		if (remaining_distance < 0) {
			return i;
		}
	}

	// Rounding left a remainder (or every weight is zero): take the last positive weight.
	for (int64_t i = weights_size - 1; i >= 0; --i) {
		if (weights[i] > 0) {
			return i;
		}
	}
	return -1;
}
