// The script objects of 2D space queries and motion tests.

#include "servers/physics_2d/physics_query_parameters_2d.h"

#include "tests/servers/physics_2d/physics_2d_test_fixture.h"

#include "core/object/class_db.h"

namespace {

// A resource standing for a server shape.
class Ps2dQueryShape : public Resource {
	OVCLASS(Ps2dQueryShape, Resource);

public:
	RID rid;
	RID get_rid() const override { return rid; }
};

} // namespace

class PhysicsQueryParameters2DTest : public Physics2DTest {
protected:
	void SetUp() override {
		Physics2DTest::SetUp();
		// As server registration does, so that scripts may call the static create.
		ClassDB::register_class<PhysicsRayQueryParameters2D>();
		ClassDB::register_class<PhysicsPointQueryParameters2D>();
		ClassDB::register_class<PhysicsShapeQueryParameters2D>();
		ClassDB::register_class<PhysicsTestMotionParameters2D>();
		ClassDB::register_class<PhysicsTestMotionResult2D>();
	}
};

TEST_F(PhysicsQueryParameters2DTest, NewObjectsHoldTheStructuresInitialValues) {
	Ref<PhysicsRayQueryParameters2D> ray = Object::cast_to<PhysicsRayQueryParameters2D>(call_bound("PhysicsRayQueryParameters2D", nullptr, "create", { Vector2(1, 2), Vector2(3, 4) }).get_validated_object());
	ASSERT_TRUE(ray.is_valid());
	EXPECT_EQ(ray->get_from(), Vector2(1, 2));
	EXPECT_EQ(ray->get_to(), Vector2(3, 4));
	EXPECT_EQ(ray->get_collision_mask(), 4294967295u);
	EXPECT_TRUE(ray->get_exclude().is_empty());
	EXPECT_TRUE(ray->is_collide_with_bodies_enabled());
	EXPECT_FALSE(ray->is_collide_with_areas_enabled());
	EXPECT_FALSE(ray->is_hit_from_inside_enabled());

	Ref<PhysicsShapeQueryParameters2D> shape;
	shape.instantiate();
	EXPECT_EQ(shape->get_margin(), 0.0f);
	EXPECT_EQ(shape->get_transform(), Transform2D());
	EXPECT_EQ(shape->get_collision_mask(), 4294967295u);

	Ref<PhysicsTestMotionParameters2D> motion;
	motion.instantiate();
	EXPECT_EQ(motion->get_margin(), 0.08f);
	EXPECT_EQ(motion->get_from(), Transform2D());
	EXPECT_FALSE(motion->is_recovery_as_collision_enabled());

	Ref<PhysicsTestMotionResult2D> result;
	result.instantiate();
	EXPECT_EQ(result->get_travel(), Vector2());
	EXPECT_EQ(result->get_collider_rid(), RID());
	EXPECT_EQ(result->get_collider(), nullptr);
	EXPECT_EQ(result->get_collision_depth(), 0.0f);

	// A mask with bit 31 set travels to scripts unsigned.
	ray->set_collision_mask(0x80000001u);
	EXPECT_EQ(call_bound("PhysicsRayQueryParameters2D", ray.ptr(), "get_collision_mask"), Variant((int64_t)0x80000001u));
}

TEST_F(PhysicsQueryParameters2DTest, ExclusionArraysCollapseDuplicatesAndKeepFirstInsertionOrder) {
	const RID r1 = RID::from_uint64(11);
	const RID r2 = RID::from_uint64(22);
	TypedArray<RID> with_duplicate;
	with_duplicate.push_back(r1);
	with_duplicate.push_back(r2);
	with_duplicate.push_back(r1);

	Ref<PhysicsRayQueryParameters2D> ray;
	ray.instantiate();
	Ref<PhysicsPointQueryParameters2D> point;
	point.instantiate();
	Ref<PhysicsShapeQueryParameters2D> shape;
	shape.instantiate();
	Ref<PhysicsTestMotionParameters2D> motion;
	motion.instantiate();
	RefCounted *objects[] = { ray.ptr(), point.ptr(), shape.ptr(), motion.ptr() };
	for (RefCounted *object : objects) {
		const String cls = object->get_class_name();
		SCOPED_TRACE(to_std(cls));
		const char *setter = object == motion.ptr() ? "set_exclude_bodies" : "set_exclude";
		const char *getter = object == motion.ptr() ? "get_exclude_bodies" : "get_exclude";
		call_bound(cls, object, setter, { with_duplicate });
		const Array got = call_bound(cls, object, getter);
		ASSERT_EQ(got.size(), 2);
		EXPECT_EQ(got[0], Variant(r1));
		EXPECT_EQ(got[1], Variant(r2));
		EXPECT_EQ(got.get_typed_builtin(), Variant::RID);
		call_bound(cls, object, setter, { TypedArray<RID>() });
		EXPECT_TRUE(Array(call_bound(cls, object, getter)).is_empty());
	}
	EXPECT_EQ(ray->get_parameters().exclude.size(), 0u);

	// Object ids: 0 is reported and skipped, the others kept.
	TypedArray<uint64_t> ids;
	ids.push_back(0);
	ids.push_back(5);
	motion->set_exclude_objects(ids);
	EXPECT_EQ(count_text(errors, "Condition \"object_id.is_null()\" is true. Continuing."), 1);
	const TypedArray<uint64_t> kept = motion->get_exclude_objects();
	ASSERT_EQ(kept.size(), 1);
	EXPECT_EQ(kept[0], Variant(5));
}

TEST_F(PhysicsQueryParameters2DTest, TheShapeResourceIsKeptUntilAnotherRidReplacesIt) {
	Ref<PhysicsShapeQueryParameters2D> query;
	query.instantiate();
	Ref<Ps2dQueryShape> shape;
	shape.instantiate();
	shape->rid = RID::from_uint64(42);

	query->set_shape(shape);
	EXPECT_EQ(query->get_shape_rid(), RID::from_uint64(42));
	EXPECT_EQ(query->get_shape(), shape);

	query->set_shape(Ref<Resource>());
	EXPECT_EQ(count_text(errors, "Condition \"p_shape_ref.is_null()\" is true."), 1);
	EXPECT_EQ(query->get_shape(), shape);

	query->set_shape_rid(RID::from_uint64(42));
	EXPECT_EQ(query->get_shape(), shape);
	query->set_shape_rid(RID::from_uint64(43));
	EXPECT_TRUE(query->get_shape().is_null());
	EXPECT_EQ(query->get_shape_rid(), RID::from_uint64(43));
}

TEST_F(PhysicsQueryParameters2DTest, TheResultGivesTheLiveColliderOnly) {
	Ref<PhysicsTestMotionResult2D> result;
	result.instantiate();
	Object *collider = memnew(Object);
	result->get_result()->collider_id = collider->get_instance_id();
	EXPECT_EQ(call_bound("PhysicsTestMotionResult2D", result.ptr(), "get_collider"), Variant(collider));
	memdelete(collider);
	EXPECT_EQ(result->get_collider(), nullptr);
}
