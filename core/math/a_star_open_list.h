#pragma once

// The open list of the A* searches: a binary heap of point pointers (entry i
// has the children 2i + 1 and 2i + 2) whose best entry has the lowest f_score
// and, among equal f_score, the highest g_score. Shared by the point-graph
// and the grid path finders; T is a point record with f_score and g_score.

#include "core/math/math_defs.h"
#include "core/templates/local_vector.h"

template <typename T>
_FORCE_INLINE_ bool point_is_worse(const T *p_a, const T *p_b) {
	if (p_a->f_score > p_b->f_score) {
		return true;
	}
	return p_a->f_score == p_b->f_score && p_a->g_score < p_b->g_score;
}

// Moves p_point up from the index p_index to its place.
template <typename T>
void astar_heap_sift_up(LocalVector<T *> &p_heap, uint32_t p_index, T *p_point) {
	uint32_t i = p_index;
	while (i > 0) {
		const uint32_t parent = (i - 1) / 2;
		if (!point_is_worse(p_heap[parent], p_point)) {
			break;
		}
		p_heap[i] = p_heap[parent];
		i = parent;
	}
	p_heap[i] = p_point;
}

template <typename T>
void astar_heap_push(LocalVector<T *> &p_heap, T *p_point) {
	p_heap.push_back(p_point);
	astar_heap_sift_up(p_heap, p_heap.size() - 1, p_point);
}

// Drops the best entry: the hole at the root moves down into the better
// child until it reaches the bottom, and the last entry is sifted up from it.
template <typename T>
void astar_heap_pop(LocalVector<T *> &p_heap) {
	const uint32_t count = p_heap.size() - 1;
	T *last = p_heap[count];
	p_heap.resize(count);
	if (count == 0) {
		return;
	}
	uint32_t hole = 0;
	uint32_t child = 2;
	while (child < count) {
		if (point_is_worse(p_heap[child], p_heap[child - 1])) {
			child--;
		}
		p_heap[hole] = p_heap[child];
		hole = child;
		child = 2 * child + 2;
	}
	if (child == count) {
		p_heap[hole] = p_heap[child - 1];
		hole = child - 1;
	}
	astar_heap_sift_up(p_heap, hole, last);
}

// Moves an open point up after its score improved; the entry is found by a
// linear scan from the front. A point that is missing is left alone.
template <typename T>
void astar_heap_improve(LocalVector<T *> &p_heap, T *p_point) {
	const uint32_t count = p_heap.size();
	for (uint32_t i = 0; i < count; i++) {
		if (p_heap[i] == p_point) {
			astar_heap_sift_up(p_heap, i, p_point);
			return;
		}
	}
}

// The steps of a search that the point-graph and the grid path finders share.
// T is also a point record with partial_g, partial_h, came_from and the
// opened_in_pass / closed_in_pass marks.

// Opens the search at p_begin; p_estimate() gives the estimate from it to
// the end, asked once for each score that holds it.
template <typename T, typename Estimate>
void astar_open_begin(LocalVector<T *> &p_open_list, T *p_begin, Estimate p_estimate) {
	p_begin->g_score = 0;
	p_begin->f_score = p_estimate();
	p_begin->partial_g = 0;
	p_begin->partial_h = p_estimate();
	p_open_list.push_back(p_begin);
}

// Takes the best open point into r_point and keeps in r_closest the point
// nearest the end so far (the lowest partial_h, then the lowest partial_g).
// True when the best point is p_end, which stays open; otherwise the point
// leaves the list, closed in p_pass.
template <typename T>
_FORCE_INLINE_ bool astar_close_best(LocalVector<T *> &p_open_list, uint64_t p_pass, const T *p_end, T *&r_closest, T *&r_point) {
	T *p = p_open_list[0];
	r_point = p;
	if (r_closest == nullptr || r_closest->partial_h > p->partial_h ||
			(r_closest->partial_h == p->partial_h && r_closest->partial_g > p->partial_g)) {
		r_closest = p;
	}
	if (p == p_end) {
		return true;
	}
	astar_heap_pop(p_open_list);
	p->closed_in_pass = p_pass;
	return false;
}

// Reaches p_to from p_from at the cost p_g_score: opens p_to in p_pass, or
// improves it when the cost is lower than its own. p_estimate() gives the
// estimate from p_to to the end; it is asked only when p_to changes.
template <typename T, typename Estimate>
_FORCE_INLINE_ void astar_reach(LocalVector<T *> &p_open_list, uint64_t p_pass, T *p_from, T *p_to, real_t p_g_score, Estimate p_estimate) {
	bool new_point = false;
	if (p_to->opened_in_pass != p_pass) {
		p_to->opened_in_pass = p_pass;
		p_open_list.push_back(p_to);
		new_point = true;
	} else if (p_g_score >= p_to->g_score) {
		return;
	}

	p_to->came_from = p_from;
	p_to->g_score = p_g_score;
	p_to->f_score = p_to->g_score + p_estimate();
	p_to->partial_g = p_g_score;
	p_to->partial_h = p_to->f_score - p_to->g_score;

	if (new_point) {
		astar_heap_sift_up(p_open_list, p_open_list.size() - 1, p_to);
	} else {
		astar_heap_improve(p_open_list, p_to);
	}
}
