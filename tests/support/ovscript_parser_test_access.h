#pragma once

// Reaches into an OVScript parser for tests of its machinery and of single
// grammar operations: a parser, the private state tests look at, and a way to
// start reading a text without the program grammar.

#include "modules/ovscript/ovscript_parser.h"

struct OVScriptParserTestAccess {
	OVScriptParser parser;

	template <typename T>
	T *alloc() { return parser.alloc_node<T>(); }
	void complete(OVScriptParser::Node *p_node) { parser.complete_extents(p_node); }
	OVScriptParser::Node *node_list() const { return parser.node_list; }
	size_t open_nodes() const { return parser.extents_stack.size(); }

	// Starts reading a text as the parse entry does, without grammar.
	void start(const String &p_source) {
		OVScriptTokenizerText *text = memnew(OVScriptTokenizerText);
		text->set_source_code(p_source);
		parser.tokenizer = text;
		parser.current = text->scan();
		parser.push_multiline(false);
	}
	OVScriptTokenizer::Token advance() { return parser.advance(); }
	const OVScriptTokenizer::Token &current() const { return parser.current; }
	const OVScriptTokenizer::Token &previous() const { return parser.previous; }
	void end_statement(const String &p_context) { parser.end_statement(p_context); }
	void synchronize() { parser.synchronize(); }
	bool &lambda_just_ended() { return parser.lambda_just_ended; }
	bool &in_lambda_body() { return parser.in_lambda_body; }
	bool panic_mode() const { return parser.panic_mode; }
	void pop_multiline() { parser.pop_multiline(); }
	void set_root(OVScriptParser::ClassNode *p_root, const String &p_path) {
		parser.root_class = p_root;
		parser.script_path = p_path;
	}
	OVScriptParser::ClassNode *&current_class() { return parser.current_class; }
	OVScriptParser::SuiteNode *&current_suite() { return parser.current_suite; }
	OVScriptParser::FunctionNode *&current_function() { return parser.current_function; }

	/* program, members and declarations */

	/* functions, statements and match */

	/* expressions */
	OVScriptParser::ExpressionNode *parse_expression(bool p_can_assign = false, bool p_stop_on_assign = false) { return parser.parse_expression(p_can_assign, p_stop_on_assign); }
	OVScriptParser::IdentifierNode *parse_identifier() { return parser.parse_identifier(); }
	int nesting_depth() const { return parser.nesting_depth; }
	static int max_nesting_depth() { return OVScriptParser::MAX_NESTING_DEPTH; }
	size_t multiline_depth() const { return parser.multiline_stack.size(); }
	OVScriptParser::LambdaNode *&current_lambda() { return parser.current_lambda; }
	bool &break_allowed() { return parser.break_allowed; }
	bool &continue_allowed() { return parser.continue_allowed; }

	/* annotations */
};
