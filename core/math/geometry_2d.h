#pragma once

// Stateless 2D geometry: point, segment, line, circle, triangle and polygon
// queries, convex hull, raster lines, triangulations, convex decomposition,
// polygon boolean operations and offsets, and atlas packing.
//
// Polygons are closed implicitly. Orientation words refer to y-up axes:
// counter-clockwise is a positive shoelace area (clockwise on a y-down screen).

#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/templates/vector.h"

typedef Vector2 Point2;
typedef Vector2 Size2;
typedef Vector2i Point2i;
typedef Vector2i Size2i;

class Geometry2D {
public:
	enum PolyBooleanOperation {
		OPERATION_UNION,
		OPERATION_DIFFERENCE,
		OPERATION_INTERSECTION,
		OPERATION_XOR,
	};

	enum PolyJoinType {
		JOIN_SQUARE,
		JOIN_ROUND,
		JOIN_MITER,
	};

	enum PolyEndType {
		END_POLYGON,
		END_JOINED,
		END_BUTT,
		END_SQUARE,
		END_ROUND,
	};

	// Points, segments, lines and circles.
	static bool is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius);
	// Parameter of the first crossing along the segment in [0, 1], or -1.
	static real_t segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius);
	// Parallel and collinear segments never intersect here.
	static bool segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b, Vector2 *r_result = nullptr);
	// r_result is left alone for parallel lines.
	static bool line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b, Vector2 &r_result);
	static real_t get_closest_points_between_segments(const Vector2 &p_p1, const Vector2 &p_q1, const Vector2 &p_p2, const Vector2 &p_q2, Vector2 &r_c1, Vector2 &r_c2);
	static Vector2 get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b);
	static Vector2 get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b);

	// Triangles and polygons.
	// A point on an edge is outside.
	static bool point_is_inside_triangle(const Vector2 &p_s, const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c);
	static bool is_polygon_clockwise(const Vector<Vector2> &p_polygon);
	// A point on an edge or vertex is inside.
	static bool is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon);

	// Index triples into the polygon; empty when ear clipping fails.
	static Vector<int32_t> triangulate_polygon(const Vector<Vector2> &p_polygon);
	// Index triples of the Delaunay triangles.
	static Vector<int32_t> triangulate_delaunay(const Vector<Vector2> &p_points);
	// Counter-clockwise (y up) monotone-chain hull, first point repeated at the end.
	static Vector<Vector2> convex_hull(Vector<Vector2> p_points);
	// Every cell from p_from to p_to, both included.
	static Vector<Vector2i> bresenham_line(const Vector2i &p_from, const Vector2i &p_to);

	// Convex decomposition.
	static Vector<Vector<Vector2>> decompose_many_polygons_in_convex(const Vector<Vector<Point2>> &p_outlines, const Vector<Vector<Point2>> &p_holes);
	static Vector<Vector<Vector2>> decompose_polygon_in_convex(const Vector<Point2> &p_polygon);

	// Boolean operations and offsets.
	static Vector<Vector<Point2>> merge_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b);
	// a minus b.
	static Vector<Vector<Point2>> clip_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b);
	static Vector<Vector<Point2>> intersect_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b);
	static Vector<Vector<Point2>> exclude_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b);
	// The pieces of the polyline outside the polygon.
	static Vector<Vector<Point2>> clip_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon);
	// The pieces of the polyline inside the polygon.
	static Vector<Vector<Point2>> intersect_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon);
	static Vector<Vector<Point2>> offset_polygon(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type);
	static Vector<Vector<Point2>> offset_polyline(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type);
	static Vector<Vector<Point2>> polypaths_operation(PolyBooleanOperation p_op, const Vector<Point2> &p_polypath_a, const Vector<Point2> &p_polypath_b, bool p_is_a_open = false);
	static Vector<Vector<Point2>> polypath_offset(const Vector<Point2> &p_polypath, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type);
	// Union of all polygons, split into outlines and holes.
	static void merge_many_polygons(const Vector<Vector<Point2>> &p_polygons, Vector<Vector<Vector2>> &r_outlines, Vector<Vector<Vector2>> &r_holes);

	// Packs the rectangles into one; on invalid input reports and leaves the outputs alone.
	static void make_atlas(const Vector<Size2i> &p_rects, Vector<Point2i> &r_result, Size2i &r_size);
};
