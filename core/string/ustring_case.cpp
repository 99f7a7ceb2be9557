// String case mapping and the six three-way comparison orders.

#include "core/string/char_tables.h"
#include "core/string/ustring.h"

/* case mapping */

// p_str with every character mapped through a case table.
static _FORCE_INLINE_ String _case_mapped(const String &p_str, const CharPair *p_table, int p_rows) {
	if (p_str.is_empty()) {
		return p_str;
	}
	const int len = p_str.length();
	String mapped;
	mapped.resize_uninitialized(len + 1);
	const char32_t *src = p_str.ptr();
	char32_t *dst = mapped.ptrw();
	for (int i = 0; i < len; i++) {
		dst[i] = char_table_lookup(p_table, p_rows, src[i]);
	}
	dst[len] = 0;
	return mapped;
}

String String::to_upper() const {
	return _case_mapped(*this, lower_to_upper_table, LOWER_TO_UPPER_TABLE_SIZE);
}

String String::to_lower() const {
	return _case_mapped(*this, upper_to_lower_table, UPPER_TO_LOWER_TABLE_SIZE);
}

/* comparison orders */

namespace {

// One side of a comparison: the code points still to walk, [pos, end).
struct CmpCursor {
	const char32_t *pos;
	const char32_t *end;

	explicit CmpCursor(const String &p_str) :
			pos(p_str.get_data()), end(p_str.get_data() + p_str.length()) {}

	_FORCE_INLINE_ bool ended() const { return pos == end; }
	// The current code point, or 0 at the end (never equal to "." or "_").
	_FORCE_INLINE_ char32_t current() const { return pos < end ? *pos : 0; }
};

_FORCE_INLINE_ char32_t fold_upper(char32_t p_char, bool p_case_insensitive) {
	return p_case_insensitive ? char_table_lookup(lower_to_upper_table, LOWER_TO_UPPER_TABLE_SIZE, p_char) : p_char;
}

// The order of two characters, after folding them to upper case if asked.
_FORCE_INLINE_ signed char compare_folded(char32_t p_a, char32_t p_b, bool p_case_insensitive) {
	const char32_t ca = fold_upper(p_a, p_case_insensitive);
	const char32_t cb = fold_upper(p_b, p_case_insensitive);
	if (ca < cb) {
		return -1;
	}
	return ca > cb ? 1 : 0;
}

signed char plain_compare(const String &p_this, const String &p_that, bool p_case_insensitive) {
	CmpCursor a(p_this);
	CmpCursor b(p_that);
	if (a.ended()) {
		return b.ended() ? 0 : -1;
	}
	if (b.ended()) {
		return 1;
	}
	while (true) {
		if (b.ended()) {
			return a.ended() ? 0 : 1;
		}
		if (a.ended()) {
			return -1;
		}
		if (const signed char order = compare_folded(*a.pos, *b.pos, p_case_insensitive)) {
			return order;
		}
		a.pos++;
		b.pos++;
	}
}

// Natural order on what remains of both cursors: names with more leading dots
// first, runs of ASCII digits compared by value, digits before other characters.
signed char natural_compare(CmpCursor &a, CmpCursor &b, bool p_case_insensitive) {
	while (a.current() == '.') {
		if (b.current() != '.') {
			return -1;
		}
		a.pos++;
		b.pos++;
		if (a.ended() && b.ended()) {
			return 0;
		}
		if (b.ended()) {
			return 1;
		}
		if (a.ended()) {
			return -1;
		}
	}
	if (b.current() == '.') {
		return 1;
	}

	while (!a.ended()) {
		if (b.ended()) {
			return 1;
		}
		if (is_digit(*a.pos)) {
			if (!is_digit(*b.pos)) {
				return -1;
			}
			// Leading zeros do not count; then the longer run of significant digits is larger.
			while (!a.ended() && *a.pos == '0') {
				a.pos++;
			}
			while (!b.ended() && *b.pos == '0') {
				b.pos++;
			}
			const char32_t *a_digits = a.pos;
			const char32_t *b_digits = b.pos;
			while (!a.ended() && is_digit(*a.pos)) {
				a.pos++;
			}
			while (!b.ended() && is_digit(*b.pos)) {
				b.pos++;
			}
			const int64_t a_count = a.pos - a_digits;
			const int64_t b_count = b.pos - b_digits;
			if (a_count != b_count) {
				return a_count < b_count ? -1 : 1;
			}
			for (int64_t i = 0; i < a_count; i++) {
				if (a_digits[i] != b_digits[i]) {
					return a_digits[i] < b_digits[i] ? -1 : 1;
				}
			}
			continue;
		}
		if (is_digit(*b.pos)) {
			return 1;
		}
		if (const signed char order = compare_folded(*a.pos, *b.pos, p_case_insensitive)) {
			return order;
		}
		a.pos++;
		b.pos++;
	}
	return b.ended() ? 0 : -1;
}

// File-name order: names beginning with "." first, then names beginning
// with "_", then all others; natural order within each group.
signed char file_compare(const String &p_this, const String &p_that, bool p_case_insensitive) {
	CmpCursor a(p_this);
	CmpCursor b(p_that);
	while (a.current() == '_') {
		if (b.ended()) {
			break;
		}
		if (*b.pos != '_') {
			return *b.pos == '.' ? 1 : -1;
		}
		a.pos++;
		b.pos++;
	}
	if (!a.ended() && a.current() != '_' && b.current() == '_') {
		return *a.pos == '.' ? -1 : 1;
	}
	return natural_compare(a, b, p_case_insensitive);
}

} // namespace

signed char String::casecmp_to(const String &p_str) const {
	return plain_compare(*this, p_str, false);
}

signed char String::nocasecmp_to(const String &p_str) const {
	return plain_compare(*this, p_str, true);
}

signed char String::naturalcasecmp_to(const String &p_str) const {
	CmpCursor a(*this);
	CmpCursor b(p_str);
	return natural_compare(a, b, false);
}

signed char String::naturalnocasecmp_to(const String &p_str) const {
	CmpCursor a(*this);
	CmpCursor b(p_str);
	return natural_compare(a, b, true);
}

signed char String::filecasecmp_to(const String &p_str) const {
	return file_compare(*this, p_str, false);
}

signed char String::filenocasecmp_to(const String &p_str) const {
	return file_compare(*this, p_str, true);
}
