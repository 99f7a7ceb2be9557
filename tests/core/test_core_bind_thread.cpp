#include "core/core_bind_mutex.h"
#include "core/core_bind_semaphore.h"
#include "core/core_bind_thread.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/os/memory.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <memory>

#include <atomic>
#include <chrono>
#include <functional>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

// A callable that runs a C++ function; its validity answers can be scripted
// (valid for the first `valid_answers` queries, then invalid).
class FunctionCallable : public CallableCustom {
	std::function<Variant(Callable::CallError &)> function;
	mutable std::atomic<int> valid_answers;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	uint32_t hash() const override { return (uint32_t)(uintptr_t)this; }
	String get_as_text() const override { return "FunctionCallable"; }
	CompareEqualFunc get_compare_equal_func() const override { return _equal; }
	CompareLessFunc get_compare_less_func() const override { return _less; }
	ObjectID get_object() const override { return ObjectID(); }
	StringName get_method() const override { return StringName(); }
	bool is_valid() const override { return valid_answers.fetch_sub(1) > 0; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = function(r_call_error);
	}
	FunctionCallable(std::function<Variant(Callable::CallError &)> p_function, int p_valid_answers) :
			function(std::move(p_function)), valid_answers(p_valid_answers) {}
};

Callable make_callable(std::function<Variant()> p_function) {
	return Callable(memnew(FunctionCallable([f = std::move(p_function)](Callable::CallError &) { return f(); }, INT32_MAX)));
}

class CoreBindThreadTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<CoreBind::Thread>();
		ClassDB::register_class<CoreBind::Mutex>();
		ClassDB::register_class<CoreBind::Semaphore>();
	}
};

} // namespace

TEST_F(CoreBindThreadTest, StartRunWaitAndRestart) {
	Ref<CoreBind::Thread> thread;
	thread.instantiate();
	EXPECT_EQ(to_std(thread->get_id()), "0");
	EXPECT_FALSE(thread->is_started());
	EXPECT_FALSE(thread->is_alive());

	std::binary_semaphore release(0);
	std::atomic<bool> on_main{ true };
	ASSERT_EQ(thread->start(make_callable([&] {
		on_main = CoreBind::Thread::is_main_thread();
		release.acquire();
		return Variant(42);
	})),
			OK);
	EXPECT_TRUE(thread->is_started());
	EXPECT_TRUE(thread->is_alive()); // The target is held until released.
	EXPECT_NE(to_std(thread->get_id()), "0");
	EXPECT_TRUE(CoreBind::Thread::is_main_thread());

	{
		ErrorCapture capture;
		EXPECT_EQ(thread->start(make_callable([] { return Variant(); })), ERR_ALREADY_IN_USE);
		EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"is_started()\" is true. Returning: ERR_ALREADY_IN_USE" });
		EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Thread already started." });
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "start");
		EXPECT_EQ(capture.errors[0].file.rfind("core/core_bind", 0), 0u) << capture.errors[0].file;
	}

	release.release();
	ASSERT_TRUE(eventually([&] { return !thread->is_alive(); }));
	EXPECT_TRUE(thread->is_started()); // Finished but not joined.
	{
		// Even after the target returned, a second start is refused.
		ErrorCapture capture;
		EXPECT_EQ(thread->start(make_callable([] { return Variant(); })), ERR_ALREADY_IN_USE);
	}
	EXPECT_EQ(thread->wait_to_finish(), Variant(42));
	EXPECT_FALSE(on_main.load());
	EXPECT_FALSE(thread->is_started());
	EXPECT_EQ(to_std(thread->get_id()), "0");

	{
		ErrorCapture capture;
		EXPECT_EQ(thread->wait_to_finish(), Variant());
		EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"!is_started()\" is true. Returning: Variant()" });
		EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Thread must have been started to wait for its completion." });
	}

	// It can be started again; the value is reset by the new start.
	ASSERT_EQ(thread->start(make_callable([] { return Variant("again"); }), CoreBind::Thread::PRIORITY_LOW), OK);
	EXPECT_EQ(thread->wait_to_finish(), Variant("again"));
}

TEST_F(CoreBindThreadTest, StartRefusesBadArguments) {
	Ref<CoreBind::Thread> thread;
	thread.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(thread->start(Callable()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(thread->start(make_callable([] { return Variant(); }), CoreBind::Thread::PRIORITY_MAX), ERR_INVALID_PARAMETER);
	EXPECT_EQ(thread->start(make_callable([] { return Variant(); }), (CoreBind::Thread::Priority)-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Condition \"!p_callable.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER",
									   "Index p_priority = 3 is out of bounds (PRIORITY_MAX = 3).",
									   "Index p_priority = 4294967295 is out of bounds (PRIORITY_MAX = 3).",
							   }));
	EXPECT_FALSE(thread->is_started());
	EXPECT_FALSE(thread->is_alive());
}

TEST_F(CoreBindThreadTest, TargetInvalidWhenTheThreadBegins) {
	Ref<CoreBind::Thread> thread;
	thread.instantiate();
	ErrorCapture capture;
	std::atomic<bool> called{ false };
	// Valid for the check in start, invalid for the thread body's check.
	Callable target(memnew(FunctionCallable([&](Callable::CallError &) { called = true; return Variant(1); }, 1)));
	ASSERT_EQ(thread->start(target), OK);
	const std::string id = to_std(thread->get_id());
	EXPECT_EQ(thread->wait_to_finish(), Variant());
	EXPECT_FALSE(called.load());
	EXPECT_FALSE(thread->is_alive());
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Method/function failed." });
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Could not call function '' on previously freed instance to start thread " + id + "." });
}

TEST_F(CoreBindThreadTest, FailedCallIsReportedAndItsValueKept) {
	Ref<CoreBind::Thread> thread;
	thread.instantiate();
	ErrorCapture capture;
	Callable target(memnew(FunctionCallable([](Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return Variant(7);
	},
			INT32_MAX)));
	ASSERT_EQ(thread->start(target), OK);
	const std::string id = to_std(thread->get_id());
	EXPECT_EQ(thread->wait_to_finish(), Variant(7));
	ASSERT_EQ(capture.texts(), std::vector<std::string>{ "Method/function failed." });
	const std::string prefix = "Could not call function 'FunctionCallable' to start thread " + id + ": ";
	EXPECT_EQ(capture.shown()[0].rfind(prefix, 0), 0u) << capture.shown()[0];
}

TEST_F(CoreBindThreadTest, DroppingTheLastReferenceLetsTheTargetFinish) {
	ErrorCapture capture;
	std::binary_semaphore release(0);
	std::atomic<bool> finished{ false };
	// Set when the thread drops the target: its last touch of engine state.
	std::atomic<bool> target_released{ false };
	struct ReleaseFlag {
		std::atomic<bool> *flag;
		~ReleaseFlag() { flag->store(true); }
	};
	auto release_flag = std::make_shared<ReleaseFlag>(ReleaseFlag{ &target_released });
	const uint32_t objects = ObjectDB::get_object_count();
	std::atomic<int> tid{ 0 };
	{
		Ref<CoreBind::Thread> thread;
		thread.instantiate();
		ASSERT_EQ(thread->start(make_callable([&, release_flag] {
			tid = current_thread_id();
			release.acquire();
			finished = true;
			return Variant(1);
		})),
				OK);
	}
	release_flag.reset();
	// The thread's object is gone while the target still runs.
	EXPECT_TRUE(eventually([&] { return ObjectDB::get_object_count() == objects; }));
	release.release();
	EXPECT_TRUE(eventually([&] { return finished.load(); }));
	EXPECT_TRUE(eventually([&] { return target_released.load(); }));
	EXPECT_TRUE(thread_ended(tid)); // The body has left: nothing more can report.
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CoreBindThreadTest, ConcurrentStartsStartOneThread) {
	for (int round = 0; round < 20; round++) {
		Ref<CoreBind::Thread> thread;
		thread.instantiate();
		ErrorCapture capture;
		std::atomic<int> runs{ 0 };
		Error results[2] = { FAILED, FAILED };
		std::thread callers[2];
		for (int i = 0; i < 2; i++) {
			callers[i] = std::thread([&, i] { results[i] = thread->start(make_callable([&] { runs++; return Variant(); })); });
		}
		for (std::thread &caller : callers) {
			caller.join();
		}
		EXPECT_TRUE((results[0] == OK) != (results[1] == OK)) << results[0] << " " << results[1];
		thread->wait_to_finish();
		EXPECT_EQ(runs.load(), 1);
	}
}

TEST_F(CoreBindThreadTest, TargetUsingItsOwnObjectIsRefusedWithoutBlocking) {
	Ref<CoreBind::Thread> thread;
	thread.instantiate();
	CoreBind::Thread *self = thread.ptr();
	ErrorCapture capture;
	const int main_tid = current_thread_id();
	ASSERT_EQ(thread->start(make_callable([self, main_tid] {
		// The main thread holds the object while it joins.
		if (!blocked_in_wait(main_tid)) {
			return Variant(-1);
		}
		const Error again = self->start(make_callable([] { return Variant(); }));
		const Variant waited = self->wait_to_finish();
		return Variant(again == ERR_ALREADY_IN_USE && waited == Variant() ? 1 : 0);
	})),
			OK);
	EXPECT_EQ(thread->wait_to_finish(), Variant(1));
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Thread already started.", "Threads can't wait to finish on themselves, another thread must wait." }));
}

TEST_F(CoreBindThreadTest, ThreadSafetyChecks) {
	ErrorCapture capture;
	CoreBind::Thread::set_thread_safety_checks_enabled(false);
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"::Thread::is_main_thread()\" is true." });
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "This call is forbidden on the main thread." });

	Ref<CoreBind::Thread> thread;
	thread.instantiate();
	ASSERT_EQ(thread->start(make_callable([] {
		const bool before = is_thread_node_access_safe();
		CoreBind::Thread::set_thread_safety_checks_enabled(false);
		const bool disabled = is_thread_node_access_safe();
		CoreBind::Thread::set_thread_safety_checks_enabled(true);
		const bool enabled = is_thread_node_access_safe();
		return Variant(int(before) * 100 + int(disabled) * 10 + int(enabled));
	})),
			OK);
	EXPECT_EQ(thread->wait_to_finish(), Variant(10));
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(CoreBindThreadTest, SemaphoreCountsAndRefusesNonPositivePosts) {
	Ref<CoreBind::Semaphore> semaphore;
	semaphore.instantiate();
	EXPECT_FALSE(semaphore->try_wait());
	{
		ErrorCapture capture;
		semaphore->post(0);
		semaphore->post(-3);
		EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"p_count <= 0\" is true.", "Condition \"p_count <= 0\" is true." }));
	}
	EXPECT_FALSE(semaphore->try_wait());

	std::atomic<int> passed{ 0 };
	std::vector<std::thread> waiters;
	for (int i = 0; i < 3; i++) {
		waiters.emplace_back([&] { semaphore->wait(); passed++; });
	}
	semaphore->post(3);
	for (std::thread &waiter : waiters) {
		waiter.join();
	}
	EXPECT_EQ(passed.load(), 3);
	EXPECT_FALSE(semaphore->try_wait());
	semaphore->post();
	EXPECT_TRUE(semaphore->try_wait());
	EXPECT_FALSE(semaphore->try_wait());
}

TEST_F(CoreBindThreadTest, MutexIsRecursiveAndExclusive) {
	Ref<CoreBind::Mutex> mutex;
	mutex.instantiate();
	mutex->lock();
	EXPECT_TRUE(mutex->try_lock()); // The owner may lock again.
	bool other = true;
	std::thread([&] { other = mutex->try_lock(); }).join();
	EXPECT_FALSE(other);
	mutex->unlock();
	std::thread([&] { other = mutex->try_lock(); }).join();
	EXPECT_FALSE(other); // Still held once.
	mutex->unlock();
	std::thread([&] {
		other = mutex->try_lock();
		if (other) {
			mutex->unlock();
		}
	}).join();
	EXPECT_TRUE(other);
}

TEST_F(CoreBindThreadTest, Bindings) {
	EXPECT_TRUE(ClassDB::class_exists("Thread"));
	EXPECT_EQ(ClassDB::get_parent_class("Semaphore"), StringName("RefCounted"));
	EXPECT_TRUE(ClassDB::can_instantiate("Mutex"));
	for (const char *name : { "start", "get_id", "is_started", "is_alive", "wait_to_finish", "set_thread_safety_checks_enabled", "is_main_thread" }) {
		EXPECT_TRUE(ClassDB::has_method("Thread", name)) << name;
	}
	EXPECT_TRUE(ClassDB::get_method("Thread", "is_main_thread")->is_static());
	EXPECT_EQ(ClassDB::get_method("Semaphore", "post")->get_argument_count(), 1);
	{
		// The older post() without argument: same signature as wait(), found by that hash.
		bool exists = false;
		MethodBind *compat = ClassDB::get_method_with_compatibility("Semaphore", "post", ClassDB::get_method("Semaphore", "wait")->get_hash(), &exists);
		ASSERT_NE(compat, nullptr);
		EXPECT_NE(compat, ClassDB::get_method("Semaphore", "post"));
		Ref<CoreBind::Semaphore> semaphore;
		semaphore.instantiate();
		Callable::CallError ce;
		compat->call(semaphore.ptr(), nullptr, 0, ce);
		EXPECT_TRUE(semaphore->try_wait());
		EXPECT_FALSE(semaphore->try_wait());
	}
	List<StringName> constants;
	ClassDB::get_enum_constants("Thread", "Priority", &constants);
	ASSERT_EQ(constants.size(), 3);
	EXPECT_EQ(ClassDB::get_integer_constant("Thread", "PRIORITY_HIGH"), 2);
	EXPECT_FALSE(ClassDB::has_integer_constant("Thread", "PRIORITY_MAX"));

	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("Thread", "start", &info));
	ASSERT_EQ(info.arguments.size(), 2u);
	EXPECT_EQ(info.arguments[1].class_name, StringName("Thread.Priority"));
	EXPECT_EQ(info.default_arguments.size(), 1u);
}
