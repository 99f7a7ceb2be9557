// Case mapping, character classes and the comparison orders of String.

#include "core/string/char_tables.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>
#include <vector>

namespace {

std::string hex_cp(uint32_t p_cp) {
	char buf[16];
	snprintf(buf, sizeof(buf), "U+%04X", p_cp);
	return buf;
}

/* tables */

TEST(CharTables, SizesAndTellingRows) {
	EXPECT_EQ(LOWER_TO_UPPER_TABLE_SIZE, 1477);
	EXPECT_EQ(UPPER_TO_LOWER_TABLE_SIZE, 1460);
	EXPECT_EQ(UPPER_CASE_RANGES_SIZE, 656);
	EXPECT_EQ(LOWER_CASE_RANGES_SIZE, 675);
	EXPECT_EQ(IDENTIFIER_START_RANGES_SIZE, 685);
	EXPECT_EQ(IDENTIFIER_CONTINUE_RANGES_SIZE, 800);

	const CharPair &ltu_first = lower_to_upper_table[0];
	const CharPair &ltu_last = lower_to_upper_table[LOWER_TO_UPPER_TABLE_SIZE - 1];
	EXPECT_EQ(ltu_first.key, 0x61u);
	EXPECT_EQ(ltu_first.value, 0x41u);
	EXPECT_EQ(ltu_last.key, 0x1E943u);
	EXPECT_EQ(ltu_last.value, 0x1E921u);
	const CharPair &utl_first = upper_to_lower_table[0];
	const CharPair &utl_last = upper_to_lower_table[UPPER_TO_LOWER_TABLE_SIZE - 1];
	EXPECT_EQ(utl_first.key, 0x41u);
	EXPECT_EQ(utl_first.value, 0x61u);
	EXPECT_EQ(utl_last.key, 0x1E921u);
	EXPECT_EQ(utl_last.value, 0x1E943u);

	const CharRange upper_start[] = { { 0x41, 0x5A }, { 0xC0, 0xD6 }, { 0xD8, 0xDE } };
	const CharRange lower_start[] = { { 0x61, 0x7A }, { 0xAA, 0xAA }, { 0xB5, 0xB5 } };
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(upper_case_ranges[i].first, upper_start[i].first) << i;
		EXPECT_EQ(upper_case_ranges[i].last, upper_start[i].last) << i;
		EXPECT_EQ(lower_case_ranges[i].first, lower_start[i].first) << i;
		EXPECT_EQ(lower_case_ranges[i].last, lower_start[i].last) << i;
	}
}

// Binary search needs strictly ascending keys, and the ranges must be
// disjoint and maximal (never adjacent).
TEST(CharTables, SortedAndMaximal) {
	const struct {
		const char *name;
		const CharPair *rows;
		int count;
	} maps[] = {
		{ "lower_to_upper", lower_to_upper_table, LOWER_TO_UPPER_TABLE_SIZE },
		{ "upper_to_lower", upper_to_lower_table, UPPER_TO_LOWER_TABLE_SIZE },
	};
	for (const auto &m : maps) {
		for (int i = 0; i < m.count; i++) {
			EXPECT_NE(m.rows[i].key, m.rows[i].value) << m.name << " row " << i;
			if (i > 0) {
				EXPECT_LT(m.rows[i - 1].key, m.rows[i].key) << m.name << " row " << i;
			}
		}
	}
	const struct {
		const char *name;
		const CharRange *rows;
		int count;
	} sets[] = {
		{ "upper_case", upper_case_ranges, UPPER_CASE_RANGES_SIZE },
		{ "lower_case", lower_case_ranges, LOWER_CASE_RANGES_SIZE },
		{ "identifier_start", identifier_start_ranges, IDENTIFIER_START_RANGES_SIZE },
		{ "identifier_continue", identifier_continue_ranges, IDENTIFIER_CONTINUE_RANGES_SIZE },
	};
	for (const auto &s : sets) {
		for (int i = 0; i < s.count; i++) {
			EXPECT_LE(s.rows[i].first, s.rows[i].last) << s.name << " row " << i;
			EXPECT_LE(s.rows[i].last, 0x10FFFFu) << s.name << " row " << i;
			if (i > 0) {
				EXPECT_LT(s.rows[i - 1].last + 1, s.rows[i].first) << s.name << " row " << i;
			}
		}
	}
}

/* character functions */

TEST(CharCase, SimpleMappings) {
	const struct {
		char32_t c;
		char32_t upper;
		char32_t lower;
	} cases[] = {
		{ U'a', U'A', U'a' },
		{ U'Z', U'Z', U'z' },
		{ U'0', U'0', U'0' },
		{ U'_', U'_', U'_' },
		{ 0x00FF, 0x0178, 0x00FF }, // y with diaeresis goes up outside Latin-1
		{ 0x0131, U'I', 0x0131 }, // dotless i
		{ 0x017F, U'S', 0x017F }, // long s
		{ 0x03C2, 0x03A3, 0x03C2 }, // final sigma
		{ 0x01C6, 0x01C4, 0x01C6 },
		{ 0x01C4, 0x01C4, 0x01C6 },
		{ 0x01C5, 0x01C4, 0x01C6 }, // title case goes both ways
		{ 0x1F80, 0x1F88, 0x1F80 },
		{ 0x00DF, 0x00DF, 0x00DF }, // sharp s: no simple upper case
		{ 0x1E9E, 0x1E9E, 0x00DF }, // capital sharp s
		{ 0x0130, 0x0130, U'i' }, // dotted capital I
		{ 0x212A, 0x212A, U'k' }, // Kelvin sign
		{ 0x2126, 0x2126, 0x03C9 }, // Ohm sign
		{ 0x0264, 0xA7CB, 0x0264 }, // new in Unicode 16.0
		{ 0x1E922, 0x1E900, 0x1E922 }, // supplementary plane
		{ 0x1E921, 0x1E921, 0x1E943 },
		{ 0x10FFFF, 0x10FFFF, 0x10FFFF },
		{ 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF },
	};
	for (const auto &c : cases) {
		EXPECT_EQ((uint32_t)char_to_upper(c.c), (uint32_t)c.upper) << hex_cp(c.c);
		EXPECT_EQ((uint32_t)char_to_lower(c.c), (uint32_t)c.lower) << hex_cp(c.c);
	}
}

TEST(CharCase, ClassesAndIdentifierSets) {
	const struct {
		char32_t c;
		bool upper, lower, id_start, id_continue;
	} cases[] = {
		{ U'A', true, false, true, true },
		{ U'z', false, true, true, true },
		{ U'_', false, false, true, true },
		{ U'0', false, false, false, true },
		{ U'9', false, false, false, true },
		{ U' ', false, false, false, false },
		{ U'$', false, false, false, false },
		{ 0x00AA, false, true, true, true }, // feminine ordinal: lower case, no mapping
		{ 0x00B7, false, false, false, true }, // middle dot continues only
		{ 0x01C5, false, false, true, true }, // title case is neither
		{ 0x2160, true, false, true, true }, // Roman numeral one
		{ 0x0300, false, false, false, true }, // combining grave accent
		{ 0x0663, false, false, false, true }, // Arabic-Indic digit three
		{ 0x4E00, false, false, true, true },
		{ 0x200D, false, false, false, true }, // ZWJ continues since Unicode 15.1
		{ 0x1E900, true, false, true, true },
		{ 0x10FFFF, false, false, false, false },
		{ 0xFFFFFFFF, false, false, false, false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(is_upper_case_char(c.c), c.upper) << hex_cp(c.c);
		EXPECT_EQ(is_lower_case_char(c.c), c.lower) << hex_cp(c.c);
		EXPECT_EQ(is_unicode_identifier_start(c.c), c.id_start) << hex_cp(c.c);
		EXPECT_EQ(is_unicode_identifier_continue(c.c), c.id_continue) << hex_cp(c.c);
	}
}

// Every code point against ICU. ICU on this system may carry an older Unicode
// version, so only code points it knows are compared, and the properties that
// Unicode 15.1 and 16.0 changed for older code points are left out.
TEST(CharCase, AgreesWithIcu) {
	struct Change {
		char32_t c;
		int table;
	};
	enum { UPPER_MAP, LOWER_MAP, UPPER, LOWER, ID_START, ID_CONTINUE, TABLE_COUNT };
	const Change changed[] = {
		{ 0x019B, UPPER_MAP }, // upper case U+A7DC added in 16.0
		{ 0x0264, UPPER_MAP }, // upper case U+A7CB added in 16.0
		{ 0x200C, ID_CONTINUE }, // added to XID_Continue in 15.1
		{ 0x200D, ID_CONTINUE },
		{ 0x30FB, ID_CONTINUE },
		{ 0xFF65, ID_CONTINUE },
	};
	int compared = 0;
	for (UChar32 c = 0; c <= 0x10FFFF; c++) {
		UVersionInfo age;
		u_charAge(c, age);
		if (age[0] == 0 && age[1] == 0) {
			continue; // unassigned in ICU's data
		}
		const uint32_t ours[TABLE_COUNT] = {
			(uint32_t)char_to_upper((char32_t)c),
			(uint32_t)char_to_lower((char32_t)c),
			is_upper_case_char((char32_t)c),
			is_lower_case_char((char32_t)c),
			is_unicode_identifier_start((char32_t)c),
			is_unicode_identifier_continue((char32_t)c),
		};
		const uint32_t icu[TABLE_COUNT] = {
			(uint32_t)u_toupper(c),
			(uint32_t)u_tolower(c),
			(uint32_t)u_isUUppercase(c),
			(uint32_t)u_isULowercase(c),
			(uint32_t)(u_hasBinaryProperty(c, UCHAR_XID_START) || c == U'_'),
			(uint32_t)u_hasBinaryProperty(c, UCHAR_XID_CONTINUE),
		};
		for (int t = 0; t < TABLE_COUNT; t++) {
			bool skip = false;
			for (const Change &ch : changed) {
				skip = skip || ((UChar32)ch.c == c && ch.table == t);
			}
			if (!skip) {
				EXPECT_EQ(ours[t], icu[t]) << "table " << t << " at " << hex_cp(c);
			}
		}
		compared++;
	}
	EXPECT_GT(compared, 140000);
}

/* String case mapping */

TEST(StringCase, ToUpperToLower) {
	const struct {
		const char32_t *text;
		const char32_t *upper;
		const char32_t *lower;
	} cases[] = {
		{ U"", U"", U"" },
		{ U"Hello, W\u00F6rld 123!", U"HELLO, W\u00D6RLD 123!", U"hello, w\u00F6rld 123!" },
		{ U"stra\u00DFe", U"STRA\u00DFE", U"stra\u00DFe" }, // no expansion of sharp s
		{ U"\u0130stanbul", U"\u0130STANBUL", U"istanbul" }, // no combining dot
		{ U"\u03A3\u039F\u03A3", U"\u03A3\u039F\u03A3", U"\u03C3\u03BF\u03C3" }, // no final-sigma rule
		{ U"\u01C4\u01C5\u01C6", U"\u01C4\u01C4\u01C4", U"\u01C6\u01C6\u01C6" },
		{ U"\U0001E900\U0001E922", U"\U0001E900\U0001E900", U"\U0001E922\U0001E922" },
	};
	for (const auto &c : cases) {
		const String text(c.text);
		EXPECT_TRUE(text.to_upper() == String(c.upper)) << text.length();
		EXPECT_TRUE(text.to_lower() == String(c.lower)) << text.length();
		EXPECT_EQ(text.to_upper().length(), text.length());
	}
}

TEST(StringCase, BufferSharing) {
	const String empty;
	EXPECT_EQ(empty.to_upper().ptr(), empty.ptr());
	EXPECT_EQ(empty.to_lower().ptr(), empty.ptr());

	// A result always has its own buffer, even when nothing changed.
	const String upper("ABC");
	const String same = upper.to_upper();
	EXPECT_TRUE(same == upper);
	EXPECT_NE(same.ptr(), upper.ptr());
	const String lower("abc");
	EXPECT_NE(lower.to_lower().ptr(), lower.ptr());
}

/* comparison orders */

struct CmpCase {
	const char32_t *a;
	const char32_t *b;
	int casecmp, nocasecmp, natural, naturalno, file, fileno;
};

const CmpCase cmp_cases[] = {
	{ U"", U"", 0, 0, 0, 0, 0, 0 },
	{ U"", U"a", -1, -1, -1, -1, -1, -1 },
	{ U"abc", U"abd", -1, -1, -1, -1, -1, -1 },
	{ U"abc", U"ab", 1, 1, 1, 1, 1, 1 },
	{ U"A", U"a", -1, 0, -1, 0, -1, 0 },
	{ U"\u00DF", U"SS", 1, 1, 1, 1, 1, 1 },
	{ U"\u01C5", U"\u01C4", 1, 0, 1, 0, 1, 0 },
	// Digit runs compare by value; leading zeros do not count.
	{ U"file2", U"file10", 1, 1, -1, -1, -1, -1 },
	{ U"a01", U"a1", -1, -1, 0, 0, 0, 0 },
	{ U"0", U"00", -1, -1, 0, 0, 0, 0 },
	{ U"a000", U"a0", 1, 1, 0, 0, 0, 0 },
	{ U"10", U"9", -1, -1, 1, 1, 1, 1 },
	{ U"a0010", U"a9", -1, -1, 1, 1, 1, 1 },
	{ U"a2b", U"a02c", 1, 1, -1, -1, -1, -1 },
	{ U"1", U"a", -1, -1, -1, -1, -1, -1 },
	{ U"File2", U"file2", -1, 0, -1, 0, -1, 0 },
	// Only ASCII digits are digits.
	{ U"a\u0661", U"a2", 1, 1, 1, 1, 1, 1 },
	{ U"\u0661", U"a", 1, 1, 1, 1, 1, 1 },
	// Leading dots.
	{ U".a", U"a", -1, -1, -1, -1, -1, -1 },
	{ U"..a", U".a", -1, -1, -1, -1, -1, -1 },
	{ U".", U".", 0, 0, 0, 0, 0, 0 },
	{ U".", U".a", -1, -1, -1, -1, -1, -1 },
	{ U".", U"..", -1, -1, -1, -1, -1, -1 },
	{ U"", U".a", -1, -1, 1, 1, 1, 1 }, // every dot-leading name sorts first
	// Leading underscores ("_" is above the capitals, below the small letters).
	{ U".x", U"_x", -1, -1, -1, -1, -1, -1 },
	{ U"_x", U"x", -1, 1, -1, 1, -1, -1 },
	{ U"a", U"_a", 1, -1, 1, -1, 1, 1 },
	{ U"__a", U"_b", -1, 1, -1, 1, -1, -1 },
	{ U"_.a", U"_b", -1, -1, -1, -1, -1, -1 },
	{ U"_", U"_", 0, 0, 0, 0, 0, 0 },
	{ U"_", U"", 1, 1, 1, 1, 1, 1 },
	{ U"", U"_a", -1, -1, -1, -1, -1, -1 },
};

// Readable text of a case: ASCII as is, other code points as U+XXXX.
std::string describe_text(const char32_t *p_text) {
	std::string out = "\"";
	for (const char32_t *c = p_text; *c; c++) {
		out += *c < 0x80 ? std::string(1, (char)*c) : hex_cp(*c);
	}
	return out + "\"";
}

std::string describe(const char32_t *p_a, const char32_t *p_b) {
	return describe_text(p_a) + " vs " + describe_text(p_b);
}

TEST(StringCompare, SixOrders) {
	for (const CmpCase &c : cmp_cases) {
		const String a(c.a);
		const String b(c.b);
		const int expected[] = { c.casecmp, c.nocasecmp, c.natural, c.naturalno, c.file, c.fileno };
		const int forward[] = { a.casecmp_to(b), a.nocasecmp_to(b), a.naturalcasecmp_to(b), a.naturalnocasecmp_to(b), a.filecasecmp_to(b), a.filenocasecmp_to(b) };
		const int backward[] = { b.casecmp_to(a), b.nocasecmp_to(a), b.naturalcasecmp_to(a), b.naturalnocasecmp_to(a), b.filecasecmp_to(a), b.filenocasecmp_to(a) };
		for (int i = 0; i < 6; i++) {
			EXPECT_EQ(forward[i], expected[i]) << "order " << i << ": " << describe(c.a, c.b);
			EXPECT_EQ(backward[i], -expected[i]) << "order " << i << " swapped: " << describe(c.a, c.b);
		}
	}
}

// A list in file-name order: every earlier name compares below every later one.
TEST(StringCompare, FileOrderIsConsistent) {
	const std::vector<String> names = { "..b", ".a", ".B", "__z", "_a", "_B", "a1", "A2", "a10", "b", "\xE9" };
	for (size_t i = 0; i < names.size(); i++) {
		for (size_t j = 0; j < names.size(); j++) {
			const int expected = i < j ? -1 : (i > j ? 1 : 0);
			EXPECT_EQ(names[i].filenocasecmp_to(names[j]), expected) << i << " vs " << j;
		}
	}
}

} // namespace
