#include "modules/ovscript/ovscript_compiler.h"

OVScriptFunction *OVScriptCompiler::compile_function(Error &r_error, OVScript *p_script, const OVScriptParser::ClassNode *p_class, const OVScriptParser::FunctionNode *p_func, bool p_for_ready, bool p_for_lambda) {
	return nullptr;
}
