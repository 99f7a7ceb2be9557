#pragma once

// Reads one backslash escape of a quoted string in the engine's text formats
// (expressions, the text notation, JSON): the control-character escapes,
// \uXXXX, \UXXXXXX and a UTF-16 surrogate pair written as two escapes. Each
// format sets the rules that differ between them and turns a failure into its
// own report.

#include "core/typedefs.h"

struct EscapeDecoder {
	enum Result {
		OK,
		UNTERMINATED, // The text ends inside the escape.
		MALFORMED_HEX, // A \u or \U digit is not hexadecimal.
		INVALID_ESCAPE, // The character after the backslash is no escape of the format.
		UNPAIRED_LEAD, // A lead surrogate without an escaped trail after it.
		UNPAIRED_TRAIL, // A trail surrogate without a lead before it.
	};

	// \UXXXXXX (six digits) is read beside \uXXXX.
	bool long_hex = false;
	// \a and \v are the bell and vertical tab.
	bool bell_and_vertical_tab = false;
	// Any other character after a backslash stands for itself; without this,
	// only \" \\ and \/ do and the rest are INVALID_ESCAPE.
	bool other_characters_literal = false;
	// A lead surrogate must be followed at once by a hexadecimal escape:
	// anything else, the end of the text included, leaves it unpaired. Without
	// this, the end of the text there is UNTERMINATED and the escape after the
	// lead is read in full before the pair is checked.
	bool lead_needs_hex_escape = false;

	typedef char32_t (*NextCharFunc)(void *p_source);

	// Reads the escape that follows a backslash (already consumed) through
	// p_next_char, which gives the next character of the text and moves past it,
	// or 0 at the end of the text. r_char is set only on OK; a code point past
	// U+10FFFF is passed on as written, for the string it goes into to report.
	Result decode(NextCharFunc p_next_char, void *p_source, char32_t &r_char) const;

	// The same with any callable that returns the next character.
	template <typename F>
	Result decode(F &p_next_char, char32_t &r_char) const {
		return decode([](void *p_source) -> char32_t { return (*static_cast<F *>(p_source))(); }, &p_next_char, r_char);
	}

	// The report text of a failure as the formats word it; a format that words
	// one otherwise reports its own.
	static const char *get_error_text(Result p_result);

private:
	// The unit that the escape introduced by p_escape stands for.
	Result _decode_unit(char32_t p_escape, NextCharFunc p_next_char, void *p_source, char32_t &r_unit) const;
};
