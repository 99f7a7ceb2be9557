#pragma once

// Reaches the compiler's private state for tests: a compile context over a
// recording code generator, so that one expression can be compiled alone
// and the operations it asked for read back as text.

#include "modules/ovscript/ovscript_compiler.h"

#include "support/ovscript_recording_codegen.h"

#include <string>
#include <vector>

struct OVScriptCompilerExpressionAccess {
	typedef OVScriptCodeGenerator::Address Address;

	OVScriptCompiler compiler;
	OVScriptCompiler::CompileContext context;
	OVScriptRecordingCodegen codegen;

	struct Result {
		Error error = OK;
		std::string address; // The result operand, as the recorder writes it.
		std::vector<std::string> lines;
	};

	void begin(OVScript *p_script, const OVScriptParser::ClassNode *p_class, const OVScriptParser::FunctionNode *p_function, const StringName &p_function_name = StringName(), bool p_static = false) {
		compiler.main_script = p_script;
		context.script = p_script;
		context.class_node = p_class;
		context.function_node = p_function;
		context.function_name = p_function_name;
		context.generator = &codegen;
		context.is_static = p_static;
	}

	void set_parser(const OVScriptParser *p_parser) { compiler.parser = p_parser; }

	Address add_parameter(const StringName &p_name, uint32_t p_index, const OVScriptDataType &p_type = OVScriptDataType()) {
		Address address(Address::FUNCTION_PARAMETER, p_index, p_type);
		context.parameters[p_name] = address;
		return address;
	}

	Address add_local(const StringName &p_name, uint32_t p_index, const OVScriptDataType &p_type = OVScriptDataType()) {
		Address address(Address::LOCAL_VARIABLE, p_index, p_type);
		context.locals[p_name] = address;
		return address;
	}

	// Compiles one expression; a temporary result is released afterwards, as
	// a statement would.
	Result compile(const OVScriptParser::ExpressionNode *p_expression, bool p_root = false, bool p_initializer = false) {
		Result result;
		const size_t first_line = codegen.lines.size();
		Address address = compiler.compile_expression(context, result.error, p_expression, p_root, p_initializer);
		result.address = codegen.address_text(address);
		result.lines.assign(codegen.lines.begin() + first_line, codegen.lines.end());
		if (address.mode == Address::TEMPORARY) {
			codegen.pop_temporary();
		}
		return result;
	}

	std::string error_message() const { return compiler.error_message.utf8().get_data(); }
	int error_line() const { return compiler.error_line; }
	int error_column() const { return compiler.error_column; }

	OVScriptDataType runtime_type(const OVScriptParser::DataType &p_datatype, OVScript *p_owner, bool p_handle_metatype) const {
		return compiler.runtime_type_from_datatype(p_datatype, p_owner, p_handle_metatype);
	}

	static bool is_exact_type(const PropertyInfo &p_par_type, const OVScriptDataType &p_arg_type) {
		return OVScriptCompiler::is_exact_type(p_par_type, p_arg_type);
	}

	bool can_use_validated_call(const MethodBind *p_method, const Vector<Address> &p_arguments) {
		return compiler.can_use_validated_call(p_method, p_arguments);
	}
};
