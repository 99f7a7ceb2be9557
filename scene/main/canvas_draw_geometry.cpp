#include "scene/main/canvas_draw_geometry.h"

#include "core/math/math_defs.h"
#include "core/math/math_funcs.h"

namespace CanvasDrawGeometry {

Rect2 normalize_rect(const Rect2 &p_rect) {
	return Rect2(p_rect.position + Vector2(MIN(p_rect.size.x, 0.0f), MIN(p_rect.size.y, 0.0f)),
			Vector2(Math::abs(p_rect.size.x), Math::abs(p_rect.size.y)));
}

Vector<Vector2> rect_outline(const Rect2 &p_rect) {
	const Vector2 p = p_rect.position;
	const Vector2 s = p_rect.size;
	Vector<Vector2> points;
	points.resize(5);
	Vector2 *w = points.ptrw();
	w[0] = p;
	w[1] = Vector2(p.x + s.x, p.y);
	w[2] = p + s;
	w[3] = Vector2(p.x, p.y + s.y);
	w[4] = p;
	return points;
}

Vector<Vector2> ellipse_outline(const Vector2 &p_center, float p_major, float p_minor) {
	// The ring's resolution is fixed, whatever the radii.
	const float step = (float)(Math::TAU_64 / 64.0);
	Vector<Vector2> points;
	points.resize(ELLIPSE_OUTLINE_POINTS);
	Vector2 *w = points.ptrw();
	for (int i = 0; i < ELLIPSE_OUTLINE_POINTS - 1; i++) {
		const float angle = i * step;
		w[i] = p_center + Vector2(Math::cos(angle) * p_major, Math::sin(angle) * p_minor);
	}
	w[ELLIPSE_OUTLINE_POINTS - 1] = w[0];
	return points;
}

Vector<Vector2> arc_points(const Vector2 &p_center, float p_major, float p_minor, float p_start_angle, float p_end_angle, int p_point_count) {
	// At most one full turn either way.
	const float delta = (float)CLAMP((double)(p_end_angle - p_start_angle), -Math::TAU_64, Math::TAU_64);
	Vector<Vector2> points;
	points.resize(p_point_count);
	Vector2 *w = points.ptrw();
	for (int i = 0; i < p_point_count; i++) {
		const float angle = (i / (p_point_count - 1.0f)) * delta + p_start_angle;
		w[i] = p_center + Vector2(Math::cos(angle) * p_major, Math::sin(angle) * p_minor);
	}
	return points;
}

DashedLine dashed_line(const Vector2 &p_from, const Vector2 &p_to, float p_dash, bool p_aligned, Vector<Vector2> &r_points) {
	const Vector2 line = p_to - p_from;
	const float length = line.length();
	const Vector2 direction = line.normalized();
	const Vector2 step = direction * p_dash;
	if (length < p_dash || step == Vector2()) {
		return DASHED_LINE_SOLID;
	}

	const float n = length / p_dash;
	const float rounded = p_aligned ? Math::ceil(n) : Math::floor(n);
	// Also refuses an infinite length, which finite but far apart points give.
	if (!(rounded < (float)MAX_POINTS)) {
		return DASHED_LINE_TOO_MANY;
	}
	int steps = (int)rounded;
	// An odd count: dashes at both ends, (steps + 1) / 2 of them.
	if (steps % 2 == 0) {
		steps--;
	}

	Vector2 offset = p_from;
	if (p_aligned) {
		// Centres the pattern on the line.
		offset += direction * (length - steps * p_dash) * 0.5f;
	}

	r_points.resize(steps + 1);
	Vector2 *w = r_points.ptrw();
	for (int i = 0; i < steps; i += 2) {
		w[i] = (i == 0) ? p_from : offset;
		w[i + 1] = (p_aligned && i == steps - 1) ? p_to : offset + step;
		offset += step * 2;
	}
	return DASHED_LINE_DASHES;
}

Vector<Vector2> remap_atlas_uvs(const Vector<Vector2> &p_uvs, const Rect2 &p_region, const Vector2 &p_atlas_size) {
	const Vector2 origin = p_region.position / p_atlas_size;
	const Vector2 scale = (p_region.position + p_region.size) / p_atlas_size - origin;
	Vector<Vector2> uvs = p_uvs;
	Vector2 *w = uvs.ptrw();
	for (int i = 0; i < uvs.size(); i++) {
		w[i] = origin + w[i] * scale;
	}
	return uvs;
}

} // namespace CanvasDrawGeometry
