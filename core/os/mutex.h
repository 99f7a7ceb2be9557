#pragma once

// The engine's mutexes: `Mutex` is recursive (its owner may lock it again),
// `BinaryMutex` is plain. `MutexLock` holds either for a scope as a unique
// lock, which its holder may release and take again before the scope ends.

#include "core/typedefs.h"

#include <mutex>

template <typename StdMutexT>
class MutexImpl {
	mutable StdMutexT mutex;

	template <typename>
	friend class MutexLock;

public:
	typedef StdMutexT StdMutexType;

	_FORCE_INLINE_ void lock() const { mutex.lock(); }
	_FORCE_INLINE_ void unlock() const { mutex.unlock(); }
	_FORCE_INLINE_ bool try_lock() const { return mutex.try_lock(); }
};

using Mutex = MutexImpl<std::recursive_mutex>;
using BinaryMutex = MutexImpl<std::mutex>;

template <typename MutexT>
class MutexLock {
	friend class ConditionVariable;

	// Mutable so that a const lock can still be handed to a wait, which
	// releases and retakes it. Unlocking a lock that is not held, or locking
	// one that is, is an error of the standard library.
	mutable std::unique_lock<typename MutexT::StdMutexType> lock;

public:
	_FORCE_INLINE_ explicit MutexLock(const MutexT &p_mutex) :
			lock(p_mutex.mutex) {}

	// Releases the mutex before the scope ends; `temp_relock` takes it again.
	_FORCE_INLINE_ void temp_unlock() const { lock.unlock(); }
	_FORCE_INLINE_ void temp_relock() const { lock.lock(); }

	MutexLock(const MutexLock &) = delete;
	MutexLock &operator=(const MutexLock &) = delete;
};

template <typename MutexT>
MutexLock(const MutexT &) -> MutexLock<MutexT>;
