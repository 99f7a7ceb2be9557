// The match statement, its branches and their patterns.

#include "modules/ovscript/ovscript_parser.h"

OVScriptParser::MatchNode *OVScriptParser::parse_match() {
	report_error("parse_match: not available.");
	return alloc_node<MatchNode>();
}

OVScriptParser::MatchBranchNode *OVScriptParser::parse_match_branch() {
	report_error("parse_match_branch: not available.");
	return alloc_node<MatchBranchNode>();
}

OVScriptParser::PatternNode *OVScriptParser::parse_match_pattern(PatternNode *p_root_pattern) {
	report_error("parse_match_pattern: not available.");
	return nullptr;
}
