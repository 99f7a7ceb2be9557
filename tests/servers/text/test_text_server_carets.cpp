#include "servers/text/text_server.h"

#include "servers/text/text_algorithm_fixture.h"

namespace {

using TS = TextServer;

class TextCaretTest : public TextAlgorithmTest {
protected:
	void SetUp() override {
		TextAlgorithmTest::SetUp();
		ts->ascent = 10.0;
		ts->descent = 6.0;
	}

	static Glyph glyph(int p_start, int p_end, float p_advance, uint16_t p_flags = 0, int p_index = 65) {
		Glyph g;
		g.start = p_start;
		g.end = p_end;
		g.count = 1;
		g.advance = p_advance;
		g.index = p_index;
		g.flags = TS::GRAPHEME_IS_VALID | p_flags;
		return g;
	}

	std::vector<Vector2> selection(int64_t p_start, int64_t p_end) {
		PackedVector2Array sel = ts->shaped_text_get_selection(shaped, p_start, p_end);
		return std::vector<Vector2>(sel.ptr(), sel.ptr() + sel.size());
	}
};

TEST_F(TextCaretTest, CaretsOfLeftToRightRightToLeftAndVerticalText) {
	struct Case {
		const char *name;
		int64_t position;
		Rect2 leading;
		TS::Direction leading_dir;
		Rect2 trailing;
		TS::Direction trailing_dir;
	};
	// "abc", 10 wide each; ascent 10 and descent 6: half 8, full 16.
	ts->set(GlyphTextServer::run(3, 10.0f));
	const Case ltr[] = {
		{ "start: only the trailing caret, full height", 0, Rect2(), TS::DIRECTION_AUTO, Rect2(0, -10, 10, 16), TS::DIRECTION_LTR },
		{ "between graphemes: leading in the lower half, trailing in the upper", 1, Rect2(10, -2, -10, 8), TS::DIRECTION_LTR, Rect2(10, -10, 10, 8), TS::DIRECTION_LTR },
		{ "end: only the leading caret, full height", 3, Rect2(30, -10, -10, 16), TS::DIRECTION_LTR, Rect2(), TS::DIRECTION_AUTO },
		{ "outside the text", 7, Rect2(), TS::DIRECTION_AUTO, Rect2(), TS::DIRECTION_AUTO },
	};
	for (const Case &c : ltr) {
		SCOPED_TRACE(c.name);
		const CaretInfo caret = ts->shaped_text_get_carets(shaped, c.position);
		EXPECT_EQ(caret.leading_caret, c.leading);
		EXPECT_EQ(caret.leading_direction, c.leading_dir);
		EXPECT_EQ(caret.trailing_caret, c.trailing);
		EXPECT_EQ(caret.trailing_direction, c.trailing_dir);
	}

	// Inside a two-character ligature: both carets in its middle, full height,
	// directions untouched.
	ts->set({ glyph(0, 2, 20) });
	CaretInfo caret = ts->shaped_text_get_carets(shaped, 1);
	EXPECT_EQ(caret.leading_caret, Rect2(10, -10, 10, 16));
	EXPECT_EQ(caret.trailing_caret, Rect2(10, -10, 10, 16));
	EXPECT_EQ(caret.leading_direction, TS::DIRECTION_AUTO);

	// Right to left "ab": visual order b, a.
	ts->set({ glyph(1, 2, 10, TS::GRAPHEME_IS_RTL), glyph(0, 1, 10, TS::GRAPHEME_IS_RTL) });
	caret = ts->shaped_text_get_carets(shaped, 0);
	EXPECT_EQ(caret.trailing_caret, Rect2(20, -10, -10, 16));
	EXPECT_EQ(caret.trailing_direction, TS::DIRECTION_RTL);
	caret = ts->shaped_text_get_carets(shaped, 1);
	EXPECT_EQ(caret.leading_caret, Rect2(10, -2, 10, 8));
	EXPECT_EQ(caret.trailing_caret, Rect2(10, -10, -10, 8));

	// Vertical: the along-line extent is y.
	ts->set(GlyphTextServer::run(2, 10.0f));
	ts->orientation = TS::ORIENTATION_VERTICAL;
	caret = ts->shaped_text_get_carets(shaped, 0);
	EXPECT_EQ(caret.trailing_caret, Rect2(-10, 0, 16, 10));
	caret = ts->shaped_text_get_carets(shaped, 1);
	EXPECT_EQ(caret.leading_caret, Rect2(-2, 10, 8, -10));
	EXPECT_EQ(caret.trailing_caret, Rect2(-10, 10, 8, 10));

	ts->set({});
	caret = ts->shaped_text_get_carets(shaped, 0);
	EXPECT_EQ(caret.leading_caret, Rect2());
	EXPECT_EQ(caret.trailing_direction, TS::DIRECTION_AUTO);
}

TEST_F(TextCaretTest, CaretBesideAnEmbeddedObjectStandsBeforeIt) {
	Glyph object = glyph(1, 1, 20, TS::GRAPHEME_IS_EMBEDDED_OBJECT, 0);
	ts->set({ glyph(0, 1, 10), object, glyph(1, 2, 10) });
	CaretInfo caret = ts->shaped_text_get_carets(shaped, 1);
	EXPECT_EQ(caret.leading_caret.position.x, 10);
	EXPECT_EQ(caret.trailing_caret.position.x, 10);
	// The end of the text lies past the object.
	caret = ts->shaped_text_get_carets(shaped, 2);
	EXPECT_EQ(caret.leading_caret, Rect2(40, -10, -10, 16));
}

TEST_F(TextCaretTest, SelectionStretches) {
	struct Case {
		const char *name;
		std::vector<Glyph> glyphs;
		int64_t start;
		int64_t end;
		std::vector<Vector2> expected;
	};
	const std::vector<Glyph> abc = GlyphTextServer::run(3, 10.0f);
	Glyph missing = glyph(3, 4, 10, 0, 0);
	missing.flags = 0;
	std::vector<Glyph> with_missing = abc;
	with_missing.push_back(missing);
	Glyph twice = glyph(0, 1, 10);
	twice.repeat = 2;
	const Case cases[] = {
		{ "middle of a three-character ligature", { glyph(0, 3, 30) }, 1, 2, { Vector2(10, 20) } },
		{ "selection ends inside a ligature", { glyph(0, 3, 30) }, 0, 1, { Vector2(0, 10) } },
		{ "same, right to left", { glyph(0, 3, 30, TS::GRAPHEME_IS_RTL) }, 0, 1, { Vector2(20, 30) } },
		{ "selection starts inside, right to left", { glyph(0, 3, 30, TS::GRAPHEME_IS_RTL) }, 1, 3, { Vector2(0, 20) } },
		{ "inside, right to left", { glyph(0, 3, 30, TS::GRAPHEME_IS_RTL) }, 1, 2, { Vector2(10, 20) } },
		{ "adjacent graphemes join", abc, 0, 2, { Vector2(0, 20) } },
		{ "reversed ends", abc, 2, 0, { Vector2(0, 20) } },
		{ "equal ends select nothing", abc, 1, 1, {} },
		{ "a glyph without index is not highlighted", with_missing, 2, 4, { Vector2(20, 30) } },
		{ "each repetition is a stretch of its own, joined", { twice, glyph(1, 2, 10) }, 0, 2, { Vector2(0, 30) } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ts->set(c.glyphs);
		EXPECT_EQ(selection(c.start, c.end), c.expected);
	}
}

TEST_F(TextCaretTest, HitTests) {
	ts->set(GlyphTextServer::run(3, 10.0f));
	struct Case {
		double coords;
		int64_t grapheme;
		int64_t position;
	};
	const Case ltr[] = {
		{ -5, -1, 0 },
		{ 0.9, 0, 0 },
		{ 12, 1, 1 },
		{ 17, 1, 2 },
		{ 29.5, 2, 3 },
		{ 35, -1, 3 },
	};
	for (const Case &c : ltr) {
		SCOPED_TRACE(c.coords);
		EXPECT_EQ(ts->shaped_text_hit_test_grapheme(shaped, c.coords), c.grapheme);
		EXPECT_EQ(ts->shaped_text_hit_test_position(shaped, c.coords), c.position);
	}

	// Right to left "ab": the left half of a grapheme gives its end.
	ts->set({ glyph(1, 2, 10, TS::GRAPHEME_IS_RTL), glyph(0, 1, 10, TS::GRAPHEME_IS_RTL) });
	EXPECT_EQ(ts->shaped_text_hit_test_position(shaped, 0.5), 2);
	EXPECT_EQ(ts->shaped_text_hit_test_position(shaped, 3), 2);
	EXPECT_EQ(ts->shaped_text_hit_test_position(shaped, 7), 1);
	EXPECT_EQ(ts->shaped_text_hit_test_position(shaped, 25), 0);

	// A ligature is split into character cells.
	ts->set({ glyph(0, 3, 30), glyph(3, 4, 10) });
	EXPECT_EQ(ts->shaped_text_hit_test_position(shaped, 12), 1);
	EXPECT_EQ(ts->shaped_text_hit_test_position(shaped, 17), 2);
	EXPECT_EQ(ts->shaped_text_hit_test_position(shaped, 27), 3);

	// A repeated glyph covers each repetition.
	Glyph twice = glyph(0, 1, 10);
	twice.repeat = 2;
	ts->set({ twice, glyph(1, 2, 10) });
	EXPECT_EQ(ts->shaped_text_hit_test_grapheme(shaped, 15), 0);
	EXPECT_EQ(ts->shaped_text_hit_test_grapheme(shaped, 25), 1);

	ts->set({});
	EXPECT_EQ(ts->shaped_text_hit_test_position(shaped, 0), 0);
	EXPECT_EQ(ts->shaped_text_hit_test_position(shaped, 5), 0);
	ts->width = 100;
	EXPECT_EQ(ts->shaped_text_hit_test_position(shaped, 5), -1);
	EXPECT_EQ(ts->shaped_text_hit_test_grapheme(shaped, 5), -1);
}

TEST_F(TextCaretTest, GraphemeBoundsAndNavigation) {
	ts->set({ glyph(0, 2, 20), glyph(2, 3, 10) });
	EXPECT_EQ(ts->shaped_text_get_grapheme_bounds(shaped, 1), Vector2(0, 20));
	EXPECT_EQ(ts->shaped_text_get_grapheme_bounds(shaped, 3), Vector2(20, 30));
	EXPECT_EQ(ts->shaped_text_get_grapheme_bounds(shaped, 5), Vector2());
	EXPECT_EQ(ts->shaped_text_next_grapheme_pos(shaped, 0), 2);
	EXPECT_EQ(ts->shaped_text_next_grapheme_pos(shaped, 1), 2);
	EXPECT_EQ(ts->shaped_text_next_grapheme_pos(shaped, 3), 3);
	EXPECT_EQ(ts->shaped_text_prev_grapheme_pos(shaped, 1), 0);
	EXPECT_EQ(ts->shaped_text_prev_grapheme_pos(shaped, 3), 2);
	EXPECT_EQ(ts->shaped_text_prev_grapheme_pos(shaped, 0), 0);

	// Character positions over the breaks 12, 13, 16 of a line starting at 10.
	ts->range = Vector2i(10, 16);
	ts->character_breaks = PackedInt32Array({ 12, 13, 16 });
	struct Case {
		int64_t pos;
		int64_t prev;
		int64_t next;
		int64_t closest;
	};
	const Case cases[] = {
		{ 10, 10, 12, 10 },
		{ 11, 10, 12, 10 }, // a tie gives the lower
		{ 13, 12, 16, 13 },
		{ 15, 13, 16, 16 },
		{ 20, 16, 16, 16 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.pos);
		EXPECT_EQ(ts->shaped_text_prev_character_pos(shaped, c.pos), c.prev);
		EXPECT_EQ(ts->shaped_text_next_character_pos(shaped, c.pos), c.next);
		EXPECT_EQ(ts->shaped_text_closest_character_pos(shaped, c.pos), c.closest);
	}
	ts->character_breaks = PackedInt32Array();
	EXPECT_EQ(ts->shaped_text_next_character_pos(shaped, 13), 10);
	EXPECT_EQ(ts->shaped_text_prev_character_pos(shaped, 13), 10);
	EXPECT_EQ(ts->shaped_text_closest_character_pos(shaped, 13), 10);

	EXPECT_EQ(ints(ts->string_get_character_breaks("hello", "")), (std::vector<int>{ 1, 2, 3, 4, 5 }));
	EXPECT_TRUE(ints(ts->string_get_character_breaks("", "en")).empty());
}

TEST_F(TextCaretTest, DominantDirection) {
	ts->set({ glyph(0, 1, 10), glyph(2, 3, 10, TS::GRAPHEME_IS_RTL), glyph(1, 2, 10, TS::GRAPHEME_IS_RTL) });
	EXPECT_EQ(ts->shaped_text_get_dominant_direction_in_range(shaped, 0, 3), TS::DIRECTION_RTL);
	EXPECT_EQ(ts->shaped_text_get_dominant_direction_in_range(shaped, 3, 0), TS::DIRECTION_RTL);
	EXPECT_EQ(ts->shaped_text_get_dominant_direction_in_range(shaped, 0, 1), TS::DIRECTION_LTR);
	EXPECT_EQ(ts->shaped_text_get_dominant_direction_in_range(shaped, 0, 2), TS::DIRECTION_AUTO);
	EXPECT_EQ(ts->shaped_text_get_dominant_direction_in_range(shaped, 1, 1), TS::DIRECTION_AUTO);
}

} // namespace

namespace {

// Random well-formed visual glyph arrays, mixed directions: hit tests stay on
// the text or answer -1, selection stretches run forward inside the line.
TEST_F(TextCaretTest, RandomTextsStayOnTheLine) {
	uint32_t seed = 777;
	auto next = [&seed](uint32_t p_mod) {
		seed = seed * 1664525u + 1013904223u;
		return (seed >> 8) % p_mod;
	};
	for (int round = 0; round < 200; round++) {
		SCOPED_TRACE(round);
		std::vector<Glyph> glyphs;
		int pos = 0;
		const int graphemes = 1 + (int)next(20);
		for (int g = 0; g < graphemes; g++) {
			const int chars = 1 + (int)next(3);
			const int parts = 1 + (int)next(2);
			const uint16_t flags = TS::GRAPHEME_IS_VALID | (next(2) ? TS::GRAPHEME_IS_RTL : 0) | (next(6) == 0 ? TS::GRAPHEME_IS_VIRTUAL : 0);
			for (int k = 0; k < parts; k++) {
				glyphs.push_back(glyph(pos, pos + chars, (float)(1 + next(15)), flags, 1));
				glyphs.back().count = k == 0 ? parts : 0;
			}
			pos += chars;
		}
		ts->set(glyphs);
		const double width = ts->width;
		for (double x = -2.0; x < width + 2.0; x += 0.75) {
			const int64_t hit = ts->shaped_text_hit_test_position(shaped, x);
			EXPECT_TRUE(hit == -1 || (hit >= 0 && hit <= pos)) << x;
			const int64_t g = ts->shaped_text_hit_test_grapheme(shaped, x);
			EXPECT_TRUE(g >= -1 && g < (int64_t)glyphs.size()) << x;
		}
		const int64_t a = next(pos + 1);
		const int64_t b = next(pos + 1);
		for (const Vector2 &s : selection(a, b)) {
			EXPECT_LE(s.x, s.y + 0.001f);
			EXPECT_GE(s.x, -0.001f);
			EXPECT_LE(s.y, width + 0.001f);
		}
		const CaretInfo caret = ts->shaped_text_get_carets(shaped, a);
		EXPECT_GE(caret.trailing_caret.position.x, -0.001f);
		EXPECT_LE(caret.trailing_caret.position.x, width + 0.001f);
	}
}

} // namespace
