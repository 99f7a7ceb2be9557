#include "core/templates/paged_allocator.h"

#include "core/core_globals.h"
#include "core/string/ustring.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

// Record type named in the exit report.
struct PagedRecord {
	static inline std::atomic<int> alive = 0; // Records are made and dropped on several threads.
	uint64_t a = 0;
	uint64_t b = 0;
	PagedRecord() { alive++; }
	PagedRecord(uint64_t p_a, uint64_t p_b) :
			a(p_a), b(p_b) { alive++; }
	~PagedRecord() { alive--; }
};

TEST(PagedAllocator, PagesAndLastToFirstOrder) {
	PagedAllocator<PagedRecord> alloc; // 4,096 records per page.
	EXPECT_EQ(alloc.get_page_count(), 0u);
	PagedRecord *first = alloc.alloc();
	EXPECT_EQ(alloc.get_page_count(), 1u);
	EXPECT_EQ(first->a, 0u); // Value-initialised.
	PagedRecord *second = alloc.alloc(5, 6);
	EXPECT_EQ(second->a, 5u);
	// A fresh page is handed out from its last record down.
	EXPECT_EQ(second, first - 1);

	std::vector<PagedRecord *> records = { first, second };
	while (records.size() < 4096) {
		records.push_back(alloc.alloc());
	}
	EXPECT_EQ(alloc.get_page_count(), 1u);
	EXPECT_EQ(records.back(), first - 4095);
	records.push_back(alloc.alloc());
	EXPECT_EQ(alloc.get_page_count(), 2u);
	EXPECT_EQ(alloc.get_used_count(), 4097u);
	EXPECT_EQ(PagedRecord::alive.load(), 4097);

	// A freed record is the next one handed out.
	PagedRecord *middle = records[1234];
	alloc.free(middle);
	EXPECT_EQ(PagedRecord::alive.load(), 4096);
	EXPECT_EQ(alloc.alloc(), middle);

	for (PagedRecord *r : records) {
		alloc.free(r);
	}
	EXPECT_EQ(alloc.get_used_count(), 0u);
	EXPECT_EQ(PagedRecord::alive.load(), 0);
	alloc._reset();
	EXPECT_EQ(alloc.get_page_count(), 0u);
	// Reconfigurable again once reset.
	alloc.configure(8);
	for (int i = 0; i < 9; i++) {
		alloc.free(alloc.alloc());
		records[i] = alloc.alloc();
	}
	EXPECT_EQ(alloc.get_page_count(), 2u);
	for (int i = 0; i < 9; i++) {
		alloc.free(records[i]);
	}
}

TEST(PagedAllocator, MisuseIsReported) {
	ErrorCapture capture;
	PagedAllocator<PagedRecord> alloc(16);
	PagedRecord *live = alloc.alloc();
	PagedRecord *other = alloc.alloc();

	alloc._reset();
	alloc.configure(32);
	EXPECT_EQ(alloc.get_page_count(), 1u);
	EXPECT_EQ(live->a, 0u); // Still valid: nothing was released.
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"allocs_available < pages_allocated * page_size\" is true.");
	EXPECT_EQ(capture.errors[0].function, "_reset");
	EXPECT_EQ(capture.errors[0].file, "core/templates/paged_allocator.h");
	EXPECT_EQ(capture.errors[1].error, "Condition \"page_pool != nullptr\" is true.");
	EXPECT_EQ(capture.errors[1].function, "configure");
	capture.clear();

	PagedAllocator<PagedRecord> fresh(16);
	fresh.configure(24); // Not a power of two: refused.
	EXPECT_EQ(capture.errors.size(), 1u);
	capture.clear();

	// Foreign, misaligned and doubly freed pointers are refused without touching the free stack.
	PagedRecord outside;
	alloc.free(&outside);
	alloc.free((PagedRecord *)((char *)live + 4));
	alloc.free(nullptr);
	alloc.free(other);
	alloc.free(other);
	ASSERT_EQ(capture.errors.size(), 4u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!owned\" is true.");
	EXPECT_EQ(capture.errors[0].function, "free");
	EXPECT_EQ(capture.errors[2].error, "Condition \"!owned\" is true.");
	EXPECT_EQ(capture.errors[3].error, "Condition \"!live\" is true.");
	EXPECT_EQ(alloc.get_used_count(), 1u);

	// Every record is handed out once.
	std::set<PagedRecord *> seen = { live };
	for (int i = 0; i < 15; i++) {
		EXPECT_TRUE(seen.insert(alloc.alloc()).second);
	}
	EXPECT_EQ(alloc.get_page_count(), 1u);
	for (PagedRecord *r : seen) {
		alloc.free(r);
	}
	EXPECT_EQ(capture.errors.size(), 4u);
}

namespace {
// A record whose page cannot be represented in memory.
struct HugeRecord {
	uint8_t bytes[1ull << 34];
};
struct MegaRecord {
	uint8_t bytes[1 << 20];
};
} // namespace

TEST(PagedAllocator, FailedPageAllocationReturnsNull) {
	ErrorCapture capture;
	{
		PagedAllocator<HugeRecord> alloc(1u << 31);
		EXPECT_EQ(alloc.alloc(), nullptr);
		EXPECT_EQ(alloc.alloc(), nullptr);
		EXPECT_EQ(alloc.get_page_count(), 0u);
		EXPECT_EQ(alloc.get_used_count(), 0u);
	}
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: nullptr");
	EXPECT_EQ(capture.errors[0].function, "alloc");
	capture.clear();

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
	// A page of a pebibyte: the memory layer fails and the allocator stays empty.
	{
		PagedAllocator<MegaRecord> alloc(1u << 30);
		EXPECT_EQ(alloc.alloc(), nullptr);
		EXPECT_EQ(alloc.get_page_count(), 0u);
		EXPECT_GE(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors.back().error, "Method/function failed. Returning: nullptr");
	}
#endif
}

TEST(PagedAllocator, ExitReportWithLiveRecords) {
	// The pages of a leaking allocator stay allocated; its bytes stay in static
	// storage so the pages remain reachable.
	typedef PagedAllocator<PagedRecord> Allocator;
	alignas(Allocator) static unsigned char storage[2][sizeof(Allocator)];
	const bool was_enabled = CoreGlobals::leak_reporting_enabled;
	for (int i = 0; i < 2; i++) {
		CoreGlobals::leak_reporting_enabled = i == 0;
		ErrorCapture capture;
		Allocator *alloc = new (storage[i]) Allocator(64);
		PagedRecord *r = alloc->alloc(1, 2);
		alloc->~Allocator();
		EXPECT_EQ(r->a, 1u); // Not released.
		r->~PagedRecord();
		if (i == 0) {
			ASSERT_EQ(capture.errors.size(), 1u);
			EXPECT_EQ(capture.errors[0].error, "Pages in use exist at exit in PagedAllocator: PagedRecord");
			EXPECT_EQ(capture.errors[0].function, "~PagedAllocator");
			EXPECT_EQ(capture.errors[0].file, "core/templates/paged_allocator.h");
		} else {
			EXPECT_TRUE(capture.errors.empty());
		}
	}
	CoreGlobals::leak_reporting_enabled = was_enabled;

	// Drained: silent.
	ErrorCapture capture;
	{
		Allocator alloc(64);
		alloc.free(alloc.alloc());
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST(PagedAllocator, ThreadSafeForm) {
	PagedAllocator<PagedRecord, true> alloc(64);
	const int threads = 4;
	std::vector<std::thread> workers;
	std::vector<std::vector<PagedRecord *>> kept(threads);
	for (int t = 0; t < threads; t++) {
		workers.emplace_back([&, t]() {
			std::vector<PagedRecord *> mine;
			for (int round = 0; round < 200; round++) {
				for (int i = 0; i < 20; i++) {
					mine.push_back(alloc.alloc((uint64_t)t, (uint64_t)i));
				}
				for (int i = 0; i < 15; i++) {
					PagedRecord *r = mine.back();
					mine.pop_back();
					ASSERT_EQ(r->a, (uint64_t)t);
					alloc.free(r);
				}
			}
			kept[t] = mine;
		});
	}
	for (std::thread &w : workers) {
		w.join();
	}
	std::set<PagedRecord *> all;
	for (int t = 0; t < threads; t++) {
		for (PagedRecord *r : kept[t]) {
			EXPECT_EQ(r->a, (uint64_t)t);
			EXPECT_TRUE(all.insert(r).second);
		}
	}
	EXPECT_EQ(alloc.get_used_count(), (uint32_t)all.size());
	for (PagedRecord *r : all) {
		alloc.free(r);
	}
	EXPECT_EQ(alloc.get_used_count(), 0u);
}
