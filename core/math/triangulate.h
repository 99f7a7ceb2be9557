#pragma once

// Ear-clipping triangulation of a simple polygon, as indices into its points.
// When the strict ear test stalls on collinear points a relaxed test that
// accepts flat triangles takes over, so degenerate outlines still triangulate.

#include "core/math/vector2.h"
#include "core/templates/vector.h"

class Triangulate {
public:
	// Signed area (shoelace), positive for counter-clockwise order in y-up axes.
	static real_t get_area(const Vector<Vector2> &p_contour);

	// Whether the corner V[p_v] between V[p_u] and V[p_w] can be cut off among
	// the first p_nv entries of p_V.
	static bool can_clip_ear(const Vector<Vector2> &p_contour, int p_u, int p_v, int p_w, int p_nv, const int *p_V, bool p_relaxed);

	// Appends index triples to r_result; false (with the triangles found so far
	// left in place) for fewer than 3 points or a polygon that is not simple.
	static bool triangulate(const Vector<Vector2> &p_contour, Vector<int> &r_result);
};
