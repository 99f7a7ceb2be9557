// Statement blocks and the statements in them.

#include "modules/ovscript/ovscript_parser.h"

using Token = OVScriptTokenizer::Token;

OVScriptParser::SuiteNode *OVScriptParser::parse_suite(const String &p_context, SuiteNode *p_suite, bool p_for_lambda) {
	SuiteNode *suite = p_suite != nullptr ? p_suite : alloc_node<SuiteNode>();
	suite->parent_block = current_suite;
	suite->parent_function = current_function;
	current_suite = suite;

	if (!p_for_lambda && suite->parent_block != nullptr && suite->parent_block->is_in_loop) {
		suite->is_in_loop = true;
	}

	const bool multiline = match(Token::TK_NEWLINE);
	if (multiline && !consume(Token::TK_INDENT, vformat(R"(Expected indented block after %s.)", p_context))) {
		current_suite = suite->parent_block;
		complete_extents(suite);
		return suite;
	}
	reset_extents(suite, current);

	nesting_depth++;
	if (nesting_depth > MAX_NESTING_DEPTH) {
		// Deeper blocks are skipped whole instead of recursing further.
		report_error(R"(Too many levels of nested blocks.)", suite);
		skip_nested_block(multiline);
	} else {
		int error_count = 0;
		for (;;) {
			if (is_at_end()) {
				break;
			}
			if (!multiline && previous.type == Token::TK_SEMICOLON && check(Token::TK_NEWLINE)) {
				break;
			}

			Node *statement = parse_statement();
			if (statement == nullptr) {
				if (error_count > 100) {
					report_error(R"(Too many statement errors.)", suite);
					break;
				}
				error_count++;
			} else {
				suite->statements.push_back(statement);

				// Declarations become locals of the block; a name already
				// declared here or outside is reported, and the newer wins.
				if (statement->type == Node::VARIABLE || statement->type == Node::CONSTANT) {
					AssignableNode *declaration = static_cast<AssignableNode *>(statement);
					const SuiteNode::Local &existing = current_suite->get_local(declaration->identifier->name);
					if (existing.type != SuiteNode::Local::UNDEFINED) {
						String kind = existing.get_name();
						if (statement->type == Node::CONSTANT) {
							kind = existing.type == SuiteNode::Local::CONSTANT ? "constant" : "variable";
						}
						report_error(vformat(R"(There is already a %s named "%s" declared in this scope.)", kind, declaration->identifier->name), declaration->identifier);
					}
					if (statement->type == Node::VARIABLE) {
						current_suite->add_local(static_cast<VariableNode *>(statement), current_function);
					} else {
						current_suite->add_local(static_cast<ConstantNode *>(statement), current_function);
					}
				}
			}

			if (!((multiline || previous.type == Token::TK_SEMICOLON) && !check(Token::TK_DEDENT) && !is_at_end() && !lambda_just_ended)) {
				break;
			}
		}
	}
	nesting_depth--;

	complete_extents(suite);

	if (multiline) {
		if (lambda_just_ended) {
			match(Token::TK_DEDENT);
		} else {
			consume(Token::TK_DEDENT, vformat(R"(Missing unindent at the end of %s.)", p_context));
		}
	} else if (previous.type == Token::TK_SEMICOLON) {
		consume(Token::TK_NEWLINE, vformat(R"(Expected newline after ";" at the end of %s.)", p_context));
	}

	if (p_for_lambda) {
		lambda_just_ended = true;
	}
	current_suite = suite->parent_block;
	return suite;
}

OVScriptParser::Node *OVScriptParser::parse_statement() {
	// The annotations that wait for this statement, in source order.
	List<AnnotationNode *> annotations;
	if (!check(Token::TK_ANNOTATION)) {
		while (!pending_annotations.is_empty()) {
			AnnotationNode *last = pending_annotations.back()->get();
			if (last->applies_to(AnnotationInfo::STATEMENT)) {
				pending_annotations.erase(pending_annotations.back());
				if (annotations.is_empty()) {
					annotations.push_back(last);
				} else {
					annotations.insert_before(annotations.front(), last);
				}
			} else {
				report_error(vformat(R"(Annotation "%s" cannot be applied to a statement.)", last->name));
				clear_unused_annotations();
			}
		}
	}

	Node *result = nullptr;
	switch (current.type) {
		case Token::TK_PASS: {
			advance();
			result = alloc_node<PassNode>();
			complete_extents(result);
			end_statement(R"("pass")");
		} break;
		case Token::TK_VAR:
			advance();
			result = parse_variable(false, false);
			break;
		case Token::TK_CONST:
			advance();
			result = parse_constant(false);
			break;
		case Token::TK_IF:
			advance();
			result = parse_if("if");
			break;
		case Token::TK_FOR:
			advance();
			result = parse_for();
			break;
		case Token::TK_WHILE:
			advance();
			result = parse_while();
			break;
		case Token::TK_MATCH:
			advance();
			result = parse_match();
			break;
		case Token::TK_BREAK:
			advance();
			result = parse_break();
			break;
		case Token::TK_CONTINUE:
			advance();
			result = parse_continue();
			break;
		case Token::TK_RETURN: {
			advance();
			ReturnNode *n_return = alloc_node<ReturnNode>();
			if (!lambda_just_ended && !in_lambda_body && !is_statement_end_token()) {
				static const StringName init_name = "_init";
				static const StringName static_init_name = "_static_init";
				if (current_function != nullptr && current_function->identifier != nullptr && (current_function->identifier->name == init_name || current_function->identifier->name == static_init_name)) {
					report_error(R"(Constructor cannot return a value.)");
				}
				n_return->return_value = parse_expression(false);
			} else if (in_lambda_body && !is_statement_end_token()) {
				n_return->return_value = parse_expression(false);
			}
			complete_extents(n_return);
			current_suite->has_return = true;
			end_statement("return statement");
			result = n_return;
		} break;
		case Token::TK_BREAKPOINT: {
			advance();
			result = alloc_node<BreakpointNode>();
			complete_extents(result);
			end_statement(R"("breakpoint")");
		} break;
		case Token::TK_ASSERT:
			advance();
			result = parse_assert();
			break;
		case Token::TK_ANNOTATION: {
			advance();
			AnnotationNode *annotation = parse_annotation(AnnotationInfo::STATEMENT | AnnotationInfo::STANDALONE);
			if (annotation != nullptr) {
				if (annotation->applies_to(AnnotationInfo::STANDALONE)) {
					if (previous.type != Token::TK_NEWLINE) {
						report_error(R"(Expected newline after a standalone annotation.)");
					}
					static const StringName start_name = "@warning_ignore_start";
					static const StringName restore_name = "@warning_ignore_restore";
					if (annotation->name == start_name || annotation->name == restore_name) {
						annotation->apply(this, nullptr, nullptr);
					} else {
						report_error(R"(Unexpected standalone annotation.)");
					}
				} else {
					pending_annotations.push_back(annotation);
				}
			}
		} break;
		default: {
			ExpressionNode *expression = parse_expression(true);
			if (expression != nullptr) {
				end_statement("expression");
				result = expression;
			} else if (in_lambda_body) {
				lambda_just_ended = true; // The token belongs to the enclosing expression.
			} else {
				// A form that read to the end of the text leaves nothing to skip.
				const Token skipped = is_at_end() ? current : advance();
				report_error(vformat(R"(Expected statement, found "%s" instead.)", skipped.get_name()));
			}
		} break;
	}

	if (result != nullptr) {
		for (AnnotationNode *annotation : annotations) {
			result->annotations.push_back(annotation);
		}
	}

	if (panic_mode) {
		synchronize();
	}
	return result;
}

OVScriptParser::IfNode *OVScriptParser::parse_if(const String &p_keyword) {
	// An elif chain is an else block holding one nested if, and so on: the
	// chain is read in a loop, not by recursion, so that its length is no
	// limit. The nested ifs and else blocks all end where the chain ends;
	// they are kept off the extents stack and given that end at once, so
	// that a long chain does not make every token update every open level.
	struct Level {
		IfNode *n_if = nullptr;
		SuiteNode *container = nullptr; // The block that holds this if.
		SuiteNode *else_block = nullptr; // The block made for the elif after it.
	};
	LocalVector<Level> chain;
	SuiteNode *const outer_suite = current_suite;
	String keyword = p_keyword;

	Level first;
	first.n_if = alloc_node<IfNode>();
	first.container = current_suite;
	chain.push_back(first);

	for (;;) {
		IfNode *n_if = chain[chain.size() - 1].n_if;

		n_if->condition = parse_expression(false);
		if (n_if->condition == nullptr) {
			report_error(vformat(R"(Expected conditional expression after "%s".)", keyword));
		}
		consume(Token::TK_COLON, vformat(R"(Expected ":" after "%s" condition.)", keyword));

		n_if->true_block = parse_suite(vformat(R"("%s" block)", keyword));
		n_if->true_block->parent_if = n_if;
		if (n_if->true_block->has_continue) {
			current_suite->has_continue = true;
		}

		if (match(Token::TK_ELIF)) {
			SuiteNode *else_block = alloc_node<SuiteNode>();
			extents_stack.erase(extents_stack.back());
			else_block->parent_function = current_function;
			else_block->parent_block = current_suite;
			else_block->is_in_loop = current_suite->is_in_loop;
			else_block->is_elif_block = true;
			else_block->elif_scope = current_suite->is_elif_block ? current_suite->elif_scope : current_suite;
			current_suite = else_block;
			n_if->false_block = else_block;
			chain[chain.size() - 1].else_block = else_block;

			Level next;
			next.n_if = alloc_node<IfNode>();
			extents_stack.erase(extents_stack.back());
			next.container = else_block;
			else_block->statements.push_back(next.n_if);
			chain.push_back(next);
			keyword = "elif";
			continue;
		}
		if (match(Token::TK_ELSE)) {
			consume(Token::TK_COLON, R"(Expected ":" after "else".)");
			n_if->false_block = parse_suite(R"("else" block)");
		}
		break;
	}

	// Innermost first, as the nested reading would finish them.
	for (int64_t i = (int64_t)chain.size() - 1; i >= 0; i--) {
		const Level &level = chain[i];
		if (i > 0) {
			level.n_if->end_line = extent_end_line;
			level.n_if->end_column = extent_end_column;
		}
		if (level.else_block != nullptr) {
			level.else_block->end_line = extent_end_line;
			level.else_block->end_column = extent_end_column;
		}
		if (i == 0) {
			complete_extents(level.n_if);
		}
		const IfNode *n_if = level.n_if;
		if (n_if->false_block != nullptr) {
			if (n_if->false_block->has_return && n_if->true_block->has_return) {
				level.container->has_return = true;
			}
			if (n_if->false_block->has_continue) {
				level.container->has_continue = true;
			}
		}
	}
	current_suite = outer_suite;
	return chain[0].n_if;
}

OVScriptParser::ForNode *OVScriptParser::parse_for() {
	ForNode *n_for = alloc_node<ForNode>();

	if (consume(Token::TK_IDENTIFIER, R"(Expected loop variable name after "for".)")) {
		n_for->variable = parse_identifier();
	}

	if (match(Token::TK_COLON)) {
		n_for->datatype_specifier = parse_type();
		if (n_for->datatype_specifier == nullptr) {
			report_error(R"(Expected type specifier after ":".)");
		}
	}

	if (n_for->datatype_specifier == nullptr) {
		consume(Token::TK_IN, R"(Expected "in" or ":" after "for" variable name.)");
	} else {
		consume(Token::TK_IN, R"(Expected "in" after "for" variable type specifier.)");
	}

	n_for->list = parse_expression(false);
	if (n_for->list == nullptr) {
		report_error(R"(Expected iterable after "in".)");
	}
	consume(Token::TK_COLON, R"(Expected ":" after "for" condition.)");

	const bool could_break = break_allowed;
	const bool could_continue = continue_allowed;
	break_allowed = true;
	continue_allowed = true;

	SuiteNode *body = alloc_node<SuiteNode>();
	if (n_for->variable != nullptr) {
		const SuiteNode::Local &existing = current_suite->get_local(n_for->variable->name);
		if (existing.type != SuiteNode::Local::UNDEFINED) {
			report_error(vformat(R"(There is already a %s named "%s" declared in this scope.)", existing.get_name(), n_for->variable->name), n_for->variable);
		}
		body->add_local(n_for->variable, current_function, SuiteNode::Local::FOR_VARIABLE);
	}
	body->is_in_loop = true;
	n_for->loop = parse_suite(R"("for" block)", body);

	complete_extents(n_for);
	break_allowed = could_break;
	continue_allowed = could_continue;
	return n_for;
}

OVScriptParser::WhileNode *OVScriptParser::parse_while() {
	WhileNode *n_while = alloc_node<WhileNode>();

	n_while->condition = parse_expression(false);
	if (n_while->condition == nullptr) {
		report_error(R"(Expected conditional expression after "while".)");
	}
	consume(Token::TK_COLON, R"(Expected ":" after "while" condition.)");

	const bool could_break = break_allowed;
	const bool could_continue = continue_allowed;
	break_allowed = true;
	continue_allowed = true;

	SuiteNode *body = alloc_node<SuiteNode>();
	body->is_in_loop = true;
	n_while->loop = parse_suite(R"("while" block)", body);

	complete_extents(n_while);
	break_allowed = could_break;
	continue_allowed = could_continue;
	return n_while;
}

OVScriptParser::BreakNode *OVScriptParser::parse_break() {
	if (!break_allowed) {
		report_error(R"(Cannot use "break" outside of a loop.)");
	}
	BreakNode *n_break = alloc_node<BreakNode>();
	complete_extents(n_break);
	end_statement(R"("break")");
	return n_break;
}

OVScriptParser::ContinueNode *OVScriptParser::parse_continue() {
	if (!continue_allowed) {
		report_error(R"(Cannot use "continue" outside of a loop.)");
	}
	current_suite->has_continue = true;
	ContinueNode *n_continue = alloc_node<ContinueNode>();
	complete_extents(n_continue);
	end_statement(R"("continue")");
	return n_continue;
}

OVScriptParser::AssertNode *OVScriptParser::parse_assert() {
	AssertNode *n_assert = alloc_node<AssertNode>();
	push_multiline(true);
	consume(Token::TK_PARENTHESIS_OPEN, R"(Expected "(" after "assert".)");

	n_assert->condition = parse_expression(false);
	if (n_assert->condition == nullptr) {
		report_error("Expected expression to assert.");
		pop_multiline();
		complete_extents(n_assert);
		return nullptr;
	}

	if (match(Token::TK_COMMA) && !check(Token::TK_PARENTHESIS_CLOSE)) {
		n_assert->message = parse_expression(false);
		if (n_assert->message == nullptr) {
			report_error(R"(Expected error message for assert after ",".)");
			pop_multiline();
			complete_extents(n_assert);
			return nullptr;
		}
		match(Token::TK_COMMA); // A trailing comma.
	}

	pop_multiline();
	consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after assert expression.)*");
	complete_extents(n_assert);
	end_statement(R"("assert")");
	return n_assert;
}
