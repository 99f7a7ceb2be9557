// Type specifiers as the analyzer resolves them: built-in types, typed
// containers, engine classes and their enums, enums of the global scope and
// of built-in types, classes in scope and nested classes, local constants,
// global classes and classes of other scripts; with the errors of each form.
//
// These need the member, expression and identifier passes of the analyzer
// and the compiler's inner-class scripts; they are enabled once those are in.

#include "core/config/project_settings.h"
#include "core/object/script_language.h"
#include "tests/support/ovscript_analyzer_frame_loader.h"
#include "tests/support/ovscript_analyzer_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct AnalyzerTypesCase {
	const char *source;
	const char *type; // Of the member "x"; null when not looked at.
	std::vector<std::string> errors; // "line:column: message"
};

} // namespace

// Each case is analyzed alone; its errors are compared whole.
class OVScriptAnalyzerFrameTypesCheck : public OVScriptAnalyzerTest {
protected:
	void check(const std::vector<AnalyzerTypesCase> &p_cases) {
		for (const AnalyzerTypesCase &c : p_cases) {
			// On disk too: a class named through another class is looked up
			// in the script object of its file.
			write_script("test.ov", c.source);
			const auto script = analyze_text(c.source);
			ASSERT_EQ(script->parse_result, OK) << c.source;
			EXPECT_EQ(script->errors(), c.errors) << c.source;
			if (c.type != nullptr) {
				EXPECT_EQ(script->member_type("x"), c.type) << c.source;
			}
		}
	}
};

TEST_F(OVScriptAnalyzerFrameTypesCheck, BuiltinTypesAndContainers) {
	check({
			{ "var x: int\n", "int", {} },
			{ "var x: Variant\n", "Variant", {} },
			{ "var x: Array[int]\n", "Array[int]", {} },
			{ "var x: Dictionary[String, Node]\n", "Dictionary[String, Node]", {} },
			// A Variant slot leaves the container untyped there.
			{ "var x: Array[Variant]\n", "Array", {} },
			{ "var x: Dictionary[Variant, Variant]\n", "Dictionary", {} },
			{ "var x: Variant.Type\n", "Variant.Type", {} },
			{ "var x: Vector2.Axis\n", "Vector2.Axis", {} },
			{ "var x: Array[int, int]\n", nullptr, { "1:6: Typed arrays require exactly one collection element type." } },
			{ "var x: Dictionary[int]\n", nullptr, { "1:6: Typed dictionaries require exactly two collection element types." } },
			{ "var x: int[String]\n", nullptr, { "1:6: Only arrays and dictionaries can specify collection element types." } },
			// The element type is resolved, and its error reported, first.
			{ "var x: Array[Nope]\n", "Array", { "1:13: Could not find type \"Nope\" in the current scope." } },
			{ "var x: Variant.Nope\n", nullptr, { "1:16: Name \"Nope\" is not a nested type of \"Variant\"." } },
			{ "var x: Variant.Type.X\n", nullptr, { "1:21: Variant only contains enum types, which do not have nested types." } },
			{ "var x: int.Nope\n", nullptr, { "1:12: Name \"Nope\" is not a nested type of \"int\"." } },
			{ "var x: Vector2.Axis.X\n", nullptr, { "1:21: Built-in types only contain enum types, which do not have nested types." } },
	});
	// The specifier keeps its result, enums and failures included, so a
	// second look at it answers the same without a cyclic-reference error.
	const struct {
		const char *source;
		OVScriptParser::DataType::Kind kind;
	} stored[] = {
		{ "var x: Variant.Type\n", OVScriptParser::DataType::ENUM },
		{ "var x: Vector2.Axis\n", OVScriptParser::DataType::ENUM },
		{ "var x: Nope\n", OVScriptParser::DataType::VARIANT },
	};
	for (const auto &c : stored) {
		const auto script = analyze_text(c.source);
		const OVScriptParser::TypeNode *specifier = script->member("x")->variable->datatype_specifier;
		ASSERT_NE(specifier, nullptr);
		EXPECT_EQ(specifier->get_datatype().kind, c.kind) << c.source;
	}
}

TEST_F(OVScriptAnalyzerFrameTypesCheck, EngineClassesAndEnums) {
	check({
			{ "var x: Node\n", "Node", {} },
			{ "var x: Node.ProcessMode\n", "Node.ProcessMode", {} },
			// An enum of the engine base is named without its class.
			{ "extends Node\nvar x: ProcessMode\n", "Node.ProcessMode", {} },
			{ "var x: Error\n", "Error", {} },
			{ "var x: Node.Nope\n", nullptr, { "1:13: Could not find type \"Nope\" in \"Node\"." } },
			{ "var x: Node.ProcessMode.X\n", nullptr, { "1:25: Enums cannot contain nested types." } },
			{ "var x: Error.X\n", nullptr, { "1:14: Enums cannot contain nested types." } },
			{ "var x: Nope\n", "Variant", { "1:6: Could not find type \"Nope\" in the current scope." } },
			// The engine class comes before a class in scope of that name.
			{ "class Node2D:\n\tpass\nvar x: Node2D\n", "Node2D", { "1:7: Class \"Node2D\" hides a native class." } },
	});
	const auto script = analyze_text("class Node2D:\n\tpass\nvar x: Node2D\n");
	EXPECT_EQ(script->member("x")->get_datatype().kind, OVScriptParser::DataType::NATIVE);
	const auto with_enum = analyze_text("var x: E\nenum E { A, B }\n");
	EXPECT_EQ(with_enum->member("x")->get_datatype().kind, OVScriptParser::DataType::ENUM);
}

TEST_F(OVScriptAnalyzerFrameTypesCheck, ClassesInScopeAndLocalConstants) {
	check({
			{ "var x: Inner\nclass Inner:\n\tpass\n", "Inner", {} },
			{ "var x: Inner.Deep\nclass Inner:\n\tclass Deep:\n\t\tpass\n", "Deep", {} },
			{ "var x: E\nenum E { A, B }\n", nullptr, {} },
			{ "var v\nvar x: v\n", nullptr, { "2:6: \"v\" is a variable but does not contain a type." } },
			{ "const C = 1\nvar x: C\n", nullptr, { "2:6: \"C\" is a constant but does not contain a type." } },
			// Through a class name only its constants, enums and classes are seen.
			{ "var x: Inner.q\nclass Inner:\n\tvar q\n", nullptr, { "1:14: Could not find type \"q\" under base \"Inner\"." } },
			{ "var x: Inner.q\nclass Inner:\n\tconst q = 1\n", nullptr, { "1:14: Member \"q\" under base \"Inner\" is not a valid type." } },
			{ "func f(p):\n\tvar y: p\n", nullptr, { "2:12: Local parameter \"p\" cannot be used as a type." } },
			{ "func f():\n\tvar v = 1\n\tvar y: v\n", nullptr, { "3:12: Local variable \"v\" cannot be used as a type." } },
			{ "func f():\n\tconst C = 1\n\tvar y: C\n", nullptr, { "3:12: Local constant \"C\" is not a valid type." } },
	});
}

TEST_F(OVScriptAnalyzerFrameTypesCheck, PreloadedScriptsAsTypes) {
	OVScriptAnalyzerFrameOutlineLoaderScope loader;
	write_script("tbase.ov", "extends Node\nclass Inner:\n\tpass\n");
	check({
			{ "const P = preload(\"res://tbase.ov\")\nvar x: P\n", "res://tbase.ov", {} },
			{ "const P = preload(\"res://tbase.ov\")\nvar x: P.Inner\n", "Inner", {} },
			{ "func f():\n\tconst P = preload(\"res://tbase.ov\")\n\tvar y: P\n", nullptr, {} },
			{ "func f():\n\tvar y: P\n\tconst P = preload(\"res://tbase.ov\")\n", nullptr, { "2:12: Local constant \"P\" is not resolved at this point." } },
	});
}

TEST_F(OVScriptAnalyzerFrameTypesCheck, GlobalClasses) {
	write_script("types_global.ov", "class_name AnalyzerTypesGlobal\nextends Node2D\n");
	if (!ScriptServer::is_global_class("AnalyzerTypesGlobal")) {
		ScriptServer::add_global_class("AnalyzerTypesGlobal", "Node2D", "OVScript", "res://types_global.ov", false, false);
	}
	// A global class of another language whose script cannot be loaded is
	// a bad type with a message, never a type made from a missing script.
	if (!ScriptServer::is_global_class("AnalyzerTypesForeign")) {
		ScriptServer::add_global_class("AnalyzerTypesForeign", "Node", "OtherLanguage", "res://missing_foreign.other", false, false);
	}
	check({
			{ "var x: AnalyzerTypesGlobal\n", "AnalyzerTypesGlobal", {} },
			{ "var x: AnalyzerTypesForeign\n", "Variant", { "1:6: Could not load global class \"AnalyzerTypesForeign\" from \"res://missing_foreign.other\"." } },
	});
	// An autoload singleton names the class of its script; one whose script
	// is unknown (a scene not yet in the tree) gives no type and no message.
	OVScriptAnalyzerFrameOutlineLoaderScope loader;
	write_script("types_auto.ov", "extends Node2D\n");
	ProjectSettings *project = ProjectSettings::get_singleton();
	project->add_autoload({ "AnalyzerTypesAuto", "res://types_auto.ov", true });
	project->add_autoload({ "AnalyzerTypesAutoScene", "res://types_auto.tscn", true });
	check({
			{ "var x: AnalyzerTypesAuto\n", "res://types_auto.ov", {} },
			{ "var x: AnalyzerTypesAutoScene\n", "Variant", {} },
	});
	project->remove_autoload("AnalyzerTypesAuto");
	project->remove_autoload("AnalyzerTypesAutoScene");

	const auto script = analyze_text("var x: AnalyzerTypesGlobal\n");
	const OVScriptParser::DataType type = script->member("x")->get_datatype();
	EXPECT_EQ(type.kind, OVScriptParser::DataType::CLASS);
	EXPECT_FALSE(type.is_meta_type);
	EXPECT_EQ(type.native_type, StringName("Node2D"));
	// Naming a global class raises its script to inheritance only.
	ASSERT_TRUE(script->parser.get_dependency_parsers().has("res://types_global.ov"));
	EXPECT_GE(script->parser.get_dependency_parsers()["res://types_global.ov"]->get_status(), OVScriptParserRef::INHERITANCE_RESOLVED);
}
