#include "core/math/delaunay_triangulator_2d.h"

#include "core/math/rect2.h"
#include "core/templates/local_vector.h"

static DelaunayTriangulator2D::Triangle _make_triangle(const Vector2 *p_points, int p_a, int p_b, int p_c) {
	DelaunayTriangulator2D::Triangle t(p_a, p_b, p_c);
	const Vector2 ab = p_points[p_b] - p_points[p_a];
	const Vector2 ac = p_points[p_c] - p_points[p_a];
	const real_t d = 2.0f * ab.cross(ac);
	const real_t ab_sq = ab.length_squared();
	const real_t ac_sq = ac.length_squared();
	const Vector2 offset((ab_sq * ac.y - ac_sq * ab.y) / d, -(ab_sq * ac.x - ac_sq * ab.x) / d);
	t.circum_center = p_points[p_a] + offset;
	t.circum_radius_squared = offset.length_squared();
	return t;
}

Vector<DelaunayTriangulator2D::Triangle> DelaunayTriangulator2D::triangulate(const Vector<Vector2> &p_points) {
	const int n = p_points.size();
	if (n < 3) {
		return Vector<Triangle>();
	}

	// A super triangle far around the bounding rectangle.
	LocalVector<Vector2> points;
	points.resize(n + 3);
	Rect2 rect(p_points[0], Vector2());
	for (int i = 0; i < n; i++) {
		points[i] = p_points[i];
		rect = rect.expand(p_points[i]);
	}
	const Vector2 center = rect.get_center();
	const real_t m = MAX(rect.size.x, rect.size.y);
	points[n] = Vector2(center.x - 16.0f * m, center.y - m);
	points[n + 1] = Vector2(center.x, center.y + 16.0f * m);
	points[n + 2] = Vector2(center.x + 16.0f * m, center.y - m);

	const Vector2 *pts = points.ptr();
	LocalVector<Triangle> triangles;
	triangles.push_back(_make_triangle(pts, n, n + 1, n + 2));

	LocalVector<Edge> polygon;
	for (int i = 0; i < n; i++) {
		// Remove every triangle whose circumcircle holds the point, gathering its edges.
		polygon.clear();
		for (int j = (int)triangles.size() - 1; j >= 0; j--) {
			const Triangle &t = triangles[j];
			if (t.circum_center.distance_squared_to(pts[i]) < t.circum_radius_squared) {
				polygon.push_back(Edge(t.points[0], t.points[1]));
				polygon.push_back(Edge(t.points[1], t.points[2]));
				polygon.push_back(Edge(t.points[2], t.points[0]));
				triangles.remove_at(j);
			}
		}

		// Edges shared by two removed triangles are interior to the hole.
		const int edge_count = polygon.size();
		for (int j = 0; j < edge_count; j++) {
			if (polygon[j].bad) {
				continue;
			}
			for (int k = j + 1; k < edge_count; k++) {
				if (polygon[k].points[0] == polygon[j].points[0] && polygon[k].points[1] == polygon[j].points[1]) {
					polygon[j].bad = true;
					polygon[k].bad = true;
					break;
				}
			}
		}

		// Fan the hole's boundary to the new point.
		for (int j = 0; j < edge_count; j++) {
			if (!polygon[j].bad) {
				triangles.push_back(_make_triangle(pts, polygon[j].points[0], polygon[j].points[1], i));
			}
		}
	}

	Vector<Triangle> result;
	for (const Triangle &t : triangles) {
		if (t.points[0] < n && t.points[1] < n && t.points[2] < n) {
			result.push_back(t);
		}
	}
	return result;
}
