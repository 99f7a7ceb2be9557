#include "modules/ovscript/ovscript_compiler.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "modules/ovscript/ovscript_utility_functions.h"

namespace {

typedef OVScriptCodeGenerator::Address CallsAddress;

constexpr int CALLS_MAX_CHAIN = 1024;

void calls_pop_if_temporary(OVScriptCodeGenerator *p_generator, const CallsAddress &p_address) {
	if (p_address.mode == CallsAddress::TEMPORARY) {
		p_generator->pop_temporary();
	}
}

StringName calls_engine_base_class(const OVScript *p_script) {
	StringName native;
	int steps = 0;
	for (const OVScript *script = p_script; script != nullptr && steps < CALLS_MAX_CHAIN; script = script->base.ptr(), steps++) {
		if (script->native.is_valid()) {
			native = script->native->get_name();
		}
	}
	return native;
}

// The engine class behind a value of an object type.
StringName calls_engine_class_of(const OVScriptDataType &p_type) {
	if (p_type.kind == OVScriptDataType::ENGINE_CLASS) {
		return p_type.engine_class;
	}
	if (p_type.engine_class != StringName()) {
		return p_type.engine_class;
	}
	return p_type.script_class != nullptr ? p_type.script_class->get_instance_base_type() : StringName();
}

// Whether a script function of that name exists on the script's chain.
bool calls_script_chain_has_function(const Script *p_script, const StringName &p_name) {
	int steps = 0;
	for (const Script *script = p_script; script != nullptr && steps < CALLS_MAX_CHAIN; steps++) {
		const OVScript *ovscript = Object::cast_to<OVScript>(script);
		if (ovscript != nullptr) {
			if (ovscript->functions.has(p_name)) {
				return true;
			}
			script = ovscript->base.ptr();
		} else {
			return script->has_method(p_name);
		}
	}
	return false;
}

// Values whose changes must be written back where they were read from:
// untyped values (decided when the code runs) and built-in types that are
// copied, not shared.
bool calls_is_by_value(const CallsAddress &p_address) {
	if (p_address.mode == CallsAddress::SELF || p_address.mode == CallsAddress::CLASS) {
		return false; // Objects.
	}
	const OVScriptDataType &p_type = p_address.type;
	switch (p_type.kind) {
		case OVScriptDataType::ANY_VALUE:
			return true;
		case OVScriptDataType::BUILTIN_TYPE:
			return !Variant::is_type_shared(p_type.variant_type);
		default:
			return false; // Objects.
	}
}

} // namespace

bool OVScriptCompiler::is_exact_type(const PropertyInfo &p_par_type, const OVScriptDataType &p_arg_type) {
	if (p_arg_type.kind == OVScriptDataType::ANY_VALUE || p_par_type.type == Variant::NIL) {
		return false;
	}
	if (p_par_type.type == Variant::OBJECT) {
		if (p_arg_type.kind == OVScriptDataType::BUILTIN_TYPE) {
			return false;
		}
		const StringName class_name = calls_engine_class_of(p_arg_type);
		if (class_name == StringName()) {
			return false;
		}
		return p_par_type.class_name == class_name || ClassDB::is_parent_class(class_name, p_par_type.class_name);
	}
	return p_arg_type.kind == OVScriptDataType::BUILTIN_TYPE && p_arg_type.variant_type == p_par_type.type;
}

bool OVScriptCompiler::can_use_validated_call(const MethodBind *p_method, const Vector<OVScriptCompiler::Address> &p_arguments) {
	if (p_method == nullptr || p_method->is_vararg()) {
		return false;
	}
	// A call that leaves arguments to their defaults is never validated.
	if (p_method->get_argument_count() != p_arguments.size()) {
		return false;
	}
	MethodInfo info;
	if (!ClassDB::get_method_info(p_method->get_instance_class(), p_method->get_name(), &info)) {
		return false;
	}
	if (info.arguments.size() != p_arguments.size()) {
		return false;
	}
	for (int i = 0; i < p_arguments.size(); i++) {
		if (!is_exact_type(info.arguments[i], p_arguments[i].type)) {
			return false;
		}
	}
	return true;
}

OVScriptCompiler::Address OVScriptCompiler::open_checked_result(CompileContext &c, const Address &p_result) {
	if (p_result.mode == Address::NIL || p_result.type.kind == OVScriptDataType::ANY_VALUE) {
		return p_result;
	}
	return c.add_temporary();
}

void OVScriptCompiler::close_checked_result(CompileContext &c, const Address &p_result, const Address &p_raw) {
	if (p_raw.mode == p_result.mode && p_raw.index == p_result.index) {
		return;
	}
	c.generator->write_assign_with_conversion(p_result, p_raw);
	c.generator->pop_temporary();
}

void OVScriptCompiler::write_method_bind_call(CompileContext &c, const Address &p_result, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) {
	if (can_use_validated_call(p_method, p_arguments)) {
		c.generator->write_call_method_bind_validated(p_result, p_base, p_method, p_arguments);
		return;
	}
	// The checked form may fail when the code runs and leave nil behind.
	Address raw = open_checked_result(c, p_result);
	c.generator->write_call_method_bind(raw, p_base, p_method, p_arguments);
	close_checked_result(c, p_result, raw);
}

bool OVScriptCompiler::class_defines_function(const ClassNode *p_class, const StringName &p_name) const {
	int steps = 0;
	const ClassNode *class_node = p_class;
	while (class_node != nullptr && steps < CALLS_MAX_CHAIN) {
		if (class_node->has_member(p_name) && class_node->get_member(p_name).type == ClassNode::Member::FUNCTION) {
			return true;
		}
		const DataType &base = class_node->base_type;
		if (base.kind == DataType::CLASS) {
			class_node = base.class_type;
		} else {
			return base.kind == DataType::SCRIPT && calls_script_chain_has_function(base.script_type.ptr(), p_name);
		}
		steps++;
	}
	return false;
}

OVScriptCompiler::Address OVScriptCompiler::compile_call(CompileContext &c, Error &r_error, const OVScriptParser::CallNode *p_call, bool p_root) {
	typedef OVScriptParser P;
	OVScriptCodeGenerator *gen = c.generator;

	const bool awaited = awaited_node == p_call;
	// Under await the call may hand back the state of a suspended call, which
	// only the await reads: its slot stays untyped.
	const Address result = p_root ? Address() : c.add_temporary(awaited ? OVScriptDataType() : node_runtime_type(c, p_call));

	Vector<Address> arguments;
	for (const P::ExpressionNode *argument : p_call->arguments) {
		Address value = compile_expression(c, r_error, argument);
		if (r_error) {
			return Address();
		}
		arguments.push_back(value);
	}

	const StringName &name = p_call->function_name;
	const P::ExpressionNode *callee = p_call->callee;

	if (p_call->is_super) {
		Address raw = open_checked_result(c, result);
		gen->write_super_call(raw, name, arguments);
		close_checked_result(c, result, raw);
	} else if (callee != nullptr && callee->type == P::Node::IDENTIFIER) {
		const Variant::Type builtin_type = OVScriptParser::get_builtin_type(name);
		const StringName native = calls_engine_base_class(c.script);
		if (builtin_type < Variant::VARIANT_MAX) {
			gen->write_construct(result, builtin_type, arguments);
		} else if (Variant::has_utility_function(name)) {
			gen->write_call_utility(result, name, arguments);
		} else if (OVScriptUtilityRegistry::function_exists(name)) {
			gen->write_call_ovscript_utility(result, name, arguments);
		} else if (native != StringName() && ClassDB::has_method(native, name) && !class_defines_function(c.class_node, name) && !calls_script_chain_has_function(c.script, name)) {
			// An engine method of the base class; a script function of the
			// same name is called as the script function, which is what the
			// arguments were checked against.
			MethodBind *method = ClassDB::get_method(native, name);
			if (method == nullptr) {
				return fail_expression(r_error, "Compiler bug (please report): Engine method " + String(name) + " has no binding.", callee);
			}
			write_method_bind_call(c, result, Address(Address::SELF), method, arguments);
		} else if (p_call->is_static || c.is_static || (c.function_node != nullptr && c.function_node->is_static) || name == StringName("new")) {
			Address raw = open_checked_result(c, result);
			if (awaited) {
				gen->write_call_async(raw, Address(Address::CLASS), name, arguments);
			} else {
				gen->write_call(raw, Address(Address::CLASS), name, arguments);
			}
			close_checked_result(c, result, raw);
		} else {
			Address raw = open_checked_result(c, result);
			if (awaited) {
				gen->write_call_self_async(raw, name, arguments);
			} else {
				gen->write_call_self(raw, name, arguments);
			}
			close_checked_result(c, result, raw);
		}
	} else if (callee != nullptr && callee->type == P::Node::SUBSCRIPT) {
		const P::SubscriptNode *subscript = static_cast<const P::SubscriptNode *>(callee);
		if (!subscript->is_attribute) {
			return fail_expression(r_error, "Cannot call something that isn't a function.", callee);
		}
		const P::ExpressionNode *base_node = subscript->base;
		const StringName base_name = base_node->type == P::Node::IDENTIFIER ? static_cast<const P::IdentifierNode *>(base_node)->name : StringName();
		const Variant::Type base_builtin = base_node->type == P::Node::IDENTIFIER ? OVScriptParser::get_builtin_type(base_name) : Variant::VARIANT_MAX;
		const bool base_is_engine_class = base_node->type == P::Node::IDENTIFIER && static_cast<const P::IdentifierNode *>(base_node)->source == P::IdentifierNode::NATIVE_CLASS;
		const bool engine_singleton = Engine::get_singleton() != nullptr && Engine::get_singleton()->has_singleton(base_name);

		if (base_builtin < Variant::VARIANT_MAX) {
			gen->write_call_builtin_type_static(result, base_builtin, name, arguments);
		} else if (base_is_engine_class && name != StringName("new") && !engine_singleton) {
			MethodBind *method = ClassDB::get_method(base_name, name);
			if (method != nullptr && can_use_validated_call(method, arguments)) {
				gen->write_call_native_static_validated(result, method, arguments);
			} else {
				Address raw = open_checked_result(c, result);
				gen->write_call_native_static(raw, base_name, name, arguments);
				close_checked_result(c, result, raw);
			}
		} else {
			Address base = compile_expression(c, r_error, base_node);
			if (r_error) {
				return Address();
			}
			if (awaited) {
				Address raw = open_checked_result(c, result);
				gen->write_call_async(raw, base, name, arguments);
				close_checked_result(c, result, raw);
			} else if (base.type.kind == OVScriptDataType::BUILTIN_TYPE) {
				gen->write_call_builtin_type(result, base, base.type.variant_type, name, arguments);
			} else {
				MethodBind *method = nullptr;
				if (base.type.kind != OVScriptDataType::ANY_VALUE) {
					const StringName class_name = calls_engine_class_of(base.type);
					// A script function shadows an engine method of the same name.
					const DataType base_datatype = base_node->get_datatype();
					const bool script_function = (base_datatype.kind == DataType::CLASS && !base_datatype.is_meta_type && class_defines_function(base_datatype.class_type, name)) || calls_script_chain_has_function(base.type.script_class, name);
					if (!script_function && class_name != StringName() && ClassDB::class_exists(class_name) && ClassDB::is_class_exposed(class_name) && ClassDB::has_method(class_name, name)) {
						method = ClassDB::get_method(class_name, name);
					}
				}
				if (method != nullptr) {
					write_method_bind_call(c, result, base, method, arguments);
				} else {
					Address raw = open_checked_result(c, result);
					gen->write_call(raw, base, name, arguments);
					close_checked_result(c, result, raw);
				}
			}
			calls_pop_if_temporary(gen, base);
		}
	} else {
		return fail_expression(r_error, "Compiler bug (please report): incorrect callee type in call node.", callee != nullptr ? callee : p_call);
	}

	for (const Address &argument : arguments) {
		calls_pop_if_temporary(gen, argument);
	}
	return result;
}

OVScriptCompiler::Address OVScriptCompiler::compile_assignment(CompileContext &c, Error &r_error, const OVScriptParser::AssignmentNode *p_assignment) {
	const OVScriptParser::ExpressionNode *assignee = p_assignment->assignee;
	if (assignee != nullptr && assignee->type == OVScriptParser::Node::IDENTIFIER) {
		return compile_identifier_assignment(c, r_error, p_assignment);
	}
	if (assignee != nullptr && assignee->type == OVScriptParser::Node::SUBSCRIPT) {
		return compile_subscript_assignment(c, r_error, p_assignment);
	}
	return fail_expression(r_error, "Compiler bug (please report): Expected the assignee to be an identifier here.", assignee != nullptr ? static_cast<const Node *>(assignee) : p_assignment);
}

OVScriptCompiler::Address OVScriptCompiler::compile_identifier_assignment(CompileContext &c, Error &r_error, const OVScriptParser::AssignmentNode *p_assignment) {
	OVScriptCodeGenerator *gen = c.generator;
	const OVScriptParser::IdentifierNode *assignee = static_cast<const OVScriptParser::IdentifierNode *>(p_assignment->assignee);
	const StringName &name = assignee->name;
	const bool has_operation = p_assignment->operation != OVScriptParser::AssignmentNode::OP_NONE;

	// A property of the engine base class: set through the object.
	if (_is_class_member_property(c, name)) {
		Address value = compile_expression(c, r_error, p_assignment->assigned_value);
		if (r_error) {
			return Address();
		}
		Address to_assign = value;
		if (has_operation) {
			Address op_result = c.add_temporary(node_runtime_type(c, p_assignment));
			Address current = c.add_temporary(node_runtime_type(c, assignee));
			gen->write_get_member(current, name);
			gen->write_binary_operator(op_result, p_assignment->variant_op, current, value);
			gen->pop_temporary();
			to_assign = op_result;
		}
		gen->write_set_member(to_assign, name);
		calls_pop_if_temporary(gen, to_assign);
		if (has_operation) {
			calls_pop_if_temporary(gen, value);
		}
		return Address();
	}

	Address target;
	StringName setter;
	bool is_member = false;
	bool is_static_variable = false;
	Address static_class;
	int static_index = 0;
	OVScriptDataType static_type;

	if (!is_local_or_parameter(c, name) && c.script != nullptr) {
		HashMap<StringName, OVScript::MemberInfo>::ConstIterator member = c.script->member_indices.find(name);
		if (member) {
			target = Address(Address::MEMBER, member->value.index, member->value.data_type);
			setter = member->value.setter;
			is_member = true;
		} else {
			int steps = 0;
			for (OVScript *script = c.script; script != nullptr && steps < CALLS_MAX_CHAIN; script = script->base.ptr(), steps++) {
				HashMap<StringName, OVScript::MemberInfo>::ConstIterator variable = script->static_indices.find(name);
				if (variable) {
					static_class = c.add_constant(Variant(script));
					static_index = variable->value.index;
					static_type = variable->value.data_type;
					setter = variable->value.setter;
					is_static_variable = true;
					break;
				}
			}
		}
	}
	if (!is_member && !is_static_variable) {
		target = compile_expression(c, r_error, assignee);
		if (r_error) {
			return Address();
		}
	}

	Address value = compile_expression(c, r_error, p_assignment->assigned_value);
	if (r_error) {
		return Address();
	}

	Address to_assign = value;
	if (has_operation) {
		Address op_result = c.add_temporary(node_runtime_type(c, p_assignment));
		Address current = compile_expression(c, r_error, assignee);
		if (r_error) {
			return Address();
		}
		gen->write_binary_operator(op_result, p_assignment->variant_op, current, value);
		calls_pop_if_temporary(gen, current);
		to_assign = op_result;
	}

	if (setter == StringName() || setter == c.function_name) {
		// Inside the setter itself the value is stored directly.
		if (is_static_variable) {
			Address temp = c.add_temporary(static_type);
			if (p_assignment->use_conversion_assign) {
				gen->write_assign_with_conversion(temp, to_assign);
			} else {
				gen->write_assign(temp, to_assign);
			}
			gen->write_set_static_variable(temp, static_class, static_index);
			gen->pop_temporary();
		} else if (p_assignment->use_conversion_assign) {
			gen->write_assign_with_conversion(target, to_assign);
		} else {
			gen->write_assign(target, to_assign);
		}
	} else {
		Vector<Address> setter_arguments;
		setter_arguments.push_back(to_assign);
		gen->write_call(Address(), Address(is_static_variable ? Address::CLASS : Address::SELF), setter, setter_arguments);
	}

	calls_pop_if_temporary(gen, to_assign);
	if (has_operation) {
		calls_pop_if_temporary(gen, value);
	}
	calls_pop_if_temporary(gen, target);
	return Address();
}

OVScriptCompiler::Address OVScriptCompiler::compile_subscript_assignment(CompileContext &c, Error &r_error, const OVScriptParser::AssignmentNode *p_assignment) {
	typedef OVScriptParser P;
	OVScriptCodeGenerator *gen = c.generator;
	const P::SubscriptNode *assignee = static_cast<const P::SubscriptNode *>(p_assignment->assignee);
	const bool has_operation = p_assignment->operation != P::AssignmentNode::OP_NONE;

	// The levels from the assignee down to the first node that is not a
	// subscript, which holds the value that the chain changes.
	Vector<const P::SubscriptNode *> chain;
	const P::ExpressionNode *root = assignee;
	while (root->type == P::Node::SUBSCRIPT) {
		const P::SubscriptNode *level = static_cast<const P::SubscriptNode *>(root);
		chain.push_back(level);
		root = level->base;
	}

	// Where the root value is written back to, once changed.
	StringName class_property;
	bool has_class_property = false;
	bool has_member_property = false;
	bool member_is_static = false;
	Address member_target;
	StringName member_setter;
	Address static_class;
	int static_index = 0;
	OVScriptDataType static_type;

	if (root->type == P::Node::IDENTIFIER) {
		const StringName &name = static_cast<const P::IdentifierNode *>(root)->name;
		if (_is_class_member_property(c, name)) {
			class_property = name;
			has_class_property = true;
		} else if (!is_local_or_parameter(c, name) && c.script != nullptr) {
			HashMap<StringName, OVScript::MemberInfo>::ConstIterator member = c.script->member_indices.find(name);
			if (member) {
				member_target = Address(Address::MEMBER, member->value.index, member->value.data_type);
				member_setter = member->value.setter;
				has_member_property = true;
			} else {
				int steps = 0;
				for (OVScript *script = c.script; script != nullptr && steps < CALLS_MAX_CHAIN; script = script->base.ptr(), steps++) {
					HashMap<StringName, OVScript::MemberInfo>::ConstIterator variable = script->static_indices.find(name);
					if (variable) {
						static_class = c.add_constant(Variant(script));
						static_index = variable->value.index;
						static_type = variable->value.data_type;
						member_setter = variable->value.setter;
						has_member_property = true;
						member_is_static = true;
						break;
					}
				}
			}
		}
	}
	const bool calls_setter = has_member_property && member_setter != StringName() && member_setter != c.function_name;

	Address base = compile_expression(c, r_error, root);
	if (r_error) {
		return Address();
	}
	Address prev_base = base;
	if (base.mode == Address::MEMBER && has_member_property && !member_is_static && calls_setter && calls_is_by_value(base)) {
		// The value is changed in a copy that the setter receives at the end.
		Address base_temp = c.add_temporary(base.type);
		gen->write_assign(base_temp, base);
		prev_base = base_temp;
	}

	struct ChainLevel {
		bool is_named = false;
		Address base;
		Address key;
		StringName name;
	};
	Vector<ChainLevel> levels; // The level nearest the root first.

	for (int i = chain.size() - 1; i >= 1; i--) {
		const P::SubscriptNode *level = chain[i];
		Address value = c.add_temporary(node_runtime_type(c, level));
		ChainLevel record;
		record.base = prev_base;
		if (level->is_attribute) {
			record.is_named = true;
			record.name = level->attribute->name;
			gen->write_get_named(value, record.name, prev_base);
		} else {
			record.key = compile_expression(c, r_error, level->index);
			if (r_error) {
				return Address();
			}
			gen->write_get(value, record.key, prev_base);
		}
		levels.push_back(record);
		prev_base = value;
	}

	Address value = compile_expression(c, r_error, p_assignment->assigned_value);
	if (r_error) {
		return Address();
	}
	StringName name;
	Address key;
	if (assignee->is_attribute) {
		name = assignee->attribute->name;
	} else {
		key = compile_expression(c, r_error, assignee->index);
		if (r_error) {
			return Address();
		}
	}

	Address to_assign = value;
	if (has_operation) {
		Address op_result = c.add_temporary(node_runtime_type(c, p_assignment));
		Address current = c.add_temporary(node_runtime_type(c, assignee));
		if (assignee->is_attribute) {
			gen->write_get_named(current, name, prev_base);
		} else {
			gen->write_get(current, key, prev_base);
		}
		gen->write_binary_operator(op_result, p_assignment->variant_op, current, value);
		gen->pop_temporary();
		if (value.mode == Address::TEMPORARY) {
			gen->pop_temporary();
		}
		to_assign = op_result;
	}

	if (assignee->is_attribute) {
		gen->write_set_named(prev_base, name, to_assign);
	} else {
		gen->write_set(prev_base, key, to_assign);
		calls_pop_if_temporary(gen, key);
	}
	calls_pop_if_temporary(gen, to_assign);

	// Values copied on read go back into the level they came from; an
	// untyped one only when it turns out not to be shared.
	Address assigned = prev_base;
	for (int i = levels.size() - 1; i >= 0; i--) {
		const ChainLevel &level = levels[i];
		if (calls_is_by_value(assigned)) {
			const bool untyped = assigned.type.kind == OVScriptDataType::ANY_VALUE;
			if (untyped) {
				gen->write_jump_if_shared(assigned);
			}
			if (level.is_named) {
				gen->write_set_named(level.base, level.name, assigned);
			} else {
				gen->write_set(level.base, level.key, assigned);
			}
			if (untyped) {
				gen->write_end_jump_if_shared();
			}
		}
		if (!level.is_named) {
			calls_pop_if_temporary(gen, level.key);
		}
		calls_pop_if_temporary(gen, assigned);
		assigned = level.base;
	}

	if (calls_is_by_value(assigned)) {
		const bool untyped = assigned.type.kind == OVScriptDataType::ANY_VALUE;
		if (untyped) {
			gen->write_jump_if_shared(assigned);
		}
		if (has_class_property) {
			gen->write_set_member(assigned, class_property);
		} else if (has_member_property) {
			if (calls_setter) {
				Vector<Address> setter_arguments;
				setter_arguments.push_back(assigned);
				gen->write_call(Address(), Address(member_is_static ? Address::CLASS : Address::SELF), member_setter, setter_arguments);
			} else if (member_is_static) {
				Address temp = c.add_temporary(static_type);
				gen->write_assign(temp, assigned);
				gen->write_set_static_variable(temp, static_class, static_index);
				gen->pop_temporary();
			} else {
				gen->write_assign(member_target, assigned);
			}
		}
		if (untyped) {
			gen->write_end_jump_if_shared();
		}
	}
	calls_pop_if_temporary(gen, assigned);
	return Address();
}
