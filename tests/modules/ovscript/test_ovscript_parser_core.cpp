// The parser's machinery below the grammar: node allocation and lifetime,
// class member and local tables, the static data type, the token cursor with
// statement ends and recovery, the error list and the class look-ups.

#include "modules/ovscript/ovscript_parser.h"

#include "support/ovscript_parser_test_access.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Token = OVScriptTokenizer::Token;
using DataType = OVScriptParser::DataType;

namespace {

using Access = OVScriptParserTestAccess;

std::vector<std::string> parse_errors(const OVScriptParser &p_parser) {
	std::vector<std::string> texts;
	for (const OVScriptParser::ParserError &error : p_parser.get_errors()) {
		texts.push_back(to_std(error.message) + " @" + std::to_string(error.line) + ":" + std::to_string(error.column));
	}
	return texts;
}

DataType builtin(Variant::Type p_type, DataType::TypeSource p_source = DataType::ANNOTATED_EXPLICIT) {
	DataType type;
	type.kind = DataType::BUILTIN;
	type.type_source = p_source;
	type.builtin_type = p_type;
	return type;
}

DataType native(const char *p_class) {
	DataType type;
	type.kind = DataType::NATIVE;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.builtin_type = Variant::OBJECT;
	type.native_type = p_class;
	return type;
}

OVScriptParser::IdentifierNode *named(Access &p_access, const char *p_name) {
	OVScriptParser::IdentifierNode *identifier = p_access.alloc<OVScriptParser::IdentifierNode>();
	identifier->name = p_name;
	p_access.complete(identifier);
	return identifier;
}

} // namespace

TEST(OVScriptParserNodes, AllocationListAndExtents) {
	Access access;
	// Before any token, a node takes the empty token's extents.
	OVScriptParser::PassNode *a = access.alloc<OVScriptParser::PassNode>();
	OVScriptParser::LiteralNode *b = access.alloc<OVScriptParser::LiteralNode>();
	EXPECT_EQ(a->start_line, 0);
	EXPECT_EQ(a->end_column, 0);
	EXPECT_EQ(access.node_list(), b);
	EXPECT_EQ(b->next, a);
	EXPECT_EQ(access.open_nodes(), 2u);

	// Completing the outer node first reports the mismatch and closes both.
	{
		ErrorCapture capture;
		access.complete(a);
		EXPECT_EQ(count_text(capture, "Parser bug: Mismatch in extents tracking stack."), 1);
		EXPECT_EQ(access.open_nodes(), 0u);
		access.complete(a);
		EXPECT_EQ(count_text(capture, "Parser bug: Extents tracking stack is empty."), 1);
	}

	// The node classes tell expressions apart and start with their defaults.
	EXPECT_TRUE(b->is_expression());
	EXPECT_TRUE(access.alloc<OVScriptParser::IdentifierNode>()->is_expression());
	EXPECT_TRUE(access.alloc<OVScriptParser::SelfNode>()->is_expression());
	EXPECT_FALSE(a->is_expression());
	EXPECT_FALSE(access.alloc<OVScriptParser::VariableNode>()->is_expression());
	EXPECT_FALSE(access.alloc<OVScriptParser::TypeNode>()->is_expression());
	EXPECT_FALSE(access.alloc<OVScriptParser::PatternNode>()->is_expression());
	EXPECT_EQ(access.alloc<OVScriptParser::UnaryOpNode>()->variant_op, Variant::OP_MAX);
	EXPECT_EQ(access.alloc<OVScriptParser::BinaryOpNode>()->variant_op, Variant::OP_MAX);
	EXPECT_EQ(access.alloc<OVScriptParser::AssignmentNode>()->variant_op, Variant::OP_MAX);
	EXPECT_TRUE(access.alloc<OVScriptParser::GetNodeNode>()->use_dollar);
	EXPECT_EQ(access.alloc<OVScriptParser::DictionaryNode>()->style, OVScriptParser::DictionaryNode::COLON_DICT);
	EXPECT_EQ(access.alloc<OVScriptParser::VariableNode>()->type, OVScriptParser::Node::VARIABLE);
	EXPECT_EQ(access.alloc<OVScriptParser::WhileNode>()->type, OVScriptParser::Node::WHILE);
	// The abandoned, never completed nodes are freed with the parser.
}

TEST(OVScriptParserNodes, ClassMembersAndLocals) {
	Access access;
	OVScriptParser::ClassNode *klass = access.alloc<OVScriptParser::ClassNode>();

	OVScriptParser::AnnotationNode *group = access.alloc<OVScriptParser::AnnotationNode>();
	group->export_info.name = "Stats";
	klass->add_member_group(group);
	OVScriptParser::VariableNode *speed = access.alloc<OVScriptParser::VariableNode>();
	speed->identifier = named(access, "speed");
	klass->add_member(speed);
	OVScriptParser::EnumNode *unnamed = access.alloc<OVScriptParser::EnumNode>();
	OVScriptParser::EnumNode::Value value;
	value.identifier = named(access, "A");
	value.parent_enum = unnamed;
	value.index = 0;
	klass->add_member(value);

	ASSERT_TRUE(klass->has_member(StringName("@group_0_Stats")));
	const OVScriptParser::ClassNode::Member group_member = klass->get_member(StringName("@group_0_Stats"));
	EXPECT_EQ(to_std(group_member.get_name()), "Stats");
	EXPECT_EQ(to_std(group_member.get_type_name()), "group");
	EXPECT_EQ(group_member.get_source_node(), group);
	EXPECT_EQ(to_std(klass->get_member("speed").get_type_name()), "variable");
	const OVScriptParser::ClassNode::Member enum_value = klass->get_member("A");
	EXPECT_EQ(enum_value.type, OVScriptParser::ClassNode::Member::ENUM_VALUE);
	EXPECT_EQ(enum_value.get_source_node(), value.identifier);
	EXPECT_EQ(to_std(enum_value.get_name()), "A");
	EXPECT_EQ(to_std(OVScriptParser::ClassNode::Member().get_name()), "<undefined member>");
	EXPECT_EQ(to_std(OVScriptParser::ClassNode::Member().get_type_name()), "???");

	// Locals: the nearest block wins; an undeclared name gives the outermost
	// block's empty record.
	OVScriptParser::SuiteNode *outer = access.alloc<OVScriptParser::SuiteNode>();
	OVScriptParser::SuiteNode *inner = access.alloc<OVScriptParser::SuiteNode>();
	inner->parent_block = outer;
	OVScriptParser::VariableNode *outer_x = access.alloc<OVScriptParser::VariableNode>();
	outer_x->identifier = named(access, "x");
	OVScriptParser::ConstantNode *inner_x = access.alloc<OVScriptParser::ConstantNode>();
	inner_x->identifier = named(access, "x");
	outer->add_local(outer_x, nullptr);
	inner->add_local(inner_x, nullptr);
	OVScriptParser::IdentifierNode *iterator = named(access, "i");
	outer->add_local(iterator, nullptr, OVScriptParser::SuiteNode::Local::FOR_VARIABLE);

	EXPECT_EQ(inner->get_local("x").constant, inner_x);
	EXPECT_EQ(to_std(inner->get_local("x").get_name()), "constant");
	EXPECT_EQ(outer->get_local("x").variable, outer_x);
	EXPECT_TRUE(inner->has_local("i"));
	EXPECT_EQ(to_std(inner->get_local("i").get_name()), "for loop iterator");
	EXPECT_FALSE(inner->has_local("y"));
	EXPECT_EQ(&inner->get_local("y"), &outer->empty);
	EXPECT_EQ(to_std(inner->get_local("y").get_name()), "<undefined>");
}

TEST(OVScriptParserDataType, DisplayTextEqualityAndProperties) {
	DataType array_int = builtin(Variant::ARRAY);
	array_int.set_container_element_type(0, builtin(Variant::INT));
	DataType array_array = builtin(Variant::ARRAY);
	array_array.set_container_element_type(0, array_int);
	DataType dict_by_key = builtin(Variant::DICTIONARY);
	dict_by_key.set_container_element_type(0, builtin(Variant::STRING));
	DataType dict_string_node = dict_by_key;
	dict_string_node.set_container_element_type(1, native("Node"));
	DataType enum_type;
	enum_type.kind = DataType::ENUM;
	enum_type.type_source = DataType::ANNOTATED_EXPLICIT;
	enum_type.builtin_type = Variant::INT;
	enum_type.native_type = "a/b::Inner.Kind";
	DataType script_type;
	script_type.kind = DataType::SCRIPT;
	script_type.type_source = DataType::ANNOTATED_EXPLICIT;
	script_type.native_type = "Node";

	struct Case {
		DataType type;
		const char *text;
	};
	const std::vector<Case> cases = {
		{ DataType(), "<unresolved type>" },
		{ builtin(Variant::NIL), "null" },
		{ builtin(Variant::INT), "int" },
		{ builtin(Variant::ARRAY), "Array" },
		{ array_int, "Array[int]" },
		{ array_array, "Array[Array[int]]" },
		{ builtin(Variant::DICTIONARY), "Dictionary" },
		{ dict_by_key, "Dictionary[String, Variant]" },
		{ dict_string_node, "Dictionary[String, Node]" },
		{ native("Node2D"), "Node2D" },
		{ enum_type, "b::Inner.Kind" },
		{ script_type, "Node" },
		{ DataType::get_variant_type(), "Variant" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(c.type.to_string()), c.text);
	}
	script_type.script_path = "res://a.ov";
	EXPECT_EQ(to_std(script_type.to_string()), "res://a.ov");

	// Weak types agree with anything; element types take no part.
	EXPECT_TRUE(builtin(Variant::INT, DataType::INFERRED) == builtin(Variant::STRING));
	EXPECT_FALSE(builtin(Variant::INT) == builtin(Variant::STRING));
	EXPECT_TRUE(array_int == builtin(Variant::ARRAY));
	DataType resolving;
	resolving.kind = DataType::RESOLVING;
	resolving.type_source = DataType::ANNOTATED_EXPLICIT;
	EXPECT_FALSE(resolving == resolving);

	const DataType unset;
	EXPECT_FALSE(unset.is_hard_type());
	EXPECT_FALSE(unset.is_set());
	EXPECT_TRUE(unset.is_variant());
	PropertyInfo info = unset.to_property_info("v");
	EXPECT_EQ(info.type, Variant::NIL);
	EXPECT_EQ(info.usage, (uint32_t)PROPERTY_USAGE_NIL_IS_VARIANT);

	info = enum_type.to_property_info("e");
	EXPECT_EQ(info.type, Variant::INT);
	EXPECT_EQ(info.usage, (uint32_t)PROPERTY_USAGE_CLASS_IS_ENUM);
	EXPECT_EQ(to_std(String(info.class_name)), "a/b.Inner.Kind");

	info = array_int.to_property_info("a");
	EXPECT_EQ(info.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(to_std(info.hint_string), "int");
	info = dict_string_node.to_property_info("d");
	EXPECT_EQ(info.hint, PROPERTY_HINT_DICTIONARY_TYPE);
	EXPECT_EQ(to_std(info.hint_string), "String;Node");
	DataType dict_variants = builtin(Variant::DICTIONARY);
	dict_variants.set_container_element_type(1, DataType::get_variant_type());
	EXPECT_EQ(dict_variants.to_property_info("d").hint, PROPERTY_HINT_NONE);
	info = native("Node2D").to_property_info("n");
	EXPECT_EQ(info.type, Variant::OBJECT);
	EXPECT_EQ(to_std(String(info.class_name)), "Node2D");

	// Element types: a checked read, a silent one, and growth with fillers.
	DataType one = builtin(Variant::ARRAY);
	one.set_container_element_type(1, builtin(Variant::INT));
	EXPECT_EQ(one.get_container_element_type(0).kind, DataType::VARIANT);
	EXPECT_EQ(one.get_container_element_type(1).builtin_type, Variant::INT);
	{
		ErrorCapture capture;
		EXPECT_EQ(array_int.get_container_element_type(1).kind, DataType::VARIANT);
		EXPECT_EQ(capture.errors.size(), 1u);
	}
	EXPECT_EQ(array_int.get_container_element_type_or_variant(1).kind, DataType::VARIANT);

	EXPECT_EQ(builtin(Variant::PACKED_COLOR_ARRAY).get_packed_array_element_type().builtin_type, Variant::COLOR);
	EXPECT_EQ(builtin(Variant::PACKED_BYTE_ARRAY).get_packed_array_element_type().builtin_type, Variant::INT);
	EXPECT_EQ(builtin(Variant::ARRAY).get_packed_array_element_type().builtin_type, Variant::NIL);
	EXPECT_TRUE(builtin(Variant::PACKED_VECTOR4_ARRAY).is_packed_array_type());
	EXPECT_FALSE(builtin(Variant::ARRAY).is_packed_array_type());
}

TEST(OVScriptParserCore, BuiltinTypeNames) {
	EXPECT_EQ(OVScriptParser::get_builtin_type("PackedVector4Array"), Variant::PACKED_VECTOR4_ARRAY);
	EXPECT_EQ(OVScriptParser::get_builtin_type("int"), Variant::INT);
	EXPECT_EQ(OVScriptParser::get_builtin_type("Object"), Variant::VARIANT_MAX);
	EXPECT_EQ(OVScriptParser::get_builtin_type("Nil"), Variant::VARIANT_MAX);
	EXPECT_EQ(OVScriptParser::get_builtin_type("Node"), Variant::VARIANT_MAX);
	OVScriptParser::cleanup();
	EXPECT_EQ(OVScriptParser::get_builtin_type("float"), Variant::FLOAT); // Filled again.
}

TEST(OVScriptParserCore, CursorStatementEndsAndRecovery) {
	{
		Access access;
		access.parser.report_error("early");
		EXPECT_EQ(parse_errors(access.parser), (std::vector<std::string>{ "early @0:0" }));
		EXPECT_TRUE(access.panic_mode());
	}
	{
		// An identifier where a statement should end: reported at the previous
		// token, nothing consumed; a run of newlines and semicolons is one end.
		Access access;
		access.start("a b\n;;\nc");
		access.advance();
		access.end_statement("expression");
		EXPECT_EQ(parse_errors(access.parser), (std::vector<std::string>{ "Expected end of statement after expression, found \"Identifier\" instead. @1:1" }));
		EXPECT_EQ(access.current().type, Token::TK_IDENTIFIER);
		access.advance();
		access.end_statement("expression");
		EXPECT_EQ(access.current().type, Token::TK_IDENTIFIER);
		EXPECT_EQ(access.current().literal, Variant(StringName("c")));
	}
	{
		// Inside a lambda body without a newline: the first end sets the
		// marker, the next one takes it, neither consumes.
		Access access;
		access.start("(x)");
		access.advance();
		access.advance();
		access.in_lambda_body() = true;
		access.end_statement("x");
		EXPECT_TRUE(access.lambda_just_ended());
		access.end_statement("x");
		EXPECT_FALSE(access.lambda_just_ended());
		EXPECT_EQ(access.current().type, Token::TK_PARENTHESIS_CLOSE);
	}
	{
		// Recovery stops behind the next newline, or before a declaration.
		Access access;
		access.start("a b c\nd e\nf var g");
		access.advance();
		access.synchronize();
		EXPECT_EQ(access.current().literal, Variant(StringName("d")));
		for (int i = 0; i < 4; i++) {
			access.advance();
		}
		access.synchronize();
		EXPECT_EQ(access.current().type, Token::TK_VAR);
	}
	{
		// Advancing past the end is refused and changes nothing.
		Access access;
		access.start("a");
		access.advance();
		access.advance();
		EXPECT_EQ(access.current().type, Token::TK_EOF);
		const Token before = access.previous();
		ErrorCapture capture;
		EXPECT_EQ(access.advance().type, Token::TK_EOF);
		EXPECT_EQ(count_text(capture, "OVScript parser bug: Trying to advance past the end of stream."), 1);
		EXPECT_EQ(access.previous().type, before.type);
		access.pop_multiline();
		access.pop_multiline();
		EXPECT_EQ(count_text(capture, "Parser bug: trying to pop from multiline stack without available value."), 1);
	}
	{
		// Error tokens become errors at the last good token.
		Access access;
		access.start("a 1__0 b");
		access.advance();
		access.advance();
		EXPECT_EQ(parse_errors(access.parser), (std::vector<std::string>{ "Multiple underscores cannot be adjacent in a numeric literal. @1:3" }));
	}
}

TEST(OVScriptParserCore, ClassesByQualifiedName) {
	Access access;
	OVScriptParser::ClassNode *root = access.alloc<OVScriptParser::ClassNode>();
	root->fqcn = "res://player.ov";
	OVScriptParser::ClassNode *inner = access.alloc<OVScriptParser::ClassNode>();
	inner->identifier = named(access, "Inner");
	inner->outer = root;
	inner->fqcn = "res://player.ov::Inner";
	OVScriptParser::ClassNode *deep = access.alloc<OVScriptParser::ClassNode>();
	deep->identifier = named(access, "Deep");
	deep->outer = inner;
	deep->fqcn = "res://player.ov::Inner::Deep";
	root->add_member(inner);
	inner->add_member(deep);
	OVScriptParser::VariableNode *speed = access.alloc<OVScriptParser::VariableNode>();
	speed->identifier = named(access, "speed");
	inner->add_member(speed);
	access.set_root(root, "res://player.ov");

	EXPECT_EQ(access.parser.find_class(""), root);
	EXPECT_EQ(access.parser.find_class("Inner"), inner);
	EXPECT_EQ(access.parser.find_class("Inner::Deep"), deep);
	EXPECT_EQ(access.parser.find_class("res://player.ov::Inner::Deep"), deep);
	EXPECT_EQ(access.parser.find_class("Inner::speed"), nullptr);
	EXPECT_EQ(access.parser.find_class("Other"), nullptr);
	EXPECT_TRUE(access.parser.has_class(deep));
	EXPECT_TRUE(access.parser.has_class(root));

	OVScriptParser::ClassNode stranger;
	stranger.fqcn = "res://enemy.ov::Inner";
	EXPECT_FALSE(access.parser.has_class(&stranger));
}
