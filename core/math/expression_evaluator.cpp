// The evaluator of Expression: walks the parsed tree with the given inputs.

#include "core/math/expression_nodes.h"

#include "core/variant/dictionary.h"

// Built-in methods, named members and indexing of values come from the
// Variant tables (Variant::callp, call_const, get_named, get) once they exist;
// turn this switch on then. While it is 0 the evaluator reaches objects,
// dictionaries and arrays directly and reports every other access as invalid.
#ifndef ORVEX_EXPRESSION_VARIANT_ACCESS
#define ORVEX_EXPRESSION_VARIANT_ACCESS 0
#endif

namespace {

/* Access to values */

#if ORVEX_EXPRESSION_VARIANT_ACCESS

void variant_call(Variant &p_base, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error, bool p_const) {
	if (p_const) {
		p_base.call_const(p_method, p_args, p_argcount, r_ret, r_error);
	} else {
		p_base.callp(p_method, p_args, p_argcount, r_ret, r_error);
	}
}

Variant variant_get_named(const Variant &p_base, const StringName &p_name, bool &r_valid) {
	return p_base.get_named(p_name, r_valid);
}

Variant variant_get(const Variant &p_base, const Variant &p_index, bool &r_valid) {
	return p_base.get(p_index, &r_valid);
}

#else

void variant_call(Variant &p_base, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error, bool p_const) {
	if (p_base.get_type() != Variant::OBJECT) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return;
	}
	Object *obj = p_base.get_validated_object();
	if (!obj) {
		r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	r_ret = p_const ? obj->callp_const(p_method, p_args, p_argcount, r_error) : obj->callp(p_method, p_args, p_argcount, r_error);
}

Variant variant_get_named(const Variant &p_base, const StringName &p_name, bool &r_valid) {
	r_valid = false;
	if (p_base.get_type() == Variant::DICTIONARY) {
		const Dictionary dict = p_base;
		const Variant *value = dict.getptr(p_name);
		if (value) {
			r_valid = true;
			return *value;
		}
	} else if (p_base.get_type() == Variant::OBJECT) {
		Object *obj = p_base.get_validated_object();
		if (!obj) {
			return "Instance base is null.";
		}
		return obj->get(p_name, &r_valid);
	}
	return Variant();
}

Variant variant_get(const Variant &p_base, const Variant &p_index, bool &r_valid) {
	r_valid = false;
	switch (p_base.get_type()) {
		case Variant::DICTIONARY: {
			const Dictionary dict = p_base;
			const Variant *value = dict.getptr(p_index);
			if (value) {
				r_valid = true;
				return *value;
			}
		} break;
		case Variant::OBJECT: {
			Object *obj = p_base.get_validated_object();
			if (obj && p_index.is_string()) {
				return obj->get(p_index, &r_valid);
			}
		} break;
		case Variant::ARRAY: {
			if (p_index.get_type() == Variant::INT) {
				const Array arr = p_base;
				const int64_t i = p_index;
				if (i >= 0 && i < arr.size()) {
					r_valid = true;
					return arr[i];
				}
			}
		} break;
		default:
			break;
	}
	return Variant();
}

#endif

} // namespace

/* Evaluation */

bool Expression::_execute(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, String &r_error_str, bool p_const_calls_only, int p_depth) {
	if (p_depth >= MAX_EXECUTION_DEPTH) {
		r_error_str = vformat(runtime_translate("Expression nesting exceeds the limit of %d levels."), MAX_EXECUTION_DEPTH);
		return false;
	}
	const int depth = p_depth + 1;

	switch (p_node->type) {
		case ENode::TYPE_INPUT: {
			const InputNode *in = static_cast<const InputNode *>(p_node);
			if (in->index < 0 || in->index >= p_inputs.size()) {
				r_error_str = vformat(runtime_translate("Invalid input %d (not passed) in expression"), in->index);
				return false;
			}
			r_ret = p_inputs[in->index];
		} break;
		case ENode::TYPE_CONSTANT: {
			r_ret = static_cast<const ConstantNode *>(p_node)->value;
		} break;
		case ENode::TYPE_SELF: {
			if (!p_instance) {
				r_error_str = runtime_translate("self can't be used because instance is null (not passed)");
				return false;
			}
			r_ret = p_instance;
		} break;
		case ENode::TYPE_OPERATOR: {
			const OperatorNode *op = static_cast<const OperatorNode *>(p_node);
			Variant a;
			if (!_execute(p_inputs, p_instance, op->nodes[0], a, r_error_str, p_const_calls_only, depth)) {
				return false;
			}
			Variant b;
			if (op->nodes[1] && !_execute(p_inputs, p_instance, op->nodes[1], b, r_error_str, p_const_calls_only, depth)) {
				return false;
			}
			bool valid = true;
			Variant::evaluate(op->op, a, b, r_ret, valid);
			if (!valid) {
				r_error_str = vformat(runtime_translate("Invalid operands to operator %s, %s and %s."), Variant::get_operator_name(op->op), Variant::get_type_name(a.get_type()), Variant::get_type_name(b.get_type()));
				return false;
			}
		} break;
		case ENode::TYPE_INDEX: {
			const IndexNode *index = static_cast<const IndexNode *>(p_node);
			Variant base;
			if (!_execute(p_inputs, p_instance, index->base, base, r_error_str, p_const_calls_only, depth)) {
				return false;
			}
			Variant idx;
			if (!_execute(p_inputs, p_instance, index->index, idx, r_error_str, p_const_calls_only, depth)) {
				return false;
			}
			bool valid = false;
			r_ret = variant_get(base, idx, valid);
			if (!valid) {
				r_error_str = vformat(runtime_translate("Invalid index of type %s for base type %s"), Variant::get_type_name(idx.get_type()), Variant::get_type_name(base.get_type()));
				return false;
			}
		} break;
		case ENode::TYPE_NAMED_INDEX: {
			const NamedIndexNode *index = static_cast<const NamedIndexNode *>(p_node);
			Variant base;
			if (!_execute(p_inputs, p_instance, index->base, base, r_error_str, p_const_calls_only, depth)) {
				return false;
			}
			bool valid = false;
			r_ret = variant_get_named(base, index->name, valid);
			if (!valid) {
				r_error_str = vformat(runtime_translate("Invalid named index '%s' for base type %s"), String(index->name), Variant::get_type_name(base.get_type()));
				return false;
			}
		} break;
		case ENode::TYPE_ARRAY: {
			const ArrayNode *an = static_cast<const ArrayNode *>(p_node);
			Array arr;
			arr.resize(an->array.size());
			for (int i = 0; i < an->array.size(); i++) {
				Variant value;
				if (!_execute(p_inputs, p_instance, an->array[i], value, r_error_str, p_const_calls_only, depth)) {
					return false;
				}
				arr[i] = value;
			}
			r_ret = arr;
		} break;
		case ENode::TYPE_DICTIONARY: {
			const DictionaryNode *dn = static_cast<const DictionaryNode *>(p_node);
			Dictionary d;
			for (int i = 0; i < dn->dict.size(); i += 2) {
				Variant key;
				if (!_execute(p_inputs, p_instance, dn->dict[i], key, r_error_str, p_const_calls_only, depth)) {
					return false;
				}
				Variant value;
				if (!_execute(p_inputs, p_instance, dn->dict[i + 1], value, r_error_str, p_const_calls_only, depth)) {
					return false;
				}
				d[key] = value;
			}
			r_ret = d;
		} break;
		case ENode::TYPE_CONSTRUCTOR:
		case ENode::TYPE_BUILTIN_FUNC:
		case ENode::TYPE_CALL:
			return _execute_call(p_inputs, p_instance, p_node, r_ret, r_error_str, p_const_calls_only, depth);
	}
	return true;
}

// A constructor, utility function or method call node: its arguments, then the call.
bool Expression::_execute_call(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, String &r_error_str, bool p_const_calls_only, int p_depth) {
	const Vector<ENode *> *arguments;
	Variant base;
	if (p_node->type == ENode::TYPE_CONSTRUCTOR) {
		arguments = &static_cast<const ConstructorNode *>(p_node)->arguments;
	} else if (p_node->type == ENode::TYPE_BUILTIN_FUNC) {
		const BuiltinFuncNode *bifunc = static_cast<const BuiltinFuncNode *>(p_node);
		if (p_const_calls_only && !bifunc->constant) {
			r_error_str = vformat(runtime_translate("Builtin func '%s' can't be called when only const calls are allowed."), String(bifunc->func));
			return false;
		}
		arguments = &bifunc->arguments;
	} else {
		const CallNode *call = static_cast<const CallNode *>(p_node);
		if (!_execute(p_inputs, p_instance, call->base, base, r_error_str, p_const_calls_only, p_depth)) {
			return false;
		}
		arguments = &call->arguments;
	}

	const int argcount = arguments->size();
	LocalVector<Variant> args;
	LocalVector<const Variant *> argp;
	args.resize(argcount);
	argp.resize(argcount);
	for (int i = 0; i < argcount; i++) {
		if (!_execute(p_inputs, p_instance, (*arguments)[i], args[i], r_error_str, p_const_calls_only, p_depth)) {
			return false;
		}
		argp[i] = &args[i];
	}

	Callable::CallError ce;
	if (p_node->type == ENode::TYPE_CONSTRUCTOR) {
		const ConstructorNode *constructor = static_cast<const ConstructorNode *>(p_node);
		Variant::construct(constructor->data_type, r_ret, argp.ptr(), argcount, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			r_error_str = vformat(runtime_translate("Invalid arguments to construct '%s'"), Variant::get_type_name(constructor->data_type));
			return false;
		}
	} else if (p_node->type == ENode::TYPE_BUILTIN_FUNC) {
		const BuiltinFuncNode *bifunc = static_cast<const BuiltinFuncNode *>(p_node);
		r_ret = Variant();
		Variant::call_utility_function(bifunc->func, &r_ret, argp.ptr(), argcount, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			r_error_str = "Builtin call failed: " + Variant::get_call_error_text(bifunc->func, argp.ptr(), argcount, ce);
			return false;
		}
	} else {
		const CallNode *call = static_cast<const CallNode *>(p_node);
		r_ret = Variant();
		variant_call(base, call->method, argp.ptr(), argcount, r_ret, ce, p_const_calls_only);
		if (ce.error != Callable::CallError::CALL_OK) {
			r_error_str = vformat(runtime_translate("On call to '%s':"), String(call->method));
			return false;
		}
	}
	return true;
}
