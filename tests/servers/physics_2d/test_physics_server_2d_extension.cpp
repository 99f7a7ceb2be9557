#include "physics_extension_2d_fixture.h"

#include "core/object/callable_method_pointer.h"
#include "servers/physics_2d/physics_server_2d_manager.h"

#include <cmath>
#include <thread>

namespace physics_server_ext2d_tests {

// Native implementations, in the extension's calling form.
int step_calls = 0;
double step_seen = 0.0;
void native_step(void *, const void **p_args, void *) {
	step_calls++;
	step_seen = native_arg<double>(p_args, 0);
}
void native_true(void *, const void **, void *r_ret) {
	*static_cast<uint8_t *>(r_ret) = 1;
}
// _get_process_info: the argument plus 100, with garbage in the upper half.
void native_process_info(void *, const void **p_args, void *r_ret) {
	*static_cast<int64_t *>(r_ret) = (int64_t(0x7fff) << 32) | (native_arg<int64_t>(p_args, 0) + 100);
}
uint64_t mask_seen = 0;
void native_set_mask(void *, const void **p_args, void *) {
	mask_seen = native_arg<uint64_t>(p_args, 1);
}
// _body_test_motion: writes the result record through the pointer.
void native_test_motion(void *p_instance, const void **p_args, void *r_ret) {
	PhysicsServer2D::MotionResult *result = native_arg<PhysicsServer2D::MotionResult *>(p_args, 6);
	if (result != nullptr) {
		result->travel = Vector2(1, 2);
		result->collider_shape = 7;
	}
	*static_cast<uint8_t *>(r_ret) = 1;
}

// A creation callback of an engine written as a script: an extension server
// whose script makes spaces.
int scripted_spaces = 0;
Object *make_scripted_server() {
	PhysicsServer2DExtension *server = memnew(PhysicsServer2DExtension);
	MethodTableScriptInstance::attach(server)->add("_space_create", 0, [](const Variant **) {
		return Variant(RID::from_uint64(uint64_t(++scripted_spaces)));
	});
	return server;
}
// And one written as a native extension class.
Object *make_native_server() {
	return ClassDB::instantiate("Ext2DRegistered");
}
void native_space_create(void *, const void **, void *r_ret) {
	*static_cast<RID *>(r_ret) = RID::from_uint64(500);
}

} // namespace physics_server_ext2d_tests

using namespace physics_server_ext2d_tests;

/*************************************************************************/
/*  Nobody answers                                                       */
/*************************************************************************/

TEST_F(PhysicsExtension2DTest, AMissingVirtualIsReportedOnceForEveryObjectAndClass) {
	FakeNativeClass native("Ext2DNothing", "PhysicsServer2DExtension");
	PhysicsServer2DExtension *plain = make<PhysicsServer2DExtension>();
	PhysicsServer2DExtension *derived = make<PhysicsServer2DExtension>(native);

	ErrorCapture capture;
	EXPECT_EQ(plain->space_create(), RID());
	EXPECT_EQ(count_text(capture, "Required virtual method PhysicsServer2DExtension::_space_create must be overridden before calling."), 1);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "_ovvirtual__space_create_call");
	EXPECT_EQ(plain->space_create(), RID());
	EXPECT_EQ(derived->space_create(), RID());
	EXPECT_EQ(capture.errors.size(), 1u);

	// The report names the class of the object whose call came first.
	capture.clear();
	EXPECT_EQ(derived->area_create(), RID());
	EXPECT_EQ(plain->area_create(), RID());
	EXPECT_EQ(count_text(capture, "Required virtual method Ext2DNothing::_area_create must be overridden before calling."), 1);
	EXPECT_EQ(capture.errors.size(), 1u);
	// The extension was asked once for each, and then no more.
	EXPECT_EQ(native.hashed_lookups.size(), 2u);
	EXPECT_EQ(derived->_ovvirtual__area_create, OVVIRTUAL_NOT_FOUND);
	EXPECT_EQ(plain->_ovvirtual__area_create, nullptr);
}

TEST_F(PhysicsExtension2DTest, WithoutOverridesEveryResultIsTheNeutralValue) {
	PhysicsServer2DExtension *server = make<PhysicsServer2DExtension>();
	ErrorCapture capture;
	const RID rid = RID::from_uint64(5);
	EXPECT_FALSE(server->is_flushing_queries());
	EXPECT_EQ(server->get_process_info(PhysicsServer2D::INFO_ISLAND_COUNT), 0);
	EXPECT_EQ(server->shape_get_type(rid), PhysicsServer2D::ShapeType(0));
	EXPECT_EQ(server->shape_get_data(rid), Variant());
	EXPECT_EQ(server->space_get_param(rid, PhysicsServer2D::SPACE_PARAM_SOLVER_ITERATIONS), 0.0f);
	EXPECT_EQ(server->area_get_transform(rid), Transform2D());
	EXPECT_EQ(server->body_get_object_instance_id(rid), ObjectID());
	EXPECT_EQ(server->body_get_mode(rid), PhysicsServer2D::BodyMode(0));
	EXPECT_EQ(server->space_get_direct_state(rid), nullptr);
	EXPECT_EQ(server->body_get_direct_state(rid), nullptr);
	EXPECT_TRUE(server->space_get_contacts(rid).is_empty());
	server->step(0.5f);
	List<RID> exceptions;
	server->body_get_collision_exceptions(rid, &exceptions);
	EXPECT_TRUE(exceptions.is_empty());
	Vector2 points[2];
	int count = 9;
	EXPECT_FALSE(server->shape_collide(rid, Transform2D(), Vector2(), rid, Transform2D(), Vector2(), points, 1, count));
	EXPECT_EQ(count, 9);
	EXPECT_EQ(capture.errors.size(), 14u);
}

/*************************************************************************/
/*  The script road                                                      */
/*************************************************************************/

TEST_F(PhysicsExtension2DTest, AScriptOverrideReceivesVariantsAndItsResultIsConverted) {
	PhysicsServer2DExtension *server = make<PhysicsServer2DExtension>();
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(server);
	Variant info_seen;
	script->add("_get_process_info", 1, [&](const Variant **p_args) {
		info_seen = *p_args[0];
		return Variant(3.9);
	});
	Variant flushing;
	script->add("_is_flushing_queries", 0, [&](const Variant **) { return flushing; });
	Variant mask_arg;
	script->add("_area_set_collision_mask", 2, [&](const Variant **p_args) {
		mask_arg = *p_args[1];
		return Variant();
	});
	script->add("_shape_get_data", 1, [](const Variant **p_args) { return Variant("data"); });

	ErrorCapture capture;
	EXPECT_EQ(server->get_process_info(PhysicsServer2D::INFO_COLLISION_PAIRS), 3);
	EXPECT_EQ(info_seen.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(info_seen), 1);

	const struct {
		Variant returned;
		bool expected;
	} truth[] = { { Variant(2), true }, { Variant(), false }, { Variant(true), true }, { Variant(0.0), false } };
	for (const auto &row : truth) {
		flushing = row.returned;
		EXPECT_EQ(server->is_flushing_queries(), row.expected);
	}

	// Bit 31 of a mask reaches the script as a positive integer.
	server->area_set_collision_mask(RID(), 2147483648u);
	EXPECT_EQ(int64_t(mask_arg), 2147483648);
	EXPECT_EQ(server->shape_get_data(RID()), Variant("data"));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(PhysicsExtension2DTest, AScriptCallThatFailsFallsThroughToTheNativeClassAndTheReport) {
	FakeNativeClass native("Ext2DFallThrough", "PhysicsServer2DExtension");
	native.functions["_get_process_info"] = &native_process_info;
	PhysicsServer2DExtension *server = make<PhysicsServer2DExtension>(native);
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(server);
	// Takes no parameter: the call fails and counts as no override.
	script->add("_get_process_info", 0, [](const Variant **) { return Variant(1); });
	script->add("_end_sync", 1, [](const Variant **) { return Variant(); });

	ErrorCapture capture;
	// The native result is cut to its low 32 bits.
	EXPECT_EQ(server->get_process_info(PhysicsServer2D::INFO_ISLAND_COUNT), 102);
	EXPECT_TRUE(script->calls.empty());
	server->end_sync();
	EXPECT_EQ(count_text(capture, "Required virtual method Ext2DFallThrough::_end_sync must be overridden before calling."), 1);
}

TEST_F(PhysicsExtension2DTest, TheScriptIsAskedBeforeTheNativeClass) {
	FakeNativeClass native("Ext2DBoth", "PhysicsServer2DExtension");
	native.functions["_step"] = &native_step;
	PhysicsServer2DExtension *server = make<PhysicsServer2DExtension>(native);
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(server);
	script->add("_step", 1, [](const Variant **) { return Variant(); });

	step_calls = 0;
	server->step(0.25f);
	EXPECT_EQ(step_calls, 0);
	EXPECT_EQ(script->calls, std::vector<std::string>{ "_step" });
	// Answered by the script: the native class was never asked.
	EXPECT_EQ(server->_ovvirtual__step, nullptr);
	EXPECT_TRUE(native.hashed_lookups.empty());
}

/*************************************************************************/
/*  The native road                                                      */
/*************************************************************************/

TEST_F(PhysicsExtension2DTest, ANativeOverrideIsResolvedOncePerObjectThroughEachLookup) {
	const FakeNativeClass::Lookup lookups[] = { FakeNativeClass::BY_HASH, FakeNativeClass::BY_HASH_WITH_DATA, FakeNativeClass::BY_NAME };
	for (FakeNativeClass::Lookup lookup : lookups) {
		SCOPED_TRACE(int(lookup));
		FakeNativeClass native("Ext2DNative", "PhysicsServer2DExtension");
		native.use(lookup);
		native.functions["_step"] = &native_step;
		native.functions["_area_set_collision_mask"] = &native_set_mask;
		PhysicsServer2DExtension *server = make<PhysicsServer2DExtension>(native);

		step_calls = 0;
		server->step(0.1f);
		server->step(0.1f);
		EXPECT_EQ(step_calls, 2);
		// The 32-bit float travels widened to 64 bits.
		EXPECT_EQ(step_seen, double(0.1f));
		EXPECT_EQ(server->_ovvirtual__step, (void *)&native_step);
		// A mask travels zero-extended.
		server->area_set_collision_mask(RID(), 0x80000001u);
		EXPECT_EQ(mask_seen, 0x80000001ull);

		const size_t asked = native.hashed_lookups.size() + native.named_lookups.size();
		EXPECT_EQ(asked, 2u);
		EXPECT_EQ(native.calls_with_data, lookup == FakeNativeClass::BY_HASH_WITH_DATA ? 3 : 0);
		if (lookup != FakeNativeClass::BY_NAME) {
			EXPECT_EQ(native.hashed_lookups[0].first, "_step");
			EXPECT_EQ(native.hashed_lookups[0].second, PhysicsServer2DExtension::_ovvirtual__step_get_method_info().get_compatibility_hash());
		}
	}
}

TEST_F(PhysicsExtension2DTest, AConstVirtualIsFoundOnlyByTheHashWithConst) {
	FakeNativeClass native("Ext2DConst", "PhysicsServer2DExtension");
	native.functions["_is_flushing_queries"] = &native_true;
	MethodInfo info = PhysicsServer2DExtension::_ovvirtual__is_flushing_queries_get_method_info();
	EXPECT_EQ(info.flags, 140u);
	native.required_hashes["_is_flushing_queries"] = info.get_compatibility_hash();
	PhysicsServer2DExtension *server = make<PhysicsServer2DExtension>(native);
	EXPECT_TRUE(server->is_flushing_queries());

	// A library keyed on the signature without const does not recognise it.
	info.flags &= ~METHOD_FLAG_CONST;
	native.required_hashes["_is_flushing_queries"] = info.get_compatibility_hash();
	PhysicsServer2DExtension *other = make<PhysicsServer2DExtension>(native);
	ErrorCapture capture;
	EXPECT_FALSE(other->is_flushing_queries());
	EXPECT_EQ(other->_ovvirtual__is_flushing_queries, OVVIRTUAL_NOT_FOUND);
}

/*************************************************************************/
/*  The motion test and its exclusion sets                               */
/*************************************************************************/

TEST_F(PhysicsExtension2DTest, TheMotionTestPublishesItsExclusionSetsWhileTheOverrideRuns) {
	PhysicsServer2DExtension *server = make<PhysicsServer2DExtension>();
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(server);
	const RID a = RID::from_uint64(11);
	const RID b = RID::from_uint64(12);
	PhysicsServer2D::MotionParameters parameters;
	parameters.from = Transform2D(0.0f, Vector2(3, 4));
	parameters.motion = Vector2(0, 10);
	parameters.margin = 0.5f;
	parameters.exclude_bodies.insert(a);
	parameters.exclude_objects.insert(ObjectID(uint64_t(42)));

	std::vector<bool> seen;
	Array args_seen;
	script->add("_body_test_motion", 7, [&](const Variant **p_args) {
		for (int i = 0; i < 7; i++) {
			args_seen.push_back(*p_args[i]);
		}
		// The first answer comes through the script binding.
		seen = { bool(server->call("body_test_motion_is_excluding_body", a)), server->body_test_motion_is_excluding_body(b),
			server->body_test_motion_is_excluding_object(ObjectID(uint64_t(42))), server->body_test_motion_is_excluding_object(ObjectID(uint64_t(43))) };
		bool other_thread = true;
		std::thread([&] { other_thread = server->body_test_motion_is_excluding_body(a); }).join();
		seen.push_back(other_thread);
		return Variant(true);
	});

	EXPECT_FALSE(server->body_test_motion_is_excluding_body(a));
	PhysicsServer2D::MotionResult result;
	EXPECT_TRUE(server->body_test_motion(b, parameters, &result));
	EXPECT_EQ(seen, (std::vector<bool>{ true, false, true, false, false }));
	ASSERT_EQ(args_seen.size(), 7);
	EXPECT_EQ(RID(args_seen[0]), b);
	EXPECT_EQ(Transform2D(args_seen[1]), parameters.from);
	EXPECT_EQ(Vector2(args_seen[2]), Vector2(0, 10));
	EXPECT_EQ(double(args_seen[3]), 0.5);
	EXPECT_EQ(args_seen[6].get_type(), Variant::INT);
	EXPECT_EQ(uint64_t(args_seen[6]), uint64_t(uintptr_t(&result)));
	EXPECT_FALSE(server->body_test_motion_is_excluding_body(a));
	EXPECT_FALSE(server->body_test_motion_is_excluding_object(ObjectID(uint64_t(42))));
}

TEST_F(PhysicsExtension2DTest, TheExclusionSetsAreClearedOnEveryPath) {
	const RID a = RID::from_uint64(21);
	PhysicsServer2D::MotionParameters parameters;
	parameters.exclude_bodies.insert(a);
	parameters.exclude_objects.insert(ObjectID(uint64_t(7)));

	// Nobody answers: false, the report, and nothing left published.
	PhysicsServer2DExtension *plain = make<PhysicsServer2DExtension>();
	ErrorCapture capture;
	EXPECT_FALSE(plain->body_test_motion(a, parameters, nullptr));
	EXPECT_EQ(count_text(capture, "Required virtual method PhysicsServer2DExtension::_body_test_motion must be overridden before calling."), 1);
	EXPECT_FALSE(plain->body_test_motion_is_excluding_body(a));
	EXPECT_FALSE(plain->body_test_motion_is_excluding_object(ObjectID(uint64_t(7))));

	// A native override, with and without a result record.
	FakeNativeClass native("Ext2DMotion", "PhysicsServer2DExtension");
	native.functions["_body_test_motion"] = &native_test_motion;
	PhysicsServer2DExtension *server = make<PhysicsServer2DExtension>(native);
	PhysicsServer2D::MotionResult result;
	EXPECT_TRUE(server->body_test_motion(a, parameters, &result));
	EXPECT_EQ(result.travel, Vector2(1, 2));
	EXPECT_EQ(result.collider_shape, 7);
	EXPECT_TRUE(server->body_test_motion(a, parameters, nullptr));
	EXPECT_FALSE(server->body_test_motion_is_excluding_body(a));
	EXPECT_FALSE(server->body_test_motion_is_excluding_object(ObjectID(uint64_t(7))));
}

TEST_F(PhysicsExtension2DTest, ANestedMotionTestGivesTheOuterOneItsSetsBack) {
	// The sets are restored, not cleared, when an inner test ends, so the
	// outer override keeps excluding its own bodies.
	PhysicsServer2DExtension *server = make<PhysicsServer2DExtension>();
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(server);
	const RID outer_body = RID::from_uint64(31);
	const RID inner_body = RID::from_uint64(32);
	PhysicsServer2D::MotionParameters outer;
	outer.exclude_bodies.insert(outer_body);
	PhysicsServer2D::MotionParameters inner;
	inner.exclude_bodies.insert(inner_body);

	int depth = 0;
	std::vector<bool> seen;
	script->add("_body_test_motion", 7, [&](const Variant **) {
		depth++;
		if (depth == 1) {
			server->body_test_motion(inner_body, inner, nullptr);
			seen = { server->body_test_motion_is_excluding_body(outer_body), server->body_test_motion_is_excluding_body(inner_body) };
		}
		return Variant(false);
	});
	server->body_test_motion(outer_body, outer, nullptr);
	EXPECT_EQ(seen, (std::vector<bool>{ true, false }));
	EXPECT_FALSE(server->body_test_motion_is_excluding_body(outer_body));
}

/*************************************************************************/
/*  Rows forwarded by hand                                               */
/*************************************************************************/

TEST_F(PhysicsExtension2DTest, ExceptionsArriveAsAnArrayAndBuffersAsAddresses) {
	PhysicsServer2DExtension *server = make<PhysicsServer2DExtension>();
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(server);
	script->add("_body_get_collision_exceptions", 1, [](const Variant **) {
		Array list;
		list.push_back(RID::from_uint64(1));
		list.push_back(RID::from_uint64(2));
		return Variant(list);
	});
	Array addresses;
	script->add("_shape_collide", 9, [&](const Variant **p_args) {
		addresses.push_back(*p_args[6]);
		addresses.push_back(*p_args[7]);
		addresses.push_back(*p_args[8]);
		return Variant(true);
	});

	List<RID> exceptions;
	exceptions.push_back(RID::from_uint64(9));
	server->body_get_collision_exceptions(RID(), &exceptions);
	ASSERT_EQ(exceptions.size(), 3);
	EXPECT_EQ(exceptions.back()->get(), RID::from_uint64(2));

	Vector2 points[4];
	int count = 0;
	EXPECT_TRUE(server->shape_collide(RID(), Transform2D(), Vector2(), RID(), Transform2D(), Vector2(), points, 2, count));
	EXPECT_EQ(uint64_t(addresses[0]), uint64_t(uintptr_t(points)));
	EXPECT_EQ(int64_t(addresses[1]), 2);
	EXPECT_EQ(uint64_t(addresses[2]), uint64_t(uintptr_t(&count)));
}

/*************************************************************************/
/*  Offered through the registry                                         */
/*************************************************************************/

TEST_F(PhysicsExtension2DTest, AnEngineWrittenAsAScriptOrANativeClassIsCreatedThroughTheRegistry) {
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "physics/2d/physics_engine", PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
	PhysicsServer2DManager *manager = memnew(PhysicsServer2DManager);
	FakeNativeClass native("Ext2DRegistered", "PhysicsServer2DExtension");
	native.functions["_space_create"] = &native_space_create;
	manager->register_server("ScriptedPhysics2D", callable_mp_static(&make_scripted_server));
	manager->register_server("NativePhysics2D", callable_mp_static(&make_native_server));

	PhysicsServer2D *scripted = manager->new_server("ScriptedPhysics2D");
	ASSERT_NE(scripted, nullptr);
	owned.push_back(scripted);
	scripted_spaces = 0;
	EXPECT_EQ(scripted->space_create(), RID::from_uint64(1));
	EXPECT_EQ(scripted->space_create(), RID::from_uint64(2));

	PhysicsServer2D *other = manager->new_server("NativePhysics2D");
	ASSERT_NE(other, nullptr);
	owned.push_back(other);
	EXPECT_EQ(other->get_class_name(), StringName("Ext2DRegistered"));
	EXPECT_EQ(other->space_create(), RID::from_uint64(500));
	memdelete(manager);
}
