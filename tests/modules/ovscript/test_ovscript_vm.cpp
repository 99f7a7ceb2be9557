// The virtual machine run on compiled scripts: each case compiles a small
// script and calls its static function "f" without an instance, then checks
// the returned value and the run-time errors reported.

#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_compiler.h"
#include "modules/ovscript/ovscript_function_state.h"
#include "modules/ovscript/ovscript_instance.h"
#include "scene/main/node.h"
#include "tests/support/ovscript_analyzer_test.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <string>
#include <vector>

namespace {

struct vm_case {
	const char *name;
	std::string source;
	std::vector<Variant> args;
	Variant expected;
	std::string error; // Text the run-time error must contain; empty: no error.
};

// A callable that calls a script function again with the arguments it gets;
// each level also takes some native stack, as engine calls in between do.
class VMRecurseCallable : public CallableCustom {
public:
	OVScriptFunction *function = nullptr;
	size_t padding = 0;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	uint32_t hash() const override { return uint32_t(uintptr_t(this)); }
	String get_as_text() const override { return "recurse"; }
	CompareEqualFunc get_compare_equal_func() const override { return &_equal; }
	CompareLessFunc get_compare_less_func() const override { return &_less; }
	ObjectID get_object() const override { return ObjectID(); }
	bool is_valid() const override { return true; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		volatile char *scratch = static_cast<volatile char *>(alloca(padding + 1));
		scratch[0] = 0;
		r_return_value = function->call(nullptr, p_arguments, p_argcount, r_call_error);
	}
};

std::string vm_text(const Variant &p_value) {
	return to_std(Variant::get_type_name(p_value.get_type())) + ":" + to_std(p_value.stringify());
}

} // namespace

class OVScriptVMTest : public OVScriptAnalyzerTest {
protected:
	std::vector<std::unique_ptr<AnalyzedScript>> analyzed;

	Ref<OVScript> vm_compile(const std::string &p_source) {
		std::unique_ptr<AnalyzedScript> script = analyze_text(p_source);
		EXPECT_TRUE(script->errors().empty()) << p_source << (script->errors().empty() ? "" : script->errors()[0]);
		Ref<OVScript> result;
		result.instantiate();
		result->source_path = "res://vm_test.ov";
		result->source_path_set = true;
		OVScriptCompiler compiler;
		const Error err = compiler.compile(&script->parser, result.ptr(), false);
		EXPECT_EQ(err, OK) << to_std(compiler.get_error_message()) << "\n"
						   << p_source;
		analyzed.push_back(std::move(script));
		return result;
	}

	static OVScriptFunction *vm_function(const Ref<OVScript> &p_script, const char *p_name = "f") {
		OVScriptFunction **found = p_script.is_valid() ? p_script->functions.getptr(StringName(p_name)) : nullptr;
		return found ? *found : nullptr;
	}

	static Variant vm_call(OVScriptFunction *p_function, const std::vector<Variant> &p_args, Callable::CallError &r_err) {
		std::vector<const Variant *> pointers;
		for (const Variant &arg : p_args) {
			pointers.push_back(&arg);
		}
		return p_function->call(nullptr, pointers.empty() ? nullptr : pointers.data(), int(pointers.size()), r_err);
	}

	void run_cases(const std::vector<vm_case> &p_cases) {
		for (const vm_case &test_case : p_cases) {
			SCOPED_TRACE(test_case.name);
			Ref<OVScript> script = vm_compile(test_case.source);
			OVScriptFunction *function = vm_function(script);
			ASSERT_NE(function, nullptr);
			ErrorCapture capture;
			Callable::CallError err;
			const Variant result = vm_call(function, test_case.args, err);
			EXPECT_EQ(err.error, Callable::CallError::CALL_OK);
			EXPECT_EQ(vm_text(result), vm_text(test_case.expected));
			if (test_case.error.empty()) {
				EXPECT_TRUE(capture.errors.empty()) << (capture.errors.empty() ? "" : capture.errors[0].error);
			} else {
				ASSERT_EQ(capture.errors.size(), 1u);
				const CapturedError &report = capture.errors[0];
				EXPECT_NE(report.error.find(test_case.error), std::string::npos) << report.error;
				EXPECT_EQ(report.type, ERROR_TYPE_SCRIPT);
				EXPECT_EQ(report.file, "res://vm_test.ov");
				EXPECT_EQ(report.function, "f");
				EXPECT_GT(report.line, 0);
			}
		}
	}
};

static Array vm_array(std::initializer_list<Variant> p_values) {
	Array array;
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}

TEST_F(OVScriptVMTest, OperatorsEvaluateAndReportInvalidOperands) {
	run_cases({
			{ "untyped operands take the cached operator", "static func f(a, b):\n\treturn a + b\n", { 1, 2 }, 3, "" },
			{ "typed operands take the validated operator", "static func f(a: int, b: int) -> int:\n\treturn a * b + 1\n", { 3, 4 }, 13, "" },
			{ "nil equals nil", "static func f(a, b):\n\treturn a == b\n", { Variant(), Variant() }, true, "" },
			{ "comparison and logic", "static func f(a, b):\n\treturn a < b and not (a == b)\n", { 1.5, 2 }, true, "" },
			{ "impossible operands stop the call with an error", "static func f(a, b):\n\tvar c = a + b\n\treturn 7\n", { 1, "x" }, Variant(), "Invalid operands 'int' and 'String' in operator '+'" },
			{ "integer division by zero is an error", "static func f(a, b):\n\treturn a / b\n", { 1, 0 }, Variant(), "Division by zero" },
	});
}

TEST_F(OVScriptVMTest, CachedOperatorFallsBackWhenOperandTypesChange) {
	Ref<OVScript> script = vm_compile("static func f(a, b):\n\treturn a + b\n");
	OVScriptFunction *function = vm_function(script);
	ASSERT_NE(function, nullptr);
	Callable::CallError err;
	EXPECT_EQ(vm_text(vm_call(function, { 1, 2 }, err)), "int:3");
	// The first run filled the cache of int + int.
	bool found = false;
	for (int i = 0; i + 5 < function->code.size(); i++) {
		if (function->code[i] == OVScriptFunction::OPCODE_OPERATOR_CACHED && function->code[i + 5] == ((Variant::INT << 8) | Variant::INT)) {
			found = true;
			EXPECT_EQ(function->code[i + 6], int(Variant::INT));
		}
	}
	EXPECT_TRUE(found);
	EXPECT_EQ(vm_text(vm_call(function, { 1.5, 2 }, err)), "float:3.5");
	EXPECT_EQ(vm_text(vm_call(function, { "a", "b" }, err)), "String:ab");
	EXPECT_EQ(vm_text(vm_call(function, { 4, 5 }, err)), "int:9");
}

// Integer division and modulo are cached after their first run; a zero
// divisor met later still stops the call with the error, never a crash.
TEST_F(OVScriptVMTest, CachedIntegerDivisionStillReportsZeroDivisors) {
	struct {
		const char *source;
		const char *first; // f(7, -2)
		const char *second; // f(9, 4)
		const char *error;
	} cases[] = {
		{ "static func f(a: int, b: int):\n\treturn a % b\n", "int:1", "int:1", "Modulo by zero" },
		{ "static func f(a: int, b: int):\n\treturn a / b\n", "int:-3", "int:2", "Division by zero" },
		{ "static func f(a, b):\n\treturn a % b\n", "int:1", "int:1", "Modulo by zero" },
	};
	for (const auto &test_case : cases) {
		SCOPED_TRACE(test_case.source);
		Ref<OVScript> script = vm_compile(test_case.source);
		OVScriptFunction *function = vm_function(script);
		ASSERT_NE(function, nullptr);
		Callable::CallError err;
		EXPECT_EQ(vm_text(vm_call(function, { 7, -2 }, err)), test_case.first);
		EXPECT_EQ(vm_text(vm_call(function, { 9, 4 }, err)), test_case.second);
		ErrorCapture capture;
		EXPECT_EQ(vm_text(vm_call(function, { 5, 0 }, err)), "Nil:<null>");
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_NE(capture.errors[0].error.find(test_case.error), std::string::npos) << capture.errors[0].error;
	}

	// Integer vectors never take the cached way: their divisor is tested as
	// 32-bit components, which an int that is not zero can still make zero.
	Ref<OVScript> script = vm_compile("static func f(a, b):\n\treturn a % b\n");
	OVScriptFunction *function = vm_function(script);
	ASSERT_NE(function, nullptr);
	Callable::CallError err;
	EXPECT_EQ(vm_text(vm_call(function, { Vector2i(5, 7), 3 }, err)), "Vector2i:(2, 1)");
	ErrorCapture capture;
	EXPECT_EQ(vm_text(vm_call(function, { Vector2i(5, 7), int64_t(1) << 32 }, err)), "Nil:<null>");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_NE(capture.errors[0].error.find("Modulo by zero"), std::string::npos) << capture.errors[0].error;
}

TEST_F(OVScriptVMTest, TypedStoresCastsAndTypeTests) {
	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	typed_ints.push_back(4);
	Ref<RefCounted> counted;
	counted.instantiate();
	run_cases({
			{ "a typed store converts", "static func f(x):\n\tvar n: int = x\n\treturn n\n", { 2.9 }, 2, "" },
			{ "a typed store of an unconvertible value is an error", "static func f(x):\n\tvar n: int = x\n\treturn n\n", { vm_array({ 1 }) }, Variant(), "Trying to assign value of type 'Array' to a variable of type 'int'" },
			{ "a typed array store shares a matching array", "static func f(x):\n\tvar a: Array[int] = x\n\ta.append(5)\n\treturn x\n", { typed_ints }, vm_array({ 4, 5 }), "" },
			{ "a typed array store refuses an untyped array", "static func f(x):\n\tvar a: Array[int] = x\n\treturn 1\n", { vm_array({ 1 }) }, Variant(), "typed array" },
			{ "an engine-class store refuses another class", "static func f(x):\n\tvar n: Node = x\n\treturn 1\n", { Variant(counted.ptr()) }, Variant(), "to a variable of type 'Node'" },
			{ "an engine-class store takes nil", "static func f(x):\n\tvar n: Node = x\n\treturn n\n", { Variant() }, Variant(), "" },
			{ "is tests a built-in type", "static func f(x):\n\treturn [x is int, x is String]\n", { 3 }, vm_array({ true, false }), "" },
			{ "is tests an engine class", "static func f(x):\n\treturn [x is RefCounted, x is Node]\n", { Variant(counted.ptr()) }, vm_array({ true, false }), "" },
			{ "as converts built-in values", "static func f(x):\n\treturn x as int\n", { 2.7 }, 2, "" },
			{ "as to another engine class yields nil", "static func f(x):\n\treturn x as Node\n", { Variant(counted.ptr()) }, Variant(), "" },
			{ "a typed return converts strictly", "static func f(x) -> int:\n\treturn x\n", { 2.9 }, 2, "" },
			{ "a typed return refuses with the type's default", "static func f(x) -> int:\n\treturn x\n", { "s" }, 0, "Trying to return value of type 'String'" },
	});
}

TEST_F(OVScriptVMTest, FreedObjectsAreRefusedByTestsCastsAndCalls) {
	Node *node = memnew(Node);
	const Variant freed = node;
	memdelete(node);
	run_cases({
			{ "is on a freed object", "static func f(x):\n\treturn x is Node\n", { freed }, Variant(), "previously freed" },
			{ "cast of a freed object", "static func f(x):\n\treturn x as Node\n", { freed }, Variant(), "previously freed" },
			{ "typed store of a freed object", "static func f(x):\n\tvar n: Node = x\n\treturn 1\n", { freed }, Variant(), "previously freed" },
			{ "validated method call on an object freed meanwhile", "static func f(n: Node):\n\tn.free()\n\treturn n.get_child_count()\n", { Variant(memnew(Node)) }, Variant(), "previously freed" },
			{ "validated method call on nil", "static func f(n: Node):\n\treturn n.get_child_count()\n", { Variant() }, Variant(), "null value" },
			{ "await on a freed object", "static func f(x):\n\tawait x\n\treturn 1\n", { freed }, Variant(), "previously freed" },
	});
}

TEST_F(OVScriptVMTest, ContainersAndAccess) {
	Dictionary expected_dictionary;
	expected_dictionary["a"] = 2;
	run_cases({
			{ "array literal", "static func f(x):\n\treturn [1, x, \"s\"]\n", { 2 }, vm_array({ 1, 2, "s" }), "" },
			{ "a repeated dictionary key keeps the last value", "static func f(x):\n\treturn {x: 1, \"a\": 2}\n", { "a" }, expected_dictionary, "" },
			{ "typed array literal", "static func f():\n\tvar a: Array[int] = [1, 2]\n\treturn a.get_typed_builtin()\n", {}, int(Variant::INT), "" },
			{ "keyed read and write", "static func f():\n\tvar d = {\"k\": 5}\n\td[\"k\"] += 1\n\treturn d[\"k\"]\n", {}, 6, "" },
			{ "named read of a dictionary key", "static func f():\n\tvar d = {\"k\": 5}\n\treturn d.k\n", {}, 5, "" },
			{ "a missing key is an error", "static func f():\n\tvar d = {\"k\": 5}\n\treturn d[\"z\"]\n", {}, Variant(), "Invalid access" },
			{ "an index past the end is an error", "static func f(a: Array):\n\treturn a[3]\n", { vm_array({ 1 }) }, Variant(), "Out of bounds get index" },
			{ "an untyped index past the end is an error", "static func f(a):\n\treturn a[3]\n", { vm_array({ 1 }) }, Variant(), "Invalid access" },
			{ "member write of a vector", "static func f():\n\tvar v = Vector2(1, 2)\n\tv.x = 5\n\treturn v.x\n", {}, 5.0, "" },
			{ "typed member write of a vector", "static func f():\n\tvar v: Vector2 = Vector2(1, 2)\n\tv.y += 1\n\treturn v\n", {}, Vector2(1, 3), "" },
			{ "indexed write of a typed array", "static func f(a: Array) -> Array:\n\ta[0] = 9\n\treturn a\n", { vm_array({ 1, 2 }) }, vm_array({ 9, 2 }), "" },
	});
}

TEST_F(OVScriptVMTest, CallsOfEveryKind) {
	run_cases({
			{ "validated utility", "static func f(x: int):\n\treturn absi(x)\n", { -4 }, 4, "" },
			{ "utility by name on untyped values", "static func f(x):\n\treturn abs(x)\n", { -2.5 }, 2.5, "" },
			{ "language utility", "static func f(x):\n\treturn len(x)\n", { "abc" }, 3, "" },
			{ "a failing language utility is an error", "static func f(x):\n\treturn len(x)\n", { 5 }, Variant(), "can't provide a length" },
			{ "validated built-in method", "static func f(x: String):\n\treturn x.to_upper()\n", { "ab" }, "AB", "" },
			{ "dynamic method call", "static func f(x):\n\treturn x.size()\n", { vm_array({ 1, 2 }) }, 2, "" },
			{ "dynamic call of a missing method is an error", "static func f(x):\n\treturn x.nothing_here()\n", { vm_array({}) }, Variant(), "nothing_here" },
			{ "engine methods through method binds", "static func f():\n\tvar n = Node.new()\n\tn.set_name(\"a\")\n\tvar s = n.get_name()\n\tn.free()\n\treturn s\n", {}, StringName("a"), "" },
			{ "constructors", "static func f():\n\treturn Vector3i(1, 2, 3)\n", {}, Vector3i(1, 2, 3), "" },
	});
}

TEST_F(OVScriptVMTest, LoopsOfEveryForm) {
	PackedFloat32Array floats;
	floats.push_back(0.5f);
	floats.push_back(1.5f);
	Dictionary keys;
	keys["a"] = 1;
	keys["b"] = 2;
	struct loop_case {
		const char *type;
		Variant container;
		Array expected;
	};
	const std::vector<loop_case> loops = {
		{ "", vm_array({ 4, "x" }), vm_array({ 4, "x" }) },
		{ "int", 3, vm_array({ 0, 1, 2 }) },
		{ "int", -3, vm_array({}) },
		{ "float", 2.5, vm_array({ 0.0, 1.0, 2.0 }) },
		{ "Vector2", Vector2(0.5, 2.0), vm_array({ 0.5, 1.5 }) },
		{ "Vector2i", Vector2i(2, 5), vm_array({ 2, 3, 4 }) },
		{ "Vector3", Vector3(0, 1, 0.25), vm_array({ 0.0, 0.25, 0.5, 0.75 }) },
		{ "Vector3i", Vector3i(5, 0, -2), vm_array({ 5, 3, 1 }) },
		{ "String", "abc", vm_array({ "a", "b", "c" }) },
		{ "String", "", vm_array({}) },
		{ "Dictionary", keys, vm_array({ "a", "b" }) },
		{ "Array", vm_array({ 1, 2 }), vm_array({ 1, 2 }) },
		{ "PackedFloat32Array", floats, vm_array({ 0.5, 1.5 }) },
	};
	std::vector<vm_case> cases;
	std::vector<std::string> names;
	names.reserve(loops.size());
	for (const loop_case &loop : loops) {
		names.push_back(std::string("for over ") + (*loop.type ? loop.type : "an untyped value") + " " + to_std(loop.container.stringify()));
		const std::string parameter = *loop.type ? std::string("x: ") + loop.type : std::string("x");
		cases.push_back({ names.back().c_str(), "static func f(" + parameter + "):\n\tvar r = []\n\tfor i in x:\n\t\tr.append(i)\n\treturn r\n", { loop.container }, loop.expected, "" });
	}
	cases.push_back({ "range with a negative step", "static func f():\n\tvar r = []\n\tfor i in range(5, 0, -2):\n\t\tr.append(i)\n\treturn r\n", {}, vm_array({ 5, 3, 1 }), "" });
	cases.push_back({ "range with the wrong sign of step", "static func f():\n\tvar r = []\n\tfor i in range(0, 5, -1):\n\t\tr.append(i)\n\treturn r\n", {}, vm_array({}), "" });
	cases.push_back({ "range of a bound", "static func f(n):\n\tvar r = []\n\tfor i in range(n):\n\t\tr.append(i)\n\treturn r\n", { 3 }, vm_array({ 0, 1, 2 }), "" });
	cases.push_back({ "an array that grows goes on to its new end", "static func f():\n\tvar a = [1]\n\tvar r = []\n\tfor i in a:\n\t\tr.append(i)\n\t\tif a.size() < 3:\n\t\t\ta.append(i + 1)\n\treturn r\n", {}, vm_array({ 1, 2, 3 }), "" });
	cases.push_back({ "while, break and continue", "static func f():\n\tvar i = 0\n\tvar r = []\n\twhile true:\n\t\ti += 1\n\t\tif i == 2:\n\t\t\tcontinue\n\t\tif i > 4:\n\t\t\tbreak\n\t\tr.append(i)\n\treturn r\n", {}, vm_array({ 1, 3, 4 }), "" });
	run_cases(cases);
}

TEST_F(OVScriptVMTest, MatchDefaultsAndRestArguments) {
	const std::string match = "static func f(x):\n\tmatch x:\n\t\t1:\n\t\t\treturn \"one\"\n\t\t\"a\", \"b\":\n\t\t\treturn \"letter\"\n\t\t[var p, _]:\n\t\t\treturn p\n\t\t_:\n\t\t\treturn \"other\"\n";
	run_cases({
			{ "match a literal", match, { 1 }, "one", "" },
			{ "match one of several literals", match, { "b" }, "letter", "" },
			{ "match an array pattern with a binding", match, { vm_array({ 7, 8 }) }, 7, "" },
			{ "match the wildcard", match, { 2.5 }, "other", "" },
			{ "a default argument runs its initialiser", "static func f(a, b = 10):\n\treturn a + b\n", { 1 }, 11, "" },
			{ "a supplied argument skips the initialiser", "static func f(a, b = 10):\n\treturn a + b\n", { 1, 2 }, 3, "" },
			{ "extra arguments fill the rest array", "static func f(a, ...rest):\n\treturn rest\n", { 1, 2, 3 }, vm_array({ 2, 3 }), "" },
			{ "no extra arguments leave it empty", "static func f(a, ...rest):\n\treturn rest\n", { 1 }, vm_array({}), "" },
	});
}

TEST_F(OVScriptVMTest, ArgumentCountAndConversionErrorsReachTheCaller) {
	Ref<OVScript> script = vm_compile("static func f(a: int, b = 10):\n\treturn a + b\n");
	OVScriptFunction *function = vm_function(script);
	ASSERT_NE(function, nullptr);
	struct count_case {
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int expected;
	};
	const std::vector<count_case> cases = {
		{ { 1, 2, 3 }, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, 2 },
		{ {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 1 },
		{ { "text" }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, int(Variant::INT) },
	};
	for (const count_case &test_case : cases) {
		Callable::CallError err;
		const Variant result = vm_call(function, test_case.args, err);
		EXPECT_EQ(err.error, test_case.error);
		EXPECT_EQ(err.expected, test_case.expected);
		EXPECT_EQ(result.get_type(), Variant::NIL);
	}
	Callable::CallError err;
	EXPECT_EQ(vm_text(vm_call(function, { 2.0 }, err)), "int:12");
	EXPECT_EQ(err.error, Callable::CallError::CALL_OK);

	// A function without code answers its return type's default and leaves
	// the call-error record alone.
	OVScriptFunction empty;
	empty.result_type.kind = OVScriptDataType::BUILTIN_TYPE;
	empty.result_type.variant_type = Variant::INT;
	Callable::CallError untouched;
	untouched.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	EXPECT_EQ(vm_text(empty.call(nullptr, nullptr, 0, untouched)), "int:0");
	EXPECT_EQ(untouched.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST_F(OVScriptVMTest, AwaitGoesOnAtOnceForPlainValues) {
	run_cases({
			{ "await of a plain value", "static func f(x):\n\tvar v = await x\n\treturn v + 1\n", { 5 }, 6, "" },
	});
}

TEST_F(OVScriptVMTest, AwaitSuspendsOnASignalAndResumesWithItsArguments) {
	Ref<OVScript> script = vm_compile("static func f(s):\n\tvar v = await s\n\tvar w = await s\n\treturn [v, w]\n");
	OVScriptFunction *function = vm_function(script);
	ASSERT_NE(function, nullptr);
	Object *source = memnew(Object);
	source->add_user_signal(MethodInfo("fired"));
	const Signal fired(source, "fired");

	Callable::CallError err;
	const Variant first = vm_call(function, { fired }, err);
	OVScriptFunctionState *state = Object::cast_to<OVScriptFunctionState>(first.get_validated_object());
	ASSERT_NE(state, nullptr);
	EXPECT_EQ(to_std(String(state->get_class_name())), "OVScriptFunctionState");
	EXPECT_TRUE(state->is_valid(true));
	EXPECT_EQ(script->suspended_states.first() != nullptr, true);

	Array completed;
	state->connect("completed", Callable::create(Variant(completed), "append"));

	source->emit_signal("fired", 1);
	// Resumed with 1, suspended again: the first state is spent and nothing completed yet.
	EXPECT_FALSE(state->is_valid());
	EXPECT_EQ(completed.size(), 0);
	source->emit_signal("fired", 2, 3);
	ASSERT_EQ(completed.size(), 1);
	EXPECT_EQ(vm_text(completed[0]), vm_text(vm_array({ 1, vm_array({ 2, 3 }) })));
	// A further emission finds no connection.
	source->emit_signal("fired", 4);
	EXPECT_EQ(completed.size(), 1);
	EXPECT_EQ(script->suspended_states.first(), nullptr);
	memdelete(source);
}

TEST_F(OVScriptVMTest, AwaitOnASuspendedCallWaitsForItsFinalResult) {
	Ref<OVScript> script = vm_compile(
			"static func inner(s):\n\tvar v = await s\n\treturn v * 10\n"
			"static func f(s, c):\n\tvar r = await c.call(s)\n\treturn r + 1\n");
	OVScriptFunction *inner = vm_function(script, "inner");
	OVScriptFunction *function = vm_function(script);
	ASSERT_NE(inner, nullptr);
	ASSERT_NE(function, nullptr);
	VMRecurseCallable *custom = memnew(VMRecurseCallable);
	custom->function = inner;
	const Callable call_inner(custom);
	Object *source = memnew(Object);
	source->add_user_signal(MethodInfo("fired"));
	const uint32_t objects_before = ObjectDB::get_object_count();

	Callable::CallError err;
	Variant outer_state = vm_call(function, { Signal(source, "fired"), call_inner }, err);
	OVScriptFunctionState *state = Object::cast_to<OVScriptFunctionState>(outer_state.get_validated_object());
	ASSERT_NE(state, nullptr);
	Array completed;
	state->connect("completed", Callable::create(Variant(completed), "append"));
	source->emit_signal("fired", 4);
	ASSERT_EQ(completed.size(), 1);
	EXPECT_EQ(vm_text(completed[0]), "int:41");
	// Both states of the chain are gone once nothing holds the first.
	outer_state = Variant();
	EXPECT_EQ(ObjectDB::get_object_count(), objects_before);
	memdelete(source);
}

TEST_F(OVScriptVMTest, ResumingTwiceAndFreeingTheSignalSourceAreSafe) {
	Ref<OVScript> script = vm_compile("static func f(s):\n\tvar keep = [1, 2]\n\tvar v = await s\n\treturn v\n");
	OVScriptFunction *function = vm_function(script);
	ASSERT_NE(function, nullptr);
	Object *source = memnew(Object);
	source->add_user_signal(MethodInfo("fired"));
	Callable::CallError err;
	Variant result = vm_call(function, { Signal(source, "fired") }, err);
	Ref<OVScriptFunctionState> state = Ref<OVScriptFunctionState>(Object::cast_to<OVScriptFunctionState>(result.get_validated_object()));
	ASSERT_TRUE(state.is_valid());
	result = Variant();
	EXPECT_EQ(vm_text(state->resume(9)), "int:9");
	{
		ErrorCapture capture;
		EXPECT_EQ(state->resume(9).get_type(), Variant::NIL);
		EXPECT_EQ(count_text(capture, "Parameter \"function\" is null."), 1);
	}
	state.unref();

	// A pending state whose signal source dies is released with its saved values.
	Ref<RefCounted> held;
	held.instantiate();
	Ref<OVScript> holder = vm_compile("static func f(s, o):\n\tvar v = await s\n\treturn o\n");
	result = vm_call(vm_function(holder), { Signal(source, "fired"), Variant(held.ptr()) }, err);
	EXPECT_EQ(held->get_reference_count(), 2);
	result = Variant();
	memdelete(source);
	EXPECT_EQ(held->get_reference_count(), 1);
	EXPECT_EQ(holder->suspended_states.first(), nullptr);
}

TEST_F(OVScriptVMTest, CancellingPendingStatesStopsTheirResumption) {
	Ref<OVScript> script = vm_compile("static func f(s):\n\tvar v = await s\n\treturn v\n");
	Object *source = memnew(Object);
	source->add_user_signal(MethodInfo("fired"));
	Callable::CallError err;
	const Variant result = vm_call(vm_function(script), { Signal(source, "fired") }, err);
	OVScriptFunctionState *state = Object::cast_to<OVScriptFunctionState>(result.get_validated_object());
	ASSERT_NE(state, nullptr);
	Array completed;
	state->connect("completed", Callable::create(Variant(completed), "append"));
	OVScriptFunctionState::cancel_states(script->suspended_states);
	EXPECT_TRUE(state->is_valid());
	EXPECT_FALSE(state->is_valid(true));
	source->emit_signal("fired", 1);
	EXPECT_EQ(completed.size(), 0);
	EXPECT_EQ(state->resume(1).get_type(), Variant::NIL);
	memdelete(source);
}

TEST_F(OVScriptVMTest, AFailedAwaitConnectionReportsAndDoesNotHang) {
	Ref<OVScript> script = vm_compile("static func f(s):\n\tvar v = await s\n\treturn 1\n");
	ErrorCapture capture;
	Callable::CallError err;
	// A signal of an object that has no such signal cannot be connected.
	Object *source = memnew(Object);
	const Variant result = vm_call(vm_function(script), { Signal(source, "missing") }, err);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	bool reported = false;
	for (const CapturedError &report : capture.errors) {
		reported = reported || report.error.find("Failed to connect to the awaited signal") != std::string::npos;
	}
	EXPECT_TRUE(reported);
	EXPECT_EQ(script->suspended_states.first(), nullptr);
	memdelete(source);
}

// Runs a recursion through a callable until the virtual machine refuses it.
struct VMDepthRun {
	OVScriptFunction *function = nullptr;
	size_t padding = 0;
	Variant result;
	bool finished = false;
};

static void *vm_depth_thread(void *p_userdata) {
	VMDepthRun *run = static_cast<VMDepthRun *>(p_userdata);
	VMRecurseCallable *custom = memnew(VMRecurseCallable);
	custom->function = run->function;
	custom->padding = run->padding;
	Variant callable = Callable(custom);
	Variant depth = 0;
	const Variant *args[2] = { &callable, &depth };
	Callable::CallError err;
	run->result = run->function->call(nullptr, args, 2, err);
	run->finished = true;
	return nullptr;
}

TEST_F(OVScriptVMTest, DeepRecursionStopsWithAnErrorBeforeTheNativeStackOverflows) {
	Ref<OVScript> script = vm_compile("static func f(c, n):\n\tif n > 100000:\n\t\treturn n\n\treturn c.call(c, n + 1)\n");
	OVScriptFunction *function = vm_function(script);
	ASSERT_NE(function, nullptr);
	struct depth_case {
		const char *name;
		size_t padding; // Native stack each level takes besides the machine.
		const char *error;
	};
	const std::vector<depth_case> cases = {
		{ "the call depth limit", 0, "more than 2048 nested script calls" },
		{ "the native stack of a 1 MiB thread", 4096, "native stack of this thread is nearly exhausted" },
	};
	for (const depth_case &test_case : cases) {
		SCOPED_TRACE(test_case.name);
		ErrorCapture capture;
		VMDepthRun run;
		run.function = function;
		run.padding = test_case.padding;
		pthread_attr_t attr;
		pthread_attr_init(&attr);
		pthread_attr_setstacksize(&attr, test_case.padding ? 1024 * 1024 : 64 * 1024 * 1024);
		pthread_t thread;
		ASSERT_EQ(pthread_create(&thread, &attr, &vm_depth_thread, &run), 0);
		pthread_join(thread, nullptr);
		pthread_attr_destroy(&attr);
		EXPECT_TRUE(run.finished);
		// The refused call yields nil up the chain.
		EXPECT_EQ(run.result.get_type(), Variant::NIL);
		ASSERT_FALSE(capture.errors.empty());
		EXPECT_NE(capture.errors[0].error.find(test_case.error), std::string::npos) << capture.errors[0].error;
		EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_SCRIPT);
	}
}

TEST_F(OVScriptVMTest, LambdasCaptureValuesWhenMade) {
	run_cases({
			{ "a lambda sees the captured value of its creation", "static func f(x):\n\tvar a = x\n\tvar l = func(): return a * 2\n\ta = 100\n\treturn l.call()\n", { 4 }, 8, "" },
			{ "a lambda takes arguments", "static func f():\n\tvar l = func(p, q): return p - q\n\treturn l.call(5, 3)\n", {}, 2, "" },
	});
}

TEST_F(OVScriptVMTest, MembersSelfCallsAndSuperRunOnAnInstance) {
	Ref<OVScript> script = vm_compile(
			"extends Node\n"
			"var count = 1\n"
			"var typed: int = 5\n"
			"func add(x):\n\tcount += x\n\ttyped += x\n\treturn [count, typed]\n"
			"func rename():\n\tset_name(\"moved\")\n\treturn get_name()\n"
			"func children():\n\treturn super.get_child_count()\n");
	Node *owner = memnew(Node);
	OVScriptInstance *instance = memnew(OVScriptInstance);
	instance->owner = owner;
	instance->script = script;
	instance->member_values.resize(script->member_indices.size());
	for (const KeyValue<StringName, OVScript::MemberInfo> &E : script->member_indices) {
		instance->member_values.write[E.value.index] = _get_default_variant_for_data_type(E.value.data_type);
	}
	Callable::CallError err;
	ASSERT_NE(script->implicit_initializer, nullptr);
	script->implicit_initializer->call(instance, nullptr, 0, err);
	EXPECT_EQ(err.error, Callable::CallError::CALL_OK);

	struct instance_case {
		const char *function;
		std::vector<Variant> args;
		Variant expected;
		std::string error;
	};
	const std::vector<instance_case> cases = {
		{ "add", { 2 }, vm_array({ 3, 7 }), "" },
		{ "add", { 2 }, vm_array({ 5, 9 }), "" },
		{ "rename", {}, StringName("moved"), "" },
		{ "children", {}, 0, "" },
	};
	for (const instance_case &test_case : cases) {
		SCOPED_TRACE(test_case.function);
		OVScriptFunction *function = vm_function(script, test_case.function);
		ASSERT_NE(function, nullptr);
		ErrorCapture capture;
		std::vector<const Variant *> pointers;
		for (const Variant &arg : test_case.args) {
			pointers.push_back(&arg);
		}
		const Variant result = function->call(instance, pointers.empty() ? nullptr : pointers.data(), int(pointers.size()), err);
		EXPECT_EQ(vm_text(result), vm_text(test_case.expected));
		if (test_case.error.empty()) {
			EXPECT_TRUE(capture.errors.empty()) << (capture.errors.empty() ? "" : capture.errors[0].error);
		} else {
			ASSERT_EQ(capture.errors.size(), 1u);
			EXPECT_NE(capture.errors[0].error.find(test_case.error), std::string::npos) << capture.errors[0].error;
		}
	}
	EXPECT_EQ(owner->get_name(), StringName("moved"));
	memdelete(instance);
	memdelete(owner);
}

TEST_F(OVScriptVMTest, AMemberOperandWithoutInstanceStopsTheCall) {
	OVScriptFunction function;
	function.name = "f";
	function.source_path = "res://vm_test.ov";
	function.start_line = 3;
	function.stack_slots = 4;
	const int stack3 = (OVScriptFunction::ADDRESS_STACK << OVScriptFunction::ADDRESS_BITS) | 3;
	const int member0 = OVScriptFunction::ADDRESS_MEMBER << OVScriptFunction::ADDRESS_BITS;
	function.code = Vector<int>({ OVScriptFunction::OPCODE_SET_TRUE, stack3, OVScriptFunction::OPCODE_COPY, stack3, member0, OVScriptFunction::OPCODE_RETURN, stack3, OVScriptFunction::OPCODE_END });
	function.update_table_pointers();
	ErrorCapture capture;
	Callable::CallError err;
	const Variant result = function.call(nullptr, nullptr, 0, err);
	EXPECT_EQ(err.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_NE(capture.errors[0].error.find("Invalid operand address"), std::string::npos);
	EXPECT_EQ(capture.errors[0].line, 3);
}

TEST_F(OVScriptVMTest, AwaitOnAnInstanceLinksThePendingStateAndItsCancellationHolds) {
	Ref<OVScript> script = vm_compile("extends Node\nvar got = 0\nfunc wait(s):\n\tgot = await s\n\treturn got\n");
	Node *owner = memnew(Node);
	OVScriptInstance *instance = memnew(OVScriptInstance);
	instance->owner = owner;
	instance->script = script;
	instance->member_values.resize(script->member_indices.size());
	Object *source = memnew(Object);
	source->add_user_signal(MethodInfo("fired"));
	struct instance_await_case {
		const char *name;
		bool cancel;
		Variant member_after;
	};
	const std::vector<instance_await_case> cases = {
		{ "a pending call resumes on its instance", false, 6 },
		{ "a cancelled call never resumes", true, Variant() },
	};
	for (const instance_await_case &test_case : cases) {
		SCOPED_TRACE(test_case.name);
		instance->member_values.write[0] = Variant();
		Callable::CallError err;
		const Variant fired = Signal(source, "fired");
		const Variant *args[1] = { &fired };
		const Variant result = vm_function(script, "wait")->call(instance, args, 1, err);
		OVScriptFunctionState *state = Object::cast_to<OVScriptFunctionState>(result.get_validated_object());
		ASSERT_NE(state, nullptr);
		EXPECT_TRUE(state->instance_link.in_list());
		EXPECT_EQ(state->state.instance, instance);
		if (test_case.cancel) {
			OVScriptFunctionState::cancel_states(instance->pending_states);
			EXPECT_FALSE(state->is_valid(true));
		}
		source->emit_signal("fired", 6);
		EXPECT_EQ(vm_text(instance->member_values[0]), vm_text(test_case.member_after));
		EXPECT_EQ(instance->pending_states.first(), nullptr);
	}
	memdelete(source);
	memdelete(instance);
	memdelete(owner);
}

namespace {

// Records the depth of the tracked call stack when it is called.
class VMStackProbe : public CallableCustom {
public:
	mutable std::vector<std::string> seen;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	uint32_t hash() const override { return 7; }
	String get_as_text() const override { return "probe"; }
	CompareEqualFunc get_compare_equal_func() const override { return &_equal; }
	CompareLessFunc get_compare_less_func() const override { return &_less; }
	ObjectID get_object() const override { return ObjectID(); }
	bool is_valid() const override { return true; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		for (const ScriptLanguage::StackInfo &info : OVScriptLanguage::get_singleton()->debug_get_current_stack_info()) {
			seen.push_back(to_std(info.func) + "@" + std::to_string(info.line));
		}
		r_call_error.error = Callable::CallError::CALL_OK;
	}
};

} // namespace

TEST_F(OVScriptVMTest, TrackedCallsAppearOnTheCallStackWhileTheyRun) {
	Ref<OVScript> script = vm_compile("static func f(c):\n\tvar x = 1\n\tc.call()\n\treturn x\n");
	VMStackProbe *probe = memnew(VMStackProbe);
	const Variant callable = Callable(probe);
	const Variant *args[1] = { &callable };
	const bool tracked = language->track_call_stacks;
	const uint32_t limit = language->max_call_stack;
	struct stack_case {
		bool track;
		uint32_t limit;
		size_t frames;
	};
	for (const stack_case &test_case : std::vector<stack_case>{ { false, 1024, 0 }, { true, 1024, 1 }, { true, 0, 0 } }) {
		language->track_call_stacks = test_case.track;
		language->max_call_stack = test_case.limit;
		probe->seen.clear();
		Callable::CallError err;
		EXPECT_EQ(vm_text(vm_function(script)->call(nullptr, args, 1, err)), "int:1");
		EXPECT_EQ(probe->seen.size(), test_case.frames);
		if (test_case.frames == 1) {
			EXPECT_EQ(probe->seen[0].rfind("f@", 0), 0u) << probe->seen[0];
		}
		EXPECT_EQ(OVScriptLanguage::_call_stack_size, 0u);
	}
	language->track_call_stacks = tracked;
	language->max_call_stack = limit;
}

TEST_F(OVScriptVMTest, AResumedCallThatReturnsAnotherStateOfItsFunctionCompletes) {
	Ref<OVScript> script = vm_compile("static func f(s, c, again):\n\tawait s\n\tif again:\n\t\treturn c.call(s, c, false)\n\treturn 5\n");
	OVScriptFunction *function = vm_function(script);
	ASSERT_NE(function, nullptr);
	VMRecurseCallable *custom = memnew(VMRecurseCallable);
	custom->function = function;
	const Variant call_again = Callable(custom);
	Object *source = memnew(Object);
	source->add_user_signal(MethodInfo("fired"));
	const uint32_t objects_before = ObjectDB::get_object_count();
	{
		Callable::CallError err;
		Variant first = vm_call(function, { Signal(source, "fired"), call_again, true }, err);
		OVScriptFunctionState *state = Object::cast_to<OVScriptFunctionState>(first.get_validated_object());
		ASSERT_NE(state, nullptr);
		Array completed;
		state->connect("completed", Callable::create(Variant(completed), "append"));
		// The first call completes by returning the state of a second call,
		// which awaits on its own.
		source->emit_signal("fired");
		ASSERT_EQ(completed.size(), 1);
		OVScriptFunctionState *second = Object::cast_to<OVScriptFunctionState>(completed[0].get_validated_object());
		ASSERT_NE(second, nullptr);
		EXPECT_NE(second, state);
		EXPECT_TRUE(second->chain_head.is_null());
		Array second_completed;
		second->connect("completed", Callable::create(Variant(second_completed), "append"));
		source->emit_signal("fired");
		ASSERT_EQ(second_completed.size(), 1);
		EXPECT_EQ(vm_text(second_completed[0]), "int:5");
		completed.clear();
	}
	EXPECT_EQ(ObjectDB::get_object_count(), objects_before);
	memdelete(source);
}
