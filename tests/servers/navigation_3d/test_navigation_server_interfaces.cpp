// What the 2D and 3D navigation interfaces own themselves: the singleton and
// its refusal of a second server, the settings, the parser registry, the
// script bindings with their defaults, compatibility forms, signals and
// constants, and the do-nothing servers' neutral answers.

#include "support/navigation_twins.h"

#include "core/config/project_settings_fixture.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_families.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>

template <typename T>
class NavigationInterfaceTest : public SettingsTest {
protected:
	using Server = typename T::Server;

	static StringName cls() { return Server::get_class_static(); }

	// The names bound on the interface itself, in binding order.
	static std::vector<std::string> bound_names() {
		List<MethodInfo> methods;
		ClassDB::get_method_list(cls(), &methods, true);
		std::vector<std::string> names;
		for (const MethodInfo &info : methods) {
			names.push_back(to_std(info.name));
		}
		return names;
	}

	// The compatibility form of a method, found by the hash of its older signature.
	template <typename M>
	static MethodBind *compat_bind(const char *p_name, M p_method, const Vector<Variant> &p_defaults = Vector<Variant>()) {
		MethodBind *probe = create_method_bind(p_method);
		probe->set_default_arguments(p_defaults);
		const uint32_t hash = probe->get_hash();
		memdelete(probe);
		return ClassDB::get_method_with_compatibility(cls(), p_name, hash);
	}
};

using NavigationInterfaceTwins = ::testing::Types<NavigationTwin2D, NavigationTwin3D>;
TYPED_TEST_SUITE(NavigationInterfaceTest, NavigationInterfaceTwins);

// Gives the tests the interface's protected compatibility forms.
template <typename T>
struct NavigationCompatAccess : T::Recording {
	static auto map_get_path() { return &NavigationCompatAccess::_map_get_path_bind_compat; }
	static auto query_path() { return &NavigationCompatAccess::_query_path_bind_compat; }
};

TYPED_TEST(NavigationInterfaceTest, ASecondServerIsRefusedAndLeavesTheEnginesSingletonAndParsers) {
	using Server = typename TypeParam::Server;
	using Recording = typename TypeParam::Recording;
	ASSERT_EQ(Server::get_singleton(), nullptr);

	Recording *engine_server = memnew(Recording);
	EXPECT_EQ(Server::get_singleton(), engine_server);
	const RID parser = Recording::registry_create_parser();
	EXPECT_TRUE(Recording::registry_owns_parser(parser));

	this->errors->clear();
	typename TypeParam::Dummy *extra = memnew(typename TypeParam::Dummy);
	ASSERT_EQ(this->errors->errors.size(), 1u);
	EXPECT_EQ(this->errors->errors[0].error, "Condition \"singleton != nullptr\" is true.");
	EXPECT_EQ(this->errors->errors[0].function, to_std(Server::get_class_static()));
	EXPECT_EQ(this->errors->errors[0].file, TypeParam::server_file);
	EXPECT_EQ(Server::get_singleton(), engine_server);

	// Deleting the refused server touches neither the singleton nor the parsers.
	memdelete(extra);
	EXPECT_EQ(Server::get_singleton(), engine_server);
	EXPECT_TRUE(Recording::registry_owns_parser(parser));
	EXPECT_EQ(Recording::registry_parser_count(), 1u);

	// The engine's server frees every parser with itself.
	const RID second_parser = Recording::registry_create_parser();
	memdelete(engine_server);
	EXPECT_EQ(Server::get_singleton(), nullptr);
	EXPECT_FALSE(Recording::registry_owns_parser(parser));
	EXPECT_FALSE(Recording::registry_owns_parser(second_parser));
	EXPECT_EQ(Recording::registry_parser_count(), 0u);
}

TYPED_TEST(NavigationInterfaceTest, TheFirstServerDefinesTheMapDefaultsInOrder) {
	struct Setting {
		const char *name;
		Variant value;
		PropertyHint hint;
		const char *hint_string;
		bool basic;
	};
	std::vector<Setting> expected;
	if constexpr (std::is_same_v<TypeParam, NavigationTwin3D>) {
		expected = {
			{ "navigation/3d/default_cell_size", 0.25, PROPERTY_HINT_RANGE, "0.001,100,0.001,or_greater", true },
			{ "navigation/3d/default_cell_height", 0.25, PROPERTY_HINT_RANGE, "0.001,100,0.001,or_greater", true },
			{ "navigation/3d/default_up", Vector3(0, 1, 0), PROPERTY_HINT_NONE, "", false },
			{ "navigation/3d/merge_rasterizer_cell_scale", 1.0, PROPERTY_HINT_RANGE, "0.001,1,0.001,or_greater", false },
			{ "navigation/3d/use_edge_connections", true, PROPERTY_HINT_NONE, "", false },
			{ "navigation/3d/default_edge_connection_margin", 0.25, PROPERTY_HINT_RANGE, "0.01,10,0.001,or_greater", true },
			{ "navigation/3d/default_link_connection_radius", 1.0, PROPERTY_HINT_RANGE, "0.01,10,0.001,or_greater", true },
		};
	} else {
		expected = {
			{ "navigation/2d/default_cell_size", 1.0, PROPERTY_HINT_RANGE, "0.001,100,0.001,or_greater", true },
			{ "navigation/2d/use_edge_connections", true, PROPERTY_HINT_NONE, "", false },
			{ "navigation/2d/merge_rasterizer_cell_scale", 1.0, PROPERTY_HINT_RANGE, "0.001,1,0.001,or_greater", false },
			{ "navigation/2d/default_edge_connection_margin", 1.0, PROPERTY_HINT_RANGE, "0.01,10,0.001,or_greater", true },
			{ "navigation/2d/default_link_connection_radius", 4.0, PROPERTY_HINT_RANGE, "0.01,10,0.001,or_greater", true },
		};
	}
	// A value the project already holds is kept.
	this->ps->set_setting(expected[0].name, 3.5);

	typename TypeParam::Dummy *server = memnew(typename TypeParam::Dummy);
	List<PropertyInfo> properties;
	this->ps->get_property_list(&properties);
	int previous_order = -1;
	for (const Setting &setting : expected) {
		SCOPED_TRACE(setting.name);
		ASSERT_TRUE(this->ps->has_setting(setting.name));
		EXPECT_EQ(this->ps->property_get_revert(setting.name), setting.value);
		if (setting.name != expected[0].name) {
			EXPECT_EQ(this->ps->get_setting(setting.name), setting.value);
			EXPECT_GT(this->ps->get_order(setting.name), previous_order);
		}
		previous_order = this->ps->get_order(setting.name);
		bool listed = false;
		for (const PropertyInfo &info : properties) {
			if (info.name == setting.name) {
				listed = true;
				EXPECT_EQ(info.hint, setting.hint);
				EXPECT_EQ(to_std(info.hint_string), setting.hint_string);
				EXPECT_EQ((info.usage & PROPERTY_USAGE_EDITOR_BASIC_SETTING) != 0, setting.basic);
				EXPECT_EQ(info.usage & PROPERTY_USAGE_RESTART_IF_CHANGED, 0u);
			}
		}
		EXPECT_TRUE(listed);
	}
	EXPECT_EQ((double)this->ps->get_setting(expected[0].name), 3.5);
	memdelete(server);
}

TYPED_TEST(NavigationInterfaceTest, ScriptCallsGetTheBoundDefaultsAndARangeCheckedProcessInfo) {
	using Recording = typename TypeParam::Recording;
	Recording *server = memnew(Recording);
	const StringName cls = this->cls();
	const RID map = RID::from_uint64(77);
	const Variant from = TypeParam::vec(1, 2, 3);
	const Variant to = TypeParam::vec(4, 5, 6);

	call_bound(cls, server, "map_get_path", { map, from, to, true });
	ASSERT_EQ(server->calls_of("map_get_path").size(), 1u);
	EXPECT_EQ((int64_t)server->calls_of("map_get_path")[0].args[4], 1);

	Ref<typename TypeParam::Parameters> parameters;
	parameters.instantiate();
	Ref<typename TypeParam::Result> result;
	result.instantiate();
	call_bound(cls, server, "query_path", { Variant(parameters.ptr()), Variant(result.ptr()) });
	ASSERT_EQ(server->calls_of("query_path").size(), 1u);
	EXPECT_TRUE(((Callable)server->calls_of("query_path")[0].args[2]).is_null());

	// The debug flag cannot be switched on.
	call_bound(cls, server, "set_debug_enabled", { true });
	EXPECT_FALSE((bool)call_bound(cls, server, "get_debug_enabled"));

	// The ten counters reach the server unchanged; other values are refused
	// before they reach it.
	server->replies["get_process_info"] = 5;
	for (int info = 0; info < 10; info++) {
		EXPECT_EQ((int64_t)call_bound(cls, server, "get_process_info", { info }), 5);
		EXPECT_EQ((int64_t)server->calls.back().args[0], info);
	}
	this->errors->clear();
	const size_t calls_before = server->calls.size();
	for (int info : { -1, 10, 1000 }) {
		EXPECT_EQ((int64_t)call_bound(cls, server, "get_process_info", { info }), 0) << info;
	}
	EXPECT_EQ(server->calls.size(), calls_before);
	EXPECT_EQ(this->errors->errors.size(), 3u);
	memdelete(server);
}

TYPED_TEST(NavigationInterfaceTest, CompatibilityFormsForwardToTheCurrentOperations) {
	using Recording = typename TypeParam::Recording;
	Recording *server = memnew(Recording);
	typename TypeParam::PackedVec path;
	path.push_back(TypeParam::vec(9, 9, 9));
	server->replies["map_get_path"] = path;

	Vector<Variant> layers_default;
	layers_default.push_back(1);
	MethodBind *map_get_path = this->compat_bind("map_get_path", NavigationCompatAccess<TypeParam>::map_get_path(), layers_default);
	ASSERT_NE(map_get_path, nullptr);
	EXPECT_NE(map_get_path, ClassDB::get_method(this->cls(), "map_get_path"));
	const Variant map = RID::from_uint64(3);
	const Variant from = TypeParam::vec(1, 2, 3);
	const Variant to = TypeParam::vec(4, 5, 6);
	const Variant optimize = false;
	const Variant *args[] = { &map, &from, &to, &optimize };
	Callable::CallError ce;
	const Variant answer = map_get_path->call(server, args, 4, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(answer, Variant(path));
	const auto forwarded = server->calls_of("map_get_path");
	ASSERT_EQ(forwarded.size(), 1u);
	EXPECT_EQ((RID)forwarded[0].args[0], RID::from_uint64(3));
	EXPECT_FALSE((bool)forwarded[0].args[3]);
	EXPECT_EQ((int64_t)forwarded[0].args[4], 1);

	MethodBind *query_path = this->compat_bind("query_path", NavigationCompatAccess<TypeParam>::query_path());
	ASSERT_NE(query_path, nullptr);
	Ref<typename TypeParam::Parameters> parameters;
	parameters.instantiate();
	Ref<typename TypeParam::Result> result;
	result.instantiate();
	{
		const Variant p = parameters.ptr();
		const Variant r = result.ptr();
		const Variant *query_args[] = { &p, &r };
		query_path->call(server, query_args, 2, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	}
	{
		const auto queries = server->calls_of("query_path");
		ASSERT_EQ(queries.size(), 1u);
		EXPECT_EQ((Object *)queries[0].args[1], result.ptr());
		EXPECT_TRUE(((Callable)queries[0].args[2]).is_null());
	}
	server->calls.clear();
	// The caller's reference is the only one left.
	EXPECT_EQ(result->get_reference_count(), 1);
	memdelete(server);
}

TYPED_TEST(NavigationInterfaceTest, BindingsFollowTheDocumentedOrderAndLeaveTheLifecycleUnbound) {
	typename TypeParam::Dummy *server = memnew(typename TypeParam::Dummy);
	const std::vector<std::string> names = this->bound_names();
	const bool is_3d = std::is_same_v<TypeParam, NavigationTwin3D>;
	EXPECT_EQ(TypeParam::operation_count, is_3d ? 158 : 140);
	EXPECT_EQ(names.size(), is_3d ? 154u : 137u);
	ASSERT_FALSE(names.empty());
	EXPECT_EQ(names.front(), "get_maps");

	auto at = [&](const std::string &p_name) {
		return std::find(names.begin(), names.end(), p_name) - names.begin();
	};
	EXPECT_EQ(at("query_path"), at("map_get_random_point") + 1);
	EXPECT_EQ(at("region_create"), at("query_path") + 1);
	std::vector<std::string> agents = { "agent_create", "agent_set_avoidance_enabled", "agent_get_avoidance_enabled" };
	std::vector<std::string> obstacles = { "obstacle_create", "obstacle_set_avoidance_enabled", "obstacle_get_avoidance_enabled" };
	if (is_3d) {
		agents.insert(agents.end(), { "agent_set_use_3d_avoidance", "agent_get_use_3d_avoidance" });
		obstacles.insert(obstacles.end(), { "obstacle_set_use_3d_avoidance", "obstacle_get_use_3d_avoidance" });
	}
	agents.insert(agents.end(), { "agent_set_map", "agent_get_map", "agent_set_paused", "agent_get_paused", "agent_set_neighbor_distance" });
	obstacles.insert(obstacles.end(), { "obstacle_set_map", "obstacle_get_map", "obstacle_set_paused", "obstacle_get_paused", "obstacle_set_radius" });
	for (const std::vector<std::string> *family : { &agents, &obstacles }) {
		const auto start = at(family->front());
		ASSERT_LT(start + (long)family->size(), (long)names.size());
		EXPECT_EQ(std::vector<std::string>(names.begin() + start, names.begin() + start + family->size()), *family);
	}
	const std::vector<std::string> tail = { "simplify_path", "free_rid", "set_active", "set_debug_enabled", "get_debug_enabled", "get_process_info" };
	EXPECT_EQ(std::vector<std::string>(names.end() - tail.size(), names.end()), tail);
	for (const char *unbound : { "process", "physics_process", "init", "sync", "finish", "get_navigation_mesh_baking_state_text" }) {
		EXPECT_EQ(at(unbound), (long)names.size()) << unbound;
	}

	List<MethodInfo> signals;
	ClassDB::get_signal_list(this->cls(), &signals, true);
	ASSERT_EQ(signals.size(), 3);
	EXPECT_EQ(signals.front()->get().name, "map_changed");
	ASSERT_EQ(signals.front()->get().arguments.size(), 1);
	EXPECT_EQ(signals.front()->get().arguments[0].name, "map");
	EXPECT_EQ(signals.front()->get().arguments[0].type, Variant::RID);
	EXPECT_EQ(signals.back()->get().name, "avoidance_debug_changed");
	EXPECT_TRUE(signals.back()->get().arguments.is_empty());

	List<StringName> constants;
	ClassDB::get_enum_constants(this->cls(), "ProcessInfo", &constants, true);
	EXPECT_EQ(constants.size(), 10);
	EXPECT_EQ(ClassDB::get_integer_constant(this->cls(), "INFO_OBSTACLE_COUNT"), 9);
	EXPECT_FALSE(ClassDB::is_enum_bitfield(this->cls(), "ProcessInfo", true));

	// The dummy is registered under its interface, not creatable by scripts.
	EXPECT_EQ(ClassDB::get_parent_class(TypeParam::Dummy::get_class_static()), this->cls());
	EXPECT_FALSE(ClassDB::can_instantiate(TypeParam::Dummy::get_class_static()));
	EXPECT_FALSE(ClassDB::can_instantiate(this->cls()));
	if (is_3d) {
		EXPECT_EQ(ClassDB::resolve_class_alias("NavigationServer"), this->cls());
	}
	memdelete(server);
}

// Part of the interface is written once for both twins; every binding, the
// compatibility forms included, still names the twin's own class.
TYPED_TEST(NavigationInterfaceTest, EveryBindingBelongsToTheInterfaceItself) {
	typename TypeParam::Recording *server = memnew(typename TypeParam::Recording);
	EXPECT_EQ(ClassDB::get_parent_class(this->cls()), StringName("Object"));
	const std::vector<std::string> names = this->bound_names();
	ASSERT_FALSE(names.empty());
	for (const std::string &name : names) {
		const MethodBind *bind = ClassDB::get_method(this->cls(), StringName(name.c_str()));
		ASSERT_NE(bind, nullptr) << name;
		EXPECT_EQ(to_std(String(bind->get_instance_class())), to_std(String(this->cls()))) << name;
	}
	const Vector<Variant> layers_default = { 1 };
	const MethodBind *map_get_path = this->compat_bind("map_get_path", NavigationCompatAccess<TypeParam>::map_get_path(), layers_default);
	const MethodBind *query_path = this->compat_bind("query_path", NavigationCompatAccess<TypeParam>::query_path());
	ASSERT_NE(map_get_path, nullptr);
	ASSERT_NE(query_path, nullptr);
	EXPECT_EQ(to_std(String(map_get_path->get_instance_class())), to_std(String(this->cls())));
	EXPECT_EQ(to_std(String(query_path->get_instance_class())), to_std(String(this->cls())));
	memdelete(server);
}

TYPED_TEST(NavigationInterfaceTest, TheDummyAcceptsEverythingAndAnswersNeutralValues) {
	typename TypeParam::Dummy *server = memnew(typename TypeParam::Dummy);
	const StringName cls = this->cls();
	this->errors->clear();

	const RID map = call_bound(cls, server, "map_create");
	EXPECT_EQ(map, RID());
	call_bound(cls, server, "map_set_active", { map, true });
	EXPECT_FALSE((bool)call_bound(cls, server, "map_is_active", { map }));
	EXPECT_EQ((double)call_bound(cls, server, "map_get_merge_rasterizer_cell_scale", { map }), 1.0);
	EXPECT_EQ((double)call_bound(cls, server, "map_get_cell_size", { map }), 0.0);
	EXPECT_EQ(call_bound(cls, server, "region_get_transform", { RID() }), Variant(typename TypeParam::Transform()));
	EXPECT_EQ(call_bound(cls, server, "agent_get_position", { RID() }), Variant(typename TypeParam::Vec()));
	EXPECT_EQ((int64_t)call_bound(cls, server, "link_get_owner_id", { RID() }), 0);
	EXPECT_EQ((int64_t)call_bound(cls, server, "region_get_navigation_layers", { RID() }), 0);

	const Array maps = call_bound(cls, server, "get_maps");
	EXPECT_EQ(maps.size(), 0);
	EXPECT_EQ(maps.get_typed_builtin(), (uint32_t)Variant::RID);

	const Variant from = TypeParam::vec(0, 0, 0);
	const Variant to = TypeParam::vec(10, 0, 10);
	const Variant empty_path = call_bound(cls, server, "map_get_path", { map, from, to, true });
	EXPECT_EQ(empty_path.get_type(), TypeParam::packed_vec_type);
	EXPECT_EQ(((typename TypeParam::PackedVec)empty_path).size(), 0);
	typename TypeParam::PackedVec path;
	path.push_back(TypeParam::vec(1, 1, 1));
	path.push_back(TypeParam::vec(2, 2, 2));
	EXPECT_EQ(((typename TypeParam::PackedVec)call_bound(cls, server, "simplify_path", { path, 0.5 })).size(), 0);
	for (int info = 0; info < 10; info++) {
		EXPECT_EQ((int64_t)call_bound(cls, server, "get_process_info", { info }), 0);
	}

	// query_path leaves the result as it was and never calls back.
	Ref<typename TypeParam::Parameters> parameters;
	parameters.instantiate();
	Ref<typename TypeParam::Result> result;
	result.instantiate();
	result->set_path(path);
	call_bound(cls, server, "query_path", { Variant(parameters.ptr()), Variant(result.ptr()), Callable(result.ptr(), "reset") });
	EXPECT_EQ(result->get_path().size(), 2);

	server->init();
	server->process(0.016);
	server->physics_process(0.016);
	server->sync();
	server->finish();
	EXPECT_TRUE(this->errors->errors.empty());
	memdelete(server);
}

// Every bound operation of the do-nothing server, called with empty values of
// its argument types, answers the empty value of its result type; the only
// exception is the merge scale, 1.0.
TYPED_TEST(NavigationInterfaceTest, EveryBoundDummyOperationAnswersItsNeutralValue) {
	typename TypeParam::Dummy *server = memnew(typename TypeParam::Dummy);
	this->errors->clear();
	List<MethodInfo> methods;
	ClassDB::get_method_list(this->cls(), &methods, true);
	int called = 0;
	for (const MethodInfo &info : methods) {
		SCOPED_TRACE(to_std(info.name));
		std::vector<Variant> values(info.arguments.size());
		std::vector<const Variant *> args;
		for (size_t i = 0; i < values.size(); i++) {
			Callable::CallError ce;
			Variant::construct(info.arguments[i].type, values[i], nullptr, 0, ce);
			args.push_back(&values[i]);
		}
		MethodBind *bind = ClassDB::get_method(this->cls(), info.name);
		ASSERT_NE(bind, nullptr);
		Callable::CallError ce;
		const Variant answer = bind->call(server, args.data(), (int)args.size(), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		called++;

		Variant neutral;
		Callable::CallError construct_error;
		Variant::construct(info.return_val.type, neutral, nullptr, 0, construct_error);
		if (info.name == "map_get_merge_rasterizer_cell_scale") {
			neutral = 1.0;
		}
		EXPECT_EQ(answer.get_type(), info.return_val.type);
		EXPECT_EQ(answer, neutral);
		if (answer.get_type() == Variant::ARRAY) {
			EXPECT_EQ(((Array)answer).get_typed_builtin(), (uint32_t)Variant::RID);
		}
	}
	EXPECT_EQ(called, (std::is_same_v<TypeParam, NavigationTwin3D> ? 154 : 137));
	EXPECT_TRUE(this->errors->errors.empty());
	if constexpr (std::is_same_v<TypeParam, NavigationTwin3D>) {
		EXPECT_EQ(server->get_navigation_mesh_baking_state_text(Ref<NavigationMesh>()), String());
		EXPECT_EQ(server->map_get_up(RID()), Vector3());
	}
	memdelete(server);
}
