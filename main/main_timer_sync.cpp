#include "main/main_timer_sync.h"

#include "core/config/engine.h"
#include "core/math/math_funcs.h"
#include "core/os/os.h"
#include "servers/display/display_server.h"

#include <cmath>

namespace {

// floor() as a 32-bit count; out-of-range values saturate and NaN gives 0.
int32_t _floor_count(double p_x) {
	return Math::to_int32_saturated(std::floor(p_x));
}

// Clamps to [p_low, p_high]; when p_low exceeds p_high, p_low wins.
double _clamp_step(double p_value, double p_low, double p_high) {
	if (p_value < p_low) {
		return p_low;
	}
	if (p_value > p_high) {
		return p_high;
	}
	return p_value;
}

} // namespace

// --- RefreshSmoother ----------------------------------------------------------

void RefreshSmoother::_start_new_estimate() {
	equal_readings = 0;
	higher_readings = 0;
	lower_readings = 0;
	one_higher_readings = 0;
	one_lower_readings = 0;
	estimate_trusted = false;
}

void RefreshSmoother::update_estimate(int64_t p_delta_usec) {
	if (estimate_frozen) {
		return;
	}
	batch_total_usec += p_delta_usec;
	batch_count++;
	if (batch_count < BATCH_SIZE) {
		return;
	}
	const int64_t average = batch_total_usec / BATCH_SIZE;
	batch_total_usec = 0;
	batch_count = 0;
	if (average <= 0) {
		// Only deltas of at least a millisecond get here; kept for safety.
		return;
	}
	const int32_t fps = Math::to_int32_saturated(Math::round(1000000.0 / (double)average));

	if (refresh_estimate_fps == 0) {
		if (fps < 50) {
			return;
		}
		refresh_estimate_fps = fps;
	}

	if (fps == refresh_estimate_fps) {
		equal_readings++;
		if (estimate_trusted) {
			if (equal_readings == 20) {
				estimate_frozen = true;
			}
		} else if (equal_readings > 2) {
			estimate_trusted = true;
			refresh_usec = 1000000 / fps;
		}
	} else if (fps == refresh_estimate_fps - 1) {
		one_lower_readings++;
		if (one_lower_readings > equal_readings && one_lower_readings > 2) {
			refresh_estimate_fps -= 1;
			_start_new_estimate();
		}
	} else if (fps < refresh_estimate_fps) {
		lower_readings++;
		const bool established = estimate_trusted && equal_readings > 10;
		if (!established && lower_readings / 8 > equal_readings && lower_readings > 2) {
			refresh_estimate_fps -= 1;
			_start_new_estimate();
		}
	} else if (fps == refresh_estimate_fps + 1) {
		one_higher_readings++;
		if (one_higher_readings > equal_readings && one_higher_readings > 1) {
			refresh_estimate_fps += 1;
			_start_new_estimate();
		}
	} else {
		higher_readings++;
		if (higher_readings > equal_readings && higher_readings > 1) {
			int32_t raise = (fps - refresh_estimate_fps) / 2;
			if (raise < 1) {
				raise = 1;
			}
			refresh_estimate_fps += raise;
			_start_new_estimate();
		}
	}
}

int64_t RefreshSmoother::smooth_delta(int64_t p_delta_usec, bool p_smoothing_active) {
	if (!p_smoothing_active) {
		return p_delta_usec;
	}
	if (p_delta_usec > 1000000) {
		return p_delta_usec;
	}

	// Rate check: every 64 deltas, compare the measured rate with the estimate.
	check_time_usec += p_delta_usec;
	check_frame_count++;
	if (check_frame_count == check_end_frame) {
		if (estimate_trusted) {
			const int64_t passed = check_time_usec - check_start_time_usec;
			const int64_t average = passed / CHECK_INTERVAL;
			if (average != 0) {
				const double fps = 1000000.0 / (double)average;
				const double ratio = fps / (double)refresh_estimate_fps;
				check_allows_smoothing = ratio > 0.95 && ratio < 1.05;
			}
		}
		check_start_time_usec = check_time_usec;
		check_end_frame += CHECK_INTERVAL;
	}

	if (p_delta_usec < 1000) {
		return p_delta_usec;
	}
	if (!check_allows_smoothing) {
		return p_delta_usec;
	}
	update_estimate(p_delta_usec);
	if (!estimate_trusted) {
		return p_delta_usec;
	}

	carry_usec += p_delta_usec;
	int64_t units = carry_usec / refresh_usec;
	if (units < 1) {
		units = 1;
	}
	carry_usec -= units * refresh_usec;
	return units * refresh_usec;
}

// --- FrameTimer ---------------------------------------------------------------

FrameTimer::FrameTimer() {
	for (int i = 0; i < HISTORY; i++) {
		recent_step_sums[i] = i;
		typical_step_sums[i] = i;
	}
}

void FrameTimer::start_clock(uint64_t p_start_ticks_usec) {
	previous_ticks_usec = p_start_ticks_usec;
	frame_ticks_usec = p_start_ticks_usec;
}

void FrameTimer::set_frame_ticks_usec(uint64_t p_ticks_usec) {
	frame_ticks_usec = p_ticks_usec;
}

void FrameTimer::set_fixed_rate(int32_t p_fixed_rate) {
	fixed_rate = p_fixed_rate;
}

bool FrameTimer::is_smoothing_active() {
	const OS *os = OS::get_singleton();
	if (!os || !os->is_delta_smoothing_enabled()) {
		return false;
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	return ds && ds->window_get_vsync_mode(DisplayServer::MAIN_WINDOW_ID) == DisplayServer::VSYNC_ENABLED;
}

double FrameTimer::current_jitter_fix() {
	const Engine *engine = Engine::get_singleton();
	return engine ? engine->get_physics_jitter_fix() : 0.5;
}

FrameSteps FrameTimer::advance(double p_physics_step, int p_physics_ticks_per_second) {
	return advance(p_physics_step, p_physics_ticks_per_second, is_smoothing_active(), current_jitter_fix());
}

FrameSteps FrameTimer::advance(double p_physics_step, int p_physics_ticks_per_second, bool p_smoothing_active, double p_jitter_fix) {
	const uint64_t raw_delta = frame_ticks_usec - previous_ticks_usec;
	previous_ticks_usec = frame_ticks_usec;
	const int64_t delta = smoother.smooth_delta((int64_t)raw_delta, p_smoothing_active);
	return advance_checked(p_physics_step, p_physics_ticks_per_second, (double)delta / 1000000.0, p_jitter_fix);
}

FrameSteps FrameTimer::advance_core(double p_physics_step, int p_physics_ticks_per_second, double p_process_step, double p_jitter_fix) {
	FrameSteps ret;
	ret.process_step = p_process_step;
	physics_time_accumulator += p_process_step;

	int32_t steps = _floor_count(physics_time_accumulator * p_physics_ticks_per_second);

	// The range of step counts that keeps the recent sums typical.
	int32_t min_typical = typical_step_sums[0];
	int32_t max_typical = min_typical + 1;
	bool update_typical = false;
	for (int i = 0; i < HISTORY - 1; i++) {
		const int32_t left = Math::wrap_sub(typical_step_sums[i + 1], recent_step_sums[i]);
		if (left > max_typical || Math::wrap_add(left, 1) < min_typical) {
			update_typical = true;
			break;
		}
		if (left > min_typical) {
			min_typical = left;
		}
		if (left + 1 < max_typical) {
			max_typical = left + 1;
		}
	}

	if (steps < min_typical) {
		const int32_t possible = _floor_count(physics_time_accumulator * p_physics_ticks_per_second + p_jitter_fix);
		if (possible < min_typical) {
			steps = possible;
			update_typical = true;
		} else {
			steps = min_typical;
		}
	} else if (steps > max_typical) {
		const int32_t possible = _floor_count(physics_time_accumulator * p_physics_ticks_per_second - p_jitter_fix);
		if (possible > max_typical) {
			steps = possible;
			update_typical = true;
		} else {
			steps = max_typical;
		}
	}

	if (steps < 0) {
		steps = 0;
	}
	physics_time_accumulator -= steps * p_physics_step;

	for (int i = HISTORY - 2; i >= 0; i--) {
		recent_step_sums[i + 1] = Math::wrap_add(recent_step_sums[i], steps);
	}
	recent_step_sums[0] = steps;

	if (update_typical) {
		for (int i = HISTORY - 1; i >= 0; i--) {
			if (typical_step_sums[i] > recent_step_sums[i]) {
				typical_step_sums[i] = recent_step_sums[i];
			} else if (typical_step_sums[i] < Math::wrap_sub(recent_step_sums[i], 1)) {
				typical_step_sums[i] = recent_step_sums[i] - 1;
			}
		}
	}

	ret.physics_steps = steps;
	return ret;
}

FrameSteps FrameTimer::advance_checked(double p_physics_step, int p_physics_ticks_per_second, double p_process_step, double p_jitter_fix) {
	// A fixed rate below 1 would divide by zero; the option loop refuses it,
	// and here it counts as no fixed rate.
	if (fixed_rate > 0) {
		p_process_step = 1.0 / fixed_rate;
	}

	float min_output_step = (float)p_process_step / 8;
	if (min_output_step < 1e-6f) {
		min_output_step = 1e-6f;
	}

	const double requested = p_process_step + clock_deficit;
	FrameSteps ret = advance_core(p_physics_step, p_physics_ticks_per_second, requested, p_jitter_fix);
	const double offset = ret.process_step - physics_time_accumulator;

	// Keep the average step count within the range the history allows.
	double lo = typical_step_sums[0];
	double hi = lo + 1;
	int consistent = HISTORY;
	for (int i = 1; i < HISTORY; i++) {
		const double cmin = (double)typical_step_sums[i] / (i + 1);
		if (cmin > hi) {
			consistent = i;
			break;
		}
		if (cmin > lo) {
			lo = cmin;
		}
		const double cmax = ((double)typical_step_sums[i] + 1) / (i + 1);
		if (cmax < lo) {
			consistent = i;
			break;
		}
		if (cmax < hi) {
			hi = cmax;
		}
	}
	if (consistent > 3) {
		ret.process_step = _clamp_step(ret.process_step, lo * p_physics_step, hi * p_physics_step);
	}

	// Deviate from the requested step by at most the jitter fix.
	const double deviation = p_jitter_fix * p_physics_step;
	ret.process_step = _clamp_step(ret.process_step, requested - deviation, requested + deviation);

	// Keep the accumulator within one physics step.
	ret.process_step = _clamp_step(ret.process_step, offset, offset + p_physics_step);

	if (ret.process_step < min_output_step) {
		ret.process_step = min_output_step;
	}

	physics_time_accumulator = ret.process_step - offset;
	if (physics_time_accumulator > p_physics_step) {
		const int32_t extra = _floor_count(physics_time_accumulator * p_physics_ticks_per_second);
		physics_time_accumulator -= extra * p_physics_step;
		ret.physics_steps = Math::wrap_add(ret.physics_steps, extra);
	}

	clock_deficit = requested - ret.process_step;
	ret.interpolation_fraction = physics_time_accumulator / p_physics_step;
	return ret;
}
