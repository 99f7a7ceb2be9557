#include "modules/ovscript/ovscript_analyzer.h"

void OVScriptAnalyzer::reduce_call(OVScriptParser::CallNode *p_call, bool p_is_awaited, bool p_is_root) {
}

MethodInfo OVScriptAnalyzer::info_from_utility_func(const StringName &p_function) {
	return MethodInfo();
}
