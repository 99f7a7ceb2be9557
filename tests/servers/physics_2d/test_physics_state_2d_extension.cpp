#include "physics_extension_2d_fixture.h"

#include <thread>

namespace physics_state_ext2d_tests {

void native_step_tenth(void *, const void **, void *r_ret) {
	*static_cast<double *>(r_ret) = 0.1;
}
void native_layer(void *, const void **, void *r_ret) {
	*static_cast<int64_t *>(r_ret) = 0x1234;
}
// _rest_info: fills the record through the pointer.
void native_rest_info(void *, const void **p_args, void *r_ret) {
	PhysicsDirectSpaceState2D::ShapeRestInfo *info = native_arg<PhysicsDirectSpaceState2D::ShapeRestInfo *>(p_args, 7);
	info->shape = 3;
	info->linear_velocity = Vector2(5, 6);
	*static_cast<uint8_t *>(r_ret) = 1;
}

} // namespace physics_state_ext2d_tests

using namespace physics_state_ext2d_tests;

/*************************************************************************/
/*  Body state                                                           */
/*************************************************************************/

TEST_F(PhysicsExtension2DTest, ABodyStateWithoutOverridesDoesNothingOfItsBase) {
	PhysicsDirectBodyState2DExtension *state = make<PhysicsDirectBodyState2DExtension>();
	PhysicsDirectBodyState2DExtension *second = make<PhysicsDirectBodyState2DExtension>();
	ErrorCapture capture;
	EXPECT_EQ(state->get_transform(), Transform2D());
	EXPECT_EQ(state->get_transform(), Transform2D(1, 0, 0, 1, 0, 0));
	EXPECT_EQ(state->get_total_gravity(), Vector2());
	EXPECT_FALSE(state->is_sleeping());
	EXPECT_EQ(state->get_contact_collider(0), RID());
	EXPECT_EQ(state->get_space_state(), nullptr);
	// No integration of its own: velocities stay as they were.
	state->integrate_forces();
	EXPECT_EQ(count_text(capture, "Required virtual method PhysicsDirectBodyState2DExtension::_get_transform must be overridden before calling."), 1);
	EXPECT_EQ(count_text(capture, "Required virtual method PhysicsDirectBodyState2DExtension::_integrate_forces must be overridden before calling."), 1);
	capture.clear();
	EXPECT_EQ(second->get_transform(), Transform2D());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(PhysicsExtension2DTest, BodyStateResultsFromAScriptAreConverted) {
	PhysicsDirectBodyState2DExtension *state = make<PhysicsDirectBodyState2DExtension>();
	PhysicsDirectSpaceState2DExtension *space = make<PhysicsDirectSpaceState2DExtension>();
	Object *stranger = make<Object>();
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(state);
	Variant space_answer;
	script->add("_get_space_state", 0, [&](const Variant **) { return space_answer; });
	script->add("_get_collision_layer", 0, [](const Variant **) { return Variant(-1); });
	script->add("_get_transform", 0, [](const Variant **) { return Variant("not a transform"); });
	script->add("_get_contact_collider_id", 1, [&](const Variant **) { return Variant(stranger); });

	const struct {
		Variant answer;
		PhysicsDirectSpaceState2D *expected;
	} spaces[] = { { Variant(space), space }, { Variant(stranger), nullptr }, { Variant(12), nullptr }, { Variant(), nullptr } };
	for (const auto &row : spaces) {
		space_answer = row.answer;
		EXPECT_EQ(state->get_space_state(), row.expected);
	}
	EXPECT_EQ(state->get_collision_layer(), 0xffffffffu);
	EXPECT_EQ(state->get_transform(), Transform2D());
	EXPECT_EQ(state->get_contact_collider_id(0), stranger->get_instance_id());
	// The base's lookup by id is replaced: without an override the object is null.
	ErrorCapture capture;
	EXPECT_EQ(state->get_contact_collider_object(0), nullptr);
}

TEST_F(PhysicsExtension2DTest, TheCollisionLayerOverrideCanBeAskedFor) {
	PhysicsDirectBodyState2DExtension *bare = make<PhysicsDirectBodyState2DExtension>();
	EXPECT_FALSE(bare->_ovvirtual__get_collision_layer_overridden());

	PhysicsDirectBodyState2DExtension *scripted = make<PhysicsDirectBodyState2DExtension>();
	MethodTableScriptInstance::attach(scripted)->add("_get_collision_layer", 0, [](const Variant **) { return Variant(1); });
	EXPECT_TRUE(scripted->_ovvirtual__get_collision_layer_overridden());

	FakeNativeClass native("Ext2DBodyState", "PhysicsDirectBodyState2DExtension");
	native.functions["_get_collision_layer"] = &native_layer;
	native.functions["_get_step"] = &native_step_tenth;
	PhysicsDirectBodyState2DExtension *state = make<PhysicsDirectBodyState2DExtension>(native);
	EXPECT_TRUE(state->_ovvirtual__get_collision_layer_overridden());
	// The query filled the cache word: the call does not look it up again.
	EXPECT_EQ(state->get_collision_layer(), 0x1234u);
	EXPECT_EQ(native.hashed_lookups.size(), 1u);
	// A returned 64-bit float is narrowed to the nearest 32-bit one.
	EXPECT_EQ(state->get_step(), 0.1f);

	native.functions.erase("_get_collision_layer");
	PhysicsDirectBodyState2DExtension *without = make<PhysicsDirectBodyState2DExtension>(native);
	EXPECT_FALSE(without->_ovvirtual__get_collision_layer_overridden());
	EXPECT_EQ(without->_ovvirtual__get_collision_layer, OVVIRTUAL_NOT_FOUND);
}

/*************************************************************************/
/*  Space state                                                          */
/*************************************************************************/

TEST_F(PhysicsExtension2DTest, SpaceQueriesSpreadTheirParametersAndPublishTheExclusionSet) {
	PhysicsDirectSpaceState2DExtension *space = make<PhysicsDirectSpaceState2DExtension>();
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(space);
	const RID excluded = RID::from_uint64(77);
	const RID other = RID::from_uint64(78);

	std::vector<bool> seen;
	Array point_args;
	auto check_exclusion = [&]() {
		bool other_thread = true;
		std::thread([&] { other_thread = space->is_body_excluded_from_query(excluded); }).join();
		seen.push_back(space->is_body_excluded_from_query(excluded));
		seen.push_back(space->is_body_excluded_from_query(other));
		seen.push_back(other_thread);
	};
	script->add("_intersect_point", 7, [&](const Variant **p_args) {
		for (int i = 0; i < 7; i++) {
			point_args.push_back(*p_args[i]);
		}
		check_exclusion();
		return Variant(2.0);
	});
	script->add("_intersect_ray", 7, [&](const Variant **) {
		check_exclusion();
		return Variant(1);
	});

	PhysicsDirectSpaceState2D::PointParameters point;
	point.position = Vector2(1, 2);
	point.canvas_instance_id = ObjectID(uint64_t(5));
	point.collision_mask = 0x80000000u;
	point.pickable_only = true;
	point.exclude.insert(excluded);
	PhysicsDirectSpaceState2D::ShapeResult results[4];
	EXPECT_FALSE(space->is_body_excluded_from_query(excluded));
	EXPECT_EQ(space->intersect_point(point, results, 4), 2);
	ASSERT_EQ(point_args.size(), 7);
	EXPECT_EQ(Vector2(point_args[0]), Vector2(1, 2));
	EXPECT_EQ(int64_t(point_args[1]), 5);
	EXPECT_EQ(int64_t(point_args[2]), 2147483648);
	EXPECT_EQ(bool(point_args[3]), true);
	EXPECT_EQ(bool(point_args[4]), false);
	EXPECT_EQ(uint64_t(point_args[5]), uint64_t(uintptr_t(results)));
	EXPECT_EQ(int64_t(point_args[6]), 4);

	PhysicsDirectSpaceState2D::RayParameters ray;
	ray.exclude.insert(excluded);
	PhysicsDirectSpaceState2D::RayResult hit;
	EXPECT_TRUE(space->intersect_ray(ray, hit));
	EXPECT_EQ(seen, (std::vector<bool>{ true, false, false, true, false, false }));
	EXPECT_FALSE(space->is_body_excluded_from_query(excluded));
}

TEST_F(PhysicsExtension2DTest, TheQueryExclusionSetIsClearedOnEveryPath) {
	const RID excluded = RID::from_uint64(88);
	PhysicsDirectSpaceState2D::ShapeParameters shape;
	shape.exclude.insert(excluded);

	// Nobody answers: empty answers, outputs untouched, nothing left published.
	PhysicsDirectSpaceState2DExtension *bare = make<PhysicsDirectSpaceState2DExtension>();
	ErrorCapture capture;
	float safe = 0.25f, unsafe = 0.75f;
	EXPECT_FALSE(bare->cast_motion(shape, safe, unsafe));
	EXPECT_EQ(safe, 0.25f);
	EXPECT_EQ(unsafe, 0.75f);
	PhysicsDirectSpaceState2D::ShapeResult results[2];
	EXPECT_EQ(bare->intersect_shape(shape, results, 2), 0);
	EXPECT_EQ(count_text(capture, "Required virtual method PhysicsDirectSpaceState2DExtension::_cast_motion must be overridden before calling."), 1);
	EXPECT_FALSE(bare->is_body_excluded_from_query(excluded));

	// A native override writes the record through its pointer.
	FakeNativeClass native("Ext2DSpaceState", "PhysicsDirectSpaceState2DExtension");
	native.functions["_rest_info"] = &native_rest_info;
	PhysicsDirectSpaceState2DExtension *space = make<PhysicsDirectSpaceState2DExtension>(native);
	PhysicsDirectSpaceState2D::ShapeRestInfo info;
	EXPECT_TRUE(space->rest_info(shape, &info));
	EXPECT_EQ(info.shape, 3);
	EXPECT_EQ(info.linear_velocity, Vector2(5, 6));
	EXPECT_FALSE(space->is_body_excluded_from_query(excluded));
}

TEST_F(PhysicsExtension2DTest, ANestedQueryGivesTheOuterOneItsSetBack) {
	PhysicsDirectSpaceState2DExtension *space = make<PhysicsDirectSpaceState2DExtension>();
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(space);
	const RID outer_body = RID::from_uint64(91);
	PhysicsDirectSpaceState2D::ShapeParameters outer;
	outer.exclude.insert(outer_body);
	PhysicsDirectSpaceState2D::RayParameters inner;
	inner.exclude.insert(RID::from_uint64(92));

	bool still_excluded = false;
	script->add("_collide_shape", 10, [&](const Variant **) {
		PhysicsDirectSpaceState2D::RayResult hit;
		space->intersect_ray(inner, hit);
		still_excluded = space->is_body_excluded_from_query(outer_body);
		return Variant(false);
	});
	script->add("_intersect_ray", 7, [](const Variant **) { return Variant(false); });
	Vector2 points[2];
	int count = 0;
	space->collide_shape(outer, points, 1, count);
	EXPECT_TRUE(still_excluded);
	EXPECT_FALSE(space->is_body_excluded_from_query(outer_body));
}

/*************************************************************************/
/*  Result records for native extensions                                 */
/*************************************************************************/

TEST_F(PhysicsExtension2DTest, TheResultRecordsArePublishedWithTheirSizes) {
	register_physics_server_2d_native_structs();
	const struct {
		const char *name;
		uint64_t size;
	} records[] = {
		{ "PhysicsServer2DExtensionRayResult", 48 },
		{ "PhysicsServer2DExtensionShapeResult", 32 },
		{ "PhysicsServer2DExtensionShapeRestInfo", 48 },
		{ "PhysicsServer2DExtensionMotionResult", 80 },
	};
	for (const auto &row : records) {
		EXPECT_EQ(ClassDB::get_native_struct_size(row.name), row.size) << row.name;
	}
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::get_native_struct_size("PhysicsServer2DExtensionMotionResults"), 0u);
	EXPECT_EQ(count_text(capture, "Condition \"!native_structs.has(p_name)\" is true. Returning: 0"), 1);
}
