#include "core/templates/vector.h"

#include "core/string/ustring.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

namespace {

template <typename T>
Vector<T> make(std::initializer_list<int> p_values) {
	Vector<T> v;
	for (int x : p_values) {
		v.push_back(T(x));
	}
	return v;
}

} // namespace

TEST(CowData, LayoutIsAPointerAfterThreeWords) {
	Vector<int> v = { 1, 2, 3 };
	const uint64_t *words = (const uint64_t *)v.ptr() - 3;
	EXPECT_EQ(words[0], 1u); // Reference count.
	EXPECT_EQ(words[1], 3u); // Capacity: exactly the initializer's size.
	EXPECT_EQ(words[2], 3u); // Size.
	Vector<int> w = v;
	EXPECT_EQ(words[0], 2u);
	EXPECT_EQ(sizeof(Vector<int>), 16u);
	EXPECT_EQ(sizeof(String), sizeof(void *));
}

TEST(CowData, CapacityPolicy) {
	struct Case {
		int64_t start_capacity; // Reached by reserve_exact on a unique buffer.
		int64_t start_size;
		int64_t new_size;
		int64_t expected_capacity;
	};
	const Case cases[] = {
		{ 0, 0, 1, 2 }, // First buffer: at least 2.
		{ 0, 0, 3, 3 }, // First buffer: exactly n from 2 upwards.
		{ 4, 4, 5, 6 }, // Growth by half, rounded up.
		{ 3, 3, 4, 5 },
		{ 4, 4, 10, 10 }, // The request when it is larger than the growth.
		{ 100, 100, 30, 100 }, // Not below a quarter: kept.
		{ 100, 100, 24, 36 }, // Below a quarter: n + ceil(n/2).
		{ 100, 100, 0, 0 }, // Empty: released.
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.start_capacity << "/" << c.start_size << " -> " << c.new_size);
		Vector<int> v;
		if (c.start_capacity) {
			ASSERT_EQ(v.reserve_exact(c.start_capacity), OK);
			ASSERT_EQ(v.resize(c.start_size), OK);
			ASSERT_EQ(v.capacity(), c.start_capacity);
		}
		ASSERT_EQ(v.resize(c.new_size), OK);
		EXPECT_EQ(v.size(), c.new_size);
		EXPECT_EQ(v.capacity(), c.expected_capacity);
		EXPECT_EQ(v.ptr() == nullptr, c.new_size == 0);
	}

	Vector<int> first;
	first.push_back(1);
	EXPECT_EQ(first.capacity(), 2);
}

TEST(CowData, CopyOnWriteAndSharing) {
	Vector<Tracked> a = make<Tracked>({ 1, 2, 3 });
	{
		Vector<Tracked> b = a;
		EXPECT_EQ(a.ptr(), b.ptr());
		EXPECT_EQ(b.resize(3), OK); // Same size: stays shared.
		EXPECT_EQ(a.ptr(), b.ptr());
		b.write[1] = Tracked(20);
		EXPECT_NE(a.ptr(), b.ptr());
		EXPECT_EQ(a[1].value, 2);
		EXPECT_EQ(b[1].value, 20);
		EXPECT_EQ(*((const uint64_t *)a.ptr() - 3), 1u);
		EXPECT_EQ(*((const uint64_t *)b.ptr() - 3), 1u);

		// Every mutation of a shared buffer leaves the other handle unchanged.
		Vector<Tracked> c = a;
		c.push_back(Tracked(4));
		c.insert(0, Tracked(0));
		c.remove_at(1);
		c.resize(2);
		EXPECT_EQ(a.size(), 3);
		EXPECT_EQ(a[0].value, 1);
		EXPECT_EQ(c.size(), 2);
		EXPECT_EQ(c[0].value, 0);
		EXPECT_EQ(c[1].value, 2);
	}
	a.clear();
	EXPECT_EQ(Tracked::alive, 0);
}

TEST(CowData, ElementsAreConstructedAndDestroyedOnce) {
	{
		Vector<Tracked> v;
		v.resize(5);
		EXPECT_EQ(Tracked::alive, 5);
		v.resize(2);
		EXPECT_EQ(Tracked::alive, 2);
		v.insert(1, Tracked(9));
		v.remove_at(0);
		Vector<Tracked> w = v;
		w.push_back(Tracked(1));
		EXPECT_EQ(Tracked::alive, 2 + 3);
	}
	EXPECT_EQ(Tracked::alive, 0);

	Vector<int> z;
	z.resize(4);
	for (int x : z) {
		EXPECT_EQ(x, 0); // Plain values are zero-filled.
	}
}

TEST(CowData, SearchesAndSlices) {
	const Vector<int> v = { 1, 2, 2, 3 };
	struct FindCase {
		int value;
		int64_t from;
		int64_t find;
		int64_t rfind;
	};
	const FindCase cases[] = {
		{ 3, -1, 3, 3 },
		{ 2, -1, -1, 2 },
		{ 1, -5, -1, -1 },
		{ 2, 4, -1, -1 },
		{ 2, 2, 2, 2 },
		{ 1, 0, 0, 0 },
	};
	for (const FindCase &c : cases) {
		SCOPED_TRACE(testing::Message() << c.value << " from " << c.from);
		EXPECT_EQ(v.find(c.value, c.from), c.find);
		EXPECT_EQ(v.rfind(c.value, c.from), c.rfind);
	}
	EXPECT_EQ(v.count(2), 2);
	EXPECT_EQ(v.bsearch(2, true), 1);
	EXPECT_EQ(v.bsearch(2, false), 3);
	EXPECT_EQ(Vector<int>().bsearch(2, true), 0);
	EXPECT_EQ(v.slice(-2), (Vector<int>{ 2, 3 }));
	EXPECT_EQ(v.slice(1, 3), (Vector<int>{ 2, 2 }));
	EXPECT_EQ(v.slice(-100, 100), v);

	ErrorCapture capture;
	EXPECT_TRUE(v.slice(3, 1).is_empty());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"begin > end\" is true. Returning: result");
	EXPECT_EQ(capture.errors[0].file, "core/templates/vector.h");
}

TEST(CowData, MisuseIsReported) {
	ErrorCapture capture;
	Vector<int> v = { 1, 2, 3 };
	EXPECT_EQ(v.resize(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v.insert(4, 9), ERR_INVALID_PARAMETER);
	v.remove_at(3);
	v.set(-1, 5);
	EXPECT_EQ(v.reserve(-2), ERR_INVALID_PARAMETER);
	EXPECT_FALSE(v.erase(42));
	EXPECT_EQ(v, (Vector<int>{ 1, 2, 3 }));

	struct Expected {
		const char *function;
		const char *error;
		const char *file;
	};
	const Expected expected[] = {
		{ "resize", "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER", "core/templates/cowdata.h" },
		{ "insert", "Index p_pos = 4 is out of bounds (new_size = 4).", "core/templates/cowdata.h" },
		{ "remove_at", "Index p_index = 3 is out of bounds (prev_size = 3).", "core/templates/cowdata.h" },
		{ "set", "Index p_index = -1 is out of bounds (size() = 3).", "core/templates/cowdata.h" },
		{ "reserve", "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER", "core/templates/vector.h" },
	};
	ASSERT_EQ(capture.errors.size(), std::size(expected));
	for (size_t i = 0; i < std::size(expected); i++) {
		EXPECT_EQ(capture.errors[i].function, expected[i].function);
		EXPECT_EQ(capture.errors[i].error, expected[i].error);
		EXPECT_EQ(capture.errors[i].file, expected[i].file);
	}

	// A buffer whose byte count cannot be represented fails like a failed allocation.
	capture.clear();
	Vector<int> huge;
	EXPECT_EQ(huge.resize(INT64_MAX), ERR_OUT_OF_MEMORY);
	EXPECT_TRUE(huge.is_empty());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "_alloc_exact");
	EXPECT_EQ(capture.errors[0].error, "Parameter \"mem_new\" is null.");
	EXPECT_FALSE(huge.push_back(1));
}

TEST(CowData, AppendAndPushBackResults) {
	Vector<String> v;
	EXPECT_FALSE(v.push_back(String("a")));
	String moved = "b";
	EXPECT_FALSE(v.push_back(std::move(moved)));
	EXPECT_TRUE(moved.is_empty());
	v.append_array(v); // Appending itself.
	ASSERT_EQ(v.size(), 4);
	EXPECT_EQ(v[2], "a");
	EXPECT_EQ(v[3], "b");
	v.fill("z");
	EXPECT_EQ(v.count("z"), 4);
	EXPECT_TRUE(v.erase("z"));
	EXPECT_EQ(v.size(), 3);
	v.insert(v.size(), "end");
	EXPECT_EQ(v[3], "end");
	v.remove_at(3);
	v.remove_at(0);
	v.remove_at(0);
	v.remove_at(0);
	EXPECT_EQ(v.ptr(), nullptr); // The last element's removal releases the buffer.
}

// Appending into spare room constructs in place; a shared buffer is copied
// first even when it has room, and an element of the buffer itself can be
// appended.
TEST(CowData, PushBackIntoSpareRoom) {
	{
		Vector<Tracked> v;
		ASSERT_EQ(v.reserve(8), OK);
		v.push_back(Tracked(1));
		v.push_back(Tracked(2));
		const Tracked *buffer = v.ptr();
		Vector<Tracked> shared = v;
		v.push_back(Tracked(3));
		EXPECT_NE(v.ptr(), buffer);
		EXPECT_EQ(shared.ptr(), buffer);
		ASSERT_EQ(shared.size(), 2);
		ASSERT_EQ(v.size(), 3);
		EXPECT_EQ(v[2].value, 3);

		// shared owns its buffer alone again, with room for six more.
		const Tracked &first = shared[0];
		shared.push_back(first);
		Tracked moved(7);
		shared.push_back(std::move(moved));
		EXPECT_EQ(shared.ptr(), buffer);
		ASSERT_EQ(shared.size(), 4);
		EXPECT_EQ(shared[2].value, 1);
		EXPECT_EQ(shared[3].value, 7);
		EXPECT_EQ(Tracked::alive, 3 + 4 + 1);
	}
	EXPECT_EQ(Tracked::alive, 0);

	Vector<String> texts;
	texts.push_back("x");
	for (int i = 0; i < 40; i++) {
		texts.push_back(texts[i]); // Sometimes into room, sometimes growing.
	}
	ASSERT_EQ(texts.size(), 41);
	for (const String &t : texts) {
		EXPECT_EQ(t, "x");
	}
}

TEST(CowData, MatchesStdVectorUnderRandomEdits) {
	std::mt19937 rng(1234);
	Vector<int> v;
	std::vector<int> ref;
	Vector<int> snapshot;
	std::vector<int> snapshot_ref;
	for (int step = 0; step < 20000; step++) {
		int op = rng() % 7;
		int value = (int)(rng() % 1000);
		switch (op) {
			case 0:
			case 1:
				v.push_back(value);
				ref.push_back(value);
				break;
			case 2: {
				int64_t pos = ref.empty() ? 0 : rng() % (ref.size() + 1);
				v.insert(pos, value);
				ref.insert(ref.begin() + pos, value);
			} break;
			case 3:
				if (!ref.empty()) {
					int64_t pos = rng() % ref.size();
					v.remove_at(pos);
					ref.erase(ref.begin() + pos);
				}
				break;
			case 4: {
				int64_t n = rng() % 64;
				v.resize(n);
				ref.resize(n);
			} break;
			case 5:
				snapshot = v; // Share, so later edits must copy.
				snapshot_ref = ref;
				break;
			case 6:
				if (!ref.empty()) {
					int64_t pos = rng() % ref.size();
					v.write[pos] = value;
					ref[pos] = value;
				}
				break;
		}
		ASSERT_EQ(v.size(), (int64_t)ref.size());
		ASSERT_LE(v.size(), v.capacity());
	}
	for (size_t i = 0; i < ref.size(); i++) {
		ASSERT_EQ(v[i], ref[i]);
	}
	ASSERT_EQ(snapshot.size(), (int64_t)snapshot_ref.size());
	for (size_t i = 0; i < snapshot_ref.size(); i++) {
		ASSERT_EQ(snapshot[i], snapshot_ref[i]);
	}
}

TEST(CowData, SharedAcrossThreads) {
	Vector<String> shared;
	for (int i = 0; i < 64; i++) {
		shared.push_back(String("item"));
	}
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([shared, t] {
			for (int i = 0; i < 2000; i++) {
				Vector<String> copy = shared;
				if (i % 100 == t) {
					copy.write[0] = "changed"; // Copies: the shared buffer is never written.
				}
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(shared[0], "item");
	EXPECT_EQ(*((const uint64_t *)shared.ptr() - 3), 1u);
}

TEST(CowDataDeathTest, BadReadsAreFatal) {
	Vector<int> v = { 1, 2, 3 };
	EXPECT_DEATH((void)v[5], "FATAL: Index p_index = 5 is out of bounds \\(size\\(\\) = 3\\)\\.\n   at: get \\(core/templates/cowdata.h");
	EXPECT_DEATH(v.write[3] = 1, "FATAL: Index p_index = 3 is out of bounds \\(\\(\\(Vector<T> \\*\\)\\(this\\)\\)->_cowdata.size\\(\\) = 3\\)\\.");
}
