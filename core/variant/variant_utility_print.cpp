// The printing and error utility functions: each turns its arguments into text
// (the text `str` gives), joins them and hands the one piece to the printing
// layer or the error printer.

#include "core/string/print_string.h"
#include "core/variant/variant_utility.h"

namespace {

String join_args(const Variant **p_args, int p_argcount, const char *p_separator) {
	String s;
	for (int i = 0; i < p_argcount; i++) {
		if (i > 0 && p_separator) {
			s += p_separator;
		}
		s += p_args[i]->operator String();
	}
	return s;
}

void print(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_line(join_args(p_args, p_argcount, nullptr));
}

void print_rich(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_line_rich(join_args(p_args, p_argcount, nullptr));
}

void printerr(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_error(join_args(p_args, p_argcount, nullptr));
}

void printt(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_line(join_args(p_args, p_argcount, "\t"));
}

void prints(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_line(join_args(p_args, p_argcount, " "));
}

void printraw(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_raw(join_args(p_args, p_argcount, nullptr));
}

// Converts nothing while verbose output is off.
void print_verbose_args(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (is_print_verbose_enabled()) {
		print_line(join_args(p_args, p_argcount, nullptr));
	}
}

void push_error(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return;
	}
	_err_print_error_string(FUNCTION_STR, VARIANT_UTILITY_SOURCE, __LINE__, join_args(p_args, p_argcount, nullptr), false, ERROR_TYPE_ERROR);
}

void push_warning(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return;
	}
	_err_print_error_string(FUNCTION_STR, VARIANT_UTILITY_SOURCE, __LINE__, join_args(p_args, p_argcount, nullptr), false, ERROR_TYPE_WARNING);
}

} // namespace

void register_print_utility_functions() {
	bind_utility_function_vararg<&print>("print", 1, UTILITY_CATEGORY_GENERAL);
	bind_utility_function_vararg<&print_rich>("print_rich", 1, UTILITY_CATEGORY_GENERAL);
	bind_utility_function_vararg<&printerr>("printerr", 1, UTILITY_CATEGORY_GENERAL);
	bind_utility_function_vararg<&printt>("printt", 1, UTILITY_CATEGORY_GENERAL);
	bind_utility_function_vararg<&prints>("prints", 1, UTILITY_CATEGORY_GENERAL);
	bind_utility_function_vararg<&printraw>("printraw", 1, UTILITY_CATEGORY_GENERAL);
	bind_utility_function_vararg<&print_verbose_args>("print_verbose", 1, UTILITY_CATEGORY_GENERAL);
	bind_utility_function_vararg<&push_error>("push_error", 1, UTILITY_CATEGORY_GENERAL);
	bind_utility_function_vararg<&push_warning>("push_warning", 1, UTILITY_CATEGORY_GENERAL);
}
