#pragma once

// A queue of calls for a server's own thread. Any thread records a call (target
// object, member function, copies of the arguments) as a command object in one
// contiguous byte buffer; the server thread later runs the commands in push
// order. A caller may return at once or wait until its command has run.
//
// Record layout: an unsigned 64-bit size word (the command object's size
// rounded up to 8) followed by the command object built in place. Records
// follow each other without gaps.

#include "core/os/condition_variable.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/typedefs.h"

#include <atomic>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

class CommandQueueMT {
public:
	static constexpr uint32_t INITIAL_BUFFER_BYTES = 65536;
	// The largest command object a flush can run.
	static constexpr uint32_t MAX_COMMAND_BYTES = 1024;
	// Records begin at multiples of this from the start of the buffer.
	static constexpr uint32_t RECORD_ALIGN = 8;

	struct CommandBase {
		// The command releases a waiting caller when it has run.
		bool sync = false;
		// Every stored value may be relocated with a byte copy; otherwise the
		// flush moves the command out of the buffer through `move_to`.
		bool relocate_bitwise = true;

		virtual void call() = 0;
		virtual ~CommandBase() = default;
		// Move-constructs this command at p_dst (storage of at least this
		// object's size, aligned to 8); this object stays to be destroyed.
		virtual void move_to(void *p_dst) = 0;
	};

	template <typename... Args>
	static constexpr bool args_relocate_bitwise = (std::is_trivially_copyable_v<Args> && ...);

	template <typename T, typename M, bool NeedsSync, typename... Args>
	struct Command final : public CommandBase {
		T *instance;
		M method;
		std::tuple<Args...> args;

		template <typename... FwdArgs>
		Command(T *p_instance, M p_method, FwdArgs &&...p_args) :
				instance(p_instance), method(p_method), args(std::forward<FwdArgs>(p_args)...) {
			sync = NeedsSync;
			relocate_bitwise = args_relocate_bitwise<Args...>;
		}

		Command(Command &&) = default;

		virtual void call() override {
			call_with(std::index_sequence_for<Args...>{});
		}

		template <size_t... I>
		void call_with(std::index_sequence<I...>) {
			(instance->*method)(std::move(std::get<I>(args))...);
		}

		virtual void move_to(void *p_dst) override {
			memnew_placement(p_dst, Command(std::move(*this)));
		}
	};

	template <typename T, typename M, typename R, typename... Args>
	struct CommandRet final : public CommandBase {
		T *instance;
		M method;
		R *ret;
		std::tuple<Args...> args;

		template <typename... FwdArgs>
		CommandRet(T *p_instance, M p_method, R *p_ret, FwdArgs &&...p_args) :
				instance(p_instance), method(p_method), ret(p_ret), args(std::forward<FwdArgs>(p_args)...) {
			sync = true;
			relocate_bitwise = args_relocate_bitwise<Args...>;
		}

		CommandRet(CommandRet &&) = default;

		virtual void call() override {
			call_with(std::index_sequence_for<Args...>{});
		}

		template <size_t... I>
		void call_with(std::index_sequence<I...>) {
			*ret = (instance->*method)(std::move(std::get<I>(args))...);
		}

		virtual void move_to(void *p_dst) override {
			memnew_placement(p_dst, CommandRet(std::move(*this)));
		}
	};

	// True while the calling thread runs a flush of any queue; a flush
	// requested on a thread that is already flushing returns at once.
	static thread_local bool flushing;

private:
	BinaryMutex mutex;
	// The records, back to back: owned bytes with a 32-bit count and a 32-bit
	// capacity. Growing it relocates the waiting records the way a flush
	// does (bytes for bitwise-relocatable ones, a move otherwise); it never
	// shrinks.
	struct Buffer {
		uint8_t *data = nullptr;
		uint32_t count = 0;
		uint32_t capacity = 0;
	} command_buffer;
	ConditionVariable sync_condition;
	uint32_t sync_head = 0;
	uint32_t sync_tail = 0;
	uint32_t sync_awaiters = 0;
	int64_t pump_task_id = -1;
	// While a flush runs: the offset of the record after the one running.
	// 0 when no flush runs.
	uint64_t flush_read_offset = 0;
	// Where the next flush begins: records before it have run already (a
	// flush stopped early by `stop_flush_after_current`). 0 when no flush
	// was cut short.
	uint64_t resume_offset = 0;
	// Set by a running command: the flush returns after that command.
	bool stop_requested = false;
	std::atomic<bool> pending = false;

	template <typename C>
	static constexpr void _check_command_type() {
		static_assert(sizeof(C) <= MAX_COMMAND_BYTES, "Command object is larger than MAX_COMMAND_BYTES.");
		static_assert(alignof(C) <= RECORD_ALIGN, "Command object needs a stricter alignment than the record's.");
	}

	// With the mutex held: appends a record for p_size bytes and returns where
	// the command object goes.
	void *_allocate_record(uint32_t p_size);
	// With the mutex held: marks the queue pending and wakes the pump task.
	void _finish_push();
	// With the mutex held: waits until the sync-flagged command just pushed has run.
	void _wait_for_sync(const MutexLock<BinaryMutex> &p_lock);
	void _destroy_pending();
	// Offset of the first record that has not been taken out to run.
	uint64_t _first_waiting_record() const { return flush_read_offset != 0 ? flush_read_offset : resume_offset; }
	void _grow(uint64_t p_needed);

	template <typename C, typename... CtorArgs>
	_FORCE_INLINE_ void _push_command(bool p_wait, CtorArgs &&...p_ctor_args) {
		_check_command_type<C>();
		MutexLock lock(mutex);
		void *dst = _allocate_record(sizeof(C));
		memnew_placement(dst, C(std::forward<CtorArgs>(p_ctor_args)...));
		_finish_push();
		if (p_wait) {
			_wait_for_sync(lock);
		}
	}

	void _no_op() {}

	// Tests read the counters and the buffer through this.
	friend struct CommandQueueMTTester;

public:
	// Records a plain command and returns at once.
	template <typename T, typename M, typename... Args>
	void push(T *p_instance, M p_method, Args &&...p_args) {
		using C = Command<T, M, false, std::decay_t<Args>...>;
		_push_command<C>(false, p_instance, p_method, std::forward<Args>(p_args)...);
	}

	// Records a sync-flagged command and returns after it has run. Never call
	// it on the thread that flushes this queue.
	template <typename T, typename M, typename... Args>
	void push_and_wait(T *p_instance, M p_method, Args &&...p_args) {
		using C = Command<T, M, true, std::decay_t<Args>...>;
		_push_command<C>(true, p_instance, p_method, std::forward<Args>(p_args)...);
	}

	// Records a returning command and returns after it has run, with the result
	// assigned to *p_ret. Never call it on the thread that flushes this queue.
	template <typename T, typename M, typename R, typename... Args>
	void push_with_result(T *p_instance, M p_method, R *r_ret, Args &&...p_args) {
		using C = CommandRet<T, M, R, std::decay_t<Args>...>;
		_push_command<C>(true, p_instance, p_method, r_ret, std::forward<Args>(p_args)...);
	}

	// Runs every recorded command, including those pushed while it runs.
	void flush();

	_FORCE_INLINE_ void flush_when_pending() {
		if (pending.load(std::memory_order_acquire)) {
			flush();
		}
	}

	// Returns once every command pushed before this call has run.
	void wait_until_drained() {
		push_and_wait(this, &CommandQueueMT::_no_op);
	}

	// The worker-pool task to wake after each push; -1 for none.
	void set_pump_task(int64_t p_task_id);

	// Called by a command while it runs: the flush running it returns right
	// after it, leaving the later commands queued (and `pending` set) for the
	// next flush.
	void stop_flush_after_current();

	CommandQueueMT();
	~CommandQueueMT();

	CommandQueueMT(const CommandQueueMT &) = delete;
	CommandQueueMT &operator=(const CommandQueueMT &) = delete;
};
