#pragma once

// Fixed-capacity first-in first-out queue. The capacity is a power of two and
// one slot always stays free, so equal read and write positions mean empty and
// at most capacity - 1 elements wait. One producer thread and one consumer
// thread may use it without a lock: each side moves its elements before it
// publishes its new position (release) and reads the other side's position
// with acquire ordering. Resizing and clearing need both sides to be idle.

#include "core/os/memory.h"

#include <atomic>

template <typename T>
class RingBuffer {
	T *data = nullptr;
	int size_mask = 0; // Capacity - 1.
	std::atomic<int> read_pos{ 0 };
	std::atomic<int> write_pos{ 0 };

	_FORCE_INLINE_ int _data_left(int p_read, int p_write) const { return (p_write - p_read) & size_mask; }

	// Copies p_count elements starting at slot p_pos (wrapping) into p_dst.
	void _copy_out(int p_pos, T *p_dst, int p_count) const {
		while (p_count > 0) {
			const int chunk = MIN(p_count, size_mask + 1 - p_pos);
			for (int i = 0; i < chunk; i++) {
				p_dst[i] = data[p_pos + i];
			}
			p_dst += chunk;
			p_count -= chunk;
			p_pos = (p_pos + chunk) & size_mask;
		}
	}

public:
	// Capacity.
	_FORCE_INLINE_ int size() const { return size_mask + 1; }

	int data_left() const { return _data_left(read_pos.load(std::memory_order_acquire), write_pos.load(std::memory_order_acquire)); }
	int space_left() const { return size_mask - data_left(); }

	// Stores up to p_size elements; returns how many were stored.
	int write(const T *p_buf, int p_size) {
		const int pos = write_pos.load(std::memory_order_relaxed);
		const int space = size_mask - _data_left(read_pos.load(std::memory_order_acquire), pos);
		const int count = MAX(0, MIN(p_size, space));
		int w = pos;
		int left = count;
		int src = 0;
		while (left > 0) {
			const int chunk = MIN(left, size_mask + 1 - w);
			for (int i = 0; i < chunk; i++) {
				data[w + i] = p_buf[src + i];
			}
			src += chunk;
			left -= chunk;
			w = (w + chunk) & size_mask;
		}
		write_pos.store(w, std::memory_order_release);
		return count;
	}

	// Takes up to p_size elements in order; returns how many were taken.
	int read(T *p_buf, int p_size) {
		const int pos = read_pos.load(std::memory_order_relaxed);
		const int left = _data_left(pos, write_pos.load(std::memory_order_acquire));
		const int count = MAX(0, MIN(p_size, left));
		_copy_out(pos, p_buf, count);
		read_pos.store((pos + count) & size_mask, std::memory_order_release);
		return count;
	}

	// Copies up to p_size elements from p_offset past the read position, without taking them.
	int copy(T *p_buf, int p_offset, int p_size) const {
		const int pos = read_pos.load(std::memory_order_relaxed);
		const int left = _data_left(pos, write_pos.load(std::memory_order_acquire));
		if (p_offset < 0 || p_offset >= left) {
			return 0;
		}
		const int count = MAX(0, MIN(p_size, left - p_offset));
		_copy_out((pos + p_offset) & size_mask, p_buf, count);
		return count;
	}

	// Drops up to p_n waiting elements; returns how many were dropped.
	int advance_read(int p_n) {
		const int pos = read_pos.load(std::memory_order_relaxed);
		const int left = _data_left(pos, write_pos.load(std::memory_order_acquire));
		const int count = MAX(0, MIN(p_n, left));
		read_pos.store((pos + count) & size_mask, std::memory_order_release);
		return count;
	}

	void clear() {
		read_pos.store(0, std::memory_order_release);
		write_pos.store(0, std::memory_order_release);
	}

	// Sets the capacity to 2^p_power. Growing keeps the waiting elements in
	// order (a wrapped front part moves behind the old end) and clears the new
	// slots; shrinking keeps the first slots and masks both positions.
	void resize(int p_power) {
		const int old_size = data ? size_mask + 1 : 0;
		const int new_size = 1 << p_power;
		T *new_data = memnew_arr(T, (size_t)new_size);
		ERR_FAIL_NULL(new_data);
		const int keep = MIN(old_size, new_size);
		for (int i = 0; i < keep; i++) {
			new_data[i] = data[i];
		}
		for (int i = keep; i < new_size; i++) {
			new_data[i] = T();
		}
		int r = read_pos.load(std::memory_order_relaxed);
		int w = write_pos.load(std::memory_order_relaxed);
		if (new_size > old_size && w < r) {
			for (int i = 0; i < w; i++) {
				new_data[old_size + i] = data[i];
				new_data[i] = T();
			}
			w += old_size;
		}
		if (data) {
			memdelete_arr(data);
		}
		data = new_data;
		size_mask = new_size - 1;
		read_pos.store(r & size_mask, std::memory_order_relaxed);
		write_pos.store(w & size_mask, std::memory_order_relaxed);
	}

	RingBuffer(int p_power = 0) { resize(p_power); }
	RingBuffer(const RingBuffer &) = delete;
	RingBuffer &operator=(const RingBuffer &) = delete;
	~RingBuffer() {
		if (data) {
			memdelete_arr(data);
		}
	}
};
