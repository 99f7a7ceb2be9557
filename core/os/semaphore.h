#pragma once

// Counting semaphore: a count guarded by its own mutex, with a condition
// variable on which `wait` sleeps while the count is 0.

#include "core/typedefs.h"

#include <condition_variable>
#include <mutex>

class Semaphore {
	mutable std::mutex mutex;
	mutable std::condition_variable condition;
	mutable uint32_t count = 0;

public:
	// Adds to the count and wakes one waiter per unit.
	_FORCE_INLINE_ void post(uint32_t p_count = 1) const {
		std::lock_guard lock(mutex);
		count += p_count;
		for (uint32_t i = 0; i < p_count; ++i) {
			condition.notify_one();
		}
	}

	// Blocks while the count is 0, then takes one.
	_FORCE_INLINE_ void wait() const {
		std::unique_lock lock(mutex);
		while (count == 0) {
			condition.wait(lock);
		}
		count--;
	}

	// Takes one if the count is above 0; never blocks.
	_FORCE_INLINE_ bool try_wait() const {
		std::lock_guard lock(mutex);
		if (count == 0) {
			return false;
		}
		count--;
		return true;
	}
};
