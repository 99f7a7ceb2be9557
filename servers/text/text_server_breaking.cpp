// Line and word breaking over the glyphs of a shaped text, in logical order.
// Concrete servers supply the glyphs and their break flags; these bodies
// turn them into character ranges.

#include "servers/text/text_server.h"

#include "core/error/error_macros.h"

namespace {

constexpr uint16_t INDENT_MASK = TextServer::GRAPHEME_IS_SPACE | TextServer::GRAPHEME_IS_TAB;
constexpr uint16_t EDGE_MASK = TextServer::GRAPHEME_IS_SPACE | TextServer::GRAPHEME_IS_BREAK_HARD | TextServer::GRAPHEME_IS_BREAK_SOFT;

inline double glyph_advance(const Glyph &p_glyph) {
	return (double)p_glyph.advance * p_glyph.repeat;
}

// The glyphs of one grapheme: the run from p_index on that shares its range.
inline double grapheme_advance(const Glyph *p_glyphs, int64_t p_count, int64_t p_index) {
	double adv = 0.0;
	const Glyph &first = p_glyphs[p_index];
	for (int64_t j = p_index; j < p_count && p_glyphs[j].start == first.start && p_glyphs[j].end == first.end; j++) {
		adv += glyph_advance(p_glyphs[j]);
	}
	return adv;
}

inline bool is_edge(const Glyph &p_glyph, bool p_stop_at_hyphen) {
	if ((p_glyph.flags & EDGE_MASK) == 0) {
		return false;
	}
	return !(p_stop_at_hyphen && (p_glyph.flags & TextServer::GRAPHEME_IS_SOFT_HYPHEN));
}

// A grapheme's count is 0 only on its later glyphs; stepping by it must still
// make progress.
inline int64_t step_of(const Glyph &p_glyph) {
	return p_glyph.count > 0 ? p_glyph.count : 1;
}

// State shared by both line operations.
struct LineBreaker {
	const TextServer *server = nullptr;
	const Glyph *glyphs = nullptr;
	int64_t count = 0;
	Vector2i range;
	TextServer::Orientation orientation = TextServer::ORIENTATION_HORIZONTAL;
	BitField<TextServer::LineBreakFlag> flags;
	PackedInt32Array lines;

	int64_t line_start = 0;
	int64_t last_end = 0;
	int64_t start_glyph = 0;
	bool line_broken = false;

	// Indentation: its width and the glyph index just past its run. The run
	// is kept as a glyph index, not a character offset, so that ligatures and
	// lines that start inside a text compare glyphs with glyphs.
	double indent = 0.0;
	int64_t indent_end = 0;

	void measure_indent(double p_full_width) {
		indent = 0.0;
		int64_t last = -1;
		for (int64_t j = indent_end; j < count && (glyphs[j].flags & INDENT_MASK); j++) {
			const double adv = glyph_advance(glyphs[j]);
			if (indent + adv > p_full_width) {
				indent = 0.0;
			}
			indent += adv;
			last = j;
		}
		if (last >= 0) {
			indent_end = last + 1;
		}
		indent = MIN(indent, 0.6 * p_full_width);
	}

	bool hyphen_fits(const Glyph &p_glyph, double p_measured, double p_grapheme, double p_full_width) const {
		const int64_t index = server->font_get_glyph_index(p_glyph.font_rid, p_glyph.font_size, 0x00AD, 0);
		const Vector2 adv = server->font_get_glyph_advance(p_glyph.font_rid, p_glyph.font_size, index);
		const double hyphen = orientation == TextServer::ORIENTATION_HORIZONTAL ? adv.x : adv.y;
		return hyphen >= p_full_width || p_measured + p_grapheme + hyphen <= p_full_width;
	}

	// Ends a line at glyph p_at (a width break or a mandatory one); returns
	// whether a line was pushed.
	bool break_at(int64_t p_at, bool p_mandatory) {
		const bool trim_start = flags.has_flag(TextServer::BREAK_TRIM_START_EDGE_SPACES);
		const bool trim_end = flags.has_flag(TextServer::BREAK_TRIM_END_EDGE_SPACES);
		bool pushed = false;
		if (trim_start && line_broken) {
			while (start_glyph < p_at && is_edge(glyphs[start_glyph], !p_mandatory)) {
				start_glyph += step_of(glyphs[start_glyph]);
			}
		}
		int64_t end_glyph = p_at;
		if (trim_end) {
			while (end_glyph >= start_glyph && end_glyph > 0 && is_edge(glyphs[end_glyph], !p_mandatory)) {
				end_glyph = MAX<int64_t>(end_glyph - step_of(glyphs[end_glyph]), 0);
			}
		}
		if (trim_start || trim_end) {
			const int64_t s = glyphs[MIN(start_glyph, count - 1)].start;
			const int64_t e = glyphs[end_glyph].end;
			if (s >= last_end && e > s) {
				lines.push_back(s);
				lines.push_back(e);
				last_end = p_mandatory ? glyphs[p_at].end : e;
				pushed = true;
			}
			line_broken = true;
		} else if (last_end <= line_start) {
			lines.push_back(line_start);
			lines.push_back(glyphs[p_at].end);
			last_end = glyphs[p_at].end;
			pushed = true;
		}
		line_start = glyphs[p_at].end;
		start_glyph = p_at + 1;
		while (start_glyph < count && glyphs[start_glyph].end == line_start) {
			start_glyph++;
		}
		return pushed;
	}

	// The line after the last break, up to the end of the text.
	void finish() {
		if (!lines.is_empty() && (lines[lines.size() - 1] >= range.y || start_glyph >= count)) {
			return;
		}
		int64_t s;
		if (flags.has_flag(TextServer::BREAK_TRIM_START_EDGE_SPACES)) {
			int64_t g = MIN(start_glyph, count - 1);
			if (last_end > glyphs[g].start) {
				s = last_end;
			} else {
				if (line_broken) {
					while (g < count - 1 && is_edge(glyphs[g], false)) {
						g = MIN(g + step_of(glyphs[g]), count - 1);
					}
				}
				s = glyphs[g].start;
			}
		} else {
			s = MAX(last_end, line_start);
		}
		lines.push_back(s);
		lines.push_back(range.y);
	}
};

} // namespace

PackedInt32Array TextServer::shaped_text_get_line_breaks_adv(const RID &p_shaped, const PackedFloat32Array &p_width, int64_t p_start, bool p_once, BitField<LineBreakFlag> p_break_flags) const {
	PackedInt32Array lines;
	ERR_FAIL_COND_V(p_width.is_empty(), lines);

	TextServer *self = const_cast<TextServer *>(this);
	LineBreaker lb;
	lb.server = this;
	lb.orientation = shaped_text_get_orientation(p_shaped);
	self->shaped_text_update_breaks(p_shaped);
	lb.range = shaped_text_get_range(p_shaped);
	lb.count = shaped_text_get_glyph_count(p_shaped);
	lb.glyphs = self->shaped_text_sort_logical(p_shaped);
	if (lb.count <= 0 || lb.glyphs == nullptr) {
		lines.push_back(0);
		lines.push_back(0);
		return lines;
	}
	lb.flags = p_break_flags;
	if (lb.flags.has_flag(BREAK_TRIM_EDGE_SPACES)) {
		lb.flags.set_flag(BREAK_TRIM_START_EDGE_SPACES);
		lb.flags.set_flag(BREAK_TRIM_END_EDGE_SPACES);
	}
	const bool trim_indent = lb.flags.has_flag(BREAK_TRIM_INDENT);
	lb.line_start = MAX<int64_t>(p_start, lb.range.x);
	lb.last_end = lb.line_start;

	const Glyph *glyphs = lb.glyphs;
	const int64_t count = lb.count;
	int64_t chunk = 0;
	int64_t indent_chunk = -1;
	int64_t word_count = 0;
	int64_t last_safe = -1;
	float width = 0.0f;

	for (int64_t i = 0; i < count; i++) {
		const double full_width = p_width[chunk];
		if (trim_indent && chunk != indent_chunk) {
			lb.measure_indent(full_width);
			indent_chunk = chunk;
		}
		double avail = full_width;
		if (i > lb.indent_end && lb.indent < full_width) {
			avail = full_width - lb.indent;
		}
		const Glyph &g = glyphs[i];
		if (g.start < p_start) {
			lb.start_glyph = i + 1;
			continue;
		}
		if (g.count == 0) {
			width += g.advance * g.repeat;
			continue;
		}
		const double adv = grapheme_advance(glyphs, count, i);
		if (avail > 0 && avail < width + adv && last_safe >= 0) {
			lb.break_at(last_safe, false);
			i = last_safe;
			width = 0.0f;
			word_count = 0;
			last_safe = -1;
			chunk++;
			if (chunk == p_width.size()) {
				if (p_once) {
					return lb.lines;
				}
				chunk = 0;
			}
			continue;
		}
		if (lb.flags.has_flag(BREAK_MANDATORY) && (g.flags & GRAPHEME_IS_BREAK_HARD)) {
			lb.break_at(i, true);
			width = 0.0f;
			last_safe = -1;
			chunk = 0;
			if (p_once) {
				return lb.lines;
			}
			continue;
		}
		if (lb.flags.has_flag(BREAK_WORD_BOUND) && (g.flags & GRAPHEME_IS_BREAK_SOFT)) {
			if (g.flags & GRAPHEME_IS_SOFT_HYPHEN) {
				if (lb.hyphen_fits(g, width, adv, full_width)) {
					last_safe = i;
					word_count++;
				}
			} else if (i >= lb.indent_end) {
				last_safe = i;
				word_count++;
			}
		}
		if (lb.flags.has_flag(BREAK_GRAPHEME_BOUND) && word_count == 0) {
			last_safe = i;
		}
		width += g.advance * g.repeat;
	}
	lb.finish();
	return lb.lines;
}

PackedInt32Array TextServer::shaped_text_get_line_breaks(const RID &p_shaped, double p_width, int64_t p_start, BitField<LineBreakFlag> p_break_flags) const {
	TextServer *self = const_cast<TextServer *>(this);
	LineBreaker lb;
	lb.server = this;
	self->shaped_text_update_breaks(p_shaped);
	lb.range = shaped_text_get_range(p_shaped);
	lb.orientation = shaped_text_get_orientation(p_shaped);
	lb.count = shaped_text_get_glyph_count(p_shaped);
	lb.glyphs = self->shaped_text_sort_logical(p_shaped);
	if (lb.count <= 0 || lb.glyphs == nullptr) {
		PackedInt32Array lines;
		lines.push_back(0);
		lines.push_back(0);
		return lines;
	}
	lb.flags = p_break_flags;
	if (lb.flags.has_flag(BREAK_TRIM_EDGE_SPACES)) {
		lb.flags.set_flag(BREAK_TRIM_START_EDGE_SPACES);
		lb.flags.set_flag(BREAK_TRIM_END_EDGE_SPACES);
	}
	lb.line_start = MAX<int64_t>(p_start, lb.range.x);
	lb.last_end = lb.line_start;
	if (lb.flags.has_flag(BREAK_TRIM_INDENT)) {
		lb.measure_indent(p_width);
	}

	const Glyph *glyphs = lb.glyphs;
	const int64_t count = lb.count;
	int64_t word_count = 0;
	int64_t last_safe = -1;
	double width = 0.0;
	double avail = p_width;

	// Later lines lose the indentation once a line was pushed past it.
	auto narrow = [&](int64_t p_index) {
		if (p_index > lb.indent_end && p_width > lb.indent) {
			avail = p_width - lb.indent;
		}
	};

	for (int64_t i = 0; i < count; i++) {
		const Glyph &g = glyphs[i];
		if (g.start < p_start) {
			lb.start_glyph = i + 1;
			continue;
		}
		if (g.count == 0) {
			width += glyph_advance(g);
			continue;
		}
		const double adv = grapheme_advance(glyphs, count, i);
		if (avail > 0 && avail < width + adv && last_safe >= 0) {
			if (lb.break_at(last_safe, false)) {
				narrow(i);
			}
			i = last_safe;
			width = 0.0;
			word_count = 0;
			last_safe = -1;
			continue;
		}
		if (lb.flags.has_flag(BREAK_MANDATORY) && (g.flags & GRAPHEME_IS_BREAK_HARD)) {
			if (lb.break_at(i, true)) {
				narrow(i);
			}
			width = 0.0;
			last_safe = -1;
			continue;
		}
		if (lb.flags.has_flag(BREAK_WORD_BOUND) && (g.flags & GRAPHEME_IS_BREAK_SOFT)) {
			if (g.flags & GRAPHEME_IS_SOFT_HYPHEN) {
				if (lb.hyphen_fits(g, width, adv, p_width)) {
					last_safe = i;
					word_count++;
				}
			} else if (i >= lb.indent_end) {
				last_safe = i;
				word_count++;
			}
		}
		if (lb.flags.has_flag(BREAK_WORD_BOUND) && lb.flags.has_flag(BREAK_ADAPTIVE) && word_count == 0) {
			last_safe = i;
		}
		if (lb.flags.has_flag(BREAK_GRAPHEME_BOUND)) {
			last_safe = i;
		}
		width += glyph_advance(g);
	}
	lb.finish();
	return lb.lines;
}

PackedInt32Array TextServer::shaped_text_get_word_breaks(const RID &p_shaped, BitField<GraphemeFlag> p_grapheme_flags, BitField<GraphemeFlag> p_skip_grapheme_flags) const {
	TextServer *self = const_cast<TextServer *>(this);
	PackedInt32Array words;
	self->shaped_text_update_justification_ops(p_shaped);
	const Vector2i range = shaped_text_get_range(p_shaped);
	const int64_t count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = self->shaped_text_sort_logical(p_shaped);
	if (count <= 0 || glyphs == nullptr) {
		return words;
	}
	const int64_t want = p_grapheme_flags;
	const int64_t skip = p_skip_grapheme_flags;
	int64_t word_start = range.x;
	for (int64_t k = 0; k < count; k++) {
		const Glyph &g = glyphs[k];
		if (g.count > 0 && (g.flags & want) && !(g.flags & skip)) {
			const int64_t word_end = k == 0 ? glyphs[0].start : glyphs[k - 1].end;
			if (word_end > word_start) {
				words.push_back(word_start);
				words.push_back(word_end);
			}
			word_start = g.end;
		}
	}
	if (word_start != range.y) {
		words.push_back(word_start);
		words.push_back(range.y);
	}
	return words;
}
