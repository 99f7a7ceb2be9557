// The Callable of a utility function used as a value.

#include "modules/ovscript/ovscript_utility_callable.h"

#include "core/object/object.h"
#include "modules/ovscript/ovscript_utility_functions.h"

bool OVScriptUtilityCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	// Two callables of one function are equal; a hash collision alone is not.
	const OVScriptUtilityCallable *a = static_cast<const OVScriptUtilityCallable *>(p_a);
	const OVScriptUtilityCallable *b = static_cast<const OVScriptUtilityCallable *>(p_b);
	return a->h == b->h && a->function_name == b->function_name;
}

bool OVScriptUtilityCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const OVScriptUtilityCallable *a = static_cast<const OVScriptUtilityCallable *>(p_a);
	const OVScriptUtilityCallable *b = static_cast<const OVScriptUtilityCallable *>(p_b);
	if (a->h != b->h) {
		return a->h < b->h;
	}
	return a->function_name < b->function_name;
}

uint32_t OVScriptUtilityCallable::hash() const {
	return h;
}

String OVScriptUtilityCallable::get_as_text() const {
	String scope;
	switch (type) {
		case TYPE_OVSCRIPT:
			scope = "@OVScript";
			break;
		case TYPE_GLOBAL:
			scope = "@GlobalScope";
			break;
		case TYPE_INVALID:
		default:
			scope = "<invalid scope>";
			break;
	}
	return vformat("%s::%s", scope, function_name);
}

CallableCustom::CompareEqualFunc OVScriptUtilityCallable::get_compare_equal_func() const {
	return compare_equal;
}

CallableCustom::CompareLessFunc OVScriptUtilityCallable::get_compare_less_func() const {
	return compare_less;
}

bool OVScriptUtilityCallable::is_valid() const {
	return type != TYPE_INVALID;
}

StringName OVScriptUtilityCallable::get_method() const {
	return function_name;
}

ObjectID OVScriptUtilityCallable::get_object() const {
	return ObjectID();
}

void OVScriptUtilityCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	switch (type) {
		case TYPE_OVSCRIPT:
			// The language's functions read their declared arguments by
			// position: refuse a call that does not pass them all.
			if (min_argument_count >= 0 && p_argcount < min_argument_count) {
				r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
				r_call_error.argument = 0;
				r_call_error.expected = min_argument_count;
				return;
			}
			if (max_argument_count >= 0 && p_argcount > max_argument_count) {
				r_call_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
				r_call_error.argument = 0;
				r_call_error.expected = max_argument_count;
				return;
			}
			function(&r_return_value, p_arguments, p_argcount, r_call_error);
			break;
		case TYPE_GLOBAL:
			Variant::call_utility_function(function_name, &r_return_value, p_arguments, p_argcount, r_call_error);
			break;
		case TYPE_INVALID:
		default:
			r_return_value = vformat(R"(Trying to call invalid utility function "%s".)", function_name);
			r_call_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
			r_call_error.argument = 0;
			r_call_error.expected = 0;
			break;
	}
}

int OVScriptUtilityCallable::get_argument_count(bool &r_is_valid) const {
	switch (type) {
		case TYPE_OVSCRIPT:
			r_is_valid = true;
			return OVScriptUtilityRegistry::get_function_argument_count(function_name);
		case TYPE_GLOBAL:
			r_is_valid = true;
			return Variant::get_utility_function_argument_count(function_name);
		case TYPE_INVALID:
		default:
			r_is_valid = false;
			return 0;
	}
}

OVScriptUtilityCallable::OVScriptUtilityCallable(const StringName &p_function_name) {
	function_name = p_function_name;
	if (OVScriptUtilityRegistry::function_exists(p_function_name)) {
		type = TYPE_OVSCRIPT;
		function = OVScriptUtilityRegistry::get_function(p_function_name);
		const MethodInfo info = OVScriptUtilityRegistry::get_function_info(p_function_name);
		if (!(info.flags & METHOD_FLAG_VARARG)) {
			max_argument_count = info.arguments.size();
			min_argument_count = max_argument_count - info.default_arguments.size();
		}
		if (function == nullptr) {
			type = TYPE_INVALID;
		}
	} else if (Variant::has_utility_function(p_function_name)) {
		type = TYPE_GLOBAL;
	} else {
		ERR_PRINT(vformat(R"(Unknown utility function "%s".)", p_function_name));
	}
	h = p_function_name.hash();
}
