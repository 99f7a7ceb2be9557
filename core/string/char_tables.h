#pragma once

// The Unicode 16.0 case-mapping and character-class tables, and the binary
// searches over them. Constant data: never allocated, copied or changed.
// Regenerate the data with tools/unicode/gen_unicode_tables.js.

#include "core/typedefs.h"

// A code point and the code point it maps to.
struct CharPair {
	uint32_t key;
	uint32_t value;
};

// An inclusive range of code points.
struct CharRange {
	uint32_t first;
	uint32_t last;
};

#include "core/string/char_tables.gen.inc"

// The row's value for p_char, or p_char itself when the table has no row for it.
_FORCE_INLINE_ char32_t char_table_lookup(const CharPair *p_table, int p_rows, char32_t p_char) {
	int lo = 0;
	int hi = p_rows - 1;
	while (lo <= hi) {
		const int mid = (lo + hi) / 2;
		const uint32_t key = p_table[mid].key;
		if (key > (uint32_t)p_char) {
			hi = mid - 1;
		} else if (key < (uint32_t)p_char) {
			lo = mid + 1;
		} else {
			return (char32_t)p_table[mid].value;
		}
	}
	return p_char;
}

// Whether p_char lies in one of the sorted, disjoint ranges.
_FORCE_INLINE_ bool char_ranges_contain(const CharRange *p_ranges, int p_rows, char32_t p_char) {
	int lo = 0;
	int hi = p_rows - 1;
	while (lo <= hi) {
		const int mid = (lo + hi) / 2;
		if (p_ranges[mid].first > (uint32_t)p_char) {
			hi = mid - 1;
		} else if (p_ranges[mid].last < (uint32_t)p_char) {
			lo = mid + 1;
		} else {
			return true;
		}
	}
	return false;
}
