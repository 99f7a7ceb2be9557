#include "core/math/dynamic_bvh.h"

#include "core/math/plane.h"
#include "core/math/random_pcg.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Reads the tree's private state for structural checks.
struct DynamicBVHTestAccess {
	typedef DynamicBVH::Node Node;

	static const Node *root(const DynamicBVH &p_tree) { return p_tree.bvh_root; }
	static uint32_t opt_path(const DynamicBVH &p_tree) { return p_tree.opt_path; }
	static int leaf_count(const DynamicBVH &p_tree) { return p_tree.leaf_count; }
	static const Node *node(const DynamicBVH::ID &p_id) { return p_id.node; }

	static bool contains(const DynamicBVH::Volume &a, const DynamicBVH::Volume &b) {
		return a.min.x <= b.min.x && a.min.y <= b.min.y && a.min.z <= b.min.z && a.max.x >= b.max.x && a.max.y >= b.max.y && a.max.z >= b.max.z;
	}

	// Checks links and boxes; returns the depth (a lone leaf is 1) and counts leaves.
	static int check(const Node *p_node, const Node *p_parent, int &r_leaves) {
		EXPECT_EQ(p_node->parent, p_parent);
		if (p_node->is_leaf()) {
			r_leaves++;
			return 1;
		}
		EXPECT_TRUE(contains(p_node->volume, p_node->children[0]->volume));
		EXPECT_TRUE(contains(p_node->volume, p_node->children[1]->volume));
		const int d0 = check(p_node->children[0], p_node, r_leaves);
		const int d1 = check(p_node->children[1], p_node, r_leaves);
		return 1 + std::max(d0, d1);
	}

	// Depth of a valid tree (0 when empty).
	static int validate(const DynamicBVH &p_tree) {
		if (p_tree.bvh_root == nullptr) {
			EXPECT_EQ(p_tree.leaf_count, 0);
			return 0;
		}
		int leaves = 0;
		const int depth = check(p_tree.bvh_root, nullptr, leaves);
		EXPECT_EQ(leaves, p_tree.leaf_count);
		return depth;
	}
};

namespace {

typedef DynamicBVHTestAccess Access;

// Collects user pointers (as integers) in callback order; stops after `limit` when set.
struct Collector {
	std::vector<intptr_t> found;
	size_t limit = 0;
	bool operator()(void *p_data) {
		found.push_back((intptr_t)p_data);
		return limit != 0 && found.size() >= limit;
	}
	std::vector<intptr_t> sorted() const {
		std::vector<intptr_t> s = found;
		std::sort(s.begin(), s.end());
		return s;
	}
};

float frand(RandomPCG &r_rng, float p_from, float p_to) {
	return r_rng.random(p_from, p_to);
}

void *tag(intptr_t p_value) {
	return (void *)p_value;
}

AABB unit_box_at(real_t p_x, real_t p_y = 0, real_t p_z = 0) {
	return AABB(Vector3(p_x, p_y, p_z), Vector3(1, 1, 1));
}

// Boxes that intersect or touch.
bool touches(const AABB &a, const AABB &b) {
	const Vector3 ae = a.position + a.size;
	const Vector3 be = b.position + b.size;
	return a.position.x <= be.x && ae.x >= b.position.x && a.position.y <= be.y && ae.y >= b.position.y && a.position.z <= be.z && ae.z >= b.position.z;
}

// The six planes (normals outward) and eight corners of a box.
void box_volume(const AABB &p_box, std::vector<Plane> &r_planes, std::vector<Vector3> &r_points) {
	const Vector3 lo = p_box.position;
	const Vector3 hi = p_box.position + p_box.size;
	r_planes = {
		Plane(Vector3(1, 0, 0), hi.x),
		Plane(Vector3(-1, 0, 0), -lo.x),
		Plane(Vector3(0, 1, 0), hi.y),
		Plane(Vector3(0, -1, 0), -lo.y),
		Plane(Vector3(0, 0, 1), hi.z),
		Plane(Vector3(0, 0, -1), -lo.z),
	};
	r_points.clear();
	for (int i = 0; i < 8; i++) {
		r_points.push_back(p_box.get_endpoint(i));
	}
}

} // namespace

TEST(DynamicBVH, InsertShapesTheTree) {
	DynamicBVH tree;
	EXPECT_TRUE(tree.is_empty());
	const DynamicBVH::ID a = tree.insert(unit_box_at(0), tag(1));
	EXPECT_TRUE(a.is_valid());
	EXPECT_FALSE(DynamicBVH::ID().is_valid());
	EXPECT_EQ(Access::root(tree), Access::node(a));

	const DynamicBVH::ID b = tree.insert(unit_box_at(5), tag(2));
	const Access::Node *root = Access::root(tree);
	ASSERT_TRUE(root->is_internal());
	EXPECT_EQ(root->children[0], Access::node(a));
	EXPECT_EQ(root->children[1], Access::node(b));
	EXPECT_EQ(root->volume.min, Vector3(0, 0, 0));
	EXPECT_EQ(root->volume.max, Vector3(6, 1, 1));

	// The second child is visited first.
	Collector all;
	tree.aabb_query(AABB(Vector3(-10, -10, -10), Vector3(20, 20, 20)), all);
	EXPECT_EQ(all.found, (std::vector<intptr_t>{ 2, 1 }));

	// Touching boxes count as intersecting.
	Collector touching;
	tree.aabb_query(AABB(Vector3(1, 0, 0), Vector3(1, 1, 1)), touching);
	EXPECT_EQ(touching.found, (std::vector<intptr_t>{ 1 }));
	Access::validate(tree);
}

TEST(DynamicBVH, UpdateAndRemove) {
	ErrorCapture capture;
	DynamicBVH tree;
	const DynamicBVH::ID a = tree.insert(unit_box_at(0), tag(1));
	const DynamicBVH::ID b = tree.insert(unit_box_at(5), tag(2));
	const Access::Node *root = Access::root(tree);

	// Within tolerance nothing changes.
	EXPECT_FALSE(tree.update(a, AABB(Vector3(0.000001f, 0, 0), Vector3(1, 1, 1))));
	EXPECT_EQ(Access::root(tree), root);
	EXPECT_EQ(Access::node(a)->volume.min, Vector3(0, 0, 0));

	EXPECT_TRUE(tree.update(a, unit_box_at(10)));
	Collector moved;
	tree.aabb_query(unit_box_at(10), moved);
	EXPECT_EQ(moved.found, (std::vector<intptr_t>{ 1 }));
	Collector old_place;
	tree.aabb_query(AABB(Vector3(-0.5f, 0, 0), Vector3(0.5f, 1, 1)), old_place);
	EXPECT_TRUE(old_place.found.empty());
	Access::validate(tree);

	tree.remove(a);
	EXPECT_EQ(Access::root(tree), Access::node(b));
	EXPECT_EQ(Access::node(b)->parent, nullptr);
	tree.remove(b);
	EXPECT_TRUE(tree.is_empty());
	EXPECT_TRUE(capture.errors.empty());

	EXPECT_FALSE(tree.update(DynamicBVH::ID(), unit_box_at(0)));
	tree.remove(DynamicBVH::ID());
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!p_id.is_valid()\" is true. Returning: false");
	EXPECT_EQ(capture.errors[0].function, "update");
	EXPECT_EQ(capture.errors[0].file, "core/math/dynamic_bvh.cpp");
	EXPECT_EQ(capture.errors[1].error, "Condition \"!p_id.is_valid()\" is true.");
	EXPECT_EQ(capture.errors[1].function, "remove");

	// The last leaf's update may empty the tree on the way.
	const DynamicBVH::ID c = tree.insert(unit_box_at(0), tag(3));
	EXPECT_TRUE(tree.update(c, unit_box_at(3)));
	EXPECT_EQ(Access::root(tree), Access::node(c));
}

TEST(DynamicBVH, Index) {
	ErrorCapture capture;
	DynamicBVH tree;
	EXPECT_EQ(tree.get_index(), 0u);
	tree.set_index(1);
	EXPECT_EQ(tree.get_index(), 1u);
	const DynamicBVH::ID id = tree.insert(unit_box_at(0), nullptr);
	tree.set_index(7);
	EXPECT_EQ(tree.get_index(), 1u);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"bvh_root != nullptr\" is true.");
	tree.remove(id);
	tree.set_index(7);
	EXPECT_EQ(tree.get_index(), 7u);
}

TEST(DynamicBVH, HandlerStopsQueries) {
	DynamicBVH tree;
	for (int i = 0; i < 20; i++) {
		tree.insert(unit_box_at(i * 2.0f), tag(i + 1));
	}
	const AABB everything(Vector3(-1, -1, -1), Vector3(100, 3, 3));
	std::vector<Plane> planes;
	std::vector<Vector3> points;
	box_volume(everything, planes, points);

	Collector aabb;
	aabb.limit = 1;
	tree.aabb_query(everything, aabb);
	EXPECT_EQ(aabb.found.size(), 1u);
	Collector convex;
	convex.limit = 1;
	tree.convex_query(planes.data(), (int)planes.size(), points.data(), (int)points.size(), convex);
	EXPECT_EQ(convex.found.size(), 1u);
	Collector ray;
	ray.limit = 1;
	tree.ray_query(Vector3(-5, 0.5f, 0.5f), Vector3(100, 0.5f, 0.5f), ray);
	EXPECT_EQ(ray.found.size(), 1u);

	Collector all;
	tree.ray_query(Vector3(-5, 0.5f, 0.5f), Vector3(100, 0.5f, 0.5f), all);
	EXPECT_EQ(all.found.size(), 20u);
}

TEST(DynamicBVH, RayQueries) {
	DynamicBVH tree;
	tree.insert(AABB(Vector3(0, 0, 0), Vector3(1, 1, 1)), tag(1));
	tree.insert(AABB(Vector3(5, 0, 0), Vector3(1, 1, 1)), tag(2));
	tree.insert(AABB(Vector3(0, 5, 0), Vector3(1, 1, 1)), tag(3));

	struct Case {
		Vector3 from;
		Vector3 to;
		std::vector<intptr_t> hits;
	};
	const Case cases[] = {
		// Axis-aligned: two zero components of the direction.
		{ Vector3(-2, 0.5f, 0.5f), Vector3(10, 0.5f, 0.5f), { 1, 2 } },
		{ Vector3(0.5f, 10, 0.5f), Vector3(0.5f, -3, 0.5f), { 1, 3 } },
		// The segment ends before the second box.
		{ Vector3(-2, 0.5f, 0.5f), Vector3(3, 0.5f, 0.5f), { 1 } },
		// It starts inside a box, past the other.
		{ Vector3(5.5f, 0.5f, 0.5f), Vector3(20, 0.5f, 0.5f), { 2 } },
		// Diagonal in x and y through the first box only.
		{ Vector3(-1, -1, 0.5f), Vector3(3, 3, 0.5f), { 1 } },
		{ Vector3(-2, 2.5f, 0.5f), Vector3(10, 2.5f, 0.5f), {} },
	};
	for (const Case &c : cases) {
		Collector hits;
		tree.ray_query(c.from, c.to, hits);
		EXPECT_EQ(hits.sorted(), c.hits) << "from " << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
	}
}

TEST(DynamicBVH, DeepTreeSpillsTheQueryStack) {
	DynamicBVH tree;
	// Each box lies nearer to the previous one than to the rest, so every
	// insertion deepens the same branch.
	const int count = 200;
	real_t x = 10;
	for (int i = 0; i < count; i++) {
		tree.insert(AABB(Vector3(x, 0, 0), Vector3(1, 1, 1)), tag(i + 1));
		x *= 1.2f;
	}
	EXPECT_GT(Access::validate(tree), 130);

	const AABB everything(Vector3(-1, -1, -1), Vector3(1e18f, 3, 3));
	Collector aabb;
	tree.aabb_query(everything, aabb);
	EXPECT_EQ(aabb.found.size(), (size_t)count);

	std::vector<Plane> planes;
	std::vector<Vector3> points;
	box_volume(everything, planes, points);
	Collector convex;
	tree.convex_query(planes.data(), (int)planes.size(), points.data(), (int)points.size(), convex);
	EXPECT_EQ(convex.found.size(), (size_t)count);

	Collector ray;
	tree.ray_query(Vector3(0, 0.5f, 0.5f), Vector3(1e18f, 0.5f, 0.5f), ray);
	EXPECT_EQ(ray.found.size(), (size_t)count);
}

TEST(DynamicBVH, OptimizeIncrementalPasses) {
	DynamicBVH tree;
	for (int i = 0; i < 10; i++) {
		tree.insert(unit_box_at(i * 3.0f, (i % 3) * 2.0f), tag(i + 1));
	}
	tree.optimize_incremental(-1);
	EXPECT_EQ(Access::opt_path(tree), 10u);
	tree.optimize_incremental(3);
	EXPECT_EQ(Access::opt_path(tree), 13u);
	tree.optimize_incremental(0);
	EXPECT_EQ(Access::opt_path(tree), 13u);
	Access::validate(tree);

	tree.clear();
	EXPECT_TRUE(tree.is_empty());
	EXPECT_EQ(Access::opt_path(tree), 0u);
	EXPECT_EQ(Access::leaf_count(tree), 0);
	tree.optimize_incremental(-1);
	EXPECT_EQ(Access::opt_path(tree), 0u);
	tree.insert(unit_box_at(0), tag(1));
	tree.insert(unit_box_at(4), tag(2));
	tree.optimize_incremental(-1);
	EXPECT_EQ(Access::opt_path(tree), 2u);
	Access::validate(tree);
}

// Random inserts, moves and removals with optimisation passes between them;
// every query must agree with a brute-force scan of the live boxes.
TEST(DynamicBVH, MatchesBruteForce) {
	RandomPCG rng(12345);
	auto random_box = [&rng]() {
		const Vector3 pos(frand(rng, -100, 100), frand(rng, -100, 100), frand(rng, -100, 100));
		const Vector3 size(frand(rng, 0, 10), frand(rng, 0, 10), frand(rng, 0, 10));
		return AABB(pos, size);
	};

	DynamicBVH tree;
	std::vector<DynamicBVH::ID> ids;
	std::vector<AABB> boxes;
	std::vector<bool> live;
	for (int round = 0; round < 6; round++) {
		for (int i = 0; i < 400; i++) {
			ids.push_back(tree.insert(AABB(), tag((intptr_t)ids.size() + 1)));
			boxes.push_back(AABB());
			live.push_back(true);
			tree.update(ids.back(), boxes.back() = random_box());
		}
		for (size_t i = 0; i < ids.size(); i++) {
			if (!live[i]) {
				continue;
			}
			const uint32_t r = rng.rand() % 4;
			if (r == 0) {
				tree.remove(ids[i]);
				live[i] = false;
			} else if (r == 1) {
				boxes[i].position += Vector3(frand(rng, -3, 3), frand(rng, -3, 3), frand(rng, -3, 3));
				EXPECT_TRUE(tree.update(ids[i], boxes[i]));
			}
		}
		tree.optimize_incremental(round * 50);
		Access::validate(tree);

		for (int q = 0; q < 40; q++) {
			const AABB query(Vector3(frand(rng, -110, 100), frand(rng, -110, 100), frand(rng, -110, 100)), Vector3(frand(rng, 0, 40), frand(rng, 0, 40), frand(rng, 0, 40)));
			std::vector<intptr_t> expected;
			for (size_t i = 0; i < ids.size(); i++) {
				if (live[i] && touches(boxes[i], query)) {
					expected.push_back((intptr_t)i + 1);
				}
			}
			Collector found;
			tree.aabb_query(query, found);
			EXPECT_EQ(found.sorted(), expected);

			std::vector<Plane> planes;
			std::vector<Vector3> points;
			box_volume(query, planes, points);
			Collector convex;
			tree.convex_query(planes.data(), (int)planes.size(), points.data(), (int)points.size(), convex);
			EXPECT_EQ(convex.sorted(), expected);

			const Vector3 from(frand(rng, -120, 120), frand(rng, -120, 120), frand(rng, -120, 120));
			const Vector3 to(frand(rng, -120, 120), frand(rng, -120, 120), frand(rng, -120, 120));
			std::vector<intptr_t> ray_expected;
			for (size_t i = 0; i < ids.size(); i++) {
				if (live[i] && boxes[i].intersects_segment(from, to)) {
					ray_expected.push_back((intptr_t)i + 1);
				}
			}
			Collector ray;
			tree.ray_query(from, to, ray);
			EXPECT_EQ(ray.sorted(), ray_expected);
		}
	}
}

// The same operations give the same tree, whatever addresses the node pages get.
TEST(DynamicBVH, DeterministicShape) {
	auto build = [](DynamicBVH &r_tree) {
		RandomPCG rng(99);
		std::vector<DynamicBVH::ID> ids;
		for (int i = 0; i < 3000; i++) {
			const Vector3 pos(frand(rng, 0, 500), frand(rng, 0, 500), frand(rng, 0, 500));
			ids.push_back(r_tree.insert(AABB(pos, Vector3(2, 2, 2)), tag(i + 1)));
		}
		for (int i = 0; i < 3000; i += 3) {
			r_tree.remove(ids[i]);
		}
		r_tree.optimize_incremental(5000);
	};
	DynamicBVH a;
	build(a);
	DynamicBVH b;
	build(b);
	Collector order_a;
	a.aabb_query(AABB(Vector3(-1, -1, -1), Vector3(600, 600, 600)), order_a);
	Collector order_b;
	b.aabb_query(AABB(Vector3(-1, -1, -1), Vector3(600, 600, 600)), order_b);
	EXPECT_EQ(order_a.found.size(), 2000u);
	EXPECT_EQ(order_a.found, order_b.found);
}
