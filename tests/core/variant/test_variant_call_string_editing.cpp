// The String and StringName methods of comparison, search, formatting,
// replacement, editing, splitting, case, slicing, stripping and path parts,
// as scripts reach them: their registrations and calls through Variant::callp
// and the validated and pointer forms.

#include "core/math/vector2.h"
#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A namespace of its own: test sources are compiled together in batches.
namespace string_editing_test {

using T = Variant::Type;

// One registration: name, argument types, result type and default values.
struct EditingRow {
	const char *name;
	std::vector<T> args;
	T result;
	std::vector<Variant> defaults;
};

// The rows in registration order.
std::vector<EditingRow> editing_rows() {
	const T S = Variant::STRING, I = Variant::INT, B = Variant::BOOL;
	return {
		{ "casecmp_to", { S }, I, {} },
		{ "nocasecmp_to", { S }, I, {} },
		{ "naturalcasecmp_to", { S }, I, {} },
		{ "naturalnocasecmp_to", { S }, I, {} },
		{ "filecasecmp_to", { S }, I, {} },
		{ "filenocasecmp_to", { S }, I, {} },
		{ "length", {}, I, {} },
		{ "substr", { I, I }, S, { -1 } },
		{ "get_slice", { S, I }, S, {} },
		{ "get_slicec", { I, I }, S, {} },
		{ "get_slice_count", { S }, I, {} },
		{ "find", { S, I }, I, { 0 } },
		{ "findn", { S, I }, I, { 0 } },
		{ "count", { S, I, I }, I, { 0, 0 } },
		{ "countn", { S, I, I }, I, { 0, 0 } },
		{ "rfind", { S, I }, I, { -1 } },
		{ "rfindn", { S, I }, I, { -1 } },
		{ "match", { S }, B, {} },
		{ "matchn", { S }, B, {} },
		{ "begins_with", { S }, B, {} },
		{ "ends_with", { S }, B, {} },
		{ "is_subsequence_of", { S }, B, {} },
		{ "is_subsequence_ofn", { S }, B, {} },
		{ "bigrams", {}, Variant::PACKED_STRING_ARRAY, {} },
		{ "similarity", { S }, Variant::FLOAT, {} },
		{ "format", { Variant::NIL, S }, S, { "{_}" } },
		{ "replace", { S, S }, S, {} },
		{ "replacen", { S, S }, S, {} },
		{ "replace_char", { I, I }, S, {} },
		{ "replace_chars", { S, I }, S, {} },
		{ "remove_char", { I }, S, {} },
		{ "remove_chars", { S }, S, {} },
		{ "repeat", { I }, S, {} },
		{ "reverse", {}, S, {} },
		{ "insert", { I, S }, S, {} },
		{ "erase", { I, I }, S, { 1 } },
		{ "capitalize", {}, S, {} },
		{ "to_camel_case", {}, S, {} },
		{ "to_pascal_case", {}, S, {} },
		{ "to_snake_case", {}, S, {} },
		{ "to_kebab_case", {}, S, {} },
		{ "split", { S, B, I }, Variant::PACKED_STRING_ARRAY, { "", true, 0 } },
		{ "rsplit", { S, B, I }, Variant::PACKED_STRING_ARRAY, { "", true, 0 } },
		{ "split_floats", { S, B }, Variant::PACKED_FLOAT64_ARRAY, { true } },
		{ "join", { Variant::PACKED_STRING_ARRAY }, S, {} },
		{ "to_upper", {}, S, {} },
		{ "to_lower", {}, S, {} },
		{ "left", { I }, S, {} },
		{ "right", { I }, S, {} },
		{ "strip_edges", { B, B }, S, { true, true } },
		{ "strip_escapes", {}, S, {} },
		{ "lstrip", { S }, S, {} },
		{ "rstrip", { S }, S, {} },
		{ "get_extension", {}, S, {} },
		{ "get_basename", {}, S, {} },
		{ "path_join", { S }, S, {} },
		{ "unicode_at", { I }, I, {} },
		{ "indent", { S }, S, {} },
	};
}

// The receiver of a call: a String, or a StringName of the same text.
Variant receiver(const char *p_text, T p_type) {
	const String text = String::utf8(p_text);
	return p_type == Variant::STRING_NAME ? Variant(StringName(text)) : Variant(text);
}

// Calls p_method on p_base through Variant::callp.
Variant call_method(Variant &p_base, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : p_args) {
		ptrs.push_back(&arg);
	}
	Variant result;
	p_base.callp(StringName(p_method), ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), result, r_error);
	return result;
}

PackedStringArray texts(std::initializer_list<const char *> p_texts) {
	PackedStringArray array;
	for (const char *text : p_texts) {
		array.push_back(String::utf8(text));
	}
	return array;
}

PackedFloat64Array floats(std::initializer_list<double> p_values) {
	PackedFloat64Array array;
	for (double value : p_values) {
		array.push_back(value);
	}
	return array;
}

std::string describe(const Variant &p_value) {
	return std::string(Variant::get_type_name(p_value.get_type()).utf8().get_data()) + " " + to_std(p_value.stringify());
}

class StringMethodsEditing : public ::testing::Test {};

/* registrations */

TEST_F(StringMethodsEditing, RegistrationsMatchTheTable) {
	const std::vector<EditingRow> rows = editing_rows();
	for (T type : { Variant::STRING, Variant::STRING_NAME }) {
		for (const EditingRow &row : rows) {
			SCOPED_TRACE(std::string(Variant::get_type_name(type).utf8().get_data()) + "." + row.name);
			const StringName name(row.name);
			ASSERT_TRUE(Variant::has_builtin_method(type, name));
			const int count = int(row.args.size());
			EXPECT_EQ(Variant::get_builtin_method_argument_count(type, name), count);
			for (int i = 0; i < count; i++) {
				EXPECT_EQ(Variant::get_builtin_method_argument_type(type, name, i), row.args[i]) << "argument " << i;
			}
			EXPECT_EQ(Variant::get_builtin_method_return_type(type, name), row.result);
			EXPECT_FALSE(Variant::is_builtin_method_vararg(type, name));
			const VariantBuiltInMethodInfo *record = builtin_method_info[type].getptr(name);
			ASSERT_NE(record, nullptr);
			EXPECT_TRUE(record->is_const);
			EXPECT_FALSE(record->is_static);
			EXPECT_TRUE(record->has_return_type);
			EXPECT_TRUE(record->argument_names.is_empty());
			EXPECT_EQ(Variant::get_builtin_method_hash(type, name), Variant::get_builtin_method_hash(Variant::STRING, name));

			const MethodInfo info = Variant::get_builtin_method_info(type, name);
			EXPECT_EQ(info.name, name);
			EXPECT_EQ(info.flags, METHOD_FLAG_NORMAL | METHOD_FLAG_CONST);
			EXPECT_EQ(info.return_val.type, row.result);
			ASSERT_EQ(int(info.arguments.size()), count);
			ASSERT_EQ(info.default_arguments.size(), int(row.defaults.size()));
			for (int i = 0; i < int(row.defaults.size()); i++) {
				EXPECT_EQ(info.default_arguments[i].get_type(), row.defaults[i].get_type()) << "default " << i;
				EXPECT_EQ(info.default_arguments[i], row.defaults[i]) << "default " << i;
			}
		}
	}
}

TEST_F(StringMethodsEditing, ArgumentTypesOutsideTheListAreNil) {
	// The argument-type getters of the records themselves, which answer any
	// index without a report.
	for (T type : { Variant::STRING, Variant::STRING_NAME }) {
		for (const EditingRow &row : editing_rows()) {
			SCOPED_TRACE(row.name);
			const VariantBuiltInMethodInfo *record = builtin_method_info[type].getptr(StringName(row.name));
			ASSERT_NE(record, nullptr);
			const VariantBuiltInMethodInfo::ArgTypeFunc getter = record->get_argument_type;
			const int count = int(row.args.size());
			for (int i = 0; i < count; i++) {
				EXPECT_EQ(getter(i), row.args[i]);
			}
			for (int i : { count, count + 1, -1, -2147483647 - 1 }) {
				EXPECT_EQ(getter(i), Variant::NIL) << "index " << i;
			}
		}
	}
}

TEST_F(StringMethodsEditing, MethodListsStartWithTheseRowsInOrder) {
	std::vector<std::string> expected;
	for (const EditingRow &row : editing_rows()) {
		expected.push_back(row.name);
	}
	for (T type : { Variant::STRING, Variant::STRING_NAME }) {
		Variant value = receiver("x", type);
		List<MethodInfo> methods;
		value.get_method_list(&methods);
		std::vector<std::string> names;
		for (const MethodInfo &info : methods) {
			names.push_back(to_std(String(info.name)));
		}
		ASSERT_GE(names.size(), expected.size());
		names.resize(expected.size());
		EXPECT_EQ(names, expected) << Variant::get_type_name(type).utf8().get_data();
	}
}

TEST_F(StringMethodsEditing, EqualSignaturesShareOneHash) {
	const T S = Variant::STRING;
	const auto hash = [&](const char *p_name) { return Variant::get_builtin_method_hash(S, StringName(p_name)); };
	// Groups of equal flags, result and argument types.
	EXPECT_EQ(hash("casecmp_to"), hash("get_slice_count"));
	EXPECT_EQ(hash("reverse"), hash("to_upper"));
	EXPECT_EQ(hash("reverse"), hash("get_basename"));
	EXPECT_EQ(hash("substr"), hash("get_slicec"));
	EXPECT_EQ(hash("substr"), hash("erase"));
	EXPECT_EQ(hash("split"), hash("rsplit"));
	EXPECT_EQ(hash("left"), hash("repeat"));
	// Differences in any part of the signature give different hashes.
	EXPECT_NE(hash("casecmp_to"), hash("match"));
	EXPECT_NE(hash("reverse"), hash("length"));
	EXPECT_NE(hash("left"), hash("unicode_at"));
	EXPECT_EQ(hash("get_slice"), hash("replace_chars"));
	EXPECT_NE(hash("find"), hash("get_slice"));
}

/* calls */

// One call: receiver text, method, arguments and the expected result.
struct CallCase {
	const char *text;
	const char *method;
	std::vector<Variant> args;
	Variant expected;
};

void expect_calls(const std::vector<CallCase> &p_cases) {
	for (T type : { Variant::STRING, Variant::STRING_NAME }) {
		for (const CallCase &c : p_cases) {
			Variant base = receiver(c.text, type);
			Callable::CallError error;
			const Variant result = call_method(base, c.method, c.args, error);
			const std::string where = std::string(Variant::get_type_name(type).utf8().get_data()) + " '" + c.text + "'." + c.method + " with " + std::to_string(c.args.size()) + " argument(s)";
			EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << where;
			EXPECT_EQ(result.get_type(), c.expected.get_type()) << where << ": " << describe(result);
			EXPECT_EQ(result, c.expected) << where << ": " << describe(result) << ", expected " << describe(c.expected);
			// The receiver keeps its type and text.
			EXPECT_EQ(base, receiver(c.text, type)) << where;
		}
	}
}

TEST_F(StringMethodsEditing, ComparisonsLengthAndSlices) {
	expect_calls({
			{ "a", "casecmp_to", { "b" }, -1 },
			{ "b", "casecmp_to", { "b" }, 0 },
			{ "ba", "casecmp_to", { "b" }, 1 },
			{ "ab", "casecmp_to", { "abc" }, -1 },
			{ "Word", "casecmp_to", { "word" }, -1 },
			{ "abc", "nocasecmp_to", { "ABC" }, 0 },
			{ "Word", "nocasecmp_to", { "word" }, 0 },
			{ "img2", "naturalcasecmp_to", { "img10" }, -1 },
			{ "img2", "casecmp_to", { "img10" }, 1 },
			{ "img2", "naturalnocasecmp_to", { "IMG10" }, -1 },
			{ "_a", "filecasecmp_to", { "a" }, -1 },
			{ ".a", "filecasecmp_to", { "a" }, -1 },
			{ "_a", "filecasecmp_to", { ".a" }, 1 },
			{ "_B", "filenocasecmp_to", { "_a" }, 1 },
			// The text form of any argument: 12 compares with '12'.
			{ "12", "casecmp_to", { 12 }, 0 },
			{ "5", "casecmp_to", { 5 }, 0 },
			{ "", "length", {}, 0 },
			{ "héllo", "length", {}, 5 },
			{ "abc", "length", { 1, 2, 3 }, 3 }, // Extra arguments are ignored.
			{ "hello", "substr", { 1 }, "ello" },
			{ "hello", "substr", { 1, 2 }, "el" },
			{ "hello", "substr", { -1, 2 }, "" },
			{ "hello", "substr", { 5, 1 }, "" },
			{ "hello", "substr", { 1, -2 }, "" }, // Only -1 means "to the end".
			{ "hello", "substr", { 3, 10 }, "lo" },
			{ "hello", "substr", { "1" }, "ello" }, // The start read from a text.
			{ "abcdef", "substr", { 2.9 }, "cdef" }, // A float truncated toward zero.
			{ "abcdef", "substr", { int64_t(4294967296) + 3 }, "def" }, // Only the low 32 bits count.
			{ "a,b,c", "get_slice", { ",", 1 }, "b" },
			{ "a,b,c", "get_slice", { ",", 5 }, "" },
			{ "a,b", "get_slice", { ";", 3 }, "a,b" },
			{ "a,b,c", "get_slicec", { 44, 2 }, "c" },
			{ "abc", "get_slicec", { 44, 0 }, "abc" },
			{ "abc", "get_slicec", { 44, 1 }, "" },
			{ "a,b", "get_slice", { "", 0 }, "" },
			{ "a,b", "get_slice", { ",", -1 }, "" },
			{ "a,b,c", "get_slice_count", { "," }, 3 },
			{ "abc", "get_slice_count", { "," }, 1 },
			{ "", "get_slice_count", { "," }, 0 },
	});
}

TEST_F(StringMethodsEditing, SearchAndMatching) {
	expect_calls({
			{ "hello", "find", { "l" }, 2 },
			{ "hello", "find", { "l", 3 }, 3 },
			{ "hello", "find", { "l", -2 }, 3 },
			{ "hello", "find", { "" }, -1 },
			{ "a5b", "find", { 5 }, 1 }, // The decimal text of the number.
			{ "hello", "findn", { "L" }, 2 },
			{ "hello", "rfind", { "l" }, 3 },
			{ "hello", "rfind", { "l", 2 }, 2 },
			{ "hello", "rfindn", { "L" }, 3 },
			{ "", "find", { "a" }, -1 },
			{ "hello", "find", { "l", -10 }, -1 },
			{ "hello", "find", { "l", 9 }, -1 },
			{ "banana", "count", { "a", -1 }, 0 },
			{ "banana", "count", { "a" }, 3 },
			{ "banana", "count", { "ana" }, 1 },
			{ "banana", "count", { "a", 2 }, 2 },
			{ "banana", "count", { "a", 0, 2 }, 1 },
			{ "banana", "count", { "a", 3, 2 }, 0 },
			{ "aaaa", "count", { "aa" }, 2 },
			{ "banana", "countn", { "A" }, 3 },
			{ "icon.png", "match", { "*.png" }, true },
			{ "icon.png", "match", { "?con.png" }, true },
			{ "icon.png", "match", { "icon?png" }, false },
			{ "icon.png", "match", { "" }, false },
			{ "", "match", { "*" }, false },
			{ "x", "match", { "*" }, true },
			{ "icon.png", "matchn", { "*.PNG" }, true },
			{ "hello", "begins_with", { "" }, true },
			{ "hello", "ends_with", { "" }, true },
			{ "hello", "begins_with", { "hello!" }, false },
			{ "hello", "begins_with", { "he" }, true },
			{ "hello", "ends_with", { "llo" }, true },
			{ "abc", "is_subsequence_of", { "axbyc" }, true },
			{ "acb", "is_subsequence_of", { "axbyc" }, false },
			{ "", "is_subsequence_of", { "axbyc" }, true },
			{ "ABC", "is_subsequence_ofn", { "axbyc" }, true },
			{ "abc", "bigrams", {}, texts({ "ab", "bc" }) },
			{ "a", "bigrams", {}, PackedStringArray() },
			{ "abc", "similarity", { "abc" }, 1.0 },
			{ "", "similarity", { "" }, 1.0 },
			{ "a", "similarity", { "ab" }, 0.0 },
			{ "abc", "similarity", { "abd" }, 0.5 },
			{ "aaa", "similarity", { "aa" }, 1.0 }, // Held at 1 where repeated bigrams would pass it.
	});
}

TEST_F(StringMethodsEditing, FormatAndReplacement) {
	Dictionary names;
	names["name"] = "Ann";
	Array xy;
	xy.push_back("x");
	xy.push_back("y");
	Array x;
	x.push_back("x");
	expect_calls({
			{ "Hi {name}", "format", { names }, "Hi Ann" },
			{ "{0}{1}", "format", { xy }, "xy" },
			{ "$ and $", "format", { x, "$" }, "x and $" },
			{ "banana", "replace", { "a", "o" }, "bonono" },
			{ "banana", "replacen", { "A", "o" }, "bonono" },
			{ "banana", "replace", { "", "x" }, "banana" },
			{ "a1a", "replace", { 1, 2 }, "a2a" },
			{ "banana", "replace_char", { 97, 111 }, "bonono" },
			{ "banana", "replace_chars", { "an", 45 }, "b-----" },
			{ "banana", "remove_char", { 97 }, "bnn" },
			{ "banana", "remove_chars", { "an" }, "b" },
			{ "banana", "remove_char", { 0 }, "banana" },
			{ "banana", "remove_chars", { "" }, "banana" },
			{ "a1b2", "remove_chars", { 12 }, "ab" }, // The characters of '12'.
	});
}

TEST_F(StringMethodsEditing, EditingAndCase) {
	expect_calls({
			{ "ab", "repeat", { 3 }, "ababab" },
			{ "ab", "repeat", { 0 }, "" },
			{ "ab", "repeat", { "3" }, "ababab" },
			{ "ab", "repeat", { int64_t(4294967296) + 2 }, "abab" }, // Only the low 32 bits count.
			{ "abc", "reverse", {}, "cba" },
			{ "", "reverse", {}, "" },
			{ "abc", "insert", { 1, "X" }, "aXbc" },
			{ "abc", "insert", { 10, "X" }, "abcX" },
			{ "abc", "insert", { -1, "X" }, "abc" },
			{ "abc", "insert", { 1, "" }, "abc" },
			{ "abc", "erase", { 1 }, "ac" }, // The default count is 1.
			{ "abc", "erase", { 1, 2 }, "a" },
			{ "abc", "erase", { 5 }, "abc" },
			{ "hello_world", "capitalize", {}, "Hello World" },
			{ "hello_world", "to_camel_case", {}, "helloWorld" },
			{ "hello_world", "to_pascal_case", {}, "HelloWorld" },
			{ "HelloWorld", "to_snake_case", {}, "hello_world" },
			{ "XMLParser", "to_snake_case", {}, "xml_parser" },
			{ "abc123", "to_snake_case", {}, "abc_123" },
			{ "HelloWorld", "to_kebab_case", {}, "hello-world" },
			{ "Abc", "to_upper", {}, "ABC" },
			{ "Abc", "to_lower", {}, "abc" },
	});
}

TEST_F(StringMethodsEditing, SplittingAndJoining) {
	Array array_of_texts;
	array_of_texts.push_back("a");
	array_of_texts.push_back("b");
	expect_calls({
			{ "abc", "split", {}, texts({ "a", "b", "c" }) },
			{ "", "split", {}, texts({ "" }) },
			{ "", "split", { ",", false }, PackedStringArray() },
			{ "a,b,,c", "split", { "," }, texts({ "a", "b", "", "c" }) },
			{ "a,b,,c", "split", { ",", false }, texts({ "a", "b", "c" }) },
			{ "a,b,c", "split", { ",", true, 1 }, texts({ "a", "b,c" }) },
			{ "a,b,c", "rsplit", { ",", true, 1 }, texts({ "a,b", "c" }) },
			{ "a,b,c", "split", { "," }, texts({ "a", "b", "c" }) },
			{ "a,b,c", "rsplit", { "," }, texts({ "a", "b", "c" }) },
			{ "", "rsplit", { "", false }, texts({ "" }) },
			{ "a0b", "split", { 0 }, texts({ "a", "b" }) }, // The text '0' as delimiter.
			{ "a,,b", "split", { ",", 0 }, texts({ "a", "b" }) }, // 0 is false.
			{ "1,,2.5", "split_floats", { "," }, floats({ 1.0, 0.0, 2.5 }) },
			{ "1,,2.5", "split_floats", { ",", false }, floats({ 1.0, 2.5 }) },
			{ "", "split_floats", { "," }, PackedFloat64Array() },
			{ "", "split_floats", { ",", false }, PackedFloat64Array() },
			{ ", ", "join", { texts({ "a", "b" }) }, "a, b" },
			{ ", ", "join", { PackedStringArray() }, "" },
			{ ", ", "join", { texts({ "x" }) }, "x" },
			{ "-", "join", { array_of_texts }, "a-b" }, // An Array is converted first.
	});
}

TEST_F(StringMethodsEditing, SlicingStrippingAndPathParts) {
	expect_calls({
			{ "  a b  ", "strip_edges", {}, "a b" },
			{ "  a b  ", "strip_edges", { false }, "  a b" },
			{ "  a b  ", "strip_edges", { true, false }, "a b  " },
			{ "abcde", "left", { 2 }, "ab" },
			{ "abcde", "left", { -2 }, "abc" },
			{ "abcde", "left", { 0 }, "" },
			{ "abcde", "left", { -5 }, "" },
			{ "abcde", "left", { 9 }, "abcde" },
			{ "abcde", "right", { 2 }, "de" },
			{ "abcde", "right", { -2 }, "cde" },
			{ "abc", "unicode_at", { 1 }, 98 },
			{ "abc", "unicode_at", { int64_t(4294967296) }, 97 }, // Only the low 32 bits count.
			{ "\xF4\x8F\xBF\xBF", "unicode_at", { 0 }, 0x10FFFF },
			{ "xxabcxx", "lstrip", { "x" }, "abcxx" },
			{ "xxabcxx", "rstrip", { "x" }, "xxabc" },
			{ "xx", "lstrip", { "x" }, "" },
			{ "xab", "lstrip", { "" }, "xab" },
			{ "xab", "rstrip", { "" }, "xab" },
			{ "a\tb\nc d", "strip_escapes", {}, "abc d" },
			{ "a/b.tar.gz", "get_extension", {}, "gz" },
			{ "a/b.tar.gz", "get_basename", {}, "a/b.tar" },
			{ "a.b/c", "get_extension", {}, "" },
			{ "a.b/c", "get_basename", {}, "a.b/c" },
			{ "a.b\\c", "get_extension", {}, "" },
			{ "file.", "get_extension", {}, "" },
			{ "file.", "get_basename", {}, "file" },
			{ "a", "path_join", { "b" }, "a/b" },
			{ "a/", "path_join", { "b" }, "a/b" },
			{ "a", "path_join", { "/b" }, "a/b" },
			{ "", "path_join", { "b" }, "b" },
			{ "a/", "path_join", { "/b" }, "a//b" },
			{ "a", "path_join", { 7 }, "a/7" },
			{ "a\n\nb", "indent", { "  " }, "  a\n\n  b" },
			{ "a\nb\n", "indent", { "> " }, "> a\n> b\n" },
			{ "", "indent", { "  " }, "" },
	});
}

TEST_F(StringMethodsEditing, ResultReplacesWhatTheResultHeld) {
	Variant base = "abc";
	Array held;
	held.push_back(1);
	Variant result = held;
	Callable::CallError error;
	const Variant arg = "b";
	const Variant *args[] = { &arg };
	base.callp(StringName("find"), args, 1, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(result), 1);
	EXPECT_EQ(held.size(), 1); // The array itself is untouched, only released.

	// A script may store the result over its receiver: `s = s.to_upper()`.
	// The receiver's text (a StringName's too) is released only after use.
	for (T type : { Variant::STRING, Variant::STRING_NAME }) {
		Variant value = receiver("a unique text for aliasing", type);
		value.callp(StringName("to_upper"), nullptr, 0, value, error);
		EXPECT_EQ(value, Variant("A UNIQUE TEXT FOR ALIASING")) << Variant::get_type_name(type).utf8().get_data();
		const Variant count = 2;
		const Variant *left_args[] = { &count };
		value = receiver("another unique text", type);
		value.callp(StringName("left"), left_args, 1, value, error);
		EXPECT_EQ(value, Variant("an"));
	}
}

TEST_F(StringMethodsEditing, EmptyStringNameActsAsTheEmptyText) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	const std::vector<Case> cases = {
		{ "length", {}, 0 },
		{ "find", { "a" }, -1 },
		{ "is_subsequence_of", { "abc" }, true },
		{ "bigrams", {}, PackedStringArray() },
		{ "similarity", { "" }, 1.0 },
		{ "split", {}, texts({ "" }) },
		{ "path_join", { "b" }, "b" },
		{ "to_upper", {}, "" },
	};
	for (const Case &c : cases) {
		Variant base = StringName();
		Callable::CallError error;
		const Variant result = call_method(base, c.method, c.args, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << c.method;
		EXPECT_EQ(result.get_type(), c.expected.get_type()) << c.method;
		EXPECT_EQ(result, c.expected) << c.method;
	}
}

// A text holding one raw code point, stored without validation, to show how
// a code point with the top bit set reaches scripts.
String raw_code_point(char32_t p_code) {
	String text;
	text.resize_uninitialized(2);
	text.ptrw()[0] = p_code;
	text.ptrw()[1] = 0;
	return text;
}

TEST_F(StringMethodsEditing, CodePointsAreZeroExtendedAndReadAsScriptInts) {
	const String text = raw_code_point(0x80000001);
	const int64_t expected = int64_t(0x80000001);
	for (T type : { Variant::STRING, Variant::STRING_NAME }) {
		SCOPED_TRACE(Variant::get_type_name(type).utf8().get_data());
		Variant base = type == Variant::STRING_NAME ? Variant(StringName(text)) : Variant(text);
		Callable::CallError error;
		EXPECT_EQ(int64_t(call_method(base, "unicode_at", { 0 }, error)), expected);

		const Variant index = 0;
		const Variant *args[] = { &index };
		Variant result = int64_t(-1);
		Variant::get_validated_builtin_method(type, StringName("unicode_at"))(&base, args, 1, &result);
		EXPECT_EQ(int64_t(result), expected);

		const int64_t plain_index = 0;
		const void *ptr_args[] = { &plain_index };
		int64_t plain_result = -1;
		const StringName name(text);
		void *plain_base = type == Variant::STRING_NAME ? (void *)&name : (void *)&text;
		Variant::get_ptr_builtin_method(type, StringName("unicode_at"))(plain_base, ptr_args, &plain_result, 1);
		EXPECT_EQ(plain_result, expected);
	}

	// Code-point parameters are read as script ints (32-bit signed): a float
	// -2.0 is the int -2, the code point 0xFFFFFFFE, not a clamped 0.
	Variant base = raw_code_point(0xFFFFFFFE) + String("a");
	Callable::CallError error;
	EXPECT_EQ(call_method(base, "remove_char", { -2.0 }, error), Variant("a"));
	EXPECT_EQ(call_method(base, "replace_char", { -2.0, 98.0 }, error), Variant("ba"));
}

/* failures of the operations behind the rows */

TEST_F(StringMethodsEditing, OperationErrorsArePrintedAndTheNeutralResultStored) {
	struct Case {
		const char *text;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
		const char *function;
		const char *message; // The detail message, or the error text when there is none.
	};
	const std::vector<Case> cases = {
		{ "ab", "repeat", { -1 }, "", "repeat", "Parameter count should be a positive number." },
		{ "abc", "erase", { -1 }, "", "erase", "Invalid starting position for `String.erase()`: -1. Starting position must be positive or zero." },
		{ "abc", "erase", { 0, -1 }, "", "erase", "Invalid character count for `String.erase()`: -1. Character count must be positive or zero." },
		{ "banana", "replace_char", { 97, 0 }, "banana", "replace_char", "`with` must not be the NUL character." },
		{ "banana", "replace_chars", { "an", 0 }, "banana", "_replace_chars_common", "`with` must not be the NUL character." },
		{ "abc", "format", { 5 }, "abc", "format", "Invalid type: use Array, Dictionary or Object." },
		{ "abc", "unicode_at", { 3 }, 0, "unicode_at", "Index p_idx = 3 is out of bounds (length() = 3)." },
		{ "abc", "unicode_at", { -1 }, 0, "unicode_at", "Index p_idx = -1 is out of bounds (length() = 3)." },
	};
	for (T type : { Variant::STRING, Variant::STRING_NAME }) {
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(c.method) + " on " + Variant::get_type_name(type).utf8().get_data());
			ErrorCapture capture;
			Variant base = receiver(c.text, type);
			Callable::CallError error;
			const Variant result = call_method(base, c.method, c.args, error);
			EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
			EXPECT_EQ(result.get_type(), c.expected.get_type());
			EXPECT_EQ(result, c.expected);
			ASSERT_EQ(capture.errors.size(), 1u);
			EXPECT_EQ(capture.errors[0].function, c.function);
			EXPECT_EQ(capture.shown()[0], c.message);
		}
	}
}

TEST_F(StringMethodsEditing, FormatSkipsABadPairAndReportsAGoneObject) {
	ErrorCapture capture;
	Array values;
	Array bad_pair;
	bad_pair.push_back("k");
	values.push_back(bad_pair);
	Array pair;
	pair.push_back("n");
	pair.push_back(7);
	values.push_back(pair);
	Variant base = "{k} {n}";
	Callable::CallError error;
	EXPECT_EQ(call_method(base, "format", { values }, error), Variant("{k} 7"));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.shown()[0], "Invalid format: the inner Array at index 0 needs to contain only 2 elements, as a key-value pair.");

	capture.clear();
	Object *object = memnew(Object);
	const Variant gone = object;
	memdelete(object);
	EXPECT_EQ(call_method(base, "format", { gone }, error), Variant("{k} {n}"));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.shown()[0], "Parameter \"obj\" is null.");
}

TEST_F(StringMethodsEditing, AbsurdRepeatIsRefusedBeforeAllocating) {
	ErrorCapture capture;
	Variant base = "abc";
	Callable::CallError error;
	const Variant result = call_method(base, "repeat", { 2147483647 }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant(""));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "repeat");
}

TEST_F(StringMethodsEditing, TooFewArgumentsAreRefusedBeforeTheRowRuns) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		int expected_count;
	};
	const std::vector<Case> cases = {
		{ "substr", {}, 2 },
		{ "find", {}, 2 },
		{ "replace", { "a" }, 2 },
		{ "join", {}, 1 },
		{ "left", {}, 1 },
		{ "split_floats", {}, 2 },
		{ "count", {}, 3 },
	};
	for (T type : { Variant::STRING, Variant::STRING_NAME }) {
		for (const Case &c : cases) {
			Variant base = receiver("abc", type);
			Variant result = 5;
			Callable::CallError error;
			std::vector<const Variant *> ptrs;
			for (const Variant &arg : c.args) {
				ptrs.push_back(&arg);
			}
			base.callp(StringName(c.method), ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), result, error);
			EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) << c.method;
			EXPECT_EQ(error.expected, c.expected_count) << c.method;
			EXPECT_EQ(result, Variant(5)) << c.method;
		}
	}
}

/* validated and pointer forms */

TEST_F(StringMethodsEditing, ValidatedFormsReadPayloadsAndWriteInPlace) {
	for (T type : { Variant::STRING, Variant::STRING_NAME }) {
		SCOPED_TRACE(Variant::get_type_name(type).utf8().get_data());
		// An int argument gives its low 32 bits.
		{
			Variant base = receiver("abcdef", type);
			const Variant start = int64_t(4294967296) + 3;
			const Variant length = 2;
			const Variant *args[] = { &start, &length };
			Variant result = String("held");
			Variant::ValidatedBuiltInMethod substr = Variant::get_validated_builtin_method(type, StringName("substr"));
			ASSERT_NE(substr, nullptr);
			substr(&base, args, 2, &result);
			EXPECT_EQ(result, Variant("de"));
		}
		// A code point is zero-extended; an int result sign-extended.
		{
			Variant base = receiver("\xF4\x8F\xBF\xBF", type);
			const Variant index = 0;
			const Variant *args[] = { &index };
			Variant result = int64_t(-7);
			Variant::get_validated_builtin_method(type, StringName("unicode_at"))(&base, args, 1, &result);
			EXPECT_EQ(int64_t(result), 0x10FFFF);

			Variant text = receiver("abc", type);
			const Variant what = "z";
			const Variant from = 0;
			const Variant *find_args[] = { &what, &from };
			Variant::get_validated_builtin_method(type, StringName("find"))(&text, find_args, 2, &result);
			EXPECT_EQ(int64_t(result), -1);
		}
		// Array results replace the array inside the result's holder.
		{
			Variant base = receiver("a,b", type);
			const Variant delimiter = ",";
			const Variant allow_empty = true;
			const Variant maximum = 0;
			const Variant *args[] = { &delimiter, &allow_empty, &maximum };
			Variant result = texts({ "old" });
			Variant::get_validated_builtin_method(type, StringName("split"))(&base, args, 3, &result);
			EXPECT_EQ(result, Variant(texts({ "a", "b" })));

			const Variant parts = texts({ "x", "y" });
			const Variant *join_args[] = { &parts };
			Variant separator = receiver("+", type);
			Variant joined = String();
			Variant::get_validated_builtin_method(type, StringName("join"))(&separator, join_args, 1, &joined);
			EXPECT_EQ(joined, Variant("x+y"));
		}
		// format takes the Variant itself.
		{
			Variant base = receiver("{0}", type);
			Array values;
			values.push_back(Vector2(1, 2));
			const Variant arg = values;
			const Variant placeholder = "{_}";
			const Variant *args[] = { &arg, &placeholder };
			Variant result = String();
			Variant::get_validated_builtin_method(type, StringName("format"))(&base, args, 2, &result);
			EXPECT_EQ(result, Variant("(1.0, 2.0)"));
		}
	}
}

TEST_F(StringMethodsEditing, PointerFormsWorkOnPlainValues) {
	// String receiver.
	{
		const String base = "hello";
		const String what = "l";
		const int64_t start = int64_t(4294967296) + 3; // Low 32 bits: 3.
		const void *args[] = { &what, &start };
		int64_t result = 0;
		Variant::PTRBuiltInMethod find = Variant::get_ptr_builtin_method(Variant::STRING, StringName("find"));
		ASSERT_NE(find, nullptr);
		find((void *)&base, args, &result, 2);
		EXPECT_EQ(result, 3);

		const int64_t missing_start = 0;
		const String absent = "z";
		const void *absent_args[] = { &absent, &missing_start };
		find((void *)&base, absent_args, &result, 2);
		EXPECT_EQ(result, -1);
	}
	// StringName receiver, bool and array results.
	{
		const StringName base("a b ");
		const uint8_t left = 0, right = 1;
		const void *args[] = { &left, &right };
		String result;
		Variant::get_ptr_builtin_method(Variant::STRING_NAME, StringName("strip_edges"))((void *)&base, args, &result, 2);
		EXPECT_EQ(result, "a b");

		const String pattern = "a*";
		const void *match_args[] = { &pattern };
		uint8_t matched = 0;
		Variant::get_ptr_builtin_method(Variant::STRING_NAME, StringName("match"))((void *)&base, match_args, &matched, 1);
		EXPECT_EQ(matched, 1);

		PackedStringArray pairs;
		Variant::get_ptr_builtin_method(Variant::STRING_NAME, StringName("bigrams"))((void *)&base, nullptr, &pairs, 0);
		EXPECT_EQ(pairs, texts({ "a ", " b", "b " }));

		const String text = "1;2";
		const String delimiter = ";";
		const uint8_t allow_empty = 1;
		const void *float_args[] = { &delimiter, &allow_empty };
		PackedFloat64Array values;
		Variant::get_ptr_builtin_method(Variant::STRING, StringName("split_floats"))((void *)&text, float_args, &values, 2);
		EXPECT_EQ(values, floats({ 1.0, 2.0 }));

		double similarity = -1.0;
		const String other = "a b ";
		const void *similarity_args[] = { &other };
		Variant::get_ptr_builtin_method(Variant::STRING_NAME, StringName("similarity"))((void *)&base, similarity_args, &similarity, 1);
		EXPECT_EQ(similarity, 1.0);
	}
	// A code point result is zero-extended.
	{
		const String base = String::utf8("\xF4\x8F\xBF\xBF");
		const int64_t index = 0;
		const void *args[] = { &index };
		int64_t result = -1;
		Variant::get_ptr_builtin_method(Variant::STRING, StringName("unicode_at"))((void *)&base, args, &result, 1);
		EXPECT_EQ(result, 0x10FFFF);
	}
}

} // namespace string_editing_test
