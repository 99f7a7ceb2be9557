// The match statement, its branches and their patterns.

#include "modules/ovscript/ovscript_parser.h"

using Token = OVScriptTokenizer::Token;

OVScriptParser::MatchNode *OVScriptParser::parse_match() {
	MatchNode *n_match = alloc_node<MatchNode>();

	n_match->test = parse_expression(false);
	if (n_match->test == nullptr) {
		report_error(R"(Expected expression to test after "match".)");
	}
	consume(Token::TK_COLON, R"(Expected ":" after "match" expression.)");
	consume(Token::TK_NEWLINE, R"(Expected a newline after "match" statement.)");

	if (!consume(Token::TK_INDENT, R"(Expected an indented block after "match" statement.)")) {
		complete_extents(n_match);
		return n_match;
	}

	bool all_branches_return = true;
	bool has_wildcard_branch = false;
	static const StringName warning_ignore = "@warning_ignore";
	List<AnnotationNode *> annotations;

	while (!check(Token::TK_DEDENT) && !is_at_end()) {
		if (match(Token::TK_PASS)) {
			consume(Token::TK_NEWLINE, R"(Expected newline after "pass".)");
			continue;
		}
		if (match(Token::TK_ANNOTATION)) {
			AnnotationNode *annotation = parse_annotation(AnnotationInfo::STATEMENT);
			if (annotation == nullptr) {
				continue;
			}
			if (annotation->name != warning_ignore) {
				report_error(vformat(R"(Annotation "%s" is not allowed in this level.)", annotation->name), annotation);
				continue;
			}
			annotations.push_back(annotation);
			continue;
		}

		MatchBranchNode *branch = parse_match_branch();
		for (AnnotationNode *annotation : annotations) {
			branch->annotations.push_back(annotation);
		}
		annotations.clear();
		if (branch->has_wildcard) {
			has_wildcard_branch = true;
		}
		if (!branch->block->has_return) {
			all_branches_return = false;
		}
		n_match->branches.push_back(branch);
	}

	complete_extents(n_match);
	consume(Token::TK_DEDENT, R"(Expected an indented block after "match" statement.)");

	if (all_branches_return && has_wildcard_branch) {
		current_suite->has_return = true;
	}

	for (const AnnotationNode *annotation : annotations) {
		report_error(vformat(R"(Annotation "%s" does not precede a valid target, so it will have no effect.)", annotation->name), annotation);
	}
	return n_match;
}

// The binds of a branch's pattern become locals of one of its blocks.
static void add_binds(OVScriptParser::SuiteNode *p_suite, const OVScriptParser::PatternNode *p_pattern, OVScriptParser::FunctionNode *p_function) {
	for (const KeyValue<StringName, OVScriptParser::IdentifierNode *> &bind : p_pattern->binds) {
		p_suite->add_local(bind.value, p_function, OVScriptParser::SuiteNode::Local::PATTERN_BIND);
	}
}

OVScriptParser::MatchBranchNode *OVScriptParser::parse_match_branch() {
	MatchBranchNode *branch = alloc_node<MatchBranchNode>();
	reset_extents(branch, current);

	bool has_bind = false;
	do {
		PatternNode *pattern = parse_match_pattern();
		if (pattern == nullptr) {
			continue;
		}
		if (!pattern->binds.is_empty()) {
			has_bind = true;
		}
		if (has_bind && !branch->patterns.is_empty()) {
			report_error(R"(Cannot use a variable bind with multiple patterns.)");
		}
		if (pattern->pattern_type == PatternNode::PT_BIND || pattern->pattern_type == PatternNode::PT_WILDCARD) {
			branch->has_wildcard = true;
		} else if (pattern->pattern_type == PatternNode::PT_REST) {
			report_error(R"(Rest pattern can only be used inside array and dictionary patterns.)");
		}
		branch->patterns.push_back(pattern);
	} while (match(Token::TK_COMMA));

	if (branch->patterns.is_empty()) {
		report_error(R"(No pattern found for "match" branch.)");
	}

	bool has_guard = false;
	if (match(Token::TK_WHEN)) {
		has_guard = true;
		SuiteNode *guard = alloc_node<SuiteNode>();
		if (!branch->patterns.is_empty()) {
			add_binds(guard, branch->patterns[0], current_function);
		}
		guard->parent_block = current_suite;
		SuiteNode *previous_suite = current_suite;
		current_suite = guard;
		ExpressionNode *condition = parse_expression(false);
		current_suite = previous_suite;
		if (condition == nullptr) {
			report_error(R"(Expected expression for pattern guard after "when".)");
		} else {
			guard->statements.push_back(condition);
		}
		complete_extents(guard);
		branch->guard_body = guard;
		branch->has_wildcard = false; // A guarded branch is no catch-all.
	}

	if (consume(Token::TK_COLON, vformat(R"(Expected ":"%s after "match" %s.)", has_guard ? "" : R"( or "when")", has_guard ? "pattern guard" : "patterns"))) {
		SuiteNode *block = alloc_node<SuiteNode>();
		if (!branch->patterns.is_empty()) {
			add_binds(block, branch->patterns[0], current_function);
		}
		branch->block = parse_suite("match pattern block", block);
		complete_extents(branch);
	} else {
		// An empty block that stands for the missing one; the rest of the
		// line is skipped.
		SuiteNode *block = alloc_recovery_node<SuiteNode>();
		block->parent_block = current_suite;
		block->parent_function = current_function;
		block->is_in_loop = current_suite->is_in_loop;
		branch->block = block;
		complete_extents(branch);
		while (!is_at_end() && !match(Token::TK_NEWLINE)) {
			advance();
		}
	}
	return branch;
}

OVScriptParser::PatternNode *OVScriptParser::parse_match_pattern(PatternNode *p_root_pattern) {
	// Array and dictionary patterns recurse: deep ones are stopped at the nesting limit.
	if (nesting_depth >= MAX_NESTING_DEPTH) {
		report_error(R"(Too many levels of nested patterns.)");
		return nullptr;
	}
	struct NestingLevel {
		int &depth;
		explicit NestingLevel(int &p_depth) :
				depth(p_depth) { depth++; }
		~NestingLevel() { depth--; }
	} level(nesting_depth);

	PatternNode *pattern = alloc_node<PatternNode>();
	reset_extents(pattern, current);
	PatternNode *root = p_root_pattern != nullptr ? p_root_pattern : pattern;

	switch (current.type) {
		case Token::TK_VAR: {
			advance();
			if (!consume(Token::TK_IDENTIFIER, R"(Expected bind name after "var".)")) {
				complete_extents(pattern);
				return nullptr;
			}
			pattern->pattern_type = PatternNode::PT_BIND;
			pattern->bind = parse_identifier();
			const StringName name = pattern->bind->name;
			if (p_root_pattern != nullptr && p_root_pattern->has_bind(name)) {
				report_error(vformat(R"(Bind variable name "%s" was already used in this pattern.)", name));
				complete_extents(pattern);
				return nullptr;
			}
			if (current_suite->has_local(name)) {
				report_error(vformat(R"(There's already a %s named "%s" in this scope.)", current_suite->get_local(name).get_name(), name));
				complete_extents(pattern);
				return nullptr;
			}
			root->binds[name] = pattern->bind;
		} break;
		case Token::TK_BRACKET_OPEN: {
			push_multiline(true);
			advance();
			pattern->pattern_type = PatternNode::PT_ARRAY;
			while (!check(Token::TK_BRACKET_CLOSE) && !is_at_end()) {
				PatternNode *element = parse_match_pattern(root);
				if (element != nullptr) {
					if (pattern->rest_used) {
						report_error(R"(The ".." pattern must be the last element in the pattern array.)");
					} else if (element->pattern_type == PatternNode::PT_REST) {
						pattern->rest_used = true;
					}
					pattern->array.push_back(element);
				}
				if (!match(Token::TK_COMMA)) {
					break;
				}
			}
			consume(Token::TK_BRACKET_CLOSE, R"(Expected "]" to close the array pattern.)");
			pop_multiline();
		} break;
		case Token::TK_BRACE_OPEN: {
			push_multiline(true);
			advance();
			pattern->pattern_type = PatternNode::PT_DICTIONARY;
			while (!check(Token::TK_BRACE_CLOSE) && !is_at_end()) {
				if (match(Token::TK_PERIOD_PERIOD)) {
					if (pattern->rest_used) {
						report_error(R"(The ".." pattern must be the last element in the pattern dictionary.)");
					} else {
						PatternNode *rest = alloc_node<PatternNode>();
						rest->pattern_type = PatternNode::PT_REST;
						complete_extents(rest);
						PatternNode::Pair pair;
						pair.value_pattern = rest;
						pattern->dictionary.push_back(pair);
						pattern->rest_used = true;
					}
				} else {
					ExpressionNode *key = parse_expression(false);
					if (key == nullptr) {
						report_error(R"(Expected expression as key for dictionary pattern.)");
					}
					if (match(Token::TK_COLON)) {
						PatternNode *value = parse_match_pattern(root);
						if (value != nullptr) {
							if (pattern->rest_used) {
								report_error(R"(The ".." pattern must be the last element in the pattern dictionary.)");
							} else if (value->pattern_type == PatternNode::PT_REST) {
								report_error(R"(The ".." pattern cannot be used as a value.)");
							} else {
								PatternNode::Pair pair;
								pair.key = key;
								pair.value_pattern = value;
								pattern->dictionary.push_back(pair);
							}
						}
					} else {
						PatternNode::Pair pair;
						pair.key = key;
						pattern->dictionary.push_back(pair);
					}
				}
				if (!match(Token::TK_COMMA)) {
					break;
				}
			}
			consume(Token::TK_BRACE_CLOSE, R"(Expected "}" to close the dictionary pattern.)");
			pop_multiline();
		} break;
		case Token::TK_PERIOD_PERIOD:
			advance();
			pattern->pattern_type = PatternNode::PT_REST;
			break;
		case Token::TK_UNDERSCORE:
			advance();
			pattern->pattern_type = PatternNode::PT_WILDCARD;
			break;
		default: {
			ExpressionNode *expression = parse_expression(false);
			if (expression == nullptr) {
				report_error(R"(Expected expression for match pattern.)");
				complete_extents(pattern);
				return nullptr;
			}
			if (expression->type == Node::LITERAL) {
				pattern->pattern_type = PatternNode::PT_LITERAL;
				pattern->literal = static_cast<LiteralNode *>(expression);
			} else {
				pattern->pattern_type = PatternNode::PT_EXPRESSION;
				pattern->expression = expression;
			}
		} break;
	}

	complete_extents(pattern);
	return pattern;
}
