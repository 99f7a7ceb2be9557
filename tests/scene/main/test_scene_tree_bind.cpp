// The scene tree's script interface: methods in registration order with their
// argument counts, defaults and const flags, the properties, signals and
// GroupCallFlags, and the argument rules of the two group calls.

#include "node_services_test.h"
#include "scene/animation/tween.h"
#include "support/bind_table.h"

#include <string>
#include <vector>

namespace {

struct SceneTreeBoundRow {
	const char *name;
	int args;
	std::vector<Variant> defaults;
	bool is_const;
	bool vararg = false;
};

// Transcribed from the registration table of the scene tree's script interface.
const std::vector<SceneTreeBoundRow> &scene_tree_bound_rows() {
	static const std::vector<SceneTreeBoundRow> rows = {
		{ "get_root", 0, {}, true },
		{ "has_group", 1, {}, true },
		{ "is_accessibility_enabled", 0, {}, true },
		{ "is_accessibility_supported", 0, {}, true },
		{ "is_auto_accept_quit", 0, {}, true },
		{ "set_auto_accept_quit", 1, {}, false },
		{ "is_quit_on_go_back", 0, {}, true },
		{ "set_quit_on_go_back", 1, {}, false },
		{ "set_debug_collisions_hint", 1, {}, false },
		{ "is_debugging_collisions_hint", 0, {}, true },
		{ "set_debug_paths_hint", 1, {}, false },
		{ "is_debugging_paths_hint", 0, {}, true },
		{ "set_debug_navigation_hint", 1, {}, false },
		{ "is_debugging_navigation_hint", 0, {}, true },
		{ "set_edited_scene_root", 1, {}, false },
		{ "get_edited_scene_root", 0, {}, true },
		{ "set_pause", 1, {}, false },
		{ "is_paused", 0, {}, true },
		{ "create_timer", 4, { true, false, false }, false },
		{ "create_tween", 0, {}, false },
		{ "get_processed_tweens", 0, {}, false },
		{ "get_node_count", 0, {}, true },
		{ "get_frame", 0, {}, true },
		{ "quit", 1, { 0 }, false },
		{ "set_physics_interpolation_enabled", 1, {}, false },
		{ "is_physics_interpolation_enabled", 0, {}, true },
		{ "queue_delete", 1, {}, false },
		{ "call_group_flags", 3, {}, false, true },
		{ "notify_group_flags", 3, {}, false },
		{ "set_group_flags", 4, {}, false },
		{ "call_group", 2, {}, false, true },
		{ "notify_group", 2, {}, false },
		{ "set_group", 3, {}, false },
		{ "get_nodes_in_group", 1, {}, false },
		{ "get_first_node_in_group", 1, {}, false },
		{ "get_node_count_in_group", 1, {}, true },
		{ "set_current_scene", 1, {}, false },
		{ "get_current_scene", 0, {}, true },
		{ "change_scene_to_file", 1, {}, false },
		{ "change_scene_to_packed", 1, {}, false },
		{ "change_scene_to_node", 1, {}, false },
		{ "reload_current_scene", 0, {}, false },
		{ "unload_current_scene", 0, {}, false },
		{ "set_multiplayer", 2, { NodePath() }, false },
		{ "get_multiplayer", 1, { NodePath() }, true },
		{ "set_multiplayer_poll_enabled", 1, {}, false },
		{ "is_multiplayer_poll_enabled", 0, {}, true },
	};
	return rows;
}

// Records the argument a group call delivers.
class GroupCallTarget : public Node {
	OVCLASS(GroupCallTarget, Node);

public:
	static inline std::vector<int64_t> received;
	void take(int64_t p_value) { received.push_back(p_value); }

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("take", "value"), &GroupCallTarget::take); }
};

class SceneTreeBindTest : public NodeServicesTest {
protected:
	MessageQueue *owned_queue = nullptr;

	void SetUp() override {
		if (MessageQueue::get_main_singleton() == nullptr) {
			owned_queue = memnew(MessageQueue);
		}
		NodeServicesTest::SetUp();
		if (!ClassDB::class_exists("GroupCallTarget")) {
			ClassDB::register_class<GroupCallTarget>();
		}
		GroupCallTarget::received.clear();
	}
	void TearDown() override {
		NodeServicesTest::TearDown();
		if (owned_queue) {
			memdelete(owned_queue);
		}
	}
	Variant call(const char *p_method, std::initializer_list<Variant> p_args = {}) {
		return call_bound("SceneTree", tree, p_method, p_args);
	}
};

} // namespace

TEST_F(SceneTreeBindTest, MethodsInRegistrationOrderWithTheirShapes) {
	const std::vector<SceneTreeBoundRow> &rows = scene_tree_bound_rows();
	std::vector<std::string> expected;
	for (const SceneTreeBoundRow &row : rows) {
		expected.push_back(row.name);
	}
	EXPECT_EQ(bind_table::own_method_names("SceneTree"), expected);

	for (const SceneTreeBoundRow &row : rows) {
		SCOPED_TRACE(row.name);
		MethodBind *bind = ClassDB::get_method("SceneTree", row.name);
		ASSERT_NE(bind, nullptr);
		EXPECT_EQ(bind->is_vararg(), row.vararg);
		EXPECT_EQ(bind->is_const(), row.is_const);
		if (row.vararg) {
			MethodInfo info;
			ASSERT_TRUE(ClassDB::get_method_info("SceneTree", row.name, &info, true));
			EXPECT_EQ((int)info.arguments.size(), row.args);
			EXPECT_EQ(bind->get_default_argument_count(), 0);
			continue;
		}
		EXPECT_EQ(bind->get_argument_count(), row.args);
		const Vector<Variant> &defaults = bind->get_default_arguments();
		ASSERT_EQ(defaults.size(), (int64_t)row.defaults.size());
		for (int64_t i = 0; i < defaults.size(); i++) {
			EXPECT_EQ(defaults[i].get_type(), row.defaults[i].get_type()) << "default " << i;
			EXPECT_EQ(defaults[i], row.defaults[i]) << "default " << i;
		}
	}
}

TEST_F(SceneTreeBindTest, PropertiesSignalsAndConstants) {
	List<PropertyInfo> props;
	ClassDB::get_property_list("SceneTree", &props, true);
	std::vector<std::string> prop_names;
	for (const PropertyInfo &p : props) {
		prop_names.push_back(to_std(p.name));
		const bool object = p.name == "edited_scene_root" || p.name == "current_scene" || p.name == "root";
		EXPECT_EQ(p.type, object ? Variant::OBJECT : Variant::BOOL) << to_std(p.name);
		EXPECT_EQ(p.usage, object ? uint32_t(PROPERTY_USAGE_NONE) : uint32_t(PROPERTY_USAGE_DEFAULT)) << to_std(p.name);
	}
	EXPECT_EQ(prop_names, (std::vector<std::string>{ "auto_accept_quit", "quit_on_go_back", "debug_collisions_hint", "debug_paths_hint", "debug_navigation_hint", "paused", "edited_scene_root", "current_scene", "root", "multiplayer_poll", "physics_interpolation" }));

	List<MethodInfo> signals;
	ClassDB::get_signal_list("SceneTree", &signals, true);
	std::vector<std::string> signal_names;
	for (const MethodInfo &s : signals) {
		signal_names.push_back(to_std(s.name));
	}
	EXPECT_EQ(signal_names, (std::vector<std::string>{ "tree_changed", "scene_changed", "tree_process_mode_changed", "node_added", "node_removed", "node_renamed", "node_configuration_warning_changed", "process_frame", "physics_frame" }));

	List<StringName> constants;
	ClassDB::get_enum_constants("SceneTree", "GroupCallFlags", &constants, true);
	std::vector<std::pair<std::string, int64_t>> values;
	for (const StringName &c : constants) {
		values.push_back({ to_std(c), ClassDB::get_integer_constant("SceneTree", c) });
	}
	EXPECT_EQ(values, (std::vector<std::pair<std::string, int64_t>>{ { "GROUP_CALL_DEFAULT", 0 }, { "GROUP_CALL_REVERSE", 1 }, { "GROUP_CALL_DEFERRED", 2 }, { "GROUP_CALL_UNIQUE", 4 } }));

	// "root" is read-only; the edited scene root is never stored.
	bool valid = true;
	Node *other = named("X");
	tree->set("root", Variant(static_cast<Object *>(other)), &valid);
	EXPECT_FALSE(valid);
	EXPECT_NE(tree->get_root(), other);
	memdelete(other);
	Node *edited = named("E", root());
	call("set_edited_scene_root", { Variant(static_cast<Object *>(edited)) });
	EXPECT_EQ(call("get_edited_scene_root").get_validated_object(), nullptr);
}

TEST_F(SceneTreeBindTest, DefaultsReachTheTree) {
	// create_timer with only the time: runs while paused, in process steps, with the time scale.
	Ref<SceneTreeTimer> t = Ref<SceneTreeTimer>(Object::cast_to<SceneTreeTimer>(call("create_timer", { 1.0 }).get_validated_object()));
	ASSERT_TRUE(t.is_valid());
	EXPECT_TRUE(t->is_process_always());
	EXPECT_FALSE(t->is_process_in_physics());
	EXPECT_FALSE(t->is_ignoring_time_scale());
	t = Ref<SceneTreeTimer>(Object::cast_to<SceneTreeTimer>(call("create_timer", { 1.0, false, true, true }).get_validated_object()));
	EXPECT_FALSE(t->is_process_always());
	EXPECT_TRUE(t->is_process_in_physics());
	EXPECT_TRUE(t->is_ignoring_time_scale());

	// get_multiplayer with no argument is the tree's default interface.
	EXPECT_EQ(call("get_multiplayer").get_validated_object(), tree->get_multiplayer(NodePath()).ptr());

	Ref<Tween> tw = Ref<Tween>(Object::cast_to<Tween>(call("create_tween").get_validated_object()));
	ASSERT_TRUE(tw.is_valid());
	EXPECT_EQ(Array(call("get_processed_tweens")).size(), 1);
}

TEST_F(SceneTreeBindTest, GroupCallArgumentRules) {
	GroupCallTarget *a = named<GroupCallTarget>("A", root());
	a->add_to_group("g");

	call("call_group", { "g", "take", 7 });
	EXPECT_EQ(GroupCallTarget::received, (std::vector<int64_t>{ 7 }));

	struct Case {
		const char *method;
		std::vector<Variant> args;
		const char *error;
		const char *function;
	};
	const Case cases[] = {
		{ "call_group", { "g" }, "Condition \"p_argcount < 2\" is true.", "_call_group" },
		{ "call_group", { 5, "take" }, "Condition \"!p_args[0]->is_string()\" is true.", "_call_group" },
		{ "call_group", { "g", 5 }, "Condition \"!p_args[1]->is_string()\" is true.", "_call_group" },
		{ "call_group_flags", { 0, "g" }, "Condition \"p_argcount < 3\" is true.", "_call_group_flags" },
		{ "call_group_flags", { "x", "g", "take" }, "Condition \"!p_args[0]->is_num()\" is true.", "_call_group_flags" },
		{ "call_group_flags", { 0, 1, "take" }, "Condition \"!p_args[1]->is_string()\" is true.", "_call_group_flags" },
		{ "call_group_flags", { 0, "g", 1 }, "Condition \"!p_args[2]->is_string()\" is true.", "_call_group_flags" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " " + c.error);
		capture.clear();
		MethodBind *bind = ClassDB::get_method("SceneTree", c.method);
		std::vector<const Variant *> ptrs;
		for (const Variant &v : c.args) {
			ptrs.push_back(&v);
		}
		Callable::CallError ce;
		bind->call(tree, ptrs.data(), (int)ptrs.size(), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK); // Reported as success; the failure is only printed.
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].function, c.function);
	}
	EXPECT_EQ(GroupCallTarget::received.size(), 1u);

	// A float flag of 2.0 is the deferred flag: the call waits for the flush.
	capture.clear();
	call("call_group_flags", { 2.0, "g", "take", 9 });
	EXPECT_EQ(GroupCallTarget::received.size(), 1u);
	MessageQueue::get_main_singleton()->flush();
	EXPECT_EQ(GroupCallTarget::received, (std::vector<int64_t>{ 7, 9 }));
	EXPECT_TRUE(capture.errors.empty());
}
