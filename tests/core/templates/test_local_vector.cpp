#include "core/templates/local_vector.h"

#include "core/string/ustring.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

template <typename T, typename U>
std::vector<int> values_of(const LocalVector<T, U> &p_vector) {
	std::vector<int> v;
	for (const T &x : p_vector) {
		v.push_back((int)x);
	}
	return v;
}

} // namespace

TEST(LocalVector, CapacityGrowth) {
	LocalVector<int> v;
	EXPECT_EQ(v.ptr(), nullptr);
	std::vector<uint32_t> capacities = { v.get_capacity() };
	for (int i = 0; i < 12; i++) {
		v.push_back(i);
		if (v.get_capacity() != capacities.back()) {
			capacities.push_back(v.get_capacity());
		}
	}
	EXPECT_EQ(capacities, (std::vector<uint32_t>{ 0, 2, 3, 5, 8, 12 }));

	// reserve takes the larger of the growth, the request and 2; never shrinks.
	LocalVector<int> r;
	r.reserve(1);
	EXPECT_EQ(r.get_capacity(), 2u);
	r.reserve(10);
	EXPECT_EQ(r.get_capacity(), 10u);
	r.reserve(11);
	EXPECT_EQ(r.get_capacity(), 15u);
	r.reserve(3);
	EXPECT_EQ(r.get_capacity(), 15u);

	// The exact form grows to the request.
	LocalVector<int, uint32_t, false, true> tight;
	tight.push_back(1);
	tight.push_back(2);
	tight.push_back(3);
	EXPECT_EQ(tight.get_capacity(), 3u);
}

// Elements of type char are constructed in place too: placement construction
// through a char pointer must not reach the engine's allocating new.
TEST(LocalVector, CharElementsSurviveGrowth) {
	LocalVector<char> v;
	for (int i = 0; i < 1000; i++) {
		v.push_back((char)('a' + i % 26));
	}
	ASSERT_EQ(v.size(), 1000u);
	for (int i = 0; i < 1000; i++) {
		ASSERT_EQ(v[i], (char)('a' + i % 26)) << i;
	}
	v.resize(2000);
	EXPECT_EQ(v[999], (char)('a' + 999 % 26));
}

TEST(LocalVector, RemoveAndInsert) {
	LocalVector<String> v;
	v.push_back("a");
	v.push_back("b");
	v.push_back("c");
	v.remove_at_unordered(0);
	ASSERT_EQ(v.size(), 2u);
	EXPECT_EQ(v[0], "c");
	EXPECT_EQ(v[1], "b");
	v.insert(1, "x");
	v.insert(3, "end");
	v.insert(0, "start");
	std::vector<String> all(v.begin(), v.end());
	EXPECT_EQ(all, (std::vector<String>{ "start", "c", "x", "b", "end" }));
	v.remove_at(1);
	all.assign(v.begin(), v.end());
	EXPECT_EQ(all, (std::vector<String>{ "start", "x", "b", "end" }));

	{
		ErrorCapture capture;
		v.remove_at(4);
		v.remove_at_unordered(9);
		v.insert(5, "far");
		EXPECT_EQ(capture.texts(), (std::vector<std::string>{
										   "Index p_index = 4 is out of bounds (count = 4).",
										   "Index p_index = 9 is out of bounds (count = 4).",
										   "Index p_pos = 5 is out of bounds (count + 1 = 5).",
								   }));
		EXPECT_EQ(capture.errors[0].function, "remove_at");
		EXPECT_EQ(capture.errors[0].file, "core/templates/local_vector.h");
		EXPECT_EQ(v.size(), 4u);
	}

	EXPECT_DEATH((void)v[4], "FATAL: Index p_index = 4 is out of bounds \\(count = 4\\)\\.\n   at: operator\\[\\] \\(core/templates/local_vector.h");
}

TEST(LocalVector, PushBackOfItsOwnElement) {
	// The pushed value lives in the storage that growth moves.
	LocalVector<String> v;
	v.push_back("first value, long enough");
	v.push_back("second");
	ASSERT_EQ(v.size(), v.get_capacity());
	v.push_back(v[0]);
	ASSERT_EQ(v.size(), v.get_capacity());
	v.insert(0, v[2]);
	EXPECT_EQ(v[0], "first value, long enough");
	EXPECT_EQ(v[3], "first value, long enough");
	EXPECT_EQ(v[1], "first value, long enough");
	EXPECT_EQ(v[2], "second");
}

TEST(LocalVector, LifetimesAndCopies) {
	Tracked::alive = 0;
	{
		LocalVector<Tracked> v;
		v.resize(10);
		EXPECT_EQ(Tracked::alive, 10);
		v.resize(4);
		EXPECT_EQ(Tracked::alive, 4);
		v.push_back(Tracked(7));
		v.remove_at(0);
		v.remove_at_unordered(0);
		EXPECT_EQ(Tracked::alive, 3);
		LocalVector<Tracked> copy(v);
		EXPECT_EQ(Tracked::alive, 6);
		copy = v;
		copy = copy;
		EXPECT_EQ(Tracked::alive, 6);
		LocalVector<Tracked> moved(std::move(copy));
		EXPECT_EQ(copy.size(), 0u);
		EXPECT_EQ(moved[0].value, 7);
		v.clear();
		EXPECT_EQ(Tracked::alive, 3);
		EXPECT_GE(v.get_capacity(), 5u);
	}
	EXPECT_EQ(Tracked::alive, 0);

	// Plain elements are not cleared by growing, but exist.
	LocalVector<uint8_t> bytes;
	bytes.resize(3);
	EXPECT_EQ(bytes.size(), 3u);
	EXPECT_EQ(bytes.get_capacity(), 3u);
}

TEST(LocalVector, RandomizedAgainstStdVector) {
	std::mt19937 rng(5);
	LocalVector<int> v;
	LocalVector<int, uint64_t> wide;
	std::vector<int> model;
	for (int step = 0; step < 20000; step++) {
		const int op = (int)(rng() % 8);
		const int value = (int)rng();
		if (op < 3) {
			v.push_back(value);
			wide.push_back(value);
			model.push_back(value);
		} else if (op == 3) {
			const uint32_t pos = (uint32_t)(rng() % (model.size() + 1));
			v.insert(pos, value);
			wide.insert(pos, value);
			model.insert(model.begin() + pos, value);
		} else if (op == 4 && !model.empty()) {
			const uint32_t pos = (uint32_t)(rng() % model.size());
			v.remove_at(pos);
			wide.remove_at(pos);
			model.erase(model.begin() + pos);
		} else if (op == 5 && !model.empty()) {
			const uint32_t pos = (uint32_t)(rng() % model.size());
			v.remove_at_unordered(pos);
			wide.remove_at_unordered(pos);
			model[pos] = model.back();
			model.pop_back();
		} else if (op == 6) {
			const uint32_t n = (uint32_t)(rng() % (model.size() + 4));
			const size_t old = model.size();
			v.resize(n);
			wide.resize(n);
			model.resize(n);
			for (size_t i = old; i < n; i++) {
				v[i] = wide[i] = model[i] = (int)i; // New plain elements are not cleared.
			}
		} else if (op == 7 && !model.empty()) {
			const uint32_t pos = (uint32_t)(rng() % model.size());
			v[pos] = value;
			wide[pos] = value;
			model[pos] = value;
		}
		ASSERT_EQ(v.size(), model.size());
		ASSERT_GE(v.get_capacity(), v.size());
	}
	EXPECT_EQ(values_of(v), model);
	EXPECT_EQ(values_of(wide), model);
}
