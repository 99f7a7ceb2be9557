#include "core/os/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Whether another thread can take the mutex right now (it releases it at once).
template <typename M>
static bool _free_for_other_thread(const M &p_mutex) {
	bool taken = false;
	std::thread other([&] {
		taken = p_mutex.try_lock();
		if (taken) {
			p_mutex.unlock();
		}
	});
	other.join();
	return taken;
}

TEST(Mutex, RecursiveNeedsAsManyUnlocksAsLocks) {
	Mutex mutex;
	mutex.lock();
	mutex.lock();
	EXPECT_TRUE(mutex.try_lock()); // The owner may take it again.
	mutex.unlock();
	mutex.unlock();
	EXPECT_FALSE(_free_for_other_thread(mutex));
	mutex.unlock();
	EXPECT_TRUE(_free_for_other_thread(mutex));
}

TEST(Mutex, LockReleasesAtScopeEndAndOnTemporaryUnlock) {
	BinaryMutex mutex;
	{
		MutexLock lock(mutex);
		EXPECT_FALSE(_free_for_other_thread(mutex));
		lock.temp_unlock();
		EXPECT_TRUE(_free_for_other_thread(mutex));
		lock.temp_relock();
		EXPECT_FALSE(_free_for_other_thread(mutex));
	}
	EXPECT_TRUE(_free_for_other_thread(mutex));

	Mutex recursive;
	{
		MutexLock outer(recursive);
		MutexLock inner(recursive);
		EXPECT_FALSE(_free_for_other_thread(recursive));
	}
	EXPECT_TRUE(_free_for_other_thread(recursive));
}

TEST(Mutex, SerialisesWriters) {
	BinaryMutex mutex;
	int64_t counter = 0; // Plain: only the mutex keeps it whole.
	constexpr int THREADS = 4;
	constexpr int ROUNDS = 20000;
	std::thread threads[THREADS];
	for (std::thread &t : threads) {
		t = std::thread([&] {
			for (int i = 0; i < ROUNDS; i++) {
				MutexLock lock(mutex);
				counter++;
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(counter, THREADS * ROUNDS);
}
