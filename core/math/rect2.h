#pragma once

// Axis-aligned rectangle of 32-bit floats: a position and a size. Sizes are
// meant to be non-negative; abs() turns any value into that form.

#include "core/math/vector2.h"

class String;
struct Rect2i;
struct Transform2D;

struct [[nodiscard]] Rect2 {
	Vector2 position;
	Vector2 size;

	const Vector2 &get_position() const { return position; }
	void set_position(const Vector2 &p_pos) { position = p_pos; }
	const Vector2 &get_size() const { return size; }
	void set_size(const Vector2 &p_size) { size = p_size; }
	// The end (position + size) is derived; setting it changes the size.
	_FORCE_INLINE_ Vector2 get_end() const { return position + size; }
	void set_end(const Vector2 &p_end) { size = p_end - position; }

	real_t get_area() const { return size.x * size.y; }
	_FORCE_INLINE_ Vector2 get_center() const { return position + (size / 2); }
	_FORCE_INLINE_ bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }

	// The right and bottom edges are outside.
	_FORCE_INLINE_ bool has_point(const Vector2 &p_point) const;
	// Rectangles that only touch intersect only when borders are included.
	_FORCE_INLINE_ bool intersects(const Rect2 &p_rect, bool p_include_borders = false) const;
	// The other rectangle lies inside; borders may coincide.
	_FORCE_INLINE_ bool encloses(const Rect2 &p_rect) const;
	// The overlap, or the all-zero rectangle when the two do not intersect.
	Rect2 intersection(const Rect2 &p_rect) const;
	Rect2 merge(const Rect2 &p_rect) const;
	Rect2 expand(const Vector2 &p_vector) const;
	Rect2 grow(real_t p_amount) const;
	// p_side is a Side value; any other value changes nothing.
	Rect2 grow_side(unsigned int p_side, real_t p_amount) const;
	Rect2 grow_individual(real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) const;
	Rect2 abs() const;
	// The corner farthest along a direction.
	Vector2 get_support(const Vector2 &p_direction) const;

	// Clipped segment test; a segment that starts inside gives the zero normal.
	bool intersects_segment(const Vector2 &p_from, const Vector2 &p_to, Vector2 *r_pos = nullptr, Vector2 *r_normal = nullptr) const;
	// Separating-axis test against a rectangle under a transform.
	bool overlaps_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const;

	bool is_equal_approx(const Rect2 &p_rect) const;
	bool is_finite() const;

	bool operator==(const Rect2 &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	bool operator!=(const Rect2 &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	// "[P: (x, y), S: (w, h)]".
	operator String() const;
	// Position and size truncated toward zero (defined in rect2i.h).
	explicit operator Rect2i() const;

	constexpr Rect2() {}
	constexpr Rect2(real_t p_x, real_t p_y, real_t p_width, real_t p_height) :
			position(Vector2(p_x, p_y)), size(Vector2(p_width, p_height)) {}
	constexpr Rect2(const Vector2 &p_pos, const Vector2 &p_size) :
			position(p_pos), size(p_size) {}
};

static_assert(sizeof(Rect2) == 16, "Rect2 is four 32-bit floats.");

_FORCE_INLINE_ bool Rect2::has_point(const Vector2 &p_point) const {
	if (p_point.x < position.x) {
		return false;
	}
	if (p_point.y < position.y) {
		return false;
	}
	if (p_point.x >= (position.x + size.x)) {
		return false;
	}
	if (p_point.y >= (position.y + size.y)) {
		return false;
	}
	return true;
}

_FORCE_INLINE_ bool Rect2::intersects(const Rect2 &p_rect, bool p_include_borders) const {
	if (p_include_borders) {
		if (position.x > (p_rect.position.x + p_rect.size.x)) {
			return false;
		}
		if ((position.x + size.x) < p_rect.position.x) {
			return false;
		}
		if (position.y > (p_rect.position.y + p_rect.size.y)) {
			return false;
		}
		if ((position.y + size.y) < p_rect.position.y) {
			return false;
		}
	} else {
		if (position.x >= (p_rect.position.x + p_rect.size.x)) {
			return false;
		}
		if ((position.x + size.x) <= p_rect.position.x) {
			return false;
		}
		if (position.y >= (p_rect.position.y + p_rect.size.y)) {
			return false;
		}
		if ((position.y + size.y) <= p_rect.position.y) {
			return false;
		}
	}
	return true;
}

_FORCE_INLINE_ bool Rect2::encloses(const Rect2 &p_rect) const {
	return (p_rect.position.x >= position.x) && (p_rect.position.y >= position.y) &&
			((p_rect.position.x + p_rect.size.x) <= (position.x + size.x)) &&
			((p_rect.position.y + p_rect.size.y) <= (position.y + size.y));
}
