#pragma once

// A text server for tests of the inherited text algorithms: it shapes
// nothing and answers the shaped-text queries from glyph arrays that the test
// builds by hand (one buffer, whatever RID is passed). Every other abstract
// operation answers its neutral value. Font drawing calls are recorded.

#include "servers/text/text_server.h"

#include <string>
#include <vector>

// Every abstract operation answers its neutral value.
class NeutralTextServer : public TextServer {
public:
#define NTS_BASE_ABSTRACT(m_ret, m_name, m_const, m_params, m_neutral) \
	m_ret m_name(OP_DECL_PARAMS(m_params)) OP_CONST_##m_const override { return m_neutral; }
#define NTS_BASE_BASE(...)
#define TS_OP(m_ret, m_name, m_const, m_params, m_base, m_dummy, m_neutral, m_bind) \
	OP_INVOKE(NTS_BASE_, m_base, m_ret, m_name, m_const, m_params, m_neutral)
#include "servers/text/text_server_ops.inc"
#undef TS_OP
#undef NTS_BASE_ABSTRACT
#undef NTS_BASE_BASE
};

class GlyphTextServer : public NeutralTextServer {
public:
	// Glyphs in visual order, and in logical order (the visual ones when
	// left empty).
	std::vector<Glyph> glyphs;
	std::vector<Glyph> logical;
	std::vector<Glyph> ellipsis;
	Vector2i range;
	Orientation orientation = ORIENTATION_HORIZONTAL;
	Direction inferred_direction = DIRECTION_LTR;
	double ascent = 0.0;
	double descent = 0.0;
	double width = 0.0;
	int64_t trim_pos = -1;
	int64_t ellipsis_pos = -1;
	bool preserve_control = false;
	bool preserve_invalid = false;
	PackedInt32Array character_breaks;
	// Advance of the soft hyphen glyph of every font.
	Vector2 hyphen_advance;

	struct DrawCall {
		std::string name;
		RID font;
		int64_t size = 0;
		int64_t outline = 0;
		Vector2 pos;
		int64_t index = 0;
		Color color;
		float oversampling = 0.0f;
	};
	mutable std::vector<DrawCall> draws;
	mutable std::vector<std::string> queries;

	// One glyph per character, each `p_advance` wide, from offset p_from;
	// flags from `p_flags` (one entry per glyph, 0 when shorter).
	static std::vector<Glyph> run(int p_length, float p_advance, const std::vector<uint16_t> &p_flags = {}, int p_from = 0) {
		std::vector<Glyph> out;
		for (int i = 0; i < p_length; i++) {
			Glyph g;
			g.start = p_from + i;
			g.end = p_from + i + 1;
			g.count = 1;
			g.advance = p_advance;
			g.index = 100 + i;
			g.flags = GRAPHEME_IS_VALID | (i < (int)p_flags.size() ? p_flags[i] : 0);
			out.push_back(g);
		}
		return out;
	}

	// Sets the glyphs and the range they cover.
	void set(const std::vector<Glyph> &p_glyphs) {
		glyphs = p_glyphs;
		logical.clear();
		range = Vector2i();
		width = 0.0;
		if (!glyphs.empty()) {
			int lo = glyphs[0].start;
			int hi = glyphs[0].end;
			for (const Glyph &g : glyphs) {
				lo = MIN(lo, g.start);
				hi = MAX(hi, g.end);
				width += g.advance * g.repeat;
			}
			range = Vector2i(lo, hi);
		}
	}

	const std::vector<Glyph> &logical_glyphs() const { return logical.empty() ? glyphs : logical; }

	Orientation shaped_text_get_orientation(const RID &) const override {
		queries.push_back("shaped_text_get_orientation");
		return orientation;
	}
	Direction shaped_text_get_inferred_direction(const RID &) const override { return inferred_direction; }
	bool shaped_text_get_preserve_control(const RID &) const override { return preserve_control; }
	bool shaped_text_get_preserve_invalid(const RID &) const override { return preserve_invalid; }
	bool shaped_text_update_breaks(const RID &) override {
		queries.push_back("shaped_text_update_breaks");
		return true;
	}
	bool shaped_text_update_justification_ops(const RID &) override {
		queries.push_back("shaped_text_update_justification_ops");
		return true;
	}
	const Glyph *shaped_text_get_glyphs(const RID &) const override { return glyphs.empty() ? nullptr : glyphs.data(); }
	const Glyph *shaped_text_sort_logical(const RID &) override {
		queries.push_back("shaped_text_sort_logical");
		const std::vector<Glyph> &l = logical_glyphs();
		return l.empty() ? nullptr : l.data();
	}
	int64_t shaped_text_get_glyph_count(const RID &) const override { return (int64_t)glyphs.size(); }
	Vector2i shaped_text_get_range(const RID &) const override {
		queries.push_back("shaped_text_get_range");
		return range;
	}
	int64_t shaped_text_get_trim_pos(const RID &) const override { return trim_pos; }
	int64_t shaped_text_get_ellipsis_pos(const RID &) const override { return ellipsis_pos; }
	const Glyph *shaped_text_get_ellipsis_glyphs(const RID &) const override { return ellipsis.empty() ? nullptr : ellipsis.data(); }
	int64_t shaped_text_get_ellipsis_glyph_count(const RID &) const override { return (int64_t)ellipsis.size(); }
	double shaped_text_get_ascent(const RID &) const override { return ascent; }
	double shaped_text_get_descent(const RID &) const override { return descent; }
	double shaped_text_get_width(const RID &) const override { return width; }
	PackedInt32Array shaped_text_get_character_breaks(const RID &) const override { return character_breaks; }

	int64_t font_get_glyph_index(const RID &, int64_t, int64_t p_char, int64_t) const override { return p_char == 0xAD ? 7 : 0; }
	Vector2 font_get_glyph_advance(const RID &, int64_t, int64_t p_glyph) const override { return p_glyph == 7 ? hyphen_advance : Vector2(); }
	void font_draw_glyph(const RID &p_font, const RID &, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color, float p_oversampling) const override {
		draws.push_back({ "glyph", p_font, p_size, 0, p_pos, p_index, p_color, p_oversampling });
	}
	void font_draw_glyph_outline(const RID &p_font, const RID &, int64_t p_size, int64_t p_outline, const Vector2 &p_pos, int64_t p_index, const Color &p_color, float p_oversampling) const override {
		draws.push_back({ "outline", p_font, p_size, p_outline, p_pos, p_index, p_color, p_oversampling });
	}
};
