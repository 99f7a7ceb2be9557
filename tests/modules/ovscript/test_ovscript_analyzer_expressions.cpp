// The analyzer's reduction of expressions: constant folding of operators,
// conditionals, casts and type tests, the static types of operator results,
// and the errors of operators, casts, type tests, dictionary keys,
// assignments, await, the node-path shorthand and preload. Each case is a
// whole script run through the parser and the analyzer.

#include "modules/ovscript/ovscript_parser.h"

#include "support/ovscript_analyzer_test.h"
#include "test_utils.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db_binding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using AnalyzerExpressionsParser = OVScriptParser;

class OVScriptAnalyzerExpressionsTest : public OVScriptAnalyzerTest {
protected:
	std::unique_ptr<AnalyzedScript> script;

	// Parses and analyzes; "line:column: message" of every error.
	std::vector<std::string> analyze(const std::string &p_source) {
		script = analyze_text(p_source);
		return script->errors();
	}

	// The initializer of the class constant or variable p_name.
	AnalyzerExpressionsParser::ExpressionNode *member_initializer(const char *p_name) {
		AnalyzerExpressionsParser::ClassNode *root = script->root();
		if (root == nullptr || !root->has_member(p_name)) {
			return nullptr;
		}
		const AnalyzerExpressionsParser::ClassNode::Member member = root->get_member(p_name);
		if (member.type == AnalyzerExpressionsParser::ClassNode::Member::CONSTANT) {
			return member.constant->initializer;
		}
		if (member.type == AnalyzerExpressionsParser::ClassNode::Member::VARIABLE) {
			return member.variable->initializer;
		}
		return nullptr;
	}

	// The first statement of function p_name.
	AnalyzerExpressionsParser::Node *first_statement(const char *p_name) {
		AnalyzerExpressionsParser::ClassNode *root = script->root();
		if (root == nullptr || !root->has_member(p_name)) {
			return nullptr;
		}
		const AnalyzerExpressionsParser::ClassNode::Member member = root->get_member(p_name);
		if (member.type != AnalyzerExpressionsParser::ClassNode::Member::FUNCTION || member.function->body == nullptr ||
				member.function->body->statements.is_empty()) {
			return nullptr;
		}
		return member.function->body->statements[0];
	}

	// The initializer of the local declared by the first statement of p_name.
	AnalyzerExpressionsParser::ExpressionNode *first_local_initializer(const char *p_name) {
		AnalyzerExpressionsParser::Node *statement = first_statement(p_name);
		if (statement == nullptr || statement->type != AnalyzerExpressionsParser::Node::VARIABLE) {
			return nullptr;
		}
		return static_cast<AnalyzerExpressionsParser::VariableNode *>(statement)->initializer;
	}
};

std::string analyzer_expressions_join(const std::vector<std::string> &p_lines) {
	std::string text;
	for (const std::string &line : p_lines) {
		text += line + "\n";
	}
	return text;
}

// Operators, conditionals, casts and type tests over constants fold to the
// value the engine computes, typed as that value.
TEST_F(OVScriptAnalyzerExpressionsTest, ConstantExpressionsFold) {
	struct Case {
		const char *expression;
		Variant value;
		const char *type;
	};
	const Case cases[] = {
		{ "2 + 3 * 4", 14, "int" },
		{ "(2 + 3) * 4", 20, "int" },
		{ "7 / 2", 3, "int" }, // Integer division.
		{ "-7 / 2", -3, "int" },
		{ "7.0 / 2", 3.5, "float" },
		{ "7 % 3", 1, "int" },
		{ "2 ** 10", 1024, "int" },
		{ "1 << 4 | 1", 17, "int" },
		{ "~5", -6, "int" },
		{ "-(3)", -3, "int" },
		{ "\"ab\" + \"cd\"", "abcd", "String" },
		{ "\"%d items\" % 3", "3 items", "String" },
		{ "3 < 5", true, "bool" },
		{ "\"a\" == \"b\"", false, "bool" },
		{ "true and false", false, "bool" },
		{ "not true", false, "bool" },
		{ "null == null", true, "bool" },
		{ "1 if true else 2", 1, "int" },
		{ "\"x\" if 0 else \"y\"", "y", "String" },
		{ "1 if 2 > 1 else 3", 1, "int" },
		{ "5 is int", true, "bool" },
		{ "null is Node", false, "bool" }, // A null object is of no object type.
		{ "3 as float", 3.0, "float" },
		{ "2.5 as int", 2, "int" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.expression);
		const std::string source = std::string("extends Node\nconst A = ") + c.expression + "\n";
		EXPECT_EQ(analyze(source), std::vector<std::string>());
		AnalyzerExpressionsParser::ExpressionNode *value = member_initializer("A");
		ASSERT_NE(value, nullptr);
		EXPECT_TRUE(value->is_constant);
		EXPECT_EQ(value->reduced_value.get_type(), c.value.get_type());
		EXPECT_TRUE(value->reduced_value.hash_compare(c.value)) << to_std(value->reduced_value.stringify());
		EXPECT_EQ(to_std(value->get_datatype().to_string()), c.type);
	}
}

// The static type of an expression over values known only by their types;
// none of these is constant.
TEST_F(OVScriptAnalyzerExpressionsTest, OperatorResultTypes) {
	struct Case {
		const char *expression;
		const char *type;
		bool hard; // Of a written (or exactly known) type.
	};
	const Case cases[] = {
		{ "i + i", "int", true },
		{ "i * 2.0", "float", true },
		{ "-i", "int", true },
		{ "i < 3", "bool", true },
		{ "a + i", "Variant", false }, // An untyped operand makes the result untyped.
		{ "a == null", "bool", true }, // Anything compares with null.
		{ "n != null", "bool", true },
		{ "s % a", "String", true }, // String formatting takes any value.
		{ "i if a else i", "int", true },
		{ "i if a else s", "Variant", true }, // Neither branch type takes the other.
		{ "n as Node2D", "Node2D", true },
		{ "a is Node", "bool", true },
		{ "[1, i]", "Array", true },
		{ "{ \"k\": i }", "Dictionary", true },
		{ "func(): return 1", "Callable", true },
		{ "$Child", "Node", true },
		{ "%Unique", "Node", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.expression);
		const std::string source = std::string("extends Node\nfunc f(a, i: int, s: String, n: Node):\n\tvar r = ") + c.expression + "\n";
		EXPECT_EQ(analyze(source), std::vector<std::string>());
		AnalyzerExpressionsParser::ExpressionNode *value = first_local_initializer("f");
		ASSERT_NE(value, nullptr);
		EXPECT_FALSE(value->is_constant);
		const OVScriptParser::DataType type = value->get_datatype();
		EXPECT_EQ(to_std(type.to_string()), c.type);
		EXPECT_EQ(type.is_hard_type(), c.hard);
	}
}

// Scripts with one error each: the message and its place.
TEST_F(OVScriptAnalyzerExpressionsTest, ExpressionErrors) {
	struct Case {
		const char *source;
		const char *error;
	};
	const Case cases[] = {
		// Operators.
		{ "const A = 1 + \"a\"\n", "1:11: Invalid operands to operator +, int and String." },
		// Failed string formatting passes the formatter's own message on; the
		// expression stays folded, so no second message follows.
		{ "const A = \"%d\" % \"x\"\n", "1:11: a number is required in operator %." },
		{ "const A = \"a\" % 1\n", "1:11: not all arguments converted during string formatting in operator %." },
		// A failed unary fold is reported by the type check only.
		{ "const A = -\"s\"\n", "1:11: Invalid operand of type \"String\" for unary operator \"unary-\"." },
		{ "func f(i: int, s: String):\n\tvar x = i - s\n", "2:13: Invalid operands \"int\" and \"String\" for \"-\" operator." },
		{ "func f(s: String):\n\tvar x = -s\n", "2:13: Invalid operand of type \"String\" for unary operator \"unary-\"." },
		// Dictionary keys: a String and a StringName of one text are one key.
		{ "const D = {\n\t\"a\": 1,\n\t&\"a\": 2,\n}\n", "3:5: Key \"a\" was already used in this dictionary (at line 2)." },
		{ "const D = { a = 1, a = 2 }\n", "1:20: Key \"a\" was already used in this dictionary (at line 1)." },
		// Type tests and casts.
		{ "const A = 5 is String\n", "1:11: Expression is of type \"int\" so it can't be of type \"String\"." },
		{ "func f(n: Node):\n\tvar x = n as int\n", "2:15: Invalid cast. Cannot convert from \"Node\" to \"int\"." },
		// Assignments.
		{ "const C = 1\nfunc f():\n\tC = 2\n", "3:5: Cannot assign a new value to a constant." },
		{ "const L = [1]\nfunc f():\n\tL[0] = 2\n", "3:5: Cannot assign a new value to a constant." },
		{ "const V = Vector2()\nfunc f():\n\tV.x = 2\n", "3:5: Cannot assign a new value to a constant." },
		{ "func f(i: int):\n\ti += \"a\"\n", "2:5: Invalid operands \"int\" and \"String\" for assignment operator." },
		{ "func f(i: int, n: Node):\n\ti = n\n", "2:9: Value of type \"Node\" cannot be assigned to a variable of type \"int\"." },
		// Await: a coroutine call needs it.
		{ "signal done\nfunc co():\n\tawait done\nfunc f():\n\tvar x = co()\n", "5:13: Function \"co()\" is a coroutine, so it must be called with \"await\"." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		EXPECT_EQ(analyzer_expressions_join(analyze(c.source)), std::string(c.error) + "\n");
	}
}

// The node-path shorthand needs an instance of a Node; the class test comes
// first. Preload needs a constant path to a loadable file.
TEST_F(OVScriptAnalyzerExpressionsTest, ShorthandAndPreloadErrors) {
	struct Case {
		const char *source;
		const char *error;
	};
	const Case cases[] = {
		{ "extends RefCounted\nfunc f():\n\tvar x = $Child\n", "3:13: Cannot use shorthand \"get_node()\" notation (\"$\") on a class that isn't a node." },
		{ "extends RefCounted\nstatic func f():\n\tvar x = %Child\n", "3:13: Cannot use shorthand \"get_node()\" notation (\"%\") on a class that isn't a node." },
		{ "extends Node\nstatic func f():\n\tvar x = %Child\n", "3:13: Cannot use shorthand \"get_node()\" notation (\"%\") in a static function." },
		{ "const P = preload(\"missing_file.tres\")\n", "1:19: Preload file \"res://missing_file.tres\" does not exist." },
		{ "const P = preload(\"res://sub/../missing.tres\")\n", "1:19: Preload file \"res://missing.tres\" does not exist." },
		{ "const P = preload(\"notes.xyz\")\n", "1:19: Preload file \"res://notes.xyz\" has no resource loaders (unrecognized file extension)." },
		{ "const P = preload(5)\n", "1:19: Preloaded path must be a constant string." },
		{ "func f(p):\n\tvar x = preload(p)\n", "2:21: Preloaded path must be a constant string." },
	};
	write_script("notes.xyz", "not a resource\n");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		EXPECT_EQ(analyzer_expressions_join(analyze(c.source)), std::string(c.error) + "\n");
	}
}

// The project's loaders as preload sees them: ".ov" files are scripts (taken
// from the script cache, never loaded through here), ".thing" files load as
// plain resources and ".broken" files fail to load.
class AnalyzerExpressionsLoader : public ResourceFormatLoader {
public:
	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		Ref<Resource> resource;
		if (p_path.ends_with(".thing")) {
			resource.instantiate();
		}
		if (r_error) {
			*r_error = resource.is_valid() ? OK : ERR_FILE_CORRUPT;
		}
		return resource;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		p_extensions->push_back("ov");
		p_extensions->push_back("thing");
		p_extensions->push_back("broken");
	}
	bool handles_type(const String &p_type) const override { return true; }
	String get_resource_type(const String &p_path) const override {
		return p_path.ends_with(".ov") ? "OVScript" : "Resource";
	}
};

class OVScriptAnalyzerExpressionsPreloadTest : public OVScriptAnalyzerExpressionsTest {
protected:
	Ref<AnalyzerExpressionsLoader> loader;

	void SetUp() override {
		OVScriptAnalyzerExpressionsTest::SetUp();
		loader.instantiate();
		ResourceLoader::add_resource_format_loader(loader);
		std::filesystem::create_directories(project_dir.file("sub"));
		write_script("sub/other.ov", "extends Node\nvar v := 1\n");
		write_script("sub/item.thing", "x");
		write_script("sub/bad.broken", "x");
	}
	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(loader);
		loader.unref();
		OVScriptAnalyzerExpressionsTest::TearDown();
	}
};

// A preload is folded to the loaded object, found relative to the preloading
// script's folder; a script comes from the script cache.
TEST_F(OVScriptAnalyzerExpressionsPreloadTest, LoadedObjectsFold) {
	struct Case {
		const char *path;
		const char *resolved;
		const char *type;
	};
	const Case cases[] = {
		{ "other.ov", "res://sub/other.ov", "other.ov" },
		{ "../sub/./item.thing", "res://sub/item.thing", "Resource" },
		{ "res://sub/item.thing", "res://sub/item.thing", "Resource" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		script = analyze_text(std::string("const P = preload(\"") + c.path + "\")\n", "res://sub/main.ov");
		EXPECT_EQ(script->errors(), std::vector<std::string>());
		AnalyzerExpressionsParser::ExpressionNode *value = member_initializer("P");
		ASSERT_NE(value, nullptr);
		ASSERT_EQ(value->type, AnalyzerExpressionsParser::Node::PRELOAD);
		AnalyzerExpressionsParser::PreloadNode *preload = static_cast<AnalyzerExpressionsParser::PreloadNode *>(value);
		EXPECT_EQ(to_std(preload->resolved_path), c.resolved);
		EXPECT_TRUE(preload->resource.is_valid());
		EXPECT_TRUE(preload->is_constant);
		EXPECT_EQ(preload->reduced_value.get_type(), Variant::OBJECT);
		EXPECT_NE(to_std(preload->get_datatype().to_string()).find(c.type), std::string::npos) << to_std(preload->get_datatype().to_string());
	}
}

// A file its loader cannot load is reported, and the preload folds to null.
TEST_F(OVScriptAnalyzerExpressionsPreloadTest, FailedLoad) {
	script = analyze_text("const P = preload(\"bad.broken\")\n", "res://sub/main.ov");
	EXPECT_EQ(script->errors(), std::vector<std::string>({ "1:19: Could not preload resource file \"res://sub/bad.broken\"." }));
	AnalyzerExpressionsParser::ExpressionNode *value = member_initializer("P");
	ASSERT_NE(value, nullptr);
	EXPECT_TRUE(value->is_constant);
	EXPECT_EQ(value->reduced_value.get_type(), Variant::NIL);
}

// Forms that must be accepted: a static variable assigned through its class,
// the contents of a shared value, conversions, awaited coroutines, and a
// type test whose guessed operand type is loosened instead of reported.
TEST_F(OVScriptAnalyzerExpressionsTest, AcceptedForms) {
	const char *const sources[] = {
		"func f(a: Array, d: Dictionary):\n\ta[0] = 1\n\td[\"k\"] = 2\n",
		"func f(x: float):\n\tx = 1\n",
		"func f(a):\n\ta += 1\n\ta = \"text\"\n",
		"func f():\n\tvar x = 1\n\tx = \"text\"\n", // The guessed type gives way.
		"const D = { 1: 0, 1.0: 0, \"1\": 0 }\n", // Keys of different types differ.
		"func f(i: int):\n\ti += 2\n\ti *= 3\n",
		"func f(s: String):\n\ts %= 3\n",
		"signal done\nfunc co():\n\tawait done\nfunc f():\n\tvar x = await co()\n\tco()\n",
		"func f(i: int):\n\tvar x = i as float\n\tvar y = i as String\n",
		"func f(a):\n\tvar n = a as Node\n",
	};
	for (const char *source : sources) {
		SCOPED_TRACE(source);
		EXPECT_EQ(analyze(source), std::vector<std::string>());
	}
}

// An engine class with read-only properties: a value-type one and a shared
// one, beside one that can be set.
class AnalyzerExpressionsFrame : public Node {
	OVCLASS(AnalyzerExpressionsFrame, Node);
	Vector2 corner;
	Vector2 offset;
	Array items;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("get_corner"), &AnalyzerExpressionsFrame::get_corner);
		ClassDB::bind_method(D_METHOD("get_items"), &AnalyzerExpressionsFrame::get_items);
		ClassDB::bind_method(D_METHOD("set_offset", "offset"), &AnalyzerExpressionsFrame::set_offset);
		ClassDB::bind_method(D_METHOD("get_offset"), &AnalyzerExpressionsFrame::get_offset);
		ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "corner"), "", "get_corner");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "items"), "", "get_items");
		ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
	}

public:
	Vector2 get_corner() const { return corner; }
	Array get_items() const { return items; }
	void set_offset(const Vector2 &p_offset) { offset = p_offset; }
	Vector2 get_offset() const { return offset; }
};

// A read-only property, and a part of a read-only value, cannot be assigned;
// the contents of a read-only array can, and so can a settable property.
TEST_F(OVScriptAnalyzerExpressionsTest, ReadOnlyProperties) {
	static bool registered = false;
	if (!registered) {
		registered = true;
		ClassDB::register_class<AnalyzerExpressionsFrame>();
	}
	struct Case {
		const char *statement;
		const char *error; // Empty when accepted.
	};
	const Case cases[] = {
		{ "corner = Vector2()", "3:5: Cannot assign a new value to a read-only property." },
		{ "corner.x = 1.0", "3:5: Cannot assign a new value to a read-only property." },
		{ "items[0] = 1", "" },
		{ "offset.x = 1.0", "" },
		{ "offset = Vector2()", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.statement);
		const std::string source = std::string("extends AnalyzerExpressionsFrame\nfunc f():\n\t") + c.statement + "\n";
		const std::string expected = *c.error ? std::string(c.error) + "\n" : std::string();
		EXPECT_EQ(analyzer_expressions_join(analyze(source)), expected);
	}
}

// A static variable of a class is assigned through the class, although the
// class name itself is a constant. The class is reached through the script
// object of the file, which needs the script's inner-class objects.
TEST_F(OVScriptAnalyzerExpressionsTest, StaticVariableThroughItsClass) {
	const char *const source = "class Inner:\n\tstatic var s = 1\nfunc f():\n\tInner.s = 2\n";
	write_script("test.ov", source);
	EXPECT_EQ(analyze(source), std::vector<std::string>());
}

// An untyped value stored in a typed variable is converted when it runs; a
// value of the variable's own type needs no conversion.
TEST_F(OVScriptAnalyzerExpressionsTest, AssignmentConversionMark) {
	struct Case {
		const char *assignment;
		bool conversion;
	};
	const Case cases[] = {
		{ "i = a", true },
		{ "i = j", false },
		{ "a = i", false },
		{ "n = m", true }, // Node into Node2D: a down-cast, checked when it runs.
		{ "m = n2", false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.assignment);
		const std::string source = std::string("func f(a, i: int, j: int, n: Node2D, m: Node, n2: Node2D):\n\t") + c.assignment + "\n";
		EXPECT_EQ(analyze(source), std::vector<std::string>());
		AnalyzerExpressionsParser::Node *statement = first_statement("f");
		ASSERT_NE(statement, nullptr);
		ASSERT_EQ(statement->type, AnalyzerExpressionsParser::Node::ASSIGNMENT);
		EXPECT_EQ(static_cast<AnalyzerExpressionsParser::AssignmentNode *>(statement)->use_conversion_assign, c.conversion);
	}
}

// Awaiting a constant keeps it; awaiting a typed signal gives an untyped
// value, as the signal's arguments are unknown here.
TEST_F(OVScriptAnalyzerExpressionsTest, AwaitResult) {
	EXPECT_EQ(analyze("func f():\n\tvar r = await 5\n"), std::vector<std::string>());
	AnalyzerExpressionsParser::ExpressionNode *constant = first_local_initializer("f");
	ASSERT_NE(constant, nullptr);
	EXPECT_TRUE(constant->is_constant);
	EXPECT_TRUE(constant->reduced_value.hash_compare(Variant(5)));
	EXPECT_EQ(to_std(constant->get_datatype().to_string()), "int");
	EXPECT_FALSE(constant->get_datatype().is_coroutine);

	EXPECT_EQ(analyze("func f(sig: Signal):\n\tvar r = await sig\n"), std::vector<std::string>());
	AnalyzerExpressionsParser::ExpressionNode *from_signal = first_local_initializer("f");
	ASSERT_NE(from_signal, nullptr);
	EXPECT_FALSE(from_signal->is_constant);
	EXPECT_TRUE(from_signal->get_datatype().is_variant());
	EXPECT_TRUE(from_signal->get_datatype().has_no_type());
}

// A type test on a local whose type was only guessed makes the local untyped
// rather than reporting an impossible test.
TEST_F(OVScriptAnalyzerExpressionsTest, TypeTestLoosensGuessedType) {
	EXPECT_EQ(analyze("func f():\n\tvar x = 1\n\tvar b = x is Node\n"), std::vector<std::string>());
	AnalyzerExpressionsParser::Node *statement = first_statement("f");
	ASSERT_NE(statement, nullptr);
	ASSERT_EQ(statement->type, AnalyzerExpressionsParser::Node::VARIABLE);
	EXPECT_TRUE(statement->get_datatype().is_variant());
	EXPECT_FALSE(statement->get_datatype().is_hard_type());
}

// Lambdas that read self, directly or through a lambda nested in them, are
// marked to capture the instance; one that does not is not.
TEST_F(OVScriptAnalyzerExpressionsTest, LambdasUsingSelf) {
	EXPECT_EQ(analyze("extends Node\nfunc f():\n\tvar outer = func():\n\t\tvar inner = func(): return self\n\tvar plain = func(): return 1\n"),
			std::vector<std::string>());
	AnalyzerExpressionsParser::ExpressionNode *outer = first_local_initializer("f");
	ASSERT_NE(outer, nullptr);
	ASSERT_EQ(outer->type, AnalyzerExpressionsParser::Node::LAMBDA);
	EXPECT_TRUE(static_cast<AnalyzerExpressionsParser::LambdaNode *>(outer)->use_self);

	AnalyzerExpressionsParser::Node *second = script->root()->get_member("f").function->body->statements[1];
	ASSERT_EQ(second->type, AnalyzerExpressionsParser::Node::VARIABLE);
	AnalyzerExpressionsParser::ExpressionNode *plain = static_cast<AnalyzerExpressionsParser::VariableNode *>(second)->initializer;
	ASSERT_EQ(plain->type, AnalyzerExpressionsParser::Node::LAMBDA);
	EXPECT_FALSE(static_cast<AnalyzerExpressionsParser::LambdaNode *>(plain)->use_self);
}

// A chain of operators deeper than the reduction limit is refused with one
// error instead of exhausting the stack; a long chain under the limit folds.
TEST_F(OVScriptAnalyzerExpressionsTest, ReductionDepthLimit) {
	std::string deep = "const A = 1";
	for (int i = 0; i < 2000; i++) {
		deep += " + 1";
	}
	deep += "\n";
	// The constant then has no constant value, which its declaration reports.
	EXPECT_EQ(analyze(deep), std::vector<std::string>({ "1:11: Expression is too deeply nested.",
									 "1:11: Assigned value for constant \"A\" isn't a constant expression." }));

	std::string shallow = "const A = 1";
	for (int i = 0; i < 300; i++) {
		shallow += " + 1";
	}
	shallow += "\n";
	EXPECT_EQ(analyze(shallow), std::vector<std::string>());
	AnalyzerExpressionsParser::ExpressionNode *value = member_initializer("A");
	ASSERT_NE(value, nullptr);
	EXPECT_TRUE(value->is_constant);
	EXPECT_TRUE(value->reduced_value.hash_compare(Variant(301)));
}

} // namespace
