#pragma once

// Bowyer-Watson Delaunay triangulation of a 2D point set.

#include "core/math/vector2.h"
#include "core/templates/vector.h"

class DelaunayTriangulator2D {
public:
	struct Triangle {
		int points[3] = {};
		Vector2 circum_center;
		real_t circum_radius_squared = 0.0f;
		Triangle() {}
		Triangle(int p_a, int p_b, int p_c) {
			points[0] = p_a;
			points[1] = p_b;
			points[2] = p_c;
		}
	};

	struct Edge {
		// Smaller index first.
		int points[2] = {};
		bool bad = false;
		Edge() {}
		Edge(int p_a, int p_b) {
			points[0] = MIN(p_a, p_b);
			points[1] = MAX(p_a, p_b);
		}
	};

	// The triangles over the given points, in creation order; empty for fewer
	// than 3 points. Collinear or coincident points give degenerate circles and
	// whatever triangles the sweep leaves.
	static Vector<Triangle> triangulate(const Vector<Vector2> &p_points);
};
