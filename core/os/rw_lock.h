#pragma once

// Reader-writer lock: any number of readers, or one writer. Not re-entrant: a
// thread that holds it in either mode must not take it again.

#include "core/typedefs.h"

#include <shared_mutex>

class RWLock {
	mutable std::shared_timed_mutex mutex;

public:
	// Shared access.
	_FORCE_INLINE_ void read_lock() const { mutex.lock_shared(); }
	_FORCE_INLINE_ void read_unlock() const { mutex.unlock_shared(); }

	// Exclusive access.
	_FORCE_INLINE_ void write_lock() const { mutex.lock(); }
	_FORCE_INLINE_ void write_unlock() const { mutex.unlock(); }
};

// Holds a shared lock for a scope.
class RWLockRead {
	const RWLock &lock;

public:
	_FORCE_INLINE_ explicit RWLockRead(const RWLock &p_lock) :
			lock(p_lock) { lock.read_lock(); }
	_FORCE_INLINE_ ~RWLockRead() { lock.read_unlock(); }
	RWLockRead(const RWLockRead &) = delete;
	RWLockRead &operator=(const RWLockRead &) = delete;
};

// Holds the exclusive lock for a scope.
class RWLockWrite {
	const RWLock &lock;

public:
	_FORCE_INLINE_ explicit RWLockWrite(const RWLock &p_lock) :
			lock(p_lock) { lock.write_lock(); }
	_FORCE_INLINE_ ~RWLockWrite() { lock.write_unlock(); }
	RWLockWrite(const RWLockWrite &) = delete;
	RWLockWrite &operator=(const RWLockWrite &) = delete;
};
