#include "modules/ovscript/ovscript_compiler.h"

OVScriptCompiler::Address OVScriptCompiler::CompileContext::add_constant(const Variant &p_constant) {
	return Address();
}

OVScriptCompiler::Address OVScriptCompiler::CompileContext::add_temporary(const OVScriptDataType &p_type) {
	return Address();
}

void OVScriptCompiler::CompileContext::start_block() {
}

void OVScriptCompiler::CompileContext::end_block() {
}

OVScriptCompiler::Address OVScriptCompiler::compile_expression(OVScriptCompiler::CompileContext &c, Error &r_error, const OVScriptParser::ExpressionNode *p_expression, bool p_root, bool p_initializer) {
	return OVScriptCompiler::Address();
}

bool OVScriptCompiler::_is_class_member_property(OVScriptCompiler::CompileContext &c, const StringName &p_name) {
	return false;
}

bool OVScriptCompiler::is_local_or_parameter(OVScriptCompiler::CompileContext &c, const StringName &p_name) {
	return false;
}
