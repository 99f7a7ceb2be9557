#pragma once

// Reaches the compiler's private steps from tests.

#include "modules/ovscript/ovscript_compiler.h"

struct OVScriptCompilerTestAccess {
	typedef OVScriptCompiler::ScriptReplacementInfo ScriptReplacementInfo;

	static ScriptReplacementInfo replacement_info(OVScriptCompiler &p_compiler, OVScript *p_script) {
		return p_compiler.get_script_replacement_info(p_script);
	}
	static HashMap<OVScriptFunction *, OVScriptFunction *> replacements(OVScriptCompiler &p_compiler, const ScriptReplacementInfo &p_old, const ScriptReplacementInfo *p_new) {
		HashMap<OVScriptFunction *, OVScriptFunction *> map;
		p_compiler._get_function_ptr_replacements(map, p_old, p_new);
		return map;
	}
};
