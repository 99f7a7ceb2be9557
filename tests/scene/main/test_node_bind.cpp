// The node's script interface compared with its published table: the bound
// methods in registration order with their argument counts, defaults and
// kinds; the constants, enumerations, signals and properties; the
// compatibility signatures.

#include "core/config/project_settings.h"
#include "core/object/class_db_binding.h"
#include "core/object/method_bind.h"
#include "scene/main/node.h"
#include "support/bind_table.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum BindKind {
	BIND_PLAIN,
	BIND_CONST,
	BIND_STATIC,
	BIND_VARARG,
};

struct BoundMethodRow {
	const char *name;
	int argc; // Declared arguments (for a vararg method, the fixed leading ones).
	BindKind kind;
	std::vector<Variant> defaults;
};

// The 121 methods in registration order.
const std::vector<BoundMethodRow> &node_method_table() {
	static const std::vector<BoundMethodRow> table = {
		{ "print_orphan_nodes", 0, BIND_STATIC, {} },
		{ "get_orphan_node_ids", 0, BIND_STATIC, {} },
		{ "add_sibling", 2, BIND_PLAIN, { false } },
		{ "set_name", 1, BIND_PLAIN, {} },
		{ "get_name", 0, BIND_CONST, {} },
		{ "add_child", 3, BIND_PLAIN, { false, 0 } },
		{ "remove_child", 1, BIND_PLAIN, {} },
		{ "reparent", 2, BIND_PLAIN, { true } },
		{ "get_child_count", 1, BIND_CONST, { false } },
		{ "get_children", 1, BIND_CONST, { false } },
		{ "get_child", 2, BIND_CONST, { false } },
		{ "has_node", 1, BIND_CONST, {} },
		{ "get_node", 1, BIND_CONST, {} },
		{ "get_node_or_null", 1, BIND_CONST, {} },
		{ "get_parent", 0, BIND_CONST, {} },
		{ "find_child", 3, BIND_CONST, { true, true } },
		{ "find_children", 4, BIND_CONST, { "", true, true } },
		{ "find_parent", 1, BIND_CONST, {} },
		{ "has_node_and_resource", 1, BIND_CONST, {} },
		{ "get_node_and_resource", 1, BIND_PLAIN, {} },
		{ "is_inside_tree", 0, BIND_CONST, {} },
		{ "is_part_of_edited_scene", 0, BIND_CONST, {} },
		{ "is_ancestor_of", 1, BIND_CONST, {} },
		{ "is_greater_than", 1, BIND_CONST, {} },
		{ "get_path", 0, BIND_CONST, {} },
		{ "get_path_to", 2, BIND_CONST, { false } },
		{ "add_to_group", 2, BIND_PLAIN, { false } },
		{ "remove_from_group", 1, BIND_PLAIN, {} },
		{ "is_in_group", 1, BIND_CONST, {} },
		{ "move_child", 2, BIND_PLAIN, {} },
		{ "get_groups", 0, BIND_CONST, {} },
		{ "set_owner", 1, BIND_PLAIN, {} },
		{ "get_owner", 0, BIND_CONST, {} },
		{ "get_index", 1, BIND_CONST, { false } },
		{ "print_tree", 0, BIND_PLAIN, {} },
		{ "print_tree_pretty", 0, BIND_PLAIN, {} },
		{ "get_tree_string", 0, BIND_PLAIN, {} },
		{ "get_tree_string_pretty", 0, BIND_PLAIN, {} },
		{ "set_scene_file_path", 1, BIND_PLAIN, {} },
		{ "get_scene_file_path", 0, BIND_CONST, {} },
		{ "propagate_notification", 1, BIND_PLAIN, {} },
		{ "propagate_call", 3, BIND_PLAIN, { Array(), false } },
		{ "set_physics_process", 1, BIND_PLAIN, {} },
		{ "get_physics_process_delta_time", 0, BIND_CONST, {} },
		{ "is_physics_processing", 0, BIND_CONST, {} },
		{ "get_process_delta_time", 0, BIND_CONST, {} },
		{ "set_process", 1, BIND_PLAIN, {} },
		{ "set_process_priority", 1, BIND_PLAIN, {} },
		{ "get_process_priority", 0, BIND_CONST, {} },
		{ "set_physics_process_priority", 1, BIND_PLAIN, {} },
		{ "get_physics_process_priority", 0, BIND_CONST, {} },
		{ "is_processing", 0, BIND_CONST, {} },
		{ "set_process_input", 1, BIND_PLAIN, {} },
		{ "is_processing_input", 0, BIND_CONST, {} },
		{ "set_process_shortcut_input", 1, BIND_PLAIN, {} },
		{ "is_processing_shortcut_input", 0, BIND_CONST, {} },
		{ "set_process_unhandled_input", 1, BIND_PLAIN, {} },
		{ "is_processing_unhandled_input", 0, BIND_CONST, {} },
		{ "set_process_unhandled_key_input", 1, BIND_PLAIN, {} },
		{ "is_processing_unhandled_key_input", 0, BIND_CONST, {} },
		{ "set_process_mode", 1, BIND_PLAIN, {} },
		{ "get_process_mode", 0, BIND_CONST, {} },
		{ "can_process", 0, BIND_CONST, {} },
		{ "set_process_thread_group", 1, BIND_PLAIN, {} },
		{ "get_process_thread_group", 0, BIND_CONST, {} },
		{ "set_process_thread_messages", 1, BIND_PLAIN, {} },
		{ "get_process_thread_messages", 0, BIND_CONST, {} },
		{ "set_process_thread_group_order", 1, BIND_PLAIN, {} },
		{ "get_process_thread_group_order", 0, BIND_CONST, {} },
		{ "queue_accessibility_update", 0, BIND_PLAIN, {} },
		{ "get_accessibility_element", 0, BIND_CONST, {} },
		{ "set_display_folded", 1, BIND_PLAIN, {} },
		{ "is_displayed_folded", 0, BIND_CONST, {} },
		{ "set_process_internal", 1, BIND_PLAIN, {} },
		{ "is_processing_internal", 0, BIND_CONST, {} },
		{ "set_physics_process_internal", 1, BIND_PLAIN, {} },
		{ "is_physics_processing_internal", 0, BIND_CONST, {} },
		{ "set_physics_interpolation_mode", 1, BIND_PLAIN, {} },
		{ "get_physics_interpolation_mode", 0, BIND_CONST, {} },
		{ "is_physics_interpolated", 0, BIND_CONST, {} },
		{ "is_physics_interpolated_and_enabled", 0, BIND_CONST, {} },
		{ "reset_physics_interpolation", 0, BIND_PLAIN, {} },
		{ "set_auto_translate_mode", 1, BIND_PLAIN, {} },
		{ "get_auto_translate_mode", 0, BIND_CONST, {} },
		{ "can_auto_translate", 0, BIND_CONST, {} },
		{ "set_translation_domain_inherited", 0, BIND_PLAIN, {} },
		{ "get_window", 0, BIND_CONST, {} },
		{ "get_last_exclusive_window", 0, BIND_CONST, {} },
		{ "get_tree", 0, BIND_CONST, {} },
		{ "create_tween", 0, BIND_PLAIN, {} },
		{ "duplicate", 1, BIND_CONST, { 15 } },
		{ "replace_by", 2, BIND_PLAIN, { false } },
		{ "set_scene_instance_load_placeholder", 1, BIND_PLAIN, {} },
		{ "get_scene_instance_load_placeholder", 0, BIND_CONST, {} },
		{ "set_editable_instance", 2, BIND_PLAIN, {} },
		{ "is_editable_instance", 1, BIND_CONST, {} },
		{ "get_viewport", 0, BIND_CONST, {} },
		{ "queue_free", 0, BIND_PLAIN, {} },
		{ "request_ready", 0, BIND_PLAIN, {} },
		{ "is_node_ready", 0, BIND_CONST, {} },
		{ "set_multiplayer_authority", 2, BIND_PLAIN, { true } },
		{ "get_multiplayer_authority", 0, BIND_CONST, {} },
		{ "is_multiplayer_authority", 0, BIND_CONST, {} },
		{ "get_multiplayer", 0, BIND_CONST, {} },
		{ "rpc_config", 2, BIND_PLAIN, {} },
		{ "get_node_rpc_config", 0, BIND_CONST, {} },
		{ "set_editor_description", 1, BIND_PLAIN, {} },
		{ "get_editor_description", 0, BIND_CONST, {} },
		{ "set_unique_name_in_owner", 1, BIND_PLAIN, {} },
		{ "is_unique_name_in_owner", 0, BIND_CONST, {} },
		{ "atr", 2, BIND_CONST, { "" } },
		{ "atr_n", 4, BIND_CONST, { "" } },
		{ "rpc", 1, BIND_VARARG, {} },
		{ "rpc_id", 2, BIND_VARARG, {} },
		{ "update_configuration_warnings", 0, BIND_PLAIN, {} },
		{ "call_deferred_thread_group", 1, BIND_VARARG, {} },
		{ "set_deferred_thread_group", 2, BIND_PLAIN, {} },
		{ "notify_deferred_thread_group", 1, BIND_PLAIN, {} },
		{ "call_thread_safe", 1, BIND_VARARG, {} },
		{ "set_thread_safe", 2, BIND_PLAIN, {} },
		{ "notify_thread_safe", 1, BIND_PLAIN, {} },
	};
	return table;
}

class NodeBindTest : public ::testing::Test {
protected:
	ErrorCapture capture;

	void SetUp() override {
		// Registered even when an earlier node brought the class up
		// unexposed: the copies are made through the registry.
		ClassDB::register_class<Node>();
		Node::_init_node_hrcr_count();
	}

	static MethodBind *bound(const char *p_name) {
		return ClassDB::get_method("Node", p_name);
	}
};

} // namespace

TEST_F(NodeBindTest, MethodsFollowTheTableInOrder) {
	const std::vector<BoundMethodRow> &table = node_method_table();
	ASSERT_EQ(table.size(), 121u);

	std::vector<std::string> expected;
	for (const BoundMethodRow &row : table) {
		expected.push_back(row.name);
	}
	EXPECT_EQ(bind_table::own_method_names("Node"), expected);

	for (const BoundMethodRow &row : table) {
		MethodBind *mb = bound(row.name);
		ASSERT_NE(mb, nullptr) << row.name;
		EXPECT_EQ(mb->get_argument_count(), row.argc) << row.name;
		EXPECT_EQ(mb->is_const(), row.kind == BIND_CONST) << row.name;
		EXPECT_EQ(mb->is_static(), row.kind == BIND_STATIC) << row.name;
		EXPECT_EQ(mb->is_vararg(), row.kind == BIND_VARARG) << row.name;
		EXPECT_EQ(mb->get_hint_flags() & ~uint32_t(METHOD_FLAG_CONST | METHOD_FLAG_VARARG | METHOD_FLAG_STATIC), uint32_t(METHOD_FLAGS_DEFAULT)) << row.name;

		const std::vector<Variant> &defaults = row.defaults;
		ASSERT_EQ(mb->get_default_argument_count(), int(defaults.size())) << row.name;
		const int first_default = row.argc - int(defaults.size());
		for (int i = 0; i < int(defaults.size()); i++) {
			ASSERT_TRUE(mb->has_default_argument(first_default + i)) << row.name;
			const Variant d = mb->get_default_argument(first_default + i);
			EXPECT_EQ(d.get_type(), defaults[i].get_type()) << row.name << " default " << i;
			EXPECT_EQ(d, defaults[i]) << row.name << " default " << i;
		}
	}
}

TEST_F(NodeBindTest, ArgumentAndResultDescriptions) {
	const struct {
		const char *method;
		int index; // -1: the result.
		Variant::Type type;
		const char *class_name;
		uint32_t usage;
	} rows[] = {
		{ "get_process_mode", -1, Variant::INT, "Node.ProcessMode", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM },
		{ "set_process_thread_group", 0, Variant::INT, "Node.ProcessThreadGroup", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM },
		{ "get_process_thread_messages", -1, Variant::INT, "Node.ProcessThreadMessages", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD },
		{ "add_child", 2, Variant::INT, "Node.InternalMode", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM },
		{ "get_auto_translate_mode", -1, Variant::INT, "Node.AutoTranslateMode", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM },
		{ "get_tree", -1, Variant::OBJECT, "SceneTree", PROPERTY_USAGE_DEFAULT },
		{ "create_tween", -1, Variant::OBJECT, "Tween", PROPERTY_USAGE_DEFAULT },
		{ "get_multiplayer", -1, Variant::OBJECT, "MultiplayerAPI", PROPERTY_USAGE_DEFAULT },
		{ "get_window", -1, Variant::OBJECT, "Window", PROPERTY_USAGE_DEFAULT },
		{ "duplicate", -1, Variant::OBJECT, "Node", PROPERTY_USAGE_DEFAULT },
		{ "atr_n", 1, Variant::STRING_NAME, "", PROPERTY_USAGE_DEFAULT },
		{ "atr", -1, Variant::STRING, "", PROPERTY_USAGE_DEFAULT },
		{ "get_accessibility_element", -1, Variant::RID, "", PROPERTY_USAGE_DEFAULT },
		{ "get_physics_process_delta_time", -1, Variant::FLOAT, "", PROPERTY_USAGE_DEFAULT },
	};
	for (const auto &r : rows) {
		MethodBind *mb = ClassDB::get_method("Node", r.method);
		ASSERT_NE(mb, nullptr) << r.method;
		const PropertyInfo pi = r.index < 0 ? mb->get_return_info() : mb->get_argument_info(r.index);
		EXPECT_EQ(pi.type, r.type) << r.method << " " << r.index;
		EXPECT_EQ(to_std(pi.class_name), r.class_name) << r.method << " " << r.index;
		EXPECT_EQ(pi.usage, r.usage) << r.method << " " << r.index;
	}

	// Typed arrays: the children and the orphan ids.
	const PropertyInfo children = ClassDB::get_method("Node", "get_children")->get_return_info();
	EXPECT_EQ(children.type, Variant::ARRAY);
	EXPECT_EQ(children.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(to_std(children.hint_string), "Node");
	const PropertyInfo orphans = ClassDB::get_method("Node", "get_orphan_node_ids")->get_return_info();
	EXPECT_EQ(orphans.type, Variant::ARRAY);
	EXPECT_EQ(to_std(orphans.hint_string), "int");
	const PropertyInfo groups = ClassDB::get_method("Node", "get_groups")->get_return_info();
	EXPECT_EQ(groups.type, Variant::ARRAY);
	EXPECT_EQ(to_std(groups.hint_string), "StringName");
	const PropertyInfo found = ClassDB::get_method("Node", "find_children")->get_return_info();
	EXPECT_EQ(to_std(found.hint_string), "Node");
	const PropertyInfo resource = ClassDB::get_method("Node", "get_node_and_resource")->get_return_info();
	EXPECT_EQ(resource.type, Variant::ARRAY);
	EXPECT_EQ(resource.hint, PROPERTY_HINT_NONE);

	// The vararg methods: their fixed leading arguments, then "arg_N" of any type.
	const struct {
		const char *method;
		std::vector<std::string> fixed;
		bool nil_is_variant_result;
	} varargs[] = {
		{ "rpc", { "method" }, true },
		{ "rpc_id", { "peer_id", "method" }, true },
		{ "call_deferred_thread_group", { "method" }, false },
		{ "call_thread_safe", { "method" }, false },
	};
	for (const auto &v : varargs) {
		MethodBindVarArgBase *mb = dynamic_cast<MethodBindVarArgBase *>(ClassDB::get_method("Node", v.method));
		ASSERT_NE(mb, nullptr) << v.method;
		const MethodInfo &mi = mb->get_method_info();
		ASSERT_EQ(mi.arguments.size(), int(v.fixed.size())) << v.method;
		for (int i = 0; i < int(v.fixed.size()); i++) {
			EXPECT_EQ(to_std(mi.arguments[i].name), v.fixed[i]) << v.method;
		}
		EXPECT_EQ(bool(mi.return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT), v.nil_is_variant_result) << v.method;
	}
	MethodBindVarArgBase *rpc = dynamic_cast<MethodBindVarArgBase *>(ClassDB::get_method("Node", "rpc"));
	ASSERT_NE(rpc, nullptr);
	EXPECT_EQ(rpc->get_method_info().arguments[0].type, Variant::STRING_NAME);
	// Past the declared argument: any value, named by its index.
	struct VarArgPeek : MethodBindVarArgBase {
		using MethodBindVarArgBase::_gen_vararg_argument_info;
	};
	PropertyInfo (MethodBindVarArgBase::*describe)(int) const = &VarArgPeek::_gen_vararg_argument_info;
	const PropertyInfo extra = (rpc->*describe)(1);
	EXPECT_EQ(extra.type, Variant::NIL);
	EXPECT_EQ(to_std(extra.name), "arg_1");
	EXPECT_EQ(extra.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
}

TEST_F(NodeBindTest, CompatibilitySignaturesAreKeptApart) {
	const ClassDB::ClassRecord *record = ClassDB::classes.getptr("Node");
	ASSERT_NE(record, nullptr);
	const LocalVector<MethodBind *> *set_name = record->compat_method_map.getptr("set_name");
	ASSERT_NE(set_name, nullptr);
	ASSERT_EQ(set_name->size(), 1u);
	EXPECT_EQ((*set_name)[0]->get_argument_count(), 1);
	EXPECT_EQ((*set_name)[0]->get_argument_info(0).type, Variant::STRING);
	EXPECT_EQ((*set_name)[0]->get_default_argument_count(), 0);
	EXPECT_EQ(ClassDB::get_method("Node", "set_name")->get_argument_info(0).type, Variant::STRING_NAME);

	const LocalVector<MethodBind *> *get_rpc_config = record->compat_method_map.getptr("get_rpc_config");
	ASSERT_NE(get_rpc_config, nullptr);
	ASSERT_EQ(get_rpc_config->size(), 1u);
	EXPECT_EQ((*get_rpc_config)[0]->get_argument_count(), 0);
	EXPECT_EQ((*get_rpc_config)[0]->get_return_info().type, Variant::NIL);
	EXPECT_FALSE(ClassDB::has_method("Node", "get_rpc_config", true));
	EXPECT_EQ(record->compat_method_map.size(), 2u);

	// The older set_name renames through the new one; the older configuration
	// query gives the same deep copy.
	Node *n = memnew(Node);
	Callable::CallError ce;
	const Variant text = String("Renamed");
	const Variant *args[1] = { &text };
	(*set_name)[0]->call(n, args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(String(n->get_name()), "Renamed");
	Dictionary cfg;
	cfg["rpc_mode"] = 1;
	n->rpc_config("ping", cfg);
	const Variant copy = (*get_rpc_config)[0]->call(n, nullptr, 0, ce);
	EXPECT_EQ(copy, n->get_node_rpc_config());
	memdelete(n);
}

TEST_F(NodeBindTest, ConstantsAndEnumerations) {
	List<String> constants;
	ClassDB::get_integer_constant_list("Node", &constants, true);
	std::vector<std::string> names;
	for (const String &c : constants) {
		names.push_back(to_std(c));
	}
	const struct {
		const char *name;
		int64_t value;
		const char *enumeration; // "" for a plain constant.
	} expected[] = {
		{ "NOTIFICATION_ENTER_TREE", 10, "" },
		{ "NOTIFICATION_EXIT_TREE", 11, "" },
		{ "NOTIFICATION_MOVED_IN_PARENT", 12, "" },
		{ "NOTIFICATION_READY", 13, "" },
		{ "NOTIFICATION_PAUSED", 14, "" },
		{ "NOTIFICATION_UNPAUSED", 15, "" },
		{ "NOTIFICATION_PHYSICS_PROCESS", 16, "" },
		{ "NOTIFICATION_PROCESS", 17, "" },
		{ "NOTIFICATION_PARENTED", 18, "" },
		{ "NOTIFICATION_UNPARENTED", 19, "" },
		{ "NOTIFICATION_SCENE_INSTANTIATED", 20, "" },
		{ "NOTIFICATION_DRAG_BEGIN", 21, "" },
		{ "NOTIFICATION_DRAG_END", 22, "" },
		{ "NOTIFICATION_PATH_RENAMED", 23, "" },
		{ "NOTIFICATION_CHILD_ORDER_CHANGED", 24, "" },
		{ "NOTIFICATION_INTERNAL_PROCESS", 25, "" },
		{ "NOTIFICATION_INTERNAL_PHYSICS_PROCESS", 26, "" },
		{ "NOTIFICATION_POST_ENTER_TREE", 27, "" },
		{ "NOTIFICATION_DISABLED", 28, "" },
		{ "NOTIFICATION_ENABLED", 29, "" },
		{ "NOTIFICATION_RESET_PHYSICS_INTERPOLATION", 2001, "" },
		{ "NOTIFICATION_EDITOR_PRE_SAVE", 9001, "" },
		{ "NOTIFICATION_EDITOR_POST_SAVE", 9002, "" },
		{ "NOTIFICATION_WM_MOUSE_ENTER", 1002, "" },
		{ "NOTIFICATION_WM_MOUSE_EXIT", 1003, "" },
		{ "NOTIFICATION_WM_WINDOW_FOCUS_IN", 1004, "" },
		{ "NOTIFICATION_WM_WINDOW_FOCUS_OUT", 1005, "" },
		{ "NOTIFICATION_WM_CLOSE_REQUEST", 1006, "" },
		{ "NOTIFICATION_WM_GO_BACK_REQUEST", 1007, "" },
		{ "NOTIFICATION_WM_SIZE_CHANGED", 1008, "" },
		{ "NOTIFICATION_WM_DPI_CHANGE", 1009, "" },
		{ "NOTIFICATION_VP_MOUSE_ENTER", 1010, "" },
		{ "NOTIFICATION_VP_MOUSE_EXIT", 1011, "" },
		{ "NOTIFICATION_WM_POSITION_CHANGED", 1012, "" },
		{ "NOTIFICATION_OS_MEMORY_WARNING", 2009, "" },
		{ "NOTIFICATION_TRANSLATION_CHANGED", 2010, "" },
		{ "NOTIFICATION_WM_ABOUT", 2011, "" },
		{ "NOTIFICATION_CRASH", 2012, "" },
		{ "NOTIFICATION_OS_IME_UPDATE", 2013, "" },
		{ "NOTIFICATION_APPLICATION_RESUMED", 2014, "" },
		{ "NOTIFICATION_APPLICATION_PAUSED", 2015, "" },
		{ "NOTIFICATION_APPLICATION_FOCUS_IN", 2016, "" },
		{ "NOTIFICATION_APPLICATION_FOCUS_OUT", 2017, "" },
		{ "NOTIFICATION_TEXT_SERVER_CHANGED", 2018, "" },
		{ "NOTIFICATION_ACCESSIBILITY_UPDATE", 3000, "" },
		{ "NOTIFICATION_ACCESSIBILITY_INVALIDATE", 3001, "" },
		{ "PROCESS_MODE_INHERIT", 0, "ProcessMode" },
		{ "PROCESS_MODE_PAUSABLE", 1, "ProcessMode" },
		{ "PROCESS_MODE_WHEN_PAUSED", 2, "ProcessMode" },
		{ "PROCESS_MODE_ALWAYS", 3, "ProcessMode" },
		{ "PROCESS_MODE_DISABLED", 4, "ProcessMode" },
		{ "PROCESS_THREAD_GROUP_INHERIT", 0, "ProcessThreadGroup" },
		{ "PROCESS_THREAD_GROUP_MAIN_THREAD", 1, "ProcessThreadGroup" },
		{ "PROCESS_THREAD_GROUP_SUB_THREAD", 2, "ProcessThreadGroup" },
		{ "FLAG_PROCESS_THREAD_MESSAGES", 1, "ProcessThreadMessages" },
		{ "FLAG_PROCESS_THREAD_MESSAGES_PHYSICS", 2, "ProcessThreadMessages" },
		{ "FLAG_PROCESS_THREAD_MESSAGES_ALL", 3, "ProcessThreadMessages" },
		{ "PHYSICS_INTERPOLATION_MODE_INHERIT", 0, "PhysicsInterpolationMode" },
		{ "PHYSICS_INTERPOLATION_MODE_ON", 1, "PhysicsInterpolationMode" },
		{ "PHYSICS_INTERPOLATION_MODE_OFF", 2, "PhysicsInterpolationMode" },
		{ "DUPLICATE_SIGNALS", 1, "DuplicateFlags" },
		{ "DUPLICATE_GROUPS", 2, "DuplicateFlags" },
		{ "DUPLICATE_SCRIPTS", 4, "DuplicateFlags" },
		{ "DUPLICATE_USE_INSTANTIATION", 8, "DuplicateFlags" },
		{ "DUPLICATE_INTERNAL_STATE", 16, "DuplicateFlags" },
		{ "DUPLICATE_DEFAULT", 15, "DuplicateFlags" },
		{ "INTERNAL_MODE_DISABLED", 0, "InternalMode" },
		{ "INTERNAL_MODE_FRONT", 1, "InternalMode" },
		{ "INTERNAL_MODE_BACK", 2, "InternalMode" },
		{ "AUTO_TRANSLATE_MODE_INHERIT", 0, "AutoTranslateMode" },
		{ "AUTO_TRANSLATE_MODE_ALWAYS", 1, "AutoTranslateMode" },
		{ "AUTO_TRANSLATE_MODE_DISABLED", 2, "AutoTranslateMode" },
	};
	std::vector<std::string> expected_names;
	for (const auto &c : expected) {
		expected_names.push_back(c.name);
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("Node", c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.name;
		EXPECT_EQ(ClassDB::get_integer_constant_enum("Node", c.name, true), StringName(c.enumeration)) << c.name;
	}
	EXPECT_EQ(names, expected_names);

	List<StringName> enums;
	ClassDB::get_enum_list("Node", &enums, true);
	std::vector<std::string> enum_names;
	for (const StringName &e : enums) {
		enum_names.push_back(to_std(e));
		EXPECT_EQ(ClassDB::is_enum_bitfield("Node", e, true), e == StringName("ProcessThreadMessages")) << to_std(e);
	}
	EXPECT_EQ(enum_names, (std::vector<std::string>{ "ProcessMode", "ProcessThreadGroup", "ProcessThreadMessages", "PhysicsInterpolationMode", "DuplicateFlags", "InternalMode", "AutoTranslateMode" }));
}

TEST_F(NodeBindTest, SignalsInOrderWithTheirNodeArgument) {
	List<MethodInfo> signals;
	ClassDB::get_signal_list("Node", &signals, true);
	std::vector<std::string> names;
	for (const MethodInfo &mi : signals) {
		names.push_back(to_std(mi.name));
		const bool has_node = mi.name == "child_entered_tree" || mi.name == "child_exiting_tree" || mi.name == "replacing_by" || mi.name == "editor_description_changed";
		ASSERT_EQ(mi.arguments.size(), has_node ? 1 : 0) << to_std(mi.name);
		if (has_node) {
			const PropertyInfo &arg = mi.arguments[0];
			EXPECT_EQ(arg.type, Variant::OBJECT);
			EXPECT_EQ(to_std(arg.name), "node");
			EXPECT_EQ(to_std(arg.class_name), "Node");
			EXPECT_EQ(arg.hint, PROPERTY_HINT_NONE);
			EXPECT_EQ(arg.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		}
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "ready", "renamed", "tree_entered", "tree_exiting", "tree_exited", "child_entered_tree", "child_exiting_tree", "child_order_changed", "replacing_by", "editor_description_changed", "editor_state_changed" }));
}

TEST_F(NodeBindTest, PropertiesGroupsAndTheirValidation) {
	const struct {
		const char *name;
		Variant::Type type;
		PropertyHint hint;
		const char *hint_string;
		uint32_t usage;
		const char *setter;
		const char *getter;
	} expected[] = {
		{ "name", Variant::STRING_NAME, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE, "set_name", "get_name" },
		{ "unique_name_in_owner", Variant::BOOL, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE, "set_unique_name_in_owner", "is_unique_name_in_owner" },
		{ "scene_file_path", Variant::STRING, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE, "set_scene_file_path", "get_scene_file_path" },
		{ "owner", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Node", PROPERTY_USAGE_NONE, "set_owner", "get_owner" },
		{ "multiplayer", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "MultiplayerAPI", PROPERTY_USAGE_NONE, "", "get_multiplayer" },
		{ "Process", Variant::NIL, PROPERTY_HINT_NONE, "process_", PROPERTY_USAGE_GROUP, "", "" },
		{ "process_mode", Variant::INT, PROPERTY_HINT_ENUM, "Inherit,Pausable,When Paused,Always,Disabled", PROPERTY_USAGE_DEFAULT, "set_process_mode", "get_process_mode" },
		{ "process_priority", Variant::INT, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "set_process_priority", "get_process_priority" },
		{ "process_physics_priority", Variant::INT, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "set_physics_process_priority", "get_physics_process_priority" },
		{ "Thread Group", Variant::NIL, PROPERTY_HINT_NONE, "process_thread", PROPERTY_USAGE_SUBGROUP, "", "" },
		{ "process_thread_group", Variant::INT, PROPERTY_HINT_ENUM, "Inherit,Main Thread,Sub Thread", PROPERTY_USAGE_DEFAULT, "set_process_thread_group", "get_process_thread_group" },
		{ "process_thread_group_order", Variant::INT, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "set_process_thread_group_order", "get_process_thread_group_order" },
		{ "process_thread_messages", Variant::INT, PROPERTY_HINT_FLAGS, "Process,Physics Process", PROPERTY_USAGE_DEFAULT, "set_process_thread_messages", "get_process_thread_messages" },
		{ "Physics Interpolation", Variant::NIL, PROPERTY_HINT_NONE, "physics_interpolation_", PROPERTY_USAGE_GROUP, "", "" },
		{ "physics_interpolation_mode", Variant::INT, PROPERTY_HINT_ENUM, "Inherit,On,Off", PROPERTY_USAGE_DEFAULT, "set_physics_interpolation_mode", "get_physics_interpolation_mode" },
		{ "Auto Translate", Variant::NIL, PROPERTY_HINT_NONE, "auto_translate_", PROPERTY_USAGE_GROUP, "", "" },
		{ "auto_translate_mode", Variant::INT, PROPERTY_HINT_ENUM, "Inherit,Always,Disabled", PROPERTY_USAGE_DEFAULT, "set_auto_translate_mode", "get_auto_translate_mode" },
		{ "Editor Description", Variant::NIL, PROPERTY_HINT_NONE, "editor_", PROPERTY_USAGE_GROUP, "", "" },
		{ "editor_description", Variant::STRING, PROPERTY_HINT_MULTILINE_TEXT, "", PROPERTY_USAGE_DEFAULT, "set_editor_description", "get_editor_description" },
	};
	List<PropertyInfo> properties;
	ClassDB::get_property_list("Node", &properties, true);
	ASSERT_EQ(properties.size(), int(std::size(expected)));
	int i = 0;
	for (const PropertyInfo &pi : properties) {
		const auto &e = expected[i++];
		EXPECT_EQ(to_std(pi.name), e.name);
		EXPECT_EQ(pi.type, e.type) << e.name;
		EXPECT_EQ(pi.hint, e.hint) << e.name;
		EXPECT_EQ(to_std(pi.hint_string), e.hint_string) << e.name;
		EXPECT_EQ(pi.usage, e.usage) << e.name;
		if (e.type != Variant::NIL) {
			EXPECT_EQ(ClassDB::get_property_setter("Node", e.name), StringName(e.setter)) << e.name;
			EXPECT_EQ(ClassDB::get_property_getter("Node", e.name), StringName(e.getter)) << e.name;
		}
	}

	// An inheriting node neither stores nor shows its group order and
	// message flags; a node with a group of its own does.
	Node *n = memnew(Node);
	const auto usage_of = [n](const char *p_name) {
		List<PropertyInfo> list;
		n->get_property_list(&list);
		for (const PropertyInfo &pi : list) {
			if (pi.name == p_name) {
				return int64_t(pi.usage);
			}
		}
		return int64_t(-1);
	};
	EXPECT_EQ(usage_of("process_thread_group_order"), int64_t(PROPERTY_USAGE_NONE));
	EXPECT_EQ(usage_of("process_thread_messages"), int64_t(PROPERTY_USAGE_NONE));
	EXPECT_EQ(usage_of("process_thread_group"), int64_t(PROPERTY_USAGE_DEFAULT));
	for (Node::ProcessThreadGroup group : { Node::PROCESS_THREAD_GROUP_MAIN_THREAD, Node::PROCESS_THREAD_GROUP_SUB_THREAD }) {
		n->set_process_thread_group(group);
		EXPECT_EQ(usage_of("process_thread_group_order"), int64_t(PROPERTY_USAGE_DEFAULT));
		EXPECT_EQ(usage_of("process_thread_messages"), int64_t(PROPERTY_USAGE_DEFAULT));
	}
	// The multiplayer property has no setter: assigning it changes nothing.
	bool valid = true;
	n->set("multiplayer", Variant(), &valid);
	EXPECT_FALSE(valid);
	memdelete(n);
}

TEST_F(NodeBindTest, BoundCallsFillTheirDefaults) {
	Node *parent = memnew(Node);
	Node *child = memnew(Node);
	child->set_name("Child");
	call_bound("Node", parent, "add_child", { child });
	EXPECT_EQ(child->get_parent(), parent);
	EXPECT_EQ(child->get_internal_mode(), Node::INTERNAL_MODE_DISABLED);
	EXPECT_EQ(call_bound("Node", parent, "get_child_count"), Variant(1));

	// duplicate() copies as duplicate(DUPLICATE_DEFAULT).
	child->add_to_group("kept", true);
	Object *copy = call_bound("Node", child, "duplicate");
	Node *dup = Object::cast_to<Node>(copy);
	ASSERT_NE(dup, nullptr);
	EXPECT_TRUE(dup->is_in_group("kept"));
	memdelete(dup);

	// Outside a tree: no delta times, no tree.
	EXPECT_EQ(call_bound("Node", child, "get_process_delta_time"), Variant(0.0));
	EXPECT_EQ(call_bound("Node", child, "get_physics_process_delta_time"), Variant(0.0));
	capture.clear();
	EXPECT_EQ(Object::cast_to<SceneTree>(call_bound("Node", child, "get_tree")), nullptr);
	EXPECT_EQ(count_text(capture, "Parameter \"data.tree\" is null."), 1);

	// The static methods and the editor-only operations answer nothing.
	const Variant orphans = call_bound("Node", nullptr, "get_orphan_node_ids");
	ASSERT_EQ(orphans.get_type(), Variant::ARRAY);
	const Array ids = orphans;
	EXPECT_EQ(ids.size(), 0);
	EXPECT_EQ(ids.get_typed_builtin(), int(Variant::INT));
	EXPECT_EQ(call_bound("Node", child, "is_part_of_edited_scene"), Variant(false));
	call_bound("Node", nullptr, "print_orphan_nodes");
	call_bound("Node", child, "update_configuration_warnings");

	memdelete(parent);
}

TEST_F(NodeBindTest, RequiredNodeArgumentsRefuseNullByName) {
	const struct {
		const char *method;
		std::vector<Variant> args; // The missing node first.
		const char *argument;
		Variant result;
	} rows[] = {
		{ "add_sibling", {}, "rp_sibling", Variant() },
		{ "add_child", {}, "rp_child", Variant() },
		{ "remove_child", {}, "rp_child", Variant() },
		{ "reparent", {}, "rp_parent", Variant() },
		{ "is_ancestor_of", {}, "rp_node", false },
		{ "is_greater_than", {}, "rp_node", false },
		{ "get_path_to", {}, "rp_node", NodePath() },
		{ "move_child", { 0 }, "rp_child", Variant() },
		{ "replace_by", {}, "rp_node", Variant() },
		{ "set_editable_instance", { true }, "rp_node", Variant() },
	};
	Node *parent = memnew(Node);
	Node *n = memnew(Node);
	parent->add_child(n);
	Ref<RefCounted> not_a_node;
	not_a_node.instantiate();
	for (const Variant &missing : { Variant(), Variant(not_a_node.ptr()) }) {
		for (const auto &r : rows) {
			SCOPED_TRACE(r.method);
			std::vector<Variant> args = { missing };
			args.insert(args.end(), r.args.begin(), r.args.end());
			std::vector<const Variant *> ptrs;
			for (const Variant &a : args) {
				ptrs.push_back(&a);
			}
			capture.clear();
			Callable::CallError ce;
			const Variant ret = n->callp(r.method, ptrs.data(), int(ptrs.size()), ce);
			EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
			EXPECT_EQ(ret, r.result);
			ASSERT_EQ(capture.errors.size(), 1u);
			EXPECT_EQ(capture.errors[0].error, std::string("Required object \"") + r.argument + "\" is null.");
			EXPECT_EQ(capture.errors[0].function, r.method);
			EXPECT_EQ(n->get_parent(), parent);
		}
	}
	EXPECT_EQ(n->get_parent(), parent);
	memdelete(parent);
}

// The registration runs once per process: this test sees it only when it is
// the first to bring the node class up (as each test does when run alone).
TEST(NodeBindSettings, RegistrationDefinesTheNamingSettings) {
	if (ClassDB::class_exists("Node")) {
		GTEST_SKIP() << "The node class was registered earlier in this process.";
	}
	ASSERT_EQ(ProjectSettings::get_singleton(), nullptr);
	ErrorCapture capture;
	ProjectSettings *settings = memnew(ProjectSettings);
	settings->set_setting("editor/naming/node_name_casing", 2); // A project's value is kept.
	ClassDB::register_class<Node>();

	const struct {
		const char *key;
		const char *hint_string;
		int value;
	} rows[] = {
		{ "editor/naming/node_name_num_separator", "None,Space,Underscore,Dash", 0 },
		{ "editor/naming/node_name_casing", "PascalCase,camelCase,snake_case,kebab-case", 2 },
	};
	List<PropertyInfo> list;
	settings->get_property_list(&list);
	for (const auto &r : rows) {
		EXPECT_TRUE(settings->has_setting(r.key)) << r.key;
		EXPECT_EQ(settings->get_setting_with_override(r.key), Variant(r.value)) << r.key;
		bool found = false;
		for (const PropertyInfo &pi : list) {
			if (pi.name == r.key) {
				found = true;
				EXPECT_EQ(pi.type, Variant::INT) << r.key;
				EXPECT_EQ(pi.hint, PROPERTY_HINT_ENUM) << r.key;
				EXPECT_EQ(to_std(pi.hint_string), r.hint_string) << r.key;
			}
		}
		EXPECT_TRUE(found) << r.key;
	}
	EXPECT_TRUE(capture.errors.empty());
	memdelete(settings);
}
