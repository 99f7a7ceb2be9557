#pragma once

// Axis-aligned rectangle of signed 32-bit integers: a position and a size.
// Ends (position + size) wrap around on overflow.

#include "core/math/rect2.h"
#include "core/math/vector2i.h"

class String;

struct [[nodiscard]] Rect2i {
	Vector2i position;
	Vector2i size;

	const Vector2i &get_position() const { return position; }
	void set_position(const Vector2i &p_pos) { position = p_pos; }
	const Vector2i &get_size() const { return size; }
	void set_size(const Vector2i &p_size) { size = p_size; }
	// The end (position + size) is derived; setting it changes the size.
	_FORCE_INLINE_ Vector2i get_end() const { return position + size; }
	void set_end(const Vector2i &p_end) { size = p_end - position; }

	// 64-bit product.
	int64_t get_area() const { return (int64_t)size.x * (int64_t)size.y; }
	// The half size truncates toward zero.
	_FORCE_INLINE_ Vector2i get_center() const { return position + (size / 2); }
	_FORCE_INLINE_ bool has_area() const { return size.x > 0 && size.y > 0; }

	// The right and bottom edges are outside.
	_FORCE_INLINE_ bool has_point(const Vector2i &p_point) const;
	// Rectangles that only touch do not intersect.
	_FORCE_INLINE_ bool intersects(const Rect2i &p_rect) const;
	// The other rectangle lies inside; borders may coincide.
	_FORCE_INLINE_ bool encloses(const Rect2i &p_rect) const;
	// The overlap, or the all-zero rectangle when the two do not intersect.
	Rect2i intersection(const Rect2i &p_rect) const;
	Rect2i merge(const Rect2i &p_rect) const;
	Rect2i expand(const Vector2i &p_vector) const;
	Rect2i grow(int32_t p_amount) const;
	// p_side is a Side value; any other value changes nothing.
	Rect2i grow_side(unsigned int p_side, int32_t p_amount) const;
	Rect2i grow_individual(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom) const;
	Rect2i abs() const;

	bool operator==(const Rect2i &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	bool operator!=(const Rect2i &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	// "[P: (x, y), S: (w, h)]".
	operator String() const;
	explicit operator Rect2() const { return Rect2(Vector2(position), Vector2(size)); }

	constexpr Rect2i() {}
	constexpr Rect2i(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height) :
			position(Vector2i(p_x, p_y)), size(Vector2i(p_width, p_height)) {}
	constexpr Rect2i(const Vector2i &p_pos, const Vector2i &p_size) :
			position(p_pos), size(p_size) {}
};

static_assert(sizeof(Rect2i) == 16, "Rect2i is four 32-bit integers.");

_FORCE_INLINE_ bool Rect2i::has_point(const Vector2i &p_point) const {
	const Vector2i end = get_end();
	return p_point.x >= position.x && p_point.y >= position.y && p_point.x < end.x && p_point.y < end.y;
}

_FORCE_INLINE_ bool Rect2i::intersects(const Rect2i &p_rect) const {
	const Vector2i end = get_end();
	const Vector2i other_end = p_rect.get_end();
	if (position.x >= other_end.x) {
		return false;
	}
	if (end.x <= p_rect.position.x) {
		return false;
	}
	if (position.y >= other_end.y) {
		return false;
	}
	if (end.y <= p_rect.position.y) {
		return false;
	}
	return true;
}

_FORCE_INLINE_ bool Rect2i::encloses(const Rect2i &p_rect) const {
	const Vector2i end = get_end();
	const Vector2i other_end = p_rect.get_end();
	return p_rect.position.x >= position.x && p_rect.position.y >= position.y &&
			other_end.x <= end.x && other_end.y <= end.y;
}

_FORCE_INLINE_ Rect2::operator Rect2i() const {
	return Rect2i(Vector2i(position), Vector2i(size));
}
