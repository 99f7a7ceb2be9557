// The frame timer: the step history that keeps physics steps per frame steady,
// the jitter fix, the fixed frame rate and the refresh-rate smoother.

#include "main/main_timer_sync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Runs frames of the given measured lengths through a timer whose clock
// started at tick 0, smoothing off and a jitter fix of 0.5.
struct TimerRun {
	FrameTimer timer;
	uint64_t ticks = 0;
	std::vector<FrameSteps> frames;

	explicit TimerRun(int32_t p_fixed_rate = -1) {
		timer.start_clock(0);
		timer.set_fixed_rate(p_fixed_rate);
	}

	FrameSteps frame(uint64_t p_delta_usec, int p_tps = 60, bool p_smoothing = false) {
		ticks += p_delta_usec;
		timer.set_frame_ticks_usec(ticks);
		const FrameSteps steps = timer.advance(1.0 / p_tps, p_tps, p_smoothing, 0.5);
		frames.push_back(steps);
		return steps;
	}
};

// A smoother fed p_count deltas of p_delta_usec with smoothing active.
void timer_feed_smoother(RefreshSmoother &r_smoother, int p_count, int64_t p_delta_usec) {
	for (int i = 0; i < p_count; i++) {
		r_smoother.smooth_delta(p_delta_usec, true);
	}
}

} // namespace

TEST(MainTimerSync, FirstAdvanceWithNoTimePassedHandsOutHalfAStep) {
	TimerRun run;
	const FrameSteps steps = run.frame(0);
	EXPECT_EQ(steps.physics_steps, 0);
	EXPECT_DOUBLE_EQ(steps.process_step, 1.0 / 120);
	EXPECT_DOUBLE_EQ(steps.interpolation_fraction, 0.5);
	EXPECT_DOUBLE_EQ(run.timer.clock_deficit, -1.0 / 120);
}

TEST(MainTimerSync, FixedRateIgnoresTheMeasuredTime) {
	struct Case {
		int32_t fixed_rate;
		int tps;
		double process_step;
		int32_t physics_steps;
	};
	const Case cases[] = {
		{ 30, 60, 1.0 / 30, 2 },
		{ 60, 60, 1.0 / 60, 1 },
		// Steps cannot follow half a tick: frames alternate 0 and 1 steps and
		// the process steps follow them, averaging 1/120 s.
		{ 120, 60, 1.0 / 120, -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.fixed_rate);
		TimerRun run(c.fixed_rate);
		const uint64_t measured[] = { 0, 5000, 2000000, 16666, 100, 33333, 0, 7 };
		int total_steps = 0;
		double game_time = 0.0;
		for (int i = 0; i < 40; i++) {
			const FrameSteps steps = run.frame(measured[i % 8], c.tps);
			if (c.physics_steps >= 0) {
				// The first frames bend towards the step history that the
				// timer starts with; from the sixth on the steps are exact.
				if (i >= 6) {
					EXPECT_DOUBLE_EQ(steps.process_step, c.process_step) << "frame " << i;
					EXPECT_EQ(steps.physics_steps, c.physics_steps) << "frame " << i;
				}
			} else {
				EXPECT_GE(steps.physics_steps, 0);
				EXPECT_LE(steps.physics_steps, 1);
			}
			total_steps += steps.physics_steps;
			game_time += steps.process_step;
		}
		// Game time follows the fixed rate, and physics time follows game time
		// within one step.
		EXPECT_NEAR(game_time, 40 * c.process_step, 1.0 / c.tps);
		EXPECT_NEAR(total_steps, game_time * c.tps, 1.0);
	}
}

TEST(MainTimerSync, FixedRateBelowOneCountsAsNone) {
	// A rate of 0 would divide by zero; it is treated as no fixed rate, as
	// are other values below 1 (the option loop refuses them beforehand).
	for (int32_t rate : { 0, -5 }) {
		SCOPED_TRACE(rate);
		TimerRun fixed(rate);
		TimerRun measured(-1);
		for (int i = 0; i < 30; i++) {
			const FrameSteps a = fixed.frame(16666);
			const FrameSteps b = measured.frame(16666);
			ASSERT_TRUE(std::isfinite(a.process_step));
			EXPECT_EQ(a.process_step, b.process_step);
			EXPECT_EQ(a.physics_steps, b.physics_steps);
		}
	}
}

TEST(MainTimerSync, FramesOf144HzAgainst60TicksSettleToFiveStepsPerTwelveFrames) {
	TimerRun run;
	for (int i = 0; i < 600; i++) {
		run.frame(1000000 / 144);
	}
	// After the start, every twelve consecutive frames run five steps, each
	// frame zero or one.
	for (size_t start = 100; start + 12 <= run.frames.size(); start++) {
		int sum = 0;
		for (size_t i = start; i < start + 12; i++) {
			ASSERT_GE(run.frames[i].physics_steps, 0);
			ASSERT_LE(run.frames[i].physics_steps, 1);
			sum += run.frames[i].physics_steps;
		}
		ASSERT_EQ(sum, 5) << "window from frame " << start;
	}
}

TEST(MainTimerSync, StallOfTwoSecondsAfterSteadyFramesRunsItsSteps) {
	// Frames of exactly 1/60 s on average (16667, 16667, 16666 µs).
	TimerRun run;
	for (int i = 0; i < 300; i++) {
		run.frame(i % 3 == 2 ? 16666 : 16667);
	}
	const FrameSteps steps = run.frame(2000000);
	EXPECT_NEAR(steps.process_step, 2.0, 1e-3);
	EXPECT_EQ(steps.physics_steps, 119);
	EXPECT_GT(run.timer.physics_time_accumulator, 0.9 / 60);
	EXPECT_LE(run.timer.physics_time_accumulator, 1.0 / 60 + 1e-12);
}

TEST(MainTimerSync, AccumulatorAndClockStayBoundedOnRandomFrames) {
	// Whatever the frame lengths, the accumulator stays within one step and
	// the game clock follows the wall clock within a few steps.
	std::mt19937 rng(7);
	for (int tps : { 30, 60, 144, 240 }) {
		SCOPED_TRACE(tps);
		TimerRun run;
		std::uniform_int_distribution<uint64_t> delta(0, 60000);
		double game_time = 0.0;
		int64_t physics_steps = 0;
		for (int i = 0; i < 2000; i++) {
			const FrameSteps steps = run.frame(delta(rng), tps);
			game_time += steps.process_step;
			physics_steps += steps.physics_steps;
			ASSERT_GE(steps.physics_steps, 0);
			ASSERT_GE(run.timer.physics_time_accumulator, -1e-9);
			ASSERT_LE(run.timer.physics_time_accumulator, 1.0 / tps + 1e-9);
			ASSERT_GE(steps.interpolation_fraction, -1e-9);
			ASSERT_LE(steps.interpolation_fraction, 1.0 + 1e-9);
		}
		const double wall = run.ticks / 1000000.0;
		EXPECT_NEAR(game_time, wall, 2.0 / tps);
		EXPECT_NEAR(physics_steps / (double)tps + run.timer.physics_time_accumulator, game_time, 1e-6);
	}
}

TEST(MainTimerSync, SmoothingTrustsAnEstimateAfterThreeEqualReadings) {
	RefreshSmoother smoother;
	timer_feed_smoother(smoother, 179, 16666);
	EXPECT_EQ(smoother.refresh_estimate_fps, 60);
	EXPECT_EQ(smoother.equal_readings, 2);
	EXPECT_FALSE(smoother.estimate_trusted);
	// Until then the deltas pass unchanged.
	EXPECT_EQ(smoother.carry_usec, 0);

	EXPECT_EQ(smoother.smooth_delta(16900, true), 16666);
	EXPECT_TRUE(smoother.estimate_trusted);
	EXPECT_EQ(smoother.refresh_usec, 16666);
	EXPECT_EQ(smoother.carry_usec, 16900 - 16666);

	// A reading below 50 fps before any estimate is dropped.
	RefreshSmoother slow;
	timer_feed_smoother(slow, 240, 25000);
	EXPECT_EQ(slow.refresh_estimate_fps, 0);
	EXPECT_EQ(slow.equal_readings, 0);
	EXPECT_EQ(slow.batch_count, 0);
}

TEST(MainTimerSync, TrustedEstimateSnapsDeltasToWholeRefreshIntervals) {
	RefreshSmoother smoother;
	smoother.refresh_estimate_fps = 60;
	smoother.refresh_usec = 16666;
	smoother.estimate_trusted = true;
	smoother.estimate_frozen = true;

	struct Case {
		int64_t delta;
		int64_t result;
		int64_t carry_after;
	};
	const Case cases[] = {
		{ 17000, 16666, 334 },
		{ 500, 500, 334 }, // below a millisecond: unchanged
		{ 16000, 16666, -332 },
		{ 2000, 16666, -14998 }, // at least one interval, the carry goes negative
		{ 50000, 33332, -14998 + 50000 - 33332 },
		{ 1500000, 1500000, 1670 }, // above one second: unchanged
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.delta);
		EXPECT_EQ(smoother.smooth_delta(c.delta, true), c.result);
		EXPECT_EQ(smoother.carry_usec, c.carry_after);
	}
}

TEST(MainTimerSync, SmoothingOffLeavesDeltasAndStateAlone) {
	RefreshSmoother smoother;
	timer_feed_smoother(smoother, 200, 16666);
	ASSERT_TRUE(smoother.estimate_trusted);
	const RefreshSmoother before = smoother;
	for (int64_t delta : { 17000, 16666, 500, 2000000 }) {
		EXPECT_EQ(smoother.smooth_delta(delta, false), delta);
	}
	EXPECT_EQ(smoother.check_time_usec, before.check_time_usec);
	EXPECT_EQ(smoother.check_frame_count, before.check_frame_count);
	EXPECT_EQ(smoother.batch_total_usec, before.batch_total_usec);
	EXPECT_EQ(smoother.batch_count, before.batch_count);
	EXPECT_EQ(smoother.carry_usec, before.carry_usec);
	EXPECT_EQ(smoother.equal_readings, before.equal_readings);
}

TEST(MainTimerSync, EstimatorFollowsTheMeasuredRateAndFreezes) {
	// Readings one below the estimate lower it once they outnumber the equal
	// ones (and are above two); readings above raise it.
	RefreshSmoother lower;
	lower.refresh_estimate_fps = 61;
	for (int i = 0; i < 3 * RefreshSmoother::BATCH_SIZE; i++) {
		lower.update_estimate(16666); // 60 fps
	}
	EXPECT_EQ(lower.refresh_estimate_fps, 60);
	EXPECT_EQ(lower.one_lower_readings, 0);
	EXPECT_FALSE(lower.estimate_trusted);

	RefreshSmoother higher;
	higher.refresh_estimate_fps = 60;
	for (int i = 0; i < 2 * RefreshSmoother::BATCH_SIZE; i++) {
		higher.update_estimate(6944); // 144 fps
	}
	// Raised by half the difference: 60 + 42.
	EXPECT_EQ(higher.refresh_estimate_fps, 102);

	// Twenty equal readings on a trusted estimate freeze it for good.
	RefreshSmoother frozen;
	for (int i = 0; i < 20 * RefreshSmoother::BATCH_SIZE; i++) {
		frozen.update_estimate(16666);
	}
	EXPECT_TRUE(frozen.estimate_frozen);
	EXPECT_EQ(frozen.equal_readings, 20);
	for (int i = 0; i < 10 * RefreshSmoother::BATCH_SIZE; i++) {
		frozen.update_estimate(6944);
	}
	EXPECT_EQ(frozen.refresh_estimate_fps, 60);
	EXPECT_EQ(frozen.refresh_usec, 16666);
	EXPECT_TRUE(frozen.estimate_trusted);
}

TEST(MainTimerSync, RateCheckSwitchesSmoothingOffWhenTheRateDrifts) {
	RefreshSmoother smoother;
	timer_feed_smoother(smoother, 192, 16666);
	ASSERT_TRUE(smoother.estimate_trusted);
	EXPECT_TRUE(smoother.check_allows_smoothing);
	// Frames twice as long for a check window: smoothing stops and the deltas
	// pass unchanged.
	timer_feed_smoother(smoother, 64, 33333);
	EXPECT_FALSE(smoother.check_allows_smoothing);
	EXPECT_EQ(smoother.smooth_delta(17000, true), 17000);
	// Back at the estimated rate, the next check allows it again.
	timer_feed_smoother(smoother, 64, 16666);
	EXPECT_TRUE(smoother.check_allows_smoothing);
	EXPECT_EQ(smoother.smooth_delta(16666, true) % 16666, 0);
}
