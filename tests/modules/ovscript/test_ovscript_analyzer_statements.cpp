// The analyzer's statements and declarations: the datatypes that variables,
// constants, loop variables and pattern binds take (declared, inferred with
// ":=" or weakly from "="), the datatype a function takes from its returns,
// and the errors of loops, returns, asserts, match patterns and declarations.

#include "support/ovscript_analyzer_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class OVScriptAnalyzerStatements : public OVScriptAnalyzerTest {
protected:
	struct ErrorCase {
		const char *source;
		std::vector<std::string> errors; // "line:column: message"
	};

	void expect_errors(const std::vector<ErrorCase> &p_cases) {
		for (const ErrorCase &c : p_cases) {
			EXPECT_EQ(analyze_text(c.source)->errors(), c.errors) << c.source;
		}
	}
};

// The local of that name declared anywhere in a block or the blocks inside it.
const OVScriptParser::SuiteNode::Local *analyzer_statements_find_local(const OVScriptParser::SuiteNode *p_suite, const StringName &p_name, int p_depth = 0) {
	if (p_suite == nullptr || p_depth > 32) {
		return nullptr;
	}
	if (p_suite->has_local(p_name)) {
		return &p_suite->get_local(p_name);
	}
	for (const OVScriptParser::Node *statement : p_suite->statements) {
		const OVScriptParser::SuiteNode *inner[3] = {};
		switch (statement->type) {
			case OVScriptParser::Node::IF:
				inner[0] = static_cast<const OVScriptParser::IfNode *>(statement)->true_block;
				inner[1] = static_cast<const OVScriptParser::IfNode *>(statement)->false_block;
				break;
			case OVScriptParser::Node::FOR:
				inner[0] = static_cast<const OVScriptParser::ForNode *>(statement)->loop;
				break;
			case OVScriptParser::Node::WHILE:
				inner[0] = static_cast<const OVScriptParser::WhileNode *>(statement)->loop;
				break;
			case OVScriptParser::Node::MATCH:
				for (const OVScriptParser::MatchBranchNode *branch : static_cast<const OVScriptParser::MatchNode *>(statement)->branches) {
					if (const OVScriptParser::SuiteNode::Local *local = analyzer_statements_find_local(branch->block, p_name, p_depth + 1)) {
						return local;
					}
				}
				break;
			default:
				break;
		}
		for (const OVScriptParser::SuiteNode *block : inner) {
			if (const OVScriptParser::SuiteNode::Local *local = analyzer_statements_find_local(block, p_name, p_depth + 1)) {
				return local;
			}
		}
	}
	return nullptr;
}

struct AnalyzerStatementsLocal {
	std::string type; // Display text, "<no local>" when missing.
	OVScriptParser::DataType::TypeSource source = OVScriptParser::DataType::UNDETECTED;
	bool conversion = false; // A declaration or loop that converts at run time.
};

// The datatype of a local of function f of the main class.
AnalyzerStatementsLocal analyzer_statements_local(const AnalyzedScript &p_script, const char *p_name) {
	AnalyzerStatementsLocal result;
	result.type = "<no local>";
	const OVScriptParser::ClassNode::Member *member = p_script.member("f");
	if (member == nullptr || member->type != OVScriptParser::ClassNode::Member::FUNCTION) {
		return result;
	}
	const OVScriptParser::SuiteNode::Local *local = analyzer_statements_find_local(member->function->body, StringName(p_name));
	if (local == nullptr) {
		return result;
	}
	const OVScriptParser::DataType type = local->get_datatype();
	result.type = to_std(type.to_string());
	result.source = type.type_source;
	if (local->type == OVScriptParser::SuiteNode::Local::VARIABLE) {
		result.conversion = local->variable->use_conversion_assign;
	}
	return result;
}

} // namespace

TEST_F(OVScriptAnalyzerStatements, DeclarationTypes) {
	typedef OVScriptParser::DataType DT;
	struct Case {
		const char *body; // Statements of f, indented by one tab.
		const char *local;
		const char *type;
		DT::TypeSource source;
		bool conversion;
	};
	const Case cases[] = {
		{ "\tvar x = 1\n", "x", "int", DT::INFERRED, false },
		{ "\tvar x := 1\n", "x", "int", DT::ANNOTATED_INFERRED, false },
		{ "\tvar x: float = 1\n", "x", "float", DT::ANNOTATED_EXPLICIT, false },
		{ "\tvar x\n", "x", "Variant", DT::UNDETECTED, false },
		{ "\tvar x = null\n", "x", "Variant", DT::INFERRED, false },
		{ "\tconst x := null\n", "x", "null", DT::ANNOTATED_INFERRED, false },
		{ "\tconst x = 2 + 3\n", "x", "int", DT::ANNOTATED_INFERRED, false },
		// A weak value into a declared type converts at run time.
		{ "\tvar a = 1\n\tvar x: int = a\n", "x", "int", DT::ANNOTATED_EXPLICIT, true },
		{ "\tvar n: Node = null\n\tvar x: Node2D = n\n", "x", "Node2D", DT::ANNOTATED_EXPLICIT, true },
		{ "\tvar n: Node2D = null\n\tvar x: Node = n\n", "x", "Node", DT::ANNOTATED_EXPLICIT, false },
	};
	for (const Case &c : cases) {
		const std::string source = std::string("func f():\n") + c.body;
		auto script = analyze_text(source);
		EXPECT_EQ(script->errors(), std::vector<std::string>{}) << source;
		const AnalyzerStatementsLocal local = analyzer_statements_local(*script, c.local);
		EXPECT_EQ(local.type, c.type) << source;
		EXPECT_EQ(local.source, c.source) << source;
		EXPECT_EQ(local.conversion, c.conversion) << source;
	}

	// A constant initializer converted to the declared type keeps a value of that type.
	auto script = analyze_text("var x: float = 1\nconst K: float = 2\n");
	ASSERT_EQ(script->errors(), std::vector<std::string>{});
	EXPECT_EQ(script->member("x")->variable->initializer->reduced_value.get_type(), Variant::FLOAT);
	EXPECT_EQ(script->constant_value("K").get_type(), Variant::FLOAT);
	EXPECT_TRUE(script->member("K")->get_datatype().is_constant);
}

TEST_F(OVScriptAnalyzerStatements, LoopVariableTypes) {
	typedef OVScriptParser::DataType DT;
	struct Case {
		const char *header; // The for line of f, whose parameter a is untyped.
		const char *type;
		DT::TypeSource source;
	};
	const Case cases[] = {
		{ "for i in range(3):", "int", DT::ANNOTATED_INFERRED },
		{ "for i in range(0, 10, 2):", "int", DT::ANNOTATED_INFERRED },
		{ "for i in 5:", "int", DT::ANNOTATED_EXPLICIT },
		{ "for i in Vector2i(1, 2):", "int", DT::ANNOTATED_EXPLICIT },
		{ "for i in Vector3(1, 2, 3):", "float", DT::ANNOTATED_EXPLICIT },
		{ "for i in PackedStringArray():", "String", DT::ANNOTATED_EXPLICIT },
		{ "for i in \"abc\":", "String", DT::ANNOTATED_EXPLICIT },
		{ "for i in a:", "Variant", DT::UNDETECTED },
		{ "for i in [1, 2]:", "Variant", DT::UNDETECTED },
		{ "for i in {}:", "Variant", DT::UNDETECTED },
		{ "for i: int in a:", "int", DT::ANNOTATED_EXPLICIT },
	};
	for (const Case &c : cases) {
		const std::string source = std::string("func f(a):\n\t") + c.header + "\n\t\tpass\n";
		auto script = analyze_text(source);
		EXPECT_EQ(script->errors(), std::vector<std::string>{}) << source;
		const AnalyzerStatementsLocal local = analyzer_statements_local(*script, "i");
		EXPECT_EQ(local.type, c.type) << source;
		EXPECT_EQ(local.source, c.source) << source;
	}

	// Typed containers give their element type; a declared loop variable over
	// an untyped value converts.
	auto script = analyze_text("func f(a):\n\tvar arr: Array[int] = [1]\n\tfor e in arr:\n\t\tpass\n\tfor i: int in a:\n\t\tpass\n");
	ASSERT_EQ(script->errors(), std::vector<std::string>{});
	EXPECT_EQ(analyzer_statements_local(*script, "e").type, "int");
	const OVScriptParser::FunctionNode *f = script->member("f")->function;
	ASSERT_EQ(f->body->statements[2]->type, OVScriptParser::Node::FOR);
	EXPECT_TRUE(static_cast<const OVScriptParser::ForNode *>(f->body->statements[2])->use_conversion_assign);
}

TEST_F(OVScriptAnalyzerStatements, FunctionTypesFromReturns) {
	struct Case {
		const char *source;
		const char *type;
	};
	const Case cases[] = {
		{ "func f():\n\treturn 1\n", "int" },
		{ "func f():\n\tpass\n", "Variant" },
		// A later return replaces the weak type of an earlier one.
		{ "func f(c):\n\tif c:\n\t\treturn 1\n\treturn \"s\"\n", "String" },
		// The else part does not change the type of the if.
		{ "func f(c):\n\tif c:\n\t\treturn 1\n\telse:\n\t\treturn \"s\"\n", "int" },
		{ "func f(c):\n\twhile c:\n\t\treturn 1.5\n", "float" },
		{ "func f() -> float:\n\treturn 1\n", "float" },
	};
	for (const Case &c : cases) {
		auto script = analyze_text(c.source);
		EXPECT_EQ(script->errors(), std::vector<std::string>{}) << c.source;
		EXPECT_EQ(script->member_type("f"), c.type) << c.source;
	}

	// A match's bind takes the tested value's type.
	auto script = analyze_text("func f():\n\tmatch 1:\n\t\tvar v:\n\t\t\tpass\n");
	ASSERT_EQ(script->errors(), std::vector<std::string>{});
	EXPECT_EQ(analyzer_statements_local(*script, "v").type, "int");
}

TEST_F(OVScriptAnalyzerStatements, LoopErrors) {
	expect_errors({
			{ "func f():\n\tfor i in range():\n\t\tpass\n", { R"*(2:14: Invalid call for "range()" function. Expected at least 1 argument, none given.)*" } },
			{ "func f():\n\tfor i in range(1, 2, 3, 4):\n\t\tpass\n", { R"*(2:14: Invalid call for "range()" function. Expected at most 3 arguments, 4 given.)*" } },
			{ "func f():\n\tvar b: bool = true\n\tfor x in b:\n\t\tpass\n", { R"(3:14: Unable to iterate on value of type "bool".)" } },
			{ "func f():\n\tvar a: Array[String] = []\n\tfor x: int in a:\n\t\tpass\n", { R"(3:10: Unable to iterate on value of type "Array[String]" with variable of type "int".)" } },
			{ "func f():\n\tvar a: Array[float] = []\n\tfor x: int in a:\n\t\tpass\n", {} },
	});
}

TEST_F(OVScriptAnalyzerStatements, DeclarationErrors) {
	expect_errors({
			{ "func f():\n\tvar x := null\n", { R"(2:14: Cannot infer the type of "x" variable because the value is "null".)" } },
			{ "func f(a):\n\tvar x := a\n", { R"(2:14: Cannot infer the type of "x" variable because the value doesn't have a set type.)" } },
			{ "func f():\n\treturn 1\nconst C = f()\n", { R"(3:11: Assigned value for constant "C" isn't a constant expression.)" } },
			{ "func f(s: String):\n\tvar x: int = s\n", { R"(2:18: Cannot assign a value of type String to variable "x" with specified type int.)" } },
			{ "func f(a = 1, b: String = a):\n\tpass\n", {} },
	});
	// An untyped value into a declared type is left to run time.
	EXPECT_EQ(analysis_messages("func f(a):\n\tvar x: int = a\n"), std::vector<std::string>{});
}

TEST_F(OVScriptAnalyzerStatements, ReturnAssertAndPatternErrors) {
	expect_errors({
			{ "func f() -> void:\n\treturn 1\n", { "2:5: A void function cannot return a value." } },
			// A call of a function that returns nothing may be returned.
			{ "func g() -> void:\n\tpass\nfunc f() -> void:\n\treturn g()\n", {} },
			{ "func f(s: String) -> int:\n\treturn s\n", { R"(2:5: Cannot return value of type "String" because the function return type is "int".)" } },
			{ "func f(a) -> int:\n\treturn a\n", {} },
			{ "func f():\n\tassert(true, 1)\n", { "2:18: Expected string for assert error message." } },
			{ "func f(a):\n\tassert(a, \"fails\")\n", {} },
			{ "func f(a):\n\tmatch 1:\n\t\ta[0]:\n\t\t\tpass\n", { R"(3:9: Expression in match pattern must be a constant expression, an identifier, or an attribute access ("A.B").)" } },
			{ "func f(a):\n\tmatch 1:\n\t\ta.b:\n\t\t\tpass\n\t\ta:\n\t\t\tpass\n\t\t[1, var x, ..]:\n\t\t\tpass\n", {} },
			{ "func f(a):\n\tmatch {}:\n\t\t{a: 1}:\n\t\t\tpass\n", { "3:10: Expression in dictionary pattern key must be a constant." } },
	});
}
