#include "core/templates/vector.h"

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector4.h"
#include "core/templates/sort_array.h"
#include "core/variant/array.h"
#include "core/variant/packed_array_byte_view.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace vector_packed_ops {

Vector<int32_t> digits_vector(int p_count) {
	Vector<int32_t> v;
	for (int i = 0; i < p_count; i++) {
		v.push_back(i);
	}
	return v;
}

// Elements as a string of digits ("0241"), the form of the slice tables.
std::string digits_of(const Vector<int32_t> &p_values) {
	std::string s;
	for (int32_t x : p_values) {
		s += char('0' + x);
	}
	return s;
}

std::string digits_of(const Array &p_values) {
	std::string s;
	for (int i = 0; i < p_values.size(); i++) {
		s += char('0' + (int)p_values[i]);
	}
	return s;
}

std::string hex_of(const PackedByteArray &p_bytes) {
	static const char *const digits = "0123456789abcdef";
	std::string s;
	for (uint8_t b : p_bytes) {
		if (!s.empty()) {
			s += ' ';
		}
		s += digits[b >> 4];
		s += digits[b & 15];
	}
	return s;
}

template <typename T>
std::vector<T> std_of(const Vector<T> &p_values) {
	return std::vector<T>(p_values.ptr(), p_values.ptr() + p_values.size());
}

template <typename T>
Vector<T> vector_of(const std::vector<T> &p_values) {
	Vector<T> v;
	for (const T &x : p_values) {
		v.push_back(x);
	}
	return v;
}

// An element sorted by its key alone; the tag shows where it came from, so that
// two sorts can be compared position by position, equal keys and NaN included.
struct Keyed {
	float key = 0;
	int tag = 0;
	bool operator<(const Keyed &p_other) const { return key < p_other.key; }
};

// The packed arrays' introsort written out plainly from its description, as the
// reference the engine's sort must match element for element: its placement of
// equal elements and of NaN depends on every step.
template <typename T>
struct ReferenceIntrosort {
	static int64_t floor_log2(int64_t p_n) {
		int64_t k = 0;
		while (p_n > 1) {
			p_n /= 2;
			k++;
		}
		return k;
	}

	static void sort(T *a, int64_t n) {
		if (n == 0) {
			return;
		}
		partition_loop(a, 0, n, 2 * floor_log2(n));
		if (n > 16) {
			guarded_insertion(a, 0, 16);
			for (int64_t i = 16; i < n; i++) {
				scanning_insertion(a, 0, i);
			}
		} else {
			guarded_insertion(a, 0, n);
		}
	}

	static void partition_loop(T *a, int64_t first, int64_t last, int64_t d) {
		while (last - first > 16) {
			if (d == 0) {
				heap_sort(a + first, last - first);
				return;
			}
			d--;
			const int64_t m = first + (last - first) / 2;
			const T &x = a[first];
			const T &y = a[m];
			const T &z = a[last - 1];
			int64_t p;
			if (x < y) {
				p = y < z ? m : (x < z ? last - 1 : first);
			} else {
				p = x < z ? first : (y < z ? last - 1 : m);
			}
			const int64_t k = partition(a, first, last, p);
			partition_loop(a, k, last, d);
			last = k;
		}
	}

	static int64_t partition(T *a, int64_t first, int64_t last, int64_t p) {
		int64_t v = p;
		while (true) {
			while (first != p && a[first] < a[v]) {
				first++;
			}
			last--;
			while (last != p && a[v] < a[last]) {
				last--;
			}
			if (!(first < last)) {
				return first;
			}
			std::swap(a[first], a[last]);
			if (v == first) {
				v = last;
			} else if (v == last) {
				v = first;
			}
			first++;
		}
	}

	static void guarded_insertion(T *a, int64_t first, int64_t end) {
		for (int64_t i = first + 1; i < end; i++) {
			const T x = a[i];
			if (x < a[first]) {
				for (int64_t j = i; j > first; j--) {
					a[j] = a[j - 1];
				}
				a[first] = x;
			} else {
				scanning_insertion(a, first, i);
			}
		}
	}

	static void scanning_insertion(T *a, int64_t first, int64_t i) {
		const T x = a[i];
		int64_t j = i;
		while (j > first && x < a[j - 1]) {
			a[j] = a[j - 1];
			j--;
		}
		a[j] = x;
	}

	static void sift(T *h, int64_t t, int64_t n, const T &x) {
		int64_t hole = t;
		while (2 * hole + 1 < n) {
			int64_t child = 2 * hole + 2;
			if (child >= n || h[child] < h[child - 1]) {
				child--;
			}
			h[hole] = h[child];
			hole = child;
		}
		while (hole > t && h[(hole - 1) / 2] < x) {
			h[hole] = h[(hole - 1) / 2];
			hole = (hole - 1) / 2;
		}
		h[hole] = x;
	}

	static void heap_sort(T *h, int64_t n) {
		for (int64_t t = (n - 2) / 2; t >= 0; t--) {
			sift(h, t, n, T(h[t]));
		}
		for (int64_t len = n; len > 1; len--) {
			const T x = h[len - 1];
			h[len - 1] = h[0];
			sift(h, 0, len - 1, x);
		}
	}
};

struct CountingLess {
	int64_t *count = nullptr;
	bool operator()(int p_a, int p_b) const {
		++*count;
		return p_a < p_b;
	}
};

// McIlroy's adversary ("A Killer Adversary for Quicksort", 1999): decides the
// order of still undecided ("gas") elements while a sort runs so that each
// partition goes badly, and leaves behind an input on which the same sort
// repeats those comparisons.
struct Adversary {
	std::vector<int> value;
	int gas = 0;
	int solid = 0;
	int candidate = 0;

	explicit Adversary(int p_count) :
			value(p_count, p_count), gas(p_count) {}

	bool less(int p_x, int p_y) {
		if (value[p_x] == gas && value[p_y] == gas) {
			value[p_x == candidate ? p_x : p_y] = solid++;
		}
		if (value[p_x] == gas) {
			candidate = p_x;
		} else if (value[p_y] == gas) {
			candidate = p_y;
		}
		return value[p_x] < value[p_y];
	}
};

struct AdversaryLess {
	Adversary *adversary = nullptr;
	bool operator()(int p_x, int p_y) const { return adversary->less(p_x, p_y); }
};

// The engine's partition loop and final pass with a depth budget, counting comparisons.
int64_t count_sort_comparisons(std::vector<int> &r_values, int64_t p_depth) {
	int64_t count = 0;
	SortArray<int, CountingLess> sorter(&count);
	const int64_t n = (int64_t)r_values.size();
	sorter.introsort(0, n, r_values.data(), p_depth);
	sorter.final_insertion_sort(0, n, r_values.data());
	return count;
}

// An input on which the partition loop without a depth limit takes quadratic time.
std::vector<int> quicksort_killer(int p_count) {
	Adversary adversary(p_count);
	std::vector<int> indices(p_count);
	for (int i = 0; i < p_count; i++) {
		indices[i] = i;
	}
	SortArray<int, AdversaryLess> sorter(&adversary);
	sorter.introsort(0, p_count, indices.data(), std::numeric_limits<int64_t>::max());
	sorter.final_insertion_sort(0, p_count, indices.data());
	return adversary.value;
}

} // namespace vector_packed_ops

using namespace vector_packed_ops;

// Rows of [0, 1, 2, 3, 4].slice(begin, end, step) against Python's slicing.
// Generated with python3: the expected digits are `list(range(5))[b:e:s]` for
// b and e in (-7, -6, -5, -2, -1, 0, 1, 4, 5, 6) and s in (-3, -1, 1, 2); the
// last field is 1 where the bounds, clamped and counted from the end, run
// against the step, which reports and (as in Python) gives the empty array.
// A model of the engine's steps run beside Python agreed with it on every row.
TEST(VectorPackedOps, ArraySliceWithStepsFollowsPython) {
	struct Row {
		int begin;
		int end;
		int step;
		const char *expected;
		int reports;
	};
	const Row rows[] = {
		{ -7, -7, -3, "", 0 }, { -7, -6, -3, "", 0 }, { -7, -5, -3, "", 0 }, { -7, -2, -3, "", 0 },
		{ -7, -1, -3, "", 0 }, { -7, 0, -3, "", 0 }, { -7, 1, -3, "", 0 }, { -7, 4, -3, "", 0 },
		{ -7, 5, -3, "", 0 }, { -7, 6, -3, "", 0 }, { -6, -7, -3, "", 0 }, { -6, -6, -3, "", 0 },
		{ -6, -5, -3, "", 0 }, { -6, -2, -3, "", 0 }, { -6, -1, -3, "", 0 }, { -6, 0, -3, "", 0 },
		{ -6, 1, -3, "", 0 }, { -6, 4, -3, "", 0 }, { -6, 5, -3, "", 0 }, { -6, 6, -3, "", 0 },
		{ -5, -7, -3, "0", 0 }, { -5, -6, -3, "0", 0 }, { -5, -5, -3, "", 0 }, { -5, -2, -3, "", 1 },
		{ -5, -1, -3, "", 1 }, { -5, 0, -3, "", 0 }, { -5, 1, -3, "", 1 }, { -5, 4, -3, "", 1 },
		{ -5, 5, -3, "", 1 }, { -5, 6, -3, "", 1 }, { -2, -7, -3, "30", 0 }, { -2, -6, -3, "30", 0 },
		{ -2, -5, -3, "3", 0 }, { -2, -2, -3, "", 0 }, { -2, -1, -3, "", 1 }, { -2, 0, -3, "3", 0 },
		{ -2, 1, -3, "3", 0 }, { -2, 4, -3, "", 1 }, { -2, 5, -3, "", 1 }, { -2, 6, -3, "", 1 },
		{ -1, -7, -3, "41", 0 }, { -1, -6, -3, "41", 0 }, { -1, -5, -3, "41", 0 }, { -1, -2, -3, "4", 0 },
		{ -1, -1, -3, "", 0 }, { -1, 0, -3, "41", 0 }, { -1, 1, -3, "4", 0 }, { -1, 4, -3, "", 0 },
		{ -1, 5, -3, "", 1 }, { -1, 6, -3, "", 1 }, { 0, -7, -3, "0", 0 }, { 0, -6, -3, "0", 0 },
		{ 0, -5, -3, "", 0 }, { 0, -2, -3, "", 1 }, { 0, -1, -3, "", 1 }, { 0, 0, -3, "", 0 },
		{ 0, 1, -3, "", 1 }, { 0, 4, -3, "", 1 }, { 0, 5, -3, "", 1 }, { 0, 6, -3, "", 1 },
		{ 1, -7, -3, "1", 0 }, { 1, -6, -3, "1", 0 }, { 1, -5, -3, "1", 0 }, { 1, -2, -3, "", 1 },
		{ 1, -1, -3, "", 1 }, { 1, 0, -3, "1", 0 }, { 1, 1, -3, "", 0 }, { 1, 4, -3, "", 1 },
		{ 1, 5, -3, "", 1 }, { 1, 6, -3, "", 1 }, { 4, -7, -3, "41", 0 }, { 4, -6, -3, "41", 0 },
		{ 4, -5, -3, "41", 0 }, { 4, -2, -3, "4", 0 }, { 4, -1, -3, "", 0 }, { 4, 0, -3, "41", 0 },
		{ 4, 1, -3, "4", 0 }, { 4, 4, -3, "", 0 }, { 4, 5, -3, "", 1 }, { 4, 6, -3, "", 1 },
		{ 5, -7, -3, "41", 0 }, { 5, -6, -3, "41", 0 }, { 5, -5, -3, "41", 0 }, { 5, -2, -3, "4", 0 },
		{ 5, -1, -3, "", 0 }, { 5, 0, -3, "41", 0 }, { 5, 1, -3, "4", 0 }, { 5, 4, -3, "", 0 },
		{ 5, 5, -3, "", 1 }, { 5, 6, -3, "", 1 }, { 6, -7, -3, "41", 0 }, { 6, -6, -3, "41", 0 },
		{ 6, -5, -3, "41", 0 }, { 6, -2, -3, "4", 0 }, { 6, -1, -3, "", 0 }, { 6, 0, -3, "41", 0 },
		{ 6, 1, -3, "4", 0 }, { 6, 4, -3, "", 0 }, { 6, 5, -3, "", 1 }, { 6, 6, -3, "", 1 },
		{ -7, -7, -1, "", 0 }, { -7, -6, -1, "", 0 }, { -7, -5, -1, "", 0 }, { -7, -2, -1, "", 0 },
		{ -7, -1, -1, "", 0 }, { -7, 0, -1, "", 0 }, { -7, 1, -1, "", 0 }, { -7, 4, -1, "", 0 },
		{ -7, 5, -1, "", 0 }, { -7, 6, -1, "", 0 }, { -6, -7, -1, "", 0 }, { -6, -6, -1, "", 0 },
		{ -6, -5, -1, "", 0 }, { -6, -2, -1, "", 0 }, { -6, -1, -1, "", 0 }, { -6, 0, -1, "", 0 },
		{ -6, 1, -1, "", 0 }, { -6, 4, -1, "", 0 }, { -6, 5, -1, "", 0 }, { -6, 6, -1, "", 0 },
		{ -5, -7, -1, "0", 0 }, { -5, -6, -1, "0", 0 }, { -5, -5, -1, "", 0 }, { -5, -2, -1, "", 1 },
		{ -5, -1, -1, "", 1 }, { -5, 0, -1, "", 0 }, { -5, 1, -1, "", 1 }, { -5, 4, -1, "", 1 },
		{ -5, 5, -1, "", 1 }, { -5, 6, -1, "", 1 }, { -2, -7, -1, "3210", 0 }, { -2, -6, -1, "3210", 0 },
		{ -2, -5, -1, "321", 0 }, { -2, -2, -1, "", 0 }, { -2, -1, -1, "", 1 }, { -2, 0, -1, "321", 0 },
		{ -2, 1, -1, "32", 0 }, { -2, 4, -1, "", 1 }, { -2, 5, -1, "", 1 }, { -2, 6, -1, "", 1 },
		{ -1, -7, -1, "43210", 0 }, { -1, -6, -1, "43210", 0 }, { -1, -5, -1, "4321", 0 }, { -1, -2, -1, "4", 0 },
		{ -1, -1, -1, "", 0 }, { -1, 0, -1, "4321", 0 }, { -1, 1, -1, "432", 0 }, { -1, 4, -1, "", 0 },
		{ -1, 5, -1, "", 1 }, { -1, 6, -1, "", 1 }, { 0, -7, -1, "0", 0 }, { 0, -6, -1, "0", 0 },
		{ 0, -5, -1, "", 0 }, { 0, -2, -1, "", 1 }, { 0, -1, -1, "", 1 }, { 0, 0, -1, "", 0 },
		{ 0, 1, -1, "", 1 }, { 0, 4, -1, "", 1 }, { 0, 5, -1, "", 1 }, { 0, 6, -1, "", 1 },
		{ 1, -7, -1, "10", 0 }, { 1, -6, -1, "10", 0 }, { 1, -5, -1, "1", 0 }, { 1, -2, -1, "", 1 },
		{ 1, -1, -1, "", 1 }, { 1, 0, -1, "1", 0 }, { 1, 1, -1, "", 0 }, { 1, 4, -1, "", 1 },
		{ 1, 5, -1, "", 1 }, { 1, 6, -1, "", 1 }, { 4, -7, -1, "43210", 0 }, { 4, -6, -1, "43210", 0 },
		{ 4, -5, -1, "4321", 0 }, { 4, -2, -1, "4", 0 }, { 4, -1, -1, "", 0 }, { 4, 0, -1, "4321", 0 },
		{ 4, 1, -1, "432", 0 }, { 4, 4, -1, "", 0 }, { 4, 5, -1, "", 1 }, { 4, 6, -1, "", 1 },
		{ 5, -7, -1, "43210", 0 }, { 5, -6, -1, "43210", 0 }, { 5, -5, -1, "4321", 0 }, { 5, -2, -1, "4", 0 },
		{ 5, -1, -1, "", 0 }, { 5, 0, -1, "4321", 0 }, { 5, 1, -1, "432", 0 }, { 5, 4, -1, "", 0 },
		{ 5, 5, -1, "", 1 }, { 5, 6, -1, "", 1 }, { 6, -7, -1, "43210", 0 }, { 6, -6, -1, "43210", 0 },
		{ 6, -5, -1, "4321", 0 }, { 6, -2, -1, "4", 0 }, { 6, -1, -1, "", 0 }, { 6, 0, -1, "4321", 0 },
		{ 6, 1, -1, "432", 0 }, { 6, 4, -1, "", 0 }, { 6, 5, -1, "", 1 }, { 6, 6, -1, "", 1 },
		{ -7, -7, 1, "", 1 }, { -7, -6, 1, "", 1 }, { -7, -5, 1, "", 0 }, { -7, -2, 1, "012", 0 },
		{ -7, -1, 1, "0123", 0 }, { -7, 0, 1, "", 0 }, { -7, 1, 1, "0", 0 }, { -7, 4, 1, "0123", 0 },
		{ -7, 5, 1, "01234", 0 }, { -7, 6, 1, "01234", 0 }, { -6, -7, 1, "", 1 }, { -6, -6, 1, "", 1 },
		{ -6, -5, 1, "", 0 }, { -6, -2, 1, "012", 0 }, { -6, -1, 1, "0123", 0 }, { -6, 0, 1, "", 0 },
		{ -6, 1, 1, "0", 0 }, { -6, 4, 1, "0123", 0 }, { -6, 5, 1, "01234", 0 }, { -6, 6, 1, "01234", 0 },
		{ -5, -7, 1, "", 1 }, { -5, -6, 1, "", 1 }, { -5, -5, 1, "", 0 }, { -5, -2, 1, "012", 0 },
		{ -5, -1, 1, "0123", 0 }, { -5, 0, 1, "", 0 }, { -5, 1, 1, "0", 0 }, { -5, 4, 1, "0123", 0 },
		{ -5, 5, 1, "01234", 0 }, { -5, 6, 1, "01234", 0 }, { -2, -7, 1, "", 1 }, { -2, -6, 1, "", 1 },
		{ -2, -5, 1, "", 1 }, { -2, -2, 1, "", 0 }, { -2, -1, 1, "3", 0 }, { -2, 0, 1, "", 1 },
		{ -2, 1, 1, "", 1 }, { -2, 4, 1, "3", 0 }, { -2, 5, 1, "34", 0 }, { -2, 6, 1, "34", 0 },
		{ -1, -7, 1, "", 1 }, { -1, -6, 1, "", 1 }, { -1, -5, 1, "", 1 }, { -1, -2, 1, "", 1 },
		{ -1, -1, 1, "", 0 }, { -1, 0, 1, "", 1 }, { -1, 1, 1, "", 1 }, { -1, 4, 1, "", 0 },
		{ -1, 5, 1, "4", 0 }, { -1, 6, 1, "4", 0 }, { 0, -7, 1, "", 1 }, { 0, -6, 1, "", 1 },
		{ 0, -5, 1, "", 0 }, { 0, -2, 1, "012", 0 }, { 0, -1, 1, "0123", 0 }, { 0, 0, 1, "", 0 },
		{ 0, 1, 1, "0", 0 }, { 0, 4, 1, "0123", 0 }, { 0, 5, 1, "01234", 0 }, { 0, 6, 1, "01234", 0 },
		{ 1, -7, 1, "", 1 }, { 1, -6, 1, "", 1 }, { 1, -5, 1, "", 1 }, { 1, -2, 1, "12", 0 },
		{ 1, -1, 1, "123", 0 }, { 1, 0, 1, "", 1 }, { 1, 1, 1, "", 0 }, { 1, 4, 1, "123", 0 },
		{ 1, 5, 1, "1234", 0 }, { 1, 6, 1, "1234", 0 }, { 4, -7, 1, "", 1 }, { 4, -6, 1, "", 1 },
		{ 4, -5, 1, "", 1 }, { 4, -2, 1, "", 1 }, { 4, -1, 1, "", 0 }, { 4, 0, 1, "", 1 },
		{ 4, 1, 1, "", 1 }, { 4, 4, 1, "", 0 }, { 4, 5, 1, "4", 0 }, { 4, 6, 1, "4", 0 },
		{ 5, -7, 1, "", 0 }, { 5, -6, 1, "", 0 }, { 5, -5, 1, "", 0 }, { 5, -2, 1, "", 0 },
		{ 5, -1, 1, "", 0 }, { 5, 0, 1, "", 0 }, { 5, 1, 1, "", 0 }, { 5, 4, 1, "", 0 },
		{ 5, 5, 1, "", 0 }, { 5, 6, 1, "", 0 }, { 6, -7, 1, "", 0 }, { 6, -6, 1, "", 0 },
		{ 6, -5, 1, "", 0 }, { 6, -2, 1, "", 0 }, { 6, -1, 1, "", 0 }, { 6, 0, 1, "", 0 },
		{ 6, 1, 1, "", 0 }, { 6, 4, 1, "", 0 }, { 6, 5, 1, "", 0 }, { 6, 6, 1, "", 0 },
		{ -7, -7, 2, "", 1 }, { -7, -6, 2, "", 1 }, { -7, -5, 2, "", 0 }, { -7, -2, 2, "02", 0 },
		{ -7, -1, 2, "02", 0 }, { -7, 0, 2, "", 0 }, { -7, 1, 2, "0", 0 }, { -7, 4, 2, "02", 0 },
		{ -7, 5, 2, "024", 0 }, { -7, 6, 2, "024", 0 }, { -6, -7, 2, "", 1 }, { -6, -6, 2, "", 1 },
		{ -6, -5, 2, "", 0 }, { -6, -2, 2, "02", 0 }, { -6, -1, 2, "02", 0 }, { -6, 0, 2, "", 0 },
		{ -6, 1, 2, "0", 0 }, { -6, 4, 2, "02", 0 }, { -6, 5, 2, "024", 0 }, { -6, 6, 2, "024", 0 },
		{ -5, -7, 2, "", 1 }, { -5, -6, 2, "", 1 }, { -5, -5, 2, "", 0 }, { -5, -2, 2, "02", 0 },
		{ -5, -1, 2, "02", 0 }, { -5, 0, 2, "", 0 }, { -5, 1, 2, "0", 0 }, { -5, 4, 2, "02", 0 },
		{ -5, 5, 2, "024", 0 }, { -5, 6, 2, "024", 0 }, { -2, -7, 2, "", 1 }, { -2, -6, 2, "", 1 },
		{ -2, -5, 2, "", 1 }, { -2, -2, 2, "", 0 }, { -2, -1, 2, "3", 0 }, { -2, 0, 2, "", 1 },
		{ -2, 1, 2, "", 1 }, { -2, 4, 2, "3", 0 }, { -2, 5, 2, "3", 0 }, { -2, 6, 2, "3", 0 },
		{ -1, -7, 2, "", 1 }, { -1, -6, 2, "", 1 }, { -1, -5, 2, "", 1 }, { -1, -2, 2, "", 1 },
		{ -1, -1, 2, "", 0 }, { -1, 0, 2, "", 1 }, { -1, 1, 2, "", 1 }, { -1, 4, 2, "", 0 },
		{ -1, 5, 2, "4", 0 }, { -1, 6, 2, "4", 0 }, { 0, -7, 2, "", 1 }, { 0, -6, 2, "", 1 },
		{ 0, -5, 2, "", 0 }, { 0, -2, 2, "02", 0 }, { 0, -1, 2, "02", 0 }, { 0, 0, 2, "", 0 },
		{ 0, 1, 2, "0", 0 }, { 0, 4, 2, "02", 0 }, { 0, 5, 2, "024", 0 }, { 0, 6, 2, "024", 0 },
		{ 1, -7, 2, "", 1 }, { 1, -6, 2, "", 1 }, { 1, -5, 2, "", 1 }, { 1, -2, 2, "1", 0 },
		{ 1, -1, 2, "13", 0 }, { 1, 0, 2, "", 1 }, { 1, 1, 2, "", 0 }, { 1, 4, 2, "13", 0 },
		{ 1, 5, 2, "13", 0 }, { 1, 6, 2, "13", 0 }, { 4, -7, 2, "", 1 }, { 4, -6, 2, "", 1 },
		{ 4, -5, 2, "", 1 }, { 4, -2, 2, "", 1 }, { 4, -1, 2, "", 0 }, { 4, 0, 2, "", 1 },
		{ 4, 1, 2, "", 1 }, { 4, 4, 2, "", 0 }, { 4, 5, 2, "4", 0 }, { 4, 6, 2, "4", 0 },
		{ 5, -7, 2, "", 0 }, { 5, -6, 2, "", 0 }, { 5, -5, 2, "", 0 }, { 5, -2, 2, "", 0 },
		{ 5, -1, 2, "", 0 }, { 5, 0, 2, "", 0 }, { 5, 1, 2, "", 0 }, { 5, 4, 2, "", 0 },
		{ 5, 5, 2, "", 0 }, { 5, 6, 2, "", 0 }, { 6, -7, 2, "", 0 }, { 6, -6, 2, "", 0 },
		{ 6, -5, 2, "", 0 }, { 6, -2, 2, "", 0 }, { 6, -1, 2, "", 0 }, { 6, 0, 2, "", 0 },
		{ 6, 1, 2, "", 0 }, { 6, 4, 2, "", 0 }, { 6, 5, 2, "", 0 }, { 6, 6, 2, "", 0 },
	};
	Array source;
	for (int i = 0; i < 5; i++) {
		source.push_back(i);
	}
	for (const Row &r : rows) {
		SCOPED_TRACE(testing::Message() << "slice(" << r.begin << ", " << r.end << ", " << r.step << ")");
		ErrorCapture capture;
		EXPECT_EQ(digits_of(source.slice(r.begin, r.end, r.step)), r.expected);
		ASSERT_EQ(capture.errors.size(), (size_t)r.reports);
		if (r.reports) {
			EXPECT_EQ(capture.errors[0].message, r.step > 0 ? "Slice step is positive, but bounds are decreasing." : "Slice step is negative, but bounds are increasing.");
		}
	}
}

// Rows of a five-element packed array's slice(begin, end) against Python's
// `list(range(5))[b:e]`, generated with python3 for b in (-7, -6, -5, -2, -1,
// 0, 1, 4, 5, 6) and e in the same and 2147483647 (the default end); the last
// field is 1 where the normalised begin lies after the end, which reports.
TEST(VectorPackedOps, PackedSliceFollowsPython) {
	struct Row {
		int64_t begin;
		int64_t end;
		const char *expected;
		int reports;
	};
	const Row rows[] = {
		{ -7, -7, "", 0 }, { -7, -6, "", 0 }, { -7, -5, "", 0 }, { -7, -2, "012", 0 }, { -7, -1, "0123", 0 },
		{ -7, 0, "", 0 }, { -7, 1, "0", 0 }, { -7, 4, "0123", 0 }, { -7, 5, "01234", 0 }, { -7, 6, "01234", 0 },
		{ -7, 2147483647, "01234", 0 }, { -6, -7, "", 0 }, { -6, -6, "", 0 }, { -6, -5, "", 0 }, { -6, -2, "012", 0 },
		{ -6, -1, "0123", 0 }, { -6, 0, "", 0 }, { -6, 1, "0", 0 }, { -6, 4, "0123", 0 }, { -6, 5, "01234", 0 },
		{ -6, 6, "01234", 0 }, { -6, 2147483647, "01234", 0 }, { -5, -7, "", 0 }, { -5, -6, "", 0 }, { -5, -5, "", 0 },
		{ -5, -2, "012", 0 }, { -5, -1, "0123", 0 }, { -5, 0, "", 0 }, { -5, 1, "0", 0 }, { -5, 4, "0123", 0 },
		{ -5, 5, "01234", 0 }, { -5, 6, "01234", 0 }, { -5, 2147483647, "01234", 0 }, { -2, -7, "", 1 }, { -2, -6, "", 1 },
		{ -2, -5, "", 1 }, { -2, -2, "", 0 }, { -2, -1, "3", 0 }, { -2, 0, "", 1 }, { -2, 1, "", 1 },
		{ -2, 4, "3", 0 }, { -2, 5, "34", 0 }, { -2, 6, "34", 0 }, { -2, 2147483647, "34", 0 }, { -1, -7, "", 1 },
		{ -1, -6, "", 1 }, { -1, -5, "", 1 }, { -1, -2, "", 1 }, { -1, -1, "", 0 }, { -1, 0, "", 1 },
		{ -1, 1, "", 1 }, { -1, 4, "", 0 }, { -1, 5, "4", 0 }, { -1, 6, "4", 0 }, { -1, 2147483647, "4", 0 },
		{ 0, -7, "", 0 }, { 0, -6, "", 0 }, { 0, -5, "", 0 }, { 0, -2, "012", 0 }, { 0, -1, "0123", 0 },
		{ 0, 0, "", 0 }, { 0, 1, "0", 0 }, { 0, 4, "0123", 0 }, { 0, 5, "01234", 0 }, { 0, 6, "01234", 0 },
		{ 0, 2147483647, "01234", 0 }, { 1, -7, "", 1 }, { 1, -6, "", 1 }, { 1, -5, "", 1 }, { 1, -2, "12", 0 },
		{ 1, -1, "123", 0 }, { 1, 0, "", 1 }, { 1, 1, "", 0 }, { 1, 4, "123", 0 }, { 1, 5, "1234", 0 },
		{ 1, 6, "1234", 0 }, { 1, 2147483647, "1234", 0 }, { 4, -7, "", 1 }, { 4, -6, "", 1 }, { 4, -5, "", 1 },
		{ 4, -2, "", 1 }, { 4, -1, "", 0 }, { 4, 0, "", 1 }, { 4, 1, "", 1 }, { 4, 4, "", 0 },
		{ 4, 5, "4", 0 }, { 4, 6, "4", 0 }, { 4, 2147483647, "4", 0 }, { 5, -7, "", 1 }, { 5, -6, "", 1 },
		{ 5, -5, "", 1 }, { 5, -2, "", 1 }, { 5, -1, "", 1 }, { 5, 0, "", 1 }, { 5, 1, "", 1 },
		{ 5, 4, "", 1 }, { 5, 5, "", 0 }, { 5, 6, "", 0 }, { 5, 2147483647, "", 0 }, { 6, -7, "", 1 },
		{ 6, -6, "", 1 }, { 6, -5, "", 1 }, { 6, -2, "", 1 }, { 6, -1, "", 1 }, { 6, 0, "", 1 },
		{ 6, 1, "", 1 }, { 6, 4, "", 1 }, { 6, 5, "", 0 }, { 6, 6, "", 0 }, { 6, 2147483647, "", 0 },
	};
	const Vector<int32_t> source = digits_vector(5);
	const Vector<int32_t> empty;
	for (const Row &r : rows) {
		SCOPED_TRACE(testing::Message() << "slice(" << r.begin << ", " << r.end << ")");
		ErrorCapture capture;
		const Vector<int32_t> result = source.slice(r.begin, r.end);
		EXPECT_EQ(digits_of(result), r.expected);
		EXPECT_EQ(result.ptr() == nullptr, result.is_empty()); // No empty buffer is left behind.
		ASSERT_EQ(capture.errors.size(), (size_t)r.reports);
		if (r.reports) {
			EXPECT_EQ(capture.errors[0].function, "slice");
			EXPECT_EQ(capture.errors[0].error, "Condition \"begin > end\" is true. Returning: result");
		}
		// An empty array gives an empty array without a message, whatever the bounds.
		EXPECT_TRUE(empty.slice(r.begin, r.end).is_empty());
		EXPECT_EQ(capture.errors.size(), (size_t)r.reports);
	}

	// Strings are shared with the source, not copied, and the source is only read.
	Vector<String> texts = { "alpha", "beta", "gamma" };
	const Vector<String> part = texts.slice(1);
	ASSERT_EQ(part.size(), 2);
	EXPECT_EQ(part[0].ptr(), texts[1].ptr());
	EXPECT_EQ(part[1], "gamma");
	EXPECT_EQ(*((const uint64_t *)texts.ptr() - 3), 1u);
}

// Sorted, reversed, all-equal, organ-pipe, sawtooth, random and quicksort-killer
// inputs sort as std::sort does, within the comparisons that the algorithm
// bounds: at most 2 log2(n) partition levels of about n comparisons each, a heap
// sort of at most 2 n log2(n), and the final insertion pass over runs of at most
// 16 elements.
TEST(VectorPackedOps, SortOnAdversarialInputs) {
	const int n = 4096;
	const int64_t log2n = 12;
	const int64_t bound = 4 * n * log2n + 17 * n;

	std::mt19937 rng(38);
	std::vector<std::pair<const char *, std::vector<int>>> inputs;
	std::vector<int> sorted(n), reversed(n), equal(n, 7), pipe(n), saw(n), random(n);
	for (int i = 0; i < n; i++) {
		sorted[i] = i;
		reversed[i] = n - i;
		pipe[i] = i < n / 2 ? i : n - i;
		saw[i] = i % 17;
		random[i] = (int)(rng() % 1000);
	}
	const std::vector<int> killer = quicksort_killer(n);
	inputs = { { "sorted", sorted }, { "reversed", reversed }, { "all equal", equal }, { "organ pipe", pipe },
		{ "sawtooth", saw }, { "random", random }, { "median-of-three killer", killer } };

	for (const auto &[name, input] : inputs) {
		SCOPED_TRACE(name);
		std::vector<int> expected = input;
		std::sort(expected.begin(), expected.end());

		Vector<int> v = vector_of(input);
		v.sort();
		EXPECT_EQ(std_of(v), expected);

		std::vector<int> counted = input;
		const int64_t comparisons = count_sort_comparisons(counted, 2 * log2n);
		EXPECT_EQ(counted, expected);
		EXPECT_LE(comparisons, bound);
	}

	// The killer input is what the depth limit is for: without it, the same
	// partitions take quadratic time.
	std::vector<int> unlimited = killer;
	EXPECT_GT(count_sort_comparisons(unlimited, std::numeric_limits<int64_t>::max()), (int64_t)n * n / 8);
}

// The sort places every element exactly where the described introsort does:
// equal keys (the sort is not stable), NaN, and the heap-sort path that the
// quicksort killer forces, at sizes around the 16-element threshold and above.
TEST(VectorPackedOps, SortMatchesTheDescribedAlgorithmExactly) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	std::mt19937 rng(2024);
	const int sizes[] = { 1, 2, 5, 16, 17, 18, 33, 64, 100, 257, 1000, 5000 };
	for (int n : sizes) {
		for (int variant = 0; variant < 4; variant++) {
			SCOPED_TRACE(testing::Message() << n << " elements, input " << variant);
			std::vector<Keyed> input(n);
			for (int i = 0; i < n; i++) {
				float key = (float)(rng() % (variant == 0 ? 4u : 1000u));
				if (variant == 2 && rng() % 8 == 0) {
					key = nan;
				}
				input[i] = { key, i };
			}
			if (variant == 3) {
				// Through the heap sort: the killer input forces it.
				const std::vector<int> killer = quicksort_killer(n);
				for (int i = 0; i < n; i++) {
					input[i].key = (float)(killer[i] / 4); // Pairs of equal keys.
				}
			}
			std::vector<Keyed> expected = input;
			ReferenceIntrosort<Keyed>::sort(expected.data(), n);
			Vector<Keyed> v = vector_of(input);
			v.sort();
			ASSERT_EQ(v.size(), n);
			for (int i = 0; i < n; i++) {
				ASSERT_EQ(v[i].tag, expected[i].tag) << "at " << i;
			}
		}
	}
}

TEST(VectorPackedOps, LinearSearchAndBinarySearch) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Vector<float> floats = { 1.0f, nan, -0.0f, 2.0f, nan };
	struct SearchCase {
		float value;
		bool has;
		int64_t find;
		int64_t rfind;
		int64_t count;
	};
	const SearchCase searches[] = {
		{ nan, false, -1, -1, 0 }, // A NaN equals nothing, itself included.
		{ 0.0f, true, 2, 2, 1 }, // +0.0 finds -0.0.
		{ -0.0f, true, 2, 2, 1 },
		{ 2.0f, true, 3, 3, 1 },
		{ 3.0f, false, -1, -1, 0 },
	};
	for (const SearchCase &c : searches) {
		SCOPED_TRACE(c.value);
		EXPECT_EQ(floats.has(c.value), c.has);
		EXPECT_EQ(floats.find(c.value), c.find);
		EXPECT_EQ(floats.rfind(c.value), c.rfind);
		EXPECT_EQ(floats.count(c.value), c.count);
	}
	const Vector<Vector2> points = { Vector2(1, nan), Vector2(1, 2) };
	EXPECT_EQ(points.find(Vector2(1, nan)), -1);
	EXPECT_EQ(points.find(Vector2(1, 2)), 1);

	// Binary search: before gives the first place not less than the value,
	// after the first place greater; only "<" is used, so a NaN goes to the ends.
	const Vector<int> ascending = { 1, 2, 2, 2, 3 };
	const Vector<float> sorted_floats = { 1.0f, 2.0f, 3.0f };
	const Vector<String> texts = { "B", "a", "b" };
	struct BsearchCase {
		int64_t before;
		int64_t after;
		int64_t result_before;
		int64_t result_after;
	};
	const BsearchCase bsearches[] = {
		{ ascending.bsearch(2, true), ascending.bsearch(2, false), 1, 4 },
		{ ascending.bsearch(0, true), ascending.bsearch(0, false), 0, 0 },
		{ ascending.bsearch(4, true), ascending.bsearch(4, false), 5, 5 },
		{ sorted_floats.bsearch(nan, true), sorted_floats.bsearch(nan, false), 0, 3 },
		{ texts.bsearch("a", true), texts.bsearch("a", false), 1, 2 },
		{ Vector<int>().bsearch(1, true), Vector<int>().bsearch(1, false), 0, 0 },
	};
	for (size_t i = 0; i < std::size(bsearches); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(bsearches[i].before, bsearches[i].result_before);
		EXPECT_EQ(bsearches[i].after, bsearches[i].result_after);
	}
}

// Capacities that appends and removals make visible: growth by half, rounded
// up, from 2; a shrink below a quarter of the capacity to 1.5 times the size.
TEST(VectorPackedOps, CapacityOfAppendsAndRemovals) {
	Vector<int64_t> v;
	std::vector<int64_t> capacities;
	for (int i = 0; i < 30; i++) {
		EXPECT_FALSE(v.push_back(i));
		if (capacities.empty() || capacities.back() != v.capacity()) {
			capacities.push_back(v.capacity());
		}
	}
	EXPECT_EQ(capacities, (std::vector<int64_t>{ 2, 3, 5, 8, 12, 18, 27, 41 }));

	struct Case {
		int64_t size;
		int64_t capacity;
	};
	Vector<Color> colors;
	ASSERT_EQ(colors.resize(100), OK);
	ASSERT_EQ(colors.resize(26), OK);
	const Case after_removals[] = { { 26, 100 }, { 25, 100 }, { 24, 36 }, { 23, 36 } };
	for (const Case &c : after_removals) {
		EXPECT_EQ(colors.size(), c.size);
		EXPECT_EQ(colors.capacity(), c.capacity);
		colors.remove_at(0);
	}
	for (const Color &c : colors) {
		EXPECT_EQ(c, Color(0, 0, 0, 1)); // New colours are opaque black.
	}
}

// Every change made to one of two arrays that share a buffer leaves the other
// as it was; afterwards the changed one holds a buffer of its own.
TEST(VectorPackedOps, ChangesOfASharedBufferCopyIt) {
	struct Change {
		const char *name;
		void (*apply)(Vector<String> &);
		std::vector<std::string> result;
	};
	const Change changes[] = {
		{ "push_back", [](Vector<String> &v) { v.push_back("d"); }, { "c", "a", "b", "d" } },
		{ "insert", [](Vector<String> &v) { v.insert(1, "d"); }, { "c", "d", "a", "b" } },
		{ "remove_at", [](Vector<String> &v) { v.remove_at(0); }, { "a", "b" } },
		{ "erase", [](Vector<String> &v) { EXPECT_TRUE(v.erase("a")); }, { "c", "b" } },
		{ "resize up", [](Vector<String> &v) { v.resize(4); }, { "c", "a", "b", "" } },
		{ "resize down", [](Vector<String> &v) { v.resize(1); }, { "c" } },
		{ "clear", [](Vector<String> &v) { v.clear(); }, {} },
		{ "append_array", [](Vector<String> &v) { v.append_array(v); }, { "c", "a", "b", "c", "a", "b" } },
		{ "fill", [](Vector<String> &v) { v.fill("x"); }, { "x", "x", "x" } },
		{ "reverse", [](Vector<String> &v) { v.reverse(); }, { "b", "a", "c" } },
		{ "sort", [](Vector<String> &v) { v.sort(); }, { "a", "b", "c" } },
	};
	auto texts = [](const Vector<String> &p_v) {
		std::vector<std::string> out;
		for (const String &s : p_v) {
			out.push_back(to_std(s));
		}
		return out;
	};
	const std::vector<std::string> original = { "c", "a", "b" };
	for (const Change &c : changes) {
		SCOPED_TRACE(c.name);
		for (bool change_source : { false, true }) {
			Vector<String> source = { "c", "a", "b" };
			Vector<String> copy = source.duplicate();
			Vector<String> &changed = change_source ? source : copy;
			const Vector<String> &kept = change_source ? copy : source;
			c.apply(changed);
			EXPECT_EQ(texts(changed), c.result);
			EXPECT_EQ(texts(kept), original);
			if (!changed.is_empty()) {
				EXPECT_NE(changed.ptr(), kept.ptr());
				EXPECT_EQ(*((const uint64_t *)changed.ptr() - 3), 1u);
			}
			EXPECT_EQ(*((const uint64_t *)kept.ptr() - 3), 1u);
		}
	}
}

TEST(VectorPackedOps, ByteViewOfEachElementType) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	struct Case {
		const char *name;
		PackedByteArray bytes;
		const char *expected;
	};
	const Case cases[] = {
		{ "int32", packed_array_to_byte_array(Vector<int32_t>{ 1, -2 }), "01 00 00 00 fe ff ff ff" },
		{ "int64", packed_array_to_byte_array(Vector<int64_t>{ 1 }), "01 00 00 00 00 00 00 00" },
		{ "float32", packed_array_to_byte_array(Vector<float>{ 1.0f, nan }), "00 00 80 3f 00 00 c0 7f" },
		{ "float64", packed_array_to_byte_array(Vector<double>{ 1.0 }), "00 00 00 00 00 00 f0 3f" },
		{ "vector2", packed_array_to_byte_array(Vector<Vector2>{ Vector2(1, 2) }), "00 00 80 3f 00 00 00 40" },
		{ "color", packed_array_to_byte_array(Vector<Color>{ Color(1, 0, 0, 1) }), "00 00 80 3f 00 00 00 00 00 00 00 00 00 00 80 3f" },
		{ "strings", packed_array_to_byte_array(Vector<String>{ "ab", "", String::chr(0xE9) }), "61 62 00 00 c3 a9 00" },
		{ "empty strings", packed_array_to_byte_array(Vector<String>{ "", "" }), "00 00" },
		{ "no ints", packed_array_to_byte_array(Vector<int32_t>()), "" },
		{ "no strings", packed_array_to_byte_array(Vector<String>()), "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(hex_of(c.bytes), c.expected);
		EXPECT_EQ(c.bytes.ptr() == nullptr, c.bytes.is_empty());
	}
	Vector<Vector4> quads;
	quads.resize(37);
	EXPECT_EQ(packed_array_to_byte_array(quads).size(), 37 * 16);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace vector_packed_ops {

// With the address space limited to a little more than the process uses, every
// allocation of a large block fails: each operation reports it and leaves its
// arrays whole. Runs in a child process, which says "all kept" and exits with 0.
void run_out_of_memory_cases() {
	const int64_t size = 64 << 20;
	Vector<uint8_t> big;
	big.resize(size);
	big.ptrw()[0] = 1;
	Vector<int32_t> ints;
	ints.resize(size / 4);
	const Vector<uint8_t> other = big;
	Vector<uint8_t> shared = big;

	long pages = 0;
	FILE *statm = fopen("/proc/self/statm", "r");
	if (!statm || fscanf(statm, "%ld", &pages) != 1) {
		_exit(2);
	}
	fclose(statm);
	const rlimit limit = { (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + (16 << 20), RLIM_INFINITY };
	if (setrlimit(RLIMIT_AS, &limit) != 0) {
		_exit(3);
	}

	std::string failed;
	if (!big.slice(0, size).is_empty()) {
		failed += " slice";
	}
	if (!packed_array_to_byte_array(ints).is_empty()) {
		failed += " to_byte_array";
	}
	if (shared.resize(size - 1) != ERR_OUT_OF_MEMORY || shared.size() != size || shared.ptr() != other.ptr()) {
		failed += " resize";
	}
	shared.remove_at(0);
	if (shared.size() != size || shared.ptr() != other.ptr() || shared.erase(1)) {
		failed += " remove_at";
	}
	Vector<uint8_t> grown = big.duplicate();
	if (!grown.push_back(2) || grown.size() != size || grown.ptr() != other.ptr()) {
		failed += " push_back";
	}
	if (failed.empty()) {
		fprintf(stderr, "all kept\n");
		_exit(0);
	}
	fprintf(stderr, "not kept:%s\n", failed.c_str());
	_exit(1);
}

} // namespace vector_packed_ops

TEST(VectorPackedOpsDeathTest, FailedAllocationsLeaveArraysWhole) {
	EXPECT_EXIT(run_out_of_memory_cases(), testing::ExitedWithCode(0), "all kept");
}
#endif

// Appends of arrays (itself, a sharer of its buffer, others) and slices of
// random bounds, checked against std::vector on random contents.
TEST(VectorPackedOps, AppendArrayAndSliceMatchStdVector) {
	std::mt19937 rng(381);
	for (int round = 0; round < 300; round++) {
		std::vector<int32_t> ref(rng() % 40);
		for (int32_t &x : ref) {
			x = (int32_t)rng();
		}
		Vector<int32_t> v = vector_of(ref);
		const Vector<int32_t> sharer = v;
		std::vector<int32_t> other_ref(rng() % 3 == 0 ? 0 : rng() % 20);
		for (int32_t &x : other_ref) {
			x = (int32_t)rng();
		}
		const std::vector<int32_t> before = ref;
		switch (rng() % 3) {
			case 0:
				v.append_array(v);
				ref.insert(ref.end(), before.begin(), before.end());
				break;
			case 1:
				v.append_array(sharer);
				ref.insert(ref.end(), before.begin(), before.end());
				EXPECT_EQ(std_of(sharer), before);
				break;
			default:
				v.append_array(vector_of(other_ref));
				ref.insert(ref.end(), other_ref.begin(), other_ref.end());
				break;
		}
		ASSERT_EQ(std_of(v), ref);

		const int64_t n = (int64_t)ref.size();
		const int64_t begin = (int64_t)(rng() % (2 * n + 3)) - n - 1;
		const int64_t end = (int64_t)(rng() % (2 * n + 3)) - n - 1;
		int64_t b = std::clamp(begin, -n, n);
		int64_t e = std::clamp(end, -n, n);
		b += b < 0 ? n : 0;
		e += e < 0 ? n : 0;
		if (b <= e) {
			EXPECT_EQ(std_of(v.slice(begin, end)), std::vector<int32_t>(ref.begin() + b, ref.begin() + e));
		}
	}
}
