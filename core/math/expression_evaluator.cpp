// The evaluator of Expression: walks the parsed tree with the given inputs.

#include "core/math/expression_nodes.h"

#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

namespace {

// Out of line, so that the operator path keeps a small frame.
[[gnu::noinline, gnu::cold]] void set_operator_error(String &r_error, Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	r_error = vformat(runtime_translate("Invalid operands to operator %s, %s and %s."), Variant::get_operator_name(p_op), Variant::get_type_name(p_a.get_type()), Variant::get_type_name(p_b.get_type()));
}

} // namespace

/* Evaluation */

// Whether operator p_op on these operand types may skip the checked call:
// where the checked form is only "give the result its type, then run the
// validated form", as for the arithmetic, comparison and logic rows among
// booleans, integers and floats. Integer division (its zero test), the
// remainder, shifts and every other type keep the checked call. A missing
// row has no validated form and also keeps it, for its error.
bool Expression::_takes_validated_form(Variant::Operator p_op, Variant::Type p_a, Variant::Type p_b) {
	auto scalar = [](Variant::Type t) { return t == Variant::BOOL || t == Variant::INT || t == Variant::FLOAT; };
	switch (p_op) {
		case Variant::OP_EQUAL:
		case Variant::OP_NOT_EQUAL:
		case Variant::OP_LESS:
		case Variant::OP_LESS_EQUAL:
		case Variant::OP_GREATER:
		case Variant::OP_GREATER_EQUAL:
		case Variant::OP_ADD:
		case Variant::OP_SUBTRACT:
		case Variant::OP_MULTIPLY:
		case Variant::OP_POWER:
		case Variant::OP_AND:
		case Variant::OP_OR:
		case Variant::OP_XOR:
			return scalar(p_a) && scalar(p_b);
		case Variant::OP_DIVIDE:
			return scalar(p_a) && scalar(p_b) && !(p_a == Variant::INT && p_b == Variant::INT);
		case Variant::OP_NEGATE:
		case Variant::OP_POSITIVE:
		case Variant::OP_NOT:
			return scalar(p_a) && p_b == Variant::NIL;
		default:
			return false;
	}
}

// `in` reads an object's properties and `%` formats its operands into a
// text, which asks objects for theirs: both may run object code.
bool Expression::_may_run_object_code(Variant::Operator p_op) {
	return p_op == Variant::OP_IN || p_op == Variant::OP_MODULE;
}

bool Expression::_runs_only_own_code(ENode *p_node, int p_depth) {
	// Inputs, constants, self and operators that cannot reach objects call
	// nothing outside the expression. Deep subtrees are not searched: they
	// count as running outside code.
	if (p_node->own_code_only < 0) {
		bool own = false;
		switch (p_node->type) {
			case ENode::TYPE_INPUT:
			case ENode::TYPE_CONSTANT:
			case ENode::TYPE_SELF:
				own = true;
				break;
			case ENode::TYPE_OPERATOR: {
				const OperatorNode *op = static_cast<const OperatorNode *>(p_node);
				own = p_depth < 32 && !_may_run_object_code(op->op) && _runs_only_own_code(op->nodes[0], p_depth + 1) && (!op->nodes[1] || _runs_only_own_code(op->nodes[1], p_depth + 1));
			} break;
			default:
				break;
		}
		if (!own && p_depth >= 32) {
			return false; // Not remembered: nearer the root the answer may differ.
		}
		p_node->own_code_only = own ? 1 : 0;
	}
	return p_node->own_code_only == 1;
}

// The value of p_node: the input or constant itself where the node is one,
// else r_scratch filled by evaluating it; null after an error. Errors,
// including the depth limit, come from _execute.
_FORCE_INLINE_ const Variant *Expression::_execute_operand(ExecuteContext &p_context, ENode *p_node, Variant &r_scratch, int p_depth) {
	if (p_depth < MAX_EXECUTION_DEPTH) {
		switch (p_node->type) {
			case ENode::TYPE_CONSTANT:
				return &static_cast<const ConstantNode *>(p_node)->value;
			case ENode::TYPE_INPUT: {
				const int index = static_cast<const InputNode *>(p_node)->index;
				const Span<Variant> inputs = p_context.get_inputs();
				if (index >= 0 && index < (int64_t)inputs.size()) {
					return &inputs[index];
				}
			} break;
			case ENode::TYPE_OPERATOR:
				return _execute_operator(p_context, static_cast<const OperatorNode *>(p_node), r_scratch, p_depth + 1) ? &r_scratch : nullptr;
			default:
				break;
		}
	}
	return _execute(p_context, p_node, r_scratch, p_depth) ? &r_scratch : nullptr;
}

// The form of an operand pair, made once per pair and node; becomes the
// node's last form.
const Expression::OperandForm *Expression::_operand_form(const OperatorNode *p_op, Variant::Type p_a, Variant::Type p_b) {
	const OperandForm *head = p_op->made_forms.load(std::memory_order_acquire);
	for (const OperandForm *form = head; form; form = form->next_made) {
		if (form->a == p_a && form->b == p_b) {
			p_op->last_form.store(form, std::memory_order_release);
			return form;
		}
	}
	OperandForm *form = memnew(OperandForm);
	form->a = p_a;
	form->b = p_b;
	if (_takes_validated_form(p_op->op, p_a, p_b)) {
		form->evaluate = Variant::get_validated_operator_evaluator(p_op->op, p_a, p_b);
		form->result = Variant::get_operator_return_type(p_op->op, p_a, p_b);
	}
	// Two threads may make the same pair at once: both forms are kept.
	form->next_made = head;
	while (!p_op->made_forms.compare_exchange_weak(form->next_made, form, std::memory_order_acq_rel, std::memory_order_acquire)) {
	}
	p_op->last_form.store(form, std::memory_order_release);
	return form;
}

// An operator node whose operands are evaluated at p_depth. Kept apart from
// _execute so that chains of operators recurse through a small frame.
bool Expression::_execute_operator(ExecuteContext &p_context, const OperatorNode *op, Variant &r_ret, int p_depth) {
	// Inputs and constants are read where they are instead of copied: the
	// left one only when the right side cannot run outside code that might
	// change the inputs while the pointer is held, and neither for an
	// operator that may itself run object code while it reads them.
	const bool in_place = !_may_run_object_code(op->op);
	Variant a_value;
	const Variant *a = &a_value;
	if (in_place && (!op->nodes[1] || op->nodes[1]->own_code_only == 1)) {
		a = _execute_operand(p_context, op->nodes[0], a_value, p_depth);
		if (!a) {
			return false;
		}
	} else if (!_execute(p_context, op->nodes[0], a_value, p_depth)) {
		return false;
	}
	Variant b_value;
	const Variant *b = &b_value;
	if (op->nodes[1]) {
		if (in_place) {
			b = _execute_operand(p_context, op->nodes[1], b_value, p_depth);
			if (!b) {
				return false;
			}
		} else if (!_execute(p_context, op->nodes[1], b_value, p_depth)) {
			return false;
		}
	}
	const Variant::Type type_a = a->get_type();
	const Variant::Type type_b = b->get_type();
	const OperandForm *form = op->last_form.load(std::memory_order_acquire);
	if (!form || form->a != type_a || form->b != type_b) [[unlikely]] {
		form = _operand_form(op, type_a, type_b);
	}
	if (form->evaluate) {
		if (r_ret.get_type() != form->result) {
			VariantInternal::initialize(&r_ret, form->result);
		}
		form->evaluate(a, b, &r_ret);
		return true;
	}
	if (!in_place) {
		p_context.outside_code_ran = true;
	}
	bool valid = true;
	Variant::evaluate(op->op, *a, *b, r_ret, valid);
	if (!valid) {
		set_operator_error(p_context.error, op->op, *a, *b);
		return false;
	}
	return true;
}

bool Expression::_execute(ExecuteContext &p_context, ENode *p_node, Variant &r_ret, int p_depth) {
	if (p_depth >= MAX_EXECUTION_DEPTH) {
		p_context.error = vformat(runtime_translate("Expression nesting exceeds the limit of %d levels."), MAX_EXECUTION_DEPTH);
		return false;
	}
	const int depth = p_depth + 1;

	switch (p_node->type) {
		case ENode::TYPE_INPUT: {
			const InputNode *in = static_cast<const InputNode *>(p_node);
			const Span<Variant> inputs = p_context.get_inputs();
			if (in->index < 0 || in->index >= (int64_t)inputs.size()) {
				p_context.error = vformat(runtime_translate("Invalid input %d (not passed) in expression"), in->index);
				return false;
			}
			r_ret = inputs[in->index];
		} break;
		case ENode::TYPE_CONSTANT: {
			r_ret = static_cast<const ConstantNode *>(p_node)->value;
		} break;
		case ENode::TYPE_SELF: {
			if (!p_context.instance) {
				p_context.error = runtime_translate("self can't be used because instance is null (not passed)");
				return false;
			}
			r_ret = p_context.instance;
		} break;
		case ENode::TYPE_OPERATOR:
			return _execute_operator(p_context, static_cast<const OperatorNode *>(p_node), r_ret, depth);
		case ENode::TYPE_INDEX: {
			p_context.outside_code_ran = true; // Property reads may run object code.
			const IndexNode *index = static_cast<const IndexNode *>(p_node);
			Variant base;
			if (!_execute(p_context, index->base, base, depth)) {
				return false;
			}
			Variant idx;
			if (!_execute(p_context, index->index, idx, depth)) {
				return false;
			}
			bool valid = false;
			r_ret = base.get(idx, &valid);
			if (!valid) {
				p_context.error = vformat(runtime_translate("Invalid index of type %s for base type %s"), Variant::get_type_name(idx.get_type()), Variant::get_type_name(base.get_type()));
				return false;
			}
		} break;
		case ENode::TYPE_NAMED_INDEX: {
			p_context.outside_code_ran = true; // Property reads may run object code.
			const NamedIndexNode *index = static_cast<const NamedIndexNode *>(p_node);
			Variant base;
			if (!_execute(p_context, index->base, base, depth)) {
				return false;
			}
			bool valid = false;
			r_ret = base.get_named(index->name, valid);
			if (!valid) {
				p_context.error = vformat(runtime_translate("Invalid named index '%s' for base type %s"), String(index->name), Variant::get_type_name(base.get_type()));
				return false;
			}
		} break;
		case ENode::TYPE_ARRAY: {
			const ArrayNode *an = static_cast<const ArrayNode *>(p_node);
			Array arr;
			arr.resize(an->array.size());
			for (int i = 0; i < an->array.size(); i++) {
				Variant value;
				if (!_execute(p_context, an->array[i], value, depth)) {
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
				if (!_execute(p_context, dn->dict[i], key, depth)) {
					return false;
				}
				Variant value;
				if (!_execute(p_context, dn->dict[i + 1], value, depth)) {
					return false;
				}
				d[key] = value;
			}
			r_ret = d;
		} break;
		case ENode::TYPE_CONSTRUCTOR:
		case ENode::TYPE_BUILTIN_FUNC:
		case ENode::TYPE_CALL:
			return _execute_call(p_context, p_node, r_ret, depth);
	}
	return true;
}

// A constructor, utility function or method call node: its arguments, then the call.
bool Expression::_execute_call(ExecuteContext &p_context, ENode *p_node, Variant &r_ret, int p_depth) {
	p_context.outside_code_ran = true;
	const Vector<ENode *> *arguments;
	Variant base;
	if (p_node->type == ENode::TYPE_CONSTRUCTOR) {
		arguments = &static_cast<const ConstructorNode *>(p_node)->arguments;
	} else if (p_node->type == ENode::TYPE_BUILTIN_FUNC) {
		const BuiltinFuncNode *bifunc = static_cast<const BuiltinFuncNode *>(p_node);
		if (p_context.const_calls_only && !bifunc->constant) {
			p_context.error = vformat(runtime_translate("Builtin func '%s' can't be called when only const calls are allowed."), String(bifunc->func));
			return false;
		}
		arguments = &bifunc->arguments;
	} else {
		const CallNode *call = static_cast<const CallNode *>(p_node);
		if (!_execute(p_context, call->base, base, p_depth)) {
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
		if (!_execute(p_context, (*arguments)[i], args[i], p_depth)) {
			return false;
		}
		argp[i] = &args[i];
	}

	Callable::CallError ce;
	if (p_node->type == ENode::TYPE_CONSTRUCTOR) {
		const ConstructorNode *constructor = static_cast<const ConstructorNode *>(p_node);
		Variant::construct(constructor->data_type, r_ret, argp.ptr(), argcount, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			p_context.error = vformat(runtime_translate("Invalid arguments to construct '%s'"), Variant::get_type_name(constructor->data_type));
			return false;
		}
	} else if (p_node->type == ENode::TYPE_BUILTIN_FUNC) {
		const BuiltinFuncNode *bifunc = static_cast<const BuiltinFuncNode *>(p_node);
		r_ret = Variant();
		Variant::call_utility_function(bifunc->func, &r_ret, argp.ptr(), argcount, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			p_context.error = "Builtin call failed: " + Variant::get_call_error_text(bifunc->func, argp.ptr(), argcount, ce);
			return false;
		}
	} else {
		const CallNode *call = static_cast<const CallNode *>(p_node);
		r_ret = Variant();
		if (p_context.const_calls_only) {
			base.call_const(call->method, argp.ptr(), argcount, r_ret, ce);
		} else {
			base.callp(call->method, argp.ptr(), argcount, r_ret, ce);
		}
		if (ce.error != Callable::CallError::CALL_OK) {
			p_context.error = vformat(runtime_translate("On call to '%s':"), String(call->method));
			return false;
		}
	}
	return true;
}
