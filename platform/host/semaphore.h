#pragma once

// Stand-in for a counting dispatch semaphore. A wait with a time limit reads
// the host clock, so that under the manual clock a test moves time past the
// limit instead of waiting it out.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace host {

class Semaphore {
	std::mutex mutex;
	std::condition_variable condition;
	int64_t count = 0;

public:
	void signal();
	// Takes one signal: 0 when one came within p_seconds of the host clock, else non-zero.
	int wait_for(double p_seconds);

	explicit Semaphore(int64_t p_value = 0) :
			count(p_value) {}
};

} // namespace host
