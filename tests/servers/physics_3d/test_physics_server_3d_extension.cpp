#include "physics_extension_3d_fixture.h"

#include "core/object/method_bind.h"

#include <atomic>
#include <thread>

namespace physics_ext3d_tests {

// The server whose native functions run; they reach it through this.
PhysicsServer3DExtension *native_server = nullptr;

struct MotionSeen {
	int calls = 0;
	RID body;
	Transform3D from;
	Vector3 motion;
	double margin = 0.0;
	int64_t max_collisions = 0;
	uint8_t separation_ray = 9;
	uint8_t recovery = 9;
	PhysicsServer3D::MotionResult *result = nullptr;
	bool excluding_body = false;
	bool excluding_object = false;
};
MotionSeen motion_seen;
RID motion_excluded_body;
ObjectID motion_excluded_object;

void native_test_motion(void *, const void **p_args, void *r_ret) {
	motion_seen.calls++;
	motion_seen.body = native_arg<RID>(p_args, 0);
	motion_seen.from = native_arg<Transform3D>(p_args, 1);
	motion_seen.motion = native_arg<Vector3>(p_args, 2);
	motion_seen.margin = native_arg<double>(p_args, 3);
	motion_seen.max_collisions = native_arg<int64_t>(p_args, 4);
	motion_seen.separation_ray = native_arg<uint8_t>(p_args, 5);
	motion_seen.recovery = native_arg<uint8_t>(p_args, 6);
	motion_seen.result = native_arg<PhysicsServer3D::MotionResult *>(p_args, 7);
	motion_seen.excluding_body = native_server->body_test_motion_is_excluding_body(motion_excluded_body);
	motion_seen.excluding_object = native_server->body_test_motion_is_excluding_object(motion_excluded_object);
	if (motion_seen.result != nullptr) {
		motion_seen.result->travel = Vector3(1, 2, 3);
		motion_seen.result->collision_count = 1;
	}
	*static_cast<uint8_t *>(r_ret) = 1;
}

std::vector<const Object *> handlers_seen;
void native_update_rendering(void *, const void **p_args, void *) {
	handlers_seen.push_back(native_arg<const Object *>(p_args, 1));
}

// Returns without writing its result.
void native_silent(void *, const void **, void *) {}

void native_layer(void *, const void **, void *r_ret) {
	*static_cast<int64_t *>(r_ret) = 6;
}

std::vector<RID> rids(const List<RID> &p_list) {
	std::vector<RID> out;
	for (const RID &rid : p_list) {
		out.push_back(rid);
	}
	return out;
}

} // namespace physics_ext3d_tests

using namespace physics_ext3d_tests;

/*************************************************************************/
/*  Nobody answers                                                       */
/*************************************************************************/

TEST_F(PhysicsExtension3DTest, AMissingVirtualIsReportedOnceFromTheWrapperAndDoesNothing) {
	PhysicsServer3DExtension *server = make<PhysicsServer3DExtension>();
	server->init();
	server->init();
	EXPECT_EQ(reports("Required virtual method PhysicsServer3DExtension::_init must be overridden before calling."), 1);
	ASSERT_EQ(errors->errors.size(), 1u);
	const CapturedError &report = errors->errors[0];
	EXPECT_EQ(report.function, "_ovvirtual__init_call");
}

TEST_F(PhysicsExtension3DTest, WithoutOverridesEveryResultIsTheNeutralValue) {
	PhysicsServer3DExtension *server = make<PhysicsServer3DExtension>();
	PhysicsDirectBodyState3DExtension *state = make<PhysicsDirectBodyState3DExtension>();
	PhysicsDirectSpaceState3DExtension *space = make<PhysicsDirectSpaceState3DExtension>();
	const RID rid = RID::from_uint64(5);

	EXPECT_FALSE(server->is_flushing_queries());
	EXPECT_EQ(server->get_process_info(PhysicsServer3D::INFO_ISLAND_COUNT), 0);
	EXPECT_EQ(server->shape_get_type(rid), PhysicsServer3D::SHAPE_WORLD_BOUNDARY);
	EXPECT_EQ(server->area_get_param(rid, PhysicsServer3D::AREA_PARAM_GRAVITY), Variant());
	EXPECT_EQ(server->body_get_shape_transform(rid, 0), Transform3D());
	EXPECT_EQ(server->soft_body_get_bounds(rid), AABB());
	EXPECT_EQ(server->space_get_direct_state(rid), nullptr);
	EXPECT_TRUE(server->space_get_contacts(rid).is_empty());
	List<RID> exceptions;
	exceptions.push_back(rid);
	server->body_get_collision_exceptions(rid, &exceptions);
	server->soft_body_get_collision_exceptions(rid, &exceptions);
	EXPECT_EQ(rids(exceptions), std::vector<RID>{ rid });
	// The exclusion sets are withdrawn on the missing-override path too.
	PhysicsServer3D::MotionParameters motion;
	motion.exclude_bodies.insert(rid);
	motion.exclude_objects.insert(ObjectID(uint64_t(5)));
	EXPECT_FALSE(server->body_test_motion(rid, motion));
	EXPECT_FALSE(server->body_test_motion_is_excluding_body(rid));
	EXPECT_FALSE(server->body_test_motion_is_excluding_object(ObjectID(uint64_t(5))));

	EXPECT_EQ(state->get_total_gravity(), Vector3());
	EXPECT_EQ(state->get_principal_inertia_axes(), Basis());
	EXPECT_EQ(state->get_inverse_inertia_tensor(), Basis());
	EXPECT_EQ(state->get_transform(), Transform3D());
	EXPECT_FALSE(state->is_sleeping());
	EXPECT_EQ(state->get_contact_collider_object(0), nullptr);
	EXPECT_EQ(state->get_space_state(), nullptr);
	state->integrate_forces();

	PhysicsDirectSpaceState3D::RayParameters ray_parameters;
	ray_parameters.exclude.insert(rid);
	PhysicsDirectSpaceState3D::RayResult ray;
	EXPECT_FALSE(space->intersect_ray(ray_parameters, ray));
	EXPECT_FALSE(space->is_body_excluded_from_query(rid));
	EXPECT_EQ(space->get_closest_point_to_object_volume(rid, Vector3(1, 1, 1)), Vector3());

	EXPECT_EQ(errors->errors.size(), 21u);
	EXPECT_EQ(reports("Required virtual method PhysicsDirectBodyState3DExtension::_integrate_forces must be overridden before calling."), 1);
}

/*************************************************************************/
/*  The script road                                                      */
/*************************************************************************/

TEST_F(PhysicsExtension3DTest, AScriptOverrideReceivesVariantsAndItsAnswerIsConverted) {
	PhysicsServer3DExtension *server = make<PhysicsServer3DExtension>();
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(server);
	Variant info_seen;
	script->add("_get_process_info", 1, [&](const Variant **p_args) {
		info_seen = *p_args[0];
		return Variant(2.7);
	});
	script->add("_joint_get_solver_priority", 1, [](const Variant **) { return Variant(int64_t(4294967301)); });
	script->add("_body_get_mode", 1, [](const Variant **) { return Variant(7); });
	Variant mask_seen;
	script->add("_area_set_collision_mask", 2, [&](const Variant **p_args) {
		mask_seen = *p_args[1];
		return Variant();
	});
	Array exceptions;
	exceptions.push_back(RID::from_uint64(11));
	exceptions.push_back(RID::from_uint64(12));
	script->add("_body_get_collision_exceptions", 1, [&](const Variant **) { return Variant(exceptions); });
	Variant direct_state;
	script->add("_space_get_direct_state", 1, [&](const Variant **) { return direct_state; });

	EXPECT_EQ(server->get_process_info(PhysicsServer3D::INFO_COLLISION_PAIRS), 2);
	EXPECT_EQ(info_seen.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(info_seen), 1);
	EXPECT_EQ(server->joint_get_solver_priority(RID()), 5);
	EXPECT_EQ(int(server->body_get_mode(RID())), 7);
	// Bit 31 of a mask reaches the script as a positive integer.
	server->area_set_collision_mask(RID(), 0x80000000u);
	EXPECT_EQ(int64_t(mask_seen), 2147483648);

	List<RID> list;
	list.push_back(RID::from_uint64(10));
	server->body_get_collision_exceptions(RID(), &list);
	EXPECT_EQ(rids(list), (std::vector<RID>{ RID::from_uint64(10), RID::from_uint64(11), RID::from_uint64(12) }));

	// A direct state counts only when it is one.
	PhysicsDirectSpaceState3DExtension *space = make<PhysicsDirectSpaceState3DExtension>();
	direct_state = Variant(space);
	EXPECT_EQ(server->space_get_direct_state(RID()), space);
	direct_state = Variant(make<PhysicsDirectBodyState3DExtension>());
	EXPECT_EQ(server->space_get_direct_state(RID()), nullptr);
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(PhysicsExtension3DTest, AStateAnswersOnlyWithObjectsThatStillExistAndAreOfTheirClass) {
	PhysicsDirectBodyState3DExtension *state = make<PhysicsDirectBodyState3DExtension>();
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(state);
	Variant collider;
	script->add("_get_contact_collider_object", 1, [&](const Variant **) { return collider; });
	Variant space;
	script->add("_get_space_state", 0, [&](const Variant **) { return space; });
	script->add("_get_contact_collider_id", 1, [](const Variant **) { return Variant(int64_t(77)); });

	Object *gone = memnew(Object);
	collider = Variant(gone);
	EXPECT_EQ(state->get_contact_collider_object(0), gone);
	memdelete(gone);
	// The answer still holds the freed object's pointer: it is not handed out.
	EXPECT_EQ(state->get_contact_collider_object(0), nullptr);

	PhysicsDirectSpaceState3DExtension *space_state = make<PhysicsDirectSpaceState3DExtension>();
	space = Variant(space_state);
	EXPECT_EQ(state->get_space_state(), space_state);
	space = Variant(make<PhysicsServer3DExtension>());
	EXPECT_EQ(state->get_space_state(), nullptr);
	space = Variant();
	EXPECT_EQ(state->get_space_state(), nullptr);
	EXPECT_EQ(state->get_contact_collider_id(0), ObjectID(uint64_t(77)));
	EXPECT_TRUE(errors->errors.empty());
}

/*************************************************************************/
/*  The native road                                                      */
/*************************************************************************/

TEST_F(PhysicsExtension3DTest, TheMotionTestSpreadsItsParametersAndPublishesItsExclusions) {
	FakeNativeClass native("Ext3DMotion", "PhysicsServer3DExtension");
	native.functions["_body_test_motion"] = &native_test_motion;
	PhysicsServer3DExtension *server = make<PhysicsServer3DExtension>(native);
	native_server = server;

	PhysicsServer3D::MotionParameters parameters(Transform3D(Basis(), Vector3(1, 0, 0)), Vector3(0, -1, 0), 0.25f);
	// Out of the result record's range: reaches the extension unchanged.
	parameters.max_collisions = 40;
	parameters.recovery_as_collision = true;
	motion_excluded_body = RID::from_uint64(31);
	motion_excluded_object = ObjectID(uint64_t(32));
	parameters.exclude_bodies.insert(motion_excluded_body);
	parameters.exclude_objects.insert(motion_excluded_object);
	PhysicsServer3D::MotionResult result;

	motion_seen = MotionSeen();
	EXPECT_TRUE(server->body_test_motion(RID::from_uint64(3), parameters, &result));
	EXPECT_EQ(motion_seen.calls, 1);
	EXPECT_EQ(motion_seen.body, RID::from_uint64(3));
	EXPECT_EQ(motion_seen.from.origin, Vector3(1, 0, 0));
	EXPECT_EQ(motion_seen.motion, Vector3(0, -1, 0));
	EXPECT_EQ(motion_seen.margin, 0.25);
	EXPECT_EQ(motion_seen.max_collisions, 40);
	EXPECT_EQ(motion_seen.separation_ray, 0);
	EXPECT_EQ(motion_seen.recovery, 1);
	EXPECT_EQ(motion_seen.result, &result);
	EXPECT_TRUE(motion_seen.excluding_body);
	EXPECT_TRUE(motion_seen.excluding_object);
	EXPECT_EQ(result.travel, Vector3(1, 2, 3));

	// Outside the test, and on another object's query of another set, nothing is excluded.
	EXPECT_FALSE(server->body_test_motion_is_excluding_body(motion_excluded_body));
	EXPECT_FALSE(server->body_test_motion_is_excluding_object(motion_excluded_object));
	motion_seen = MotionSeen();
	EXPECT_TRUE(server->body_test_motion(RID::from_uint64(3), PhysicsServer3D::MotionParameters()));
	EXPECT_EQ(motion_seen.result, nullptr);
	EXPECT_FALSE(motion_seen.excluding_body);

	// Resolved once, by the hash of the virtual's description.
	ASSERT_EQ(native.hashed_lookups.size(), 1u);
	EXPECT_EQ(native.hashed_lookups[0].second, PhysicsServer3DExtension::_ovvirtual__body_test_motion_get_method_info().get_compatibility_hash());
	native_server = nullptr;
}

TEST_F(PhysicsExtension3DTest, TheRenderingHandlerReachesTheOverrideAsItCame) {
	PhysicsServer3DRenderingServerHandler *handler = make<PhysicsServer3DRenderingServerHandler>();
	FakeNativeClass native("Ext3DRendering", "PhysicsServer3DExtension");
	native.functions["_soft_body_update_rendering_server"] = &native_update_rendering;
	PhysicsServer3DExtension *server = make<PhysicsServer3DExtension>(native);
	handlers_seen.clear();
	server->soft_body_update_rendering_server(RID(), handler);
	server->soft_body_update_rendering_server(RID(), nullptr);
	EXPECT_EQ(handlers_seen, (std::vector<const Object *>{ handler, nullptr }));

	PhysicsServer3DExtension *scripted = make<PhysicsServer3DExtension>();
	Variant seen;
	MethodTableScriptInstance::attach(scripted)->add("_soft_body_update_rendering_server", 2, [&](const Variant **p_args) {
		seen = *p_args[1];
		return Variant();
	});
	scripted->soft_body_update_rendering_server(RID(), handler);
	EXPECT_EQ(seen.operator Object *(), handler);
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(PhysicsExtension3DTest, ANativeFunctionThatWritesNoResultGivesTheNeutralValue) {
	FakeNativeClass native("Ext3DSilentState", "PhysicsDirectBodyState3DExtension");
	native.functions["_get_contact_count"] = &native_silent;
	native.functions["_get_transform"] = &native_silent;
	native.functions["_is_sleeping"] = &native_silent;
	native.functions["_get_contact_collider_object"] = &native_silent;
	PhysicsDirectBodyState3DExtension *state = make<PhysicsDirectBodyState3DExtension>(native);
	EXPECT_EQ(state->get_contact_count(), 0);
	EXPECT_EQ(state->get_transform(), Transform3D());
	EXPECT_FALSE(state->is_sleeping());
	EXPECT_EQ(state->get_contact_collider_object(2), nullptr);
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(PhysicsExtension3DTest, WhetherTheCollisionLayerIsSuppliedIsToldWithoutCallingIt) {
	// Neither script nor extension: no, and no report.
	PhysicsDirectBodyState3DExtension *plain = make<PhysicsDirectBodyState3DExtension>();
	EXPECT_FALSE(plain->_ovvirtual__get_collision_layer_overridden());

	// A script that defines it: yes, and nothing is called.
	PhysicsDirectBodyState3DExtension *scripted = make<PhysicsDirectBodyState3DExtension>();
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(scripted);
	script->add("_get_collision_layer", 0, [](const Variant **) { return Variant(3); });
	EXPECT_TRUE(scripted->_ovvirtual__get_collision_layer_overridden());
	EXPECT_TRUE(script->calls.empty());

	// An extension that supplies it: yes, and the call then looks up nothing more.
	FakeNativeClass with("Ext3DLayer", "PhysicsDirectBodyState3DExtension");
	with.functions["_get_collision_layer"] = &native_layer;
	PhysicsDirectBodyState3DExtension *supplied = make<PhysicsDirectBodyState3DExtension>(with);
	EXPECT_TRUE(supplied->_ovvirtual__get_collision_layer_overridden());
	EXPECT_EQ(supplied->get_collision_layer(), 6u);
	EXPECT_EQ(with.hashed_lookups.size(), 1u);

	// An extension that does not: no; the slot is marked, and the call reports once.
	FakeNativeClass without("Ext3DNoLayer", "PhysicsDirectBodyState3DExtension");
	PhysicsDirectBodyState3DExtension *missing = make<PhysicsDirectBodyState3DExtension>(without);
	EXPECT_FALSE(missing->_ovvirtual__get_collision_layer_overridden());
	EXPECT_EQ(missing->_ovvirtual__get_collision_layer, OVVIRTUAL_NOT_FOUND);
	EXPECT_TRUE(errors->errors.empty());
	EXPECT_EQ(missing->get_collision_layer(), 0u);
	EXPECT_EQ(without.hashed_lookups.size(), 1u);
	EXPECT_EQ(reports("Required virtual method Ext3DNoLayer::_get_collision_layer must be overridden before calling."), 1);
}

/*************************************************************************/
/*  Exclusion sets                                                       */
/*************************************************************************/

TEST_F(PhysicsExtension3DTest, ASpaceQueryPublishesItsExclusionsOnlyWhileItRuns) {
	PhysicsDirectSpaceState3DExtension *space = make<PhysicsDirectSpaceState3DExtension>();
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(space);
	const RID excluded = RID::from_uint64(41);
	const RID other = RID::from_uint64(42);
	std::vector<Variant> args;
	bool saw_excluded = false;
	bool saw_other = true;
	script->add("_intersect_ray", 9, [&](const Variant **p_args) {
		args.assign(p_args, p_args + 0);
		for (int i = 0; i < 9; i++) {
			args.push_back(*p_args[i]);
		}
		saw_excluded = space->is_body_excluded_from_query(excluded);
		saw_other = space->is_body_excluded_from_query(other);
		return Variant(true);
	});
	Variant info_arg;
	script->add("_cast_motion", 10, [&](const Variant **p_args) {
		info_arg = *p_args[9];
		saw_excluded = space->is_body_excluded_from_query(excluded);
		return Variant(false);
	});
	script->add("_intersect_point", 6, [](const Variant **) { return Variant(1000); });

	PhysicsDirectSpaceState3D::RayParameters ray;
	ray.from = Vector3(1, 2, 3);
	ray.to = Vector3(4, 5, 6);
	ray.collision_mask = 0x80000001u;
	ray.hit_from_inside = true;
	ray.hit_back_faces = false;
	ray.pickable_only = true;
	ray.exclude.insert(excluded);
	PhysicsDirectSpaceState3D::RayResult hit;
	EXPECT_TRUE(space->intersect_ray(ray, hit));
	ASSERT_EQ(args.size(), 9u);
	EXPECT_EQ(Vector3(args[0]), Vector3(1, 2, 3));
	EXPECT_EQ(Vector3(args[1]), Vector3(4, 5, 6));
	EXPECT_EQ(int64_t(args[2]), 0x80000001ll);
	const bool flags[] = { true, false, true, false, true };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(bool(args[3 + i]), flags[i]) << i;
	}
	EXPECT_EQ(uint64_t(int64_t(args[8])), uint64_t(reinterpret_cast<uintptr_t>(&hit)));
	EXPECT_TRUE(saw_excluded);
	EXPECT_FALSE(saw_other);
	EXPECT_FALSE(space->is_body_excluded_from_query(excluded));

	// A null rest-information pointer arrives as the integer 0.
	PhysicsDirectSpaceState3D::ShapeParameters shape;
	real_t safe = 0.0f;
	real_t unsafe = 0.0f;
	saw_excluded = true;
	EXPECT_FALSE(space->cast_motion(shape, safe, unsafe));
	EXPECT_EQ(info_arg.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(info_arg), 0);
	EXPECT_FALSE(saw_excluded);

	// A count beyond the maximum is passed on as it came.
	PhysicsDirectSpaceState3D::ShapeResult results[4];
	EXPECT_EQ(space->intersect_point(PhysicsDirectSpaceState3D::PointParameters(), results, 4), 1000);
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(PhysicsExtension3DTest, ANestedQueryLeavesTheOuterQueryItsExclusions) {
	// The override of one motion test runs another on the same thread: the
	// inner test sees its own sets, and the outer test gets its sets back.
	PhysicsServer3DExtension *server = make<PhysicsServer3DExtension>();
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(server);
	const RID outer_body = RID::from_uint64(51);
	const RID inner_body = RID::from_uint64(52);
	int depth = 0;
	std::vector<std::pair<bool, bool>> seen; // (outer body excluded, inner body excluded)
	script->add("_body_test_motion", 8, [&](const Variant **) {
		depth++;
		if (depth == 1) {
			PhysicsServer3D::MotionParameters inner;
			inner.exclude_bodies.insert(inner_body);
			server->body_test_motion(RID(), inner);
		}
		seen.push_back({ server->body_test_motion_is_excluding_body(outer_body), server->body_test_motion_is_excluding_body(inner_body) });
		return Variant(true);
	});
	PhysicsServer3D::MotionParameters outer;
	outer.exclude_bodies.insert(outer_body);
	EXPECT_TRUE(server->body_test_motion(RID(), outer));
	EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{ { false, true }, { true, false } }));
	EXPECT_FALSE(server->body_test_motion_is_excluding_body(outer_body));

	// The same for a space query run from inside a space query's override.
	PhysicsDirectSpaceState3DExtension *space = make<PhysicsDirectSpaceState3DExtension>();
	MethodTableScriptInstance *space_script = MethodTableScriptInstance::attach(space);
	std::vector<bool> outer_seen;
	space_script->add("_rest_info", 8, [&](const Variant **) {
		PhysicsDirectSpaceState3D::RayParameters inner;
		PhysicsDirectSpaceState3D::RayResult hit;
		space->intersect_ray(inner, hit);
		outer_seen.push_back(space->is_body_excluded_from_query(outer_body));
		return Variant(true);
	});
	space_script->add("_intersect_ray", 9, [&](const Variant **) {
		outer_seen.push_back(space->is_body_excluded_from_query(outer_body));
		return Variant(false);
	});
	PhysicsDirectSpaceState3D::ShapeParameters shape;
	shape.exclude.insert(outer_body);
	EXPECT_TRUE(space->rest_info(shape, nullptr));
	EXPECT_EQ(outer_seen, (std::vector<bool>{ false, true }));
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(PhysicsExtension3DTest, QueriesOnTwoThreadsEachSeeTheirOwnExclusions) {
	PhysicsDirectSpaceState3DExtension *spaces[2] = { make<PhysicsDirectSpaceState3DExtension>(), make<PhysicsDirectSpaceState3DExtension>() };
	const RID bodies[2] = { RID::from_uint64(61), RID::from_uint64(62) };
	std::atomic<int> arrived{ 0 };
	bool seen[2][2] = {};
	for (int t = 0; t < 2; t++) {
		MethodTableScriptInstance *script = MethodTableScriptInstance::attach(spaces[t]);
		script->add("_intersect_ray", 9, [&, t](const Variant **) {
			// Both queries are running before either looks.
			arrived++;
			while (arrived.load() < 2) {
				std::this_thread::yield();
			}
			for (int b = 0; b < 2; b++) {
				seen[t][b] = spaces[t]->is_body_excluded_from_query(bodies[b]);
			}
			return Variant(true);
		});
	}
	std::thread threads[2];
	for (int t = 0; t < 2; t++) {
		threads[t] = std::thread([&, t]() {
			PhysicsDirectSpaceState3D::RayParameters ray;
			ray.exclude.insert(bodies[t]);
			PhysicsDirectSpaceState3D::RayResult hit;
			spaces[t]->intersect_ray(ray, hit);
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_TRUE(seen[0][0]);
	EXPECT_FALSE(seen[0][1]);
	EXPECT_FALSE(seen[1][0]);
	EXPECT_TRUE(seen[1][1]);
}

/*************************************************************************/
/*  The classes                                                          */
/*************************************************************************/

TEST_F(PhysicsExtension3DTest, OnlyTheExclusionQueriesAreBound) {
	const struct {
		const char *class_name;
		std::vector<std::string> methods;
	} classes[] = {
		{ "PhysicsServer3DExtension", { "body_test_motion_is_excluding_body", "body_test_motion_is_excluding_object" } },
		{ "PhysicsDirectSpaceState3DExtension", { "is_body_excluded_from_query" } },
		{ "PhysicsDirectBodyState3DExtension", {} },
	};
	for (const auto &row : classes) {
		SCOPED_TRACE(row.class_name);
		List<MethodInfo> methods;
		ClassDB::get_method_list(row.class_name, &methods, true);
		std::vector<std::string> names;
		for (const MethodInfo &info : methods) {
			names.push_back(String(info.name).utf8().get_data());
		}
		EXPECT_EQ(names, row.methods);
		for (const std::string &name : row.methods) {
			MethodBind *bind = ClassDB::get_method(row.class_name, name.c_str());
			ASSERT_NE(bind, nullptr);
			EXPECT_TRUE(bind->is_const());
			EXPECT_EQ(bind->get_argument_count(), 1);
		}
	}
	EXPECT_FALSE(ClassDB::has_method("PhysicsServer3DExtension", "_init"));
	EXPECT_FALSE(ClassDB::has_method("PhysicsDirectBodyState3DExtension", "_get_transform"));
}

TEST_F(PhysicsExtension3DTest, EachClassKnowsItsAncestorsAndListsItsCategoryAfterThem) {
	Object *objects[] = { make<PhysicsServer3DExtension>(), make<PhysicsDirectSpaceState3DExtension>(), make<PhysicsDirectBodyState3DExtension>() };
	void *const own[] = { PhysicsServer3DExtension::get_class_ptr_static(), PhysicsDirectSpaceState3DExtension::get_class_ptr_static(), PhysicsDirectBodyState3DExtension::get_class_ptr_static() };
	void *const bases[] = { PhysicsServer3D::get_class_ptr_static(), PhysicsDirectSpaceState3D::get_class_ptr_static(), PhysicsDirectBodyState3D::get_class_ptr_static() };
	const char *const names[] = { "PhysicsServer3DExtension", "PhysicsDirectSpaceState3DExtension", "PhysicsDirectBodyState3DExtension" };
	for (int i = 0; i < 3; i++) {
		SCOPED_TRACE(names[i]);
		for (int j = 0; j < 3; j++) {
			EXPECT_EQ(objects[i]->is_class_ptr(own[j]), i == j);
			EXPECT_EQ(objects[i]->is_class_ptr(bases[j]), i == j);
		}
		EXPECT_TRUE(objects[i]->is_class_ptr(Object::get_class_ptr_static()));

		List<PropertyInfo> list;
		objects[i]->get_property_list(&list);
		List<PropertyInfo> reversed;
		objects[i]->get_property_list(&reversed, true);
		ASSERT_FALSE(list.is_empty());
		ASSERT_EQ(list.size(), reversed.size());
		int position = 0;
		int found = -1;
		for (const PropertyInfo &info : list) {
			if (info.name == names[i]) {
				found = position;
				EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_CATEGORY));
				EXPECT_EQ(info.hint_string, names[i]);
			}
			position++;
		}
		// Last of the class chain when not reversed (the class registers no
		// property; only the object's "script" entry follows), first when reversed.
		EXPECT_EQ(found, list.size() - 2);
		EXPECT_EQ(String(list.back()->get().name), "script");
		EXPECT_EQ(String(reversed.front()->get().name), names[i]);
	}
}

TEST_F(PhysicsExtension3DTest, TheExtensionServerIsTheSingletonUnlessOneExists) {
	ASSERT_EQ(PhysicsServer3D::get_singleton(), nullptr);
	PhysicsServer3DExtension *first = memnew(PhysicsServer3DExtension);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), first);
	EXPECT_TRUE(first->is_class_ptr(PhysicsServer3D::get_class_ptr_static()));
	EXPECT_FALSE(first->is_class_ptr(PhysicsDirectSpaceState3D::get_class_ptr_static()));
	// A second one, as a script may make, neither replaces nor clears it.
	PhysicsServer3DExtension *second = memnew(PhysicsServer3DExtension);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), first);
	memdelete(second);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), first);
	memdelete(first);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), nullptr);
}

TEST_F(PhysicsExtension3DTest, TheResultRecordsAreDeclaredToNativeExtensions) {
	register_physics_server_3d_native_structs();
	const struct {
		const char *name;
		uint64_t size;
	} records[] = {
		{ "PhysicsServer3DExtensionRayResult", 56 },
		{ "PhysicsServer3DExtensionShapeResult", 32 },
		{ "PhysicsServer3DExtensionShapeRestInfo", 56 },
		{ "PhysicsServer3DExtensionMotionCollision", 80 },
		{ "PhysicsServer3DExtensionMotionResult", 2608 },
	};
	for (const auto &row : records) {
		EXPECT_EQ(ClassDB::get_native_struct_size(row.name), row.size) << row.name;
	}
}

/*************************************************************************/
/*  Descriptions and compatibility hashes                                */
/*************************************************************************/

TEST(PhysicsExtension3DSignatures, TheCompatibilityHashesNativeExtensionsResolveBy) {
	const struct {
		MethodInfo (*info)();
		uint32_t hash;
	} rows[] = {
		{ &PhysicsDirectSpaceState3DExtension::_ovvirtual__intersect_ray_get_method_info, 0x788D5863 },
		{ &PhysicsServer3DExtension::_ovvirtual__space_set_param_get_method_info, 0x8F68E9BE },
		{ &PhysicsDirectSpaceState3DExtension::_ovvirtual__get_closest_point_to_object_volume_get_method_info, 0x7A8EDE24 },
		{ &PhysicsServer3DExtension::_ovvirtual__shape_get_data_get_method_info, 0xF8A10F3F },
		{ &PhysicsServer3DExtension::_ovvirtual__init_get_method_info, 0xBFDD6D64 },
		{ &PhysicsServer3DExtension::_ovvirtual__area_remove_shape_get_method_info, 0xCB574017 },
		{ &PhysicsServer3DExtension::_ovvirtual__area_set_collision_layer_get_method_info, 0xCB574017 },
		{ &PhysicsServer3DExtension::_ovvirtual__area_attach_object_instance_id_get_method_info, 0xCB574017 },
		{ &PhysicsDirectBodyState3DExtension::_ovvirtual__get_space_state_get_method_info, 0x7B5771DE },
	};
	for (const auto &row : rows) {
		const MethodInfo info = row.info();
		EXPECT_EQ(info.get_compatibility_hash(), row.hash) << String(info.name).utf8().get_data();
	}
}

TEST(PhysicsExtension3DSignatures, TypesAreDescribedWithTheirNamesWidthsAndFlags) {
	const MethodInfo set_param = PhysicsServer3DExtension::_ovvirtual__space_set_param_get_method_info();
	EXPECT_EQ(set_param.flags, 136u);
	EXPECT_EQ(set_param.arguments[1].class_name, StringName("PhysicsServer3D.SpaceParameter"));
	EXPECT_EQ(set_param.arguments[1].usage, 65542u);
	EXPECT_EQ(set_param.arguments_metadata[2], 9);

	const MethodInfo g6dof = PhysicsServer3DExtension::_ovvirtual__generic_6dof_joint_set_param_get_method_info();
	EXPECT_EQ(g6dof.arguments[1].class_name, StringName("Vector3.Axis"));
	EXPECT_EQ(g6dof.arguments[2].class_name, StringName("PhysicsServer3D.G6DOFJointAxisParam"));

	const MethodInfo data = PhysicsServer3DExtension::_ovvirtual__shape_get_data_get_method_info();
	EXPECT_EQ(data.flags, 140u);
	EXPECT_EQ(data.return_val.type, Variant::NIL);
	EXPECT_EQ(data.return_val.usage, 131078u);

	const MethodInfo motion = PhysicsServer3DExtension::_ovvirtual__body_test_motion_get_method_info();
	EXPECT_EQ(motion.flags, 140u);
	ASSERT_EQ(motion.arguments.size(), 8);
	EXPECT_EQ(motion.arguments_metadata[4], 3);
	EXPECT_EQ(motion.arguments[7].hint, PROPERTY_HINT_INT_IS_POINTER);
	EXPECT_EQ(motion.arguments[7].hint_string, "PhysicsServer3DExtensionMotionResult");

	const MethodInfo collide = PhysicsDirectSpaceState3DExtension::_ovvirtual__collide_shape_get_method_info();
	EXPECT_EQ(collide.arguments[7].hint_string, "void");
	EXPECT_EQ(collide.arguments[9].hint_string, "int32_t");
	EXPECT_EQ(collide.arguments_metadata[4], 7);

	const MethodInfo exceptions = PhysicsServer3DExtension::_ovvirtual__body_get_collision_exceptions_get_method_info();
	EXPECT_EQ(exceptions.return_val.type, Variant::ARRAY);
	EXPECT_EQ(exceptions.return_val.hint_string, "RID");

	const MethodInfo id = PhysicsDirectBodyState3DExtension::_ovvirtual__get_contact_collider_id_get_method_info();
	EXPECT_EQ(id.return_val_metadata, 8);
	EXPECT_EQ(PhysicsServer3DExtension::_ovvirtual__body_get_direct_state_get_method_info().flags, 136u);
	EXPECT_EQ(PhysicsDirectBodyState3DExtension::_ovvirtual__get_space_state_get_method_info().return_val.class_name, StringName("PhysicsDirectSpaceState3D"));
}
