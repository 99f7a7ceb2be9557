#include "core/os/rw_lock.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(RWLock, ReadersShareTheLock) {
	RWLock lock;
	std::atomic<int> inside{ 0 };
	std::atomic<bool> both_seen{ false };
	auto reader = [&] {
		RWLockRead read(lock);
		inside++;
		// Both readers are inside at once; bounded so a fault fails instead of hanging.
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		while (inside.load() < 2 && std::chrono::steady_clock::now() < deadline) {
			std::this_thread::yield();
		}
		if (inside.load() == 2) {
			both_seen = true;
		}
	};
	std::thread a(reader);
	std::thread b(reader);
	a.join();
	b.join();
	EXPECT_TRUE(both_seen);
}

TEST(RWLock, WriterExcludesReaders) {
	RWLock lock;
	std::atomic<bool> writer_in{ false };
	std::atomic<int> writer_tid{ 0 };
	lock.read_lock();
	std::thread writer([&] {
		writer_tid = current_thread_id();
		RWLockWrite write(lock);
		writer_in = true;
	});
	ASSERT_TRUE(eventually([&] { return writer_tid.load() != 0; }));
	ASSERT_TRUE(blocked_in_wait(writer_tid));
	EXPECT_FALSE(writer_in); // Waits in the lock, shut out by the reader.
	lock.read_unlock();
	writer.join();
	EXPECT_TRUE(writer_in);
}

TEST(RWLock, ReadersSeeWholeWrites) {
	RWLock lock;
	int64_t a = 0;
	int64_t b = 0; // Always equal to a under the lock.
	std::atomic<bool> torn{ false };
	std::thread writers[2];
	std::thread readers[2];
	for (std::thread &t : writers) {
		t = std::thread([&] {
			for (int i = 0; i < 5000; i++) {
				RWLockWrite write(lock);
				a++;
				b++;
			}
		});
	}
	for (std::thread &t : readers) {
		t = std::thread([&] {
			for (int i = 0; i < 5000; i++) {
				RWLockRead read(lock);
				if (a != b) {
					torn = true;
				}
			}
		});
	}
	for (std::thread &t : writers) {
		t.join();
	}
	for (std::thread &t : readers) {
		t.join();
	}
	EXPECT_FALSE(torn);
	EXPECT_EQ(a, 10000);
}
