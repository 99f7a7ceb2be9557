#pragma once

// The open list of the A* searches: a binary heap of point pointers (entry i
// has the children 2i + 1 and 2i + 2) whose best entry has the lowest f_score
// and, among equal f_score, the highest g_score. Shared by the point-graph
// and the grid path finders; T is a point record with f_score and g_score.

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
