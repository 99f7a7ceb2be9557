#include "modules/ovscript/ovscript_analyzer.h"

void OVScriptAnalyzer::reduce_expression(OVScriptParser::ExpressionNode *p_expression, bool p_is_root) {
}

void OVScriptAnalyzer::reduce_array(OVScriptParser::ArrayNode *p_array) {
}

void OVScriptAnalyzer::reduce_binary_op(OVScriptParser::BinaryOpNode *p_binary_op) {
}

void OVScriptAnalyzer::reduce_cast(OVScriptParser::CastNode *p_cast) {
}

void OVScriptAnalyzer::reduce_dictionary(OVScriptParser::DictionaryNode *p_dictionary) {
}

void OVScriptAnalyzer::reduce_ternary_op(OVScriptParser::TernaryOpNode *p_ternary_op, bool p_is_root) {
}

void OVScriptAnalyzer::reduce_type_test(OVScriptParser::TypeTestNode *p_type_test) {
}

void OVScriptAnalyzer::reduce_unary_op(OVScriptParser::UnaryOpNode *p_unary_op) {
}

void OVScriptAnalyzer::mark_lambdas_as_using_self() {
}

void OVScriptAnalyzer::reduce_assignment(OVScriptParser::AssignmentNode *p_assignment) {
}

void OVScriptAnalyzer::reduce_await(OVScriptParser::AwaitNode *p_await) {
}

void OVScriptAnalyzer::reduce_self(OVScriptParser::SelfNode *p_self) {
}

void OVScriptAnalyzer::reduce_get_node(OVScriptParser::GetNodeNode *p_get_node) {
}

void OVScriptAnalyzer::reduce_lambda(OVScriptParser::LambdaNode *p_lambda) {
}

void OVScriptAnalyzer::reduce_preload(OVScriptParser::PreloadNode *p_preload) {
}
