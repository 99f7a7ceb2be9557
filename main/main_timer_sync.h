#pragma once

// The frame timer: turns the wall-clock time since the previous frame into the
// next frame's work (fixed physics steps, the variable process step and the
// interpolation fraction between two physics ticks). It keeps the number of
// physics steps per frame steady when the refresh rate and the tick rate do not
// divide evenly, absorbs timer jitter and, with V-Sync on, snaps measured frame
// times to whole refresh intervals. Main thread only; no locking.

#include <cstdint>

// The result of one advance.
struct FrameSteps {
	// Length of this frame's process step in seconds, before the time scale.
	double process_step = 0.0;
	// Fixed physics steps to run this frame.
	int32_t physics_steps = 0;
	// Game time since the last physics tick, as a fraction of one step.
	double interpolation_fraction = 0.0;
};

// Estimates the display refresh rate from the measured deltas and, once the
// estimate is trusted, hands the deltas out as whole refresh intervals.
struct RefreshSmoother {
	static constexpr int BATCH_SIZE = 60;
	static constexpr int CHECK_INTERVAL = 64;

	int64_t refresh_usec = 16666;
	int64_t carry_usec = 0;
	int64_t check_time_usec = 0;
	int64_t check_frame_count = 0;
	int64_t check_end_frame = CHECK_INTERVAL;
	int64_t check_start_time_usec = 0;
	bool check_allows_smoothing = true;
	int32_t refresh_estimate_fps = 0;
	int32_t equal_readings = 0;
	int32_t higher_readings = 0;
	int32_t lower_readings = 0;
	int32_t one_higher_readings = 0;
	int32_t one_lower_readings = 0;
	bool estimate_trusted = false;
	bool estimate_frozen = false;
	int64_t batch_total_usec = 0;
	int32_t batch_count = 0;

	// Smooths one delta in microseconds. p_smoothing_active is false when
	// delta smoothing is off or the main window's V-Sync is not enabled; the
	// delta then passes unchanged and no state changes.
	int64_t smooth_delta(int64_t p_delta_usec, bool p_smoothing_active);
	// Feeds one delta to the refresh-rate estimator.
	void update_estimate(int64_t p_delta_usec);

private:
	void _start_new_estimate();
};

class FrameTimer {
public:
	static constexpr int HISTORY = 12;

	RefreshSmoother smoother;
	uint64_t previous_ticks_usec = 0;
	uint64_t frame_ticks_usec = 0;
	double physics_time_accumulator = 0.0;
	double clock_deficit = 0.0;
	int32_t recent_step_sums[HISTORY];
	int32_t typical_step_sums[HISTORY];
	// -1 = no fixed rate. Values below 1 are refused before they get here
	// (the option loop); advance treats them as no fixed rate.
	int32_t fixed_rate = 0;

	FrameTimer();

	void start_clock(uint64_t p_start_ticks_usec);
	void set_frame_ticks_usec(uint64_t p_ticks_usec);
	void set_fixed_rate(int32_t p_fixed_rate);

	// One advance with the smoothing switches and the jitter fix read from the
	// OS, the main window's V-Sync mode and the Engine.
	FrameSteps advance(double p_physics_step, int p_physics_ticks_per_second);
	// One advance with those three given.
	FrameSteps advance(double p_physics_step, int p_physics_ticks_per_second, bool p_smoothing_active, double p_jitter_fix);

	// The advance after smoothing, given the process step in seconds.
	FrameSteps advance_checked(double p_physics_step, int p_physics_ticks_per_second, double p_process_step, double p_jitter_fix);
	// The history-keeping advance that the checked advance corrects.
	FrameSteps advance_core(double p_physics_step, int p_physics_ticks_per_second, double p_process_step, double p_jitter_fix);

	// Whether delta smoothing applies this frame: smoothing is on in the OS
	// and the main window's V-Sync mode is enabled.
	static bool is_smoothing_active();
	// The Engine's jitter fix (0.5 without an Engine).
	static double current_jitter_fix();
};
