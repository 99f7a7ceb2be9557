// Backslash escapes of quoted strings, \u / \U and surrogate pairing, under
// the loosest and the strictest rules that the text formats use.

#include "core/string/escape_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using R = EscapeDecoder::Result;

// \U, \a, \v, any character standing for itself; the end after a lead is unterminated.
constexpr EscapeDecoder loose = {
	.long_hex = true,
	.bell_and_vertical_tab = true,
	.other_characters_literal = true,
};
// Only \uXXXX and the named escapes; a lead needs a \u escape at once.
constexpr EscapeDecoder strict = {
	.lead_needs_hex_escape = true,
};
// \U read as a character of its own.
constexpr EscapeDecoder short_hex_only = {
	.other_characters_literal = true,
};

struct Source {
	std::u32string text;
	size_t pos = 0;
	char32_t operator()() { return pos < text.size() ? text[pos++] : 0; }
};

TEST(EscapeDecoder, Table) {
	struct Case {
		const char *name;
		const EscapeDecoder &decoder;
		std::u32string text; // What follows the backslash.
		R result;
		char32_t value; // On OK.
		size_t used; // Characters read, on OK.
	};
	const Case cases[] = {
		// Named escapes.
		{ "loose", loose, U"nX", R::OK, U'\n', 1 },
		{ "strict", strict, U"tX", R::OK, U'\t', 1 },
		{ "loose", loose, U"a", R::OK, U'\a', 1 },
		{ "loose", loose, U"v", R::OK, U'\v', 1 },
		{ "short_hex_only", short_hex_only, U"a", R::OK, U'a', 1 },
		{ "strict", strict, U"v", R::INVALID_ESCAPE, 0, 0 },
		{ "strict", strict, U"/", R::OK, U'/', 1 },
		{ "strict", strict, U"\"", R::OK, U'"', 1 },
		{ "strict", strict, U"'", R::INVALID_ESCAPE, 0, 0 },
		{ "loose", loose, U"q", R::OK, U'q', 1 },
		{ "loose", loose, U"", R::UNTERMINATED, 0, 0 },
		{ "strict", strict, U"", R::UNTERMINATED, 0, 0 },
		// Hexadecimal escapes: exact digit counts, either case.
		{ "loose", loose, U"u00e9FF", R::OK, 0xe9, 5 },
		{ "strict", strict, U"u00E9", R::OK, 0xe9, 5 },
		{ "loose", loose, U"U01F600F", R::OK, 0x1f600, 7 },
		{ "short_hex_only", short_hex_only, U"U0041", R::OK, U'U', 1 },
		{ "strict", strict, U"U0041", R::INVALID_ESCAPE, 0, 0 },
		// Short or malformed digits.
		{ "loose", loose, U"u12", R::UNTERMINATED, 0, 0 },
		{ "strict", strict, U"u12", R::UNTERMINATED, 0, 0 },
		{ "loose", loose, U"U01F60", R::UNTERMINATED, 0, 0 },
		{ "loose", loose, U"u12G4", R::MALFORMED_HEX, 0, 0 },
		{ "strict", strict, U"u 123", R::MALFORMED_HEX, 0, 0 },
		// Past U+10FFFF: passed on as written for the string to report.
		{ "loose", loose, U"U110000", R::OK, 0x110000, 7 },
		{ "loose", loose, U"UFFFFFF", R::OK, 0xffffff, 7 },
		// Valid pairs, the trail in any hexadecimal form the rules allow.
		{ "loose", loose, U"uD83D\\uDE00X", R::OK, 0x1f600, 11 },
		{ "strict", strict, U"ud83d\\ude00", R::OK, 0x1f600, 11 },
		{ "strict", strict, U"uDBFF\\uDFFF", R::OK, 0x10ffff, 11 },
		{ "loose", loose, U"uD800\\U00DC00", R::OK, 0x10000, 13 },
		{ "loose", loose, U"U00D83D\\uDE00", R::OK, 0x1f600, 13 },
		// Lone trail surrogates.
		{ "loose", loose, U"uDE00", R::UNPAIRED_TRAIL, 0, 0 },
		{ "strict", strict, U"udc00\\ud800", R::UNPAIRED_TRAIL, 0, 0 },
		{ "loose", loose, U"U00DFFF", R::UNPAIRED_TRAIL, 0, 0 },
		// Lone lead surrogates.
		{ "loose", loose, U"uD83D\"", R::UNPAIRED_LEAD, 0, 0 },
		{ "strict", strict, U"ud83d\"", R::UNPAIRED_LEAD, 0, 0 },
		{ "loose", loose, U"uD83Dx", R::UNPAIRED_LEAD, 0, 0 },
		{ "loose", loose, U"uD83D\\n", R::UNPAIRED_LEAD, 0, 0 },
		{ "strict", strict, U"ud83d\\n", R::UNPAIRED_LEAD, 0, 0 },
		{ "loose", loose, U"uD83D\\uD83D", R::UNPAIRED_LEAD, 0, 0 },
		{ "strict", strict, U"ud83d\\ud83d", R::UNPAIRED_LEAD, 0, 0 },
		{ "strict", strict, U"ud83d\\u0041", R::UNPAIRED_LEAD, 0, 0 },
		{ "strict", strict, U"ud83d\\x", R::UNPAIRED_LEAD, 0, 0 },
		// The text ends after the lead: the rules differ.
		{ "loose", loose, U"uD83D", R::UNTERMINATED, 0, 0 },
		{ "loose", loose, U"uD83D\\", R::UNTERMINATED, 0, 0 },
		{ "strict", strict, U"ud83d", R::UNPAIRED_LEAD, 0, 0 },
		{ "strict", strict, U"ud83d\\", R::UNPAIRED_LEAD, 0, 0 },
		// The trail's own digits fail as any escape's do.
		{ "loose", loose, U"uD83D\\uDE", R::UNTERMINATED, 0, 0 },
		{ "strict", strict, U"ud83d\\ude", R::UNTERMINATED, 0, 0 },
		{ "strict", strict, U"ud83d\\uzz00", R::MALFORMED_HEX, 0, 0 },
	};
	for (const Case &c : cases) {
		Source source{ c.text };
		char32_t value = 0xabcd;
		const R result = c.decoder.decode(source, value);
		const std::string label = std::string(c.name) + " \\" + std::string(c.text.begin(), c.text.end());
		EXPECT_EQ(result, c.result) << label;
		if (c.result == R::OK) {
			EXPECT_EQ((uint32_t)value, (uint32_t)c.value) << label;
			EXPECT_EQ(source.pos, c.used) << label;
		} else {
			EXPECT_EQ(value, (char32_t)0xabcd) << label << ": the result is left alone on failure";
		}
	}
}

} // namespace
