#include "modules/ovscript/ovscript_compiler.h"

OVScriptFunction *OVScriptCompiler::compile_static_initializer(Error &r_error, OVScript *p_script, const OVScriptParser::ClassNode *p_class) {
	return nullptr;
}

OVScriptCompiler::ScriptReplacementInfo OVScriptCompiler::get_script_replacement_info(OVScript *p_script) {
	return OVScriptCompiler::ScriptReplacementInfo();
}

List<OVScriptCompiler::FunctionReplacementInfo> OVScriptCompiler::get_function_lambda_infos(OVScriptFunction *p_func) {
	return List<OVScriptCompiler::FunctionReplacementInfo>();
}

OVScriptCompiler::FunctionReplacementInfo OVScriptCompiler::_get_function_replacement_info(OVScriptFunction *p_func) {
	return OVScriptCompiler::FunctionReplacementInfo();
}

void OVScriptCompiler::_get_function_ptr_replacements(HashMap<OVScriptFunction *, OVScriptFunction *> &r_replacements, const OVScriptCompiler::FunctionReplacementInfo &p_old_info, const OVScriptCompiler::FunctionReplacementInfo *p_new_info) {
}

void OVScriptCompiler::_get_function_ptr_replacements(HashMap<OVScriptFunction *, OVScriptFunction *> &r_replacements, const List<OVScriptCompiler::FunctionReplacementInfo> &p_old_infos, const List<OVScriptCompiler::FunctionReplacementInfo> *p_new_infos) {
}

void OVScriptCompiler::_get_function_ptr_replacements(HashMap<OVScriptFunction *, OVScriptFunction *> &r_replacements, const OVScriptCompiler::ScriptReplacementInfo &p_old_info, const OVScriptCompiler::ScriptReplacementInfo *p_new_info) {
}
