#include "modules/ovscript/ovscript_compiler.h"

Error OVScriptCompiler::prepare_class(OVScript *p_script, const OVScriptParser::ClassNode *p_class, bool p_keep_state) {
	return ERR_BUG;
}

Error OVScriptCompiler::compile_class(OVScript *p_script, const OVScriptParser::ClassNode *p_class, bool p_keep_state) {
	return ERR_BUG;
}

void OVScriptCompiler::set_error(const String &p_message, const OVScriptParser::Node *p_node) {
}

Error OVScriptCompiler::compile(const OVScriptParser *p_parser, OVScript *p_script, bool p_keep_state) {
	return ERR_BUG;
}

void OVScriptCompiler::create_subclass_scripts(OVScript *p_script, const OVScriptParser::ClassNode *p_class, bool p_keep_state) {
}
