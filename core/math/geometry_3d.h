#pragma once

// Stateless 3D geometry routines: closest points, ray and segment tests against
// triangles, spheres, cylinders and convex volumes, polygon clipping, and
// plane sets of simple shapes with the convex meshes they bound.
//
// All arithmetic is in 32-bit floats unless a comment says otherwise. Faces
// built here are wound clockwise seen from the side their normal points to.

#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

class Geometry3D {
public:
	// A polyhedron as faces, edges and corner points.
	struct PolyhedronMesh {
		struct Face {
			// Points out of the solid.
			Plane plane;
			// Clockwise seen from the side the plane's normal points to.
			LocalVector<int32_t> indices;
		};

		// Each geometric edge once; face_b is -1 while no second face is known.
		struct Edge {
			int32_t vertex_a = 0;
			int32_t vertex_b = 0;
			int32_t face_a = 0;
			int32_t face_b = -1;
		};

		LocalVector<Face> faces;
		LocalVector<Edge> edges;
		LocalVector<Vector3> vertices;
	};

	// The point of each segment (p0-p1 and q0-q1) where they come closest.
	// Parallel and degenerate segments clamp instead of dividing by zero.
	static void get_closest_points_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1, Vector3 &r_ps, Vector3 &r_qt);
	// p_segment points to the two ends; a segment of (almost) no length gives
	// its start.
	static Vector3 get_closest_point_to_segment(const Vector3 &p_point, const Vector3 *p_segment);
	// As above, on the segment's infinite line.
	static Vector3 get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 *p_segment);
	// (u, v, w) with p = a u + b v + c w; all zero for a degenerate triangle.
	static Vector3 get_triangle_barycentric_coords(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c, const Vector3 &p_pos);

	// Two-sided Moller-Trumbore tests. The ray hits beyond 1e-5 direction
	// lengths, the segment in (1e-5, 1] of its length.
	static bool ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr);
	static bool segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr);

	// Where the segment enters the sphere; a segment starting inside misses.
	static bool segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr);
	// Cylinder centred at the origin along axis 0 (x), 1 (y) or 2 (z), with
	// half its height on each side. A segment starting inside hits at its start.
	static bool segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, real_t p_height, real_t p_radius, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr, int p_cylinder_axis = 2);
	// Where the segment enters the volume behind all planes.
	static bool segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const Plane *p_planes, int p_plane_count, Vector3 *r_res, Vector3 *r_norm);

	// The part of the polygon that is not over the plane (within 1e-5 counts
	// as on it).
	static Vector<Vector3> clip_polygon(const Vector<Vector3> &p_polygon, const Plane &p_plane);

	// +X, -X, +Y, -Y, +Z, -Z, each at the half extent of its axis.
	static Vector<Plane> build_box_planes(const Vector3 &p_extents);
	// p_sides side planes, then the caps along +axis and -axis.
	static Vector<Plane> build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides, int p_axis = Vector3::AXIS_Z);
	// Per side: the side plane, then p_lats pairs of mirrored cap planes.
	static Vector<Plane> build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats, int p_axis = Vector3::AXIS_Z);

	// Every point where three planes meet and that no other plane has more than
	// 1e-5 in front; the same point may come more than once.
	static Vector<Vector3> compute_convex_mesh_points(const Plane *p_planes, int p_plane_count);
	// The polyhedron bounded by the planes (normals pointing out), each face
	// clipped from a large quad on its plane.
	static PolyhedronMesh build_convex_mesh(const Vector<Plane> &p_planes);
};
