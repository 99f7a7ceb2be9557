#pragma once

// Cuts 2D polygons, possibly with holes, into triangles or convex pieces:
// holes are joined to their outline by bridge edges, triangles come from ear
// clipping or a minimum-weight dynamic programme, and convex pieces from the
// Hertel-Mehlhorn merge of an ear-clipped triangulation.

#include "core/math/vector2.h"
#include "core/templates/list.h"

enum PartitionOrientation {
	ORIENTATION_CW = -1,
	ORIENTATION_NONE = 0,
	ORIENTATION_CCW = 1,
};

// A polygon with its own point array; fewer than 3 points is invalid everywhere.
struct PartitionPolygon {
	Vector2 *points = nullptr;
	int64_t point_count = 0;
	bool hole = false;

	PartitionPolygon() {}
	PartitionPolygon(const PartitionPolygon &p_src);
	PartitionPolygon &operator=(const PartitionPolygon &p_src);
	~PartitionPolygon();

	// Frees the old points and clears the flag; n points set to (0, 0).
	void init(int64_t p_count);
	void clear();
	// A three-point polygon.
	void triangle(const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c);

	_FORCE_INLINE_ Vector2 &operator[](int64_t p_index) { return points[p_index]; }
	_FORCE_INLINE_ const Vector2 &operator[](int64_t p_index) const { return points[p_index]; }

	// Sign of the signed area.
	PartitionOrientation get_orientation() const;
	// Reverses the points when the polygon has the other orientation.
	void set_orientation(PartitionOrientation p_orientation);
	void invert();
};

typedef List<PartitionPolygon> PartitionPolygonList;

class PolygonPartitioner {
public:
	// Ear-clipping work record; previous and next form a ring in one array.
	struct PartitionVertex {
		bool is_active = false;
		bool is_convex = false;
		bool is_ear = false;
		Vector2 point;
		double angle = 0.0;
		PartitionVertex *previous = nullptr;
		PartitionVertex *next = nullptr;
	};

	// Minimum-weight record of one index pair.
	struct DPState {
		bool visible = false;
		double weight = 0.0;
		int64_t best_vertex = -1;
	};

	struct Diagonal {
		int64_t index1 = 0;
		int64_t index2 = 0;
	};

	// Outlines with more points than this are triangulated by ear clipping
	// instead: the minimum-weight programme needs n^2 / 2 records and n^3 time.
	static constexpr int64_t MIN_WEIGHT_MAX_POINTS = 512;

	static bool is_convex(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3);
	static bool is_reflex(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3);
	static bool is_inside(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3, const Vector2 &p_p);
	static bool in_cone(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3, const Vector2 &p_p);
	static bool segments_cross(const Vector2 &p_p11, const Vector2 &p_p12, const Vector2 &p_p21, const Vector2 &p_p22);
	static Vector2 normalize(const Vector2 &p_v);

	// Joins every hole to an outline; false when a hole has no visible outline vertex.
	static bool bridge_holes(PartitionPolygonList *p_in_polys, PartitionPolygonList *r_out_polys);

	static bool triangulate_by_ear_clipping(PartitionPolygon *p_poly, PartitionPolygonList *r_triangles);
	static bool triangulate_by_ear_clipping(PartitionPolygonList *p_in_polys, PartitionPolygonList *r_triangles);

	static bool partition_convex(PartitionPolygon *p_poly, PartitionPolygonList *r_parts);
	static bool partition_convex(PartitionPolygonList *p_in_polys, PartitionPolygonList *r_parts);

	// Triangulation of a simple polygon (no holes) with the least total diagonal length.
	static bool triangulate_min_weight(PartitionPolygon *p_poly, PartitionPolygonList *r_triangles);

private:
	static void _update_vertex(PartitionVertex *p_v, PartitionVertex *p_vertices, int64_t p_count);
};
