#include "core/templates/list.h"

#include "core/string/ustring.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <random>
#include <vector>

namespace {

// Counts the blocks that lists take from the memory layer.
struct CountingAllocator {
	static inline int live_blocks = 0;
	static void *alloc(size_t p_size) {
		live_blocks++;
		return DefaultAllocator::alloc(p_size);
	}
	static void free(void *p_ptr) {
		live_blocks--;
		DefaultAllocator::free(p_ptr);
	}
};

template <typename L>
std::vector<int> values_of(const L &p_list) {
	std::vector<int> v;
	for (const int &x : p_list) {
		v.push_back(x);
	}
	return v;
}

} // namespace

TEST(List, DataBlockFollowsTheElements) {
	CountingAllocator::live_blocks = 0;
	{
		List<int, CountingAllocator> list;
		EXPECT_EQ(CountingAllocator::live_blocks, 0);
		List<int, CountingAllocator>::Element *e = list.push_back(1);
		EXPECT_EQ(CountingAllocator::live_blocks, 2); // The list record and one element.
		EXPECT_TRUE(list.erase(e));
		EXPECT_EQ(CountingAllocator::live_blocks, 0);
		EXPECT_TRUE(list.is_empty());
		EXPECT_EQ(list.front(), nullptr);
		list.push_back(2);
		list.push_back(3);
		EXPECT_EQ(CountingAllocator::live_blocks, 3);
		EXPECT_FALSE(list.erase(nullptr));

		List<int, CountingAllocator> empty;
		List<int, CountingAllocator> copy_of_empty(empty);
		EXPECT_EQ(CountingAllocator::live_blocks, 3);
	}
	EXPECT_EQ(CountingAllocator::live_blocks, 0);
}

TEST(List, ElementsOfAnotherListAreRefused) {
	List<int> a;
	List<int> b;
	List<int>::Element *a1 = a.push_back(1);
	a.push_back(2);
	b.push_back(10);
	List<int> never_used;

	{
		ErrorCapture capture;
		EXPECT_FALSE(b.erase(a1));
		EXPECT_FALSE(never_used.erase(a1)); // No list record: false without a report.
		b.move_to_back(a1);
		b.move_to_front(a1);
		ASSERT_EQ(capture.errors.size(), 3u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_I->data != this\" is true. Returning: false");
		EXPECT_EQ(capture.errors[0].function, "erase");
		EXPECT_EQ(capture.errors[0].file, "core/templates/list.h");
		EXPECT_EQ(capture.errors[1].error, "Condition \"p_I->data != _data\" is true.");
		EXPECT_EQ(capture.errors[1].function, "move_to_back");
		EXPECT_EQ(capture.errors[2].function, "move_to_front");
		EXPECT_EQ(values_of(a), (std::vector<int>{ 1, 2 }));
		EXPECT_EQ(values_of(b), (std::vector<int>{ 10 }));
	}

	EXPECT_DEATH(b.insert_before(a1, 5), "FATAL: Condition \"p_element && \\(!_data \\|\\| p_element->data != _data\\)\" is true.\n   at: insert_before \\(core/templates/list.h");
	EXPECT_DEATH(never_used.insert_before(a1, 5), "FATAL: Condition");
	EXPECT_DEATH((void)a.get(2), "FATAL: Index p_index = 2 is out of bounds \\(size\\(\\) = 2\\)\\.\n   at: get \\(core/templates/list.h");
	EXPECT_DEATH((void)never_used.get(0), "FATAL: Index p_index = 0 is out of bounds \\(size\\(\\) = 0\\)");
}

TEST(List, RandomizedAgainstStdList) {
	std::mt19937 rng(77);
	List<int> list;
	std::list<int> model;
	// Element handles in step with the model's iterators.
	std::vector<List<int>::Element *> handles;
	std::vector<std::list<int>::iterator> model_handles;
	int next_value = 0;
	for (int step = 0; step < 5000; step++) {
		const int op = (int)(rng() % 6);
		const size_t n = handles.size();
		const size_t pick = n ? rng() % n : 0;
		if (op <= 1 || n == 0) {
			handles.push_back(list.push_back(next_value));
			model_handles.push_back(model.insert(model.end(), next_value));
			next_value++;
		} else if (op == 2) {
			handles.push_back(list.insert_before(handles[pick], next_value));
			model_handles.push_back(model.insert(model_handles[pick], next_value));
			next_value++;
		} else if (op == 3) {
			ASSERT_TRUE(list.erase(handles[pick]));
			model.erase(model_handles[pick]);
			handles.erase(handles.begin() + pick);
			model_handles.erase(model_handles.begin() + pick);
		} else if (op == 4) {
			list.move_to_back(handles[pick]);
			model.splice(model.end(), model, model_handles[pick]);
		} else {
			list.move_to_front(handles[pick]);
			model.splice(model.begin(), model, model_handles[pick]);
		}
		ASSERT_EQ(list.size(), (int)model.size());
		if (step % 97 == 0) {
			ASSERT_EQ(values_of(list), std::vector<int>(model.begin(), model.end()));
			// The backward links agree with the forward ones.
			std::vector<int> backwards;
			for (const List<int>::Element *e = list.back(); e; e = e->prev()) {
				backwards.push_back(e->get());
			}
			ASSERT_EQ(backwards, std::vector<int>(model.rbegin(), model.rend()));
			if (!model.empty()) {
				const int index = (int)(rng() % model.size());
				ASSERT_EQ(list.get(index), *std::next(model.begin(), index));
			}
		}
	}
	List<int> copy(list);
	EXPECT_EQ(values_of(copy), values_of(list));
	List<int> assigned;
	assigned.push_back(-1);
	assigned = list;
	EXPECT_EQ(values_of(assigned), values_of(list));
	list.clear();
	EXPECT_TRUE(list.is_empty());
	EXPECT_EQ(values_of(copy).size(), model.size());
}

TEST(List, OwnsItsValues) {
	List<String> list;
	List<String>::Element *e = list.push_back("first");
	list.push_back("second");
	list.insert_before(e, "zeroth");
	list.insert_before(nullptr, "last"); // A null position appends.
	std::vector<String> values;
	for (const String &s : list) {
		values.push_back(s);
	}
	EXPECT_EQ(values, (std::vector<String>{ "zeroth", "first", "second", "last" }));
	EXPECT_EQ(list.front()->get(), "zeroth");
	EXPECT_EQ(list.back()->get(), "last");
	list.erase(list.front());
	EXPECT_EQ(list.front(), e);
	EXPECT_EQ(list.get(2), "last");
}
