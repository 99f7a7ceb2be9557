#include "core/math/geometry_3d.h"

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"

#include <cmath>

void Geometry3D::get_closest_points_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1, Vector3 &r_ps, Vector3 &r_qt) {
	const Vector3 d1 = p_p1 - p_p0;
	const Vector3 d2 = p_q1 - p_q0;
	const Vector3 r = p_p0 - p_q0;
	const real_t a = d1.dot(d1);
	const real_t e = d2.dot(d2);
	const real_t b = d1.dot(d2);
	const real_t c = d1.dot(r);
	const real_t f = d2.dot(r);
	const real_t denom = a * e - b * b;
	const real_t s_n = b * f - e * c;
	const real_t t_n = a * f - b * c;

	// s = x / a clamped to [0, 1]; the bounds are tested first so that a = 0
	// never divides.
	const auto clamp_s = [a](real_t p_x) -> real_t {
		if (p_x <= 0.0f) {
			return 0.0f;
		}
		if (p_x >= a) {
			return 1.0f;
		}
		return p_x / a;
	};

	real_t s;
	real_t t;
	// The parallel (or degenerate) rule, also used where the general case
	// clamps the first segment's end.
	const auto clamp_to_ends = [&]() {
		if (f <= 0.0f) {
			t = 0.0f;
			s = clamp_s(-c);
		} else if (f < e) {
			s = 0.0f;
			t = f / e;
		} else {
			t = 1.0f;
			s = clamp_s(b - c);
		}
	};

	if ((double)denom > 1e-5) {
		if (s_n <= 0.0f) {
			clamp_to_ends();
		} else if (s_n >= denom) {
			if (b + f <= 0.0f) {
				t = 0.0f;
				s = clamp_s(-c);
			} else if (b + f < e) {
				s = 1.0f;
				t = (b + f) / e;
			} else {
				t = 1.0f;
				s = clamp_s(b - c);
			}
		} else if (t_n <= 0.0f) {
			t = 0.0f;
			s = clamp_s(-c);
		} else if (t_n >= denom) {
			t = 1.0f;
			s = clamp_s(b - c);
		} else {
			s = s_n / denom;
			t = t_n / denom;
		}
	} else {
		clamp_to_ends();
	}

	r_ps = p_p0 * (1.0f - s) + p_p1 * s;
	r_qt = p_q0 * (1.0f - t) + p_q1 * t;
}

Vector3 Geometry3D::get_closest_point_to_segment(const Vector3 &p_point, const Vector3 *p_segment) {
	const Vector3 p = p_point - p_segment[0];
	const Vector3 n = p_segment[1] - p_segment[0];
	const real_t l2 = n.length_squared();
	if (l2 < 1e-20f) {
		return p_segment[0];
	}
	const real_t d = n.dot(p) / l2;
	if (d <= 0.0f) {
		return p_segment[0];
	}
	if (d >= 1.0f) {
		return p_segment[1];
	}
	return p_segment[0] + n * d;
}

Vector3 Geometry3D::get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 *p_segment) {
	const Vector3 p = p_point - p_segment[0];
	const Vector3 n = p_segment[1] - p_segment[0];
	const real_t l2 = n.length_squared();
	if (l2 < 1e-20f) {
		return p_segment[0];
	}
	const real_t d = n.dot(p) / l2;
	return p_segment[0] + n * d;
}

Vector3 Geometry3D::get_triangle_barycentric_coords(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c, const Vector3 &p_pos) {
	const Vector3 v0 = p_b - p_a;
	const Vector3 v1 = p_c - p_a;
	const Vector3 v2 = p_pos - p_a;

	const real_t d00 = v0.dot(v0);
	const real_t d01 = v0.dot(v1);
	const real_t d11 = v1.dot(v1);
	const real_t d20 = v2.dot(v0);
	const real_t d21 = v2.dot(v1);
	const real_t denom = (d00 * d11 - d01 * d01);
	if (denom == 0.0f) {
		return Vector3();
	}
	const real_t v = (d11 * d20 - d01 * d21) / denom;
	const real_t w = (d00 * d21 - d01 * d20) / denom;
	const real_t u = 1.0f - v - w;
	return Vector3(u, v, w);
}

// The Moller-Trumbore parameter of the line p_from + p_dir t through the
// triangle; false when the line misses it or runs parallel to its plane.
static _FORCE_INLINE_ bool _line_triangle_param(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, real_t &r_t) {
	const Vector3 e1 = p_v1 - p_v0;
	const Vector3 e2 = p_v2 - p_v0;
	const Vector3 h = p_dir.cross(e2);
	const real_t a = e1.dot(h);
	if (Math::is_zero_approx(a)) {
		return false;
	}
	const real_t f = 1.0f / a;
	const Vector3 s = p_from - p_v0;
	const real_t u = f * s.dot(h);
	if (u < 0.0f || u > 1.0f) {
		return false;
	}
	const Vector3 q = s.cross(e1);
	const real_t v = f * p_dir.dot(q);
	if (v < 0.0f || u + v > 1.0f) {
		return false;
	}
	r_t = f * e2.dot(q);
	return true;
}

bool Geometry3D::ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res) {
	real_t t;
	if (!_line_triangle_param(p_from, p_dir, p_v0, p_v1, p_v2, t)) {
		return false;
	}
	if (t > CMP_TOLERANCE) {
		if (r_res) {
			*r_res = p_from + p_dir * t;
		}
		return true;
	}
	return false;
}

bool Geometry3D::segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res) {
	const Vector3 rel = p_to - p_from;
	real_t t;
	if (!_line_triangle_param(p_from, rel, p_v0, p_v1, p_v2, t)) {
		return false;
	}
	if (t > CMP_TOLERANCE && t <= 1.0f) {
		if (r_res) {
			*r_res = p_from + rel * t;
		}
		return true;
	}
	return false;
}

bool Geometry3D::segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius, Vector3 *r_res, Vector3 *r_norm) {
	const Vector3 sphere_pos = p_sphere_pos - p_from;
	const Vector3 rel = p_to - p_from;
	const real_t rel_l = rel.length();
	if (rel_l < CMP_TOLERANCE) {
		return false;
	}
	const Vector3 normal = rel / rel_l;

	const real_t sphere_d = normal.dot(sphere_pos);
	const real_t ray_distance = sphere_pos.distance_to(normal * sphere_d);
	if (ray_distance >= p_sphere_radius) {
		return false;
	}

	const real_t inters_d2 = p_sphere_radius * p_sphere_radius - ray_distance * ray_distance;
	real_t inters_d = sphere_d;
	if (inters_d2 >= CMP_TOLERANCE) {
		inters_d -= Math::sqrt(inters_d2);
	}

	// The entry point must lie on the segment.
	if (inters_d < 0 || inters_d > rel_l) {
		return false;
	}

	const Vector3 result = p_from + normal * inters_d;
	if (r_res) {
		*r_res = result;
	}
	if (r_norm) {
		*r_norm = (result - p_sphere_pos).normalized();
	}
	return true;
}

bool Geometry3D::segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, real_t p_height, real_t p_radius, Vector3 *r_res, Vector3 *r_norm, int p_cylinder_axis) {
	const Vector3 rel = p_to - p_from;
	const real_t rel_l = rel.length();
	if (rel_l < CMP_TOLERANCE) {
		return false;
	}

	ERR_FAIL_COND_V(p_cylinder_axis < 0, false);
	ERR_FAIL_COND_V(p_cylinder_axis > 2, false);
	Vector3 cylinder_axis;
	cylinder_axis[p_cylinder_axis] = 1.0f;

	// The direction across the segment's line and the axis: the segment's
	// distance to the axis is measured along it.
	const Vector3 crs = (rel / rel_l).cross(cylinder_axis);
	const real_t crs_len = crs.length();
	Vector3 axis_dir;
	if (crs_len < CMP_TOLERANCE) {
		axis_dir[(p_cylinder_axis + 1) % 3] = 1.0f;
	} else {
		axis_dir = crs / crs_len;
	}

	const real_t dist = axis_dir.dot(p_from);
	if (dist >= p_radius) {
		return false;
	}

	// Half the chord width of the cylinder in the segment's plane.
	const real_t w2 = p_radius * p_radius - dist * dist;
	if (w2 < CMP_TOLERANCE) {
		return false;
	}

	// In that plane the cylinder is a rectangle: radial coordinate, axial
	// coordinate.
	const Vector3 side_dir = axis_dir.cross(cylinder_axis).normalized();
	const Vector2 size(Math::sqrt(w2), p_height * 0.5f);
	const Vector2 from2d(side_dir.dot(p_from), p_from[p_cylinder_axis]);
	const Vector2 to2d(side_dir.dot(p_to), p_to[p_cylinder_axis]);

	real_t min = 0.0f;
	real_t max = 1.0f;
	int axis = -1;

	for (int i = 0; i < 2; i++) {
		const real_t seg_from = from2d[i];
		const real_t seg_to = to2d[i];
		const real_t box_begin = -size[i];
		const real_t box_end = size[i];
		real_t cmin;
		real_t cmax;

		if (seg_from < seg_to) {
			if (seg_from > box_end || seg_to < box_begin) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = (seg_from < box_begin) ? ((box_begin - seg_from) / length) : 0.0f;
			cmax = (seg_to > box_end) ? ((box_end - seg_from) / length) : 1.0f;
		} else {
			if (seg_to > box_end || seg_from < box_begin) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = (seg_from > box_end) ? (box_end - seg_from) / length : 0.0f;
			cmax = (seg_to < box_begin) ? (box_begin - seg_from) / length : 1.0f;
		}

		if (cmin > min) {
			min = cmin;
			axis = i;
		}
		if (cmax < max) {
			max = cmax;
		}
		if (max < min) {
			return false;
		}
	}

	const Vector3 result = p_from + (rel * min);
	// The side keeps the radial part of the point, a cap (or a start inside)
	// the axial part.
	Vector3 res_normal = result;
	if (axis == 0) {
		res_normal[p_cylinder_axis] = 0;
	} else {
		const int axis_side = (p_cylinder_axis + 1) % 3;
		res_normal[axis_side] = 0;
		const int axis_other = (p_cylinder_axis + 2) % 3;
		res_normal[axis_other] = 0;
	}
	res_normal = res_normal.normalized();

	if (r_res) {
		*r_res = result;
	}
	if (r_norm) {
		*r_norm = res_normal;
	}
	return true;
}

bool Geometry3D::segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const Plane *p_planes, int p_plane_count, Vector3 *r_res, Vector3 *r_norm) {
	const Vector3 rel = p_to - p_from;
	const real_t rel_l = rel.length();
	if (rel_l < CMP_TOLERANCE || p_plane_count <= 0) {
		return false;
	}
	const Vector3 dir = rel / rel_l;

	real_t min = -1e20f;
	real_t max = 1e20f;
	int min_index = -1;

	for (int i = 0; i < p_plane_count; i++) {
		const Plane &p = p_planes[i];
		const real_t den = p.normal.dot(dir);
		if (Math::abs(den) <= CMP_TOLERANCE) {
			// Parallel: outside this plane means outside the volume.
			if (p.is_point_over(p_from)) {
				return false;
			}
			continue;
		}

		const real_t dist = -p.distance_to(p_from) / den;
		if (den > 0.0f) {
			// Leaving through this plane.
			if (dist < max) {
				max = dist;
			}
		} else {
			// Entering through this plane.
			if (dist > min) {
				min = dist;
				min_index = i;
			}
		}
	}

	if (max <= min || min < 0.0f || min > rel_l || min_index == -1) {
		return false;
	}

	if (r_res) {
		*r_res = p_from + dir * min;
	}
	if (r_norm) {
		*r_norm = p_planes[min_index].normal;
	}
	return true;
}

Vector<Vector3> Geometry3D::clip_polygon(const Vector<Vector3> &p_polygon, const Plane &p_plane) {
	enum LocationCache {
		LOC_INSIDE = 1,
		LOC_BOUNDARY = 0,
		LOC_OUTSIDE = -1,
	};

	if (p_polygon.is_empty()) {
		return p_polygon;
	}

	const int count = (int)p_polygon.size();
	LocalVector<int8_t> location_cache;
	location_cache.resize(count);
	int inside_count = 0;
	int outside_count = 0;

	for (int a = 0; a < count; a++) {
		const real_t dist = p_plane.distance_to(p_polygon[a]);
		if (dist < -CMP_TOLERANCE) {
			location_cache[a] = LOC_INSIDE;
			inside_count++;
		} else if (dist > CMP_TOLERANCE) {
			location_cache[a] = LOC_OUTSIDE;
			outside_count++;
		} else {
			location_cache[a] = LOC_BOUNDARY;
		}
	}

	if (outside_count == 0) {
		return p_polygon; // No changes.
	} else if (inside_count == 0) {
		return Vector<Vector3>(); // Empty.
	}

	const auto crossing = [&p_plane](const Vector3 &p_p, const Vector3 &p_q) -> Vector3 {
		const Vector3 rel = p_p - p_q;
		return p_p + rel * (-p_plane.distance_to(p_p) / p_plane.normal.dot(rel));
	};

	int previous = count - 1;
	Vector<Vector3> clipped;

	for (int index = 0; index < count; index++) {
		const int loc = location_cache[index];
		if (loc == LOC_OUTSIDE) {
			if (location_cache[previous] == LOC_INSIDE) {
				clipped.push_back(crossing(p_polygon[previous], p_polygon[index]));
			}
		} else {
			if (loc == LOC_INSIDE && location_cache[previous] == LOC_OUTSIDE) {
				clipped.push_back(crossing(p_polygon[index], p_polygon[previous]));
			}
			clipped.push_back(p_polygon[index]);
		}
		previous = index;
	}

	return clipped;
}

Vector<Plane> Geometry3D::build_box_planes(const Vector3 &p_extents) {
	Vector<Plane> planes;
	planes.push_back(Plane(Vector3(1, 0, 0), p_extents.x));
	planes.push_back(Plane(Vector3(-1, 0, 0), p_extents.x));
	planes.push_back(Plane(Vector3(0, 1, 0), p_extents.y));
	planes.push_back(Plane(Vector3(0, -1, 0), p_extents.y));
	planes.push_back(Plane(Vector3(0, 0, 1), p_extents.z));
	planes.push_back(Plane(Vector3(0, 0, -1), p_extents.z));
	return planes;
}

// The outward normal of side i of p_sides around the axis; the angle and its
// sine and cosine are computed in double.
static Vector3 _side_normal(int p_side, int p_sides, int p_axis) {
	const double angle = (Math::TAU_64 / p_sides) * p_side;
	Vector3 normal;
	normal[(p_axis + 1) % 3] = (real_t)::cos(angle);
	normal[(p_axis + 2) % 3] = (real_t)::sin(angle);
	return normal;
}

Vector<Plane> Geometry3D::build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides, int p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;
	for (int i = 0; i < p_sides; i++) {
		planes.push_back(Plane(_side_normal(i, p_sides, p_axis), p_radius));
	}

	Vector3 axis;
	axis[p_axis] = 1.0f;
	planes.push_back(Plane(axis, p_height * 0.5f));
	planes.push_back(Plane(-axis, p_height * 0.5f));
	return planes;
}

Vector<Plane> Geometry3D::build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats, int p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;
	Vector3 axis;
	axis[p_axis] = 1.0f;
	// Mirrors a vector through the plane across the axis.
	Vector3 axis_neg;
	axis_neg[(p_axis + 1) % 3] = 1.0f;
	axis_neg[(p_axis + 2) % 3] = 1.0f;
	axis_neg[p_axis] = -1.0f;

	for (int i = 0; i < p_sides; i++) {
		const Vector3 normal = _side_normal(i, p_sides, p_axis);
		planes.push_back(Plane(normal, p_radius));

		for (int j = 1; j <= p_lats; j++) {
			const Vector3 plane_normal = normal.lerp(axis, (real_t)j / (real_t)p_lats).normalized();
			const Vector3 position = axis * p_height * 0.5f + plane_normal * p_radius;
			planes.push_back(Plane(plane_normal, position));
			planes.push_back(Plane(plane_normal * axis_neg, position * axis_neg));
		}
	}
	return planes;
}

Vector<Vector3> Geometry3D::compute_convex_mesh_points(const Plane *p_planes, int p_plane_count) {
	Vector<Vector3> points;

	// Every triple of planes, from the last plane down.
	for (int i = p_plane_count - 1; i >= 0; i--) {
		for (int j = i - 1; j >= 0; j--) {
			for (int k = j - 1; k >= 0; k--) {
				Vector3 convex_shape_point;
				if (!p_planes[i].intersect_3(p_planes[j], p_planes[k], &convex_shape_point)) {
					continue;
				}

				// Keep the point only when no other plane has it in front.
				bool excluded = false;
				for (int n = 0; n < p_plane_count; n++) {
					if (n != i && n != j && n != k) {
						const real_t dp = p_planes[n].normal.dot(convex_shape_point);
						if (dp - p_planes[n].d > CMP_TOLERANCE) {
							excluded = true;
							break;
						}
					}
				}
				if (!excluded) {
					points.push_back(convex_shape_point);
				}
			}
		}
	}
	return points;
}

Geometry3D::PolyhedronMesh Geometry3D::build_convex_mesh(const Vector<Plane> &p_planes) {
	PolyhedronMesh mesh;

	const int plane_count = (int)p_planes.size();
	for (int i = 0; i < plane_count; i++) {
		const Plane &p = p_planes[i];

		Vector3 ref = Vector3(0.0f, 1.0f, 0.0f);
		if (Math::abs(p.normal.dot(ref)) > 0.95f) {
			ref = Vector3(0.0f, 0.0f, 1.0f);
		}
		const Vector3 right = p.normal.cross(ref).normalized();
		const Vector3 up = p.normal.cross(right).normalized();
		const Vector3 center = p.get_center();

		// A large quad on the plane, clockwise seen from the normal's side,
		// cut down by every other plane.
		Vector<Vector3> vertices;
		vertices.push_back(center - up * 1024.0f + right * 1024.0f);
		vertices.push_back(center - up * 1024.0f - right * 1024.0f);
		vertices.push_back(center + up * 1024.0f - right * 1024.0f);
		vertices.push_back(center + up * 1024.0f + right * 1024.0f);

		for (int j = 0; j < plane_count; j++) {
			if (j == i) {
				continue;
			}
			const Plane &clip = p_planes[j];
			if (clip.normal.dot(p.normal) > 0.95f) {
				continue;
			}
			if (vertices.size() < 3) {
				break;
			}

			Vector<Vector3> new_vertices;
			const int vertex_count = (int)vertices.size();
			for (int k = 0; k < vertex_count; k++) {
				const Vector3 &v = vertices[k];
				const Vector3 &v_next = vertices[(k + 1) % vertex_count];
				const real_t dist = clip.distance_to(v);
				const real_t dist_next = clip.distance_to(v_next);
				if (dist <= 0.0f) {
					new_vertices.push_back(v);
				}
				if (dist * dist_next < 0.0f) {
					const Vector3 rel = v_next - v;
					const real_t den = clip.normal.dot(rel);
					if (Math::is_zero_approx(den)) {
						continue; // Almost parallel: no crossing point.
					}
					new_vertices.push_back(v + rel * (-dist / den));
				}
			}
			vertices = new_vertices;
		}

		if (vertices.size() < 3) {
			continue;
		}

		// Weld the loop's points to the mesh's vertices.
		PolyhedronMesh::Face face;
		face.plane = p;
		for (int j = 0; j < (int)vertices.size(); j++) {
			int idx = -1;
			for (uint32_t k = 0; k < mesh.vertices.size(); k++) {
				if (mesh.vertices[k].distance_to(vertices[j]) < 0.001f) {
					idx = (int)k;
					break;
				}
			}
			if (idx == -1) {
				idx = (int)mesh.vertices.size();
				mesh.vertices.push_back(vertices[j]);
			}
			face.indices.push_back(idx);
		}
		const int face_index = (int)mesh.faces.size();
		mesh.faces.push_back(face);

		// Each side of the face either completes an edge another face started
		// or starts one.
		const int index_count = (int)face.indices.size();
		for (int j = 0; j < index_count; j++) {
			const int a = face.indices[j];
			const int b = face.indices[(j + 1) % index_count];
			bool found = false;
			for (uint32_t k = 0; k < mesh.edges.size(); k++) {
				PolyhedronMesh::Edge &edge = mesh.edges[k];
				if ((edge.vertex_a == a && edge.vertex_b == b) || (edge.vertex_a == b && edge.vertex_b == a)) {
					edge.face_b = face_index;
					found = true;
					break;
				}
			}
			if (!found) {
				PolyhedronMesh::Edge edge;
				edge.vertex_a = a;
				edge.vertex_b = b;
				edge.face_a = face_index;
				edge.face_b = -1;
				mesh.edges.push_back(edge);
			}
		}
	}

	return mesh;
}
