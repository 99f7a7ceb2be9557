#include "platform/host/clock.h"

#include <atomic>
#include <ctime>

namespace host {

// The manual time in seconds; negative while the real clock is in use.
static std::atomic<double> manual_time{ -1.0 };

double Clock::now() {
	const double manual = manual_time.load(std::memory_order_acquire);
	if (manual >= 0.0) {
		return manual;
	}
	timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

bool Clock::is_manual() {
	return manual_time.load(std::memory_order_acquire) >= 0.0;
}

void Clock::_set_manual(double p_seconds) {
	manual_time.store(p_seconds, std::memory_order_release);
}

} // namespace host
