#include "core/object/worker_thread_pool.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/method_bind.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

typedef WorkerThreadPool::TaskID TaskID;
typedef WorkerThreadPool::GroupID GroupID;

struct WorkerThreadPoolTestAccess {
	static uint32_t max_low_priority_threads(WorkerThreadPool *p_pool) {
		MutexLock lock(p_pool->task_mutex);
		return p_pool->max_low_priority_threads;
	}
	static uint32_t user_waiters(WorkerThreadPool *p_pool, TaskID p_id) {
		MutexLock lock(p_pool->task_mutex);
		WorkerThreadPool::Task **task = p_pool->tasks.getptr(p_id);
		return task ? (*task)->waiting_user : 0;
	}
	// Whether a worker sleeps in a helping wait for the task.
	static bool awaited(WorkerThreadPool *p_pool, TaskID p_id) {
		MutexLock lock(p_pool->task_mutex);
		for (const WorkerThreadPool::WorkerThreadRecord &record : p_pool->threads) {
			if (record.awaited && record.awaited != (WorkerThreadPool::Task *)(uintptr_t)1 && record.awaited->id == p_id) {
				return true;
			}
		}
		return false;
	}
	static bool queues_empty(WorkerThreadPool *p_pool) {
		MutexLock lock(p_pool->task_mutex);
		return !p_pool->task_queue.first() && !p_pool->low_priority_task_queue.first();
	}
	static uint32_t live_records(WorkerThreadPool *p_pool) {
		MutexLock lock(p_pool->task_mutex);
		return p_pool->task_allocator.get_used_count() + p_pool->group_allocator.get_used_count();
	}
};

typedef WorkerThreadPoolTestAccess Access;

namespace {

// A callable that runs a C++ function with the call's arguments.
class FunctionCallable : public CallableCustom {
	std::function<void(const Variant **, int)> function;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	uint32_t hash() const override { return (uint32_t)(uintptr_t)this; }
	String get_as_text() const override { return "FunctionCallable"; }
	CompareEqualFunc get_compare_equal_func() const override { return _equal; }
	CompareLessFunc get_compare_less_func() const override { return _less; }
	ObjectID get_object() const override { return ObjectID(); }
	bool is_valid() const override { return true; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		function(p_arguments, p_argcount);
		r_call_error.error = Callable::CallError::CALL_OK;
	}
	explicit FunctionCallable(std::function<void(const Variant **, int)> p_function) :
			function(std::move(p_function)) {}
};

Callable task_callable(std::function<void()> p_function) {
	return Callable(memnew(FunctionCallable([f = std::move(p_function)](const Variant **, int) { f(); })));
}

Callable element_callable(std::function<void(uint32_t)> p_function) {
	return Callable(memnew(FunctionCallable([f = std::move(p_function)](const Variant **p_args, int p_argc) {
		f(p_argc == 1 ? (uint32_t)(int64_t)*p_args[0] : UINT32_MAX);
	})));
}

class WorkerThreadPoolTest : public ::testing::Test {
protected:
	WorkerThreadPool *pool = nullptr;

	WorkerThreadPool *make_pool(int p_threads, float p_ratio = 0.3f, bool p_singleton = false) {
		pool = memnew(WorkerThreadPool(p_singleton));
		pool->init(p_threads, p_ratio);
		return pool;
	}

	void TearDown() override {
		if (pool) {
			// Sub-tasks that found no element may still wait for a
			// low-priority share; shutting down would report them.
			EXPECT_TRUE(eventually([&] { return Access::queues_empty(pool); }));
			memdelete(pool);
			pool = nullptr;
		}
	}
};

} // namespace

TEST_F(WorkerThreadPoolTest, TasksAndGroupsShareOneIdSequence) {
	make_pool(2);
	std::atomic<int> runs{ 0 };
	const TaskID first = pool->add_task(task_callable([&] { runs++; }));
	const TaskID second = pool->add_function_task([](void *p_runs) { (*(std::atomic<int> *)p_runs)++; }, &runs);
	const GroupID group = pool->add_group_task(element_callable([&](uint32_t) { runs++; }), 4);
	EXPECT_EQ(first, 1);
	EXPECT_EQ(second, 2);
	EXPECT_EQ(group, 3);

	{
		ErrorCapture capture;
		EXPECT_EQ(pool->add_group_task(Callable(), -1), WorkerThreadPool::INVALID_TASK_ID);
		ASSERT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"p_elements < 0\" is true. Returning: INVALID_TASK_ID" });
	}
	EXPECT_EQ(pool->add_task(task_callable([&] { runs++; })), 4); // The refused group took no id.

	EXPECT_EQ(pool->wait_for_task_completion(first), OK);
	EXPECT_EQ(pool->wait_for_task_completion(second), OK);
	EXPECT_EQ(pool->wait_for_task_completion(4), OK);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(runs.load(), 7);
	EXPECT_TRUE(eventually([&] { return Access::live_records(pool) == 0; })); // Sub-tasks may still be leaving.
}

TEST_F(WorkerThreadPoolTest, AWaitReleasesTheTaskAndLaterQueriesAreRefused) {
	make_pool(2);
	const TaskID id = pool->add_task(task_callable([] {}));
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);

	ErrorCapture capture;
	EXPECT_FALSE(pool->is_task_completed(id));
	EXPECT_EQ(pool->wait_for_task_completion(id), ERR_INVALID_PARAMETER);
	pool->notify_yield_over(id);
	EXPECT_FALSE(pool->is_group_task_completed(id));
	EXPECT_EQ(pool->get_group_processed_element_count(id), 0u);
	pool->wait_for_group_task_completion(id);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Method/function failed. Returning: false",
									   "Method/function failed. Returning: ERR_INVALID_PARAMETER",
									   "Method/function failed.",
									   "Method/function failed. Returning: false",
									   "Method/function failed. Returning: 0",
									   "Method/function failed.",
							   }));
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Invalid Task ID", "Invalid Task ID", "Invalid Task ID.", "Invalid Group ID", "Invalid Group ID", "Invalid Group ID." }));
}

TEST_F(WorkerThreadPoolTest, APoolWithoutThreadsRunsWorkOnTheAdder) {
	make_pool(0);
	EXPECT_EQ(pool->thread_count(), 0u);
	const std::thread::id adder = std::this_thread::get_id();
	bool on_adder = false;
	const TaskID id = pool->add_task(task_callable([&] { on_adder = std::this_thread::get_id() == adder; }));
	EXPECT_TRUE(on_adder); // Before the add returned.
	EXPECT_TRUE(pool->is_task_completed(id)); // Still registered.

	int sum = 0;
	const GroupID group = pool->add_group_task(element_callable([&](uint32_t p_index) { sum += p_index; }), 5);
	EXPECT_TRUE(pool->is_group_task_completed(group));
	EXPECT_EQ(pool->get_group_processed_element_count(group), 5u);
	EXPECT_EQ(sum, 10);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);
}

TEST_F(WorkerThreadPoolTest, LowPriorityShareFollowsTheRatio) {
	struct Case {
		int threads;
		float ratio;
		uint32_t expected;
	} cases[] = {
		{ 8, 0.3f, 2 },
		{ 4, 0.3f, 1 },
		{ 10, 0.3f, 3 },
		{ 1, 0.3f, 1 },
		{ 0, 0.3f, 1 },
		{ 4, 1.0f, 3 }, // At most one less than the thread count.
		{ 3, 0.0f, 1 }, // At least one.
	};
	for (const Case &c : cases) {
		WorkerThreadPool *p = memnew(WorkerThreadPool(false));
		p->init(c.threads, c.ratio);
		EXPECT_EQ(Access::max_low_priority_threads(p), c.expected) << c.threads << " threads, ratio " << c.ratio;
		memdelete(p);
	}
}

TEST_F(WorkerThreadPoolTest, InitRunsOnce) {
	make_pool(2);
	ErrorCapture capture;
	pool->init(4);
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"threads.size() > 0\" is true." });
	EXPECT_EQ(pool->thread_count(), 2u);
}

// Method work, with the typed user data owned by the pool.
namespace {
struct Accumulator {
	std::atomic<int64_t> total{ 0 };
	void add(int64_t p_value) { total += p_value; }
	void add_indexed(uint32_t p_index, int64_t p_scale) { total += p_index * p_scale; }
};
} // namespace

TEST_F(WorkerThreadPoolTest, MethodWorkCallsTheMemberFunction) {
	make_pool(2);
	Accumulator acc;
	const TaskID task = pool->add_method_task(&acc, &Accumulator::add, (int64_t)5);
	const GroupID group = pool->add_method_group_task(&acc, &Accumulator::add_indexed, (int64_t)10, 4);
	const GroupID empty = pool->add_method_group_task(&acc, &Accumulator::add_indexed, (int64_t)10, 0);
	EXPECT_EQ(pool->wait_for_task_completion(task), OK);
	pool->wait_for_group_task_completion(group);
	pool->wait_for_group_task_completion(empty);
	EXPECT_EQ(acc.total.load(), 5 + 10 * (0 + 1 + 2 + 3));
	// The typed user data lives in the memory layer; ASan reports it if it leaks.
}

TEST_F(WorkerThreadPoolTest, GroupsProcessEveryElementOnce) {
	make_pool(8);
	struct Case {
		int elements;
		int subtasks;
	} cases[] = {
		{ 3, -1 }, // 8 sub-tasks, 5 of them find nothing.
		{ 1000, -1 },
		{ 1000, 3 },
		{ 10, 64 },
		{ 100, 100 }, // More sub-tasks than the stack array holds.
		{ 7, 0 }, // Raised to one sub-task.
	};
	for (const Case &c : cases) {
		std::vector<std::atomic<int>> hits(c.elements);
		const GroupID group = pool->add_group_task(element_callable([&](uint32_t p_index) { hits[p_index]++; }), c.elements, c.subtasks);
		pool->wait_for_group_task_completion(group);
		for (int i = 0; i < c.elements; i++) {
			ASSERT_EQ(hits[i].load(), 1) << "element " << i << " of " << c.elements << ", " << c.subtasks << " sub-tasks";
		}
	}
	EXPECT_TRUE(eventually([&] { return Access::live_records(pool) == 0; })); // Sub-tasks may still be leaving.
}

TEST_F(WorkerThreadPoolTest, AnEmptyGroupIsCompleteOnReturn) {
	make_pool(2);
	for (int subtasks : { -1, 0, 1, 4 }) {
		const GroupID group = pool->add_group_task(element_callable([](uint32_t) { ADD_FAILURE() << "an element ran"; }), 0, subtasks);
		EXPECT_TRUE(pool->is_group_task_completed(group));
		EXPECT_EQ(pool->get_group_processed_element_count(group), 0u);
		pool->wait_for_group_task_completion(group); // Returns at once.
	}
	EXPECT_TRUE(eventually([&] { return Access::live_records(pool) == 0; })); // Sub-tasks may still be leaving.
}

TEST_F(WorkerThreadPoolTest, CallerIdsNameTheInnermostWork) {
	make_pool(2);
	EXPECT_EQ(pool->get_caller_task_id(), WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_EQ(pool->get_caller_group_id(), WorkerThreadPool::INVALID_TASK_ID);

	std::atomic<TaskID> seen_task{ 0 };
	std::atomic<GroupID> seen_group{ 0 };
	const TaskID task = pool->add_task(task_callable([&] {
		seen_task = pool->get_caller_task_id();
		seen_group = pool->get_caller_group_id();
	}));
	pool->wait_for_task_completion(task);
	EXPECT_EQ(seen_task.load(), task);
	EXPECT_EQ(seen_group.load(), WorkerThreadPool::INVALID_TASK_ID);

	std::atomic<int> wrong{ 0 };
	std::atomic<GroupID> group_id{ -2 };
	Semaphore added;
	const GroupID group = pool->add_group_task(element_callable([&](uint32_t) {
		added.wait();
		added.post();
		if (pool->get_caller_task_id() != WorkerThreadPool::INVALID_TASK_ID || pool->get_caller_group_id() != group_id.load()) {
			wrong++;
		}
	}),
			6);
	group_id = group;
	added.post();
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(wrong.load(), 0);
}

// With one worker, a task that waits for a newer one must run it itself.
TEST_F(WorkerThreadPoolTest, AWorkerHelpsWhileItWaits) {
	make_pool(1);
	std::thread::id outer_thread;
	std::thread::id inner_thread;
	TaskID inner_seen = 0;
	TaskID outer_after = 0;
	Error result = FAILED;
	Error self_result = FAILED;
	bool inner_node_safe = true;
	CallQueue *inner_queue = (CallQueue *)1;
	bool outer_node_safe = false;
	CallQueue *outer_queue = nullptr;
	CallQueue own_queue(nullptr, 1, "test queue");
	const TaskID outer = pool->add_task(task_callable([&] {
		outer_thread = std::this_thread::get_id();
		set_thread_node_access_safe(true);
		MessageQueue::set_thread_singleton_override(&own_queue);
		const TaskID inner = pool->add_task(task_callable([&] {
			inner_thread = std::this_thread::get_id();
			inner_seen = pool->get_caller_task_id();
			inner_node_safe = is_thread_node_access_safe();
			inner_queue = MessageQueue::thread_singleton_ptr();
		}));
		self_result = pool->wait_for_task_completion(pool->get_caller_task_id());
		result = pool->wait_for_task_completion(inner);
		outer_after = pool->get_caller_task_id();
		outer_node_safe = is_thread_node_access_safe();
		outer_queue = MessageQueue::thread_singleton_ptr();
		MessageQueue::set_thread_singleton_override(nullptr);
	}));
	ASSERT_EQ(pool->wait_for_task_completion(outer), OK);
	EXPECT_EQ(self_result, ERR_BUSY);
	EXPECT_EQ(result, OK);
	EXPECT_EQ(inner_thread, outer_thread);
	EXPECT_EQ(inner_seen, outer + 1);
	EXPECT_EQ(outer_after, outer);
	// The nested task started with the defaults; the outer one got its own back.
	EXPECT_FALSE(inner_node_safe);
	EXPECT_EQ(inner_queue, nullptr);
	EXPECT_TRUE(outer_node_safe);
	EXPECT_EQ(outer_queue, &own_queue);
}

TEST_F(WorkerThreadPoolTest, AWorkerDoesNotWaitForOlderUnfinishedTasks) {
	make_pool(2);
	Semaphore release_old;
	Semaphore old_started;
	const TaskID old_task = pool->add_task(task_callable([&] {
		old_started.post();
		release_old.wait();
	}),
			true);
	old_started.wait();
	Error on_old = FAILED;
	const TaskID newer = pool->add_task(task_callable([&] { on_old = pool->wait_for_task_completion(old_task); }), true);
	EXPECT_EQ(pool->wait_for_task_completion(newer), OK);
	EXPECT_EQ(on_old, ERR_BUSY); // At once: nothing waited, nothing changed.
	release_old.post();
	EXPECT_EQ(pool->wait_for_task_completion(old_task), OK);

	// A completed task is fine whatever its id.
	const TaskID done = pool->add_task(task_callable([] {}), true);
	EXPECT_TRUE(eventually([&] { return pool->is_task_completed(done); }));
	Error on_done = FAILED;
	const TaskID later = pool->add_task(task_callable([&] { on_done = pool->wait_for_task_completion(done); }), true);
	EXPECT_EQ(pool->wait_for_task_completion(later), OK);
	EXPECT_EQ(on_done, OK);
}

TEST_F(WorkerThreadPoolTest, TwoOutsideWaitersBothSeeCompletion) {
	make_pool(2);
	Semaphore release;
	const TaskID task = pool->add_task(task_callable([&] { release.wait(); }));
	Error results[2] = { FAILED, FAILED };
	std::thread waiters[2];
	for (int i = 0; i < 2; i++) {
		waiters[i] = std::thread([&, i] { results[i] = pool->wait_for_task_completion(task); });
	}
	ASSERT_TRUE(eventually([&] { return Access::user_waiters(pool, task) == 2; }));
	release.post();
	for (std::thread &t : waiters) {
		t.join();
	}
	EXPECT_EQ(results[0], OK);
	EXPECT_EQ(results[1], OK);
	ErrorCapture capture;
	EXPECT_FALSE(pool->is_task_completed(task)); // Released by the second to leave.
	EXPECT_TRUE(eventually([&] { return Access::live_records(pool) == 0; })); // Sub-tasks may still be leaving.
}

TEST_F(WorkerThreadPoolTest, LowPriorityTasksBeyondTheShareWait) {
	make_pool(4); // One low-priority thread at a time.
	Semaphore release;
	std::atomic<int> running{ 0 };
	std::atomic<int> peak{ 0 };
	std::atomic<int> done{ 0 };
	auto low = [&] {
		const int now = ++running;
		int expected = peak.load();
		while (now > expected && !peak.compare_exchange_weak(expected, now)) {
		}
		release.wait();
		running--;
		done++;
	};
	std::vector<TaskID> ids;
	for (int i = 0; i < 3; i++) {
		ids.push_back(pool->add_task(task_callable(low), false));
	}
	ASSERT_TRUE(eventually([&] { return running.load() == 1; }));

	// High-priority work still runs meanwhile.
	const TaskID high = pool->add_task(task_callable([] {}), true);
	EXPECT_EQ(pool->wait_for_task_completion(high), OK);
	EXPECT_EQ(running.load(), 1);

	// Each completion promotes the next one.
	for (int i = 1; i <= 3; i++) {
		release.post();
		ASSERT_TRUE(eventually([&] { return done.load() == i; }));
	}
	for (TaskID id : ids) {
		EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	}
	EXPECT_EQ(peak.load(), 1);
}

// A low-priority task holds the only share while it waits; the work it waits
// for runs nested on its thread and waits in turn for another low-priority task.
TEST_F(WorkerThreadPoolTest, AwaitedLowPriorityWorkIsNotStuckBehindTheShare) {
	make_pool(1);
	Error inner_result = FAILED;
	Error middle_result = FAILED;
	const TaskID outer = pool->add_task(task_callable([&] {
		const TaskID middle = pool->add_task(task_callable([&] {
			const TaskID inner = pool->add_task(task_callable([] {}), false);
			inner_result = pool->wait_for_task_completion(inner);
		}),
				true);
		middle_result = pool->wait_for_task_completion(middle);
	}),
			false);
	EXPECT_EQ(pool->wait_for_task_completion(outer), OK);
	EXPECT_EQ(middle_result, OK);
	EXPECT_EQ(inner_result, OK);
}

TEST_F(WorkerThreadPoolTest, ShutdownReportsUnclaimedLowPriorityTasksAndReleasesWaiters) {
	make_pool(2); // One low-priority thread.
	Semaphore release;
	Semaphore started;
	pool->add_task(task_callable([&] {
		started.post();
		release.wait();
	}),
			false, "blocker");
	started.wait();
	std::atomic<bool> ran{ false };
	const TaskID stuck = pool->add_task(task_callable([&] { ran = true; }), false, "never run");

	// An outside thread waiting for work that will never run is let go, and
	// is not told that it ran.
	Error result = OK;
	std::thread waiter([&] { result = pool->wait_for_task_completion(stuck); });
	ASSERT_TRUE(eventually([&] { return Access::user_waiters(pool, stuck) == 1; }));

	ErrorCapture capture;
	std::thread stopper([&] { pool->shut_down(); });
	waiter.join(); // Returns while the blocker still runs.
	EXPECT_EQ(result, ERR_UNAVAILABLE);
	release.post();
	stopper.join();
	EXPECT_FALSE(ran);
	EXPECT_EQ(capture.printed_errors, std::vector<std::string>{ "Task waiting was never re-claimed: never run" });
	EXPECT_TRUE(eventually([&] { return Access::live_records(pool) == 0; })); // Sub-tasks may still be leaving.
	EXPECT_EQ(pool->thread_count(), 0u);
}

TEST_F(WorkerThreadPoolTest, AHelpingWaitAtShutdownDoesNotReportSuccess) {
	make_pool(2);
	Semaphore go_wait;
	Semaphore target_started;
	Semaphore release_target;
	Error result = OK;
	std::atomic<bool> waiter_done{ false };
	std::atomic<TaskID> target{ 0 };
	const TaskID waiter = pool->add_task(task_callable([&] {
		go_wait.wait();
		result = pool->wait_for_task_completion(target.load());
		waiter_done = true;
	}),
			true);
	target = pool->add_task(task_callable([&] {
		target_started.post();
		release_target.wait();
	}),
			true);
	target_started.wait(); // Running on the other thread.
	go_wait.post();
	ASSERT_TRUE(eventually([&] { return Access::awaited(pool, target.load()); }));

	std::thread stopper([&] { pool->shut_down(); });
	ASSERT_TRUE(eventually([&] { return waiter_done.load(); }));
	EXPECT_EQ(result, ERR_UNAVAILABLE); // The target had not run to its end.
	release_target.post();
	stopper.join();
	(void)waiter;
	EXPECT_TRUE(eventually([&] { return Access::live_records(pool) == 0; })); // Sub-tasks may still be leaving.
}

TEST_F(WorkerThreadPoolTest, AGroupWhoseSubTasksNeverRunReleasesItsWaiter) {
	make_pool(1);
	Semaphore release;
	Semaphore started;
	pool->add_task(task_callable([&] {
		started.post();
		release.wait();
	}));
	started.wait();
	std::atomic<int> elements_run{ 0 };
	const GroupID group = pool->add_group_task(element_callable([&](uint32_t) { elements_run++; }), 10);
	std::atomic<bool> returned{ false };
	std::thread waiter([&] {
		pool->wait_for_group_task_completion(group);
		returned = true;
	});
	ErrorCapture capture;
	std::thread stopper([&] { pool->shut_down(); });
	ASSERT_TRUE(eventually([&] { return returned.load(); }));
	waiter.join();
	release.post();
	stopper.join();
	EXPECT_EQ(elements_run.load(), 0);
	// The sub-task waited behind the low-priority blocker.
	EXPECT_EQ(capture.printed_errors, std::vector<std::string>{ "Task waiting was never re-claimed: " });
	EXPECT_TRUE(eventually([&] { return Access::live_records(pool) == 0; })); // Sub-tasks may still be leaving.
}

TEST_F(WorkerThreadPoolTest, ShutdownStagesDrainDetachAndJoin) {
	make_pool(3); // One low-priority thread: most of the tasks wait in the second queue.
	std::atomic<int> done{ 0 };
	for (int i = 0; i < 20; i++) {
		pool->add_task(task_callable([&] {
			std::this_thread::sleep_for(std::chrono::microseconds(100));
			done++;
		}));
	}
	pool->detach_script_languages();
	EXPECT_EQ(done.load(), 20); // Every thread reported idle with empty queues.
	pool->shut_down();
	EXPECT_EQ(pool->thread_count(), 0u);
}

// Pump tasks.

TEST_F(WorkerThreadPoolTest, PumpTasksAddThreadsAndYield) {
	make_pool(2);
	std::atomic<bool> stop{ false };
	std::atomic<int> passes[3] = { 0, 0, 0 };
	std::vector<TaskID> pumps;
	for (int i = 0; i < 3; i++) {
		pumps.push_back(pool->add_task(task_callable([&, i] {
			while (!stop) {
				passes[i]++;
				pool->yield();
			}
		}),
				true, "pump", true));
	}
	EXPECT_EQ(pool->thread_count(), 4u); // The second and the third added one each.

	// The pumps hold three threads; ordinary work still gets through.
	std::atomic<int> work{ 0 };
	const GroupID group = pool->add_group_task(element_callable([&](uint32_t) { work++; }), 50);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(work.load(), 50);

	// A notification ends one yield.
	ASSERT_TRUE(eventually([&] { return passes[0].load() >= 1; }));
	const int before = passes[0].load();
	pool->notify_yield_over(pumps[0]);
	EXPECT_TRUE(eventually([&] { return passes[0].load() == before + 1; }));

	stop = true;
	for (TaskID id : pumps) {
		pool->notify_yield_over(id);
	}
	for (TaskID id : pumps) {
		EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	}
}

// Pump tasks are never forgotten: a pool that starts with the five threads it
// reserves room for cannot grow past them.
TEST_F(WorkerThreadPoolTest, PumpTasksBeyondTheReservedRoomStopTheProgram) {
	EXPECT_DEATH(
			{
				WorkerThreadPool *p = memnew(WorkerThreadPool(false));
				p->init(5);
				for (int i = 0; i < 5; i++) {
					p->add_task(task_callable([] {}), true, "pump", true);
				}
			},
			"Reserve trick for worker thread pool failed. Crashing.");
}

TEST_F(WorkerThreadPoolTest, ANotificationBeforeStartEndsTheFirstYieldOnly) {
	make_pool(2);
	Semaphore release;
	Semaphore started;
	// Both threads stay busy until the notification has been given.
	for (int i = 0; i < 2; i++) {
		pool->add_task(task_callable([&] {
			started.post();
			release.wait();
		}),
				true);
	}
	started.wait();
	started.wait();
	std::atomic<int> yields{ 0 };
	std::atomic<bool> stop{ false };
	std::atomic<int> pump_tid{ 0 };
	const TaskID pump = pool->add_task(task_callable([&] {
		pump_tid = current_thread_id();
		while (!stop) {
			pool->yield();
			yields++;
		}
	}),
			true, "pump", true);
	pool->notify_yield_over(pump); // Not started yet: remembered.
	release.post(2);
	ASSERT_TRUE(eventually([&] { return yields.load() == 1; }));
	ASSERT_TRUE(blocked_in_wait(pump_tid));
	EXPECT_EQ(yields.load(), 1); // The second yield waits for the next notification.
	stop = true;
	pool->notify_yield_over(pump);
	EXPECT_EQ(pool->wait_for_task_completion(pump), OK);
}

TEST_F(WorkerThreadPoolTest, YieldOutsideAWorkerIsRefused) {
	make_pool(1);
	ErrorCapture capture;
	pool->yield();
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"th_index == -1\" is true.");
	EXPECT_EQ(capture.errors[0].message, "This function can only be called from a worker thread.");
}

// Zone locks.

TEST_F(WorkerThreadPoolTest, ZoneSlotsHoldTwoLocks) {
	BinaryMutex a;
	BinaryMutex b;
	BinaryMutex c;
	MutexLock la(a);
	MutexLock lb(b);
	MutexLock lc(c);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(la), 0u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(la), 0u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(lb), 1u);
	{
		ErrorCapture capture;
		EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(lc), 4294967295u);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: 4294967295U");
		EXPECT_EQ(capture.errors[0].message, "No more unlockable lock slots available. Engine bug.");
	}
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0); // a leaves: slot 0 is free.
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(lc), 0u);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(1);
}

TEST_F(WorkerThreadPoolTest, ZoneLocksAreLetGoWhileTheEnginePoolWaits) {
	make_pool(2, 0.3f, true);
	ASSERT_EQ(WorkerThreadPool::get_singleton(), pool);
	BinaryMutex a;
	BinaryMutex b;
	MutexLock la(a);
	MutexLock lb(b);

	// Slot 0 takes a, slot 1 takes b; a leaves slot 0; b enters again: it
	// must count up in slot 1, not sit in both slots to be let go twice.
	const uint32_t zone_a = WorkerThreadPool::_thread_enter_unlock_allowance_zone(la);
	const uint32_t zone_b = WorkerThreadPool::_thread_enter_unlock_allowance_zone(lb);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(zone_a);
	const uint32_t zone_b_again = WorkerThreadPool::_thread_enter_unlock_allowance_zone(lb);
	EXPECT_EQ(zone_b_again, zone_b);

	// The work needs b, which this thread holds: only the zone lets it through.
	std::atomic<int> took{ 0 };
	const GroupID group = pool->add_group_task(element_callable([&](uint32_t) {
		MutexLock lock(b);
		took++;
	}),
			4);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(took.load(), 4);

	WorkerThreadPool::_thread_exit_unlock_allowance_zone(zone_b_again);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(zone_b);
	// Both slots are free again.
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(la), 0u);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);

	memdelete(pool);
	pool = nullptr;
	EXPECT_EQ(WorkerThreadPool::get_singleton(), nullptr);
}

TEST_F(WorkerThreadPoolTest, AHelpingWaitOnTheEnginePoolLetsZoneLocksGo) {
	make_pool(2, 0.3f, true);
	BinaryMutex shared;
	Semaphore holding;
	Semaphore go_wait;
	Semaphore target_started;
	Semaphore release_target;
	std::atomic<TaskID> target{ 0 };
	Error result = FAILED;
	const TaskID holder = pool->add_task(task_callable([&] {
		MutexLock lock(shared);
		const uint32_t zone = WorkerThreadPool::_thread_enter_unlock_allowance_zone(lock);
		holding.post();
		go_wait.wait();
		result = pool->wait_for_task_completion(target.load());
		WorkerThreadPool::_thread_exit_unlock_allowance_zone(zone);
	}),
			true);
	holding.wait();
	// Needs the mutex that the holder keeps while it waits for this very task.
	target = pool->add_task(task_callable([&] {
		target_started.post();
		release_target.wait();
		MutexLock lock(shared);
	}),
			true);
	target_started.wait();
	go_wait.post();
	ASSERT_TRUE(eventually([&] { return Access::awaited(pool, target.load()); }));
	release_target.post();
	EXPECT_EQ(pool->wait_for_task_completion(holder), OK);
	EXPECT_EQ(result, OK);
}

TEST_F(WorkerThreadPoolTest, ScriptsSeeNineMethods) {
	make_pool(2);
	struct Case {
		const char *name;
		int arguments;
		int defaults;
		bool is_const;
		Variant::Type result;
	} cases[] = {
		{ "add_task", 3, 2, false, Variant::INT },
		{ "is_task_completed", 1, 0, true, Variant::BOOL },
		{ "wait_for_task_completion", 1, 0, false, Variant::INT },
		{ "get_caller_task_id", 0, 0, true, Variant::INT },
		{ "add_group_task", 5, 3, false, Variant::INT },
		{ "is_group_task_completed", 1, 0, true, Variant::BOOL },
		{ "get_group_processed_element_count", 1, 0, true, Variant::INT },
		{ "wait_for_group_task_completion", 1, 0, false, Variant::NIL },
		{ "get_caller_group_id", 0, 0, true, Variant::INT },
	};
	List<MethodInfo> methods;
	ClassDB::get_method_list("WorkerThreadPool", &methods, true);
	EXPECT_EQ(methods.size(), 9);
	for (const Case &c : cases) {
		MethodBind *bind = ClassDB::get_method("WorkerThreadPool", c.name);
		ASSERT_NE(bind, nullptr) << c.name;
		EXPECT_EQ(bind->get_argument_count(), c.arguments) << c.name;
		EXPECT_EQ(bind->get_default_argument_count(), c.defaults) << c.name;
		EXPECT_EQ(bind->is_const(), c.is_const) << c.name;
		EXPECT_EQ(bind->get_argument_type(-1), c.result) << c.name;
	}

	// A script's task and group through the bindings.
	std::atomic<int> runs{ 0 };
	const int64_t task = pool->call("add_task", task_callable([&] { runs++; }), true);
	EXPECT_EQ((int64_t)pool->call("wait_for_task_completion", task), (int64_t)OK);
	const int64_t group = pool->call("add_group_task", element_callable([&](uint32_t) { runs++; }), 5);
	pool->call("wait_for_group_task_completion", group);
	EXPECT_EQ(runs.load(), 6);
}

// Many threads adding and waiting at once; bounded and meant for the thread sanitizer.
TEST_F(WorkerThreadPoolTest, ConcurrentAddsAndNestedWaits) {
	make_pool(4);
	std::atomic<int64_t> total{ 0 };
	std::thread adders[3];
	for (std::thread &adder : adders) {
		adder = std::thread([&] {
			for (int i = 0; i < 40; i++) {
				const TaskID outer = pool->add_task(task_callable([&] {
					const TaskID a = pool->add_task(task_callable([&] { total += 1; }), false);
					const GroupID g = pool->add_group_task(element_callable([&](uint32_t p_index) { total += p_index; }), 8, 2, true);
					const TaskID b = pool->add_task(task_callable([&] { total += 1; }), true);
					pool->wait_for_group_task_completion(g);
					pool->wait_for_task_completion(b);
					pool->wait_for_task_completion(a);
				}),
						i % 3 != 0);
				EXPECT_EQ(pool->wait_for_task_completion(outer), OK);
			}
		});
	}
	for (std::thread &adder : adders) {
		adder.join();
	}
	EXPECT_EQ(total.load(), 3 * 40 * (2 + 28));
	EXPECT_TRUE(eventually([&] { return Access::live_records(pool) == 0; })); // Sub-tasks may still be leaving.
}
