#include "core/math/clipper_adaptor.h"

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <exception>
#include <queue>
#include <vector>

namespace ClipperAdaptor {

static double _scale_for(int p_precision) {
	return std::pow(10.0, (double)p_precision);
}

// Scales and rounds to the library's integers; false for a coordinate that is
// not finite or out of range.
static bool _to_int_paths(const PathsD &p_paths, double p_scale, ClipperLib::Paths &r_paths) {
	r_paths.resize(p_paths.size());
	for (uint32_t i = 0; i < p_paths.size(); i++) {
		const PathD &src = p_paths[i];
		ClipperLib::Path &dst = r_paths[i];
		dst.reserve(src.size());
		for (const PointD &pt : src) {
			const double x = std::round(pt.x * p_scale);
			const double y = std::round(pt.y * p_scale);
			if (!(std::fabs(x) <= MAX_COORD) || !(std::fabs(y) <= MAX_COORD)) {
				return false;
			}
			dst.emplace_back((ClipperLib::cInt)x, (ClipperLib::cInt)y);
		}
	}
	return true;
}

static void _from_int_paths(const ClipperLib::Paths &p_paths, double p_scale, PathsD &r_paths) {
	const double inv_scale = 1.0 / p_scale;
	r_paths.clear();
	r_paths.reserve((uint32_t)p_paths.size());
	for (const ClipperLib::Path &src : p_paths) {
		PathD dst;
		dst.reserve((uint32_t)src.size());
		for (const ClipperLib::IntPoint &pt : src) {
			dst.push_back(PointD((double)pt.X * inv_scale, (double)pt.Y * inv_scale));
		}
		r_paths.push_back(std::move(dst));
	}
}

static ClipperLib::ClipType _clip_type(ClipType p_type) {
	switch (p_type) {
		case ClipType::INTERSECTION:
			return ClipperLib::ctIntersection;
		case ClipType::DIFFERENCE:
			return ClipperLib::ctDifference;
		case ClipType::XOR:
			return ClipperLib::ctXor;
		case ClipType::UNION:
		default:
			return ClipperLib::ctUnion;
	}
}

static ClipperLib::PolyFillType _fill_type(FillRule p_rule) {
	switch (p_rule) {
		case FillRule::NON_ZERO:
			return ClipperLib::pftNonZero;
		case FillRule::POSITIVE:
			return ClipperLib::pftPositive;
		case FillRule::NEGATIVE:
			return ClipperLib::pftNegative;
		case FillRule::EVEN_ODD:
		default:
			return ClipperLib::pftEvenOdd;
	}
}

static ClipperLib::JoinType _join_type(JoinType p_type) {
	switch (p_type) {
		case JoinType::ROUND:
			return ClipperLib::jtRound;
		case JoinType::MITER:
			return ClipperLib::jtMiter;
		case JoinType::SQUARE:
		default:
			return ClipperLib::jtSquare;
	}
}

static ClipperLib::EndType _end_type(EndType p_type) {
	switch (p_type) {
		case EndType::JOINED:
			return ClipperLib::etClosedLine;
		case EndType::BUTT:
			return ClipperLib::etOpenButt;
		case EndType::SQUARE:
			return ClipperLib::etOpenSquare;
		case EndType::ROUND:
			return ClipperLib::etOpenRound;
		case EndType::POLYGON:
		default:
			return ClipperLib::etClosedPolygon;
	}
}

static void _append(PathsD &r_to, const PathsD &p_from) {
	for (const PathD &path : p_from) {
		r_to.push_back(path);
	}
}

// ClipperD

ClipperD::ClipperD(int p_precision) :
		precision(p_precision) {
}

void ClipperD::add_subject(const PathsD &p_paths) {
	_append(subjects, p_paths);
}

void ClipperD::add_open_subject(const PathsD &p_paths) {
	_append(open_subjects, p_paths);
}

void ClipperD::add_clip(const PathsD &p_paths) {
	_append(clips, p_paths);
}

void ClipperD::clear() {
	subjects.clear();
	open_subjects.clear();
	clips.clear();
}

bool ClipperD::execute(ClipType p_clip_type, FillRule p_fill_rule, PathsD &r_closed) {
	PathsD open;
	return execute(p_clip_type, p_fill_rule, r_closed, open);
}

bool ClipperD::execute(ClipType p_clip_type, FillRule p_fill_rule, PathsD &r_closed, PathsD &r_open) {
	r_closed.clear();
	r_open.clear();
	const double scale = _scale_for(precision);
	ClipperLib::Paths subject_paths, open_paths, clip_paths;
	if (!_to_int_paths(subjects, scale, subject_paths) || !_to_int_paths(open_subjects, scale, open_paths) || !_to_int_paths(clips, scale, clip_paths)) {
		return false;
	}

	const ClipperLib::PolyFillType fill = _fill_type(p_fill_rule);
	ClipperLib::Paths closed_solution, open_solution;
	try {
		ClipperLib::Clipper clipper(preserve_collinear ? ClipperLib::ioPreserveCollinear : 0);
		clipper.AddPaths(subject_paths, ClipperLib::ptSubject, true);
		clipper.AddPaths(open_paths, ClipperLib::ptSubject, false);
		clipper.AddPaths(clip_paths, ClipperLib::ptClip, true);
		if (open_paths.empty()) {
			if (!clipper.Execute(_clip_type(p_clip_type), closed_solution, fill, fill)) {
				return false;
			}
		} else {
			// Open results come only through the polygon tree.
			ClipperLib::PolyTree tree;
			if (!clipper.Execute(_clip_type(p_clip_type), tree, fill, fill)) {
				return false;
			}
			ClipperLib::ClosedPathsFromPolyTree(tree, closed_solution);
			ClipperLib::OpenPathsFromPolyTree(tree, open_solution);
		}
	} catch (const std::exception &) {
		// The library refuses coordinates it cannot handle by throwing.
		return false;
	}

	_from_int_paths(closed_solution, scale, r_closed);
	_from_int_paths(open_solution, scale, r_open);
	return true;
}

// Free functions

PathsD union_paths(const PathsD &p_subjects, FillRule p_fill_rule, int p_precision) {
	PathsD result;
	ClipperD clipper(p_precision);
	clipper.add_subject(p_subjects);
	clipper.execute(ClipType::UNION, p_fill_rule, result);
	return result;
}

PathsD inflate_paths(const PathsD &p_paths, double p_delta, JoinType p_join_type, EndType p_end_type, double p_miter_limit, int p_precision, double p_arc_tolerance) {
	if (p_delta == 0.0) {
		return p_paths;
	}
	const double scale = _scale_for(p_precision);
	ClipperLib::Paths paths;
	if (!_to_int_paths(p_paths, scale, paths)) {
		return PathsD();
	}
	const double delta = p_delta * scale;
	if (!(std::fabs(delta) <= MAX_COORD)) {
		return PathsD();
	}

	ClipperLib::Paths solution;
	try {
		ClipperLib::ClipperOffset offset(p_miter_limit, p_arc_tolerance);
		offset.AddPaths(paths, _join_type(p_join_type), _end_type(p_end_type));
		offset.Execute(solution, delta);
	} catch (const std::exception &) {
		return PathsD();
	}

	PathsD result;
	_from_int_paths(solution, scale, result);
	return result;
}

// Squared distance of p from the line through a and b (from a when they coincide).
static double _perpendicular_distance_squared(const PointD &p_p, const PointD &p_a, const PointD &p_b) {
	const double dx = p_b.x - p_a.x;
	const double dy = p_b.y - p_a.y;
	const double px = p_p.x - p_a.x;
	const double py = p_p.y - p_a.y;
	const double len_sq = dx * dx + dy * dy;
	if (len_sq == 0.0) {
		return px * px + py * py;
	}
	const double c = px * dy - py * dx;
	return c * c / len_sq;
}

static PathD _simplify_closed(const PathD &p_path, double p_epsilon_squared) {
	const uint32_t n = p_path.size();
	if (n <= 3) {
		return p_path;
	}

	std::vector<uint32_t> prev(n), next(n), version(n, 0);
	std::vector<double> dist(n);
	std::vector<bool> removed(n, false);
	for (uint32_t i = 0; i < n; i++) {
		prev[i] = (i == 0) ? n - 1 : i - 1;
		next[i] = (i == n - 1) ? 0 : i + 1;
	}

	// Smallest distance first, lower index on ties.
	struct Entry {
		double dist;
		uint32_t index;
		uint32_t version;
		bool operator<(const Entry &p_other) const {
			return dist != p_other.dist ? dist > p_other.dist : index > p_other.index;
		}
	};
	std::priority_queue<Entry> queue;
	for (uint32_t i = 0; i < n; i++) {
		dist[i] = _perpendicular_distance_squared(p_path[i], p_path[prev[i]], p_path[next[i]]);
		if (dist[i] <= p_epsilon_squared) {
			queue.push({ dist[i], i, 0 });
		}
	}

	uint32_t remaining = n;
	while (!queue.empty() && remaining > 3) {
		const Entry e = queue.top();
		queue.pop();
		if (removed[e.index] || e.version != version[e.index]) {
			continue;
		}
		removed[e.index] = true;
		remaining--;
		const uint32_t a = prev[e.index];
		const uint32_t b = next[e.index];
		next[a] = b;
		prev[b] = a;
		for (uint32_t j : { a, b }) {
			version[j]++;
			dist[j] = _perpendicular_distance_squared(p_path[j], p_path[prev[j]], p_path[next[j]]);
			if (dist[j] <= p_epsilon_squared) {
				queue.push({ dist[j], j, version[j] });
			}
		}
	}

	PathD result;
	result.reserve(remaining);
	for (uint32_t i = 0; i < n; i++) {
		if (!removed[i]) {
			result.push_back(p_path[i]);
		}
	}
	return result;
}

PathsD simplify_paths(const PathsD &p_paths, double p_epsilon) {
	PathsD result;
	result.reserve(p_paths.size());
	const double epsilon_squared = p_epsilon * p_epsilon;
	for (const PathD &path : p_paths) {
		result.push_back(_simplify_closed(path, epsilon_squared));
	}
	return result;
}

double area(const PathD &p_path) {
	const uint32_t n = p_path.size();
	if (n < 3) {
		return 0.0;
	}
	double a = 0.0;
	const PointD *prev = &p_path[n - 1];
	for (const PointD &cur : p_path) {
		a += (prev->y + cur.y) * (prev->x - cur.x);
		prev = &cur;
	}
	return a * 0.5;
}

} // namespace ClipperAdaptor
