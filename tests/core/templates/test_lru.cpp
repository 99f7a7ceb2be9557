#include "core/templates/lru.h"

#include "core/string/ustring.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <vector>

TEST(LRUCache, EvictsTheLeastRecentlyUsed) {
	LRUCache<int, int> cache(3);
	cache.insert(1, 10);
	cache.insert(2, 20);
	cache.insert(3, 30);
	EXPECT_EQ(cache.get(1), 10); // 1 becomes the most recent: 2 is now the oldest.
	EXPECT_TRUE(cache.has(2)); // Asking does not count as a use.
	cache.insert(4, 40);
	EXPECT_FALSE(cache.has(2));
	EXPECT_TRUE(cache.has(1));
	EXPECT_TRUE(cache.has(3));

	// Re-inserting a key replaces its pair and makes it the most recent.
	const LRUCache<int, int>::CachePair *p = cache.insert(3, 33);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(p->first, 3);
	EXPECT_EQ(p->second, 33);
	EXPECT_EQ(cache.get_size(), 3u);
	cache.insert(5, 50); // Drops 1, then the next insert drops 4.
	cache.insert(6, 60);
	EXPECT_FALSE(cache.has(1));
	EXPECT_FALSE(cache.has(4));
	EXPECT_EQ(cache.get(3), 33);

	// Shrinking drops from the old end.
	cache.set_capacity(1);
	EXPECT_EQ(cache.get_capacity(), 1u);
	EXPECT_EQ(cache.get_size(), 1u);
	EXPECT_TRUE(cache.has(3));
	cache.clear();
	EXPECT_EQ(cache.get_size(), 0u);
	EXPECT_FALSE(cache.has(3));
}

TEST(LRUCache, CapacityZeroAndDefault) {
	LRUCache<String, int> plain;
	EXPECT_EQ(plain.get_capacity(), 64u);
	for (int i = 0; i < 70; i++) {
		plain.insert(String::num_int64(i), i);
	}
	EXPECT_EQ(plain.get_size(), 64u);
	EXPECT_FALSE(plain.has("5"));
	EXPECT_TRUE(plain.has("6"));

	LRUCache<int, int> none(0);
	EXPECT_EQ(none.insert(1, 1), nullptr); // Dropped again at once.
	EXPECT_FALSE(none.has(1));
	none.set_capacity(5); // A cache of capacity 0 keeps it.
	EXPECT_EQ(none.get_capacity(), 0u);
}

TEST(LRUCacheDeathTest, GetOfAMissingKeyIsFatal) {
	LRUCache<int, int> cache;
	EXPECT_DEATH(cache.get(7), "FATAL: Condition \"!e\" is true\\.");
}
