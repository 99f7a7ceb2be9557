// The compile driver and the class tables it fills: member and static
// records with their indices, constants, signals, functions and the implicit
// initializers, inner-class scripts across recompiles, and the errors of
// class preparation with their lines.

#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_compiler.h"
#include "tests/support/ovscript_analyzer_test.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// "name=index" for each record, in table order.
std::string compiler_classes_records(const HashMap<StringName, OVScript::MemberInfo> &p_records) {
	std::string out;
	for (const KeyValue<StringName, OVScript::MemberInfo> &E : p_records) {
		out += (out.empty() ? "" : " ") + to_std(String(E.key)) + "=" + std::to_string(E.value.index);
	}
	return out;
}

template <typename T>
std::string compiler_classes_keys(const HashMap<StringName, T> &p_map) {
	std::string out;
	for (const KeyValue<StringName, T> &E : p_map) {
		out += (out.empty() ? "" : " ") + to_std(String(E.key));
	}
	return out;
}

// The script of a class given by its inner-class names ("" for the main class, "A/B" for B inside A).
OVScript *compiler_classes_find(OVScript *p_main, const std::string &p_path) {
	OVScript *script = p_main;
	std::string rest = p_path;
	while (!rest.empty() && script) {
		const size_t slash = rest.find('/');
		const std::string name = rest.substr(0, slash);
		rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
		const Ref<OVScript> *inner = script->inner_classes.getptr(StringName(name.c_str()));
		script = inner ? inner->ptr() : nullptr;
	}
	return script;
}

struct CompilerClassesResult {
	std::unique_ptr<AnalyzedScript> analyzed;
	Ref<OVScript> script;
	Error error = OK;
	std::string message;
	int line = -2;
	int column = -2;
};

} // namespace

class OVScriptCompilerClassesTest : public OVScriptAnalyzerTest {
protected:
	// Parses and analyzes a source (which must analyze cleanly unless told
	// otherwise), then compiles it into the script given, or into a new one.
	CompilerClassesResult compile_text(const std::string &p_source, Ref<OVScript> p_script = Ref<OVScript>(), bool p_keep_state = false, bool p_expect_clean = true) {
		CompilerClassesResult result;
		result.analyzed = analyze_text(p_source);
		if (p_expect_clean) {
			EXPECT_TRUE(result.analyzed->errors().empty()) << p_source << (result.analyzed->errors().empty() ? "" : result.analyzed->errors()[0]);
		}
		return compile_analyzed(std::move(result.analyzed), p_script, p_keep_state);
	}

	CompilerClassesResult compile_analyzed(std::unique_ptr<AnalyzedScript> p_analyzed, Ref<OVScript> p_script = Ref<OVScript>(), bool p_keep_state = false) {
		CompilerClassesResult result;
		result.analyzed = std::move(p_analyzed);
		result.script = p_script;
		if (result.script.is_null()) {
			result.script.instantiate();
			result.script->source_path = "res://test.ov";
			result.script->source_path_set = true;
		}
		OVScriptCompiler compiler;
		result.error = compiler.compile(&result.analyzed->parser, result.script.ptr(), p_keep_state);
		result.message = to_std(compiler.get_error_message());
		result.line = compiler.get_error_line();
		result.column = compiler.get_error_column();
		return result;
	}
};

struct CompilerClassesMemberCase {
	const char *source;
	const char *class_path; // Inner-class names from the main class, "" for the main class.
	const char *members; // member_indices, in order.
	const char *own_members; // own_members, sorted.
	const char *statics; // static_indices, in order.
};

TEST_F(OVScriptCompilerClassesTest, MemberAndStaticRecordsTakeTheirIndices) {
	const CompilerClassesMemberCase cases[] = {
		// Inherited records keep their indices; a group takes an instance slot
		// and is named after the count of own members before it.
		{ "class Base:\n\tvar x\n\tvar y\n\tvar z\n"
		  "class Derived extends Base:\n\tvar a\n\t@export_group(\"Motion\")\n\tvar b\n",
				"Derived", "x=0 y=1 z=2 a=3 @group_1_Motion=4 b=5", "@group_1_Motion a b", "" },
		{ "var p\nvar q\n@export_category(\"Stats\")\nvar r\n", "", "p=0 q=1 @group_2_Stats=2 r=3", "@group_2_Stats p q r", "" },
		// Static variables are numbered from 0 per class, apart from instance members.
		{ "static var s1 = 1\nvar m\nstatic var s2: int\nclass Inner:\n\tstatic var t\n\tvar u\n", "", "m=0", "m", "s1=0 s2=1" },
		{ "static var s1 = 1\nvar m\nstatic var s2: int\nclass Inner:\n\tstatic var t\n\tvar u\n", "Inner", "u=0", "u", "t=0" },
		// An inner class extending its outer class copies the outer's records.
		{ "class_name CompilerOuter\nvar o1\nvar o2\nclass Inner extends CompilerOuter:\n\tvar i1\n", "Inner", "o1=0 o2=1 i1=2", "i1", "" },
		// Deeper nesting: each class is prepared after its outer class.
		{ "class A:\n\tvar a1\n\tclass B extends A:\n\t\tvar b1\n", "A/B", "a1=0 b1=1", "b1", "" },
	};
	for (const CompilerClassesMemberCase &test : cases) {
		SCOPED_TRACE(test.source);
		CompilerClassesResult result = compile_text(test.source);
		ASSERT_EQ(result.error, OK) << result.message;
		OVScript *script = compiler_classes_find(result.script.ptr(), test.class_path);
		ASSERT_NE(script, nullptr);
		EXPECT_EQ(compiler_classes_records(script->member_indices), test.members);
		std::vector<std::string> own;
		for (const StringName &name : script->own_members) {
			own.push_back(to_std(String(name)));
		}
		std::sort(own.begin(), own.end());
		std::string own_text;
		for (const std::string &name : own) {
			own_text += (own_text.empty() ? "" : " ") + name;
		}
		EXPECT_EQ(own_text, test.own_members);
		EXPECT_EQ(compiler_classes_records(script->static_indices), test.statics);
		EXPECT_EQ(script->static_values.size(), script->static_indices.size());
		EXPECT_TRUE(script->valid);
	}
}

TEST_F(OVScriptCompilerClassesTest, MemberRecordsCarryTypesAccessorsAndPropertyInfo) {
	CompilerClassesResult result = compile_text(
			"extends Node\n"
			"@export var speed: float = 1.0:\n\tset(value):\n\t\tspeed = value\n\tget:\n\t\treturn speed\n"
			"var health: int: set = set_health, get = get_health\n"
			"@export_range(0, 10) var level = 3\n"
			"var target: Node\n"
			"var anything\n"
			"func set_health(v: int):\n\thealth = v\n"
			"func get_health() -> int:\n\treturn health\n");
	ASSERT_EQ(result.error, OK) << result.message;
	OVScript *script = result.script.ptr();

	const OVScript::MemberInfo &speed = script->member_indices["speed"];
	EXPECT_EQ(speed.setter, StringName("@speed_setter"));
	EXPECT_EQ(speed.getter, StringName("@speed_getter"));
	EXPECT_EQ(speed.data_type.kind, OVScriptDataType::BUILTIN_TYPE);
	EXPECT_EQ(speed.data_type.variant_type, Variant::FLOAT);
	EXPECT_EQ(speed.property_info.type, Variant::FLOAT);
	EXPECT_EQ(to_std(speed.property_info.name), "speed");
	EXPECT_EQ(speed.property_info.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_SCRIPT_VARIABLE));
	// The accessor bodies are compiled under the names the record publishes.
	EXPECT_TRUE(script->functions.has("@speed_setter"));
	EXPECT_TRUE(script->functions.has("@speed_getter"));

	const OVScript::MemberInfo &health = script->member_indices["health"];
	EXPECT_EQ(health.setter, StringName("set_health"));
	EXPECT_EQ(health.getter, StringName("get_health"));
	EXPECT_EQ(health.property_info.usage, uint32_t(PROPERTY_USAGE_SCRIPT_VARIABLE));

	// An exported untyped member takes its type from the export; the hint always.
	const OVScript::MemberInfo &level = script->member_indices["level"];
	EXPECT_EQ(level.data_type.kind, OVScriptDataType::ANY_VALUE);
	EXPECT_EQ(level.property_info.type, Variant::INT);
	EXPECT_EQ(level.property_info.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(to_std(level.property_info.hint_string), to_std(result.analyzed->member("level")->variable->export_info.hint_string));
	EXPECT_FALSE(level.property_info.hint_string.is_empty());

	const OVScript::MemberInfo &target = script->member_indices["target"];
	EXPECT_EQ(target.data_type.kind, OVScriptDataType::ENGINE_CLASS);
	EXPECT_EQ(target.data_type.engine_class, StringName("Node"));
	EXPECT_EQ(script->member_indices["anything"].data_type.kind, OVScriptDataType::ANY_VALUE);

	ASSERT_TRUE(script->native.is_valid());
	EXPECT_EQ(script->native->get_name(), StringName("Node"));
	EXPECT_TRUE(script->base.is_null());
}

TEST_F(OVScriptCompilerClassesTest, ConstantsSignalsAndInnerClassesFillTheirTables) {
	CompilerClassesResult result = compile_text(
			"const A = 3\n"
			"enum Named { X, Y = 5 }\n"
			"enum { U, V }\n"
			"signal hit(amount: int)\n"
			"class Inner:\n\tconst B = \"b\"\n"
			"@rpc(\"any_peer\") func remote():\n\tpass\n");
	ASSERT_EQ(result.error, OK) << result.message;
	OVScript *script = result.script.ptr();

	EXPECT_EQ(compiler_classes_keys(script->constants), "A Named U V Inner");
	EXPECT_EQ(int64_t(script->constants["A"]), 3);
	const Dictionary named = script->constants["Named"];
	EXPECT_EQ(int64_t(named[StringName("X")]), 0);
	EXPECT_EQ(int64_t(named[StringName("Y")]), 5);
	EXPECT_EQ(int64_t(script->constants["U"]), 0);
	EXPECT_EQ(int64_t(script->constants["V"]), 1);
	OVScript *inner = compiler_classes_find(script, "Inner");
	ASSERT_NE(inner, nullptr);
	EXPECT_EQ(script->constants["Inner"].get_validated_object(), inner);
	EXPECT_EQ(to_std(String(inner->constants["B"])), "b");

	ASSERT_TRUE(script->signals.has("hit"));
	EXPECT_EQ(script->signals["hit"].arguments.size(), 1);
	EXPECT_TRUE(script->rpc_config.has(StringName("remote")));

	// Names of the inner-class scripts.
	EXPECT_EQ(inner->outer, script);
	EXPECT_EQ(inner->local_name, StringName("Inner"));
	EXPECT_EQ(inner->global_name, StringName());
	EXPECT_EQ(to_std(inner->qualified_name), to_std(result.analyzed->root()->fqcn + "::Inner"));
	EXPECT_EQ(to_std(inner->source_path), "res://test.ov");
	EXPECT_EQ(script->local_name, StringName());
	EXPECT_TRUE(inner->valid);
}

TEST_F(OVScriptCompilerClassesTest, FunctionsInitializersAndMethodInfo) {
	CompilerClassesResult result = compile_text(
			"extends Node\n"
			"var a: int\n"
			"@onready var r = 5\n"
			"func _init():\n\tpass\n"
			"static func util(x, y = 1, ...rest):\n\tpass\n"
			"func typed() -> int:\n\treturn 1\n"
			"func silent():\n\tpass\n"
			"func make():\n\tvar f = func(): return 1\n\tvar g = func named(): return 2\n\treturn [f, g]\n");
	ASSERT_EQ(result.error, OK) << result.message;
	OVScript *script = result.script.ptr();

	EXPECT_EQ(compiler_classes_keys(script->functions), "_init util typed silent make");
	// "_init" is the initializer and also an ordinary member function.
	EXPECT_EQ(script->init_function, script->functions["_init"]);
	ASSERT_NE(script->implicit_initializer, nullptr);
	EXPECT_EQ(script->implicit_initializer->get_name(), StringName("@implicit_new"));
	ASSERT_NE(script->implicit_ready, nullptr);
	EXPECT_EQ(script->implicit_ready->get_name(), StringName("@implicit_ready"));
	EXPECT_EQ(script->static_initializer, nullptr);

	const OVScriptFunction *util = script->functions["util"];
	EXPECT_TRUE(util->is_static());
	EXPECT_EQ(util->info.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC | METHOD_FLAG_VARARG));
	ASSERT_EQ(util->info.arguments.size(), 2);
	EXPECT_EQ(to_std(util->info.arguments[1].name), "y");
	ASSERT_EQ(util->info.default_arguments.size(), 1);
	EXPECT_EQ(int64_t(util->info.default_arguments[0]), 1);
	EXPECT_GE(util->rest_args_slot, 0);

	// Only a body that returns a value publishes the declared result type.
	const OVScriptFunction *typed = script->functions["typed"];
	EXPECT_EQ(typed->result_type.kind, OVScriptDataType::BUILTIN_TYPE);
	EXPECT_EQ(typed->result_type.variant_type, Variant::INT);
	EXPECT_EQ(typed->info.return_val.type, Variant::INT);
	const OVScriptFunction *silent = script->functions["silent"];
	EXPECT_EQ(silent->result_type.kind, OVScriptDataType::BUILTIN_TYPE);
	EXPECT_EQ(silent->result_type.variant_type, Variant::NIL);
	EXPECT_EQ(silent->info.return_val.type, Variant::NIL);
	EXPECT_EQ(silent->info.flags, uint32_t(METHOD_FLAG_NORMAL));

	// The lambda belongs to the function that makes it, never to the table.
	const OVScriptFunction *make = script->functions["make"];
	ASSERT_EQ(make->lambda_functions.size(), 2);
	EXPECT_EQ(make->lambda_functions[0]->get_name(), StringName("<anonymous lambda>"));
	EXPECT_EQ(make->lambda_functions[1]->get_name(), StringName("named"));
	EXPECT_FALSE(script->functions.has("named"));
	EXPECT_EQ(script->lambda_captures.size(), 2u);
}

TEST_F(OVScriptCompilerClassesTest, NoReadyFunctionWithoutOnreadyAndStaticInitializerWithStaticData) {
	CompilerClassesResult result = compile_text("var a = 1\nstatic var s = 2\nclass Inner:\n\tvar b\n");
	ASSERT_EQ(result.error, OK) << result.message;
	EXPECT_EQ(result.script->implicit_ready, nullptr);
	ASSERT_NE(result.script->static_initializer, nullptr);
	OVScript *inner = compiler_classes_find(result.script.ptr(), "Inner");
	ASSERT_NE(inner, nullptr);
	EXPECT_EQ(inner->static_initializer, nullptr);
	ASSERT_NE(inner->implicit_initializer, nullptr);
	// A successful compile leaves no error and the line at -1.
	EXPECT_EQ(result.message, "");
	EXPECT_EQ(result.line, -1);
	EXPECT_EQ(result.column, -1);
}

TEST_F(OVScriptCompilerClassesTest, RecompileReusesInnerClassScriptsAsAsked) {
	const char *source = "class Inner:\n\tvar a\n\tclass Deep:\n\t\tvar b\nclass Other:\n\tvar c\n";
	CompilerClassesResult first = compile_text(source);
	ASSERT_EQ(first.error, OK) << first.message;
	Ref<OVScript> inner = first.script->inner_classes["Inner"];
	Ref<OVScript> deep = inner->inner_classes["Deep"];
	Ref<OVScript> other = first.script->inner_classes["Other"];

	// With the state kept, every inner class keeps its script object.
	CompilerClassesResult kept = compile_text(source, first.script, true);
	ASSERT_EQ(kept.error, OK) << kept.message;
	EXPECT_EQ(kept.script->inner_classes["Inner"].ptr(), inner.ptr());
	EXPECT_EQ(kept.script->inner_classes["Inner"]->inner_classes["Deep"].ptr(), deep.ptr());
	EXPECT_EQ(kept.script->inner_classes["Other"].ptr(), other.ptr());

	// Without it, only an orphaned script of the same qualified name comes back.
	language->add_orphaned_subclass(other->qualified_name, other->get_instance_id());
	CompilerClassesResult fresh = compile_text(source, first.script, false);
	ASSERT_EQ(fresh.error, OK) << fresh.message;
	EXPECT_NE(fresh.script->inner_classes["Inner"].ptr(), inner.ptr());
	EXPECT_EQ(fresh.script->inner_classes["Other"].ptr(), other.ptr());
	EXPECT_TRUE(fresh.script->inner_classes["Inner"]->valid);

	// A class removed from the source is gone from the table.
	CompilerClassesResult fewer = compile_text("class Inner:\n\tvar a\n", first.script, true);
	ASSERT_EQ(fewer.error, OK) << fewer.message;
	EXPECT_EQ(compiler_classes_keys(fewer.script->inner_classes), "Inner");
	EXPECT_EQ(compiler_classes_keys(fewer.script->constants), "Inner");
	EXPECT_EQ(compiler_classes_records(fewer.script->inner_classes["Inner"]->member_indices), "a=0");
}

TEST_F(OVScriptCompilerClassesTest, FailedRecompileLeavesNoClassMarkedValid) {
	CompilerClassesResult first = compile_text("var m\nclass Inner:\n\tvar a\n");
	ASSERT_EQ(first.error, OK) << first.message;
	Ref<OVScript> inner = first.script->inner_classes["Inner"];
	ASSERT_TRUE(inner->valid);

	// The main class's function fails after every class was prepared again.
	std::unique_ptr<AnalyzedScript> analyzed = analyze_text("var m\nfunc f():\n\tconst C = 1\nclass Inner:\n\tvar a\n");
	ASSERT_TRUE(analyzed->errors().empty());
	OVScriptParser::FunctionNode *f = analyzed->member("f")->function;
	static_cast<OVScriptParser::ConstantNode *>(f->body->statements[0])->initializer->is_constant = false;
	CompilerClassesResult second = compile_analyzed(std::move(analyzed), first.script, true);
	EXPECT_EQ(second.error, ERR_PARSE_ERROR);
	EXPECT_EQ(second.message, "Local constant must have a constant value as initializer.");
	EXPECT_EQ(second.line, 3);
	EXPECT_FALSE(first.script->valid);
	EXPECT_EQ(first.script->inner_classes["Inner"].ptr(), inner.ptr());
	EXPECT_FALSE(inner->valid);
}

TEST_F(OVScriptCompilerClassesTest, PreparationErrorsReportTheirClassAndLine) {
	// A class that shadows an engine class: the analyzer reports it, and the
	// compiler refuses it too, at the class's line.
	{
		CompilerClassesResult result = compile_text("extends Node\nvar a\nclass Node2D:\n\tvar b\n", Ref<OVScript>(), false, false);
		EXPECT_EQ(result.error, ERR_ALREADY_EXISTS);
		EXPECT_EQ(result.message, "The class \"Node2D\" shadows a native class");
		EXPECT_EQ(result.line, 3);
		EXPECT_FALSE(result.script->valid);
	}
	// Two classes of the file whose bases name each other: the class met again is named.
	{
		std::unique_ptr<AnalyzedScript> analyzed = analyze_text("class A:\n\tvar a\nclass B extends A:\n\tvar b\n");
		ASSERT_TRUE(analyzed->errors().empty());
		OVScriptParser::ClassNode *a = analyzed->member("A")->m_class;
		OVScriptParser::ClassNode *b = analyzed->member("B")->m_class;
		OVScriptParser::DataType b_type = b->base_type;
		b_type.class_type = b;
		a->base_type = b_type;
		CompilerClassesResult result = compile_analyzed(std::move(analyzed));
		EXPECT_EQ(result.error, ERR_PARSE_ERROR);
		EXPECT_EQ(result.message, "Cyclic class reference for \"A\".");
		EXPECT_EQ(result.line, 1);
	}
	// A base whose engine class is missing from the language's globals.
	{
		std::unique_ptr<AnalyzedScript> analyzed = analyze_text("extends Node\nvar a\n");
		ASSERT_TRUE(analyzed->errors().empty());
		language->global_indices.erase("Node");
		CompilerClassesResult result = compile_analyzed(std::move(analyzed));
		EXPECT_EQ(result.error, ERR_BUG);
		EXPECT_EQ(result.message, "Compiler bug (please report): script native type is null.");
		EXPECT_EQ(result.line, 0);
		EXPECT_EQ(result.column, 0);
	}
}

TEST_F(OVScriptCompilerClassesTest, DependencyThatFailsToCompileFailsTheCompile) {
	// The analysis of the main script reads only the dependency's interface;
	// its body fails when the dependencies are completed.
	write_script("compiler_classes_dep.ov", "class_name CompilerClassesDep\nextends Node\nfunc f():\n\treturn missing_name\n");
	ScriptServer::add_global_class(StringName("CompilerClassesDep"), StringName("Node"), StringName("OVScript"), "res://compiler_classes_dep.ov", false, false);
	ErrorCapture capture;
	CompilerClassesResult result = compile_text("extends Node\nvar dep: CompilerClassesDep\n");
	EXPECT_NE(result.error, OK);
	EXPECT_EQ(result.message, "Failed to compile depended scripts.");
	EXPECT_EQ(result.line, 0);
	EXPECT_EQ(result.column, 0);
	// The main script itself compiled.
	EXPECT_TRUE(result.script->valid);
}

TEST_F(OVScriptCompilerClassesTest, ScriptsWithStaticDataAreKeptAliveUnlessUnloadable) {
	struct StaticCase {
		const char *source;
		bool kept;
	};
	const StaticCase cases[] = {
		{ "static var s = 1\nclass Inner:\n\tvar a\n", true },
		{ "var a\nclass Inner:\n\tclass Deep:\n\t\tstatic var s = 1\n", true },
		{ "@static_unload\nstatic var s = 1\n", false },
		{ "var a\nclass Inner:\n\tvar b\n", false },
	};
	for (const StaticCase &test : cases) {
		SCOPED_TRACE(test.source);
		CompilerClassesResult result = compile_text(test.source);
		ASSERT_EQ(result.error, OK) << result.message;
		// The cache's hold is the only one besides the test's own.
		EXPECT_EQ(result.script->get_reference_count(), test.kept ? 2 : 1);
	}
}

TEST_F(OVScriptCompilerClassesTest, ClassesNestedPastTheLimitAreRefusedInsteadOfRecursing) {
	// Each level holds the next; the innermost classes lie past the limit,
	// and the parser refuses them before anything recurses that deep.
	std::string source;
	const int levels = 600;
	for (int i = 0; i < levels; i++) {
		source += std::string(i, '\t') + "class C" + std::to_string(i) + ":\n";
	}
	source += std::string(levels, '\t') + "var a\n";
	const std::vector<std::string> messages = analyze_text(source)->messages();
	EXPECT_NE(std::find(messages.begin(), messages.end(), "Too many levels of nested classes."), messages.end());
}
