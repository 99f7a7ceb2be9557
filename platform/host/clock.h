#pragma once

// The clock that run-loop timers and frame pacing read: seconds on a
// monotonic scale. The test side can replace it with a manual clock, so that
// timers fire without real waiting.

namespace host {

class Clock {
public:
	// Seconds on the current scale (monotonic, or the manual time).
	static double now();
	// Whether the test side drives the time.
	static bool is_manual();

	// Test side only: installs a manual time (negative: back to the real clock).
	static void _set_manual(double p_seconds);
};

} // namespace host
