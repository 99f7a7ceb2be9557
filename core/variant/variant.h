#pragma once

// Formatting of report texts.
//
// `vformat` fills "%s", "%d", "%i", "%x", "%X" and "%%" placeholders of a format
// from its arguments in order. This is the engine's early formatter; it serves
// the core until the dynamic value type provides full `String::sprintf`
// formatting behind the same call.

#include "core/string/ustring.h"

struct VFormatArg {
	enum Kind {
		INT,
		UINT,
		FLOAT,
		TEXT,
	};
	Kind kind = INT;
	int64_t i = 0;
	uint64_t u = 0;
	double f = 0.0;
	String s;

	template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
	VFormatArg(T p_value) :
			kind(INT), i(p_value) {}
	template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_signed_v<T> && !std::is_same_v<T, bool>, int> = 0>
	VFormatArg(T p_value) :
			kind(UINT), u(p_value) {}
	VFormatArg(bool p_value) :
			kind(TEXT), s(p_value ? "true" : "false") {}
	VFormatArg(char32_t p_value) :
			kind(UINT), u(p_value) {}
	VFormatArg(double p_value) :
			kind(FLOAT), f(p_value) {}
	VFormatArg(float p_value) :
			kind(FLOAT), f(p_value) {}
	VFormatArg(const char *p_value) :
			kind(TEXT), s(p_value) {}
	VFormatArg(const String &p_value) :
			kind(TEXT), s(p_value) {}
	template <typename E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
	VFormatArg(E p_value) :
			kind(INT), i((int64_t)p_value) {}
};

String _vformat_args(const String &p_text, const VFormatArg *p_args, int p_count);

template <typename... VarArgs>
String vformat(const String &p_text, const VarArgs &...p_args) {
	if constexpr (sizeof...(p_args) == 0) {
		return _vformat_args(p_text, nullptr, 0);
	} else {
		const VFormatArg args[sizeof...(p_args)] = { VFormatArg(p_args)... };
		return _vformat_args(p_text, args, (int)sizeof...(p_args));
	}
}
