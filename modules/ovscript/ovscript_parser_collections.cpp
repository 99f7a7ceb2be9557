// Collection literals, calls, node paths, preload, attribute access and subscripts.

#include "modules/ovscript/ovscript_parser.h"

using Token = OVScriptTokenizer::Token;

OVScriptParser::ExpressionNode *OVScriptParser::parse_array(ExpressionNode *p_previous_operand, bool p_can_assign) {
	ArrayNode *array = alloc_node<ArrayNode>();

	if (!check(Token::TK_BRACKET_CLOSE)) {
		do {
			ExpressionNode *element = parse_expression(false);
			if (element == nullptr) {
				report_error("Expected expression as array element.");
			} else {
				array->elements.push_back(element);
			}
			// A trailing comma is allowed.
		} while (match(Token::TK_COMMA) && !is_at_end() && !check(Token::TK_BRACKET_CLOSE));
	}
	pop_multiline();
	consume(Token::TK_BRACKET_CLOSE, R"(Expected closing "]" after array elements.)");
	complete_extents(array);
	return array;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_dictionary(ExpressionNode *p_previous_operand, bool p_can_assign) {
	DictionaryNode *dictionary = alloc_node<DictionaryNode>();

	bool decide_style = true;
	if (!check(Token::TK_BRACE_CLOSE)) {
		do {
			// "=" ends the key: it may be the separator of a Lua-style table.
			ExpressionNode *key = parse_expression(false, true);
			if (key == nullptr) {
				report_error("Expected expression as dictionary key.");
			}

			// The first element decides the style for the whole dictionary.
			if (decide_style) {
				decide_style = false;
				if (check(Token::TK_EQUAL)) {
					dictionary->style = DictionaryNode::LUA_TABLE;
				} else if (check(Token::TK_COLON)) {
					dictionary->style = DictionaryNode::COLON_DICT;
				} else {
					report_error(R"(Expected ":" or "=" after dictionary key.)");
				}
			}

			switch (dictionary->style) {
				case DictionaryNode::LUA_TABLE:
					if (key != nullptr) {
						if (key->type != Node::IDENTIFIER && key->type != Node::LITERAL) {
							report_error(R"(Expected identifier or string as Lua-style dictionary key (e.g "{ key = value }").)");
						} else if (key->type == Node::LITERAL && static_cast<LiteralNode *>(key)->value.get_type() != Variant::STRING) {
							report_error(R"(Expected identifier or string as Lua-style dictionary key (e.g "{ key = value }").)");
						}
					}
					if (!match(Token::TK_EQUAL)) {
						if (match(Token::TK_COLON)) {
							report_error(R"(Expected "=" after dictionary key. Mixing dictionary styles is not allowed.)");
							if (!is_at_end()) {
								advance(); // The token after the wrong separator goes with it.
							}
						} else {
							report_error(R"(Expected "=" after dictionary key.)");
						}
					}
					if (key != nullptr) {
						// A Lua-style key is a name, never a variable.
						key->is_constant = true;
						if (key->type == Node::IDENTIFIER) {
							key->reduced_value = static_cast<IdentifierNode *>(key)->name;
						} else if (key->type == Node::LITERAL) {
							key->reduced_value = StringName(static_cast<LiteralNode *>(key)->value.operator String());
						}
					}
					break;
				case DictionaryNode::COLON_DICT:
					if (!match(Token::TK_COLON)) {
						if (match(Token::TK_EQUAL)) {
							report_error(R"(Expected ":" after dictionary key. Mixing dictionary styles is not allowed.)");
							if (!is_at_end()) {
								advance(); // The token after the wrong separator goes with it.
							}
						} else {
							report_error(R"(Expected ":" after dictionary key.)");
						}
					}
					break;
			}

			ExpressionNode *value = parse_expression(false);
			if (value == nullptr) {
				report_error("Expected expression as dictionary value.");
			}

			// A missing side is filled so that the pair keeps what was read.
			if (key != nullptr || value != nullptr) {
				DictionaryNode::Pair pair;
				pair.key = key != nullptr ? key : alloc_recovery_node<LiteralNode>();
				pair.value = value != nullptr ? value : alloc_recovery_node<LiteralNode>();
				dictionary->elements.push_back(pair);
			}
			// A trailing comma is allowed.
		} while (match(Token::TK_COMMA) && !is_at_end() && !check(Token::TK_BRACE_CLOSE));
	}
	pop_multiline();
	consume(Token::TK_BRACE_CLOSE, R"(Expected closing "}" after dictionary elements.)");
	complete_extents(dictionary);
	return dictionary;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_attribute(ExpressionNode *p_previous_operand, bool p_can_assign) {
	SubscriptNode *attribute = alloc_node<SubscriptNode>();
	reset_extents(attribute, p_previous_operand);
	update_extents(attribute);

	attribute->base = p_previous_operand;

	// Keywords name attributes too.
	if (current.is_member_name()) {
		current.type = Token::TK_IDENTIFIER;
	}
	if (current.is_identifier()) {
		advance();
		attribute->is_attribute = true;
		attribute->attribute = parse_identifier();
	} else {
		report_error(R"(Expected identifier after "." for attribute access.)");
	}

	complete_extents(attribute);
	return attribute;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_subscript(ExpressionNode *p_previous_operand, bool p_can_assign) {
	SubscriptNode *subscript = alloc_node<SubscriptNode>();
	reset_extents(subscript, p_previous_operand);
	update_extents(subscript);

	subscript->base = p_previous_operand;
	subscript->index = parse_expression(false);
	if (subscript->index == nullptr) {
		report_error(R"(Expected expression after "[".)");
	}

	pop_multiline();
	consume(Token::TK_BRACKET_CLOSE, R"(Expected "]" after subscription index.)");
	complete_extents(subscript);
	return subscript;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_call(ExpressionNode *p_previous_operand, bool p_can_assign) {
	CallNode *call = alloc_node<CallNode>();
	if (p_previous_operand != nullptr) {
		reset_extents(call, p_previous_operand);
	}

	if (previous.type == Token::TK_SUPER) {
		call->is_super = true;
		push_multiline(true);
		if (match(Token::TK_PARENTHESIS_OPEN)) {
			// "super(...)" calls the same function of the base class.
			if (current_function == nullptr) {
				report_error(R"(Cannot use implicit "super" call outside of a function.)");
				pop_multiline();
				complete_extents(call);
				return nullptr;
			}
			if (current_function->identifier != nullptr) {
				call->function_name = current_function->identifier->name;
			} else {
				static const StringName anonymous = "<anonymous>";
				call->function_name = anonymous;
			}
		} else {
			consume(Token::TK_PERIOD, R"*(Expected "." or "(" after "super".)*");
			if (!match(Token::TK_IDENTIFIER)) {
				report_error(R"(Expected function name after ".".)");
				pop_multiline();
				complete_extents(call);
				return nullptr;
			}
			IdentifierNode *callee = parse_identifier();
			call->callee = callee;
			if (callee != nullptr) {
				call->function_name = callee->name;
			}
			if (!match(Token::TK_PARENTHESIS_OPEN)) {
				report_error(R"*(Expected "(" after function name.)*");
				pop_multiline();
				complete_extents(call);
				return nullptr;
			}
		}
	} else {
		call->callee = p_previous_operand;
		if (p_previous_operand->type == Node::IDENTIFIER) {
			call->function_name = static_cast<IdentifierNode *>(p_previous_operand)->name;
		} else if (p_previous_operand->type == Node::SUBSCRIPT && static_cast<SubscriptNode *>(p_previous_operand)->is_attribute) {
			const IdentifierNode *attribute = static_cast<SubscriptNode *>(p_previous_operand)->attribute;
			if (attribute != nullptr) {
				call->function_name = attribute->name;
			}
		} else {
			report_error(R"*(Cannot call on an expression. Use ".call()" if it's a Callable.)*");
		}
	}

	// An empty list and a trailing comma both end at ")".
	while (!check(Token::TK_PARENTHESIS_CLOSE)) {
		ExpressionNode *argument = parse_expression(false);
		if (argument == nullptr) {
			report_error("Expected expression as the function argument.");
		} else {
			call->arguments.push_back(argument);
		}
		if (!match(Token::TK_COMMA)) {
			break;
		}
	}

	pop_multiline();
	consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected closing ")" after call arguments.)*");
	complete_extents(call);
	return call;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_get_node(ExpressionNode *p_previous_operand, bool p_can_assign) {
	if (!current.is_member_name() && !check(Token::TK_LITERAL) && !check(Token::TK_SLASH) && !check(Token::TK_PERCENT)) {
		report_error(vformat(R"(Expected node path as string or identifier after "%s".)", previous.get_name()));
		return nullptr;
	}
	if (check(Token::TK_LITERAL) && current.literal.get_type() != Variant::STRING) {
		report_error(vformat(R"(Expected node path as string or identifier after "%s".)", previous.get_name()));
		return nullptr;
	}

	GetNodeNode *get_node = alloc_node<GetNodeNode>();

	if (previous.type == Token::TK_DOLLAR) {
		match(Token::TK_SLASH); // An absolute path.
	} else {
		get_node->use_dollar = false;
	}

	enum GetNodePathState {
		PATH_START,
		PATH_SLASH,
		PATH_PERCENT,
		PATH_NODE_NAME,
	};
	GetNodePathState state = PATH_START;

	for (;;) {
		if (previous.type == Token::TK_SLASH) {
			if (state != PATH_START && state != PATH_NODE_NAME) {
				report_error(R"("/" is only valid at the beginning of the path or after a node name.)");
				complete_extents(get_node);
				return nullptr;
			}
			get_node->full_path += "/";
			state = PATH_SLASH;
		} else if (previous.type == Token::TK_PERCENT) {
			if (state != PATH_START && state != PATH_SLASH) {
				report_error(R"*("%" is only valid in the beginning of a node name (either after "$" or after "/"))*");
				complete_extents(get_node);
				return nullptr;
			}
			get_node->full_path += "%";
			state = PATH_PERCENT;
		}

		if (match(Token::TK_LITERAL)) {
			if (previous.literal.get_type() != Variant::STRING) {
				const char *after = state == PATH_PERCENT ? "%" : (state == PATH_SLASH ? "/" : "$");
				report_error(vformat(R"(Expected node path as string or identifier after "%s".)", after));
				complete_extents(get_node);
				return nullptr;
			}
			get_node->full_path += previous.literal.operator String();
			state = PATH_NODE_NAME;
		} else if (current.is_member_name()) {
			advance();
			get_node->full_path += previous.literal.operator String();
			state = PATH_NODE_NAME;
		} else if (!check(Token::TK_SLASH) && !check(Token::TK_PERCENT)) {
			report_error(vformat(R"(Unexpected "%s" in node path.)", current.get_name()));
			complete_extents(get_node);
			return nullptr;
		}

		if (!match(Token::TK_SLASH) && !match(Token::TK_PERCENT)) {
			complete_extents(get_node);
			return get_node;
		}
	}
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_preload(ExpressionNode *p_previous_operand, bool p_can_assign) {
	PreloadNode *preload = alloc_node<PreloadNode>();
	preload->resolved_path = "<missing path>";

	push_multiline(true);
	consume(Token::TK_PARENTHESIS_OPEN, R"*(Expected "(" after "preload".)*");

	preload->path = parse_expression(false);
	if (preload->path == nullptr) {
		report_error(R"*(Expected resource path after "(".)*");
	}
	match(Token::TK_COMMA); // One trailing comma is allowed.

	pop_multiline();
	consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after preload path.)*");
	complete_extents(preload);
	return preload;
}
