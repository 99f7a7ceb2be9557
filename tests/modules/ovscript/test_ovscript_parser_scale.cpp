// The OVScript parser on large scripts: a generated script of 100,000 lines
// with every grammar form parses without errors, and its binary token stream
// (plain and compressed) replays to the same tree.

#include "modules/ovscript/ovscript_parser.h"

#include "support/ovscript_parser_test_access.h"
#include "support/ovscript_script_generator.h"
#include "support/ovscript_token_writer.h"
#include "support/ovscript_tree_dump.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> scale_first_errors(const OVScriptParser &p_parser) {
	std::vector<std::string> errors = ovscript_tree_dump::dump_errors(p_parser);
	if (errors.size() > 5) {
		errors.resize(5);
	}
	return errors;
}

} // namespace

TEST(OVScriptParserScale, GeneratedScriptsHaveTheirLineCountAndEveryForm) {
	for (int lines : { 3, 50, 97, 1000 }) {
		const std::string source = ovscript_script_generator::generate(lines, 7);
		EXPECT_EQ((int)std::count(source.begin(), source.end(), '\n'), lines);
		OVScriptParser parser;
		EXPECT_EQ(parser.parse(String::utf8(source.c_str()), "res://generated.ov"), OK) << lines;
		EXPECT_EQ(scale_first_errors(parser), std::vector<std::string>()) << lines;
	}

	// One unit reaches each kind of node that the grammar builds.
	const std::string source = ovscript_script_generator::generate(1000);
	OVScriptParser parser;
	ASSERT_EQ(parser.parse(String::utf8(source.c_str()), "res://generated.ov"), OK);
	const std::string tree = ovscript_tree_dump::dump_tree(parser);
	for (const char *form : { "(signal ", "(enum ", "(const ", "(var ", "(class ", "(func ", "(for ", "(while ", "(if ",
				 "(match ", "(array_pattern ", "(dictionary_pattern ", "(bind ", "(wildcard)", "(rest_pattern)", "(when ",
				 "(lambda ", "(await ", "(as ", "(is ", "(preload ", "(assert ", "(return ", "(break)", "(continue)", "(pass)",
				 "($ ", "(% ", "(table ", "(dictionary ", "(?: ", "(super_call ", "(rest ", "(get ", "(set ", "(get= ", "(@onready)", "(@export)", "(@export_range ", "(@rpc " }) {
		EXPECT_NE(tree.find(form), std::string::npos) << form;
	}
}

// The first node whose kind or first line differs between two parses of the
// same script (nodes are listed in the order the parser made them), or "".
// The binary stream keeps every token's line but columns only at line
// starts, and replays a block's closing dedents on the next line, so blocks
// may end a line later there: first lines are what both must agree on.
std::string scale_first_moved(const OVScriptParser::Node *p_a, const OVScriptParser::Node *p_b) {
	for (; p_a && p_b; p_a = p_a->next, p_b = p_b->next) {
		if (p_a->type != p_b->type || p_a->start_line != p_b->start_line) {
			return ovscript_tree_dump::dump_node(p_a) + " on line " + std::to_string(p_a->start_line) + " vs " + std::to_string(p_b->start_line);
		}
	}
	return p_a || p_b ? std::string("the node counts differ") : std::string();
}

TEST(OVScriptParserScale, HundredThousandLinesParseAndReplayFromBinaryTokens) {
	const String source = String::utf8(ovscript_script_generator::generate(100000).c_str());
	OVScriptParserTestAccess text;
	ASSERT_EQ(text.parser.parse(source, "res://generated.ov"), OK);
	EXPECT_EQ(scale_first_errors(text.parser), std::vector<std::string>());
	const std::string expected = ovscript_tree_dump::dump_tree(text.parser);
	// Places past line 65,535 stay whole.
	const OVScriptParser::ClassNode *root = text.parser.get_root_class();
	ASSERT_FALSE(root->members.is_empty());
	EXPECT_EQ(root->members[root->members.size() - 1].variable->start_line, 100000);

	const std::vector<uint8_t> body = ovscript_token_writer::body_from_text(source).bytes();
	for (bool compress : { false, true }) {
		OVScriptParserTestAccess binary;
		EXPECT_EQ(binary.parser.parse_binary_tokens(ovscript_token_writer::stream_bytes(body, compress), "res://generated.ov"), OK) << compress;
		EXPECT_EQ(scale_first_errors(binary.parser), std::vector<std::string>()) << compress;
		EXPECT_TRUE(ovscript_tree_dump::dump_tree(binary.parser) == expected) << "the trees differ, compressed: " << compress;
		EXPECT_EQ(scale_first_moved(text.node_list(), binary.node_list()), "") << compress;
	}
}
