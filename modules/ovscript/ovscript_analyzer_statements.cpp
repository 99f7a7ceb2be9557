#include "modules/ovscript/ovscript_analyzer.h"

void OVScriptAnalyzer::resolve_node(OVScriptParser::Node *p_node, bool p_is_root) {
}

void OVScriptAnalyzer::resolve_suite(OVScriptParser::SuiteNode *p_suite, bool p_is_root) {
}

void OVScriptAnalyzer::merge_suite_type(OVScriptParser::Node *p_suite, OVScriptParser::Node *p_statement) {
}

void OVScriptAnalyzer::resolve_assignable(OVScriptParser::AssignableNode *p_assignable, const char *p_kind) {
}

void OVScriptAnalyzer::resolve_variable(OVScriptParser::VariableNode *p_variable, bool p_is_local) {
}

void OVScriptAnalyzer::resolve_constant(OVScriptParser::ConstantNode *p_constant, bool p_is_local) {
}

void OVScriptAnalyzer::resolve_parameter(OVScriptParser::ParameterNode *p_parameter) {
}

void OVScriptAnalyzer::resolve_if(OVScriptParser::IfNode *p_if) {
}

void OVScriptAnalyzer::resolve_for(OVScriptParser::ForNode *p_for) {
}

void OVScriptAnalyzer::resolve_while(OVScriptParser::WhileNode *p_while) {
}

void OVScriptAnalyzer::resolve_assert(OVScriptParser::AssertNode *p_assert) {
}

void OVScriptAnalyzer::resolve_match(OVScriptParser::MatchNode *p_match) {
}

void OVScriptAnalyzer::resolve_match_branch(OVScriptParser::MatchBranchNode *p_match_branch, OVScriptParser::ExpressionNode *p_match_test) {
}

void OVScriptAnalyzer::resolve_match_pattern(OVScriptParser::PatternNode *p_match_pattern, OVScriptParser::ExpressionNode *p_match_test) {
}

void OVScriptAnalyzer::resolve_return(OVScriptParser::ReturnNode *p_return) {
}

void OVScriptAnalyzer::reduce_literal(OVScriptParser::LiteralNode *p_literal) {
}
