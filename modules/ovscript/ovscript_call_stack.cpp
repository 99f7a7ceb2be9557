#include "modules/ovscript/ovscript.h"

Vector<ScriptLanguage::StackInfo> OVScriptLanguage::debug_get_current_stack_info() {
	return Vector<StackInfo>();
}
