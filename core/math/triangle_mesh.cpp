#include "core/math/triangle_mesh.h"

#include "core/math/geometry_3d.h"
#include "core/math/box_slabs.h"
#include "core/object/class_db_binding.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/sort_array.h"
#include "core/variant/dictionary.h"

namespace {

// Welding map keys: snapped positions. 0.0 and -0.0 are one key, and so are
// all NaNs, as with the hash.
struct SnappedPositionHasher {
	static _FORCE_INLINE_ uint32_t hash(const Vector3 &p_v) {
		uint32_t h = hash_murmur3_one_float(p_v.x);
		h = hash_murmur3_one_float(p_v.y, h);
		h = hash_murmur3_one_float(p_v.z, h);
		return hash_fmix32(h);
	}
};

struct SnappedPositionComparator {
	static _FORCE_INLINE_ bool compare(const Vector3 &p_a, const Vector3 &p_b) {
		return HashMapComparatorDefault<real_t>::compare(p_a.x, p_b.x) &&
				HashMapComparatorDefault<real_t>::compare(p_a.y, p_b.y) &&
				HashMapComparatorDefault<real_t>::compare(p_a.z, p_b.z);
	}
};

// The unit normal of a triangle, zero for a degenerate one.
_FORCE_INLINE_ Vector3 _triangle_normal(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c) {
	return (p_a - p_c).cross(p_a - p_b).normalized();
}

// AABB::intersects_segment without the hit point and normal, inlined into the
// walk, where it is most of the cost.
_FORCE_INLINE_ bool _segment_hits_box(const AABB &p_box, const Vector3 &p_from, const Vector3 &p_to) {
	real_t min = 0;
	int axis = 0;
	real_t sign = 0;
	return segment_clip_slabs<3>(p_from, p_to, p_box.position, p_box.size, min, axis, sign);
}

// AABB::find_ray_entry reduced to its answer, likewise.
_FORCE_INLINE_ bool _ray_hits_box(const AABB &p_box, const Vector3 &p_from, const Vector3 &p_dir) {
	real_t tmin = 0;
	int axis = 0;
	return ray_clip_slabs<3>(p_from, p_dir, p_box.position, p_box.position + p_box.size, tmin, axis);
}

// The deepest possible tree: the ranges halve at each level, so 2^31 leaves
// make 32 levels.
constexpr int WALK_STACK_SIZE = 33;

enum WalkState : uint8_t {
	WALK_TEST_AABB,
	WALK_VISIT_LEFT,
	WALK_VISIT_RIGHT,
	WALK_DONE,
};

struct WalkEntry {
	int32_t node;
	WalkState state;
};

} // namespace

// Orders leaf references by their center on one axis.
struct TriangleMesh::BVHCmp {
	const BVH *nodes = nullptr;
	int axis = 0;

	BVHCmp(const BVH *p_nodes, int p_axis) :
			nodes(p_nodes), axis(p_axis) {}
	_FORCE_INLINE_ bool operator()(int32_t p_left, int32_t p_right) const {
		return nodes[p_left].center[axis] < nodes[p_right].center[axis];
	}
};

int32_t TriangleMesh::_create_bvh(BVH *p_bvh, int32_t *p_refs, int32_t p_from, int32_t p_size, int32_t p_depth, int32_t &r_max_depth, int32_t &r_max_alloc) {
	if (p_depth > r_max_depth) {
		r_max_depth = p_depth;
	}

	if (p_size == 1) {
		return p_refs[p_from];
	} else if (p_size == 0) {
		return -1;
	}

	AABB aabb = p_bvh[p_refs[p_from]].aabb;
	for (int32_t i = 1; i < p_size; i++) {
		aabb.merge_with(p_bvh[p_refs[p_from + i]].aabb);
	}

	// Split at the median of the leaf centers along the longest side.
	const int li = aabb.get_longest_axis_index();
	const SortArray<int32_t, BVHCmp> sort(p_bvh, li);
	sort.nth_element(0, p_size, p_size / 2, &p_refs[p_from]);

	const int32_t left = _create_bvh(p_bvh, p_refs, p_from, p_size / 2, p_depth + 1, r_max_depth, r_max_alloc);
	const int32_t right = _create_bvh(p_bvh, p_refs, p_from + p_size / 2, p_size - p_size / 2, p_depth + 1, r_max_depth, r_max_alloc);

	const int32_t index = r_max_alloc++;
	BVH *node = &p_bvh[index];
	node->aabb = aabb;
	node->center = aabb.position + aabb.size * 0.5f;
	node->face_index = -1;
	node->left = left;
	node->right = right;
	return index;
}

void TriangleMesh::create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices) {
	valid = false;

	const int64_t fc = p_faces.size();
	ERR_FAIL_COND(p_surface_indices.size() && p_surface_indices.size() != fc / 3);
	ERR_FAIL_COND(!fc || ((fc % 3) != 0));

	const int32_t n = (int32_t)(fc / 3);
	triangles.resize(n);
	bvh.resize((int64_t)n * 3); // An upper bound: a binary tree over n leaves has 2n - 1 nodes.

	BVH *bw = bvh.ptrw();
	Triangle *w = triangles.ptrw();
	const Vector3 *r = p_faces.ptr();
	const int32_t *si = p_surface_indices.size() ? p_surface_indices.ptr() : nullptr;

	{
		AHashMap<Vector3, int32_t, SnappedPositionHasher, SnappedPositionComparator> db;
		db.reserve((uint32_t)n);

		for (int32_t i = 0; i < n; i++) {
			Triangle &f = w[i];
			const Vector3 *v = &r[i * 3];

			for (int j = 0; j < 3; j++) {
				const Vector3 vs = v[j].snappedf(0.0001f);
				int32_t vidx;
				const int32_t *found = db.getptr(vs);
				if (found) {
					vidx = *found;
				} else {
					vidx = (int32_t)db.size();
					db.insert(vs, vidx);
				}
				f.indices[j] = vidx;
				if (j == 0) {
					bw[i].aabb.position = vs;
					bw[i].aabb.size = Vector3();
				} else {
					bw[i].aabb.expand_in_place(vs);
				}
			}

			f.normal = _triangle_normal(v[0], v[1], v[2]);
			f.surface_index = si ? si[i] : 0;

			bw[i].left = -1;
			bw[i].right = -1;
			bw[i].face_index = i;
			bw[i].center = bw[i].aabb.position + bw[i].aabb.size * 0.5f;
		}

		vertices.resize(db.size());
		Vector3 *vw = vertices.ptrw();
		for (const KeyValue<Vector3, int32_t> &E : db) {
			vw[E.value] = E.key;
		}
	}

	Vector<int32_t> bwptrs;
	bwptrs.resize(n);
	int32_t *bwp = bwptrs.ptrw();
	for (int32_t i = 0; i < n; i++) {
		bwp[i] = i;
	}

	max_depth = 0;
	int32_t max_alloc = n;
	_create_bvh(bw, bwp, 0, n, 1, max_depth, max_alloc);

	bvh.resize(max_alloc); // Drop the unused upper bound.

	valid = true;
}

namespace {

struct SegmentQuery {
	Vector3 begin;
	Vector3 end;
	_FORCE_INLINE_ bool hits_box(const AABB &p_box) const { return _segment_hits_box(p_box, begin, end); }
	_FORCE_INLINE_ bool hits_triangle(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c, Vector3 *r_res) const {
		return Geometry3D::segment_intersects_triangle(begin, end, p_a, p_b, p_c, r_res);
	}
};

struct RayQuery {
	Vector3 begin;
	Vector3 dir;
	_FORCE_INLINE_ bool hits_box(const AABB &p_box) const { return _ray_hits_box(p_box, begin, dir); }
	_FORCE_INLINE_ bool hits_triangle(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c, Vector3 *r_res) const {
		return Geometry3D::ray_intersects_triangle(begin, dir, p_a, p_b, p_c, r_res);
	}
};

} // namespace

// Walks the tree depth first, left before right, keeping the hit with the
// smallest distance along p_dir (below p_max); the normal faces the start.
template <typename Q>
bool TriangleMesh::_intersect(const Q &p_query, const Vector3 &p_dir, real_t p_max, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const {
	if (!valid) {
		return false;
	}

	WalkEntry stack[WALK_STACK_SIZE];

	real_t d = p_max;
	bool inters = false;

	const BVH *bvhptr = bvh.ptr();
	const Triangle *triangleptr = triangles.ptr();
	const Vector3 *vertexptr = vertices.ptr();

	int level = 0;
	stack[0] = { (int32_t)bvh.size() - 1, WALK_TEST_AABB };

	while (true) {
		WalkEntry &entry = stack[level];
		const BVH &b = bvhptr[entry.node];

		switch (entry.state) {
			case WALK_TEST_AABB: {
				if (!p_query.hits_box(b.aabb)) {
					entry.state = WALK_DONE;
					break;
				}
				if (b.face_index >= 0) {
					const Triangle &s = triangleptr[b.face_index];
					const Vector3 &a = vertexptr[s.indices[0]];
					const Vector3 &bv = vertexptr[s.indices[1]];
					const Vector3 &c = vertexptr[s.indices[2]];
					Vector3 res;
					if (p_query.hits_triangle(a, bv, c, &res)) {
						const real_t nd = p_dir.dot(res);
						if (nd < d) {
							d = nd;
							r_point = res;
							r_normal = _triangle_normal(a, bv, c);
							if (r_surf_index) {
								*r_surf_index = s.surface_index;
							}
							if (r_face_index) {
								*r_face_index = b.face_index;
							}
							inters = true;
						}
					}
					entry.state = WALK_DONE;
				} else {
					entry.state = WALK_VISIT_LEFT;
				}
			} break;
			case WALK_VISIT_LEFT: {
				entry.state = WALK_VISIT_RIGHT;
				level++;
				stack[level] = { b.left, WALK_TEST_AABB };
			} break;
			case WALK_VISIT_RIGHT: {
				entry.state = WALK_DONE;
				level++;
				stack[level] = { b.right, WALK_TEST_AABB };
			} break;
			case WALK_DONE: {
				if (level == 0) {
					if (inters && p_dir.dot(r_normal) > 0) {
						r_normal = -r_normal;
					}
					return inters;
				}
				level--;
			} break;
		}
	}
}

bool TriangleMesh::intersect_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const {
	return _intersect(SegmentQuery{ p_begin, p_end }, (p_end - p_begin).normalized(), 1e10, r_point, r_normal, r_surf_index, r_face_index);
}

bool TriangleMesh::intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const {
	return _intersect(RayQuery{ p_begin, p_dir }, p_dir, 1e20, r_point, r_normal, r_surf_index, r_face_index);
}

Vector<TriangleFace> TriangleMesh::get_faces() const {
	if (!valid) {
		return Vector<TriangleFace>();
	}

	Vector<TriangleFace> faces;
	const int64_t ts = triangles.size();
	faces.resize(ts);

	TriangleFace *w = faces.ptrw();
	const Triangle *r = triangles.ptr();
	const Vector3 *rv = vertices.ptr();
	for (int64_t i = 0; i < ts; i++) {
		for (int j = 0; j < 3; j++) {
			w[i].vertex[j] = rv[r[i].indices[j]];
		}
	}
	return faces;
}

bool TriangleMesh::create_from_faces(const Vector<Vector3> &p_faces) {
	create(p_faces);
	return valid;
}

Vector<Vector3> TriangleMesh::get_faces_bind() const {
	if (!valid) {
		return Vector<Vector3>();
	}

	Vector<Vector3> faces;
	const int64_t ts = triangles.size();
	faces.resize(ts * 3);

	Vector3 *w = faces.ptrw();
	const Triangle *r = triangles.ptr();
	const Vector3 *rv = vertices.ptr();
	for (int64_t i = 0; i < ts; i++) {
		for (int j = 0; j < 3; j++) {
			w[i * 3 + j] = rv[r[i].indices[j]];
		}
	}
	return faces;
}

static Dictionary _hit_dictionary(const Vector3 &p_point, const Vector3 &p_normal, int32_t p_face_index) {
	Dictionary result;
	result["position"] = p_point;
	result["normal"] = p_normal;
	result["face_index"] = p_face_index;
	return result;
}

Dictionary TriangleMesh::intersect_segment_bind(const Vector3 &p_begin, const Vector3 &p_end) const {
	Vector3 point;
	Vector3 normal;
	int32_t face_index = -1;
	if (!intersect_segment(p_begin, p_end, point, normal, nullptr, &face_index)) {
		return Dictionary();
	}
	return _hit_dictionary(point, normal, face_index);
}

Dictionary TriangleMesh::intersect_ray_bind(const Vector3 &p_begin, const Vector3 &p_dir) const {
	Vector3 point;
	Vector3 normal;
	int32_t face_index = -1;
	if (!intersect_ray(p_begin, p_dir, point, normal, nullptr, &face_index)) {
		return Dictionary();
	}
	return _hit_dictionary(point, normal, face_index);
}

void TriangleMesh::_bind_methods() {
	ClassDB::bind_method(D_METHOD("create_from_faces", "faces"), &TriangleMesh::create_from_faces);
	ClassDB::bind_method(D_METHOD("get_faces"), &TriangleMesh::get_faces_bind);

	ClassDB::bind_method(D_METHOD("intersect_segment", "begin", "end"), &TriangleMesh::intersect_segment_bind);
	ClassDB::bind_method(D_METHOD("intersect_ray", "begin", "dir"), &TriangleMesh::intersect_ray_bind);
}
