#pragma once

// Double-precision polygon clipping, offsetting and simplification on top of
// the Clipper 1 library (libpolyclipping). Coordinates are scaled by 10^precision
// and rounded to integers for the library, then scaled back. A coordinate that
// is not finite or too large for the integer range makes the operation fail
// (an empty result), never undefined behaviour.
//
// Compared with Clipper2, whose operations this mirrors, results may start at
// another vertex and list their paths in another order.

#include "core/templates/local_vector.h"

namespace ClipperAdaptor {

struct PointD {
	double x = 0.0;
	double y = 0.0;
	PointD() {}
	PointD(double p_x, double p_y) :
			x(p_x), y(p_y) {}
	bool operator==(const PointD &p_other) const { return x == p_other.x && y == p_other.y; }
};

typedef LocalVector<PointD> PathD;
typedef LocalVector<PathD> PathsD;

enum class ClipType {
	INTERSECTION,
	UNION,
	DIFFERENCE,
	XOR,
};

enum class FillRule {
	EVEN_ODD,
	NON_ZERO,
	POSITIVE,
	NEGATIVE,
};

enum class JoinType {
	SQUARE,
	ROUND,
	MITER,
};

enum class EndType {
	POLYGON,
	JOINED,
	BUTT,
	SQUARE,
	ROUND,
};

// Largest magnitude of a scaled coordinate.
constexpr double MAX_COORD = (double)(INT64_MAX >> 2);

// A boolean operation of subject paths (closed or open) against clip paths.
class ClipperD {
	int precision = 2;
	bool preserve_collinear = true;
	PathsD subjects;
	PathsD open_subjects;
	PathsD clips;

public:
	explicit ClipperD(int p_precision = 2);

	// When off, vertices between collinear edges are removed from the result.
	void set_preserve_collinear(bool p_enable) { preserve_collinear = p_enable; }
	bool get_preserve_collinear() const { return preserve_collinear; }

	void add_subject(const PathsD &p_paths);
	void add_open_subject(const PathsD &p_paths);
	void add_clip(const PathsD &p_paths);
	void clear();

	// Closed result paths: outlines with positive area, holes negative (y up).
	bool execute(ClipType p_clip_type, FillRule p_fill_rule, PathsD &r_closed);
	// Also the pieces of the open subjects.
	bool execute(ClipType p_clip_type, FillRule p_fill_rule, PathsD &r_closed, PathsD &r_open);
};

// Union of the subjects alone; empty on failure.
PathsD union_paths(const PathsD &p_subjects, FillRule p_fill_rule, int p_precision = 2);

// Grows (positive delta) or shrinks closed paths, or widens open ones on both
// sides. A zero delta returns the paths unchanged; empty on failure.
PathsD inflate_paths(const PathsD &p_paths, double p_delta, JoinType p_join_type, EndType p_end_type, double p_miter_limit = 2.0, int p_precision = 2, double p_arc_tolerance = 0.0);

// Removes from closed paths every vertex that lies less than epsilon from the
// line through its two neighbours, the nearest first; paths keep at least 3 points.
PathsD simplify_paths(const PathsD &p_paths, double p_epsilon);

// Signed area, positive for counter-clockwise order in y-up axes.
double area(const PathD &p_path);

} // namespace ClipperAdaptor
