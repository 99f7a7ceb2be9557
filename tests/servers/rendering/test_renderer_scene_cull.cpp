// The scene culling server on the dummy renderer: spatial queries against
// brute force on random scenes, the scenario arrays kept consistent through
// insertions, moves and removals, visibility ranges and parents, and the
// argument checks of the instance operations.

#include "servers/rendering/renderer_scene_cull.h"

#include "core/math/geometry_3d.h"
#include "core/math/random_pcg.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/rendering_server_globals.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The dummy light storage with omni lights that keep a box and a cull mask.
class SceneCullLightStorage : public RendererDummy::LightStorage {
public:
	struct Light {
		AABB aabb;
		uint32_t cull_mask = 0xFFFFFFFF;
	};
	mutable RID_Owner<Light, true> lights;

	RID make_light(const AABB &p_aabb, uint32_t p_cull_mask) { return lights.make_rid(Light{ p_aabb, p_cull_mask }); }

	// Lightmaps with bounds, an interior flag and one colour for every
	// coefficient of every tap.
	struct BakedLightmap {
		AABB bounds;
		bool interior = false;
		Color sh;
	};
	HashMap<RID, BakedLightmap> baked;

	AABB lightmap_get_aabb(RID p_lightmap) const override {
		const BakedLightmap *b = baked.getptr(p_lightmap);
		return b ? b->bounds : AABB();
	}
	bool lightmap_is_interior(RID p_lightmap) const override {
		const BakedLightmap *b = baked.getptr(p_lightmap);
		return b && b->interior;
	}
	void lightmap_tap_sh_light(RID p_lightmap, const Vector3 &p_point, Color *r_sh) override {
		const BakedLightmap *b = baked.getptr(p_lightmap);
		for (int i = 0; i < 9; i++) {
			r_sh[i] = b ? b->sh : Color();
		}
	}

	AABB light_get_aabb(RID p_light) const override {
		const Light *light = lights.get_or_null(p_light);
		return light ? light->aabb : AABB();
	}
	uint32_t light_get_cull_mask(RID p_light) const override {
		const Light *light = lights.get_or_null(p_light);
		return light ? light->cull_mask : 0;
	}
};

// The dummy utilities with visibility notifiers that keep a box, so that
// instances of a non-geometry kind (which live in the scenario's second tree)
// can be placed, and that record the notifier calls; they also tell the test
// lights apart.
class SceneCullNotifierUtilities : public RendererDummy::Utilities {
public:
	mutable RID_Owner<AABB, true> notifiers;
	SceneCullLightStorage *lights = nullptr;
	// (notifier, enter) in call order.
	std::vector<std::pair<RID, bool>> notifier_calls;

	RID make_notifier(const AABB &p_aabb) { return notifiers.make_rid(p_aabb); }

	RenderingServer::InstanceType get_base_type(RID p_rid) const override {
		if (notifiers.owns(p_rid)) {
			return RenderingServer::INSTANCE_VISIBLITY_NOTIFIER;
		}
		if (lights && lights->lights.owns(p_rid)) {
			return RenderingServer::INSTANCE_LIGHT;
		}
		if (lights && lights->owns_lightmap(p_rid)) {
			return RenderingServer::INSTANCE_LIGHTMAP;
		}
		return RendererDummy::Utilities::get_base_type(p_rid);
	}
	AABB visibility_notifier_get_aabb(RID p_notifier) const override {
		const AABB *aabb = notifiers.get_or_null(p_notifier);
		return aabb ? *aabb : AABB();
	}
	void visibility_notifier_call(RID p_notifier, bool p_enter, bool p_deferred) override {
		notifier_calls.push_back({ p_notifier, p_enter });
	}
	bool free(RID p_rid) override {
		if (notifiers.owns(p_rid)) {
			notifiers.free(p_rid);
			return true;
		}
		if (lights && lights->lights.owns(p_rid)) {
			lights->lights.free(p_rid);
			return true;
		}
		if (lights && lights->free(p_rid)) {
			return true;
		}
		return RendererDummy::Utilities::free(p_rid);
	}
};

// The culling server wired to the dummy renderer, with one scenario and one
// mesh to use as a base.
class SceneCullFixture : public ::testing::Test {
protected:
	RasterizerDummy *rasterizer = nullptr;
	SceneCullNotifierUtilities *utilities = nullptr;
	SceneCullLightStorage *light_storage = nullptr;
	RendererSceneCull *cull = nullptr;
	RID scenario;
	RID mesh;
	std::vector<RID> instances;
	std::vector<RID> notifiers;
	std::vector<RID> lights;

	void SetUp() override {
		rasterizer = memnew(RasterizerDummy);
		utilities = memnew(SceneCullNotifierUtilities);
		light_storage = memnew(SceneCullLightStorage);
		utilities->lights = light_storage;
		RSG::rasterizer = rasterizer;
		RSG::utilities = utilities;
		RSG::light_storage = light_storage;
		RSG::material_storage = rasterizer->get_material_storage();
		RSG::mesh_storage = rasterizer->get_mesh_storage();
		RSG::particles_storage = rasterizer->get_particles_storage();
		RSG::texture_storage = rasterizer->get_texture_storage();
		RSG::gi = rasterizer->get_gi();
		RSG::fog = rasterizer->get_fog();

		cull = memnew(RendererSceneCull);
		cull->set_scene_render(rasterizer->get_scene());
		RSG::scene = cull;

		scenario = cull->scenario_allocate();
		cull->scenario_initialize(scenario);
		mesh = RSG::mesh_storage->mesh_allocate();
		RSG::mesh_storage->mesh_initialize(mesh);
	}

	void TearDown() override {
		for (const RID &rid : instances) {
			cull->free(rid);
		}
		cull->free(scenario);
		RSG::utilities->free(mesh);
		for (const RID &rid : notifiers) {
			utilities->free(rid);
		}
		memdelete(cull);
		for (const RID &rid : lights) {
			utilities->free(rid);
		}
		memdelete(light_storage);
		memdelete(utilities);
		memdelete(rasterizer);
		RSG::scene = nullptr;
		RSG::rasterizer = nullptr;
		RSG::utilities = nullptr;
		RSG::light_storage = nullptr;
		RSG::material_storage = nullptr;
		RSG::mesh_storage = nullptr;
		RSG::particles_storage = nullptr;
		RSG::texture_storage = nullptr;
		RSG::gi = nullptr;
		RSG::fog = nullptr;
	}

	RID new_instance(RID p_base, const Transform3D &p_transform, uint64_t p_object_id) {
		RID rid = cull->instance_allocate();
		cull->instance_initialize(rid);
		cull->instance_set_base(rid, p_base);
		cull->instance_set_scenario(rid, scenario);
		cull->instance_set_transform(rid, p_transform);
		cull->instance_attach_object_instance_id(rid, ObjectID(p_object_id));
		instances.push_back(rid);
		return rid;
	}

	// A mesh instance (first tree) whose local box is p_box.
	RID add_geometry(const AABB &p_box, const Transform3D &p_transform = Transform3D(), uint64_t p_object_id = 0) {
		RID rid = new_instance(mesh, p_transform, p_object_id);
		cull->instance_set_custom_aabb(rid, p_box);
		return rid;
	}

	// A notifier instance (second tree) whose local box is p_box.
	RID add_notifier(const AABB &p_box, const Transform3D &p_transform = Transform3D(), uint64_t p_object_id = 0) {
		RID notifier = utilities->make_notifier(p_box);
		notifiers.push_back(notifier);
		return new_instance(notifier, p_transform, p_object_id);
	}

	// An omni light instance whose local box is p_box.
	RID add_light(const AABB &p_box, uint32_t p_cull_mask, const Transform3D &p_transform = Transform3D()) {
		RID light = light_storage->make_light(p_box, p_cull_mask);
		lights.push_back(light);
		return new_instance(light, p_transform, 0);
	}

	RendererSceneCull::Instance *get(RID p_instance) { return cull->instance_rids.get_or_null(p_instance); }
	RendererSceneCull::Scenario *get_scenario() { return cull->scenario_rids.get_or_null(scenario); }

	// Every link between the scenario's trees, arrays and instances holds.
	void expect_arrays_consistent() {
		RendererSceneCull::Scenario *s = get_scenario();
		ASSERT_NE(s, nullptr);
		ASSERT_EQ(s->instance_data.size(), s->instance_aabbs.size());
		uint64_t placed = 0;
		for (const RID &rid : instances) {
			RendererSceneCull::Instance *instance = get(rid);
			if (instance) {
				// Depth is 0 without dependants, else one above the deepest;
				// parent and dependant links agree.
				uint32_t depth = 0;
				for (const RendererSceneCull::Instance *dep : instance->visibility_dependencies) {
					depth = MAX(depth, dep->visibility_depth + 1);
					EXPECT_EQ(dep->visibility_parent, instance);
				}
				EXPECT_EQ(instance->visibility_depth, depth);
				if (instance->visibility_parent) {
					EXPECT_TRUE(instance->visibility_parent->visibility_dependencies.has(instance));
				}
			}
			if (!instance || instance->array_index == -1) {
				if (instance) {
					EXPECT_FALSE(instance->indexer_id.is_valid());
					EXPECT_EQ(instance->visibility_index, -1);
				}
				continue;
			}
			placed++;
			SCOPED_TRACE(testing::Message() << "array index " << instance->array_index);
			ASSERT_LT((uint64_t)instance->array_index, s->instance_data.size());
			const RendererSceneCull::InstanceCullRecord &record = s->instance_data[instance->array_index];
			EXPECT_EQ(record.instance, instance);
			EXPECT_EQ(record.base_rid, instance->base);
			EXPECT_EQ(record.visibility_index, instance->visibility_index);
			EXPECT_EQ(record.parent_array_index, instance->visibility_parent ? instance->visibility_parent->array_index : -1);
			const RendererSceneCull::InstanceCullBounds expected(instance->transformed_aabb);
			for (int i = 0; i < 6; i++) {
				EXPECT_EQ(s->instance_aabbs[instance->array_index].bounds[i], expected.bounds[i]);
			}
			EXPECT_TRUE(instance->indexer_id.is_valid());
		}
		EXPECT_EQ(placed, s->instance_data.size());

		// Each element of the visibility array is in the bin of its depth
		// and knows its instance's index.
		const RendererSceneCull::VisibilityArray &va = s->instance_visibility;
		for (uint64_t bin = 0; bin < va.get_bin_count(); bin++) {
			const uint64_t start = va.get_bin_start(bin);
			for (uint64_t i = start; i < start + va.get_bin_size(bin); i++) {
				const RendererSceneCull::InstanceVisibilityData &vd = va[i];
				EXPECT_EQ(vd.instance->visibility_depth, bin);
				EXPECT_EQ(vd.instance->visibility_index, (int32_t)i);
				EXPECT_EQ(vd.array_index, vd.instance->array_index);
			}
		}
	}
};

struct SceneBox {
	AABB world;
	uint64_t object_id = 0;
};

AABB random_box(RandomPCG &p_rng, float p_extent) {
	const Vector3 position(p_rng.random(-p_extent, p_extent), p_rng.random(-p_extent, p_extent), p_rng.random(-p_extent, p_extent));
	const Vector3 size(p_rng.random(0.1f, 6.0f), p_rng.random(0.1f, 6.0f), p_rng.random(0.1f, 6.0f));
	return AABB(position, size);
}

Transform3D random_transform(RandomPCG &p_rng) {
	Basis basis;
	basis.rotate(Vector3(p_rng.random(-1.0f, 1.0f), p_rng.random(-1.0f, 1.0f), 1.0f).normalized(), p_rng.random(-3.0f, 3.0f));
	return Transform3D(basis, Vector3(p_rng.random(-10.0f, 10.0f), p_rng.random(-10.0f, 10.0f), p_rng.random(-10.0f, 10.0f)));
}

bool box_query_hits(const AABB &p_query, const AABB &p_box) {
	const Vector3 q_end = p_query.position + p_query.size;
	const Vector3 b_end = p_box.position + p_box.size;
	for (int axis = 0; axis < 3; axis++) {
		if (p_query.position[axis] > b_end[axis] || q_end[axis] < p_box.position[axis]) {
			return false;
		}
	}
	return true;
}

// The segment crosses the box: the slab test with the entry strictly before
// the end point and the exit strictly after the start point.
bool segment_hits(const Vector3 &p_from, const Vector3 &p_to, const AABB &p_box) {
	const Vector3 d = p_to - p_from;
	const float length = d.length();
	const Vector3 box_end = p_box.position + p_box.size;
	float entry = -1e30f;
	float exit = 1e30f;
	for (int axis = 0; axis < 3; axis++) {
		if (d[axis] == 0.0f) {
			if (p_from[axis] < p_box.position[axis] || p_from[axis] >= box_end[axis]) {
				return false;
			}
			continue;
		}
		const float dir = d[axis] / length;
		float t0 = (p_box.position[axis] - p_from[axis]) / dir;
		float t1 = (box_end[axis] - p_from[axis]) / dir;
		if (t0 > t1) {
			std::swap(t0, t1);
		}
		entry = std::max(entry, t0);
		exit = std::min(exit, t1);
	}
	return entry <= exit && entry < length && exit > 0.0f;
}

// The box passes the points' bounding box, lies behind no plane entirely,
// and is not beyond all points on any axis.
bool convex_hits(const Vector<Plane> &p_planes, const Vector<Vector3> &p_points, const AABB &p_box) {
	if (p_points.is_empty()) {
		return false;
	}
	AABB points_box(p_points[0], Vector3());
	for (const Vector3 &p : p_points) {
		points_box.expand_in_place(p);
	}
	if (!box_query_hits(points_box, p_box)) {
		return false;
	}
	const Vector3 min = p_box.position;
	const Vector3 max = p_box.position + p_box.size;
	for (const Plane &plane : p_planes) {
		const Vector3 corner(plane.normal.x > 0 ? min.x : max.x, plane.normal.y > 0 ? min.y : max.y, plane.normal.z > 0 ? min.z : max.z);
		if (plane.normal.dot(corner) > plane.d) {
			return false;
		}
	}
	for (int axis = 0; axis < 3; axis++) {
		int below = 0;
		int above = 0;
		for (const Vector3 &p : p_points) {
			below += p[axis] < min[axis];
			above += p[axis] > max[axis];
		}
		if (below == p_points.size() || above == p_points.size()) {
			return false;
		}
	}
	return true;
}

std::vector<uint64_t> sorted_ids(const Vector<ObjectID> &p_ids) {
	std::vector<uint64_t> out;
	for (const ObjectID &id : p_ids) {
		out.push_back((uint64_t)id);
	}
	std::sort(out.begin(), out.end());
	return out;
}

} // namespace

// Random scenes of geometry (first tree) and notifiers (second tree): every
// query answers exactly what a walk over all boxes answers, once the boxes
// are freshly inserted; after moves, the trees' enlarged boxes may report
// more, never fewer.
TEST_F(SceneCullFixture, SpatialQueriesMatchBruteForceOnRandomScenes) {
	ErrorCapture capture;
	RandomPCG rng(20261217);

	std::vector<SceneBox> boxes;
	std::vector<RID> rids;
	std::vector<std::pair<AABB, Transform3D>> locals;
	for (int i = 0; i < 300; i++) {
		const AABB local = random_box(rng, 30.0f);
		const Transform3D xf = (i % 3 == 0) ? Transform3D() : random_transform(rng);
		// Every fifth instance has no object: it never appears.
		const uint64_t id = (i % 5 == 4) ? 0 : (uint64_t)(i + 1);
		const RID rid = (i % 2 == 0) ? add_geometry(local, xf, id) : add_notifier(local, xf, id);
		rids.push_back(rid);
		locals.push_back({ local, xf });
		boxes.push_back({ xf.xform(local), id });
	}

	struct Query {
		const char *name;
		AABB box;
		Vector3 from, to;
		Vector<Plane> planes;
	};
	std::vector<Query> queries;
	for (int i = 0; i < 40; i++) {
		Query q;
		q.name = "box";
		q.box = random_box(rng, 30.0f);
		q.box.size *= 3.0f;
		queries.push_back(q);

		Query r;
		r.name = "segment";
		r.from = Vector3(rng.random(-40.0f, 40.0f), rng.random(-40.0f, 40.0f), rng.random(-40.0f, 40.0f));
		r.to = Vector3(rng.random(-40.0f, 40.0f), rng.random(-40.0f, 40.0f), rng.random(-40.0f, 40.0f));
		if (i % 4 == 0) {
			r.to.y = r.from.y; // A zero direction component.
		}
		queries.push_back(r);

		Query c;
		c.name = "frustum";
		Projection projection;
		projection.set_perspective(rng.random(30.0f, 90.0f), rng.random(0.5f, 2.0f), 0.5f, rng.random(10.0f, 60.0f));
		const Transform3D camera = Transform3D().looking_at(Vector3(rng.random(-5.0f, 5.0f), rng.random(-5.0f, 5.0f), -1.0f), Vector3(0, 1, 0));
		c.planes = projection.get_projection_planes(Transform3D(camera.basis, Vector3(rng.random(-20.0f, 20.0f), 0, rng.random(-20.0f, 20.0f))));
		queries.push_back(c);
	}

	auto run = [&](const Query &p_query) -> Vector<ObjectID> {
		if (std::string(p_query.name) == "box") {
			return cull->instances_cull_aabb(p_query.box, scenario);
		}
		if (std::string(p_query.name) == "segment") {
			return cull->instances_cull_ray(p_query.from, p_query.to, scenario);
		}
		return cull->instances_cull_convex(p_query.planes, scenario);
	};
	auto expected_ids = [&](const Query &p_query) {
		std::vector<uint64_t> out;
		const Vector<Vector3> points = p_query.planes.is_empty() ? Vector<Vector3>() : Geometry3D::compute_convex_mesh_points(p_query.planes.ptr(), p_query.planes.size());
		for (const SceneBox &b : boxes) {
			bool hit;
			if (std::string(p_query.name) == "box") {
				hit = box_query_hits(p_query.box, b.world);
			} else if (std::string(p_query.name) == "segment") {
				hit = segment_hits(p_query.from, p_query.to, b.world);
			} else {
				hit = convex_hits(p_query.planes, points, b.world);
			}
			if (hit && b.object_id != 0) {
				out.push_back(b.object_id);
			}
		}
		std::sort(out.begin(), out.end());
		return out;
	};

	size_t total_hits = 0;
	for (const Query &q : queries) {
		SCOPED_TRACE(q.name);
		const std::vector<uint64_t> expected = expected_ids(q);
		EXPECT_EQ(sorted_ids(run(q)), expected);
		total_hits += expected.size();
	}
	EXPECT_GT(total_hits, 100u); // The scenes are not trivially empty.
	expect_arrays_consistent();

	// Move a third of the instances a little and some far: the reported set
	// always holds the exact answer.
	for (size_t i = 0; i < rids.size(); i += 3) {
		Transform3D xf = locals[i].second;
		xf.origin += (i % 2 == 0) ? Vector3(0.1f, 0.05f, -0.1f) : Vector3(25.0f, 0, 0);
		cull->instance_set_transform(rids[i], xf);
		boxes[i].world = xf.xform(locals[i].first);
	}
	for (const Query &q : queries) {
		SCOPED_TRACE(q.name);
		const std::vector<uint64_t> expected = expected_ids(q);
		const std::vector<uint64_t> got = sorted_ids(run(q));
		EXPECT_TRUE(std::includes(got.begin(), got.end(), expected.begin(), expected.end()));
	}
	expect_arrays_consistent();
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneCullFixture, SpatialQueryEdgeCases) {
	ErrorCapture capture;
	// A unit box at the origin, with object 7.
	add_geometry(AABB(Vector3(0, 0, 0), Vector3(1, 1, 1)), Transform3D(), 7);
	cull->process_dirty_instances();

	struct SegmentCase {
		const char *name;
		Vector3 from, to;
		bool hit;
	};
	const SegmentCase segments[] = {
		{ "crosses", Vector3(-1, 0.5f, 0.5f), Vector3(2, 0.5f, 0.5f), true },
		{ "stops on the near face", Vector3(-1, 0.5f, 0.5f), Vector3(0, 0.5f, 0.5f), false },
		{ "starts on the far face, pointing away", Vector3(1, 0.5f, 0.5f), Vector3(2, 0.5f, 0.5f), false },
		{ "zero length inside", Vector3(0.5f, 0.5f, 0.5f), Vector3(0.5f, 0.5f, 0.5f), true },
		{ "zero length on the surface", Vector3(0, 0.5f, 0.5f), Vector3(0, 0.5f, 0.5f), false },
		{ "parallel at the minimum bound", Vector3(-1, 0, 0.5f), Vector3(2, 0, 0.5f), true },
		{ "parallel at the maximum bound", Vector3(-1, 1, 0.5f), Vector3(2, 1, 0.5f), false },
	};
	for (const SegmentCase &c : segments) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(cull->instances_cull_ray(c.from, c.to, scenario).size(), c.hit ? 1 : 0);
	}

	// Touching counts for the box query.
	EXPECT_EQ(cull->instances_cull_aabb(AABB(Vector3(1, 0, 0), Vector3(1, 1, 1)), scenario).size(), 1);
	EXPECT_EQ(cull->instances_cull_aabb(AABB(Vector3(1.01f, 0, 0), Vector3(1, 1, 1)), scenario).size(), 0);

	// No planes, too few planes or planes that enclose nothing: an empty
	// answer and no report.
	const Plane right(Vector3(1, 0, 0), 5);
	const Plane left(Vector3(-1, 0, 0), 5);
	const Plane up(Vector3(0, 1, 0), 5);
	struct ConvexCase {
		const char *name;
		Vector<Plane> planes;
		int count;
	};
	const ConvexCase convexes[] = {
		{ "no plane", Vector<Plane>(), 0 },
		{ "one plane", Vector<Plane>{ right }, 0 },
		{ "two planes", Vector<Plane>{ right, left }, 0 },
		{ "three planes meeting in a point outside", Vector<Plane>{ right, up, Plane(Vector3(0, 0, 1), 5) }, 0 },
		{ "a box around it", Vector<Plane>{ right, left, up, Plane(Vector3(0, -1, 0), 5), Plane(Vector3(0, 0, 1), 5), Plane(Vector3(0, 0, -1), 5) }, 1 },
	};
	for (const ConvexCase &c : convexes) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(cull->instances_cull_convex(c.planes, scenario).size(), c.count);
	}
	EXPECT_TRUE(capture.errors.empty());

	// A scenario that does not resolve: empty answers with the report.
	const RID dead;
	EXPECT_TRUE(cull->instances_cull_aabb(AABB(Vector3(), Vector3(1, 1, 1)), dead).is_empty());
	EXPECT_TRUE(cull->instances_cull_ray(Vector3(), Vector3(1, 1, 1), dead).is_empty());
	EXPECT_TRUE(cull->instances_cull_convex(Vector<Plane>(), dead).is_empty());
	EXPECT_EQ(count_text(capture, "Parameter \"scenario\" is null."), 3);
}

// Random insertions, hidings, moves, re-basings and frees keep the trees,
// the flat arrays and the visibility array consistent with the instances.
TEST_F(SceneCullFixture, ArraysStayConsistentThroughRandomChanges) {
	ErrorCapture capture;
	RandomPCG rng(7);
	std::vector<RID> live;
	for (int step = 0; step < 600; step++) {
		const uint32_t action = rng.rand() % 6;
		if (action <= 1 || live.size() < 4) {
			const RID rid = (rng.rand() % 2) ? add_geometry(random_box(rng, 20.0f), random_transform(rng), step + 1) : add_notifier(random_box(rng, 20.0f), random_transform(rng), step + 1);
			if (rng.rand() % 3 == 0) {
				cull->instance_geometry_set_visibility_range(rid, 0.0f, 50.0f, 0.0f, 0.0f, RenderingServer::VISIBILITY_RANGE_FADE_DISABLED);
			}
			live.push_back(rid);
		} else {
			const size_t pick = rng.rand() % live.size();
			const RID rid = live[pick];
			switch (action) {
				case 2:
					cull->instance_set_visible(rid, !get(rid)->is_visible());
					break;
				case 3:
					cull->instance_set_transform(rid, random_transform(rng));
					break;
				case 4: {
					// Among the first few instances, so that chains grow and
					// some links would close a cycle.
					const size_t pool = MIN(live.size(), (size_t)8);
					const RID child = live[rng.rand() % pool];
					const RID parent = live[rng.rand() % pool];
					if (parent != child) {
						cull->instance_set_visibility_parent(child, parent);
					}
				} break;
				default:
					cull->free(rid);
					live.erase(live.begin() + pick);
					instances.erase(std::find(instances.begin(), instances.end(), rid));
					break;
			}
		}
		if (step % 50 == 0) {
			cull->process_dirty_instances();
			SCOPED_TRACE(testing::Message() << "step " << step);
			expect_arrays_consistent();
		}
	}
	cull->process_dirty_instances();
	expect_arrays_consistent();
	EXPECT_GT(get_scenario()->instance_data.size(), 40u);
	// Only refused parent cycles are reported.
	const std::string cycle = "Cycle detected in the visibility dependencies tree. The latest change to visibility_parent will have no effect.";
	EXPECT_EQ((size_t)count_text(capture, cycle), capture.errors.size());
	EXPECT_GT(count_text(capture, cycle), 0);
}

TEST_F(SceneCullFixture, VisibilityRangesEnterAndLeaveTheArray) {
	ErrorCapture capture;
	const RID a = add_geometry(AABB(Vector3(), Vector3(1, 1, 1)));
	cull->process_dirty_instances();
	EXPECT_EQ(get(a)->visibility_index, -1);

	struct Step {
		const char *name;
		float begin, end;
		bool visible;
		bool in_array;
	};
	const Step steps[] = {
		{ "end 10", 0.0f, 10.0f, true, true },
		{ "begin 0 and end 0", 0.0f, 0.0f, true, false },
		{ "begin 5 only", 5.0f, 0.0f, true, true },
		{ "hidden keeps no element", 5.0f, 0.0f, false, false },
		{ "shown again enters", 5.0f, 0.0f, true, true },
	};
	for (const Step &s : steps) {
		SCOPED_TRACE(s.name);
		cull->instance_geometry_set_visibility_range(a, s.begin, s.end, 1.0f, 2.0f, RenderingServer::VISIBILITY_RANGE_FADE_SELF);
		cull->instance_set_visible(a, s.visible);
		cull->process_dirty_instances();
		EXPECT_EQ(get(a)->visibility_index != -1, s.in_array);
		if (s.in_array) {
			const RendererSceneCull::InstanceVisibilityData &vd = get_scenario()->instance_visibility[get(a)->visibility_index];
			EXPECT_EQ(vd.range_begin, s.begin);
			EXPECT_EQ(vd.range_end, s.end);
			EXPECT_EQ(vd.range_begin_margin, 1.0f);
			EXPECT_EQ(vd.range_end_margin, 2.0f);
			EXPECT_EQ(vd.position, Vector3(0.5f, 0.5f, 0.5f));
		}
		expect_arrays_consistent();
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneCullFixture, VisibilityParentsKeepDepthsAndRefuseCycles) {
	ErrorCapture capture;
	const RID a = add_geometry(AABB(Vector3(), Vector3(1, 1, 1)));
	const RID b = add_geometry(AABB(Vector3(), Vector3(1, 1, 1)));
	const RID c = add_geometry(AABB(Vector3(), Vector3(1, 1, 1)));
	for (const RID &rid : { a, b, c }) {
		cull->instance_geometry_set_visibility_range(rid, 0.0f, 100.0f, 0.0f, 0.0f, RenderingServer::VISIBILITY_RANGE_FADE_DISABLED);
	}
	cull->process_dirty_instances();

	auto depths = [&]() {
		return std::vector<uint32_t>{ get(a)->visibility_depth, get(b)->visibility_depth, get(c)->visibility_depth };
	};

	// The chain C -> B -> A (A the root).
	cull->instance_set_visibility_parent(c, b);
	cull->instance_set_visibility_parent(b, a);
	EXPECT_EQ(depths(), (std::vector<uint32_t>{ 2, 1, 0 }));
	expect_arrays_consistent();

	// A cycle is refused, the refused link leaves no trace, and every depth
	// (and so every bin) is what it was before the call.
	cull->instance_set_visibility_parent(a, c);
	EXPECT_EQ(count_text(capture, "Cycle detected in the visibility dependencies tree. The latest change to visibility_parent will have no effect."), 1);
	EXPECT_EQ(get(a)->visibility_parent, nullptr);
	EXPECT_FALSE(get(c)->visibility_dependencies.has(get(a)));
	EXPECT_EQ(depths(), (std::vector<uint32_t>{ 2, 1, 0 }));
	expect_arrays_consistent();

	// Cutting C off gives B depth 0 and A depth 1.
	cull->instance_set_visibility_parent(c, RID());
	EXPECT_EQ(depths(), (std::vector<uint32_t>{ 1, 0, 0 }));
	expect_arrays_consistent();

	// An instance with a parent but no range keeps the needs-check state, so
	// the culler checks its parent.
	cull->instance_geometry_set_visibility_range(c, 0.0f, 0.0f, 0.0f, 0.0f, RenderingServer::VISIBILITY_RANGE_FADE_DISABLED);
	cull->instance_set_visibility_parent(c, b);
	RendererSceneCull::Instance *ci = get(c);
	EXPECT_EQ(ci->visibility_index, -1);
	EXPECT_EQ(get_scenario()->instance_data[ci->array_index].flags & RendererSceneCull::InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_MASK, (uint32_t)RendererSceneCull::InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_NEEDS_CHECK);
	EXPECT_EQ(depths(), (std::vector<uint32_t>{ 2, 1, 0 }));
	expect_arrays_consistent();

	// Freeing a parent in the middle leaves no instance pointing at it.
	capture.clear();
	cull->free(b);
	instances.erase(std::find(instances.begin(), instances.end(), b));
	EXPECT_EQ(get(c)->visibility_parent, nullptr);
	EXPECT_TRUE(get(a)->visibility_dependencies.is_empty());
	EXPECT_EQ(get(a)->visibility_depth, 0u);
	expect_arrays_consistent();

	// A parent that does not resolve: reported, and the instance has none.
	cull->instance_set_visibility_parent(c, RID::from_uint64(0x7777000000001ULL));
	EXPECT_EQ(count_text(capture, "Condition \"p_parent_instance.is_valid() && !parent\" is true."), 1);
	EXPECT_EQ(get(c)->visibility_parent, nullptr);
}

TEST_F(SceneCullFixture, InstanceArgumentChecks) {
	ErrorCapture capture;
	const RID geometry = add_geometry(AABB(Vector3(), Vector3(1, 1, 1)));
	const RID other = add_geometry(AABB(Vector3(), Vector3(1, 1, 1)));

	// The lightmap must be a lightmap instance: another kind is refused and
	// nothing changes.
	cull->instance_geometry_set_lightmap(geometry, other, Rect2(0, 0, 1, 1), 3);
	EXPECT_EQ(count_text(capture, "The lightmap RID does not name a lightmap instance."), 1);
	EXPECT_EQ(get(geometry)->lightmap, nullptr);
	EXPECT_EQ(get(geometry)->lightmap_slice_index, 0);

	const RID lightmap_base = RSG::light_storage->lightmap_allocate();
	RSG::light_storage->lightmap_initialize(lightmap_base);
	const RID lightmap = new_instance(lightmap_base, Transform3D(), 0);
	capture.clear();
	cull->instance_geometry_set_lightmap(geometry, lightmap, Rect2(0, 0, 1, 1), 3);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(get(geometry)->lightmap, get(lightmap));
	EXPECT_TRUE(static_cast<RendererSceneCull::InstanceLightmapData *>(get(lightmap)->base_data)->users.has(get(geometry)));
	// Rebasing the lightmap releases its users.
	cull->instance_set_base(lightmap, RID());
	EXPECT_EQ(get(geometry)->lightmap, nullptr);
	RSG::utilities->free(lightmap_base);

	// Surface override indices: a mesh grows its list up to the index, a
	// negative or huge index is refused before anything is resized.
	struct SurfaceCase {
		int index;
		bool stored;
		int size_after;
	};
	const SurfaceCase cases[] = {
		{ 5, true, 6 },
		{ -1, false, 6 },
		{ 1 << 30, false, 6 },
		{ 2147483647, false, 6 },
	};
	const RID material = RID::from_uint64(0x123400000001ULL);
	for (const SurfaceCase &c : cases) {
		SCOPED_TRACE(c.index);
		capture.clear();
		cull->instance_set_surface_override_material(geometry, c.index, material);
		EXPECT_EQ(get(geometry)->materials.size(), c.size_after);
		EXPECT_EQ(capture.errors.empty(), c.stored);
	}
	EXPECT_EQ(get(geometry)->materials[5], material);
}

TEST_F(SceneCullFixture, ViewportVisibilityBitsAreNeverShared) {
	ErrorCapture capture;
	std::vector<RID> viewports;
	for (uint64_t i = 0; i < 65; i++) {
		viewports.push_back(RID::from_uint64(((i + 1) << 32) | i));
		cull->scenario_add_viewport_visibility_mask(scenario, viewports.back());
	}
	RendererSceneCull::Scenario *s = get_scenario();
	for (uint64_t i = 0; i < 64; i++) {
		EXPECT_EQ(s->viewport_visibility_masks[viewports[i]], uint64_t(1) << i);
	}
	// The 65th gets no bit and the report.
	EXPECT_EQ(s->viewport_visibility_masks[viewports[64]], 0u);
	EXPECT_EQ(count_text(capture, "Only 64 viewports per scenario allowed when using visibility ranges."), 1);

	// Removing it leaves the holder of bit 63 alone; a freed bit is reused.
	cull->scenario_remove_viewport_visibility_mask(scenario, viewports[64]);
	EXPECT_EQ(s->used_viewport_visibility_bits, ~uint64_t(0));
	cull->scenario_remove_viewport_visibility_mask(scenario, viewports[2]);
	const RID late = RID::from_uint64(0x99900000099ULL);
	cull->scenario_add_viewport_visibility_mask(scenario, late);
	EXPECT_EQ(s->viewport_visibility_masks[late], 4u);

	// Adding twice is refused; removing an unknown viewport is silent.
	capture.clear();
	cull->scenario_add_viewport_visibility_mask(scenario, late);
	EXPECT_EQ(count_text(capture, "Condition \"scenario->viewport_visibility_masks.has(p_viewport)\" is true."), 1);
	capture.clear();
	cull->scenario_remove_viewport_visibility_mask(scenario, RID::from_uint64(0x55500000055ULL));
	EXPECT_TRUE(capture.errors.empty());
}

// Lights pair with the geometry whose world box overlaps theirs strictly and
// whose layers their cull mask takes, on random scenes, after moves and after
// hiding; both sides of every pair agree.
TEST_F(SceneCullFixture, LightsPairWithOverlappingGeometryOnly) {
	ErrorCapture capture;
	RandomPCG rng(99);
	std::vector<RID> light_instances;
	std::vector<RID> geometries;
	const uint32_t masks[] = { 0xFFFFFFFF, 1, 2, 0 };
	for (int i = 0; i < 40; i++) {
		light_instances.push_back(add_light(random_box(rng, 20.0f), masks[i % 4], random_transform(rng)));
	}
	for (int i = 0; i < 150; i++) {
		const RID g = add_geometry(random_box(rng, 20.0f), random_transform(rng));
		cull->instance_set_layer_mask(g, 1 + (i % 3));
		geometries.push_back(g);
	}

	auto strictly_overlap = [](const AABB &p_a, const AABB &p_b) {
		for (int axis = 0; axis < 3; axis++) {
			if (!(p_a.position[axis] < p_b.position[axis] + p_b.size[axis] && p_b.position[axis] < p_a.position[axis] + p_a.size[axis])) {
				return false;
			}
		}
		return true;
	};
	auto check_pairs = [&]() {
		cull->process_dirty_instances();
		size_t pairs = 0;
		for (const RID &g : geometries) {
			RendererSceneCull::Instance *gi = get(g);
			const RendererSceneCull::InstanceGeometryData *geom = static_cast<RendererSceneCull::InstanceGeometryData *>(gi->base_data);
			for (const RID &l : light_instances) {
				RendererSceneCull::Instance *li = get(l);
				const RendererSceneCull::InstanceLightData *light = static_cast<RendererSceneCull::InstanceLightData *>(li->base_data);
				const bool expected = gi->is_visible() && li->is_visible() && strictly_overlap(gi->transformed_aabb, li->transformed_aabb) && (light->cull_mask & gi->layer_mask) != 0;
				EXPECT_EQ(geom->lights.has(li), expected);
				EXPECT_EQ(light->geometries.has(gi), expected);
				pairs += expected;
			}
		}
		return pairs;
	};

	EXPECT_GT(check_pairs(), 20u);
	expect_arrays_consistent();

	for (size_t i = 0; i < light_instances.size(); i += 2) {
		cull->instance_set_transform(light_instances[i], random_transform(rng));
	}
	for (size_t i = 0; i < geometries.size(); i += 5) {
		cull->instance_set_visible(geometries[i], false);
	}
	cull->instance_set_visible(light_instances[1], false);
	check_pairs();
	expect_arrays_consistent();
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneCullFixture, PairsHeldAcrossMovesAreNotMadeAgain) {
	const RID geometry = add_geometry(AABB(Vector3(-10, -10, -10), Vector3(20, 20, 20)));
	const RID light = add_light(AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2)), 0xFFFFFFFF);
	const RID touching = add_light(AABB(Vector3(10, 0, 0), Vector3(2, 2, 2)), 0xFFFFFFFF);
	cull->process_dirty_instances();

	RendererSceneCull::Instance *gi = get(geometry);
	const RendererSceneCull::InstanceGeometryData *geom = static_cast<RendererSceneCull::InstanceGeometryData *>(gi->base_data);
	EXPECT_TRUE(geom->lights.has(get(light)));
	// Boxes that only touch on a face are not paired.
	EXPECT_FALSE(geom->lights.has(get(touching)));

	// Moving the light within the geometry keeps the pair without pairing
	// again: the geometry's lighting is not marked dirty.
	uint32_t &flags = get_scenario()->instance_data[gi->array_index].flags;
	flags &= ~uint32_t(RendererSceneCull::InstanceCullRecord::FLAG_GEOM_LIGHTING_DIRTY);
	cull->instance_set_transform(light, Transform3D(Basis(), Vector3(3, 0, 0)));
	cull->process_dirty_instances();
	EXPECT_TRUE(geom->lights.has(get(light)));
	EXPECT_EQ(flags & RendererSceneCull::InstanceCullRecord::FLAG_GEOM_LIGHTING_DIRTY, 0u);

	// Moving it out unpairs and marks the geometry.
	cull->instance_set_transform(light, Transform3D(Basis(), Vector3(30, 0, 0)));
	cull->process_dirty_instances();
	EXPECT_FALSE(geom->lights.has(get(light)));
	EXPECT_NE(flags & RendererSceneCull::InstanceCullRecord::FLAG_GEOM_LIGHTING_DIRTY, 0u);
}

// The notifier protocol after each frame: an enter call after the frame that
// first saw it, a leaving call after the first frame that did not.
TEST_F(SceneCullFixture, VisibilityNotifiersEnterAndLeave) {
	const RID instance = add_notifier(AABB(Vector3(), Vector3(1, 1, 1)));
	cull->process_dirty_instances();
	RendererSceneCull::InstanceVisibilityNotifierData *data = static_cast<RendererSceneCull::InstanceVisibilityNotifierData *>(get(instance)->base_data);
	const RID base = data->base;

	// What the cull does when it sees the notifier in a frame.
	auto seen = [&]() {
		if (!data->list_element.in_list()) {
			cull->visible_notifiers.add(&data->list_element);
			data->just_visible = true;
		}
		data->visible_in_frame = rasterizer->get_frame_number();
	};

	seen();
	cull->update_visibility_notifiers();
	EXPECT_EQ(utilities->notifier_calls, (std::vector<std::pair<RID, bool>>{ { base, true } }));
	rasterizer->begin_frame(0.016);
	seen();
	cull->update_visibility_notifiers();
	EXPECT_EQ(utilities->notifier_calls.size(), 1u);
	rasterizer->begin_frame(0.016);
	cull->update_visibility_notifiers();
	EXPECT_EQ(utilities->notifier_calls, (std::vector<std::pair<RID, bool>>{ { base, true }, { base, false } }));
	EXPECT_FALSE(data->list_element.in_list());

	// Data destroyed while listed leaves the list: no leaving call follows.
	rasterizer->begin_frame(0.016);
	seen();
	cull->instance_set_base(instance, RID());
	cull->update_visibility_notifiers();
	EXPECT_EQ(utilities->notifier_calls.size(), 2u);
	EXPECT_EQ(cull->visible_notifiers.first(), nullptr);
}

TEST_F(SceneCullFixture, FreeingScenariosAndBasesKeepsInstancesValid) {
	ErrorCapture capture;
	const RID geometry = add_geometry(AABB(Vector3(), Vector3(1, 1, 1)), Transform3D(), 5);
	const RID notifier = add_notifier(AABB(Vector3(), Vector3(1, 1, 1)), Transform3D(), 6);
	cull->process_dirty_instances();
	EXPECT_EQ(cull->instances_cull_aabb(AABB(Vector3(), Vector3(1, 1, 1)), scenario).size(), 2);

	// Freeing the base resource leaves the instance without a base.
	RSG::utilities->free(mesh);
	EXPECT_EQ(get(geometry)->base_type, RenderingServer::INSTANCE_NONE);
	EXPECT_FALSE(get(geometry)->base.is_valid());
	EXPECT_EQ(get(geometry)->base_data, nullptr);
	EXPECT_EQ(cull->instances_cull_aabb(AABB(Vector3(), Vector3(1, 1, 1)), scenario).size(), 1);

	// Freeing the scenario leaves its instances alive, outside any scenario.
	EXPECT_TRUE(cull->free(scenario));
	EXPECT_FALSE(cull->is_scenario(scenario));
	EXPECT_EQ(get(notifier)->scenario, nullptr);
	EXPECT_EQ(get(notifier)->array_index, -1);
	EXPECT_TRUE(cull->free(notifier));
	EXPECT_FALSE(cull->free(notifier));
	instances.erase(std::find(instances.begin(), instances.end(), notifier));
	EXPECT_TRUE(capture.errors.empty());

	// A freed scenario reports as any dead one.
	EXPECT_EQ(cull->scenario_get_environment(scenario), RID());
	EXPECT_EQ(count_text(capture, "Parameter \"scenario\" is null."), 1);
	scenario = RID();
}

// What each change notification of a resource does to an instance that
// depends on it: which flags it sets, whether it queues the instance, and
// whether it takes a placed instance out of its tree (the kinds that change
// pairing).
TEST_F(SceneCullFixture, DependencyNotificationsMarkTheInstance) {
	const RID placed = add_geometry(AABB(Vector3(), Vector3(1, 1, 1)));
	RID loose = cull->instance_allocate();
	cull->instance_initialize(loose);
	cull->instance_set_base(loose, mesh);
	instances.push_back(loose);

	struct Case {
		uint32_t notification;
		bool aabb, dependencies, unpairs;
	};
	const Case cases[] = {
		{ Dependency::DEPENDENCY_CHANGED_AABB, true, false, false },
		{ Dependency::DEPENDENCY_CHANGED_MATERIAL, false, true, false },
		{ Dependency::DEPENDENCY_CHANGED_MESH, true, true, false },
		{ Dependency::DEPENDENCY_CHANGED_MULTIMESH, true, true, false },
		{ Dependency::DEPENDENCY_CHANGED_MULTIMESH_VISIBLE_INSTANCES, false, true, false },
		{ Dependency::DEPENDENCY_CHANGED_PARTICLES, true, true, false },
		{ Dependency::DEPENDENCY_CHANGED_PARTICLES_INSTANCES, false, false, false },
		{ Dependency::DEPENDENCY_CHANGED_DECAL, true, true, false },
		{ Dependency::DEPENDENCY_CHANGED_SKELETON_DATA, true, false, false },
		{ Dependency::DEPENDENCY_CHANGED_SKELETON_BONES, true, false, false },
		{ Dependency::DEPENDENCY_CHANGED_LIGHT, true, true, false },
		{ Dependency::DEPENDENCY_CHANGED_LIGHT_SOFT_SHADOW_AND_PROJECTOR, true, true, true },
		{ Dependency::DEPENDENCY_CHANGED_REFLECTION_PROBE, true, true, true },
		{ Dependency::DEPENDENCY_CHANGED_CULL_MASK, true, true, true },
		{ 14, false, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.notification);
		cull->process_dirty_instances();
		RendererSceneCull::Instance *p = get(placed);
		RendererSceneCull::Instance *l = get(loose);
		ASSERT_TRUE(p->indexer_id.is_valid());
		const auto notification = Dependency::DependencyChangedNotification(c.notification);
		RendererSceneCull::Instance::dependency_changed(notification, &p->dependency_tracker);
		RendererSceneCull::Instance::dependency_changed(notification, &l->dependency_tracker);

		EXPECT_EQ(p->update_aabb, c.aabb);
		EXPECT_EQ(p->update_dependencies, c.dependencies);
		EXPECT_EQ(p->update_item.in_list(), c.aabb || c.dependencies);
		EXPECT_EQ(p->indexer_id.is_valid(), !c.unpairs);
		// An instance in no tree ignores the pairing kinds entirely.
		EXPECT_EQ(l->update_aabb, c.aabb && !c.unpairs);
		EXPECT_EQ(l->update_dependencies, c.dependencies && !c.unpairs);
		expect_arrays_consistent();
	}
}

// A deleted resource is dropped from every use the instance makes of it, and
// the instance is queued once.
TEST_F(SceneCullFixture, DeletedResourcesAreDroppedFromEveryUse) {
	// A mesh of three surfaces, so the override list holds three entries.
	const RID mesh3 = RSG::mesh_storage->mesh_allocate();
	RSG::mesh_storage->mesh_initialize(mesh3);
	for (int i = 0; i < 3; i++) {
		RSG::mesh_storage->mesh_add_surface(mesh3, RenderingServer::SurfaceData());
	}
	const RID instance = new_instance(mesh3, Transform3D(), 0);
	cull->instance_set_custom_aabb(instance, AABB(Vector3(), Vector3(1, 1, 1)));
	cull->process_dirty_instances();
	EXPECT_EQ(get(instance)->materials.size(), 3);
	const RID material = RID::from_uint64(0x4400000001ULL);
	const RID kept = RID::from_uint64(0x4400000002ULL);
	cull->instance_geometry_set_material_override(instance, material);
	cull->instance_set_surface_override_material(instance, 0, material);
	cull->instance_set_surface_override_material(instance, 1, kept);
	cull->instance_set_surface_override_material(instance, 2, material);

	RendererSceneCull::Instance *i = get(instance);
	RendererSceneCull::Instance::dependency_deleted(material, &i->dependency_tracker);
	EXPECT_FALSE(i->material_override.is_valid());
	ASSERT_EQ(i->materials.size(), 3);
	EXPECT_EQ(i->materials[0], RID());
	EXPECT_EQ(i->materials[1], kept);
	EXPECT_EQ(i->materials[2], RID());
	EXPECT_TRUE(i->update_dependencies);
	EXPECT_EQ(cull->dirty_instances.first(), &i->update_item);
	EXPECT_EQ(cull->dirty_instances.last(), &i->update_item);

	// The base itself: the instance is left without one.
	RendererSceneCull::Instance::dependency_deleted(mesh3, &i->dependency_tracker);
	EXPECT_EQ(i->base_type, RenderingServer::INSTANCE_NONE);
	EXPECT_FALSE(i->base.is_valid());
	RSG::utilities->free(mesh3);
}

TEST_F(SceneCullFixture, CamerasStartWithTheirDefaultsAndKeepAnOrthonormalBasis) {
	ErrorCapture capture;
	const RID camera = cull->camera_allocate();
	// Reserved but not built: already owned.
	EXPECT_TRUE(cull->is_camera(camera));
	cull->camera_initialize(camera);
	const RendererSceneCull::Camera *c = cull->camera_rids.get_or_null(camera);
	ASSERT_NE(c, nullptr);
	EXPECT_EQ(c->type, RendererSceneCull::Camera::PERSPECTIVE);
	EXPECT_EQ(c->fov, 75.0f);
	EXPECT_EQ(c->znear, 0.05f);
	EXPECT_EQ(c->zfar, 4000.0f);
	EXPECT_EQ(c->size, 1.0f);
	EXPECT_EQ(c->visible_layers, 0xFFFFFFFFu);
	EXPECT_FALSE(c->vaspect);

	const Transform3D skewed(Basis(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3(0, 0.5f, 0.25f)), Vector3(4, 5, 6));
	cull->camera_set_transform(camera, skewed);
	const Basis &b = c->transform.basis;
	EXPECT_NEAR(b.determinant(), 1.0f, 1e-5f);
	EXPECT_NEAR(b.get_column(0).dot(b.get_column(1)), 0.0f, 1e-5f);
	EXPECT_EQ(c->transform.origin, Vector3(4, 5, 6));

	cull->camera_set_frustum(camera, 2.0f, Vector2(0.5f, 0.25f), 0.1f, 50.0f);
	EXPECT_EQ(c->type, RendererSceneCull::Camera::FRUSTUM);
	EXPECT_EQ(c->offset, Vector2(0.5f, 0.25f));
	EXPECT_TRUE(capture.errors.empty());

	EXPECT_TRUE(cull->free(camera));
	EXPECT_FALSE(cull->is_camera(camera));
	cull->camera_set_cull_mask(camera, 1);
	EXPECT_EQ(count_text(capture, "Parameter \"camera\" is null."), 1);
	EXPECT_FALSE(cull->is_camera(RID()));
}

// Geometry with dynamic GI takes its captured lighting from the lightmaps
// whose boxes it overlaps: from an interior one alone when its centre is
// inside one, and it keeps its last target when its centre leaves them all.
TEST_F(SceneCullFixture, LightmapCaptureTakesTheInteriorLightmapFirst) {
	ErrorCapture capture;
	auto add_lightmap = [&](const AABB &p_bounds, bool p_interior, const Color &p_sh) {
		const RID base = light_storage->lightmap_allocate();
		light_storage->lightmap_initialize(base);
		light_storage->baked[base] = SceneCullLightStorage::BakedLightmap{ p_bounds, p_interior, p_sh };
		lights.push_back(base);
		return new_instance(base, Transform3D(), 0);
	};
	add_lightmap(AABB(Vector3(-10, -10, -10), Vector3(20, 20, 20)), false, Color(1, 0, 0));
	add_lightmap(AABB(Vector3(-2, -2, -2), Vector3(4, 4, 4)), true, Color(0, 1, 0));
	const RID geometry = add_geometry(AABB(Vector3(-0.5f, -0.5f, -0.5f), Vector3(1, 1, 1)));
	cull->instance_geometry_set_flag(geometry, RenderingServer::INSTANCE_FLAG_USE_DYNAMIC_GI, true);
	cull->process_dirty_instances();

	RendererSceneCull::Instance *g = get(geometry);
	EXPECT_EQ(static_cast<RendererSceneCull::InstanceGeometryData *>(g->base_data)->lightmap_captures.size(), 2u);
	auto expect_target = [&](const Color &p_color) {
		ASSERT_EQ(g->lightmap_target_sh.size(), 9);
		for (int i = 0; i < 9; i++) {
			EXPECT_NEAR(g->lightmap_target_sh[i].r, p_color.r, 1e-5f);
			EXPECT_NEAR(g->lightmap_target_sh[i].g, p_color.g, 1e-5f);
			EXPECT_NEAR(g->lightmap_target_sh[i].b, p_color.b, 1e-5f);
		}
	};
	// Inside both: the interior one alone. The first capture also sets the
	// current coefficients.
	expect_target(Color(0, 1, 0));
	EXPECT_EQ(g->lightmap_sh, g->lightmap_target_sh);
	EXPECT_NE(get_scenario()->instance_data[g->array_index].flags & RendererSceneCull::InstanceCullRecord::FLAG_LIGHTMAP_CAPTURE, 0u);

	// Outside the interior one: the exterior one, weighted by its distance
	// to the bounds; the current coefficients stay for the frames to blend.
	cull->instance_set_transform(geometry, Transform3D(Basis(), Vector3(5, 5, 5)));
	cull->process_dirty_instances();
	expect_target(Color(1, 0, 0));
	EXPECT_NEAR(g->lightmap_sh[0].g, 1.0f, 1e-5f);

	// Centre outside every lightmap while the box still overlaps: the target
	// stays.
	cull->instance_set_transform(geometry, Transform3D(Basis(), Vector3(10.2f, 0, 0)));
	cull->process_dirty_instances();
	EXPECT_EQ(static_cast<RendererSceneCull::InstanceGeometryData *>(g->base_data)->lightmap_captures.size(), 1u);
	expect_target(Color(1, 0, 0));

	// Dynamic GI off: no capture at all.
	cull->instance_geometry_set_flag(geometry, RenderingServer::INSTANCE_FLAG_USE_DYNAMIC_GI, false);
	cull->process_dirty_instances();
	EXPECT_TRUE(static_cast<RendererSceneCull::InstanceGeometryData *>(g->base_data)->lightmap_captures.is_empty());
	EXPECT_TRUE(g->lightmap_sh.is_empty());
	EXPECT_TRUE(capture.errors.empty());
}
