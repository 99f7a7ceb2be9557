#include "servers/text/text_server.h"

#include "servers/text/text_algorithm_fixture.h"

namespace {

using TS = TextServer;

class TextBreakingTest : public TextAlgorithmTest {
protected:
	std::vector<int> lines(const char *p_text, double p_width, int64_t p_flags, int p_from = 0) {
		ts->set(text_glyphs(p_text, p_from));
		return ints(ts->shaped_text_get_line_breaks(shaped, p_width, 0, p_flags));
	}
	std::vector<int> lines_adv(const char *p_text, std::vector<float> p_widths, bool p_once, int64_t p_flags) {
		ts->set(text_glyphs(p_text));
		PackedFloat32Array widths;
		for (float w : p_widths) {
			widths.push_back(w);
		}
		return ints(ts->shaped_text_get_line_breaks_adv(shaped, widths, 0, p_once, p_flags));
	}
};

constexpr int64_t WORD = TS::BREAK_MANDATORY | TS::BREAK_WORD_BOUND;

TEST_F(TextBreakingTest, LineBreaksWithEachFlag) {
	struct Case {
		const char *name;
		const char *text;
		double width;
		int64_t flags;
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ "wraps at spaces", "aaa bbb ccc", 50, WORD, { 0, 4, 4, 8, 8, 11 } },
		{ "trim edge spaces leave the wrapping space out of both lines", "aaa bbb ccc", 50, WORD | TS::BREAK_TRIM_EDGE_SPACES, { 0, 3, 4, 7, 8, 11 } },
		{ "trim end only", "aaa bbb ccc", 50, WORD | TS::BREAK_TRIM_END_EDGE_SPACES, { 0, 3, 4, 7, 8, 11 } },
		{ "first line keeps leading spaces, last its trailing ones", " aa bb ", 40, WORD | TS::BREAK_TRIM_EDGE_SPACES, { 0, 3, 4, 7 } },
		{ "trim start only drops the spaces that open a wrapped line", "aaa  bbb", 40, WORD | TS::BREAK_TRIM_START_EDGE_SPACES, { 0, 4, 5, 8 } },
		{ "a mandatory break trims the spaces before it and resumes after the line feed", "ab \ncd", 100, WORD | TS::BREAK_TRIM_EDGE_SPACES, { 0, 2, 4, 6 } },
		{ "a long word is not split at word bounds", "aaaaaa", 30, TS::BREAK_WORD_BOUND, { 0, 6 } },
		{ "grapheme bound splits it", "aaaaaa", 30, TS::BREAK_WORD_BOUND | TS::BREAK_GRAPHEME_BOUND, { 0, 3, 3, 6 } },
		{ "adaptive splits a word while no word bound was seen", "aaaaaa", 30, TS::BREAK_WORD_BOUND | TS::BREAK_ADAPTIVE, { 0, 3, 3, 6 } },
		{ "mandatory break ends the line after the line feed", "a\nb", 100, WORD, { 0, 2, 2, 3 } },
		{ "no mandatory flag, no break", "a\nb", 100, TS::BREAK_WORD_BOUND, { 0, 3 } },
		{ "no width limit", "aaa bbb ccc", 0, WORD, { 0, 11 } },
		{ "soft hyphen that fits is a break", "aaa-bbb", 45, WORD, { 0, 4, 4, 7 } },
	};
	ts->hyphen_advance = Vector2(10, 0);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(lines(c.text, c.width, c.flags), c.expected);
	}
	// The hyphen glyph no longer fits after "aaa" on a 45 wide line.
	ts->hyphen_advance = Vector2(20, 0);
	EXPECT_EQ(lines("aaa-bbb", 45, WORD), (std::vector<int>{ 0, 7 }));
	// In vertical layout the hyphen's height counts.
	ts->orientation = TS::ORIENTATION_VERTICAL;
	ts->hyphen_advance = Vector2(20, 10);
	EXPECT_EQ(lines("aaa-bbb", 45, WORD), (std::vector<int>{ 0, 4, 4, 7 }));
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(TextBreakingTest, TrimIndentNarrowsTheWrappedLines) {
	const char *text = "    aaa bbb ccc ddd";
	EXPECT_EQ(lines(text, 80, WORD), (std::vector<int>{ 0, 8, 8, 16, 16, 19 }));
	EXPECT_EQ(lines(text, 80, WORD | TS::BREAK_TRIM_INDENT), (std::vector<int>{ 0, 8, 8, 12, 12, 16, 16, 19 }));
	// A line buffer that starts inside its text measures the indentation by
	// glyphs too, so its lines are the same, moved by the start.
	EXPECT_EQ(lines(text, 80, WORD | TS::BREAK_TRIM_INDENT, 100), (std::vector<int>{ 100, 108, 108, 112, 112, 116, 116, 119 }));
}

TEST_F(TextBreakingTest, LineBreaksOverWidthsInTurn) {
	const char *text = "aaaa bbbb cccc dddd eeee";
	EXPECT_EQ(lines_adv(text, { 100, 50 }, true, WORD), (std::vector<int>{ 0, 10, 10, 15 }));
	EXPECT_EQ(lines_adv(text, { 100, 50 }, false, WORD), (std::vector<int>{ 0, 10, 10, 15, 15, 24 }));
	// A mandatory break ends a once-only result at that line.
	EXPECT_EQ(lines_adv("a\nb", { 100 }, true, WORD), (std::vector<int>{ 0, 2 }));
	EXPECT_EQ(lines_adv("a\nb", { 100 }, false, WORD), (std::vector<int>{ 0, 2, 2, 3 }));
	// Adaptive does nothing here; grapheme bound splits only before the first word bound.
	EXPECT_EQ(lines_adv("aaaaaa", { 30 }, false, TS::BREAK_WORD_BOUND | TS::BREAK_ADAPTIVE), (std::vector<int>{ 0, 6 }));
	EXPECT_EQ(lines_adv("aaaaaa", { 30 }, false, TS::BREAK_WORD_BOUND | TS::BREAK_GRAPHEME_BOUND), (std::vector<int>{ 0, 3, 3, 6 }));
	EXPECT_EQ(lines_adv("a aaaaaa", { 40 }, false, TS::BREAK_WORD_BOUND | TS::BREAK_GRAPHEME_BOUND), (std::vector<int>{ 0, 2, 2, 6, 6, 8 }));
	// The indentation is taken off past it already on the first line, so the
	// first line holds the same text as with one width.
	EXPECT_EQ(lines_adv("    aaa bbb ccc ddd", { 80 }, false, WORD | TS::BREAK_TRIM_INDENT), (std::vector<int>{ 0, 8, 8, 12, 12, 16, 16, 19 }));
	EXPECT_EQ(lines_adv("    aaaaa bbb", { 80 }, false, WORD | TS::BREAK_TRIM_INDENT), (std::vector<int>{ 0, 10, 10, 13 }));
	EXPECT_TRUE(errors->errors.empty());

	EXPECT_EQ(lines_adv(text, {}, false, WORD), std::vector<int>{});
	EXPECT_EQ(errors->texts(), (std::vector<std::string>{ "Condition \"p_width.is_empty()\" is true. Returning: lines" }));
}

TEST_F(TextBreakingTest, EmptyTextAndPrimitiveOrder) {
	ts->set({});
	EXPECT_EQ(ints(ts->shaped_text_get_line_breaks(shaped, 100, 0, WORD)), (std::vector<int>{ 0, 0 }));
	EXPECT_EQ(lines_adv("", { 100 }, false, WORD), (std::vector<int>{ 0, 0 }));
	EXPECT_TRUE(ints(ts->shaped_text_get_word_breaks(shaped, TS::GRAPHEME_IS_SPACE, 0)).empty());

	ts->queries.clear();
	lines_adv("ab", { 100 }, false, WORD);
	EXPECT_EQ(ts->queries, (std::vector<std::string>{ "shaped_text_get_orientation", "shaped_text_update_breaks", "shaped_text_get_range", "shaped_text_sort_logical" }));
	ts->queries.clear();
	lines("ab", 100, WORD);
	EXPECT_EQ(ts->queries, (std::vector<std::string>{ "shaped_text_update_breaks", "shaped_text_get_range", "shaped_text_get_orientation", "shaped_text_sort_logical" }));
}

TEST_F(TextBreakingTest, WordBreaks) {
	struct Case {
		const char *text;
		int64_t flags;
		int64_t skip;
		std::vector<int> expected;
	};
	const int64_t def = TS::GRAPHEME_IS_SPACE | TS::GRAPHEME_IS_PUNCTUATION;
	const Case cases[] = {
		{ "abc def", def, TS::GRAPHEME_IS_VIRTUAL, { 0, 3, 4, 7 } },
		{ "ab, cd", def, TS::GRAPHEME_IS_VIRTUAL, { 0, 2, 4, 6 } },
		{ "ab, cd", TS::GRAPHEME_IS_SPACE, TS::GRAPHEME_IS_VIRTUAL, { 0, 3, 4, 6 } },
		{ " ab ", def, TS::GRAPHEME_IS_VIRTUAL, { 1, 3 } },
		{ "ab~cd", def, TS::GRAPHEME_IS_VIRTUAL, { 0, 5 } },
		{ "ab~cd", def, 0, { 0, 2, 3, 5 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ts->set(text_glyphs(c.text));
		EXPECT_EQ(ints(ts->shaped_text_get_word_breaks(shaped, c.flags, c.skip)), c.expected);
	}
}

} // namespace

namespace {

// Random well-formed texts: graphemes of one to three glyphs in logical
// order, with random break, space, tab and hyphen flags and advances. Every
// line and word range lies on the text, and ranges come in order.
TEST_F(TextBreakingTest, RandomTextsGiveOrderedRangesOnTheText) {
	uint32_t seed = 12345;
	auto next = [&seed](uint32_t p_mod) {
		seed = seed * 1664525u + 1013904223u;
		return (seed >> 8) % p_mod;
	};
	const uint16_t flag_choices[] = { 0, TS::GRAPHEME_IS_SPACE | TS::GRAPHEME_IS_BREAK_SOFT, TS::GRAPHEME_IS_BREAK_HARD, TS::GRAPHEME_IS_TAB, TS::GRAPHEME_IS_BREAK_SOFT | TS::GRAPHEME_IS_SOFT_HYPHEN, TS::GRAPHEME_IS_PUNCTUATION };
	ts->hyphen_advance = Vector2(5, 5);
	for (int round = 0; round < 300; round++) {
		SCOPED_TRACE(round);
		const int from = (int)next(3) * 7;
		std::vector<Glyph> glyphs;
		const int graphemes = (int)next(40);
		int pos = from;
		for (int g = 0; g < graphemes; g++) {
			const int chars = 1 + (int)next(2);
			const int parts = 1 + (int)next(3);
			const uint16_t flags = TS::GRAPHEME_IS_VALID | flag_choices[next(6)];
			for (int k = 0; k < parts; k++) {
				Glyph glyph;
				glyph.start = pos;
				glyph.end = pos + chars;
				glyph.count = k == 0 ? parts : 0;
				glyph.repeat = (uint8_t)(next(8) == 0 ? 2 : 1);
				glyph.advance = (float)next(20);
				glyph.flags = flags;
				glyph.index = 1;
				glyphs.push_back(glyph);
			}
			pos += chars;
		}
		ts->set(glyphs);
		ts->range = Vector2i(from, pos);

		auto check = [&](const std::vector<int> &p_ranges, bool p_lines) {
			ASSERT_EQ(p_ranges.size() % 2, 0u);
			int prev_end = p_lines && glyphs.empty() ? 0 : from;
			for (size_t i = 0; i < p_ranges.size(); i += 2) {
				EXPECT_LE(prev_end, p_ranges[i]);
				EXPECT_LE(p_ranges[i], p_ranges[i + 1]);
				EXPECT_LE(p_ranges[i + 1], glyphs.empty() ? 0 : pos);
				prev_end = p_ranges[i + 1];
			}
		};
		const int64_t flags = 1 + (int64_t)next(255);
		const double width = next(4) == 0 ? 0.0 : 20.0 + next(100);
		check(ints(ts->shaped_text_get_line_breaks(shaped, width, 0, flags)), true);
		PackedFloat32Array widths;
		widths.push_back(20.0f + next(100));
		widths.push_back(20.0f + next(100));
		check(ints(ts->shaped_text_get_line_breaks_adv(shaped, widths, 0, next(2) == 0, flags)), true);
		check(ints(ts->shaped_text_get_word_breaks(shaped, TS::GRAPHEME_IS_SPACE | TS::GRAPHEME_IS_PUNCTUATION, TS::GRAPHEME_IS_VIRTUAL)), false);
	}
	EXPECT_TRUE(errors->errors.empty());
}

} // namespace
