#include "core/object/object.h"
#include "core/variant/callable.h"
#include "core/variant/variant_utility.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_function.h"
#include "modules/ovscript/ovscript_rpc_callable.h"
#include "modules/ovscript/ovscript_utility_callable.h"
#include "scene/2d/node_2d.h"
#include "scene/main/node.h"
#include "tests/support/ovscript_analyzer_test.h"
#include "tests/support/utility_stand_ins.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Variant callables_call(const Callable &p_callable, std::vector<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant result;
	p_callable.callp(pointers.empty() ? nullptr : pointers.data(), int(pointers.size()), result, r_error);
	return result;
}

Callable callables_utility(const char *p_name) {
	return Callable(memnew(OVScriptUtilityCallable(StringName(p_name))));
}

} // namespace

using OVScriptCallablesTest = OVScriptAnalyzerTest;

TEST_F(OVScriptCallablesTest, UtilityCallableResolvesLanguageThenGlobalFunctions) {
	ASSERT_TRUE(Variant::has_utility_function("print"));
	struct Case {
		const char *name;
		const char *text;
		bool valid;
		int argument_count;
		bool argument_count_valid;
		std::vector<std::string> reports;
	};
	const Case cases[] = {
		{ "len", "@OVScript::len", true, 1, true, {} },
		{ "Color8", "@OVScript::Color8", true, 4, true, {} },
		{ "absi", "@GlobalScope::absi", true, 1, true, {} },
		{ "print", "@GlobalScope::print", true, Variant::get_utility_function_argument_count("print"), true, {} },
		{ "no_such_function", "<invalid scope>::no_such_function", false, 0, false, { "Unknown utility function \"no_such_function\"." } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		const Callable callable = callables_utility(c.name);
		EXPECT_EQ(capture.texts(), c.reports);
		EXPECT_EQ(to_std(String(callable)), c.text);
		EXPECT_EQ(callable.is_valid(), c.valid);
		EXPECT_EQ(callable.get_method(), StringName(c.name));
		EXPECT_FALSE(callable.get_object_id().is_valid());
		EXPECT_EQ(callable.hash(), StringName(c.name).hash());
		bool valid = !c.argument_count_valid;
		EXPECT_EQ(callable.get_custom()->get_argument_count(valid), c.argument_count);
		EXPECT_EQ(valid, c.argument_count_valid);
	}
}

TEST_F(OVScriptCallablesTest, UtilityCallableOfANameInBothRegistriesIsTheLanguages) {
	UtilityStandIns stand_ins;
	stand_ins.add("len", [](Variant *r_ret, const Variant **, int, Callable::CallError &) { *r_ret = -1; }, 1, false);
	const Callable callable = callables_utility("len");
	EXPECT_EQ(to_std(String(callable)), "@OVScript::len");
	Callable::CallError error;
	EXPECT_EQ(callables_call(callable, { Variant("abcd") }, error), Variant(4));
}

TEST_F(OVScriptCallablesTest, UtilityCallsCheckTheirArgumentCount) {
	typedef Callable::CallError CE;
	Array three;
	three.push_back(0);
	three.push_back(1);
	three.push_back(2);
	struct Case {
		const char *label;
		const char *name;
		std::vector<Variant> args;
		CE::Error error;
		int expected;
		Variant result;
	};
	const Case cases[] = {
		{ "language function", "len", { Variant("abc") }, CE::CALL_OK, 0, Variant(3) },
		{ "language function, no argument", "len", {}, CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 1, Variant() },
		{ "language function, one too many", "len", { Variant("a"), Variant("b") }, CE::CALL_ERROR_TOO_MANY_ARGUMENTS, 1, Variant() },
		{ "default argument left out", "Color8", { 255, 0, 0 }, CE::CALL_OK, 0, Color(1, 0, 0, 1) },
		{ "required argument left out", "Color8", { 255, 0 }, CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 3, Variant() },
		{ "language vararg function", "range", { 3 }, CE::CALL_OK, 0, three },
		{ "global function", "absi", { -5 }, CE::CALL_OK, 0, Variant(5) },
		{ "global function, no argument", "absi", {}, CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 1, Variant() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		CE error;
		const Variant result = callables_call(callables_utility(c.name), c.args, error);
		EXPECT_EQ(error.error, c.error);
		if (c.error == CE::CALL_OK) {
			EXPECT_EQ(result, c.result);
		} else {
			EXPECT_EQ(error.expected, c.expected);
		}
	}
}

TEST_F(OVScriptCallablesTest, InvalidUtilityCallAnswersWithTextAndNoReport) {
	ErrorCapture construction;
	const Callable callable = callables_utility("missing");
	ErrorCapture capture;
	// A Callable refuses to call an invalid custom callable; the callable's
	// own answer is reached directly.
	Callable::CallError error;
	EXPECT_EQ(callables_call(callable, { 1 }, error), Variant());
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	const Variant one = 1;
	const Variant *args[] = { &one };
	Variant result;
	callable.get_custom()->call(args, 1, result, error);
	EXPECT_EQ(result, Variant("Trying to call invalid utility function \"missing\"."));
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(error.argument, 0);
	EXPECT_EQ(error.expected, 0);
	EXPECT_TRUE(capture.errors.empty());
	// rpc keeps the base's answer.
	EXPECT_EQ(callable.rpcp(0, nullptr, 0, error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
}

TEST_F(OVScriptCallablesTest, UtilityCallablesOfOneNameAreEqual) {
	const Callable len_a = callables_utility("len");
	const Callable len_b = callables_utility("len");
	const Callable ord = callables_utility("ord");
	EXPECT_EQ(len_a, len_b);
	EXPECT_FALSE(len_a < len_b || len_b < len_a);
	EXPECT_NE(len_a, ord);
	EXPECT_TRUE((len_a < ord) != (ord < len_a));
}

TEST_F(OVScriptCallablesTest, UtilityNamedAsAValueFoldsIntoItsCallable) {
	struct Case {
		const char *source;
		const char *text;
	};
	const Case cases[] = {
		{ "const C = len\n", "@OVScript::len" },
		{ "const C = print\n", "@GlobalScope::print" },
		{ "const C = char\n", "@OVScript::char" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		std::unique_ptr<AnalyzedScript> analyzed = analyze_text(c.source);
		EXPECT_TRUE(analyzed->errors().empty());
		ASSERT_TRUE(analyzed->constant_is_folded("C"));
		const Variant value = analyzed->constant_value("C");
		ASSERT_EQ(value.get_type(), Variant::CALLABLE);
		const Callable callable = value;
		ASSERT_TRUE(callable.is_custom());
		EXPECT_NE(dynamic_cast<OVScriptUtilityCallable *>(callable.get_custom()), nullptr);
		EXPECT_EQ(to_std(String(callable)), c.text);
		EXPECT_EQ(analyzed->member_type("C"), "Callable");
	}

	// The folded value reaches the compiled function as a constant.
	Ref<OVScript> script;
	script.instantiate();
	script->set_source_code("func f():\n\treturn len\n");
	ASSERT_EQ(script->reload(), OK);
	OVScriptFunction *const *f = script->functions.getptr("f");
	ASSERT_NE(f, nullptr);
	bool found = false;
	for (const Variant &constant : (*f)->constants) {
		if (constant.get_type() == Variant::CALLABLE && Callable(constant) == callables_utility("len")) {
			found = true;
		}
	}
	EXPECT_TRUE(found);
}

class OVScriptCallablesRPCTest : public OVScriptAnalyzerTest {
protected:
	Node *node = nullptr;

	void SetUp() override {
		OVScriptAnalyzerTest::SetUp();
		node = memnew(Node);
	}
	void TearDown() override {
		if (node) {
			memdelete(node);
		}
		OVScriptAnalyzerTest::TearDown();
	}
};

TEST_F(OVScriptCallablesRPCTest, EqualityIsByObjectAndMethod) {
	Node *other = memnew(Node);
	const Callable a(memnew(OVScriptRPCCallable(node, "get_name")));
	const Callable same(memnew(OVScriptRPCCallable(node, "get_name")));
	const Callable other_method(memnew(OVScriptRPCCallable(node, "get_child_count")));
	const Callable other_object(memnew(OVScriptRPCCallable(other, "get_name")));
	EXPECT_EQ(a, same);
	EXPECT_EQ(a.hash(), same.hash());
	EXPECT_EQ(a.hash(), hash_murmur3_one_64(uint64_t(node->get_instance_id()), StringName("get_name").hash()));
	EXPECT_NE(a, other_method);
	EXPECT_NE(a, other_object);
	EXPECT_TRUE((a < other_object) != (other_object < a));
	EXPECT_FALSE(a < same || same < a);
	memdelete(other);
}

TEST_F(OVScriptCallablesRPCTest, CallsTheMethodAndReadsAsRPC) {
	ErrorCapture rendering_reports; // A canvas item without a rendering server reports it.
	Node2D *node_2d = memnew(Node2D);
	struct Case {
		const char *label;
		Object *object;
		const char *text;
	};
	const Case cases[] = {
		{ "node", node, "Node::get_child_count (rpc)" },
		{ "derived node", node_2d, "Node2D::get_child_count (rpc)" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		const Callable callable(memnew(OVScriptRPCCallable(c.object, "get_child_count")));
		EXPECT_EQ(to_std(String(callable)), c.text);
		EXPECT_EQ(callable.get_method(), StringName("get_child_count"));
		EXPECT_EQ(callable.get_object_id(), c.object->get_instance_id());
		EXPECT_TRUE(callable.is_valid());
		Callable::CallError error;
		EXPECT_EQ(callables_call(callable, {}, error), Variant(0));
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		bool valid = false;
		EXPECT_EQ(callable.get_custom()->get_argument_count(valid), 1); // One optional argument.
		EXPECT_TRUE(valid);
		// A node outside a tree: the node answers, the call itself is made.
		ErrorCapture capture;
		EXPECT_EQ(callable.rpcp(1, nullptr, 0, error), ERR_UNCONFIGURED);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	}
	memdelete(node_2d);
}

TEST_F(OVScriptCallablesRPCTest, NonNodeCallsLocallyButCannotSend) {
	Ref<RefCounted> object;
	object.instantiate();
	ErrorCapture capture;
	const Callable callable(memnew(OVScriptRPCCallable(object.ptr(), "get_class")));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"node\" is null.");
	EXPECT_EQ(capture.errors[0].message, "RPC can only be defined on class that extends Node.");
	EXPECT_EQ(capture.errors[0].function, "OVScriptRPCCallable");
	Callable::CallError error;
	EXPECT_EQ(callables_call(callable, {}, error), Variant("RefCounted"));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(callable.rpcp(1, nullptr, 0, error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST_F(OVScriptCallablesRPCTest, FreedObjectIsNeverTouched) {
	const ObjectID id = node->get_instance_id();
	const Callable callable(memnew(OVScriptRPCCallable(node, "get_child_count")));
	memdelete(node);
	node = nullptr;
	EXPECT_FALSE(callable.is_valid());
	EXPECT_EQ(callable.get_object_id(), id);
	EXPECT_EQ(to_std(String(callable)), "null::get_child_count (rpc)");
	Callable::CallError error;
	EXPECT_EQ(callables_call(callable, {}, error), Variant());
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	bool valid = true;
	EXPECT_EQ(callable.get_custom()->get_argument_count(valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(callable.rpcp(1, nullptr, 0, error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST_F(OVScriptCallablesRPCTest, NullObjectLeavesAnEmptyCallable) {
	ErrorCapture capture;
	const Callable callable(memnew(OVScriptRPCCallable(nullptr, "hit")));
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Parameter \"p_object\" is null." });
	EXPECT_FALSE(callable.is_valid());
	EXPECT_EQ(callable.get_method(), StringName());
	Callable::CallError error;
	EXPECT_EQ(callables_call(callable, {}, error), Variant());
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}
