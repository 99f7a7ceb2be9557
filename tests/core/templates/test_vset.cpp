#include "core/templates/vset.h"

#include "core/templates/rid.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

TEST(VSet, SortedWithoutDuplicates) {
	std::mt19937 rng(3);
	VSet<RID> set;
	std::set<uint64_t> expected;
	for (int step = 0; step < 3000; step++) {
		const uint64_t id = ((uint64_t)(rng() % 4) << 32) | (rng() % 50);
		const RID rid = RID::from_uint64(id);
		if (rng() % 3) {
			set.insert(rid);
			expected.insert(id);
		} else {
			set.erase(rid);
			expected.erase(id);
		}
		ASSERT_EQ(set.size(), (int64_t)expected.size());
		ASSERT_EQ(set.has(rid), expected.count(id) == 1);
	}
	int64_t i = 0;
	for (uint64_t id : expected) {
		EXPECT_EQ(set[i].get_id(), id);
		EXPECT_EQ(set.find(set[i]), i);
		i++;
	}
	EXPECT_EQ(set.find(RID::from_uint64(~0ull)), -1);
}
