#include "core/templates/paged_array.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

std::vector<int> contents(const PagedArray<int> &p_array) {
	std::vector<int> r;
	for (uint64_t i = 0; i < p_array.size(); i++) {
		r.push_back(p_array[i]);
	}
	return r;
}

uint32_t pages_for(uint64_t p_count, uint32_t p_page_size) {
	return (uint32_t)((p_count + p_page_size - 1) / p_page_size);
}

} // namespace

TEST(PagedArray, PagesComeAndGoWithTheElements) {
	PagedArrayPool<int> pool(4);
	EXPECT_EQ(pool.get_page_size_shift(), 2u);
	EXPECT_EQ(pool.get_page_size_mask(), 3u);
	{
		PagedArray<int> array;
		array.set_page_pool(&pool);
		for (int i = 0; i < 10; i++) {
			array.push_back(i);
			EXPECT_EQ(pool.get_pages_in_use(), pages_for(i + 1, 4));
		}
		EXPECT_EQ(contents(array), (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));

		array.remove_at_unordered(1); // The last element moves into the gap.
		EXPECT_EQ(contents(array), (std::vector<int>{ 0, 9, 2, 3, 4, 5, 6, 7, 8 }));
		array.pop_back();
		EXPECT_EQ(pool.get_pages_in_use(), 2u); // The emptied page went back.
		array.remove_at_unordered(7);
		EXPECT_EQ(contents(array), (std::vector<int>{ 0, 9, 2, 3, 4, 5, 6 }));

		array.reset();
		EXPECT_EQ(array.size(), 0u);
		EXPECT_EQ(pool.get_pages_in_use(), 0u);
		// Returned pages are reused before new ones are made.
		array.push_back(1);
		EXPECT_EQ(pool.get_pages_in_use(), 1u);
	}
	EXPECT_EQ(pool.get_pages_in_use(), 0u);
}

TEST(PagedArray, MergeUnorderedLeavesOnlyTheLastPagePartial) {
	struct Case {
		int this_count;
		int other_count;
	};
	const Case cases[] = {
		{ 0, 0 }, { 0, 5 }, { 5, 0 }, { 4, 4 }, { 3, 6 }, { 6, 7 }, { 7, 2 }, { 2, 8 }, { 9, 11 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.this_count << " + " << c.other_count);
		PagedArrayPool<int> pool(4);
		{
			PagedArray<int> a;
			PagedArray<int> b;
			a.set_page_pool(&pool);
			b.set_page_pool(&pool);
			std::vector<int> expected;
			for (int i = 0; i < c.this_count; i++) {
				a.push_back(i);
				expected.push_back(i);
			}
			for (int i = 0; i < c.other_count; i++) {
				b.push_back(100 + i);
				expected.push_back(100 + i);
			}
			a.merge_unordered(b);
			EXPECT_EQ(b.size(), 0u);
			std::vector<int> got = contents(a);
			std::sort(got.begin(), got.end());
			EXPECT_EQ(got, expected);
			EXPECT_EQ(pool.get_pages_in_use(), pages_for(expected.size(), 4));

			// Both arrays still work.
			a.push_back(-1);
			b.push_back(-2);
			EXPECT_EQ(a[a.size() - 1], -1);
			EXPECT_EQ(contents(b), (std::vector<int>{ -2 }));
		}
		EXPECT_EQ(pool.get_pages_in_use(), 0u);
	}
}

TEST(PagedArray, Refusals) {
	ErrorCapture capture;
	PagedArrayPool<int> pool(4);
	PagedArrayPool<int> other_pool(4);
	PagedArray<int> a;
	a.push_back(1); // No pool yet.
	a.pop_back();
	a.set_page_pool(&pool);
	a.push_back(1);
	a.set_page_pool(&other_pool);
	PagedArray<int> b;
	b.set_page_pool(&other_pool);
	a.merge_unordered(b);
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{
									   "Parameter \"page_pool\" is null.",
									   "Condition \"count == 0\" is true.",
									   "Condition \"max_pages_used > 0\" is true.",
									   "Condition \"page_pool != p_array.page_pool\" is true.",
							   }));
	EXPECT_EQ(contents(a), (std::vector<int>{ 1 }));
}

TEST(PagedArrayDeathTest, IndexPastTheCountIsFatal) {
	PagedArrayPool<int> pool(4);
	PagedArray<int> a;
	a.set_page_pool(&pool);
	a.push_back(1);
	EXPECT_DEATH(a[1], "Index p_index = 1 is out of bounds \\(count = 1\\)");
}

TEST(PagedArrayPool, PagesInUseAtExitAreReportedAndKept) {
	ErrorCapture capture;
	int *page = nullptr;
	{
		PagedArrayPool<int> pool;
		EXPECT_EQ(pool.get_page_size(), 4096u);
		page = pool.alloc_page();
		page[4095] = 1; // A whole page of 4096 elements.
	}
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"pages_available < pages_allocated\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Pages in use exist at exit in PagedArrayPool");
	Memory::free_static(page); // Still ours: the pool freed nothing.
}
