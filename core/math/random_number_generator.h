#pragma once

// The script-visible random generator: one RandomPCG, seeded from the clock
// when created. Not suitable for secrets; one thread at a time.

#include "core/math/random_pcg.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class RandomNumberGenerator : public RefCounted {
	OVCLASS(RandomNumberGenerator, RefCounted);

	RandomPCG randbase;

protected:
	static void _bind_methods();

public:
	// Scripts pass signed 64-bit integers; the seed and state are their bits.
	_FORCE_INLINE_ void set_seed(uint64_t p_seed) { randbase.seed(p_seed); }
	_FORCE_INLINE_ uint64_t get_seed() { return randbase.get_seed(); }

	_FORCE_INLINE_ void set_state(uint64_t p_state) { randbase.set_state(p_state); }
	_FORCE_INLINE_ uint64_t get_state() const { return randbase.get_state(); }

	_FORCE_INLINE_ void randomize() { randbase.randomize(); }

	_FORCE_INLINE_ uint32_t randi() { return randbase.rand(); }
	_FORCE_INLINE_ float randf() { return randbase.randf(); }
	_FORCE_INLINE_ float randf_range(float p_from, float p_to) { return randbase.random(p_from, p_to); }
	_FORCE_INLINE_ float randfn(float p_mean = 0.0f, float p_deviation = 1.0f) { return randbase.randfn(p_mean, p_deviation); }
	_FORCE_INLINE_ int32_t randi_range(int32_t p_from, int32_t p_to) { return randbase.random(p_from, p_to); }
	_FORCE_INLINE_ int64_t rand_weighted(const Vector<float> &p_weights) { return randbase.rand_weighted(p_weights); }

	RandomNumberGenerator() { randbase.randomize(); }
};
