#include "core/templates/command_queue_mt.h"

#include "core/error/error_macros.h"
#include "core/object/worker_thread_pool.h"

#include <cstring>

thread_local bool CommandQueueMT::flushing = false;

namespace {

constexpr uint64_t command_size_word(uint64_t p_size) {
	return (p_size + CommandQueueMT::RECORD_ALIGN - 1) & ~uint64_t(CommandQueueMT::RECORD_ALIGN - 1);
}

_FORCE_INLINE_ uint64_t read_size_word(const uint8_t *p_data, uint64_t p_offset) {
	uint64_t size_word;
	memcpy(&size_word, p_data + p_offset, sizeof(uint64_t));
	return size_word;
}

} // namespace

void CommandQueueMT::_grow(uint64_t p_needed) {
	const uint64_t capacity = command_buffer.capacity;
	uint64_t new_capacity = MAX(MAX(p_needed, capacity + ((capacity + 1) >> 1)), uint64_t(2));
	new_capacity = MIN(new_capacity, uint64_t(UINT32_MAX));
	uint8_t *new_data = (uint8_t *)Memory::alloc_static(new_capacity);
	CRASH_COND_MSG(!new_data, "Out of memory");

	// Records already taken out are dead bytes: copied as they are. Waiting
	// records are relocated one by one.
	const uint64_t first_waiting = _first_waiting_record();
	if (first_waiting > 0) {
		memcpy(new_data, command_buffer.data, first_waiting);
	}
	uint64_t offset = first_waiting;
	while (offset < command_buffer.count) {
		const uint64_t size_word = read_size_word(command_buffer.data, offset);
		memcpy(new_data + offset, &size_word, sizeof(uint64_t));
		offset += sizeof(uint64_t);
		CommandBase *stored = reinterpret_cast<CommandBase *>(command_buffer.data + offset);
		if (stored->relocate_bitwise) {
			memcpy(new_data + offset, stored, size_word);
		} else {
			stored->move_to(new_data + offset);
			stored->~CommandBase();
		}
		offset += size_word;
	}
	if (command_buffer.data != nullptr) {
		Memory::free_static(command_buffer.data);
	}
	command_buffer.data = new_data;
	command_buffer.capacity = uint32_t(new_capacity);
}

void *CommandQueueMT::_allocate_record(uint32_t p_size) {
	const uint64_t size_word = command_size_word(p_size);
	const uint32_t old_count = command_buffer.count;
	const uint64_t new_count = uint64_t(old_count) + sizeof(uint64_t) + size_word;
	// Past the 32-bit count the program stops, as an index error would.
	CRASH_BAD_INDEX(new_count, uint64_t(UINT32_MAX) + 1);
	if (new_count > command_buffer.capacity) {
		_grow(new_count);
	}
	command_buffer.count = uint32_t(new_count);
	uint8_t *record = command_buffer.data + old_count;
	memcpy(record, &size_word, sizeof(uint64_t));
	return record + sizeof(uint64_t);
}

void CommandQueueMT::_finish_push() {
	pending.store(true, std::memory_order_release);
	if (pump_task_id != -1) {
		// Lock order: this queue's mutex, then the pool's.
		WorkerThreadPool::get_singleton()->notify_yield_over(pump_task_id);
	}
}

void CommandQueueMT::_wait_for_sync(const MutexLock<BinaryMutex> &p_lock) {
	const uint32_t goal = sync_tail + 1;
	sync_tail = goal;
	sync_awaiters++;
	while (sync_head < goal) {
		sync_condition.wait(p_lock);
	}
	sync_awaiters--;
	if (sync_awaiters == 0 && sync_head == sync_tail) {
		sync_head = 0;
		sync_tail = 0;
	}
}

void CommandQueueMT::flush() {
	if (flushing) {
		return;
	}
	flushing = true;
	MutexLock lock(mutex);

	if (flush_read_offset != 0) {
		// Another thread flushes this queue right now; its flush runs our
		// no-op too, since it runs what is pushed meanwhile.
		lock.temp_unlock();
		wait_until_drained();
		flushing = false;
		return;
	}

	bool stopped = false;
	bool notify_at_end = false;
	uint64_t offset = resume_offset;
	if (command_buffer.count > offset) {
		alignas(16) uint8_t local[MAX_COMMAND_BYTES];
		while (true) {
			CRASH_BAD_INDEX(offset + sizeof(uint64_t) - 1, uint64_t(command_buffer.count));
			const uint64_t size_word = read_size_word(command_buffer.data, offset);
			offset += sizeof(uint64_t);
			CRASH_BAD_INDEX(offset + size_word - 1, uint64_t(command_buffer.count));

			// Take the command out of the buffer: pushes made while it runs may
			// reallocate the buffer.
			CommandBase *stored = reinterpret_cast<CommandBase *>(command_buffer.data + offset);
			if (stored->relocate_bitwise) {
				memcpy(local, stored, size_word);
			} else {
				stored->move_to(local);
				stored->~CommandBase();
			}
			CommandBase *cmd = reinterpret_cast<CommandBase *>(local);
			offset += size_word;
			flush_read_offset = offset;

			lock.temp_unlock();
			cmd->call();
			lock.temp_relock();

			stopped = stop_requested;
			if (cmd->sync) {
				sync_head++;
				if (stopped) {
					// The waiter is woken once this flush has ended, so that it
					// never finds the stopped flush still running.
					notify_at_end = true;
				} else {
					lock.temp_unlock();
					sync_condition.notify_all();
					lock.temp_relock();
				}
			}
			cmd->~CommandBase();

			// Commands pushed meanwhile belong to this flush.
			if (offset >= command_buffer.count) {
				stopped = false;
				break;
			}
			if (stopped) {
				break;
			}
		}
		stop_requested = false;
	}

	if (stopped) {
		// The rest stays queued for the next flush; `pending` stays set.
		resume_offset = offset;
	} else {
		command_buffer.count = 0;
		resume_offset = 0;
		pending.store(false, std::memory_order_release);
	}
	flush_read_offset = 0;
	if (sync_awaiters == 0 && sync_head == sync_tail) {
		sync_head = 0;
		sync_tail = 0;
	}
	flushing = false;
	if (notify_at_end) {
		lock.temp_unlock();
		sync_condition.notify_all();
	}
}

void CommandQueueMT::set_pump_task(int64_t p_task_id) {
	MutexLock lock(mutex);
	pump_task_id = p_task_id;
}

void CommandQueueMT::stop_flush_after_current() {
	MutexLock lock(mutex);
	if (flush_read_offset != 0) {
		stop_requested = true;
	}
}

void CommandQueueMT::_destroy_pending() {
	uint64_t offset = _first_waiting_record();
	while (offset < command_buffer.count) {
		const uint64_t size_word = read_size_word(command_buffer.data, offset);
		offset += sizeof(uint64_t);
		reinterpret_cast<CommandBase *>(command_buffer.data + offset)->~CommandBase();
		offset += size_word;
	}
	command_buffer.count = 0;
	resume_offset = 0;
}

CommandQueueMT::CommandQueueMT() {
	_grow(INITIAL_BUFFER_BYTES);
}

CommandQueueMT::~CommandQueueMT() {
	// Commands that never ran are dropped, but what their argument copies
	// hold is released.
	{
		MutexLock lock(mutex);
		_destroy_pending();
	}
	Memory::free_static(command_buffer.data);
}
