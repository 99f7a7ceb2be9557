#include "modules/ovscript/ovscript_compiler.h"

bool OVScriptCompiler::can_use_validated_call(const MethodBind *p_method, const Vector<OVScriptCompiler::Address> &p_arguments) {
	return false;
}

bool OVScriptCompiler::is_exact_type(const PropertyInfo &p_par_type, const OVScriptDataType &p_arg_type) {
	return false;
}
