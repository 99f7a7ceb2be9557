#include "core/math/geometry_2d.h"

#include "core/math/clipper_adaptor.h"
#include "core/math/delaunay_triangulator_2d.h"
#include "core/math/polygon_partitioner.h"
#include "core/math/triangulate.h"

#include <cstdint>

// Points, segments, lines and circles

bool Geometry2D::is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	return p_point.distance_squared_to(p_circle_pos) <= p_circle_radius * p_circle_radius;
}

real_t Geometry2D::segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	const Vector2 line_vec = p_to - p_from;
	const Vector2 vec_to_line = p_from - p_circle_pos;

	// Roots of |from + t (to - from) - centre|^2 = radius^2.
	const real_t a = line_vec.dot(line_vec);
	const real_t b = 2.0f * vec_to_line.dot(line_vec);
	const real_t c = vec_to_line.dot(vec_to_line) - p_circle_radius * p_circle_radius;

	const real_t discriminant = b * b - 4.0f * a * c;
	if (discriminant < 0.0f) {
		return -1.0f;
	}
	const real_t sqrt_discriminant = Math::sqrt(discriminant);
	const real_t r1 = (-b - sqrt_discriminant) / (2.0f * a);
	const real_t r2 = (-b + sqrt_discriminant) / (2.0f * a);

	// A segment that starts inside the circle gives the exit.
	if (r1 >= 0.0f && r1 <= 1.0f) {
		return r1;
	}
	if (r2 >= 0.0f && r2 <= 1.0f) {
		return r2;
	}
	return -1.0f;
}

bool Geometry2D::segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b, Vector2 *r_result) {
	const Vector2 B = p_to_a - p_from_a;
	const Vector2 C = p_from_b - p_from_a;
	const Vector2 D = p_to_b - p_from_a;

	const real_t ab_len = B.dot(B);
	if (ab_len <= 0.0f) {
		return false;
	}

	// Segment b in the frame of segment a, scaled so that a runs from 0 to 1.
	const Vector2 Bn = B / ab_len;
	const Vector2 Cf(C.x * Bn.x + C.y * Bn.y, C.y * Bn.x - C.x * Bn.y);
	const Vector2 Df(D.x * Bn.x + D.y * Bn.y, D.y * Bn.x - D.x * Bn.y);

	if ((Cf.y < -CMP_TOLERANCE && Df.y < -CMP_TOLERANCE) || (Cf.y > CMP_TOLERANCE && Df.y > CMP_TOLERANCE)) {
		return false;
	}
	// Parallel or collinear.
	if (Math::is_equal_approx(Cf.y, Df.y)) {
		return false;
	}

	const real_t ab_pos = Df.x + (Cf.x - Df.x) * Df.y / (Df.y - Cf.y);
	if (ab_pos < 0.0f || ab_pos > 1.0f) {
		return false;
	}
	if (r_result) {
		*r_result = p_from_a + B * ab_pos;
	}
	return true;
}

bool Geometry2D::line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b, Vector2 &r_result) {
	const real_t denom = p_dir_b.y * p_dir_a.x - p_dir_b.x * p_dir_a.y;
	if (Math::abs(denom) < CMP_TOLERANCE) {
		// Parallel.
		return false;
	}
	const Vector2 v = p_from_a - p_from_b;
	const real_t t = (p_dir_b.x * v.y - p_dir_b.y * v.x) / denom;
	r_result = p_from_a + p_dir_a * t;
	return true;
}

real_t Geometry2D::get_closest_points_between_segments(const Vector2 &p_p1, const Vector2 &p_q1, const Vector2 &p_p2, const Vector2 &p_q2, Vector2 &r_c1, Vector2 &r_c2) {
	const Vector2 d1 = p_q1 - p_p1;
	const Vector2 d2 = p_q2 - p_p2;
	const Vector2 r = p_p1 - p_p2;
	const real_t a = d1.dot(d1);
	const real_t e = d2.dot(d2);
	const real_t f = d2.dot(r);
	real_t s = 0.0f;
	real_t t = 0.0f;

	if (a <= CMP_TOLERANCE && e <= CMP_TOLERANCE) {
		// Both segments are points.
		r_c1 = p_p1;
		r_c2 = p_p2;
		return (r_c1 - r_c2).length();
	}
	if (a <= CMP_TOLERANCE) {
		t = CLAMP(f / e, 0.0f, 1.0f);
	} else {
		const real_t c = d1.dot(r);
		if (e <= CMP_TOLERANCE) {
			s = CLAMP(-c / a, 0.0f, 1.0f);
		} else {
			const real_t b = d1.dot(d2);
			const real_t denom = a * e - b * b;
			if (denom != 0.0f) {
				s = CLAMP((b * f - c * e) / denom, 0.0f, 1.0f);
			}
			t = (b * s + f) / e;
			if (t < 0.0f) {
				t = 0.0f;
				s = CLAMP(-c / a, 0.0f, 1.0f);
			} else if (t > 1.0f) {
				t = 1.0f;
				s = CLAMP((b - c) / a, 0.0f, 1.0f);
			}
		}
	}
	r_c1 = p_p1 + d1 * s;
	r_c2 = p_p2 + d2 * t;
	return (r_c1 - r_c2).length();
}

Vector2 Geometry2D::get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
	const Vector2 n = p_b - p_a;
	const real_t l2 = n.length_squared();
	if (l2 < 1e-20f) {
		return p_a;
	}
	const real_t d = n.dot(p_point - p_a) / l2;
	if (d <= 0.0f) {
		return p_a;
	}
	if (d >= 1.0f) {
		return p_b;
	}
	return p_a + n * d;
}

Vector2 Geometry2D::get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
	const Vector2 n = p_b - p_a;
	const real_t l2 = n.length_squared();
	if (l2 < 1e-20f) {
		return p_a;
	}
	const real_t d = n.dot(p_point - p_a) / l2;
	return p_a + n * d;
}

// Triangles and polygons

bool Geometry2D::point_is_inside_triangle(const Vector2 &p_s, const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c) {
	const Vector2 an = p_a - p_s;
	const Vector2 bn = p_b - p_s;
	const Vector2 cn = p_c - p_s;

	const bool orientation = an.cross(bn) > 0;
	if ((bn.cross(cn) > 0) != orientation) {
		return false;
	}
	return (cn.cross(an) > 0) == orientation;
}

bool Geometry2D::is_polygon_clockwise(const Vector<Vector2> &p_polygon) {
	const int c = p_polygon.size();
	if (c < 3) {
		return false;
	}
	const Vector2 *p = p_polygon.ptr();
	real_t sum = 0.0f;
	for (int i = 0; i < c; i++) {
		const Vector2 &v1 = p[i];
		const Vector2 &v2 = p[(i + 1) % c];
		sum += (v2.x - v1.x) * (v2.y + v1.y);
	}
	return sum > 0.0f;
}

bool Geometry2D::is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon) {
	const int c = p_polygon.size();
	if (c < 3) {
		return false;
	}
	const Vector2 *p = p_polygon.ptr();
	Vector2 further_away(-1e20f, -1e20f);
	Vector2 further_away_opposite(1e20f, 1e20f);
	for (int i = 0; i < c; i++) {
		further_away = further_away.max(p[i]);
		further_away_opposite = further_away_opposite.min(p[i]);
	}
	// A point outside chosen so that the ray rarely meets a vertex exactly.
	further_away += (further_away - further_away_opposite) * Vector2(1.221313f, 1.512312f);

	int intersections = 0;
	for (int i = 0; i < c; i++) {
		const Vector2 &v1 = p[i];
		const Vector2 &v2 = p[(i + 1) % c];
		Vector2 res;
		if (segment_intersects_segment(v1, v2, p_point, further_away, &res)) {
			intersections++;
			if (res.is_equal_approx(p_point)) {
				// On the boundary.
				return true;
			}
		}
	}
	return (intersections & 1) == 1;
}

Vector<int32_t> Geometry2D::triangulate_polygon(const Vector<Vector2> &p_polygon) {
	Vector<int32_t> triangles;
	if (!Triangulate::triangulate(p_polygon, triangles)) {
		return Vector<int32_t>();
	}
	return triangles;
}

Vector<int32_t> Geometry2D::triangulate_delaunay(const Vector<Vector2> &p_points) {
	const Vector<DelaunayTriangulator2D::Triangle> tr = DelaunayTriangulator2D::triangulate(p_points);
	Vector<int32_t> triangles;
	triangles.resize(3 * tr.size());
	int32_t *ptr = triangles.ptrw();
	for (int i = 0; i < tr.size(); i++) {
		*ptr++ = tr[i].points[0];
		*ptr++ = tr[i].points[1];
		*ptr++ = tr[i].points[2];
	}
	return triangles;
}

// The z of (a - o) x (b - o): positive for a counter-clockwise turn o, a, b (y up).
static _FORCE_INLINE_ real_t _vec2_cross(const Point2 &p_o, const Point2 &p_a, const Point2 &p_b) {
	return (p_a.x - p_o.x) * (p_b.y - p_o.y) - (p_a.y - p_o.y) * (p_b.x - p_o.x);
}

Vector<Vector2> Geometry2D::convex_hull(Vector<Vector2> p_points) {
	const int n = p_points.size();
	int k = 0;
	// The guarded engine sort stays inside the array also for NaN coordinates,
	// and the hull never holds more than 2n - 1 points.
	p_points.sort();
	const Vector2 *P = p_points.ptr();
	Vector<Vector2> hull;
	hull.resize(2 * n);
	Vector2 *H = hull.ptrw();

	// Lower hull.
	for (int i = 0; i < n; i++) {
		while (k >= 2 && _vec2_cross(H[k - 2], H[k - 1], P[i]) <= 0) {
			k--;
		}
		H[k++] = P[i];
	}
	// Upper hull.
	for (int i = n - 2, t = k + 1; i >= 0; i--) {
		while (k >= t && _vec2_cross(H[k - 2], H[k - 1], P[i]) <= 0) {
			k--;
		}
		H[k++] = P[i];
	}

	hull.resize(k);
	return hull;
}

Vector<Vector2i> Geometry2D::bresenham_line(const Vector2i &p_from, const Vector2i &p_to) {
	// 64-bit steps: the difference of two 32-bit coordinates may not fit 32 bits.
	const int64_t dx = Math::abs((int64_t)p_to.x - (int64_t)p_from.x);
	const int64_t dy = Math::abs((int64_t)p_to.y - (int64_t)p_from.y);
	const int64_t sx = p_from.x < p_to.x ? 1 : (p_from.x > p_to.x ? -1 : 0);
	const int64_t sy = p_from.y < p_to.y ? 1 : (p_from.y > p_to.y ? -1 : 0);
	int64_t x = p_from.x;
	int64_t y = p_from.y;

	Vector<Vector2i> points;
	if (dy < dx) {
		int64_t err = dx;
		while (x != p_to.x) {
			points.push_back(Vector2i((int32_t)x, (int32_t)y));
			err -= 2 * dy;
			x += sx;
			if (err < 0) {
				y += sy;
				err += 2 * dx;
			}
		}
	} else {
		int64_t err = dy;
		while (y != p_to.y) {
			points.push_back(Vector2i((int32_t)x, (int32_t)y));
			err -= 2 * dx;
			y += sy;
			if (err < 0) {
				x += sx;
				err += 2 * dy;
			}
		}
	}
	points.push_back(p_to);
	return points;
}

// Convex decomposition

Vector<Vector<Vector2>> Geometry2D::decompose_many_polygons_in_convex(const Vector<Vector<Point2>> &p_outlines, const Vector<Vector<Point2>> &p_holes) {
	PartitionPolygonList in_poly, out_poly;

	for (const Vector<Point2> &outline : p_outlines) {
		PartitionPolygon inp;
		inp.init(outline.size());
		for (int i = 0; i < outline.size(); i++) {
			inp[i] = outline[i];
		}
		inp.set_orientation(ORIENTATION_CCW);
		in_poly.push_back(inp);
	}
	for (const Vector<Point2> &hole : p_holes) {
		PartitionPolygon inp;
		inp.init(hole.size());
		for (int i = 0; i < hole.size(); i++) {
			inp[i] = hole[i];
		}
		inp.set_orientation(ORIENTATION_CW);
		inp.hole = true;
		in_poly.push_back(inp);
	}

	if (!PolygonPartitioner::partition_convex(&in_poly, &out_poly)) {
		ERR_PRINT("Convex decomposing failed!");
		return Vector<Vector<Vector2>>();
	}

	Vector<Vector<Vector2>> decomp;
	for (const PartitionPolygon &poly : out_poly) {
		Vector<Vector2> part;
		part.resize(poly.point_count);
		Vector2 *w = part.ptrw();
		for (int64_t i = 0; i < poly.point_count; i++) {
			w[i] = poly[i];
		}
		decomp.push_back(part);
	}
	return decomp;
}

Vector<Vector<Vector2>> Geometry2D::decompose_polygon_in_convex(const Vector<Point2> &p_polygon) {
	Vector<Vector<Point2>> outlines;
	outlines.push_back(p_polygon);
	return decompose_many_polygons_in_convex(outlines, Vector<Vector<Point2>>());
}

// Boolean operations and offsets

Vector<Vector<Point2>> Geometry2D::merge_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
	return polypaths_operation(OPERATION_UNION, p_polygon_a, p_polygon_b);
}

Vector<Vector<Point2>> Geometry2D::clip_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
	return polypaths_operation(OPERATION_DIFFERENCE, p_polygon_a, p_polygon_b);
}

Vector<Vector<Point2>> Geometry2D::intersect_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
	return polypaths_operation(OPERATION_INTERSECTION, p_polygon_a, p_polygon_b);
}

Vector<Vector<Point2>> Geometry2D::exclude_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
	return polypaths_operation(OPERATION_XOR, p_polygon_a, p_polygon_b);
}

Vector<Vector<Point2>> Geometry2D::clip_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
	return polypaths_operation(OPERATION_DIFFERENCE, p_polyline, p_polygon, true);
}

Vector<Vector<Point2>> Geometry2D::intersect_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
	return polypaths_operation(OPERATION_INTERSECTION, p_polyline, p_polygon, true);
}

Vector<Vector<Point2>> Geometry2D::offset_polygon(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type) {
	return polypath_offset(p_polygon, p_delta, p_join_type, END_POLYGON);
}

Vector<Vector<Point2>> Geometry2D::offset_polyline(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	ERR_FAIL_COND_V_MSG(p_end_type == END_POLYGON, Vector<Vector<Point2>>(), "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
	return polypath_offset(p_polygon, p_delta, p_join_type, p_end_type);
}

static ClipperAdaptor::PathD _widen(const Vector<Point2> &p_path) {
	ClipperAdaptor::PathD path;
	path.reserve(p_path.size());
	for (const Point2 &pt : p_path) {
		path.push_back(ClipperAdaptor::PointD(pt.x, pt.y));
	}
	return path;
}

static Vector<Vector<Point2>> _narrow(const ClipperAdaptor::PathsD &p_paths) {
	Vector<Vector<Point2>> polypaths;
	for (const ClipperAdaptor::PathD &src : p_paths) {
		Vector<Point2> path;
		path.resize(src.size());
		Point2 *w = path.ptrw();
		for (uint32_t i = 0; i < src.size(); i++) {
			w[i] = Point2((real_t)src[i].x, (real_t)src[i].y);
		}
		polypaths.push_back(path);
	}
	return polypaths;
}

Vector<Vector<Point2>> Geometry2D::polypaths_operation(PolyBooleanOperation p_op, const Vector<Point2> &p_polypath_a, const Vector<Point2> &p_polypath_b, bool p_is_a_open) {
	using namespace ClipperAdaptor;

	ClipType op = ClipType::UNION;
	switch (p_op) {
		case OPERATION_DIFFERENCE:
			op = ClipType::DIFFERENCE;
			break;
		case OPERATION_INTERSECTION:
			op = ClipType::INTERSECTION;
			break;
		case OPERATION_XOR:
			op = ClipType::XOR;
			break;
		case OPERATION_UNION:
		default:
			op = ClipType::UNION;
			break;
	}

	PathsD subject;
	subject.push_back(_widen(p_polypath_a));
	PathsD clip;
	clip.push_back(_widen(p_polypath_b));

	ClipperD clipper(5);
	// Redundant collinear vertices are dropped from the result.
	clipper.set_preserve_collinear(false);
	if (p_is_a_open) {
		clipper.add_open_subject(subject);
	} else {
		clipper.add_subject(subject);
	}
	clipper.add_clip(clip);

	PathsD closed_paths, open_paths;
	if (!clipper.execute(op, FillRule::EVEN_ODD, closed_paths, open_paths)) {
		return Vector<Vector<Point2>>();
	}
	return _narrow(p_is_a_open ? open_paths : closed_paths);
}

Vector<Vector<Point2>> Geometry2D::polypath_offset(const Vector<Point2> &p_polypath, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	using namespace ClipperAdaptor;

	JoinType jt = JoinType::SQUARE;
	switch (p_join_type) {
		case JOIN_ROUND:
			jt = JoinType::ROUND;
			break;
		case JOIN_MITER:
			jt = JoinType::MITER;
			break;
		case JOIN_SQUARE:
		default:
			jt = JoinType::SQUARE;
			break;
	}

	EndType et = EndType::POLYGON;
	switch (p_end_type) {
		case END_JOINED:
			et = EndType::JOINED;
			break;
		case END_BUTT:
			et = EndType::BUTT;
			break;
		case END_SQUARE:
			et = EndType::SQUARE;
			break;
		case END_ROUND:
			et = EndType::ROUND;
			break;
		case END_POLYGON:
		default:
			et = EndType::POLYGON;
			break;
	}

	PathsD paths;
	paths.push_back(_widen(p_polypath));
	const PathsD result = inflate_paths(paths, (double)p_delta, jt, et, 2.0, 5, 0.25);
	return _narrow(result);
}

void Geometry2D::merge_many_polygons(const Vector<Vector<Point2>> &p_polygons, Vector<Vector<Vector2>> &r_outlines, Vector<Vector<Vector2>> &r_holes) {
	using namespace ClipperAdaptor;

	PathsD subjects;
	subjects.reserve(p_polygons.size());
	for (const Vector<Point2> &polygon : p_polygons) {
		subjects.push_back(_widen(polygon));
	}

	const PathsD merged = union_paths(subjects, FillRule::NON_ZERO, 2);
	const PathsD simplified = simplify_paths(merged, 0.01);

	r_outlines.clear();
	r_holes.clear();
	for (const PathD &path : simplified) {
		Vector<Vector2> polygon;
		polygon.resize(path.size());
		Vector2 *w = polygon.ptrw();
		for (uint32_t i = 0; i < path.size(); i++) {
			w[i] = Vector2((real_t)path[i].x, (real_t)path[i].y);
		}
		if (area(path) < 0.0) {
			r_holes.push_back(polygon);
		} else {
			r_outlines.push_back(polygon);
		}
	}
}

// Atlas packing

namespace {

struct AtlasPackingRect {
	Size2i size;
	Point2i position;
	int32_t index = 0;
};

struct AtlasPackingRectWidestFirst {
	_FORCE_INLINE_ bool operator()(const AtlasPackingRect &p_a, const AtlasPackingRect &p_b) const {
		return p_a.size.width > p_b.size.width;
	}
};

struct AtlasCandidate {
	Vector<AtlasPackingRect> rects;
	int32_t max_w = 0;
	int32_t max_h = 0;
};

} // namespace

// The next power of two of a non-negative value; a power of two and 0 stay.
static uint64_t _atlas_next_power_of_2(uint64_t p_x) {
	if (p_x == 0) {
		return 0;
	}
	p_x--;
	p_x |= p_x >> 1;
	p_x |= p_x >> 2;
	p_x |= p_x >> 4;
	p_x |= p_x >> 8;
	p_x |= p_x >> 16;
	p_x |= p_x >> 32;
	return p_x + 1;
}

void Geometry2D::make_atlas(const Vector<Size2i> &p_rects, Vector<Point2i> &r_result, Size2i &r_size) {
	ERR_FAIL_COND(p_rects.is_empty());
	for (int i = 0; i < p_rects.size(); i++) {
		ERR_FAIL_COND(p_rects[i].width <= 0);
		ERR_FAIL_COND(p_rects[i].height <= 0);
	}

	Vector<AtlasPackingRect> wrects;
	wrects.resize(p_rects.size());
	for (int i = 0; i < p_rects.size(); i++) {
		wrects.write[i].size = p_rects[i];
		wrects.write[i].index = i;
	}
	wrects.sort_custom<AtlasPackingRectWidestFirst>();
	const int32_t widest = wrects[0].size.width;

	Vector<AtlasCandidate> results;
	Vector<int64_t> hmax;
	for (int i = 0; i <= 12; i++) {
		const int32_t w = 1 << i;
		if (w < widest) {
			continue;
		}

		hmax.resize(w);
		hmax.fill(0);
		int64_t *column_h = hmax.ptrw();
		AtlasPackingRect *rects = wrects.ptrw();

		int32_t ofs = 0;
		int64_t limit_h = 0;
		int64_t max_w = 0;
		int64_t max_h = 0;
		// Heights are summed in 64 bits; a layout taller than a 32-bit size cannot be returned.
		bool fits = true;
		for (int j = 0; j < wrects.size() && fits; j++) {
			const int32_t wd = rects[j].size.width;
			if (ofs + wd > w) {
				ofs = 0;
			}
			int64_t from_y = 0;
			for (int k = 0; k < wd; k++) {
				from_y = MAX(from_y, column_h[ofs + k]);
			}
			const int64_t end_h = from_y + rects[j].size.height;
			const int64_t end_w = ofs + wd;
			if (end_h > INT32_MAX) {
				fits = false;
				break;
			}
			rects[j].position = Point2i(ofs, (int32_t)from_y);
			if (ofs == 0) {
				limit_h = end_h;
			}
			for (int k = 0; k < wd; k++) {
				column_h[ofs + k] = end_h;
			}
			max_h = MAX(max_h, end_h);
			max_w = MAX(max_w, end_w);
			// Stack in the same column while the row's height limit is not reached.
			if (ofs == 0 || end_h > limit_h) {
				ofs += wd;
			}
		}
		if (!fits) {
			continue;
		}

		AtlasCandidate candidate;
		candidate.rects = wrects;
		candidate.max_w = (int32_t)max_w;
		candidate.max_h = (int32_t)max_h;
		results.push_back(candidate);
	}

	// The layout whose power-of-two size is closest to square; the narrower wins a tie.
	int best = -1;
	real_t best_aspect = 1e20f;
	for (int i = 0; i < results.size(); i++) {
		const real_t h = (real_t)_atlas_next_power_of_2((uint64_t)results[i].max_h);
		const real_t w = (real_t)_atlas_next_power_of_2((uint64_t)results[i].max_w);
		const real_t aspect = h > w ? h / w : w / h;
		if (aspect < best_aspect) {
			best = i;
			best_aspect = aspect;
		}
	}
	// A rectangle wider than the widest trial width, or a layout too tall at every width.
	ERR_FAIL_COND_MSG(best == -1, "No atlas layout fits the rectangles: one is wider than 4096, or every layout is taller than 2147483647.");

	r_result.resize(p_rects.size());
	for (const AtlasPackingRect &rect : results[best].rects) {
		r_result.write[rect.index] = rect.position;
	}
	r_size = Size2i(results[best].max_w, results[best].max_h);
}
