#include "core/object/worker_thread_pool.h"

#include "core/object/class_db_binding.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

WorkerThreadPool *WorkerThreadPool::singleton = nullptr;

// In a record's awaited field: the thread waits for its yield to end.
#define YIELD_MARKER ((Task *)(uintptr_t)1)

/*************************************************************************/
/*  Unlock-allowance zones                                               */
/*************************************************************************/

namespace {
// A lock the thread holds and lets go while it sleeps in a wait on the pool.
struct UnlockAllowanceSlot {
	const void *lock;
	void (*unlock)(const void *);
	void (*relock)(const void *);
	uint32_t count;
};

thread_local UnlockAllowanceSlot unlockable_locks[2];
} // namespace

uint32_t WorkerThreadPool::_thread_enter_unlock_allowance_zone(const void *p_lock, void (*p_unlock)(const void *), void (*p_relock)(const void *)) {
	// A lock already registered counts up in its own slot, whichever it is, so
	// that one lock never sits in both slots and is never released twice.
	for (uint32_t i = 0; i < 2; i++) {
		if (unlockable_locks[i].lock == p_lock) {
			unlockable_locks[i].count++;
			return i;
		}
	}
	for (uint32_t i = 0; i < 2; i++) {
		if (unlockable_locks[i].lock == nullptr) {
			unlockable_locks[i] = { p_lock, p_unlock, p_relock, 1 };
			return i;
		}
	}
	ERR_FAIL_V_MSG(4294967295U, "No more unlockable lock slots available. Engine bug.");
}

void WorkerThreadPool::_thread_exit_unlock_allowance_zone(uint32_t p_zone_id) {
	ERR_FAIL_INDEX(p_zone_id, 2u);
	UnlockAllowanceSlot &slot = unlockable_locks[p_zone_id];
	if (slot.count > 0 && --slot.count == 0) {
		slot = {};
	}
}

void WorkerThreadPool::_release_zone_locks() {
	for (const UnlockAllowanceSlot &slot : unlockable_locks) {
		if (slot.lock) {
			slot.unlock(slot.lock);
		}
	}
}

void WorkerThreadPool::_retake_zone_locks() {
	for (const UnlockAllowanceSlot &slot : unlockable_locks) {
		if (slot.lock) {
			slot.relock(slot.lock);
		}
	}
}

/*************************************************************************/
/*  Threads and queues                                                   */
/*************************************************************************/

void WorkerThreadPool::init(int p_thread_count, float p_low_priority_task_ratio) {
	// Held while the threads start, so that none looks itself up before its id is entered.
	MutexLock lock(task_mutex);
	ERR_FAIL_COND(threads.size() > 0);
	phase = PHASE_RUNNING;

	if (p_thread_count < 0) {
		p_thread_count = OS::get_singleton()->get_default_worker_count();
	}

	float max_low = p_low_priority_task_ratio * (float)p_thread_count;
	if (max_low > (float)(p_thread_count - 1)) {
		max_low = (float)(p_thread_count - 1);
	}
	if (!(max_low >= 1.0f)) {
		max_low = 1.0f;
	}
	max_low_priority_threads = (uint32_t)max_low;

	print_verbose(vformat("WorkerThreadPool: %d threads, %d max low-priority.", p_thread_count, max_low_priority_threads));

	// Pump tasks may add threads later: the records must never move, so the
	// room for them is reserved now.
	threads.reserve(MAX((uint32_t)5, (uint32_t)p_thread_count));
	threads.resize(p_thread_count);
	for (uint32_t i = 0; i < threads.size(); i++) {
		_start_thread(i);
	}
}

void WorkerThreadPool::_start_thread(uint32_t p_index) {
	WorkerThreadRecord &record = threads[p_index];
	record.index = p_index;
	record.pool = this;
	const Thread::ID id = record.thread.start(&WorkerThreadPool::_worker_main, &record, Thread::Settings(Thread::PRIORITY_NORMAL));
	thread_ids.insert(id, (int)p_index);
}

int WorkerThreadPool::_find_caller_thread() const {
	const int *index = thread_ids.getptr(Thread::get_caller_id());
	return index ? *index : -1;
}

WorkerThreadPool::TaskID WorkerThreadPool::_add_task(const Callable &p_callable, void (*p_func)(void *), void *p_userdata, BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description, bool p_pump_task) {
	MutexLock lock(task_mutex);

	Task *task = task_allocator.alloc();
	const TaskID id = next_id++;
	task->id = id;
	task->callable = p_callable;
	task->native_func = p_func;
	task->native_func_userdata = p_userdata;
	task->description = p_description;
	task->template_userdata = p_template_userdata;
	task->is_pump_task = p_pump_task;
	tasks.insert(id, task);

	if (p_pump_task) {
		pump_task_count++;
		const int thread_count = (int)threads.size();
		if (pump_task_count >= thread_count) {
			print_verbose(vformat("A greater number of dedicated threads were requested (%d) than threads available (%d). Please increase the number of available worker task threads. Recovering this session by spawning more worker task threads.", pump_task_count + 1, thread_count));
			CRASH_COND_MSG(thread_count + 1 > (int)threads.get_capacity(), "Reserve trick for worker thread pool failed. Crashing.");
			threads.resize(thread_count + 1); // Within the reserved room: nothing moves.
			_start_thread(thread_count);
		}
	}

	_queue_tasks(&task, 1, p_high_priority, lock, p_pump_task);
	return id;
}

WorkerThreadPool::GroupID WorkerThreadPool::_add_group_task(const Callable &p_callable, void (*p_func)(void *, uint32_t), void *p_userdata, BaseTemplateUserdata *p_template_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	if (p_elements < 0 && p_template_userdata) {
		memdelete(p_template_userdata); // The pool owns it, also when it refuses the group.
	}
	ERR_FAIL_COND_V(p_elements < 0, INVALID_TASK_ID);

	MutexLock lock(task_mutex);

	if (p_tasks < 0) {
		p_tasks = MAX(1, (int)threads.size());
	} else if (p_tasks == 0) {
		// With no sub-task nothing would process the elements and the wait
		// would never return.
		p_tasks = 1;
	}

	Group *group = group_allocator.alloc();
	const GroupID id = next_id++;
	group->id = id;
	group->elements = (uint32_t)p_elements;

	if (p_elements == 0) {
		// Nothing to process: complete at once.
		group->completed.set();
		group->done_semaphore.post();
		group->subtask_count = 0;
		if (p_template_userdata) {
			memdelete(p_template_userdata);
		}
		groups.insert(id, group);
		_queue_tasks(nullptr, 0, p_high_priority, lock, false);
		return id;
	}

	group->subtask_count = (uint32_t)p_tasks;

	// The sub-task pointers live on the stack unless there are very many.
	Task *stack_tasks[64];
	LocalVector<Task *> heap_tasks;
	Task **subtasks = stack_tasks;
	if (p_tasks > 64) {
		heap_tasks.resize(p_tasks);
		subtasks = heap_tasks.ptr();
	}
	for (int i = 0; i < p_tasks; i++) {
		Task *task = task_allocator.alloc();
		task->native_group_func = p_func;
		task->native_func_userdata = p_userdata;
		task->description = p_description;
		task->group = group;
		task->callable = p_callable;
		task->template_userdata = p_template_userdata;
		subtasks[i] = task;
	}

	groups.insert(id, group);
	_queue_tasks(subtasks, (uint32_t)p_tasks, p_high_priority, lock, false);
	return id;
}

void WorkerThreadPool::_queue_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, MutexLock<BinaryMutex> &p_lock, bool p_pump_task) {
	if (threads.size() == 0 && !p_pump_task) {
		// No worker: the adder runs the work before the add returns.
		p_lock.temp_unlock();
		for (uint32_t i = 0; i < p_count; i++) {
			_run_task(p_tasks[i]);
		}
		p_lock.temp_relock();
		return;
	}

	while (phase == PHASE_DETACHING_SCRIPTS) {
		control_signal.wait(p_lock);
	}

	if (phase == PHASE_EXITING) {
		// The threads are leaving and will not look at the queues again.
		for (uint32_t i = 0; i < p_count; i++) {
			_drop_unrun_task(p_tasks[i]);
		}
		return;
	}

	const int caller = _find_caller_thread();
	WorkerThreadRecord *caller_record = caller == -1 ? nullptr : &threads[caller];

	uint32_t to_process = 0;
	uint32_t to_promote = 0;
	for (uint32_t i = 0; i < p_count; i++) {
		Task *task = p_tasks[i];
		task->low_priority = !p_high_priority;
		if (p_high_priority || low_priority_threads_used < max_low_priority_threads) {
			task_queue.add_last(&task->task_elem);
			to_process++;
			if (!p_high_priority) {
				low_priority_threads_used++;
			}
		} else {
			low_priority_task_queue.add_last(&task->task_elem);
			task->in_low_priority_queue = true;
			to_promote++;
		}
	}

	_wake_threads(caller_record, to_process, to_promote);
}

void WorkerThreadPool::_wake_threads(WorkerThreadRecord *p_current, uint32_t p_to_process, uint32_t p_to_promote) {
	const uint32_t n = threads.size();
	if (n == 0) {
		return;
	}

	auto signal = [p_current](WorkerThreadRecord &r_record) {
		if (&r_record != p_current) {
			r_record.wake_signal.notify_one();
		}
		r_record.woken = true;
	};

	// Idle threads take new work; threads waiting inside a low-priority task
	// are told that a low-priority task may be promoted.
	for (uint32_t step = 0; step < n && (p_to_process || p_to_promote); step++) {
		WorkerThreadRecord &record = threads[wake_index];
		if (!record.woken) {
			if (record.current_task) {
				if (p_to_promote && record.awaited && record.current_task->low_priority) {
					signal(record);
					p_to_promote--;
				}
			} else if (p_to_process) {
				signal(record);
				p_to_process--;
			}
		}
		wake_index = (wake_index + 1) % n;
	}

	// Then threads asleep in a helping wait.
	for (uint32_t step = 0; step < n && p_to_process; step++) {
		WorkerThreadRecord &record = threads[wake_index];
		if (!record.woken && record.awaited) {
			signal(record);
			p_to_process--;
		}
		wake_index = (wake_index + 1) % n;
	}
}

bool WorkerThreadPool::_promote_low_priority_task(Task *p_task) {
	// The first waiting task, unless a given one is asked for.
	SelfList<Task> *elem = p_task ? &p_task->task_elem : low_priority_task_queue.first();
	if (!elem) {
		return false;
	}
	low_priority_task_queue.remove(elem);
	elem->self()->in_low_priority_queue = false;
	task_queue.add_last(elem);
	low_priority_threads_used++;
	return true;
}

void WorkerThreadPool::_worker_main(void *p_record) {
	WorkerThreadRecord *record = (WorkerThreadRecord *)p_record;
	WorkerThreadPool *pool = record->pool;

	Thread::set_name(vformat("WorkerThread %d", record->index));

	MutexLock lock(pool->task_mutex);
	while (true) {
		if (pool->_check_phase(record, lock)) {
			break;
		}
		record->woken = false;
		SelfList<Task> *first = pool->task_queue.first();
		if (!first) {
			record->wake_signal.wait(lock);
			continue;
		}
		pool->task_queue.remove(first);
		lock.temp_unlock();
		pool->_run_task(first->self());
		lock.temp_relock();
	}
}

void WorkerThreadPool::_run_task(Task *p_task) {
	// Every task starts with the defaults for these; nested tasks on one
	// thread get them back as they were.
	const bool node_safe = is_thread_node_access_safe();
	CallQueue *call_queue_override = MessageQueue::thread_singleton_ptr();
	set_thread_node_access_safe(false);
	MessageQueue::set_thread_singleton_override(nullptr);
	ScriptServer::thread_enter();

	WorkerThreadRecord *record = nullptr;
	Task *prev_task = nullptr;
	MutexLock lock(task_mutex);
	const int thread_index = _find_caller_thread();
	if (thread_index != -1) {
		record = &threads[thread_index];
		p_task->pool_thread_index = thread_index;
		prev_task = record->current_task;
		record->current_task = p_task;
		record->runs_pump_task = p_task->is_pump_task;
		if (p_task->pending_notify_yield_over) {
			record->yield_is_over = true;
		}
	}
	const bool low_priority = p_task->low_priority;
	lock.temp_unlock();

	if (p_task->group) {
		Group *group = p_task->group;
		bool finisher = false;
		// Claims one index at a time; the kind of work is chosen once.
		const auto claim_loop = [group, &finisher](auto p_run) {
			const uint32_t elements = group->elements;
			while (true) {
				const uint32_t index = group->next_index.postincrement();
				if (index >= elements) {
					break;
				}
				p_run(index);
				if (group->processed.increment() == elements) {
					finisher = true;
				}
			}
		};
		if (p_task->native_group_func) {
			void (*func)(void *, uint32_t) = p_task->native_group_func;
			void *userdata = p_task->native_func_userdata;
			claim_loop([func, userdata](uint32_t p_index) { func(userdata, p_index); });
		} else if (p_task->template_userdata) {
			BaseTemplateUserdata *userdata = p_task->template_userdata;
			claim_loop([userdata](uint32_t p_index) { userdata->run_indexed(p_index); });
		} else {
			claim_loop([p_task](uint32_t p_index) {
				const Variant arg = p_index;
				const Variant *args[1] = { &arg };
				Variant ret;
				Callable::CallError ce;
				p_task->callable.callp(args, 1, ret, ce);
			});
		}

		if (finisher) {
			if (p_task->template_userdata) {
				memdelete(p_task->template_userdata);
			}
			group->done_semaphore.post();
			group->completed.set();
		}

		// Read before the increment: the record may go right after it.
		const uint32_t users = group->subtask_count + 1;
		const uint32_t finished = group->finished_users.increment();

		lock.temp_relock();
		if (finished == users) {
			group_allocator.free(group);
		}
		task_allocator.free(p_task);
	} else {
		if (p_task->native_func) {
			p_task->native_func(p_task->native_func_userdata);
		} else if (p_task->template_userdata) {
			p_task->template_userdata->run();
			memdelete(p_task->template_userdata);
			p_task->template_userdata = nullptr;
		} else {
			Variant ret;
			Callable::CallError ce;
			p_task->callable.callp(nullptr, 0, ret, ce);
		}

		lock.temp_relock();
		p_task->completed = true;
		p_task->pool_thread_index = -1;
		if (p_task->waiting_user) {
			p_task->done_semaphore.post(p_task->waiting_user);
		}
		for (WorkerThreadRecord &other : threads) {
			if (other.awaited == p_task) {
				other.wake_signal.notify_one();
				other.woken = true;
			}
		}
	}

	if (record) {
		record->current_task = prev_task;
	}
	if (low_priority) {
		low_priority_threads_used--;
		// A thread going back into a wait does not loop over the queue at once.
		if (_promote_low_priority_task() && prev_task) {
			_wake_threads(record, 1, 0);
		}
	}
	lock.temp_unlock();

	set_thread_node_access_safe(node_safe);
	MessageQueue::set_thread_singleton_override(call_queue_override);
}

void WorkerThreadPool::_wait_while_helping(WorkerThreadRecord *p_record, Task *p_awaited) {
	while (true) {
		MutexLock lock(task_mutex);
		const bool was_woken = p_record->woken;
		p_record->woken = false;

		if (_check_phase(p_record, lock)) {
			return;
		}

		bool over = false;
		if (p_awaited == YIELD_MARKER) {
			over = p_record->yield_is_over;
			p_record->yield_is_over = false;
		} else {
			over = p_awaited->completed;
		}

		if (over) {
			if (was_woken) {
				// This thread was also picked for other work: pass that on.
				const uint32_t to_process = task_queue.first() ? 1 : 0;
				const uint32_t to_promote = (p_record->current_task && p_record->current_task->low_priority && low_priority_task_queue.first()) ? 1 : 0;
				if (to_process || to_promote) {
					p_record->woken = true;
					_wake_threads(p_record, to_process, to_promote);
				}
			}
			return;
		}

		if (p_record->current_task && p_record->current_task->low_priority && low_priority_task_queue.first()) {
			if (_promote_low_priority_task()) {
				_wake_threads(p_record, 1, 0);
			}
		}

		// The share may be held by low-priority tasks buried under waits on
		// the threads' stacks, which cannot end before what they wait for:
		// work that is waited for leaves the second queue at once.
		if (p_awaited != YIELD_MARKER && p_awaited->in_low_priority_queue) {
			_promote_low_priority_task(p_awaited);
			_wake_threads(p_record, 1, 0);
		}

		Task *task_to_run = nullptr;
		if (SelfList<Task> *first = task_queue.first()) {
			// A yielding or pump thread never takes a pump task: that one would
			// hold the thread for good.
			if ((p_awaited == YIELD_MARKER || p_record->runs_pump_task) && first->self()->is_pump_task) {
				_wake_threads(p_record, 1, 0);
			} else {
				task_queue.remove(first);
				task_to_run = first->self();
			}
		}

		if (!task_to_run) {
			p_record->awaited = p_awaited;
			const bool zone_locks = this == singleton;
			if (zone_locks) {
				_release_zone_locks();
			}
			p_record->wake_signal.wait(lock);
			p_record->awaited = nullptr;
			lock.temp_unlock();
			if (zone_locks) {
				_retake_zone_locks();
			}
			continue;
		}

		lock.temp_unlock();
		_run_task(task_to_run);
	}
}

/*************************************************************************/
/*  Tasks                                                                */
/*************************************************************************/

WorkerThreadPool::TaskID WorkerThreadPool::add_task(const Callable &p_action, bool p_high_priority, const String &p_description, bool p_pump_task) {
	return _add_task(p_action, nullptr, nullptr, nullptr, p_high_priority, p_description, p_pump_task);
}

WorkerThreadPool::TaskID WorkerThreadPool::add_function_task(void (*p_func)(void *), void *p_userdata, bool p_high_priority, const String &p_description) {
	return _add_task(Callable(), p_func, p_userdata, nullptr, p_high_priority, p_description, false);
}

WorkerThreadPool::TaskID WorkerThreadPool::_add_task_bind(const Callable &p_action, bool p_high_priority, const String &p_description) {
	return _add_task(p_action, nullptr, nullptr, nullptr, p_high_priority, p_description, false);
}

bool WorkerThreadPool::is_task_completed(TaskID p_task_id) const {
	MutexLock lock(task_mutex);
	Task *const *task = tasks.getptr(p_task_id);
	if (!task) {
		ERR_FAIL_V_MSG(false, "Invalid Task ID");
	}
	return (*task)->completed;
}

void WorkerThreadPool::_release_task(Task *p_task) {
	if (p_task->template_userdata && !p_task->group) {
		memdelete(p_task->template_userdata); // Work that never ran.
	}
	task_allocator.free(p_task);
}

Error WorkerThreadPool::wait_for_task_completion(TaskID p_task_id) {
	MutexLock lock(task_mutex);
	Task **taskp = tasks.getptr(p_task_id);
	if (!taskp) {
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Invalid Task ID");
	}
	Task *task = *taskp;

	if (task->completed || task->abandoned) {
		const Error result = task->completed ? OK : ERR_UNAVAILABLE;
		if (task->waiting_pool == 0 && task->waiting_user == 0) {
			tasks.erase(p_task_id);
			_release_task(task);
		}
		return result;
	}

	const int index = _find_caller_thread();
	if (index != -1) {
		// A worker waits only for tasks newer than its own: an older one may lie
		// below it on its own stack and could never complete.
		const Task *current = threads[index].current_task;
		if (current && p_task_id <= current->id) {
			return ERR_BUSY;
		}
		WorkerThreadRecord *record = &threads[index]; // Records never move; the vector's size may change unlocked.
		task->waiting_pool++;
		lock.temp_unlock();
		_wait_while_helping(record, task);
		lock.temp_relock();
		task->waiting_pool--;
	} else {
		task->waiting_user++;
		lock.temp_unlock();
		task->done_semaphore.wait();
		lock.temp_relock();
		task->waiting_user--;
	}

	// A wait also ends when the pool exits; the task may then not have run.
	const bool completed = task->completed;
	if (task->waiting_pool == 0 && task->waiting_user == 0 && (completed || task->abandoned)) {
		tasks.erase(p_task_id);
		_release_task(task);
	}
	if (phase == PHASE_EXITING) {
		control_signal.notify_all(); // Shutdown waits for the waiters to leave.
	}
	return completed ? OK : ERR_UNAVAILABLE;
}

void WorkerThreadPool::yield() {
	int th_index = -1;
	WorkerThreadRecord *record = nullptr;
	{
		MutexLock lock(task_mutex);
		th_index = _find_caller_thread();
		// Taken under the lock: a pump task may grow the thread list meanwhile.
		record = th_index == -1 ? nullptr : &threads[th_index];
	}
	ERR_FAIL_COND_MSG(th_index == -1, "This function can only be called from a worker thread.");

	_wait_while_helping(record, YIELD_MARKER);

	MutexLock lock(task_mutex);
	if (phase < PHASE_DETACHING_SCRIPTS) {
		lock.temp_unlock();
		// A long-lived task started before the languages existed may now run scripts.
		ScriptServer::thread_enter();
	}
}

void WorkerThreadPool::notify_yield_over(TaskID p_task_id) {
	MutexLock lock(task_mutex);
	Task **taskp = tasks.getptr(p_task_id);
	if (!taskp) {
		ERR_FAIL_MSG("Invalid Task ID.");
	}
	Task *task = *taskp;
	if (task->pool_thread_index == -1) {
		if (!task->completed) {
			task->pending_notify_yield_over = true;
		}
		return;
	}
	WorkerThreadRecord &record = threads[task->pool_thread_index];
	record.yield_is_over = true;
	record.woken = true;
	record.wake_signal.notify_one();
}

/*************************************************************************/
/*  Groups                                                               */
/*************************************************************************/

WorkerThreadPool::GroupID WorkerThreadPool::add_group_task(const Callable &p_action, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	return _add_group_task(p_action, nullptr, nullptr, nullptr, p_elements, p_tasks, p_high_priority, p_description);
}

WorkerThreadPool::GroupID WorkerThreadPool::add_function_group_task(void (*p_func)(void *, uint32_t), void *p_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	return _add_group_task(Callable(), p_func, p_userdata, nullptr, p_elements, p_tasks, p_high_priority, p_description);
}

WorkerThreadPool::GroupID WorkerThreadPool::_add_group_task_bind(const Callable &p_action, int p_elements, int p_tasks_needed, bool p_high_priority, const String &p_description) {
	return _add_group_task(p_action, nullptr, nullptr, nullptr, p_elements, p_tasks_needed, p_high_priority, p_description);
}

bool WorkerThreadPool::is_group_task_completed(GroupID p_group) const {
	MutexLock lock(task_mutex);
	Group *const *group = groups.getptr(p_group);
	if (!group) {
		ERR_FAIL_V_MSG(false, "Invalid Group ID");
	}
	return (*group)->completed.is_set();
}

uint32_t WorkerThreadPool::get_group_processed_element_count(GroupID p_group) const {
	MutexLock lock(task_mutex);
	Group *const *group = groups.getptr(p_group);
	if (!group) {
		ERR_FAIL_V_MSG(0, "Invalid Group ID");
	}
	return (*group)->processed.get();
}

void WorkerThreadPool::wait_for_group_task_completion(GroupID p_group) {
	Group *group = nullptr;
	{
		MutexLock lock(task_mutex);
		Group **groupp = groups.getptr(p_group);
		if (!groupp) {
			ERR_FAIL_MSG("Invalid Group ID.");
		}
		group = *groupp;
		group_waiters++;
	}

	const bool zone_locks = this == singleton;
	if (zone_locks) {
		_release_zone_locks();
	}
	group->done_semaphore.wait();
	if (zone_locks) {
		_retake_zone_locks();
	}

	const uint32_t users = group->subtask_count + 1;
	const uint32_t finished = group->finished_users.increment();

	MutexLock lock(task_mutex);
	if (finished == users) {
		group_allocator.free(group);
	}
	groups.erase(p_group);
	group_waiters--;
	if (phase == PHASE_EXITING) {
		control_signal.notify_all();
	}
}

/*************************************************************************/
/*  Queries                                                              */
/*************************************************************************/

WorkerThreadPool::TaskID WorkerThreadPool::get_caller_task_id() const {
	MutexLock lock(task_mutex);
	const int index = _find_caller_thread();
	if (index == -1 || !threads[index].current_task) {
		return INVALID_TASK_ID;
	}
	return threads[index].current_task->id; // -1 for a group's sub-task.
}

WorkerThreadPool::GroupID WorkerThreadPool::get_caller_group_id() const {
	MutexLock lock(task_mutex);
	const int index = _find_caller_thread();
	if (index == -1 || !threads[index].current_task || !threads[index].current_task->group) {
		return INVALID_TASK_ID;
	}
	return threads[index].current_task->group->id;
}

uint32_t WorkerThreadPool::thread_count() const {
	MutexLock lock(task_mutex);
	return threads.size();
}

/*************************************************************************/
/*  Shutdown                                                             */
/*************************************************************************/

void WorkerThreadPool::_set_phase(uint32_t p_phase) {
	phase = p_phase;
	phase_counter = 0;
	for (WorkerThreadRecord &record : threads) {
		record.wake_signal.notify_one();
		record.woken = true;
	}
	control_signal.notify_all();
}

bool WorkerThreadPool::_check_phase(WorkerThreadRecord *p_record, MutexLock<BinaryMutex> &p_lock) {
	switch (phase) {
		case PHASE_RUNNING:
			return false;
		case PHASE_DRAINING:
			if (!p_record->idle_reported && !task_queue.first() && !low_priority_task_queue.first()) {
				p_record->idle_reported = true;
				phase_counter++;
				control_signal.notify_all();
				// Threads that slept through the drain while only the
				// low-priority queue held work would never look again.
				for (WorkerThreadRecord &record : threads) {
					if (!record.idle_reported && !record.woken) {
						record.wake_signal.notify_one();
						record.woken = true;
					}
				}
			}
			return false;
		case PHASE_DETACHING_SCRIPTS:
			if (!p_record->scripts_detached) {
				p_lock.temp_unlock();
				ScriptServer::thread_exit();
				p_lock.temp_relock();
				p_record->scripts_detached = true;
				phase_counter++;
				control_signal.notify_all();
			}
			return false;
		default:
			return true;
	}
}

void WorkerThreadPool::_drop_unrun_task(Task *p_task) {
	if (p_task->group) {
		Group *group = p_task->group;
		const uint32_t users = group->subtask_count + 1;
		BaseTemplateUserdata *template_userdata = p_task->template_userdata;
		task_allocator.free(p_task);
		const uint32_t finished = group->finished_users.increment();
		if (finished == users) {
			group_allocator.free(group); // Done and waited for.
			return;
		}
		if (finished == group->subtask_count && group->processed.get() < group->elements) {
			// No sub-task is left to process the rest: the group never
			// completes. Let its waiter go.
			if (template_userdata) {
				memdelete(template_userdata);
			}
			group->done_semaphore.post();
		}
		return;
	}
	p_task->abandoned = true;
	if (p_task->waiting_user) {
		p_task->done_semaphore.post(p_task->waiting_user);
	}
}

void WorkerThreadPool::detach_script_languages() {
	MutexLock lock(task_mutex);
	if (threads.is_empty()) {
		return;
	}
	_set_phase(PHASE_DRAINING);
	while (phase_counter < threads.size()) {
		control_signal.wait(lock);
	}
	_set_phase(PHASE_DETACHING_SCRIPTS);
	while (phase_counter < threads.size()) {
		control_signal.wait(lock);
	}
}

void WorkerThreadPool::shut_down() {
	{
		MutexLock lock(task_mutex);
		if (threads.is_empty()) {
			return;
		}
		for (SelfList<Task> *e = low_priority_task_queue.first(); e; e = e->next()) {
			print_error("Task waiting was never re-claimed: " + e->self()->description);
		}
		_set_phase(PHASE_EXITING);

		// Queued work will never run now; whoever waits for it is let go.
		while (SelfList<Task> *e = task_queue.first()) {
			task_queue.remove(e);
			if (e->self()->low_priority) {
				low_priority_threads_used--;
			}
			_drop_unrun_task(e->self());
		}
		while (SelfList<Task> *e = low_priority_task_queue.first()) {
			low_priority_task_queue.remove(e);
			e->self()->in_low_priority_queue = false;
			_drop_unrun_task(e->self());
		}
	}

	for (WorkerThreadRecord &record : threads) {
		record.thread.wait_to_finish();
	}

	MutexLock lock(task_mutex);
	// Waiters that were let go release what they waited for on their way out;
	// the pool must outlive them.
	while (true) {
		bool waited_for = group_waiters > 0;
		for (const KeyValue<TaskID, Task *> &E : tasks) {
			if (E.value->waiting_user > 0) {
				waited_for = true;
				break;
			}
		}
		if (!waited_for) {
			break;
		}
		control_signal.wait(lock);
	}
	for (const KeyValue<TaskID, Task *> &E : tasks) {
		_release_task(E.value);
	}
	tasks.clear();
	threads.clear();
}

/*************************************************************************/
/*  Bindings and lifetime                                                */
/*************************************************************************/

void WorkerThreadPool::_bind_methods() {
	// Scripts get no pump tasks: their add_task has no such argument.
	ClassDB::bind_method(D_METHOD("add_task", "action", "high_priority", "description"), &WorkerThreadPool::_add_task_bind, DEFVAL(false), DEFVAL(String()));
	ClassDB::bind_method(D_METHOD("is_task_completed", "task_id"), &WorkerThreadPool::is_task_completed);
	ClassDB::bind_method(D_METHOD("wait_for_task_completion", "task_id"), &WorkerThreadPool::wait_for_task_completion);
	ClassDB::bind_method(D_METHOD("get_caller_task_id"), &WorkerThreadPool::get_caller_task_id);

	ClassDB::bind_method(D_METHOD("add_group_task", "action", "elements", "tasks_needed", "high_priority", "description"), &WorkerThreadPool::_add_group_task_bind, DEFVAL(-1), DEFVAL(false), DEFVAL(String()));
	ClassDB::bind_method(D_METHOD("is_group_task_completed", "group_id"), &WorkerThreadPool::is_group_task_completed);
	ClassDB::bind_method(D_METHOD("get_group_processed_element_count", "group_id"), &WorkerThreadPool::get_group_processed_element_count);
	ClassDB::bind_method(D_METHOD("wait_for_group_task_completion", "group_id"), &WorkerThreadPool::wait_for_group_task_completion);
	ClassDB::bind_method(D_METHOD("get_caller_group_id"), &WorkerThreadPool::get_caller_group_id);
}

WorkerThreadPool::WorkerThreadPool(bool p_singleton) {
	if (p_singleton) {
		singleton = this;
	}
}

WorkerThreadPool::~WorkerThreadPool() {
	shut_down();

	// A pool without threads keeps every task it ran until now, and any group
	// that nobody waited for.
	for (const KeyValue<TaskID, Task *> &E : tasks) {
		_release_task(E.value);
	}
	tasks.clear();
	for (const KeyValue<GroupID, Group *> &E : groups) {
		group_allocator.free(E.value);
	}
	groups.clear();

	if (singleton == this) {
		singleton = nullptr;
	}
}
