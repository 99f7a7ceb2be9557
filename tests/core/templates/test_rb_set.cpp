#include "core/templates/rb_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

TEST(RBSet, MatchesStdSet) {
	std::mt19937 rng(8);
	RBSet<int> set;
	std::set<int> expected;
	for (int step = 0; step < 10000; step++) {
		const int value = (int)(rng() % 300);
		if (rng() % 3) {
			const RBSet<int>::Element *e = set.insert(value);
			EXPECT_EQ(set.insert(value), e); // No duplicates: the same element.
			expected.insert(value);
		} else {
			EXPECT_EQ(set.erase(value), expected.erase(value) == 1);
		}
		ASSERT_EQ(set.size(), (int)expected.size());
		ASSERT_EQ(set.has(value), expected.count(value) == 1);
	}
	std::vector<int> in_order;
	for (int v : set) {
		in_order.push_back(v);
	}
	EXPECT_EQ(in_order, std::vector<int>(expected.begin(), expected.end()));
	EXPECT_EQ(set.front()->get(), *expected.begin());
	EXPECT_EQ(set.back()->get(), *expected.rbegin());

	RBSet<int> copy = set;
	copy.erase(copy.front());
	EXPECT_EQ(copy.size(), set.size() - 1);
	set.clear();
	EXPECT_TRUE(set.is_empty());
	EXPECT_EQ(set.front(), nullptr);
}
