// The String and StringName methods that convert, test, escape, pad and
// encode text, the static String constructors and the StringName hash.

#include "core/variant/builtin_method_binders.h"

namespace {

// Operations that the rows run through a wrapper of their own, or whose
// String member is overloaded.

bool _is_empty(const String &p_self) {
	return p_self.is_empty();
}

// An empty argument is never contained, not even in the empty text.
bool _contains(const String &p_self, const String &p_what) {
	return p_self.find(p_what, 0) != -1;
}

bool _containsn(const String &p_self, const String &p_what) {
	return p_self.findn(p_what, 0) != -1;
}

String _trim_prefix(const String &p_self, const String &p_prefix) {
	return p_self.trim_prefix(p_prefix);
}

String _trim_suffix(const String &p_self, const String &p_suffix) {
	return p_self.trim_suffix(p_suffix);
}

int64_t _to_int(const String &p_self) {
	return p_self.to_int();
}

double _to_float(const String &p_self) {
	return p_self.to_float();
}

uint32_t _string_hash(const String &p_self) {
	return p_self.hash();
}

// The hash kept with the name: no text is read.
uint32_t _name_hash(const StringName &p_self) {
	return p_self.hash();
}

String _num_scientific(double p_num) {
	return String::num_scientific(p_num);
}

String _num(double p_num, int p_decimals) {
	return String::num(p_num, p_decimals);
}

// The code point is the integer's low 32 bits read as unsigned; a NUL, a
// surrogate or a value past U+10FFFF is reported and becomes U+FFFD.
String _chr(int p_code) {
	const char32_t code = (char32_t)(uint32_t)p_code;
	String ret;
	ret.append_utf32(&code, 1);
	return ret;
}

} // namespace

void register_string_methods_conversion() {
	bind_string_method<&String::dedent>("dedent");
	bind_builtin_method<&_string_hash>("hash");
	bind_string_method<&String::md5_text>("md5_text");
	bind_string_method<&String::sha1_text>("sha1_text");
	bind_string_method<&String::sha256_text>("sha256_text");
	bind_string_method<&String::md5_buffer>("md5_buffer");
	bind_string_method<&String::sha1_buffer>("sha1_buffer");
	bind_string_method<&String::sha256_buffer>("sha256_buffer");
	bind_string_method<&_is_empty>("is_empty");
	bind_string_method<&_contains>("contains");
	bind_string_method<&_containsn>("containsn");
	bind_string_method<&String::is_absolute_path>("is_absolute_path");
	bind_string_method<&String::is_relative_path>("is_relative_path");
	bind_string_method<&String::simplify_path>("simplify_path");
	bind_string_method<&String::get_base_dir>("get_base_dir");
	bind_string_method<&String::get_file>("get_file");
	bind_string_method<&String::xml_escape>("xml_escape", make_default_arguments(false));
	bind_string_method<&String::xml_unescape>("xml_unescape");
	bind_string_method<&String::uri_encode>("uri_encode");
	bind_string_method<&String::uri_decode>("uri_decode");
	bind_string_method<&String::uri_file_decode>("uri_file_decode");
	bind_string_method<&String::c_escape>("c_escape");
	bind_string_method<&String::c_unescape>("c_unescape");
	bind_string_method<&String::json_escape>("json_escape");
	bind_string_method<&String::validate_node_name>("validate_node_name");
	bind_string_method<&String::validate_filename>("validate_filename");
	bind_string_method<&String::is_valid_ascii_identifier>("is_valid_ascii_identifier");
	bind_string_method<&String::is_valid_unicode_identifier>("is_valid_unicode_identifier");

	// The same check as is_valid_ascii_identifier, through entry points of its own.
	bind_string_method<&String::is_valid_identifier>("is_valid_identifier");
	bind_string_method<&String::is_valid_int>("is_valid_int");
	bind_string_method<&String::is_valid_float>("is_valid_float");
	bind_string_method<&String::is_valid_hex_number>("is_valid_hex_number", make_default_arguments(false));
	bind_string_method<&String::is_valid_html_color>("is_valid_html_color");
	bind_string_method<&String::is_valid_ip_address>("is_valid_ip_address");
	bind_string_method<&String::is_valid_filename>("is_valid_filename");
	bind_string_method<&_to_int>("to_int");
	bind_string_method<&_to_float>("to_float");
	bind_string_method<&String::hex_to_int>("hex_to_int");
	bind_string_method<&String::bin_to_int>("bin_to_int");
	bind_string_method<&String::lpad>("lpad", make_default_arguments(" "));
	bind_string_method<&String::rpad>("rpad", make_default_arguments(" "));
	bind_string_method<&String::pad_decimals>("pad_decimals");
	bind_string_method<&String::pad_zeros>("pad_zeros");
	bind_string_method<&_trim_prefix>("trim_prefix");
	bind_string_method<&_trim_suffix>("trim_suffix");

	bind_string_method<&String::to_ascii_buffer>("to_ascii_buffer");
	bind_string_method<&String::to_utf8_buffer>("to_utf8_buffer");
	bind_string_method<&String::to_utf16_buffer>("to_utf16_buffer");
	bind_string_method<&String::to_utf32_buffer>("to_utf32_buffer");
	bind_string_method<&String::to_wchar_buffer>("to_wchar_buffer");
	bind_string_method<&String::to_multibyte_char_buffer>("to_multibyte_char_buffer", make_default_arguments(String()));
	bind_string_method<&String::hex_decode>("hex_decode");

	bind_builtin_static_method<&_num_scientific>(Variant::STRING, "num_scientific");
	bind_builtin_static_method<&_num>(Variant::STRING, "num", make_default_arguments(-1));
	bind_builtin_static_method<&String::num_int64>(Variant::STRING, "num_int64", make_default_arguments(10, false));
	bind_builtin_static_method<&String::num_uint64>(Variant::STRING, "num_uint64", make_default_arguments(10, false));
	bind_builtin_static_method<&_chr>(Variant::STRING, "chr");
	bind_builtin_static_method<&String::humanize_size>(Variant::STRING, "humanize_size");

	// Last of the string types: the StringName's own hash.
	bind_builtin_method<&_name_hash>("hash");
}
