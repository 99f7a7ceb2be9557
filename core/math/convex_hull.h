#pragma once

// Exact convex hull of a 3D point cloud. The points are quantised to a grid of
// 10216 steps along each axis of their bounding box and every combinatorial
// decision is made in exact integer arithmetic, so the hull of a given point
// set is always the same consistent polyhedron. Divide and conquer: sorted
// halves are hulled recursively and merged by joining their 2D shadows and
// wrapping a band of new faces around both.
//
// Hull vertices are rebuilt from the quantised coordinates, so each one may
// lie up to one grid step below its input point, toward the box's minimum.

#include "core/error/error_list.h"
#include "core/math/geometry_3d.h"
#include "core/math/vector3.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

class ConvexHullComputer {
public:
	// Half-edge of the result. The two halves of a pair are stored at 2k and
	// 2k + 1; offsets are relative to the edge's own index.
	struct Edge {
		int32_t next = 0; // To the next edge leaving the same source vertex.
		int32_t reverse = 0;
		int32_t target_vertex = 0;

		const Edge *get_next_edge() const { return this + next; }
		const Edge *get_reverse_edge() const { return this + reverse; }
		int32_t get_source_vertex() const { return (this + reverse)->target_vertex; }
		int32_t get_target_vertex() const { return target_vertex; }
		const Edge *get_next_edge_of_vertex() const { return this + next; }
		const Edge *get_next_edge_of_face() const { return (this + reverse)->get_next_edge_of_vertex(); }
	};

	LocalVector<Vector3> vertices;
	LocalVector<Edge> edges;
	// One edge index per face.
	LocalVector<int32_t> faces;

	// Replaces the result with the hull of p_count points.
	void compute(const Vector3 *p_coords, int32_t p_count);

	// The hull as a polyhedron mesh; FAILED for an empty point array.
	static Error convex_hull(const Vector<Vector3> &p_points, Geometry3D::PolyhedronMesh &r_mesh);
};
