// Callables whose calls run compiled script code.

#include "core/object/object.h"
#include "core/variant/callable.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_function.h"
#include "modules/ovscript/ovscript_lambda_callable.h"
#include "modules/ovscript/ovscript_rpc_callable.h"
#include "scene/2d/node_2d.h"
#include "tests/support/ovscript_analyzer_test.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Ref<OVScript> running_compile(const char *p_source) {
	Ref<OVScript> script;
	script.instantiate();
	script->set_source_code(String::utf8(p_source));
	const Error error = script->reload();
	EXPECT_EQ(error, OK);
	return script;
}

OVScriptFunction *running_function(const Ref<OVScript> &p_script, const char *p_name) {
	OVScriptFunction *const *function = p_script->functions.getptr(StringName(p_name));
	return function ? *function : nullptr;
}

Variant running_call(const Callable &p_callable, std::vector<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant result;
	r_error = Callable::CallError();
	p_callable.callp(pointers.empty() ? nullptr : pointers.data(), int(pointers.size()), result, r_error);
	return result;
}

// Runs a static function of the script without arguments.
Variant running_static_call(const Ref<OVScript> &p_script, const char *p_name) {
	OVScriptFunction *function = running_function(p_script, p_name);
	EXPECT_NE(function, nullptr);
	if (function == nullptr) {
		return Variant();
	}
	Callable::CallError error;
	const Variant result = function->call(nullptr, nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	return result;
}

} // namespace

using OVScriptCallablesRunningTest = OVScriptAnalyzerTest;

TEST_F(OVScriptCallablesRunningTest, CapturesLeadTheArgumentsAndErrorsUseTheCallersCount) {
	// Two captures, one parameter of its own.
	Ref<OVScript> script = running_compile(
			"static func make():\n"
			"\tvar a: int = 1\n"
			"\tvar b: int = 2\n"
			"\treturn func(x: int): return a * 100 + b * 10 + x\n");
	const Variant made = running_static_call(script, "make");
	ASSERT_EQ(made.get_type(), Variant::CALLABLE);
	const Callable lambda = made;
	bool valid = false;
	EXPECT_EQ(lambda.get_custom()->get_argument_count(valid), 1);

	typedef Callable::CallError CE;
	struct Case {
		const char *label;
		std::vector<Variant> args;
		Variant result;
		CE::Error error;
		int argument;
		int expected;
	};
	const Case cases[] = {
		{ "one argument", { 3 }, 123, CE::CALL_OK, 0, 0 },
		{ "no argument", {}, Variant(), CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1 },
		{ "two arguments", { 3, 4 }, Variant(), CE::CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 1 },
		{ "wrong type", { "x" }, Variant(), CE::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::INT },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		CE error;
		const Variant result = running_call(lambda, c.args, error);
		EXPECT_EQ(error.error, c.error);
		if (c.error == CE::CALL_OK) {
			EXPECT_EQ(result, c.result);
		} else if (c.error == CE::CALL_ERROR_INVALID_ARGUMENT) {
			EXPECT_EQ(error.argument, c.argument);
		} else {
			EXPECT_EQ(error.expected, c.expected);
		}
	}

	// A captured value of the wrong type is reported before the caller's
	// arguments: at its position minus the number of captures.
	OVScriptLambdaCallable *custom = static_cast<OVScriptLambdaCallable *>(lambda.get_custom());
	Vector<Variant> bad_captures;
	bad_captures.push_back(1);
	bad_captures.push_back("not an int");
	const Callable bad(memnew(OVScriptLambdaCallable(script, custom->get_function(), bad_captures)));
	CE error;
	running_call(bad, { 3 }, error);
	EXPECT_EQ(error.error, CE::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(error.argument, -1);
}

TEST_F(OVScriptCallablesRunningTest, FreedCaptureRunsAsNull) {
	Ref<OVScript> script = running_compile(
			"static func make(o):\n"
			"\treturn func(): return o == null\n");
	OVScriptFunction *make = running_function(script, "make");
	ASSERT_NE(make, nullptr);
	Object *object = memnew(Object);
	const Variant argument = object;
	const Variant *args[] = { &argument };
	Callable::CallError error;
	const Callable lambda = make->call(nullptr, args, 1, error);
	memdelete(object);
	ErrorCapture capture;
	EXPECT_EQ(running_call(lambda, {}, error), Variant(true));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(count_text(capture, "Lambda capture at index 0 was freed. Passed \"null\" instead."), 1);
}

TEST_F(OVScriptCallablesRunningTest, ExistingLambdaRunsTheReloadedCode) {
	Ref<OVScript> script = running_compile("static func make():\n\treturn func(): return 1\n");
	const Callable lambda = running_static_call(script, "make");
	Callable::CallError error;
	EXPECT_EQ(running_call(lambda, {}, error), Variant(1));

	script->set_source_code("static func make():\n\treturn func(): return 2\n");
	ASSERT_EQ(script->reload(), OK);
	EXPECT_EQ(running_call(lambda, {}, error), Variant(2));

	script->set_source_code("static func make():\n\treturn 0\n");
	ASSERT_EQ(script->reload(), OK);
	EXPECT_EQ(running_call(lambda, {}, error), Variant());
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST_F(OVScriptCallablesRunningTest, SelfLambdaReadsTheMembersOfItsObject) {
	// A plain object carries the script, so the script extends Object.
	Ref<OVScript> script = running_compile(
			"extends Object\n"
			"var m = 7\n"
			"func make():\n"
			"\treturn func(x): return m + x\n");
	Object *object = memnew(Object);
	object->set_script(Variant(script.ptr()));
	const Variant made = object->call("make");
	ASSERT_EQ(made.get_type(), Variant::CALLABLE);
	const Callable lambda = made;
	EXPECT_EQ(to_std(String(lambda)).find("self lambda") != std::string::npos, true);
	Callable::CallError error;
	EXPECT_EQ(running_call(lambda, { 3 }, error), Variant(10));
	memdelete(object);
	EXPECT_FALSE(lambda.is_valid());
	EXPECT_EQ(running_call(lambda, { 3 }, error), Variant());
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST_F(OVScriptCallablesRunningTest, UtilityFunctionValuesCallFromScripts) {
	Ref<OVScript> script = running_compile(
			"static func lengths():\n"
			"\tvar f = len\n"
			"\treturn f.call(\"abcd\")\n"
			"static func absolute():\n"
			"\tvar g = absi\n"
			"\treturn g.call(-3)\n");
	EXPECT_EQ(running_static_call(script, "lengths"), Variant(4));
	EXPECT_EQ(running_static_call(script, "absolute"), Variant(3));
}

TEST_F(OVScriptCallablesRunningTest, RPCCallableOfAScriptedNode) {
	Ref<OVScript> script = running_compile(
			"class_name Player\n"
			"extends Node2D\n"
			"@rpc\n"
			"func hit(amount):\n"
			"\treturn amount * 2\n");
	ASSERT_TRUE(Dictionary(script->get_rpc_config()).has("hit"));
	ErrorCapture rendering_reports;
	Node2D *node = memnew(Node2D);
	node->set_script(Variant(script.ptr()));
	const Callable callable(memnew(OVScriptRPCCallable(node, "hit")));
	EXPECT_EQ(to_std(String(callable)), "Node2D(Player)::hit (rpc)");
	Callable::CallError error;
	EXPECT_EQ(running_call(callable, { 4 }, error), Variant(8));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	memdelete(node);
}

TEST_F(OVScriptCallablesRunningTest, RPCCallableOfAStaticFunctionCallsThroughTheScript) {
	Ref<OVScript> script = running_compile(
			"@rpc\n"
			"static func f(x):\n"
			"\treturn x + 1\n");
	ASSERT_TRUE(Dictionary(script->get_rpc_config()).has("f"));
	ErrorCapture not_a_node;
	const Callable callable(memnew(OVScriptRPCCallable(script.ptr(), "f")));
	EXPECT_EQ(to_std(String(callable)), "OVScript::f (rpc)");
	Callable::CallError error;
	EXPECT_EQ(callable.rpcp(1, nullptr, 0, error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(running_call(callable, { 1 }, error), Variant(2));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
}
