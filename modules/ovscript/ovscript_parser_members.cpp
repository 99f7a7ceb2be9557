// Class members: the wrapper that attaches annotations to a member and
// registers it in its class, variables, and their properties.

#include "modules/ovscript/ovscript_parser.h"

using Token = OVScriptTokenizer::Token;

template <typename T>
void OVScriptParser::parse_class_member(T *(OVScriptParser::*p_parse_function)(bool), AnnotationInfo::TargetKind p_target, const String &p_member_kind, bool p_is_static) {
	advance(); // The member's keyword.

	// The pending annotations that apply, in source order.
	List<AnnotationNode *> annotations;
	while (!pending_annotations.is_empty()) {
		AnnotationNode *last = pending_annotations.back()->get();
		if (last->applies_to(p_target)) {
			if (annotations.is_empty()) {
				annotations.push_back(last);
			} else {
				annotations.insert_before(annotations.front(), last);
			}
			pending_annotations.erase(pending_annotations.back());
		} else {
			report_error(vformat(R"(Annotation "%s" cannot be applied to a %s.)", last->name, p_member_kind));
			clear_unused_annotations();
		}
	}

	T *member = (this->*p_parse_function)(p_is_static);
	if (member == nullptr) {
		return;
	}

	for (AnnotationNode *annotation : annotations) {
		member->annotations.push_back(annotation);
	}

	if (member->identifier == nullptr) {
		return; // An unnamed enum: its values are members of their own.
	}
	const StringName name = member->identifier->name;
	if (!String(name).is_empty() && current_class->members_indices.has(name)) {
		const String existing = current_class->get_member(name).get_type_name();
		report_error(vformat(R"(%s "%s" has the same name as a previously declared %s.)", p_member_kind.capitalize(), name, existing), member->identifier);
		return;
	}
	current_class->add_member(member);
}

// The six kinds of member, one instance each.
template void OVScriptParser::parse_class_member(ClassNode *(OVScriptParser::*)(bool), AnnotationInfo::TargetKind, const String &, bool);
template void OVScriptParser::parse_class_member(ConstantNode *(OVScriptParser::*)(bool), AnnotationInfo::TargetKind, const String &, bool);
template void OVScriptParser::parse_class_member(EnumNode *(OVScriptParser::*)(bool), AnnotationInfo::TargetKind, const String &, bool);
template void OVScriptParser::parse_class_member(FunctionNode *(OVScriptParser::*)(bool), AnnotationInfo::TargetKind, const String &, bool);
template void OVScriptParser::parse_class_member(SignalNode *(OVScriptParser::*)(bool), AnnotationInfo::TargetKind, const String &, bool);
template void OVScriptParser::parse_class_member(VariableNode *(OVScriptParser::*)(bool), AnnotationInfo::TargetKind, const String &, bool);

OVScriptParser::VariableNode *OVScriptParser::parse_variable(bool p_is_static) {
	return parse_variable(p_is_static, true);
}

// Whether the current token is the accessor word p_word ("get" or "set").
static bool is_accessor_word(const OVScriptTokenizer::Token &p_token, const char *p_word) {
	return p_token.is_identifier() && p_token.literal.get_type() == Variant::STRING_NAME && p_token.literal.operator StringName() == StringName(p_word);
}

OVScriptParser::VariableNode *OVScriptParser::parse_variable(bool p_is_static, bool p_allow_property) {
	VariableNode *variable = alloc_node<VariableNode>();

	if (!consume(Token::TK_IDENTIFIER, R"(Expected variable name after "var".)")) {
		complete_extents(variable);
		return nullptr;
	}

	variable->identifier = parse_identifier();
	variable->export_info.name = variable->identifier->name;
	variable->is_static = p_is_static;

	if (match(Token::TK_COLON)) {
		if (check(Token::TK_EQUAL)) {
			variable->infer_datatype = true; // ":=" written as two tokens.
		} else if (check(Token::TK_NEWLINE)) {
			if (p_allow_property) {
				advance();
				return parse_property(variable, true);
			}
			report_error(R"(Expected type after ":")");
			complete_extents(variable);
			return nullptr;
		} else if (p_allow_property && (is_accessor_word(current, "get") || is_accessor_word(current, "set"))) {
			return parse_property(variable, false);
		} else {
			variable->datatype_specifier = parse_type();
		}
	}

	if (match(Token::TK_EQUAL)) {
		variable->initializer = parse_expression(false);
		if (variable->initializer == nullptr) {
			report_error(R"(Expected expression for variable initial value after "=".)");
		}
		variable->assignments++;
	}

	if (p_allow_property && match(Token::TK_COLON)) {
		if (match(Token::TK_NEWLINE)) {
			return parse_property(variable, true);
		}
		return parse_property(variable, false);
	}

	complete_extents(variable);
	end_statement("variable declaration");
	return variable;
}

OVScriptParser::VariableNode *OVScriptParser::parse_property(VariableNode *p_variable, bool p_need_indent) {
	if (p_need_indent && !consume(Token::TK_INDENT, R"(Expected indented block for property after ":".)")) {
		complete_extents(p_variable);
		return nullptr;
	}

	if (!consume(Token::TK_IDENTIFIER, R"(Expected "get" or "set" for property declaration.)")) {
		complete_extents(p_variable);
		return nullptr;
	}
	IdentifierNode *word = parse_identifier();

	if (check(Token::TK_EQUAL)) {
		p_variable->property = VariableNode::PROP_SETGET;
	} else {
		p_variable->property = VariableNode::PROP_INLINE;
		if (!p_need_indent) {
			report_error(R"(Property with inline code must go to an indented block.)");
		}
	}

	static const StringName set_word = "set";
	static const StringName get_word = "get";
	bool has_setter = false;
	bool has_getter = false;
	for (int accessor = 0; accessor < 2; accessor++) {
		if (word->name == set_word) {
			if (has_setter) {
				report_error(R"(Properties can only have one setter.)");
			} else {
				parse_property_setter(p_variable);
			}
			has_setter = true;
		} else if (word->name == get_word) {
			if (has_getter) {
				report_error(R"(Properties can only have one getter.)");
			} else {
				parse_property_getter(p_variable);
			}
			has_getter = true;
		} else {
			report_error(R"(Expected "get" or "set" for property declaration.)");
		}

		if (accessor == 1) {
			break;
		}
		if (p_variable->property == VariableNode::PROP_SETGET) {
			if (!check(Token::TK_COMMA)) {
				break;
			}
			advance();
			if (match(Token::TK_NEWLINE) && !p_need_indent) {
				report_error(R"(Inline setter/getter setting cannot span across multiple lines (use "\\"" if needed).)");
			}
		}
		if (!check(Token::TK_IDENTIFIER)) {
			break;
		}
		advance();
		word = parse_identifier();
	}

	complete_extents(p_variable);

	if (p_variable->property == VariableNode::PROP_SETGET) {
		end_statement("property declaration");
	}

	if (p_need_indent) {
		consume(Token::TK_DEDENT, R"(Expected end of indented block for property.)");
	}
	return p_variable;
}

void OVScriptParser::parse_property_setter(VariableNode *p_variable) {
	switch (p_variable->property) {
		case VariableNode::PROP_SETGET:
			consume(Token::TK_EQUAL, R"(Expected "=" after "set")");
			if (consume(Token::TK_IDENTIFIER, R"(Expected setter function name after "=".)")) {
				p_variable->setter_pointer = parse_identifier();
			}
			break;
		case VariableNode::PROP_INLINE: {
			FunctionNode *function = alloc_node<FunctionNode>();
			IdentifierNode *identifier = alloc_node<IdentifierNode>();
			complete_extents(identifier);
			identifier->name = "@" + String(p_variable->identifier->name) + "_setter";
			function->identifier = identifier;
			function->is_static = p_variable->is_static;

			consume(Token::TK_PARENTHESIS_OPEN, R"(Expected "(" after "set".)");

			ParameterNode *parameter = alloc_node<ParameterNode>();
			if (consume(Token::TK_IDENTIFIER, R"(Expected parameter name after "(".)")) {
				reset_extents(parameter, previous);
				p_variable->setter_parameter = parse_identifier();
				parameter->identifier = p_variable->setter_parameter;
				function->parameters_indices[parameter->identifier->name] = 0;
				function->parameters.push_back(parameter);
			}
			complete_extents(parameter);

			consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after parameter name.)*");
			consume(Token::TK_COLON, R"*(Expected ":" after ")".)*");

			FunctionNode *previous_function = current_function;
			current_function = function;
			if (p_variable->setter_parameter != nullptr) {
				SuiteNode *body = alloc_node<SuiteNode>();
				body->add_local(parameter, function);
				function->body = parse_suite("setter declaration", body);
				p_variable->setter = function;
			}
			current_function = previous_function;
			complete_extents(function);
		} break;
		case VariableNode::PROP_NONE:
			break; // Unreachable: the style is chosen before any accessor.
	}
}

void OVScriptParser::parse_property_getter(VariableNode *p_variable) {
	switch (p_variable->property) {
		case VariableNode::PROP_SETGET:
			consume(Token::TK_EQUAL, R"(Expected "=" after "get")");
			if (consume(Token::TK_IDENTIFIER, R"(Expected getter function name after "=".)")) {
				p_variable->getter_pointer = parse_identifier();
			}
			break;
		case VariableNode::PROP_INLINE: {
			FunctionNode *function = alloc_node<FunctionNode>();

			if (match(Token::TK_PARENTHESIS_OPEN)) {
				consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after "get(".)*");
				consume(Token::TK_COLON, R"*(Expected ":" after "get()".)*");
			} else {
				consume(Token::TK_COLON, R"(Expected ":" or "(" after "get".)");
			}

			IdentifierNode *identifier = alloc_node<IdentifierNode>();
			complete_extents(identifier);
			identifier->name = "@" + String(p_variable->identifier->name) + "_getter";
			function->identifier = identifier;
			function->is_static = p_variable->is_static;

			FunctionNode *previous_function = current_function;
			current_function = function;
			SuiteNode *body = alloc_node<SuiteNode>();
			function->body = parse_suite("getter declaration", body);
			p_variable->getter = function;
			current_function = previous_function;
			complete_extents(function);
		} break;
		case VariableNode::PROP_NONE:
			break;
	}
}
