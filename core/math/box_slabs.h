#pragma once

// Segment and ray tests against an axis-aligned box, shared by Rect2, AABB
// and the triangle mesh's tree walk: the line is clipped against the box one
// axis slab at a time.

#include "core/math/math_defs.h"

// p_from and p_to are the segment's ends, p_box_begin and p_box_size the
// box's corner and size, each read through operator[] for N axes. False when
// the two do not meet. Otherwise r_min is the fraction of the segment at which
// it enters the box (0 when it starts inside), and r_axis and r_sign the axis
// through whose face it enters and that face's side (unchanged when it starts
// inside).
template <int N, typename V>
_FORCE_INLINE_ bool segment_clip_slabs(const V &p_from, const V &p_to, const V &p_box_begin, const V &p_box_size, real_t &r_min, int &r_axis, real_t &r_sign) {
	real_t min = 0, max = 1;
	for (int i = 0; i < N; i++) {
		const real_t seg_from = p_from[i];
		const real_t seg_to = p_to[i];
		const real_t box_begin = p_box_begin[i];
		const real_t box_end = box_begin + p_box_size[i];
		real_t cmin, cmax;
		real_t csign;

		if (seg_from < seg_to) {
			if (seg_from > box_end || seg_to < box_begin) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = (seg_from < box_begin) ? ((box_begin - seg_from) / length) : 0;
			cmax = (seg_to > box_end) ? ((box_end - seg_from) / length) : 1;
			csign = -1.0;
		} else {
			if (seg_to > box_end || seg_from < box_begin) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = (seg_from > box_end) ? (box_end - seg_from) / length : 0;
			cmax = (seg_to < box_begin) ? (box_begin - seg_from) / length : 1;
			csign = 1.0;
		}

		if (cmin > min) {
			min = cmin;
			r_axis = i;
			r_sign = csign;
		}
		if (cmax < max) {
			max = cmax;
		}
		if (max < min) {
			return false;
		}
	}
	r_min = min;
	return true;
}

// The ray from p_from along p_dir against the box from p_box_begin to
// p_box_end (N axes). False when the ray misses it or the box lies behind.
// Otherwise r_tmin is the ray parameter at which the ray enters (negative
// when it starts inside) and r_axis the axis of the face it enters through.
// Bounds start finite (±1e20) rather than infinite.
template <int N, typename V>
_FORCE_INLINE_ bool ray_clip_slabs(const V &p_from, const V &p_dir, const V &p_box_begin, const V &p_box_end, real_t &r_tmin, int &r_axis) {
	real_t tmin = -1e20;
	real_t tmax = 1e20;
	for (int i = 0; i < N; i++) {
		if (p_dir[i] == 0) {
			// Parallel to the slab: inside it or a miss.
			if ((p_from[i] < p_box_begin[i]) || (p_from[i] > p_box_end[i])) {
				return false;
			}
		} else {
			real_t t1 = (p_box_begin[i] - p_from[i]) / p_dir[i];
			real_t t2 = (p_box_end[i] - p_from[i]) / p_dir[i];
			if (t1 > t2) {
				const real_t t = t1;
				t1 = t2;
				t2 = t;
			}
			if (t1 >= tmin) {
				tmin = t1;
				r_axis = i;
			}
			if (t2 < tmax) {
				if (t2 < 0) {
					return false;
				}
				tmax = t2;
			}
			if (tmin > tmax) {
				return false;
			}
		}
	}
	r_tmin = tmin;
	return true;
}
