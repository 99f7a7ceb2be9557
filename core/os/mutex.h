#pragma once

// The engine's mutexes: `Mutex` is recursive (its owner may lock it again),
// `BinaryMutex` is plain. `MutexLock` holds either for a scope.

#include "core/typedefs.h"

#include <mutex>

template <typename StdMutexT>
class MutexImpl {
	mutable StdMutexT mutex;

	template <typename>
	friend class MutexLock;

public:
	_FORCE_INLINE_ void lock() const { mutex.lock(); }
	_FORCE_INLINE_ void unlock() const { mutex.unlock(); }
	_FORCE_INLINE_ bool try_lock() const { return mutex.try_lock(); }
};

using Mutex = MutexImpl<std::recursive_mutex>;
using BinaryMutex = MutexImpl<std::mutex>;

template <typename MutexT>
class MutexLock {
	const MutexT &mutex;

public:
	_FORCE_INLINE_ explicit MutexLock(const MutexT &p_mutex) :
			mutex(p_mutex) { mutex.lock(); }
	_FORCE_INLINE_ ~MutexLock() { mutex.unlock(); }
	MutexLock(const MutexLock &) = delete;
	MutexLock &operator=(const MutexLock &) = delete;
};

template <typename MutexT>
MutexLock(const MutexT &) -> MutexLock<MutexT>;
