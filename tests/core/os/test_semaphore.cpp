#include "core/os/semaphore.h"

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
	std::thread waiters[4];
	for (std::thread &t : waiters) {
		t = std::thread([&] {
			ready.post();
			sem.wait();
			released++;
		});
	}
	for (int i = 0; i < 4; i++) {
		ready.wait();
	}
	sem.post(3);
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (released.load() < 3 && std::chrono::steady_clock::now() < deadline) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_EQ(released.load(), 3); // The fourth still waits.
	sem.post();
	for (std::thread &t : waiters) {
		t.join();
	}
	EXPECT_EQ(released.load(), 4);
	EXPECT_FALSE(sem.try_wait());
}
