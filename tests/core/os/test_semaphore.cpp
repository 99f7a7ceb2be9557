#include "core/os/semaphore.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(Semaphore, CountsPostsAndWaits) {
	Semaphore sem;
	EXPECT_FALSE(sem.try_wait()); // Starts at 0; never blocks.
	sem.post();
	sem.post(2);
	sem.wait(); // Returns at once: the count is above 0.
	EXPECT_TRUE(sem.try_wait());
	EXPECT_TRUE(sem.try_wait());
	EXPECT_FALSE(sem.try_wait());
	sem.post(0); // Adds nothing.
	EXPECT_FALSE(sem.try_wait());
}

TEST(Semaphore, PostOfThreeReleasesThreeWaiters) {
	Semaphore sem;
	Semaphore ready;
	std::atomic<int> released{ 0 };
	std::atomic<int> tids[4] = { 0, 0, 0, 0 };
	std::atomic<bool> passed[4] = { false, false, false, false };
	std::thread waiters[4];
	for (int i = 0; i < 4; i++) {
		waiters[i] = std::thread([&, i] {
			tids[i] = current_thread_id();
			ready.post();
			sem.wait();
			passed[i] = true;
			released++;
		});
	}
	for (int i = 0; i < 4; i++) {
		ready.wait();
	}
	for (std::atomic<int> &tid : tids) {
		ASSERT_TRUE(blocked_in_wait(tid)); // Every waiter sleeps in the semaphore.
	}
	sem.post(3);
	ASSERT_TRUE(eventually([&] { return released.load() == 3; }));
	int left = -1;
	for (int i = 0; i < 4; i++) {
		if (!passed[i]) {
			left = i;
		}
	}
	ASSERT_NE(left, -1);
	EXPECT_TRUE(blocked_in_wait(tids[left])); // The fourth is back asleep in the wait.
	EXPECT_EQ(released.load(), 3);
	sem.post();
	for (std::thread &t : waiters) {
		t.join();
	}
	EXPECT_EQ(released.load(), 4);
	EXPECT_FALSE(sem.try_wait());
}
