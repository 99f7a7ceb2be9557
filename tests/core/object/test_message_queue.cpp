#include "core/object/message_queue.h"

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/paged_allocator.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the queued work did, in order.
std::vector<std::string> flush_log;

std::string args_text(const Variant **p_args, int p_argcount) {
	std::string text;
	for (int i = 0; i < p_argcount; i++) {
		if (i > 0) {
			text += ",";
		}
		text += to_std(p_args[i]->stringify());
	}
	return text;
}

// A callable that logs its label and arguments, then runs an optional action.
// With a target it belongs to that object (and is valid while it lives);
// without one it stands for a static function.
class LogCallable : public CallableCustom {
public:
	std::string label;
	ObjectID target;
	std::function<void()> action;
	Callable::CallError::Error fail_with = Callable::CallError::CALL_OK;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const LogCallable *>(p_a)->label == static_cast<const LogCallable *>(p_b)->label;
	}
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const LogCallable *>(p_a)->label < static_cast<const LogCallable *>(p_b)->label;
	}

	uint32_t hash() const override { return String::utf8(label.c_str()).hash(); }
	String get_as_text() const override { return String::utf8(("Log:" + label).c_str()); }
	CompareEqualFunc get_compare_equal_func() const override { return _equal; }
	CompareLessFunc get_compare_less_func() const override { return _less; }
	bool is_valid() const override { return target.is_null() || ObjectDB::get_instance(target) != nullptr; }
	ObjectID get_object() const override { return target; }
	StringName get_method() const override { return StringName(label.c_str()); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		flush_log.push_back(label + "(" + args_text(p_arguments, p_argcount) + ")");
		if (action) {
			action();
		}
		r_call_error.error = fail_with;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
	}

	LogCallable(const std::string &p_label, ObjectID p_target, std::function<void()> p_action) :
			label(p_label), target(p_target), action(std::move(p_action)) {}
};

Callable logged(const std::string &p_label, ObjectID p_target = ObjectID(), std::function<void()> p_action = {}) {
	return Callable(memnew(LogCallable(p_label, p_target, std::move(p_action))));
}

// The target of notifications and property sets.
class QueueTarget : public Object {
	OVCLASS(QueueTarget, Object);

public:
	std::vector<int> received;

protected:
	void _notification(int p_what) {
		received.push_back(p_what);
		if (p_what >= 10) {
			flush_log.push_back("notify:" + std::to_string(p_what));
		}
	}
	bool _set(const StringName &p_name, const Variant &p_value) {
		flush_log.push_back("set:" + to_std(p_name) + "=" + to_std(p_value.stringify()));
		return true;
	}
};

class Payload : public RefCounted {
	OVCLASS(Payload, RefCounted);
};

class MessageQueueTest : public ::testing::Test {
protected:
	std::vector<QueueTarget *> targets;

	QueueTarget *make_target() {
		QueueTarget *t = memnew(QueueTarget);
		t->received.clear();
		targets.push_back(t);
		return t;
	}
	void free_target(QueueTarget *p_target) {
		std::erase(targets, p_target);
		memdelete(p_target);
	}

	void SetUp() override { flush_log.clear(); }
	void TearDown() override {
		for (QueueTarget *t : targets) {
			memdelete(t);
		}
		flush_log.clear();
	}
};

// A queue's main queue for one test: the existing one, or one made for it.
struct MainQueueScope {
	MessageQueue *owned = nullptr;
	MainQueueScope() {
		if (MessageQueue::get_singleton() == nullptr) {
			owned = memnew(MessageQueue);
		}
	}
	~MainQueueScope() {
		if (owned) {
			memdelete(owned);
		}
	}
};

} // namespace

TEST_F(MessageQueueTest, FlushRunsCallsNotificationsAndSetsInQueuedOrder) {
	CallQueue queue;
	QueueTarget *t = make_target();

	EXPECT_FALSE(queue.has_messages());
	EXPECT_EQ(queue.get_max_buffer_usage(), 0);
	EXPECT_EQ(queue.flush(), OK); // Never used: nothing to do.
	EXPECT_EQ(queue.get_max_buffer_usage(), 0);

	EXPECT_EQ(queue.push_callable(logged("a", t->get_instance_id()), 1, "two"), OK);
	EXPECT_EQ(queue.push_notification(t, 50), OK);
	EXPECT_EQ(queue.push_set(t, "speed", 7), OK);
	EXPECT_EQ(queue.push_callable(logged("b")), OK);
	EXPECT_EQ(queue.push_notification(t->get_instance_id(), 60), OK);
	EXPECT_TRUE(queue.has_messages());
	EXPECT_TRUE(flush_log.empty());

	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(flush_log, (std::vector<std::string>{ "a(1,two)", "notify:50", "set:speed=7", "b()", "notify:60" }));
	EXPECT_FALSE(queue.has_messages());

	// A flushed queue runs nothing twice.
	flush_log.clear();
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_TRUE(flush_log.empty());
}

TEST_F(MessageQueueTest, QueuedValuesAreReleasedAfterFlushAndClear) {
	Ref<Payload> ref;
	ref.instantiate();
	ASSERT_EQ(ref->get_reference_count(), 1);
	Payload *payload = ref.ptr();
	QueueTarget *t = make_target();

	{
		CallQueue queue;
		queue.push_callable(logged("hold", t->get_instance_id()), Variant(payload));
		queue.push_set(t, "held", Variant(payload));
		EXPECT_EQ(payload->get_reference_count(), 3);
		queue.flush();
		EXPECT_EQ(payload->get_reference_count(), 1);

		// clear drops messages without running them.
		flush_log.clear();
		queue.push_callable(logged("dropped", t->get_instance_id()), Variant(payload));
		queue.push_set(t, "dropped", Variant(payload));
		queue.push_notification(t, 70);
		EXPECT_EQ(payload->get_reference_count(), 3);
		queue.clear();
		EXPECT_EQ(payload->get_reference_count(), 1);
		EXPECT_FALSE(queue.has_messages());
		queue.flush();
		EXPECT_TRUE(flush_log.empty());

		// Destroying a queue releases what it still holds.
		queue.push_callable(logged("left", t->get_instance_id()), Variant(payload));
		EXPECT_EQ(payload->get_reference_count(), 2);
	}
	EXPECT_EQ(payload->get_reference_count(), 1);
	EXPECT_TRUE(flush_log.empty());
}

TEST_F(MessageQueueTest, PagesGrowAndAreReusedAfterFlush) {
	// An empty call takes 24 bytes: 170 fit on a page (4080 bytes).
	CallQueue::Allocator allocator(CallQueue::PAGES_PER_BLOCK);
	{
		CallQueue queue(&allocator, 10);
		Callable c = logged("c");

		EXPECT_EQ(queue.push_callablep(c, nullptr, 0), OK);
		EXPECT_EQ(allocator.get_used_count(), 1u);
		EXPECT_EQ(queue.get_max_buffer_usage(), 4096);
		EXPECT_TRUE(queue.has_messages());

		for (int i = 1; i < 170; i++) {
			queue.push_callablep(c, nullptr, 0);
		}
		EXPECT_EQ(allocator.get_used_count(), 1u);
		queue.push_callablep(c, nullptr, 0);
		EXPECT_EQ(allocator.get_used_count(), 2u);
		EXPECT_EQ(queue.get_max_buffer_usage(), 8192);

		// A page's worth of values in one message: 1 + 169 slots.
		Vector<Variant> values;
		values.resize(170);
		std::vector<const Variant *> ptrs;
		for (int i = 0; i < 170; i++) {
			values.write[i] = i;
			ptrs.push_back(&values[i]);
		}
		EXPECT_EQ(queue.push_callablep(logged("big"), ptrs.data(), 169), OK);
		EXPECT_EQ(allocator.get_used_count(), 3u);

		ASSERT_EQ(queue.flush(), OK);
		ASSERT_EQ(flush_log.size(), 172u);
		EXPECT_EQ(flush_log.back().substr(0, 12), "big(0,1,2,3,");
		EXPECT_EQ(flush_log.back().substr(flush_log.back().size() - 9), ",167,168)");

		// The kept pages are reused before the allocator is asked again.
		flush_log.clear();
		for (int i = 0; i < 3 * 170; i++) {
			queue.push_callablep(c, nullptr, 0);
		}
		EXPECT_EQ(allocator.get_used_count(), 3u);
		queue.push_callablep(c, nullptr, 0);
		EXPECT_EQ(allocator.get_used_count(), 4u);
		EXPECT_EQ(queue.get_max_buffer_usage(), 4 * 4096);
		queue.flush();
		EXPECT_EQ(flush_log.size(), 3u * 170 + 1);
	}
	// Every page went back to the shared allocator with the queue.
	EXPECT_EQ(allocator.get_used_count(), 0u);
}

TEST_F(MessageQueueTest, MessageLargerThanAPageIsRefused) {
	CallQueue queue;
	Vector<Variant> values;
	values.resize(170);
	std::vector<const Variant *> ptrs;
	for (int i = 0; i < 170; i++) {
		ptrs.push_back(&values[i]);
	}

	ErrorCapture capture;
	EXPECT_EQ(queue.push_callablep(logged("too_big"), ptrs.data(), 170), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "push_callablep");
	EXPECT_EQ(capture.errors[0].file, "core/object/message_queue.cpp");
	EXPECT_EQ(capture.errors[0].error, "Condition \"room_needed > uint32_t(PAGE_SIZE_BYTES)\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.errors[0].message, "Message is too large to fit on a page (4096 bytes), consider passing less arguments.");
	EXPECT_FALSE(queue.has_messages());
}

// A full queue refuses one more message of each kind with its own report,
// prints the statistics, and keeps what it holds for the next flush.
TEST_F(MessageQueueTest, FullQueueReportsAndKeepsItsMessages) {
	QueueTarget *t = make_target();
	const std::string id_text = std::to_string((int64_t)t->get_instance_id());

	struct Case {
		const char *name;
		std::function<Error(CallQueue &)> push;
		std::string report;
	};
	const std::vector<Case> cases = {
		{ "call", [&](CallQueue &q) { return q.push_callable(logged("late", t->get_instance_id()), 1); }, "Failed method: Log:late. Message queue out of memory. queue is full\n" },
		{ "notification", [&](CallQueue &q) { return q.push_notification(t, 40000); }, "Failed notification: 40000 target ID: " + id_text + ". Message queue out of memory. queue is full\n" },
		{ "set", [&](CallQueue &q) { return q.push_set(t, "late_prop", 3); }, "Failed set: QueueTarget: late_prop target ID: " + id_text + ". Message queue out of memory. queue is full\n" },
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		flush_log.clear();
		CallQueue queue(nullptr, 2, "queue is full");
		// Two pages: 340 notifications, then a call, a set and another call
		// that each fill up the last bytes.
		for (int i = 0; i < 2 * 170 - 2; i++) {
			ASSERT_EQ(queue.push_notification(t, 10), OK);
		}
		ASSERT_EQ(queue.push_set(t, "prop", 1), OK); // 48 bytes: the last two slots.
		ASSERT_EQ(queue.get_max_buffer_usage(), 8192);

		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		EXPECT_EQ(c.push(queue), ERR_OUT_OF_MEMORY);
		const std::string err = testing::internal::GetCapturedStderr();
		const std::string out = testing::internal::GetCapturedStdout();
		EXPECT_EQ(err, c.report);
		EXPECT_EQ(out, "TOTAL PAGES: 2 (8192 bytes).\nNULL count: 0.\nSET prop: 1.\nNOTIFY 10: 338.\n");
		EXPECT_EQ(queue.get_max_buffer_usage(), 8192);

		EXPECT_EQ(queue.flush(), OK);
		ASSERT_EQ(flush_log.size(), 339u);
		EXPECT_EQ(flush_log.front(), "notify:10");
		EXPECT_EQ(flush_log.back(), "set:prop=1");

		// Flushed, it takes messages again.
		EXPECT_EQ(c.push(queue), OK);
	}
}

TEST_F(MessageQueueTest, StatisticsCountPerCallableAndNameDeletedTargets) {
	QueueTarget *t = make_target();
	QueueTarget *gone = make_target();
	CallQueue queue;
	queue.push_callable(logged("x", t->get_instance_id()));
	queue.push_notification(t, 12);
	queue.push_set(t, "b", 1);
	queue.push_callable(logged("y"));
	queue.push_set(t, "a", 1);
	queue.push_callable(logged("x", t->get_instance_id()));
	queue.push_notification(gone, 12);
	queue.push_set(t, "b", 2);
	queue.push_callable(logged("z", gone->get_instance_id()));
	free_target(gone);

	testing::internal::CaptureStdout();
	queue.statistics();
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
			"Object was deleted while awaiting a callback.\n"
			"Object was deleted while awaiting a callback.\n"
			"TOTAL PAGES: 1 (4096 bytes).\n"
			"NULL count: 2.\n"
			"SET b: 2.\n"
			"SET a: 1.\n"
			"CALL Log:x: 2.\n"
			"CALL Log:y: 1.\n"
			"NOTIFY 12: 1.\n");
	// Counting changes nothing.
	queue.flush();
	EXPECT_EQ(flush_log.size(), 7u);
}

// The page limit ends growth only when it is reached exactly: a queue made
// without one (0) takes pages as it needs them.
TEST_F(MessageQueueTest, PageLimitOfZeroDoesNotBoundTheQueue) {
	CallQueue queue(nullptr, 0);
	QueueTarget *t = make_target();
	for (int i = 0; i < 3 * 170; i++) {
		ASSERT_EQ(queue.push_notification(t, 11), OK);
	}
	EXPECT_EQ(queue.get_max_buffer_usage(), 3 * 4096);
	queue.flush();
	EXPECT_EQ(flush_log.size(), 3u * 170);
}

TEST_F(MessageQueueTest, MainQueueHoldsThirtyTwoMebibytes) {
	MainQueueScope scope;
	CallQueue *main = MessageQueue::get_singleton();
	ASSERT_NE(main, nullptr);
	main->flush();
	QueueTarget *t = make_target();

	// 8192 pages of 170 notifications each; one more fails.
	const int capacity = 8192 * 170;
	int pushed = 0;
	while (pushed < capacity && main->push_notification(t, 13) == OK) {
		pushed++;
	}
	EXPECT_EQ(pushed, capacity);
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	EXPECT_EQ(main->push_notification(t, 13), ERR_OUT_OF_MEMORY);
	const std::string err = testing::internal::GetCapturedStderr();
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(err, "Failed notification: 13 target ID: " + std::to_string((int64_t)t->get_instance_id()) + ". Message queue out of memory. Message queue out of memory. Try increasing 'memory/limits/message_queue/max_size_mb' in project settings.\n");
	main->clear();
	EXPECT_FALSE(main->has_messages());
}

TEST_F(MessageQueueTest, MessagesToFreedObjectsAreDropped) {
	QueueTarget *t = make_target();
	QueueTarget *keep = make_target();
	const ObjectID id = t->get_instance_id();

	CallQueue queue;
	queue.push_callable(logged("to_freed", id)); // Its failure would be reported.
	queue.push_callp(id, "anything", nullptr, 0, true);
	queue.push_notification(id, 20);
	queue.push_set(id, "prop", 5);
	queue.push_callable(logged("static")); // No object, but valid: it runs.
	queue.push_notification(keep, 21);
	free_target(t);

	ErrorCapture capture;
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(flush_log, (std::vector<std::string>{ "static()", "notify:21" }));
}

TEST_F(MessageQueueTest, FailedDeferredCallIsReportedOnlyWhenAsked) {
	QueueTarget *t = make_target();
	Callable failing = logged("failing", t->get_instance_id());
	static_cast<LogCallable *>(failing.get_custom())->fail_with = Callable::CallError::CALL_ERROR_INVALID_METHOD;

	CallQueue queue;
	const Variant arg = 4;
	const Variant *argptr = &arg;
	queue.push_callablep(failing, &argptr, 1, false);
	queue.push_callablep(failing, &argptr, 1, true);

	ErrorCapture capture;
	queue.flush();
	EXPECT_EQ(flush_log, (std::vector<std::string>{ "failing(4)", "failing(4)" }));
	ASSERT_EQ(capture.errors.size(), 1u);
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	EXPECT_EQ(capture.errors[0].function, "_call_function");
	EXPECT_EQ(capture.errors[0].file, "core/object/message_queue.cpp");
	EXPECT_EQ(capture.shown()[0], "Error calling deferred method: " + to_std(Variant::get_callable_error_text(failing, &argptr, 1, ce)) + ".");
}

// Notification numbers travel in full, whatever their size.
TEST_F(MessageQueueTest, NotificationNumbersArriveUnchanged) {
	QueueTarget *t = make_target();
	const std::vector<int> numbers = { 0, 2000, 32767, 32768, 40000, 65535, 65536, 1 << 30, INT_MAX };

	CallQueue queue;
	for (int n : numbers) {
		EXPECT_EQ(queue.push_notification(t, n), OK) << n;
	}
	queue.flush();
	EXPECT_EQ(t->received, numbers);

	ErrorCapture capture;
	EXPECT_EQ(queue.push_notification(t, -1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(queue.push_notification(t, INT_MIN), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>(2, "Condition \"p_notification < 0\" is true. Returning: ERR_INVALID_PARAMETER")));
	EXPECT_FALSE(queue.has_messages());
}

TEST_F(MessageQueueTest, WorkQueuedWhileFlushingRunsInTheSameFlush) {
	CallQueue queue;
	QueueTarget *t = make_target();
	Error nested_flush = OK;

	queue.push_callable(logged("first", ObjectID(), [&]() {
		queue.push_callable(logged("queued_by_first"));
		queue.push_notification(t, 30);
		nested_flush = queue.flush();
	}));
	queue.push_callable(logged("second", ObjectID(), [&]() {
		// Enough to spill over onto further pages while the walk is on this one.
		for (int i = 0; i < 400; i++) {
			queue.push_set(t, "spill", i);
		}
	}));

	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(nested_flush, ERR_BUSY);
	ASSERT_EQ(flush_log.size(), 4u + 400);
	EXPECT_EQ(flush_log[0], "first()");
	EXPECT_EQ(flush_log[1], "second()");
	EXPECT_EQ(flush_log[2], "queued_by_first()");
	EXPECT_EQ(flush_log[3], "notify:30");
	EXPECT_EQ(flush_log[4], "set:spill=0");
	EXPECT_EQ(flush_log.back(), "set:spill=399");
	EXPECT_FALSE(queue.has_messages());

	// The queue is usable again once its flush has ended.
	flush_log.clear();
	queue.push_callable(logged("after"));
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(flush_log, (std::vector<std::string>{ "after()" }));
}

TEST_F(MessageQueueTest, ThreadOwnQueueTakesThatThreadsMessages) {
	MainQueueScope scope;
	CallQueue *main = MessageQueue::get_singleton();
	ASSERT_NE(main, nullptr);
	main->flush();
	ASSERT_EQ(MessageQueue::thread_singleton_ptr(), nullptr);

	CallQueue own;
	std::atomic<bool> installed = false;
	std::atomic<bool> pushed_main = false;
	std::thread worker([&]() {
		MessageQueue::set_thread_singleton_override(&own);
		EXPECT_EQ(MessageQueue::get_singleton(), &own);
		EXPECT_EQ(MessageQueue::thread_singleton_ptr(), &own);
		installed = true;
		while (!pushed_main) {
			std::this_thread::yield();
		}
		logged("worker").call_deferred(1);
		MessageQueue::get_singleton()->push_callable(logged("worker_direct"));
		MessageQueue::set_thread_singleton_override(nullptr);
		EXPECT_EQ(MessageQueue::get_singleton(), main);
		logged("worker_after_removal").call_deferred();
	});
	while (!installed) {
		std::this_thread::yield();
	}
	// Another thread's override leaves this thread on the main queue.
	EXPECT_EQ(MessageQueue::get_singleton(), main);
	EXPECT_EQ(MessageQueue::thread_singleton_ptr(), nullptr);
	logged("main").call_deferred(2);
	pushed_main = true;
	worker.join();

	own.flush();
	EXPECT_EQ(flush_log, (std::vector<std::string>{ "worker(1)", "worker_direct()" }));
	flush_log.clear();
	main->flush();
	EXPECT_EQ(flush_log, (std::vector<std::string>{ "main(2)", "worker_after_removal()" }));
}

TEST_F(MessageQueueTest, ThreadsPushingAtOnceLoseNothing) {
	CallQueue queue;
	constexpr int thread_count = 4;
	constexpr int per_thread = 2000;
	std::vector<std::thread> threads;
	for (int t = 0; t < thread_count; t++) {
		threads.emplace_back([&queue, t]() {
			Callable c = logged("t" + std::to_string(t));
			for (int i = 0; i < per_thread; i++) {
				queue.push_callable(c, i);
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	queue.flush();
	ASSERT_EQ(flush_log.size(), size_t(thread_count * per_thread));
	// Each thread's messages keep their order.
	std::vector<int> next(thread_count, 0);
	for (const std::string &entry : flush_log) {
		const int t = entry[1] - '0';
		EXPECT_EQ(entry, "t" + std::to_string(t) + "(" + std::to_string(next[t]) + ")");
		next[t]++;
	}
}

TEST_F(MessageQueueTest, CallableCallDeferredGoesThroughTheQueue) {
	MainQueueScope scope;
	CallQueue *main = MessageQueue::get_singleton();
	ASSERT_NE(main, nullptr);
	main->flush();
	QueueTarget *t = make_target();

	Callable c = logged("deferred", t->get_instance_id());
	c.call_deferred(1, "x");
	c.bind(9).call_deferred(2);
	EXPECT_TRUE(flush_log.empty());
	EXPECT_TRUE(main->has_messages());
	main->flush();
	EXPECT_EQ(flush_log, (std::vector<std::string>{ "deferred(1,x)", "deferred(2,9)" }));
}

TEST_F(MessageQueueTest, SecondMessageQueueLeavesTheFirstInCharge) {
	MainQueueScope scope;
	CallQueue *main = MessageQueue::get_singleton();
	ASSERT_NE(main, nullptr);
	{
		ErrorCapture capture;
		MessageQueue *second = memnew(MessageQueue);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"main_singleton != nullptr\" is true.");
		EXPECT_EQ(capture.errors[0].message, "A MessageQueue singleton already exists.");
		EXPECT_EQ(MessageQueue::get_singleton(), main);
		memdelete(second);
	}
	EXPECT_EQ(MessageQueue::get_singleton(), main);
}

TEST_F(MessageQueueTest, MethodCallsByNameReachTheObjectsBoundMethods) {
	QueueTarget *t = make_target();
	CallQueue queue;
	const Variant args[2] = { "k", 5 };
	const Variant *argptrs[2] = { &args[0], &args[1] };
	queue.push_callp(t, "set_meta", argptrs, 2, true);
	queue.push_callp(t->get_instance_id(), "no_such_method", nullptr, 0, true);
	queue.push_callp(t->get_instance_id(), "no_such_method", nullptr, 0, false);

	ErrorCapture capture;
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(t->get_meta("k"), Variant(5));
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Error calling deferred method: 'QueueTarget::no_such_method': Method not found." }));
}
