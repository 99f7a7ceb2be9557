// The ray, point, shape and motion-test parameter objects and the motion-test
// result object.

#include "physics_3d_test_fixture.h"

#include "core/variant/array.h"

namespace {

// A resource with a fixed server handle, standing in for a shape.
class FixedRidResource : public Resource {
	OVCLASS(FixedRidResource, Resource);

public:
	RID rid;
	RID get_rid() const override { return rid; }
};

TypedArray<RID> rid_array(std::initializer_list<uint64_t> p_ids) {
	TypedArray<RID> a;
	for (uint64_t id : p_ids) {
		a.push_back(RID::from_uint64(id));
	}
	return a;
}

std::vector<uint64_t> rid_ids(const TypedArray<RID> &p_array) {
	std::vector<uint64_t> ids;
	for (int64_t i = 0; i < p_array.size(); i++) {
		ids.push_back(RID(p_array[i]).get_id());
	}
	return ids;
}

class PhysicsQueryParameters3DTest : public Physics3DTest {};

} // namespace

TEST_F(PhysicsQueryParameters3DTest, NewObjectsHoldTheirDefaults) {
	Ref<PhysicsRayQueryParameters3D> ray;
	ray.instantiate();
	EXPECT_EQ(ray->get_from(), Vector3());
	EXPECT_EQ(ray->get_to(), Vector3());
	EXPECT_EQ(ray->get_collision_mask(), 4294967295u);
	EXPECT_TRUE(ray->is_collide_with_bodies_enabled());
	EXPECT_FALSE(ray->is_collide_with_areas_enabled());
	EXPECT_FALSE(ray->is_hit_from_inside_enabled());
	EXPECT_TRUE(ray->is_hit_back_faces_enabled());
	EXPECT_FALSE(ray->get_parameters().pickable_only);
	EXPECT_EQ(ray->get_exclude().size(), 0);
	EXPECT_EQ(ray->get_exclude().get_typed_builtin(), Variant::RID);

	Ref<PhysicsShapeQueryParameters3D> shape;
	shape.instantiate();
	EXPECT_FALSE(shape->get_shape_rid().is_valid());
	EXPECT_TRUE(shape->get_shape().is_null());
	EXPECT_EQ(shape->get_transform(), Transform3D());
	EXPECT_EQ(shape->get_margin(), 0.0f);
	EXPECT_EQ(shape->get_collision_mask(), 4294967295u);

	Ref<PhysicsTestMotionParameters3D> motion;
	motion.instantiate();
	EXPECT_EQ(motion->get_from(), Transform3D());
	EXPECT_EQ(motion->get_margin(), 0.001f);
	EXPECT_EQ(motion->get_max_collisions(), 1);
	EXPECT_FALSE(motion->is_collide_separation_ray_enabled());
	EXPECT_FALSE(motion->is_recovery_as_collision_enabled());
	EXPECT_EQ(motion->get_exclude_objects().get_typed_builtin(), Variant::INT);

	Ref<PhysicsTestMotionResult3D> result;
	result.instantiate();
	EXPECT_EQ(result->get_collision_count(), 0);
	EXPECT_EQ(result->get_travel(), Vector3());
}

TEST_F(PhysicsQueryParameters3DTest, ExclusionListsThroughTheBindings) {
	Ref<PhysicsRayQueryParameters3D> ray;
	ray.instantiate();
	Ref<PhysicsPointQueryParameters3D> point;
	point.instantiate();
	Ref<PhysicsShapeQueryParameters3D> shape;
	shape.instantiate();
	Ref<PhysicsTestMotionParameters3D> motion;
	motion.instantiate();
	struct Case {
		const char *class_name;
		Object *object;
		const char *setter;
		const char *getter;
	};
	const Case cases[] = {
		{ "PhysicsRayQueryParameters3D", ray.ptr(), "set_exclude", "get_exclude" },
		{ "PhysicsPointQueryParameters3D", point.ptr(), "set_exclude", "get_exclude" },
		{ "PhysicsShapeQueryParameters3D", shape.ptr(), "set_exclude", "get_exclude" },
		{ "PhysicsTestMotionParameters3D", motion.ptr(), "set_exclude_bodies", "get_exclude_bodies" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.class_name);
		// Duplicates collapse; the first insertion order stays.
		call_bound(c.class_name, c.object, c.setter, { rid_array({ 7, 3, 7, 5 }) });
		const TypedArray<RID> got = call_bound(c.class_name, c.object, c.getter);
		EXPECT_EQ(got.get_typed_builtin(), Variant::RID);
		EXPECT_EQ(rid_ids(got), (std::vector<uint64_t>{ 7, 3, 5 }));
		call_bound(c.class_name, c.object, c.setter, { TypedArray<RID>() });
		EXPECT_EQ(TypedArray<RID>(call_bound(c.class_name, c.object, c.getter)).size(), 0);
	}
	EXPECT_TRUE(errors->errors.empty());

	// Object ids: a 0 id is reported and skipped, the rest kept once each.
	Object *a = memnew(Object);
	Array ids;
	ids.push_back(0);
	ids.push_back(int64_t(uint64_t(a->get_instance_id())));
	ids.push_back(int64_t(uint64_t(a->get_instance_id())));
	motion->set_exclude_objects(TypedArray<uint64_t>(ids));
	const TypedArray<uint64_t> kept = motion->get_exclude_objects();
	ASSERT_EQ(kept.size(), 1);
	EXPECT_EQ(uint64_t(int64_t(kept[0])), uint64_t(a->get_instance_id()));
	EXPECT_EQ(reports("Condition \"object_id.is_null()\" is true. Continuing."), 1);
	memdelete(a);
}

TEST_F(PhysicsQueryParameters3DTest, RayCreationAndMasks) {
	const Variant ray = call_bound("PhysicsRayQueryParameters3D", nullptr, "create", { Vector3(1, 0, 0), Vector3(2, 0, 0) });
	Ref<PhysicsRayQueryParameters3D> r(Object::cast_to<PhysicsRayQueryParameters3D>(ray.get_validated_object()));
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(r->get_to(), Vector3(2, 0, 0));
	EXPECT_EQ(r->get_collision_mask(), 4294967295u);
	EXPECT_EQ(r->get_exclude().size(), 0);

	const Variant second = call_bound("PhysicsRayQueryParameters3D", nullptr, "create", { Vector3(), Vector3(), 1, rid_array({ 9 }) });
	r = Ref<PhysicsRayQueryParameters3D>(Object::cast_to<PhysicsRayQueryParameters3D>(second.get_validated_object()));
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(r->get_collision_mask(), 1u);
	EXPECT_EQ(rid_ids(r->get_exclude()), std::vector<uint64_t>{ 9 });

	// -1 from a script is all 32 bits.
	call_bound("PhysicsRayQueryParameters3D", r.ptr(), "set_collision_mask", { -1 });
	EXPECT_EQ(int64_t(call_bound("PhysicsRayQueryParameters3D", r.ptr(), "get_collision_mask")), 4294967295);
}

TEST_F(PhysicsQueryParameters3DTest, ShapeResourceAndHandle) {
	ClassDB::register_class<FixedRidResource>();
	Ref<FixedRidResource> s;
	s.instantiate();
	s->rid = RID::from_uint64(40);
	Ref<PhysicsShapeQueryParameters3D> q;
	q.instantiate();

	q->set_shape_rid(RID::from_uint64(1));
	q->set_shape(s);
	EXPECT_EQ(q->get_shape_rid(), s->rid);
	EXPECT_EQ(q->get_shape(), s);

	// The resource's own handle keeps it; another handle lets it go.
	q->set_shape_rid(s->rid);
	EXPECT_EQ(q->get_shape(), s);
	q->set_shape_rid(RID::from_uint64(41));
	EXPECT_TRUE(q->get_shape().is_null());

	// A null shape changes nothing.
	q->set_shape(s);
	q->set_shape(Ref<Resource>());
	EXPECT_EQ(q->get_shape(), s);
	EXPECT_EQ(q->get_shape_rid(), s->rid);
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(errors->errors[0].error, "Condition \"p_shape_ref.is_null()\" is true.");
	EXPECT_EQ(errors->errors[0].function, "set_shape");

	q->set_margin(-1.0f);
	EXPECT_EQ(q->get_margin(), -1.0f);
}

TEST_F(PhysicsQueryParameters3DTest, MotionResultGettersCheckTheIndex) {
	Ref<PhysicsTestMotionResult3D> result;
	result.instantiate();
	PhysicsServer3D::MotionResult *record = result->get_result_ptr();

	// An unfilled result: every index is out of range.
	EXPECT_EQ(result->get_collision_point(0), Vector3());
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_NE(errors->errors[0].error.find("p_collision_index"), std::string::npos);
	EXPECT_NE(errors->errors[0].error.find("result.collision_count"), std::string::npos);
	errors->clear();

	Object *collider = memnew(Object);
	record->collision_count = 1;
	record->collisions[0].normal = Vector3(0, 1, 0);
	record->collisions[0].collider_id = collider->get_instance_id();
	record->collisions[0].collider = RID::from_uint64(8);
	record->collisions[0].depth = 0.5f;
	EXPECT_EQ(Vector3(call_bound("PhysicsTestMotionResult3D", result.ptr(), "get_collision_normal")), Vector3(0, 1, 0));
	EXPECT_EQ(result->get_collider(0), collider);
	EXPECT_EQ(result->get_collision_depth(0), 0.5f);
	for (int bad : { 1, -1 }) {
		EXPECT_EQ(result->get_collision_normal(bad), Vector3());
	}
	EXPECT_EQ(errors->errors.size(), 2u);

	// Once the collider is gone, its id and handle remain.
	memdelete(collider);
	EXPECT_EQ(result->get_collider(0), nullptr);
	EXPECT_EQ(result->get_collider_rid(0), RID::from_uint64(8));
	EXPECT_NE(uint64_t(result->get_collider_id(0)), 0u);

	// A count beyond the record's room never lets a getter read past it.
	errors->clear();
	record->collision_count = 1000;
	EXPECT_EQ(result->get_collision_point(31), Vector3());
	EXPECT_EQ(result->get_collision_point(32), Vector3());
	EXPECT_EQ(result->get_collision_point(999), Vector3());
	EXPECT_EQ(errors->errors.size(), 2u);
}

TEST_F(PhysicsQueryParameters3DTest, PropertiesInTheirOrderWithTheirHints) {
	struct Property {
		const char *name;
		PropertyHint hint;
		const char *hint_string;
	};
	struct Case {
		const char *class_name;
		std::vector<Property> properties;
	};
	const Case cases[] = {
		{ "PhysicsRayQueryParameters3D",
				{ { "from", PROPERTY_HINT_NONE, "" }, { "to", PROPERTY_HINT_NONE, "" }, { "collision_mask", PROPERTY_HINT_LAYERS_3D_PHYSICS, "" },
						{ "exclude", PROPERTY_HINT_ARRAY_TYPE, "RID" }, { "collide_with_bodies", PROPERTY_HINT_NONE, "" },
						{ "collide_with_areas", PROPERTY_HINT_NONE, "" }, { "hit_from_inside", PROPERTY_HINT_NONE, "" },
						{ "hit_back_faces", PROPERTY_HINT_NONE, "" } } },
		{ "PhysicsPointQueryParameters3D",
				{ { "position", PROPERTY_HINT_NONE, "" }, { "collision_mask", PROPERTY_HINT_LAYERS_3D_PHYSICS, "" },
						{ "exclude", PROPERTY_HINT_ARRAY_TYPE, "RID" }, { "collide_with_bodies", PROPERTY_HINT_NONE, "" },
						{ "collide_with_areas", PROPERTY_HINT_NONE, "" } } },
		{ "PhysicsShapeQueryParameters3D",
				{ { "collision_mask", PROPERTY_HINT_LAYERS_3D_PHYSICS, "" }, { "exclude", PROPERTY_HINT_ARRAY_TYPE, "RID" },
						{ "margin", PROPERTY_HINT_RANGE, "0,100,0.01" }, { "motion", PROPERTY_HINT_NONE, "" },
						{ "shape", PROPERTY_HINT_RESOURCE_TYPE, "Shape3D" }, { "shape_rid", PROPERTY_HINT_NONE, "" },
						{ "transform", PROPERTY_HINT_NONE, "" }, { "collide_with_bodies", PROPERTY_HINT_NONE, "" },
						{ "collide_with_areas", PROPERTY_HINT_NONE, "" } } },
		{ "PhysicsTestMotionParameters3D",
				{ { "from", PROPERTY_HINT_NONE, "" }, { "motion", PROPERTY_HINT_NONE, "" }, { "margin", PROPERTY_HINT_NONE, "" },
						{ "max_collisions", PROPERTY_HINT_NONE, "" }, { "collide_separation_ray", PROPERTY_HINT_NONE, "" },
						{ "exclude_bodies", PROPERTY_HINT_ARRAY_TYPE, "RID" }, { "exclude_objects", PROPERTY_HINT_NONE, "" },
						{ "recovery_as_collision", PROPERTY_HINT_NONE, "" } } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.class_name);
		List<PropertyInfo> list;
		ClassDB::get_property_list(c.class_name, &list, true);
		ASSERT_EQ((size_t)list.size(), c.properties.size());
		size_t i = 0;
		for (const PropertyInfo &pi : list) {
			EXPECT_EQ(to_std(pi.name), c.properties[i].name);
			EXPECT_EQ(pi.hint, c.properties[i].hint) << c.properties[i].name;
			EXPECT_EQ(to_std(pi.hint_string), c.properties[i].hint_string) << c.properties[i].name;
			i++;
		}
	}
	// The motion-test result exposes getters only.
	List<PropertyInfo> result_properties;
	ClassDB::get_property_list("PhysicsTestMotionResult3D", &result_properties, true);
	EXPECT_EQ(result_properties.size(), 0);
}
