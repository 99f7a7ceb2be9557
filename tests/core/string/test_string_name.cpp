#include "core/string/string_name.h"

#include "core/core_globals.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <thread>

namespace {

uint32_t refcount_of(const StringName &p_name) {
	return p_name._get_data() ? p_name._get_data()->refcount.get() : 0;
}

uint32_t static_count_of(const StringName &p_name) {
	return p_name._get_data() ? p_name._get_data()->static_count.get() : 0;
}

} // namespace

TEST(StringName, EmptyFormsAreTheEmptyName) {
	ErrorCapture capture;
	const StringName empty;
	const StringName forms[] = { StringName(""), StringName((const char *)nullptr), StringName(String()) };
	for (const StringName &n : forms) {
		EXPECT_EQ(n, empty);
		EXPECT_EQ(n._get_data(), nullptr);
		EXPECT_EQ(n.hash(), 5381u);
		EXPECT_TRUE(String(n).is_empty());
	}
	EXPECT_TRUE(empty == "");
	EXPECT_TRUE("" == empty);
	EXPECT_TRUE(empty == String());
	EXPECT_TRUE(String() == empty);
	EXPECT_FALSE(empty == "a");
	EXPECT_TRUE(empty != String("a"));
	EXPECT_EQ(StringName::get_empty_hash(), 5381u);
	EXPECT_TRUE(capture.errors.empty());
}

TEST(StringName, InterningSharesOneEntryPerText) {
	ErrorCapture capture;
	{
		const StringName a("interned_twice");
		const StringName b(String("interned_twice"));
		EXPECT_EQ(a, b);
		EXPECT_EQ(a._get_data(), b._get_data());
		EXPECT_EQ(refcount_of(a), 2u);
		EXPECT_EQ(a.hash(), String("interned_twice").hash());

		// Copies and assignment share the entry; self-assignment changes nothing.
		StringName c = a;
		EXPECT_EQ(refcount_of(a), 3u);
		StringName d;
		d = c;
		d = d;
		EXPECT_EQ(refcount_of(a), 4u);
		d = StringName();
		EXPECT_EQ(refcount_of(a), 3u);
		c.unref();
		EXPECT_EQ(c, StringName());
		EXPECT_EQ(refcount_of(a), 2u);

		const StringName other("interned_other");
		EXPECT_NE(a, other);
		EXPECT_EQ(a < other, (uintptr_t)a._get_data() < (uintptr_t)other._get_data());
		EXPECT_EQ(a > other, other < a);
		EXPECT_TRUE(a <= b && a >= b);
	}
	// Once every reference is gone, interning starts a new entry.
	EXPECT_EQ(refcount_of(StringName("interned_twice")), 1u);
	EXPECT_TRUE(capture.errors.empty());
}

TEST(StringName, ComparesWithTextInEitherOrder) {
	const StringName n("node_name");
	EXPECT_TRUE(n == "node_name");
	EXPECT_TRUE("node_name" == n);
	EXPECT_TRUE(n == String("node_name"));
	EXPECT_TRUE(String("node_name") == n);
	EXPECT_TRUE(n != "node_nam");
	EXPECT_TRUE("node_name2" != n);
	EXPECT_TRUE(n != String(""));
	EXPECT_TRUE(String() != n);
	EXPECT_EQ(to_std(n), "node_name");
}

TEST(StringName, CStringsAreReadAsLatin1) {
	// "é" as two UTF-8 bytes is a two-character name.
	const StringName bytes("\xc3\xa9");
	const StringName e_acute(String::utf8("\xc3\xa9"));
	EXPECT_EQ(String(bytes).length(), 2);
	EXPECT_EQ(String(e_acute).length(), 1);
	EXPECT_NE(bytes, e_acute);
	// The one byte 0xE9 is U+00E9: the same text, the same hash, the same entry.
	const StringName latin1("\xe9");
	EXPECT_EQ(latin1, e_acute);
	EXPECT_EQ(latin1.hash(), e_acute.hash());
	EXPECT_TRUE(latin1 == "\xe9");
}

TEST(StringName, NamesSharingABucketStayFindable) {
	// "Aa" and "B@" have the same full djb2 hash; find two texts whose hashes
	// differ but share the low 16 bits (the bucket index).
	ASSERT_EQ(String::hash("Aa"), String::hash("B@"));
	String low_a;
	String low_b;
	uint32_t seen[65536] = {};
	for (int i = 1; i < 200000 && low_b.is_empty(); i++) {
		const String text = "bucket" + String::num_int64(i);
		const uint32_t h = text.hash();
		const uint32_t prev = seen[h & 0xFFFF];
		if (prev && String("bucket" + String::num_int64(prev)).hash() != h) {
			low_a = "bucket" + String::num_int64(prev);
			low_b = text;
		}
		seen[h & 0xFFFF] = i;
	}
	ASSERT_FALSE(low_b.is_empty());

	for (int round = 0; round < 2; round++) {
		const String first = round == 0 ? String("Aa") : low_a;
		const String second = round == 0 ? String("B@") : low_b;
		for (int drop = 0; drop < 2; drop++) {
			StringName names[2] = { StringName(first), StringName(second) };
			ASSERT_NE(names[0], names[1]);
			ASSERT_EQ(names[0].hash() & 0xFFFF, names[1].hash() & 0xFFFF);
			const StringName kept = names[1 - drop];
			names[drop].unref();
			// The other one is still found in the chain.
			EXPECT_EQ(StringName(1 - drop == 0 ? first : second), kept);
			EXPECT_EQ(refcount_of(kept), 2u);
			// And the dropped text comes back as a new, separate entry.
			const StringName again(drop == 0 ? first : second);
			EXPECT_NE(again, kept);
			EXPECT_EQ(refcount_of(again), 1u);
		}
	}
}

TEST(StringName, StaticReferences) {
	ErrorCapture capture;
	StringName s("static_ref_name", true);
	StringName copy = s;
	EXPECT_EQ(static_count_of(s), 1u);
	EXPECT_EQ(refcount_of(s), 2u);
	StringName again("static_ref_name", true);
	EXPECT_EQ(static_count_of(s), 2u);
	EXPECT_EQ(refcount_of(s), 3u);
	copy.unref();
	again.unref();
	EXPECT_TRUE(capture.errors.empty());

	// A static reference reaching zero is a bug, reported once the table is unlocked.
	s.unref();
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "BUG: Unreferenced static string to 0: static_ref_name");
	EXPECT_EQ(capture.errors[0].function, "unref");
	EXPECT_EQ(capture.errors[0].file, "core/string/string_name.cpp");

	CoreGlobals::leak_reporting_enabled = false;
	StringName quiet("static_ref_quiet", true);
	quiet.unref();
	CoreGlobals::leak_reporting_enabled = true;
	EXPECT_EQ(capture.errors.size(), 1u);
}

namespace {

// An error handler that interns a name while handling a report: the table
// lock must not be held around reports.
void interning_error_handler(void *p_userdata, const char *, const char *, int, const char *p_error, const char *, bool, ErrorHandlerType) {
	StringName name(String("from_handler_") + p_error);
	((std::atomic<int> *)p_userdata)->fetch_add(name == StringName() ? 0 : 1);
}

} // namespace

TEST(StringName, ReportHandlersMayInternNames) {
	ErrorCapture capture;
	std::atomic<int> interned = 0;
	ErrorHandlerList handler;
	handler.callback = interning_error_handler;
	handler.userdata = &interned;
	add_error_handler(&handler);
	StringName s("static_for_handler", true);
	s.unref();
	remove_error_handler(&handler);
	EXPECT_EQ(interned.load(), 1);
	EXPECT_EQ(capture.errors.size(), 1u);
}

namespace {

struct PrintLog {
	PrintHandlerList record;
	std::vector<std::string> lines;
	static void callback(void *p_userdata, const String &p_string, bool, bool) {
		PrintLog *self = (PrintLog *)p_userdata;
		self->lines.push_back(to_std(p_string));
		// Interning from a print handler during clean-up reports instead of deadlocking.
		StringName probe("probe_from_print_handler");
	}
	PrintLog() {
		record.callback = callback;
		record.userdata = this;
	}
};

int failures = 0;

void check(bool p_ok, const char *p_what) {
	if (!p_ok) {
		fprintf(stderr, "check failed: %s\n", p_what);
		failures++;
	}
}

#define CHECK(m_cond) check(m_cond, #m_cond)

// Runs in a child process: clean-up and a new set-up change the whole table.
void setup_cleanup_cycle() {
	ErrorCapture capture;
	PrintLog log;
	add_print_handler(&log.record);
	OS::get_singleton()->set_verbose_stdout(true);

	StringName held("held_at_cleanup");
	StringName held_copy = held;
	const StringName static_only("static_only_at_cleanup", true);
	const uint32_t held_hash = held.hash();

	StringName::cleanup();

	// One orphan line for the name held twice; the static one is silent.
	bool found_orphan = false;
	for (const std::string &line : log.lines) {
		CHECK(line.find("static_only_at_cleanup") == std::string::npos);
		found_orphan = found_orphan || line == "Orphan StringName: held_at_cleanup (static: 0, total: 2)";
	}
	CHECK(found_orphan);
	CHECK(!log.lines.empty() && log.lines.back().rfind("StringName: ", 0) == 0 && log.lines.back().find(" unclaimed string names at exit.") != std::string::npos);

	// Names still held stay readable after the clean-up.
	CHECK(to_std(held) == "held_at_cleanup");
	CHECK(held.hash() == held_hash);
	CHECK(to_std(static_only) == "static_only_at_cleanup");

	// Without a table: every construction reports and gives the empty name.
	capture.clear();
	StringName late("late");
	StringName late_copy(held);
	held_copy.unref();
	CHECK(late == StringName());
	CHECK(late_copy == StringName());
	CHECK(capture.errors.size() == 3);
	if (capture.errors.size() == 3) {
		CHECK(capture.errors[0].error == "Condition \"!configured\" is true.");
		CHECK(capture.errors[0].function == "StringName");
		CHECK(capture.errors[1].function == "StringName");
		CHECK(capture.errors[2].error == "Condition \"!configured\" is true.");
		CHECK(capture.errors[2].function == "unref");
	}

	// A new set-up, then a second one that reports.
	capture.clear();
	StringName::setup();
	StringName::setup();
	CHECK(capture.errors.size() == 1);
	if (capture.errors.size() == 1) {
		CHECK(capture.errors[0].error == "Condition \"configured\" is true.");
		CHECK(capture.errors[0].function == "setup");
	}

	// The new table knows nothing of the old entries; dropping them leaves it intact.
	StringName fresh("held_at_cleanup");
	CHECK(fresh != held);
	CHECK(refcount_of(fresh) == 1);
	held.unref();
	held_copy.unref();
	CHECK(StringName("held_at_cleanup") == fresh);
	CHECK(refcount_of(fresh) == 1);

	remove_print_handler(&log.record);
	OS::get_singleton()->set_verbose_stdout(false);
	fflush(stdout);
	exit(failures == 0 ? 0 : 1);
}

} // namespace

TEST(StringNameDeathTest, CleanupKeepsHeldNamesAndReportsOrphans) {
	EXPECT_EXIT(setup_cleanup_cycle(), testing::ExitedWithCode(0), "");
}

TEST(StringNameDeathTest, CleanupWithoutVerbosePrintsNothing) {
	EXPECT_EXIT(
			{
				ErrorCapture capture;
				PrintLog log;
				add_print_handler(&log.record);
				StringName held("held_quietly");
				StringName::cleanup();
				remove_print_handler(&log.record);
				exit(log.lines.empty() && to_std(held) == "held_quietly" ? 0 : 1);
			},
			testing::ExitedWithCode(0), "");
}

TEST(StringName, ThreadsInternAndDropConcurrently) {
	ErrorCapture capture;
	constexpr int THREADS = 8;
	constexpr int ROUNDS = 400;
	const char *shared_texts[] = { "shared_a", "shared_b", "shared_c", "shared_d" };
	const StringName held_shared(shared_texts[0]);

	std::atomic<int> mismatches = 0;
	std::latch start(THREADS);
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			start.arrive_and_wait();
			for (int i = 0; i < ROUNDS; i++) {
				// The same names from every thread: entries die and are re-created
				// while other threads look them up.
				const StringName s(shared_texts[i % 4]);
				const StringName s2{ String(shared_texts[i % 4]) };
				if (s != s2 || s.hash() != String(shared_texts[i % 4]).hash()) {
					mismatches++;
				}
				if (i % 4 == 0 && s != held_shared) {
					mismatches++;
				}
				// Names of this thread only.
				const String own = "thread" + String::num_int64(t) + "_" + String::num_int64(i % 16);
				StringName mine(own);
				StringName copy = mine;
				if (copy != mine || !(copy == own)) {
					mismatches++;
				}
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(mismatches.load(), 0);
	// Every thread's references are gone.
	EXPECT_EQ(refcount_of(held_shared), 1u);
	EXPECT_EQ(refcount_of(StringName("shared_b")), 1u);
	EXPECT_EQ(refcount_of(StringName("thread3_5")), 1u);
	EXPECT_TRUE(capture.errors.empty());
}
