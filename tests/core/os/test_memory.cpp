#include "core/os/memory.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(Memory, PaddedBlocksCarryTheirSize) {
	uint8_t *p = (uint8_t *)Memory::alloc_static(40, true);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(*(uint64_t *)(p - 16), 40u);
	for (int i = 0; i < 40; i++) {
		p[i] = (uint8_t)i;
	}
	p = (uint8_t *)Memory::realloc_static(p, 100, true);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(*(uint64_t *)(p - 16), 100u);
	for (int i = 0; i < 40; i++) {
		EXPECT_EQ(p[i], i);
	}
	EXPECT_EQ(Memory::realloc_static(p, 0, true), nullptr); // Frees it.

	uint8_t *q = (uint8_t *)Memory::realloc_static(nullptr, 8, true);
	ASSERT_NE(q, nullptr);
	EXPECT_EQ(*(uint64_t *)(q - 16), 8u);
	Memory::free_static(q, true);

	uint8_t *z = (uint8_t *)Memory::alloc_static<true>(64, true);
	ASSERT_NE(z, nullptr);
	EXPECT_EQ(*(uint64_t *)(z - 16), 64u);
	for (int i = 0; i < 64; i++) {
		EXPECT_EQ(z[i], 0);
	}
	Memory::free_static(z, true);
}

TEST(Memory, FailuresAreReported) {
	ErrorCapture capture;
	Memory::free_static(nullptr, false);
	EXPECT_EQ(Memory::alloc_static(SIZE_MAX, true), nullptr);
	void *p = Memory::alloc_static(16, false);
	EXPECT_EQ(Memory::realloc_static(p, SIZE_MAX / 2, false), nullptr); // The old block stays valid.
	Memory::free_static(p, false);
	ASSERT_EQ(capture.errors.size(), 3u);
	EXPECT_EQ(capture.errors[0].function, "free_static");
	EXPECT_EQ(capture.errors[0].error, "Parameter \"p_ptr\" is null.");
	EXPECT_EQ(capture.errors[1].function, "alloc_static");
	EXPECT_EQ(capture.errors[1].error, "Parameter \"mem\" is null.");
	EXPECT_EQ(capture.errors[1].file, "core/os/memory.cpp");
	EXPECT_EQ(capture.errors[2].function, "realloc_static");
	EXPECT_EQ(capture.errors[2].error, "Condition \"mem == nullptr && p_bytes > 0\" is true. Returning: nullptr");
}

// A padded block whose growth fails keeps its contents and its size header.
TEST(Memory, FailedPaddedGrowthKeepsTheBlock) {
	ErrorCapture capture;
	uint8_t *p = (uint8_t *)Memory::alloc_static(32, true);
	for (int i = 0; i < 32; i++) {
		p[i] = (uint8_t)i;
	}
	const size_t sizes[] = { SIZE_MAX / 2, SIZE_MAX - 8 };
	for (size_t size : sizes) {
		EXPECT_EQ(Memory::realloc_static(p, size, true), nullptr);
		EXPECT_EQ(*(uint64_t *)(p - Memory::DATA_OFFSET + Memory::SIZE_OFFSET), 32u);
	}
	for (int i = 0; i < 32; i++) {
		ASSERT_EQ(p[i], (uint8_t)i);
	}
	EXPECT_EQ(capture.errors.size(), 2u);
	Memory::free_static(p, true);
}

TEST(Memory, AlignedBlocks) {
	for (size_t alignment : { 1u, 16u, 64u, 4096u }) {
		uint8_t *p = (uint8_t *)Memory::alloc_aligned_static(100, alignment);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ((uintptr_t)p % alignment, 0u);
		uint32_t distance;
		memcpy(&distance, p - 4, 4);
		EXPECT_GE(distance, 4u);
		EXPECT_LE(distance, alignment + 3);
		memset(p, 0xAB, 100);
		Memory::free_aligned_static(p);
	}
}

namespace {
struct Counted {
	static inline int alive = 0;
	int value = 7;
	Counted() { alive++; }
	~Counted() { alive--; }
};
} // namespace

TEST(Memory, ArraysRememberTheirCount) {
	Counted *arr = memnew_arr(Counted, 5);
	ASSERT_NE(arr, nullptr);
	EXPECT_EQ(memarr_len(arr), 5u);
	EXPECT_EQ(Counted::alive, 5);
	EXPECT_EQ(arr[4].value, 7);
	memdelete_arr(arr);
	EXPECT_EQ(Counted::alive, 0);
	EXPECT_EQ(memnew_arr(Counted, 0), nullptr);

	Counted *one = memnew(Counted);
	EXPECT_EQ(Counted::alive, 1);
	memdelete(one);
	EXPECT_EQ(Counted::alive, 0);
}

TEST(Memory, GlobalMutexIsRecursiveAndNodeAccessFlagIsPerThread) {
	lock_global_mutex();
	lock_global_mutex();
	std::atomic<bool> acquired = false;
	std::atomic<int> other_tid{ 0 };
	std::thread other([&] {
		other_tid = current_thread_id();
		lock_global_mutex();
		acquired = true;
		unlock_global_mutex();
	});
	unlock_global_mutex();
	ASSERT_TRUE(eventually([&] { return other_tid.load() != 0; }));
	ASSERT_TRUE(blocked_in_wait(other_tid));
	EXPECT_FALSE(acquired); // Still held once: the other thread waits in the lock.
	unlock_global_mutex();
	other.join();
	EXPECT_TRUE(acquired);

	set_thread_node_access_safe(true);
	bool in_thread = true;
	std::thread t([&] { in_thread = is_thread_node_access_safe(); });
	t.join();
	EXPECT_FALSE(in_thread);
	EXPECT_TRUE(is_thread_node_access_safe());
	set_thread_node_access_safe(false);
}
