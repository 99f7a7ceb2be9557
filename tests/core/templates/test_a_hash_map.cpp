#include "core/templates/a_hash_map.h"

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace {

struct FewBucketsHasher {
	static uint32_t hash(int p_key) { return (uint32_t)(p_key % 5) * 16u; }
};

template <typename M>
std::vector<int> keys_of(const M &p_map) {
	std::vector<int> keys;
	for (const auto &kv : p_map) {
		keys.push_back(kv.key);
	}
	return keys;
}

} // namespace

TEST(AHashMap, CapacityGrowthAndRounding) {
	AHashMap<int, int> map;
	EXPECT_EQ(map.get_capacity(), 16u);
	for (int i = 0; i < 12; i++) {
		map.insert(i, i);
	}
	EXPECT_EQ(map.get_capacity(), 16u);
	map.insert(12, 12);
	EXPECT_EQ(map.get_capacity(), 32u);
	for (int i = 13; i < 24; i++) {
		map.insert(i, i);
	}
	EXPECT_EQ(map.get_capacity(), 32u);
	map.insert(24, 24);
	EXPECT_EQ(map.get_capacity(), 64u);
	for (int i = 0; i < 25; i++) {
		ASSERT_EQ(map.get(i), i);
	}

	// Slot counts: the next power of two, at least 4.
	struct Case {
		uint32_t request;
		uint32_t slots;
	};
	const Case cases[] = { { 0, 4 }, { 2, 4 }, { 4, 4 }, { 5, 8 }, { 8, 8 }, { 17, 32 }, { 100, 128 }, { 1u << 31, 1u << 31 } };
	for (const Case &c : cases) {
		AHashMap<int, int> fresh;
		fresh.reserve(c.request);
		EXPECT_EQ(fresh.get_capacity(), c.slots) << c.request;
	}

	// The first insertion allocates at the reserved size; so does the 4-slot table (3 pairs).
	AHashMap<int, int> reserved;
	reserved.reserve(100);
	reserved.insert(1, 1);
	EXPECT_EQ(reserved.get_capacity(), 128u);
	AHashMap<int, int> tiny;
	tiny.reserve(2);
	for (int i = 0; i < 3; i++) {
		tiny.insert(i, i);
	}
	EXPECT_EQ(tiny.get_capacity(), 4u);
	tiny.insert(3, 3);
	EXPECT_EQ(tiny.get_capacity(), 8u);

	// With pairs present only a larger request rehashes.
	tiny.reserve(6);
	EXPECT_EQ(tiny.get_capacity(), 8u);
	tiny.reserve(33);
	EXPECT_EQ(tiny.get_capacity(), 64u);
	EXPECT_EQ(keys_of(tiny), (std::vector<int>{ 0, 1, 2, 3 }));

	// A request whose slot count would not fit 32 bits is refused.
	ErrorCapture capture;
	AHashMap<int, int> huge;
	huge.reserve((1u << 31) + 1);
	EXPECT_EQ(huge.get_capacity(), 16u);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST(AHashMap, InsertEraseOrderAndReset) {
	AHashMap<String, int> map;
	map.insert("a", 1);
	map.insert("b", 2);
	map.insert("c", 3);
	EXPECT_TRUE(map.erase("a"));
	std::vector<String> order;
	for (const KeyValue<String, int> &kv : map) {
		order.push_back(kv.key);
	}
	EXPECT_EQ(order, (std::vector<String>{ "c", "b" }));
	EXPECT_EQ(map.get("c"), 3);
	EXPECT_FALSE(map.erase("a"));

	// An existing key is overwritten in place.
	AHashMap<String, int>::Iterator it = map.insert("b", 20);
	EXPECT_EQ(it, map.find("b"));
	EXPECT_EQ(it->value, 20);
	EXPECT_EQ(map.size(), 2u);
	EXPECT_EQ(map.get_by_index(1).key, "b");

	EXPECT_EQ(map["new"], 0);
	EXPECT_EQ(map.size(), 3u);
	EXPECT_EQ(map.getptr("none"), nullptr);
	EXPECT_EQ(map.find("none"), map.end());

	for (int i = 0; i < 40; i++) {
		map.insert(String::num_int64(i), i);
	}
	EXPECT_EQ(map.get_capacity(), 64u);
	map.reset();
	EXPECT_EQ(map.size(), 0u);
	EXPECT_EQ(map.get_capacity(), 16u);
	EXPECT_FALSE(map.has("b"));
	map.insert("x", 1);
	EXPECT_EQ(map.get_capacity(), 16u);

	// The instances compiled into the core.
	AHashMap<StringName, int> names;
	names[StringName()] = 4;
	EXPECT_EQ(names[StringName()], 4);
}

TEST(AHashMap, LookupWritesPositionsOnlyWhenFound) {
	AHashMap<int, int> map;
	uint32_t element_idx = 77;
	uint32_t meta_idx = 88;
	EXPECT_FALSE(map._lookup_idx(1, element_idx, meta_idx));
	map.insert(1, 10);
	map.insert(2, 20);
	EXPECT_FALSE(map._lookup_idx(3, element_idx, meta_idx));
	EXPECT_EQ(element_idx, 77u);
	EXPECT_EQ(meta_idx, 88u);
	EXPECT_TRUE(map._lookup_idx(2, element_idx, meta_idx));
	EXPECT_EQ(element_idx, 1u);
	EXPECT_EQ(meta_idx, hash_fmix32(2) & 15u);
}

TEST(AHashMap, FatalReads) {
	AHashMap<int, int> map;
	map.insert(1, 1);
	const AHashMap<int, int> &cmap = map;
	EXPECT_DEATH((void)map.get(5), "AHashMap key not found.\n   at: get \\(core/templates/a_hash_map.h");
	EXPECT_DEATH((void)cmap[5], "FATAL: Condition \"!exists\" is true.\n   at: operator\\[\\] \\(core/templates/a_hash_map.h");
	EXPECT_DEATH((void)map.get_by_index(1), "FATAL: Index p_index = 1 is out of bounds \\(_size = 1\\)\\.\n   at: get_by_index");
}

TEST(AHashMap, CopyAndLifetimes) {
	AHashMap<String, String> map;
	for (int i = 0; i < 30; i++) {
		map.insert(String::num_int64(i), String::num_int64(i * 2));
	}
	map.erase("4");
	AHashMap<String, String> copy(map);
	EXPECT_EQ(copy.size(), map.size());
	EXPECT_EQ(copy.get_capacity(), map.get_capacity());
	for (uint32_t i = 0; i < map.size(); i++) {
		EXPECT_EQ(copy.get_by_index(i).key, map.get_by_index(i).key);
		EXPECT_EQ(copy.get(map.get_by_index(i).key), map.get_by_index(i).value);
	}
	AHashMap<String, String> assigned;
	assigned.insert("zz", "zz");
	assigned = copy;
	assigned = assigned;
	EXPECT_FALSE(assigned.has("zz"));
	EXPECT_EQ(assigned.size(), 29u);
	AHashMap<String, String> moved(std::move(assigned));
	EXPECT_EQ(assigned.size(), 0u);
	EXPECT_EQ(moved.get("7"), "14");
	// The copy owns its own strings.
	copy.get("7") = "changed";
	EXPECT_EQ(map.get("7"), "14");
}

TEST(AHashMap, RandomizedAgainstStd) {
	std::mt19937 rng(4321);
	for (int round = 0; round < 3; round++) {
		AHashMap<int, int> map;
		AHashMap<int, int, FewBucketsHasher> collide;
		std::unordered_map<int, int> model;
		const int key_range = round == 0 ? 25 : 4000;
		for (int step = 0; step < 20000; step++) {
			const int key = (int)(rng() % key_range);
			const int op = (int)(rng() % 8);
			if (op < 4) {
				const int value = (int)rng();
				model[key] = value;
				map.insert(key, value);
				collide[key] = value;
			} else if (op < 6) {
				const bool had = model.erase(key) > 0;
				ASSERT_EQ(map.erase(key), had);
				ASSERT_EQ(collide.erase(key), had);
			} else {
				const auto it = model.find(key);
				const int *found = map.getptr(key);
				ASSERT_EQ(found != nullptr, it != model.end());
				ASSERT_EQ(collide.has(key), it != model.end());
				if (found) {
					ASSERT_EQ(*found, it->second);
					ASSERT_EQ(collide.get(key), it->second);
				}
			}
			ASSERT_EQ(map.size(), model.size());
			ASSERT_EQ(collide.size(), model.size());
		}
		// Every pair is reachable by position and by key.
		for (uint32_t i = 0; i < collide.size(); i++) {
			const KeyValue<int, int> &kv = collide.get_by_index(i);
			ASSERT_EQ(model.at(kv.key), kv.value);
			uint32_t element_idx = 0;
			uint32_t meta_idx = 0;
			ASSERT_TRUE(collide._lookup_idx(kv.key, element_idx, meta_idx));
			ASSERT_EQ(element_idx, i);
		}
	}
}
