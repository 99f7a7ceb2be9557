// The OVScript grammar of declarations: the script header, class bodies and
// inner classes, members with their annotations, variables and properties,
// functions and parameters, type specifiers, constants, signals and enums.
// Each case is a source text with the tree it parses to, or with its errors.

#include "modules/ovscript/ovscript_parser.h"

#include "support/ovscript_tree_dump.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ovscript_tree_dump::parse_text;

struct TreeCase {
	const char *source;
	const char *tree;
};

struct ErrorCase {
	const char *source;
	std::vector<std::string> errors;
};

void expect_trees(const std::vector<TreeCase> &p_cases) {
	for (const TreeCase &c : p_cases) {
		const ovscript_tree_dump::Parsed parsed = parse_text(c.source);
		EXPECT_EQ(parsed.tree, c.tree) << c.source;
		EXPECT_TRUE(parsed.errors.empty()) << c.source << "\nfirst error: " << (parsed.errors.empty() ? "" : parsed.errors[0]);
		EXPECT_EQ(parsed.result, OK) << c.source;
	}
}

void expect_errors(const std::vector<ErrorCase> &p_cases) {
	for (const ErrorCase &c : p_cases) {
		const ovscript_tree_dump::Parsed parsed = parse_text(c.source);
		EXPECT_EQ(parsed.errors, c.errors) << c.source;
		EXPECT_EQ(parsed.result, ERR_PARSE_ERROR) << c.source;
	}
}

} // namespace

TEST(OVScriptParserDeclarations, HeaderAndClasses) {
	expect_trees({
			{ "", "(class)" },
			{ "# only a comment\n\n", "(class)" },
			{ "extends Node\n", "(class (extends Node))" },
			{ "class_name Player extends Node2D\n", "(class Player (extends Node2D))" },
			{ "extends \"res://base.ov\".Inner\nclass_name P\n", "(class P (extends \"res://base.ov\" Inner))" },
			{ "extends A.B.C\n", "(class (extends A B C))" },
			{ "\"\"\"A documentation string.\"\"\"\nextends Node\n", "(class (extends Node))" },
			{ "class Inner:\n\tvar x\n\tclass Deep extends Inner:\n\t\tpass\nvar y\n", "(class (class Inner (var x) (class Deep (extends Inner))) (var y))" },
			{ "class One: pass\n", "(class (class One))" },
			{ "extends Node\n@export_group(\"Stats\")\nvar hp\n", "(class (extends Node) (group (@export_group (literal String \"Stats\"))) (var hp))" },
	});

	// The qualified names of inner classes hang off the script path, or off
	// the class name when there is one.
	OVScriptParser parser;
	ASSERT_EQ(parser.parse("class A:\n\tclass B:\n\t\tpass\n", "res://dir/script.ovc"), OK);
	const OVScriptParser::ClassNode *root = parser.get_root_class();
	EXPECT_EQ(to_std(root->fqcn), "res://dir/script.ov");
	const OVScriptParser::ClassNode *a = root->get_member("A").m_class;
	EXPECT_EQ(to_std(a->fqcn), "res://dir/script.ov::A");
	EXPECT_EQ(to_std(a->get_member("B").m_class->fqcn), "res://dir/script.ov::A::B");
	EXPECT_EQ(parser.find_class("A::B"), a->get_member("B").m_class);
	ASSERT_EQ(parser.parse("class_name Named\nclass A:\n\tpass\n", "res://named.ov"), OK);
	EXPECT_EQ(to_std(parser.get_root_class()->get_member("A").m_class->fqcn), "Named::A");

	// Without bodies only the header is read.
	const ovscript_tree_dump::Parsed header = parse_text("class_name H\nvar = = =\n", false);
	EXPECT_EQ(header.tree, "(class H)");
	EXPECT_TRUE(header.errors.empty());
}

TEST(OVScriptParserDeclarations, HeaderAndClassErrors) {
	expect_errors({
			{ "class_name A\nclass_name B\n", { "\"class_name\" can only be used once. @2:1" } },
			{ "extends A\nextends B\n", { "\"extends\" can only be used once. @2:1" } },
			{ "extends 5\n", { "Only strings or identifiers can be used after \"extends\", found \"int\" instead. @1:9" } },
			{ "extends A.\n", { "Expected superclass name after \".\". @1:10" } },
			{ "class_name\n", { "Expected identifier for the global class name after \"class_name\". @1:1" } },
			{ "\"doc\" var x\n", { "Expected newline after comment string. @1:1" } },
			{ "static const X = 1\n", { "Expected \"func\" or \"var\" after \"static\". @1:1" } },
			{ "export var x\n", { "The \"export\" keyword was removed in Orvex 4. Use an export annotation (\"@export\", \"@export_range\", etc.) instead. @1:1" } },
			{ "var a\n5\n", { "Unexpected \"Literal\" in class body. @2:1" } },
			{ "var a\nfoo\n", { "Unexpected identifier \"foo\" in class body. @2:1" } },
			{ "@export_group(\"G\")\nclass_name X\n", { "Unexpected \"class_name\" in class body. @2:1" } },
			{ "class Inner:\nvar x\n", { "Expected indented block after class declaration. @1:13" } },
			{ "class\n", { "Expected identifier for the class name after \"class\". @1:1", "Expected \":\" after class declaration. @1:1", "Expected indented block after class declaration. @1:6" } },
			{ "@export\n", { "Annotation \"@export\" does not precede a valid target, so it will have no effect. @1:1" } },
	});
}

TEST(OVScriptParserDeclarations, VariablesAndProperties) {
	expect_trees({
			{ "var a\n", "(class (var a))" },
			{ "var a: int\n", "(class (var a (type int)))" },
			{ "var a := 5\n", "(class (var a := (init (literal int 5))))" },
			{ "var a: = 5\n", "(class (var a := (init (literal int 5))))" },
			{ "var a: Array[int] = []\n", "(class (var a (type Array (type int)) (init (array))))" },
			{ "var a: Dictionary[String, Node]\n", "(class (var a (type Dictionary (type String) (type Node))))" },
			{ "var a: Outer.Inner.Leaf\n", "(class (var a (type Outer.Inner.Leaf)))" },
			{ "static var counter = 0\n", "(class (var counter (init (literal int 0)) static))" },
			{ "var a: get = get_a, set = set_a\n", "(class (var a (set= set_a) (get= get_a)))" },
			{ "var a = 1: get = get_a\n", "(class (var a (init (literal int 1)) (get= get_a)))" },
			{ "var a:\n\tset(value):\n\t\tpass\n\tget:\n\t\treturn 1\n", "(class (var a (set value (suite (pass))) (get (suite (return (literal int 1))))))" },
			{ "var a: int = 1:\n\tget():\n\t\treturn 2\n", "(class (var a (type int) (init (literal int 1)) (get (suite (return (literal int 2))))))" },
	});

	OVScriptParser parser;
	ASSERT_EQ(parser.parse("static var s = 1\nvar a:\n\tset(v):\n\t\tpass\n", "res://t.ov"), OK);
	const OVScriptParser::ClassNode *root = parser.get_root_class();
	EXPECT_TRUE(root->has_static_data);
	const OVScriptParser::VariableNode *a = root->get_member("a").variable;
	ASSERT_NE(a->setter, nullptr);
	EXPECT_EQ(to_std(a->setter->identifier->name), "@a_setter");
	// The setter's parameter is a local of its body.
	EXPECT_TRUE(a->setter->body->has_local("v"));
	EXPECT_EQ(a->setter->body->get_local("v").type, OVScriptParser::SuiteNode::Local::PARAMETER);
	EXPECT_EQ(root->get_member("s").variable->assignments, 1);
}

TEST(OVScriptParserDeclarations, VariableAndMemberErrors) {
	expect_errors({
			{ "var\n", { "Expected variable name after \"var\". @1:1" } },
			{ "var a =\n", { "Expected expression for variable initial value after \"=\". @1:7" } },
			{ "var a\nfunc a():\n\tpass\n", { "Function \"a\" has the same name as a previously declared variable. @2:6" } },
			{ "var a: set = f, set = g\n", { "Properties can only have one setter. @1:17", "Expected end of statement after property declaration, found \"=\" instead. @1:17" } },
			{ "var a: get: return 1\n", { "Property with inline code must go to an indented block. @1:8" } },
			{ "var a:\nvar b\n", { "Expected indented block for property after \":\". @1:7" } },
			{ "var a: get =\n", { "Expected getter function name after \"=\". @1:12" } },
			// A word after "set" other than "=" makes an inline setter on the declaration line.
			{ "var a: set f\n", { "Property with inline code must go to an indented block. @1:8", "Expected \"(\" after \"set\". @1:8", "Expected \")\" after parameter name. @1:12", "Expected \":\" after \")\". @1:12", "Expected indented block after setter declaration. @1:13" } },
			{ "@onready\nfunc f():\n\tpass\n", { "Annotation \"@onready\" cannot be applied to a function. @2:1", "Annotation \"@onready\" does not precede a valid target, so it will have no effect. @1:1" } },
			{ "@export\nenum E {A}\n", { "Annotation \"@export\" cannot be applied to a enum. @2:1", "Annotation \"@export\" does not precede a valid target, so it will have no effect. @1:1" } },
	});

	// Annotations reach their member in source order.
	OVScriptParser parser;
	ASSERT_EQ(parser.parse("@export\n@onready\nvar x\n", "res://t.ov"), OK);
	const OVScriptParser::VariableNode *x = parser.get_root_class()->get_member("x").variable;
	ASSERT_EQ(x->annotations.size(), 2);
	EXPECT_EQ(to_std(x->annotations.front()->get()->name), "@export");
	EXPECT_EQ(to_std(x->annotations.back()->get()->name), "@onready");
}

TEST(OVScriptParserDeclarations, FunctionsParametersAndTypes) {
	expect_trees({
			{ "func f():\n\tpass\n", "(class (func f (params) (suite (pass))))" },
			{ "func f(a, b = 1, c: int = 2, d := 3):\n\tpass\n", "(class (func f (params (param a) (param b (init (literal int 1))) (param c (type int) (init (literal int 2))) (param d := (init (literal int 3)))) (suite (pass))))" },
			{ "func f(\n\ta,\n\tb,\n):\n\tpass\n", "(class (func f (params (param a) (param b)) (suite (pass))))" },
			{ "func f(...args):\n\tpass\n", "(class (func f (params) (rest (param args)) (suite (pass))))" },
			{ "func f(a = 1, ...rest):\n\tpass\n", "(class (func f (params (param a (init (literal int 1)))) (rest (param rest)) (suite (pass))))" },
			{ "static func g() -> void:\n\treturn\n", "(class (func g static (params) (returns (type void)) (suite (return))))" },
			{ "func h() -> Array[int]:\n\treturn []\n", "(class (func h (params) (returns (type Array (type int))) (suite (return (array)))))" },
			{ "func bodyless()\n", "(class (func bodyless (params) (suite)))" },
			{ "static func _static_init():\n\tpass\n", "(class (func _static_init static (params) (suite (pass))))" },
	});

	// Parameters are locals of the body.
	OVScriptParser parser;
	ASSERT_EQ(parser.parse("func f(a, ...r):\n\tpass\n", "res://t.ov"), OK);
	const OVScriptParser::FunctionNode *f = parser.get_root_class()->get_member("f").function;
	EXPECT_EQ(f->body->get_local("a").type, OVScriptParser::SuiteNode::Local::PARAMETER);
	EXPECT_EQ(f->body->get_local("r").type, OVScriptParser::SuiteNode::Local::PARAMETER);
	EXPECT_TRUE(f->is_vararg());
	ASSERT_EQ(parser.parse("static func _static_init():\n\tpass\n", "res://t.ov"), OK);
	EXPECT_TRUE(parser.get_root_class()->has_static_data);
}

TEST(OVScriptParserDeclarations, FunctionAndTypeErrors) {
	expect_errors({
			{ "func f(a, b = 1, c):\n\tpass\n", { "Cannot have mandatory parameters after optional parameters. @1:18" } },
			{ "func f(...rest, b):\n\tpass\n", { "Cannot have parameters after the rest parameter. @1:17" } },
			{ "func f(...rest = []):\n\tpass\n", { "The rest parameter cannot have a default value. @1:19" } },
			{ "func f(a, a):\n\tpass\n", { "Parameter with name \"a\" was already declared for this function. @1:11" } },
			{ "func f() -> :\n\tpass\n", { "Expected return type or \"void\" after \"->\". @1:10" } },
			{ "func _static_init():\n\tpass\n", { "Static constructor must be declared static. @1:19" } },
			{ "static func _static_init(a):\n\tpass\n", { "Static constructor cannot have parameters. @1:27" } },
			{ "func\n", { "Expected function name after \"func\". @1:1" } },
			{ "var a: void\n", { "\"void\" is only allowed for a function return type. @1:8" } },
			{ "var a: Array[Array[int]]\n", { "Nested typed collections are not supported. @1:23" } },
			{ "var a: Array[]\n", { "Expected type for collection after \"[\". @1:13" } },
			{ "var a: Array[int,]\n", { "Expected type for collection after \",\". @1:17" } },
			{ "var a: A.\n", { "Expected inner type name after \".\". @1:9" } },
	});
}

TEST(OVScriptParserDeclarations, ConstantsSignalsAndEnums) {
	expect_trees({
			{ "const C = 2\n", "(class (const C (init (literal int 2))))" },
			{ "const C := 2\n", "(class (const C := (init (literal int 2))))" },
			{ "const C: float = 2\n", "(class (const C (type float) (init (literal int 2))))" },
			{ "signal s\n", "(class (signal s (params)))" },
			{ "signal s()\n", "(class (signal s (params)))" },
			{ "signal s(a: int, b,)\n", "(class (signal s (params (param a (type int)) (param b))))" },
			{ "enum E {A, B = 3, C}\n", "(class (enum E (A) (B (literal int 3)) (C)))" },
			{ "enum {A, B}\n", "(class (enum_value A) (enum_value B))" },
			{ "enum E {}\nenum {}\n", "(class (enum E))" },
			{ "enum E {\n\tA,\n\tB,\n}\n", "(class (enum E (A) (B)))" },
	});

	OVScriptParser parser;
	ASSERT_EQ(parser.parse("enum {A, B = 3, C}\n", "res://t.ov"), OK);
	const OVScriptParser::ClassNode *root = parser.get_root_class();
	const OVScriptParser::ClassNode::Member c = root->get_member("C");
	EXPECT_EQ(c.type, OVScriptParser::ClassNode::Member::ENUM_VALUE);
	EXPECT_EQ(c.enum_value.index, 2);
	EXPECT_EQ(c.enum_value.custom_value, nullptr);
	EXPECT_NE(root->get_member("B").enum_value.custom_value, nullptr);
}

TEST(OVScriptParserDeclarations, ConstantSignalAndEnumErrors) {
	expect_errors({
			{ "const C\n", { "Expected initializer after constant name. @1:7" } },
			{ "const C =\n", { "Expected initializer expression for constant. @1:9" } },
			{ "const\n", { "Expected constant name after \"const\". @1:1" } },
			{ "signal s(a, a)\n", { "Parameter with name \"a\" was already declared for this signal. @1:13" } },
			{ "signal s(a = 1)\n", { "Signal parameters cannot have a default value. @1:14" } },
			{ "signal s(a\n", { "Expected closing \")\" after signal parameters. @1:10" } },
			{ "enum E {A, A}\n", { "Name \"A\" was already in this enum (at line 1). @1:12" } },
			{ "const X = 1\nenum {X}\n", { "Name \"X\" is already used as a class constant. @2:7" } },
			{ "enum E {A = }\n", { "Expected expression value after \"=\". @1:11" } },
			{ "enum E A\n", { "Expected \"{\" after enum name. @1:6", "Expected closing \"}\" for enum. @1:8" } },
	});
}
