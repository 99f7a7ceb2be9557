// Drawing of whole shaped texts over the per-glyph font drawing, and the hex
// code boxes that stand in for characters no font can show.

#include "servers/text/text_server.h"

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "servers/rendering/rendering_server.h"

namespace {

// Unit of every hex code box measure: the font size over 15, rounded, at
// least 1. Capped so that box measures stay far inside the integer range.
int64_t hex_box_scale(int64_t p_size) {
	const double s = Math::round((double)p_size / 15.0);
	return (int64_t)CLAMP(s, 1.0, 1048576.0);
}

// Seven-segment shapes of the hexadecimal digits, bit 0x40 the top bar down
// to 0x01 the middle bar.
constexpr uint8_t DIGIT_SEGMENTS[16] = { 0x7E, 0x30, 0x6D, 0x79, 0x33, 0x5B, 0x5F, 0x70, 0x7F, 0x7B, 0x77, 0x1F, 0x4E, 0x3D, 0x4F, 0x47 };

void draw_digit(RenderingServer *p_rs, const RID &p_canvas, const Vector2 &p_corner, int64_t p_digit, float p_s, const Color &p_color) {
	struct Bar {
		uint8_t bit;
		float x, y, w, h;
	};
	// Bars a to g, in units of the scale.
	constexpr Bar bars[7] = {
		{ 0x40, 0, 0, 3, 1 },
		{ 0x20, 2, 0, 1, 3 },
		{ 0x10, 2, 2, 1, 3 },
		{ 0x08, 0, 4, 3, 1 },
		{ 0x04, 0, 2, 1, 3 },
		{ 0x02, 0, 0, 1, 3 },
		{ 0x01, 0, 2, 3, 1 },
	};
	const uint8_t segments = DIGIT_SEGMENTS[p_digit & 0xF];
	for (const Bar &bar : bars) {
		if (segments & bar.bit) {
			p_rs->canvas_item_add_rect(p_canvas, Rect2(p_corner.x + bar.x * p_s, p_corner.y + bar.y * p_s, bar.w * p_s, bar.h * p_s), p_color, false);
		}
	}
}

} // namespace

Vector2 TextServer::get_hex_code_box_size(int64_t p_size, int64_t p_index) const {
	const int64_t s = hex_box_scale(p_size);
	int64_t width;
	if (p_index < 0x100) {
		width = 8 * s;
	} else if (p_index < 0x10000) {
		width = 12 * s;
	} else {
		width = 16 * s;
	}
	return Vector2(width, 15 * s);
}

void TextServer::draw_hex_code_box(const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color) const {
	if (p_index == 0) {
		return;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	const int64_t s = hex_box_scale(p_size);
	const float sf = s;
	const int64_t height = 15 * s;
	int64_t width;
	if (p_index <= 0xFF) {
		width = 7 * s;
	} else if (p_index < 0x10000) {
		width = 11 * s;
	} else {
		width = 15 * s;
	}
	const int64_t lift = (int64_t)(0.85 * (double)height);
	const Vector2 p = p_pos - Vector2(0, lift);

	rs->canvas_item_add_rect(p_canvas, Rect2(p, Vector2(sf, height)), p_color, false);
	rs->canvas_item_add_rect(p_canvas, Rect2(Vector2(p.x + width - sf, p.y), Vector2(sf, height)), p_color, false);
	rs->canvas_item_add_rect(p_canvas, Rect2(p, Vector2(width, sf)), p_color, false);
	rs->canvas_item_add_rect(p_canvas, Rect2(Vector2(p.x, p.y + height - sf), Vector2(width, sf)), p_color, false);

	auto digit = [&](int p_shift, float p_col, float p_row) {
		draw_digit(rs, p_canvas, p + Vector2(p_col * sf, p_row * sf), (p_index >> p_shift) & 0xF, sf, p_color);
	};
	if (p_index <= 0xFF) {
		digit(4, 2, 2);
		digit(0, 2, 8);
	} else if (p_index < 0x10000) {
		digit(12, 2, 2);
		digit(8, 6, 2);
		digit(4, 2, 8);
		digit(0, 6, 8);
	} else {
		digit(20, 2, 2);
		digit(16, 6, 2);
		digit(12, 10, 2);
		digit(8, 2, 8);
		digit(4, 6, 8);
		digit(0, 10, 8);
	}
}

// Both drawing operations: the fill draws hex code boxes for glyphs without
// a font when the text keeps control or invalid characters; the outline
// never does.
static void draw_shaped_glyphs(const TextServer *p_server, const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, int64_t p_outline_size, const Color &p_color, float p_oversampling, bool p_outline) {
	using TS = TextServer;
	const TS::Orientation orientation = p_server->shaped_text_get_orientation(p_shaped);
	bool hex_codes = false;
	if (!p_outline) {
		hex_codes = p_server->shaped_text_get_preserve_control(p_shaped) || p_server->shaped_text_get_preserve_invalid(p_shaped);
	}
	const TS::Direction direction = p_server->shaped_text_get_inferred_direction(p_shaped);
	const int64_t ellipsis_pos = p_server->shaped_text_get_ellipsis_pos(p_shaped);
	const int64_t trim_pos = p_server->shaped_text_get_trim_pos(p_shaped);
	const Glyph *ellipsis = p_server->shaped_text_get_ellipsis_glyphs(p_shaped);
	const int64_t ellipsis_count = p_server->shaped_text_get_ellipsis_glyph_count(p_shaped);
	const int64_t count = p_server->shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = p_server->shaped_text_get_glyphs(p_shaped);
	const bool horizontal = orientation == TS::ORIENTATION_HORIZONTAL;

	Vector2 ofs;
	auto grow = [&](float p_advance) {
		if (horizontal) {
			ofs.x += p_advance;
		} else {
			ofs.y += p_advance;
		}
	};
	auto draw = [&](const Glyph &p_glyph) {
		const Vector2 at = p_pos + ofs + Vector2(p_glyph.x_off, p_glyph.y_off);
		if (p_glyph.font_rid.is_valid()) {
			if (p_outline) {
				p_server->font_draw_glyph_outline(p_glyph.font_rid, p_canvas, p_glyph.font_size, p_outline_size, at, p_glyph.index, p_color, p_oversampling);
			} else {
				p_server->font_draw_glyph(p_glyph.font_rid, p_canvas, p_glyph.font_size, at, p_glyph.index, p_color, p_oversampling);
			}
		} else if (hex_codes && !(p_glyph.flags & (TS::GRAPHEME_IS_EMBEDDED_OBJECT | TS::GRAPHEME_IS_VIRTUAL))) {
			p_server->TextServer::draw_hex_code_box(p_canvas, p_glyph.font_size, at, p_glyph.index, p_color);
		}
	};
	auto draw_ellipsis = [&](bool p_reverse) {
		for (int64_t k = 0; k < ellipsis_count; k++) {
			const Glyph &g = ellipsis[p_reverse ? ellipsis_count - 1 - k : k];
			for (int r = 0; r < g.repeat; r++) {
				draw(g);
				grow(g.advance);
			}
		}
	};
	const bool has_ellipsis = ellipsis_pos >= 0 && ellipsis != nullptr && ellipsis_count > 0;

	if (direction == TS::DIRECTION_RTL && has_ellipsis) {
		draw_ellipsis(true);
	}
	for (int64_t i = 0; glyphs != nullptr && i < count; i++) {
		if (trim_pos >= 0) {
			if (direction == TS::DIRECTION_RTL) {
				if (i < trim_pos) {
					continue;
				}
			} else if (i >= trim_pos) {
				break;
			}
		}
		const Glyph &g = glyphs[i];
		for (int r = 0; r < g.repeat; r++) {
			const double o = horizontal ? ofs.x : ofs.y;
			if (p_clip_r > 0 && o + g.advance > p_clip_r) {
				return;
			}
			if (!(p_clip_l > 0 && o < p_clip_l)) {
				draw(g);
			}
			grow(g.advance);
		}
	}
	if (direction != TS::DIRECTION_RTL && has_ellipsis) {
		draw_ellipsis(false);
	}
}

void TextServer::shaped_text_draw(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, const Color &p_color, float p_oversampling) const {
	draw_shaped_glyphs(this, p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, 0, p_color, p_oversampling, false);
}

void TextServer::shaped_text_draw_outline(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, int64_t p_outline_size, const Color &p_color, float p_oversampling) const {
	draw_shaped_glyphs(this, p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_outline_size, p_color, p_oversampling, true);
}
