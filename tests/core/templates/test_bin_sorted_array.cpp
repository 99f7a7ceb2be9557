#include "core/templates/bin_sorted_array.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

struct Item {
	int id = 0;
	uint64_t bin = 0;
};

// Tracks where every item lies, through the index hook.
class TrackedArray : public BinSortedArray<Item> {
public:
	std::map<int, uint64_t> where;
	int hook_calls = 0;

protected:
	void _update_idx(Item &p_element, uint64_t p_idx) override {
		where[p_element.id] = p_idx;
		hook_calls++;
	}
};

// Every bin holds exactly its items, and the hook kept every index up to date.
void check(TrackedArray &p_array, const std::map<int, uint64_t> &p_bins) {
	ASSERT_EQ(p_array.size(), p_bins.size());
	uint64_t total = 0;
	for (uint64_t b = 0; b < p_array.get_bin_count(); b++) {
		const uint64_t start = p_array.get_bin_start(b);
		ASSERT_EQ(start, total);
		for (uint64_t i = start; i < start + p_array.get_bin_size(b); i++) {
			ASSERT_EQ(p_array[i].bin, b);
			ASSERT_EQ(p_bins.at(p_array[i].id), b);
			ASSERT_EQ(p_array.where[p_array[i].id], i);
		}
		total += p_array.get_bin_size(b);
	}
	ASSERT_EQ(total, p_array.size());
}

} // namespace

TEST(BinSortedArray, ElementsStayGroupedByBin) {
	PagedArrayPool<Item> pool(8);
	TrackedArray array;
	array.set_page_pool(&pool);
	EXPECT_EQ(array.get_bin_count(), 1u);

	std::mt19937 rng(17);
	std::map<int, uint64_t> bins;
	int next_id = 0;
	for (int step = 0; step < 3000; step++) {
		const uint64_t bin = rng() % 6;
		const int op = bins.empty() ? 0 : (int)(rng() % 3);
		if (op == 0) {
			const int calls = array.hook_calls;
			const uint64_t idx = array.insert({ next_id, bin }, bin);
			EXPECT_GT(array.hook_calls, calls); // The inserted element is reported too.
			EXPECT_EQ(array.where[next_id], idx);
			bins[next_id++] = bin;
		} else {
			const uint64_t idx = rng() % array.size();
			const int id = array[idx].id;
			if (op == 1) {
				array[idx].bin = bin;
				const uint64_t new_idx = array.move(idx, bin);
				EXPECT_EQ(array[new_idx].id, id);
				bins[id] = bin;
			} else {
				array.remove_at(idx);
				array.where.erase(id);
				bins.erase(id);
			}
		}
		check(array, bins);
		if (testing::Test::HasFatalFailure()) {
			return;
		}
	}
}

TEST(BinSortedArray, Refusals) {
	ErrorCapture capture;
	PagedArrayPool<Item> pool(8);
	TrackedArray array;
	array.set_page_pool(&pool);
	array.insert({ 1, 0 }, 0);
	EXPECT_EQ(array.move(5, 0), (uint64_t)-1);
	array.remove_at(1);
	EXPECT_EQ(array.get_bin_start(3), 0xFFFFFFFFu);
	EXPECT_EQ(array.get_bin_size(3), 0u);
	ASSERT_EQ(capture.errors.size(), 4u);
	EXPECT_EQ(capture.errors[0].error, "Index p_idx = 5 is out of bounds (array.size() = 1).");
	EXPECT_EQ(capture.errors[1].error, "Index p_idx = 1 is out of bounds (array.size() = 1).");
	EXPECT_EQ(capture.errors[2].error, "Condition \"p_bin >= get_bin_count()\" is true. Returning: ~0U");
	EXPECT_EQ(capture.errors[3].error, "Condition \"p_bin >= get_bin_count()\" is true. Returning: 0");
	EXPECT_EQ(array.size(), 1u);
}
