// Disabled until the whole analyzer is in: they need every analyzer pass.
//
// Names in analyzed scripts: locals, members, globals, members looked up on a
// base type, attribute access and indexing, with their errors and folds.

#include "core/variant/variant.h"
#include "modules/ovscript/ovscript_parser.h"
#include "tests/support/ovscript_analyzer_test.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

struct AnalyzerIdentifiersErrorCase {
	const char *source;
	std::vector<std::string> messages;
};

struct AnalyzerIdentifiersTypeCase {
	const char *source; // Declares the member "x".
	const char *type; // Display text of the datatype of "x".
};

struct AnalyzerIdentifiersFoldCase {
	const char *source; // Declares the constant "C".
	Variant value;
};

// The first lambda written in the body of the main class's function.
const OVScriptParser::LambdaNode *analyzer_identifiers_find_lambda(const OVScriptParser::Node *p_node, int p_depth = 0) {
	if (p_node == nullptr || p_depth > 64) {
		return nullptr;
	}
	switch (p_node->type) {
		case OVScriptParser::Node::LAMBDA:
			return static_cast<const OVScriptParser::LambdaNode *>(p_node);
		case OVScriptParser::Node::SUITE:
			for (const OVScriptParser::Node *statement : static_cast<const OVScriptParser::SuiteNode *>(p_node)->statements) {
				if (const OVScriptParser::LambdaNode *found = analyzer_identifiers_find_lambda(statement, p_depth + 1)) {
					return found;
				}
			}
			return nullptr;
		case OVScriptParser::Node::VARIABLE:
			return analyzer_identifiers_find_lambda(static_cast<const OVScriptParser::VariableNode *>(p_node)->initializer, p_depth + 1);
		default:
			return nullptr;
	}
}

} // namespace

// Scripts are also written to their path, so that class names can be turned
// into the classes' script objects.
class OVScriptAnalyzerIdentifiersTest : public OVScriptAnalyzerTest {
protected:
	std::unique_ptr<AnalyzedScript> analyze_saved(const char *p_source) {
		write_script("test.ov", p_source);
		return analyze_text(p_source);
	}
	std::vector<std::string> messages_of(const char *p_source) {
		return analyze_saved(p_source)->messages();
	}
};

TEST_F(OVScriptAnalyzerIdentifiersTest, UnknownAndMisusedNamesAreReported) {
	const AnalyzerIdentifiersErrorCase cases[] = {
		{ "func f():\n\tprint(nowhere)\n", { R"(Identifier "nowhere" not declared in the current scope.)" } },
		// A builtin type name is not a value; it may only stand left of a dot.
		{ "func f():\n\tvar v = Vector2\n", { "Builtin type cannot be used as a name on its own.", R"(Identifier "Vector2" not declared in the current scope.)" } },
		{ "func f():\n\tvar v = Vector2.ZERO\n", {} },
		{ "func f():\n\tvar s = Side\n", { R"(Global enum "Side" cannot be used on its own.)" } },
		{ "func f():\n\tvar s = Side.SIDE_TOP\n", {} },
		{ "func f():\n\tvar t = Variant.Type.TYPE_INT\n", {} },
		// Engine classes, engine constants and language globals are values.
		{ "func f():\n\tvar n = Node\n\tvar s = SIDE_LEFT\n\tvar p = PI\n", {} },
		// A value of the enum being declared, used before its declaration.
		{ "enum E { A = B, B }\n", { "Cannot use another enum element before it was declared.", "Enum values must be constant." } },
		{ "enum E { A, B = A + 1 }\n", {} },
	};
	for (const AnalyzerIdentifiersErrorCase &test_case : cases) {
		EXPECT_EQ(messages_of(test_case.source), test_case.messages) << test_case.source;
	}
}

TEST_F(OVScriptAnalyzerIdentifiersTest, InstanceMembersNeedAnInstance) {
	const AnalyzerIdentifiersErrorCase cases[] = {
		{ "var m = 1\nstatic func s():\n\tprint(m)\n", { R"*(Cannot access non-static variable "m" from the static function "s()".)*" } },
		// A lambda written in a static function names that function.
		{ "var m = 1\nstatic func s():\n\tvar l = func(): return m\n", { R"*(Cannot access non-static variable "m" from the static function "s()".)*" } },
		{ "func inst():\n\tpass\nstatic func s():\n\tvar c = inst\n", { R"*(Cannot access non-static function "inst" from the static function "s()".)*" } },
		{ "signal sig\nstatic func s():\n\tvar g = sig\n", { R"*(Cannot access signal "sig" from the static function "s()".)*" } },
		{ "var m = 1\nstatic var v = m\n", { R"(Cannot access non-static variable "m" from a static variable initializer.)" } },
		// Static members and constants need none.
		{ "static var sv = 1\nconst K = 2\nstatic func sf():\n\tpass\nstatic func s():\n\tprint(sv, K)\n\tvar c = sf\n", {} },
	};
	for (const AnalyzerIdentifiersErrorCase &test_case : cases) {
		EXPECT_EQ(messages_of(test_case.source), test_case.messages) << test_case.source;
	}
}

TEST_F(OVScriptAnalyzerIdentifiersTest, NamesTakeTheTypesOfTheirDeclarations) {
	const AnalyzerIdentifiersTypeCase cases[] = {
		{ "var x := Vector2.ZERO\n", "Vector2" },
		{ "var x := Vector2.ZERO.x\n", "float" },
		{ "var x := SIDE_LEFT\n", "Side" },
		{ "var x := Node\n", "OVScriptNativeClass" },
		{ "var v: Vector2\nvar x := v.y\n", "float" },
		{ "var v: Vector2\nvar x := v.normalized\n", "Callable" },
		{ "var d: Dictionary\nvar x = d.anything\n", "Variant" },
		{ "var d: Dictionary[StringName, int]\nvar x := d.key\n", "int" },
		{ "const K := 3\nvar x := K\n", "int" },
		{ "enum E { A, B }\nvar x := E.B\n", "test.ov.E" },
		// Engine enums, through the class or inherited.
		{ "extends Node\nvar x := PROCESS_MODE_DISABLED\n", "Node.ProcessMode" },
		{ "var x := Node.ProcessMode.PROCESS_MODE_ALWAYS\n", "Node.ProcessMode" },
		{ "var x := Variant.Operator.OP_ADD\n", "Variant.Operator" },
		// Indexing: element types of the builtin bases.
		{ "var a: Array[int]\nvar x := a[0]\n", "int" },
		{ "var s: String\nvar x := s[0]\n", "String" },
		{ "var v: Vector3i\nvar x := v[1]\n", "int" },
		{ "var r: Rect2\nvar x := r[\"position\"]\n", "Vector2" },
		{ "var p: PackedColorArray\nvar x := p[0]\n", "Color" },
		{ "var d: Dictionary[int, String]\nvar x := d[1]\n", "String" },
		{ "var d: Dictionary\nvar x = d[1]\n", "Variant" },
	};
	for (const AnalyzerIdentifiersTypeCase &test_case : cases) {
		std::unique_ptr<AnalyzedScript> script = analyze_saved(test_case.source);
		EXPECT_EQ(script->messages(), std::vector<std::string>()) << test_case.source;
		EXPECT_EQ(script->member_type("x"), test_case.type) << test_case.source;
	}
}

TEST_F(OVScriptAnalyzerIdentifiersTest, ConstantAccessesFold) {
	const AnalyzerIdentifiersFoldCase cases[] = {
		{ "const C = Vector2.ONE\n", Variant(Vector2(1, 1)) },
		{ "const C = Vector2.ONE.y\n", Variant(1.0) },
		{ "const C = Vector2.AXIS_Y\n", Variant(1) },
		{ "const C = SIDE_BOTTOM\n", Variant(3) },
		{ "const C = Side.SIDE_RIGHT\n", Variant(2) },
		{ "const A = [10, 20, 30]\nconst C = A[1]\n", Variant(20) },
		{ "const D = { \"k\": 5 }\nconst C = D.k\n", Variant(5) },
		{ "enum E { P = 4, Q }\nconst C = E.Q\n", Variant(5) },
		{ "enum { U = 7 }\nconst C = U\n", Variant(7) },
		{ "const C = Node.PROCESS_MODE_DISABLED\n", Variant(4) },
		{ "const C = Node.NOTIFICATION_READY\n", Variant(13) },
	};
	for (const AnalyzerIdentifiersFoldCase &test_case : cases) {
		std::unique_ptr<AnalyzedScript> script = analyze_saved(test_case.source);
		EXPECT_EQ(script->messages(), std::vector<std::string>()) << test_case.source;
		EXPECT_TRUE(script->constant_is_folded("C")) << test_case.source;
		EXPECT_EQ(script->constant_value("C"), test_case.value) << test_case.source;
	}
}

TEST_F(OVScriptAnalyzerIdentifiersTest, AttributeAndIndexErrors) {
	const AnalyzerIdentifiersErrorCase cases[] = {
		// A missing member is reported once, on typed bases only.
		{ "func f(v: Vector2):\n\tprint(v.nope)\n", { R"(Cannot find member "nope" in base "Vector2".)" } },
		{ "func f(v):\n\tprint(v.nope)\n", {} },
		{ "func f(i: int):\n\tprint(i.nope)\n", { R"(Cannot find member "nope" in base "int".)" } },
		{ "func f(n: Node):\n\tprint(n.nope)\n", {} },
		{ "func f():\n\tprint(Vector2.NOPE)\n", { R"(Cannot find member "NOPE" in base "Vector2".)" } },
		{ "func f():\n\tprint(null.x)\n", { R"(Cannot get property "x" on a null object.)" } },
		{ "class Inner:\n\tvar iv = 1\nfunc f():\n\tprint(Inner.iv)\n", { R"(Cannot find member "iv" in base "Inner".)" } },
		// A typed dictionary read with a dot must have string keys.
		{ "func f(d: Dictionary[int, int]):\n\tprint(d.k)\n", { R"(Cannot find member "k" in base "Dictionary[int, int]".)" } },
		// Constant indexing is done now.
		{ "const A = [1, 2]\nfunc f():\n\tprint(A[5])\n", { R"(Cannot get index "5" from "[1, 2]".)" } },
		// Index types accepted by the builtin bases.
		{ "func f(s: String):\n\tprint(s[\"a\"])\n", { R"(Invalid index type "String" for a base of type "String".)" } },
		{ "func f(c: Color, v: Vector2):\n\tprint(c[0], c[\"r\"], v[\"x\"], v[1.0])\n", {} },
		{ "func f(r: Rect2):\n\tprint(r[0])\n", { R"(Invalid index type "int" for a base of type "Rect2".)" } },
		{ "func f(d: Dictionary[String, int]):\n\tprint(d[&\"k\"], d[1])\n", { R"(Invalid index type "int" for a base of type "Dictionary[String, int]".)" } },
		{ "func f(d: Dictionary, a: Array):\n\tprint(d[Vector2()], a[0])\n", {} },
		{ "func f(n: Node):\n\tprint(n[0])\n", { R"(Only "String" or "StringName" can be used as index for type "Node", but received "int".)" } },
		{ "func f(i: int):\n\tprint(i[0])\n", { R"(Cannot use subscript operator on a base of type "int".)" } },
	};
	for (const AnalyzerIdentifiersErrorCase &test_case : cases) {
		EXPECT_EQ(messages_of(test_case.source), test_case.messages) << test_case.source;
	}
}

TEST_F(OVScriptAnalyzerIdentifiersTest, MemberLookupFollowsBasesAndOuterClasses) {
	const AnalyzerIdentifiersErrorCase cases[] = {
		// An inner class sees the outer constants, enums and classes...
		{ "const K = 1\nenum E { A }\nenum { U }\nclass Other:\n\tpass\nclass Inner:\n\tfunc f():\n\t\tprint(K, E.A, U, Other)\n", {} },
		// ...but not its variables, signals or functions.
		{ "var ov = 1\nclass Inner:\n\tfunc f():\n\t\tprint(ov)\n", { R"(Identifier "ov" not declared in the current scope.)" } },
		{ "func of():\n\tpass\nclass Inner:\n\tfunc f():\n\t\tvar c = of\n", { R"(Identifier "of" not declared in the current scope.)" } },
		// A class name as base: static members only.
		{ "class Inner:\n\tstatic var sv = 1\n\tstatic func sf():\n\t\tpass\nfunc f():\n\tprint(Inner.sv)\n\tvar c = Inner.sf\n", {} },
		{ "class Inner:\n\tfunc m():\n\t\tpass\nfunc f():\n\tvar c = Inner.m\n", { R"(Cannot find member "m" in base "Inner".)" } },
		// Members of the engine base class.
		{ "extends Node\nfunc f():\n\tprint(name, get_parent)\n", {} },
		{ "extends Node2D\nfunc f():\n\tprint(get_parent, name)\n", {} },
		// An engine enum is a type, not a value; a property without a setter is read-only.
		{ "var x = Node.ProcessMode\n", { R"(Type "ProcessMode" in base "Node" cannot be used on its own.)" } },
		{ "extends Node\nfunc f():\n\tmultiplayer = null\n", { "Cannot assign a new value to a read-only property." } },
		// An enum value has no members.
		{ "enum E { A }\nfunc f():\n\tvar v: E = E.A\n\tprint(v.x)\n", { "Cannot get property from enum value." } },
	};
	for (const AnalyzerIdentifiersErrorCase &test_case : cases) {
		EXPECT_EQ(messages_of(test_case.source), test_case.messages) << test_case.source;
	}
}

TEST_F(OVScriptAnalyzerIdentifiersTest, LambdasCaptureLocalsAndMarkSelfUse) {
	{
		// A local used twice is captured once.
		std::unique_ptr<AnalyzedScript> script = analyze_saved("func f():\n\tvar a = 1\n\tvar l = func(): return a + a\n");
		ASSERT_EQ(script->messages(), std::vector<std::string>());
		const OVScriptParser::LambdaNode *lambda = analyzer_identifiers_find_lambda(script->member("f")->function->body);
		ASSERT_NE(lambda, nullptr);
		EXPECT_EQ(lambda->captures.size(), 1);
		EXPECT_TRUE(lambda->captures_indices.has("a"));
		EXPECT_FALSE(lambda->use_self);
	}
	{
		// A local used in a nested lambda is captured by both lambdas.
		std::unique_ptr<AnalyzedScript> script = analyze_saved("func f(p):\n\tvar l = func():\n\t\tvar inner = func(): return p\n\t\treturn inner\n");
		ASSERT_EQ(script->messages(), std::vector<std::string>());
		const OVScriptParser::LambdaNode *outer = analyzer_identifiers_find_lambda(script->member("f")->function->body);
		ASSERT_NE(outer, nullptr);
		const OVScriptParser::LambdaNode *inner = analyzer_identifiers_find_lambda(outer->function->body);
		ASSERT_NE(inner, nullptr);
		EXPECT_TRUE(outer->captures_indices.has("p"));
		EXPECT_TRUE(inner->captures_indices.has("p"));
	}
	{
		// A member variable is not captured: every enclosing lambda uses self.
		std::unique_ptr<AnalyzedScript> script = analyze_saved("var m = 1\nfunc f():\n\tvar l = func():\n\t\tvar inner = func(): return m\n\t\treturn inner\n");
		ASSERT_EQ(script->messages(), std::vector<std::string>());
		const OVScriptParser::LambdaNode *outer = analyzer_identifiers_find_lambda(script->member("f")->function->body);
		ASSERT_NE(outer, nullptr);
		const OVScriptParser::LambdaNode *inner = analyzer_identifiers_find_lambda(outer->function->body);
		ASSERT_NE(inner, nullptr);
		EXPECT_TRUE(outer->use_self);
		EXPECT_TRUE(inner->use_self);
		EXPECT_TRUE(outer->captures.is_empty());
		EXPECT_TRUE(inner->captures.is_empty());
	}
}

TEST_F(OVScriptAnalyzerIdentifiersTest, LongAttributeChainsStopAtTheNestingLimit) {
	// Each base of a chain is reduced by recursion; a very long chain must end
	// with an error rather than exhaust the stack.
	std::string source = "func f(v):\n\tprint(v";
	for (int i = 0; i < 20000; i++) {
		source += ".a";
	}
	source += ")\n";
	std::unique_ptr<AnalyzedScript> script = analyze_saved(source.c_str());
	const std::vector<std::string> messages = script->messages();
	EXPECT_NE(std::find(messages.begin(), messages.end(), "Expression is too deeply nested."), messages.end());
}
