// The OVScript export annotations: the property description each one builds
// for a variable of a given type, arrays, dictionaries, enums and objects, the
// argument checks, the type checks with their messages, and export groups.
// The variable's type is set by hand, as the analyzer would set it before it
// applies the annotations.

#include "modules/ovscript/ovscript_parser.h"

#include "support/ovscript_annotation_test.h"
#include "support/ovscript_expression_test.h"
#include "support/ovscript_parser_test_access.h"
#include "test_utils.h"

#include "core/io/resource.h"
#include "core/object/class_db_binding.h"
#include "core/object/script_language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovscript_export_test {

using P = OVScriptParser;
using DT = OVScriptParser::DataType;
using ovscript_annotation_test::native_type;

DT builtin(Variant::Type p_type, DT::TypeSource p_source = DT::ANNOTATED_EXPLICIT) {
	DT type;
	type.kind = DT::BUILTIN;
	type.type_source = p_source;
	type.builtin_type = p_type;
	return type;
}

DT array_of(const DT &p_element) {
	DT type = builtin(Variant::ARRAY);
	type.set_container_element_type(0, p_element);
	return type;
}

DT dictionary_of(const DT &p_key, const DT &p_value) {
	DT type = builtin(Variant::DICTIONARY);
	type.set_container_element_type(0, p_key);
	type.set_container_element_type(1, p_value);
	return type;
}

// A variable declared as Variant.
DT declared_variant() {
	DT type;
	type.kind = DT::VARIANT;
	type.type_source = DT::ANNOTATED_EXPLICIT;
	return type;
}

// What the analyzer gives a variable whose type it cannot tell.
DT unknown() {
	DT type;
	type.kind = DT::VARIANT;
	type.type_source = DT::UNDETECTED;
	return type;
}

DT enum_type(bool p_meta = false) {
	DT type;
	type.kind = DT::ENUM;
	type.type_source = DT::ANNOTATED_EXPLICIT;
	type.builtin_type = Variant::INT;
	type.native_type = "Player::MoveState";
	type.is_meta_type = p_meta;
	type.enum_values["IDLE"] = 0;
	type.enum_values["RUN_FAST"] = 4;
	type.enum_values["JUMP"] = -1;
	return type;
}

// A script resource with only what the class-name search reads: its global
// name, its base script and its instance base type.
class ExportTestScript : public Script {
	OVCLASS(ExportTestScript, Script);

public:
	StringName global_name;
	Ref<Script> base;
	StringName instance_base_type = "Object";

	bool can_instantiate() const override { return false; }
	Ref<Script> get_base_script() const override { return base; }
	StringName get_global_name() const override { return global_name; }
	bool inherits_script(const Ref<Script> &p_script) const override { return false; }
	StringName get_instance_base_type() const override { return instance_base_type; }
	ScriptInstance *instance_create(Object *p_this) override { return nullptr; }
	PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override { return nullptr; }
	bool instance_has(const Object *p_this) const override { return false; }
	bool has_source_code() const override { return false; }
	String get_source_code() const override { return String(); }
	void set_source_code(const String &p_code) override {}
	Error reload(bool p_keep_state) override { return OK; }
	bool has_method(const StringName &p_method) const override { return false; }
	bool has_static_method(const StringName &p_method) const override { return false; }
	MethodInfo get_method_info(const StringName &p_method) const override { return MethodInfo(); }
	bool is_tool() const override { return false; }
	bool is_valid() const override { return true; }
	bool is_abstract() const override { return false; }
	ScriptLanguage *get_language() const override { return nullptr; }
	bool has_script_signal(const StringName &p_signal) const override { return false; }
	void get_script_signal_list(List<MethodInfo> *r_signals) const override {}
	bool get_property_default_value(const StringName &p_property, Variant &r_value) const override { return false; }
	void update_exports() override {}
	void get_script_method_list(List<MethodInfo> *p_list) const override {}
	void get_script_property_list(List<PropertyInfo> *p_list) const override {}
	void get_constants(HashMap<StringName, Variant> *p_constants) override {}
	void get_members(HashSet<StringName> *p_members) override {}
	Variant get_rpc_config() const override { return Variant(); }
};

DT script_type(const Ref<Script> &p_script, const char *p_native, bool p_meta = false) {
	DT type;
	type.kind = DT::SCRIPT;
	type.type_source = DT::ANNOTATED_EXPLICIT;
	type.builtin_type = Variant::OBJECT;
	type.native_type = p_native;
	type.script_type = p_script;
	type.is_meta_type = p_meta;
	return type;
}

// A written type the analyzer could not resolve.
DT unresolved_declared() {
	DT type;
	type.kind = DT::UNRESOLVED;
	type.type_source = DT::ANNOTATED_EXPLICIT;
	return type;
}

// type, hint, "hint string", usage and class name.
std::string describe(const PropertyInfo &p_info) {
	return std::to_string(p_info.type) + " " + std::to_string(p_info.hint) + " \"" + to_std(p_info.hint_string) + "\" " + std::to_string(p_info.usage) + (p_info.class_name == StringName() ? "" : " " + to_std(p_info.class_name));
}

struct ExportCase {
	const char *annotations; // Lines before the declaration.
	const char *declaration;
	DT type; // The variable's.
	DT initializer; // Unresolved: left as the parser leaves it.
	const char *info; // The export information afterwards.
	std::vector<std::string> errors;
};

// The engine classes the object exports ask about.
struct ExportClasses {
	ovscript_annotation_test::EngineClasses classes;

	ExportClasses() {
		classes.add("Node", "Object");
		classes.add("Node2D", "Node");
		// The engine's own Resource, which scripts derive from; it stays registered.
		if (!ClassDB::class_exists("Resource")) {
			ClassDB::register_class<Resource>();
		}
		classes.add("Texture2D", "Resource");
	}
};

// Parses the declaration after "extends Node", gives the variable and its
// initializer their types, applies the annotations with the script's class
// (based on p_class_base) and reports what came of it.
struct ExportRun {
	OVScriptParserTestAccess access;
	P::VariableNode *variable = nullptr;

	void run(const ExportCase &p_case, const DT &p_class_base = native_type("Node")) {
		P &parser = access.parser;
		parser.parse(String("extends Node\n") + p_case.annotations + "\n" + p_case.declaration + "\n", "res://test.ov");
		ASSERT_TRUE(parser.get_errors().is_empty()) << ovscript_expression_test::error_texts(parser)[0];
		P::ClassNode *root = parser.get_root_class();
		root->base_type = p_class_base;
		for (const P::ClassNode::Member &member : root->members) {
			if (member.type == P::ClassNode::Member::VARIABLE) {
				variable = member.variable;
				break;
			}
		}
		ASSERT_NE(variable, nullptr);
		variable->set_datatype(p_case.type);
		if (variable->initializer && p_case.initializer.kind != DT::UNRESOLVED) {
			variable->initializer->set_datatype(p_case.initializer);
		}
		ovscript_annotation_test::apply_all(parser, variable);
	}

	std::vector<std::string> errors() const { return ovscript_expression_test::error_texts(access.parser); }
};

void check_cases(const ExportCase *p_cases, size_t p_count) {
	ExportClasses classes;
	for (size_t i = 0; i < p_count; i++) {
		const ExportCase &test = p_cases[i];
		SCOPED_TRACE(std::string(test.annotations) + " " + test.declaration);
		ExportRun run;
		run.run(test);
		if (run.variable == nullptr) {
			continue;
		}
		EXPECT_EQ(describe(run.variable->export_info), test.info);
		EXPECT_EQ(run.errors(), test.errors);
		// Once the handler got past its first checks the variable stays exported.
		EXPECT_TRUE(run.variable->exported);
	}
}

} // namespace ovscript_export_test

namespace oet = ovscript_export_test;

TEST(OVScriptParserExport, EveryExportAnnotationOnItsType) {
	using oet::builtin;
	const oet::DT none;
	const oet::ExportCase cases[] = {
		{ "@export", "var x: int", builtin(Variant::INT), none, "2 0 \"\" 6", {} },
		{ "@export_enum(\"A\", \"B:3\")", "var x: int", builtin(Variant::INT), none, "2 2 \"A,B:3\" 6", {} },
		{ "@export_enum(\"A\", \"B\")", "var x: String", builtin(Variant::STRING), none, "4 2 \"A,B\" 6", {} },
		{ "@export_enum(\"A\")", "var x", oet::unknown(), none, "2 2 \"A\" 6", {} },
		{ "@export_file(\"*.png\", \"*.jpg\")", "var x: String", builtin(Variant::STRING), none, "4 13 \"*.png,*.jpg\" 6", {} },
		{ "@export_file_path", "var x: String", builtin(Variant::STRING), none, "4 44 \"\" 6", {} },
		{ "@export_dir", "var x: String", builtin(Variant::STRING), none, "4 14 \"\" 6", {} },
		{ "@export_global_file(\"*.txt\")", "var x: String", builtin(Variant::STRING), none, "4 15 \"*.txt\" 6", {} },
		{ "@export_global_dir", "var x: String", builtin(Variant::STRING), none, "4 16 \"\" 6", {} },
		{ "@export_multiline", "var x: String", builtin(Variant::STRING), none, "4 18 \"\" 6", {} },
		{ "@export_multiline", "var x: Dictionary", builtin(Variant::DICTIONARY), none, "27 18 \"\" 6", {} },
		{ "@export_placeholder(\"Name, then surname\")", "var x: String", builtin(Variant::STRING), none, "4 20 \"Name, then surname\" 6", {} },
		{ "@export_placeholder(\"\")", "var x: String", builtin(Variant::STRING), none, "4 20 \"\" 6", {} },
		{ "@export_range(0, 10, 0.5, \"or_greater\")", "var x: float", builtin(Variant::FLOAT), none, "3 1 \"0.0,10.0,0.5,or_greater\" 6", {} },
		{ "@export_range(-5, 5)", "var x: int", builtin(Variant::INT), none, "2 1 \"-5.0,5.0\" 6", {} },
		{ "@export_exp_easing(\"attenuation\")", "var x: int", builtin(Variant::INT), none, "3 4 \"attenuation\" 6", {} },
		{ "@export_color_no_alpha", "var x: Color", builtin(Variant::COLOR), none, "20 21 \"\" 6", {} },
		{ "@export_node_path(\"Node2D\", \"Node\")", "var x: NodePath", builtin(Variant::NODE_PATH), none, "22 26 \"Node2D,Node\" 6", {} },
		{ "@export_flags(\"Fire\", \"Water:4\", \"Earth:+8\")", "var x: int", builtin(Variant::INT), none, "2 6 \"Fire,Water:4,Earth:+8\" 6", {} },
		{ "@export_flags(\"A\")", "var x: float", builtin(Variant::FLOAT), none, "2 6 \"A\" 6", {} },
		{ "@export_flags_2d_render", "var x: int", builtin(Variant::INT), none, "2 7 \"\" 6", {} },
		{ "@export_flags_2d_physics", "var x: int", builtin(Variant::INT), none, "2 8 \"\" 6", {} },
		{ "@export_flags_2d_navigation", "var x: int", builtin(Variant::INT), none, "2 9 \"\" 6", {} },
		{ "@export_flags_3d_render", "var x: int", builtin(Variant::INT), none, "2 10 \"\" 6", {} },
		{ "@export_flags_3d_physics", "var x: int", builtin(Variant::INT), none, "2 11 \"\" 6", {} },
		{ "@export_flags_3d_navigation", "var x: int", builtin(Variant::INT), none, "2 12 \"\" 6", {} },
		{ "@export_flags_avoidance", "var x: int", builtin(Variant::INT), none, "2 37 \"\" 6", {} },
		// A Variant variable passes every type check.
		{ "@export_file", "var x: Variant", oet::declared_variant(), none, "4 13 \"\" 6", {} },
	};
	oet::check_cases(cases, std::size(cases));
}

TEST(OVScriptParserExport, PlainExportTypes) {
	using oet::builtin;
	const oet::DT none;
	oet::DT inner_resource;
	const char *unexportable = "Export type can only be built-in, a resource, a node, or an enum. @2:1";
	const oet::ExportCase cases[] = {
		{ "@export", "var x: Vector3", builtin(Variant::VECTOR3), none, "9 0 \"\" 6", {} },
		{ "@export", "var x = 1.5", oet::unknown(), builtin(Variant::FLOAT, oet::DT::ANNOTATED_EXPLICIT), "3 0 \"\" 6", {} },
		{ "@export", "var x: Variant", oet::declared_variant(), none, "0 0 \"\" 131078", {} },
		{ "@export", "var x: Variant = 3", oet::declared_variant(), builtin(Variant::INT), "2 0 \"\" 6", {} },
		{ "@export", "var x", oet::unknown(), none, "0 0 \"\" 6", { R"(Cannot use simple "@export" annotation with variable without type or initializer, since type can't be inferred. @2:1)" } },
		{ "@export", "var x = f()", oet::unknown(), none, "0 0 \"\" 6", { R"(Cannot use simple "@export" annotation because the type of the initialized value can't be inferred. @2:1)" } },
		{ "@export", "var x: Texture2D", oet::native_type("Texture2D"), none, "24 17 \"Texture2D\" 6", {} },
		{ "@export", "var x: Node2D", oet::native_type("Node2D"), none, "24 34 \"Node2D\" 6", {} },
		{ "@export", "var x: RefCounted", oet::native_type("RefCounted"), none, "0 0 \"\" 6", { unexportable } },
		{ "@export", "var x: Player.MoveState", oet::enum_type(), none, "2 2 \"Idle:0,Run Fast:4,Jump:-1\" 65542 Player.MoveState", {} },
		{ "@export", "var x = Player.MoveState", oet::unknown(), oet::enum_type(true), "27 0 \"\" 6", {} },
		{ "@export", "var x: Unknown", oet::unresolved_declared(), none, "0 0 \"\" 6", { unexportable } },
	};
	oet::check_cases(cases, std::size(cases));
}

TEST(OVScriptParserExport, ObjectExportsNameTheNarrowestClass) {
	oet::ExportClasses classes;
	OVScriptParserTestAccess access;
	using Class = OVScriptParser::ClassNode;

	// A named script class, an inner class based on a resource, and a class
	// whose base is that inner class.
	Class *named = access.alloc<Class>();
	named->identifier = access.alloc<OVScriptParser::IdentifierNode>();
	named->identifier->name = "Enemy";
	Class *inner = access.alloc<Class>();
	inner->outer = named;
	inner->identifier = access.alloc<OVScriptParser::IdentifierNode>();
	inner->identifier->name = "Stats";
	inner->base_type = oet::native_type("Texture2D");
	Class *nested = access.alloc<Class>();
	nested->outer = named;

	auto class_type = [](Class *p_class, const char *p_native, bool p_meta = false) {
		oet::DT type;
		type.kind = oet::DT::CLASS;
		type.type_source = oet::DT::ANNOTATED_EXPLICIT;
		type.builtin_type = Variant::OBJECT;
		type.native_type = p_native;
		type.class_type = p_class;
		type.is_meta_type = p_meta;
		return type;
	};
	// An inner class that names itself as its base: the walk stops.
	Class *cyclic = access.alloc<Class>();
	cyclic->outer = named;
	cyclic->base_type = class_type(cyclic, "Texture2D");
	oet::DT nested_type = class_type(nested, "Texture2D");
	nested->base_type = class_type(inner, "Texture2D");
	oet::DT native_meta = oet::native_type("Texture2D");
	native_meta.is_meta_type = true;
	oet::DT script_without_script = oet::native_type("Node2D");
	script_without_script.kind = oet::DT::SCRIPT;
	oet::DT script_meta = script_without_script;
	script_meta.is_meta_type = true;
	script_meta.native_type = "Resource";

	// Scripts: a global one, an unnamed one based on it, and an unnamed one
	// with no base.
	Ref<oet::ExportTestScript> global_script;
	global_script.instantiate();
	global_script->global_name = "Hero";
	global_script->instance_base_type = "Node2D";
	Ref<oet::ExportTestScript> derived_script;
	derived_script.instantiate();
	derived_script->base = global_script;
	derived_script->instance_base_type = "Node2D";
	Ref<oet::ExportTestScript> plain_script;
	plain_script.instantiate();
	plain_script->instance_base_type = "Texture2D";

	const oet::DT none;
	const oet::ExportCase cases[] = {
		{ "@export", "var x: Hero", oet::script_type(global_script, "Node2D"), none, "24 34 \"Hero\" 6", {} },
		{ "@export", "var x: Derived", oet::script_type(derived_script, "Node2D"), none, "24 34 \"Hero\" 6", {} },
		{ "@export", "var x: Plain", oet::script_type(plain_script, "Texture2D"), none, "24 17 \"Texture2D\" 6", {} },
		{ "@export", "var x = Plain", oet::unknown(), oet::script_type(plain_script, "Resource", true), "24 17 \"ExportTestScript\" 6", {} },
		{ "@export", "var x: Enemy", class_type(named, "Node2D"), none, "24 34 \"Enemy\" 6", {} },
		{ "@export", "var x: Enemy.Stats", class_type(inner, "Texture2D"), none, "24 17 \"Texture2D\" 6", {} },
		{ "@export", "var x: Nested", nested_type, none, "24 17 \"Texture2D\" 6", {} },
		{ "@export", "var x: Enemy", class_type(nullptr, "Node2D"), none, "24 34 \"Node2D\" 6", {} },
		{ "@export", "var x: Enemy", class_type(named, "Resource", true), none, "24 17 \"OVScript\" 6", {} },
		{ "@export", "var x: Texture2D", native_meta, none, "24 17 \"Object\" 6", {} },
		{ "@export", "var x: Thing", script_without_script, none, "24 34 \"Node2D\" 6", {} },
		{ "@export", "var x: Thing", script_meta, none, "24 17 \"Script\" 6", {} },
		{ "@export", "var x: Loop", class_type(cyclic, "Texture2D"), none, "24 17 \"\" 6", {} },
	};
	oet::check_cases(cases, std::size(cases));
}

TEST(OVScriptParserExport, NodeExportsNeedANodeClass) {
	oet::ExportClasses classes;
	const oet::ExportCase test = { "@export", "var x: Node2D", oet::native_type("Node2D"), oet::DT(), "24 34 \"Node2D\" 6", { R"(Node export is only supported in Node-derived classes, but the current class inherits "RefCounted". @2:1)" } };
	oet::ExportRun run;
	run.run(test, oet::native_type("RefCounted"));
	EXPECT_EQ(oet::describe(run.variable->export_info), test.info);
	EXPECT_EQ(run.errors(), test.errors);

	// A dictionary's node value is checked the same way.
	const oet::ExportCase dictionary = { "@export", "var x: Dictionary[String, Node2D]", oet::dictionary_of(oet::builtin(Variant::STRING), oet::native_type("Node2D")), oet::DT(), "", {} };
	oet::ExportRun dictionary_run;
	dictionary_run.run(dictionary, oet::native_type("Resource"));
	EXPECT_EQ(dictionary_run.errors(), std::vector<std::string>{ R"(Node export is only supported in Node-derived classes, but the current class inherits "Resource". @2:1)" });
}

TEST(OVScriptParserExport, ArraysAndDictionaries) {
	using oet::builtin;
	const oet::DT none;
	const oet::DT variant_element = oet::DT::get_variant_type();
	const oet::ExportCase cases[] = {
		{ "@export", "var x: Array[String]", oet::array_of(builtin(Variant::STRING)), none, "28 23 \"4:\" 6", {} },
		{ "@export", "var x: PackedStringArray", builtin(Variant::PACKED_STRING_ARRAY), none, "34 23 \"4:\" 6", {} },
		{ "@export_enum(\"Red\", \"Green\")", "var x: Array[int]", oet::array_of(builtin(Variant::INT)), none, "28 23 \"2/2:Red,Green\" 6", {} },
		{ "@export_flags(\"A\", \"B\")", "var x: PackedInt32Array", builtin(Variant::PACKED_INT32_ARRAY), none, "30 23 \"2/6:A,B\" 6", {} },
		{ "@export", "var x: Dictionary[String, int]", oet::dictionary_of(builtin(Variant::STRING), builtin(Variant::INT)), none, "27 23 \"4:;2:\" 6", {} },
		{ "@export", "var x: Dictionary[int, Variant]", oet::dictionary_of(builtin(Variant::INT), variant_element), none, "27 23 \"2:;0:\" 6", {} },
		{ "@export", "var x: Array", builtin(Variant::ARRAY), none, "28 0 \"\" 6", {} },
		// Element types that carry hints of their own.
		{ "@export", "var x: Array[Player.MoveState]", oet::array_of(oet::enum_type()), none, "28 23 \"2/2:Idle:0,Run Fast:4,Jump:-1\" 6", {} },
		{ "@export", "var x: Array[Texture2D]", oet::array_of(oet::native_type("Texture2D")), none, "28 23 \"24/17:Texture2D\" 6", {} },
		{ "@export", "var x: Dictionary[Player.MoveState, Texture2D]", oet::dictionary_of(oet::enum_type(), oet::native_type("Texture2D")), none, "27 23 \"2/2:Idle:0,Run Fast:4,Jump:-1;24/17:Texture2D\" 6", {} },
		{ "@export_range(0, 1)", "var x: PackedFloat32Array", builtin(Variant::PACKED_FLOAT32_ARRAY), none, "32 23 \"3/1:0.0,1.0\" 6", {} },
		{ "@export_range(0, 9)", "var x: Array[int]", oet::array_of(builtin(Variant::INT)), none, "28 23 \"2/1:0.0,9.0\" 6", {} },
		{ "@export_file", "var x: PackedStringArray", builtin(Variant::PACKED_STRING_ARRAY), none, "34 23 \"4/13:\" 6", {} },
		{ "@export_color_no_alpha", "var x: PackedColorArray", builtin(Variant::PACKED_COLOR_ARRAY), none, "37 23 \"20/21:\" 6", {} },
		// An untyped array from the initializer.
		{ "@export", "var x = [1]", oet::unknown(), builtin(Variant::ARRAY), "28 0 \"\" 6", {} },
	};
	oet::check_cases(cases, std::size(cases));
}

TEST(OVScriptParserExport, ArgumentErrors) {
	using oet::builtin;
	const oet::DT none;
	const oet::DT integer = builtin(Variant::INT);
	const char *range = "The flag value must be at least 1 and at most 2 ** 32 - 1.";
	auto flag_error = [](int p_argument, int p_column, const std::string &p_text) {
		return "Invalid argument " + std::to_string(p_argument) + " of annotation \"@export_flags\": " + p_text + " @2:" + std::to_string(p_column);
	};
	// Until the checks pass the export keeps the annotation's own type and
	// hint ("@export_enum" has none of its own).
	const oet::ExportCase cases[] = {
		{ "@export_enum(\"A\", \"\")", "var x: int", integer, none, "0 2 \"\" 6", { R"(Argument 2 of annotation "@export_enum" is empty. @2:19)" } },
		{ "@export_enum(\"A,B\")", "var x: int", integer, none, "0 2 \"\" 6", { R"(Argument 1 of annotation "@export_enum" contains a comma. Use separate arguments instead. @2:14)" } },
		{ "@export_file(\"*.a,*.b\")", "var x: String", builtin(Variant::STRING), none, "4 13 \"\" 6", { R"(Argument 1 of annotation "@export_file" contains a comma. Use separate arguments instead. @2:14)" } },
		{ "@export_flags(\"A:4294967295\")", "var x: int", integer, none, "2 6 \"A:4294967295\" 6", {} },
		{ "@export_flags(\"A:0\")", "var x: int", integer, none, "2 6 \"\" 6", { flag_error(1, 15, range) } },
		{ "@export_flags(\"A:-3\")", "var x: int", integer, none, "2 6 \"\" 6", { flag_error(1, 15, range) } },
		{ "@export_flags(\"A:4294967296\")", "var x: int", integer, none, "2 6 \"\" 6", { flag_error(1, 15, range) } },
		{ "@export_flags(\"A:99999999999999999999999\")", "var x: int", integer, none, "2 6 \"\" 6", { flag_error(1, 15, range) } },
		{ "@export_flags(\"B\", \"A:1:2\")", "var x: int", integer, none, "2 6 \"\" 6", { flag_error(2, 20, "The flag value must be a valid integer.") } },
		{ "@export_flags(\"A:x\")", "var x: int", integer, none, "2 6 \"\" 6", { flag_error(1, 15, "The flag value must be a valid integer.") } },
		{ "@export_flags(\"A:\")", "var x: int", integer, none, "2 6 \"\" 6", { flag_error(1, 15, "Expected flag value.") } },
		{ "@export_flags(\":3\")", "var x: int", integer, none, "2 6 \"\" 6", { flag_error(1, 15, "Expected flag name.") } },
		{ "@export_node_path(\"Resource\")", "var x: NodePath", builtin(Variant::NODE_PATH), none, "22 26 \"\" 6", { R"(Invalid argument 1 of annotation "@export_node_path": The class "Resource" does not inherit "Node". @2:19)" } },
		{ "@export_node_path(\"Node2D\", \"Nowhere\")", "var x: NodePath", builtin(Variant::NODE_PATH), none, "22 26 \"\" 6", { R"(Invalid argument 2 of annotation "@export_node_path": The class "Nowhere" was not found in the global scope. @2:29)" } },
		{ "@export_node_path(\"OVExportTestEnemy\")", "var x: NodePath", builtin(Variant::NODE_PATH), none, "22 26 \"OVExportTestEnemy\" 6", {} },
		{ "@export_node_path(\"OVExportTestStats\")", "var x: NodePath", builtin(Variant::NODE_PATH), none, "22 26 \"\" 6", { R"(Invalid argument 1 of annotation "@export_node_path": The class "OVExportTestStats" does not inherit "Node". @2:19)" } },
	};
	oet::ExportClasses classes;
	// Global script classes: their native bases decide.
	ScriptServer::add_global_class("OVExportTestEnemy", "Node2D", "OVScript", "res://enemy.ov", false, false);
	ScriptServer::add_global_class("OVExportTestStats", "Resource", "OVScript", "res://stats.ov", false, false);
	oet::check_cases(cases, std::size(cases));
}

TEST(OVScriptParserExport, FlagsCountUpToThirtyTwoWithoutValues) {
	std::string names;
	for (int i = 1; i <= 33; i++) {
		names += (i > 1 ? ", " : "") + std::string("\"F") + std::to_string(i) + "\"";
	}
	oet::ExportClasses classes;
	const oet::DT integer = oet::builtin(Variant::INT);
	const std::string thirty_two = "@export_flags(" + names.substr(0, names.rfind(", ")) + ")";
	const std::string thirty_three = "@export_flags(" + names + ")";

	oet::ExportRun accepted;
	accepted.run({ thirty_two.c_str(), "var x: int", integer, oet::DT(), "", {} });
	EXPECT_TRUE(accepted.errors().empty());
	EXPECT_TRUE(to_std(accepted.variable->export_info.hint_string).ends_with(",F31,F32"));

	oet::ExportRun rejected;
	rejected.run({ thirty_three.c_str(), "var x: int", integer, oet::DT(), "", {} });
	const int column = (int)thirty_three.rfind("\"F33\"") + 1;
	EXPECT_EQ(rejected.errors(), std::vector<std::string>{ R"(Invalid argument 33 of annotation "@export_flags": Starting from argument 33, the flag value must be specified explicitly. @2:)" + std::to_string(column) });

	// With an explicit value a 33rd flag is accepted.
	oet::ExportRun valued;
	const std::string with_value = "@export_flags(" + names.substr(0, names.rfind(", ")) + ", \"F33:8\")";
	valued.run({ with_value.c_str(), "var x: int", integer, oet::DT(), "", {} });
	EXPECT_TRUE(valued.errors().empty());
}

TEST(OVScriptParserExport, TypeMismatchMessages) {
	using oet::builtin;
	const oet::DT none;
	const oet::ExportCase cases[] = {
		{ "@export_file", "var x: int", builtin(Variant::INT), none, "4 13 \"\" 6", { R"("@export_file" annotation requires a variable of type "String", "Array[String]", or "PackedStringArray", but type "int" was given instead. @2:1)" } },
		{ "@export_node_path", "var x: int", builtin(Variant::INT), none, "22 26 \"\" 6", { R"("@export_node_path" annotation requires a variable of type "NodePath" or "Array[NodePath]", but type "int" was given instead. @2:1)" } },
		{ "@export_multiline", "var x: int", builtin(Variant::INT), none, "4 18 \"\" 6", { R"("@export_multiline" annotation requires a variable of type "String", "Array[String]", "PackedStringArray", "Dictionary", or "Array[Dictionary]", but type "int" was given instead. @2:1)" } },
		{ "@export_enum(\"A\")", "var x: float", builtin(Variant::FLOAT), none, "2 2 \"A\" 6", { R"("@export_enum" annotation requires a variable of type "int", "Array[int]", "PackedByteArray", "PackedInt32Array", "PackedInt64Array", "String", "Array[String]", or "PackedStringArray", but type "float" was given instead. @2:1)" } },
		{ "@export_range(0, 1)", "var x: String", builtin(Variant::STRING), none, "3 1 \"0.0,1.0\" 6", { R"("@export_range" annotation requires a variable of type "float", "Array[float]", "PackedFloat32Array", or "PackedFloat64Array", but type "String" was given instead. @2:1)" } },
		{ "@export_flags_2d_render", "var x: bool", builtin(Variant::BOOL), none, "2 7 \"\" 6", { R"("@export_flags_2d_render" annotation requires a variable of type "int", "Array[int]", "PackedByteArray", "PackedInt32Array", or "PackedInt64Array", but type "bool" was given instead. @2:1)" } },
		// The given type is the variable's own, not its element's.
		{ "@export_color_no_alpha", "var x: Array[int]", oet::array_of(builtin(Variant::INT)), none, "20 21 \"\" 6", { R"("@export_color_no_alpha" annotation requires a variable of type "Color", "Array[Color]", or "PackedColorArray", but type "Array[int]" was given instead. @2:1)" } },
		{ "@export_dir", "var x: Vector2", builtin(Variant::VECTOR2), none, "4 14 \"\" 6", { R"("@export_dir" annotation requires a variable of type "String", "Array[String]", or "PackedStringArray", but type "Vector2" was given instead. @2:1)" } },
	};
	oet::check_cases(cases, std::size(cases));
}

TEST(OVScriptParserExport, OneExportPerVariable) {
	using oet::builtin;
	const oet::DT none;
	const char *twice = R"(Annotation "@export" cannot be used with another "@export" annotation. @3:1)";
	const oet::ExportCase cases[] = {
		// The first export wins; the second is rejected and changes nothing.
		{ "@export_range(0, 10)\n@export", "var x: float", builtin(Variant::FLOAT), none, "3 1 \"0.0,10.0\" 6", { twice } },
		{ "@export_storage\n@export", "var x: int", builtin(Variant::INT), none, "2 0 \"\" 2", { twice } },
		{ "@export\n@export_custom(1, \"0,5\")", "var x: int", builtin(Variant::INT), none, "2 0 \"\" 6", { R"(Annotation "@export_custom" cannot be used with another "@export" annotation. @3:1)" } },
		{ "@export\n@export_storage", "var x: int", builtin(Variant::INT), none, "2 0 \"\" 6", { R"(Annotation "@export_storage" cannot be used with another "@export" annotation. @3:1)" } },
	};
	oet::check_cases(cases, std::size(cases));

	// A static variable stays unexported whichever export it gets.
	oet::ExportClasses classes;
	for (const char *annotation : { "@export", "@export_storage", "@export_custom(1, \"\")", "@export_range(0, 1)" }) {
		SCOPED_TRACE(annotation);
		oet::ExportRun run;
		run.run({ annotation, "static var x: float", builtin(Variant::FLOAT), none, "", {} });
		const std::string name = std::string(annotation).substr(0, std::string(annotation).find('('));
		EXPECT_EQ(run.errors(), std::vector<std::string>{ "Annotation \"" + name + "\" cannot be applied to a static variable. @2:1" });
		EXPECT_FALSE(run.variable->exported);
		EXPECT_EQ(oet::describe(run.variable->export_info), "0 0 \"\" 6");
	}
}

TEST(OVScriptParserExport, StorageAndCustomExports) {
	using oet::builtin;
	const oet::DT none;
	const oet::ExportCase cases[] = {
		{ "@export_storage", "var x: int", builtin(Variant::INT), none, "2 0 \"\" 2", {} },
		{ "@export_storage", "var x: Texture2D", oet::native_type("Texture2D"), none, "24 0 \"\" 2 Texture2D", {} },
		{ "@export_storage", "var x", oet::unknown(), none, "0 0 \"\" 131074", {} },
		{ "@export_custom(1, \"0,5,or_less\")", "var x: int", builtin(Variant::INT), none, "2 1 \"0,5,or_less\" 6", {} },
		{ "@export_custom(18, \"\", 4102)", "var x: String", builtin(Variant::STRING), none, "4 18 \"\" 4102", {} },
	};
	oet::check_cases(cases, std::size(cases));

	// The storage export replaces the whole description, name included.
	oet::ExportClasses classes;
	oet::ExportRun run;
	run.run({ "@export_storage", "var speed: float", builtin(Variant::FLOAT), none, "", {} });
	EXPECT_EQ(to_std(run.variable->export_info.name), "speed");
}

TEST(OVScriptParserExport, GroupsDescribeThemselves) {
	struct Case {
		const char *source;
		const char *name;
		uint32_t usage;
		const char *prefix;
	};
	const Case cases[] = {
		{ "@export_group(\"Movement\", \"move_\")", "Movement", PROPERTY_USAGE_GROUP, "move_" },
		{ "@export_group(\"Movement\")", "Movement", PROPERTY_USAGE_GROUP, "" },
		{ "@export_subgroup(\"Jump\", \"jump_\")", "Jump", PROPERTY_USAGE_SUBGROUP, "jump_" },
		{ "@export_category(\"Stats\")", "Stats", PROPERTY_USAGE_CATEGORY, "" },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(test.source);
		OVScriptParser parser;
		parser.parse(String("extends Node\n") + test.source + "\nvar x\n", "res://test.ov");
		ASSERT_TRUE(parser.get_errors().is_empty());
		const OVScriptParser::ClassNode::Member &group = parser.get_root_class()->members[0];
		ASSERT_EQ(group.type, OVScriptParser::ClassNode::Member::GROUP);
		ovscript_annotation_test::resolve_literals(group.annotation);
		// The analyzer applies a group with no target.
		EXPECT_TRUE(group.annotation->apply(&parser, nullptr, parser.get_root_class()));
		EXPECT_EQ(to_std(group.annotation->export_info.name), test.name);
		EXPECT_EQ(group.annotation->export_info.usage, test.usage);
		EXPECT_EQ(to_std(group.annotation->export_info.hint_string), test.prefix);
		EXPECT_TRUE(parser.get_errors().is_empty());
	}
}

TEST(OVScriptParserExport, MisuseThatOnlyTheParserCanCauseIsNoParseError) {
	oet::ExportClasses classes;
	OVScriptParser parser;
	parser.parse("extends Node\n@export_custom(1, \"\")\n@export_range(0, 1)\nvar x: int\n@export_group(\"G\")\nfunc f():\n\tpass\n", "res://test.ov");
	ASSERT_TRUE(parser.get_errors().is_empty());
	OVScriptParser::ClassNode *root = parser.get_root_class();
	OVScriptParser::VariableNode *variable = root->members[0].variable;
	OVScriptParser::AnnotationNode *custom = variable->annotations.front()->get();
	OVScriptParser::AnnotationNode *range = variable->annotations.back()->get();
	OVScriptParser::AnnotationNode *group = root->members[1].annotation;
	OVScriptParser::FunctionNode *function = root->members[2].function;

	// Each returns false through the engine's error report.
	EXPECT_FALSE(custom->apply(&parser, variable, root)); // Fewer than two resolved arguments.
	EXPECT_FALSE(group->apply(&parser, nullptr, root)); // No resolved name.
	ovscript_annotation_test::resolve_literals(range);
	EXPECT_FALSE(range->apply(&parser, function, root)); // Not a variable.
	EXPECT_TRUE(parser.get_errors().is_empty());
	EXPECT_FALSE(variable->exported);

	// A null class.
	OVScriptParser::AnnotationNode fresh_range = *range;
	fresh_range.is_applied = false;
	EXPECT_FALSE(fresh_range.apply(&parser, variable, nullptr));
	EXPECT_FALSE(variable->exported);
	EXPECT_TRUE(parser.get_errors().is_empty());
}
