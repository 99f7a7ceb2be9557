// The canvas item's drawing commands: each checks that the item's draw pass
// runs (except the mesh commands), then records one command on the item's
// server canvas item, or hands the item to a texture, style box or font that
// records it.

#include "scene/main/canvas_item.h"

#include "core/math/math_funcs.h"
#include "core/string/ustring.h"
#include "scene/main/canvas_draw_geometry.h"
#include "scene/resources/atlas_texture.h"
#include "scene/resources/font.h"
#include "scene/resources/mesh.h"
#include "scene/resources/multimesh.h"
#include "scene/resources/style_box.h"

#define CANVAS_DRAW_PASS_ONLY_MESSAGE "Drawing is only allowed inside this node's `_draw()`, functions connected to its `draw` signal, or when it receives NOTIFICATION_DRAW."

// The draw-pass check.
#define ERR_DRAW_GUARD ERR_FAIL_COND_MSG(!drawing, CANVAS_DRAW_PASS_ONLY_MESSAGE)

// The draw-pass check reported under another function's name, for the older
// forms that report as the current one.
#define ERR_DRAW_GUARD_AS(m_function)                                                                                  \
	if (!drawing) [[unlikely]] {                                                                                       \
		_err_print_msg(m_function, __FILE__, __LINE__, "Condition \"!drawing\" is true.", CANVAS_DRAW_PASS_ONLY_MESSAGE); \
		return;                                                                                                        \
	} else                                                                                                             \
		((void)0)

// A required object argument, reported under the name scripts know it by.
#define ERR_FAIL_REQUIRED(m_ref, m_name)                                                                  \
	if ((m_ref).is_null()) [[unlikely]] {                                                                 \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"" m_name "\" is null."); \
		return;                                                                                           \
	} else                                                                                                \
		((void)0)

namespace {

// The server, reported when it is already gone.
#define CANVAS_DRAW_SERVER(m_var)                         \
	RenderingServer *m_var = RenderingServer::get_singleton(); \
	ERR_FAIL_NULL(m_var)

Vector<Color> canvas_draw_one_color(const Color &p_color) {
	Vector<Color> colors;
	colors.push_back(p_color);
	return colors;
}

RID canvas_draw_texture_rid(const Ref<Texture2D> &p_texture) {
	return p_texture.is_valid() ? p_texture->get_rid() : RID();
}

} // namespace

/* Lines. */

void CanvasItem::draw_line(const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, real_t p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	CANVAS_DRAW_SERVER(rs);
	rs->canvas_item_add_line(canvas_item_rid, p_from, p_to, p_color, p_width, p_antialiased);
}

void CanvasItem::draw_dashed_line(const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, real_t p_width, real_t p_dash, bool p_aligned, bool p_antialiased) {
	ERR_DRAW_GUARD;
	ERR_FAIL_COND(p_dash <= 0.0);
	// The dash count comes from these values: they must be real numbers.
	ERR_FAIL_COND_MSG(!p_from.is_finite() || !p_to.is_finite() || !Math::is_finite(p_dash), "The end points and the dash length of a dashed line must be finite.");
	CANVAS_DRAW_SERVER(rs);

	Vector<Vector2> points;
	const CanvasDrawGeometry::DashedLine pattern = CanvasDrawGeometry::dashed_line(p_from, p_to, p_dash, p_aligned, points);
	ERR_FAIL_COND_MSG(pattern == CanvasDrawGeometry::DASHED_LINE_TOO_MANY, vformat("A dashed line may have at most %d points; the dash is too short for the line's length.", CanvasDrawGeometry::MAX_POINTS));
	if (pattern == CanvasDrawGeometry::DASHED_LINE_SOLID) {
		rs->canvas_item_add_line(canvas_item_rid, p_from, p_to, p_color, p_width, p_antialiased);
		return;
	}
	rs->canvas_item_add_multiline(canvas_item_rid, points, canvas_draw_one_color(p_color), p_width, p_antialiased);
}

void CanvasItem::draw_polyline(const Vector<Vector2> &p_points, const Color &p_color, real_t p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	CANVAS_DRAW_SERVER(rs);
	rs->canvas_item_add_polyline(canvas_item_rid, p_points, canvas_draw_one_color(p_color), p_width, p_antialiased);
}

void CanvasItem::draw_polyline_colors(const Vector<Vector2> &p_points, const Vector<Color> &p_colors, real_t p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	CANVAS_DRAW_SERVER(rs);
	rs->canvas_item_add_polyline(canvas_item_rid, p_points, p_colors, p_width, p_antialiased);
}

void CanvasItem::draw_multiline(const Vector<Vector2> &p_points, const Color &p_color, real_t p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	CANVAS_DRAW_SERVER(rs);
	rs->canvas_item_add_multiline(canvas_item_rid, p_points, canvas_draw_one_color(p_color), p_width, p_antialiased);
}

void CanvasItem::draw_multiline_colors(const Vector<Vector2> &p_points, const Vector<Color> &p_colors, real_t p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	CANVAS_DRAW_SERVER(rs);
	rs->canvas_item_add_multiline(canvas_item_rid, p_points, p_colors, p_width, p_antialiased);
}

/* Shapes. */

void CanvasItem::draw_rect(const Rect2 &p_rect, const Color &p_color, bool p_filled, real_t p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	CANVAS_DRAW_SERVER(rs);
	const Rect2 rect = CanvasDrawGeometry::normalize_rect(p_rect);

	if (p_filled) {
		if (p_width != -1.0) {
			WARN_PRINT("The draw_rect() \"width\" argument has no effect when \"filled\" is \"true\".");
		}
		rs->canvas_item_add_rect(canvas_item_rid, rect, p_color, p_antialiased);
	} else if (p_width < rect.size.x && p_width < rect.size.y) {
		// A negative width always gives a thin outline.
		rs->canvas_item_add_polyline(canvas_item_rid, CanvasDrawGeometry::rect_outline(rect), canvas_draw_one_color(p_color), p_width, p_antialiased);
	} else {
		// An outline as wide as a side covers the whole rectangle.
		const Vector2 half(p_width / 2, p_width / 2);
		rs->canvas_item_add_rect(canvas_item_rid, Rect2(rect.position - half, rect.size + Vector2(p_width, p_width)), p_color, p_antialiased);
	}
}

void CanvasItem::draw_circle(const Vector2 &p_pos, real_t p_radius, const Color &p_color, bool p_filled, real_t p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	draw_ellipse(p_pos, p_radius, p_radius, p_color, p_filled, p_width, p_antialiased);
}

void CanvasItem::draw_ellipse(const Vector2 &p_pos, real_t p_major, real_t p_minor, const Color &p_color, bool p_filled, real_t p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	CANVAS_DRAW_SERVER(rs);

	if (p_filled) {
		if (p_width != -1.0) {
			WARN_PRINT("The \"width\" argument has no effect when \"filled\" is \"true\".");
		}
		rs->canvas_item_add_ellipse(canvas_item_rid, p_pos, p_major, p_minor, p_color, p_antialiased);
	} else if (2.0 * (double)MAX(p_major, p_minor) <= (double)p_width) {
		// The ring would close its hole: a filled ellipse out to the outer edge.
		const double half = (double)p_width / 2.0;
		rs->canvas_item_add_ellipse(canvas_item_rid, p_pos, (float)((double)p_major + half), (float)((double)p_minor + half), p_color, p_antialiased);
	} else {
		rs->canvas_item_add_polyline(canvas_item_rid, CanvasDrawGeometry::ellipse_outline(p_pos, p_major, p_minor), canvas_draw_one_color(p_color), p_width, p_antialiased);
	}
}

void CanvasItem::draw_arc(const Vector2 &p_center, real_t p_radius, real_t p_start_angle, real_t p_end_angle, int p_point_count, const Color &p_color, real_t p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	draw_ellipse_arc(p_center, p_radius, p_radius, p_start_angle, p_end_angle, p_point_count, p_color, p_width, p_antialiased);
}

void CanvasItem::draw_ellipse_arc(const Vector2 &p_center, real_t p_major, real_t p_minor, real_t p_start_angle, real_t p_end_angle, int p_point_count, const Color &p_color, real_t p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	// The point list is sized from the count, and a single point would divide by zero.
	ERR_FAIL_COND_MSG(p_point_count < 2 || p_point_count > CanvasDrawGeometry::MAX_POINTS, vformat("An arc needs from 2 to %d points.", CanvasDrawGeometry::MAX_POINTS));
	ERR_FAIL_COND_MSG(!p_center.is_finite() || !Math::is_finite(p_major) || !Math::is_finite(p_minor) || !Math::is_finite(p_start_angle) || !Math::is_finite(p_end_angle), "The centre, the radii and the angles of an arc must be finite.");
	draw_polyline(CanvasDrawGeometry::arc_points(p_center, p_major, p_minor, p_start_angle, p_end_angle, p_point_count), p_color, p_width, p_antialiased);
}

/* Polygons and primitives. */

void CanvasItem::draw_primitive(const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs, const Ref<Texture2D> &p_texture) {
	ERR_DRAW_GUARD;
	CANVAS_DRAW_SERVER(rs);
	rs->canvas_item_add_primitive(canvas_item_rid, p_points, p_colors, p_uvs, canvas_draw_texture_rid(p_texture));
}

void CanvasItem::draw_polygon(const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs, const Ref<Texture2D> &p_texture) {
	ERR_DRAW_GUARD;
	CANVAS_DRAW_SERVER(rs);

	// An atlas texture is drawn as its atlas, with the UVs moved onto its region.
	const Ref<AtlasTexture> atlas_texture = p_texture;
	if (atlas_texture.is_valid() && atlas_texture->get_atlas().is_valid()) {
		const Ref<Texture2D> atlas = atlas_texture->get_atlas();
		const Vector2 atlas_size = atlas->get_size();
		ERR_FAIL_COND_MSG(atlas_size.x == 0 || atlas_size.y == 0, "The atlas of an AtlasTexture has no size, so the polygon's UVs cannot be mapped onto its region.");
		rs->canvas_item_add_polygon(canvas_item_rid, p_points, p_colors, CanvasDrawGeometry::remap_atlas_uvs(p_uvs, atlas_texture->get_region(), atlas_size), atlas->get_rid());
		return;
	}
	rs->canvas_item_add_polygon(canvas_item_rid, p_points, p_colors, p_uvs, canvas_draw_texture_rid(p_texture));
}

void CanvasItem::draw_colored_polygon(const Vector<Vector2> &p_points, const Color &p_color, const Vector<Vector2> &p_uvs, const Ref<Texture2D> &p_texture) {
	draw_polygon(p_points, canvas_draw_one_color(p_color), p_uvs, p_texture);
}

/* Textures and style boxes. */

void CanvasItem::draw_texture(const Ref<Texture2D> &p_texture, const Vector2 &p_pos, const Color &p_modulate) {
	ERR_DRAW_GUARD;
	ERR_FAIL_REQUIRED(p_texture, "rp_texture");
	p_texture->draw(canvas_item_rid, p_pos, p_modulate, false);
}

void CanvasItem::draw_texture_rect(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, bool p_tile, const Color &p_modulate, bool p_transpose) {
	ERR_DRAW_GUARD;
	ERR_FAIL_REQUIRED(p_texture, "rp_texture");
	p_texture->draw_rect(canvas_item_rid, p_rect, p_tile, p_modulate, p_transpose);
}

void CanvasItem::draw_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) {
	ERR_DRAW_GUARD;
	ERR_FAIL_REQUIRED(p_texture, "rp_texture");
	p_texture->draw_rect_region(canvas_item_rid, p_rect, p_src_rect, p_modulate, p_transpose, p_clip_uv);
}

void CanvasItem::draw_msdf_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, double p_outline, double p_pixel_range, double p_scale) {
	ERR_DRAW_GUARD;
	ERR_FAIL_REQUIRED(p_texture, "rp_texture");
	CANVAS_DRAW_SERVER(rs);
	// Truncated toward zero; values past the int range saturate and NaN gives 0.
	rs->canvas_item_add_msdf_texture_rect_region(canvas_item_rid, p_rect, p_texture->get_rid(), p_src_rect, p_modulate, Math::to_int32_saturated(p_outline), (float)p_pixel_range, (float)p_scale);
}

void CanvasItem::draw_lcd_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate) {
	ERR_DRAW_GUARD;
	ERR_FAIL_REQUIRED(p_texture, "rp_texture");
	CANVAS_DRAW_SERVER(rs);
	rs->canvas_item_add_lcd_texture_rect_region(canvas_item_rid, p_rect, p_texture->get_rid(), p_src_rect, p_modulate);
}

void CanvasItem::draw_style_box(const Ref<StyleBox> &p_style_box, const Rect2 &p_rect) {
	ERR_DRAW_GUARD;
	ERR_FAIL_REQUIRED(p_style_box, "rp_style_box");
	p_style_box->draw(canvas_item_rid, p_rect);
}

/* Meshes: accepted outside the draw pass too. */

void CanvasItem::draw_mesh(const Ref<Mesh> &p_mesh, const Ref<Texture2D> &p_texture, const Transform2D &p_transform, const Color &p_modulate) {
	ERR_FAIL_REQUIRED(p_mesh, "rp_mesh");
	CANVAS_DRAW_SERVER(rs);
	rs->canvas_item_add_mesh(canvas_item_rid, p_mesh->get_rid(), p_transform, p_modulate, canvas_draw_texture_rid(p_texture));
}

void CanvasItem::draw_multimesh(const Ref<MultiMesh> &p_multimesh, const Ref<Texture2D> &p_texture) {
	ERR_FAIL_REQUIRED(p_multimesh, "rp_multimesh");
	CANVAS_DRAW_SERVER(rs);
	rs->canvas_item_add_multimesh(canvas_item_rid, p_multimesh->get_rid(), canvas_draw_texture_rid(p_texture));
}

/* Text. */

void CanvasItem::draw_string(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, const Color &p_modulate, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation, float p_oversampling) const {
	ERR_DRAW_GUARD;
	ERR_FAIL_REQUIRED(p_font, "rp_font");
	p_font->draw_string(canvas_item_rid, p_pos, p_text, p_alignment, p_width, p_font_size, p_modulate, p_jst_flags, p_direction, p_orientation, p_oversampling);
}

void CanvasItem::draw_multiline_string(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_max_lines, const Color &p_modulate, BitField<TextServer::LineBreakFlag> p_brk_flags, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation, float p_oversampling) const {
	ERR_DRAW_GUARD;
	ERR_FAIL_REQUIRED(p_font, "rp_font");
	p_font->draw_multiline_string(canvas_item_rid, p_pos, p_text, p_alignment, p_width, p_font_size, p_max_lines, p_modulate, p_brk_flags, p_jst_flags, p_direction, p_orientation, p_oversampling);
}

void CanvasItem::draw_string_outline(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_size, const Color &p_modulate, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation, float p_oversampling) const {
	ERR_DRAW_GUARD;
	ERR_FAIL_REQUIRED(p_font, "rp_font");
	p_font->draw_string_outline(canvas_item_rid, p_pos, p_text, p_alignment, p_width, p_font_size, p_size, p_modulate, p_jst_flags, p_direction, p_orientation, p_oversampling);
}

void CanvasItem::draw_multiline_string_outline(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_max_lines, int p_size, const Color &p_modulate, BitField<TextServer::LineBreakFlag> p_brk_flags, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation, float p_oversampling) const {
	ERR_DRAW_GUARD;
	ERR_FAIL_REQUIRED(p_font, "rp_font");
	p_font->draw_multiline_string_outline(canvas_item_rid, p_pos, p_text, p_alignment, p_width, p_font_size, p_max_lines, p_size, p_modulate, p_brk_flags, p_jst_flags, p_direction, p_orientation, p_oversampling);
}

void CanvasItem::draw_char(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_char, int p_font_size, const Color &p_modulate, float p_oversampling) const {
	ERR_DRAW_GUARD;
	ERR_FAIL_COND(p_char.length() != 1);
	ERR_FAIL_REQUIRED(p_font, "rp_font");
	p_font->draw_char(canvas_item_rid, p_pos, p_char[0], p_font_size, p_modulate, p_oversampling);
}

void CanvasItem::draw_char_outline(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_char, int p_font_size, int p_size, const Color &p_modulate, float p_oversampling) const {
	ERR_DRAW_GUARD;
	ERR_FAIL_COND(p_char.length() != 1);
	ERR_FAIL_REQUIRED(p_font, "rp_font");
	p_font->draw_char_outline(canvas_item_rid, p_pos, p_char[0], p_font_size, p_size, p_modulate, p_oversampling);
}

/* Draw state. */

void CanvasItem::draw_set_transform(const Vector2 &p_offset, real_t p_rot, const Vector2 &p_scale) {
	ERR_DRAW_GUARD;
	CANVAS_DRAW_SERVER(rs);
	const real_t c = Math::cos(p_rot);
	const real_t s = Math::sin(p_rot);
	const Transform2D xform(c * p_scale.x, s * p_scale.x, -s * p_scale.y, c * p_scale.y, p_offset.x, p_offset.y);
	rs->canvas_item_add_set_transform(canvas_item_rid, xform);
}

void CanvasItem::draw_set_transform_matrix(const Transform2D &p_matrix) {
	ERR_DRAW_GUARD;
	CANVAS_DRAW_SERVER(rs);
	rs->canvas_item_add_set_transform(canvas_item_rid, p_matrix);
}

void CanvasItem::draw_animation_slice(double p_animation_length, double p_slice_begin, double p_slice_end, double p_offset) {
	ERR_DRAW_GUARD;
	CANVAS_DRAW_SERVER(rs);
	rs->canvas_item_add_animation_slice(canvas_item_rid, p_animation_length, p_slice_begin, p_slice_end, p_offset);
}

void CanvasItem::draw_end_animation() {
	ERR_DRAW_GUARD;
	CANVAS_DRAW_SERVER(rs);
	// The slice from 0 to 2 of an animation of length 1 ends sliced drawing.
	rs->canvas_item_add_animation_slice(canvas_item_rid, 1, 0, 2, 0);
}

/* Older signatures. */

#ifndef DISABLE_DEPRECATED
void CanvasItem::_draw_string_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, const Color &p_modulate, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation) const {
	draw_string(p_font, p_pos, p_text, p_alignment, p_width, p_font_size, p_modulate, p_jst_flags, p_direction, p_orientation, 0.0);
}

void CanvasItem::_draw_multiline_string_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_max_lines, const Color &p_modulate, BitField<TextServer::LineBreakFlag> p_brk_flags, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation) const {
	draw_multiline_string(p_font, p_pos, p_text, p_alignment, p_width, p_font_size, p_max_lines, p_modulate, p_brk_flags, p_jst_flags, p_direction, p_orientation, 0.0);
}

void CanvasItem::_draw_string_outline_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_size, const Color &p_modulate, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation) const {
	draw_string_outline(p_font, p_pos, p_text, p_alignment, p_width, p_font_size, p_size, p_modulate, p_jst_flags, p_direction, p_orientation, 0.0);
}

void CanvasItem::_draw_multiline_string_outline_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_max_lines, int p_size, const Color &p_modulate, BitField<TextServer::LineBreakFlag> p_brk_flags, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation) const {
	draw_multiline_string_outline(p_font, p_pos, p_text, p_alignment, p_width, p_font_size, p_max_lines, p_size, p_modulate, p_brk_flags, p_jst_flags, p_direction, p_orientation, 0.0);
}

void CanvasItem::_draw_char_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_char, int p_font_size, const Color &p_modulate) const {
	draw_char(p_font, p_pos, p_char, p_font_size, p_modulate, 0.0);
}

void CanvasItem::_draw_char_outline_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_char, int p_font_size, int p_size, const Color &p_modulate) const {
	draw_char_outline(p_font, p_pos, p_char, p_font_size, p_size, p_modulate, 0.0);
}

void CanvasItem::_draw_circle_compat(const Vector2 &p_pos, real_t p_radius, const Color &p_color) {
	ERR_DRAW_GUARD_AS("draw_circle");
	CANVAS_DRAW_SERVER(rs);
	// Always a filled circle.
	rs->canvas_item_add_ellipse(canvas_item_rid, p_pos, p_radius, p_radius, p_color, false);
}

void CanvasItem::_draw_rect_compat(const Rect2 &p_rect, const Color &p_color, bool p_filled, real_t p_width) {
	draw_rect(p_rect, p_color, p_filled, p_width, false);
}

void CanvasItem::_draw_dashed_line_compat(const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, real_t p_width, real_t p_dash, bool p_aligned) {
	draw_dashed_line(p_from, p_to, p_color, p_width, p_dash, p_aligned, false);
}

void CanvasItem::_draw_multiline_compat(const Vector<Vector2> &p_points, const Color &p_color, real_t p_width) {
	draw_multiline(p_points, p_color, p_width, false);
}

void CanvasItem::_draw_multiline_colors_compat(const Vector<Vector2> &p_points, const Vector<Color> &p_colors, real_t p_width) {
	ERR_DRAW_GUARD_AS("draw_multiline_colors");
	CANVAS_DRAW_SERVER(rs);
	rs->canvas_item_add_multiline(canvas_item_rid, p_points, p_colors, p_width, false);
}
#endif
