#pragma once

// The query interface of one 2D physics space: ray, point and shape queries,
// shape casts, contact collection and rest information, over caller-owned
// parameter and result structures. The script forms take the parameter
// objects and return dictionaries and arrays.

#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_set.h"
#include "core/templates/rid.h"
#include "core/variant/typed_array.h"

#include <cstddef>

class PhysicsRayQueryParameters2D;
class PhysicsPointQueryParameters2D;
class PhysicsShapeQueryParameters2D;

class PhysicsDirectSpaceState2D : public Object {
	OVCLASS(PhysicsDirectSpaceState2D, Object);

	Dictionary _intersect_ray(const Ref<PhysicsRayQueryParameters2D> &p_ray_query);
	TypedArray<Dictionary> _intersect_point(const Ref<PhysicsPointQueryParameters2D> &p_point_query, int p_max_results);
	TypedArray<Dictionary> _intersect_shape(const Ref<PhysicsShapeQueryParameters2D> &p_shape_query, int p_max_results);
	Vector<float> _cast_motion(const Ref<PhysicsShapeQueryParameters2D> &p_shape_query);
	TypedArray<Vector2> _collide_shape(const Ref<PhysicsShapeQueryParameters2D> &p_shape_query, int p_max_results);
	Dictionary _get_rest_info(const Ref<PhysicsShapeQueryParameters2D> &p_shape_query);

protected:
	static void _bind_methods();

public:
	// The most results one script query may ask for; a larger count is refused.
	static constexpr int MAX_SCRIPT_QUERY_RESULTS = 65536;

	struct RayParameters {
		Vector2 from;
		Vector2 to;
		HashSet<RID> exclude;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
		bool hit_from_inside = false;
	};

	struct RayResult {
		Vector2 position;
		Vector2 normal;
		RID rid;
		ObjectID collider_id;
		Object *collider = nullptr;
		int shape = 0;
	};

	struct PointParameters {
		Vector2 position;
		ObjectID canvas_instance_id;
		HashSet<RID> exclude;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
		bool pickable_only = false;
	};

	struct ShapeResult {
		RID rid;
		ObjectID collider_id;
		Object *collider = nullptr;
		int shape = 0;
	};

	struct ShapeParameters {
		RID shape_rid;
		Transform2D transform;
		Vector2 motion;
		float margin = 0.0f;
		HashSet<RID> exclude;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
	};

	struct ShapeRestInfo {
		Vector2 point;
		Vector2 normal;
		RID rid;
		ObjectID collider_id;
		int shape = 0;
		Vector2 linear_velocity;
	};

	virtual bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) = 0;
	virtual int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) = 0;
	virtual int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) = 0;
	virtual bool cast_motion(const ShapeParameters &p_parameters, float &p_closest_safe, float &p_closest_unsafe) = 0;
	virtual bool collide_shape(const ShapeParameters &p_parameters, Vector2 *r_results, int p_result_max, int &r_result_count) = 0;
	virtual bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) = 0;

	PhysicsDirectSpaceState2D() {}
};

// The layouts that native extensions read and write through pointers.
static_assert(sizeof(PhysicsDirectSpaceState2D::RayResult) == 48);
static_assert(offsetof(PhysicsDirectSpaceState2D::RayResult, position) == 0);
static_assert(offsetof(PhysicsDirectSpaceState2D::RayResult, normal) == 8);
static_assert(offsetof(PhysicsDirectSpaceState2D::RayResult, rid) == 16);
static_assert(offsetof(PhysicsDirectSpaceState2D::RayResult, collider_id) == 24);
static_assert(offsetof(PhysicsDirectSpaceState2D::RayResult, collider) == 32);
static_assert(offsetof(PhysicsDirectSpaceState2D::RayResult, shape) == 40);
static_assert(sizeof(PhysicsDirectSpaceState2D::ShapeResult) == 32);
static_assert(offsetof(PhysicsDirectSpaceState2D::ShapeResult, rid) == 0);
static_assert(offsetof(PhysicsDirectSpaceState2D::ShapeResult, collider_id) == 8);
static_assert(offsetof(PhysicsDirectSpaceState2D::ShapeResult, collider) == 16);
static_assert(offsetof(PhysicsDirectSpaceState2D::ShapeResult, shape) == 24);
static_assert(sizeof(PhysicsDirectSpaceState2D::ShapeRestInfo) == 48);
static_assert(offsetof(PhysicsDirectSpaceState2D::ShapeRestInfo, point) == 0);
static_assert(offsetof(PhysicsDirectSpaceState2D::ShapeRestInfo, normal) == 8);
static_assert(offsetof(PhysicsDirectSpaceState2D::ShapeRestInfo, rid) == 16);
static_assert(offsetof(PhysicsDirectSpaceState2D::ShapeRestInfo, collider_id) == 24);
static_assert(offsetof(PhysicsDirectSpaceState2D::ShapeRestInfo, shape) == 32);
static_assert(offsetof(PhysicsDirectSpaceState2D::ShapeRestInfo, linear_velocity) == 36);
