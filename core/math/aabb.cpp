#include "core/math/aabb.h"

#include "core/error/error_macros.h"
#include "core/math/plane.h"
#include "core/math/box_slabs.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

AABB AABB::intersection(const AABB &p_aabb) const {
	const Vector3 src_min = position;
	const Vector3 src_max = position + size;
	const Vector3 dst_min = p_aabb.position;
	const Vector3 dst_max = p_aabb.position + p_aabb.size;

	if (src_min.x > dst_max.x || src_max.x < dst_min.x) {
		return AABB();
	}
	if (src_min.y > dst_max.y || src_max.y < dst_min.y) {
		return AABB();
	}
	if (src_min.z > dst_max.z || src_max.z < dst_min.z) {
		return AABB();
	}

	const Vector3 min = src_min.max(dst_min);
	const Vector3 max = src_max.min(dst_max);
	return AABB(min, max - min);
}

AABB AABB::merge(const AABB &p_with) const {
	AABB aabb = *this;
	aabb.merge_with(p_with);
	return aabb;
}

void AABB::merge_with(const AABB &p_aabb) {
	const Vector3 beg_1 = position;
	const Vector3 beg_2 = p_aabb.position;
	const Vector3 end_1 = size + beg_1;
	const Vector3 end_2 = p_aabb.size + beg_2;

	const Vector3 min = beg_1.min(beg_2);
	const Vector3 max = end_1.max(end_2);

	position = min;
	size = max - min;
}

AABB AABB::expand(const Vector3 &p_vector) const {
	AABB aabb = *this;
	aabb.expand_in_place(p_vector);
	return aabb;
}

void AABB::expand_in_place(const Vector3 &p_vector) {
	const Vector3 begin = position.min(p_vector);
	const Vector3 end = (position + size).max(p_vector);
	position = begin;
	size = end - begin;
}

AABB AABB::grow(real_t p_by) const {
	AABB aabb = *this;
	aabb.grow_in_place(p_by);
	return aabb;
}

void AABB::grow_in_place(real_t p_amount) {
	position.x -= p_amount;
	position.y -= p_amount;
	position.z -= p_amount;
	size.x += 2.0f * p_amount;
	size.y += 2.0f * p_amount;
	size.z += 2.0f * p_amount;
}

AABB AABB::abs() const {
	// MIN picks 0 for a NaN size, so a NaN size leaves the position alone.
	return AABB(position + size.minf(0), size.abs());
}

Vector3 AABB::get_support(const Vector3 &p_direction) const {
	Vector3 support = position;
	if (p_direction.x > 0.0f) {
		support.x += size.x;
	}
	if (p_direction.y > 0.0f) {
		support.y += size.y;
	}
	if (p_direction.z > 0.0f) {
		support.z += size.z;
	}
	return support;
}

// Ties go to the earlier axis.
int AABB::get_longest_axis_index() const {
	if (size.z > MAX(size.x, size.y)) {
		return 2;
	}
	return size.x < size.y ? 1 : 0;
}

Vector3 AABB::get_longest_axis() const {
	Vector3 axis;
	axis[get_longest_axis_index()] = 1;
	return axis;
}

real_t AABB::get_longest_axis_size() const {
	return size[get_longest_axis_index()];
}

int AABB::get_shortest_axis_index() const {
	if (size.z < MIN(size.x, size.y)) {
		return 2;
	}
	return size.y < size.x ? 1 : 0;
}

Vector3 AABB::get_shortest_axis() const {
	Vector3 axis;
	axis[get_shortest_axis_index()] = 1;
	return axis;
}

real_t AABB::get_shortest_axis_size() const {
	return size[get_shortest_axis_index()];
}

Vector3 AABB::get_endpoint(int p_point) const {
	switch (p_point) {
		case 0:
			return Vector3(position.x, position.y, position.z);
		case 1:
			return Vector3(position.x, position.y, position.z + size.z);
		case 2:
			return Vector3(position.x, position.y + size.y, position.z);
		case 3:
			return Vector3(position.x, position.y + size.y, position.z + size.z);
		case 4:
			return Vector3(position.x + size.x, position.y, position.z);
		case 5:
			return Vector3(position.x + size.x, position.y, position.z + size.z);
		case 6:
			return Vector3(position.x + size.x, position.y + size.y, position.z);
		case 7:
			return Vector3(position.x + size.x, position.y + size.y, position.z + size.z);
	}
	ERR_FAIL_V(Vector3());
}

void AABB::get_edge(int p_edge, Vector3 &r_from, Vector3 &r_to) const {
	ERR_FAIL_INDEX(p_edge, 12);
	const real_t x0 = position.x;
	const real_t y0 = position.y;
	const real_t z0 = position.z;
	const real_t x1 = position.x + size.x;
	const real_t y1 = position.y + size.y;
	const real_t z1 = position.z + size.z;
	switch (p_edge) {
		// Around the bottom face.
		case 0:
			r_from = Vector3(x1, y0, z0);
			r_to = Vector3(x0, y0, z0);
			break;
		case 1:
			r_from = Vector3(x1, y0, z1);
			r_to = Vector3(x1, y0, z0);
			break;
		case 2:
			r_from = Vector3(x0, y0, z1);
			r_to = Vector3(x1, y0, z1);
			break;
		case 3:
			r_from = Vector3(x0, y0, z0);
			r_to = Vector3(x0, y0, z1);
			break;
		// Around the top face.
		case 4:
			r_from = Vector3(x0, y1, z0);
			r_to = Vector3(x1, y1, z0);
			break;
		case 5:
			r_from = Vector3(x1, y1, z0);
			r_to = Vector3(x1, y1, z1);
			break;
		case 6:
			r_from = Vector3(x1, y1, z1);
			r_to = Vector3(x0, y1, z1);
			break;
		case 7:
			r_from = Vector3(x0, y1, z1);
			r_to = Vector3(x0, y1, z0);
			break;
		// Vertical edges.
		case 8:
			r_from = Vector3(x0, y0, z1);
			r_to = Vector3(x0, y1, z1);
			break;
		case 9:
			r_from = Vector3(x0, y0, z0);
			r_to = Vector3(x0, y1, z0);
			break;
		case 10:
			r_from = Vector3(x1, y0, z0);
			r_to = Vector3(x1, y1, z0);
			break;
		case 11:
			r_from = Vector3(x1, y0, z1);
			r_to = Vector3(x1, y1, z1);
			break;
	}
}

bool AABB::intersects_plane(const Plane &p_plane) const {
	bool over = false;
	bool under = false;
	for (int i = 0; i < 8; i++) {
		if (p_plane.distance_to(get_endpoint(i)) > 0) {
			over = true;
		} else {
			under = true;
		}
	}
	return under && over;
}

bool AABB::intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection_point, Vector3 *r_normal) const {
	real_t min = 0;
	int axis = 0;
	real_t sign = 0;
	if (!segment_clip_slabs<3>(p_from, p_to, position, size, min, axis, sign)) {
		return false;
	}

	if (r_normal) {
		Vector3 normal;
		normal[axis] = sign;
		*r_normal = normal;
	}
	if (r_intersection_point) {
		*r_intersection_point = p_from + (p_to - p_from) * min;
	}
	return true;
}

bool AABB::find_ray_entry(const Vector3 &p_from, const Vector3 &p_dir, bool &r_inside, Vector3 *r_intersection_point, Vector3 *r_normal) const {
	real_t tmin = 0;
	int axis = 0;
	const Vector3 end = position + size;
	if (!ray_clip_slabs<3>(p_from, p_dir, position, end, tmin, axis)) {
		return false;
	}

	r_inside = tmin < 0;
	if (r_intersection_point) {
		*r_intersection_point = p_from + p_dir * tmin;
		// Put the point exactly on the face it entered through.
		(*r_intersection_point)[axis] = (p_dir[axis] >= (real_t)0) ? position[axis] : end[axis];
	}
	if (r_normal) {
		Vector3 normal;
		normal[axis] = (p_dir[axis] >= (real_t)0) ? -1 : 1;
		*r_normal = normal;
	}
	return true;
}

Variant AABB::intersects_segment_bind(const Vector3 &p_from, const Vector3 &p_to) const {
	Vector3 inters;
	if (intersects_segment(p_from, p_to, &inters)) {
		return inters;
	}
	return Variant();
}

Variant AABB::intersects_ray_bind(const Vector3 &p_from, const Vector3 &p_dir) const {
	Vector3 inters;
	bool inside = false;
	if (find_ray_entry(p_from, p_dir, inside, &inters)) {
		// The entry point of a ray that starts inside lies behind it.
		if (inside) {
			return p_from;
		}
		return inters;
	}
	return Variant();
}

bool AABB::is_equal_approx(const AABB &p_aabb) const {
	return position.is_equal_approx(p_aabb.position) && size.is_equal_approx(p_aabb.size);
}

bool AABB::is_finite() const {
	return position.is_finite() && size.is_finite();
}

bool AABB::is_same(const AABB &p_aabb) const {
	return position.is_same(p_aabb.position) && size.is_same(p_aabb.size);
}

AABB::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}
