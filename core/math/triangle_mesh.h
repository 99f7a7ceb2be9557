#pragma once

// A read-only triangle soup for ray and segment queries. Built once from a
// flat list of corners (three per triangle): equal corners, after snapping to
// a 0.0001 grid, are welded into shared vertices, and a bounding-volume
// hierarchy over the triangles is built by median splits.
//
// Queries only read and may run concurrently once the mesh is built; create()
// must not overlap with them.

#include "core/math/aabb.h"
#include "core/math/triangle_face.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class Dictionary;

class TriangleMesh : public RefCounted {
	OVCLASS(TriangleMesh, RefCounted);

public:
	struct Triangle {
		// The unit normal of the input (unsnapped) corners.
		Vector3 normal;
		int32_t indices[3];
		int32_t surface_index;
	};

private:
	struct BVH {
		AABB aabb;
		Vector3 center;
		int32_t left;
		int32_t right;
		// -1 for an inner node.
		int32_t face_index;
	};

	Vector<Triangle> triangles;
	Vector<Vector3> vertices;
	// The leaves first (node i holds triangle i), then the inner nodes in
	// order of creation; the root is the last node.
	Vector<BVH> bvh;
	int32_t max_depth = 0;
	bool valid = false;

	struct BVHCmp;

	// The tree walk shared by the segment and ray queries (defined in the source file).
	template <typename Q>
	bool _intersect(const Q &p_query, const Vector3 &p_dir, real_t p_max, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const;

	static int32_t _create_bvh(BVH *p_bvh, int32_t *p_refs, int32_t p_from, int32_t p_size, int32_t p_depth, int32_t &r_max_depth, int32_t &r_max_alloc);

protected:
	static void _bind_methods();

public:
	// Three corners per triangle; p_surface_indices, when not empty, holds one
	// index per triangle.
	void create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices = Vector<int32_t>());

	// The first hit from the start; the normal faces the start.
	bool intersect_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index = nullptr, int32_t *r_face_index = nullptr) const;
	bool intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index = nullptr, int32_t *r_face_index = nullptr) const;

	// The triangles over the welded vertices; empty when not valid.
	Vector<TriangleFace> get_faces() const;

	// The welded vertices and the triangles that index them.
	const Vector<Vector3> &get_vertices() const { return vertices; }
	const Vector<Triangle> &get_triangles() const { return triangles; }

	// Script forms: create() without surface indices, then whether it worked;
	// three welded corners per triangle; the hit as a Dictionary with
	// "position", "normal" and "face_index", empty without a hit.
	bool create_from_faces(const Vector<Vector3> &p_faces);
	Vector<Vector3> get_faces_bind() const;
	Dictionary intersect_segment_bind(const Vector3 &p_begin, const Vector3 &p_end) const;
	Dictionary intersect_ray_bind(const Vector3 &p_begin, const Vector3 &p_dir) const;

	TriangleMesh() {}
};
