// The random-number utility functions. All but rand_from_seed draw from (or
// reseed) Math's process-wide generator, which serialises every draw with its
// own lock, so a given seed gives the same sequence whatever other threads do
// between two calls of one thread.

#include "core/math/math_funcs.h"
#include "core/variant/variant_utility.h"

namespace {

void randomize() {
	Math::randomize();
}

int64_t randi() {
	return (int64_t)Math::rand();
}

double randf() {
	return (double)Math::randf();
}

// Both bounds are cut to their low 32 bits, as the generator's ranged draw works on 32-bit integers.
int64_t randi_range(int64_t from, int64_t to) {
	return (int64_t)Math::random((int32_t)from, (int32_t)to);
}

double randf_range(double from, double to) {
	return Math::random(from, to);
}

double randfn(double mean, double deviation) {
	return Math::randfn(mean, deviation);
}

void seed(int64_t base) {
	Math::seed((uint64_t)base);
}

PackedInt64Array rand_from_seed(int64_t seed) {
	uint64_t s = (uint64_t)seed;
	const uint32_t r = Math::rand_from_seed(&s);
	PackedInt64Array result;
	result.resize(2);
	result.set(0, (int64_t)r);
	result.set(1, (int64_t)s);
	return result;
}

} // namespace

void register_random_utility_functions() {
	bind_utility_function<&randomize>("randomize", {}, UTILITY_CATEGORY_RANDOM);
	bind_utility_function<&randi>("randi", {}, UTILITY_CATEGORY_RANDOM);
	bind_utility_function<&randf>("randf", {}, UTILITY_CATEGORY_RANDOM);
	bind_utility_function<&randi_range>("randi_range", { "from", "to" }, UTILITY_CATEGORY_RANDOM);
	bind_utility_function<&randf_range>("randf_range", { "from", "to" }, UTILITY_CATEGORY_RANDOM);
	bind_utility_function<&randfn>("randfn", { "mean", "deviation" }, UTILITY_CATEGORY_RANDOM);
	bind_utility_function<&seed>("seed", { "base" }, UTILITY_CATEGORY_RANDOM);
	bind_utility_function<&rand_from_seed>("rand_from_seed", { "seed" }, UTILITY_CATEGORY_RANDOM);
}
