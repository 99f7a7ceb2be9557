#pragma once

// Incremental tree of axis-aligned boxes over moving objects. Every internal
// node has exactly two children and holds the union of their boxes; each leaf
// holds one box and an opaque user pointer. Leaves are inserted, moved and
// removed one at a time; optimize_incremental() reshapes the tree a little per
// call. Queries report the user pointer of each matching leaf to a handler,
// which returns true to stop the query.
//
// Not thread-safe: the owner serialises access.

#include "core/math/aabb.h"
#include "core/math/vector3.h"

struct Plane;

class DynamicBVH {
	friend struct DynamicBVHTestAccess;

public:
	// Tree records, exposed for the implementation's helpers; owners use ID.
	struct Volume {
		Vector3 min;
		Vector3 max;

		_FORCE_INLINE_ bool operator==(const Volume &p_other) const { return min == p_other.min && max == p_other.max; }
	};

	struct Node {
		Volume volume;
		Node *parent;
		union {
			Node *children[2];
			void *data; // Leaves only; shares the first child slot.
		};
		// Place of the record in the node pool (page, then slot). The node sort
		// compares it instead of memory addresses, so the tree's shape does
		// not depend on where the allocator put the pages.
		uint32_t pool_rank;

		_FORCE_INLINE_ bool is_leaf() const { return children[1] == nullptr; }
		_FORCE_INLINE_ bool is_internal() const { return children[1] != nullptr; }
		int get_index_in_parent() const;
	};

private:
	// Nodes come from pages of records and go back onto a free list, so a
	// freed node is the next one handed out.
	class NodePool {
		Node **pages = nullptr;
		uint32_t page_count = 0;
		Node *free_list = nullptr; // Linked through `parent`.

	public:
		Node *alloc();
		void free(Node *p_node);
		void reset();
		~NodePool() { reset(); }
	};

public:
	// Handle of one leaf. A default handle is invalid; remove() does not
	// clear the caller's copy.
	struct ID {
	private:
		friend class DynamicBVH;
		friend struct DynamicBVHTestAccess;
		Node *node = nullptr;

	public:
		_FORCE_INLINE_ bool is_valid() const { return node != nullptr; }
		_FORCE_INLINE_ bool operator==(const ID &p_other) const { return node == p_other.node; }
		_FORCE_INLINE_ bool operator!=(const ID &p_other) const { return node != p_other.node; }
	};

	// A query handler: the user pointer of a leaf in, true out to stop.
	typedef bool (*LeafCallback)(void *p_handler, void *p_data);

private:
	NodePool node_pool;
	Node *bvh_root = nullptr;
	int leaf_count = 0;
	uint32_t opt_path = 0;
	uint32_t index = 0;

	Node *_create_node(Node *p_parent, void *p_data);
	void _delete_node(Node *p_node);
	void _insert_leaf(Node *p_root, Node *p_leaf);
	Node *_remove_leaf(Node *p_leaf);
	Node *_node_sort(Node *n, Node *&r_root);

	void _aabb_query(const Volume &p_volume, LeafCallback p_callback, void *p_handler) const;
	void _convex_query(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, LeafCallback p_callback, void *p_handler) const;
	void _ray_query(const Vector3 &p_from, const Vector3 &p_to, LeafCallback p_callback, void *p_handler) const;

	template <typename QueryResult>
	static bool _call_handler(void *p_handler, void *p_data) {
		return (*static_cast<QueryResult *>(p_handler))(p_data);
	}

	static _FORCE_INLINE_ Volume _volume_from_aabb(const AABB &p_aabb) {
		return Volume{ p_aabb.position, p_aabb.position + p_aabb.size };
	}

public:
	ID insert(const AABB &p_box, void *p_userdata);
	// True when the tree changed; a box equal within tolerance changes nothing.
	bool update(const ID &p_id, const AABB &p_box);
	void remove(const ID &p_id);
	void clear();
	bool is_empty() const { return bvh_root == nullptr; }
	// One leaf reinsertion per pass; a negative count means one per leaf.
	void optimize_incremental(int p_passes);

	// A free value for the owner; it can change only while the tree is empty.
	void set_index(uint32_t p_index);
	uint32_t get_index() const { return index; }

	// QueryResult is called as `bool r_result(void *p_data)`; returning true stops the query.
	template <typename QueryResult>
	void aabb_query(const AABB &p_aabb, QueryResult &r_result) const {
		_aabb_query(_volume_from_aabb(p_aabb), &_call_handler<QueryResult>, &r_result);
	}
	// Leaves inside the convex volume given by its planes (normals outward)
	// and its corner points (at least one).
	template <typename QueryResult>
	void convex_query(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, QueryResult &r_result) const {
		_convex_query(p_planes, p_plane_count, p_points, p_point_count, &_call_handler<QueryResult>, &r_result);
	}
	// Leaves whose box the segment from p_from to p_to crosses.
	template <typename QueryResult>
	void ray_query(const Vector3 &p_from, const Vector3 &p_to, QueryResult &r_result) const {
		_ray_query(p_from, p_to, &_call_handler<QueryResult>, &r_result);
	}

	DynamicBVH() = default;
	~DynamicBVH();
	DynamicBVH(const DynamicBVH &) = delete;
	DynamicBVH &operator=(const DynamicBVH &) = delete;
};
