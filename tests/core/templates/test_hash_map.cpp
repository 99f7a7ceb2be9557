#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"

#include "core/string/ustring.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Reaches the private members below without the containers naming the test:
// access checks do not apply to the arguments of an explicit instantiation, so
// instantiating PrivateMember with &Class::member hands that pointer to member
// out through the friend function member_of(Tag).
template <typename Tag, typename Tag::Type Member>
struct PrivateMember {
	friend constexpr typename Tag::Type member_of(Tag) { return Member; }
};

#define PRIVATE_MEMBER(m_tag, m_class, m_type, m_member)         \
	struct m_tag {                                               \
		using Type = m_type m_class::*;                          \
		friend constexpr Type member_of(m_tag);                  \
	};                                                           \
	template struct PrivateMember<m_tag, &m_class::m_member>

using IntMap = HashMap<int, int>;
using IntSet = HashSet<int>;
PRIVATE_MEMBER(MapCapacityIndex, IntMap, uint32_t, _capacity_idx);
PRIVATE_MEMBER(MapSize, IntMap, uint32_t, _size);
PRIVATE_MEMBER(MapHashes, IntMap, uint32_t *, _hashes);
PRIVATE_MEMBER(SetCapacityIndex, IntSet, uint32_t, _capacity_idx);
PRIVATE_MEMBER(SetSize, IntSet, uint32_t, _size);
PRIVATE_MEMBER(SetHashes, IntSet, uint32_t *, _hashes);
#undef PRIVATE_MEMBER

// The tags of each container's members.
template <typename M>
struct Members;
template <>
struct Members<IntMap> {
	using CapacityIndex = MapCapacityIndex;
	using Size = MapSize;
	using Hashes = MapHashes;
};
template <>
struct Members<IntSet> {
	using CapacityIndex = SetCapacityIndex;
	using Size = SetSize;
	using Hashes = SetHashes;
};

} // namespace

// Puts a container into the state of a table at its last capacity index and
// full, without allocating its arrays (which would take tens of gigabytes).
struct HashTableTestAccess {
	template <typename M>
	static void fake_full_last_capacity(M &p_map) {
		ASSERT_TRUE(p_map.is_empty());
		p_map.*member_of(typename Members<M>::CapacityIndex()) = HASH_TABLE_SIZE_MAX - 1;
		p_map.*member_of(typename Members<M>::Size()) = 1300000000;
	}
	template <typename M>
	static void restore_empty(M &p_map) {
		p_map.*member_of(typename Members<M>::CapacityIndex()) = M::MIN_CAPACITY_INDEX;
		p_map.*member_of(typename Members<M>::Size()) = 0;
	}
	template <typename M>
	static bool has_arrays(const M &p_map) {
		return p_map.*member_of(typename Members<M>::Hashes()) != nullptr;
	}
};

namespace {

// Hashers that force collisions, to drive long probe runs and wrap-around.
struct ZeroHasher {
	static uint32_t hash(int) { return 0; }
};
struct CollidingHasher {
	static uint32_t hash(int p_key) { return (uint32_t)(p_key % 7) * 3u + 21u; }
};

template <typename M>
std::vector<int> map_keys(const M &p_map) {
	std::vector<int> keys;
	for (const auto &kv : p_map) {
		keys.push_back(kv.key);
	}
	return keys;
}

template <typename S>
std::vector<int> keys_of_set(const S &p_set) {
	std::vector<int> keys;
	for (const int &k : p_set) {
		keys.push_back(k);
	}
	return keys;
}

} // namespace

/*************************************************************************/
/*  HashMap                                                              */
/*************************************************************************/

TEST(HashMap, CapacityGrowthPoints) {
	// Each prime grows when size + 1 exceeds three quarters of it.
	struct Case {
		uint32_t inserted;
		uint32_t capacity;
	};
	const Case cases[] = {
		{ 0, 23 }, { 1, 23 }, { 17, 23 }, { 18, 47 }, { 35, 47 }, { 36, 97 }, { 72, 97 }, { 73, 193 }, { 144, 193 }, { 145, 389 },
	};
	HashMap<int, int> map;
	EXPECT_FALSE(HashTableTestAccess::has_arrays(map));
	uint32_t n = 0;
	for (const Case &c : cases) {
		while (n < c.inserted) {
			map.insert((int)n, (int)n);
			n++;
		}
		EXPECT_EQ(map.get_capacity(), c.capacity) << "after " << c.inserted << " insertions";
		EXPECT_EQ(HashTableTestAccess::has_arrays(map), c.inserted > 0);
	}
	for (uint32_t i = 0; i < n; i++) {
		ASSERT_EQ(map.get((int)i), (int)i);
	}
}

TEST(HashMap, ReserveAndClearKeepCapacity) {
	HashMap<int, int> a;
	a.reserve(10);
	EXPECT_EQ(a.get_capacity(), 23u);
	EXPECT_FALSE(HashTableTestAccess::has_arrays(a));

	HashMap<int, int> b;
	b.reserve(30);
	EXPECT_EQ(b.get_capacity(), 47u);
	EXPECT_FALSE(HashTableTestAccess::has_arrays(b));
	b.insert(1, 1);
	EXPECT_EQ(b.get_capacity(), 47u);

	// Reserve on a filled map rehashes and keeps the order.
	for (int i = 2; i <= 30; i++) {
		b.insert(i, i);
	}
	b.reserve(1000);
	EXPECT_EQ(b.get_capacity(), 1543u);
	std::vector<int> expected(30);
	for (int i = 0; i < 30; i++) {
		expected[i] = i + 1;
	}
	EXPECT_EQ(map_keys(b), expected);

	// A cleared 97-slot map refills without growing.
	HashMap<int, int> c;
	for (int i = 0; i < 60; i++) {
		c.insert(i, i);
	}
	ASSERT_EQ(c.get_capacity(), 97u);
	c.clear();
	EXPECT_TRUE(c.is_empty());
	EXPECT_EQ(c.get_capacity(), 97u);
	EXPECT_FALSE(c.has(5));
	for (int i = 100; i < 172; i++) {
		c.insert(i, i);
	}
	EXPECT_EQ(c.get_capacity(), 97u);
	EXPECT_EQ(c.size(), 72u);

	// Beyond the last prime: reported, nothing changes.
	{
		ErrorCapture capture;
		HashMap<int, int> d;
		d.reserve(1610612742u);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"new_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true.");
		EXPECT_EQ(capture.errors[0].function, "reserve");
		EXPECT_EQ(capture.errors[0].file, "core/templates/hash_map.h");
		EXPECT_EQ(d.get_capacity(), 23u);
	}
}

TEST(HashMap, InsertionOrderEraseAndFrontInsert) {
	HashMap<String, int> map;
	const char *names[] = { "one", "two", "three", "four", "five" };
	for (int i = 0; i < 5; i++) {
		map.insert(names[i], i + 1);
	}
	map.erase("three");
	std::vector<String> order;
	for (const KeyValue<String, int> &kv : map) {
		order.push_back(kv.key);
	}
	EXPECT_EQ(order, (std::vector<String>{ "one", "two", "four", "five" }));

	// An existing key keeps its place and takes the new value.
	map.insert("two", 22);
	map.insert("zero", 0, true);
	order.clear();
	for (const KeyValue<String, int> &kv : map) {
		order.push_back(kv.key);
	}
	EXPECT_EQ(order, (std::vector<String>{ "zero", "one", "two", "four", "five" }));
	EXPECT_EQ(map["two"], 22);
	EXPECT_EQ(map.size(), 5u);

	// Erasing the ends moves head and tail.
	EXPECT_TRUE(map.erase("zero"));
	EXPECT_TRUE(map.erase("five"));
	EXPECT_FALSE(map.erase("five"));
	EXPECT_EQ(map.begin()->key, "one");
	EXPECT_EQ(map.last()->key, "four");

	// operator[] inserts a default value at the tail.
	EXPECT_EQ(map["new"], 0);
	EXPECT_EQ(map.last()->key, "new");
	EXPECT_EQ(map.find("missing"), map.end());
	EXPECT_EQ(map.getptr("missing"), nullptr);
	ASSERT_NE(map.getptr("one"), nullptr);
	EXPECT_EQ(*map.getptr("one"), 1);
}

TEST(HashMap, ZeroHashAndCollisions) {
	// Every key hashes to 0 (stored as 1): one long run that wraps the table.
	HashMap<int, int, ZeroHasher> map;
	for (int i = 0; i < 17; i++) {
		map.insert(i, i * 10);
	}
	EXPECT_EQ(map.get_capacity(), 23u);
	for (int i = 0; i < 17; i++) {
		ASSERT_TRUE(map.has(i));
		EXPECT_EQ(map.get(i), i * 10);
	}
	EXPECT_FALSE(map.has(17));
	EXPECT_TRUE(map.erase(0));
	EXPECT_TRUE(map.erase(9));
	for (int i = 0; i < 17; i++) {
		EXPECT_EQ(map.has(i), i != 0 && i != 9) << i;
	}
	EXPECT_EQ(HashMapHasherDefault::hash(0), 0u);
	HashMap<int, int> plain;
	plain[0] = 5; // Default hash of 0 is 0.
	EXPECT_TRUE(plain.has(0));
	EXPECT_EQ(plain[0], 5);
}

TEST(HashMap, ElementsStayPutWhileTheTableGrows) {
	HashMap<int, int> map;
	map.insert(7, 70);
	int *value = map.getptr(7);
	for (int i = 100; i < 2000; i++) {
		map.insert(i, i);
	}
	EXPECT_EQ(map.getptr(7), value);
	EXPECT_EQ(*value, 70);
}

TEST(HashMap, ReplaceKey) {
	{
		ErrorCapture capture;
		HashMap<int, int> empty;
		EXPECT_FALSE(empty.replace_key(1, 1));
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"_elements == nullptr || _size == 0\" is true. Returning: false");
		EXPECT_EQ(capture.errors[0].function, "replace_key");
	}

	HashMap<int, int> map;
	for (int i = 1; i <= 4; i++) {
		map.insert(i, i * 10);
	}
	int *addr = map.getptr(2);
	EXPECT_TRUE(map.replace_key(2, 2));
	EXPECT_TRUE(map.replace_key(2, 200));
	EXPECT_FALSE(map.has(2));
	EXPECT_EQ(map.getptr(200), addr);
	EXPECT_EQ(map.get(200), 20);
	EXPECT_EQ(map_keys(map), (std::vector<int>{ 1, 200, 3, 4 }));

	ErrorCapture capture;
	EXPECT_FALSE(map.replace_key(1, 3));
	EXPECT_FALSE(map.replace_key(99, 98));
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Condition \"_lookup_idx_unchecked(p_new_key, new_hash, idx)\" is true. Returning: false",
									   "Condition \"!_lookup_idx(p_old_key, idx)\" is true. Returning: false",
							   }));
	EXPECT_EQ(map.get(1), 10);
	EXPECT_EQ(map.get(3), 30);
	EXPECT_EQ(map.size(), 4u);
}

TEST(HashMap, CopyMoveAndLifetimes) {
	Tracked::alive = 0;
	{
		HashMap<int, Tracked> map;
		for (int i = 0; i < 50; i++) {
			map.insert(i, Tracked(i));
		}
		map.insert(-1, Tracked(-1), true);
		EXPECT_EQ(Tracked::alive, 51);

		HashMap<int, Tracked> copy(map);
		EXPECT_EQ(Tracked::alive, 102);
		EXPECT_EQ(map_keys(copy), map_keys(map));
		EXPECT_EQ(copy.get_capacity(), map.get_capacity());

		HashMap<int, Tracked> assigned;
		assigned.insert(1000, Tracked(1));
		assigned = map;
		EXPECT_EQ(map_keys(assigned), map_keys(map));
		assigned = assigned;
		EXPECT_EQ(assigned.size(), 51u);
		EXPECT_EQ(Tracked::alive, 153);

		HashMap<int, Tracked> moved(std::move(assigned));
		EXPECT_TRUE(assigned.is_empty());
		EXPECT_EQ(moved.size(), 51u);
		EXPECT_EQ(Tracked::alive, 153);

		for (int i = 0; i < 50; i += 2) {
			map.erase(i);
		}
		EXPECT_EQ(Tracked::alive, 128);
		map.clear();
		EXPECT_EQ(Tracked::alive, 102);
	}
	EXPECT_EQ(Tracked::alive, 0);
}

TEST(HashMap, MissingKeyReadsAreFatal) {
	HashMap<int, int> map;
	map.insert(1, 1);
	const HashMap<int, int> &cmap = map;
	// Before printing is set up only the detail reaches the terminal.
	EXPECT_DEATH((void)map.get(2), "HashMap key not found.\n   at: get \\(core/templates/hash_map.h:[0-9]+\\)");
	EXPECT_DEATH((void)cmap.get(2), "HashMap key not found.");
	EXPECT_DEATH((void)cmap[2], "FATAL: Condition \"!exists\" is true.\n   at: operator\\[\\] \\(core/templates/hash_map.h");
}

TEST(HashMap, InsertionRefusedAtLastCapacity) {
	{
		ErrorCapture capture;
		HashMap<int, int> map;
		HashTableTestAccess::fake_full_last_capacity(map);
		EXPECT_EQ(map.insert(1, 1), map.end());
		HashTableTestAccess::restore_empty(map);
		EXPECT_FALSE(HashTableTestAccess::has_arrays(map));
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"_capacity_idx + 1 == HASH_TABLE_SIZE_MAX\" is true. Returning: nullptr");
		EXPECT_EQ(capture.errors[0].message, "Hash table maximum capacity reached, aborting insertion.");
		EXPECT_EQ(capture.errors[0].function, "_insert");
	}
	// operator[] has no element to refer to: it stops instead of returning a dangling reference.
	auto refused_index = []() {
		HashMap<int, int> map;
		HashTableTestAccess::fake_full_last_capacity(map);
		map[1] = 5;
	};
	EXPECT_DEATH(refused_index(),
			"aborting insertion.*HashMap insertion failed, no value to return.\n   at: operator\\[\\]");
}

TEST(HashMap, RandomizedAgainstStd) {
	// Values and insertion order against std::unordered_map plus an order list.
	std::mt19937 rng(1234);
	for (int round = 0; round < 3; round++) {
		HashMap<int, int, CollidingHasher> collide;
		HashMap<int, int> map;
		std::unordered_map<int, int> model;
		std::list<int> order;
		const int key_range = round == 0 ? 40 : 3000;
		for (int step = 0; step < 20000; step++) {
			const int key = (int)(rng() % key_range);
			const int op = (int)(rng() % 10);
			if (op < 5) {
				const int value = (int)rng();
				if (!model.count(key)) {
					order.push_back(key);
				}
				model[key] = value;
				map.insert(key, value);
				collide[key] = value;
			} else if (op < 8) {
				const bool had = model.erase(key) > 0;
				if (had) {
					order.remove(key);
				}
				ASSERT_EQ(map.erase(key), had);
				ASSERT_EQ(collide.erase(key), had);
			} else if (op < 9) {
				const int new_key = key + key_range; // Never present.
				if (model.count(key) && !model.count(new_key)) {
					model[new_key] = model[key];
					model.erase(key);
					*std::find(order.begin(), order.end(), key) = new_key;
					ASSERT_TRUE(map.replace_key(key, new_key));
					ASSERT_TRUE(collide.replace_key(key, new_key));
				}
			} else {
				const auto it = model.find(key);
				const int *found = map.getptr(key);
				ASSERT_EQ(found != nullptr, it != model.end());
				if (found) {
					ASSERT_EQ(*found, it->second);
					ASSERT_EQ(collide.get(key), it->second);
				}
			}
			ASSERT_EQ(map.size(), model.size());
			ASSERT_EQ(collide.size(), model.size());
		}
		const std::vector<int> expected(order.begin(), order.end());
		EXPECT_EQ(map_keys(map), expected);
		EXPECT_EQ(map_keys(collide), expected);
		for (const auto &kv : model) {
			ASSERT_EQ(map.get(kv.first), kv.second);
		}
	}
}

namespace {

// The slot table of the map's algorithm written out plainly: Robin Hood
// placement, lookup stopping at a shorter probe, backward-shift erase and
// growth at three quarters, over the prime capacities. Integer keys hash
// through a bijection, so a hash stands for its key.
struct HashMapSlotModel {
	uint32_t capacity_idx = 2;
	std::vector<uint32_t> hashes;
	uint32_t size = 0;

	uint32_t capacity() const { return hash_table_size_primes[capacity_idx]; }
	uint32_t home(uint32_t p_hash) const { return fastmod(p_hash, hash_table_size_primes_inv[capacity_idx], capacity()); }
	uint32_t probe_length(uint32_t p_pos, uint32_t p_hash) const {
		return fastmod(p_pos - home(p_hash) + capacity(), hash_table_size_primes_inv[capacity_idx], capacity());
	}
	void place(uint32_t p_hash) {
		uint32_t hash = p_hash;
		uint32_t distance = 0;
		uint32_t pos = home(hash);
		while (hashes[pos] != 0) {
			const uint32_t existing = probe_length(pos, hashes[pos]);
			if (existing < distance) {
				std::swap(hash, hashes[pos]);
				distance = existing;
			}
			pos = (pos + 1) % capacity();
			distance++;
		}
		hashes[pos] = hash;
		size++;
	}
	int find(uint32_t p_hash) const {
		if (hashes.empty() || size == 0) {
			return -1;
		}
		uint32_t pos = home(p_hash);
		for (uint32_t distance = 0; hashes[pos] != 0; distance++) {
			if (hashes[pos] == p_hash) {
				return (int)pos;
			}
			if (distance > probe_length(pos, hashes[pos])) {
				return -1;
			}
			pos = (pos + 1) % capacity();
		}
		return -1;
	}
	void insert(uint32_t p_hash) {
		if (find(p_hash) >= 0) {
			return;
		}
		if (hashes.empty()) {
			hashes.assign(capacity(), 0);
		} else if (capacity() * 0.75f < size + 1) {
			const std::vector<uint32_t> old = hashes;
			capacity_idx++;
			hashes.assign(capacity(), 0);
			size = 0;
			for (uint32_t h : old) {
				if (h != 0) {
					place(h);
				}
			}
		}
		place(p_hash);
	}
	bool erase(uint32_t p_hash) {
		const int found = find(p_hash);
		if (found < 0) {
			return false;
		}
		uint32_t pos = (uint32_t)found;
		uint32_t next = (pos + 1) % capacity();
		while (hashes[next] != 0 && probe_length(next, hashes[next]) != 0) {
			std::swap(hashes[next], hashes[pos]);
			pos = next;
			next = (pos + 1) % capacity();
		}
		hashes[pos] = 0;
		size--;
		return true;
	}
};

} // namespace

TEST(HashMap, SlotLayoutFollowsTheRobinHoodModel) {
	std::mt19937 rng(777);
	for (int round = 0; round < 2; round++) {
		IntMap map;
		HashMapSlotModel model;
		// A small key range revisits keys; a large one grows the table.
		const int key_range = round == 0 ? 200 : 60000;
		for (int step = 0; step < 30000; step++) {
			const int key = (int)(rng() % key_range);
			uint32_t hash = HashMapHasherDefault::hash(key);
			hash = hash == 0 ? 1 : hash;
			if (rng() % 3 != 0) {
				map.insert(key, step);
				model.insert(hash);
			} else {
				ASSERT_EQ(map.erase(key), model.erase(hash));
			}
			if (step % 500 == 0 || step == 29999) {
				ASSERT_EQ(map.get_capacity(), model.capacity());
				ASSERT_EQ(map.size(), model.size);
				const uint32_t *hashes = map.*member_of(MapHashes());
				ASSERT_NE(hashes, nullptr);
				for (uint32_t i = 0; i < model.capacity(); i++) {
					ASSERT_EQ(hashes[i], model.hashes[i]) << "slot " << i << " at step " << step;
				}
			}
		}
	}
}

/*************************************************************************/
/*  HashSet                                                              */
/*************************************************************************/

TEST(HashSet, EraseMovesTheLastKeyIntoTheHole) {
	HashSet<String> set;
	set.insert("a");
	set.insert("b");
	set.insert("c");
	EXPECT_TRUE(set.erase("a"));
	std::vector<String> order;
	for (const String &s : set) {
		order.push_back(s);
	}
	EXPECT_EQ(order, (std::vector<String>{ "c", "b" }));
	EXPECT_TRUE(set.has("c"));
	EXPECT_FALSE(set.has("a"));
	EXPECT_FALSE(set.erase("a"));

	// An existing key gives its own iterator.
	HashSet<String>::Iterator it = set.insert("b");
	EXPECT_EQ(*it, "b");
	EXPECT_EQ(it, set.find("b"));
	EXPECT_EQ(set.size(), 2u);
	EXPECT_EQ(set.find("zz"), set.end());
}

TEST(HashSet, CapacityReserveAndClear) {
	HashSet<int> set;
	for (int i = 0; i < 17; i++) {
		set.insert(i);
	}
	EXPECT_EQ(set.get_capacity(), 23u);
	set.insert(17);
	EXPECT_EQ(set.get_capacity(), 47u);
	set.clear();
	EXPECT_EQ(set.size(), 0u);
	EXPECT_EQ(set.get_capacity(), 47u);
	EXPECT_FALSE(set.has(3));
	set.insert(3);
	EXPECT_TRUE(set.has(3));

	HashSet<int> reserved;
	reserved.reserve(30);
	EXPECT_EQ(reserved.get_capacity(), 47u);
	EXPECT_FALSE(HashTableTestAccess::has_arrays(reserved));

	ErrorCapture capture;
	reserved.reserve(0xFFFFFFFFu);
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"new_capacity_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true." });
	EXPECT_EQ(reserved.get_capacity(), 47u);
}

TEST(HashSet, InsertionRefusedAtLastCapacity) {
	ErrorCapture capture;
	HashSet<int> set;
	HashTableTestAccess::fake_full_last_capacity(set);
	HashSet<int>::Iterator it = set.insert(1);
	HashTableTestAccess::restore_empty(set);
	EXPECT_EQ(it.index, -1);
	EXPECT_FALSE(it);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"_capacity_idx + 1 == HASH_TABLE_SIZE_MAX\" is true. Returning: -1");
	EXPECT_EQ(capture.errors[0].message, "Hash table maximum capacity reached, aborting insertion.");
	EXPECT_EQ(capture.errors[0].file, "core/templates/hash_set.h");
}

TEST(HashSet, RandomizedAgainstStd) {
	std::mt19937 rng(99);
	Tracked::alive = 0;
	for (int round = 0; round < 3; round++) {
		HashSet<int> set;
		HashSet<int, CollidingHasher> collide;
		std::unordered_set<int> model;
		const int key_range = round == 0 ? 30 : 5000;
		for (int step = 0; step < 20000; step++) {
			const int key = (int)(rng() % key_range);
			const int op = (int)(rng() % 3);
			if (op == 0) {
				model.insert(key);
				ASSERT_EQ(*set.insert(key), key);
				ASSERT_EQ(*collide.insert(key), key);
			} else if (op == 1) {
				const bool had = model.erase(key) > 0;
				ASSERT_EQ(set.erase(key), had);
				ASSERT_EQ(collide.erase(key), had);
			} else {
				ASSERT_EQ(set.has(key), model.count(key) > 0);
				ASSERT_EQ(collide.has(key), model.count(key) > 0);
			}
			ASSERT_EQ(set.size(), model.size());
		}
		// Iteration visits every key exactly once, and find agrees with it.
		std::vector<int> keys = keys_of_set(set);
		std::vector<int> expected(model.begin(), model.end());
		std::sort(keys.begin(), keys.end());
		std::sort(expected.begin(), expected.end());
		EXPECT_EQ(keys, expected);
		for (HashSet<int, CollidingHasher>::Iterator it = collide.begin(); it != collide.end(); ++it) {
			ASSERT_EQ(collide.find(*it), it);
		}

		HashSet<int> copy(set);
		EXPECT_EQ(keys_of_set(copy), keys_of_set(set));
		HashSet<int> assigned;
		assigned.insert(-5);
		assigned = copy;
		EXPECT_EQ(keys_of_set(assigned), keys_of_set(set));
		EXPECT_FALSE(assigned.has(-5));
	}
}

TEST(HashSet, KeyLifetimes) {
	struct TrackedHasher {
		static uint32_t hash(const Tracked &p_key) { return hash_fmix32((uint32_t)p_key.value); }
	};
	struct TrackedComparator {
		static bool compare(const Tracked &a, const Tracked &b) { return a.value == b.value; }
	};
	Tracked::alive = 0;
	{
		HashSet<Tracked, TrackedHasher, TrackedComparator> set;
		for (int i = 0; i < 100; i++) {
			set.insert(Tracked(i));
		}
		EXPECT_EQ(Tracked::alive, 100);
		for (int i = 0; i < 100; i += 3) {
			set.erase(Tracked(i));
		}
		EXPECT_EQ(Tracked::alive, 66);
		HashSet<Tracked, TrackedHasher, TrackedComparator> copy(set);
		EXPECT_EQ(Tracked::alive, 132);
		copy.clear();
		EXPECT_EQ(Tracked::alive, 66);
	}
	EXPECT_EQ(Tracked::alive, 0);
}
