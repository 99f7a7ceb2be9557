// The drawing calls of canvas items: each appends command records, with
// their geometry and antialiasing feathers computed once here.

#include "servers/rendering/renderer_canvas_cull.h"

#include "core/error/error_macros.h"
#include "core/math/geometry_2d.h"
#include "core/math/math_funcs.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/particles_storage.h"

typedef RendererCanvasRender::Item::CommandRect CommandRect;
typedef RendererCanvasRender::Item::CommandPrimitive CommandPrimitive;
typedef RendererCanvasRender::Item::CommandPolygon CommandPolygon;

static constexpr float CANVAS_FEATHER_SIZE = 1.25f;

static inline Color _canvas_transparent(const Color &p_color) {
	return Color(p_color.r, p_color.g, p_color.b, 0.0f);
}

// Fills one four-point feather record.
static inline void _canvas_set_quad(CommandPrimitive *p_prim, const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c, const Vector2 &p_d, const Color &p_ca, const Color &p_cb, const Color &p_cc, const Color &p_cd) {
	p_prim->point_count = 4;
	p_prim->points[0] = p_a;
	p_prim->points[1] = p_b;
	p_prim->points[2] = p_c;
	p_prim->points[3] = p_d;
	p_prim->colors[0] = p_ca;
	p_prim->colors[1] = p_cb;
	p_prim->colors[2] = p_cc;
	p_prim->colors[3] = p_cd;
}

void RendererCanvasCull::canvas_item_add_line(RID p_item, const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, float p_width, bool p_antialiased) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	CommandPrimitive *line = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(line);

	const Vector2 diff = (p_from - p_to);
	const Vector2 dir = diff.orthogonal().normalized();
	const Vector2 t = dir * p_width * 0.5;

	Vector2 begin_left;
	Vector2 begin_right;
	Vector2 end_left;
	Vector2 end_right;

	if (p_width >= 0.0) {
		begin_left = p_from + t;
		begin_right = p_from - t;
		end_left = p_to + t;
		end_right = p_to - t;
		line->points[0] = begin_left;
		line->points[1] = begin_right;
		line->points[2] = end_right;
		line->points[3] = end_left;
		line->point_count = 4;
	} else {
		begin_left = p_from;
		begin_right = p_from;
		end_left = p_to;
		end_right = p_to;
		line->points[0] = p_from;
		line->points[1] = p_to;
		line->point_count = 2;
	}
	for (uint32_t i = 0; i < line->point_count; i++) {
		line->colors[i] = p_color;
	}

	if (!p_antialiased) {
		return;
	}

	// A = begin_left, B = begin_right, C = end_right, D = end_left.
	const float border_size = (p_width >= 0.0 && p_width < 1.0) ? CANVAS_FEATHER_SIZE * p_width : CANVAS_FEATHER_SIZE;
	const Vector2 dir2 = diff.normalized();
	const Vector2 border = dir * border_size;
	const Vector2 border2 = dir2 * border_size;
	const Color transparent = _canvas_transparent(p_color);

	CommandPrimitive *left_border = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(left_border);
	_canvas_set_quad(left_border, begin_left, begin_left + border, end_left + border, end_left, p_color, transparent, transparent, p_color);

	CommandPrimitive *right_border = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(right_border);
	_canvas_set_quad(right_border, begin_right, begin_right - border, end_right - border, end_right, p_color, transparent, transparent, p_color);

	CommandPrimitive *top_border = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(top_border);
	_canvas_set_quad(top_border, begin_left, begin_left + border2, begin_right + border2, begin_right, p_color, transparent, transparent, p_color);

	CommandPrimitive *bottom_border = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(bottom_border);
	_canvas_set_quad(bottom_border, end_left, end_left - border2, end_right - border2, end_right, p_color, transparent, transparent, p_color);

	CommandPrimitive *top_left_corner = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(top_left_corner);
	_canvas_set_quad(top_left_corner, begin_left, begin_left + border2, begin_left + border + border2, begin_left + border, p_color, transparent, transparent, transparent);

	CommandPrimitive *top_right_corner = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(top_right_corner);
	_canvas_set_quad(top_right_corner, begin_right, begin_right + border2, begin_right - border + border2, begin_right - border, p_color, transparent, transparent, transparent);

	CommandPrimitive *bottom_left_corner = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(bottom_left_corner);
	_canvas_set_quad(bottom_left_corner, end_left, end_left - border2, end_left + border - border2, end_left + border, p_color, transparent, transparent, transparent);

	CommandPrimitive *bottom_right_corner = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(bottom_right_corner);
	_canvas_set_quad(bottom_right_corner, end_right, end_right - border2, end_right - border - border2, end_right - border, p_color, transparent, transparent, transparent);
}

static Vector2 _canvas_miter_offset(const Vector2 &p_leaving, const Vector2 &p_arriving) {
	const Vector2 t = (p_arriving * p_leaving.length() - p_leaving * p_arriving.length()).normalized();
	const float s = Math::sin(Math::atan2(t.cross(p_arriving), t.dot(p_arriving)));
	if (Math::abs(s) < 0.00001f || p_leaving.is_equal_approx(p_arriving)) {
		return p_leaving.orthogonal();
	}
	return t * CLAMP(1.0f / s, -3.0f, 3.0f);
}

void RendererCanvasCull::canvas_item_add_polyline(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, float p_width, bool p_antialiased) {
	ERR_FAIL_COND(p_points.size() < 2);
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	const Color color = Color(1, 1, 1, 1);
	const int point_count = p_points.size();
	const Vector2 *points_ptr = p_points.ptr();

	CommandPolygon *pline = canvas_item->alloc_command<CommandPolygon>();
	ERR_FAIL_NULL(pline);

	if (p_width < 0) {
		if (p_antialiased) {
			WARN_PRINT("Antialiasing is not supported for thin polylines drawn using line strips (`p_width < 0`).");
		}
		pline->primitive = RenderingServer::PRIMITIVE_LINE_STRIP;

		if (p_colors.size() == 1 || p_colors.size() == point_count) {
			pline->polygon.create(Vector<int>(), p_points, p_colors);
		} else {
			Vector<Color> colors;
			if (p_colors.is_empty()) {
				colors.push_back(color);
			} else {
				colors.resize(point_count);
				Color *colors_ptr = colors.ptrw();
				Color c = color;
				for (int i = 0; i < point_count; i++) {
					if (i < p_colors.size()) {
						c = p_colors[i];
					}
					colors_ptr[i] = c;
				}
			}
			pline->polygon.create(Vector<int>(), p_points, colors);
		}
		return;
	}

	const bool loop = points_ptr[0].is_equal_approx(points_ptr[point_count - 1]);

	Vector2 first_segment_dir;
	Vector2 last_segment_dir;
	for (int i = 0; i < point_count - 1; i++) {
		if (!(points_ptr[i + 1] - points_ptr[i]).is_zero_approx()) {
			first_segment_dir = (points_ptr[i + 1] - points_ptr[i]).normalized();
			break;
		}
	}
	for (int i = point_count - 1; i >= 1; i--) {
		if (!(points_ptr[i] - points_ptr[i - 1]).is_zero_approx()) {
			last_segment_dir = (points_ptr[i] - points_ptr[i - 1]).normalized();
			break;
		}
	}

	auto segment_direction = [&](int i, const Vector2 &p_fallback) -> Vector2 {
		if (i == point_count - 1) {
			return p_fallback;
		}
		const Vector2 d = (points_ptr[i + 1] - points_ptr[i]).normalized();
		return d.is_zero_approx() ? p_fallback : d;
	};

	// Per-point offsets and colours, heap arrays sized by the input.
	LocalVector<Vector2> a_pts;
	LocalVector<Vector2> b_pts;
	LocalVector<Vector2> offsets;
	LocalVector<Color> cols;
	a_pts.resize(point_count);
	b_pts.resize(point_count);
	offsets.resize(point_count);
	cols.resize(point_count);

	Vector2 prev;
	Color c = color;
	for (int i = 0; i < point_count; i++) {
		const Vector2 cur = segment_direction(i, prev);
		if (loop && i == 0) {
			prev = last_segment_dir;
		} else if (loop && i == point_count - 1) {
			prev = first_segment_dir;
		}
		Vector2 m;
		if (i == 0 && !loop) {
			m = first_segment_dir.orthogonal();
		} else if (i == point_count - 1 && !loop) {
			m = last_segment_dir.orthogonal();
		} else {
			m = _canvas_miter_offset(cur, prev);
		}
		offsets[i] = m;
		a_pts[i] = points_ptr[i] + m * p_width * 0.5;
		b_pts[i] = points_ptr[i] - m * p_width * 0.5;
		if (p_colors.size() > i) {
			c = p_colors[i];
		}
		cols[i] = c;
		prev = cur;
	}

	pline->primitive = RenderingServer::PRIMITIVE_TRIANGLE_STRIP;

	if (!p_antialiased) {
		Vector<Vector2> points;
		Vector<Color> colors;
		points.resize(point_count * 2);
		colors.resize(point_count * 2);
		Vector2 *pw = points.ptrw();
		Color *cw = colors.ptrw();
		for (int i = 0; i < point_count; i++) {
			pw[i * 2 + 0] = a_pts[i];
			pw[i * 2 + 1] = b_pts[i];
			cw[i * 2 + 0] = cols[i];
			cw[i * 2 + 1] = cols[i];
		}
		pline->polygon.create(Vector<int>(), points, colors);
		return;
	}

	CommandPolygon *pline_left = canvas_item->alloc_command<CommandPolygon>();
	ERR_FAIL_NULL(pline_left);
	CommandPolygon *pline_right = canvas_item->alloc_command<CommandPolygon>();
	ERR_FAIL_NULL(pline_right);
	pline_left->primitive = RenderingServer::PRIMITIVE_TRIANGLE_STRIP;
	pline_right->primitive = RenderingServer::PRIMITIVE_TRIANGLE_STRIP;

	const float border_size = p_width < 1.0 ? CANVAS_FEATHER_SIZE * p_width : CANVAS_FEATHER_SIZE;

	Vector<Vector2> points;
	Vector<Color> colors;
	Vector<Vector2> points_left;
	Vector<Color> colors_left;
	Vector<Vector2> points_right;
	Vector<Color> colors_right;

	if (loop) {
		for (int i = 0; i < point_count; i++) {
			const Color c0 = _canvas_transparent(cols[i]);
			points.push_back(a_pts[i]);
			points.push_back(b_pts[i]);
			colors.push_back(cols[i]);
			colors.push_back(cols[i]);
			points_left.push_back(a_pts[i]);
			points_left.push_back(a_pts[i] + offsets[i] * border_size);
			colors_left.push_back(cols[i]);
			colors_left.push_back(c0);
			points_right.push_back(b_pts[i]);
			points_right.push_back(b_pts[i] - offsets[i] * border_size);
			colors_right.push_back(cols[i]);
			colors_right.push_back(c0);
		}
	} else {
		const Vector2 cs = -segment_direction(0, Vector2()) * border_size;
		const Vector2 ce = prev * border_size;
		const int last = point_count - 1;
		const Color c0_first = _canvas_transparent(cols[0]);
		const Color c0_last = _canvas_transparent(cols[last]);

		points.push_back(a_pts[0] + cs);
		points.push_back(b_pts[0] + cs);
		colors.push_back(c0_first);
		colors.push_back(c0_first);
		points_left.push_back(a_pts[0] + cs);
		points_left.push_back(a_pts[0] + cs + offsets[0] * border_size);
		colors_left.push_back(c0_first);
		colors_left.push_back(c0_first);
		points_right.push_back(b_pts[0] + cs);
		points_right.push_back(b_pts[0] - offsets[0] * border_size + cs);
		colors_right.push_back(c0_first);
		colors_right.push_back(c0_first);

		for (int i = 0; i < point_count; i++) {
			const Color c0 = _canvas_transparent(cols[i]);
			points.push_back(a_pts[i]);
			points.push_back(b_pts[i]);
			colors.push_back(cols[i]);
			colors.push_back(cols[i]);
			points_left.push_back(a_pts[i]);
			points_left.push_back(a_pts[i] + offsets[i] * border_size);
			colors_left.push_back(cols[i]);
			colors_left.push_back(c0);
			points_right.push_back(b_pts[i]);
			points_right.push_back(b_pts[i] - offsets[i] * border_size);
			colors_right.push_back(cols[i]);
			colors_right.push_back(c0);
		}

		points.push_back(a_pts[last] + ce);
		points.push_back(b_pts[last] + ce);
		colors.push_back(c0_last);
		colors.push_back(c0_last);

		points_left.push_back(a_pts[last]);
		points_left.push_back(a_pts[last] + ce + offsets[last] * border_size);
		points_left.push_back(a_pts[last] + ce);
		colors_left.push_back(cols[last]);
		colors_left.push_back(c0_last);
		colors_left.push_back(c0_last);

		points_right.push_back(b_pts[last]);
		points_right.push_back(b_pts[last] + ce - offsets[last] * border_size);
		points_right.push_back(b_pts[last] + ce);
		colors_right.push_back(cols[last]);
		colors_right.push_back(c0_last);
		colors_right.push_back(c0_last);
	}

	pline_left->polygon.create(Vector<int>(), points_left, colors_left);
	pline_right->polygon.create(Vector<int>(), points_right, colors_right);
	pline->polygon.create(Vector<int>(), points, colors);
}

void RendererCanvasCull::canvas_item_add_multiline(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, float p_width, bool p_antialiased) {
	ERR_FAIL_COND(p_points.is_empty() || p_points.size() % 2 != 0);
	ERR_FAIL_COND(p_colors.size() != 1 && p_colors.size() * 2 != p_points.size());

	if (p_width < 0) {
		if (p_antialiased) {
			WARN_PRINT("Antialiasing is not supported for thin multilines drawn using line strips (`p_width < 0`).");
		}
		Item *canvas_item = canvas_item_owner.get_or_null(p_item);
		ERR_FAIL_NULL(canvas_item);

		Vector<Color> colors;
		if (p_colors.size() == 1) {
			colors = p_colors;
		} else {
			colors.resize(p_points.size());
			Color *colors_ptr = colors.ptrw();
			for (int i = 0; i < p_colors.size(); i++) {
				colors_ptr[i * 2 + 0] = p_colors[i];
				colors_ptr[i * 2 + 1] = p_colors[i];
			}
		}

		CommandPolygon *pline = canvas_item->alloc_command<CommandPolygon>();
		ERR_FAIL_NULL(pline);
		pline->primitive = RenderingServer::PRIMITIVE_LINES;
		pline->polygon.create(Vector<int>(), p_points, colors);
	} else {
		const int segments = p_points.size() / 2;
		for (int i = 0; i < segments; i++) {
			const Color &color = p_colors.size() == 1 ? p_colors[0] : p_colors[i];
			canvas_item_add_line(p_item, p_points[i * 2 + 0], p_points[i * 2 + 1], color, p_width, p_antialiased);
		}
	}
}

void RendererCanvasCull::canvas_item_add_rect(RID p_item, const Rect2 &p_rect, const Color &p_color, bool p_antialiased) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	CommandRect *rect = canvas_item->alloc_command<CommandRect>();
	ERR_FAIL_NULL(rect);
	rect->modulate = p_color;
	rect->rect = p_rect;

	if (!p_antialiased) {
		return;
	}

	const float min_size = MIN(p_rect.size.x, p_rect.size.y);
	const float border_size = (min_size >= 0.0 && min_size < 1.0) ? CANVAS_FEATHER_SIZE * min_size : CANVAS_FEATHER_SIZE;

	const Vector2 tl = p_rect.position;
	const Vector2 tr = p_rect.position + Vector2(p_rect.size.x, 0);
	const Vector2 bl = p_rect.position + Vector2(0, p_rect.size.y);
	const Vector2 br = p_rect.position + p_rect.size;
	const Vector2 hx(border_size, 0);
	const Vector2 hy(0, border_size);
	const Color c = p_color;
	const Color c0 = _canvas_transparent(p_color);

	CommandPrimitive *left_border = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(left_border);
	_canvas_set_quad(left_border, tl, tl - hy, tr - hy, tr, c, c0, c0, c);

	CommandPrimitive *right_border = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(right_border);
	_canvas_set_quad(right_border, bl, bl + hy, br + hy, br, c, c0, c0, c);

	CommandPrimitive *top_border = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(top_border);
	_canvas_set_quad(top_border, tl, tl - hx, bl - hx, bl, c, c0, c0, c);

	CommandPrimitive *bottom_border = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(bottom_border);
	_canvas_set_quad(bottom_border, tr, tr + hx, br + hx, br, c, c0, c0, c);

	CommandPrimitive *top_left_corner = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(top_left_corner);
	_canvas_set_quad(top_left_corner, tl, tl - hx, tl - hx - hy, tl - hy, c, c0, c0, c0);

	CommandPrimitive *top_right_corner = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(top_right_corner);
	_canvas_set_quad(top_right_corner, bl, bl - hx, bl - hx + hy, bl + hy, c, c0, c0, c0);

	CommandPrimitive *bottom_left_corner = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(bottom_left_corner);
	_canvas_set_quad(bottom_left_corner, tr, tr + hx, tr + hx - hy, tr - hy, c, c0, c0, c0);

	CommandPrimitive *bottom_right_corner = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(bottom_right_corner);
	_canvas_set_quad(bottom_right_corner, br, br + hx, br + hx + hy, br + hy, c, c0, c0, c0);
}

void RendererCanvasCull::canvas_item_add_circle(RID p_item, const Vector2 &p_pos, float p_radius, const Color &p_color, bool p_antialiased) {
	canvas_item_add_ellipse(p_item, p_pos, p_radius, p_radius, p_color, p_antialiased);
}

void RendererCanvasCull::canvas_item_add_ellipse(RID p_item, const Vector2 &p_pos, float p_major, float p_minor, const Color &p_color, bool p_antialiased) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	static constexpr int ellipse_segments = 64;

	CommandPolygon *ellipse = canvas_item->alloc_command<CommandPolygon>();
	ERR_FAIL_NULL(ellipse);
	ellipse->primitive = RenderingServer::PRIMITIVE_TRIANGLES;

	Vector<int> indices;
	Vector<Vector2> points;
	points.resize(ellipse_segments + 2);
	Vector2 *points_ptr = points.ptrw();

	// Point 65 is the centre.
	points_ptr[ellipse_segments + 1] = p_pos;
	const float ellipse_point_step = (float)Math::TAU / ellipse_segments;
	for (int i = 0; i < ellipse_segments + 1; i++) {
		const float angle = i * ellipse_point_step;
		points_ptr[i].x = Math::cos(angle) * p_major;
		points_ptr[i].y = Math::sin(angle) * p_minor;
		points_ptr[i] += p_pos;
	}

	indices.resize(ellipse_segments * 3);
	int *indices_ptr = indices.ptrw();
	for (int i = 0; i < ellipse_segments; i++) {
		indices_ptr[i * 3 + 0] = ellipse_segments + 1;
		indices_ptr[i * 3 + 1] = i;
		indices_ptr[i * 3 + 2] = i + 1;
	}

	Vector<Color> color;
	color.push_back(p_color);
	ellipse->polygon.create(indices, points, color);

	if (!p_antialiased) {
		return;
	}

	const float d = 2.0f * MAX(p_major, p_minor);
	const float border_size = (d >= 0.0f && d < 1.0f) ? CANVAS_FEATHER_SIZE * d * 0.5f : CANVAS_FEATHER_SIZE;

	CommandPolygon *feather = canvas_item->alloc_command<CommandPolygon>();
	ERR_FAIL_NULL(feather);
	feather->primitive = RenderingServer::PRIMITIVE_TRIANGLE_STRIP;

	const Color transparent = _canvas_transparent(p_color);
	Vector<Vector2> feather_points;
	Vector<Color> feather_colors;
	feather_points.resize((ellipse_segments + 1) * 2);
	feather_colors.resize((ellipse_segments + 1) * 2);
	Vector2 *fp = feather_points.ptrw();
	Color *fc = feather_colors.ptrw();
	for (int i = 0; i < ellipse_segments + 1; i++) {
		const float angle = i * ellipse_point_step;
		const float cos_a = Math::cos(angle);
		const float sin_a = Math::sin(angle);
		fp[i * 2 + 0] = p_pos + Vector2(cos_a * p_major, sin_a * p_minor);
		fp[i * 2 + 1] = p_pos + Vector2(cos_a * (p_major + border_size), sin_a * (p_minor + border_size));
		fc[i * 2 + 0] = p_color;
		fc[i * 2 + 1] = transparent;
	}
	feather->polygon.create(Vector<int>(), feather_points, feather_colors);
}

// Applies the four flip steps of the region calls.
static void _canvas_region_flips(CommandRect *p_rect) {
	if (p_rect->rect.size.x < 0) {
		p_rect->flags ^= RendererCanvasRender::RECT_FLAG_FLIP_H;
		p_rect->rect.size.x = -p_rect->rect.size.x;
	}
	if (p_rect->source.size.x < 0) {
		p_rect->flags ^= RendererCanvasRender::RECT_FLAG_FLIP_H;
		p_rect->source.size.x = -p_rect->source.size.x;
	}
	if (p_rect->rect.size.y < 0) {
		p_rect->flags ^= RendererCanvasRender::RECT_FLAG_FLIP_V;
		p_rect->rect.size.y = -p_rect->rect.size.y;
	}
	if (p_rect->source.size.y < 0) {
		p_rect->flags ^= RendererCanvasRender::RECT_FLAG_FLIP_V;
		p_rect->source.size.y = -p_rect->source.size.y;
	}
}

void RendererCanvasCull::canvas_item_add_texture_rect(RID p_item, const Rect2 &p_rect, RID p_texture, bool p_tile, const Color &p_modulate, bool p_transpose) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	CommandRect *rect = canvas_item->alloc_command<CommandRect>();
	ERR_FAIL_NULL(rect);
	rect->modulate = p_modulate;
	rect->rect = p_rect;
	rect->flags = 0;
	if (p_tile) {
		rect->flags |= RendererCanvasRender::RECT_FLAG_TILE;
		rect->flags |= RendererCanvasRender::RECT_FLAG_REGION;
		rect->source = Rect2(0, 0, Math::abs(p_rect.size.x), Math::abs(p_rect.size.y));
	}
	if (p_rect.size.x < 0) {
		rect->flags |= RendererCanvasRender::RECT_FLAG_FLIP_H;
		rect->rect.size.x = -rect->rect.size.x;
	}
	if (p_rect.size.y < 0) {
		rect->flags |= RendererCanvasRender::RECT_FLAG_FLIP_V;
		rect->rect.size.y = -rect->rect.size.y;
	}
	if (p_transpose) {
		rect->flags |= RendererCanvasRender::RECT_FLAG_TRANSPOSE;
		SWAP(rect->rect.size.x, rect->rect.size.y);
	}
	rect->texture = p_texture;
}

void RendererCanvasCull::canvas_item_add_texture_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	CommandRect *rect = canvas_item->alloc_command<CommandRect>();
	ERR_FAIL_NULL(rect);
	rect->modulate = p_modulate;
	rect->rect = p_rect;
	rect->texture = p_texture;
	rect->source = p_src_rect;
	rect->flags = RendererCanvasRender::RECT_FLAG_REGION;
	_canvas_region_flips(rect);
	if (p_transpose) {
		rect->flags |= RendererCanvasRender::RECT_FLAG_TRANSPOSE;
		SWAP(rect->rect.size.x, rect->rect.size.y);
	}
	if (p_clip_uv) {
		rect->flags |= RendererCanvasRender::RECT_FLAG_CLIP_UV;
	}
}

void RendererCanvasCull::canvas_item_add_msdf_texture_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate, int p_outline_size, float p_px_range, float p_scale) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	CommandRect *rect = canvas_item->alloc_command<CommandRect>();
	ERR_FAIL_NULL(rect);
	rect->modulate = p_modulate;
	rect->rect = p_rect;
	rect->texture = p_texture;
	rect->source = p_src_rect;
	rect->flags = RendererCanvasRender::RECT_FLAG_REGION | RendererCanvasRender::RECT_FLAG_MSDF;
	_canvas_region_flips(rect);
	rect->outline = (float)p_outline_size / p_scale / 4.0;
	rect->px_range = p_px_range;
}

void RendererCanvasCull::canvas_item_add_lcd_texture_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	CommandRect *rect = canvas_item->alloc_command<CommandRect>();
	ERR_FAIL_NULL(rect);
	rect->modulate = p_modulate;
	rect->rect = p_rect;
	rect->texture = p_texture;
	rect->source = p_src_rect;
	rect->flags = RendererCanvasRender::RECT_FLAG_REGION | RendererCanvasRender::RECT_FLAG_LCD;
	_canvas_region_flips(rect);
}

void RendererCanvasCull::canvas_item_add_nine_patch(RID p_item, const Rect2 &p_rect, const Rect2 &p_source, RID p_texture, const Vector2 &p_topleft, const Vector2 &p_bottomright, RenderingServer::NinePatchAxisMode p_x_axis_mode, RenderingServer::NinePatchAxisMode p_y_axis_mode, bool p_draw_center, const Color &p_modulate) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	RendererCanvasRender::Item::CommandNinePatch *style = canvas_item->alloc_command<RendererCanvasRender::Item::CommandNinePatch>();
	ERR_FAIL_NULL(style);
	style->texture = p_texture;
	style->rect = p_rect;
	style->source = p_source;
	style->draw_center = p_draw_center;
	style->color = p_modulate;
	style->margin[0] = p_topleft.x;
	style->margin[1] = p_topleft.y;
	style->margin[2] = p_bottomright.x;
	style->margin[3] = p_bottomright.y;
	style->axis_x = p_x_axis_mode;
	style->axis_y = p_y_axis_mode;
}

void RendererCanvasCull::canvas_item_add_primitive(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs, RID p_texture) {
	const uint32_t pc = p_points.size();
	ERR_FAIL_COND(pc == 0 || pc > 4);

	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	CommandPrimitive *prim = canvas_item->alloc_command<CommandPrimitive>();
	ERR_FAIL_NULL(prim);

	for (int i = 0; i < p_points.size(); i++) {
		prim->points[i] = p_points[i];
		if (i < p_uvs.size()) {
			prim->uvs[i] = p_uvs[i];
		}
		if (i < p_colors.size()) {
			prim->colors[i] = p_colors[i];
		} else if (p_colors.size()) {
			prim->colors[i] = p_colors[0];
		} else {
			prim->colors[i] = Color(1, 1, 1, 1);
		}
	}
	prim->point_count = p_points.size();
	prim->texture = p_texture;
}

void RendererCanvasCull::canvas_item_add_polygon(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs, RID p_texture) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	// Colours and UVs are per vertex (one colour may stand for all); the
	// renderer would read past shorter arrays.
	const int vertex_count = p_points.size();
	ERR_FAIL_COND(!p_colors.is_empty() && p_colors.size() != vertex_count && p_colors.size() != 1);
	ERR_FAIL_COND(!p_uvs.is_empty() && p_uvs.size() != vertex_count);

	Vector<int> indices = Geometry2D::triangulate_polygon(p_points);
	ERR_FAIL_COND_MSG(indices.is_empty(), "Invalid polygon data, triangulation failed.");

	CommandPolygon *polygon = canvas_item->alloc_command<CommandPolygon>();
	ERR_FAIL_NULL(polygon);
	polygon->primitive = RenderingServer::PRIMITIVE_TRIANGLES;
	polygon->texture = p_texture;
	polygon->polygon.create(indices, p_points, p_colors, p_uvs);
}

void RendererCanvasCull::canvas_item_add_triangle_array(RID p_item, const Vector<int> &p_indices, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs, const Vector<int> &p_bones, const Vector<float> &p_weights, RID p_texture, int p_count) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	const int vertex_count = p_points.size();
	ERR_FAIL_COND(vertex_count == 0);
	ERR_FAIL_COND(!p_colors.is_empty() && p_colors.size() != vertex_count && p_colors.size() != 1);
	ERR_FAIL_COND(!p_uvs.is_empty() && p_uvs.size() != vertex_count);
	ERR_FAIL_COND(!p_bones.is_empty() && p_bones.size() != vertex_count * 4);
	ERR_FAIL_COND(!p_weights.is_empty() && p_weights.size() != vertex_count * 4);

	CommandPolygon *polygon = canvas_item->alloc_command<CommandPolygon>();
	ERR_FAIL_NULL(polygon);
	polygon->texture = p_texture;
	polygon->polygon.create(p_indices, p_points, p_colors, p_uvs, p_bones, p_weights, p_count);
	polygon->primitive = RenderingServer::PRIMITIVE_TRIANGLES;
}

void RendererCanvasCull::canvas_item_add_set_transform(RID p_item, const Transform2D &p_transform) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	RendererCanvasRender::Item::CommandTransform *tr = canvas_item->alloc_command<RendererCanvasRender::Item::CommandTransform>();
	ERR_FAIL_NULL(tr);
	tr->xform = p_transform;
}

void RendererCanvasCull::canvas_item_add_mesh(RID p_item, const RID &p_mesh, const Transform2D &p_transform, const Color &p_modulate, RID p_texture) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	ERR_FAIL_COND(!p_mesh.is_valid());

	RendererCanvasRender::Item::CommandMesh *m = canvas_item->alloc_command<RendererCanvasRender::Item::CommandMesh>();
	ERR_FAIL_NULL(m);
	m->mesh = p_mesh;
	if (canvas_item->skeleton.is_valid()) {
		m->mesh_instance = RSG::mesh_storage->mesh_instance_create(p_mesh);
		RSG::mesh_storage->mesh_instance_set_skeleton(m->mesh_instance, canvas_item->skeleton);
	}
	m->texture = p_texture;
	m->transform = p_transform;
	m->modulate = p_modulate;
}

void RendererCanvasCull::canvas_item_add_particles(RID p_item, RID p_particles, RID p_texture) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	RendererCanvasRender::Item::CommandParticles *part = canvas_item->alloc_command<RendererCanvasRender::Item::CommandParticles>();
	ERR_FAIL_NULL(part);
	part->particles = p_particles;
	part->texture = p_texture;
	RSG::particles_storage->particles_request_process(p_particles);
}

void RendererCanvasCull::canvas_item_add_multimesh(RID p_item, RID p_mesh, RID p_texture) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	RendererCanvasRender::Item::CommandMultiMesh *mm = canvas_item->alloc_command<RendererCanvasRender::Item::CommandMultiMesh>();
	ERR_FAIL_NULL(mm);
	mm->multimesh = p_mesh;
	mm->texture = p_texture;
}

void RendererCanvasCull::canvas_item_add_clip_ignore(RID p_item, bool p_ignore) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	RendererCanvasRender::Item::CommandClipIgnore *ci = canvas_item->alloc_command<RendererCanvasRender::Item::CommandClipIgnore>();
	ERR_FAIL_NULL(ci);
	ci->ignore = p_ignore;
}

void RendererCanvasCull::canvas_item_add_animation_slice(RID p_item, double p_animation_length, double p_slice_begin, double p_slice_end, double p_offset) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	RendererCanvasRender::Item::CommandAnimationSlice *as = canvas_item->alloc_command<RendererCanvasRender::Item::CommandAnimationSlice>();
	ERR_FAIL_NULL(as);
	as->animation_length = p_animation_length;
	as->slice_begin = p_slice_begin;
	as->slice_end = p_slice_end;
	as->offset = p_offset;
}
