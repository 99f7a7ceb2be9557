#pragma once

// The geometry of the canvas item's drawing commands, as pure functions:
// rectangle normalisation, the ellipse outline ring, arc points, the points
// of a dashed line and the remapping of UVs onto an atlas region. They keep
// no state and report nothing; the drawing commands check their input and
// report refusals under their own names.

#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/templates/vector.h"

namespace CanvasDrawGeometry {

// The largest point list an arc or a dashed line may produce. Counts and
// lengths come from scripts and scene files, so they are bounded before
// anything is allocated.
constexpr int64_t MAX_POINTS = 1 << 20;
// The outline ring of an ellipse: 64 segments, the first point repeated.
constexpr int ELLIPSE_OUTLINE_POINTS = 65;

// Position plus the component-wise minimum of size and zero, size made
// absolute: the same area with a non-negative size.
Rect2 normalize_rect(const Rect2 &p_rect);

// The five points of a rectangle's outline, starting and ending at its
// position and going round through (x + w, y), (x + w, y + h), (x, y + h).
Vector<Vector2> rect_outline(const Rect2 &p_rect);

// The 65 points of an ellipse's outline ring.
Vector<Vector2> ellipse_outline(const Vector2 &p_center, float p_major, float p_minor);

// The arc's points from the start angle over end - start, clamped to one
// full turn either way. Needs a count of 2 to MAX_POINTS and finite values.
Vector<Vector2> arc_points(const Vector2 &p_center, float p_major, float p_minor, float p_start_angle, float p_end_angle, int p_point_count);

enum DashedLine {
	DASHED_LINE_SOLID, // Shorter than a dash, or without direction: one solid line.
	DASHED_LINE_DASHES, // r_points holds the segment pairs of a multiline.
	DASHED_LINE_TOO_MANY, // More than MAX_POINTS points; nothing made.
};

// The dash pattern of a line from p_from to p_to with dashes and gaps of
// p_dash (> 0); with p_aligned the pattern is centred so that the first dash
// starts at p_from and the last ends at p_to. Needs finite input.
DashedLine dashed_line(const Vector2 &p_from, const Vector2 &p_to, float p_dash, bool p_aligned, Vector<Vector2> &r_points);

// UVs 0 to 1 mapped onto p_region of an atlas of p_atlas_size: each u
// becomes o + u * s, with o = region.position / size and
// s = region.end / size - o. Needs a size without zero components.
Vector<Vector2> remap_atlas_uvs(const Vector<Vector2> &p_uvs, const Rect2 &p_region, const Vector2 &p_atlas_size);

} // namespace CanvasDrawGeometry
