#pragma once

// Reads one expression with the OVScript parser and reports what came of it:
// the tree in its text form, the errors with their places, and the token the
// parse stopped at.

#include "modules/ovscript/ovscript_parser.h"

#include "support/ovscript_parser_test_access.h"
#include "support/ovscript_tree_dump.h"
#include "test_utils.h"

#include <string>
#include <vector>

namespace ovscript_expression_test {

// "message @line:column" of every error, in order.
inline std::vector<std::string> error_texts(const OVScriptParser &p_parser) {
	std::vector<std::string> texts;
	for (const OVScriptParser::ParserError &error : p_parser.get_errors()) {
		texts.push_back(to_std(error.message) + " @" + std::to_string(error.line) + ":" + std::to_string(error.column));
	}
	return texts;
}

// Only the messages.
inline std::vector<std::string> error_messages(const OVScriptParser &p_parser) {
	std::vector<std::string> texts;
	for (const OVScriptParser::ParserError &error : p_parser.get_errors()) {
		texts.push_back(to_std(error.message));
	}
	return texts;
}

struct Result {
	std::string tree;
	std::vector<std::string> errors;
	std::string rest; // Display name of the token the parse stopped at.
};

// Parses p_source as one expression on a fresh reader.
inline Result parse_one(OVScriptParserTestAccess &p_access, const char *p_source, bool p_can_assign = false, bool p_stop_on_assign = false) {
	p_access.start(String::utf8(p_source));
	const OVScriptParser::ExpressionNode *node = p_access.parse_expression(p_can_assign, p_stop_on_assign);
	Result result;
	result.tree = ovscript_tree_dump::dump_node(node);
	result.errors = error_texts(p_access.parser);
	result.rest = p_access.current().get_name();
	return result;
}

// A full parse of a script; the messages of its errors.
inline std::vector<std::string> parse_script(OVScriptParser &p_parser, const String &p_source) {
	p_parser.parse(p_source, "res://test.ov");
	return error_messages(p_parser);
}

} // namespace ovscript_expression_test
