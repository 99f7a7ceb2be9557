#pragma once

// The query interface of one 3D physics space, handed out by the server: the
// native queries on plain records and their script-facing forms.

#include "core/math/transform_3d.h"
#include "core/math/vector3.h"
#include "core/object/object.h"
#include "core/templates/hash_set.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

#include <cstddef>
#include <cstdint>

class PhysicsRayQueryParameters3D;
class PhysicsPointQueryParameters3D;
class PhysicsShapeQueryParameters3D;

// Query interface of one space; owned by the server.
class PhysicsDirectSpaceState3D : public Object {
	OVCLASS(PhysicsDirectSpaceState3D, Object);

	Dictionary _intersect_ray(PhysicsRayQueryParameters3D *p_ray_query);
	TypedArray<Dictionary> _intersect_point(PhysicsPointQueryParameters3D *p_point_query, int p_max_results = 32);
	TypedArray<Dictionary> _intersect_shape(PhysicsShapeQueryParameters3D *p_shape_query, int p_max_results = 32);
	Vector<real_t> _cast_motion(PhysicsShapeQueryParameters3D *p_shape_query);
	TypedArray<Vector3> _collide_shape(PhysicsShapeQueryParameters3D *p_shape_query, int p_max_results = 32);
	Dictionary _get_rest_info(PhysicsShapeQueryParameters3D *p_shape_query);

protected:
	static void _bind_methods();

public:
	struct RayParameters {
		Vector3 from;
		Vector3 to;
		HashSet<RID> exclude;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
		bool hit_from_inside = false;
		bool hit_back_faces = true;
		bool pickable_only = false;
	};

	struct RayResult {
		Vector3 position;
		Vector3 normal;
		RID rid;
		ObjectID collider_id;
		Object *collider = nullptr;
		int shape = 0;
		int face_index = -1;
	};

	virtual bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) = 0;

	struct ShapeResult {
		RID rid;
		ObjectID collider_id;
		Object *collider = nullptr;
		int shape = 0;
	};

	struct PointParameters {
		Vector3 position;
		HashSet<RID> exclude;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
	};

	virtual int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) = 0;

	struct ShapeParameters {
		RID shape_rid;
		Transform3D transform;
		Vector3 motion;
		real_t margin = 0.0f;
		HashSet<RID> exclude;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
	};

	struct ShapeRestInfo {
		Vector3 point;
		Vector3 normal;
		RID rid;
		ObjectID collider_id;
		int shape = 0;
		Vector3 linear_velocity;
	};

	virtual int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) = 0;
	virtual bool cast_motion(const ShapeParameters &p_parameters, real_t &p_closest_safe, real_t &p_closest_unsafe, ShapeRestInfo *r_info = nullptr) = 0;
	virtual bool collide_shape(const ShapeParameters &p_parameters, Vector3 *r_results, int p_result_max, int &r_result_count) = 0;
	virtual bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) = 0;
	virtual Vector3 get_closest_point_to_object_volume(RID p_object, const Vector3 p_point) const = 0;

	PhysicsDirectSpaceState3D();
};

static_assert(sizeof(PhysicsDirectSpaceState3D::RayResult) == 56);
static_assert(offsetof(PhysicsDirectSpaceState3D::RayResult, face_index) == 52);
static_assert(sizeof(PhysicsDirectSpaceState3D::ShapeResult) == 32);
static_assert(sizeof(PhysicsDirectSpaceState3D::ShapeRestInfo) == 56);
static_assert(offsetof(PhysicsDirectSpaceState3D::ShapeRestInfo, shape) == 40);
