#pragma once

// Atomic counters and flags used across threads.

#include "core/typedefs.h"

#include <atomic>

template <typename T>
class SafeNumeric {
	std::atomic<T> value;

	static_assert(std::atomic<T>::is_always_lock_free);

public:
	_FORCE_INLINE_ void set(T p_value) { value.store(p_value, std::memory_order_release); }
	_FORCE_INLINE_ T get() const { return value.load(std::memory_order_acquire); }
	_FORCE_INLINE_ T increment() { return value.fetch_add(1, std::memory_order_acq_rel) + 1; }
	_FORCE_INLINE_ T postincrement() { return value.fetch_add(1, std::memory_order_acq_rel); }
	_FORCE_INLINE_ T decrement() { return value.fetch_sub(1, std::memory_order_acq_rel) - 1; }
	_FORCE_INLINE_ T postdecrement() { return value.fetch_sub(1, std::memory_order_acq_rel); }
	_FORCE_INLINE_ T add(T p_value) { return value.fetch_add(p_value, std::memory_order_acq_rel) + p_value; }
	_FORCE_INLINE_ T postadd(T p_value) { return value.fetch_add(p_value, std::memory_order_acq_rel); }
	_FORCE_INLINE_ T sub(T p_value) { return value.fetch_sub(p_value, std::memory_order_acq_rel) - p_value; }
	_FORCE_INLINE_ T postsub(T p_value) { return value.fetch_sub(p_value, std::memory_order_acq_rel); }
	_FORCE_INLINE_ T exchange_if_greater(T p_value) {
		while (true) {
			T tmp = value.load(std::memory_order_acquire);
			if (tmp >= p_value) {
				return tmp;
			}
			if (value.compare_exchange_weak(tmp, p_value, std::memory_order_acq_rel)) {
				return p_value;
			}
		}
	}
	// Increments unless the value is 0; returns the new value, or 0 when it was 0.
	_FORCE_INLINE_ T conditional_increment() {
		while (true) {
			T c = value.load(std::memory_order_acquire);
			if (c == 0) {
				return 0;
			}
			if (value.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel)) {
				return c + 1;
			}
		}
	}

	_FORCE_INLINE_ explicit SafeNumeric(T p_value = static_cast<T>(0)) { set(p_value); }
};

class SafeFlag {
	std::atomic_bool flag;

public:
	_FORCE_INLINE_ bool is_set() const { return flag.load(std::memory_order_acquire); }
	_FORCE_INLINE_ void set() { flag.store(true, std::memory_order_release); }
	_FORCE_INLINE_ void clear() { flag.store(false, std::memory_order_release); }
	_FORCE_INLINE_ void set_to(bool p_value) { flag.store(p_value, std::memory_order_release); }
	_FORCE_INLINE_ explicit SafeFlag(bool p_value = false) { set_to(p_value); }
};

class SafeRefCount {
	SafeNumeric<uint32_t> count;

public:
	_FORCE_INLINE_ bool ref() { return count.conditional_increment() != 0; } // True on success.
	_FORCE_INLINE_ uint32_t refval() { return count.conditional_increment(); } // New value, 0 on failure.
	_FORCE_INLINE_ bool unref() { return count.decrement() == 0; } // True when it reached 0.
	_FORCE_INLINE_ uint32_t unrefval() { return count.decrement(); }
	_FORCE_INLINE_ uint32_t get() const { return count.get(); }
	_FORCE_INLINE_ void init(uint32_t p_value = 1) { count.set(p_value); }
};
