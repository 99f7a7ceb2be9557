#include "core/math/dynamic_bvh.h"

#include "core/error/error_macros.h"
#include "core/math/plane.h"
#include "core/os/memory.h"
#include "core/templates/local_vector.h"

#include <cstring>

namespace {

constexpr uint32_t NODE_PAGE_SIZE = 512;

// Query stacks start in the query's frame; deeper trees spill to the heap.
constexpr int QUERY_STACK_SIZE = 128;

} // namespace

// Node pool.

DynamicBVH::Node *DynamicBVH::NodePool::alloc() {
	if (free_list == nullptr) {
		Node **new_pages = (Node **)Memory::realloc_static(pages, sizeof(Node *) * (page_count + 1));
		ERR_FAIL_NULL_V(new_pages, nullptr);
		pages = new_pages;
		Node *page = (Node *)Memory::alloc_static(sizeof(Node) * NODE_PAGE_SIZE);
		ERR_FAIL_NULL_V(page, nullptr);
		pages[page_count] = page;
		// Thread the new records so that slot 0 is handed out first.
		for (uint32_t i = NODE_PAGE_SIZE; i-- > 0;) {
			page[i].pool_rank = page_count * NODE_PAGE_SIZE + i;
			page[i].parent = free_list;
			free_list = &page[i];
		}
		page_count++;
	}
	Node *node = free_list;
	free_list = node->parent;
	return node;
}

void DynamicBVH::NodePool::free(Node *p_node) {
	p_node->parent = free_list;
	free_list = p_node;
}

void DynamicBVH::NodePool::reset() {
	for (uint32_t i = 0; i < page_count; i++) {
		Memory::free_static(pages[i]);
	}
	if (pages != nullptr) {
		Memory::free_static(pages);
	}
	pages = nullptr;
	page_count = 0;
	free_list = nullptr;
}

// Tree structure.

int DynamicBVH::Node::get_index_in_parent() const {
	ERR_FAIL_NULL_V(parent, 0);
	return (parent->children[1] == this) ? 1 : 0;
}

static _FORCE_INLINE_ DynamicBVH::Volume _merge(const DynamicBVH::Volume &a, const DynamicBVH::Volume &b) {
	return { a.min.min(b.min), a.max.max(b.max) };
}

DynamicBVH::Node *DynamicBVH::_create_node(Node *p_parent, void *p_data) {
	Node *node = node_pool.alloc();
	CRASH_COND(node == nullptr);
	const uint32_t rank = node->pool_rank;
	memset((void *)node, 0, sizeof(Node));
	node->pool_rank = rank;
	node->parent = p_parent;
	node->data = p_data;
	return node;
}

void DynamicBVH::_delete_node(Node *p_node) {
	node_pool.free(p_node);
}

// The child of the two whose box centre lies nearer (Manhattan distance) to the
// box's centre; ties choose the second.
static _FORCE_INLINE_ int _select(const DynamicBVH::Volume &p_volume, const DynamicBVH::Volume &p_a, const DynamicBVH::Volume &p_b) {
	const Vector3 c = p_volume.min + p_volume.max;
	const Vector3 da = p_a.min + p_a.max - c;
	const Vector3 db = p_b.min + p_b.max - c;
	const real_t dist_a = Math::abs(da.x) + Math::abs(da.y) + Math::abs(da.z);
	const real_t dist_b = Math::abs(db.x) + Math::abs(db.y) + Math::abs(db.z);
	return dist_a < dist_b ? 0 : 1;
}

static _FORCE_INLINE_ bool _contains(const DynamicBVH::Volume &a, const DynamicBVH::Volume &b) {
	return a.min.x <= b.min.x && a.min.y <= b.min.y && a.min.z <= b.min.z &&
			a.max.x >= b.max.x && a.max.y >= b.max.y && a.max.z >= b.max.z;
}

static _FORCE_INLINE_ bool _intersects(const DynamicBVH::Volume &a, const DynamicBVH::Volume &b) {
	return a.min.x <= b.max.x && a.max.x >= b.min.x &&
			a.min.y <= b.max.y && a.max.y >= b.min.y &&
			a.min.z <= b.max.z && a.max.z >= b.min.z;
}

void DynamicBVH::_insert_leaf(Node *p_root, Node *p_leaf) {
	if (bvh_root == nullptr) {
		bvh_root = p_leaf;
		p_leaf->parent = nullptr;
		return;
	}

	Node *target = p_root;
	while (target->is_internal()) {
		target = target->children[_select(p_leaf->volume, target->children[0]->volume, target->children[1]->volume)];
	}
	Node *prev = target->parent;
	Node *node = _create_node(prev, nullptr);
	node->volume = _merge(p_leaf->volume, target->volume);
	if (prev != nullptr) {
		prev->children[target->get_index_in_parent()] = node;
		node->children[0] = target;
		target->parent = node;
		node->children[1] = p_leaf;
		p_leaf->parent = node;
		// Refit upward until an ancestor already encloses the change.
		while (prev != nullptr) {
			if (_contains(prev->volume, node->volume)) {
				break;
			}
			prev->volume = _merge(prev->children[0]->volume, prev->children[1]->volume);
			node = prev;
			prev = node->parent;
		}
	} else {
		node->children[0] = target;
		target->parent = node;
		node->children[1] = p_leaf;
		p_leaf->parent = node;
		bvh_root = node;
	}
}

DynamicBVH::Node *DynamicBVH::_remove_leaf(Node *p_leaf) {
	if (p_leaf == bvh_root) {
		bvh_root = nullptr;
		return nullptr;
	}
	Node *parent = p_leaf->parent;
	Node *prev = parent->parent;
	Node *sibling = parent->children[1 - p_leaf->get_index_in_parent()];
	if (prev != nullptr) {
		prev->children[parent->get_index_in_parent()] = sibling;
		sibling->parent = prev;
		_delete_node(parent);
		// Refit upward until a box stops changing.
		while (prev != nullptr) {
			const Volume old_volume = prev->volume;
			prev->volume = _merge(prev->children[0]->volume, prev->children[1]->volume);
			if (old_volume == prev->volume) {
				return prev;
			}
			prev = prev->parent;
		}
		return bvh_root;
	}
	bvh_root = sibling;
	sibling->parent = nullptr;
	_delete_node(parent);
	return bvh_root;
}

// Swaps n with its parent when the parent's record comes later in the pool, so
// that parents tend to precede their children in memory.
DynamicBVH::Node *DynamicBVH::_node_sort(Node *n, Node *&r_root) {
	Node *p = n->parent;
	if (p != nullptr && p->pool_rank > n->pool_rank) {
		const int i = n->get_index_in_parent();
		const int j = 1 - i;
		Node *s = p->children[j];
		Node *q = p->parent;
		if (n != p->children[i]) [[unlikely]] {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, _ERR_COND_RET_TEXT(n != p->children[i], nullptr));
			_err_fatal_stop();
		}
		if (q != nullptr) {
			q->children[p->get_index_in_parent()] = n;
		} else {
			r_root = n;
		}
		s->parent = n;
		p->parent = n;
		n->parent = q;
		p->children[0] = n->children[0];
		p->children[1] = n->children[1];
		n->children[0]->parent = p;
		n->children[1]->parent = p;
		n->children[i] = p;
		n->children[j] = s;
		const Volume volume = p->volume;
		p->volume = n->volume;
		n->volume = volume;
		return p;
	}
	return n;
}

// Operations.

DynamicBVH::ID DynamicBVH::insert(const AABB &p_box, void *p_userdata) {
	Node *leaf = _create_node(nullptr, p_userdata);
	leaf->volume = _volume_from_aabb(p_box);
	_insert_leaf(bvh_root, leaf);
	leaf_count++;

	ID id;
	id.node = leaf;
	return id;
}

bool DynamicBVH::update(const ID &p_id, const AABB &p_box) {
	ERR_FAIL_COND_V(!p_id.is_valid(), false);
	Node *leaf = p_id.node;
	const Volume volume = _volume_from_aabb(p_box);
	if (leaf->volume.min.is_equal_approx(volume.min) && leaf->volume.max.is_equal_approx(volume.max)) {
		return false;
	}
	_remove_leaf(leaf);
	leaf->volume = volume;
	_insert_leaf(bvh_root, leaf);
	return true;
}

void DynamicBVH::remove(const ID &p_id) {
	ERR_FAIL_COND(!p_id.is_valid());
	Node *leaf = p_id.node;
	_remove_leaf(leaf);
	_delete_node(leaf);
	leaf_count--;
}

void DynamicBVH::clear() {
	if (bvh_root != nullptr) {
		// Children go back to the pool before their parents, first child
		// first. An internal node drops its children once they are stacked,
		// so it is freed as a leaf when it comes up again.
		LocalVector<Node *> stack;
		stack.push_back(bvh_root);
		while (!stack.is_empty()) {
			Node *node = stack[stack.size() - 1];
			if (node->is_internal()) {
				stack.push_back(node->children[1]);
				stack.push_back(node->children[0]);
				node->children[0] = nullptr;
				node->children[1] = nullptr;
			} else {
				stack.resize(stack.size() - 1);
				_delete_node(node);
			}
		}
	}
	bvh_root = nullptr;
	opt_path = 0;
	leaf_count = 0;
}

void DynamicBVH::optimize_incremental(int p_passes) {
	if (p_passes < 0) {
		p_passes = leaf_count;
	}
	for (int pass = 0; pass < p_passes && bvh_root != nullptr; pass++) {
		Node *node = bvh_root;
		uint32_t bit = 0;
		while (node->is_internal()) {
			node = _node_sort(node, bvh_root)->children[(opt_path >> bit) & 1];
			bit = (bit + 1) & 31;
		}
		_remove_leaf(node);
		_insert_leaf(bvh_root, node);
		opt_path++;
	}
}

void DynamicBVH::set_index(uint32_t p_index) {
	ERR_FAIL_COND(bvh_root != nullptr);
	index = p_index;
}

DynamicBVH::~DynamicBVH() {
	clear();
}

// Queries: depth-first with an explicit stack; the second child is visited first.

namespace {

struct QueryStack {
	DynamicBVH::Node **stack;
	int threshold = QUERY_STACK_SIZE - 2;
	LocalVector<DynamicBVH::Node *> heap;

	// Makes room for two more entries above p_depth.
	_FORCE_INLINE_ void reserve_two(int p_depth) {
		if (p_depth > threshold) [[unlikely]] {
			grow();
		}
	}
	void grow() {
		if (heap.is_empty()) {
			heap.resize(QUERY_STACK_SIZE * 2);
			memcpy(heap.ptr(), stack, sizeof(DynamicBVH::Node *) * QUERY_STACK_SIZE);
		} else {
			heap.resize(heap.size() * 2);
		}
		stack = heap.ptr();
		threshold = (int)heap.size() - 2;
	}
};

// Visits the tree from p_root, descending into the nodes that p_overlaps
// accepts and calling p_callback on the accepted leaves until it asks to stop.
template <typename Overlaps>
void _walk_tree(DynamicBVH::Node *p_root, Overlaps p_overlaps, DynamicBVH::LeafCallback p_callback, void *p_handler) {
	DynamicBVH::Node *frame_stack[QUERY_STACK_SIZE];
	QueryStack qs;
	qs.stack = frame_stack;
	int depth = 1;
	frame_stack[0] = p_root;
	do {
		const DynamicBVH::Node *n = qs.stack[--depth];
		if (!p_overlaps(n->volume)) {
			continue;
		}
		if (n->is_internal()) {
			qs.reserve_two(depth);
			qs.stack[depth++] = n->children[0];
			qs.stack[depth++] = n->children[1];
		} else if (p_callback(p_handler, n->data)) {
			return;
		}
	} while (depth > 0);
}

} // namespace

void DynamicBVH::_aabb_query(const Volume &p_volume, LeafCallback p_callback, void *p_handler) const {
	if (bvh_root == nullptr) {
		return;
	}
	_walk_tree(bvh_root, [&](const Volume &v) { return _intersects(v, p_volume); }, p_callback, p_handler);
}

void DynamicBVH::_convex_query(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, LeafCallback p_callback, void *p_handler) const {
	if (bvh_root == nullptr) {
		return;
	}
	ERR_FAIL_COND(p_point_count < 1);

	Volume bounds{ p_points[0], p_points[0] };
	for (int i = 1; i < p_point_count; i++) {
		bounds.min = bounds.min.min(p_points[i]);
		bounds.max = bounds.max.max(p_points[i]);
	}

	_walk_tree(bvh_root, [&](const Volume &v) {
		if (!_intersects(v, bounds)) {
			return false;
		}
		// No plane may have the whole box above it.
		const Vector3 center = (v.min + v.max) * 0.5f;
		const Vector3 half = (v.max - v.min) * 0.5f;
		for (int i = 0; i < p_plane_count; i++) {
			const Plane &plane = p_planes[i];
			const Vector3 nearest = center + Vector3(plane.normal.x > 0 ? -half.x : half.x, plane.normal.y > 0 ? -half.y : half.y, plane.normal.z > 0 ? -half.z : half.z);
			if (plane.is_point_over(nearest)) {
				return false;
			}
		}
		// On no axis may all corner points lie on one side of the box.
		for (int axis = 0; axis < 3; axis++) {
			bool all_below = true;
			bool all_above = true;
			for (int i = 0; i < p_point_count; i++) {
				const real_t c = p_points[i][axis];
				if (c >= v.min[axis]) {
					all_below = false;
				}
				if (c <= v.max[axis]) {
					all_above = false;
				}
				if (!all_below && !all_above) {
					break;
				}
			}
			if (all_below || all_above) {
				return false;
			}
		}
		return true;
	},
			p_callback, p_handler);
}

void DynamicBVH::_ray_query(const Vector3 &p_from, const Vector3 &p_to, LeafCallback p_callback, void *p_handler) const {
	if (bvh_root == nullptr) {
		return;
	}
	const Vector3 ray = p_to - p_from;
	const Vector3 dir = ray.normalized();
	// A zero direction component gets a huge inverse instead of infinity.
	const Vector3 inv(dir.x == 0.0f ? 1e20f : 1.0f / dir.x, dir.y == 0.0f ? 1e20f : 1.0f / dir.y, dir.z == 0.0f ? 1e20f : 1.0f / dir.z);
	const int sign[3] = { inv.x < 0.0f, inv.y < 0.0f, inv.z < 0.0f };
	const real_t max_lambda = dir.dot(ray);

	_walk_tree(bvh_root, [&](const Volume &v) {
		const Vector3 bounds[2] = { v.min, v.max };
		real_t tmin = (bounds[sign[0]].x - p_from.x) * inv.x;
		real_t tmax = (bounds[1 - sign[0]].x - p_from.x) * inv.x;
		const real_t tymin = (bounds[sign[1]].y - p_from.y) * inv.y;
		const real_t tymax = (bounds[1 - sign[1]].y - p_from.y) * inv.y;
		if (tmin > tymax || tymin > tmax) {
			return false;
		}
		if (tymin > tmin) {
			tmin = tymin;
		}
		if (tymax < tmax) {
			tmax = tymax;
		}
		const real_t tzmin = (bounds[sign[2]].z - p_from.z) * inv.z;
		const real_t tzmax = (bounds[1 - sign[2]].z - p_from.z) * inv.z;
		if (tmin > tzmax || tzmin > tmax) {
			return false;
		}
		if (tzmin > tmin) {
			tmin = tzmin;
		}
		if (tzmax < tmax) {
			tmax = tzmax;
		}
		return tmin < max_lambda && tmax > 0.0f;
	},
			p_callback, p_handler);
}
