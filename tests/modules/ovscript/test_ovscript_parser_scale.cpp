// The OVScript parser on large scripts: a generated script of 100,000 lines
// with every grammar form parses without errors, and its binary token stream
// (plain and compressed) replays to the same tree.

#include "modules/ovscript/ovscript_parser.h"

#include "support/ovscript_script_generator.h"
#include "support/ovscript_token_writer.h"
#include "support/ovscript_tree_dump.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> first_errors(const OVScriptParser &p_parser) {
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
		EXPECT_EQ(first_errors(parser), std::vector<std::string>()) << lines;
	}

	// One unit reaches each kind of node that the grammar builds.
	const std::string source = ovscript_script_generator::generate(1000);
	OVScriptParser parser;
	ASSERT_EQ(parser.parse(String::utf8(source.c_str()), "res://generated.ov"), OK);
	const std::string tree = ovscript_tree_dump::dump_tree(parser);
	for (const char *form : { "(signal ", "(enum ", "(const ", "(var ", "(class ", "(func ", "(for ", "(while ", "(if ",
				 "(match ", "(array_pattern ", "(dictionary_pattern ", "(bind ", "(wildcard)", "(rest_pattern)", "(when ",
				 "(lambda ", "(await ", "(as ", "(is ", "(preload ", "(assert ", "(return ", "(break)", "(continue)", "(pass)",
				 "($ ", "(% ", "(table ", "(dictionary ", "(?: ", "(super_call ", "(rest ", "(get ", "(set ", "(get= " }) {
		EXPECT_NE(tree.find(form), std::string::npos) << form;
	}
}

TEST(OVScriptParserScale, HundredThousandLinesParseAndReplayFromBinaryTokens) {
	const String source = String::utf8(ovscript_script_generator::generate(100000).c_str());
	OVScriptParser text;
	ASSERT_EQ(text.parse(source, "res://generated.ov"), OK);
	EXPECT_EQ(first_errors(text), std::vector<std::string>());
	const std::string expected = ovscript_tree_dump::dump_tree(text);

	const std::vector<uint8_t> body = ovscript_token_writer::body_from_text(source).bytes();
	for (bool compress : { false, true }) {
		OVScriptParser binary;
		EXPECT_EQ(binary.parse_binary_tokens(ovscript_token_writer::stream_bytes(body, compress), "res://generated.ov"), OK) << compress;
		EXPECT_EQ(first_errors(binary), std::vector<std::string>()) << compress;
		EXPECT_TRUE(ovscript_tree_dump::dump_tree(binary) == expected) << "the trees differ, compressed: " << compress;
	}
}
