// The String and StringName methods that convert, test, escape, pad and
// encode text, the static String constructors and the name hash, reached as
// scripts reach them: through the built-in method registry.

#include "core/variant/variant_call.h"

#include "core/io/json.h"
#include "core/os/os.h"
#include "core/variant/variant_internal.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace string_conversion_test {

typedef Variant V;
typedef Callable::CallError CE;

PackedByteArray bytes(std::initializer_list<uint8_t> p_bytes) {
	PackedByteArray out;
	for (uint8_t b : p_bytes) {
		out.push_back(b);
	}
	return out;
}

PackedByteArray bytes_from_hex(const char *p_hex) {
	PackedByteArray out;
	for (size_t i = 0; p_hex[i] && p_hex[i + 1]; i += 2) {
		out.push_back((uint8_t)std::stoi(std::string(p_hex + i, 2), nullptr, 16));
	}
	return out;
}

String u8(const char *p_utf8) {
	return String::utf8(p_utf8);
}

std::string show(const Variant &p_value) {
	return std::string(Variant::get_type_name(p_value.get_type()).utf8().get_data()) + " " + to_std(p_value.operator String());
}

// Equal type and equal value.
::testing::AssertionResult same(const Variant &p_actual, const Variant &p_expected) {
	if (p_actual.get_type() == p_expected.get_type() && p_actual == p_expected) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got " << show(p_actual) << ", expected " << show(p_expected);
}

// A dynamic call, as an untyped script makes it.
Variant call(const Variant &p_receiver, const StringName &p_method, const std::vector<Variant> &p_args, CE *r_error = nullptr) {
	std::vector<const Variant *> ptrs;
	for (const Variant &a : p_args) {
		ptrs.push_back(&a);
	}
	Variant base = p_receiver;
	Variant ret;
	CE error;
	base.callp(p_method, ptrs.empty() ? nullptr : ptrs.data(), (int)ptrs.size(), ret, error);
	if (r_error) {
		*r_error = error;
	} else {
		EXPECT_EQ(error.error, CE::CALL_OK) << to_std(p_method);
	}
	return ret;
}

const VariantBuiltInMethodInfo *record(V::Type p_type, const StringName &p_method) {
	return builtin_method_info[p_type].getptr(p_method);
}

// Runs the validated and the pointer form of a method with arguments of the
// declared types (the missing trailing ones from the defaults) and checks
// that both give p_expected. Arguments of other types are the dynamic call's
// business only: false is returned and nothing is checked.
bool expect_typed_forms(const Variant &p_receiver, const StringName &p_method, const std::vector<Variant> &p_args, const Variant &p_expected) {
	const VariantBuiltInMethodInfo *info = record(p_receiver.get_type(), p_method);
	if (!info) {
		ADD_FAILURE() << "no method " << to_std(p_method);
		return false;
	}
	std::vector<Variant> args = p_args;
	const int n = info->argument_count;
	const int k = info->default_arguments.size();
	if ((int)args.size() > n) {
		args.resize(n);
	}
	for (int i = (int)args.size(); i < n; i++) {
		args.push_back(info->default_arguments[i + k - n]);
	}
	for (int i = 0; i < n; i++) {
		if (args[i].get_type() != info->get_argument_type(i)) {
			return false;
		}
	}
	std::vector<const Variant *> vptrs;
	std::vector<const void *> pptrs;
	for (Variant &a : args) {
		vptrs.push_back(&a);
		pptrs.push_back(VariantInternal::get_opaque_pointer(&a));
	}

	Variant base = p_receiver;
	Variant ret;
	VariantInternal::initialize(&ret, info->return_type);
	Variant::get_validated_builtin_method(p_receiver.get_type(), p_method)(&base, vptrs.data(), n, &ret);
	EXPECT_TRUE(same(ret, p_expected)) << "validated " << to_std(p_method);

	Variant ptr_ret;
	VariantInternal::initialize(&ptr_ret, info->return_type);
	Variant::get_ptr_builtin_method(p_receiver.get_type(), p_method)(VariantInternal::get_opaque_pointer(&base), pptrs.data(), VariantInternal::get_opaque_pointer(&ptr_ret), n);
	EXPECT_TRUE(same(ptr_ret, p_expected)) << "pointer " << to_std(p_method);
	return true;
}

/* The rows: flags, result, argument types and defaults. */

struct Row {
	const char *name;
	V::Type ret;
	std::vector<V::Type> args;
	std::vector<Variant> defaults;
	bool is_static = false;
	bool twin = true; // Also a StringName method with the same signature.
};

const std::vector<Row> &rows() {
	static const std::vector<Row> table = {
		{ "dedent", V::STRING, {}, {} },
		{ "hash", V::INT, {}, {}, false, false },
		{ "md5_text", V::STRING, {}, {} },
		{ "sha1_text", V::STRING, {}, {} },
		{ "sha256_text", V::STRING, {}, {} },
		{ "md5_buffer", V::PACKED_BYTE_ARRAY, {}, {} },
		{ "sha1_buffer", V::PACKED_BYTE_ARRAY, {}, {} },
		{ "sha256_buffer", V::PACKED_BYTE_ARRAY, {}, {} },
		{ "is_empty", V::BOOL, {}, {} },
		{ "contains", V::BOOL, { V::STRING }, {} },
		{ "containsn", V::BOOL, { V::STRING }, {} },
		{ "is_absolute_path", V::BOOL, {}, {} },
		{ "is_relative_path", V::BOOL, {}, {} },
		{ "simplify_path", V::STRING, {}, {} },
		{ "get_base_dir", V::STRING, {}, {} },
		{ "get_file", V::STRING, {}, {} },
		{ "xml_escape", V::STRING, { V::BOOL }, { false } },
		{ "xml_unescape", V::STRING, {}, {} },
		{ "uri_encode", V::STRING, {}, {} },
		{ "uri_decode", V::STRING, {}, {} },
		{ "uri_file_decode", V::STRING, {}, {} },
		{ "c_escape", V::STRING, {}, {} },
		{ "c_unescape", V::STRING, {}, {} },
		{ "json_escape", V::STRING, {}, {} },
		{ "validate_node_name", V::STRING, {}, {} },
		{ "validate_filename", V::STRING, {}, {} },
		{ "is_valid_ascii_identifier", V::BOOL, {}, {} },
		{ "is_valid_unicode_identifier", V::BOOL, {}, {} },
		{ "is_valid_identifier", V::BOOL, {}, {} },
		{ "is_valid_int", V::BOOL, {}, {} },
		{ "is_valid_float", V::BOOL, {}, {} },
		{ "is_valid_hex_number", V::BOOL, { V::BOOL }, { false } },
		{ "is_valid_html_color", V::BOOL, {}, {} },
		{ "is_valid_ip_address", V::BOOL, {}, {} },
		{ "is_valid_filename", V::BOOL, {}, {} },
		{ "to_int", V::INT, {}, {} },
		{ "to_float", V::FLOAT, {}, {} },
		{ "hex_to_int", V::INT, {}, {} },
		{ "bin_to_int", V::INT, {}, {} },
		{ "lpad", V::STRING, { V::INT, V::STRING }, { " " } },
		{ "rpad", V::STRING, { V::INT, V::STRING }, { " " } },
		{ "pad_decimals", V::STRING, { V::INT }, {} },
		{ "pad_zeros", V::STRING, { V::INT }, {} },
		{ "trim_prefix", V::STRING, { V::STRING }, {} },
		{ "trim_suffix", V::STRING, { V::STRING }, {} },
		{ "to_ascii_buffer", V::PACKED_BYTE_ARRAY, {}, {} },
		{ "to_utf8_buffer", V::PACKED_BYTE_ARRAY, {}, {} },
		{ "to_utf16_buffer", V::PACKED_BYTE_ARRAY, {}, {} },
		{ "to_utf32_buffer", V::PACKED_BYTE_ARRAY, {}, {} },
		{ "to_wchar_buffer", V::PACKED_BYTE_ARRAY, {}, {} },
		{ "to_multibyte_char_buffer", V::PACKED_BYTE_ARRAY, { V::STRING }, { String() } },
		{ "hex_decode", V::PACKED_BYTE_ARRAY, {}, {} },
		{ "num_scientific", V::STRING, { V::FLOAT }, {}, true, false },
		{ "num", V::STRING, { V::FLOAT, V::INT }, { -1 }, true, false },
		{ "num_int64", V::STRING, { V::INT, V::INT, V::BOOL }, { 10, false }, true, false },
		{ "num_uint64", V::STRING, { V::INT, V::INT, V::BOOL }, { 10, false }, true, false },
		{ "chr", V::STRING, { V::INT }, {}, true, false },
		{ "humanize_size", V::STRING, { V::INT }, {}, true, false },
	};
	return table;
}

void expect_row(V::Type p_type, const Row &p_row) {
	SCOPED_TRACE(std::string(Variant::get_type_name(p_type).utf8().get_data()) + "." + p_row.name);
	const VariantBuiltInMethodInfo *info = record(p_type, p_row.name);
	ASSERT_NE(info, nullptr);
	EXPECT_EQ(info->is_static, p_row.is_static);
	EXPECT_EQ(info->is_const, !p_row.is_static);
	EXPECT_TRUE(info->has_return_type);
	EXPECT_FALSE(info->is_vararg);
	EXPECT_TRUE(info->argument_names.is_empty());
	EXPECT_EQ(info->return_type, p_row.ret);
	EXPECT_EQ(info->argument_count, (int)p_row.args.size());
	for (int i = -2; i <= (int)p_row.args.size() + 1; i++) {
		const V::Type expected = i >= 0 && i < (int)p_row.args.size() ? p_row.args[i] : V::NIL;
		EXPECT_EQ(info->get_argument_type(i), expected) << "argument " << i;
		if (i >= 0 && i < (int)p_row.args.size()) {
			EXPECT_EQ(Variant::get_builtin_method_argument_type(p_type, p_row.name, i), expected) << "argument " << i;
		}
	}
	ASSERT_EQ(info->default_arguments.size(), (int64_t)p_row.defaults.size());
	for (size_t i = 0; i < p_row.defaults.size(); i++) {
		EXPECT_TRUE(same(info->default_arguments[i], p_row.defaults[i])) << "default " << i;
	}
}

TEST(StringConversionMethods, RowsDeclareTheirSignatures) {
	for (const Row &row : rows()) {
		expect_row(V::STRING, row);
		if (row.twin) {
			expect_row(V::STRING_NAME, row);
			// The twin has the same signature, so the same hash.
			EXPECT_EQ(Variant::get_builtin_method_hash(V::STRING_NAME, row.name), Variant::get_builtin_method_hash(V::STRING, row.name)) << row.name;
		} else if (row.is_static) {
			EXPECT_FALSE(Variant::has_builtin_method(V::STRING_NAME, row.name)) << row.name;
		}
	}
	// The name's own hash: const, no arguments, an int.
	expect_row(V::STRING_NAME, { "hash", V::INT, {}, {} });
	// A check under two names keeps entry points of its own.
	EXPECT_NE(record(V::STRING, "is_valid_identifier")->call, record(V::STRING, "is_valid_ascii_identifier")->call);
}

/* Calls and their results. */

// Reports with the text: through the error printer, or, for the text
// decoders, printed as an error line that holds it.
int reports(const ErrorCapture &p_capture, const std::string &p_text) {
	int n = count_text(p_capture, p_text);
	for (const std::string &line : p_capture.printed_errors) {
		n += line.find(p_text) != std::string::npos;
	}
	return n;
}

struct CallCase {
	const char *method;
	String receiver;
	std::vector<Variant> args;
	Variant expected;
	const char *report = nullptr; // Text of the one report the call makes, if any.
};

// Runs a case on a String receiver, on a StringName of the same text (when the
// method has a twin) and through the typed forms, and checks the reports.
void run_case(const CallCase &p_case) {
	SCOPED_TRACE(std::string(p_case.method) + " on '" + to_std(p_case.receiver) + "'");
	std::vector<Variant> receivers = { p_case.receiver };
	const VariantBuiltInMethodInfo *twin = record(V::STRING_NAME, p_case.method);
	if (twin && std::string(p_case.method) != "hash") {
		receivers.push_back(StringName(p_case.receiver));
	}
	for (const Variant &receiver : receivers) {
		SCOPED_TRACE(Variant::get_type_name(receiver.get_type()).utf8().get_data());
		ErrorCapture capture;
		EXPECT_TRUE(same(call(receiver, p_case.method, p_case.args), p_case.expected));
		if (p_case.report) {
			EXPECT_EQ(reports(capture, p_case.report), 1) << p_case.report << " / " << (capture.printed_errors.empty() ? std::string() : capture.printed_errors[0]);
		} else {
			EXPECT_TRUE(capture.errors.empty()) << capture.shown()[0];
			EXPECT_TRUE(capture.printed_errors.empty()) << capture.printed_errors[0];
		}
		expect_typed_forms(receiver, p_case.method, p_case.args, p_case.expected);
	}
}

TEST(StringConversionMethods, DedentHashesAndDigests) {
	const char *md5_e = "be50e8478cf24ff3595bc7307fb91b50";
	const char *sha1_e = "35b5ea45c5e41f78b46a937cc74d41dfea920890";
	const char *sha256_e = "3c48591d8d098a4538f5e013dfcf406e948eac4d3277b10bf614e295d6068179";
	const CallCase cases[] = {
		{ "dedent", "  a\n    b\n  c", {}, "a\n  b\nc" },
		{ "dedent", "  a\n   \n  b\n", {}, "a\n\nb\n" },
		{ "dedent", "", {}, "" },
		// djb2 over the code points, zero-extended: never negative.
		{ "hash", "", {}, 5381 },
		{ "hash", "abc", {}, 193485963 },
		{ "hash", "zzzzzzz", {}, (int64_t)3631913211u },
		{ "hash", u8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), {}, 10229317 },
		{ "md5_text", "", {}, "d41d8cd98f00b204e9800998ecf8427e" },
		{ "sha1_text", "", {}, "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
		{ "sha256_text", "", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
		{ "md5_text", "abc", {}, "900150983cd24fb0d6963f7d28e17f72" },
		{ "sha1_text", "abc", {}, "a9993e364706816aba3e25717850c26c9cd0d89d" },
		{ "sha256_text", "abc", {}, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
		// Text outside ASCII is digested through its UTF-8 bytes.
		{ "md5_text", u8("h\xC3\xA9llo"), {}, md5_e },
		{ "sha1_text", u8("h\xC3\xA9llo"), {}, sha1_e },
		{ "sha256_text", u8("h\xC3\xA9llo"), {}, sha256_e },
		{ "md5_buffer", u8("h\xC3\xA9llo"), {}, bytes_from_hex(md5_e) },
		{ "sha1_buffer", u8("h\xC3\xA9llo"), {}, bytes_from_hex(sha1_e) },
		{ "sha256_buffer", u8("h\xC3\xA9llo"), {}, bytes_from_hex(sha256_e) },
		{ "md5_buffer", "", {}, bytes_from_hex("d41d8cd98f00b204e9800998ecf8427e") },
	};
	for (const CallCase &c : cases) {
		run_case(c);
	}
}

TEST(StringConversionMethods, ContainmentAndPaths) {
	const CallCase cases[] = {
		{ "is_empty", "", {}, true },
		{ "is_empty", " ", {}, false },
		// An empty argument is never contained, not even in the empty text.
		{ "contains", "Hello", { "" }, false },
		{ "contains", "", { "" }, false },
		{ "containsn", "", { "" }, false },
		{ "contains", "Hello", { "ell" }, true },
		{ "contains", "Hello", { "hELLO" }, false },
		{ "containsn", "Hello", { "hELLO" }, true },
		{ "containsn", "Hello", { "x" }, false },
		// Any value is searched for as its text.
		{ "contains", "a5b", { 5 }, true },
		{ "contains", "a5b", { 6 }, false },
		{ "contains", "Hello", { "llo", "extra", 3 }, true },
		{ "is_absolute_path", "", {}, false },
		{ "is_relative_path", "", {}, true },
		{ "is_absolute_path", "/", {}, true },
		{ "is_absolute_path", "\\", {}, true },
		{ "is_absolute_path", "C:/x", {}, true },
		{ "is_absolute_path", "C:\\x", {}, true },
		{ "is_absolute_path", "res://a", {}, true },
		{ "is_absolute_path", "a/b", {}, false },
		{ "is_relative_path", "a/b", {}, true },
		{ "simplify_path", "a/./b/../c", {}, "a/c" },
		{ "simplify_path", "/../a", {}, "/a" },
		{ "simplify_path", "../a", {}, "../a" },
		{ "simplify_path", "a\\b\\.\\c", {}, "a/b/c" },
		{ "get_base_dir", "res://a/b.txt", {}, "res://a" },
		{ "get_base_dir", "/b.txt", {}, "/" },
		{ "get_base_dir", "b.txt", {}, "" },
		{ "get_file", "a/b\\c", {}, "c" },
		{ "get_file", "abc", {}, "abc" },
		{ "get_file", "", {}, "" },
	};
	for (const CallCase &c : cases) {
		run_case(c);
	}
}

TEST(StringConversionMethods, Escaping) {
	const CallCase cases[] = {
		{ "xml_escape", "a<b>&'\"", {}, "a&lt;b&gt;&amp;'\"" },
		{ "xml_escape", "a<b>&'\"", { true }, "a&lt;b&gt;&amp;&apos;&quot;" },
		{ "xml_escape", "'", { 1 }, "&apos;" },
		{ "xml_escape", "&lt;", {}, "&amp;lt;" },
		{ "xml_unescape", "&amp;lt;", {}, "&lt;" },
		{ "xml_unescape", "&#65;&#x41;", {}, "AA" },
		{ "xml_unescape", "&#0;", {}, "&#0;" },
		{ "xml_unescape", "a & b &lt", {}, "a & b &lt" },
		// A reference to no character becomes U+FFFD, as in any other decoded text.
		{ "xml_unescape", "a&#xD800;", {}, "a" + String::chr(0xFFFD), "Unpaired surrogate (d800)" },
		{ "xml_unescape", "&#x110000;b", {}, String::chr(0xFFFD) + "b", "Invalid unicode codepoint (110000)" },
		{ "uri_encode", u8("a b/\xC3\xA9~-._"), {}, "a%20b%2F%C3%A9~-._" },
		{ "uri_decode", "a+b%20c", {}, "a b c" },
		{ "uri_file_decode", "a+b%20c", {}, "a+b c" },
		{ "uri_decode", "%C3%A9", {}, u8("\xC3\xA9") },
		// Hex digits of either case decode; a pair that is not hex stays.
		{ "uri_decode", "%2f%2F", {}, "//" },
		{ "uri_decode", "%zz%4", {}, "%zz%4" },
		{ "uri_file_decode", "%2f%g1", {}, "/%g1" },
		{ "c_escape", "a\\b\n\t\"'\a", {}, "a\\\\b\\n\\t\\\"\\'\\a" },
		{ "c_unescape", "\\n\\t\\\\\\\"", {}, "\n\t\\\"" },
		// An escaped backslash is not read again as the start of an escape.
		{ "c_unescape", "C:\\\\new", {}, "C:\\new" },
		{ "json_escape", "a\"b\\c\n\t\b\f\r", {}, "a\\\"b\\\\c\\n\\t\\b\\f\\r" },
		{ "json_escape", String::chr(0x0B) + String::chr(0x01) + String::chr(0x1F) + "/", {}, "\\u000b\\u0001\\u001f/" },
		{ "validate_node_name", "a.b:c/d%e\"f@g", {}, "a_b_c_d_e_f_g" },
		{ "validate_filename", " a?b ", {}, "a_b" },
		{ "validate_filename", "a:b/c\\d*e\"f|g%h<i>j", {}, "a_b_c_d_e_f_g_h_i_j" },
		// The names of a folder and its parent are made safe too.
		{ "validate_filename", "..", {}, "__" },
		{ "validate_filename", " . ", {}, "_" },
		{ "is_valid_ascii_identifier", "_1", {}, true },
		{ "is_valid_ascii_identifier", "a_b", {}, true },
		{ "is_valid_ascii_identifier", "", {}, false },
		{ "is_valid_ascii_identifier", "1a", {}, false },
		{ "is_valid_ascii_identifier", u8("\xC3\xA9"), {}, false },
		{ "is_valid_unicode_identifier", u8("\xC3\xA9"), {}, true },
		{ "is_valid_unicode_identifier", "_", {}, true },
		{ "is_valid_unicode_identifier", "", {}, false },
		{ "is_valid_unicode_identifier", "1", {}, false },
	};
	for (const CallCase &c : cases) {
		run_case(c);
	}

	// The C escapes undo each other, whatever backslashes the text holds.
	for (const String &text : { String("C:\\new\\table"), String("\\\\n"), String("a\\'b\"\n") }) {
		const Variant escaped = call(text, "c_escape", {});
		EXPECT_TRUE(same(call(escaped, "c_unescape", {}), text)) << to_std(text);
	}

	// Every text escapes to the body of a valid JSON string that reads back as it.
	String all;
	for (char32_t c = 1; c < 0x80; c++) {
		all += String::chr(c);
	}
	all += u8("\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80");
	const String json = "\"" + call(all, "json_escape", {}).operator String() + "\"";
	JSON parser;
	ASSERT_EQ(parser.parse(json), OK) << to_std(parser.get_error_message());
	EXPECT_TRUE(same(parser.get_data(), all));
}

TEST(StringConversionMethods, ValidityChecks) {
	const CallCase cases[] = {
		{ "is_valid_identifier", "_a1", {}, true },
		{ "is_valid_identifier", "", {}, false },
		{ "is_valid_identifier", "1a", {}, false },
		{ "is_valid_identifier", u8("a\xC3\xA9"), {}, false },
		{ "is_valid_int", "-12", {}, true },
		{ "is_valid_int", "+5", {}, true },
		{ "is_valid_int", "1.0", {}, false },
		{ "is_valid_int", "", {}, false },
		{ "is_valid_float", "1.5e3", {}, true },
		{ "is_valid_float", "-2", {}, true },
		{ "is_valid_float", "abc", {}, false },
		{ "is_valid_hex_number", "ff", {}, true },
		{ "is_valid_hex_number", "-Ff", {}, true },
		{ "is_valid_hex_number", "0xff", {}, false },
		{ "is_valid_hex_number", "0xff", { true }, true },
		{ "is_valid_hex_number", "-0xff", { true }, true },
		{ "is_valid_hex_number", "0XFF", { true }, false },
		{ "is_valid_hex_number", "ff", { true }, false },
		{ "is_valid_hex_number", "0xff", { "yes" }, true },
		{ "is_valid_html_color", "#fff", {}, true },
		{ "is_valid_html_color", "ffff", {}, true },
		{ "is_valid_html_color", "#a0b0c0", {}, true },
		{ "is_valid_html_color", "a0b0c0d0", {}, true },
		{ "is_valid_html_color", "#ff", {}, false },
		{ "is_valid_html_color", "#fffff", {}, false },
		{ "is_valid_ip_address", "192.168.0.1", {}, true },
		{ "is_valid_ip_address", "::1", {}, true },
		{ "is_valid_ip_address", "256.1.1.1", {}, false },
		{ "is_valid_ip_address", "abc", {}, false },
		{ "is_valid_filename", "a.txt", {}, true },
		{ "is_valid_filename", " a", {}, false },
		{ "is_valid_filename", "a ", {}, false },
		{ "is_valid_filename", "a:b", {}, false },
		{ "is_valid_filename", "", {}, false },
		// A folder and its parent are no file names.
		{ "is_valid_filename", ".", {}, false },
		{ "is_valid_filename", "..", {}, false },
		{ "is_valid_filename", "..a", {}, true },
	};
	for (const CallCase &c : cases) {
		run_case(c);
	}
}

TEST(StringConversionMethods, NumbersPaddingAndTrimming) {
	const CallCase cases[] = {
		{ "to_int", "1.9", {}, 1 },
		{ "to_int", "12.7", {}, 12 },
		{ "to_int", "a1b2", {}, 12 },
		{ "to_int", "-5", {}, -5 },
		{ "to_int", "", {}, 0 },
		{ "to_int", "5", { 1, 2 }, 5 },
		{ "to_int", "99999999999999999999", {}, INT64_MAX, "Cannot represent 99999999999999999999 as a 64-bit signed integer, since the value is too large." },
		{ "to_float", "1.5", {}, 1.5 },
		{ "to_float", "", {}, 0.0 },
		{ "hex_to_int", "0x1F", {}, 31 },
		{ "hex_to_int", "-ff", {}, -255 },
		{ "bin_to_int", "0b101", {}, 5 },
		{ "bin_to_int", "-0b101", {}, -5 },
		{ "bin_to_int", "102", {}, 0 },
		{ "lpad", "abc", { 5 }, "  abc" },
		{ "rpad", "abc", { 5 }, "abc  " },
		{ "lpad", "abc", { 6, "xy" }, "xyxyxyabc" },
		{ "lpad", "abc", { 2 }, "abc" },
		{ "lpad", "x", { 3, "ab" }, "ababx" },
		{ "lpad", "abc", { 5, "" }, "abc" },
		{ "rpad", "abc", { 5, "-" }, "abc--" },
		{ "rpad", "x", { 3, 7 }, "x77" },
		// Only the low 32 bits of an integer take effect.
		{ "lpad", "a", { (int64_t)0x100000003, "-" }, "--a" },
		{ "lpad", "a", { NAN, "-" }, "a" },
		{ "lpad", "a", { 3.9, "-" }, "--a" },
		// A float past the int range saturates; the padded length is then refused before anything is allocated.
		{ "lpad", "a", { 1e30, "ab" }, "", "The resulting string would exceed the largest String length." },
		{ "pad_decimals", "3.14159", { 2 }, "3.14" },
		{ "pad_decimals", "5", { 2 }, "5.00" },
		{ "pad_decimals", "1.5", { 2 }, "1.50" },
		{ "pad_decimals", "2.75", { 0 }, "2" },
		{ "pad_decimals", "12", { 0 }, "12" },
		{ "pad_decimals", "1.2345", { 2 }, "1.23" },
		{ "pad_zeros", "-5.2", { 3 }, "-005.2" },
		{ "pad_zeros", "-12.5", { 4 }, "-0012.5" },
		{ "pad_zeros", "12345", { 3 }, "12345" },
		{ "pad_zeros", ".5", { 3 }, ".5" },
		{ "trim_prefix", "abc", { "ab" }, "c" },
		{ "trim_prefix", "abc", { "x" }, "abc" },
		{ "trim_prefix", "a", { "ab" }, "a" },
		{ "trim_prefix", "abc", { "" }, "abc" },
		{ "trim_suffix", "ab", { "abc" }, "ab" },
		{ "trim_suffix", "a.png", { ".png" }, "a" },
		{ "trim_suffix", "abc", { "" }, "abc" },
		{ "trim_suffix", "a12", { 12 }, "a" },
	};
	for (const CallCase &c : cases) {
		run_case(c);
	}
}

TEST(StringConversionMethods, ByteBuffers) {
	const CallCase cases[] = {
		{ "to_ascii_buffer", "", {}, PackedByteArray() },
		{ "to_utf8_buffer", "", {}, PackedByteArray() },
		{ "to_utf16_buffer", "", {}, PackedByteArray() },
		{ "to_utf32_buffer", "", {}, PackedByteArray() },
		{ "to_wchar_buffer", "", {}, PackedByteArray() },
		{ "hex_decode", "", {}, PackedByteArray() },
		{ "to_ascii_buffer", "Az", {}, bytes({ 0x41, 0x7A }) },
		{ "to_ascii_buffer", u8("a\xC3\xA9"), {}, bytes({ 0x61, 0x20 }), "Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1" },
		{ "to_utf8_buffer", u8("\xC3\xA9"), {}, bytes({ 0xC3, 0xA9 }) },
		{ "to_utf16_buffer", "A", {}, bytes({ 0x41, 0x00 }) },
		{ "to_utf16_buffer", u8("\xF0\x9F\x98\x80"), {}, bytes({ 0x3D, 0xD8, 0x00, 0xDE }) },
		{ "to_utf32_buffer", u8("A\xF0\x9F\x98\x80"), {}, bytes({ 0x41, 0, 0, 0, 0x00, 0xF6, 0x01, 0x00 }) },
		{ "to_wchar_buffer", u8("A\xF0\x9F\x98\x80"), {}, bytes({ 0x41, 0, 0, 0, 0x00, 0xF6, 0x01, 0x00 }) },
		{ "hex_decode", "0aFf", {}, bytes({ 0x0A, 0xFF }) },
		{ "hex_decode", "abc", {}, PackedByteArray(), "Hexadecimal string of uneven length." },
		{ "hex_decode", "0g", {}, PackedByteArray(), "Method/function failed. Returning: Vector<uint8_t>()" },
	};
	for (const CallCase &c : cases) {
		run_case(c);
	}
}

// An OS whose converter records what it is asked and answers with the text's
// UTF-8 bytes after the encoding's name.
class RecordingMultibyteOS : public OS {
public:
	mutable std::vector<std::pair<std::string, std::string>> asked;

	Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const override {
		asked.emplace_back(to_std(p_encoding), to_std(p_string));
		return (p_encoding + ":" + p_string).to_utf8_buffer();
	}
};

TEST(StringConversionMethods, MultibyteBufferAsksTheOSWithTheEncodingFirst) {
	if (OS::get_singleton()) {
		GTEST_SKIP() << "An OS exists already.";
	}
	RecordingMultibyteOS *os = memnew(RecordingMultibyteOS);
	ASSERT_EQ(OS::get_singleton(), os);

	const CallCase cases[] = {
		// No argument: the empty name, the locale's own encoding.
		{ "to_multibyte_char_buffer", "abc", {}, u8(":abc").to_utf8_buffer() },
		{ "to_multibyte_char_buffer", "abc", { "UTF-32" }, u8("UTF-32:abc").to_utf8_buffer() },
		{ "to_multibyte_char_buffer", "", { "UTF-32" }, u8("UTF-32:").to_utf8_buffer() },
	};
	for (const CallCase &c : cases) {
		run_case(c);
	}
	// Each case asks once per receiver and form: String and StringName, three forms each.
	ASSERT_EQ(os->asked.size(), 18u);
	EXPECT_EQ(os->asked[0], std::make_pair(std::string(""), std::string("abc")));
	EXPECT_EQ(os->asked[6], std::make_pair(std::string("UTF-32"), std::string("abc")));

	memdelete(os);
}

TEST(StringConversionMethods, StaticConstructors) {
	const CallCase cases[] = {
		{ "num_scientific", "", { 100.0 }, "100" },
		{ "num_scientific", "", { 1.5 }, "1.5" },
		{ "num_scientific", "", { 0.0001 }, "0.0001" },
		{ "num_scientific", "", { 0.00001 }, "1e-05" },
		{ "num_scientific", "", { 1e15 }, "1e+15" },
		{ "num_scientific", "", { 1e20 }, "1e+20" },
		{ "num_scientific", "", { -0.0 }, "-0" },
		{ "num_scientific", "", { 3 }, "3" },
		{ "num", "", { 2.0 }, "2.0" },
		{ "num", "", { 3.0 }, "3.0" },
		{ "num", "", { 0.1 }, "0.1" },
		{ "num", "", { 3.14159, 2 }, "3.14" },
		{ "num", "", { NAN }, "nan" },
		{ "num", "", { -INFINITY }, "-inf" },
		{ "num", "", { 1e20 }, "100000000000000000000.0" },
		{ "num", "", { 2.5, 0 }, "2" },
		{ "num_int64", "", { 255 }, "255" },
		{ "num_int64", "", { 255, 16 }, "ff" },
		{ "num_int64", "", { 255, 16, true }, "FF" },
		{ "num_int64", "", { -255, 16 }, "-ff" },
		{ "num_int64", "", { INT64_MIN, 16 }, "-8000000000000000" },
		{ "num_int64", "", { 5, 1 }, "", "Cannot convert to base 1, since the value is less than 2." },
		{ "num_int64", "", { 5, 37 }, "", "Cannot convert to base 37, since the value is greater than 36." },
		{ "num_uint64", "", { -1 }, "18446744073709551615" },
		{ "num_uint64", "", { -1, 16, true }, "FFFFFFFFFFFFFFFF" },
		{ "chr", "", { 65 }, "A" },
		{ "chr", "", { 0x1F600 }, u8("\xF0\x9F\x98\x80") },
		{ "chr", "", { 0 }, String::chr(0xFFFD), "Unexpected NUL character" },
		{ "chr", "", { 0xD800 }, String::chr(0xFFFD), "Unpaired surrogate (d800)" },
		{ "chr", "", { 0x110000 }, String::chr(0xFFFD), "Invalid unicode codepoint (110000)" },
		{ "chr", "", { -1 }, String::chr(0xFFFD), "Invalid unicode codepoint (ffffffff)" },
		// The low 32 bits of the integer.
		{ "chr", "", { (int64_t)0x100000041 }, "A" },
		{ "humanize_size", "", { 0 }, "0 B" },
		{ "humanize_size", "", { 1024 }, "1024 B" },
		{ "humanize_size", "", { 1025 }, "1.00 KiB" },
		{ "humanize_size", "", { 1536 }, "1.50 KiB" },
		{ "humanize_size", "", { 1048576 }, "1024 KiB" },
		{ "humanize_size", "", { -1 }, "16.00 EiB" },
		// Floats for integers saturate; NaN and, for unsigned ones, negatives give 0.
		{ "humanize_size", "", { -1.5 }, "0 B" },
		{ "humanize_size", "", { NAN }, "0 B" },
		{ "humanize_size", "", { 1e300 }, "16.00 EiB" },
		{ "num_uint64", "", { -7.0 }, "0" },
		{ "num_int64", "", { 1e300 }, "9223372036854775807" },
		{ "num_int64", "", { -1e300 }, "-9223372036854775808" },
		{ "num_int64", "", { NAN, 16.9 }, "0" },
		{ "chr", "", { 65.7 }, "A" },
		{ "num", "", { 2.5, NAN }, "2" },
	};
	for (const CallCase &c : cases) {
		run_case(c);
	}

	// The receiver is never read: any value, the type alone, or a null pointer.
	ErrorCapture capture;
	const Variant receivers[] = { String("ignored"), String() };
	for (const Variant &receiver : receivers) {
		EXPECT_TRUE(same(call(receiver, "num_int64", { 255, 16 }), "ff"));
	}
	Variant ret;
	CE error;
	const Variant arg = 255;
	const Variant base = 16;
	const Variant *args[] = { &arg, &base };
	Variant::call_static(V::STRING, "num_int64", args, 2, ret, error);
	EXPECT_EQ(error.error, CE::CALL_OK);
	EXPECT_TRUE(same(ret, "ff"));

	int64_t value = 255;
	int64_t radix = 16;
	bool capitals = true;
	const void *pargs[] = { &value, &radix, &capitals };
	String text;
	Variant::get_ptr_builtin_method(V::STRING, "num_int64")(nullptr, pargs, &text, 3);
	EXPECT_EQ(to_std(text), "FF");

	// A capitalisation byte other than 1 counts as true.
	uint8_t byte = 2;
	const void *byte_args[] = { &value, &radix, &byte };
	Variant::get_ptr_builtin_method(V::STRING, "num_int64")(nullptr, byte_args, &text, 3);
	EXPECT_EQ(to_std(text), "FF");
	EXPECT_TRUE(capture.errors.empty());

	// Static methods are String's alone, and no const call reaches them.
	EXPECT_FALSE(Variant::has_builtin_method(V::STRING_NAME, "num"));
	Variant name = StringName("x");
	name.callp("num", args, 1, ret, error);
	EXPECT_EQ(error.error, CE::CALL_ERROR_INVALID_METHOD);
	Variant s = String("x");
	s.call_const("num", args, 1, ret, error);
	EXPECT_EQ(error.error, CE::CALL_ERROR_METHOD_NOT_CONST);
}

// Every decimal of the largest doubles fits, up to the 32 that num writes.
TEST(StringConversionMethods, NumWritesAllDecimalsOfTheLargestDouble) {
	for (const double value : { DBL_MAX, -DBL_MAX }) {
		for (const int decimals : { 14, 15, 31, 32, 40 }) {
			char expected[400];
			snprintf(expected, sizeof(expected), "%.*f", decimals > 32 ? 32 : decimals, value);
			std::string text = expected;
			// Trailing zeros go, one stays after the point.
			while (text.back() == '0') {
				text.pop_back();
			}
			if (text.back() == '.') {
				text += '0';
			}
			const Variant result = call(String(), "num", { value, decimals });
			EXPECT_EQ(to_std(result), text) << decimals;
			EXPECT_EQ(text.size(), (value < 0 ? 1u : 0u) + 309 + 2);
		}
	}
}

TEST(StringConversionMethods, PaddingRefusesALengthPastTheLargestString) {
	ErrorCapture capture;
	// 2^31 - 4 copies of a two-character pad: more than a String can hold.
	for (const char *method : { "lpad", "rpad" }) {
		EXPECT_TRUE(same(call(String("abc"), method, { INT32_MAX, "ab" }), String())) << method;
	}
	// One zero past the largest length.
	EXPECT_TRUE(same(call(String("-7"), "pad_zeros", { INT32_MAX }), String()));
	EXPECT_EQ(count_text(capture, "The resulting string would exceed the largest String length."), 3);
	ASSERT_EQ(capture.errors.size(), 3u);
	EXPECT_EQ(capture.errors[0].function, "lpad");
	EXPECT_EQ(capture.errors[1].function, "rpad");
	EXPECT_EQ(capture.errors[2].function, "pad_zeros");

	// Long pads that fit are whole.
	const String padded = String("end").lpad(100003, "xyz");
	EXPECT_EQ(padded.length(), 300003);
	EXPECT_TRUE(padded.begins_with("xyzxyz"));
	EXPECT_TRUE(padded.ends_with("xyzend"));
	EXPECT_EQ(String("xyz").repeat(100000) + "end", padded);
	EXPECT_EQ(String("end").rpad(100003, "xyz"), "end" + String("xyz").repeat(100000));
}

/* The StringName twins and the name's hash. */

TEST(StringConversionMethods, NameHashIsTheStoredHash) {
	for (const char *text : { "", "abc", "zzzzzzz", "hello world!" }) {
		SCOPED_TRACE(text);
		const StringName name = *text ? StringName(text) : StringName();
		const Variant expected = (int64_t)String(text).hash();
		EXPECT_GE((int64_t)expected, 0);
		EXPECT_TRUE(same(call(name, "hash", {}), expected));
		EXPECT_TRUE(same(call(String(text), "hash", {}), expected));
		expect_typed_forms(name, "hash", {}, expected);
	}
	EXPECT_TRUE(same(call(StringName(), "hash", {}), 5381));
}

TEST(StringConversionMethods, NullNameAnswersAsTheEmptyText) {
	const StringName empty;
	const struct {
		const char *method;
		Variant expected;
	} cases[] = {
		{ "is_empty", true },
		{ "is_relative_path", true },
		{ "get_file", "" },
		{ "to_utf8_buffer", PackedByteArray() },
		{ "md5_text", "d41d8cd98f00b204e9800998ecf8427e" },
		{ "to_int", 0 },
	};
	for (const auto &c : cases) {
		EXPECT_TRUE(same(call(empty, c.method, {}), c.expected)) << c.method;
		expect_typed_forms(empty, c.method, {}, c.expected);
	}
	// A text result of a name is a String.
	EXPECT_EQ(call(StringName("a/b"), "get_file", {}).get_type(), V::STRING);
}

TEST(StringConversionMethods, MissingArgumentsAreRefused) {
	const struct {
		V::Type type;
		const char *method;
		int expected;
	} cases[] = {
		{ V::STRING, "contains", 1 },
		{ V::STRING_NAME, "containsn", 1 },
		{ V::STRING, "lpad", 2 },
		{ V::STRING_NAME, "trim_suffix", 1 },
		{ V::STRING, "num_int64", 3 },
		{ V::STRING, "chr", 1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.method);
		CE error;
		Variant receiver = c.type == V::STRING ? Variant(String("abc")) : Variant(StringName("abc"));
		Variant ret = 7;
		receiver.callp(c.method, nullptr, 0, ret, error);
		EXPECT_EQ(error.error, CE::CALL_ERROR_TOO_FEW_ARGUMENTS);
		EXPECT_EQ(error.expected, c.expected);
	}
}

/* Registration order. */

std::vector<std::string> method_names(V::Type p_type) {
	std::vector<std::string> names;
	for (const StringName &name : builtin_method_names[p_type]) {
		names.push_back(to_std(name));
	}
	return names;
}

// The rows of this file close both lists, in this order; the StringName list
// leaves out the static methods and ends with the name's own hash.
TEST(StringConversionMethods, RowsCloseTheMethodLists) {
	std::vector<std::string> string_rows;
	std::vector<std::string> name_rows;
	for (const Row &row : rows()) {
		string_rows.push_back(row.name);
		if (row.twin) {
			name_rows.push_back(row.name);
		}
	}
	name_rows.push_back("hash");
	ASSERT_EQ(string_rows.size(), 58u);
	ASSERT_EQ(name_rows.size(), 52u);

	const std::vector<std::string> strings = method_names(V::STRING);
	const std::vector<std::string> names = method_names(V::STRING_NAME);
	ASSERT_GE(strings.size(), string_rows.size());
	ASSERT_GE(names.size(), name_rows.size());
	EXPECT_EQ(std::vector<std::string>(strings.end() - string_rows.size(), strings.end()), string_rows);
	EXPECT_EQ(std::vector<std::string>(names.end() - name_rows.size(), names.end()), name_rows);
}

// Both files' rows together: every String method in registration order; the
// StringName list is the same without the six static methods and with the
// name's own hash last.
TEST(StringConversionMethods, FullMethodListsInRegistrationOrder) {
	const std::vector<std::string> all = {
		"casecmp_to", "nocasecmp_to", "naturalcasecmp_to", "naturalnocasecmp_to", "filecasecmp_to",
		"filenocasecmp_to", "length", "substr", "get_slice", "get_slicec", "get_slice_count", "find", "findn",
		"count", "countn", "rfind", "rfindn", "match", "matchn", "begins_with", "ends_with", "is_subsequence_of",
		"is_subsequence_ofn", "bigrams", "similarity", "format", "replace", "replacen", "replace_char",
		"replace_chars", "remove_char", "remove_chars", "repeat", "reverse", "insert", "erase", "capitalize",
		"to_camel_case", "to_pascal_case", "to_snake_case", "to_kebab_case", "split", "rsplit", "split_floats",
		"join", "to_upper", "to_lower", "left", "right", "strip_edges", "strip_escapes", "lstrip", "rstrip",
		"get_extension", "get_basename", "path_join", "unicode_at", "indent", "dedent", "hash", "md5_text",
		"sha1_text", "sha256_text", "md5_buffer", "sha1_buffer", "sha256_buffer", "is_empty", "contains",
		"containsn", "is_absolute_path", "is_relative_path", "simplify_path", "get_base_dir", "get_file",
		"xml_escape", "xml_unescape", "uri_encode", "uri_decode", "uri_file_decode", "c_escape", "c_unescape",
		"json_escape", "validate_node_name", "validate_filename", "is_valid_ascii_identifier",
		"is_valid_unicode_identifier", "is_valid_identifier", "is_valid_int", "is_valid_float",
		"is_valid_hex_number", "is_valid_html_color", "is_valid_ip_address", "is_valid_filename", "to_int",
		"to_float", "hex_to_int", "bin_to_int", "lpad", "rpad", "pad_decimals", "pad_zeros", "trim_prefix",
		"trim_suffix", "to_ascii_buffer", "to_utf8_buffer", "to_utf16_buffer", "to_utf32_buffer",
		"to_wchar_buffer", "to_multibyte_char_buffer", "hex_decode", "num_scientific", "num", "num_int64",
		"num_uint64", "chr", "humanize_size",
	};
	ASSERT_EQ(all.size(), 116u);
	EXPECT_EQ(method_names(V::STRING), all);

	std::vector<std::string> twins;
	for (const std::string &name : all) {
		const VariantBuiltInMethodInfo *info = record(V::STRING, name.c_str());
		ASSERT_NE(info, nullptr) << name;
		if (!info->is_static && name != "hash") {
			twins.push_back(name);
		}
	}
	twins.push_back("hash");
	EXPECT_EQ(twins.size(), 110u);
	EXPECT_EQ(method_names(V::STRING_NAME), twins);

	// As many records as names, and no static method but the six constructors.
	EXPECT_EQ(builtin_method_info[V::STRING].size(), 116u);
	EXPECT_EQ(builtin_method_info[V::STRING_NAME].size(), 110u);
	int statics = 0;
	for (const std::string &name : all) {
		statics += record(V::STRING, name.c_str())->is_static;
	}
	EXPECT_EQ(statics, 6);
}

} // namespace string_conversion_test
