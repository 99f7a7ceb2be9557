#include "core/math/polygon_partitioner.h"

#include "core/os/memory.h"
#include "core/templates/local_vector.h"

#include <cmath>

// PartitionPolygon

PartitionPolygon::PartitionPolygon(const PartitionPolygon &p_src) {
	init(p_src.point_count);
	hole = p_src.hole;
	for (int64_t i = 0; i < point_count; i++) {
		points[i] = p_src.points[i];
	}
}

PartitionPolygon &PartitionPolygon::operator=(const PartitionPolygon &p_src) {
	if (this == &p_src) {
		return *this;
	}
	init(p_src.point_count);
	hole = p_src.hole;
	for (int64_t i = 0; i < point_count; i++) {
		points[i] = p_src.points[i];
	}
	return *this;
}

PartitionPolygon::~PartitionPolygon() {
	clear();
}

void PartitionPolygon::clear() {
	if (points) {
		memdelete_arr(points);
		points = nullptr;
	}
	point_count = 0;
	hole = false;
}

void PartitionPolygon::init(int64_t p_count) {
	clear();
	if (p_count <= 0) {
		return;
	}
	points = memnew_arr(Vector2, (size_t)p_count);
	point_count = points ? p_count : 0;
}

void PartitionPolygon::triangle(const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c) {
	init(3);
	points[0] = p_a;
	points[1] = p_b;
	points[2] = p_c;
}

PartitionOrientation PartitionPolygon::get_orientation() const {
	// Each term in float, the sum in double.
	double area = 0.0;
	for (int64_t i1 = 0; i1 < point_count; i1++) {
		const int64_t i2 = (i1 + 1 == point_count) ? 0 : i1 + 1;
		area += (double)(points[i1].x * points[i2].y - points[i1].y * points[i2].x);
	}
	if (area > 0) {
		return ORIENTATION_CCW;
	}
	if (area < 0) {
		return ORIENTATION_CW;
	}
	return ORIENTATION_NONE;
}

void PartitionPolygon::set_orientation(PartitionOrientation p_orientation) {
	const PartitionOrientation current = get_orientation();
	if (current != ORIENTATION_NONE && current != p_orientation) {
		invert();
	}
}

void PartitionPolygon::invert() {
	for (int64_t i = 0; i < point_count / 2; i++) {
		SWAP(points[i], points[point_count - 1 - i]);
	}
}

// Predicates

bool PolygonPartitioner::is_convex(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3) {
	const real_t tmp = (p_p3.y - p_p1.y) * (p_p2.x - p_p1.x) - (p_p3.x - p_p1.x) * (p_p2.y - p_p1.y);
	return tmp > 0;
}

bool PolygonPartitioner::is_reflex(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3) {
	const real_t tmp = (p_p3.y - p_p1.y) * (p_p2.x - p_p1.x) - (p_p3.x - p_p1.x) * (p_p2.y - p_p1.y);
	return tmp < 0;
}

bool PolygonPartitioner::is_inside(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3, const Vector2 &p_p) {
	if (is_convex(p_p1, p_p, p_p2)) {
		return false;
	}
	if (is_convex(p_p2, p_p, p_p3)) {
		return false;
	}
	if (is_convex(p_p3, p_p, p_p1)) {
		return false;
	}
	return true;
}

bool PolygonPartitioner::in_cone(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3, const Vector2 &p_p) {
	if (is_convex(p_p1, p_p2, p_p3)) {
		return is_convex(p_p1, p_p2, p_p) && is_convex(p_p2, p_p3, p_p);
	}
	return is_convex(p_p1, p_p2, p_p) || is_convex(p_p2, p_p3, p_p);
}

bool PolygonPartitioner::segments_cross(const Vector2 &p_p11, const Vector2 &p_p12, const Vector2 &p_p21, const Vector2 &p_p22) {
	if (p_p11 == p_p21 || p_p11 == p_p22 || p_p12 == p_p21 || p_p12 == p_p22) {
		return false;
	}
	const Vector2 v1ort(p_p12.y - p_p11.y, p_p11.x - p_p12.x);
	const Vector2 v2ort(p_p22.y - p_p21.y, p_p21.x - p_p22.x);

	const real_t dot21 = (p_p21 - p_p11).dot(v1ort);
	const real_t dot22 = (p_p22 - p_p11).dot(v1ort);
	const real_t dot11 = (p_p11 - p_p21).dot(v2ort);
	const real_t dot12 = (p_p12 - p_p21).dot(v2ort);

	if ((double)dot11 * (double)dot12 > 0) {
		return false;
	}
	if ((double)dot21 * (double)dot22 > 0) {
		return false;
	}
	return true;
}

Vector2 PolygonPartitioner::normalize(const Vector2 &p_v) {
	const real_t n = Math::sqrt(p_v.x * p_v.x + p_v.y * p_v.y);
	if (n != 0) {
		return p_v / n;
	}
	return Vector2();
}

// Holes

bool PolygonPartitioner::bridge_holes(PartitionPolygonList *p_in_polys, PartitionPolygonList *r_out_polys) {
	bool has_holes = false;
	for (const PartitionPolygon &poly : *p_in_polys) {
		if (poly.hole) {
			has_holes = true;
			break;
		}
	}
	if (!has_holes) {
		for (const PartitionPolygon &poly : *p_in_polys) {
			r_out_polys->push_back(poly);
		}
		return true;
	}

	PartitionPolygonList polys;
	for (const PartitionPolygon &poly : *p_in_polys) {
		polys.push_back(poly);
	}

	while (true) {
		// The hole point with the largest x.
		PartitionPolygonList::Element *hole_el = nullptr;
		int64_t hole_point_index = 0;
		for (PartitionPolygonList::Element *E = polys.front(); E; E = E->next()) {
			const PartitionPolygon &poly = E->get();
			if (!poly.hole) {
				continue;
			}
			if (poly.point_count < 3) {
				// Not a polygon.
				return false;
			}
			if (!hole_el) {
				hole_el = E;
				hole_point_index = 0;
			}
			for (int64_t i = 0; i < poly.point_count; i++) {
				if (poly[i].x > hole_el->get()[hole_point_index].x) {
					hole_el = E;
					hole_point_index = i;
				}
			}
		}
		if (!hole_el) {
			break;
		}
		const PartitionPolygon &hole_poly = hole_el->get();
		const Vector2 hole_point = hole_poly[hole_point_index];

		// The visible outline vertex to the right whose direction is closest to +x.
		bool point_found = false;
		PartitionPolygonList::Element *poly_el = nullptr;
		int64_t poly_point_index = 0;
		Vector2 best_point;
		for (PartitionPolygonList::Element *E = polys.front(); E; E = E->next()) {
			const PartitionPolygon &poly = E->get();
			if (poly.hole) {
				continue;
			}
			const int64_t count = poly.point_count;
			for (int64_t i = 0; i < count; i++) {
				if (poly[i].x <= hole_point.x) {
					continue;
				}
				if (!in_cone(poly[(i + count - 1) % count], poly[i], poly[(i + 1) % count], hole_point)) {
					continue;
				}
				const Vector2 poly_point = poly[i];
				if (point_found) {
					const Vector2 v1 = normalize(poly_point - hole_point);
					const Vector2 v2 = normalize(best_point - hole_point);
					if (v2.x > v1.x) {
						continue;
					}
				}
				bool point_visible = true;
				for (const PartitionPolygon &other : polys) {
					if (other.hole) {
						continue;
					}
					const int64_t other_count = other.point_count;
					for (int64_t i2 = 0; i2 < other_count; i2++) {
						if (segments_cross(hole_point, poly_point, other[i2], other[(i2 + 1) % other_count])) {
							point_visible = false;
							break;
						}
					}
					if (!point_visible) {
						break;
					}
				}
				if (point_visible) {
					point_found = true;
					best_point = poly_point;
					poly_el = E;
					poly_point_index = i;
				}
			}
		}
		if (!point_found) {
			return false;
		}

		const PartitionPolygon &poly = poly_el->get();
		PartitionPolygon merged;
		merged.init(poly.point_count + hole_poly.point_count + 2);
		int64_t k = 0;
		for (int64_t i = 0; i <= poly_point_index; i++) {
			merged[k++] = poly[i];
		}
		for (int64_t i = 0; i <= hole_poly.point_count; i++) {
			merged[k++] = hole_poly[(i + hole_point_index) % hole_poly.point_count];
		}
		for (int64_t i = poly_point_index; i < poly.point_count; i++) {
			merged[k++] = poly[i];
		}

		polys.erase(hole_el);
		polys.erase(poly_el);
		polys.push_back(merged);
	}

	for (const PartitionPolygon &poly : polys) {
		r_out_polys->push_back(poly);
	}
	return true;
}

// Ear clipping

void PolygonPartitioner::_update_vertex(PartitionVertex *p_v, PartitionVertex *p_vertices, int64_t p_count) {
	const PartitionVertex *v1 = p_v->previous;
	const PartitionVertex *v3 = p_v->next;

	p_v->is_convex = is_convex(v1->point, p_v->point, v3->point);

	const Vector2 vec1 = normalize(v1->point - p_v->point);
	const Vector2 vec3 = normalize(v3->point - p_v->point);
	p_v->angle = (double)(vec1.x * vec3.x + vec1.y * vec3.y);

	if (!p_v->is_convex) {
		p_v->is_ear = false;
		return;
	}
	p_v->is_ear = true;
	// Removed vertices count too: they still bound the remaining polygon's holes.
	for (int64_t i = 0; i < p_count; i++) {
		const Vector2 &pt = p_vertices[i].point;
		if (pt == p_v->point || pt == v1->point || pt == v3->point) {
			continue;
		}
		if (is_inside(v1->point, p_v->point, v3->point, pt)) {
			p_v->is_ear = false;
			break;
		}
	}
}

bool PolygonPartitioner::triangulate_by_ear_clipping(PartitionPolygon *p_poly, PartitionPolygonList *r_triangles) {
	const int64_t n = p_poly->point_count;
	if (n < 3) {
		return false;
	}
	if (n == 3) {
		r_triangles->push_back(*p_poly);
		return true;
	}

	LocalVector<PartitionVertex, uint64_t> vertices;
	vertices.resize((uint64_t)n);
	PartitionVertex *v = vertices.ptr();
	for (int64_t i = 0; i < n; i++) {
		v[i].is_active = true;
		v[i].point = (*p_poly)[i];
		v[i].next = &v[(i + 1) % n];
		v[i].previous = &v[(i + n - 1) % n];
	}
	for (int64_t i = 0; i < n; i++) {
		_update_vertex(&v[i], v, n);
	}

	PartitionPolygon triangle;
	for (int64_t i = 0; i < n - 3; i++) {
		// The sharpest ear; the first in array order on ties.
		PartitionVertex *ear = nullptr;
		for (int64_t j = 0; j < n; j++) {
			if (!v[j].is_active || !v[j].is_ear) {
				continue;
			}
			if (!ear || v[j].angle > ear->angle) {
				ear = &v[j];
			}
		}
		if (!ear) {
			return false;
		}

		triangle.triangle(ear->previous->point, ear->point, ear->next->point);
		r_triangles->push_back(triangle);

		ear->is_active = false;
		ear->previous->next = ear->next;
		ear->next->previous = ear->previous;

		if (i == n - 4) {
			break;
		}
		_update_vertex(ear->previous, v, n);
		_update_vertex(ear->next, v, n);
	}

	for (int64_t i = 0; i < n; i++) {
		if (v[i].is_active) {
			triangle.triangle(v[i].previous->point, v[i].point, v[i].next->point);
			r_triangles->push_back(triangle);
			break;
		}
	}
	return true;
}

bool PolygonPartitioner::triangulate_by_ear_clipping(PartitionPolygonList *p_in_polys, PartitionPolygonList *r_triangles) {
	PartitionPolygonList outlines;
	if (!bridge_holes(p_in_polys, &outlines)) {
		return false;
	}
	for (PartitionPolygon &poly : outlines) {
		if (!triangulate_by_ear_clipping(&poly, r_triangles)) {
			return false;
		}
	}
	return true;
}

// Convex partition (Hertel-Mehlhorn)

bool PolygonPartitioner::partition_convex(PartitionPolygon *p_poly, PartitionPolygonList *r_parts) {
	const int64_t n = p_poly->point_count;
	if (n < 3) {
		return false;
	}

	bool has_reflex = false;
	for (int64_t i11 = 0; i11 < n; i11++) {
		const int64_t i12 = (i11 == 0) ? n - 1 : i11 - 1;
		const int64_t i13 = (i11 == n - 1) ? 0 : i11 + 1;
		if (is_reflex((*p_poly)[i12], (*p_poly)[i11], (*p_poly)[i13])) {
			has_reflex = true;
			break;
		}
	}
	if (!has_reflex) {
		r_parts->push_back(*p_poly);
		return true;
	}

	PartitionPolygonList triangles;
	if (!triangulate_by_ear_clipping(p_poly, &triangles)) {
		return false;
	}

	// Drop every diagonal whose removal leaves both corners at its ends convex.
	for (PartitionPolygonList::Element *E1 = triangles.front(); E1; E1 = E1->next()) {
		PartitionPolygon &poly1 = E1->get();
		for (int64_t i11 = 0; i11 < poly1.point_count; i11++) {
			const int64_t count1 = poly1.point_count;
			const Vector2 d1 = poly1[i11];
			const int64_t i12 = (i11 + 1) % count1;
			const Vector2 d2 = poly1[i12];

			PartitionPolygonList::Element *E2 = E1->next();
			int64_t i21 = 0;
			int64_t i22 = 0;
			bool is_diagonal = false;
			for (; E2; E2 = E2->next()) {
				const PartitionPolygon &poly2 = E2->get();
				for (i21 = 0; i21 < poly2.point_count; i21++) {
					if (d2.x != poly2[i21].x || d2.y != poly2[i21].y) {
						continue;
					}
					i22 = (i21 + 1) % poly2.point_count;
					if (d1.x != poly2[i22].x || d1.y != poly2[i22].y) {
						continue;
					}
					is_diagonal = true;
					break;
				}
				if (is_diagonal) {
					break;
				}
			}
			if (!is_diagonal) {
				continue;
			}

			const PartitionPolygon &poly2 = E2->get();
			const int64_t count2 = poly2.point_count;

			Vector2 p2 = poly1[i11];
			const int64_t i13 = (i11 == 0) ? count1 - 1 : i11 - 1;
			Vector2 p1 = poly1[i13];
			const int64_t i23 = (i22 == count2 - 1) ? 0 : i22 + 1;
			Vector2 p3 = poly2[i23];
			if (!is_convex(p1, p2, p3)) {
				continue;
			}

			p2 = poly1[i12];
			const int64_t i14 = (i12 == count1 - 1) ? 0 : i12 + 1;
			p3 = poly1[i14];
			const int64_t i24 = (i21 == 0) ? count2 - 1 : i21 - 1;
			p1 = poly2[i24];
			if (!is_convex(p1, p2, p3)) {
				continue;
			}

			PartitionPolygon merged;
			merged.init(count1 + count2 - 2);
			int64_t k = 0;
			for (int64_t j = i12; j != i11; j = (j + 1) % count1) {
				merged[k++] = poly1[j];
			}
			for (int64_t j = i22; j != i21; j = (j + 1) % count2) {
				merged[k++] = poly2[j];
			}

			triangles.erase(E2);
			poly1 = merged;
			// Walk the merged polygon's edges from the start.
			i11 = -1;
		}
	}

	for (const PartitionPolygon &poly : triangles) {
		r_parts->push_back(poly);
	}
	return true;
}

bool PolygonPartitioner::partition_convex(PartitionPolygonList *p_in_polys, PartitionPolygonList *r_parts) {
	PartitionPolygonList outlines;
	if (!bridge_holes(p_in_polys, &outlines)) {
		return false;
	}
	for (PartitionPolygon &poly : outlines) {
		if (!partition_convex(&poly, r_parts)) {
			return false;
		}
	}
	return true;
}

// Minimum-weight triangulation

bool PolygonPartitioner::triangulate_min_weight(PartitionPolygon *p_poly, PartitionPolygonList *r_triangles) {
	const int64_t n = p_poly->point_count;
	if (n < 3) {
		return false;
	}
	if (n > MIN_WEIGHT_MAX_POINTS) {
		// Too large for the quadratic table and cubic time; any triangulation will do.
		return triangulate_by_ear_clipping(p_poly, r_triangles);
	}

	const Vector2 *points = p_poly->points;
	// Records for the pairs i < j, row j holding i = 0 .. j - 1.
	LocalVector<DPState, uint64_t> states;
	states.resize((uint64_t)(n * (n - 1) / 2));
	auto state = [&states](int64_t p_j, int64_t p_i) -> DPState & {
		return states[(uint64_t)(p_j * (p_j - 1) / 2 + p_i)];
	};

	for (int64_t i = 0; i < n - 1; i++) {
		const Vector2 &p1 = points[i];
		for (int64_t j = i + 1; j < n; j++) {
			DPState &s = state(j, i);
			s.visible = true;
			s.weight = 0;
			s.best_vertex = -1;
			if (j == i + 1) {
				continue;
			}
			const Vector2 &p2 = points[j];

			Vector2 p3 = points[(i == 0) ? n - 1 : i - 1];
			Vector2 p4 = points[(i == n - 1) ? 0 : i + 1];
			if (!in_cone(p3, p1, p4, p2)) {
				s.visible = false;
				continue;
			}
			p3 = points[(j == 0) ? n - 1 : j - 1];
			p4 = points[(j == n - 1) ? 0 : j + 1];
			if (!in_cone(p3, p2, p4, p1)) {
				s.visible = false;
				continue;
			}
			for (int64_t k = 0; k < n; k++) {
				if (segments_cross(p1, p2, points[k], points[(k == n - 1) ? 0 : k + 1])) {
					s.visible = false;
					break;
				}
			}
		}
	}
	state(n - 1, 0).visible = true;
	state(n - 1, 0).weight = 0;

	auto distance = [](const Vector2 &p_a, const Vector2 &p_b) -> double {
		const real_t dx = p_b.x - p_a.x;
		const real_t dy = p_b.y - p_a.y;
		return std::sqrt((double)dx * (double)dx + (double)dy * (double)dy);
	};

	for (int64_t gap = 2; gap < n; gap++) {
		for (int64_t i = 0; i < n - gap; i++) {
			const int64_t j = i + gap;
			if (!state(j, i).visible) {
				continue;
			}
			int64_t best_vertex = -1;
			double min_weight = 0;
			for (int64_t k = i + 1; k < j; k++) {
				if (!state(k, i).visible || !state(j, k).visible) {
					continue;
				}
				const double d1 = (k <= i + 1) ? 0.0 : distance(points[i], points[k]);
				const double d2 = (j <= k + 1) ? 0.0 : distance(points[k], points[j]);
				const double weight = state(k, i).weight + state(j, k).weight + d1 + d2;
				if (best_vertex == -1 || weight < min_weight) {
					best_vertex = k;
					min_weight = weight;
				}
			}
			if (best_vertex == -1) {
				return false;
			}
			state(j, i).best_vertex = best_vertex;
			state(j, i).weight = min_weight;
		}
	}

	// Emit breadth first from the closing edge.
	List<Diagonal> diagonals;
	diagonals.push_back({ 0, n - 1 });
	PartitionPolygon triangle;
	while (!diagonals.is_empty()) {
		const Diagonal diagonal = diagonals.front()->get();
		diagonals.erase(diagonals.front());
		const int64_t best_vertex = state(diagonal.index2, diagonal.index1).best_vertex;
		if (best_vertex == -1) {
			return false;
		}
		triangle.triangle(points[diagonal.index1], points[best_vertex], points[diagonal.index2]);
		r_triangles->push_back(triangle);
		if (best_vertex > diagonal.index1 + 1) {
			diagonals.push_back({ diagonal.index1, best_vertex });
		}
		if (diagonal.index2 > best_vertex + 1) {
			diagonals.push_back({ best_vertex, diagonal.index2 });
		}
	}
	return true;
}
