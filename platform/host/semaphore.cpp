#include "platform/host/semaphore.h"

#include "platform/host/clock.h"

#include <chrono>

namespace host {

void Semaphore::signal() {
	{
		std::lock_guard<std::mutex> lock(mutex);
		count++;
	}
	condition.notify_all();
}

int Semaphore::wait_for(double p_seconds) {
	const double deadline = Clock::now() + p_seconds;
	std::unique_lock<std::mutex> lock(mutex);
	while (count <= 0) {
		const double now = Clock::now();
		if (now >= deadline) {
			return 1;
		}
		// The manual clock moves without notice: look again every millisecond.
		const double wait = Clock::is_manual() ? 0.001 : deadline - now;
		condition.wait_for(lock, std::chrono::duration<double>(wait));
	}
	count--;
	return 0;
}

} // namespace host
