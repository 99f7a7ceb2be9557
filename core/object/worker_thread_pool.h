#pragma once

// The engine's shared pool of worker threads. Work arrives as tasks (one call)
// or group tasks (one function over every index of a range, spread over
// sub-tasks that run in parallel), at high or low priority; at most a share of
// the threads runs low-priority work at once. A worker that waits for a task
// runs other queued tasks meanwhile. Pump tasks are long-lived: each occupies a
// thread, hands it to other work while it yields, and makes the pool start an
// extra thread when none would be left.
//
// One mutex guards the queues, the maps and every record's bits; each worker
// sleeps on its own condition variable, and wake-ups go to chosen threads.

#include "core/object/object.h"
#include "core/os/condition_variable.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/self_list.h"

class WorkerThreadPool : public Object {
	OVCLASS(WorkerThreadPool, Object);

public:
	enum {
		INVALID_TASK_ID = -1
	};

	typedef int64_t TaskID;
	typedef int64_t GroupID;

	// Work given as a member function of an engine object: `run` for a task,
	// `run_indexed` for each element of a group. Owned and deleted by the pool.
	struct BaseTemplateUserdata {
		virtual void run() {}
		virtual void run_indexed(uint32_t p_index) {}
		virtual ~BaseTemplateUserdata() {}
	};

	template <typename C, typename M, typename U>
	struct TaskUserData : public BaseTemplateUserdata {
		C *instance;
		M method;
		U userdata;
		virtual void run() override { (instance->*method)(userdata); }
	};

	template <typename C, typename M, typename U>
	struct GroupUserData : public BaseTemplateUserdata {
		C *instance;
		M method;
		U userdata;
		virtual void run_indexed(uint32_t p_index) override { (instance->*method)(p_index, userdata); }
	};

private:
	friend struct WorkerThreadPoolTestAccess;

	struct Task;

	// A paged pool as the element allocator of a hash map.
	template <typename T, uint32_t PAGE_SIZE>
	struct PagedElementAllocator {
		PagedAllocator<T> allocator{ PAGE_SIZE };
		template <typename... Args>
		_FORCE_INLINE_ T *new_allocation(Args &&...p_args) { return allocator.alloc(std::forward<Args>(p_args)...); }
		_FORCE_INLINE_ void delete_allocation(T *p_allocation) { allocator.free(p_allocation); }
	};

	// Every sub-task claims one index at a time and counts it processed, so
	// the two counters take a cache line each, apart from each other and from
	// the fields that the claim loop only reads (a write to one would
	// otherwise evict the others from every core). The padding does not rely
	// on the allocator's alignment: each counter has a whole line of padding
	// on both sides.
	static constexpr size_t CACHE_LINE = 64;

	struct Group {
		// Read-only while the sub-tasks run.
		GroupID id = INVALID_TASK_ID;
		uint32_t elements = 0;
		uint32_t subtask_count = 0;
		char _pad_read_only[CACHE_LINE];
		SafeNumeric<uint32_t> next_index;
		char _pad_next_index[CACHE_LINE];
		SafeNumeric<uint32_t> processed;
		char _pad_processed[CACHE_LINE];
		// Touched once per sub-task or by the waiter.
		Semaphore done_semaphore;
		SafeFlag completed;
		// Sub-tasks that have finished, plus the waiter once its wait returned.
		SafeNumeric<uint32_t> finished_users;
	};

	struct Task {
		TaskID id = INVALID_TASK_ID;
		Callable callable;
		void (*native_func)(void *) = nullptr;
		void (*native_group_func)(void *, uint32_t) = nullptr;
		void *native_func_userdata = nullptr;
		String description;
		Semaphore done_semaphore;
		bool completed : 1;
		bool pending_notify_yield_over : 1;
		bool is_pump_task : 1;
		// Taken out of the queues when the pool exited: it will never run.
		bool abandoned : 1;
		bool in_low_priority_queue : 1;
		Group *group = nullptr;
		SelfList<Task> task_elem;
		uint32_t waiting_pool = 0;
		uint32_t waiting_user = 0;
		bool low_priority = false;
		BaseTemplateUserdata *template_userdata = nullptr;
		int pool_thread_index = -1;

		Task() :
				completed(false), pending_notify_yield_over(false), is_pump_task(false), abandoned(false), in_low_priority_queue(false), task_elem(this) {}
	};

	struct WorkerThreadRecord {
		uint32_t index = 0;
		Thread thread;
		bool woken : 1;
		bool yield_is_over : 1;
		bool idle_reported : 1;
		bool scripts_detached : 1;
		bool runs_pump_task : 1;
		Task *current_task = nullptr;
		// The task a helping wait sleeps for, the yield marker, or null.
		Task *awaited = nullptr;
		ConditionVariable wake_signal;
		WorkerThreadPool *pool = nullptr;

		WorkerThreadRecord() :
				woken(false), yield_is_over(false), idle_reported(false), scripts_detached(false), runs_pump_task(false) {}
	};

	enum Phase : uint32_t {
		PHASE_RUNNING,
		PHASE_DRAINING,
		PHASE_DETACHING_SCRIPTS,
		PHASE_EXITING,
	};

	static WorkerThreadPool *singleton;

	PagedAllocator<Task> task_allocator{ 1024 };
	PagedAllocator<Group> group_allocator{ 256 };

	SelfList<Task>::List low_priority_task_queue;
	SelfList<Task>::List task_queue;

	BinaryMutex task_mutex;

	LocalVector<WorkerThreadRecord> threads;

	uint32_t phase = PHASE_RUNNING;
	uint32_t phase_counter = 0;
	ConditionVariable control_signal;

	HashMap<Thread::ID, int> thread_ids;
	HashMap<TaskID, Task *, HashMapHasherDefault, HashMapComparatorDefault<TaskID>, PagedElementAllocator<HashMapElement<TaskID, Task *>, 1024>> tasks;
	HashMap<GroupID, Group *, HashMapHasherDefault, HashMapComparatorDefault<GroupID>, PagedElementAllocator<HashMapElement<GroupID, Group *>, 256>> groups;

	uint32_t max_low_priority_threads = 0;
	uint32_t low_priority_threads_used = 0;
	uint32_t wake_index = 0;
	int64_t next_id = 1;
	int32_t pump_task_count = 0;
	// Threads inside a group wait; shutdown lets them leave first.
	uint32_t group_waiters = 0;

	TaskID _add_task(const Callable &p_callable, void (*p_func)(void *), void *p_userdata, BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description, bool p_pump_task);
	GroupID _add_group_task(const Callable &p_callable, void (*p_func)(void *, uint32_t), void *p_userdata, BaseTemplateUserdata *p_template_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description);

	void _start_thread(uint32_t p_index);
	void _queue_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, MutexLock<BinaryMutex> &p_lock, bool p_pump_task);
	void _wake_threads(WorkerThreadRecord *p_current, uint32_t p_to_process, uint32_t p_to_promote);
	bool _promote_low_priority_task(Task *p_task = nullptr);
	static void _worker_main(void *p_record);
	void _run_task(Task *p_task);
	void _wait_while_helping(WorkerThreadRecord *p_record, Task *p_awaited);
	bool _check_phase(WorkerThreadRecord *p_record, MutexLock<BinaryMutex> &p_lock);
	void _set_phase(uint32_t p_phase);
	int _find_caller_thread() const;
	void _release_task(Task *p_task);
	void _drop_unrun_task(Task *p_task);

	static void _release_zone_locks();
	static void _retake_zone_locks();
	static uint32_t _thread_enter_unlock_allowance_zone(const void *p_lock, void (*p_unlock)(const void *), void (*p_relock)(const void *));

	TaskID _add_task_bind(const Callable &p_action, bool p_high_priority, const String &p_description);
	GroupID _add_group_task_bind(const Callable &p_action, int p_elements, int p_tasks_needed, bool p_high_priority, const String &p_description);

protected:
	static void _bind_methods();

public:
	static WorkerThreadPool *get_singleton() { return singleton; }

	// Starts the threads once; a negative count means one per processor.
	void init(int p_thread_count = -1, float p_low_priority_task_ratio = 0.3);

	TaskID add_task(const Callable &p_action, bool p_high_priority = false, const String &p_description = String(), bool p_pump_task = false);
	TaskID add_function_task(void (*p_func)(void *), void *p_userdata, bool p_high_priority = false, const String &p_description = String());
	template <typename C, typename M, typename U>
	TaskID add_method_task(C *p_instance, M p_method, U p_userdata, bool p_high_priority = false, const String &p_description = String()) {
		typedef TaskUserData<C, M, U> TUD;
		TUD *tud = memnew(TUD);
		tud->instance = p_instance;
		tud->method = p_method;
		tud->userdata = p_userdata;
		return _add_task(Callable(), nullptr, nullptr, tud, p_high_priority, p_description, false);
	}
	bool is_task_completed(TaskID p_task_id) const;
	Error wait_for_task_completion(TaskID p_task_id);

	// For pump tasks: gives the thread to other work until notified.
	void yield();
	void notify_yield_over(TaskID p_task_id);

	GroupID add_group_task(const Callable &p_action, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String());
	GroupID add_function_group_task(void (*p_func)(void *, uint32_t), void *p_userdata, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String());
	template <typename C, typename M, typename U>
	GroupID add_method_group_task(C *p_instance, M p_method, U p_userdata, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String()) {
		typedef GroupUserData<C, M, U> GroupUD;
		GroupUD *gud = memnew(GroupUD);
		gud->instance = p_instance;
		gud->method = p_method;
		gud->userdata = p_userdata;
		return _add_group_task(Callable(), nullptr, nullptr, gud, p_elements, p_tasks, p_high_priority, p_description);
	}
	bool is_group_task_completed(GroupID p_group) const;
	uint32_t get_group_processed_element_count(GroupID p_group) const;
	void wait_for_group_task_completion(GroupID p_group);

	TaskID get_caller_task_id() const;
	GroupID get_caller_group_id() const;

	uint32_t thread_count() const;

	// Registers a lock the calling thread holds, so that a wait on the engine's
	// pool releases it while the thread sleeps. Returns the zone id to exit.
	template <typename MutexT>
	static uint32_t _thread_enter_unlock_allowance_zone(const MutexLock<MutexT> &p_lock) {
		return _thread_enter_unlock_allowance_zone(
				&p_lock,
				[](const void *p_held) { ((const MutexLock<MutexT> *)p_held)->temp_unlock(); },
				[](const void *p_held) { ((const MutexLock<MutexT> *)p_held)->temp_relock(); });
	}
	static void _thread_exit_unlock_allowance_zone(uint32_t p_zone_id);

	// Shutdown stages: the threads drain the queues and leave the script
	// languages; then they exit and are joined.
	void detach_script_languages();
	void shut_down();

	WorkerThreadPool(bool p_singleton = true);
	~WorkerThreadPool();
};
