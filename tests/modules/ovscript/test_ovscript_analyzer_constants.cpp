// Constants at analysis time: conversion of a constant to the type it is
// stored as, element types of container literals, checks of call arguments,
// and the constant values of container literals, subscripts and container
// constructor calls.

#include "modules/ovscript/ovscript_analyzer.h"

#include "support/ovscript_analyzer_types_fixture.h"
#include "test_utils.h"

#include "core/math/vector2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovscript_analyzer_types_test {

class OVScriptAnalyzerConstants : public AnalyzerTypesTest {
protected:
	P::CallNode *call(const char *p_name, std::initializer_list<P::ExpressionNode *> p_arguments, int p_line = 1, int p_column = 1) {
		P::CallNode *node = make<P::CallNode>(p_line, p_column);
		node->function_name = p_name;
		P::IdentifierNode *callee = make<P::IdentifierNode>(p_line, p_column);
		callee->name = p_name;
		node->callee = callee;
		for (P::ExpressionNode *argument : p_arguments) {
			node->arguments.push_back(argument);
		}
		return node;
	}
	P::ArrayNode *array_literal(std::initializer_list<P::ExpressionNode *> p_elements) {
		P::ArrayNode *node = make<P::ArrayNode>();
		node->set_datatype(builtin(Variant::ARRAY));
		for (P::ExpressionNode *element : p_elements) {
			node->elements.push_back(element);
		}
		return node;
	}
	P::DictionaryNode *dictionary_literal(std::initializer_list<std::pair<P::ExpressionNode *, P::ExpressionNode *>> p_pairs) {
		P::DictionaryNode *node = make<P::DictionaryNode>();
		node->set_datatype(builtin(Variant::DICTIONARY));
		for (const std::pair<P::ExpressionNode *, P::ExpressionNode *> &pair : p_pairs) {
			P::DictionaryNode::Pair entry;
			entry.key = pair.first;
			entry.value = pair.second;
			node->elements.push_back(entry);
		}
		return node;
	}
	Variant value_of(const P::ExpressionNode *p_expression, bool &r_reduced) {
		r_reduced = false;
		return Access::constant_value_of(analyzer, p_expression, &r_reduced);
	}
};

/* Constant conversion */

TEST_F(OVScriptAnalyzerConstants, ConstantsConvertToTheTypeTheyAreStoredAs) {
	struct Case {
		const char *name;
		Variant value;
		DT target;
		bool cast;
		Variant expected_value;
		std::string expected_type;
		std::vector<std::string> errors;
	};
	const Case cases[] = {
		{ "float assigned to int", 1.5, builtin(Variant::INT), false, 1, "int", {} },
		{ "int assigned to float", 3, builtin(Variant::FLOAT), false, 3.0, "float", {} },
		{ "String assigned to StringName", "a", builtin(Variant::STRING_NAME), false, StringName("a"), "StringName", {} },
		{ "int assigned to an enum", 2, enum_of("Node.Mode", "Mode"), false, 2, "Node.Mode", {} },
		{ "int cast to an enum", 2, enum_of("Node.Mode", "Mode"), true, 2, "Node.Mode", {} },
		{ "String assigned to int", "x", builtin(Variant::INT), false, "x", "String", { "2:5: Cannot assign a value of type \"String\" as \"int\"." } },
		{ "loose target is left alone", 1.5, builtin(Variant::INT, DT::INFERRED), false, 1.5, "float", {} },
		{ "object target is left alone", 1.5, native("Node"), false, 1.5, "float", {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		parser.clear();
		P::LiteralNode *literal = constant(c.value, 2, 5);
		Access::convert_constant_to_type(analyzer, literal, c.target, "assign", c.cast);
		EXPECT_EQ(literal->reduced_value, c.expected_value);
		EXPECT_EQ(literal->reduced_value.get_type(), c.expected_value.get_type());
		EXPECT_EQ(to_std(literal->get_datatype().to_string()), c.expected_type);
		EXPECT_EQ(errors(), c.errors);
	}
}

TEST_F(OVScriptAnalyzerConstants, ArrayLiteralsTakeTheExpectedElementType) {
	// [1, 2.5] as Array[float]: both elements become floats.
	P::LiteralNode *one = constant(1);
	P::ArrayNode *floats = array_literal({ one, constant(2.5), unfolded(builtin(Variant::INT, DT::INFERRED)) });
	Access::type_array_literal(analyzer, floats, builtin(Variant::FLOAT));
	EXPECT_EQ(to_std(floats->get_datatype().to_string()), "Array[float]");
	EXPECT_EQ(one->reduced_value.get_type(), Variant::FLOAT);
	EXPECT_TRUE(errors().empty());

	// Element types do not nest into the literal.
	P::ArrayNode *nested = array_literal({ unfolded(builtin(Variant::ARRAY)) });
	Access::type_array_literal(analyzer, nested, array_of(builtin(Variant::INT)));
	EXPECT_EQ(to_std(nested->get_datatype().to_string()), "Array[Array]");

	// An engine base class may hold a fitting subclass: the run time decides.
	P::ArrayNode *nodes = array_literal({ unfolded(native("Node")) });
	Access::type_array_literal(analyzer, nodes, native("Node2D"));
	EXPECT_EQ(to_std(nodes->get_datatype().to_string()), "Array[Node2D]");
	EXPECT_TRUE(errors().empty());

	// A String in an Array[float] is refused, and the literal stays untyped.
	P::ArrayNode *mixed = array_literal({ constant(1), constant("s", 3, 9), constant(2, 3, 14) });
	Access::type_array_literal(analyzer, mixed, builtin(Variant::FLOAT));
	EXPECT_EQ(errors(), (std::vector<std::string>{
								"3:9: Cannot include a value of type \"String\" as \"float\".",
								"3:9: Cannot have an element of type \"String\" in an array of type \"Array[float]\".",
						}));
	EXPECT_FALSE(mixed->get_datatype().has_container_element_types());
}

TEST_F(OVScriptAnalyzerConstants, DictionaryLiteralsStopAtTheFirstRejectedEntry) {
	P::DictionaryNode *typed = dictionary_literal({ { constant("a"), constant(1) }, { constant(StringName("b")), unfolded(variant_type()) } });
	Access::type_dictionary_literal(analyzer, typed, builtin(Variant::STRING), builtin(Variant::FLOAT));
	EXPECT_EQ(to_std(typed->get_datatype().to_string()), "Dictionary[String, float]");
	EXPECT_EQ(typed->elements[0].value->reduced_value.get_type(), Variant::FLOAT);
	EXPECT_EQ(typed->elements[1].key->reduced_value.get_type(), Variant::STRING);
	EXPECT_TRUE(errors().empty());

	// The second key is refused; its value is never looked at.
	P::DictionaryNode *bad_key = dictionary_literal({ { constant("a"), constant(1) }, { unfolded(native("Node"), 4, 3), unfolded(native("Node"), 4, 9) } });
	Access::type_dictionary_literal(analyzer, bad_key, builtin(Variant::STRING), builtin(Variant::INT));
	EXPECT_EQ(errors(), std::vector<std::string>{ "4:3: Cannot have a key of type \"Node\" in a dictionary of type \"Dictionary[String, int]\"." });
	EXPECT_FALSE(bad_key->get_datatype().has_container_element_types());

	parser.clear();
	P::DictionaryNode *bad_value = dictionary_literal({ { constant("a"), unfolded(builtin(Variant::VECTOR2), 5, 8) } });
	Access::type_dictionary_literal(analyzer, bad_value, builtin(Variant::STRING), builtin(Variant::INT));
	EXPECT_EQ(errors(), std::vector<std::string>{ "5:8: Cannot have a value of type \"Vector2\" in a dictionary of type \"Dictionary[String, int]\"." });
}

TEST_F(OVScriptAnalyzerConstants, LooseningGivesTheDeclarationAnyType) {
	P::ParameterNode *parameter = make<P::ParameterNode>();
	parameter->set_datatype(builtin(Variant::INT, DT::INFERRED));
	P::IdentifierNode *use = make<P::IdentifierNode>();
	use->source = P::IdentifierNode::FUNCTION_PARAMETER;
	use->parameter_source = parameter;
	Access::loosen_source_type(analyzer, use);
	EXPECT_EQ(parameter->get_datatype().kind, DT::VARIANT);
	EXPECT_EQ(parameter->get_datatype().type_source, DT::UNDETECTED);

	// A member reached through an attribute.
	P::VariableNode *member = make<P::VariableNode>();
	member->set_datatype(builtin(Variant::INT, DT::INFERRED));
	P::SubscriptNode *attribute = make<P::SubscriptNode>();
	attribute->is_attribute = true;
	attribute->attribute = make<P::IdentifierNode>();
	attribute->attribute->source = P::IdentifierNode::MEMBER_VARIABLE;
	attribute->attribute->variable_source = member;
	Access::loosen_source_type(analyzer, attribute);
	EXPECT_EQ(member->get_datatype().kind, DT::VARIANT);

	// Constants keep their type.
	P::ConstantNode *constant_node = make<P::ConstantNode>();
	constant_node->set_datatype(builtin(Variant::INT));
	P::IdentifierNode *constant_use = make<P::IdentifierNode>();
	constant_use->source = P::IdentifierNode::LOCAL_CONSTANT;
	constant_use->constant_source = constant_node;
	Access::loosen_source_type(analyzer, constant_use);
	EXPECT_EQ(constant_node->get_datatype().kind, DT::BUILTIN);
}

/* Call arguments */

TEST_F(OVScriptAnalyzerConstants, CallArgumentsAreCountedAndTyped) {
	const DT hard_int = builtin(Variant::INT);
	const DT hard_float = builtin(Variant::FLOAT);
	struct Case {
		const char *name;
		std::vector<DT> parameters;
		int defaults;
		bool vararg;
		std::vector<DT> arguments; // Unfolded arguments, at column 10, 20, 30, ...
		std::vector<std::string> errors;
	};
	const Case cases[] = {
		{ "defaults may be left out", { hard_int, hard_int, hard_int }, 2, false, { hard_int }, {} },
		{ "one short of the defaults", { hard_int, hard_int, hard_int }, 1, false, { hard_int }, { "7:3: Too few arguments for \"f()\" call. Expected at least 2 but received 1." } },
		{ "the first surplus argument", { hard_int }, 0, false, { hard_int, hard_int, hard_int }, { "7:20: Too many arguments for \"f()\" call. Expected at most 1 but received 3." } },
		{ "vararg takes any more, unchecked", { hard_int }, 0, true, { hard_int, builtin(Variant::STRING), native("Node") }, {} },
		{ "vararg still needs the required ones", { hard_int, hard_int }, 0, true, { hard_int }, { "7:3: Too few arguments for \"f()\" call. Expected at least 2 but received 1." } },
		{ "each bad argument is reported", { hard_int, hard_int, hard_int }, 0, false, { builtin(Variant::STRING), hard_int, builtin(Variant::VECTOR2) }, {
																																						   "7:10: Invalid argument for \"f()\" function: argument 1 should be \"int\" but is \"String\".",
																																						   "7:30: Invalid argument for \"f()\" function: argument 3 should be \"int\" but is \"Vector2\".",
																																				   } },
		{ "int goes where float is expected", { hard_float }, 0, false, { hard_int }, {} },
		{ "a base class passes, the run time decides", { native("Node2D") }, 0, false, { native("Node") }, {} },
		{ "unrelated engine class", { native("Node") }, 0, false, { native("Resource") }, { "7:10: Invalid argument for \"f()\" function: argument 1 should be \"Node\" but is \"Resource\"." } },
		{ "loose argument passes", { hard_int }, 0, false, { builtin(Variant::STRING, DT::INFERRED) }, {} },
		{ "loose parameter takes anything", { builtin(Variant::INT, DT::INFERRED) }, 0, false, { builtin(Variant::STRING) }, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		parser.clear();
		P::CallNode *node = call("f", {}, 7, 3);
		for (size_t i = 0; i < c.arguments.size(); i++) {
			node->arguments.push_back(unfolded(c.arguments[i], 7, 10 * (int)(i + 1)));
		}
		List<DT> parameters;
		for (const DT &parameter : c.parameters) {
			parameters.push_back(parameter);
		}
		Access::check_call_arguments(analyzer, parameters, c.defaults, c.vararg, node);
		EXPECT_EQ(errors(), c.errors);
	}
}

TEST_F(OVScriptAnalyzerConstants, ConstantArgumentsConvertToHardParameters) {
	P::LiteralNode *whole = constant(1, 2, 4);
	P::LiteralNode *text = constant("x", 2, 7);
	P::CallNode *node = call("g", { whole, text }, 2, 1);
	List<DT> parameters;
	parameters.push_back(builtin(Variant::FLOAT));
	parameters.push_back(builtin(Variant::INT));
	Access::check_call_arguments(analyzer, parameters, 0, false, node);
	EXPECT_EQ(whole->reduced_value.get_type(), Variant::FLOAT);
	EXPECT_EQ(to_std(whole->get_datatype().to_string()), "float");
	EXPECT_EQ(errors(), (std::vector<std::string>{
								"2:7: Cannot pass a value of type \"String\" as \"int\".",
								"2:7: Invalid argument for \"g()\" function: argument 2 should be \"int\" but is \"String\".",
						}));

	// The form over a method description reads the parameters from it.
	parser.clear();
	MethodInfo method("h", PropertyInfo(Variant::INT, "a"), PropertyInfo(Variant::NIL, "b"), PropertyInfo(Variant::STRING, "c"));
	method.default_arguments.push_back("c");
	P::CallNode *short_call = call("h", { constant(1) }, 6, 2);
	Access::check_call_arguments(analyzer, method, short_call);
	EXPECT_EQ(errors(), std::vector<std::string>{ "6:2: Too few arguments for \"h()\" call. Expected at least 2 but received 1." });
	parser.clear();
	P::CallNode *any_second = call("h", { constant(1), unfolded(native("Node")) }, 6, 2);
	Access::check_call_arguments(analyzer, method, any_second);
	EXPECT_TRUE(errors().empty());
}

/* Constant values */

TEST_F(OVScriptAnalyzerConstants, ConstantValuesOfContainerLiterals) {
	bool reduced = false;

	P::ArrayNode *ints = array_literal({ constant(1), constant(2) });
	DT ints_type = array_of(builtin(Variant::INT));
	ints->set_datatype(ints_type);
	const Array array = value_of(ints, reduced);
	ASSERT_TRUE(reduced);
	EXPECT_EQ(array, (Array{ 1, 2 }));
	EXPECT_TRUE(array.is_read_only());
	EXPECT_EQ(array.get_typed_builtin(), (uint32_t)Variant::INT);

	P::ArrayNode *untyped = array_literal({ constant("a"), array_literal({ constant(1) }) });
	const Array nested = value_of(untyped, reduced);
	ASSERT_TRUE(reduced);
	EXPECT_FALSE(nested.is_typed());
	EXPECT_EQ(nested.size(), 2);
	EXPECT_TRUE(Array(nested[1]).is_read_only());

	// One element without a constant value leaves the literal without one.
	P::ArrayNode *partly = array_literal({ constant(1), unfolded(builtin(Variant::INT)) });
	const Variant none = value_of(partly, reduced);
	EXPECT_FALSE(reduced);
	EXPECT_EQ(none.get_type(), Variant::NIL);

	// A dictionary typed only in its values.
	P::DictionaryNode *values_typed = dictionary_literal({ { constant("a"), constant(1) }, { constant(2), constant(3) } });
	DT values_type = builtin(Variant::DICTIONARY);
	values_type.set_container_element_type(1, builtin(Variant::INT));
	values_typed->set_datatype(values_type);
	const Dictionary dictionary = value_of(values_typed, reduced);
	ASSERT_TRUE(reduced);
	EXPECT_TRUE(dictionary.is_read_only());
	EXPECT_FALSE(dictionary.is_typed_key());
	EXPECT_EQ(dictionary.get_typed_value_builtin(), (uint32_t)Variant::INT);
	EXPECT_EQ(dictionary.size(), 2);
	EXPECT_EQ(dictionary[Variant(2)], Variant(3));

	P::DictionaryNode *unfolded_value = dictionary_literal({ { constant("a"), unfolded(builtin(Variant::INT)) } });
	value_of(unfolded_value, reduced);
	EXPECT_FALSE(reduced);
	EXPECT_TRUE(errors().empty());
}

TEST_F(OVScriptAnalyzerConstants, TypedContainersForElementTypes) {
	const Array of_nodes = Access::typed_array_for_element_type(analyzer, native("Node"));
	EXPECT_EQ(of_nodes.get_typed_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_EQ(of_nodes.get_typed_class_name(), StringName("Node"));
	// Any element type leaves the array effectively untyped.
	EXPECT_FALSE(Access::typed_array_for_element_type(analyzer, DT::get_variant_type()).is_typed());
	// An enum element is an integer.
	EXPECT_EQ(Access::typed_array_for_element_type(analyzer, enum_of("Node.Mode", "Mode")).get_typed_builtin(), (uint32_t)Variant::INT);

	const Dictionary typed = Access::typed_dictionary_for_element_types(analyzer, builtin(Variant::STRING), native("Node2D"));
	EXPECT_EQ(typed.get_typed_key_builtin(), (uint32_t)Variant::STRING);
	EXPECT_EQ(typed.get_typed_value_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_EQ(typed.get_typed_value_class_name(), StringName("Node2D"));
	EXPECT_TRUE(errors().empty());
}

TEST_F(OVScriptAnalyzerConstants, ConstantValuesOfSubscripts) {
	auto attribute = [this](P::ExpressionNode *p_base, const char *p_name) {
		P::SubscriptNode *node = make<P::SubscriptNode>();
		node->base = p_base;
		node->is_attribute = true;
		node->attribute = make<P::IdentifierNode>();
		node->attribute->name = p_name;
		return node;
	};
	auto index = [this](P::ExpressionNode *p_base, P::ExpressionNode *p_index) {
		P::SubscriptNode *node = make<P::SubscriptNode>();
		node->base = p_base;
		node->index = p_index;
		return node;
	};
	Dictionary table;
	table["k"] = 7;

	struct Case {
		const char *name;
		P::SubscriptNode *node;
		bool reduced;
		Variant value;
	};
	const Case cases[] = {
		{ "component of a vector", attribute(constant(Vector2(1.5, 2)), "x"), true, 1.5 },
		{ "no such member", attribute(constant(Vector2(1.5, 2)), "w"), false, Variant() },
		{ "element of an array", index(constant(Array{ 4, 5 }), constant(1)), true, 5 },
		{ "index past the end", index(constant(Array{ 4, 5 }), constant(9)), false, Variant() },
		{ "key of a dictionary", index(constant(table), constant("k")), true, 7 },
		{ "base without a value", attribute(unfolded(builtin(Variant::VECTOR2)), "x"), false, Variant() },
		{ "index without a value", index(constant(Array{ 4 }), unfolded(builtin(Variant::INT))), false, Variant() },
		{ "subscript of a literal array", index(array_literal({ constant(3) }), constant(0)), true, 3 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		bool reduced = false;
		const Variant value = value_of(c.node, reduced);
		EXPECT_EQ(reduced, c.reduced);
		EXPECT_EQ(value, c.value);
	}
	EXPECT_TRUE(errors().empty());
}

TEST_F(OVScriptAnalyzerConstants, ConstantValuesOfContainerConstructorCalls) {
	bool reduced = false;

	// Array(base, type, class_name, script) makes a typed array.
	P::CallNode *typed = call("Array", { constant(Array{ 1, 2 }), constant((int64_t)Variant::INT), constant(StringName()), constant(Variant()) });
	const Array array = value_of(typed, reduced);
	ASSERT_TRUE(reduced);
	EXPECT_TRUE(array.is_read_only());
	EXPECT_EQ(array.get_typed_builtin(), (uint32_t)Variant::INT);
	EXPECT_EQ(array, (Array{ 1, 2 }));

	P::CallNode *empty = call("Dictionary", {});
	const Dictionary dictionary = value_of(empty, reduced);
	ASSERT_TRUE(reduced);
	EXPECT_TRUE(dictionary.is_read_only());

	// No constructor takes these arguments.
	P::CallNode *wrong = call("Array", { constant("x"), constant(1) }, 9, 4);
	value_of(wrong, reduced);
	EXPECT_FALSE(reduced);
	EXPECT_EQ(errors(), std::vector<std::string>{ "9:4: Failed to construct \"Array\"." });
	parser.clear();
	P::CallNode *wrong_dictionary = call("Dictionary", { constant(1) }, 9, 6);
	value_of(wrong_dictionary, reduced);
	EXPECT_FALSE(reduced);
	EXPECT_EQ(errors(), std::vector<std::string>{ "9:6: Failed to construct \"Dictionary\"." });
	parser.clear();

	// Other types, method calls and unfolded arguments give no value here.
	P::CallNode *other_type = call("Vector2", { constant(1), constant(2) });
	value_of(other_type, reduced);
	EXPECT_FALSE(reduced);
	P::CallNode *method = call("Array", {});
	P::SubscriptNode *callee = make<P::SubscriptNode>();
	callee->base = unfolded(native("Node"));
	callee->is_attribute = true;
	callee->attribute = make<P::IdentifierNode>();
	callee->attribute->name = "Array";
	method->callee = callee;
	value_of(method, reduced);
	EXPECT_FALSE(reduced);
	P::CallNode *unfolded_argument = call("Array", { unfolded(builtin(Variant::ARRAY)) });
	value_of(unfolded_argument, reduced);
	EXPECT_FALSE(reduced);
	EXPECT_TRUE(errors().empty());
}

TEST_F(OVScriptAnalyzerConstants, ConstantValueOfOtherExpressions) {
	bool reduced = true;
	EXPECT_EQ(value_of(nullptr, reduced), Variant());
	EXPECT_FALSE(reduced);
	EXPECT_EQ(value_of(constant(4), reduced), Variant(4));
	EXPECT_TRUE(reduced);
	value_of(unfolded(builtin(Variant::INT)), reduced);
	EXPECT_FALSE(reduced);
}

TEST_F(OVScriptAnalyzerConstants, DeeplyNestedLiteralsStopAtTheDepthLimit) {
	P::ExpressionNode *nested = constant(1);
	for (int i = 0; i < 2000; i++) {
		P::ArrayNode *outer = array_literal({ nested });
		outer->start_line = 8;
		nested = outer;
	}
	bool reduced = true;
	value_of(nested, reduced);
	EXPECT_FALSE(reduced);
	EXPECT_EQ(errors(), std::vector<std::string>{ "8:1: Expression is too deeply nested." });

	// The depth is given back: a shallow literal still has its value.
	value_of(array_literal({ constant(1) }), reduced);
	EXPECT_TRUE(reduced);
}

} // namespace ovscript_analyzer_types_test

/* Whole scripts */

// Argument checks and constant containers as analyzed scripts meet them.
// Scripts are also written to their path, so that their classes have script
// objects.
// They need every pass of the analyzer and are disabled until all of them
// are in.
class OVScriptAnalyzerConstantsScripts : public OVScriptAnalyzerTest {
protected:
	std::unique_ptr<AnalyzedScript> analyze_saved(const char *p_source) {
		write_script("test.ov", p_source);
		return analyze_text(p_source);
	}
};

TEST_F(OVScriptAnalyzerConstantsScripts, CallArgumentsInScripts) {
	struct Case {
		const char *source;
		std::vector<std::string> errors;
	};
	const Case cases[] = {
		{ "func f(a: int, b := 2):\n\tpass\nfunc g():\n\tf()\n", { "4:5: Too few arguments for \"f()\" call. Expected at least 1 but received 0." } },
		{ "func f(a: int, b := 2):\n\tpass\nfunc g():\n\tf(1, 2, 3)\n", { "4:13: Too many arguments for \"f()\" call. Expected at most 2 but received 3." } },
		{ "func f(a: int, b := 2):\n\tpass\nfunc g():\n\tf(\"x\", 2.0)\n", { "4:7: Cannot pass a value of type \"String\" as \"int\".", "4:7: Invalid argument for \"f()\" function: argument 1 should be \"int\" but is \"String\"." } },
		{ "func f(a: float):\n\tpass\nfunc g():\n\tf(1)\n", {} },
		{ "func g():\n\tvar n := Node.new()\n\tn.add_child(1)\n", { "3:17: Invalid argument for \"add_child()\" function: argument 1 should be \"Node\" but is \"int\"." } },
		{ "func g(r: Resource):\n\tvar n := Node.new()\n\tn.add_child(r)\n", { "3:17: Invalid argument for \"add_child()\" function: argument 1 should be \"Node\" but is \"Resource\"." } },
		{ "func g(o: Object):\n\tvar n := Node.new()\n\tn.add_child(o)\n", {} },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(analyze_saved(c.source)->errors(), c.errors) << c.source;
	}
}

TEST_F(OVScriptAnalyzerConstantsScripts, ConstantContainersAreReadOnlyAndTyped) {
	std::unique_ptr<AnalyzedScript> script = analyze_saved(
			"const A: Array[float] = [1, 2]\n"
			"const D: Dictionary[String, int] = {\"a\": 1}\n"
			"const N = [1, [2]]\n"
			"const T = Array([1], TYPE_INT, \"\", null)\n");
	ASSERT_EQ(script->errors(), std::vector<std::string>());

	const Array floats = script->constant_value("A");
	EXPECT_TRUE(floats.is_read_only());
	EXPECT_EQ(floats.get_typed_builtin(), (uint32_t)Variant::FLOAT);
	EXPECT_EQ(floats[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(script->member_type("A"), "Array[float]");

	const Dictionary table = script->constant_value("D");
	EXPECT_TRUE(table.is_read_only());
	EXPECT_EQ(table.get_typed_key_builtin(), (uint32_t)Variant::STRING);
	EXPECT_EQ(table.get_typed_value_builtin(), (uint32_t)Variant::INT);

	const Array nested = script->constant_value("N");
	EXPECT_TRUE(nested.is_read_only());
	EXPECT_TRUE(Array(nested[1]).is_read_only());

	const Array typed = script->constant_value("T");
	EXPECT_TRUE(typed.is_read_only());
	EXPECT_EQ(typed.get_typed_builtin(), (uint32_t)Variant::INT);
}

TEST_F(OVScriptAnalyzerConstantsScripts, ElementsThatDoNotFitAContainerLiteral) {
	EXPECT_EQ(analyze_saved("var a: Array[float] = [1, \"s\"]\n")->errors(), (std::vector<std::string>{
																						 "1:27: Cannot include a value of type \"String\" as \"float\".",
																						 "1:27: Cannot have an element of type \"String\" in an array of type \"Array[float]\".",
																				 }));
	EXPECT_EQ(analyze_saved("var d: Dictionary[String, int] = {\"a\": 1, 2: 3}\n")->errors(), (std::vector<std::string>{
																									 "1:43: Cannot include a value of type \"int\" as \"String\".",
																									 "1:43: Cannot have a key of type \"int\" in a dictionary of type \"Dictionary[String, int]\".",
																							 }));
}
