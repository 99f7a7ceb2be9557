#include "core/templates/safe_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::vector<int> deleted;

void record_deletion(int p_value) {
	deleted.push_back(p_value);
}

std::vector<int> values(SafeList<int> &p_list) {
	std::vector<int> r;
	for (int v : p_list) {
		r.push_back(v);
	}
	return r;
}

} // namespace

TEST(SafeList, ErasedNodesWaitForAQuietCleanup) {
	deleted.clear();
	SafeList<int> list;
	for (int i = 1; i <= 4; i++) {
		list.insert(i);
	}
	EXPECT_EQ(values(list), (std::vector<int>{ 4, 3, 2, 1 })); // Newest first.

	{
		SafeList<int>::Iterator it = list.find(3);
		ASSERT_TRUE(bool(it));
		EXPECT_TRUE(list.erase(3, record_deletion));
		EXPECT_TRUE(list.erase(4)); // The head.
		EXPECT_FALSE(list.erase(42));
		// The iterator stands on an erased node and can go on.
		++it;
		EXPECT_EQ(*it, 2);
		EXPECT_FALSE(list.maybe_cleanup()); // An iteration is active.
		EXPECT_TRUE(deleted.empty());
	}
	EXPECT_EQ(values(list), (std::vector<int>{ 2, 1 }));
	EXPECT_TRUE(list.maybe_cleanup());
	EXPECT_EQ(deleted, (std::vector<int>{ 3 }));
	EXPECT_TRUE(list.maybe_cleanup()); // Nothing left to free.
	EXPECT_EQ(deleted.size(), 1u);

	list.erase(1, record_deletion);
	// The destructor runs the same clean-up.
}

TEST(SafeList, ConcurrentInsertionIteratingAndErasure) {
	SafeList<int> list;
	constexpr int PER_THREAD = 2000;
	std::atomic<bool> stop{ false };
	std::thread reader([&]() {
		while (!stop.load()) {
			int64_t sum = 0;
			for (int v : list) {
				sum += v;
			}
			(void)sum;
		}
	});
	std::vector<std::thread> writers;
	for (int t = 0; t < 3; t++) {
		writers.emplace_back([&, t]() {
			for (int i = 0; i < PER_THREAD; i++) {
				list.insert(t * PER_THREAD + i);
			}
		});
	}
	for (std::thread &w : writers) {
		w.join();
	}
	stop.store(true);
	reader.join();
	std::vector<int> all = values(list);
	std::sort(all.begin(), all.end());
	ASSERT_EQ(all.size(), 3u * PER_THREAD);
	for (int i = 0; i < 3 * PER_THREAD; i++) {
		ASSERT_EQ(all[i], i);
	}
	for (int i = 0; i < 3 * PER_THREAD; i += 2) {
		EXPECT_TRUE(list.erase(i));
	}
	EXPECT_TRUE(list.maybe_cleanup());
	EXPECT_EQ(values(list).size(), (size_t)(3 * PER_THREAD / 2));
}
