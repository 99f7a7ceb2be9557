// The language's services for tools and the debugger: delimiters, templates,
// new function text, validation, function lookup, indentation, the public
// functions, constants and annotations, the globals the debugger shows, and
// the stack-level queries with and without frames.

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "modules/ovscript/ovscript_instance.h"

#include "support/ovscript_analyzer_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class OVScriptEditorTest : public OVScriptAnalyzerTest {
protected:
	struct ValidateResult {
		bool ok = false;
		std::vector<std::string> functions;
		std::vector<std::string> errors; // "path:line:column: message"
	};

	ValidateResult validate(const std::string &p_source, const char *p_path = "res://edited.ov") {
		ValidateResult result;
		List<String> functions;
		List<ScriptLanguage::ScriptError> errors;
		result.ok = language->validate(String::utf8(p_source.c_str()), p_path, &functions, &errors);
		for (const String &function : functions) {
			result.functions.push_back(to_std(function));
		}
		for (const ScriptLanguage::ScriptError &error : errors) {
			result.errors.push_back(to_std(error.path) + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " + to_std(error.message));
		}
		return result;
	}
};

std::vector<std::string> editor_strings(const Vector<String> &p_strings) {
	std::vector<std::string> out;
	for (const String &s : p_strings) {
		out.push_back(to_std(s));
	}
	return out;
}

// A call pushed on the calling thread's script stack for the lifetime of the
// object, as the virtual machine pushes one for each call it runs.
class EditorPushedCall {
	OVScriptLanguage *language;
	OVScriptLanguage::CallFrame frame;
	int32_t ip = 0;

public:
	int32_t line = 0;

	EditorPushedCall(OVScriptLanguage *p_language, OVScriptFunction *p_function, OVScriptInstance *p_instance, Variant *p_stack, int p_line) :
			language(p_language), line(p_line) {
		language->enter_function(&frame, p_instance, p_function, p_stack, &ip, &line);
	}
	~EditorPushedCall() { language->exit_function(&frame); }
};

// A debugger that runs a probe on the stopped thread and records the flags of
// each stop.
class EditorProbeDebugger : public EngineDebugger {
public:
	struct Stop {
		bool can_continue = false;
		bool is_error = false;
	};
	std::vector<Stop> stops;
	std::function<void()> probe;

	void send_message(const String &, const Array &) override {}
	void send_error(const String &, const String &, int, const String &, const String &, bool, ErrorHandlerType) override {}
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override {
		stops.push_back({ p_can_continue, p_is_error_breakpoint });
		if (probe) {
			probe();
		}
	}
	EditorProbeDebugger() {
		singleton = this;
		script_debugger = memnew(ScriptDebugger);
	}
};

} // namespace

TEST_F(OVScriptEditorTest, DelimitersAndFixedAnswers) {
	EXPECT_EQ(editor_strings(language->get_comment_delimiters()), (std::vector<std::string>{ "#" }));
	EXPECT_EQ(editor_strings(language->get_doc_comment_delimiters()), (std::vector<std::string>{ "##" }));
	EXPECT_EQ(editor_strings(language->get_string_delimiters()), (std::vector<std::string>{ "\" \"", "' '", "\"\"\" \"\"\"", "''' '''" }));

	// Completion succeeds without touching its outputs; lookup is unavailable
	// and leaves its result alone.
	List<ScriptLanguage::CodeCompletionOption> options;
	bool force = true;
	String hint = "kept";
	EXPECT_EQ(language->complete_code("var x = ", "res://a.ov", nullptr, &options, force, hint), OK);
	EXPECT_TRUE(options.is_empty());
	EXPECT_TRUE(force);
	EXPECT_EQ(to_std(hint), "kept");
	ScriptLanguage::LookupResult lookup;
	lookup.location = 42;
	EXPECT_EQ(language->lookup_code("var x", "x", "res://a.ov", nullptr, lookup), ERR_UNAVAILABLE);
	EXPECT_EQ(lookup.location, 42);

	List<String> extensions;
	language->get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(to_std(extensions.front()->get()), "ov");
	EXPECT_EQ(language->preferred_file_name_casing(), ScriptLanguage::SCRIPT_NAME_CASING_SNAKE_CASE);
}

TEST_F(OVScriptEditorTest, MakeTemplateFillsPlaceholders) {
	struct Case {
		const char *template_text;
		const char *class_name;
		const char *base;
		const char *expected;
	};
	const Case cases[] = {
		{ "class_name _CLASS_\nextends _BASE_\n\nfunc _ready():\n_TS_pass\n", "player_character", "Node2D", "class_name PlayerCharacter\nextends Node2D\n\nfunc _ready():\n\tpass\n" },
		// The snake-case placeholder is never read as "_CLASS_" plus a tail.
		{ "var _CLASS_SNAKE_CASE_ := _CLASS_", "PlayerCharacter", "", "var player_character := PlayerCharacter" },
		{ "_CLASS_SNAKE_CASE_|_CLASS_", "", "Node", "_|_" },
		{ "_CLASS_SNAKE_CASE_|_CLASS_", "3d mover", "Node", "_3d_mover|_3dMover" },
		{ "_CLASS_", "my-tool!", "Node", "MyTool_" },
		{ "_BASE_ _BASE_", "A", "res://base thing.ov", "res://base thing.ov res://base thing.ov" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.class_name);
		Ref<Script> script = language->make_template(c.template_text, c.class_name, c.base);
		Ref<OVScript> ov_script = script;
		ASSERT_TRUE(ov_script.is_valid());
		EXPECT_EQ(to_std(ov_script->get_source_code()), c.expected);
		EXPECT_FALSE(ov_script->is_valid()); // Not compiled.
	}
	EXPECT_TRUE(language->get_built_in_templates("Node").is_empty());
}

TEST_F(OVScriptEditorTest, MakeFunctionWritesAnEmptyBody) {
	struct Case {
		const char *name;
		std::vector<const char *> args;
		const char *expected;
	};
	const Case cases[] = {
		{ "idle", {}, "func idle() -> void:\n\tpass # Replace with function body.\n" },
		{ "jump", { " height : float ", "force" }, "func jump(height: float, force) -> void:\n\tpass # Replace with function body.\n" },
		{ "f", { "x:", "a:Dictionary:x" }, "func f(x, a: Dictionary:x) -> void:\n\tpass # Replace with function body.\n" },
	};
	for (const Case &c : cases) {
		PackedStringArray args;
		for (const char *arg : c.args) {
			args.push_back(arg);
		}
		EXPECT_EQ(to_std(language->make_function("Unused", c.name, args)), c.expected);
	}
}

TEST_F(OVScriptEditorTest, ValidateListsFunctionsOfAGoodScript) {
	const std::string source =
			"extends Node\n"
			"\n"
			"func _ready():\n"
			"\tpass\n"
			"\n"
			"class Mover:\n"
			"\tvar speed := 1\n"
			"\n"
			"\tfunc step(delta: float) -> void:\n"
			"\t\tspeed += 1\n"
			"\n"
			"\tclass Wheel:\n"
			"\t\tfunc spin():\n"
			"\t\t\tpass\n"
			"\n"
			"static func make() -> int:\n"
			"\treturn 1\n";
	ValidateResult result = validate(source);
	EXPECT_TRUE(result.ok);
	EXPECT_TRUE(result.errors.empty());
	EXPECT_EQ(result.functions, (std::vector<std::string>{ "_ready:3", "Mover.step:9", "Mover.Wheel.spin:13", "make:16" }));

	// Without output lists only the result is given.
	EXPECT_TRUE(language->validate(String::utf8(source.c_str()), "res://edited.ov"));
}

TEST_F(OVScriptEditorTest, ValidateReportsErrorsWithPositions) {
	struct Case {
		const char *source;
		std::vector<std::string> errors;
	};
	const Case cases[] = {
		// A parse error.
		{ "func f():\n\tvar x = \n", { "res://edited.ov:2:11: Expected expression for variable initial value after \"=\"." } },
		// An analysis error.
		{ "func f():\n\treturn missing_name\n", { "res://edited.ov:2:12: Identifier \"missing_name\" not declared in the current scope." } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		ValidateResult result = validate(c.source);
		EXPECT_FALSE(result.ok);
		EXPECT_EQ(result.errors, c.errors);
		EXPECT_TRUE(result.functions.empty());
		// Failure is reported through the result also without an error list.
		EXPECT_FALSE(language->validate(c.source, "res://edited.ov"));
	}
}

TEST_F(OVScriptEditorTest, ValidateAppendsErrorsOfDependencies) {
	write_script("broken.ov", "extends Node\nfunc f(:\n");
	ValidateResult result = validate("extends \"res://broken.ov\"\nfunc g():\n\tpass\n");
	EXPECT_FALSE(result.ok);
	// The validated script's own error first, then the dependency's errors
	// under the dependency's path.
	ASSERT_GE(result.errors.size(), 2u);
	EXPECT_EQ(result.errors[0], "res://edited.ov:1:1: Could not resolve super class inheritance from \"res://broken.ov\".");
	for (size_t i = 1; i < result.errors.size(); i++) {
		EXPECT_EQ(result.errors[i].rfind("res://broken.ov:2:", 0), 0u) << result.errors[i];
	}
}

TEST_F(OVScriptEditorTest, FindFunctionSeesOnlyTopLevelFunctions) {
	struct Case {
		const char *source;
		const char *name;
		int line;
	};
	const Case cases[] = {
		{ "extends Node\n\nvar x = 1\n\nfunc shoot():\n\tpass\n", "shoot", 5 },
		{ "static func shoot() -> void:\n\tpass\n", "shoot", 1 },
		{ "func match():\n\tpass\n", "match", 1 },
		{ "class Gun:\n\tfunc shoot():\n\t\tpass\n", "shoot", -1 },
		{ "class Gun:\n\tfunc shoot():\n\t\tpass\n\nfunc shoot():\n\tpass\n", "shoot", 5 },
		{ "func aim():\n\tpass\n", "shoot", -1 },
		// The tokenizer's error comes before the function.
		{ "var s = \"open\nfunc shoot():\n\tpass\n", "shoot", -1 },
		{ "func", "shoot", -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		EXPECT_EQ(language->find_function(c.name, c.source), c.line);
	}
}

TEST_F(OVScriptEditorTest, AutoIndentRebuildsLevelsInTheRange) {
	struct Case {
		const char *code;
		int from;
		int to;
		const char *expected;
	};
	const Case cases[] = {
		// 4, 8 and 2 spaces: levels 1, 2 and 0; comment and blank lines kept.
		{ "a\n    b\n        c\n  # note\n\n  d", 0, 5, "a\n\tb\n\t\tc\n  # note\n\nd" },
		// A dedent to a count between two open levels opens a level of its own.
		{ "a\n  b\n      c\n    d", 0, 3, "a\n\tb\n\t\tc\n\t\td" },
		// Lines outside the range keep their text but shape the levels.
		{ "a\n  b\n      c\n  d\n   e", 2, 3, "a\n  b\n\t\tc\n\td\n   e" },
		{ " x \t", 0, 0, "\tx" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.code);
		String code = c.code;
		language->auto_indent_code(code, c.from, c.to);
		EXPECT_EQ(to_std(code), c.expected);
	}
	EXPECT_EQ(to_std(language->get_indent_unit()), "\t");
}

TEST_F(OVScriptEditorTest, PublicFunctionsConstantsAndAnnotations) {
	List<MethodInfo> functions;
	language->get_public_functions(&functions);
	std::vector<std::string> names;
	for (const MethodInfo &info : functions) {
		names.push_back(to_std(info.name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "convert", "type_exists", "char", "ord", "range", "load", "inst_to_dict", "dict_to_inst", "Color8", "print_debug", "print_stack", "get_stack", "len", "is_instance_of", "preload", "assert" }));
	const MethodInfo &preload = functions.back()->prev()->get();
	ASSERT_EQ(preload.arguments.size(), 1);
	EXPECT_EQ(preload.arguments[0].type, Variant::STRING);
	EXPECT_EQ(preload.return_val.type, Variant::OBJECT);
	EXPECT_EQ(preload.return_val.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(to_std(preload.return_val.hint_string), "Resource");
	const MethodInfo &assert_info = functions.back()->get();
	ASSERT_EQ(assert_info.arguments.size(), 2);
	EXPECT_EQ(assert_info.arguments[0].type, Variant::BOOL);
	EXPECT_EQ(assert_info.arguments[1].type, Variant::STRING);
	ASSERT_EQ(assert_info.default_arguments.size(), 1);
	EXPECT_EQ(assert_info.default_arguments[0], Variant(String()));
	EXPECT_EQ(assert_info.return_val.type, Variant::NIL);
	EXPECT_EQ(assert_info.flags, METHOD_FLAGS_DEFAULT);

	List<Pair<String, Variant>> constants;
	language->get_public_constants(&constants);
	ASSERT_EQ(constants.size(), 4);
	std::vector<std::string> constant_names;
	for (const Pair<String, Variant> &constant : constants) {
		constant_names.push_back(to_std(constant.first));
		EXPECT_EQ(constant.second.get_type(), Variant::FLOAT);
	}
	EXPECT_EQ(constant_names, (std::vector<std::string>{ "PI", "TAU", "INF", "NAN" }));
	EXPECT_EQ(double(constants.front()->get().second), 3.141592653589793);
	EXPECT_EQ(double(constants.front()->next()->get().second), 6.283185307179586);
	EXPECT_TRUE(std::isinf(double(constants.back()->prev()->get().second)));
	const double nan_value = constants.back()->get().second;
	uint64_t nan_bits = 0;
	std::memcpy(&nan_bits, &nan_value, sizeof(nan_bits));
	EXPECT_EQ(nan_bits, 0x7FF8000000000000ull);

	List<MethodInfo> annotations;
	language->get_public_annotations(&annotations);
	ASSERT_FALSE(annotations.is_empty());
	EXPECT_EQ(to_std(annotations.front()->get().name), "@tool");
	bool has_export = false;
	for (const MethodInfo &info : annotations) {
		has_export = has_export || info.name == "@export";
	}
	EXPECT_TRUE(has_export);
}

// The globals table also holds the constants, the engine classes and the
// engine's singletons; the debugger shows only what the game added.
TEST_F(OVScriptEditorTest, GlobalsListOnlyWhatTheGameAdded) {
	language->add_global_constant("GAME_SPEED", 3);
	language->add_global_constant("PI", 3.0);
	Ref<OVScriptNativeClass> wrapper = memnew(OVScriptNativeClass("Node"));
	language->add_global_constant("NodeAlias", Variant(wrapper.ptr()));
	List<String> names;
	List<Variant> values;
	language->debug_get_globals(&names, &values);
	ASSERT_EQ(names.size(), values.size());
	std::vector<std::string> listed;
	for (const String &name : names) {
		listed.push_back(to_std(name));
	}
	EXPECT_EQ(listed, (std::vector<std::string>{ "GAME_SPEED" }));
	EXPECT_EQ(values.front()->get(), Variant(3));
}

TEST_F(OVScriptEditorTest, StackQueriesOnAnEmptyStack) {
	EXPECT_EQ(language->debug_get_stack_level_count(), 0);
	EXPECT_EQ(to_std(language->debug_get_error()), "");

	ErrorCapture capture;
	EXPECT_EQ(language->debug_get_stack_level_line(0), -1);
	EXPECT_EQ(to_std(language->debug_get_stack_level_function(0)), "");
	EXPECT_EQ(to_std(language->debug_get_stack_level_source(0)), "");
	List<String> names;
	List<Variant> values;
	language->debug_get_stack_level_locals(0, &names, &values);
	language->debug_get_stack_level_members(0, &names, &values);
	EXPECT_TRUE(names.is_empty());
	EXPECT_TRUE(values.is_empty());
	EXPECT_EQ(language->debug_get_stack_level_instance(0), nullptr);
	const size_t query_errors = capture.errors.size();
	EXPECT_EQ(to_std(language->debug_parse_stack_level_expression(0, "1 + 1")), "");

	const std::vector<std::string> functions = { "debug_get_stack_level_line", "debug_get_stack_level_function", "debug_get_stack_level_source", "debug_get_stack_level_locals", "debug_get_stack_level_members", "debug_get_stack_level_instance" };
	ASSERT_EQ(query_errors, functions.size());
	for (size_t i = 0; i < functions.size(); i++) {
		EXPECT_EQ(capture.errors[i].function, functions[i]);
		EXPECT_EQ(capture.errors[i].file, "modules/ovscript/ovscript_editor.cpp");
		EXPECT_NE(capture.errors[i].error.find("p_level"), std::string::npos) << capture.errors[i].error;
		EXPECT_NE(capture.errors[i].error.find("(int)_call_stack_size"), std::string::npos) << capture.errors[i].error;
	}
}

TEST_F(OVScriptEditorTest, StackQueriesReadTheFrames) {
	language->track_call_stacks = true;
	language->max_call_stack = 1024;

	OVScriptFunction outer_fn;
	outer_fn.name = "_process";
	outer_fn.source_path = "res://outer.ov";
	outer_fn.stack_slots = 2;
	OVScriptFunction inner_fn;
	inner_fn.name = "attack";
	inner_fn.source_path = "res://inner.ov";
	inner_fn.stack_slots = 4;
	inner_fn._static = true;
	inner_fn.local_scopes.push_back({ 3, 2, true, "power" });
	inner_fn.local_scopes.push_back({ 4, 3, true, "hits" });
	inner_fn.local_scopes.push_back({ 5, 9, true, "ghost" }); // Beyond the value stack: left out.
	inner_fn.local_scopes.push_back({ 9, 3, false, "hits" });

	Variant outer_stack[2];
	Variant inner_stack[4] = { Variant(), Variant(), 6, 2 };
	{
		EditorPushedCall outer(language, &outer_fn, nullptr, outer_stack, 12);
		EditorPushedCall middle(language, &outer_fn, nullptr, outer_stack, 20);
		EditorPushedCall inner(language, &inner_fn, nullptr, inner_stack, 7);

		EXPECT_EQ(language->debug_get_stack_level_count(), 3);
		EXPECT_EQ(language->debug_get_stack_level_line(0), 7);
		EXPECT_EQ(to_std(language->debug_get_stack_level_function(0)), "attack");
		EXPECT_EQ(to_std(language->debug_get_stack_level_source(0)), "res://inner.ov");
		EXPECT_EQ(language->debug_get_stack_level_line(2), 12);
		EXPECT_EQ(to_std(language->debug_get_stack_level_source(2)), "res://outer.ov");
		inner.line = 8; // The virtual machine moves the line in place.
		EXPECT_EQ(language->debug_get_stack_level_line(0), 8);

		List<String> names;
		List<Variant> values;
		language->debug_get_stack_level_locals(0, &names, &values);
		ASSERT_EQ(names.size(), 2);
		EXPECT_EQ(to_std(names.front()->get()), "power");
		EXPECT_EQ(to_std(names.back()->get()), "hits");
		EXPECT_EQ(values.front()->get(), Variant(6));
		EXPECT_EQ(values.back()->get(), Variant(2));

		// A call without an instance has no members, no instance and no
		// expression value, and none of these is an error.
		ErrorCapture capture;
		names.clear();
		values.clear();
		language->debug_get_stack_level_members(0, &names, &values);
		EXPECT_TRUE(names.is_empty());
		EXPECT_EQ(language->debug_get_stack_level_instance(0), nullptr);
		EXPECT_EQ(to_std(language->debug_parse_stack_level_expression(0, "power * hits")), "");
		EXPECT_TRUE(capture.errors.empty());

		for (int level : { 3, -1 }) {
			capture.clear();
			EXPECT_EQ(language->debug_get_stack_level_line(level), -1);
			ASSERT_EQ(capture.errors.size(), 1u);
			EXPECT_EQ(capture.errors[0].function, "debug_get_stack_level_line");
		}
	}
	EXPECT_EQ(language->debug_get_stack_level_count(), 0);
	language->track_call_stacks = false;
}

// Evaluation at a level runs constant calls only: it reads locals and the
// owner's state, and a call that would change the owner does not run.
TEST_F(OVScriptEditorTest, ExpressionAtALevelRunsConstantCallsOnly) {
	language->track_call_stacks = true;
	language->max_call_stack = 1024;

	Ref<OVScript> script;
	script.instantiate();
	OVScript::MemberInfo health;
	health.index = 0;
	script->member_indices.insert("health", health);
	OVScript::MemberInfo stale;
	stale.index = 5; // Beyond the instance's values, as after a reload.
	script->member_indices.insert("stale", stale);

	Node *owner = memnew(Node);
	owner->set_name("Hero");
	{
		OVScriptInstance instance;
		instance.owner = owner;
		instance.owner_object_id = owner->get_instance_id();
		instance.script = script;
		instance.member_values.push_back(100);

		OVScriptFunction fn;
		fn.name = "hit";
		fn.source_path = "res://hero.ov";
		fn.stack_slots = 3;
		fn.local_scopes.push_back({ 2, 2, true, "damage" });
		Variant stack[3] = { Variant(), Variant(), 15 };
		EditorPushedCall call(language, &fn, &instance, stack, 5);

		EXPECT_EQ(language->debug_get_stack_level_instance(0), &instance);
		List<String> names;
		List<Variant> values;
		language->debug_get_stack_level_members(0, &names, &values);
		ASSERT_EQ(names.size(), 1);
		EXPECT_EQ(to_std(names.front()->get()), "health");
		EXPECT_EQ(values.front()->get(), Variant(100));

		EXPECT_EQ(to_std(language->debug_parse_stack_level_expression(0, "damage * 2")), "30");
		EXPECT_EQ(to_std(language->debug_parse_stack_level_expression(0, "get_name()")), "&\"Hero\"");
		EXPECT_EQ(to_std(language->debug_parse_stack_level_expression(0, "damage +")), "");
		{
			ErrorCapture capture;
			language->debug_parse_stack_level_expression(0, "set_name(\"Villain\")");
			EXPECT_FALSE(capture.errors.empty());
		}
		EXPECT_EQ(to_std(String(owner->get_name())), "Hero");
	}
	memdelete(owner);
	language->track_call_stacks = false;
}

TEST_F(OVScriptEditorTest, BreaksStopOnlyWithAnActiveDebugger) {
	EXPECT_FALSE(language->break_to_debugger("Breakpoint"));
	EXPECT_FALSE(language->enter_debug_parse_break("res://bad.ov", 4, "Parser Error: x"));
	EXPECT_EQ(language->debug_get_stack_level_count(), 0);

	EditorProbeDebugger *debugger = memnew(EditorProbeDebugger);
	std::string seen_error;
	int seen_count = -1;
	debugger->probe = [&]() {
		seen_error = to_std(language->debug_get_error());
		seen_count = language->debug_get_stack_level_count();
	};
	EXPECT_TRUE(language->break_to_debugger("Breakpoint"));
	EXPECT_TRUE(language->break_to_debugger("Division by zero.", false));
	EXPECT_EQ(seen_error, "Division by zero.");
	EXPECT_EQ(seen_count, 0);
	ASSERT_EQ(debugger->stops.size(), 2u);
	EXPECT_TRUE(debugger->stops[0].can_continue);
	EXPECT_FALSE(debugger->stops[0].is_error);
	EXPECT_FALSE(debugger->stops[1].can_continue);
	EXPECT_TRUE(debugger->stops[1].is_error);
	EXPECT_EQ(to_std(language->debug_get_error()), "");

	// A parse-error stop shows one pseudo-level naming the failed script.
	std::vector<std::string> seen;
	debugger->probe = [&]() {
		seen.push_back(std::to_string(language->debug_get_stack_level_count()));
		seen.push_back(std::to_string(language->debug_get_stack_level_line(7)));
		seen.push_back(to_std(language->debug_get_stack_level_source(0)));
		seen.push_back(to_std(language->debug_get_stack_level_function(0)));
		seen.push_back(to_std(language->debug_get_error()));
		seen.push_back(language->debug_get_stack_level_instance(0) ? "instance" : "none");
	};
	EXPECT_TRUE(language->enter_debug_parse_break("res://bad.ov", 4, "Parser Error: x"));
	EXPECT_EQ(seen, (std::vector<std::string>{ "1", "4", "res://bad.ov", "", "Parser Error: x", "none" }));
	EXPECT_FALSE(debugger->stops.back().can_continue);
	EXPECT_TRUE(debugger->stops.back().is_error);
	EXPECT_EQ(language->debug_get_stack_level_count(), 0);

	// A worker thread does not stop on a parse error.
	bool worker_stopped = true;
	int worker_count = -1;
	std::thread([&]() {
		worker_stopped = language->enter_debug_parse_break("res://bad.ov", 4, "Parser Error: x");
		worker_count = language->debug_get_stack_level_count();
	}).join();
	EXPECT_FALSE(worker_stopped);
	EXPECT_EQ(worker_count, 0);
	EXPECT_EQ(debugger->stops.size(), 3u);
	memdelete(debugger);
}
