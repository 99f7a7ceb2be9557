#include "core/math/rect2.h"

#include "core/math/box_slabs.h"
#include "core/math/transform_2d.h"
#include "core/string/ustring.h"

Rect2 Rect2::intersection(const Rect2 &p_rect) const {
	Rect2 new_rect = p_rect;
	if (!intersects(new_rect)) {
		return Rect2();
	}
	new_rect.position = p_rect.position.max(position);
	const Vector2 p_rect_end = p_rect.position + p_rect.size;
	const Vector2 end = position + size;
	new_rect.size = p_rect_end.min(end) - new_rect.position;
	return new_rect;
}

Rect2 Rect2::merge(const Rect2 &p_rect) const {
	Rect2 new_rect;
	new_rect.position = p_rect.position.min(position);
	new_rect.size = (p_rect.position + p_rect.size).max(position + size);
	new_rect.size = new_rect.size - new_rect.position; // Make the end a size again.
	return new_rect;
}

Rect2 Rect2::expand(const Vector2 &p_vector) const {
	const Vector2 begin = position.min(p_vector);
	const Vector2 end = (position + size).max(p_vector);
	return Rect2(begin, end - begin);
}

Rect2 Rect2::grow(real_t p_amount) const {
	Rect2 g = *this;
	g.position.x -= p_amount;
	g.position.y -= p_amount;
	g.size.x += p_amount * 2;
	g.size.y += p_amount * 2;
	return g;
}

Rect2 Rect2::grow_side(unsigned int p_side, real_t p_amount) const {
	return grow_individual(
			p_side == SIDE_LEFT ? p_amount : 0,
			p_side == SIDE_TOP ? p_amount : 0,
			p_side == SIDE_RIGHT ? p_amount : 0,
			p_side == SIDE_BOTTOM ? p_amount : 0);
}

Rect2 Rect2::grow_individual(real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) const {
	Rect2 g = *this;
	g.position.x -= p_left;
	g.position.y -= p_top;
	g.size.x += p_left + p_right;
	g.size.y += p_top + p_bottom;
	return g;
}

Rect2 Rect2::abs() const {
	// MIN picks 0 for a NaN size, so a NaN size leaves the position alone.
	return Rect2(position + size.minf(0), size.abs());
}

Vector2 Rect2::get_support(const Vector2 &p_direction) const {
	Vector2 support = position;
	if (p_direction.x > 0.0f) {
		support.x += size.x;
	}
	if (p_direction.y > 0.0f) {
		support.y += size.y;
	}
	return support;
}

bool Rect2::intersects_segment(const Vector2 &p_from, const Vector2 &p_to, Vector2 *r_pos, Vector2 *r_normal) const {
	real_t min = 0;
	int axis = 0;
	real_t sign = 0;
	if (!segment_clip_slabs<2>(p_from, p_to, position, size, min, axis, sign)) {
		return false;
	}

	if (r_normal) {
		Vector2 normal;
		normal[axis] = sign;
		*r_normal = normal;
	}
	if (r_pos) {
		*r_pos = p_from + (p_to - p_from) * min;
	}
	return true;
}

bool Rect2::overlaps_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const {
	const Vector2 xf_points[4] = {
		p_xform.xform(p_rect.position),
		p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y)),
		p_xform.xform(Vector2(p_rect.position.x, p_rect.position.y + p_rect.size.y)),
		p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y + p_rect.size.y)),
	};
	const Vector2 end = position + size;

	// Separated along the axes of this rectangle.
	bool low_y = false, high_y = false, low_x = false, high_x = false;
	for (int i = 0; i < 4; i++) {
		high_y = high_y || xf_points[i].y > position.y;
		low_y = low_y || xf_points[i].y < end.y;
		high_x = high_x || xf_points[i].x > position.x;
		low_x = low_x || xf_points[i].x < end.x;
	}
	if (!high_y || !low_y || !high_x || !low_x) {
		return false;
	}

	// Separated along the (unnormalized) axes of the transform.
	const Vector2 own_points[4] = {
		position,
		Vector2(end.x, position.y),
		Vector2(position.x, end.y),
		end,
	};
	for (int a = 0; a < 2; a++) {
		const Vector2 axis = p_xform.columns[a];
		real_t own_min = own_points[0].dot(axis);
		real_t own_max = own_min;
		real_t xf_min = xf_points[0].dot(axis);
		real_t xf_max = xf_min;
		for (int i = 1; i < 4; i++) {
			const real_t own_d = own_points[i].dot(axis);
			own_min = MIN(own_min, own_d);
			own_max = MAX(own_max, own_d);
			const real_t xf_d = xf_points[i].dot(axis);
			xf_min = MIN(xf_min, xf_d);
			xf_max = MAX(xf_max, xf_d);
		}
		if (own_min > xf_max || xf_min > own_max) {
			return false;
		}
	}
	return true;
}

bool Rect2::is_equal_approx(const Rect2 &p_rect) const {
	return position.is_equal_approx(p_rect.position) && size.is_equal_approx(p_rect.size);
}

bool Rect2::is_finite() const {
	return position.is_finite() && size.is_finite();
}

Rect2::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}
