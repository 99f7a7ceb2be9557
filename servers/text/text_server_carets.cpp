// Carets, selection, hit testing and caret navigation over the glyphs of a
// shaped text, in visual order.

#include "servers/text/text_server.h"

#include <cmath>

namespace {

// Advance of the grapheme whose first glyph is p_index: its `count` glyphs,
// each times its repeat or not.
inline float grapheme_span(const Glyph *p_glyphs, int64_t p_count, int64_t p_index, bool p_with_repeat) {
	float adv = 0.0f;
	const int64_t last = MIN<int64_t>(p_index + p_glyphs[p_index].count, p_count);
	for (int64_t j = p_index; j < last; j++) {
		adv += p_with_repeat ? p_glyphs[j].advance * p_glyphs[j].repeat : p_glyphs[j].advance;
	}
	return adv;
}

// Characters the grapheme covers; at least one, so that a cell never has an
// infinite width.
inline int64_t grapheme_chars(const Glyph &p_glyph) {
	return MAX<int64_t>((int64_t)p_glyph.end - p_glyph.start, 1);
}

inline bool is_rtl(const Glyph &p_glyph) {
	return p_glyph.flags & TextServer::GRAPHEME_IS_RTL;
}

} // namespace

CaretInfo TextServer::shaped_text_get_carets(const RID &p_shaped, int64_t p_position) const {
	CaretInfo caret;
	const Orientation orientation = shaped_text_get_orientation(p_shaped);
	const Vector2i range_i = shaped_text_get_range(p_shaped);
	const float range_start = range_i.x;
	const float range_end = range_i.y;
	const double ascent = shaped_text_get_ascent(p_shaped);
	const double descent = shaped_text_get_descent(p_shaped);
	const float a = ascent;
	const float half = (ascent + descent) * 0.5;
	const float full = 2.0f * half;
	const int64_t count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	if (glyphs == nullptr) {
		return caret;
	}
	const bool horizontal = orientation == ORIENTATION_HORIZONTAL;

	// Rectangle with the along-line part (p_along, p_along_size) and the
	// across-line part (p_across, p_across_size).
	auto rect = [horizontal](float p_along, float p_along_size, float p_across, float p_across_size) {
		return horizontal ? Rect2(p_along, p_across, p_along_size, p_across_size) : Rect2(p_across, p_along, p_across_size, p_along_size);
	};

	float off = 0.0f;
	float object_adv = -1.0f;
	for (int64_t i = 0; i < count; i++) {
		const Glyph &g = glyphs[i];
		if (g.count > 0) {
			if ((g.flags & GRAPHEME_IS_EMBEDDED_OBJECT) && g.start == g.end) {
				object_adv = g.advance;
				continue;
			}
			if (!(g.flags & GRAPHEME_IS_VIRTUAL)) {
				const float gadv = grapheme_span(glyphs, count, i, true);
				const float c = gadv / grapheme_chars(g);
				const bool rtl = is_rtl(g);
				if (p_position == g.start) {
					const float across = (range_start == (float)g.start) ? full : half;
					caret.trailing_caret = rtl ? rect(off + gadv, -c, -a, across) : rect(off, c, -a, across);
					caret.trailing_direction = rtl ? DIRECTION_RTL : DIRECTION_LTR;
				}
				if (p_position == g.end) {
					const bool whole = range_end == (float)g.end;
					const float across_pos = whole ? -a : half - a;
					const float across = whole ? full : half;
					float along = rtl ? off : off + gadv;
					if (object_adv >= 0.0f) {
						along += object_adv;
					}
					caret.leading_caret = rect(along, rtl ? c : -c, across_pos, across);
					caret.leading_direction = rtl ? DIRECTION_RTL : DIRECTION_LTR;
				} else if (p_position > g.start && p_position < g.end) {
					const Rect2 inside = rtl ? rect(off + c * (g.end - p_position), -c, -a, full) : rect(off + c * (p_position - g.start), c, -a, full);
					caret.leading_caret = inside;
					caret.trailing_caret = inside;
				}
			}
		}
		off += g.advance * g.repeat;
		if (object_adv >= 0.0f) {
			off += object_adv;
			object_adv = -1.0f;
		}
	}
	return caret;
}

PackedVector2Array TextServer::shaped_text_get_selection(const RID &p_shaped, int64_t p_start, int64_t p_end) const {
	PackedVector2Array ranges;
	const int64_t count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	if (p_start == p_end || glyphs == nullptr) {
		return ranges;
	}
	const int64_t s = MIN(p_start, p_end);
	const int64_t e = MAX(p_start, p_end);
	float off = 0.0f;
	for (int64_t i = 0; i < count; i++) {
		const Glyph &g = glyphs[i];
		if (g.repeat == 0) {
			continue;
		}
		if (g.count == 0) {
			for (int r = 0; r < g.repeat; r++) {
				off += g.advance;
			}
			continue;
		}
		for (int r = 0; r < g.repeat; r++) {
			if ((g.index != 0 || (g.flags & GRAPHEME_IS_SPACE)) && g.start < e && g.end > s) {
				const float gadv = grapheme_span(glyphs, count, i, false);
				const float c = gadv / grapheme_chars(g);
				const int64_t gs = g.start;
				const int64_t ge = g.end;
				const bool rtl = is_rtl(g);
				Vector2 stretch;
				if (gs >= s && ge <= e) {
					stretch = Vector2(off, off + gadv);
				} else if (gs >= s) {
					stretch = rtl ? Vector2(off + c * (ge - e), off + gadv) : Vector2(off, off + c * (e - gs));
				} else if (ge <= e) {
					stretch = rtl ? Vector2(off, off + c * (ge - s)) : Vector2(off + c * (s - gs), off + gadv);
				} else {
					stretch = rtl ? Vector2(off + c * (ge - e), off + c * (ge - s)) : Vector2(off + c * (s - gs), off + c * (e - gs));
				}
				if (!ranges.is_empty()) {
					Vector2 &last = ranges.ptrw()[ranges.size() - 1];
					if (last.y == stretch.x || std::fabs(last.y - stretch.x) < 0.001f) {
						last.y = stretch.y;
						off += g.advance;
						continue;
					}
				}
				ranges.push_back(stretch);
			}
			off += g.advance;
		}
	}
	return ranges;
}

int64_t TextServer::shaped_text_hit_test_grapheme(const RID &p_shaped, double p_coords) const {
	const int64_t count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	if (glyphs == nullptr) {
		return -1;
	}
	double off = 0.0;
	for (int64_t i = 0; i < count; i++) {
		const Glyph &g = glyphs[i];
		for (int r = 0; r < g.repeat; r++) {
			if (p_coords >= off && p_coords < off + g.advance) {
				return i;
			}
			off += g.advance;
		}
	}
	return -1;
}

int64_t TextServer::shaped_text_hit_test_position(const RID &p_shaped, double p_coords) const {
	const int64_t count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	const bool empty = count <= 0 || glyphs == nullptr;
	if (std::floor(p_coords) <= 0) {
		if (empty) {
			return 0;
		}
		return is_rtl(glyphs[0]) ? glyphs[0].end : glyphs[0].start;
	}
	if (std::ceil(p_coords) >= shaped_text_get_width(p_shaped)) {
		if (empty) {
			return 0;
		}
		const Glyph &last = glyphs[count - 1];
		return is_rtl(last) ? last.start : last.end;
	}
	if (empty) {
		return -1;
	}
	float off = 0.0f;
	for (int64_t i = 0; i < count; i++) {
		const Glyph &g = glyphs[i];
		if (g.count == 0) {
			off += g.advance * g.repeat;
			continue;
		}
		const float gadv = grapheme_span(glyphs, count, i, true);
		const bool rtl = is_rtl(g);
		const bool inside = p_coords >= off && p_coords < off + gadv;
		if (inside && (g.flags & GRAPHEME_IS_VIRTUAL)) {
			return rtl ? g.end : g.start;
		}
		const int64_t chars = (int64_t)g.end - g.start;
		if (inside && chars > 1) {
			const float c = gadv / chars;
			for (int64_t k = 0; k < chars; k++) {
				const float cell = off + c * k;
				// The last cell reaches the grapheme's end whatever the rounding.
				const float cell_end = k == chars - 1 ? off + gadv : cell + c;
				if (p_coords >= cell && p_coords < cell + c * 0.5f) {
					return rtl ? g.end - k : g.start + k;
				}
				if (p_coords >= cell + c * 0.5f && p_coords < cell_end) {
					return rtl ? g.end - k - 1 : g.start + k + 1;
				}
			}
		} else if (inside) {
			if (p_coords < off + gadv * 0.5f) {
				return rtl ? g.end : g.start;
			}
			return rtl ? g.start : g.end;
		}
		off += g.advance * g.repeat;
	}
	return -1;
}

Vector2 TextServer::shaped_text_get_grapheme_bounds(const RID &p_shaped, int64_t p_pos) const {
	const int64_t count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	if (glyphs == nullptr) {
		return Vector2();
	}
	float off = 0.0f;
	for (int64_t i = 0; i < count; i++) {
		const Glyph &g = glyphs[i];
		if (g.count > 0 && (g.index != 0 || (g.flags & GRAPHEME_IS_SPACE)) && g.start <= p_pos && g.end >= p_pos) {
			return Vector2(off, off + grapheme_span(glyphs, count, i, false));
		}
		off += g.advance * g.repeat;
	}
	return Vector2();
}

int64_t TextServer::shaped_text_next_grapheme_pos(const RID &p_shaped, int64_t p_pos) const {
	const int64_t count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	for (int64_t i = 0; glyphs != nullptr && i < count; i++) {
		if (glyphs[i].start <= p_pos && glyphs[i].end > p_pos) {
			return glyphs[i].end;
		}
	}
	return p_pos;
}

int64_t TextServer::shaped_text_prev_grapheme_pos(const RID &p_shaped, int64_t p_pos) const {
	const int64_t count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	for (int64_t i = 0; glyphs != nullptr && i < count; i++) {
		if (glyphs[i].start < p_pos && glyphs[i].end >= p_pos) {
			return glyphs[i].start;
		}
	}
	return p_pos;
}

int64_t TextServer::shaped_text_prev_character_pos(const RID &p_shaped, int64_t p_pos) const {
	const PackedInt32Array breaks = shaped_text_get_character_breaks(p_shaped);
	int64_t prev = shaped_text_get_range(p_shaped).x;
	bool found = false;
	for (int i = 0; i < breaks.size(); i++) {
		if (breaks[i] < p_pos && (!found || breaks[i] > prev)) {
			prev = breaks[i];
			found = true;
		}
	}
	return prev;
}

int64_t TextServer::shaped_text_next_character_pos(const RID &p_shaped, int64_t p_pos) const {
	const PackedInt32Array breaks = shaped_text_get_character_breaks(p_shaped);
	const int64_t start = shaped_text_get_range(p_shaped).x;
	if (breaks.is_empty()) {
		return start;
	}
	for (int i = 0; i < breaks.size(); i++) {
		if (breaks[i] > p_pos) {
			return breaks[i];
		}
	}
	return breaks[breaks.size() - 1];
}

int64_t TextServer::shaped_text_closest_character_pos(const RID &p_shaped, int64_t p_pos) const {
	const PackedInt32Array breaks = shaped_text_get_character_breaks(p_shaped);
	const int64_t start = shaped_text_get_range(p_shaped).x;
	if (breaks.is_empty()) {
		return start;
	}
	int64_t prev = start;
	for (int i = 0; i < breaks.size(); i++) {
		const int64_t b = breaks[i];
		if (b == p_pos) {
			return p_pos;
		}
		if (b > p_pos) {
			return (b - p_pos < p_pos - prev) ? b : prev;
		}
		prev = b;
	}
	return breaks[breaks.size() - 1];
}

TextServer::Direction TextServer::shaped_text_get_dominant_direction_in_range(const RID &p_shaped, int64_t p_start, int64_t p_end) const {
	const int64_t count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	if (p_start == p_end || glyphs == nullptr) {
		return DIRECTION_AUTO;
	}
	const int64_t s = MIN(p_start, p_end);
	const int64_t e = MAX(p_start, p_end);
	int64_t rtl = 0;
	int64_t ltr = 0;
	for (int64_t i = 0; i < count; i++) {
		const Glyph &g = glyphs[i];
		if (g.count > 0 && g.end > s && g.start < e) {
			if (is_rtl(g)) {
				rtl++;
			} else {
				ltr++;
			}
		}
	}
	if (ltr == rtl) {
		return DIRECTION_AUTO;
	}
	return ltr > rtl ? DIRECTION_LTR : DIRECTION_RTL;
}

PackedInt32Array TextServer::string_get_character_breaks(const String &p_string, const String &p_language) const {
	PackedInt32Array breaks;
	const int len = p_string.length();
	breaks.resize(len);
	int32_t *w = breaks.ptrw();
	for (int i = 0; i < len; i++) {
		w[i] = i + 1;
	}
	return breaks;
}
