#include "core/math/math_funcs.h"

#include "core/error/error_macros.h"
#include "core/math/random_pcg.h"
#include "core/os/spin_lock.h"

// The process-wide generator, ready before any other code runs. Engine
// threads draw from it concurrently, so every use takes the lock.
static constinit RandomPCG default_rand(RandomPCG::DEFAULT_SEED, RandomPCG::DEFAULT_INC);
static SpinLock default_rand_lock;

namespace {
struct RandLock {
	RandLock() { default_rand_lock.lock(); }
	~RandLock() { default_rand_lock.unlock(); }
};
} // namespace

int64_t Math::posmod(int64_t p_x, int64_t p_y) {
	ERR_FAIL_COND_V_MSG(p_y == 0, 0, "Division by zero in posmod is undefined. Returning 0 as fallback.");
	// x % -1 is 0 for every x, and the division itself would trap on the smallest integer.
	int64_t value = p_y == -1 ? 0 : p_x % p_y;
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	return value;
}

int Math::step_decimals(double p_step) {
	static const int maxn = 10;
	static const double sd[maxn] = {
		0.9999, // Just below 1, so that float error in the step still counts.
		0.09999,
		0.009999,
		0.0009999,
		0.00009999,
		0.000009999,
		0.0000009999,
		0.00000009999,
		0.000000009999,
		0.0000000009999
	};

	const double abs = Math::abs(p_step);
	const double decs = abs - (double)to_int32_saturated(abs); // Strip away integer part.
	for (int i = 0; i < maxn; i++) {
		if (decs >= sd[i]) {
			return i;
		}
	}
	return 0;
}

int Math::range_step_decimals(double p_step) {
	if (p_step < 1e-13) {
		return 16; // Max value, also covers zero and negative steps.
	}
	return step_decimals(p_step);
}

double Math::ease(double p_x, double p_c) {
	if (p_x != p_x) {
		p_x = 1.0;
	} else if (p_x < 0) {
		p_x = 0;
	} else if (p_x > 1.0) {
		p_x = 1.0;
	}
	if (p_c > 0) {
		if (p_c < 1.0) {
			return 1.0 - Math::pow(1.0 - p_x, 1.0 / p_c);
		}
		return Math::pow(p_x, p_c);
	}
	if (p_c < 0) {
		// Ease in and out.
		if (p_x < 0.5) {
			return Math::pow(p_x * 2.0, -p_c) * 0.5;
		}
		return (1.0 - Math::pow(1.0 - (p_x - 0.5) * 2.0, -p_c)) * 0.5 + 0.5;
	}
	if (p_c == 0) {
		return 0; // No ease (raw).
	}
	return Math::pow(p_x, p_c);
}

uint32_t Math::rand() {
	RandLock lock;
	return default_rand.rand();
}

double Math::random(double p_from, double p_to) {
	RandLock lock;
	return default_rand.random(p_from, p_to);
}

float Math::random(float p_from, float p_to) {
	RandLock lock;
	return default_rand.random(p_from, p_to);
}

int32_t Math::random(int32_t p_from, int32_t p_to) {
	RandLock lock;
	return default_rand.random(p_from, p_to);
}

void Math::seed(uint64_t p_seed) {
	RandLock lock;
	default_rand.seed(p_seed);
}

void Math::randomize() {
	RandLock lock;
	default_rand.randomize();
}

uint32_t Math::rand_from_seed(uint64_t *r_seed) {
	RandomPCG rng(*r_seed, RandomPCG::DEFAULT_INC);
	const uint32_t r = rng.rand();
	*r_seed = rng.get_seed();
	return r;
}

float Math::randf() {
	uint32_t r;
	{
		RandLock lock;
		r = default_rand.rand();
	}
	// r / 2^32, rounded to nearest: values within 128 of 2^32 give 1.
	return (float)r * (1.0f / 4294967296.0f);
}

double Math::randfn(double p_mean, double p_deviation) {
	double u;
	double a;
	{
		RandLock lock;
		u = default_rand.randd();
		a = default_rand.randd() * TAU_64;
	}
	if (u < 0.00001) {
		u += 0.00001;
	}
	return p_mean + p_deviation * (Math::sqrt(Math::log(u) * -2.0) * Math::cos(a));
}
