#include "modules/ovscript/ovscript_compiler.h"

OVScriptDataType OVScriptCompiler::runtime_type_from_datatype(const OVScriptParser::DataType &p_datatype, OVScript *p_owner, bool p_handle_metatype) const {
	return OVScriptDataType();
}
