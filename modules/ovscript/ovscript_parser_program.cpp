// The top of the grammar: the script header (class_name, extends, script
// annotations), class bodies and inner classes.

#include "modules/ovscript/ovscript_parser.h"

using Token = OVScriptTokenizer::Token;

// Names compared by identity, interned once.
static bool is_group_annotation(const StringName &p_name) {
	static const StringName category = "@export_category";
	static const StringName group = "@export_group";
	static const StringName subgroup = "@export_subgroup";
	return p_name == category || p_name == group || p_name == subgroup;
}

static bool is_warning_region_annotation(const StringName &p_name) {
	static const StringName start = "@warning_ignore_start";
	static const StringName restore = "@warning_ignore_restore";
	return p_name == start || p_name == restore;
}

// The name a script file's class goes by: a binary token file (".ovc")
// stands for its source file (".ov").
static String canonical_script_path(const String &p_path) {
	if (p_path.get_extension() == "ovc") {
		return p_path.get_basename() + ".ov";
	}
	return p_path;
}

// Moves the annotations waiting for a target onto the script's own class.
static void move_pending_to_class(List<OVScriptParser::AnnotationNode *> &r_pending, OVScriptParser::ClassNode *p_class) {
	for (OVScriptParser::AnnotationNode *annotation : r_pending) {
		p_class->annotations.push_back(annotation);
	}
	r_pending.clear();
}

void OVScriptParser::parse_program() {
	root_class = alloc_node<ClassNode>();
	root_class->start_line = 1;
	root_class->end_line = 1;
	root_class->fqcn = canonical_script_path(script_path);
	current_class = root_class;
	bool header_open = true;

	static const StringName tool_name = "@tool";
	static const StringName icon_name = "@icon";
	static const StringName static_unload_name = "@static_unload";
	static const StringName abstract_name = "@abstract";

	// First phase: annotations and documentation strings.
	while (!check(Token::TK_EOF)) {
		if (check(Token::TK_ANNOTATION)) {
			advance();
			AnnotationNode *annotation = parse_annotation(AnnotationInfo::SCRIPT | AnnotationInfo::CLASS_LEVEL | AnnotationInfo::STANDALONE);
			if (annotation == nullptr) {
				continue;
			}
			if (annotation->applies_to(AnnotationInfo::CLASS)) {
				// The script's class or the next inner class: decided later.
				pending_annotations.push_back(annotation);
			} else if (annotation->applies_to(AnnotationInfo::SCRIPT)) {
				move_pending_to_class(pending_annotations, root_class);
				if (annotation->name == tool_name || annotation->name == icon_name || annotation->name == static_unload_name) {
					annotation->apply(this, root_class, nullptr);
				} else {
					root_class->annotations.push_back(annotation);
				}
			} else if (annotation->applies_to(AnnotationInfo::STANDALONE)) {
				if (previous.type != Token::TK_NEWLINE) {
					report_error(R"(Expected newline after a standalone annotation.)");
				}
				if (is_group_annotation(annotation->name)) {
					root_class->add_member_group(annotation);
					header_open = false;
					break;
				} else if (is_warning_region_annotation(annotation->name)) {
					annotation->apply(this, nullptr, nullptr);
				} else {
					report_error(R"(Unexpected standalone annotation.)");
				}
			} else {
				pending_annotations.push_back(annotation);
				header_open = false;
				break;
			}
		} else if (check(Token::TK_LITERAL) && current.literal.get_type() == Variant::STRING) {
			// A documentation string standing alone.
			advance();
			if (check(Token::TK_NEWLINE)) {
				advance();
			} else {
				report_error(R"(Expected newline after comment string.)");
			}
		} else {
			break;
		}
	}

	if (!check(Token::TK_EOF) && (check(Token::TK_CLASS_NAME) || check(Token::TK_EXTENDS))) {
		// The class's source range starts at its first header keyword.
		reset_extents(root_class, current);
	}

	// Second phase: class_name and extends, in any order.
	while (header_open) {
		switch (current.type) {
			case Token::TK_CLASS_NAME:
				move_pending_to_class(pending_annotations, root_class);
				advance();
				if (root_class->identifier != nullptr) {
					report_error(R"("class_name" can only be used once.)");
				} else {
					parse_class_name();
				}
				break;
			case Token::TK_EXTENDS:
				move_pending_to_class(pending_annotations, root_class);
				advance();
				if (root_class->extends_used) {
					report_error(R"("extends" can only be used once.)");
				} else {
					parse_extends();
					end_statement("superclass");
				}
				break;
			case Token::TK_EOF:
				move_pending_to_class(pending_annotations, root_class);
				header_open = false;
				break;
			case Token::TK_LITERAL:
				if (current.literal.get_type() == Variant::STRING) {
					advance();
					if (check(Token::TK_NEWLINE)) {
						advance();
					} else {
						report_error(R"(Expected newline after comment string.)");
					}
					break;
				}
				header_open = false;
				break;
			default:
				header_open = false;
				break;
		}
		if (panic_mode) {
			synchronize();
		}
	}

	for (AnnotationNode *annotation : root_class->annotations) {
		if (annotation->name == abstract_name) {
			annotation->apply(this, root_class, nullptr);
		}
	}

	if (!parse_bodies) {
		return; // The header is all a class-name look-up needs.
	}

	parse_class_body(true);
	root_class->end_line = current.end_line;
	root_class->end_column = current.end_column;
	complete_extents(root_class);

	if (!check(Token::TK_EOF)) {
		report_error(R"(Expected end of file.)");
	}

	clear_unused_annotations();
}

void OVScriptParser::parse_class_name() {
	if (consume(Token::TK_IDENTIFIER, R"(Expected identifier for the global class name after "class_name".)")) {
		current_class->identifier = parse_identifier();
		current_class->fqcn = String(current_class->identifier->name);
	}

	if (check(Token::TK_EXTENDS)) {
		// class_name and extends may share a line.
		advance();
		parse_extends();
		end_statement("superclass");
	} else {
		end_statement("class_name statement");
	}
}

void OVScriptParser::parse_extends() {
	current_class->extends_used = true;

	if (check(Token::TK_LITERAL)) {
		advance();
		if (previous.literal.get_type() != Variant::STRING) {
			report_error(vformat(R"(Only strings or identifiers can be used after "extends", found "%s" instead.)", Variant::get_type_name(previous.literal.get_type())));
		}
		current_class->extends_path = previous.literal;
		if (!check(Token::TK_PERIOD)) {
			return;
		}
		advance(); // A path followed by a chain of inner classes.
	}

	if (!consume(Token::TK_IDENTIFIER, R"(Expected superclass name after "extends".)")) {
		return;
	}
	current_class->extends.push_back(parse_identifier());

	while (match(Token::TK_PERIOD)) {
		if (!consume(Token::TK_IDENTIFIER, R"(Expected superclass name after ".".)")) {
			return;
		}
		current_class->extends.push_back(parse_identifier());
	}
}

// The messages of keywords that annotations replaced, in the order compared.
static const char *removed_keyword_message(const StringName &p_name) {
	static const struct {
		const char *name;
		const char *message;
	} removed[] = {
		{ "export", R"(The "export" keyword was removed in Orvex 4. Use an export annotation ("@export", "@export_range", etc.) instead.)" },
		{ "tool", R"(The "tool" keyword was removed in Orvex 4. Use the "@tool" annotation instead.)" },
		{ "onready", R"(The "onready" keyword was removed in Orvex 4. Use the "@onready" annotation instead.)" },
		{ "remote", R"(The "remote" keyword was removed in Orvex 4. Use the "@rpc" annotation with "any_peer" instead.)" },
		{ "remotesync", R"(The "remotesync" keyword was removed in Orvex 4. Use the "@rpc" annotation with "any_peer" and "call_local" instead.)" },
		{ "puppet", R"(The "puppet" keyword was removed in Orvex 4. Use the "@rpc" annotation with "authority" instead.)" },
		{ "puppetsync", R"(The "puppetsync" keyword was removed in Orvex 4. Use the "@rpc" annotation with "authority" and "call_local" instead.)" },
		{ "master", R"(The "master" keyword was removed in Orvex 4. Use the "@rpc" annotation with "any_peer" and perform a check inside the function instead.)" },
		{ "mastersync", R"(The "mastersync" keyword was removed in Orvex 4. Use the "@rpc" annotation with "any_peer" and "call_local", and perform a check inside the function instead.)" },
	};
	for (const auto &entry : removed) {
		if (p_name == StringName(entry.name)) {
			return entry.message;
		}
	}
	return nullptr;
}

void OVScriptParser::parse_class_body(bool p_is_multiline) {
	bool class_end = false;
	bool next_member_static = false;
	while (!class_end && !is_at_end()) {
		const Token::Type token_type = current.type;
		switch (token_type) {
			case Token::TK_VAR:
				parse_class_member(static_cast<VariableNode *(OVScriptParser::*)(bool)>(&OVScriptParser::parse_variable), AnnotationInfo::VARIABLE, "variable", next_member_static);
				if (next_member_static) {
					current_class->has_static_data = true;
				}
				break;
			case Token::TK_CONST:
				parse_class_member(&OVScriptParser::parse_constant, AnnotationInfo::CONSTANT, "constant");
				break;
			case Token::TK_SIGNAL:
				parse_class_member(&OVScriptParser::parse_signal, AnnotationInfo::SIGNAL, "signal");
				break;
			case Token::TK_FUNC:
				parse_class_member(&OVScriptParser::parse_function, AnnotationInfo::FUNCTION, "function", next_member_static);
				break;
			case Token::TK_CLASS:
				parse_class_member(&OVScriptParser::parse_class, AnnotationInfo::CLASS, "class");
				break;
			case Token::TK_ENUM:
				parse_class_member(&OVScriptParser::parse_enum, AnnotationInfo::NONE, "enum");
				break;
			case Token::TK_STATIC:
				advance();
				next_member_static = true;
				if (!check(Token::TK_FUNC) && !check(Token::TK_VAR)) {
					report_error(R"(Expected "func" or "var" after "static".)");
				}
				break;
			case Token::TK_ANNOTATION: {
				advance();
				AnnotationNode *annotation = parse_annotation(AnnotationInfo::STANDALONE | AnnotationInfo::CLASS_LEVEL);
				if (annotation == nullptr) {
					break;
				}
				if (annotation->applies_to(AnnotationInfo::STANDALONE)) {
					if (previous.type != Token::TK_NEWLINE) {
						report_error(R"(Expected newline after a standalone annotation.)");
					}
					if (is_group_annotation(annotation->name)) {
						current_class->add_member_group(annotation);
					} else if (is_warning_region_annotation(annotation->name)) {
						annotation->apply(this, nullptr, nullptr);
					} else {
						report_error(R"(Unexpected standalone annotation.)");
					}
				} else {
					pending_annotations.push_back(annotation);
				}
			} break;
			case Token::TK_PASS:
				advance();
				end_statement(R"("pass")");
				break;
			case Token::TK_DEDENT:
				class_end = true;
				break;
			case Token::TK_LITERAL:
				if (current.literal.get_type() == Variant::STRING) {
					advance();
					if (!match(Token::TK_NEWLINE)) {
						report_error(R"(Expected newline after comment string.)");
					}
					break;
				}
				[[fallthrough]];
			default: {
				const Token consumed = advance();
				const Variant::Type literal_type = consumed.literal.get_type();
				const StringName word = (literal_type == Variant::STRING || literal_type == Variant::STRING_NAME) ? StringName(consumed.literal.operator String()) : StringName();
				const char *message = removed_keyword_message(word);
				if (message) {
					report_error(message);
				} else {
					report_error(vformat(R"(Unexpected %s in class body.)", consumed.get_debug_name()));
				}
			} break;
		}
		if (token_type != Token::TK_STATIC) {
			next_member_static = false;
		}
		if (panic_mode) {
			synchronize();
		}
		if (!p_is_multiline) {
			class_end = true; // A body on the declaration's line holds one item.
		}
	}
}

OVScriptParser::ClassNode *OVScriptParser::parse_class(bool p_is_static) {
	ClassNode *n_class = alloc_node<ClassNode>();

	ClassNode *previous_class = current_class;
	current_class = n_class;
	n_class->outer = previous_class;

	if (consume(Token::TK_IDENTIFIER, R"(Expected identifier for the class name after "class".)")) {
		n_class->identifier = parse_identifier();
		const String base = previous_class->fqcn.is_empty() ? canonical_script_path(script_path) : previous_class->fqcn;
		n_class->fqcn = base + "::" + String(n_class->identifier->name);
	}

	if (check(Token::TK_EXTENDS)) {
		advance();
		parse_extends();
	}

	consume(Token::TK_COLON, R"(Expected ":" after class declaration.)");

	const bool multiline = match(Token::TK_NEWLINE);

	if (multiline && !consume(Token::TK_INDENT, R"(Expected indented block after class declaration.)")) {
		current_class = previous_class;
		complete_extents(n_class);
		return n_class;
	}

	if (match(Token::TK_EXTENDS)) {
		if (n_class->extends_used) {
			report_error(R"(Cannot use "extends" more than once in the same class.)");
		}
		parse_extends();
		end_statement("superclass");
	}

	nesting_depth++;
	if (nesting_depth > MAX_NESTING_DEPTH) {
		// Deeper classes are skipped whole instead of recursing further.
		report_error(R"(Too many levels of nested classes.)", n_class);
		skip_nested_block(multiline);
	} else {
		parse_class_body(multiline);
	}
	nesting_depth--;
	complete_extents(n_class);

	if (multiline) {
		consume(Token::TK_DEDENT, R"(Missing unindent at the end of the class body.)");
	}

	current_class = previous_class;
	return n_class;
}

void OVScriptParser::skip_nested_block(bool p_multiline) {
	int open = p_multiline ? 1 : 0;
	while (!is_at_end()) {
		if (check(Token::TK_INDENT)) {
			open++;
		} else if (check(Token::TK_DEDENT)) {
			if (open <= 1) {
				break;
			}
			open--;
		} else if (!p_multiline && check(Token::TK_NEWLINE)) {
			break;
		}
		advance();
	}
}

void OVScriptParser::clear_unused_annotations() {
	for (const AnnotationNode *annotation : pending_annotations) {
		report_error(vformat(R"(Annotation "%s" does not precede a valid target, so it will have no effect.)", annotation->name), annotation);
	}
	pending_annotations.clear();
}
