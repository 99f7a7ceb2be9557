#include "platform/macos/macos_callback.h"

#include "core/error/error_macros.h"
#include "core/variant/variant.h"

bool macos_call_reporting(const Callable &p_callback, const Variant **p_args, int p_argcount, const String &p_what, Variant *r_ret, const char *p_function, const char *p_file, int p_line) {
	Variant ret;
	Callable::CallError ce;
	p_callback.callp(p_args, p_argcount, ret, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		_err_print_error_string(p_function, p_file, p_line, vformat("Failed to execute %s: %s.", p_what, Variant::get_callable_error_text(p_callback, p_args, p_argcount, ce)), false, ERROR_TYPE_ERROR);
		return false;
	}
	if (r_ret) {
		*r_ret = ret;
	}
	return true;
}
