// Spatial queries of the scene culling server: the object IDs of the
// instances whose bounds in the scenario's trees meet a box, a segment or a
// convex volume.

#include "servers/rendering/renderer_scene_cull.h"

#include "core/math/geometry_3d.h"

namespace {

// Collects the object ID of every accepted leaf that has one.
struct ObjectIDCollector {
	Vector<ObjectID> *result = nullptr;

	bool operator()(void *p_data) {
		const RendererSceneCull::Instance *instance = static_cast<const RendererSceneCull::Instance *>(p_data);
		if (instance->object_id.is_valid()) {
			result->push_back(instance->object_id);
		}
		return false;
	}
};

} // namespace

Vector<ObjectID> RendererSceneCull::instances_cull_aabb(const AABB &p_aabb, RID p_scenario) {
	Vector<ObjectID> instances;
	Scenario *scenario = scenario_rids.get_or_null(p_scenario);
	ERR_FAIL_NULL_V(scenario, instances);

	process_dirty_instances();

	ObjectIDCollector collector;
	collector.result = &instances;
	scenario->indexers[0].aabb_query(p_aabb, collector);
	scenario->indexers[1].aabb_query(p_aabb, collector);
	return instances;
}

Vector<ObjectID> RendererSceneCull::instances_cull_ray(const Vector3 &p_from, const Vector3 &p_to, RID p_scenario) {
	Vector<ObjectID> instances;
	Scenario *scenario = scenario_rids.get_or_null(p_scenario);
	ERR_FAIL_NULL_V(scenario, instances);

	process_dirty_instances();

	ObjectIDCollector collector;
	collector.result = &instances;
	scenario->indexers[0].ray_query(p_from, p_to, collector);
	scenario->indexers[1].ray_query(p_from, p_to, collector);
	return instances;
}

Vector<ObjectID> RendererSceneCull::instances_cull_convex(const Vector<Plane> &p_convex, RID p_scenario) {
	Vector<ObjectID> instances;
	Scenario *scenario = scenario_rids.get_or_null(p_scenario);
	ERR_FAIL_NULL_V(scenario, instances);

	process_dirty_instances();

	// Planes from a script may be none at all, or enclose no volume: then no
	// corner point survives and nothing can be inside.
	if (p_convex.is_empty()) {
		return instances;
	}
	const Vector<Vector3> points = Geometry3D::compute_convex_mesh_points(p_convex.ptr(), p_convex.size());
	if (points.is_empty()) {
		return instances;
	}

	ObjectIDCollector collector;
	collector.result = &instances;
	scenario->indexers[0].convex_query(p_convex.ptr(), p_convex.size(), points.ptr(), points.size(), collector);
	scenario->indexers[1].convex_query(p_convex.ptr(), p_convex.size(), points.ptr(), points.size(), collector);
	return instances;
}
