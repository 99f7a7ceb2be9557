#include "modules/ovscript/ovscript_compiler.h"

#include "modules/ovscript/ovscript_byte_codegen.h"

namespace {

// Owns the generator of one function compile; whatever it still holds is
// discarded with it when the compile fails.
struct CompilerFunctionGenerator {
	OVScriptByteCodeGenerator *generator = memnew(OVScriptByteCodeGenerator);
	~CompilerFunctionGenerator() { memdelete(generator); }
};

} // namespace

OVScriptFunction *OVScriptCompiler::compile_function(Error &r_error, OVScript *p_script, const OVScriptParser::ClassNode *p_class, const OVScriptParser::FunctionNode *p_func, bool p_for_ready, bool p_for_lambda) {
	r_error = OK;
	CompilerFunctionGenerator owned_generator;
	OVScriptByteCodeGenerator *gen = owned_generator.generator;

	CompileContext c;
	c.script = p_script;
	c.class_node = p_class;
	c.function_node = p_func;
	c.generator = gen;

	StringName func_name;
	bool is_static = false;
	Variant rpc_config;
	OVScriptDataType return_type;
	if (p_func != nullptr) {
		func_name = p_func->identifier != nullptr ? p_func->identifier->name : StringName("<anonymous lambda>");
		is_static = p_func->is_static;
		rpc_config = p_func->rpc_config;
		return_type = runtime_type_from_datatype(p_func->get_datatype(), p_script, true);
	} else {
		func_name = p_for_ready ? StringName("@implicit_ready") : StringName("@implicit_new");
	}
	c.function_name = func_name;
	c.is_static = is_static;

	MethodInfo method_info;
	method_info.name = func_name;
	method_info.flags = METHOD_FLAG_NORMAL;
	if (is_static) {
		method_info.flags |= METHOD_FLAG_STATIC;
	}
	if (p_func != nullptr && p_func->is_abstract) {
		method_info.flags |= METHOD_FLAG_VIRTUAL_REQUIRED;
	}

	gen->write_start(p_script, func_name, is_static, rpc_config, return_type);

	int optional_parameters = 0;
	int rest_slot = -1;
	bool is_initializer = false;
	if (p_func != nullptr) {
		for (const OVScriptParser::ParameterNode *parameter : p_func->parameters) {
			const StringName name = parameter->identifier->name;
			const DataType datatype = parameter->get_datatype();
			const OVScriptDataType par_type = runtime_type_from_datatype(datatype, p_script, true);
			const bool is_optional = parameter->initializer != nullptr;
			const uint32_t position = gen->add_parameter(name, is_optional, par_type);
			c.parameters[name] = Address(Address::FUNCTION_PARAMETER, position, par_type);
			method_info.arguments.push_back(datatype.to_property_info(name));
			if (is_optional) {
				optional_parameters++;
			}
		}

		if (p_func->rest_parameter != nullptr) {
			const StringName name = p_func->rest_parameter->identifier->name;
			const OVScriptDataType rest_type = runtime_type_from_datatype(p_func->rest_parameter->get_datatype(), p_script, true);
			const uint32_t position = gen->add_local(name, rest_type);
			c.locals[name] = Address(Address::LOCAL_VARIABLE, position, rest_type);
			rest_slot = int(position);
			method_info.flags |= METHOD_FLAG_VARARG;
		}

		method_info.default_arguments.append_array(p_func->default_arg_values);

		if (!p_for_lambda && p_func->identifier != nullptr && OVScriptLanguage::get_singleton() != nullptr) {
			is_initializer = p_func->identifier->name == OVScriptLanguage::get_singleton()->hook_names._init;
		}
	}

	if (p_func == nullptr && !p_for_ready && !p_for_lambda) {
		// Every typed member holds a value of its type before any
		// initializer expression runs; class-typed members start as null.
		for (const ClassNode::Member &member : p_class->members) {
			if (member.type != ClassNode::Member::VARIABLE || member.variable->is_static) {
				continue;
			}
			const OVScriptParser::VariableNode *variable = member.variable;
			const OVScript::MemberInfo *info = p_script->member_indices.getptr(variable->identifier->name);
			if (info == nullptr) {
				set_error(vformat(R"(Compiler bug (please report): member "%s" has no record.)", variable->identifier->name), variable);
				r_error = ERR_BUG;
				return nullptr;
			}
			const OVScriptDataType &type = info->data_type;
			if (type.kind == OVScriptDataType::ANY_VALUE) {
				continue;
			}

			gen->write_newline(variable->start_line);
			const Address dst(Address::MEMBER, info->index, type);
			if (type.kind == OVScriptDataType::BUILTIN_TYPE && type.variant_type == Variant::DICTIONARY && type.has_container_element_types()) {
				const OVScriptDataType value_type = type.has_container_element_type(1) ? type.get_container_element_type(1) : OVScriptDataType();
				gen->write_construct_typed_dictionary(dst, type.get_container_element_type(0), value_type, Vector<Address>());
			} else if (type.kind == OVScriptDataType::BUILTIN_TYPE && type.variant_type == Variant::ARRAY && type.has_container_element_type(0)) {
				gen->write_construct_typed_array(dst, type.get_container_element_type(0), Vector<Address>());
			} else if (type.kind == OVScriptDataType::BUILTIN_TYPE) {
				gen->write_construct(dst, type.variant_type, Vector<Address>());
			}
		}
	}

	if (p_func == nullptr && !p_for_lambda) {
		for (const ClassNode::Member &member : p_class->members) {
			if (member.type != ClassNode::Member::VARIABLE || member.variable->is_static) {
				continue;
			}
			const OVScriptParser::VariableNode *variable = member.variable;
			if (variable->onready != p_for_ready || variable->initializer == nullptr) {
				continue;
			}

			gen->write_newline(variable->initializer->start_line);
			const Address src = compile_expression(c, r_error, variable->initializer, false, true);
			if (r_error != OK) {
				return nullptr;
			}
			const OVScript::MemberInfo *info = p_script->member_indices.getptr(variable->identifier->name);
			if (info == nullptr) {
				set_error(vformat(R"(Compiler bug (please report): member "%s" has no record.)", variable->identifier->name), variable);
				r_error = ERR_BUG;
				return nullptr;
			}
			const Address dst(Address::MEMBER, info->index, info->data_type);
			if (variable->use_conversion_assign) {
				gen->write_assign_with_conversion(dst, src);
			} else {
				gen->write_assign(dst, src);
			}
			if (src.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
		}
	}

	if (p_func == nullptr) {
		gen->set_initial_line(0);
	} else {
		if (optional_parameters > 0) {
			// The default values of the trailing optional parameters, in order.
			gen->start_parameters();
			for (int i = p_func->parameters.size() - optional_parameters; i < p_func->parameters.size(); i++) {
				const OVScriptParser::ParameterNode *parameter = p_func->parameters[i];
				const Address src = compile_expression(c, r_error, parameter->initializer);
				if (r_error != OK) {
					return nullptr;
				}
				gen->write_assign_default_parameter(c.parameters[parameter->identifier->name], src, parameter->use_conversion_assign);
				if (src.mode == Address::TEMPORARY) {
					gen->pop_temporary();
				}
			}
			gen->end_parameters();
		}

		if (p_func->body != nullptr) {
			r_error = compile_block(c, p_func->body, true, false);
			if (r_error != OK) {
				return nullptr;
			}
		}
		gen->set_initial_line(p_func->start_line);
	}

	OVScriptFunction *function = gen->write_end();
	if (function == nullptr) {
		// A table of the function outgrew what an operand can address.
		const String generator_error = gen->get_error();
		set_error(generator_error.is_empty() ? vformat(R"(The function "%s" could not be finished.)", func_name) : generator_error, p_func != nullptr ? static_cast<const Node *>(p_func) : static_cast<const Node *>(p_class));
		r_error = ERR_COMPILATION_FAILED;
		return nullptr;
	}

	if (is_initializer) {
		p_script->init_function = function;
	} else if (p_func == nullptr && !p_for_ready && !p_for_lambda) {
		p_script->implicit_initializer = function;
	} else if (p_func == nullptr && p_for_ready) {
		p_script->implicit_ready = function;
	}

	if (p_func != nullptr) {
		if (p_func->body != nullptr && p_func->body->has_return) {
			function->result_type = return_type;
			method_info.return_val = p_func->get_datatype().to_property_info(String());
		} else {
			function->result_type = OVScriptDataType();
			function->result_type.kind = OVScriptDataType::BUILTIN_TYPE;
			function->result_type.variant_type = Variant::NIL;
		}
		if (rest_slot >= 0) {
			function->rest_args_slot = rest_slot;
		}
		function->info = method_info;

		if (!p_for_lambda) {
			OVScriptFunction **existing = p_script->functions.getptr(func_name);
			if (existing != nullptr && *existing != function && *existing != nullptr) {
				memdelete(*existing);
			}
			p_script->functions[func_name] = function;
		}
	} else {
		function->info = method_info;
	}

	return function;
}
