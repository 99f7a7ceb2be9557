// Constants, signals and enums.

#include "modules/ovscript/ovscript_parser.h"

using Token = OVScriptTokenizer::Token;

OVScriptParser::ConstantNode *OVScriptParser::parse_constant(bool p_is_static) {
	ConstantNode *constant = alloc_node<ConstantNode>();

	if (!consume(Token::TK_IDENTIFIER, R"(Expected constant name after "const".)")) {
		complete_extents(constant);
		return nullptr;
	}
	constant->identifier = parse_identifier();

	if (match(Token::TK_COLON)) {
		if (check(Token::TK_EQUAL)) {
			constant->infer_datatype = true;
		} else {
			constant->datatype_specifier = parse_type();
		}
	}

	if (!consume(Token::TK_EQUAL, R"(Expected initializer after constant name.)")) {
		complete_extents(constant);
		return nullptr;
	}

	constant->initializer = parse_expression(false);
	if (constant->initializer == nullptr) {
		report_error(R"(Expected initializer expression for constant.)");
		complete_extents(constant);
		return nullptr;
	}

	complete_extents(constant);
	end_statement("constant declaration");
	return constant;
}

OVScriptParser::SignalNode *OVScriptParser::parse_signal(bool p_is_static) {
	SignalNode *signal = alloc_node<SignalNode>();

	if (!consume(Token::TK_IDENTIFIER, R"(Expected signal name after "signal".)")) {
		complete_extents(signal);
		return nullptr;
	}
	signal->identifier = parse_identifier();

	if (check(Token::TK_PARENTHESIS_OPEN)) {
		push_multiline(true);
		advance();
		while (!check(Token::TK_PARENTHESIS_CLOSE)) {
			ParameterNode *parameter = parse_parameter();
			if (parameter == nullptr) {
				report_error("Expected signal parameter name.");
				break;
			}
			if (parameter->initializer != nullptr) {
				report_error(R"(Signal parameters cannot have a default value.)");
			}
			if (signal->parameters_indices.has(parameter->identifier->name)) {
				report_error(vformat(R"(Parameter with name "%s" was already declared for this signal.)", parameter->identifier->name));
			} else {
				signal->parameters_indices[parameter->identifier->name] = signal->parameters.size();
				signal->parameters.push_back(parameter);
			}
			if (!match(Token::TK_COMMA) || is_at_end()) {
				break; // The loop also ends at ")": a trailing comma is accepted.
			}
		}
		pop_multiline();
		consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected closing ")" after signal parameters.)*");
	}

	complete_extents(signal);
	end_statement("signal declaration");
	return signal;
}

OVScriptParser::EnumNode *OVScriptParser::parse_enum(bool p_is_static) {
	EnumNode *enum_node = alloc_node<EnumNode>();
	bool named = false;

	if (match(Token::TK_IDENTIFIER)) {
		enum_node->identifier = parse_identifier();
		named = true;
	}

	push_multiline(true);
	consume(Token::TK_BRACE_OPEN, named ? R"(Expected "{" after enum name.)" : R"(Expected "{" after "enum".)");

	HashMap<StringName, int> key_lines; // Key name to the line that last used it.
	while (!check(Token::TK_BRACE_CLOSE)) {
		if (consume(Token::TK_IDENTIFIER, R"(Expected identifier for enum key.)")) {
			EnumNode::Value item;
			IdentifierNode *key = parse_identifier();
			item.identifier = key;
			item.parent_enum = enum_node;
			item.line = previous.start_line;
			item.start_column = previous.start_column;
			item.end_column = previous.end_column;

			if (key_lines.has(key->name)) {
				report_error(vformat(R"(Name "%s" was already in this enum (at line %d).)", key->name, key_lines[key->name]), key);
			} else if (!named && current_class->members_indices.has(key->name)) {
				report_error(vformat(R"(Name "%s" is already used as a class %s.)", key->name, current_class->get_member(key->name).get_type_name()));
			}
			key_lines[key->name] = item.line;

			if (match(Token::TK_EQUAL)) {
				item.custom_value = parse_expression(false);
				if (item.custom_value == nullptr) {
					report_error(R"(Expected expression value after "=".)");
				}
			}
			item.index = enum_node->values.size();
			enum_node->values.push_back(item);
			if (!named) {
				// The keys of an unnamed enum are members of the class.
				current_class->add_member(item);
			}
		}
		if (!match(Token::TK_COMMA)) {
			break; // The loop also ends at "}": a trailing comma is accepted.
		}
	}

	pop_multiline();
	consume(Token::TK_BRACE_CLOSE, R"(Expected closing "}" for enum.)");
	complete_extents(enum_node);
	end_statement("enum");
	return enum_node;
}
