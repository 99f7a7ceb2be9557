#pragma once

// Points, sizes and rectangles of the window system, in points (doubles).
// Screen rectangles have their origin at the bottom-left corner of the
// primary screen with y growing upwards; window and view rectangles are
// relative to their window or view, also bottom-left.

namespace host {

struct Point {
	double x = 0.0;
	double y = 0.0;
	bool operator==(const Point &p_other) const { return x == p_other.x && y == p_other.y; }
	bool operator!=(const Point &p_other) const { return !(*this == p_other); }
};

struct Size {
	double width = 0.0;
	double height = 0.0;
	bool operator==(const Size &p_other) const { return width == p_other.width && height == p_other.height; }
	bool operator!=(const Size &p_other) const { return !(*this == p_other); }
};

struct Rect {
	Point origin;
	Size size;

	Rect() {}
	Rect(double p_x, double p_y, double p_width, double p_height) :
			origin{ p_x, p_y }, size{ p_width, p_height } {}

	double min_x() const { return origin.x; }
	double min_y() const { return origin.y; }
	double max_x() const { return origin.x + size.width; }
	double max_y() const { return origin.y + size.height; }
	bool is_zero() const { return origin.x == 0.0 && origin.y == 0.0 && size.width == 0.0 && size.height == 0.0; }
	// Whether the point lies inside, lower and left edges included, upper and
	// right edges excluded (the system's point-in-rect rule, not flipped).
	bool contains(const Point &p_point) const {
		return p_point.x >= min_x() && p_point.x < max_x() && p_point.y >= min_y() && p_point.y < max_y();
	}
	bool operator==(const Rect &p_other) const { return origin == p_other.origin && size == p_other.size; }
	bool operator!=(const Rect &p_other) const { return !(*this == p_other); }
};

// A colour with components in 0..1.
struct Rgba {
	double r = 0.0;
	double g = 0.0;
	double b = 0.0;
	double a = 0.0;
	bool operator==(const Rgba &p_other) const { return r == p_other.r && g == p_other.g && b == p_other.b && a == p_other.a; }
};

} // namespace host
