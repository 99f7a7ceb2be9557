#include "core/math/rect2i.h"

#include "core/string/ustring.h"

Rect2i Rect2i::intersection(const Rect2i &p_rect) const {
	Rect2i new_rect = p_rect;
	if (!intersects(new_rect)) {
		return Rect2i();
	}
	new_rect.position = p_rect.position.max(position);
	const Vector2i p_rect_end = p_rect.get_end();
	const Vector2i end = get_end();
	new_rect.size = p_rect_end.min(end) - new_rect.position;
	return new_rect;
}

Rect2i Rect2i::merge(const Rect2i &p_rect) const {
	Rect2i new_rect;
	new_rect.position = p_rect.position.min(position);
	new_rect.size = p_rect.get_end().max(get_end());
	new_rect.size = new_rect.size - new_rect.position; // Make the end a size again.
	return new_rect;
}

Rect2i Rect2i::expand(const Vector2i &p_vector) const {
	const Vector2i begin = position.min(p_vector);
	const Vector2i end = get_end().max(p_vector);
	return Rect2i(begin, end - begin);
}

Rect2i Rect2i::grow(int32_t p_amount) const {
	Rect2i g = *this;
	g.position -= Vector2i(p_amount, p_amount);
	g.size += Vector2i(p_amount, p_amount) * 2;
	return g;
}

Rect2i Rect2i::grow_side(unsigned int p_side, int32_t p_amount) const {
	return grow_individual(
			p_side == SIDE_LEFT ? p_amount : 0,
			p_side == SIDE_TOP ? p_amount : 0,
			p_side == SIDE_RIGHT ? p_amount : 0,
			p_side == SIDE_BOTTOM ? p_amount : 0);
}

Rect2i Rect2i::grow_individual(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom) const {
	Rect2i g = *this;
	g.position -= Vector2i(p_left, p_top);
	g.size += Vector2i(Math::wrap_add(p_left, p_right), Math::wrap_add(p_top, p_bottom));
	return g;
}

Rect2i Rect2i::abs() const {
	return Rect2i(position + size.mini(0), size.abs());
}

Rect2i::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}
