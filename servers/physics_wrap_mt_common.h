#pragma once

// The part that the 2D and 3D threaded physics wrappers share: the command
// queue to the thread that runs the wrapped engine, the forwarding modes and
// the lifecycle (pump task, sync window, step, finish).
//
// The sync window is exclusive: the command that opens it stops the pump
// task's flush right after itself, so nothing queued later runs on the pump
// task while the main thread uses the engine directly.

#include "core/object/callable_method_pointer.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "core/templates/command_queue_mt.h"

#include <atomic>
#include <utility>

template <typename S>
class PhysicsWrapMTCore {
public:
	S *wrapped_server = nullptr;
	CommandQueueMT command_queue;
	// The thread that runs the engine; 0 (no thread) until `init`. Read by
	// every forwarded call on any thread while the pump task may write it:
	// relaxed atomic accesses are enough, since only the pump task's own
	// thread can ever find its own id there.
	std::atomic<Thread::ID> server_thread = Thread::UNASSIGNED_ID;
	WorkerThreadPool::TaskID pump_task_id = WorkerThreadPool::INVALID_TASK_ID;
	// Written and read on the pump task only.
	bool exit_requested = false;
	bool separate_thread = false;
	std::atomic<bool> sync_in_progress = false;

	PhysicsWrapMTCore(S *p_wrapped, bool p_separate_thread) :
			wrapped_server(p_wrapped), separate_thread(p_separate_thread) {}

	_FORCE_INLINE_ bool on_server_thread() const {
		return Thread::get_caller_id() == server_thread.load(std::memory_order_relaxed);
	}

	// The direct path of returning and synchronised calls: the server thread,
	// or the main thread while the sync window is open.
	_FORCE_INLINE_ bool may_call_directly() const {
		const Thread::ID caller = Thread::get_caller_id();
		return caller == server_thread.load(std::memory_order_relaxed) || (caller == Thread::MAIN_ID && sync_in_progress.load(std::memory_order_acquire));
	}

	template <typename M, typename... A>
	_FORCE_INLINE_ void queued(M p_method, A &&...p_args) {
		if (on_server_thread()) {
			command_queue.flush_when_pending();
			(wrapped_server->*p_method)(std::forward<A>(p_args)...);
		} else {
			command_queue.push(wrapped_server, p_method, std::forward<A>(p_args)...);
		}
	}

	template <typename R, typename M, typename... A>
	_FORCE_INLINE_ R returning(M p_method, A &&...p_args) {
		if (may_call_directly()) {
			command_queue.flush_when_pending();
			return (wrapped_server->*p_method)(std::forward<A>(p_args)...);
		}
		R ret{};
		command_queue.push_with_result(wrapped_server, p_method, &ret, std::forward<A>(p_args)...);
		return ret;
	}

	template <typename M, typename... A>
	_FORCE_INLINE_ void synchronised(M p_method, A &&...p_args) {
		if (may_call_directly()) {
			command_queue.flush_when_pending();
			(wrapped_server->*p_method)(std::forward<A>(p_args)...);
		} else {
			command_queue.push_and_wait(wrapped_server, p_method, std::forward<A>(p_args)...);
		}
	}

	template <typename R, typename M, typename... A>
	_FORCE_INLINE_ R direct(M p_method, A &&...p_args) {
		return (wrapped_server->*p_method)(std::forward<A>(p_args)...);
	}

	// Commands run on the server thread.
	void _adopt_server_thread(WorkerThreadPool::TaskID p_task_id) {
		server_thread.store(Thread::get_caller_id(), std::memory_order_relaxed);
		pump_task_id = p_task_id;
	}
	void _request_exit() { exit_requested = true; }
	void _enter_sync() {
		sync_in_progress.store(true, std::memory_order_release);
		command_queue.stop_flush_after_current();
	}

	// The pump task's body.
	void pump_loop() {
		WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
		while (!exit_requested) {
			pool->yield();
			if (!sync_in_progress.load(std::memory_order_acquire)) {
				command_queue.flush();
			}
		}
	}

	// p_pump is a callable on the wrapper that runs `pump_loop`.
	void init(const Callable &p_pump, const String &p_description) {
		if (!separate_thread) {
			server_thread.store(Thread::MAIN_ID, std::memory_order_relaxed);
			wrapped_server->init();
			return;
		}
		const WorkerThreadPool::TaskID task = WorkerThreadPool::get_singleton()->add_task(p_pump, true, p_description, true);
		command_queue.set_pump_task(task);
		command_queue.push(this, &PhysicsWrapMTCore::_adopt_server_thread, task);
		command_queue.push_and_wait(wrapped_server, &S::init);
	}

	template <typename F>
	void step(F p_step) {
		if (separate_thread) {
			command_queue.push(wrapped_server, &S::step, p_step);
		} else {
			wrapped_server->step(p_step);
		}
	}

	void sync() {
		if (separate_thread) {
			command_queue.push_and_wait(this, &PhysicsWrapMTCore::_enter_sync);
		} else {
			command_queue.flush();
		}
		wrapped_server->sync();
	}

	void end_sync() {
		wrapped_server->end_sync();
		if (separate_thread) {
			sync_in_progress.store(false, std::memory_order_release);
		}
	}

	void finish() {
		if (!separate_thread) {
			wrapped_server->finish();
			return;
		}
		command_queue.push(wrapped_server, &S::finish);
		command_queue.push(this, &PhysicsWrapMTCore::_request_exit);
		if (pump_task_id != WorkerThreadPool::INVALID_TASK_ID) {
			WorkerThreadPool::get_singleton()->wait_for_task_completion(pump_task_id);
			pump_task_id = WorkerThreadPool::INVALID_TASK_ID;
			command_queue.set_pump_task(WorkerThreadPool::INVALID_TASK_ID);
		}
		server_thread.store(Thread::MAIN_ID, std::memory_order_relaxed);
	}

	// A wrapper destroyed while its pump task still runs stops the task first,
	// so that the task never runs on a freed wrapper.
	void stop_pump_if_running() {
		if (separate_thread && pump_task_id != WorkerThreadPool::INVALID_TASK_ID) {
			sync_in_progress.store(false, std::memory_order_release);
			command_queue.push(this, &PhysicsWrapMTCore::_request_exit);
			WorkerThreadPool::get_singleton()->wait_for_task_completion(pump_task_id);
			pump_task_id = WorkerThreadPool::INVALID_TASK_ID;
			command_queue.set_pump_task(WorkerThreadPool::INVALID_TASK_ID);
			server_thread.store(Thread::MAIN_ID, std::memory_order_relaxed);
		}
	}
};
