#pragma once

// Comparisons of polygons that ignore where a result starts, and optionally
// its direction, for results whose start point is up to a library.

#include "core/math/vector2.h"
#include "core/templates/vector.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

typedef std::vector<Vector2> Poly;

inline Vector<Vector2> to_vector(const Poly &p_points) {
	Vector<Vector2> v;
	for (const Vector2 &p : p_points) {
		v.push_back(p);
	}
	return v;
}

inline Poly to_poly(const Vector<Vector2> &p_points) {
	return Poly(p_points.begin(), p_points.end());
}

inline std::string poly_text(const Poly &p_poly) {
	std::ostringstream s;
	for (const Vector2 &p : p_poly) {
		s << "(" << p.x << ", " << p.y << ") ";
	}
	return s.str();
}

// Same cyclic sequence of points (within p_tolerance per component), from any
// start; with p_any_direction also read backwards.
inline bool same_cycle(const Poly &p_a, const Poly &p_b, bool p_any_direction, float p_tolerance = 1e-4f) {
	const size_t n = p_a.size();
	if (n != p_b.size()) {
		return false;
	}
	if (n == 0) {
		return true;
	}
	auto near = [p_tolerance](const Vector2 &a, const Vector2 &b) {
		return std::fabs(a.x - b.x) <= p_tolerance && std::fabs(a.y - b.y) <= p_tolerance;
	};
	for (int dir = 0; dir < (p_any_direction ? 2 : 1); dir++) {
		for (size_t start = 0; start < n; start++) {
			bool all = true;
			for (size_t i = 0; i < n && all; i++) {
				const size_t j = dir == 0 ? (start + i) % n : (start + n - i) % n;
				all = near(p_a[i], p_b[j]);
			}
			if (all) {
				return true;
			}
		}
	}
	return false;
}

// Every expected polygon matches exactly one result polygon, in any order.
inline bool same_polygon_set(const Vector<Vector<Vector2>> &p_result, const std::vector<Poly> &p_expected, bool p_any_direction, float p_tolerance = 1e-4f) {
	if ((size_t)p_result.size() != p_expected.size()) {
		return false;
	}
	std::vector<bool> used(p_expected.size(), false);
	for (const Vector<Vector2> &r : p_result) {
		bool found = false;
		for (size_t i = 0; i < p_expected.size() && !found; i++) {
			if (!used[i] && same_cycle(to_poly(r), p_expected[i], p_any_direction, p_tolerance)) {
				used[i] = true;
				found = true;
			}
		}
		if (!found) {
			return false;
		}
	}
	return true;
}

inline std::string polygons_text(const Vector<Vector<Vector2>> &p_polys) {
	std::string s;
	for (const Vector<Vector2> &p : p_polys) {
		s += "[" + poly_text(to_poly(p)) + "] ";
	}
	return s;
}

// Shoelace area in double, positive for counter-clockwise order in y-up axes.
inline double signed_area(const Poly &p_poly) {
	double a = 0.0;
	const size_t n = p_poly.size();
	for (size_t i = 0; i < n; i++) {
		const Vector2 &p = p_poly[i];
		const Vector2 &q = p_poly[(i + 1) % n];
		a += (double)p.x * q.y - (double)q.x * p.y;
	}
	return a * 0.5;
}
