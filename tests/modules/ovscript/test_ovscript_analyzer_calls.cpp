// Disabled until the whole analyzer is in: they need every analyzer pass.
//
// Calls in analyzed scripts: builtin constructors, utility functions of the
// engine and of the language, methods on bases, with the rules on static,
// super, constructor and coroutine calls and the folding of pure calls.

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/variant/variant.h"
#include "modules/ovscript/ovscript_analyzer.h"
#include "tests/support/ovscript_analyzer_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct AnalyzerCallsErrorCase {
	const char *source;
	std::vector<std::string> messages;
};

struct AnalyzerCallsFoldCase {
	const char *source; // Declares the constant "C".
	Variant value;
};

struct AnalyzerCallsTypeCase {
	const char *source; // Declares the member "x".
	const char *type;
};

} // namespace

// Scripts are also written to their path, so that class names can be turned
// into the classes' script objects.
class OVScriptAnalyzerCallsTest : public OVScriptAnalyzerTest {
protected:
	std::unique_ptr<AnalyzedScript> analyze_saved(const char *p_source) {
		write_script("test.ov", p_source);
		return analyze_text(p_source);
	}
	std::vector<std::string> messages_of(const char *p_source) {
		return analyze_saved(p_source)->messages();
	}
};

TEST_F(OVScriptAnalyzerCallsTest, PureCallsOnConstantsFold) {
	const AnalyzerCallsFoldCase cases[] = {
		{ "const C = Vector2(1, 2)\n", Variant(Vector2(1, 2)) },
		{ "const C = int(2.75)\n", Variant(2) },
		{ "const C = absi(-3)\n", Variant(3) },
		{ "const C = maxi(2, 7)\n", Variant(7) },
		{ "const C = len(\"abc\")\n", Variant(3) },
		{ "const C = Color8(255, 0, 0)\n", Variant(Color(1, 0, 0)) },
		{ "const C = type_exists(\"Node\")\n", Variant(true) },
	};
	for (const AnalyzerCallsFoldCase &test_case : cases) {
		std::unique_ptr<AnalyzedScript> script = analyze_saved(test_case.source);
		EXPECT_EQ(script->messages(), std::vector<std::string>()) << test_case.source;
		EXPECT_TRUE(script->constant_is_folded("C")) << test_case.source;
		EXPECT_EQ(script->constant_value("C"), test_case.value) << test_case.source;
	}
}

TEST_F(OVScriptAnalyzerCallsTest, CallsAreTypedByTheirCallee) {
	const AnalyzerCallsTypeCase cases[] = {
		// Not all constant: typed by the constructor list, not folded.
		{ "var y := 1.0\nvar x := Vector2(1, y)\n", "Vector2" },
		{ "var x := Array([1, 2])\n", "Array" },
		{ "var x := Dictionary()\n", "Dictionary" },
		{ "var y\nvar x := int(y)\n", "int" },
		{ "var x := randi_range(1, 2)\n", "int" },
		{ "var x := Node.new()\n", "Node" },
		{ "var x := \"abc\".length()\n", "int" },
		{ "func g() -> String:\n\treturn \"\"\nvar x := g()\n", "String" },
		{ "class Inner:\n\tstatic func make() -> int:\n\t\treturn 1\nvar x := Inner.make()\n", "int" },
		{ "class Inner:\n\tpass\nvar x := Inner.new()\n", "Inner" },
	};
	for (const AnalyzerCallsTypeCase &test_case : cases) {
		std::unique_ptr<AnalyzedScript> script = analyze_saved(test_case.source);
		EXPECT_EQ(script->messages(), std::vector<std::string>()) << test_case.source;
		EXPECT_EQ(script->member_type("x"), test_case.type) << test_case.source;
	}
	// Collections and random numbers are made at run time.
	for (const char *source : { "var x = Array([1, 2])\n", "var x = randi_range(1, 2)\n", "var x = Vector2(1, 2)\n" }) {
		std::unique_ptr<AnalyzedScript> script = analyze_saved(source);
		const OVScriptParser::ClassNode::Member *member = script->member("x");
		ASSERT_NE(member, nullptr);
		ASSERT_NE(member->variable->initializer, nullptr);
		EXPECT_EQ(member->variable->initializer->is_constant, std::string(source) == "var x = Vector2(1, 2)\n") << source;
	}
}

TEST_F(OVScriptAnalyzerCallsTest, ConstructorAndUtilityCallErrors) {
	const AnalyzerCallsErrorCase cases[] = {
		{ "func f():\n\tvar o = Object()\n", { R"*(Invalid constructor "Object()", use "Object.new()" instead.)*" } },
		{ "func f(n: Node):\n\tvar i = int(n)\n", { R"*(No constructor of "int" matches the signature "int(Node)".)*" } },
		{ "func f():\n\tvar v = Vector2(\"a\")\n", { R"*(No constructor of "Vector2" matches the signature "Vector2(String)".)*" } },
		{ "func f(n: Node):\n\tvar v = Vector2(n, 1)\n", { R"*(No constructor of "Vector2" matches the signature "Vector2(Node, int)".)*" } },
		// Folded utility calls report what the function refused.
		{ "func f():\n\tvar a = floor(\"x\")\n", { R"*(Invalid argument for "floor()" function: Argument "x" must be "int", "float", "Vector2", "Vector2i", "Vector3", "Vector3i", "Vector4", or "Vector4i".)*" } },
		{ "func f():\n\tvar a = absi(1, 2)\n", { R"*(Too many arguments for "absi()" call. Expected at most 1 but received 2.)*" } },
		{ "func f():\n\tvar a = absi()\n", { R"*(Too few arguments for "absi()" call. Expected at least 1 but received 0.)*" } },
		// Functions that return nothing give no value.
		{ "func f():\n\tvar a = print(1)\n", { R"*(Cannot get return value of call to "print()" because it returns "void".)*" } },
		{ "func f():\n\tprint(1)\n", {} },
		{ "func f():\n\tvar a = print_stack()\n", { R"*(Cannot get return value of call to "print_stack()" because it returns "void".)*" } },
		{ "func g() -> void:\n\tpass\nfunc f():\n\tvar a = g()\n", { R"*(Cannot get return value of call to "g()" because it returns "void".)*" } },
		{ "func g() -> void:\n\tpass\nfunc f():\n\tg()\n", {} },
		// A function returning any value is not void.
		{ "func f():\n\tvar a = max(1, 2.0)\n", {} },
	};
	for (const AnalyzerCallsErrorCase &test_case : cases) {
		EXPECT_EQ(messages_of(test_case.source), test_case.messages) << test_case.source;
	}
}

TEST_F(OVScriptAnalyzerCallsTest, ErrorsGoOnTheNodeAtFault) {
	// A refused argument is marked, not the call.
	std::unique_ptr<AnalyzedScript> script = analyze_saved("func f():\n\tvar a = snapped(1.0, \"a\")\n");
	ASSERT_EQ(script->parser.get_errors().size(), 1);
	const OVScriptParser::ParserError &error = script->parser.get_errors().front()->get();
	EXPECT_EQ(to_std(error.message), R"*(Invalid argument for "snapped()" function: Argument "step" must be "int" or "float".)*");
	EXPECT_EQ(error.line, 2);

	// A wrong count marks the call, which starts left of its arguments.
	std::unique_ptr<AnalyzedScript> call_script = analyze_saved("func f():\n\tvar a = snapped(1.0, 2.0, 3.0)\n");
	ASSERT_EQ(call_script->parser.get_errors().size(), 1);
	const OVScriptParser::ParserError &call_error = call_script->parser.get_errors().front()->get();
	EXPECT_EQ(to_std(call_error.message), R"*(Too many arguments for "snapped()" call. Expected at most 2 but received 3.)*");
	EXPECT_EQ(call_error.line, 2);
	EXPECT_LT(call_error.column, error.column);
}

TEST_F(OVScriptAnalyzerCallsTest, StaticAndInstanceCalls) {
	const AnalyzerCallsErrorCase cases[] = {
		{ "func inst():\n\tpass\nstatic func s():\n\tinst()\n", { R"*(Cannot call non-static function "inst()" from the static function "s()".)*" } },
		{ "func inst():\n\tpass\nstatic func s():\n\tvar l = func(): inst()\n", { R"*(Cannot call non-static function "inst()" from the static function "s()".)*" } },
		{ "func inst() -> int:\n\treturn 1\nstatic var v = inst()\n", { R"*(Cannot call non-static function "inst()" from a static variable initializer.)*" } },
		{ "class Inner:\n\tfunc m():\n\t\tpass\nfunc f():\n\tInner.m()\n", { R"*(Cannot call non-static function "m()" on the class "Inner" directly. Make an instance instead.)*" } },
		{ "class Inner:\n\tstatic func sm():\n\t\tpass\nfunc f():\n\tInner.sm()\n", {} },
		{ "static func sm():\n\tpass\nstatic func s():\n\tsm()\n", {} },
		{ "class Inner:\n\tpass\nfunc f():\n\tInner.nope()\n", { R"*(Static function "nope()" not found in base "Inner".)*" } },
	};
	for (const AnalyzerCallsErrorCase &test_case : cases) {
		EXPECT_EQ(messages_of(test_case.source), test_case.messages) << test_case.source;
	}

	// A call through the class name of a static function is static.
	std::unique_ptr<AnalyzedScript> script = analyze_saved("class Inner:\n\tstatic func sm() -> int:\n\t\treturn 1\nvar x = Inner.sm()\n");
	const OVScriptParser::ClassNode::Member *member = script->member("x");
	ASSERT_NE(member, nullptr);
	ASSERT_EQ(member->variable->initializer->type, OVScriptParser::Node::CALL);
	EXPECT_TRUE(static_cast<const OVScriptParser::CallNode *>(member->variable->initializer)->is_static);
}

TEST_F(OVScriptAnalyzerCallsTest, UnknownAndMisusedCallees) {
	const AnalyzerCallsErrorCase cases[] = {
		{ "func f():\n\tnope()\n", { R"*(Function "nope()" not found in base self.)*" } },
		{ "func f():\n\tvar s := \"a\"\n\ts.nope()\n", { R"*(Function "nope()" not found in base String.)*" } },
		{ "func f():\n\tVector2.nope()\n", { R"*(Function "nope()" not found in base Vector2.)*" } },
		// A method called on an enum value.
		{ "enum E { A }\nfunc f(e: E):\n\te.keys()\n", { "Cannot call function on enum value." } },
		// Untyped values and engine objects are checked at run time.
		{ "func f(v, n: Node):\n\tv.nope()\n\tn.nope()\n", {} },
		// Members that are not functions.
		{ "var cb: Callable\nfunc f():\n\tcb()\n", { R"(Member "cb" is not a function.)", R"*(Name "cb" is a Callable. You can call it with "cb.call()" instead.)*" } },
		{ "var n: int\nfunc f():\n\tn()\n", { R"(Member "n" is not a function.)", R"(Name "n" called as a function but is a "int".)" } },
		{ "extends Node\nfunc f():\n\tvar x = name()\n", { R"(Name "name" called as a function but is a "StringName".)" } },
		// Enum names have the methods of a constant Dictionary only.
		{ "enum E { A }\nfunc f():\n\tprint(E.keys())\n", {} },
		{ "enum E { A }\nfunc f():\n\tE.nope()\n", { R"*(Enums only have Dictionary built-in methods. Function "nope()" does not exist for enum "E".)*", R"*(Static function "nope()" not found in base "test.ov.E".)*" } },
	};
	for (const AnalyzerCallsErrorCase &test_case : cases) {
		EXPECT_EQ(messages_of(test_case.source), test_case.messages) << test_case.source;
	}
}

TEST_F(OVScriptAnalyzerCallsTest, SuperConstructorAndCoroutineRules) {
	const AnalyzerCallsErrorCase cases[] = {
		{ "extends Node\nfunc f():\n\tsuper.add_child(null)\n\tvar l = func(): super.get_parent()\n", {} },
		{ "class Base:\n\tfunc f():\n\t\tpass\nclass Derived extends Base:\n\tfunc f():\n\t\tsuper()\n", {} },
		{ "class Base:\n\tpass\nclass Derived extends Base:\n\tfunc f():\n\t\tsuper.nope()\n", { R"*(Function "nope()" not found in base Base.)*" } },
		{ "@abstract class Base:\n\t@abstract func f()\nclass Derived extends Base:\n\tfunc f():\n\t\tsuper()\n", { R"*(Cannot call the parent class' abstract function "f()" because it hasn't been defined.)*" } },
		{ "@abstract class Base:\n\tpass\nfunc f():\n\tvar b = Base.new()\n", { R"(Cannot construct abstract class "Base".)" } },
		{ "signal done\nfunc co():\n\tawait done\nfunc f():\n\tco()\n\tawait co()\n", {} },
		{ "signal done\nfunc co() -> int:\n\tawait done\n\treturn 1\nfunc f():\n\tvar a = co()\n", { R"*(Function "co()" is a coroutine, so it must be called with "await".)*" } },
	};
	for (const AnalyzerCallsErrorCase &test_case : cases) {
		EXPECT_EQ(messages_of(test_case.source), test_case.messages) << test_case.source;
	}

	// The bare super call inside a lambda is refused before it is looked up.
	const std::vector<std::string> messages = messages_of("extends Node\nfunc _ready():\n\tvar l = func(): super()\n");
	ASSERT_FALSE(messages.empty());
	EXPECT_EQ(messages.front(), "Cannot use `super()` inside a lambda.");
}

TEST_F(OVScriptAnalyzerCallsTest, UnfoldedUtilityCallsAreCheckedAgainstTheirDescriptions) {
	const AnalyzerCallsErrorCase cases[] = {
		{ "func f(y: float):\n\tvar a := lerpf(1.0, y)\n", { R"*(Too few arguments for "lerpf()" call. Expected at least 3 but received 2.)*" } },
		{ "func f(s: String):\n\tvar a = randi_range(1, s)\n", { R"*(Invalid argument for "randi_range()" function: argument 2 should be "int" but is "String".)*" } },
		// Vararg functions take any number of arguments.
		{ "func f(y):\n\tprint(y, y, y, y, y)\n", {} },
	};
	for (const AnalyzerCallsErrorCase &test_case : cases) {
		EXPECT_EQ(messages_of(test_case.source), test_case.messages) << test_case.source;
	}

	std::unique_ptr<AnalyzedScript> script = analyze_saved("var y := 2.0\nvar x := lerpf(1.0, y, 0.5)\nvar m := max(1, y)\n");
	EXPECT_EQ(script->messages(), std::vector<std::string>());
	EXPECT_EQ(script->member_type("x"), "float");
	EXPECT_EQ(script->member_type("m"), "Variant");
}
