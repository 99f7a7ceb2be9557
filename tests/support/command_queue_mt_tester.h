#pragma once

// Read access to a CommandQueueMT's counters and buffer, for tests; each
// read takes the queue's mutex, as the queue's own accesses do.

#include "core/templates/command_queue_mt.h"

struct CommandQueueMTTester {
	static uint32_t sync_head(CommandQueueMT &p_queue) {
		MutexLock lock(p_queue.mutex);
		return p_queue.sync_head;
	}
	static uint32_t sync_tail(CommandQueueMT &p_queue) {
		MutexLock lock(p_queue.mutex);
		return p_queue.sync_tail;
	}
	static uint32_t sync_awaiters(CommandQueueMT &p_queue) {
		MutexLock lock(p_queue.mutex);
		return p_queue.sync_awaiters;
	}
	static uint32_t buffer_size(CommandQueueMT &p_queue) {
		MutexLock lock(p_queue.mutex);
		return p_queue.command_buffer.count;
	}
	static uint32_t buffer_capacity(CommandQueueMT &p_queue) {
		MutexLock lock(p_queue.mutex);
		return p_queue.command_buffer.capacity;
	}
	static bool pending(CommandQueueMT &p_queue) { return p_queue.pending.load(); }
};
