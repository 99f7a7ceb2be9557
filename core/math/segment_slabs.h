#pragma once

// The segment-against-box test shared by Rect2, AABB and the triangle mesh's
// tree walk: the segment is clipped against the box one axis slab at a time.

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
