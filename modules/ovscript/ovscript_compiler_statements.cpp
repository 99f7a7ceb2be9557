#include "modules/ovscript/ovscript_compiler.h"

Error OVScriptCompiler::compile_block(OVScriptCompiler::CompileContext &c, const OVScriptParser::SuiteNode *p_block, bool p_add_locals, bool p_clear_locals) {
	return ERR_BUG;
}

List<OVScriptCompiler::Address> OVScriptCompiler::add_block_locals(OVScriptCompiler::CompileContext &c, const OVScriptParser::SuiteNode *p_block) {
	return List<OVScriptCompiler::Address>();
}

void OVScriptCompiler::clear_block_locals(OVScriptCompiler::CompileContext &c, const List<OVScriptCompiler::Address> &p_locals) {
}

OVScriptCompiler::Address OVScriptCompiler::compile_match_pattern(OVScriptCompiler::CompileContext &c, Error &r_error, const OVScriptParser::PatternNode *p_pattern, const OVScriptCompiler::Address &p_value_addr, const OVScriptCompiler::Address &p_type_addr, const OVScriptCompiler::Address &p_previous_test, bool p_is_first, bool p_is_nested) {
	return OVScriptCompiler::Address();
}
