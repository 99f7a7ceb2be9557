#include "core/math/triangulate.h"

#include "core/templates/local_vector.h"

real_t Triangulate::get_area(const Vector<Vector2> &p_contour) {
	const int n = p_contour.size();
	const Vector2 *c = p_contour.ptr();
	real_t area = 0.0f;
	for (int p = n - 1, q = 0; q < n; p = q++) {
		area += c[p].cross(c[q]);
	}
	return area * 0.5f;
}

bool Triangulate::can_clip_ear(const Vector<Vector2> &p_contour, int p_u, int p_v, int p_w, int p_nv, const int *p_V, bool p_relaxed) {
	const Vector2 *c = p_contour.ptr();
	const Vector2 a = c[p_V[p_u]];
	const Vector2 b = c[p_V[p_v]];
	const Vector2 cc = c[p_V[p_w]];

	// The strict test refuses flat corners, the relaxed one accepts them.
	const real_t threshold = p_relaxed ? -CMP_TOLERANCE : CMP_TOLERANCE;
	if (threshold > (b.x - a.x) * (cc.y - a.y) - (b.y - a.y) * (cc.x - a.x)) {
		return false;
	}

	for (int p = 0; p < p_nv; p++) {
		if (p == p_u || p == p_v || p == p_w) {
			continue;
		}
		const Vector2 pt = c[p_V[p]];
		const real_t c1 = (cc - b).cross(pt - b);
		const real_t c2 = (a - cc).cross(pt - cc);
		const real_t c3 = (b - a).cross(pt - a);
		const bool blocks = p_relaxed ? (c1 > 0.0f && c2 > 0.0f && c3 > 0.0f) : (c1 >= 0.0f && c2 >= 0.0f && c3 >= 0.0f);
		if (blocks) {
			return false;
		}
	}
	return true;
}

bool Triangulate::triangulate(const Vector<Vector2> &p_contour, Vector<int> &r_result) {
	const int n = p_contour.size();
	if (n < 3) {
		return false;
	}

	// Work on the polygon in counter-clockwise order.
	LocalVector<int> V;
	V.resize(n);
	if (0.0f < get_area(p_contour)) {
		for (int i = 0; i < n; i++) {
			V[i] = i;
		}
	} else {
		for (int i = 0; i < n; i++) {
			V[i] = (n - 1) - i;
		}
	}

	bool relaxed = false;
	int nv = n;
	// Corners tried without a cut; running out means the strict test is stuck.
	int count = 2 * nv;

	for (int v = nv - 1; nv > 2;) {
		if (count <= 0) {
			if (relaxed) {
				// Not a simple polygon.
				return false;
			}
			count = 2 * nv;
			relaxed = true;
		} else {
			count--;
		}

		int u = v;
		if (u >= nv) {
			u = 0;
		}
		v = u + 1;
		if (v >= nv) {
			v = 0;
		}
		int w = v + 1;
		if (w >= nv) {
			w = 0;
		}

		if (can_clip_ear(p_contour, u, v, w, nv, V.ptr(), relaxed)) {
			r_result.push_back(V[u]);
			r_result.push_back(V[v]);
			r_result.push_back(V[w]);
			V.remove_at(v);
			nv--;
			count = 2 * nv;
		}
	}
	return true;
}
