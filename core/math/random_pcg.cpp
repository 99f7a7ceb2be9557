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

float RandomPCG::randf() {
	const uint32_t proto_exp_offset = rand();
	if (proto_exp_offset == 0) [[unlikely]] {
		return 0;
	}
	// The leading zeros of the first word pick the exponent, the second word the mantissa.
	return (float)(rand() | 0x80000001u) * _pow2f(-32 - __builtin_clz(proto_exp_offset));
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

float RandomPCG::randfn(float p_mean, float p_deviation) {
	float temp = randf();
	const float angle = randf() * Math::TAU;
	if ((double)temp < 0.00001) {
		temp = (float)((double)temp + 0.00001); // Keeps the logarithm finite.
	}
	return (float)(Math::sqrt(-2.0 * (double)Math::log(temp)) * (double)Math::cos(angle) * (double)p_deviation + (double)p_mean);
}
