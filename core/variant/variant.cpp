#include "core/variant/variant.h"

static String _vformat_arg_text(const VFormatArg &p_arg) {
	switch (p_arg.kind) {
		case VFormatArg::INT:
			return String::num_int64(p_arg.i);
		case VFormatArg::UINT:
			return String::num_uint64(p_arg.u);
		case VFormatArg::FLOAT:
			return String::num(p_arg.f);
		case VFormatArg::TEXT:
			return p_arg.s;
	}
	return String();
}

String _vformat_args(const String &p_text, const VFormatArg *p_args, int p_count) {
	String result;
	String error_text;
	int used = 0;
	const char32_t *s = p_text.get_data();
	const int len = p_text.length();
	int from = 0;
	for (int i = 0; i < len; i++) {
		if (s[i] != '%') {
			continue;
		}
		result += p_text.substr(from, i - from);
		if (i + 1 >= len) {
			error_text = "incomplete format";
			break;
		}
		const char32_t c = s[i + 1];
		if (c == '%') {
			result += "%";
		} else if (c == 's' || c == 'd' || c == 'i' || c == 'x' || c == 'X') {
			if (used >= p_count) {
				error_text = "not enough arguments for format string";
				break;
			}
			const VFormatArg &arg = p_args[used++];
			if (c == 's') {
				result += _vformat_arg_text(arg);
			} else if (arg.kind == VFormatArg::TEXT) {
				error_text = "a number is required";
				break;
			} else {
				const int base = (c == 'x' || c == 'X') ? 16 : 10;
				if (arg.kind == VFormatArg::INT) {
					result += String::num_int64(arg.i, base, c == 'X');
				} else if (arg.kind == VFormatArg::UINT) {
					result += String::num_uint64(arg.u, base, c == 'X');
				} else {
					result += String::num_int64((int64_t)arg.f, base, c == 'X');
				}
			}
		} else {
			error_text = "unsupported format character";
			break;
		}
		i++;
		from = i + 1;
	}
	if (error_text.is_empty() && used != p_count) {
		error_text = "not all arguments converted during string formatting";
	}
	const bool error = !error_text.is_empty();
	ERR_FAIL_COND_V_MSG(error, String(), String("Formatting error in string \"") + p_text + "\": " + error_text + ".");
	if (from < len) {
		result += p_text.substr(from, len - from);
	}
	return result;
}
