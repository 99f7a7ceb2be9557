#include "core/math/math_funcs.h"

#include "core/math/random_pcg.h"

#include "math_test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {
} // namespace

TEST(MathFuncs, ApproximateComparisonScalesWithTheFirstArgument) {
	struct Case {
		float a, b;
		bool equal;
	};
	const Case cases[] = {
		{ 100000.0f, 100000.9f, true }, // Tolerance 1.0.
		{ 100000.0f, 100001.5f, false },
		{ 0.0f, 0.000011f, false },
		{ 0.0f, 0.000009f, true },
		{ 1.0f, 1.0f, true },
		{ INFINITY, INFINITY, true },
		{ NaN, NaN, false },
		{ NaN, 0.0f, false },
		{ 0.0f, NaN, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::is_equal_approx(c.a, c.b), c.equal) << c.a << " vs " << c.b;
		EXPECT_EQ(Math::is_equal_approx((double)c.a, (double)c.b), c.equal) << c.a << " vs " << c.b;
	}
	EXPECT_TRUE(Math::is_same(NaN, NaN));
	EXPECT_FALSE(Math::is_same(NaN, 0.0f));
	EXPECT_TRUE(Math::is_same(0.0f, -0.0f));
	EXPECT_FALSE(Math::is_zero_approx(0.00001f));
	EXPECT_TRUE(Math::is_zero_approx(-0.0000099f));
	EXPECT_FALSE(Math::is_finite(NaN));
	EXPECT_FALSE(Math::is_finite(-INFINITY));
	EXPECT_TRUE(Math::is_finite(std::numeric_limits<float>::max()));
	EXPECT_EQ(Math::sign(NaN), 0.0f);
	EXPECT_EQ(Math::sign(-0.0f), 0.0f);
}

TEST(MathFuncs, StepDecimals) {
	struct Case {
		double step;
		int decimals;
		int range_decimals;
	};
	const Case cases[] = {
		{ 0.1, 1, 1 },
		{ 0.001, 3, 3 },
		{ 2.5, 1, 1 },
		{ 1.0, 0, 0 },
		{ -0.05, 2, 16 }, // The sign is ignored, but a negative range step is below 1e-13.
		{ 0.5, 1, 1 },
		{ 1.5, 1, 1 },
		{ 0.25, 1, 1 },
		{ 0.01, 2, 2 },
		{ 0.000000001, 9, 9 },
		{ 1e-11, 0, 0 }, // Below the last threshold.
		{ 1e-14, 0, 16 },
		{ 0.0, 0, 16 },
		{ -1.0, 0, 16 },
		{ 5e9, 0, 0 }, // Beyond the 32-bit range: the saturated integer part leaves a large fraction.
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::step_decimals(c.step), c.decimals) << c.step;
		EXPECT_EQ(Math::range_step_decimals(c.step), c.range_decimals) << c.step;
	}
}

TEST(MathFuncs, EaseAndSnapped) {
	struct EaseCase {
		double x, c, result;
	};
	const EaseCase ease_cases[] = {
		{ 0.5, 1.0, 0.5 },
		{ 0.25, 2.0, 0.0625 },
		{ 0.25, 0.5, 0.4375 },
		{ 0.25, -2.0, 0.125 },
		{ 0.75, -2.0, 0.875 },
		{ 2.0, 2.0, 1.0 }, // x is clamped.
		{ -1.0, 2.0, 0.0 },
		{ 0.3, 0.0, 0.0 },
		{ NAN, 2.0, 1.0 }, // A NaN x counts as 1.
		{ 0.0, -2.0, 0.0 },
	};
	for (const EaseCase &c : ease_cases) {
		EXPECT_EQ(Math::ease(c.x, c.c), c.result) << c.x << ", " << c.c;
	}
	EXPECT_TRUE(std::isnan(Math::ease(0.5, NAN)));

	struct SnapCase {
		double value, step, result;
	};
	const SnapCase snap_cases[] = {
		{ 0.125, 0.25, 0.25 }, // Halves round up.
		{ -0.125, 0.25, 0.0 },
		{ 7.0, 0.0, 7.0 },
		{ 7.4, 2.0, 8.0 },
		{ -7.4, 2.0, -8.0 },
	};
	for (const SnapCase &c : snap_cases) {
		EXPECT_EQ(Math::snapped(c.value, c.step), c.result) << c.value << ", " << c.step;
	}
	EXPECT_FALSE(std::signbit(Math::snapped(-0.125, 0.25)));
}

TEST(MathFuncs, PositiveModuloTakesTheDivisorsSign) {
	EXPECT_EQ(Math::fposmod(-1.5f, 1.0f), 0.5f);
	EXPECT_EQ(Math::fposmod(1.5f, -1.0f), -0.5f);
	EXPECT_EQ(Math::fposmod(-1.0f, 1.0f), 0.0f);
	EXPECT_FALSE(std::signbit(Math::fposmod(-1.0f, 1.0f)));
	EXPECT_FALSE(std::signbit(Math::fposmod(-0.0, 3.0)));
	EXPECT_TRUE(std::isnan(Math::fposmod(1.0f, 0.0f)));
}

TEST(MathFuncs, IntegerHelpersNeverOverflow) {
	EXPECT_EQ(Math::to_int32_saturated(2.7), 2);
	EXPECT_EQ(Math::to_int32_saturated(-2.7), -2);
	EXPECT_EQ(Math::to_int32_saturated(3.0e9), INT32_MAX);
	EXPECT_EQ(Math::to_int32_saturated(-3.0e9), INT32_MIN);
	EXPECT_EQ(Math::to_int32_saturated(NAN), 0);
	EXPECT_EQ(Math::to_int32_saturated(INFINITY), INT32_MAX);
	EXPECT_EQ(Math::to_int64_saturated(1e300), INT64_MAX);
	EXPECT_EQ(Math::to_int64_saturated(-1e300), INT64_MIN);
	EXPECT_EQ(Math::wrap_add(INT32_MAX, 1), INT32_MIN);
	EXPECT_EQ(Math::wrap_sub(INT32_MIN, 1), INT32_MAX);
	EXPECT_EQ(Math::wrap_mul(65536, 65536), 0);
	EXPECT_EQ(Math::wrap_div(INT32_MIN, -1), INT32_MIN);
	EXPECT_EQ(Math::wrap_div(-7, 2), -3);
	EXPECT_EQ(Math::abs(INT32_MIN), INT32_MIN);
	EXPECT_EQ(Math::abs((int64_t)INT64_MIN), INT64_MIN);
}

TEST(MathFuncs, Interpolation) {
	// Catmull-Rom passes through from and to.
	EXPECT_EQ(Math::cubic_interpolate(2.0f, 5.0f, 1.0f, 9.0f, 0.0f), 2.0f);
	EXPECT_EQ(Math::cubic_interpolate(2.0f, 5.0f, 1.0f, 9.0f, 1.0f), 5.0f);
	EXPECT_EQ(Math::cubic_interpolate(0.0f, 1.0f, 0.0f, 1.0f, 0.5f), 0.5f);
	// With evenly spaced times the time form is the same curve.
	for (float w : { 0.0f, 0.2f, 0.5f, 0.9f, 1.0f }) {
		EXPECT_NEAR(Math::cubic_interpolate_in_time(2.0f, 5.0f, 1.0f, 9.0f, w, 1.0f, -1.0f, 2.0f),
				Math::cubic_interpolate(2.0f, 5.0f, 1.0f, 9.0f, w), 1e-5f)
				<< w;
		EXPECT_NEAR(Math::cubic_interpolate_in_time(2.0, 5.0, 1.0, 9.0, (double)w, 1.0, -1.0, 2.0),
				Math::cubic_interpolate(2.0, 5.0, 1.0, 9.0, (double)w), 1e-12)
				<< w;
	}
	// Degenerate times take the fixed weights instead of dividing by zero.
	EXPECT_EQ(Math::cubic_interpolate_in_time(2.0f, 6.0f, 1.0f, 9.0f, 0.5f, 0.0f, 0.0f, 0.0f), 5.0f);
	EXPECT_EQ(Math::bezier_interpolate(1.0f, 4.0f, -2.0f, 3.0f, 0.0f), 1.0f);
	EXPECT_EQ(Math::bezier_interpolate(1.0f, 4.0f, -2.0f, 3.0f, 1.0f), 3.0f);
	EXPECT_EQ(Math::bezier_derivative(1.0f, 4.0f, -2.0f, 3.0f, 0.0f), 9.0f);
	EXPECT_EQ(Math::bezier_derivative(1.0f, 4.0f, -2.0f, 3.0f, 1.0f), 15.0f);
}

TEST(MathFuncs, GlobalRandomFunctions) {
	// Reseeding with the default seed restarts the sequence of a fresh generator.
	Math::seed(RandomPCG::DEFAULT_SEED);
	RandomPCG fresh;
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(Math::rand(), fresh.rand()) << i;
	}
	EXPECT_EQ(Math::random(-3, 3), fresh.random(-3, 3));
	EXPECT_EQ(Math::random(1.0f, 2.0f), fresh.random(1.0f, 2.0f));
	EXPECT_EQ(Math::random(1.0, 2.0), fresh.random(1.0, 2.0));

	// Math::randf scales one step by 2^-32.
	RandomPCG copy = fresh;
	EXPECT_EQ(Math::randf(), (float)((double)copy.rand() / 4294967296.0));

	uint64_t seed = 12345;
	const uint32_t first = Math::rand_from_seed(&seed);
	EXPECT_EQ(seed, 12345u);
	EXPECT_EQ(Math::rand_from_seed(&seed), first);
	EXPECT_EQ(first, RandomPCG(12345).rand());

	Math::seed(7);
	const double normal = Math::randfn(10.0, 0.0);
	EXPECT_EQ(normal, 10.0);
	for (int i = 0; i < 100; i++) {
		EXPECT_TRUE(std::isfinite(Math::randfn(0.0, 1.0)));
	}
	Math::seed(RandomPCG::DEFAULT_SEED);
}

TEST(MathFuncs, GlobalGeneratorIsSharedSafelyByThreads) {
	// Concurrent draws neither repeat nor lose a step: together the threads get
	// exactly the first values of the sequence.
	constexpr int THREADS = 4;
	constexpr int DRAWS = 50000;
	Math::seed(RandomPCG::DEFAULT_SEED);
	std::vector<std::vector<uint32_t>> drawn(THREADS);
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&drawn, t]() {
			drawn[t].reserve(DRAWS);
			for (int i = 0; i < DRAWS; i++) {
				drawn[t].push_back(Math::rand());
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	std::vector<uint32_t> all;
	for (const std::vector<uint32_t> &d : drawn) {
		all.insert(all.end(), d.begin(), d.end());
	}
	RandomPCG reference;
	std::vector<uint32_t> expected(THREADS * DRAWS);
	for (uint32_t &v : expected) {
		v = reference.rand();
	}
	std::sort(all.begin(), all.end());
	std::sort(expected.begin(), expected.end());
	EXPECT_TRUE(all == expected);
	Math::seed(RandomPCG::DEFAULT_SEED);
}
