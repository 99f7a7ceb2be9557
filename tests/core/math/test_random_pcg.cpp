#include "core/math/random_pcg.h"

#include "core/templates/vector.h"
#include "math_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>
#include <pcg_random.hpp>

#include <bit>
#include <cmath>
#include <limits>

namespace {

uint32_t pcg_output(uint64_t p_old_state) {
	PCG32State s;
	s.state = p_old_state;
	return s.next();
}

} // namespace

TEST(RandomPCG, MatchesThePublishedGenerator) {
	// Reference outputs of the PCG project's pcg32 (pcg-cpp 0.98) for the same seeds.
	RandomPCG demo(42, 54);
	const uint32_t expected_demo[] = { 0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e };
	for (uint32_t e : expected_demo) {
		EXPECT_EQ(demo.rand(), e);
	}
	RandomPCG default_rng;
	const uint32_t expected_default[] = { 0xbc69701d, 0x9f0892b6, 0xf672bf5b, 0xfa9e12cc };
	for (uint32_t e : expected_default) {
		EXPECT_EQ(default_rng.rand(), e);
	}
	RandomPCG bounded;
	EXPECT_EQ(bounded.rand(1), 0u);
	EXPECT_EQ(bounded.rand(7), 3u);
	EXPECT_EQ(bounded.rand(100), 27u);
	EXPECT_EQ(bounded.rand(1000000), 663500u);
}

TEST(RandomPCG, MatchesPcgCpp) {
	// The PCG project's own pcg32 with the same seed and stream: raw steps and
	// bounded draws (same rejection threshold) must agree value for value.
	const uint64_t seeds[][2] = {
		{ RandomPCG::DEFAULT_SEED, RandomPCG::DEFAULT_INC },
		{ 0, 0 },
		{ 42, 54 },
		{ UINT64_MAX, UINT64_MAX },
		{ 0x0123456789ABCDEFULL, 0x8000000000000000ULL },
	};
	const uint32_t bounds[] = { 1, 2, 3, 7, 100, 1000000, 0x80000001u, UINT32_MAX };
	for (const auto &s : seeds) {
		RandomPCG ours(s[0], s[1]);
		pcg32 ref(s[0], s[1]);
		for (int i = 0; i < 1000; i++) {
			ASSERT_EQ(ours.rand(), ref()) << s[0] << "/" << s[1] << " step " << i;
		}
		for (int i = 0; i < 1000; i++) {
			const uint32_t bound = bounds[i % std::size(bounds)];
			ASSERT_EQ(ours.rand(bound), ref(bound)) << s[0] << "/" << s[1] << " bound " << bound;
		}
		// Reseeding keeps the sequence selector.
		ours.seed(s[0] ^ 1);
		ref.seed(s[0] ^ 1, s[1]);
		EXPECT_EQ(ours.rand(), ref());
	}
}

TEST(RandomPCG, SeedAndState) {
	RandomPCG a;
	for (int i = 0; i < 5; i++) {
		(void)a.rand();
	}
	EXPECT_EQ(a.get_seed(), RandomPCG::DEFAULT_SEED);
	a.seed(RandomPCG::DEFAULT_SEED);
	RandomPCG fresh;
	EXPECT_EQ(a.get_state(), fresh.get_state());
	EXPECT_EQ(a.rand(), fresh.rand());

	// Resuming from a saved state replays the sequence; the seed is untouched.
	const uint64_t saved = a.get_state();
	const uint32_t next = a.rand();
	a.set_state(saved);
	EXPECT_EQ(a.rand(), next);
	a.set_state(99);
	EXPECT_EQ(a.get_seed(), RandomPCG::DEFAULT_SEED);

	RandomPCG r1, r2;
	r1.randomize();
	r2.set_state(r1.get_state() + 1);
	r2.randomize();
	EXPECT_NE(r1.get_seed(), RandomPCG::DEFAULT_SEED);
	EXPECT_NE(r1.get_state(), r2.get_state());
}

TEST(RandomPCG, IntegerRanges) {
	RandomPCG a;
	const uint64_t state = a.get_state();
	EXPECT_EQ(a.random(5, 5), 5);
	EXPECT_EQ(a.get_state(), state); // No draw.

	// The order of the bounds does not matter.
	RandomPCG b;
	for (int i = 0; i < 50; i++) {
		const int32_t x = a.random(10, 1);
		EXPECT_EQ(x, b.random(1, 10));
		EXPECT_GE(x, 1);
		EXPECT_LE(x, 10);
	}

	// The full 32-bit range takes one raw step.
	RandomPCG c, d;
	EXPECT_EQ(c.random(INT32_MIN, INT32_MAX), (int32_t)((uint32_t)INT32_MIN + d.rand()));
	EXPECT_EQ(c.get_state(), d.get_state());
	// A span that does not fit a signed integer still stays in range.
	for (int i = 0; i < 50; i++) {
		const int32_t x = c.random(-2000000000, 2000000000);
		EXPECT_GE(x, -2000000000);
		EXPECT_LE(x, 2000000000);
	}
}

TEST(RandomPCG, FloatDraws) {
	// A zero first step gives exactly 0 and consumes only that step.
	RandomPCG a, b;
	a.set_state(0);
	b.set_state(0);
	EXPECT_EQ(a.randf(), 0.0f);
	(void)b.rand();
	EXPECT_EQ(a.get_state(), b.get_state());
	a.set_state(0);
	EXPECT_EQ(a.randd(), 0.0);
	EXPECT_EQ(a.get_state(), b.get_state());

	// A first step with its top bit set followed by a second step of all ones
	// rounds up to exactly 1. Build the state that produces that pair: the
	// second state outputs 0xFFFFFFFF without rotation.
	uint64_t s2 = 0;
	for (int k = 58; k >= 27; k--) {
		const uint64_t partner = k + 18 < 64 ? (s2 >> (k + 18)) & 1 : 0;
		s2 |= (1 ^ partner) << k;
	}
	const uint64_t mult = PCG32State::MULTIPLIER;
	uint64_t inv = mult;
	for (int i = 0; i < 6; i++) {
		inv *= 2 - mult * inv;
	}
	ASSERT_EQ(mult * inv, 1u);
	const uint64_t inc = (RandomPCG::DEFAULT_INC << 1) | 1;
	uint64_t s1 = 0;
	for (uint64_t low = 0;; low++) {
		const uint64_t candidate = s2 | low;
		ASSERT_EQ(pcg_output(candidate), 0xFFFFFFFFu);
		s1 = (candidate - inc) * inv;
		if (pcg_output(s1) >= 0x80000000u) {
			break;
		}
	}
	RandomPCG one;
	one.set_state(s1);
	EXPECT_EQ(one.randf(), 1.0f);

	// Both draws against the formula written with ldexp over the raw steps:
	// the first step's leading zeros give the exponent, the following steps
	// (high word first) the mantissa.
	RandomPCG draws(7, 3), raw(7, 3);
	for (int i = 0; i < 20000; i++) {
		const uint32_t a1 = raw.rand();
		const float f_expected = a1 == 0 ? 0.0f : std::ldexp((float)(raw.rand() | 0x80000001u), -32 - __builtin_clz(a1));
		ASSERT_EQ(draws.randf(), f_expected) << i;
		const uint32_t a2 = raw.rand();
		double d_expected = 0.0;
		if (a2 != 0) {
			const uint64_t hi = raw.rand();
			const uint64_t lo = raw.rand();
			d_expected = std::ldexp((double)((hi << 32) | lo | 0x8000000000000001ULL), -64 - __builtin_clz(a2));
		}
		ASSERT_EQ(draws.randd(), d_expected) << i;
	}

	RandomPCG c;
	for (int i = 0; i < 1000; i++) {
		const float f = c.randf();
		EXPECT_GT(f, 0.0f);
		EXPECT_LE(f, 1.0f);
		const double d = c.randd();
		EXPECT_GT(d, 0.0);
		EXPECT_LE(d, 1.0);
		const float r = c.random(-2.0f, -1.0f);
		EXPECT_GE(r, -2.0f);
		EXPECT_LE(r, -1.0f);
	}
}

TEST(RandomPCG, NormalDraws) {
	// Two randf draws per value, even with a zero deviation.
	RandomPCG a, b;
	EXPECT_EQ(a.randfn(0.0f, 0.0f), 0.0f);
	(void)b.randf();
	(void)b.randf();
	EXPECT_EQ(a.get_state(), b.get_state());

	double sum = 0.0;
	double sum_sq = 0.0;
	const int n = 20000;
	for (int i = 0; i < n; i++) {
		const float v = a.randfn(3.0f, 2.0f);
		ASSERT_TRUE(std::isfinite(v));
		sum += v;
		sum_sq += (double)v * v;
	}
	const double mean = sum / n;
	const double deviation = std::sqrt(sum_sq / n - mean * mean);
	EXPECT_NEAR(mean, 3.0, 0.1);
	EXPECT_NEAR(deviation, 2.0, 0.1);
}

TEST(RandomPCG, NormalDrawsMatchThePlainFormula) {
	// The cosine half of Box-Muller written out over pcg-cpp's raw steps:
	// randf by ldexp, the single-precision logarithm and cosine, the rest in
	// double in the stated order. Every value must be the same bits.
	auto plain_randf = [](pcg32 &p_raw) {
		const uint32_t first = p_raw();
		return first == 0 ? 0.0f : std::ldexp((float)(p_raw() | 0x80000001u), -32 - __builtin_clz(first));
	};
	const float inf = std::numeric_limits<float>::infinity();
	const float means[] = { 0.0f, 3.0f, -1e30f, inf, NaN };
	const float deviations[] = { 1.0f, 2.0f, 0.0f, -0.5f, inf, NaN };
	int guarded = 0; // Draws that took the 0.00001 floor.
	for (uint64_t seed : { (uint64_t)1, (uint64_t)42, (uint64_t)0xDEADBEEF, RandomPCG::DEFAULT_SEED }) {
		RandomPCG rng(seed, 54);
		pcg32 raw(seed, 54);
		for (int i = 0; i < 250000; i++) {
			const float mean = means[i % 5];
			const float deviation = deviations[i % 6];
			float u = plain_randf(raw);
			const float angle = plain_randf(raw) * 6.2831855f;
			if ((double)u < 0.00001) {
				u = (float)((double)u + 0.00001);
				guarded++;
			}
			const float want = (float)(std::sqrt(-2.0 * (double)std::log(u)) * (double)std::cos(angle) * (double)deviation + (double)mean);
			const float got = rng.randfn(mean, deviation);
			ASSERT_TRUE(std::bit_cast<uint32_t>(got) == std::bit_cast<uint32_t>(want) || (std::isnan(got) && std::isnan(want))) << seed << " " << i << ": " << got << " != " << want;
		}
		ASSERT_EQ(rng.rand(), raw()) << "different numbers of steps";
	}
	EXPECT_GT(guarded, 0);
}

TEST(RandomPCG, WeightedDraws) {
	RandomPCG a;
	for (int i = 0; i < 50; i++) {
		EXPECT_EQ(a.rand_weighted(floats({ 0.0f, 5.0f })), 1);
		const int64_t idx = a.rand_weighted(floats({ 1.0f, 0.0f, 3.0f }));
		EXPECT_TRUE(idx == 0 || idx == 2) << idx;
	}

	// A negative weight counts as zero: it is never drawn and does not shift
	// the others.
	RandomPCG with_negative, plain;
	int counts[3] = {};
	for (int i = 0; i < 2000; i++) {
		const int64_t idx = with_negative.rand_weighted(floats({ 1.0f, -5.0f, 1.0f }));
		ASSERT_TRUE(idx == 0 || idx == 2) << idx;
		EXPECT_EQ(idx, plain.rand_weighted(floats({ 1.0f, 0.0f, 1.0f })));
		counts[idx]++;
	}
	EXPECT_NEAR(counts[0], 1000, 150);

	ErrorCapture capture;
	EXPECT_EQ(a.rand_weighted(floats({ 0.0f, 0.0f })), -1);
	EXPECT_EQ(a.rand_weighted(floats({ -1.0f, -2.0f })), -1);
	EXPECT_TRUE(capture.errors.empty());

	const uint64_t state = a.get_state();
	EXPECT_EQ(a.rand_weighted(Vector<float>()), -1);
	EXPECT_EQ(a.get_state(), state);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "rand_weighted");
	EXPECT_EQ(capture.errors[0].file, "core/math/random_pcg.cpp");
	EXPECT_EQ(capture.errors[0].line, 47);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_weights.is_empty()\" is true. Returning: -1");
	EXPECT_EQ(capture.errors[0].message, "Weights array is empty.");
}
