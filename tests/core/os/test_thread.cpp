#include "core/os/thread.h"

#include "core/object/test_script_language.h"
#include "core/os/semaphore.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
struct Probe {
	Thread::ID seen_id = 0;
	bool seen_main = true;
	size_t stack_size = 0;
	char name[32] = {};
	Error name_error = FAILED;
	String name_to_set;
};
} // namespace

static void _probe(void *p_userdata) {
	Probe *probe = (Probe *)p_userdata;
	probe->seen_id = Thread::get_caller_id();
	probe->seen_main = Thread::is_main_thread();
	pthread_attr_t attr;
	if (pthread_getattr_np(pthread_self(), &attr) == 0) {
		pthread_attr_getstacksize(&attr, &probe->stack_size);
		pthread_attr_destroy(&attr);
	}
	if (!probe->name_to_set.is_empty()) {
		probe->name_error = Thread::set_name(probe->name_to_set);
		pthread_getname_np(pthread_self(), probe->name, sizeof(probe->name));
	}
}

TEST(Thread, IdsAreFreshAndSeenByTheThread) {
	Thread a;
	Thread b;
	Probe pa;
	Probe pb;
	EXPECT_FALSE(a.is_started());
	const Thread::ID ia = a.start(_probe, &pa);
	const Thread::ID ib = b.start(_probe, &pb, Thread::Settings(Thread::PRIORITY_LOW));
	EXPECT_GE(ia, 2u);
	EXPECT_GT(ib, ia);
	EXPECT_EQ(a.get_id(), ia);
	EXPECT_TRUE(a.is_started());
	a.wait_to_finish();
	b.wait_to_finish();
	EXPECT_EQ(pa.seen_id, ia);
	EXPECT_EQ(pb.seen_id, ib);
	EXPECT_FALSE(pa.seen_main);
	EXPECT_EQ(pa.stack_size, Thread::STACK_SIZE);
	EXPECT_FALSE(a.is_started());
	EXPECT_EQ(a.get_id(), Thread::UNASSIGNED_ID);

	// A joined object can be started again, with a new id.
	Probe again;
	const Thread::ID ia2 = a.start(_probe, &again, Thread::Settings(Thread::PRIORITY_HIGH));
	a.wait_to_finish();
	EXPECT_GT(ia2, ib);
	EXPECT_EQ(again.seen_id, ia2);
}

TEST(Thread, MainThreadIsClaimed) {
	const Thread::ID before = Thread::get_caller_id();
	Thread::claim_main_thread();
	EXPECT_TRUE(Thread::is_main_thread());
	EXPECT_EQ(Thread::get_caller_id(), Thread::MAIN_ID);
	Thread::release_main_thread();
	EXPECT_FALSE(Thread::is_main_thread());
	EXPECT_GT(Thread::get_caller_id(), Thread::MAIN_ID);
	if (before == Thread::MAIN_ID) {
		Thread::claim_main_thread(); // Leave the test process as it was.
	}
}

TEST(Thread, MisuseIsReported) {
	ErrorCapture capture;
	Thread never;
	never.wait_to_finish();
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"id == UNASSIGNED_ID\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Attempt of waiting to finish on a thread that was never started.");

	// Started twice without a wait: refused, the first thread is untouched.
	Semaphore release;
	Thread t;
	const Thread::ID id = t.start([](void *p_sem) { ((Semaphore *)p_sem)->wait(); }, &release);
	capture.clear();
	EXPECT_EQ(t.start([](void *) {}, nullptr), Thread::UNASSIGNED_ID);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"id != UNASSIGNED_ID\" is true. Returning: UNASSIGNED_ID");
	EXPECT_EQ(t.get_id(), id);
	release.post();
	t.wait_to_finish();
}

static void _wait_on_self(void *p_thread) {
	((Thread *)p_thread)->wait_to_finish();
}

TEST(Thread, CannotWaitForItself) {
	ErrorCapture capture;
	Thread t;
	t.start(_wait_on_self, &t);
	// The inner call is refused, so this join is the one that succeeds.
	t.wait_to_finish();
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"id == get_caller_id()\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Threads can't wait to finish on themselves, another thread must wait.");
}

TEST(Thread, NamesAreCutToWhatTheSystemTakes) {
	struct Case {
		const char *name;
		const char *expected;
	} cases[] = {
		{ "WorkerThread 7", "WorkerThread 7" },
		{ "WorkerThread 100", "WorkerThread 10" }, // 16 bytes: one too many.
		{ "WorkerThread1 Äpfel", "WorkerThread1 " }, // Not cut inside a character.
	};
	for (const Case &c : cases) {
		Probe probe;
		probe.name_to_set = String::utf8(c.name);
		Thread t;
		t.start(_probe, &probe);
		t.wait_to_finish();
		EXPECT_EQ(probe.name_error, OK) << c.name;
		EXPECT_STREQ(probe.name, c.expected);
	}
}

TEST(Thread, DestroyingAStartedThreadDetachesIt) {
	static std::atomic<bool> ran;
	ran = false;
	Semaphore go;
	{
		Thread t;
		t.start([](void *p_sem) {
			((Semaphore *)p_sem)->wait();
			ran = true;
		},
				&go);
	} // Detached here, still blocked.
	go.post();
	for (int i = 0; i < 10000 && !ran; i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	EXPECT_TRUE(ran);
}

TEST(Thread, ScriptLanguagesAreToldOfEntryAndExit) {
	TestScriptLanguageScope scope;
	static std::atomic<int> entered_seen;
	entered_seen = -1;
	TestScriptLanguage *language = scope.language;
	Thread t;
	t.start([](void *p_language) {
		// Told before the function runs.
		entered_seen = ((TestScriptLanguage *)p_language)->thread_enter_count;
	},
			language);
	t.wait_to_finish();
	EXPECT_EQ(entered_seen, 1);
	EXPECT_EQ(language->thread_enter_count, 1);
	EXPECT_EQ(language->thread_exit_count, 1);
}
