#pragma once

// A small spin lock for very short critical sections.

#include "core/typedefs.h"

#include <atomic>

class SpinLock {
	mutable std::atomic_flag locked = ATOMIC_FLAG_INIT;

public:
	_FORCE_INLINE_ void lock() const {
		while (locked.test_and_set(std::memory_order_acquire)) {
			while (locked.test(std::memory_order_relaxed)) {
#if defined(__x86_64__) || defined(__i386__)
				__builtin_ia32_pause();
#elif defined(__aarch64__)
				asm volatile("yield");
#endif
			}
		}
	}
	_FORCE_INLINE_ void unlock() const { locked.clear(std::memory_order_release); }
};
