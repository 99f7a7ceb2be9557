#pragma once

// A stable text form of an OVScript parse tree, for tests that compare
// source text with the tree it parses to. Every node is a parenthesised
// form: its kind, then its fields and children in source order.
//
//   (class Player (extends "res://base.ov" Node2D)
//     (var speed (type float) (init (literal float 1.5))))
//
// is written on one line; `dump_tree` returns it, `dump_node` one subtree.

#include "modules/ovscript/ovscript_parser.h"
#include "test_utils.h"

#include <string>
#include <vector>

namespace ovscript_tree_dump {

using P = OVScriptParser;

inline std::string name_of(const P::IdentifierNode *p_identifier) {
	return p_identifier ? to_std(p_identifier->name) : std::string("<none>");
}

std::string dump_node(const P::Node *p_node);

inline std::string dump_list(const char *p_head, const Vector<P::ExpressionNode *> &p_nodes) {
	std::string out = std::string("(") + p_head;
	for (const P::ExpressionNode *node : p_nodes) {
		out += " " + dump_node(node);
	}
	return out + ")";
}

inline std::string dump_type(const P::TypeNode *p_type) {
	if (!p_type) {
		return "";
	}
	std::string out = "(type";
	if (p_type->type_chain.is_empty()) {
		out += " void";
	} else {
		std::string chain;
		for (const P::IdentifierNode *part : p_type->type_chain) {
			chain += (chain.empty() ? "" : ".") + name_of(part);
		}
		out += " " + chain;
	}
	for (const P::TypeNode *element : p_type->container_types) {
		out += " " + dump_type(element);
	}
	return out + ")";
}

inline std::string dump_annotations(const P::Node *p_node) {
	std::string out;
	for (const P::AnnotationNode *annotation : p_node->annotations) {
		out += " " + dump_node(annotation);
	}
	return out;
}

// A declaration with a name, a written type and an initializer.
inline std::string dump_assignable(const char *p_head, const P::AssignableNode *p_node) {
	std::string out = std::string("(") + p_head + " " + name_of(p_node->identifier);
	if (p_node->datatype_specifier) {
		out += " " + dump_type(p_node->datatype_specifier);
	}
	if (p_node->infer_datatype) {
		out += " :=";
	}
	if (p_node->initializer) {
		out += " (init " + dump_node(p_node->initializer) + ")";
	}
	return out;
}

inline std::string dump_parameters(const Vector<P::ParameterNode *> &p_parameters) {
	std::string out = "(params";
	for (const P::ParameterNode *parameter : p_parameters) {
		out += " " + dump_node(parameter);
	}
	return out + ")";
}

inline std::string dump_function(const char *p_head, const P::FunctionNode *p_function) {
	std::string out = std::string("(") + p_head;
	if (p_function->identifier) {
		out += " " + name_of(p_function->identifier);
	}
	if (p_function->is_static) {
		out += " static";
	}
	if (p_function->is_abstract) {
		out += " abstract";
	}
	if (p_function->is_coroutine) {
		out += " coroutine";
	}
	out += dump_annotations(p_function);
	out += " " + dump_parameters(p_function->parameters);
	if (p_function->rest_parameter) {
		out += " (rest " + dump_node(p_function->rest_parameter) + ")";
	}
	if (p_function->return_type) {
		out += " (returns " + dump_type(p_function->return_type) + ")";
	}
	if (p_function->body) {
		out += " " + dump_node(p_function->body);
	}
	return out + ")";
}

inline std::string dump_member(const P::ClassNode::Member &p_member) {
	switch (p_member.type) {
		case P::ClassNode::Member::CLASS:
			return dump_node(p_member.m_class);
		case P::ClassNode::Member::CONSTANT:
			return dump_node(p_member.constant);
		case P::ClassNode::Member::FUNCTION:
			return dump_node(p_member.function);
		case P::ClassNode::Member::SIGNAL:
			return dump_node(p_member.signal);
		case P::ClassNode::Member::VARIABLE:
			return dump_node(p_member.variable);
		case P::ClassNode::Member::ENUM:
			return dump_node(p_member.m_enum);
		case P::ClassNode::Member::ENUM_VALUE:
			return "(enum_value " + name_of(p_member.enum_value.identifier) + ")";
		case P::ClassNode::Member::GROUP:
			return "(group " + dump_node(p_member.annotation) + ")";
		case P::ClassNode::Member::UNDEFINED:
			break;
	}
	return "(undefined)";
}

inline const char *binary_symbol(P::BinaryOpNode::OpType p_op) {
	static const char *symbols[] = { "+", "-", "*", "/", "%", "**", "<<", ">>", "&", "|", "^", "and", "or", "in", "==", "!=", "<", "<=", ">", ">=" };
	return symbols[p_op];
}

inline const char *assignment_symbol(P::AssignmentNode::Operation p_op) {
	static const char *symbols[] = { "=", "+=", "-=", "*=", "/=", "%=", "**=", "<<=", ">>=", "&=", "|=", "^=" };
	return symbols[p_op];
}

inline std::string dump_pattern(const P::PatternNode *p_pattern) {
	switch (p_pattern->pattern_type) {
		case P::PatternNode::PT_LITERAL:
			return "(pattern " + dump_node(p_pattern->literal) + ")";
		case P::PatternNode::PT_EXPRESSION:
			return "(pattern " + dump_node(p_pattern->expression) + ")";
		case P::PatternNode::PT_BIND:
			return "(bind " + name_of(p_pattern->bind) + ")";
		case P::PatternNode::PT_ARRAY: {
			std::string out = "(array_pattern";
			for (const P::PatternNode *element : p_pattern->array) {
				out += " " + dump_pattern(element);
			}
			return out + ")";
		}
		case P::PatternNode::PT_DICTIONARY: {
			std::string out = "(dictionary_pattern";
			for (const P::PatternNode::Pair &pair : p_pattern->dictionary) {
				out += " (" + (pair.key ? dump_node(pair.key) : std::string("<none>"));
				if (pair.value_pattern) {
					out += " " + dump_pattern(pair.value_pattern);
				}
				out += ")";
			}
			return out + ")";
		}
		case P::PatternNode::PT_REST:
			return "(rest_pattern)";
		case P::PatternNode::PT_WILDCARD:
			return "(wildcard)";
	}
	return "(pattern ?)";
}

inline std::string dump_node(const P::Node *p_node) {
	if (!p_node) {
		return "<null>";
	}
	switch (p_node->type) {
		case P::Node::ANNOTATION: {
			const P::AnnotationNode *node = static_cast<const P::AnnotationNode *>(p_node);
			std::string out = "(" + to_std(node->name);
			for (const P::ExpressionNode *argument : node->arguments) {
				out += " " + dump_node(argument);
			}
			return out + ")";
		}
		case P::Node::ARRAY:
			return dump_list("array", static_cast<const P::ArrayNode *>(p_node)->elements);
		case P::Node::ASSERT: {
			const P::AssertNode *node = static_cast<const P::AssertNode *>(p_node);
			return "(assert " + dump_node(node->condition) + (node->message ? " " + dump_node(node->message) : std::string()) + ")";
		}
		case P::Node::ASSIGNMENT: {
			const P::AssignmentNode *node = static_cast<const P::AssignmentNode *>(p_node);
			return std::string("(") + assignment_symbol(node->operation) + " " + dump_node(node->assignee) + " " + dump_node(node->assigned_value) + ")";
		}
		case P::Node::AWAIT:
			return "(await " + dump_node(static_cast<const P::AwaitNode *>(p_node)->to_await) + ")";
		case P::Node::BINARY_OPERATOR: {
			const P::BinaryOpNode *node = static_cast<const P::BinaryOpNode *>(p_node);
			return std::string("(") + binary_symbol(node->operation) + " " + dump_node(node->left_operand) + " " + dump_node(node->right_operand) + ")";
		}
		case P::Node::BREAK:
			return "(break)";
		case P::Node::BREAKPOINT:
			return "(breakpoint)";
		case P::Node::CALL: {
			const P::CallNode *node = static_cast<const P::CallNode *>(p_node);
			std::string out = node->is_super ? "(super_call " : "(call ";
			out += node->callee ? dump_node(node->callee) : to_std(node->function_name);
			for (const P::ExpressionNode *argument : node->arguments) {
				out += " " + dump_node(argument);
			}
			return out + ")";
		}
		case P::Node::CAST: {
			const P::CastNode *node = static_cast<const P::CastNode *>(p_node);
			return "(as " + dump_node(node->operand) + " " + dump_type(node->cast_type) + ")";
		}
		case P::Node::CLASS: {
			const P::ClassNode *node = static_cast<const P::ClassNode *>(p_node);
			std::string out = "(class";
			if (node->identifier) {
				out += " " + name_of(node->identifier);
			}
			if (node->extends_used) {
				out += " (extends";
				if (!node->extends_path.is_empty()) {
					out += " \"" + to_std(node->extends_path) + "\"";
				}
				for (const P::IdentifierNode *part : node->extends) {
					out += " " + name_of(part);
				}
				out += ")";
			}
			out += dump_annotations(node);
			for (const P::ClassNode::Member &member : node->members) {
				out += " " + dump_member(member);
			}
			return out + ")";
		}
		case P::Node::CONSTANT:
			return dump_assignable("const", static_cast<const P::ConstantNode *>(p_node)) + dump_annotations(p_node) + ")";
		case P::Node::CONTINUE:
			return "(continue)";
		case P::Node::DICTIONARY: {
			const P::DictionaryNode *node = static_cast<const P::DictionaryNode *>(p_node);
			std::string out = node->style == P::DictionaryNode::LUA_TABLE ? "(table" : "(dictionary";
			for (const P::DictionaryNode::Pair &pair : node->elements) {
				out += " (" + dump_node(pair.key) + " " + dump_node(pair.value) + ")";
			}
			return out + ")";
		}
		case P::Node::ENUM: {
			const P::EnumNode *node = static_cast<const P::EnumNode *>(p_node);
			std::string out = "(enum";
			if (node->identifier) {
				out += " " + name_of(node->identifier);
			}
			for (const P::EnumNode::Value &value : node->values) {
				out += " (" + name_of(value.identifier);
				if (value.custom_value) {
					out += " " + dump_node(value.custom_value);
				}
				out += ")";
			}
			return out + ")";
		}
		case P::Node::FOR: {
			const P::ForNode *node = static_cast<const P::ForNode *>(p_node);
			std::string out = "(for " + name_of(node->variable);
			if (node->datatype_specifier) {
				out += " " + dump_type(node->datatype_specifier);
			}
			return out + " " + dump_node(node->list) + " " + dump_node(node->loop) + ")";
		}
		case P::Node::FUNCTION:
			return dump_function("func", static_cast<const P::FunctionNode *>(p_node));
		case P::Node::GET_NODE: {
			const P::GetNodeNode *node = static_cast<const P::GetNodeNode *>(p_node);
			return std::string(node->use_dollar ? "($ " : "(% ") + "\"" + to_std(node->full_path) + "\")";
		}
		case P::Node::IDENTIFIER:
			return to_std(static_cast<const P::IdentifierNode *>(p_node)->name);
		case P::Node::IF: {
			const P::IfNode *node = static_cast<const P::IfNode *>(p_node);
			std::string out = "(if " + dump_node(node->condition) + " " + dump_node(node->true_block);
			if (node->false_block) {
				out += " (else " + dump_node(node->false_block) + ")";
			}
			return out + ")";
		}
		case P::Node::LAMBDA:
			return dump_function("lambda", static_cast<const P::LambdaNode *>(p_node)->function);
		case P::Node::LITERAL: {
			const Variant &value = static_cast<const P::LiteralNode *>(p_node)->value;
			return "(literal " + to_std(Variant::get_type_name(value.get_type())) + " " + to_std(value.get_type() == Variant::STRING ? "\"" + String(value) + "\"" : value.stringify()) + ")";
		}
		case P::Node::MATCH: {
			const P::MatchNode *node = static_cast<const P::MatchNode *>(p_node);
			std::string out = "(match " + dump_node(node->test);
			for (const P::MatchBranchNode *branch : node->branches) {
				out += " " + dump_node(branch);
			}
			return out + ")";
		}
		case P::Node::MATCH_BRANCH: {
			const P::MatchBranchNode *node = static_cast<const P::MatchBranchNode *>(p_node);
			std::string out = "(branch";
			for (const P::PatternNode *pattern : node->patterns) {
				out += " " + dump_pattern(pattern);
			}
			if (node->guard_body) {
				out += " (when " + dump_node(node->guard_body) + ")";
			}
			return out + " " + dump_node(node->block) + ")";
		}
		case P::Node::PARAMETER:
			return dump_assignable("param", static_cast<const P::ParameterNode *>(p_node)) + ")";
		case P::Node::PASS:
			return "(pass)";
		case P::Node::PATTERN:
			return dump_pattern(static_cast<const P::PatternNode *>(p_node));
		case P::Node::PRELOAD:
			return "(preload " + dump_node(static_cast<const P::PreloadNode *>(p_node)->path) + ")";
		case P::Node::RETURN: {
			const P::ReturnNode *node = static_cast<const P::ReturnNode *>(p_node);
			return node->return_value ? "(return " + dump_node(node->return_value) + ")" : std::string("(return)");
		}
		case P::Node::SELF:
			return "self";
		case P::Node::SIGNAL: {
			const P::SignalNode *node = static_cast<const P::SignalNode *>(p_node);
			return "(signal " + name_of(node->identifier) + dump_annotations(node) + " " + dump_parameters(node->parameters) + ")";
		}
		case P::Node::SUBSCRIPT: {
			const P::SubscriptNode *node = static_cast<const P::SubscriptNode *>(p_node);
			if (node->is_attribute) {
				return "(. " + dump_node(node->base) + " " + name_of(node->attribute) + ")";
			}
			return "([] " + dump_node(node->base) + " " + dump_node(node->index) + ")";
		}
		case P::Node::SUITE: {
			const P::SuiteNode *node = static_cast<const P::SuiteNode *>(p_node);
			std::string out = "(suite";
			for (const P::Node *statement : node->statements) {
				out += " " + dump_node(statement);
			}
			return out + ")";
		}
		case P::Node::TERNARY_OPERATOR: {
			const P::TernaryOpNode *node = static_cast<const P::TernaryOpNode *>(p_node);
			return "(?: " + dump_node(node->condition) + " " + dump_node(node->true_expr) + " " + dump_node(node->false_expr) + ")";
		}
		case P::Node::TYPE:
			return dump_type(static_cast<const P::TypeNode *>(p_node));
		case P::Node::TYPE_TEST: {
			const P::TypeTestNode *node = static_cast<const P::TypeTestNode *>(p_node);
			return "(is " + dump_node(node->operand) + " " + dump_type(node->test_type) + ")";
		}
		case P::Node::UNARY_OPERATOR: {
			const P::UnaryOpNode *node = static_cast<const P::UnaryOpNode *>(p_node);
			static const char *symbols[] = { "+", "-", "~", "not" };
			return std::string("(") + symbols[node->operation] + " " + dump_node(node->operand) + ")";
		}
		case P::Node::VARIABLE: {
			const P::VariableNode *node = static_cast<const P::VariableNode *>(p_node);
			std::string out = dump_assignable("var", node);
			if (node->is_static) {
				out += " static";
			}
			out += dump_annotations(node);
			if (node->property == P::VariableNode::PROP_INLINE) {
				if (node->setter) {
					out += " (set " + name_of(node->setter_parameter) + " " + dump_node(node->setter->body) + ")";
				}
				if (node->getter) {
					out += " (get " + dump_node(node->getter->body) + ")";
				}
			} else if (node->property == P::VariableNode::PROP_SETGET) {
				if (node->setter_pointer) {
					out += " (set= " + name_of(node->setter_pointer) + ")";
				}
				if (node->getter_pointer) {
					out += " (get= " + name_of(node->getter_pointer) + ")";
				}
			}
			return out + ")";
		}
		case P::Node::WHILE: {
			const P::WhileNode *node = static_cast<const P::WhileNode *>(p_node);
			return "(while " + dump_node(node->condition) + " " + dump_node(node->loop) + ")";
		}
		case P::Node::NONE:
			break;
	}
	return "(?)";
}

// The whole tree of a parser after a parse.
inline std::string dump_tree(const OVScriptParser &p_parser) {
	return dump_node(p_parser.get_root_class());
}

// The errors of a parse as "message @line:column", in order.
inline std::vector<std::string> dump_errors(const OVScriptParser &p_parser) {
	std::vector<std::string> errors;
	for (const OVScriptParser::ParserError &error : p_parser.get_errors()) {
		errors.push_back(to_std(error.message) + " @" + std::to_string(error.line) + ":" + std::to_string(error.column));
	}
	return errors;
}

struct Parsed {
	Error result = OK;
	std::string tree;
	std::vector<std::string> errors;
};

// Parses a script text (UTF-8) at "res://test.ov" and returns its tree and errors.
inline Parsed parse_text(const char *p_source, bool p_parse_bodies = true) {
	OVScriptParser parser;
	Parsed parsed;
	parsed.result = parser.parse(String::utf8(p_source), "res://test.ov", p_parse_bodies);
	parsed.tree = dump_tree(parser);
	parsed.errors = dump_errors(parser);
	return parsed;
}

} // namespace ovscript_tree_dump
