// The parser object: its life, the node list and the extents of open nodes,
// the token cursor with its recovery, the error list, the built-in type names
// and the look-ups of classes by qualified name.

#include "modules/ovscript/ovscript_parser.h"

#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_tokenizer_buffer.h"

#include "core/os/mutex.h"

#include <atomic>

HashMap<StringName, Variant::Type> OVScriptParser::builtin_type_table;
HashMap<StringName, OVScriptParser::AnnotationInfo> OVScriptParser::valid_annotations;

// The built-in type table is filled by the first look-up under a lock; the
// flag publishes the filled table to look-ups on other threads.
static std::atomic<bool> builtin_type_table_filled = false;
static BinaryMutex builtin_type_table_mutex;

/* Life */

OVScriptParser::OVScriptParser() {
	// The first parser of the process fills the annotation table.
	static BinaryMutex annotation_table_mutex;
	MutexLock lock(annotation_table_mutex);
	if (valid_annotations.is_empty()) {
		register_annotations();
	}
}

OVScriptParser::~OVScriptParser() {
	while (node_list) {
		Node *element = node_list;
		node_list = node_list->next;
		memdelete(element);
	}
	if (tokenizer) {
		memdelete(tokenizer);
	}
}

void OVScriptParser::clear() {
	// A fresh object takes this one's place; the old state, nodes included,
	// goes with the temporary.
	OVScriptParser fresh;
	SWAP(is_tool_script, fresh.is_tool_script);
	SWAP(script_path, fresh.script_path);
	SWAP(parse_bodies, fresh.parse_bodies);
	SWAP(panic_mode, fresh.panic_mode);
	SWAP(break_allowed, fresh.break_allowed);
	SWAP(continue_allowed, fresh.continue_allowed);
	SWAP(multiline_stack, fresh.multiline_stack);
	SWAP(dependency_parsers, fresh.dependency_parsers);
	SWAP(root_class, fresh.root_class);
	SWAP(node_list, fresh.node_list);
	SWAP(errors, fresh.errors);
	SWAP(tokenizer, fresh.tokenizer);
	SWAP(previous, fresh.previous);
	SWAP(current, fresh.current);
	SWAP(current_class, fresh.current_class);
	SWAP(current_function, fresh.current_function);
	SWAP(current_lambda, fresh.current_lambda);
	SWAP(current_suite, fresh.current_suite);
	SWAP(in_lambda_body, fresh.in_lambda_body);
	SWAP(lambda_just_ended, fresh.lambda_just_ended);
	SWAP(nesting_depth, fresh.nesting_depth);
	SWAP(extent_end_line, fresh.extent_end_line);
	SWAP(extent_end_column, fresh.extent_end_column);
	SWAP(pending_annotations, fresh.pending_annotations);
	SWAP(extents_stack, fresh.extents_stack);
}

void OVScriptParser::cleanup() {
	builtin_type_table_filled = false;
	builtin_type_table.clear();
	valid_annotations.clear();
}

/* Entry points */

Error OVScriptParser::parse(const String &p_source_code, const String &p_script_path, bool p_parse_bodies) {
	clear();
	parse_bodies = p_parse_bodies;

	OVScriptTokenizerText *text_tokenizer = memnew(OVScriptTokenizerText);
	text_tokenizer->set_source_code(p_source_code);
	tokenizer = text_tokenizer;
	tokenizer->set_cursor_position(-1, -1);
	script_path = p_script_path.simplify_path();

	return parse_tokens();
}

Error OVScriptParser::parse_binary_tokens(const Vector<uint8_t> &p_tokens, const String &p_script_path) {
	OVScriptTokenizerBuffer *buffer_tokenizer = memnew(OVScriptTokenizerBuffer);
	const Error err = buffer_tokenizer->set_code_buffer(p_tokens);
	if (err != OK) {
		memdelete(buffer_tokenizer);
		return err;
	}
	// Whatever an earlier parse left goes first, so that nodes and errors of
	// two parses never mix.
	clear();
	tokenizer = buffer_tokenizer;
	script_path = p_script_path.simplify_path();

	return parse_tokens();
}

Error OVScriptParser::parse_tokens() {
	current = tokenizer->scan();
	// A script never starts with a newline or an error token.
	while (current.type == OVScriptTokenizer::Token::TK_ERROR || current.type == OVScriptTokenizer::Token::TK_NEWLINE) {
		if (current.type == OVScriptTokenizer::Token::TK_ERROR) {
			report_error(current.literal);
		}
		current = tokenizer->scan();
	}

	push_multiline(false); // The bottom entry stays for the whole parse.
	parse_program();
	pop_multiline();

	memdelete(tokenizer);
	tokenizer = nullptr;

	return errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

/* Extents */

void OVScriptParser::reset_extents(Node *p_node, const OVScriptTokenizer::Token &p_token) {
	p_node->start_line = p_token.start_line;
	p_node->end_line = p_token.end_line;
	p_node->start_column = p_token.start_column;
	p_node->end_column = p_token.end_column;
}

void OVScriptParser::reset_extents(Node *p_node, Node *p_from) {
	if (p_from == nullptr) {
		return;
	}
	p_node->start_line = p_from->start_line;
	p_node->end_line = p_from->end_line;
	p_node->start_column = p_from->start_column;
	p_node->end_column = p_from->end_column;
}

void OVScriptParser::update_extents(Node *p_node) {
	p_node->end_line = previous.end_line;
	p_node->end_column = previous.end_column;
}

void OVScriptParser::complete_extents(Node *p_node) {
	while (!extents_stack.is_empty() && extents_stack.back()->get() != p_node) {
		ERR_PRINT("Parser bug: Mismatch in extents tracking stack.");
		extents_stack.erase(extents_stack.back());
	}
	if (extents_stack.is_empty()) {
		ERR_PRINT("Parser bug: Extents tracking stack is empty.");
	} else {
		extents_stack.erase(extents_stack.back());
	}
}

/* Errors */

void OVScriptParser::report_error(const String &p_message, const Node *p_origin) {
	panic_mode = true;
	ParserError error;
	error.message = p_message;
	if (p_origin == nullptr) {
		error.line = previous.start_line;
		error.column = previous.start_column;
	} else {
		error.line = p_origin->start_line;
		error.column = p_origin->start_column;
	}
	errors.push_back(error);
}

/* The token cursor */

OVScriptTokenizer::Token OVScriptParser::advance() {
	lambda_just_ended = false;
	ERR_FAIL_COND_V_MSG(current.type == OVScriptTokenizer::Token::TK_EOF, current, "OVScript parser bug: Trying to advance past the end of stream.");
	previous = current;
	current = tokenizer->scan();
	while (current.type == OVScriptTokenizer::Token::TK_ERROR) {
		report_error(current.literal);
		current = tokenizer->scan();
	}
	// A dedent belongs to the next line with code: it stretches no node.
	if (previous.type != OVScriptTokenizer::Token::TK_DEDENT) {
		extent_end_line = previous.end_line;
		extent_end_column = previous.end_column;
		for (Node *node : extents_stack) {
			update_extents(node);
		}
	}
	return previous;
}

bool OVScriptParser::check(OVScriptTokenizer::Token::Type p_token_type) const {
	if (p_token_type == OVScriptTokenizer::Token::TK_IDENTIFIER) {
		return current.is_identifier();
	}
	return current.type == p_token_type;
}

bool OVScriptParser::match(OVScriptTokenizer::Token::Type p_token_type) {
	if (!check(p_token_type)) {
		return false;
	}
	advance();
	return true;
}

bool OVScriptParser::consume(OVScriptTokenizer::Token::Type p_token_type, const String &p_error_message) {
	if (match(p_token_type)) {
		return true;
	}
	report_error(p_error_message);
	return false;
}

bool OVScriptParser::is_at_end() const {
	return check(OVScriptTokenizer::Token::TK_EOF);
}

bool OVScriptParser::is_statement_end_token() const {
	return check(OVScriptTokenizer::Token::TK_NEWLINE) || check(OVScriptTokenizer::Token::TK_SEMICOLON) || check(OVScriptTokenizer::Token::TK_EOF);
}

bool OVScriptParser::is_statement_end() const {
	return lambda_just_ended || in_lambda_body || is_statement_end_token();
}

void OVScriptParser::end_statement(const String &p_context) {
	if (!is_statement_end()) {
		report_error(vformat(R"(Expected end of statement after %s, found "%s" instead.)", p_context, current.get_name()));
		return;
	}
	if (current.type == OVScriptTokenizer::Token::TK_EOF) {
		return;
	}
	if (current.type == OVScriptTokenizer::Token::TK_NEWLINE || current.type == OVScriptTokenizer::Token::TK_SEMICOLON) {
		advance();
		for (;;) {
			if (!is_statement_end()) {
				return;
			}
			if (current.type == OVScriptTokenizer::Token::TK_NEWLINE || current.type == OVScriptTokenizer::Token::TK_SEMICOLON) {
				advance();
				continue;
			}
			if (current.type == OVScriptTokenizer::Token::TK_EOF) {
				return;
			}
			// Only the lambda marker or the lambda-body flag remains.
			lambda_just_ended = false;
			return;
		}
	}
	// The end is implied by a lambda that closed the statement.
	if (lambda_just_ended) {
		lambda_just_ended = false;
	} else {
		lambda_just_ended = true;
	}
}

void OVScriptParser::synchronize() {
	panic_mode = false;
	while (!is_at_end()) {
		if (previous.type == OVScriptTokenizer::Token::TK_NEWLINE || previous.type == OVScriptTokenizer::Token::TK_SEMICOLON) {
			return;
		}
		switch (current.type) {
			case OVScriptTokenizer::Token::TK_CLASS:
			case OVScriptTokenizer::Token::TK_FUNC:
			case OVScriptTokenizer::Token::TK_STATIC:
			case OVScriptTokenizer::Token::TK_VAR:
			case OVScriptTokenizer::Token::TK_CONST:
			case OVScriptTokenizer::Token::TK_SIGNAL:
			case OVScriptTokenizer::Token::TK_FOR:
			case OVScriptTokenizer::Token::TK_WHILE:
			case OVScriptTokenizer::Token::TK_MATCH:
			case OVScriptTokenizer::Token::TK_RETURN:
			case OVScriptTokenizer::Token::TK_ANNOTATION:
				return;
			default:
				break;
		}
		advance();
	}
}

void OVScriptParser::push_multiline(bool p_state) {
	multiline_stack.push_back(p_state);
	tokenizer->set_multiline_mode(p_state);
	if (p_state) {
		// Layout tokens already waiting no longer count.
		while (current.type == OVScriptTokenizer::Token::TK_NEWLINE || current.type == OVScriptTokenizer::Token::TK_INDENT || current.type == OVScriptTokenizer::Token::TK_DEDENT) {
			current = tokenizer->scan();
		}
	}
}

void OVScriptParser::pop_multiline() {
	ERR_FAIL_COND_MSG(multiline_stack.is_empty(), "Parser bug: trying to pop from multiline stack without available value.");
	multiline_stack.erase(multiline_stack.back());
	tokenizer->set_multiline_mode(multiline_stack.is_empty() ? false : multiline_stack.back()->get());
}

/* Queries */

Variant::Type OVScriptParser::get_builtin_type(const StringName &p_type) {
	if (!builtin_type_table_filled.load(std::memory_order_acquire)) {
		MutexLock lock(builtin_type_table_mutex);
		if (!builtin_type_table_filled.load(std::memory_order_relaxed)) {
			for (int i = 1; i < Variant::VARIANT_MAX; i++) {
				if (i == Variant::OBJECT) {
					continue;
				}
				builtin_type_table[StringName(Variant::get_type_name((Variant::Type)i))] = (Variant::Type)i;
			}
			builtin_type_table_filled.store(true, std::memory_order_release);
		}
	}
	const Variant::Type *type = builtin_type_table.getptr(p_type);
	return type ? *type : Variant::VARIANT_MAX;
}

void OVScriptParser::get_annotation_list(List<MethodInfo> *r_annotations) const {
	for (const KeyValue<StringName, AnnotationInfo> &E : valid_annotations) {
		r_annotations->push_back(E.value.info);
	}
}

OVScriptParser::ClassNode *OVScriptParser::find_class(const String &p_qualified_name) const {
	if (root_class == nullptr) {
		return nullptr;
	}
	String first = p_qualified_name.get_slice("::", 0);

	Vector<String> class_names;
	ClassNode *result = nullptr;
	if (first.is_empty() || (root_class->identifier && first == String(root_class->identifier->name))) {
		class_names = p_qualified_name.split("::");
		result = root_class;
	} else if (p_qualified_name.begins_with(script_path)) {
		class_names = p_qualified_name.trim_prefix(script_path).split("::");
		result = root_class;
	} else if (root_class->has_member(first)) {
		class_names = p_qualified_name.split("::");
		const ClassNode::Member member = root_class->get_member(first);
		if (member.type != ClassNode::Member::CLASS) {
			return nullptr;
		}
		result = member.m_class;
	} else {
		return nullptr;
	}

	for (int i = 1; result != nullptr && i < class_names.size(); i++) {
		const StringName name = class_names[i];
		if (!result->has_member(name)) {
			return nullptr;
		}
		const ClassNode::Member member = result->get_member(name);
		if (member.type != ClassNode::Member::CLASS) {
			return nullptr;
		}
		result = member.m_class;
	}
	return result;
}

bool OVScriptParser::has_class(const ClassNode *p_class) const {
	if (root_class == nullptr || p_class == nullptr) {
		return false;
	}
	if (root_class->fqcn.is_empty() && p_class->fqcn.get_slice("::", 0).is_empty()) {
		return p_class == root_class;
	}
	if (p_class->fqcn.begins_with(root_class->fqcn)) {
		return find_class(p_class->fqcn.trim_prefix(root_class->fqcn)) == p_class;
	}
	return false;
}

/* Annotations */

bool OVScriptParser::AnnotationNode::applies_to(uint32_t p_target_kinds) const {
	return info != nullptr && (info->target_kind & p_target_kinds) > 0;
}

bool OVScriptParser::AnnotationNode::apply(OVScriptParser *p_this, Node *p_target, ClassNode *p_class) {
	if (is_applied) {
		return true;
	}
	is_applied = true;
	ERR_FAIL_NULL_V(info, false);
	return (p_this->*(info->apply))(this, p_target, p_class);
}
