// The built-in method frame: the binder's four entry points, the dynamic
// calls with their argument checks, registration, hashes, method
// descriptions, the query reports and the constant and enumeration tables.
//
// The fixture swaps in empty tables and registers a few rows of its own, so
// these tests do not depend on the real rows.

#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/object/method_info.h"
#include "core/variant/array.h"
#include "core/variant/builtin_method_binders.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

int32_t vcall_echo_i32(const String &, int p_value) { return p_value; }
int64_t vcall_echo_i64(const String &, int64_t p_value) { return p_value; }
uint64_t vcall_echo_u64(const String &, uint64_t p_value) { return p_value; }
uint32_t vcall_echo_u32(const String &, uint32_t p_value) { return p_value; }
bool vcall_truth(const String &, bool p_value) { return p_value; }
Variant vcall_identity(const String &, const Variant &p_value) { return p_value; }
String vcall_join3(const String &p_self, const String &p_a, int p_b, const String &p_c) {
	return p_self + "|" + p_a + "|" + String::num_int64(p_b) + "|" + p_c;
}
void vcall_append_x(String *p_self) { *p_self += "x"; }
String vcall_static_pair(int p_a, int p_b) { return String::num_int64(p_a) + "," + String::num_int64(p_b); }
uint32_t vcall_name_hash(const StringName &p_name) { return p_name.hash(); }

} // namespace

class VariantCallFrame : public ::testing::Test {
	VariantBuiltInConstantData *saved_constants = nullptr;
	VariantBuiltInEnumData *saved_enums = nullptr;
	VariantBuiltInMethodMap *saved_info = nullptr;
	List<StringName> *saved_names = nullptr;
	VariantBuiltInCompatMethodMap *saved_compat = nullptr;

protected:
	void SetUp() override {
		saved_constants = builtin_constants;
		saved_enums = builtin_enums;
		saved_info = builtin_method_info;
		saved_names = builtin_method_names;
		saved_compat = builtin_compat_method_info;
		builtin_constants = memnew_arr(VariantBuiltInConstantData, Variant::VARIANT_MAX);
		builtin_enums = memnew_arr(VariantBuiltInEnumData, Variant::VARIANT_MAX);
		builtin_method_info = memnew_arr(VariantBuiltInMethodMap, Variant::VARIANT_MAX);
		builtin_method_names = memnew_arr(List<StringName>, Variant::VARIANT_MAX);
		builtin_compat_method_info = memnew_arr(VariantBuiltInCompatMethodMap, Variant::VARIANT_MAX);

		bind_string_method<static_cast<signed char (String::*)(const String &) const>(&String::casecmp_to)>("casecmp_to");
		bind_string_method<static_cast<int (String::*)() const>(&String::length)>("length");
		bind_string_method<static_cast<String (String::*)(int, int) const>(&String::substr)>("substr", make_default_arguments(-1));
		bind_string_method<static_cast<int (String::*)(const String &, int, int) const>(&String::count)>("count", make_default_arguments(0, 0));
		bind_string_method<&vcall_join3>("join3", make_default_arguments(7, "c"));
		bind_string_method<&vcall_echo_i32>("echo_i32");
		bind_string_method<&vcall_echo_i64>("echo_i64");
		bind_string_method<&vcall_echo_u64>("echo_u64");
		bind_string_method<&vcall_echo_u32>("echo_u32");
		bind_string_method<&vcall_truth>("truth");
		bind_string_method<&vcall_identity>("identity");
		bind_builtin_method<static_cast<uint32_t (String::*)() const>(&String::hash)>("hash");
		bind_builtin_method<&vcall_append_x>("append_x");
		bind_builtin_static_method<&vcall_static_pair>(Variant::STRING, "pair", make_default_arguments(9));
		bind_builtin_static_method<static_cast<String (*)(double, int)>(&String::num)>(Variant::STRING, "num", make_default_arguments(-1));
		bind_builtin_method<&vcall_name_hash>("hash");
	}

	void TearDown() override {
		unregister_builtin_methods();
		builtin_constants = saved_constants;
		builtin_enums = saved_enums;
		builtin_method_info = saved_info;
		builtin_method_names = saved_names;
		builtin_compat_method_info = saved_compat;
	}

	// A dynamic call; the result starts as p_initial.
	static Variant call(Variant p_base, const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError &r_error, const Variant &p_initial = Variant()) {
		const Variant *ptrs[8];
		int i = 0;
		for (const Variant &v : p_args) {
			ptrs[i++] = &v;
		}
		Variant ret = p_initial;
		p_base.callp(p_method, ptrs, i, ret, r_error);
		return ret;
	}
};

// Each row through callp on a String and on a StringName of the same text.
TEST_F(VariantCallFrame, DynamicCallsConvertFillDefaultsAndIgnoreExtraArguments) {
	struct Case {
		const char *base;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ "hello", "length", {}, 5 },
		{ "hello", "length", { 1, 2, 3 }, 5 }, // Extra arguments are ignored.
		{ "", "length", {}, 0 },
		{ "hello", "substr", { 1 }, "ello" }, // Length from the default -1.
		{ "hello", "substr", { 1, 2 }, "el" },
		{ "hello", "substr", { "1", 2.9 }, "el" }, // Converted, never refused.
		{ "abab", "count", { "ab" }, 2 }, // Both range defaults.
		{ "5", "casecmp_to", { 5 }, 0 }, // The int 5 is compared as "5".
		{ "beta", "casecmp_to", { "alpha", "ignored" }, 1 },
		{ "s", "join3", { "a" }, "s|a|7|c" }, // Two defaults, aligned to the last parameters.
		{ "s", "join3", { "a", 1 }, "s|a|1|c" },
		{ "s", "join3", { "a", 1, "z" }, "s|a|1|z" },
		{ "s", "truth", { "" }, false }, // bool parameters take the truth value.
		{ "s", "truth", { "false" }, true },
		{ "s", "truth", { Array() }, false },
		{ "s", "identity", { Vector2(1, 2) }, Vector2(1, 2) },
	};
	for (const Case &c : cases) {
		for (const Variant &base : { Variant(String(c.base)), Variant(StringName(c.base)) }) {
			SCOPED_TRACE(std::string(c.base) + "." + c.method + " on " + Variant::get_type_name(base.get_type()).utf8().get_data());
			const Variant *ptrs[8];
			for (size_t i = 0; i < c.args.size(); i++) {
				ptrs[i] = &c.args[i];
			}
			Callable::CallError ce;
			ce.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			Variant b = base;
			Variant ret;
			b.callp(c.method, ptrs, (int)c.args.size(), ret, ce);
			EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
			EXPECT_EQ(ret.get_type(), c.expected.get_type());
			EXPECT_EQ(ret, c.expected);
		}
	}

	// A StringName without entry acts as the empty text.
	Callable::CallError ce;
	EXPECT_EQ(call(StringName(), "length", {}, ce), Variant(0));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	// The result replaces what the result value held.
	Array held;
	held.push_back(1);
	Variant ret = call(String("abc"), "length", {}, ce, held);
	EXPECT_EQ(ret.get_type(), Variant::INT);
	EXPECT_EQ((int64_t)ret, 3);

	// The result may be the receiver or an argument itself.
	Variant self = String("hello");
	Variant from = 1;
	const Variant *args[1] = { &from };
	self.callp("substr", args, 1, self, ce);
	EXPECT_EQ(self, Variant("ello"));
	self.callp("length", nullptr, 0, self, ce);
	EXPECT_EQ(self, Variant(4));
	Variant text = String("abc");
	Variant arg = String("b");
	const Variant *arg_ptr[1] = { &arg };
	text.callp("identity", arg_ptr, 1, arg, ce);
	EXPECT_EQ(arg, Variant("b"));
	text.callp("casecmp_to", arg_ptr, 1, arg, ce);
	EXPECT_EQ(arg, Variant(-1));
}

// Float and out-of-range arguments to integer parameters saturate; unsigned
// results reach scripts zero-extended, signed ones sign-extended.
TEST_F(VariantCallFrame, IntegerParametersAndResultsFollowTheConversionRules) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	struct Case {
		const char *method;
		Variant arg;
		int64_t expected;
	};
	const Case cases[] = {
		{ "echo_i32", nan, 0 },
		{ "echo_i32", 1e300, INT32_MAX },
		{ "echo_i32", -1e300, INT32_MIN },
		{ "echo_i32", -2.9, -2 },
		{ "echo_i32", (int64_t)0x100000003LL, 3 }, // The low 32 bits.
		{ "echo_i32", (int64_t)0xFFFFFFFFLL, -1 },
		{ "echo_i32", true, 1 },
		{ "echo_i32", "42", 42 },
		{ "echo_i32", Vector2(), 0 },
		{ "echo_i64", nan, 0 },
		{ "echo_i64", 1e300, INT64_MAX },
		{ "echo_i64", -1e300, INT64_MIN },
		{ "echo_u64", -5.5, 0 },
		{ "echo_u64", nan, 0 },
		{ "echo_u32", -1.0, 0 },
		{ "echo_u32", 1e20, (int64_t)UINT32_MAX },
		{ "echo_u32", (int64_t)-1, (int64_t)UINT32_MAX }, // Zero-extended.
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + "(" + c.arg.stringify().utf8().get_data() + ")");
		Callable::CallError ce;
		const Variant ret = call(String("s"), c.method, { c.arg }, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		ASSERT_EQ(ret.get_type(), Variant::INT);
		EXPECT_EQ((int64_t)ret, c.expected);
	}

	Callable::CallError ce;
	const Variant h = call(String("hello"), "hash", {}, ce);
	EXPECT_EQ((int64_t)h, (int64_t)String("hello").hash());
	EXPECT_GE((int64_t)h, 0);
}

TEST_F(VariantCallFrame, ValidatedAndPointerFormsReadPlainValues) {
	// Validated: payload reads, low 32 bits of an int, the result's type tag kept.
	Variant::ValidatedBuiltInMethod substr = Variant::get_validated_builtin_method(Variant::STRING, "substr");
	ASSERT_NE(substr, nullptr);
	Variant base = String("hello");
	Variant from = (int64_t)((1LL << 32) + 1);
	Variant chars = (int64_t)((1LL << 32) + 3);
	const Variant *args[2] = { &from, &chars };
	Variant ret = String("old");
	substr(&base, args, 2, &ret);
	EXPECT_EQ(ret, Variant("ell"));

	Variant name_base = StringName("hello");
	Variant::ValidatedBuiltInMethod name_substr = Variant::get_validated_builtin_method(Variant::STRING_NAME, "substr");
	ret = String();
	name_substr(&name_base, args, 2, &ret);
	EXPECT_EQ(ret, Variant("ell"));

	// An unsigned 32-bit result written zero-extended in all three forms.
	Variant::ValidatedBuiltInMethod echo_u32 = Variant::get_validated_builtin_method(Variant::STRING, "echo_u32");
	Variant all_ones = (int64_t)-1;
	const Variant *one_arg[1] = { &all_ones };
	ret = (int64_t)0;
	echo_u32(&base, one_arg, 1, &ret);
	EXPECT_EQ((int64_t)ret, (int64_t)UINT32_MAX);

	Variant::PTRBuiltInMethod ptr_u32 = Variant::get_ptr_builtin_method(Variant::STRING, "echo_u32");
	ASSERT_NE(ptr_u32, nullptr);
	String plain_base = "hello";
	int64_t plain_arg = -1;
	int64_t plain_ret = 0;
	const void *ptr_args[2] = { &plain_arg, nullptr };
	ptr_u32(&plain_base, ptr_args, &plain_ret, 1);
	EXPECT_EQ(plain_ret, (int64_t)UINT32_MAX);

	// Pointer form of a StringName twin and of a signed result.
	Variant::PTRBuiltInMethod ptr_i32 = Variant::get_ptr_builtin_method(Variant::STRING_NAME, "echo_i32");
	StringName plain_name = "n";
	plain_arg = (int64_t)0xFFFFFFFFLL;
	ptr_i32(&plain_name, ptr_args, &plain_ret, 1);
	EXPECT_EQ(plain_ret, -1);

	Variant::PTRBuiltInMethod ptr_substr = Variant::get_ptr_builtin_method(Variant::STRING, "substr");
	int64_t p_from = 1, p_chars = (1LL << 32) + 2;
	const void *substr_args[2] = { &p_from, &p_chars };
	String plain_str;
	ptr_substr(&plain_base, substr_args, &plain_str, 2);
	EXPECT_EQ(plain_str, String("el"));

	// A non-const row changes its receiver in every form.
	Variant text = String("a");
	Variant unused;
	Callable::CallError ce;
	text.callp("append_x", nullptr, 0, unused, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	Variant::get_validated_builtin_method(Variant::STRING, "append_x")(&text, nullptr, 0, &unused);
	EXPECT_EQ(text, Variant("axx"));
}

TEST_F(VariantCallFrame, CallErrorsAreReportedBeforeAnyMethodRuns) {
	Callable::CallError ce;
	const Variant marker = "untouched";

	// Unknown name: code 1, result unchanged.
	Variant ret = call(String("abc"), "no_such_method", {}, ce, marker);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(ret, marker);

	// Too few arguments: code 4 with the declared count, in all three calls.
	struct TooFew {
		const char *method;
		std::vector<Variant> args;
		int expected;
	};
	const TooFew too_few[] = {
		{ "substr", {}, 2 },
		{ "casecmp_to", {}, 1 },
		{ "join3", {}, 3 }, // One argument without default is missing.
		{ "count", {}, 3 },
	};
	for (const TooFew &t : too_few) {
		SCOPED_TRACE(t.method);
		for (const Variant &base : { Variant(String("abc")), Variant(StringName("abc")) }) {
			Variant b = base;
			ret = marker;
			ce = Callable::CallError();
			b.callp(t.method, nullptr, 0, ret, ce);
			EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
			EXPECT_EQ(ce.expected, t.expected);
			EXPECT_EQ(ret, marker);
			ce = Callable::CallError();
			b.call_const(t.method, nullptr, 0, ret, ce);
			EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
			EXPECT_EQ(ce.expected, t.expected);
			const Variant *none[1] = { nullptr };
			EXPECT_EQ(Variant::get_call_error_text(t.method, none, 0, ce),
					"'" + String(t.method) + "': Method expected " + String::num_int64(t.expected) + " argument(s), but called with 0");
		}
	}
	ce = Callable::CallError();
	ret = marker;
	Variant::call_static(Variant::STRING, "pair", nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	EXPECT_EQ(ret, marker);

	// A record that leaves its own count check to the caller must still not
	// read past its defaults: its call form refuses by itself.
	const VariantBuiltInMethodInfo *substr = builtin_method_info[Variant::STRING].getptr("substr");
	Variant base = String("abc");
	ce = Callable::CallError();
	substr->call(&base, nullptr, 0, ret, substr->default_arguments, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);

	// call_const refuses a method that changes its value.
	ce = Callable::CallError();
	base.call_const("append_x", nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_EQ(base, Variant("abc"));

	// call_static: a static method without base, with defaults; a non-static
	// one is refused; another type lacks the method; a bad type is refused.
	Variant one = 1;
	const Variant *args[1] = { &one };
	Variant::call_static(Variant::STRING, "pair", args, 1, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret, Variant("1,9"));
	Variant::call_static(Variant::STRING, "num", args, 1, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret, Variant(String::num(1.0, -1)));
	Variant::call_static(Variant::STRING, "length", nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	Variant::call_static(Variant::STRING_NAME, "num", args, 1, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	for (unsigned int bad : { (unsigned int)Variant::VARIANT_MAX, 1000u, 0xFFFFFFFFu }) {
		ret = marker;
		Variant::call_static((Variant::Type)bad, "num", args, 1, ret, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
		EXPECT_EQ(ret, marker);
	}
	// Static methods also run through callp on a value of their type.
	ret = call(String("ignored"), "pair", { 3, 4 }, ce);
	EXPECT_EQ(ret, Variant("3,4"));

	// An object value whose object was freed: code 5, result unchanged.
	Object *obj = memnew(Object);
	Variant obj_value = obj;
	memdelete(obj);
	ret = marker;
	obj_value.callp("get_class", nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(ret, marker);
	obj_value.call_const("get_class", nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST_F(VariantCallFrame, RegistrationKeepsTheFirstRecordAndReportsDuplicates) {
	const int before = builtin_method_names[Variant::STRING].size();
	const Variant::ValidatedBuiltInMethod first = Variant::get_validated_builtin_method(Variant::STRING, "length");
	{
		ErrorCapture capture;
		bind_builtin_method<&vcall_echo_i32>("length");
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "register_builtin_method");
		EXPECT_EQ(capture.errors[0].file, "core/variant/variant_call.cpp");
		EXPECT_EQ(capture.errors[0].line, 1382);
		EXPECT_EQ(capture.errors[0].error, "Condition \"builtin_method_info[T::get_base_type()].has(name)\" is true.");
	}
	EXPECT_EQ(builtin_method_names[Variant::STRING].size(), before);
	EXPECT_EQ(Variant::get_validated_builtin_method(Variant::STRING, "length"), first);
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING, "length"), 0);

	// An earlier signature needs a current method of that name.
	{
		ErrorCapture capture;
		VariantBuiltInMethodInfo old = builtin_method_info[Variant::STRING].get("length");
		register_builtin_compat_method(Variant::STRING, "no_such_method", old);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "register_builtin_compat_method");
		EXPECT_EQ(capture.errors[0].line, 1400);
		EXPECT_EQ(capture.errors[0].error, "Condition \"!builtin_method_info[T::get_base_type()].has(name)\" is true.");
		EXPECT_EQ(builtin_compat_method_info[Variant::STRING].size(), 0u);
	}

	// The name lists follow registration order; the twin list has no static
	// rows and keeps its own hash last.
	std::vector<std::string> string_names, name_names;
	for (const StringName &n : builtin_method_names[Variant::STRING]) {
		string_names.push_back(String(n).utf8().get_data());
	}
	for (const StringName &n : builtin_method_names[Variant::STRING_NAME]) {
		name_names.push_back(String(n).utf8().get_data());
	}
	const std::vector<std::string> common = { "casecmp_to", "length", "substr", "count", "join3", "echo_i32", "echo_i64", "echo_u64", "echo_u32", "truth", "identity" };
	std::vector<std::string> expected_string = common;
	expected_string.insert(expected_string.end(), { "hash", "append_x", "pair", "num" });
	std::vector<std::string> expected_name = common;
	expected_name.push_back("hash");
	EXPECT_EQ(string_names, expected_string);
	EXPECT_EQ(name_names, expected_name);
	EXPECT_EQ(builtin_method_info[Variant::STRING].size(), (uint32_t)expected_string.size());
	EXPECT_EQ(builtin_method_info[Variant::STRING_NAME].size(), (uint32_t)expected_name.size());

	// The twin shares its name and defaults with the String row.
	const VariantBuiltInMethodInfo &s = builtin_method_info[Variant::STRING].get("join3");
	const VariantBuiltInMethodInfo &n = builtin_method_info[Variant::STRING_NAME].get("join3");
	EXPECT_EQ(s.default_arguments, n.default_arguments);
	EXPECT_EQ(s.get_hash(), n.get_hash());
	EXPECT_NE(s.call, n.call);
	EXPECT_TRUE(s.argument_names.is_empty());

	// The StringName hash row reads the stored hash.
	Callable::CallError ce;
	EXPECT_EQ((int64_t)call(StringName("abc"), "hash", {}, ce), (int64_t)StringName("abc").hash());
	EXPECT_EQ((int64_t)call(StringName(), "hash", {}, ce), (int64_t)StringName::get_empty_hash());
}

TEST_F(VariantCallFrame, SignatureHashesDependOnTypesAndFlagsOnly) {
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "casecmp_to"), 0xAE18CC3Bu);
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "length"), 0xBD229528u);
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING_NAME, "casecmp_to"), 0xAE18CC3Bu);

	VariantBuiltInMethodInfo info = builtin_method_info[Variant::STRING].get("casecmp_to");
	const uint32_t base_hash = info.get_hash();
	info.default_arguments = make_default_arguments("x");
	info.argument_names.push_back("name");
	EXPECT_EQ(info.get_hash(), base_hash);
	info.get_argument_type = &builtin_bind::ArgTypes<Variant>::get;
	EXPECT_NE(info.get_hash(), base_hash);

	VariantBuiltInMethodInfo no_result;
	no_result.get_argument_type = &builtin_bind::ArgTypes<>::get;
	const uint32_t h = no_result.get_hash();
	no_result.return_type = Variant::STRING;
	EXPECT_EQ(no_result.get_hash(), h);
	no_result.is_static = true;
	EXPECT_NE(no_result.get_hash(), h);
}

TEST_F(VariantCallFrame, MethodDescriptionsAndLists) {
	const MethodInfo substr = Variant::get_builtin_method_info(Variant::STRING, "substr");
	EXPECT_EQ(substr.name, "substr");
	EXPECT_EQ(substr.flags, (uint32_t)(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	EXPECT_EQ(substr.return_val.type, Variant::STRING);
	EXPECT_EQ(substr.return_val.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
	ASSERT_EQ(substr.arguments.size(), 2);
	EXPECT_EQ(substr.arguments[0].name, "arg1");
	EXPECT_EQ(substr.arguments[1].name, "arg2");
	EXPECT_EQ(substr.arguments[0].type, Variant::INT);
	EXPECT_EQ(substr.arguments[1].type, Variant::INT);
	EXPECT_EQ(substr.default_arguments, make_default_arguments(-1));
	EXPECT_EQ(substr.default_arguments[0].get_type(), Variant::INT);
	EXPECT_EQ(substr.id, 0);

	const MethodInfo num = Variant::get_builtin_method_info(Variant::STRING, "num");
	EXPECT_EQ(num.flags, (uint32_t)(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));
	EXPECT_EQ(num.arguments[0].type, Variant::FLOAT);

	// Values of any type: NIL with nil-is-variant, for arguments and results.
	const MethodInfo identity = Variant::get_builtin_method_info(Variant::STRING, "identity");
	EXPECT_EQ(identity.return_val.type, Variant::NIL);
	EXPECT_EQ(identity.return_val.usage, (uint32_t)(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
	EXPECT_EQ(identity.arguments[0].usage, (uint32_t)(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));

	// No result: NIL with the plain usage; a non-const method has normal flags only.
	const MethodInfo append = Variant::get_builtin_method_info(Variant::STRING, "append_x");
	EXPECT_EQ(append.return_val.type, Variant::NIL);
	EXPECT_EQ(append.return_val.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(append.flags, (uint32_t)METHOD_FLAG_NORMAL);
	EXPECT_TRUE(Variant::has_builtin_method(Variant::STRING, "append_x"));

	// Argument types by index, out-of-range ones NIL.
	const VariantBuiltInMethodInfo &casecmp = builtin_method_info[Variant::STRING].get("casecmp_to");
	EXPECT_EQ(casecmp.get_argument_type(0), Variant::STRING);
	EXPECT_EQ(casecmp.get_argument_type(1), Variant::NIL);
	EXPECT_EQ(casecmp.get_argument_type(-1), Variant::NIL);
	EXPECT_EQ(builtin_method_info[Variant::STRING].get("length").get_argument_type(0), Variant::NIL);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "join3", 2), Variant::STRING);
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::STRING, "casecmp_to"), Variant::INT);
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING, "join3"), 3);
	EXPECT_FALSE(Variant::is_builtin_method_vararg(Variant::STRING, "join3"));

	// The method list follows registration order; values of other types have none here.
	List<MethodInfo> list;
	Variant(StringName("x")).get_method_list(&list);
	ASSERT_EQ(list.size(), builtin_method_names[Variant::STRING_NAME].size());
	EXPECT_EQ(list.front()->get().name, "casecmp_to");
	EXPECT_EQ(list.back()->get().name, "hash");
	List<MethodInfo> none;
	Variant(Vector2()).get_method_list(&none);
	EXPECT_EQ(none.size(), 0);

	// A pointer call by hash: the current signature, else none.
	const uint32_t h = Variant::get_builtin_method_hash(Variant::STRING, "substr");
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "substr", h), Variant::get_ptr_builtin_method(Variant::STRING, "substr"));
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "substr", h + 1), nullptr);
	VariantBuiltInMethodInfo old = builtin_method_info[Variant::STRING].get("echo_i32");
	register_builtin_compat_method(Variant::STRING, "substr", old);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "substr", old.get_hash()), old.ptrcall);
}

// Every query: a type out of range and an absent method, each with its report
// (function, file, line, text) and neutral result.
TEST_F(VariantCallFrame, QueriesReportBadTypesAndAbsentMethods) {
	const Variant::Type bad = (Variant::Type)Variant::VARIANT_MAX;
	struct Case {
		const char *function;
		int type_line;
		int method_line; // 0: no method report.
		std::function<bool(Variant::Type, const StringName &)> neutral; // Runs the query, checks its result.
	};
	const Case cases[] = {
		{ "get_validated_builtin_method", 1521, 1523, [](Variant::Type t, const StringName &m) { return Variant::get_validated_builtin_method(t, m) == nullptr; } },
		{ "get_builtin_method_info", 1557, 1559, [](Variant::Type t, const StringName &m) {
			 const MethodInfo mi = Variant::get_builtin_method_info(t, m);
			 return mi.name.is_empty() && mi.flags == METHOD_FLAG_NORMAL && mi.return_val.type == Variant::NIL && mi.return_val.usage == PROPERTY_USAGE_DEFAULT && mi.arguments.is_empty();
		 } },
		{ "get_builtin_method_argument_count", 1564, 1566, [](Variant::Type t, const StringName &m) { return Variant::get_builtin_method_argument_count(t, m) == 0; } },
		{ "get_builtin_method_argument_type", 1571, 1573, [](Variant::Type t, const StringName &m) { return Variant::get_builtin_method_argument_type(t, m, 0) == Variant::NIL; } },
		{ "get_builtin_method_return_type", 1617, 1619, [](Variant::Type t, const StringName &m) { return Variant::get_builtin_method_return_type(t, m) == Variant::NIL; } },
		{ "is_builtin_method_vararg", 1638, 1640, [](Variant::Type t, const StringName &m) { return !Variant::is_builtin_method_vararg(t, m); } },
		{ "get_builtin_method_hash", 1645, 1647, [](Variant::Type t, const StringName &m) { return Variant::get_builtin_method_hash(t, m) == 0; } },
		{ "has_constant", 1712, 0, [](Variant::Type t, const StringName &m) { return !Variant::has_constant(t, m); } },
		{ "get_constant_value", 1722, 0, [](Variant::Type t, const StringName &m) {
			 bool valid = true;
			 const Variant v = Variant::get_constant_value(t, m, &valid);
			 return !valid && v.get_type() == Variant::INT && (int64_t)v == ((unsigned int)t >= (unsigned int)Variant::VARIANT_MAX ? 0 : -1);
		 } },
		{ "get_enumerations_for_enum", 1755, 0, [](Variant::Type t, const StringName &m) {
			 List<StringName> list;
			 list.push_back("kept");
			 Variant::get_enumerations_for_enum(t, m, &list);
			 return list.size() == 1;
		 } },
		{ "get_enum_value", 1771, 0, [](Variant::Type t, const StringName &m) {
			 bool valid = true;
			 return Variant::get_enum_value(t, m, m, &valid) == -1 && !valid;
		 } },
		{ "has_enum", 1793, 0, [](Variant::Type t, const StringName &m) { return !Variant::has_enum(t, m); } },
		{ "get_enum_for_enumeration", 1801, 0, [](Variant::Type t, const StringName &m) { return Variant::get_enum_for_enumeration(t, m) == StringName(); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.function);
		{
			ErrorCapture capture;
			EXPECT_TRUE(c.neutral(bad, "length"));
			ASSERT_EQ(capture.errors.size(), 1u);
			const CapturedError &e = capture.errors[0];
			EXPECT_EQ(e.function, c.function);
			EXPECT_EQ(e.file, "core/variant/variant_call.cpp");
			EXPECT_EQ(e.line, c.type_line);
			EXPECT_EQ(e.error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
			EXPECT_EQ(e.message, "");
		}
		{
			ErrorCapture capture;
			EXPECT_TRUE(c.neutral((Variant::Type)0xFFFFFFFFu, "length")); // Negative types are out of range too.
			EXPECT_EQ(capture.errors.size(), 1u);
		}
		{
			ErrorCapture capture;
			EXPECT_TRUE(c.neutral(Variant::STRING, "no_such_method"));
			if (c.method_line == 0) {
				EXPECT_TRUE(capture.errors.empty());
			} else {
				ASSERT_EQ(capture.errors.size(), 1u);
				EXPECT_EQ(capture.errors[0].function, c.function);
				EXPECT_EQ(capture.errors[0].line, c.method_line);
				EXPECT_EQ(capture.errors[0].error, "Parameter \"method\" is null.");
			}
		}
	}

	// Argument indexes outside the parameters.
	for (int index : { -1, 1 }) {
		ErrorCapture capture;
		EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "casecmp_to", index), Variant::NIL);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "get_builtin_method_argument_type");
		EXPECT_EQ(capture.errors[0].error, "Index p_argument = " + std::to_string(index) + " is out of bounds (method->argument_count = 1).");
	}
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "casecmp_to", 0), Variant::STRING);
}

TEST_F(VariantCallFrame, ConstantsAndEnumerations) {
	register_builtin_constant(Variant::VECTOR3, "LIMIT", (int64_t)1 << 40);
	register_builtin_value_constant(Variant::VECTOR3, "ONE", Vector3(1, 1, 1));
	register_builtin_enum_constant(Variant::VECTOR3, "Axis", "AXIS_X", 0);
	register_builtin_enum_constant(Variant::VECTOR3, "Axis", "AXIS_Y", 1);
	register_builtin_enum_constant(Variant::VECTOR3, "Axis", "AXIS_Z", 2);
	{
		ErrorCapture capture;
		register_builtin_value_constant(Variant::VECTOR3, "LIMIT", 0);
		register_builtin_enum_constant(Variant::VECTOR3, "Other", "AXIS_X", 5);
		EXPECT_EQ(capture.errors.size(), 2u);
	}

	struct Case {
		const char *name;
		Variant expected; // NIL: not a constant.
	};
	const Case cases[] = {
		{ "LIMIT", (int64_t)1 << 40 },
		{ "ONE", Vector3(1, 1, 1) },
		{ "AXIS_Y", 1 },
		{ "Axis", Variant() },
		{ "ZERO", Variant() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		bool valid = false;
		const Variant v = Variant::get_constant_value(Variant::VECTOR3, c.name, &valid);
		EXPECT_EQ(Variant::has_constant(Variant::VECTOR3, c.name), c.expected.get_type() != Variant::NIL);
		EXPECT_EQ(valid, c.expected.get_type() != Variant::NIL);
		EXPECT_EQ(v, c.expected.get_type() != Variant::NIL ? c.expected : Variant(-1));
		EXPECT_FALSE(Variant::has_constant(Variant::VECTOR3I, c.name));
	}
	EXPECT_EQ(Variant::get_constant_value(Variant::VECTOR3, "ONE"), Variant(Vector3(1, 1, 1))); // valid may be null.

	EXPECT_TRUE(Variant::has_enum(Variant::VECTOR3, "Axis"));
	EXPECT_FALSE(Variant::has_enum(Variant::VECTOR3, "Other"));
	EXPECT_FALSE(Variant::has_enum(Variant::VECTOR2, "Axis"));
	List<StringName> names;
	Variant::get_enumerations_for_enum(Variant::VECTOR3, "Axis", &names);
	std::vector<std::string> got;
	for (const StringName &n : names) {
		got.push_back(String(n).utf8().get_data());
	}
	EXPECT_EQ(got, (std::vector<std::string>{ "AXIS_X", "AXIS_Y", "AXIS_Z" }));
	bool valid = false;
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, "Axis", "AXIS_Z", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, "Axis", "LIMIT", &valid), -1);
	EXPECT_FALSE(valid);
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, "Axis", "AXIS_Z"), 2);
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::VECTOR3, "AXIS_Y"), StringName("Axis"));
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::VECTOR3, "LIMIT"), StringName());
}

TEST_F(VariantCallFrame, CleanUpFreesEveryTableAndLeavesQueriesSafe) {
	register_builtin_value_constant(Variant::COLOR, "HELD", Vector3(1, 2, 3));
	unregister_builtin_methods();
	EXPECT_EQ(builtin_constants, nullptr);
	EXPECT_EQ(builtin_enums, nullptr);
	EXPECT_EQ(builtin_method_info, nullptr);
	EXPECT_EQ(builtin_method_names, nullptr);
	EXPECT_EQ(builtin_compat_method_info, nullptr);

	// Without tables: no method exists and nothing is read.
	Callable::CallError ce;
	Variant ret;
	Variant s = String("abc");
	s.callp("length", nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_FALSE(Variant::has_builtin_method(Variant::STRING, "length"));
	EXPECT_FALSE(Variant::has_constant(Variant::COLOR, "HELD"));
	List<MethodInfo> list;
	s.get_method_list(&list);
	EXPECT_EQ(list.size(), 0);
}

// With the real rows: a Callable bound to a built-in method calls it through
// the registry and carries its argument count.
TEST(VariantCallRegistry, CallablesOfBuiltinMethodsReachTheRegistry) {
	Callable length = Callable::create(Variant("hello"), "length");
	EXPECT_TRUE(length.is_valid());
	bool valid = false;
	EXPECT_EQ(length.get_argument_count(&valid), 0);
	EXPECT_TRUE(valid);
	Variant ret;
	Callable::CallError ce;
	length.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret, Variant(5));

	Callable substr = Callable::create(Variant("hello"), "substr");
	EXPECT_EQ(substr.get_argument_count(&valid), 2);
	EXPECT_EQ(substr.call(1, 3), Variant("ell"));
	substr.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	// The method's signature enters the callable's hash.
	EXPECT_NE(Callable::create(Variant("hello"), "length").hash(), Callable::create(Variant("hello"), "to_upper").hash());
}

// The real rows give the signatures and descriptions that scripts and native
// extensions rely on.
TEST(VariantCallRegistry, RealRowsHaveTheirPublishedSignatures) {
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "casecmp_to"), 0xAE18CC3Bu);
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "length"), 0xBD229528u);
	const MethodInfo substr = Variant::get_builtin_method_info(Variant::STRING, "substr");
	EXPECT_EQ(substr.flags, (uint32_t)(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	EXPECT_EQ(substr.return_val.type, Variant::STRING);
	ASSERT_EQ(substr.arguments.size(), 2);
	EXPECT_EQ(substr.arguments[0].type, Variant::INT);
	EXPECT_EQ(substr.arguments[1].type, Variant::INT);
	EXPECT_EQ(substr.default_arguments, make_default_arguments(-1));

	List<MethodInfo> list;
	Variant(String()).get_method_list(&list);
	ASSERT_FALSE(list.is_empty());
	EXPECT_EQ(list.front()->get().name, "casecmp_to");

	// Static rows run without a base; only String has them.
	Variant value = 2.5;
	const Variant *args[1] = { &value };
	Variant ret;
	Callable::CallError ce;
	Variant::call_static(Variant::STRING, "num", args, 1, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret, Variant("2.5"));
	Variant::call_static(Variant::STRING, "length", nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	Variant::call_static(Variant::STRING_NAME, "num", args, 1, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
}
