#include "core/math/convex_hull.h"

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/os/memory.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/sort_array.h"

#include <new>

namespace {

// Extent of the quantisation grid along each axis. It keeps every product of
// the predicates inside 64 bits (128 bits for the slope comparisons).
constexpr int32_t GRID_STEPS = 10216;

struct Point64 {
	int64_t x = 0;
	int64_t y = 0;
	int64_t z = 0;
};

struct Point32 {
	int32_t x = 0;
	int32_t y = 0;
	int32_t z = 0;
	int32_t index = -1;

	Point32() {}
	Point32(int32_t p_x, int32_t p_y, int32_t p_z) :
			x(p_x), y(p_y), z(p_z) {}

	bool operator==(const Point32 &b) const { return x == b.x && y == b.y && z == b.z; }
	bool operator!=(const Point32 &b) const { return x != b.x || y != b.y || z != b.z; }
	Point32 operator-(const Point32 &b) const { return Point32(x - b.x, y - b.y, z - b.z); }

	int64_t dot(const Point32 &b) const { return (int64_t)x * b.x + (int64_t)y * b.y + (int64_t)z * b.z; }
	int64_t dot(const Point64 &b) const { return x * b.x + y * b.y + z * b.z; }
	Point64 cross(const Point32 &b) const {
		return Point64{ (int64_t)y * b.z - (int64_t)z * b.y, (int64_t)z * b.x - (int64_t)x * b.z, (int64_t)x * b.y - (int64_t)y * b.x };
	}
	Point64 cross(const Point64 &b) const {
		return Point64{ y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x };
	}
};

_FORCE_INLINE_ int64_t dot64(const Point64 &a, const Point64 &b) {
	return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Exact fraction of two 64-bit magnitudes with a sign. A zero denominator is
// an infinity, or NaN with a zero sign.
class Rational64 {
	uint64_t numerator = 0;
	uint64_t denominator = 0;
	int sign = 0;

public:
	Rational64() {}
	Rational64(int64_t p_numerator, int64_t p_denominator) {
		if (p_numerator > 0) {
			sign = 1;
			numerator = (uint64_t)p_numerator;
		} else if (p_numerator < 0) {
			sign = -1;
			numerator = 0 - (uint64_t)p_numerator;
		} else {
			sign = 0;
			numerator = 0;
		}
		if (p_denominator > 0) {
			denominator = (uint64_t)p_denominator;
		} else if (p_denominator < 0) {
			sign = -sign;
			denominator = 0 - (uint64_t)p_denominator;
		} else {
			denominator = 0;
		}
	}

	bool is_negative_infinity() const { return sign < 0 && denominator == 0; }
	bool is_nan() const { return sign == 0 && denominator == 0; }

	// Only the sign of the result matters.
	int compare(const Rational64 &b) const {
		if (sign != b.sign) {
			return sign - b.sign;
		} else if (sign == 0) {
			return 0;
		}
		const unsigned __int128 left = (unsigned __int128)numerator * b.denominator;
		const unsigned __int128 right = (unsigned __int128)denominator * b.numerator;
		return sign * ((left > right) - (left < right));
	}
};

// Records handed out from pages of 4096 and taken back onto a free list.
template <typename T>
class RecordPool {
	static constexpr uint32_t PAGE_SIZE = 4096;

	LocalVector<T *> pages;
	uint32_t used_in_page = PAGE_SIZE;
	T *free_list = nullptr;

public:
	T *alloc() {
		T *record;
		if (free_list != nullptr) {
			record = free_list;
			free_list = *reinterpret_cast<T **>(record);
		} else {
			if (used_in_page == PAGE_SIZE) {
				T *page = (T *)Memory::alloc_static(sizeof(T) * PAGE_SIZE);
				CRASH_COND(page == nullptr);
				pages.push_back(page);
				used_in_page = 0;
			}
			record = pages[pages.size() - 1] + used_in_page++;
		}
		return new (record) T();
	}

	void free(T *p_record) {
		*reinterpret_cast<T **>(p_record) = free_list;
		free_list = p_record;
	}

	void reset() {
		for (uint32_t i = 0; i < pages.size(); i++) {
			Memory::free_static(pages[i]);
		}
		pages.clear();
		used_in_page = PAGE_SIZE;
		free_list = nullptr;
	}

	RecordPool() {}
	RecordPool(const RecordPool &) = delete;
	RecordPool &operator=(const RecordPool &) = delete;
	~RecordPool() { reset(); }
};

// Truncation toward zero onto the grid. The range bound only matters for
// values that are not finite or whose scale overflowed (NaN gives 0), so
// every coordinate keeps the range that the exact predicates rely on.
_FORCE_INLINE_ int32_t quantize(real_t p_value) {
	if (p_value != p_value) {
		return 0;
	}
	if (p_value <= -(real_t)GRID_STEPS) {
		return -GRID_STEPS;
	}
	if (p_value >= (real_t)GRID_STEPS) {
		return GRID_STEPS;
	}
	return (int32_t)p_value;
}

struct PointComparator {
	_FORCE_INLINE_ bool operator()(const Point32 &p, const Point32 &q) const {
		return (p.y < q.y) || ((p.y == q.y) && ((p.x < q.x) || ((p.x == q.x) && (p.z < q.z))));
	}
};

class ConvexHullInternal {
public:
	struct Vertex;

	struct Edge {
		Edge *next = nullptr; // Around the source vertex.
		Edge *prev = nullptr;
		Edge *reverse = nullptr;
		Vertex *target = nullptr;
		int32_t copy = 0; // Merge stamp of its creation, later the output index.

		void link(Edge *n) {
			next = n;
			n->prev = this;
		}
	};

	struct Vertex {
		Vertex *next = nullptr; // Around the ring of the 2D projection hull.
		Vertex *prev = nullptr;
		Edge *edges = nullptr; // One outgoing edge.
		Point32 point;
		int32_t copy = -1;

		Point32 operator-(const Vertex &b) const { return point - b.point; }
	};

	// The extreme vertices of a partial hull's projection; all none when empty.
	struct PartialHull {
		Vertex *min_xy = nullptr;
		Vertex *max_xy = nullptr;
		Vertex *min_yx = nullptr;
		Vertex *max_yx = nullptr;
	};

	enum Orientation {
		NONE,
		CLOCKWISE,
		COUNTER_CLOCKWISE,
	};

	Vector3 scaling;
	Vector3 center;
	RecordPool<Vertex> vertex_pool;
	RecordPool<Edge> edge_pool;
	LocalVector<Vertex *> sorted_vertices;
	int32_t merge_stamp = 0;
	int min_axis = 0;
	int med_axis = 0;
	int max_axis = 0;
	Vertex *vertex_list = nullptr;

	Edge *new_edge_pair(Vertex *p_from, Vertex *p_to);
	void remove_edge_pair(Edge *p_edge);
	static Orientation get_orientation(const Edge *p_prev, const Edge *p_next, const Point32 &p_s, const Point32 &p_t);
	Edge *find_max_angle(bool p_ccw, const Vertex *p_start, const Point32 &p_s, const Point64 &p_rxs, const Point64 &p_sxrxs, Rational64 &r_min_cot);
	// Moves r_edge on around its face (backwards when p_backwards) while the next
	// target stays on the plane side, is not new and climbs along p_perp; returns
	// the highest dot product along p_perp.
	int64_t climb_coplanar(Edge *&r_edge, Point32 &r_target, Vertex *p_stop, const Point64 &p_normal, int64_t p_dist, const Point64 &p_perp, bool p_backwards);
	void find_edge_for_coplanar_faces(Vertex *p_c0, Vertex *p_c1, Edge *&r_e0, Edge *&r_e1, Vertex *p_stop0, Vertex *p_stop1);
	// Where the merge band starts at p_c: of its edges that lie in the vertical
	// plane through the bridge p_s (normal p_normal) and point along p_t, the
	// outermost one turning towards p_side seen from below; nullptr if none.
	static Edge *find_start_edge(const Vertex *p_c, const Point32 &p_s, const Point64 &p_normal, const Point64 &p_t, Orientation p_side);
	bool merge_projection(PartialHull &r_h0, PartialHull &r_h1, Vertex *&r_c0, Vertex *&r_c1);
	void merge(PartialHull &r_h0, PartialHull &r_h1);
	void compute_internal(int32_t p_start, int32_t p_end, PartialHull &r_result);

	Vector3 get_coordinates(const Vertex *p_v) const;
	void compute(const Vector3 *p_coords, int32_t p_count);
};

} // namespace

ConvexHullInternal::Edge *ConvexHullInternal::new_edge_pair(Vertex *p_from, Vertex *p_to) {
	Edge *e = edge_pool.alloc();
	Edge *r = edge_pool.alloc();
	e->reverse = r;
	r->reverse = e;
	e->copy = merge_stamp;
	r->copy = merge_stamp;
	e->target = p_to;
	r->target = p_from;
	return e;
}

void ConvexHullInternal::remove_edge_pair(Edge *p_edge) {
	Edge *n = p_edge->next;
	Edge *r = p_edge->reverse;
	if (n != p_edge) {
		n->prev = p_edge->prev;
		p_edge->prev->next = n;
		r->target->edges = n;
	} else {
		r->target->edges = nullptr;
	}

	n = r->next;
	if (n != r) {
		n->prev = r->prev;
		r->prev->next = n;
		p_edge->target->edges = n;
	} else {
		p_edge->target->edges = nullptr;
	}

	edge_pool.free(p_edge);
	edge_pool.free(r);
}

ConvexHullInternal::Orientation ConvexHullInternal::get_orientation(const Edge *p_prev, const Edge *p_next, const Point32 &p_s, const Point32 &p_t) {
	if (p_prev->next == p_next) {
		if (p_prev->prev == p_next) {
			// Only these two edges leave the vertex.
			const Point64 n = p_t.cross(p_s);
			const Vertex *v = p_next->reverse->target;
			const Point64 m = (*p_prev->target - *v).cross(*p_next->target - *v);
			return dot64(n, m) > 0 ? COUNTER_CLOCKWISE : CLOCKWISE;
		}
		return COUNTER_CLOCKWISE;
	} else if (p_prev->prev == p_next) {
		return CLOCKWISE;
	}
	return NONE;
}

ConvexHullInternal::Edge *ConvexHullInternal::find_max_angle(bool p_ccw, const Vertex *p_start, const Point32 &p_s, const Point64 &p_rxs, const Point64 &p_sxrxs, Rational64 &r_min_cot) {
	Edge *min_edge = nullptr;
	Edge *e = p_start->edges;
	if (e == nullptr) {
		return nullptr;
	}
	do {
		if (e->copy > merge_stamp) {
			const Point32 t = *e->target - *p_start;
			const Rational64 cot(t.dot(p_sxrxs), t.dot(p_rxs));
			if (!cot.is_nan()) {
				if (min_edge == nullptr) {
					r_min_cot = cot;
					min_edge = e;
				} else {
					const int cmp = cot.compare(r_min_cot);
					if (cmp < 0) {
						r_min_cot = cot;
						min_edge = e;
					} else if (cmp == 0 && p_ccw == (get_orientation(min_edge, e, p_s, t) == COUNTER_CLOCKWISE)) {
						min_edge = e;
					}
				}
			}
		}
		e = e->next;
	} while (e != p_start->edges);
	return min_edge;
}

int64_t ConvexHullInternal::climb_coplanar(Edge *&r_edge, Point32 &r_target, Vertex *p_stop, const Point64 &p_normal, int64_t p_dist, const Point64 &p_perp, bool p_backwards) {
	int64_t max_dot = r_target.dot(p_perp);
	if (r_edge == nullptr) {
		return max_dot;
	}
	while (r_edge->target != p_stop) {
		Edge *e = p_backwards ? r_edge->reverse->prev : r_edge->reverse->next;
		if (e->target->point.dot(p_normal) < p_dist) {
			break;
		}
		if (e->copy == merge_stamp) {
			break;
		}
		const int64_t dot = e->target->point.dot(p_perp);
		if (dot <= max_dot) {
			break;
		}
		max_dot = dot;
		r_edge = e;
		r_target = e->target->point;
	}
	return max_dot;
}

void ConvexHullInternal::find_edge_for_coplanar_faces(Vertex *p_c0, Vertex *p_c1, Edge *&r_e0, Edge *&r_e1, Vertex *p_stop0, Vertex *p_stop1) {
	Edge *start0 = r_e0;
	Edge *start1 = r_e1;
	Point32 et0 = start0 ? start0->target->point : p_c0->point;
	Point32 et1 = start1 ? start1->target->point : p_c1->point;
	const Point32 s = p_c1->point - p_c0->point;
	const Point64 normal = ((start0 ? start0 : start1)->target->point - p_c0->point).cross(s);
	const int64_t dist = p_c0->point.dot(normal);
	const Point64 perp = s.cross(normal);

	const int64_t max_dot0 = climb_coplanar(r_e0, et0, p_stop0, normal, dist, perp, true);
	const int64_t max_dot1 = climb_coplanar(r_e1, et1, p_stop1, normal, dist, perp, false);

	int64_t dx = max_dot1 - max_dot0;
	if (dx > 0) {
		while (true) {
			const int64_t dy = (et1 - et0).dot(s);

			if (r_e0 != nullptr && r_e0->target != p_stop0) {
				Edge *f0 = r_e0->next->reverse;
				if (f0->copy > merge_stamp) {
					const int64_t dx0 = (f0->target->point - et0).dot(perp);
					const int64_t dy0 = (f0->target->point - et0).dot(s);
					if ((dx0 == 0) ? (dy0 < 0) : ((dx0 < 0) && (Rational64(dy0, dx0).compare(Rational64(dy, dx)) >= 0))) {
						et0 = f0->target->point;
						dx = (et1 - et0).dot(perp);
						r_e0 = (r_e0 == start0) ? nullptr : f0;
						continue;
					}
				}
			}

			if (r_e1 != nullptr && r_e1->target != p_stop1) {
				Edge *f1 = r_e1->reverse->next;
				if (f1->copy > merge_stamp) {
					const Point32 d1 = f1->target->point - et1;
					if (d1.dot(normal) == 0) {
						const int64_t dx1 = d1.dot(perp);
						const int64_t dy1 = d1.dot(s);
						const int64_t dxn = (f1->target->point - et0).dot(perp);
						if (dxn > 0 && ((dx1 == 0) ? (dy1 < 0) : ((dx1 < 0) && (Rational64(dy1, dx1).compare(Rational64(dy, dx)) > 0)))) {
							r_e1 = f1;
							et1 = r_e1->target->point;
							dx = dxn;
							continue;
						}
					}
				}
			}

			break;
		}
	} else if (dx < 0) {
		while (true) {
			const int64_t dy = (et1 - et0).dot(s);

			if (r_e1 != nullptr && r_e1->target != p_stop1) {
				Edge *f1 = r_e1->prev->reverse;
				if (f1->copy > merge_stamp) {
					const int64_t dx1 = (f1->target->point - et1).dot(perp);
					const int64_t dy1 = (f1->target->point - et1).dot(s);
					if ((dx1 == 0) ? (dy1 > 0) : ((dx1 < 0) && (Rational64(dy1, dx1).compare(Rational64(dy, dx)) <= 0))) {
						et1 = f1->target->point;
						dx = (et1 - et0).dot(perp);
						r_e1 = (r_e1 == start1) ? nullptr : f1;
						continue;
					}
				}
			}

			if (r_e0 != nullptr && r_e0->target != p_stop0) {
				Edge *f0 = r_e0->reverse->prev;
				if (f0->copy > merge_stamp) {
					const Point32 d0 = f0->target->point - et0;
					if (d0.dot(normal) == 0) {
						const int64_t dx0 = d0.dot(perp);
						const int64_t dy0 = d0.dot(s);
						const int64_t dxn = (et1 - f0->target->point).dot(perp);
						if (dxn < 0 && ((dx0 == 0) ? (dy0 > 0) : ((dx0 < 0) && (Rational64(dy0, dx0).compare(Rational64(dy, dx)) < 0)))) {
							r_e0 = f0;
							et0 = r_e0->target->point;
							dx = dxn;
							continue;
						}
					}
				}
			}

			break;
		}
	}
}

bool ConvexHullInternal::merge_projection(PartialHull &r_h0, PartialHull &r_h1, Vertex *&r_c0, Vertex *&r_c1) {
	Vertex *v0 = r_h0.max_yx;
	Vertex *v1 = r_h1.min_yx;
	if (v0->point.x == v1->point.x && v0->point.y == v1->point.y) {
		// The top of the lower hull lies right under the bottom of the upper one.
		Vertex *v1p = v1->prev;
		if (v1p == v1) {
			r_c0 = v0;
			r_c1 = v1->edges ? v1->edges->target : v1;
			return false;
		}
		Vertex *v1n = v1->next;
		v1p->next = v1n;
		v1n->prev = v1p;
		if (v1 == r_h1.min_xy) {
			if (v1n->point.x < v1p->point.x || (v1n->point.x == v1p->point.x && v1n->point.y < v1p->point.y)) {
				r_h1.min_xy = v1n;
			} else {
				r_h1.min_xy = v1p;
			}
		}
		if (v1 == r_h1.max_xy) {
			if (v1n->point.x > v1p->point.x || (v1n->point.x == v1p->point.x && v1n->point.y > v1p->point.y)) {
				r_h1.max_xy = v1n;
			} else {
				r_h1.max_xy = v1p;
			}
		}
	}

	// Bridge on each side: side 0 starts at the largest x, side 1 at the smallest.
	v0 = r_h0.max_xy;
	v1 = r_h1.max_xy;
	Vertex *v00 = nullptr;
	Vertex *v10 = nullptr;
	int32_t sign = 1;

	for (int side = 0; side <= 1; side++) {
		int32_t dx = (v1->point.x - v0->point.x) * sign;
		if (dx > 0) {
			while (true) {
				const int32_t dy = v1->point.y - v0->point.y;

				Vertex *w0 = side ? v0->next : v0->prev;
				if (w0 != v0) {
					const int32_t dx0 = (w0->point.x - v0->point.x) * sign;
					const int32_t dy0 = w0->point.y - v0->point.y;
					if (dy0 <= 0 && (dx0 == 0 || (dx0 < 0 && dy0 * dx <= dy * dx0))) {
						v0 = w0;
						dx = (v1->point.x - v0->point.x) * sign;
						continue;
					}
				}

				Vertex *w1 = side ? v1->next : v1->prev;
				if (w1 != v1) {
					const int32_t dx1 = (w1->point.x - v1->point.x) * sign;
					const int32_t dy1 = w1->point.y - v1->point.y;
					const int32_t dxn = (w1->point.x - v0->point.x) * sign;
					if (dxn > 0 && dy1 < 0 && (dx1 == 0 || (dx1 < 0 && dy1 * dx < dy * dx1))) {
						v1 = w1;
						dx = dxn;
						continue;
					}
				}

				break;
			}
		} else if (dx < 0) {
			while (true) {
				const int32_t dy = v1->point.y - v0->point.y;

				Vertex *w1 = side ? v1->prev : v1->next;
				if (w1 != v1) {
					const int32_t dx1 = (w1->point.x - v1->point.x) * sign;
					const int32_t dy1 = w1->point.y - v1->point.y;
					if (dy1 >= 0 && (dx1 == 0 || (dx1 < 0 && dy1 * dx <= dy * dx1))) {
						v1 = w1;
						dx = (v1->point.x - v0->point.x) * sign;
						continue;
					}
				}

				Vertex *w0 = side ? v0->prev : v0->next;
				if (w0 != v0) {
					const int32_t dx0 = (w0->point.x - v0->point.x) * sign;
					const int32_t dy0 = w0->point.y - v0->point.y;
					const int32_t dxn = (v1->point.x - w0->point.x) * sign;
					if (dxn < 0 && dy0 > 0 && (dx0 == 0 || (dx0 < 0 && dy0 * dx < dy * dx0))) {
						v0 = w0;
						dx = dxn;
						continue;
					}
				}

				break;
			}
		} else {
			const int32_t x = v0->point.x;
			int32_t y0 = v0->point.y;
			Vertex *w0 = v0;
			Vertex *t;
			while ((t = side ? w0->next : w0->prev) != v0 && t->point.x == x && t->point.y <= y0) {
				w0 = t;
				y0 = t->point.y;
			}
			v0 = w0;

			int32_t y1 = v1->point.y;
			Vertex *w1 = v1;
			while ((t = side ? w1->prev : w1->next) != v1 && t->point.x == x && t->point.y >= y1) {
				w1 = t;
				y1 = t->point.y;
			}
			v1 = w1;
		}

		if (side == 0) {
			v00 = v0;
			v10 = v1;

			v0 = r_h0.min_xy;
			v1 = r_h1.min_xy;
			sign = -1;
		}
	}

	v0->prev = v1;
	v1->next = v0;

	v00->next = v10;
	v10->prev = v00;

	if (r_h1.min_xy->point.x < r_h0.min_xy->point.x) {
		r_h0.min_xy = r_h1.min_xy;
	}
	if (r_h1.max_xy->point.x >= r_h0.max_xy->point.x) {
		r_h0.max_xy = r_h1.max_xy;
	}

	r_h0.max_yx = r_h1.max_yx;

	r_c0 = v00;
	r_c1 = v10;

	return true;
}

ConvexHullInternal::Edge *ConvexHullInternal::find_start_edge(const Vertex *p_c, const Point32 &p_s, const Point64 &p_normal, const Point64 &p_t, Orientation p_side) {
	const Point32 down(0, 0, -1);
	Edge *start = nullptr;
	Edge *e = p_c->edges;
	if (e == nullptr) {
		return nullptr;
	}
	do {
		const Point32 d = *e->target - *p_c;
		if (d.dot(p_normal) == 0 && d.dot(p_t) > 0) {
			if (start == nullptr || get_orientation(start, e, p_s, down) == p_side) {
				start = e;
			}
		}
		e = e->next;
	} while (e != p_c->edges);
	return start;
}

void ConvexHullInternal::merge(PartialHull &r_h0, PartialHull &r_h1) {
	if (r_h1.max_xy == nullptr) {
		return;
	}
	if (r_h0.max_xy == nullptr) {
		r_h0 = r_h1;
		return;
	}

	merge_stamp--;

	Vertex *c0 = nullptr;
	Edge *to_prev0 = nullptr;
	Edge *first_new0 = nullptr;
	Edge *pending_head0 = nullptr;
	Edge *pending_tail0 = nullptr;
	Vertex *c1 = nullptr;
	Edge *to_prev1 = nullptr;
	Edge *first_new1 = nullptr;
	Edge *pending_head1 = nullptr;
	Edge *pending_tail1 = nullptr;
	Point32 prev_point;

	if (merge_projection(r_h0, r_h1, c0, c1)) {
		// Start from the edges that lie in the vertical plane through the bridge.
		const Point32 s = *c1 - *c0;
		const Point32 down(0, 0, -1);
		const Point64 normal = down.cross(s);
		const Point64 t = s.cross(normal);

		Edge *start0 = find_start_edge(c0, s, normal, t, CLOCKWISE);
		Edge *start1 = find_start_edge(c1, s, normal, t, COUNTER_CLOCKWISE);

		if (start0 != nullptr || start1 != nullptr) {
			find_edge_for_coplanar_faces(c0, c1, start0, start1, nullptr, nullptr);
			if (start0 != nullptr) {
				c0 = start0->target;
			}
			if (start1 != nullptr) {
				c1 = start1->target;
			}
		}

		prev_point = c1->point;
		prev_point.z++;
	} else {
		prev_point = c1->point;
		prev_point.x++;
	}

	Vertex *first0 = c0;
	Vertex *first1 = c1;
	bool first_run = true;

	while (true) {
		const Point32 s = *c1 - *c0;
		const Point32 r = prev_point - c0->point;
		const Point64 rxs = r.cross(s);
		const Point64 sxrxs = s.cross(rxs);

		Rational64 min_cot0(0, 0);
		Edge *min0 = find_max_angle(false, c0, s, rxs, sxrxs, min_cot0);
		Rational64 min_cot1(0, 0);
		Edge *min1 = find_max_angle(true, c1, s, rxs, sxrxs, min_cot1);
		if (min0 == nullptr && min1 == nullptr) {
			// Both sides are a single point or a segment: join them with one edge.
			Edge *e = new_edge_pair(c0, c1);
			e->link(e);
			c0->edges = e;

			e = e->reverse;
			e->link(e);
			c1->edges = e;
			return;
		}

		const int cmp = (min0 == nullptr) ? 1 : ((min1 == nullptr) ? -1 : min_cot0.compare(min_cot1));
		if (first_run || ((cmp >= 0) ? !min_cot1.is_negative_infinity() : !min_cot0.is_negative_infinity())) {
			Edge *e = new_edge_pair(c0, c1);
			if (pending_tail0 != nullptr) {
				pending_tail0->prev = e;
			} else {
				pending_head0 = e;
			}
			e->next = pending_tail0;
			pending_tail0 = e;

			e = e->reverse;
			if (pending_tail1 != nullptr) {
				pending_tail1->next = e;
			} else {
				pending_head1 = e;
			}
			e->prev = pending_tail1;
			pending_tail1 = e;
		}

		Edge *e0 = min0;
		Edge *e1 = min1;

		if (cmp == 0) {
			find_edge_for_coplanar_faces(c0, c1, e0, e1, nullptr, nullptr);
		}

		if (cmp >= 0 && e1 != nullptr) {
			if (to_prev1 != nullptr) {
				for (Edge *e = to_prev1->next, *n = nullptr; e != min1; e = n) {
					n = e->next;
					remove_edge_pair(e);
				}
			}

			if (pending_tail1 != nullptr) {
				if (to_prev1 != nullptr) {
					to_prev1->link(pending_head1);
				} else {
					min1->prev->link(pending_head1);
					first_new1 = pending_head1;
				}
				pending_tail1->link(min1);
				pending_head1 = nullptr;
				pending_tail1 = nullptr;
			} else if (to_prev1 == nullptr) {
				first_new1 = min1;
			}

			prev_point = c1->point;
			c1 = e1->target;
			to_prev1 = e1->reverse;
		}

		if (cmp <= 0 && e0 != nullptr) {
			if (to_prev0 != nullptr) {
				for (Edge *e = to_prev0->prev, *n = nullptr; e != min0; e = n) {
					n = e->prev;
					remove_edge_pair(e);
				}
			}

			if (pending_tail0 != nullptr) {
				if (to_prev0 != nullptr) {
					pending_head0->link(to_prev0);
				} else {
					pending_head0->link(min0->next);
					first_new0 = pending_head0;
				}
				min0->link(pending_tail0);
				pending_head0 = nullptr;
				pending_tail0 = nullptr;
			} else if (to_prev0 == nullptr) {
				first_new0 = min0;
			}

			prev_point = c0->point;
			c0 = e0->target;
			to_prev0 = e0->reverse;
		}

		if (c0 == first0 && c1 == first1) {
			// The band is closed.
			if (to_prev0 == nullptr) {
				pending_head0->link(pending_tail0);
				c0->edges = pending_tail0;
			} else {
				for (Edge *e = to_prev0->prev, *n = nullptr; e != first_new0; e = n) {
					n = e->prev;
					remove_edge_pair(e);
				}
				if (pending_tail0 != nullptr) {
					pending_head0->link(to_prev0);
					first_new0->link(pending_tail0);
				}
			}

			if (to_prev1 == nullptr) {
				pending_tail1->link(pending_head1);
				c1->edges = pending_tail1;
			} else {
				for (Edge *e = to_prev1->next, *n = nullptr; e != first_new1; e = n) {
					n = e->next;
					remove_edge_pair(e);
				}
				if (pending_tail1 != nullptr) {
					to_prev1->link(pending_head1);
					pending_tail1->link(first_new1);
				}
			}

			return;
		}

		first_run = false;
	}
}

void ConvexHullInternal::compute_internal(int32_t p_start, int32_t p_end, PartialHull &r_result) {
	const int32_t n = p_end - p_start;
	switch (n) {
		case 0:
			r_result.min_xy = nullptr;
			r_result.max_xy = nullptr;
			r_result.min_yx = nullptr;
			r_result.max_yx = nullptr;
			return;
		case 2: {
			Vertex *v = sorted_vertices[p_start];
			Vertex *w = sorted_vertices[p_start + 1];
			if (v->point != w->point) {
				const int32_t dx = v->point.x - w->point.x;
				const int32_t dy = v->point.y - w->point.y;

				if (dx == 0 && dy == 0) {
					// A vertical pair: only the lower point is in the projection.
					if (v->point.z > w->point.z) {
						Vertex *t = w;
						w = v;
						v = t;
					}
					v->next = v;
					v->prev = v;
					r_result.min_xy = v;
					r_result.max_xy = v;
					r_result.min_yx = v;
					r_result.max_yx = v;
				} else {
					v->next = w;
					v->prev = w;
					w->next = v;
					w->prev = v;

					if (dx < 0 || (dx == 0 && dy < 0)) {
						r_result.min_xy = v;
						r_result.max_xy = w;
					} else {
						r_result.min_xy = w;
						r_result.max_xy = v;
					}

					if (dy < 0 || (dy == 0 && dx < 0)) {
						r_result.min_yx = v;
						r_result.max_yx = w;
					} else {
						r_result.min_yx = w;
						r_result.max_yx = v;
					}
				}

				Edge *e = new_edge_pair(v, w);
				e->link(e);
				v->edges = e;

				e = e->reverse;
				e->link(e);
				w->edges = e;

				return;
			}
			[[fallthrough]];
		}
		case 1: {
			Vertex *v = sorted_vertices[p_start];
			v->edges = nullptr;
			v->next = v;
			v->prev = v;

			r_result.min_xy = v;
			r_result.max_xy = v;
			r_result.min_yx = v;
			r_result.max_yx = v;
			return;
		}
		default:
			break;
	}

	const int32_t split0 = p_start + n / 2;
	const Point32 p = sorted_vertices[split0 - 1]->point;
	int32_t split1 = split0;
	// Duplicates of the left half's last point are dropped.
	while (split1 < p_end && sorted_vertices[split1]->point == p) {
		split1++;
	}
	compute_internal(p_start, split0, r_result);
	PartialHull hull1;
	compute_internal(split1, p_end, hull1);
	merge(r_result, hull1);
}

Vector3 ConvexHullInternal::get_coordinates(const Vertex *p_v) const {
	Vector3 p;
	p[med_axis] = (real_t)p_v->point.x;
	p[max_axis] = (real_t)p_v->point.y;
	p[min_axis] = (real_t)p_v->point.z;
	return p * scaling + center;
}

void ConvexHullInternal::compute(const Vector3 *p_coords, int32_t p_count) {
	AABB aabb(p_coords[0], Vector3());
	for (int32_t i = 1; i < p_count; i++) {
		aabb.expand_in_place(p_coords[i]);
	}

	Vector3 s = aabb.size;
	max_axis = s.x < s.y ? (s.y < s.z ? 2 : 1) : (s.x < s.z ? 2 : 0);
	min_axis = s.x < s.y ? (s.x < s.z ? 0 : 2) : (s.y < s.z ? 1 : 2);
	if (min_axis == max_axis) {
		min_axis = (max_axis + 1) % 3;
	}
	med_axis = 3 - max_axis - min_axis;

	s /= (real_t)GRID_STEPS;
	if ((med_axis + 1) % 3 != max_axis) {
		// Keeps the axis permutation right-handed.
		s *= -1;
	}
	scaling = s;

	if (s.x != 0) {
		s.x = 1 / s.x;
	}
	if (s.y != 0) {
		s.y = 1 / s.y;
	}
	if (s.z != 0) {
		s.z = 1 / s.z;
	}

	center = aabb.position;

	LocalVector<Point32> points;
	points.resize(p_count);
	for (int32_t i = 0; i < p_count; i++) {
		const Vector3 p = (p_coords[i] - center) * s;
		Point32 &q = points[i];
		q.x = quantize(p[med_axis]);
		q.y = quantize(p[max_axis]);
		q.z = quantize(p[min_axis]);
		q.index = i;
	}

	SortArray<Point32, PointComparator> sorter;
	sorter.sort(points.ptr(), p_count);

	vertex_pool.reset();
	edge_pool.reset();
	sorted_vertices.resize(p_count);
	for (int32_t i = 0; i < p_count; i++) {
		Vertex *v = vertex_pool.alloc();
		v->edges = nullptr;
		v->point = points[i];
		v->copy = -1;
		sorted_vertices[i] = v;
	}
	points.reset();

	merge_stamp = -3;

	PartialHull hull;
	compute_internal(0, p_count, hull);
	vertex_list = hull.min_xy;
}

// Output index of a vertex, giving it the next free one on first sight.
static int32_t _get_vertex_copy(ConvexHullInternal::Vertex *p_vertex, LocalVector<ConvexHullInternal::Vertex *> &r_vertices) {
	int32_t index = p_vertex->copy;
	if (index < 0) {
		index = (int32_t)r_vertices.size();
		p_vertex->copy = index;
		r_vertices.push_back(p_vertex);
	}
	return index;
}

void ConvexHullComputer::compute(const Vector3 *p_coords, int32_t p_count) {
	vertices.clear();
	edges.clear();
	faces.clear();
	if (p_count <= 0) {
		return;
	}

	ConvexHullInternal hull;
	hull.compute(p_coords, p_count);

	typedef ConvexHullInternal::Vertex IVertex;
	typedef ConvexHullInternal::Edge IEdge;

	LocalVector<IVertex *> old_vertices;
	_get_vertex_copy(hull.vertex_list, old_vertices);
	int32_t copied = 0;
	while (copied < (int32_t)old_vertices.size()) {
		IVertex *v = old_vertices[copied];
		vertices.push_back(hull.get_coordinates(v));
		IEdge *first_edge = v->edges;
		if (first_edge != nullptr) {
			int32_t first_copy = -1;
			int32_t prev_copy = -1;
			IEdge *e = first_edge;
			do {
				if (e->copy < 0) {
					const int32_t s = (int32_t)edges.size();
					edges.push_back(Edge());
					edges.push_back(Edge());
					Edge &c = edges[s];
					Edge &r = edges[s + 1];
					e->copy = s;
					e->reverse->copy = s + 1;
					c.reverse = 1;
					r.reverse = -1;
					c.target_vertex = _get_vertex_copy(e->target, old_vertices);
					r.target_vertex = copied;
				}
				if (prev_copy >= 0) {
					edges[e->copy].next = prev_copy - e->copy;
				} else {
					first_copy = e->copy;
				}
				prev_copy = e->copy;
				e = e->next;
			} while (e != first_edge);
			edges[first_copy].next = prev_copy - first_copy;
		}
		copied++;
	}

	for (int32_t i = 0; i < copied; i++) {
		IVertex *v = old_vertices[i];
		IEdge *first_edge = v->edges;
		if (first_edge == nullptr) {
			continue;
		}
		IEdge *e = first_edge;
		do {
			if (e->copy >= 0) {
				faces.push_back(e->copy);
				IEdge *f = e;
				do {
					f->copy = -1;
					f = f->reverse->prev;
				} while (f != e);
			}
			e = e->next;
		} while (e != first_edge);
	}
}

Error ConvexHullComputer::convex_hull(const Vector<Vector3> &p_points, Geometry3D::PolyhedronMesh &r_mesh) {
	r_mesh = Geometry3D::PolyhedronMesh();
	if (p_points.is_empty()) {
		return FAILED;
	}

	ConvexHullComputer ch;
	ch.compute(p_points.ptr(), (int32_t)p_points.size());

	r_mesh.vertices = std::move(ch.vertices);

	// The face on the left of each half-edge.
	LocalVector<int32_t> edge_faces;
	edge_faces.resize(ch.edges.size());
	for (uint32_t i = 0; i < ch.edges.size(); i++) {
		edge_faces[i] = -1;
	}
	for (uint32_t i = 0; i < ch.faces.size(); i++) {
		const Edge *e_start = &ch.edges[ch.faces[i]];
		const Edge *e = e_start;
		do {
			edge_faces[(uint32_t)(e - ch.edges.ptr())] = (int32_t)i;
			e = e->get_next_edge_of_face();
		} while (e != e_start);
	}

	r_mesh.edges.resize(ch.edges.size() / 2);
	AHashMap<uint64_t, int32_t> edge_map;
	edge_map.reserve(r_mesh.edges.size());
	uint32_t edges_copied = 0;
	for (uint32_t i = 0; i < ch.edges.size(); i++) {
		ERR_CONTINUE(edge_faces[i] == -1);
		const int32_t a = ch.edges[i].get_source_vertex();
		const int32_t b = ch.edges[i].get_target_vertex();
		if (a < b) {
			ERR_BREAK(edges_copied >= (uint32_t)r_mesh.edges.size());
			Geometry3D::PolyhedronMesh::Edge &edge = r_mesh.edges[edges_copied];
			edge.vertex_a = a;
			edge.vertex_b = b;
			edge.face_a = edge_faces[i];
			edge.face_b = -1;
			edge_map.insert(((uint64_t)(uint32_t)a << 32) | (uint32_t)b, (int32_t)edges_copied);
			edges_copied++;
		} else {
			const int32_t *index = edge_map.getptr(((uint64_t)(uint32_t)b << 32) | (uint32_t)a);
			if (index == nullptr) {
				ERR_PRINT("Invalid edge");
			} else {
				r_mesh.edges[*index].face_b = edge_faces[i];
			}
		}
	}
	if (edges_copied != (uint32_t)r_mesh.edges.size()) {
		ERR_PRINT("Invalid edge count.");
	}

	r_mesh.faces.resize(ch.faces.size());
	for (uint32_t i = 0; i < ch.faces.size(); i++) {
		const Edge *e_start = &ch.edges[ch.faces[i]];
		const Edge *e = e_start;
		Geometry3D::PolyhedronMesh::Face &face = r_mesh.faces[i];
		do {
			face.indices.push_back(e->get_target_vertex());
			e = e->get_next_edge_of_face();
		} while (e != e_start);

		const uint32_t size = face.indices.size();
		if (size >= 3) {
			// Reverse all but the first index: clockwise seen from outside.
			int32_t *indices = face.indices.ptr();
			for (uint32_t j = 0; j < (size - 1) / 2; j++) {
				SWAP(indices[1 + j], indices[size - 1 - j]);
			}
			const Vector3 &p0 = r_mesh.vertices[indices[0]];
			const Vector3 &p1 = r_mesh.vertices[indices[1]];
			const Vector3 &p2 = r_mesh.vertices[indices[2]];
			const Vector3 normal = (p0 - p2).cross(p0 - p1).normalized();
			face.plane = Plane(normal, normal.dot(p0));
		} else {
			WARN_PRINT("Too few vertices per face.");
		}
	}

	return OK;
}
