// Functions, their signatures and parameters, and type specifiers.

#include "modules/ovscript/ovscript_parser.h"

using Token = OVScriptTokenizer::Token;

OVScriptParser::FunctionNode *OVScriptParser::parse_function(bool p_is_static) {
	FunctionNode *function = alloc_node<FunctionNode>();
	function->is_static = p_is_static;

	if (!consume(Token::TK_IDENTIFIER, R"(Expected function name after "func".)")) {
		complete_extents(function);
		return nullptr;
	}

	FunctionNode *previous_function = current_function;
	current_function = function;

	function->identifier = parse_identifier();

	// The body's scope is open while the signature is read, so that a default
	// value can name an earlier parameter.
	SuiteNode *body = alloc_node<SuiteNode>();
	SuiteNode *previous_suite = current_suite;
	current_suite = body;

	push_multiline(true);
	consume(Token::TK_PARENTHESIS_OPEN, R"(Expected opening "(" after function name.)");
	const bool has_body = parse_function_signature(function, body, "function");

	current_suite = previous_suite;

	if (has_body) {
		function->body = parse_suite("function declaration", body);
	} else {
		end_statement("bodyless function declaration");
		reset_extents(body, current);
		complete_extents(body);
		function->body = body;
	}

	current_function = previous_function;
	complete_extents(function);
	return function;
}

bool OVScriptParser::parse_function_signature(FunctionNode *p_function, SuiteNode *p_body, const String &p_type) {
	if (!check(Token::TK_PARENTHESIS_CLOSE) && !is_at_end()) {
		bool default_used = false;
		for (;;) {
			const bool is_rest = match(Token::TK_PERIOD_PERIOD_PERIOD);

			ParameterNode *parameter = parse_parameter();
			if (parameter == nullptr) {
				break;
			}

			bool accepted = true;
			if (p_function->rest_parameter != nullptr) {
				report_error(R"(Cannot have parameters after the rest parameter.)");
				accepted = false;
			} else if (parameter->initializer != nullptr) {
				if (is_rest) {
					report_error(R"(The rest parameter cannot have a default value.)");
					accepted = false;
				} else {
					default_used = true;
				}
			} else if (!is_rest && default_used) {
				report_error(R"(Cannot have mandatory parameters after optional parameters.)");
				accepted = false;
			}
			if (accepted && p_function->parameters_indices.has(parameter->identifier->name)) {
				report_error(vformat(R"(Parameter with name "%s" was already declared for this %s.)", parameter->identifier->name, p_type));
				accepted = false;
			}

			if (accepted) {
				if (is_rest) {
					p_function->rest_parameter = parameter;
				} else {
					p_function->parameters_indices[parameter->identifier->name] = p_function->parameters.size();
					p_function->parameters.push_back(parameter);
				}
				p_body->add_local(parameter, current_function);
			}

			if (!match(Token::TK_COMMA) || check(Token::TK_PARENTHESIS_CLOSE)) {
				break; // A trailing comma is accepted.
			}
		}
	}

	pop_multiline();
	consume(Token::TK_PARENTHESIS_CLOSE, vformat(R"*(Expected closing ")" after %s parameters.)*", p_type));

	if (match(Token::TK_FORWARD_ARROW)) {
		p_function->return_type = parse_type(true);
		if (p_function->return_type == nullptr) {
			report_error(R"(Expected return type or "void" after "->".)");
		}
	}

	static const StringName static_constructor = "_static_init";
	if (p_function->source_lambda == nullptr && p_function->identifier != nullptr && p_function->identifier->name == static_constructor) {
		if (!p_function->is_static) {
			report_error(R"(Static constructor must be declared static.)");
		}
		if (!p_function->parameters.is_empty() || p_function->rest_parameter != nullptr) {
			report_error(R"(Static constructor cannot have parameters.)");
		}
		current_class->has_static_data = true;
	}

	if (p_type == "lambda") {
		return consume(Token::TK_COLON, R"(Expected ":" after lambda declaration.)");
	}
	return match(Token::TK_COLON);
}

OVScriptParser::ParameterNode *OVScriptParser::parse_parameter() {
	if (!consume(Token::TK_IDENTIFIER, R"(Expected parameter name.)")) {
		return nullptr;
	}

	ParameterNode *parameter = alloc_node<ParameterNode>();
	parameter->identifier = parse_identifier();

	if (match(Token::TK_COLON)) {
		if (check(Token::TK_EQUAL)) {
			parameter->infer_datatype = true;
		} else {
			parameter->datatype_specifier = parse_type();
		}
	}

	if (match(Token::TK_EQUAL)) {
		parameter->initializer = parse_expression(false);
	}

	complete_extents(parameter);
	return parameter;
}

OVScriptParser::TypeNode *OVScriptParser::parse_type(bool p_allow_void) {
	TypeNode *type = alloc_node<TypeNode>();

	if (!check(Token::TK_IDENTIFIER)) {
		if (match(Token::TK_VOID)) {
			if (p_allow_void) {
				complete_extents(type);
				return type;
			}
			report_error(R"("void" is only allowed for a function return type.)");
		}
		complete_extents(type);
		return nullptr;
	}

	advance();
	type->type_chain.push_back(parse_identifier());

	if (match(Token::TK_BRACKET_OPEN)) {
		// Element types recurse: "Array[Array[..." is stopped at the nesting limit.
		if (nesting_depth >= MAX_NESTING_DEPTH) {
			report_error(R"(Too many levels of nested types.)");
			complete_extents(type);
			return nullptr;
		}
		nesting_depth++;
		bool failed = false;
		for (int index = 0;; index++) {
			TypeNode *element = parse_type(false);
			if (element == nullptr) {
				report_error(vformat(R"(Expected type for collection after "%s".)", index == 0 ? "[" : ","));
				complete_extents(type);
				failed = true;
				break;
			}
			if (!element->container_types.is_empty()) {
				report_error(R"(Nested typed collections are not supported.)");
			} else {
				type->container_types.push_back(element);
			}
			if (!match(Token::TK_COMMA)) {
				break;
			}
		}
		nesting_depth--;
		consume(Token::TK_BRACKET_CLOSE, R"(Expected closing "]" after collection type.)");
		if (failed) {
			return nullptr;
		}
	} else if (check(Token::TK_PERIOD)) {
		while (match(Token::TK_PERIOD)) {
			if (consume(Token::TK_IDENTIFIER, R"(Expected inner type name after ".".)")) {
				type->type_chain.push_back(parse_identifier());
			}
		}
	}

	complete_extents(type);
	return type;
}
