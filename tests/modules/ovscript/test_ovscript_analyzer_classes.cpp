// The analyzer's class passes: member datatypes (enums, unnamed enum values,
// signals, function signatures), cyclic members, the checks of function
// bodies, named property accessors and abstract methods, and the rewriting
// of lambda captures into parameters.

#include "support/ovscript_analyzer_test.h"

#include "core/variant/dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class OVScriptAnalyzerClasses : public OVScriptAnalyzerTest {
protected:
	struct ErrorCase {
		const char *source;
		std::vector<std::string> messages;
	};

	void expect_messages(const std::vector<ErrorCase> &p_cases) {
		for (const ErrorCase &c : p_cases) {
			EXPECT_EQ(analysis_messages(c.source), c.messages) << c.source;
		}
	}
};

const OVScriptParser::FunctionNode *analyzer_classes_function(const AnalyzedScript &p_script, const char *p_name) {
	const OVScriptParser::ClassNode::Member *member = p_script.member(p_name);
	return member != nullptr && member->type == OVScriptParser::ClassNode::Member::FUNCTION ? member->function : nullptr;
}

} // namespace

TEST_F(OVScriptAnalyzerClasses, NamedEnumValuesCountOnFromTheLastOne) {
	auto script = analyze_text("enum E { A, B = 5, C }\n");
	ASSERT_EQ(script->errors(), std::vector<std::string>{});
	const OVScriptParser::ClassNode::Member *member = script->member("E");
	ASSERT_NE(member, nullptr);
	ASSERT_EQ(member->type, OVScriptParser::ClassNode::Member::ENUM);

	const OVScriptParser::DataType type = member->get_datatype();
	EXPECT_EQ(type.kind, OVScriptParser::DataType::ENUM);
	EXPECT_TRUE(type.is_meta_type);
	EXPECT_EQ(type.class_type, script->root());
	ASSERT_EQ(type.enum_values.size(), 3u);
	EXPECT_EQ(type.enum_values[StringName("A")], 0);
	EXPECT_EQ(type.enum_values[StringName("B")], 5);
	EXPECT_EQ(type.enum_values[StringName("C")], 6);

	const OVScriptParser::EnumNode *node = member->m_enum;
	ASSERT_EQ(node->values.size(), 3);
	EXPECT_EQ(node->values[2].value, 6);
	EXPECT_TRUE(node->values[2].resolved);

	ASSERT_EQ(node->dictionary.get_type(), Variant::DICTIONARY);
	const Dictionary dictionary = node->dictionary;
	EXPECT_TRUE(dictionary.is_read_only());
	EXPECT_EQ(int64_t(dictionary[String("B")]), 5);
	EXPECT_EQ(int64_t(dictionary[String("C")]), 6);
}

TEST_F(OVScriptAnalyzerClasses, UnnamedEnumValuesResolveTheirPredecessorsFirst) {
	// X names C before the pass reached A and B.
	struct Case {
		const char *source;
		int64_t x;
	};
	const Case cases[] = {
		{ "const X = C\nenum { A, B, C }\n", 2 },
		{ "const X = C\nenum { A, B = 5, C }\n", 6 },
		{ "const X = B\nenum { A = 3, B }\n", 4 },
	};
	for (const Case &c : cases) {
		auto script = analyze_text(c.source);
		ASSERT_EQ(script->errors(), std::vector<std::string>{}) << c.source;
		ASSERT_TRUE(script->constant_is_folded("X")) << c.source;
		EXPECT_EQ(int64_t(script->constant_value("X")), c.x) << c.source;

		const OVScriptParser::ClassNode::Member *value = script->member("C") ? script->member("C") : script->member("B");
		ASSERT_NE(value, nullptr) << c.source;
		ASSERT_EQ(value->type, OVScriptParser::ClassNode::Member::ENUM_VALUE) << c.source;
		const OVScriptParser::DataType type = value->get_datatype();
		EXPECT_EQ(type.kind, OVScriptParser::DataType::ENUM) << c.source;
		EXPECT_FALSE(type.is_meta_type) << c.source;
		EXPECT_EQ(type.builtin_type, Variant::INT) << c.source;
		// The enum node holds the resolved record too.
		const OVScriptParser::EnumNode *parent = value->enum_value.parent_enum;
		EXPECT_EQ(parent->values[value->enum_value.index].value, c.x) << c.source;
		EXPECT_TRUE(parent->values[value->enum_value.index].resolved) << c.source;
	}
}

TEST_F(OVScriptAnalyzerClasses, MembersResolveOnDemand) {
	// B names A before the pass reached it; the lambda of a static variable is static.
	auto script = analyze_text(
			"const B = A * 3\nconst A = 2\n"
			"var v := Vector2(1, 2)\nstatic var s = \"t\"\nvar w = B\n"
			"static var l = func():\n\treturn 1\n");
	ASSERT_EQ(script->errors(), std::vector<std::string>{});
	ASSERT_TRUE(script->constant_is_folded("B"));
	EXPECT_EQ(int64_t(script->constant_value("B")), 6);
	EXPECT_EQ(script->member_type("B"), "int");
	EXPECT_TRUE(script->member("B")->get_datatype().is_constant);
	EXPECT_EQ(script->member_type("v"), "Vector2");
	EXPECT_EQ(script->member("v")->get_datatype().type_source, OVScriptParser::DataType::ANNOTATED_INFERRED);
	EXPECT_EQ(script->member_type("s"), "String");
	EXPECT_EQ(script->member("s")->get_datatype().type_source, OVScriptParser::DataType::INFERRED);
	EXPECT_EQ(script->member_type("w"), "int");
	EXPECT_FALSE(script->member("w")->get_datatype().is_constant);

	const OVScriptParser::ExpressionNode *lambda = script->member("l")->variable->initializer;
	ASSERT_EQ(lambda->type, OVScriptParser::Node::LAMBDA);
	EXPECT_TRUE(static_cast<const OVScriptParser::LambdaNode *>(lambda)->function->is_static);
	EXPECT_TRUE(static_cast<const OVScriptParser::LambdaNode *>(lambda)->function->resolved_body);
}

TEST_F(OVScriptAnalyzerClasses, LongChainsOfDeclarationsStopAtTheDepthLimit) {
	// Each constant names the next one: resolving the first recurses through
	// all of them unless the depth is bounded.
	std::string source;
	const int count = 3000;
	for (int i = 0; i < count - 1; i++) {
		source += "const C" + std::to_string(i) + " = C" + std::to_string(i + 1) + "\n";
	}
	source += "const C" + std::to_string(count - 1) + " = 7\n";
	auto script = analyze_text(source);
	const std::vector<std::string> messages = script->messages();
	ASSERT_FALSE(messages.empty());
	EXPECT_NE(std::find(messages.begin(), messages.end(), "Declarations depend on each other too deeply."), messages.end());
	EXPECT_EQ(script->analyze_result, ERR_PARSE_ERROR);

	// A short chain folds.
	auto short_chain = analyze_text("const A = B\nconst B = C\nconst C = 7\n");
	ASSERT_EQ(short_chain->errors(), std::vector<std::string>{});
	EXPECT_EQ(int64_t(short_chain->constant_value("A")), 7);
}

TEST_F(OVScriptAnalyzerClasses, MembersOfAnotherScriptAreResolvedByItsOwnAnalyzer) {
	write_script("ext_base.ov", "const K = 4\nfunc twice(v: int) -> int:\n\treturn v * 2\n");
	auto script = analyze_text("extends \"res://ext_base.ov\"\nconst L = K + 1\nvar t := twice(3)\n");
	ASSERT_EQ(script->errors(), std::vector<std::string>{});
	EXPECT_EQ(int64_t(script->constant_value("L")), 5);
	EXPECT_EQ(script->member_type("t"), "int");

	// The base's own error stays in its parser; this script learns that the
	// base's interface failed.
	write_script("ext_bad.ov", "const K = 4\nconst BAD = missing_name\n");
	auto failing = analyze_text("extends \"res://ext_bad.ov\"\nconst L = K + 1\n");
	EXPECT_EQ(failing->errors(), std::vector<std::string>{ R"(1:1: Could not resolve class "res://ext_bad.ov".)" });
}

TEST_F(OVScriptAnalyzerClasses, SignalsGetTheirParameterList) {
	auto script = analyze_text("signal moved(to: Vector2, speed)\n");
	ASSERT_EQ(script->errors(), std::vector<std::string>{});
	const OVScriptParser::ClassNode::Member *member = script->member("moved");
	ASSERT_NE(member, nullptr);
	const OVScriptParser::DataType type = member->get_datatype();
	EXPECT_EQ(type.kind, OVScriptParser::DataType::BUILTIN);
	EXPECT_EQ(type.builtin_type, Variant::SIGNAL);
	EXPECT_TRUE(type.is_constant);
	EXPECT_TRUE(type.is_hard_type());

	const MethodInfo &info = member->signal->method_info;
	EXPECT_EQ(to_std(info.name), "moved");
	ASSERT_EQ(info.arguments.size(), 2);
	EXPECT_EQ(to_std(info.arguments[0].name), "to");
	EXPECT_EQ(info.arguments[0].type, Variant::VECTOR2);
	EXPECT_EQ(to_std(info.arguments[1].name), "speed");
	EXPECT_EQ(info.arguments[1].type, Variant::NIL);
	EXPECT_EQ(to_std(type.method_info.name), "moved");
}

TEST_F(OVScriptAnalyzerClasses, FunctionSignatures) {
	auto script = analyze_text(
			"func f(a, b = 1, c = g(), d: float = 2):\n\tpass\n"
			"func g():\n\treturn 2\n"
			"static func s(...rest) -> int:\n\treturn 0\n"
			"func _init():\n\tpass\n"
			"func h():\n\treturn \"text\"\n");
	ASSERT_EQ(script->errors(), std::vector<std::string>{});

	// Defaults keep their positions; one that is not constant leaves Nil.
	const OVScriptParser::FunctionNode *f = analyzer_classes_function(*script, "f");
	ASSERT_NE(f, nullptr);
	ASSERT_EQ(f->default_arg_values.size(), 3);
	EXPECT_EQ(f->default_arg_values[0], Variant(1));
	EXPECT_EQ(f->default_arg_values[1].get_type(), Variant::NIL);
	EXPECT_EQ(f->default_arg_values[2].get_type(), Variant::FLOAT);
	EXPECT_EQ(f->info.arguments.size(), 4);
	EXPECT_EQ(f->info.default_arguments.size(), 3);
	EXPECT_EQ(f->info.arguments[3].type, Variant::FLOAT);
	EXPECT_EQ(f->info.flags & METHOD_FLAG_STATIC, 0u);

	const OVScriptParser::FunctionNode *s = analyzer_classes_function(*script, "s");
	ASSERT_NE(s, nullptr);
	EXPECT_NE(s->info.flags & METHOD_FLAG_STATIC, 0u);
	EXPECT_EQ(s->info.arguments.size(), 0);
	EXPECT_EQ(s->info.return_val.type, Variant::INT);
	const OVScriptParser::DataType rest = s->rest_parameter->get_datatype();
	EXPECT_EQ(rest.kind, OVScriptParser::DataType::BUILTIN);
	EXPECT_EQ(rest.builtin_type, Variant::ARRAY);

	// The constructor returns an instance of the class.
	const OVScriptParser::FunctionNode *init = analyzer_classes_function(*script, "_init");
	ASSERT_NE(init, nullptr);
	EXPECT_EQ(init->get_datatype().kind, OVScriptParser::DataType::CLASS);
	EXPECT_EQ(init->get_datatype().class_type, script->root());
	EXPECT_FALSE(init->get_datatype().is_meta_type);

	// Without a written return type a function takes the type its body returns.
	EXPECT_EQ(script->member_type("h"), "String");
	EXPECT_EQ(analyzer_classes_function(*script, "h")->get_datatype().type_source, OVScriptParser::DataType::INFERRED);
}

TEST_F(OVScriptAnalyzerClasses, MemberAndFunctionErrors) {
	expect_messages({
			{ "enum E { A = 1.5 }\n", { "Enum values must be integers." } },
			{ "static func f() -> int:\n\treturn 1\nenum E { A = f() }\n", { "Enum values must be constant." } },
			{ "func _init() -> void:\n\tpass\n", {} },
			{ "func _init() -> int:\n\tpass\n", { "Constructor cannot have an explicit return type." } },
			{ "static func _static_init() -> int:\n\tpass\n", { "Static constructor cannot have an explicit return type." } },
			{ "func f(...args: int):\n\tpass\n", { R"(The rest parameter type must be "Array", but "int" is specified.)" } },
			{ "func f(...args: Array[int]):\n\tpass\n", { "Typed arrays are currently not supported for the rest parameter." } },
			{ "func f(...args: Array):\n\tpass\n", {} },
			{ "func f() -> int:\n\tpass\n", { "Not all code paths return a value." } },
			{ "func f(c) -> int:\n\tif c:\n\t\treturn 1\n", { "Not all code paths return a value." } },
			{ "func f(c) -> int:\n\tif c:\n\t\treturn 1\n\treturn 2\n", {} },
			{ "func f() -> void:\n\tpass\n", {} },
			{ "func _init():\n\tpass\n", {} },
			{ "func f()\n", { R"(A function must either have a ":" followed by a body, or be marked as "@abstract".)" } },
	});
}

TEST_F(OVScriptAnalyzerClasses, CyclicMemberIsReportedOnce) {
	auto script = analyze_text("const A = B\nconst B = A\n");
	const std::vector<std::string> errors = script->errors();
	ASSERT_FALSE(errors.empty());
	EXPECT_EQ(errors[0], R"(2:11: Could not resolve member "A": Cyclic reference.)");
	int cyclic = 0;
	for (const std::string &message : script->messages()) {
		cyclic += message.find("Cyclic reference") != std::string::npos;
	}
	EXPECT_EQ(cyclic, 1);
}

TEST_F(OVScriptAnalyzerClasses, NamedAccessors) {
	expect_messages({
			{ "var x: int: get = g, set = s\nfunc g() -> int:\n\treturn 1\nfunc s(v: int):\n\tpass\n", {} },
			{ "var x: int: get = g\n", { R"(Getter "g" not found.)" } },
			{ "var x: int: get = g\nvar g = 1\n", { R"(Getter "g" not found.)" } },
			// The parameter alone disqualifies it, though the return type fits.
			{ "var x: int: get = g\nfunc g(a) -> int:\n\treturn 1\n", { R"(Function "g" cannot be used as getter because of its signature.)" } },
			{ "var x: int: get = g\nfunc g() -> String:\n\treturn \"\"\n", { R"(Function with return type "String" cannot be used as getter for a property of type "int".)" } },
			{ "var x: int: set = s\n", { R"(Setter "s" not found.)" } },
			{ "var x: int: set = s\nfunc s(a, b):\n\tpass\n", { R"(Function "s" cannot be used as setter because of its signature.)" } },
			{ "var x: int: set = s\nfunc s(v: String):\n\tpass\n", { R"(Function with argument type "String" cannot be used as setter for a property of type "int".)" } },
			{ "var x: get = g, set = s\nfunc g() -> int:\n\treturn 1\nfunc s(v: String):\n\tpass\n", { R"(Getter with type "int" cannot be used along with setter of type "String".)" } },
			{ "var x: get = g, set = s\nfunc g() -> float:\n\treturn 1.0\nfunc s(v: int):\n\tpass\n", {} },
	});
}

TEST_F(OVScriptAnalyzerClasses, InlineAccessorsTakeThePropertyType) {
	auto script = analyze_text("var x: int:\n\tget:\n\t\treturn 1\n\tset(value):\n\t\tpass\n");
	ASSERT_EQ(script->errors(), std::vector<std::string>{});
	const OVScriptParser::VariableNode *variable = script->member("x")->variable;
	EXPECT_EQ(to_std(variable->getter->get_datatype().to_string()), "int");
	ASSERT_EQ(variable->setter->parameters.size(), 1);
	EXPECT_EQ(to_std(variable->setter->parameters[0]->get_datatype().to_string()), "int");
	EXPECT_TRUE(variable->getter->resolved_body);
	EXPECT_TRUE(variable->setter->resolved_body);

	EXPECT_EQ(analysis_messages("var x: int:\n\tget:\n\t\tpass\n"), std::vector<std::string>{ "Not all code paths return a value." });
}

TEST_F(OVScriptAnalyzerClasses, AbstractMethods) {
	const std::string not_abstract = R"(Class "test.ov" is not abstract but contains abstract methods. Mark the class as "@abstract" or remove "@abstract" from all methods in this class.)";
	expect_messages({
			{ "@abstract\nfunc f()\n@abstract\nfunc g()\n", { not_abstract } },
			{ "@abstract\nfunc f():\n\tpass\n", { "An abstract function cannot have a body.", not_abstract } },
			{ "@abstract\nclass_name Shape\n@abstract\nfunc area()\n", {} },
			// Two inherited abstract methods left: one message, naming the first.
			{ "@abstract\nclass A:\n\t@abstract\n\tfunc f()\n\t@abstract\n\tfunc g()\nclass B extends A:\n\tpass\n",
					{ R"*(Class "B" must implement "A.f()" and other inherited abstract methods or be marked as "@abstract".)*" } },
			{ "@abstract\nclass A:\n\t@abstract\n\tfunc f()\n\t@abstract\n\tfunc g()\nclass B extends A:\n\tfunc f():\n\t\tpass\n",
					{ R"*(Class "B" must implement "A.g()" and other inherited abstract methods or be marked as "@abstract".)*" } },
			{ "@abstract\nclass A:\n\t@abstract\n\tfunc f()\nclass B extends A:\n\tfunc f():\n\t\tpass\n", {} },
			// The chain goes on through abstract classes only.
			{ "@abstract\nclass A:\n\t@abstract\n\tfunc f()\n@abstract\nclass B extends A:\n\tpass\nclass C extends B:\n\tfunc f():\n\t\tpass\n", {} },
	});
}

TEST_F(OVScriptAnalyzerClasses, LambdaCapturesBecomeLeadingParameters) {
	auto script = analyze_text("func f():\n\tvar x = 1\n\tvar y = 2\n\tvar l = func(p, q = 3):\n\t\treturn x + y + p + q\n");
	ASSERT_EQ(script->errors(), std::vector<std::string>{});
	const OVScriptParser::FunctionNode *f = analyzer_classes_function(*script, "f");
	ASSERT_NE(f, nullptr);
	ASSERT_EQ(f->body->statements.size(), 3);
	ASSERT_EQ(f->body->statements[2]->type, OVScriptParser::Node::VARIABLE);
	const OVScriptParser::ExpressionNode *initializer = static_cast<const OVScriptParser::VariableNode *>(f->body->statements[2])->initializer;
	ASSERT_EQ(initializer->type, OVScriptParser::Node::LAMBDA);
	const OVScriptParser::FunctionNode *lambda = static_cast<const OVScriptParser::LambdaNode *>(initializer)->function;

	const char *names[] = { "x", "y", "p", "q" };
	ASSERT_EQ(lambda->parameters.size(), 4);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(to_std(lambda->parameters[i]->identifier->name), names[i]);
		EXPECT_EQ(lambda->parameters_indices[StringName(names[i])], i) << names[i];
	}
	EXPECT_EQ(to_std(lambda->parameters[0]->get_datatype().to_string()), "int");
	// The written default stays with its parameter.
	EXPECT_NE(lambda->parameters[3]->initializer, nullptr);
	EXPECT_TRUE(lambda->resolved_body);
}
