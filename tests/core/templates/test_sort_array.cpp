#include "core/templates/sort_array.h"

#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace {

Vector<int> to_vector(const std::vector<int> &p_values) {
	Vector<int> v;
	for (int x : p_values) {
		v.push_back(x);
	}
	return v;
}

std::vector<int> to_std_vector(const Vector<int> &p_values) {
	return std::vector<int>(p_values.ptr(), p_values.ptr() + p_values.size());
}

// Element with a key to sort by and a tag that shows where it came from.
struct Tagged {
	int key = 0;
	int tag = 0;
	bool operator<(const Tagged &p_other) const { return key < p_other.key; }
};

// Comparator with state: orders by distance to a centre given at construction.
struct ByDistance {
	int centre = 0;
	explicit ByDistance(int p_centre) :
			centre(p_centre) {}
	bool operator()(int p_a, int p_b) const {
		const int da = std::abs(p_a - centre);
		const int db = std::abs(p_b - centre);
		return da != db ? da < db : p_a < p_b;
	}
};

// An order that answers at random: sorting with it must still keep every element.
struct CoinFlip {
	std::mt19937 *rng = nullptr;
	explicit CoinFlip(std::mt19937 *p_rng) :
			rng(p_rng) {}
	bool operator()(int, int) const { return ((*rng)() % 10) < 7; }
};

} // namespace

TEST(SortArray, MatchesStdSortOnRandomData) {
	struct Case {
		int size;
		int value_range; // Small ranges give many equal elements.
	};
	const Case cases[] = {
		{ 0, 10 }, { 1, 10 }, { 2, 10 }, { 3, 2 }, { 15, 100 }, { 16, 100 }, { 17, 100 }, { 17, 2 },
		{ 33, 1000 }, { 100, 5 }, { 1000, 1 << 30 }, { 1000, 3 }, { 20000, 1 << 30 }, { 20000, 50 },
	};
	std::mt19937 rng(12345);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.size);
		std::vector<int> data(c.size);
		for (int &x : data) {
			x = (int)(rng() % (uint32_t)c.value_range) - c.value_range / 2;
		}
		std::vector<int> expected = data;
		std::sort(expected.begin(), expected.end());

		Vector<int> v = to_vector(data);
		v.sort();
		EXPECT_EQ(to_std_vector(v), expected);

		// Presorted, reversed and organ-pipe inputs.
		std::vector<int> reversed = expected;
		std::reverse(reversed.begin(), reversed.end());
		std::vector<int> pipe = expected;
		std::reverse(pipe.begin() + pipe.size() / 2, pipe.end());
		for (const std::vector<int> &input : { expected, reversed, pipe }) {
			Vector<int> w = to_vector(input);
			w.sort();
			EXPECT_EQ(to_std_vector(w), expected);
		}
	}
}

TEST(SortArray, HeapSortFallbackAndDepthLimit) {
	std::mt19937 rng(7);
	std::vector<int> data(5000);
	for (int &x : data) {
		x = (int)(rng() % 1000);
	}
	std::vector<int> expected = data;
	std::sort(expected.begin(), expected.end());

	// A zero depth budget heap-sorts the whole range at once.
	std::vector<int> heap = data;
	SortArray<int> sorter;
	sorter.introsort(0, (int64_t)heap.size(), heap.data(), 0);
	EXPECT_EQ(heap, expected);

	// Any budget gives the same result after the final pass.
	for (int64_t depth : { 1, 3, 6 }) {
		std::vector<int> part = data;
		sorter.introsort(0, (int64_t)part.size(), part.data(), depth);
		sorter.final_insertion_sort(0, (int64_t)part.size(), part.data());
		EXPECT_EQ(part, expected);
	}
	EXPECT_EQ(SortArray<int>::bitlog(1), 0);
	EXPECT_EQ(SortArray<int>::bitlog(16), 4);
	EXPECT_EQ(SortArray<int>::bitlog(17), 4);
}

TEST(SortArray, SmallRangesKeepEqualElementsInOrder) {
	for (int n = 1; n <= 16; n++) {
		std::vector<Tagged> data(n);
		for (int i = 0; i < n; i++) {
			data[i] = { (i * 7) % 3, i };
		}
		SortArray<Tagged>().sort(data.data(), n);
		for (int i = 1; i < n; i++) {
			ASSERT_LE(data[i - 1].key, data[i].key);
			if (data[i - 1].key == data[i].key) {
				EXPECT_LT(data[i - 1].tag, data[i].tag) << n;
			}
		}
	}
}

TEST(SortArray, ElementOrdersOfPackedArrays) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	struct Case {
		std::vector<float> input;
		std::vector<float> expected;
	};
	const Case cases[] = {
		{ { 2.0f, nan, 1.0f }, { 1.0f, 2.0f, nan } },
		{ { nan, 2.0f, 1.0f }, { nan, 1.0f, 2.0f } },
	};
	for (const Case &c : cases) {
		Vector<float> v;
		for (float f : c.input) {
			v.push_back(f);
		}
		v.sort();
		ASSERT_EQ(v.size(), (int64_t)c.expected.size());
		for (size_t i = 0; i < c.expected.size(); i++) {
			if (std::isnan(c.expected[i])) {
				EXPECT_TRUE(std::isnan(v[i]));
			} else {
				EXPECT_EQ(v[i], c.expected[i]);
			}
		}
	}

	Vector<double> zeros;
	zeros.push_back(0.0);
	zeros.push_back(-0.0);
	zeros.sort();
	EXPECT_FALSE(std::signbit(zeros[0]));
	EXPECT_TRUE(std::signbit(zeros[1]));

	Vector<String> strings;
	strings.push_back("b");
	strings.push_back("B");
	strings.push_back("a");
	strings.sort();
	EXPECT_EQ(to_std(strings[0]), "B");
	EXPECT_EQ(to_std(strings[1]), "a");
	EXPECT_EQ(to_std(strings[2]), "b");
}

TEST(SortArray, InconsistentOrdersStayInsideTheRange) {
	// NaNs make "<" no strict weak order; the scans must still stop at the
	// pivot's position and at the range's first element.
	std::mt19937 rng(99);
	for (int round = 0; round < 20; round++) {
		std::vector<float> data(200 + round * 37);
		for (float &f : data) {
			f = (rng() % 4 == 0) ? std::numeric_limits<float>::quiet_NaN() : (float)(rng() % 50);
		}
		std::vector<float> sorted = data;
		SortArray<float>().sort(sorted.data(), (int64_t)sorted.size());
		auto count_nan = [](const std::vector<float> &p_v) { return std::count_if(p_v.begin(), p_v.end(), [](float f) { return std::isnan(f); }); };
		EXPECT_EQ(count_nan(sorted), count_nan(data));
		std::vector<float> a = data;
		std::vector<float> b = sorted;
		a.erase(std::remove_if(a.begin(), a.end(), [](float f) { return std::isnan(f); }), a.end());
		b.erase(std::remove_if(b.begin(), b.end(), [](float f) { return std::isnan(f); }), b.end());
		std::sort(a.begin(), a.end());
		std::sort(b.begin(), b.end());
		EXPECT_EQ(a, b); // A permutation: nothing lost or duplicated.
	}
}

TEST(SortArray, ValidatedFormReportsABadComparator) {
	ErrorCapture capture;
	std::mt19937 rng(2024);
	std::set<std::string> functions;
	for (int round = 0; round < 300; round++) {
		std::vector<int> data(17 + round % 60);
		for (size_t i = 0; i < data.size(); i++) {
			data[i] = (int)i;
		}
		Vector<int> v = to_vector(data);
		v.sort_custom<CoinFlip, true>(&rng);
		std::vector<int> after = to_std_vector(v);
		std::sort(after.begin(), after.end());
		ASSERT_EQ(after, data); // Every element kept.
	}
	ASSERT_FALSE(capture.errors.empty());
	for (const CapturedError &e : capture.errors) {
		EXPECT_EQ(e.error, "bad comparison function; sorting will be broken");
		EXPECT_EQ(e.message, "");
		EXPECT_EQ(e.file, "core/templates/sort_array.h");
		functions.insert(e.function);
	}
	EXPECT_EQ(functions, (std::set<std::string>{ "partitioner", "unguarded_linear_insert" }));

	// The plain form never reports.
	capture.clear();
	Vector<int> v = to_vector({ 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 15, 14, 13, 12, 11, 10, 20, 19 });
	v.sort_custom<CoinFlip>(&rng);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(v.size(), 18);
}

TEST(SortArray, NthElement) {
	std::mt19937 rng(5);
	const int sizes[] = { 1, 2, 3, 4, 5, 17, 100, 1000, 10000 };
	for (int n : sizes) {
		std::vector<int> data(n);
		for (int &x : data) {
			x = (int)(rng() % (uint32_t)(n / 2 + 1));
		}
		std::vector<int> sorted = data;
		std::sort(sorted.begin(), sorted.end());
		for (int nth : { 0, n / 3, n / 2, n - 1 }) {
			SCOPED_TRACE(testing::Message() << n << " " << nth);
			std::vector<int> v = data;
			SortArray<int>().nth_element(0, n, nth, v.data());
			EXPECT_EQ(v[nth], sorted[nth]);
			for (int i = 0; i < nth; i++) {
				ASSERT_LE(v[i], v[nth]);
			}
			for (int i = nth + 1; i < n; i++) {
				ASSERT_GE(v[i], v[nth]);
			}
		}
	}
	// With a zero budget the heap selection answers.
	std::vector<int> v = { 9, 3, 7, 1, 8, 2, 6, 4, 5, 0 };
	SortArray<int>().introselect(0, 4, 10, v.data(), 0);
	EXPECT_EQ(v[4], 4);
	for (int i = 0; i < 4; i++) {
		EXPECT_LT(v[i], 4);
	}
}

TEST(VectorSort, CopyOnWriteCustomOrderAndReverse) {
	// Sorting gives the vector its own buffer; other holders keep the old contents.
	Vector<int> a = to_vector({ 3, 1, 2 });
	Vector<int> b = a;
	a.sort();
	EXPECT_EQ(to_std_vector(a), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(to_std_vector(b), (std::vector<int>{ 3, 1, 2 }));
	Vector<int> empty;
	empty.sort();
	EXPECT_TRUE(empty.is_empty());

	Vector<int> c = to_vector({ 1, 9, 4, 6, 5, 5 });
	c.sort_custom<ByDistance>(5);
	EXPECT_EQ(to_std_vector(c), (std::vector<int>{ 5, 5, 4, 6, 1, 9 }));

	struct Case {
		std::vector<int> input;
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ {}, {} },
		{ { 1 }, { 1 } },
		{ { 1, 2, 3 }, { 3, 2, 1 } },
		{ { 1, 2, 3, 4 }, { 4, 3, 2, 1 } },
	};
	for (const Case &rc : cases) {
		Vector<int> r = to_vector(rc.input);
		Vector<int> shared = r;
		r.reverse();
		EXPECT_EQ(to_std_vector(r), rc.expected);
		EXPECT_EQ(to_std_vector(shared), rc.input);
	}
}
