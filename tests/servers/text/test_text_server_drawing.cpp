#include "servers/text/text_server.h"

#include "servers/text/text_algorithm_fixture.h"
#include "support/recording_rendering_server.h"

namespace {

using TS = TextServer;

class TextDrawingTest : public TextAlgorithmTest {
protected:
	RecordingRenderingServer *rs = nullptr;
	const RID canvas = RID::from_uint64(77);
	const RID font = RID::from_uint64(5);

	void SetUp() override {
		TextAlgorithmTest::SetUp();
		rs = memnew(RecordingRenderingServer);
	}
	void TearDown() override {
		memdelete(rs);
		TextAlgorithmTest::TearDown();
	}

	// Glyphs with a font, `p_advance` apart, indices from p_index.
	std::vector<Glyph> font_glyphs(int p_count, float p_advance, int p_index = 1) const {
		std::vector<Glyph> out = GlyphTextServer::run(p_count, p_advance);
		for (int i = 0; i < p_count; i++) {
			out[i].font_rid = font;
			out[i].font_size = 16;
			out[i].index = p_index + i;
		}
		return out;
	}

	// (index, x, y) of every recorded glyph draw.
	std::vector<Vector3> drawn() const {
		std::vector<Vector3> out;
		for (const GlyphTextServer::DrawCall &d : ts->draws) {
			out.push_back(Vector3(d.index, d.pos.x, d.pos.y));
		}
		return out;
	}

	std::vector<Rect2> rects() const {
		std::vector<Rect2> out;
		for (const Array &args : rs->calls_of("canvas_item_add_rect")) {
			EXPECT_EQ(RID(args[0]), canvas);
			EXPECT_EQ(bool(args[3]), false);
			out.push_back(args[1]);
		}
		return out;
	}
};

TEST_F(TextDrawingTest, ClippingTrimmingAndEllipsis) {
	struct Case {
		const char *name;
		double clip_l;
		double clip_r;
		std::vector<float> xs;
	};
	// Five glyphs 30 wide and a trailing ellipsis glyph (index 900).
	const Case cases[] = {
		{ "right clip stops before the glyph that crosses it, without ellipsis", -1, 100, { 0, 30, 60 } },
		{ "left clip skips glyphs starting before it", 50, -1, { 60, 90, 120, 150 } },
		{ "clips of 0 do not clip", 0, 0, { 0, 30, 60, 90, 120, 150 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ts->set(font_glyphs(5, 30));
		ts->ellipsis = font_glyphs(1, 10, 900);
		ts->ellipsis_pos = 5;
		ts->draws.clear();
		ts->shaped_text_draw(shaped, canvas, Vector2(), c.clip_l, c.clip_r, Color(1, 1, 1, 1), 0.0f);
		std::vector<float> xs;
		for (const Vector3 &d : drawn()) {
			xs.push_back(d.y);
		}
		EXPECT_EQ(xs, c.xs);
	}

	// Trimmed at glyph 2: left to right draws the glyphs before it, then the
	// ellipsis in order; right to left draws the ellipsis first, reversed,
	// then the glyphs from the trim position on.
	ts->set(font_glyphs(4, 10));
	ts->ellipsis = font_glyphs(2, 5, 901);
	ts->trim_pos = 2;
	ts->ellipsis_pos = 2;
	ts->draws.clear();
	ts->shaped_text_draw(shaped, canvas, Vector2(3, 20), -1, -1, Color(1, 1, 1, 1), 0.0f);
	EXPECT_EQ(drawn(), (std::vector<Vector3>{ Vector3(1, 3, 20), Vector3(2, 13, 20), Vector3(901, 23, 20), Vector3(902, 28, 20) }));
	ts->inferred_direction = TS::DIRECTION_RTL;
	ts->draws.clear();
	ts->shaped_text_draw(shaped, canvas, Vector2(3, 20), -1, -1, Color(1, 1, 1, 1), 0.0f);
	EXPECT_EQ(drawn(), (std::vector<Vector3>{ Vector3(902, 3, 20), Vector3(901, 8, 20), Vector3(3, 13, 20), Vector3(4, 23, 20) }));
}

TEST_F(TextDrawingTest, GlyphOffsetsRepeatsVerticalAndOutline) {
	std::vector<Glyph> glyphs = font_glyphs(3, 10);
	glyphs[0].x_off = 1.5f;
	glyphs[0].y_off = -2.0f;
	glyphs[1].repeat = 2;
	glyphs[2].repeat = 0;
	ts->set(glyphs);
	ts->shaped_text_draw(shaped, canvas, Vector2(100, 50), -1, -1, Color(1, 0, 0, 1), 2.0f);
	EXPECT_EQ(drawn(), (std::vector<Vector3>{ Vector3(1, 101.5, 48), Vector3(2, 110, 50), Vector3(2, 120, 50) }));
	EXPECT_EQ(ts->draws[0].color, Color(1, 0, 0, 1));
	EXPECT_EQ(ts->draws[0].oversampling, 2.0f);
	EXPECT_EQ(ts->draws[0].font, font);
	EXPECT_EQ(ts->draws[0].size, 16);

	ts->orientation = TS::ORIENTATION_VERTICAL;
	ts->draws.clear();
	ts->shaped_text_draw_outline(shaped, canvas, Vector2(100, 50), -1, -1, 3, Color(1, 1, 1, 1), 0.0f);
	EXPECT_EQ(drawn(), (std::vector<Vector3>{ Vector3(1, 101.5, 48), Vector3(2, 100, 60), Vector3(2, 100, 70) }));
	EXPECT_EQ(ts->draws[0].name, "outline");
	EXPECT_EQ(ts->draws[0].outline, 3);
}

TEST_F(TextDrawingTest, GlyphsWithoutFontDrawHexBoxesOnlyWhenTheTextKeepsThem) {
	std::vector<Glyph> glyphs = font_glyphs(1, 10);
	Glyph missing = GlyphTextServer::run(1, 8)[0];
	missing.flags = 0;
	missing.index = 0xE9;
	missing.font_size = 16;
	Glyph object = missing;
	object.flags = TS::GRAPHEME_IS_VALID | TS::GRAPHEME_IS_EMBEDDED_OBJECT;
	glyphs.push_back(missing);
	glyphs.push_back(object);
	glyphs.push_back(font_glyphs(1, 10, 2)[0]);
	ts->set(glyphs);

	// Neither kept: an empty space of the glyph's advance.
	ts->shaped_text_draw(shaped, canvas, Vector2(), -1, -1, Color(1, 1, 1, 1), 0.0f);
	EXPECT_TRUE(rects().empty());
	EXPECT_EQ(drawn(), (std::vector<Vector3>{ Vector3(1, 0, 0), Vector3(2, 26, 0) }));

	for (bool control : { true, false }) {
		SCOPED_TRACE(control);
		rs->op_calls.clear();
		ts->preserve_control = control;
		ts->preserve_invalid = !control;
		ts->shaped_text_draw(shaped, canvas, Vector2(0, 20), -1, -1, Color(1, 1, 1, 1), 0.0f);
		const std::vector<Rect2> r = rects();
		ASSERT_EQ(r.size(), 15u); // one box only: the object draws none
		EXPECT_EQ(r[0], Rect2(10, 8, 1, 15));
	}
	rs->op_calls.clear();
	ts->shaped_text_draw_outline(shaped, canvas, Vector2(), -1, -1, 1, Color(1, 1, 1, 1), 0.0f);
	EXPECT_TRUE(rects().empty());
}

TEST_F(TextDrawingTest, HexCodeBoxes) {
	struct Size {
		int64_t size;
		int64_t code;
		Vector2 expected;
	};
	const Size sizes[] = {
		{ 16, 0x41, Vector2(8, 15) },
		{ 45, 0x1F600, Vector2(48, 45) },
		{ 16, 0x1234, Vector2(12, 15) },
		{ 16, -5, Vector2(8, 15) },
		{ 0, 0x41, Vector2(8, 15) },
		{ 23, 0xFFFF, Vector2(24, 30) },
		// Sizes far beyond any font keep the scale finite.
		{ INT64_MAX, 0x41, Vector2(8 << 20, 15 << 20) },
		{ -100, 0x41, Vector2(8, 15) },
	};
	for (const Size &c : sizes) {
		SCOPED_TRACE(c.code);
		EXPECT_EQ(ts->get_hex_code_box_size(c.size, c.code), c.expected);
	}

	// 0xE9 at size 16: the 7 by 15 frame from (x, y - 12), then E and 9.
	ts->draw_hex_code_box(canvas, 16, Vector2(40, 100), 0xE9, Color(1, 1, 1, 1));
	std::vector<Rect2> r = rects();
	ASSERT_EQ(r.size(), 4u + 5u + 6u);
	EXPECT_EQ(r[0], Rect2(40, 88, 1, 15));
	EXPECT_EQ(r[1], Rect2(46, 88, 1, 15));
	EXPECT_EQ(r[2], Rect2(40, 88, 7, 1));
	EXPECT_EQ(r[3], Rect2(40, 102, 7, 1));
	// E: bars a, d, e, f, g at (42, 90).
	EXPECT_EQ(r[4], Rect2(42, 90, 3, 1));
	EXPECT_EQ(r[5], Rect2(42, 94, 3, 1));
	EXPECT_EQ(r[6], Rect2(42, 92, 1, 3));
	EXPECT_EQ(r[7], Rect2(42, 90, 1, 3));
	EXPECT_EQ(r[8], Rect2(42, 92, 3, 1));
	// 9 starts with its top bar at (42, 96).
	EXPECT_EQ(r[9], Rect2(42, 96, 3, 1));

	struct Count {
		int64_t code;
		int64_t size;
		size_t rects;
		Rect2 last_digit_bar;
	};
	// Six digits 1 F 6 0 0 0 at scale 3 (frame 45 high, lifted 38); four
	// digits 1 2 3 4 at scale 1.
	const Count counts[] = {
		{ 0x1F600, 45, 4 + 2 + 4 + 6 + 6 + 6 + 6, Rect2(30, -14, 3, 9) },
		{ 0x1234, 16, 4 + 2 + 5 + 5 + 4, Rect2(6, -2, 3, 1) },
	};
	for (const Count &c : counts) {
		SCOPED_TRACE(c.code);
		rs->op_calls.clear();
		ts->draw_hex_code_box(canvas, c.size, Vector2(), c.code, Color(1, 1, 1, 1));
		r = rects();
		ASSERT_EQ(r.size(), c.rects);
		EXPECT_EQ(r.back(), c.last_digit_bar);
	}

	rs->op_calls.clear();
	ts->draw_hex_code_box(canvas, 16, Vector2(), 0, Color(1, 1, 1, 1));
	EXPECT_TRUE(rects().empty());
}

} // namespace
