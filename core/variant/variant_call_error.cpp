// The one-line sentences that describe a failed call.

#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/variant/variant.h"

#include <alloca.h>

String Variant::get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce) {
	return get_call_error_text(nullptr, p_method, p_argptrs, p_argcount, ce);
}

String Variant::get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce) {
	String err_text;

	switch (ce.error) {
		case Callable::CallError::CALL_OK:
			return "Call OK";
		case Callable::CallError::CALL_ERROR_INVALID_METHOD:
			err_text = "Method not found";
			break;
		case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT: {
			int64_t errorarg = ce.argument;
			// Out-of-range type numbers have no name (and must not be cast to a type).
			String expected = (ce.expected >= 0 && ce.expected < int(Variant::VARIANT_MAX)) ? Variant::get_type_name(Variant::Type(ce.expected)) : String();
			// The record may come from code that did not see these pointers:
			// only an index inside the list names a value.
			if (p_argptrs && errorarg >= 0 && errorarg < p_argcount && p_argptrs[errorarg]) {
				err_text = "Cannot convert argument " + String::num_int64(errorarg + 1) + " from " + Variant::get_type_name(p_argptrs[errorarg]->get_type()) + " to " + expected;
			} else {
				err_text = "Cannot convert argument " + String::num_int64(errorarg + 1) + " from [missing argptr, type unknown] to " + expected;
			}
		} break;
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
		case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			err_text = "Method expected " + String::num_int64(ce.expected) + " argument(s), but called with " + String::num_int64(p_argcount);
			break;
		case Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL:
			err_text = "Instance is null";
			break;
		case Callable::CallError::CALL_ERROR_METHOD_NOT_CONST:
			err_text = "Method not const in const instance";
			break;
		default:
			break;
	}

	String base_text;
	if (p_base) {
		base_text = p_base->get_class_name();
		Ref<Script> script = Object::cast_to<Script>(p_base->get_script().get_validated_object());
		if (script.is_valid() && script->get_path().is_resource_file()) {
			base_text += "(" + script->get_path().get_file() + ")";
		}
		base_text += "::";
	}
	return "'" + base_text + String(p_method) + "': " + err_text;
}

String Variant::get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce) {
	Vector<Variant> binds;
	p_callable.get_bound_arguments_ref(binds);

	int args_unbound = p_callable.get_unbound_arguments_count();

	if (p_argcount - args_unbound < 0) {
		return "Callable unbinds " + String::num_int64(args_unbound) + " arguments, but called with " + String::num_int64(p_argcount);
	}

	// The arguments the final target saw: the caller's that survived the
	// unbinding, then the bound values.
	int caller_count = p_argcount - args_unbound;
	int count = caller_count + (int)binds.size();
	const Variant **argptrs = count > 0 ? (const Variant **)alloca(sizeof(Variant *) * count) : nullptr;
	for (int i = 0; i < caller_count; i++) {
		argptrs[i] = p_argptrs ? p_argptrs[i] : nullptr;
	}
	for (int i = 0; i < binds.size(); i++) {
		argptrs[caller_count + i] = &binds[i];
	}
	return get_call_error_text(p_callable.get_object(), p_callable.get_method(), argptrs, count, ce);
}
