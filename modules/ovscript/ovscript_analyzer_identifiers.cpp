#include "modules/ovscript/ovscript_analyzer.h"

void OVScriptAnalyzer::reduce_identifier_from_base(OVScriptParser::IdentifierNode *p_identifier, OVScriptParser::DataType *p_base) {
}

void OVScriptAnalyzer::reduce_identifier(OVScriptParser::IdentifierNode *p_identifier, bool p_allow_type_names) {
}

void OVScriptAnalyzer::reduce_subscript(OVScriptParser::SubscriptNode *p_subscript, bool p_allow_type_results) {
}
