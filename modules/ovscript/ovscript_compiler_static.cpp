#include "modules/ovscript/ovscript_compiler.h"

#include "modules/ovscript/ovscript_byte_codegen.h"

OVScriptFunction *OVScriptCompiler::compile_static_initializer(Error &r_error, OVScript *p_script, const ClassNode *p_class) {
	r_error = OK;
	static const StringName func_name = "@static_initializer";

	OVScriptByteCodeGenerator *generator = memnew(OVScriptByteCodeGenerator);
	CompileContext c;
	c.script = p_script;
	c.class_node = p_class;
	c.function_node = nullptr;
	c.function_name = func_name;
	c.is_static = true;
	c.generator = generator;

	OVScriptDataType return_type;
	return_type.kind = OVScriptDataType::BUILTIN_TYPE;
	return_type.variant_type = Variant::NIL;
	generator->write_start(p_script, func_name, true, Variant(), return_type);

	// The initializer always runs on the class that declares the variables.
	const Address class_addr(Address::CLASS);

	// Typed defaults first, so that every static variable holds a value of its
	// type before any initializer reads another one.
	for (const ClassNode::Member &member : p_class->members) {
		if (member.type != ClassNode::Member::VARIABLE || !member.variable->is_static) {
			continue;
		}
		const OVScriptDataType type = runtime_type_from_datatype(member.variable->get_datatype(), p_script);
		if (type.kind == OVScriptDataType::ANY_VALUE) {
			continue;
		}
		generator->write_newline(member.variable->start_line);
		bool constructed = true;
		Address temp;
		if (type.variant_type == Variant::DICTIONARY && type.has_container_element_types()) {
			temp = c.add_temporary(type);
			generator->write_construct_typed_dictionary(temp, type.get_container_element_type(0), type.has_container_element_type(1) ? type.get_container_element_type(1) : OVScriptDataType(), Vector<Address>());
		} else if (type.variant_type == Variant::ARRAY && type.has_container_element_types()) {
			temp = c.add_temporary(type);
			generator->write_construct_typed_array(temp, type.get_container_element_type(0), Vector<Address>());
		} else if (type.kind == OVScriptDataType::BUILTIN_TYPE) {
			temp = c.add_temporary(type);
			generator->write_construct(temp, type.variant_type, Vector<Address>());
		} else {
			constructed = false; // Engine-class and script types stay null.
		}
		if (constructed) {
			generator->write_set_static_variable(temp, class_addr, p_script->static_indices[member.variable->identifier->name].index);
			generator->pop_temporary();
		}
	}

	for (const ClassNode::Member &member : p_class->members) {
		if (member.type != ClassNode::Member::VARIABLE || !member.variable->is_static || !member.variable->initializer) {
			continue;
		}
		const OVScriptParser::VariableNode *variable = member.variable;
		generator->write_newline(variable->initializer->start_line);
		const Address src = compile_expression(c, r_error, variable->initializer, false, true);
		if (r_error) {
			memdelete(generator);
			return nullptr;
		}
		const Address temp = c.add_temporary(runtime_type_from_datatype(variable->get_datatype(), p_script));
		if (variable->use_conversion_assign) {
			generator->write_assign_with_conversion(temp, src);
		} else {
			generator->write_assign(temp, src);
		}
		if (src.mode == Address::TEMPORARY) {
			generator->pop_temporary();
		}
		generator->write_set_static_variable(temp, class_addr, p_script->static_indices[variable->identifier->name].index);
		generator->pop_temporary();
	}

	if (p_script->has_method(OVScriptLanguage::get_singleton()->hook_names._static_init)) {
		generator->write_newline(p_class->start_line);
		generator->write_call(Address(), class_addr, OVScriptLanguage::get_singleton()->hook_names._static_init, Vector<Address>());
	}

	generator->set_initial_line(p_class->start_line);
	OVScriptFunction *function = generator->write_end();
	if (!function) {
		set_error(generator->get_error(), p_class);
		r_error = ERR_COMPILATION_FAILED;
	}
	memdelete(generator);
	return function;
}

OVScriptCompiler::ScriptReplacementInfo OVScriptCompiler::get_script_replacement_info(OVScript *p_script) {
	ScriptReplacementInfo info;
	if (p_script->implicit_initializer) {
		info.implicit_initializer_lambdas = get_function_lambda_infos(p_script->implicit_initializer);
	}
	if (p_script->implicit_ready) {
		info.ready_initializer_lambdas = get_function_lambda_infos(p_script->implicit_ready);
	}
	if (p_script->static_initializer) {
		info.static_initializer_lambdas = get_function_lambda_infos(p_script->static_initializer);
	}
	for (const KeyValue<StringName, OVScriptFunction *> &E : p_script->functions) {
		info.member_function_lambdas.insert(E.key, get_function_lambda_infos(E.value));
	}
	for (const KeyValue<StringName, Ref<OVScript>> &E : p_script->inner_classes) {
		info.subclass_infos.insert(E.key, get_script_replacement_info(E.value.ptr()));
	}
	return info;
}

List<OVScriptCompiler::FunctionReplacementInfo> OVScriptCompiler::get_function_lambda_infos(OVScriptFunction *p_func) {
	List<FunctionReplacementInfo> infos;
	for (OVScriptFunction *lambda : p_func->lambda_functions) {
		infos.push_back(_get_function_replacement_info(lambda));
	}
	return infos;
}

OVScriptCompiler::FunctionReplacementInfo OVScriptCompiler::_get_function_replacement_info(OVScriptFunction *p_func) {
	FunctionReplacementInfo info;
	info.function = p_func;
	info.script = p_func->owner_script;
	info.argument_count = p_func->arg_count;
	info.default_argument_count = p_func->optional_arg_count;
	info.lambda_infos = get_function_lambda_infos(p_func); // Nested lambdas, to any depth.
	ERR_FAIL_NULL_V(info.script, info);
	const OVScript::LambdaCaptureInfo *capture = info.script->lambda_captures.getptr(p_func);
	if (capture) {
		info.capture_count = capture->capture_count;
		info.use_self = capture->uses_self;
	}
	return info;
}

void OVScriptCompiler::_get_function_ptr_replacements(HashMap<OVScriptFunction *, OVScriptFunction *> &r_replacements, const FunctionReplacementInfo &p_old_info, const FunctionReplacementInfo *p_new_info) {
	ERR_FAIL_COND(r_replacements.has(p_old_info.function));
	bool matches = false;
	if (p_new_info && p_old_info.capture_count == p_new_info->capture_count && p_old_info.use_self == p_new_info->use_self) {
		// A call with exactly the old required argument count must suit the new function.
		const int old_required = p_old_info.argument_count - p_old_info.default_argument_count;
		const int new_required = p_new_info->argument_count - p_new_info->default_argument_count;
		matches = new_required <= old_required && old_required <= p_new_info->argument_count;
	}
	if (matches) {
		r_replacements.insert(p_old_info.function, p_new_info->function);
		_get_function_ptr_replacements(r_replacements, p_old_info.lambda_infos, &p_new_info->lambda_infos);
	} else {
		r_replacements.insert(p_old_info.function, nullptr);
		_get_function_ptr_replacements(r_replacements, p_old_info.lambda_infos, (const List<FunctionReplacementInfo> *)nullptr);
	}
}

void OVScriptCompiler::_get_function_ptr_replacements(HashMap<OVScriptFunction *, OVScriptFunction *> &r_replacements, const List<FunctionReplacementInfo> &p_old_infos, const List<FunctionReplacementInfo> *p_new_infos) {
	// Lists of different lengths pair nothing.
	const bool paired = p_new_infos && p_new_infos->size() == p_old_infos.size();
	const List<FunctionReplacementInfo>::Element *new_element = paired ? p_new_infos->front() : nullptr;
	for (const FunctionReplacementInfo &old_info : p_old_infos) {
		_get_function_ptr_replacements(r_replacements, old_info, new_element ? &new_element->get() : nullptr);
		if (new_element) {
			new_element = new_element->next();
		}
	}
}

void OVScriptCompiler::_get_function_ptr_replacements(HashMap<OVScriptFunction *, OVScriptFunction *> &r_replacements, const ScriptReplacementInfo &p_old_info, const ScriptReplacementInfo *p_new_info) {
	_get_function_ptr_replacements(r_replacements, p_old_info.implicit_initializer_lambdas, p_new_info ? &p_new_info->implicit_initializer_lambdas : nullptr);
	_get_function_ptr_replacements(r_replacements, p_old_info.ready_initializer_lambdas, p_new_info ? &p_new_info->ready_initializer_lambdas : nullptr);
	_get_function_ptr_replacements(r_replacements, p_old_info.static_initializer_lambdas, p_new_info ? &p_new_info->static_initializer_lambdas : nullptr);
	for (const KeyValue<StringName, List<FunctionReplacementInfo>> &E : p_old_info.member_function_lambdas) {
		const List<FunctionReplacementInfo> *new_list = p_new_info ? p_new_info->member_function_lambdas.getptr(E.key) : nullptr;
		_get_function_ptr_replacements(r_replacements, E.value, new_list);
	}
	for (const KeyValue<StringName, ScriptReplacementInfo> &E : p_old_info.subclass_infos) {
		const ScriptReplacementInfo *new_inner = p_new_info ? p_new_info->subclass_infos.getptr(E.key) : nullptr;
		_get_function_ptr_replacements(r_replacements, E.value, new_inner);
	}
}
