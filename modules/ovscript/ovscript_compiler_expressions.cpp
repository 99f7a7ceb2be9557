#include "modules/ovscript/ovscript_compiler.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "modules/ovscript/ovscript_cache.h"

namespace {

typedef OVScriptCodeGenerator::Address CompilerAddress;

// Base-script chains come from loaded scripts; a walk never runs longer
// than this, even over a chain that a broken load left cyclic.
constexpr int COMPILER_MAX_CHAIN = 1024;

void compiler_pop_if_temporary(OVScriptCodeGenerator *p_generator, const CompilerAddress &p_address) {
	if (p_address.mode == CompilerAddress::TEMPORARY) {
		p_generator->pop_temporary();
	}
}

// The engine class at the root of a script's base chain.
StringName compiler_engine_base_class(const OVScript *p_script) {
	StringName native;
	int steps = 0;
	for (const OVScript *script = p_script; script != nullptr && steps < COMPILER_MAX_CHAIN; script = script->base.ptr(), steps++) {
		if (script->native.is_valid()) {
			native = script->native->get_name();
		}
	}
	return native;
}

// Counts one level of expression nesting for as long as it lives.
struct CompilerDepthScope {
	int &depth;
	explicit CompilerDepthScope(int &p_depth) :
			depth(p_depth) { depth++; }
	~CompilerDepthScope() { depth--; }
};

} // namespace

OVScriptCompiler::Address OVScriptCompiler::CompileContext::add_constant(const Variant &p_constant) {
	OVScriptDataType type;
	type.kind = OVScriptDataType::BUILTIN_TYPE;
	type.variant_type = p_constant.get_type();
	if (p_constant.get_type() == Variant::OBJECT) {
		Object *object = p_constant.get_validated_object();
		if (object == nullptr) {
			type.variant_type = Variant::NIL;
		} else {
			type.kind = OVScriptDataType::ENGINE_CLASS;
			type.engine_class = object->get_class_name();
			Ref<Script> script(Object::cast_to<Script>(object->get_script().get_validated_object()));
			if (script.is_valid()) {
				type.kind = Object::cast_to<OVScript>(script.ptr()) != nullptr ? OVScriptDataType::OVSCRIPT_CLASS : OVScriptDataType::SCRIPT_CLASS;
				type.script_class = script.ptr();
				type.script_class_ref = script;
			}
		}
	}
	return Address(Address::CONSTANT, generator->add_or_get_constant(p_constant), type);
}

OVScriptCompiler::Address OVScriptCompiler::CompileContext::add_temporary(const OVScriptDataType &p_type) {
	return Address(Address::TEMPORARY, generator->add_temporary(p_type), p_type);
}

void OVScriptCompiler::CompileContext::start_block() {
	locals_stack.push_back(locals);
	generator->start_block();
}

void OVScriptCompiler::CompileContext::end_block() {
	if (!locals_stack.is_empty()) {
		locals = locals_stack.back()->get();
		locals_stack.erase(locals_stack.back());
	}
	generator->end_block();
}

OVScriptCompiler::Address OVScriptCompiler::fail_expression(Error &r_error, const String &p_message, const OVScriptParser::Node *p_node) {
	set_error(p_message, p_node);
	r_error = ERR_COMPILATION_FAILED;
	return Address();
}

OVScriptDataType OVScriptCompiler::node_runtime_type(const CompileContext &c, const OVScriptParser::Node *p_node, bool p_handle_metatype) const {
	return runtime_type_from_datatype(p_node->get_datatype(), c.script, p_handle_metatype);
}

bool OVScriptCompiler::is_local_or_parameter(OVScriptCompiler::CompileContext &c, const StringName &p_name) {
	return c.parameters.has(p_name) || c.locals.has(p_name);
}

bool OVScriptCompiler::_is_class_member_property(OVScriptCompiler::CompileContext &c, const StringName &p_name) {
	if (c.function_node != nullptr && c.function_node->is_static) {
		return false;
	}
	if (is_local_or_parameter(c, p_name)) {
		return false;
	}
	const OVScriptNativeClass *nc = nullptr;
	int steps = 0;
	for (const OVScript *script = c.script; script != nullptr && steps < COMPILER_MAX_CHAIN; script = script->base.ptr(), steps++) {
		if (script->native.is_valid()) {
			nc = script->native.ptr();
		}
	}
	ERR_FAIL_NULL_V(nc, false);
	return ClassDB::has_property(nc->get_name(), p_name);
}

OVScriptCompiler::Address OVScriptCompiler::compile_expression(OVScriptCompiler::CompileContext &c, Error &r_error, const OVScriptParser::ExpressionNode *p_expression, bool p_root, bool p_initializer) {
	typedef OVScriptParser P;

	if (p_expression == nullptr) {
		return fail_expression(r_error, "Compiler bug (please report): Unexpected node in parse tree while parsing expression.", nullptr);
	}
	CompilerDepthScope depth_scope(compile_depth);
	if (compile_depth > MAX_COMPILE_DEPTH) {
		return fail_expression(r_error, "Expression is too deeply nested.", p_expression);
	}

	// A value the analyzer folded costs no instruction; a class of this
	// script used as a value is compiled by its kind instead.
	if (p_expression->is_constant) {
		const DataType datatype = p_expression->get_datatype();
		if (!(datatype.is_meta_type && datatype.kind == DataType::CLASS)) {
			return c.add_constant(p_expression->reduced_value);
		}
	}

	OVScriptCodeGenerator *gen = c.generator;

	switch (p_expression->type) {
		case P::Node::LITERAL:
			return c.add_constant(static_cast<const P::LiteralNode *>(p_expression)->value);

		case P::Node::PRELOAD:
			return c.add_constant(Variant(static_cast<const P::PreloadNode *>(p_expression)->resource.ptr()));

		case P::Node::SELF: {
			if (c.is_static || (c.function_node != nullptr && c.function_node->is_static)) {
				return fail_expression(r_error, "'self' not present in static function.", p_expression);
			}
			return Address(Address::SELF);
		}

		case P::Node::IDENTIFIER:
			return compile_identifier(c, r_error, static_cast<const P::IdentifierNode *>(p_expression), p_initializer);

		case P::Node::GET_NODE: {
			const P::GetNodeNode *get_node = static_cast<const P::GetNodeNode *>(p_expression);
			Vector<Address> arguments;
			arguments.push_back(c.add_constant(NodePath(get_node->full_path)));
			Address result = c.add_temporary(node_runtime_type(c, get_node));
			MethodBind *method = ClassDB::get_method(StringName("Node"), StringName("get_node"));
			if (method == nullptr) {
				// Without the engine method, the call goes by name.
				Address raw = open_checked_result(c, result);
				gen->write_call(raw, Address(Address::SELF), StringName("get_node"), arguments);
				close_checked_result(c, result, raw);
			} else {
				write_method_bind_call(c, result, Address(Address::SELF), method, arguments);
			}
			return result;
		}

		case P::Node::UNARY_OPERATOR: {
			const P::UnaryOpNode *unary = static_cast<const P::UnaryOpNode *>(p_expression);
			Address result = c.add_temporary(node_runtime_type(c, unary));
			Address operand = compile_expression(c, r_error, unary->operand);
			if (r_error) {
				return Address();
			}
			gen->write_unary_operator(result, unary->variant_op, operand);
			compiler_pop_if_temporary(gen, operand);
			return result;
		}

		case P::Node::BINARY_OPERATOR: {
			const P::BinaryOpNode *binary = static_cast<const P::BinaryOpNode *>(p_expression);
			Address result = c.add_temporary(node_runtime_type(c, binary));
			Address left;
			Address right;
			if (binary->operation == P::BinaryOpNode::OP_LOGIC_AND || binary->operation == P::BinaryOpNode::OP_LOGIC_OR) {
				// The right operand's code runs only when the left one does not decide.
				const bool is_and = binary->operation == P::BinaryOpNode::OP_LOGIC_AND;
				left = compile_expression(c, r_error, binary->left_operand);
				if (r_error) {
					return Address();
				}
				if (is_and) {
					gen->write_and_left_operand(left);
				} else {
					gen->write_or_left_operand(left);
				}
				right = compile_expression(c, r_error, binary->right_operand);
				if (r_error) {
					return Address();
				}
				if (is_and) {
					gen->write_and_right_operand(right);
					gen->write_end_and(result);
				} else {
					gen->write_or_right_operand(right);
					gen->write_end_or(result);
				}
			} else {
				left = compile_expression(c, r_error, binary->left_operand);
				if (r_error) {
					return Address();
				}
				right = compile_expression(c, r_error, binary->right_operand);
				if (r_error) {
					return Address();
				}
				gen->write_binary_operator(result, binary->variant_op, left, right);
			}
			compiler_pop_if_temporary(gen, right);
			compiler_pop_if_temporary(gen, left);
			return result;
		}

		case P::Node::TERNARY_OPERATOR: {
			const P::TernaryOpNode *ternary = static_cast<const P::TernaryOpNode *>(p_expression);
			Address result = c.add_temporary(node_runtime_type(c, ternary));
			gen->write_start_ternary(result);

			Address condition = compile_expression(c, r_error, ternary->condition);
			if (r_error) {
				return Address();
			}
			gen->write_ternary_condition(condition);
			compiler_pop_if_temporary(gen, condition);

			Address true_value = compile_expression(c, r_error, ternary->true_expr);
			if (r_error) {
				return Address();
			}
			gen->write_ternary_true_expr(true_value);
			compiler_pop_if_temporary(gen, true_value);

			Address false_value = compile_expression(c, r_error, ternary->false_expr);
			if (r_error) {
				return Address();
			}
			gen->write_ternary_false_expr(false_value);
			compiler_pop_if_temporary(gen, false_value);

			gen->write_end_ternary();
			return result;
		}

		case P::Node::TYPE_TEST: {
			const P::TypeTestNode *type_test = static_cast<const P::TypeTestNode *>(p_expression);
			Address result = c.add_temporary(node_runtime_type(c, type_test));
			Address operand = compile_expression(c, r_error, type_test->operand);
			if (r_error) {
				return Address();
			}
			const OVScriptDataType tested = runtime_type_from_datatype(type_test->test_datatype, c.script, false);
			if (!error_message.is_empty()) {
				r_error = ERR_COMPILATION_FAILED;
				return Address();
			}
			if (tested.kind != OVScriptDataType::ANY_VALUE) {
				gen->write_type_test(result, operand, tested);
			} else {
				gen->write_assign_true(result);
			}
			compiler_pop_if_temporary(gen, operand);
			return result;
		}

		case P::Node::CAST: {
			const P::CastNode *cast = static_cast<const P::CastNode *>(p_expression);
			const OVScriptDataType cast_type = node_runtime_type(c, cast, false);
			if (cast_type.kind == OVScriptDataType::ANY_VALUE) {
				// A cast to an untyped value is the value itself.
				return compile_expression(c, r_error, cast->operand);
			}
			Address result = c.add_temporary(cast_type);
			Address operand = compile_expression(c, r_error, cast->operand);
			if (r_error) {
				return Address();
			}
			gen->write_cast(result, operand, cast_type);
			compiler_pop_if_temporary(gen, operand);
			return result;
		}

		case P::Node::ARRAY: {
			const P::ArrayNode *array = static_cast<const P::ArrayNode *>(p_expression);
			const OVScriptDataType array_type = node_runtime_type(c, array);
			Address result = c.add_temporary(array_type);
			Vector<Address> values;
			for (const P::ExpressionNode *element : array->elements) {
				Address value = compile_expression(c, r_error, element);
				if (r_error) {
					return Address();
				}
				values.push_back(value);
			}
			if (array_type.has_container_element_type(0)) {
				gen->write_construct_typed_array(result, array_type.get_container_element_type(0), values);
			} else {
				gen->write_construct_array(result, values);
			}
			for (const Address &value : values) {
				compiler_pop_if_temporary(gen, value);
			}
			return result;
		}

		case P::Node::DICTIONARY: {
			const P::DictionaryNode *dictionary = static_cast<const P::DictionaryNode *>(p_expression);
			const OVScriptDataType dictionary_type = node_runtime_type(c, dictionary);
			Address result = c.add_temporary(dictionary_type);
			Vector<Address> elements;
			for (const P::DictionaryNode::Pair &pair : dictionary->elements) {
				if (dictionary->style == P::DictionaryNode::LUA_TABLE) {
					// "{ name = value }": the written name is the key.
					Variant key = pair.key->reduced_value;
					if (key.get_type() == Variant::NIL) {
						if (pair.key->type == P::Node::IDENTIFIER) {
							key = static_cast<const P::IdentifierNode *>(pair.key)->name;
						} else if (pair.key->type == P::Node::LITERAL) {
							key = static_cast<const P::LiteralNode *>(pair.key)->value;
						}
					}
					elements.push_back(c.add_constant(key.operator StringName()));
				} else {
					Address key = compile_expression(c, r_error, pair.key);
					if (r_error) {
						return Address();
					}
					elements.push_back(key);
				}
				Address value = compile_expression(c, r_error, pair.value);
				if (r_error) {
					return Address();
				}
				elements.push_back(value);
			}
			if (dictionary_type.has_container_element_types()) {
				const OVScriptDataType key_type = dictionary_type.has_container_element_type(0) ? dictionary_type.get_container_element_type(0) : OVScriptDataType();
				const OVScriptDataType value_type = dictionary_type.has_container_element_type(1) ? dictionary_type.get_container_element_type(1) : OVScriptDataType();
				gen->write_construct_typed_dictionary(result, key_type, value_type, elements);
			} else {
				gen->write_construct_dictionary(result, elements);
			}
			for (const Address &element : elements) {
				compiler_pop_if_temporary(gen, element);
			}
			return result;
		}

		case P::Node::AWAIT: {
			const P::AwaitNode *await = static_cast<const P::AwaitNode *>(p_expression);
			Address result = c.add_temporary(node_runtime_type(c, await));
			const ExpressionNode *previous_awaited = awaited_node;
			awaited_node = await->to_await;
			Address operand = compile_expression(c, r_error, await->to_await);
			awaited_node = previous_awaited;
			if (r_error) {
				return Address();
			}
			// A resumed call or signal may hand back any value.
			Address raw = open_checked_result(c, result);
			gen->write_await(raw, operand);
			close_checked_result(c, result, raw);
			compiler_pop_if_temporary(gen, operand);
			return result;
		}

		case P::Node::LAMBDA:
			return compile_lambda(c, r_error, static_cast<const P::LambdaNode *>(p_expression));

		case P::Node::SUBSCRIPT:
			return compile_subscript(c, r_error, static_cast<const P::SubscriptNode *>(p_expression));

		case P::Node::CALL:
			return compile_call(c, r_error, static_cast<const P::CallNode *>(p_expression), p_root);

		case P::Node::ASSIGNMENT:
			return compile_assignment(c, r_error, static_cast<const P::AssignmentNode *>(p_expression));

		default:
			break;
	}
	return fail_expression(r_error, "Compiler bug (please report): Unexpected node in parse tree while parsing expression.", p_expression);
}

OVScriptCompiler::Address OVScriptCompiler::compile_lambda(CompileContext &c, Error &r_error, const OVScriptParser::LambdaNode *p_lambda) {
	Address result = c.add_temporary(node_runtime_type(c, p_lambda));
	Vector<Address> captures;
	for (const OVScriptParser::IdentifierNode *capture : p_lambda->captures) {
		Address captured = compile_expression(c, r_error, capture);
		if (r_error) {
			return Address();
		}
		captures.push_back(captured);
	}

	OVScriptFunction *function = compile_function(r_error, c.script, c.class_node, p_lambda->function, false, true);
	if (r_error) {
		return Address();
	}
	if (function == nullptr) {
		return fail_expression(r_error, "Compiler bug (please report): A lambda compiled to no function.", p_lambda);
	}

	OVScript::LambdaCaptureInfo &info = c.script->lambda_captures[function];
	info.capture_count = captures.size();
	info.uses_self = p_lambda->use_self;

	c.generator->write_lambda(result, function, captures, p_lambda->use_self);
	for (const Address &captured : captures) {
		compiler_pop_if_temporary(c.generator, captured);
	}
	return result;
}

OVScriptCompiler::Address OVScriptCompiler::compile_subscript(CompileContext &c, Error &r_error, const OVScriptParser::SubscriptNode *p_subscript) {
	OVScriptCodeGenerator *gen = c.generator;
	Address result = c.add_temporary(node_runtime_type(c, p_subscript));
	Address base = compile_expression(c, r_error, p_subscript->base);
	if (r_error) {
		return Address();
	}

	if (p_subscript->is_attribute) {
		const StringName &name = p_subscript->attribute->name;
		if (p_subscript->base->type == OVScriptParser::Node::SELF && c.script != nullptr) {
			HashMap<StringName, OVScript::MemberInfo>::ConstIterator member = c.script->member_indices.find(name);
			if (member && member->value.getter == StringName()) {
				// "self.name" of a plain member reads the slot, as "name" does.
				gen->pop_temporary();
				return Address(Address::MEMBER, member->value.index, member->value.data_type);
			}
		}
		gen->write_get_named(result, name, base);
	} else if (p_subscript->index->is_constant && p_subscript->index->reduced_value.get_type() == Variant::STRING_NAME) {
		gen->write_get_named(result, p_subscript->index->reduced_value.operator StringName(), base);
	} else {
		Address index = compile_expression(c, r_error, p_subscript->index);
		if (r_error) {
			return Address();
		}
		gen->write_get(result, index, base);
		compiler_pop_if_temporary(gen, index);
	}
	compiler_pop_if_temporary(gen, base);
	return result;
}

OVScriptCompiler::Address OVScriptCompiler::compile_identifier(CompileContext &c, Error &r_error, const OVScriptParser::IdentifierNode *p_identifier, bool p_initializer) {
	typedef OVScriptParser::IdentifierNode Id;
	OVScriptCodeGenerator *gen = c.generator;
	const StringName &name = p_identifier->name;
	const bool static_context = c.is_static || (c.function_node != nullptr && c.function_node->is_static);

	switch (p_identifier->source) {
		case Id::FUNCTION_PARAMETER:
		case Id::LOCAL_VARIABLE:
		case Id::LOCAL_CONSTANT:
		case Id::LOCAL_ITERATOR:
		case Id::LOCAL_BIND: {
			if (c.parameters.has(name)) {
				return c.parameters[name];
			}
			if (!p_initializer && c.locals.has(name)) {
				return c.locals[name];
			}
		} break;

		case Id::MEMBER_VARIABLE:
		case Id::MEMBER_FUNCTION:
		case Id::MEMBER_SIGNAL:
		case Id::INHERITED_VARIABLE: {
			if (_is_class_member_property(c, name)) {
				Address result = c.add_temporary(node_runtime_type(c, p_identifier));
				gen->write_get_member(result, name);
				return result;
			}
			if (!static_context && c.script != nullptr) {
				HashMap<StringName, OVScript::MemberInfo>::ConstIterator member = c.script->member_indices.find(name);
				if (member) {
					const OVScript::MemberInfo &info = member->value;
					if (info.getter != StringName() && info.getter != c.function_name) {
						Address result = c.add_temporary(info.data_type);
						Address raw = open_checked_result(c, result);
						gen->write_call_self(raw, info.getter, Vector<Address>());
						close_checked_result(c, result, raw);
						return result;
					}
					// Inside its own getter, or without one: the slot itself.
					return Address(Address::MEMBER, info.index, info.data_type);
				}
			}
			// A function or signal of this class or a base class, as a value.
			int steps = 0;
			for (const ClassNode *class_node = c.class_node; class_node != nullptr && steps < COMPILER_MAX_CHAIN; steps++) {
				if (class_node->has_member(name)) {
					const ClassNode::Member member = class_node->get_member(name);
					if (member.type == ClassNode::Member::FUNCTION || member.type == ClassNode::Member::SIGNAL) {
						const bool on_class = member.type == ClassNode::Member::FUNCTION && member.function->is_static;
						Address result = c.add_temporary();
						gen->write_get_named(result, name, Address(on_class ? Address::CLASS : Address::SELF));
						return result;
					}
				}
				class_node = class_node->base_type.kind == DataType::CLASS ? class_node->base_type.class_type : nullptr;
			}
			const StringName native = compiler_engine_base_class(c.script);
			if (native != StringName() && (name == StringName("free") || ClassDB::has_signal(native, name) || ClassDB::has_method(native, name))) {
				Address result = c.add_temporary();
				gen->write_get_named(result, name, Address(Address::SELF));
				return result;
			}
		} break;

		case Id::MEMBER_CONSTANT:
		case Id::MEMBER_CLASS: {
			int outer_steps = 0;
			for (OVScript *owner = c.script; owner != nullptr && outer_steps < COMPILER_MAX_CHAIN; owner = owner->outer, outer_steps++) {
				StringName native;
				int steps = 0;
				for (const OVScript *script = owner; script != nullptr && steps < COMPILER_MAX_CHAIN; script = script->base.ptr(), steps++) {
					HashMap<StringName, Variant>::ConstIterator constant = script->constants.find(name);
					if (constant) {
						return c.add_constant(constant->value);
					}
					if (script->native.is_valid()) {
						native = script->native->get_name();
					}
				}
				if (native != StringName()) {
					bool found = false;
					const int64_t value = ClassDB::get_integer_constant(native, name, &found);
					if (found) {
						return c.add_constant(value);
					}
				}
			}
		} break;

		case Id::STATIC_VARIABLE: {
			int steps = 0;
			for (OVScript *script = c.script; script != nullptr && steps < COMPILER_MAX_CHAIN; script = script->base.ptr(), steps++) {
				HashMap<StringName, OVScript::MemberInfo>::ConstIterator variable = script->static_indices.find(name);
				if (!variable) {
					continue;
				}
				const OVScript::MemberInfo &info = variable->value;
				Address result = c.add_temporary(info.data_type);
				if (info.getter != StringName() && info.getter != c.function_name) {
					Address raw = open_checked_result(c, result);
					gen->write_call(raw, Address(Address::CLASS), info.getter, Vector<Address>());
					close_checked_result(c, result, raw);
				} else {
					Address owner = c.add_constant(Variant(script));
					gen->write_get_static_variable(result, owner, info.index);
				}
				return result;
			}
		} break;

		case Id::UNDEFINED_SOURCE:
		case Id::NATIVE_CLASS: {
			OVScriptLanguage *language = OVScriptLanguage::get_singleton();
			if (language != nullptr) {
				HashMap<StringName, int>::ConstIterator global = language->global_indices.find(name);
				if (global) {
					const int index = global->value;
					if (index < 0 || index >= language->global_values.size()) {
						return fail_expression(r_error, "Compiler bug (please report): Global index out of range for " + String(name) + ".", p_identifier);
					}
					ProjectSettings *settings = ProjectSettings::get_singleton();
					if (settings != nullptr && settings->has_autoload(name) && settings->get_autoload(name).is_singleton) {
						// An autoload exists only once the game runs: fetch it then.
						Address result = c.add_temporary(node_runtime_type(c, p_identifier));
						gen->write_store_global(result, index);
						return result;
					}
					return c.add_constant(language->global_values[index]);
				}
			}

			if (ScriptServer::is_global_class(name)) {
				const ClassNode *outermost = c.class_node;
				int steps = 0;
				while (outermost != nullptr && outermost->outer != nullptr && steps < COMPILER_MAX_CHAIN) {
					outermost = outermost->outer;
					steps++;
				}
				if (outermost != nullptr && outermost->identifier != nullptr && outermost->identifier->name == name) {
					return c.add_constant(Variant(main_script));
				}

				const String path = ScriptServer::get_global_class_path(name);
				Ref<Resource> resource;
				if (ResourceLoader::get_resource_type(path) == "OVScript") {
					Error err = OK;
					Ref<OVScript> script = OVScriptCache::get_outline_script(path, err, main_script != nullptr ? main_script->get_source_path() : String());
					if (err != OK || script.is_null()) {
						return fail_expression(r_error, "Can't load global class " + String(name), p_identifier);
					}
					resource = script;
				} else {
					resource = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
					if (resource.is_null()) {
						return fail_expression(r_error, "Can't load global class " + String(name) + ", cyclic reference?", p_identifier);
					}
				}
				return c.add_constant(Variant(resource.ptr()));
			}
		} break;
	}

	return fail_expression(r_error, "Identifier not found: " + String(name), p_identifier);
}
