#include "core/templates/command_queue_mt.h"

#include "core/error/error_macros.h"
#include "core/object/worker_thread_pool.h"

#include <cstring>

thread_local bool CommandQueueMT::flushing = false;

namespace {

constexpr uint64_t command_size_word(uint64_t p_size) {
	return (p_size + CommandQueueMT::RECORD_ALIGN - 1) & ~uint64_t(CommandQueueMT::RECORD_ALIGN - 1);
}

} // namespace

void *CommandQueueMT::_allocate_record(uint32_t p_size) {
	const uint64_t size_word = command_size_word(p_size);
	const uint32_t old_count = command_buffer.size();
	const uint64_t new_count = uint64_t(old_count) + sizeof(uint64_t) + size_word;
	if (new_count > UINT32_MAX) [[unlikely]] {
		// Past the 32-bit count: the vector's own fatal index error.
		(void)command_buffer[command_buffer.size()];
	}
	command_buffer.reserve(uint32_t(new_count));
	command_buffer.resize(uint32_t(new_count));
	uint8_t *record = command_buffer.ptr() + old_count;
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
	if (command_buffer.size() > resume_offset) {
		alignas(16) uint8_t local[MAX_COMMAND_BYTES];
		flush_read_offset = resume_offset;
		while (true) {
			uint64_t size_word;
			CRASH_BAD_INDEX(flush_read_offset + sizeof(uint64_t) - 1, uint64_t(command_buffer.size()));
			memcpy(&size_word, command_buffer.ptr() + flush_read_offset, sizeof(uint64_t));
			flush_read_offset += sizeof(uint64_t);
			CRASH_BAD_INDEX(flush_read_offset + size_word - 1, uint64_t(command_buffer.size()));

			// Relocate the command out of the buffer: pushes made while it runs
			// may reallocate the buffer.
			CommandBase *stored = reinterpret_cast<CommandBase *>(command_buffer.ptr() + flush_read_offset);
			if (stored->relocate_bitwise) {
				memcpy(local, stored, size_word);
			} else {
				stored->move_to(local);
				stored->~CommandBase();
			}
			CommandBase *cmd = reinterpret_cast<CommandBase *>(local);

			lock.temp_unlock();
			cmd->call();
			lock.temp_relock();

			if (cmd->sync) {
				sync_head++;
				lock.temp_unlock();
				sync_condition.notify_all();
				lock.temp_relock();
			}
			cmd->~CommandBase();

			flush_read_offset += size_word;
			if (flush_read_offset >= command_buffer.size()) {
				break;
			}
			if (stop_requested) {
				stopped = true;
				break;
			}
		}
		stop_requested = false;
	}

	if (stopped) {
		// The rest stays queued for the next flush; `pending` stays set.
		resume_offset = flush_read_offset;
	} else {
		command_buffer.resize(0);
		resume_offset = 0;
		pending.store(false, std::memory_order_release);
	}
	flush_read_offset = 0;
	if (sync_awaiters == 0 && sync_head == sync_tail) {
		sync_head = 0;
		sync_tail = 0;
	}
	flushing = false;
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
	uint64_t offset = resume_offset;
	while (offset < command_buffer.size()) {
		uint64_t size_word;
		memcpy(&size_word, command_buffer.ptr() + offset, sizeof(uint64_t));
		offset += sizeof(uint64_t);
		reinterpret_cast<CommandBase *>(command_buffer.ptr() + offset)->~CommandBase();
		offset += size_word;
	}
	command_buffer.resize(0);
	resume_offset = 0;
}

CommandQueueMT::CommandQueueMT() {
	command_buffer.reserve(INITIAL_BUFFER_BYTES);
}

CommandQueueMT::~CommandQueueMT() {
	// Commands that never ran are dropped, but their argument copies are
	// released.
	MutexLock lock(mutex);
	_destroy_pending();
}
