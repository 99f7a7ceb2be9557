#include "core/os/condition_variable.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ConditionVariable, WaitReleasesTheLockAndWakesOnNotify) {
	BinaryMutex mutex;
	ConditionVariable cv;
	int produced = 0; // Guarded by the mutex.
	int consumed = 0;
	std::thread consumer([&] {
		MutexLock lock(mutex);
		while (consumed < 100) {
			while (produced == consumed) {
				cv.wait(lock);
			}
			consumed = produced;
		}
	});
	for (int i = 0; i < 100; i++) {
		MutexLock lock(mutex); // Reachable only because the waiter released it.
		produced++;
		cv.notify_one();
	}
	consumer.join();
	EXPECT_EQ(consumed, 100);
}
