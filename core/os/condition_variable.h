#pragma once

// A condition variable used with a `BinaryMutex` held through a `MutexLock`.
// A wait releases the lock while it sleeps and holds it again when it returns;
// wake-ups may be spurious, so callers test their condition in a loop.

#include "core/os/mutex.h"

#include <condition_variable>

class ConditionVariable {
	mutable std::condition_variable condition;

public:
	_FORCE_INLINE_ void wait(const MutexLock<BinaryMutex> &p_lock) const { condition.wait(p_lock.lock); }
	_FORCE_INLINE_ void notify_one() const { condition.notify_one(); }
	_FORCE_INLINE_ void notify_all() const { condition.notify_all(); }
};
