#include "core/variant/variant_utility.h"

#include "core/io/encoded_object_as_id.h"
#include "core/core_globals.h"
#include "core/io/logger.h"
#include "core/math/vector2.h"
#include "core/math/vector3i.h"
#include "core/object/method_info.h"
#include "core/object/weak_ref.h"
#include "core/os/os.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "support/utility_stand_ins.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// Calls a registered function through the checked dynamic call.
Variant util_call(const char *p_name, std::initializer_list<Variant> p_args, Callable::CallError *r_error = nullptr) {
	std::vector<const Variant *> ptrs;
	for (const Variant &v : p_args) {
		ptrs.push_back(&v);
	}
	Variant ret;
	Callable::CallError ce;
	Variant::call_utility_function(p_name, &ret, ptrs.data(), (int)ptrs.size(), ce);
	if (r_error) {
		*r_error = ce;
	} else {
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_name;
	}
	return ret;
}

std::vector<std::string> util_names() {
	List<StringName> names;
	Variant::get_utility_function_list(&names);
	std::vector<std::string> out;
	for (const StringName &name : names) {
		out.push_back(to_std(String(name)));
	}
	return out;
}

/* Rows used to exercise the registry and the binding templates. */

int util_probe_runs = 0;

double util_probe_float(double x) {
	util_probe_runs++;
	return x * 2.0;
}
double util_probe_float2(double a, double b) {
	return a - b;
}
int64_t util_probe_int2(int64_t a, int64_t b) {
	return a * 10 + b;
}
Variant util_probe_variant(const Variant &x, Callable::CallError &r_error) {
	if (x.get_type() == Variant::STRING) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::INT;
		return "refused";
	}
	return x;
}
bool util_probe_mixed(int64_t i, double f, bool b, const String &s) {
	return i == 3 && f == 2.5 && b && s == "ok";
}
int util_probe_vararg_seen = -1;
String util_probe_vararg(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	util_probe_vararg_seen = p_argcount;
	String s;
	for (int i = 0; i < p_argcount; i++) {
		s += p_args[i]->operator String();
	}
	return s;
}

// The counted object a value holds, as a reference of its class.
template <typename T>
Ref<T> util_as_ref(const Variant &p_value) {
	return Ref<T>(Object::cast_to<T>(p_value.get_validated_object()));
}

// Sorts and compares two lists of draws.
std::vector<int64_t> util_sorted(std::vector<int64_t> p_values) {
	std::sort(p_values.begin(), p_values.end());
	return p_values;
}

} // namespace

/*************************************************************************/
/*  The registry                                                         */
/*************************************************************************/

TEST(VariantUtilityRegistry, RegistrationDropsOneUnderscoreAndRefusesDuplicatesAndBadNames) {
	UtilityStandIns stand_ins;
	ErrorCapture capture;

	bind_utility_function<&util_probe_float>("_probe", { "x" }, UTILITY_CATEGORY_MATH);
	bind_utility_function<&util_probe_float>("__twice", { "x" }, UTILITY_CATEGORY_MATH);
	EXPECT_TRUE(Variant::has_utility_function("probe"));
	EXPECT_FALSE(Variant::has_utility_function("_probe"));
	EXPECT_TRUE(Variant::has_utility_function("_twice"));
	EXPECT_TRUE(capture.errors.empty());

	// A second "probe" (even spelt "_probe") is refused; the first record stays.
	bind_utility_function<&util_probe_int2>("probe", { "a", "b" }, UTILITY_CATEGORY_GENERAL);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"utility_function_table.has(sname)\" is true.");
	EXPECT_EQ(capture.errors[0].function, "register_utility_function");
	EXPECT_NE(capture.errors[0].file.find("core/variant/variant_utility"), std::string::npos) << capture.errors[0].file;
	EXPECT_EQ(Variant::get_utility_function_argument_count("probe"), 1);
	EXPECT_EQ(Variant::get_utility_function_category("probe"), UTILITY_CATEGORY_MATH);

	// Argument names that do not match the declared count are refused for a
	// fixed-arity function only; registration goes on with the next function.
	capture.clear();
	bind_utility_function<&util_probe_int2>("_short_names", { "a" }, UTILITY_CATEGORY_GENERAL);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"argnames.size() != bfi.argcount\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Wrong number of arguments binding utility function: 'short_names'.");
	EXPECT_FALSE(Variant::has_utility_function("short_names"));
	bind_utility_function_vararg<&util_probe_vararg>("join", 1, UTILITY_CATEGORY_GENERAL);
	EXPECT_TRUE(Variant::has_utility_function("join"));
	EXPECT_EQ(capture.errors.size(), 1u);

	EXPECT_EQ(util_names(), (std::vector<std::string>{ "probe", "_twice", "join" }));
}

TEST(VariantUtilityRegistry, DynamicCallChecksTheCountBeforeRunning) {
	UtilityStandIns stand_ins;
	bind_utility_function<&util_probe_float>("probe", { "x" }, UTILITY_CATEGORY_MATH);
	bind_utility_function_vararg<&util_probe_vararg>("join", 1, UTILITY_CATEGORY_GENERAL);

	const Variant one = 1.5;
	const Variant *args[3] = { &one, &one, &one };
	struct Case {
		const char *name;
		int argcount;
		Callable::CallError::Error error;
		int argument;
		int expected;
	};
	// The argument field keeps the caller's 77 for count errors.
	const Case cases[] = {
		{ "probe", 0, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 77, 1 },
		{ "probe", 2, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, 77, 1 },
		{ "nosuch", 1, Callable::CallError::CALL_ERROR_INVALID_METHOD, 0, 0 },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		util_probe_runs = 0;
		Callable::CallError ce;
		ce.argument = 77;
		ce.expected = 55;
		Variant ret = "untouched";
		Variant::call_utility_function(c.name, &ret, args, c.argcount, ce);
		EXPECT_EQ(ce.error, c.error) << c.name << " " << c.argcount;
		EXPECT_EQ(ce.argument, c.argument) << c.name << " " << c.argcount;
		EXPECT_EQ(ce.expected, c.expected) << c.name << " " << c.argcount;
		EXPECT_EQ(ret, Variant("untouched"));
		EXPECT_EQ(util_probe_runs, 0);
	}
	EXPECT_TRUE(capture.errors.empty());

	// A vararg function is run with any count, none included.
	for (int count : { 0, 1, 3 }) {
		Callable::CallError ce;
		Variant ret;
		Variant::call_utility_function("join", &ret, args, count, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(util_probe_vararg_seen, count);
	}
}

TEST(VariantUtilityRegistry, QueriesAndDescriptions) {
	UtilityStandIns stand_ins;
	bind_utility_function<&util_probe_float>("probe", { "angle_rad" }, UTILITY_CATEGORY_RANDOM);
	bind_utility_function<&util_probe_variant>("any", { "x" }, UTILITY_CATEGORY_MATH);
	bind_utility_function_vararg<&util_probe_vararg>("join", 1, UTILITY_CATEGORY_GENERAL);

	EXPECT_EQ(Variant::get_utility_function_argument_type("probe", 0), Variant::FLOAT);
	EXPECT_EQ(Variant::get_utility_function_argument_type("probe", 1), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_argument_type("probe", -1), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_argument_type("any", 0), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_return_type("probe"), Variant::FLOAT);
	EXPECT_EQ(Variant::get_utility_function_category("probe"), UTILITY_CATEGORY_RANDOM);
	EXPECT_TRUE(Variant::has_utility_function_return_value("any"));
	EXPECT_TRUE(Variant::is_utility_function_vararg("join"));
	EXPECT_EQ(Variant::get_utility_function_argument_count("join"), 1);
	EXPECT_NE(Variant::get_validated_utility_function("probe"), nullptr);
	EXPECT_NE(Variant::get_ptr_utility_function("probe"), nullptr);

	const MethodInfo typed = Variant::get_utility_function_info("probe");
	EXPECT_EQ(typed.name, "probe");
	EXPECT_EQ(typed.return_val.type, Variant::FLOAT);
	EXPECT_EQ(typed.return_val.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(typed.flags, (uint32_t)METHOD_FLAG_NORMAL);
	ASSERT_EQ(typed.arguments.size(), 1);
	EXPECT_EQ(typed.arguments[0].name, "angle_rad");
	EXPECT_EQ(typed.arguments[0].type, Variant::FLOAT);
	EXPECT_EQ(typed.arguments[0].usage, (uint32_t)PROPERTY_USAGE_DEFAULT);

	const MethodInfo any = Variant::get_utility_function_info("any");
	EXPECT_EQ(any.return_val.type, Variant::NIL);
	EXPECT_EQ(any.return_val.usage, 131078u);
	ASSERT_EQ(any.arguments.size(), 1);
	EXPECT_EQ(any.arguments[0].type, Variant::NIL);

	const MethodInfo vararg = Variant::get_utility_function_info("join");
	EXPECT_EQ(vararg.flags, 17u);
	EXPECT_EQ(vararg.arguments.size(), 0);
	EXPECT_EQ(vararg.return_val.type, Variant::STRING);

	// An unknown name: the neutral answers, nothing printed.
	ErrorCapture capture;
	const MethodInfo none = Variant::get_utility_function_info("nosuch");
	EXPECT_EQ(none.name, "");
	EXPECT_EQ(none.return_val.type, Variant::NIL);
	EXPECT_EQ(none.return_val.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(none.flags, (uint32_t)METHOD_FLAG_NORMAL);
	EXPECT_EQ(none.arguments.size(), 0);
	EXPECT_FALSE(Variant::has_utility_function("nosuch"));
	EXPECT_EQ(Variant::get_validated_utility_function("nosuch"), nullptr);
	EXPECT_EQ(Variant::get_ptr_utility_function("nosuch"), nullptr);
	EXPECT_EQ(Variant::get_utility_function_category("nosuch"), UTILITY_CATEGORY_MATH);
	EXPECT_EQ(Variant::get_utility_function_argument_count("nosuch"), 0);
	EXPECT_EQ(Variant::get_utility_function_argument_type("nosuch", 0), Variant::NIL);
	EXPECT_FALSE(Variant::has_utility_function_return_value("nosuch"));
	EXPECT_EQ(Variant::get_utility_function_return_type("nosuch"), Variant::NIL);
	EXPECT_FALSE(Variant::is_utility_function_vararg("nosuch"));
	EXPECT_TRUE(capture.errors.empty());
}

// The hash covers the signature only: rows with the signatures of sin, atan2,
// floor and posmod hash as those functions do, whatever their names.
TEST(VariantUtilityRegistry, SignatureHashes) {
	UtilityStandIns stand_ins;
	bind_utility_function<&util_probe_float>("sin_like", { "angle_rad" }, UTILITY_CATEGORY_MATH);
	bind_utility_function<&util_probe_float>("sqrt_like", { "x" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&util_probe_float2>("atan2_like", { "y", "x" }, UTILITY_CATEGORY_MATH);
	bind_utility_function<&util_probe_variant>("floor_like", { "x" }, UTILITY_CATEGORY_MATH);
	bind_utility_function<&util_probe_int2>("posmod_like", { "x", "y" }, UTILITY_CATEGORY_MATH);
	EXPECT_EQ(Variant::get_utility_function_hash("sin_like"), 2140049587u);
	EXPECT_EQ(Variant::get_utility_function_hash("sqrt_like"), 2140049587u);
	EXPECT_EQ(Variant::get_utility_function_hash("atan2_like"), 92296394u);
	EXPECT_EQ(Variant::get_utility_function_hash("floor_like"), 4776452u);
	EXPECT_EQ(Variant::get_utility_function_hash("posmod_like"), 3133453818u);

	ErrorCapture capture;
	EXPECT_EQ(Variant::get_utility_function_hash("nosuch"), 0u);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"bfi\" is null.");
	EXPECT_EQ(capture.errors[0].function, "get_utility_function_hash");
}

TEST(VariantUtilityRegistry, UnregisterEmptiesEverything) {
	ASSERT_TRUE(Variant::has_utility_function("print"));
	{
		UtilityStandIns stand_ins; // Unregisters the real functions.
		ErrorCapture capture;
		EXPECT_FALSE(Variant::has_utility_function("print"));
		EXPECT_EQ(Variant::get_utility_function_count(), 0);
		EXPECT_TRUE(util_names().empty());
		EXPECT_FALSE(Variant::is_utility_function_vararg("print"));
		EXPECT_EQ(Variant::get_ptr_utility_function("print"), nullptr);
		Callable::CallError ce;
		util_call("print", { 1 }, &ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
		EXPECT_EQ(Variant::get_utility_function_hash("print"), 0u);
		EXPECT_EQ(capture.errors.size(), 1u);
	}
	// Registered again, in the same order.
	EXPECT_TRUE(Variant::has_utility_function("print"));
	EXPECT_EQ(util_names().back(), "is_same");
}

// The three call forms that the templates derive from one C++ function.
TEST(VariantUtilityRegistry, CallFormsConvertAndPassRawValues) {
	UtilityStandIns stand_ins;
	bind_utility_function<&util_probe_mixed>("mixed", { "i", "f", "b", "s" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&util_probe_int2>("ints", { "a", "b" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&util_probe_variant>("any", { "x" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function_vararg<&util_probe_vararg>("join", 1, UTILITY_CATEGORY_GENERAL);

	// Checked call: each argument through the value type's conversion.
	EXPECT_EQ(util_call("mixed", { 3.9, "2.5", 7, "ok" }), Variant(true));
	EXPECT_EQ(util_call("mixed", { true, 2.5, true, "ok" }), Variant(false));
	EXPECT_EQ(util_call("ints", { 1, 2 }), Variant(12));

	// Validated call on values of the declared types.
	const Variant i = 3, f = 2.5, b = true, s = "ok";
	const Variant *margs[4] = { &i, &f, &b, &s };
	Variant ret;
	Variant::get_validated_utility_function("mixed")(&ret, margs, 4);
	EXPECT_EQ(ret, Variant(true));

	// Pointer call: 64-bit integers, doubles, a one-byte bool, a String; the result as one byte.
	int64_t pi = 3;
	double pf = 2.5;
	uint8_t pb = 1;
	String ps = "ok";
	const void *pargs[4] = { &pi, &pf, &pb, &ps };
	uint8_t pret[8] = { 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA };
	Variant::get_ptr_utility_function("mixed")(pret, pargs, 4);
	EXPECT_EQ(pret[0], 1);
	EXPECT_EQ(pret[1], 0xAA);
	int64_t a = 4, c = 5, iret = 0;
	const void *iargs[2] = { &a, &c };
	Variant::get_ptr_utility_function("ints")(&iret, iargs, 2);
	EXPECT_EQ(iret, 45);

	// A body that sets the error: the checked form passes it on, the other forms drop it.
	Callable::CallError ce;
	EXPECT_EQ(util_call("any", { "x" }, &ce), Variant("refused"));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.expected, Variant::INT);
	const Variant text = "x";
	const Variant *targs[1] = { &text };
	Variant vret;
	Variant::get_validated_utility_function("any")(&vret, targs, 1);
	EXPECT_EQ(vret, Variant("refused"));
	Variant pvret;
	const void *ptargs[1] = { &text };
	Variant::get_ptr_utility_function("any")(&pvret, ptargs, 1);
	EXPECT_EQ(pvret, Variant("refused"));

	// Vararg pointer call: every argument a Variant, any count (also past the small local buffer).
	std::vector<Variant> values;
	std::string expected;
	for (int k = 0; k < 40; k++) {
		values.push_back(k % 10);
		expected += std::to_string(k % 10);
	}
	std::vector<const void *> vptrs;
	for (const Variant &v : values) {
		vptrs.push_back(&v);
	}
	for (int count : { 0, 3, 40 }) {
		String out = "x";
		Variant::get_ptr_utility_function("join")(&out, vptrs.data(), count);
		EXPECT_EQ(to_std(out), expected.substr(0, count));
		EXPECT_EQ(util_probe_vararg_seen, count);
	}
}

/*************************************************************************/
/*  The registered rows                                                  */
/*************************************************************************/

// Name, category, argument names (comma-separated) and signature hash of every
// row outside the math group. The hashes come from an independent
// implementation of the signature hash over the declared types.
TEST(VariantUtilityRows, SignaturesOfRandomGeneralAndPrintRows) {
	struct Row {
		const char *name;
		UtilityFunctionCategory category;
		const char *argnames;
		uint32_t hash;
	};
	const UtilityFunctionCategory R = UTILITY_CATEGORY_RANDOM;
	const UtilityFunctionCategory G = UTILITY_CATEGORY_GENERAL;
	const Row rows[] = {
		{ "randomize", R, "", 1691721052u },
		{ "randi", R, "", 701202648u },
		{ "randf", R, "", 2086227845u },
		{ "randi_range", R, "from,to", 3133453818u },
		{ "randf_range", R, "from,to", 92296394u },
		{ "randfn", R, "mean,deviation", 92296394u },
		{ "seed", R, "base", 382931173u },
		{ "rand_from_seed", R, "seed", 1391063685u },
		{ "weakref", G, "obj", 4776452u },
		{ "typeof", G, "variable", 326422594u },
		{ "type_convert", G, "variant,type", 2453062746u },
		{ "str", G, "", 32569176u },
		{ "error_string", G, "error", 942708242u },
		{ "type_string", G, "type", 942708242u },
		{ "print", G, "", 2648703342u },
		{ "print_rich", G, "", 2648703342u },
		{ "printerr", G, "", 2648703342u },
		{ "printt", G, "", 2648703342u },
		{ "prints", G, "", 2648703342u },
		{ "printraw", G, "", 2648703342u },
		{ "print_verbose", G, "", 2648703342u },
		{ "push_error", G, "", 2648703342u },
		{ "push_warning", G, "", 2648703342u },
		{ "var_to_str", G, "variable", 866625479u },
		{ "str_to_var", G, "string", 1891498491u },
		{ "var_to_bytes", G, "variable", 2947269930u },
		{ "bytes_to_var", G, "bytes", 4249819452u },
		{ "var_to_bytes_with_objects", G, "variable", 2947269930u },
		{ "bytes_to_var_with_objects", G, "bytes", 4249819452u },
		{ "hash", G, "variable", 326422594u },
		{ "instance_from_id", G, "instance_id", 1156694636u },
		{ "is_instance_id_valid", G, "id", 2232439758u },
		{ "is_instance_valid", G, "instance", 996128841u },
		{ "rid_allocate_id", G, "", 701202648u },
		{ "rid_from_int64", G, "base", 3426892196u },
		{ "is_same", G, "a,b", 1409423524u },
	};
	std::vector<std::string> expected_tail;
	for (const Row &row : rows) {
		expected_tail.push_back(row.name);
		ASSERT_TRUE(Variant::has_utility_function(row.name)) << row.name;
		EXPECT_EQ(Variant::get_utility_function_category(row.name), row.category) << row.name;
		EXPECT_EQ(Variant::get_utility_function_hash(row.name), row.hash) << row.name;
		std::string names;
		for (const PropertyInfo &arg : Variant::get_utility_function_info(row.name).arguments) {
			names += (names.empty() ? "" : ",") + to_std(arg.name);
		}
		EXPECT_EQ(names, row.argnames) << row.name;
	}
	EXPECT_FALSE(Variant::has_utility_function("_typeof"));
	EXPECT_EQ(Variant::get_utility_function_return_type("rand_from_seed"), Variant::PACKED_INT64_ARRAY);
	EXPECT_EQ(Variant::get_utility_function_return_type("instance_from_id"), Variant::OBJECT);
	EXPECT_FALSE(Variant::has_utility_function_return_value("seed"));

	// Registration order: the 78 math rows, then these.
	const std::vector<std::string> math = { "sin", "cos", "tan", "sinh", "cosh", "tanh", "asin", "acos", "atan", "atan2", "asinh", "acosh", "atanh", "sqrt", "fmod", "fposmod", "posmod", "floor", "floorf", "floori", "ceil", "ceilf", "ceili", "round", "roundf", "roundi", "abs", "absf", "absi", "sign", "signf", "signi", "snapped", "snappedf", "snappedi", "pow", "log", "exp", "is_nan", "is_inf", "is_equal_approx", "is_zero_approx", "is_finite", "ease", "step_decimals", "lerp", "lerpf", "cubic_interpolate", "cubic_interpolate_angle", "cubic_interpolate_in_time", "cubic_interpolate_angle_in_time", "bezier_interpolate", "bezier_derivative", "angle_difference", "lerp_angle", "inverse_lerp", "remap", "smoothstep", "move_toward", "rotate_toward", "deg_to_rad", "rad_to_deg", "linear_to_db", "db_to_linear", "wrap", "wrapi", "wrapf", "max", "maxi", "maxf", "min", "mini", "minf", "clamp", "clampi", "clampf", "nearest_po2", "pingpong" };
	ASSERT_EQ(math.size(), 78u);
	std::vector<std::string> expected = math;
	expected.insert(expected.end(), expected_tail.begin(), expected_tail.end());
	ASSERT_EQ(expected.size(), 114u);
	EXPECT_EQ(util_names(), expected);
	EXPECT_EQ(Variant::get_utility_function_count(), 114);
	for (const std::string &name : math) {
		EXPECT_EQ(Variant::get_utility_function_category(StringName(name.c_str())), UTILITY_CATEGORY_MATH) << name;
	}
}

TEST(VariantUtilityRows, RandomDrawsFollowTheSeed) {
	const int64_t s = 987654321;
	const PackedInt64Array fresh = util_call("rand_from_seed", { s });
	ASSERT_EQ(fresh.size(), 2);
	EXPECT_EQ(fresh[1], s);
	util_call("seed", { s });
	EXPECT_EQ(util_call("randi", {}), Variant(fresh[0]));

	// Each drawing function gives the same values after the same seed.
	struct Draw {
		const char *name;
		std::vector<Variant> args;
	};
	const std::vector<Draw> draws = {
		{ "randi", {} },
		{ "randf", {} },
		{ "randi_range", { -5, 70 } },
		{ "randf_range", { -1.0, 4.0 } },
		{ "randfn", { 10.0, 2.0 } },
	};
	auto run = [&]() {
		util_call("seed", { 42 });
		std::vector<Variant> out;
		for (int k = 0; k < 50; k++) {
			for (const Draw &d : draws) {
				std::vector<const Variant *> ptrs;
				for (const Variant &v : d.args) {
					ptrs.push_back(&v);
				}
				Variant ret;
				Callable::CallError ce;
				Variant::call_utility_function(d.name, &ret, ptrs.data(), (int)ptrs.size(), ce);
				out.push_back(ret);
			}
		}
		return out;
	};
	const std::vector<Variant> first = run();
	EXPECT_EQ(first, run());
	for (size_t k = 0; k < first.size(); k += draws.size()) {
		EXPECT_EQ(first[k].get_type(), Variant::INT);
		EXPECT_GE((int64_t)first[k], 0);
		EXPECT_LE((int64_t)first[k], 4294967295LL);
		EXPECT_GE((double)first[k + 1], 0.0);
		EXPECT_LE((double)first[k + 1], 1.0);
		EXPECT_GE((int64_t)first[k + 2], -5);
		EXPECT_LE((int64_t)first[k + 2], 70);
		EXPECT_GE((double)first[k + 3], -1.0);
		EXPECT_LE((double)first[k + 3], 4.0);
	}
}

TEST(VariantUtilityRows, RandomRangesAndDegenerateArguments) {
	const int64_t s = 2024;
	const int64_t r0 = ((PackedInt64Array)util_call("rand_from_seed", { s }))[0];

	// Equal bounds make no draw: the next randi is still the seed's first draw.
	util_call("seed", { s });
	EXPECT_EQ(util_call("randi_range", { 5, 5 }), Variant(5));
	EXPECT_EQ(util_call("randi_range", { int64_t(1) << 32, 0 }), Variant(0)); // Both cut to 0.
	EXPECT_EQ((int64_t)util_call("randi", {}), r0);

	// The full 32-bit span is one plain draw added to the lower bound, wrapping.
	util_call("seed", { s });
	const int64_t full = util_call("randi_range", { -2147483648LL, 2147483647LL });
	EXPECT_EQ(full, (int64_t)(int32_t)(uint32_t)(0x80000000u + (uint32_t)r0));

	// Reversed bounds: both ends are reached, nothing outside.
	bool seen_low = false, seen_high = false;
	for (int k = 0; k < 400; k++) {
		const int64_t v = util_call("randi_range", { 10, 1 });
		ASSERT_GE(v, 1);
		ASSERT_LE(v, 10);
		seen_low |= v == 1;
		seen_high |= v == 10;
	}
	EXPECT_TRUE(seen_low && seen_high);

	EXPECT_EQ(util_call("randf_range", { 3.0, 3.0 }), Variant(3.0));
	EXPECT_EQ(util_call("randfn", { 7.5, 0.0 }), Variant(7.5));
	const double nan = std::numeric_limits<double>::quiet_NaN();
	EXPECT_TRUE(std::isnan((double)util_call("randf_range", { nan, 1.0 })));

	// The registry checks the count of these fixed-arity rows before any draw.
	struct CountCase {
		const char *name;
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int expected;
	};
	const CountCase counts[] = {
		{ "randi_range", { 1 }, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 2 },
		{ "seed", { 1, 2 }, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, 1 },
		{ "randi", { 1 }, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, 0 },
		{ "is_same", { 1 }, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 2 },
	};
	util_call("seed", { s });
	for (const CountCase &c : counts) {
		std::vector<const Variant *> ptrs;
		for (const Variant &v : c.args) {
			ptrs.push_back(&v);
		}
		Variant ret = "kept";
		Callable::CallError ce;
		Variant::call_utility_function(c.name, &ret, ptrs.data(), (int)ptrs.size(), ce);
		EXPECT_EQ(ce.error, c.error) << c.name;
		EXPECT_EQ(ce.expected, c.expected) << c.name;
		EXPECT_EQ(ret, Variant("kept")) << c.name;
	}
	EXPECT_EQ((int64_t)util_call("randi", {}), r0);

	// randomize and seed never write the result.
	Variant kept = "kept";
	Callable::CallError ce;
	Variant::call_utility_function("randomize", &kept, nullptr, 0, ce);
	EXPECT_EQ(kept, Variant("kept"));
}

// Draws from several threads are serialised: together they are exactly the
// draws one thread makes from the same seed, none lost or repeated.
TEST(VariantUtilityRows, RandomDrawsFromSeveralThreadsAreSerialised) {
	constexpr int THREADS = 4;
	constexpr int PER_THREAD = 5000;
	util_call("seed", { 77 });
	std::vector<int64_t> single;
	for (int k = 0; k < THREADS * PER_THREAD; k++) {
		single.push_back(util_call("randi", {}));
	}

	util_call("seed", { 77 });
	std::vector<std::vector<int64_t>> per_thread(THREADS);
	std::vector<std::thread> threads;
	const Variant::ValidatedUtilityFunction randi = Variant::get_validated_utility_function("randi");
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			for (int k = 0; k < PER_THREAD; k++) {
				Variant ret;
				randi(&ret, nullptr, 0);
				per_thread[t].push_back(ret);
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	std::vector<int64_t> all;
	for (const std::vector<int64_t> &values : per_thread) {
		all.insert(all.end(), values.begin(), values.end());
	}
	EXPECT_EQ(util_sorted(all), util_sorted(single));
}

TEST(VariantUtilityRows, TypeAndTextFunctions) {
	struct Case {
		const char *name;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ "typeof", { Variant() }, 0 },
		{ "typeof", { 5 }, 2 },
		{ "typeof", { 1.5 }, 3 },
		{ "typeof", { "x" }, 4 },
		{ "typeof", { Variant((Object *)nullptr) }, 24 },
		{ "type_convert", { "12", 2 }, 12 },
		{ "type_convert", { "12", (int64_t(1) << 32) + 2 }, 12 }, // Low 32 bits of the type.
		{ "type_convert", { 0, 1 }, false },
		{ "type_convert", { 2.75, 2 }, 2 },
		{ "type_convert", { 3, 4 }, "3" },
		{ "type_convert", { Vector2(1.75, -2), 10 }, Vector3i(1, -2, 0) },
		{ "type_convert", { 5, 0 }, Variant() },
		{ "type_convert", { 5, 24 }, Variant((Object *)nullptr) },
		{ "error_string", { 0 }, "OK" },
		{ "error_string", { 30 }, "Invalid data" },
		{ "error_string", { 48 }, "Printer on fire" },
		{ "error_string", { 49 }, "(invalid error code)" },
		{ "error_string", { -1 }, "(invalid error code)" },
		{ "error_string", { (int64_t(1) << 32) + 43 }, "Parse error" },
		{ "type_string", { 4 }, "String" },
		{ "type_string", { 38 }, "PackedVector4Array" },
		{ "str", { 1, "ab", Variant() }, "1ab<null>" },
		{ "str", { true }, "true" },
		{ "var_to_str", { -std::numeric_limits<double>::infinity() }, "inf_neg" },
		{ "is_instance_valid", { 5 }, false },
		{ "is_instance_valid", { Variant((Object *)nullptr) }, false },
		{ "is_same", { 1, 1.0 }, false },
		{ "is_same", { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN() }, true },
		{ "is_same", { "a", "a" }, true },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		std::vector<const Variant *> ptrs;
		for (const Variant &v : c.args) {
			ptrs.push_back(&v);
		}
		Variant ret;
		Callable::CallError ce;
		Variant::call_utility_function(c.name, &ret, ptrs.data(), (int)ptrs.size(), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << c.name;
		EXPECT_EQ(ret.get_type(), c.expected.get_type()) << c.name << " " << to_std(ret.operator String());
		EXPECT_EQ(ret, c.expected) << c.name << " " << to_std(ret.operator String());
	}
	EXPECT_TRUE(capture.errors.empty());

	// Arrays are the same only when they share storage.
	Array one;
	one.push_back(1);
	Array other = one.duplicate();
	EXPECT_EQ(util_call("is_same", { one, one }), Variant(true));
	EXPECT_EQ(util_call("is_same", { one, other }), Variant(false));

	// hash is never negative.
	for (const Variant &v : { Variant(-1), Variant("text"), Variant(1.5), Variant(Vector2(3, -4)) }) {
		const int64_t h = util_call("hash", { v });
		EXPECT_GE(h, 0);
		EXPECT_EQ(h, (int64_t)v.hash());
	}

	// str without arguments fails the checked call and gives the empty text.
	Callable::CallError ce;
	EXPECT_EQ(util_call("str", {}, &ce), Variant(""));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	String empty = "x";
	Variant::get_ptr_utility_function("str")(&empty, nullptr, 0);
	EXPECT_EQ(empty, "");
}

TEST(VariantUtilityRows, BadTypeNumbersAreReported) {
	ErrorCapture capture;
	const Variant value = "keep";
	for (int64_t type : { 39, 40, -1 }) {
		capture.clear();
		EXPECT_EQ(util_call("type_convert", { value, type }), value) << type;
		ASSERT_EQ(capture.errors.size(), 1u) << type;
		EXPECT_EQ(capture.errors[0].error, "Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted Variant.");
		EXPECT_EQ(capture.errors[0].function, "type_convert");
	}
	capture.clear();
	EXPECT_EQ(util_call("type_string", { 40 }), Variant("<invalid type>"));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "type_string");
	EXPECT_EQ(capture.errors[0].error, "Index (int)p_type = 40 is out of bounds ((int)Variant::VARIANT_MAX = 39).");
	EXPECT_EQ(capture.errors[0].message, "Invalid type argument to type_string(), use the TYPE_* constants.");
}

TEST(VariantUtilityRows, ObjectsRidsAndWeakReferences) {
	Object *obj = memnew(Object);
	const Variant held = obj;
	const int64_t id = (int64_t)(uint64_t)obj->get_instance_id();
	EXPECT_EQ(util_call("instance_from_id", { id }), held);
	EXPECT_EQ(util_call("is_instance_id_valid", { id }), Variant(true));
	EXPECT_EQ(util_call("is_instance_valid", { held }), Variant(true));
	EXPECT_EQ(util_call("type_convert", { held, 24 }), held);

	Ref<WeakRef> to_obj = util_as_ref<WeakRef>(util_call("weakref", { held }));
	ASSERT_TRUE(to_obj.is_valid());
	EXPECT_EQ(to_obj->get_ref(), held);

	Ref<RefCounted> counted;
	counted.instantiate();
	Ref<WeakRef> to_counted = util_as_ref<WeakRef>(util_call("weakref", { Variant(counted.ptr()) }));
	ASSERT_TRUE(to_counted.is_valid());
	EXPECT_EQ(to_counted->get_ref(), Variant(counted.ptr()));

	memdelete(obj);
	EXPECT_EQ(util_call("instance_from_id", { id }), Variant((Object *)nullptr));
	EXPECT_EQ(util_call("is_instance_id_valid", { id }), Variant(false));
	EXPECT_EQ(util_call("is_instance_valid", { held }), Variant(false));
	EXPECT_EQ(util_call("is_same", { held, held }), Variant(true));
	EXPECT_EQ(to_obj->get_ref(), Variant());
	Ref<WeakRef> to_freed = util_as_ref<WeakRef>(util_call("weakref", { held }));
	ASSERT_TRUE(to_freed.is_valid());
	EXPECT_EQ(to_freed->get_ref(), Variant());

	Ref<WeakRef> to_nothing = util_as_ref<WeakRef>(util_call("weakref", { Variant() }));
	ASSERT_TRUE(to_nothing.is_valid());
	EXPECT_EQ(to_nothing->get_ref(), Variant());

	// Not an object: invalid argument, expected Object, nil result.
	Callable::CallError ce;
	EXPECT_EQ(util_call("weakref", { 5 }, &ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, (int)Variant::OBJECT);

	const int64_t first = util_call("rid_allocate_id", {});
	const int64_t second = util_call("rid_allocate_id", {});
	EXPECT_GT(second, first);
	const ::RID rid = util_call("rid_from_int64", { -1 });
	EXPECT_EQ(rid.get_id(), std::numeric_limits<uint64_t>::max());
	::RID prid;
	int64_t base = 1234;
	const void *rargs[1] = { &base };
	Variant::get_ptr_utility_function("rid_from_int64")(&prid, rargs, 1);
	EXPECT_EQ(prid.get_id(), 1234u);
}

TEST(VariantUtilityRows, BinaryRoundTripsAndObjects) {
	Array arr;
	arr.push_back(1);
	arr.push_back("two");
	arr.push_back(Vector2(3, 4));
	Dictionary dict;
	dict["k"] = arr;
	dict[7] = 2.5;
	for (const Variant &v : { Variant(42), Variant(-1.25), Variant("text"), Variant(Vector3i(1, -2, 3)), Variant(arr), Variant(dict) }) {
		const PackedByteArray bytes = util_call("var_to_bytes", { v });
		EXPECT_FALSE(bytes.is_empty());
		EXPECT_EQ(util_call("bytes_to_var", { bytes }), v) << to_std(v.operator String());
		EXPECT_EQ(util_call("bytes_to_var_with_objects", { bytes }), v);
		const String text = util_call("var_to_str", { v });
		EXPECT_EQ(util_call("str_to_var", { text }), v) << to_std(text);
	}

	ErrorCapture capture;
	EXPECT_EQ(util_call("bytes_to_var", { PackedByteArray() }), Variant());
	PackedByteArray truncated = util_call("var_to_bytes", { "a long enough text" });
	truncated.resize(6);
	EXPECT_EQ(util_call("bytes_to_var", { truncated }), Variant());

	// An object: by id without objects, whole with them.
	Ref<RefCounted> counted;
	counted.instantiate();
	const Variant held(counted.ptr());
	Ref<EncodedObjectAsID> as_id = util_as_ref<EncodedObjectAsID>(util_call("bytes_to_var", { util_call("var_to_bytes", { held }) }));
	ASSERT_TRUE(as_id.is_valid());
	EXPECT_EQ(as_id->get_object_id(), counted->get_instance_id());

	const PackedByteArray whole = util_call("var_to_bytes_with_objects", { held });
	capture.clear();
	EXPECT_EQ(util_call("bytes_to_var", { whole }), Variant());
	EXPECT_EQ(count_text(capture, "Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED"), 1);
	const Variant made = util_call("bytes_to_var_with_objects", { whole });
	ASSERT_EQ(made.get_type(), Variant::OBJECT);
	Object *made_obj = made.get_validated_object();
	ASSERT_NE(made_obj, nullptr);
	EXPECT_EQ(made_obj->get_class(), "RefCounted");
	EXPECT_NE(made_obj, counted.ptr());
}

// Text parsing from outside: a failure is reported and gives nil, and objects
// and resource references are refused instead of being built or loaded.
TEST(VariantUtilityRows, TextParsingReportsFailuresAndRefusesObjects) {
	ErrorCapture capture;
	EXPECT_EQ(util_call("str_to_var", { "Vector2(1, 2) trailing" }), Variant(Vector2(1, 2)));
	EXPECT_TRUE(capture.errors.empty());

	const char *const refused[] = {
		"",
		"[1, 2",
		"Vector2(1, ",
		"Object(RefCounted,\"script\":null)",
		"Resource(\"res://icon.tres\")",
		"[Object(Object)]",
	};
	for (const char *text : refused) {
		capture.clear();
		const int objects_before = (int)ObjectDB::get_object_count();
		EXPECT_EQ(util_call("str_to_var", { text }), Variant()) << text;
		EXPECT_EQ((int)ObjectDB::get_object_count(), objects_before) << text;
		ASSERT_EQ(capture.errors.size(), 1u) << text;
		EXPECT_EQ(capture.errors[0].function, "str_to_var") << text;
		EXPECT_EQ(capture.shown()[0].rfind("Failed to parse the text as a value", 0), 0u) << capture.shown()[0];
	}
	capture.clear();
	util_call("str_to_var", { "Object(RefCounted,\"script\":null)" });
	EXPECT_NE(capture.shown()[0].find("not allowed"), std::string::npos) << capture.shown()[0];
}

/*************************************************************************/
/*  Printing                                                             */
/*************************************************************************/

namespace {

// Everything the OS's loggers receive, tagged with the stream.
class UtilityPrintLogger : public Logger {
public:
	std::string *out = nullptr;
	std::string *err = nullptr;
	void log_message(const char *p_format, va_list p_list, bool p_err) override {
		char buffer[4096];
		vsnprintf(buffer, sizeof(buffer), p_format, p_list);
		(p_err ? *err : *out) += buffer;
	}
};

class UtilityPrintOS : public OS {
public:
	using OS::_set_logger;
};

struct UtilityHandledLine {
	std::string text;
	bool error;
	bool rich;
};

class VariantUtilityPrint : public ::testing::Test {
protected:
	std::string out;
	std::string err;
	std::vector<UtilityHandledLine> handled;
	PrintHandlerList handler;
	UtilityPrintOS *os = nullptr;
	bool was_ready = false;

	static void _record(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		static_cast<VariantUtilityPrint *>(p_userdata)->handled.push_back({ to_std(p_string), p_error, p_rich });
	}

	void SetUp() override {
		ASSERT_EQ(OS::get_singleton(), nullptr);
		os = memnew(UtilityPrintOS);
		UtilityPrintLogger *logger = memnew(UtilityPrintLogger);
		logger->out = &out;
		logger->err = &err;
		Vector<Logger *> loggers;
		loggers.push_back(logger);
		os->_set_logger(memnew(CompositeLogger(loggers)));
		was_ready = CoreGlobals::print_ready;
		CoreGlobals::print_ready = true;
		handler.callback = _record;
		handler.userdata = this;
		add_print_handler(&handler);
	}

	void TearDown() override {
		remove_print_handler(&handler);
		CoreGlobals::print_ready = was_ready;
		memdelete(os);
	}
};

} // namespace

TEST_F(VariantUtilityPrint, JoinedTextGoesToItsStream) {
	struct Case {
		const char *name;
		std::vector<Variant> args;
		std::string out;
		std::string err;
	};
	const Case cases[] = {
		{ "print", { "ab", 12, "cd" }, "ab12cd\n", "" },
		{ "printt", { "ab", 12, "cd" }, "ab\t12\tcd\n", "" },
		{ "prints", { "ab", 12, "cd" }, "ab 12 cd\n", "" },
		{ "print", { "one" }, "one\n", "" },
		{ "printt", { "one" }, "one\n", "" },
		{ "prints", { "one" }, "one\n", "" },
		{ "print", { true, Variant(), 1.5 }, "true<null>1.5\n", "" },
		{ "print", {}, "\n", "" },
		{ "prints", {}, "\n", "" },
		{ "printraw", {}, "", "" },
		{ "printerr", { "xy" }, "", "xy\n" },
		{ "print_verbose", { "quiet" }, "", "" },
	};
	for (const Case &c : cases) {
		out.clear();
		err.clear();
		std::vector<const Variant *> ptrs;
		for (const Variant &v : c.args) {
			ptrs.push_back(&v);
		}
		Variant ret = "untouched";
		Callable::CallError ce;
		ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		Variant::call_utility_function(c.name, &ret, ptrs.data(), (int)ptrs.size(), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << c.name;
		EXPECT_EQ(ret, Variant("untouched")) << c.name;
		EXPECT_EQ(out, c.out) << c.name;
		EXPECT_EQ(err, c.err) << c.name;
	}

	// Raw text has no line end: two calls continue one line.
	out.clear();
	util_call("printraw", { "ab" });
	util_call("printraw", { "c", "d" });
	EXPECT_EQ(out, "abcd");

	// Verbose output prints exactly what print prints, once switched on.
	os->set_verbose_stdout(true);
	out.clear();
	util_call("print_verbose", { "ab", 12 });
	os->set_verbose_stdout(false);
	EXPECT_EQ(out, "ab12\n");

	// The pointer form takes every argument as a Variant and writes no result.
	out.clear();
	const Variant a = "p", b = 7;
	const void *pargs[2] = { &a, &b };
	uint8_t result[4] = { 0xAB, 0xAB, 0xAB, 0xAB };
	Variant::get_ptr_utility_function("prints")(result, pargs, 2);
	EXPECT_EQ(out, "p 7\n");
	EXPECT_EQ(result[0], 0xAB);
}

TEST_F(VariantUtilityPrint, RichTextIsConvertedForTheTerminalOnly) {
	const char ESC = 27;
	struct Case {
		const char *text;
		std::string out;
	};
	const Case cases[] = {
		{ "[b]xy[/b]", std::string() + ESC + "[1mxy" + ESC + "[22m" + ESC + "[0m\n" },
		{ "[nosuch]xy", std::string("[nosuch]xy") + ESC + "[0m\n" },
	};
	for (const Case &c : cases) {
		out.clear();
		handled.clear();
		util_call("print_rich", { c.text });
		EXPECT_EQ(out, c.out) << c.text;
		ASSERT_EQ(handled.size(), 1u);
		EXPECT_EQ(handled[0].text, c.text);
		EXPECT_TRUE(handled[0].rich);
		EXPECT_FALSE(handled[0].error);
	}
	handled.clear();
	util_call("printerr", { "e" });
	ASSERT_EQ(handled.size(), 1u);
	EXPECT_TRUE(handled[0].error);
}

TEST(VariantUtilityPrintErrors, PushErrorAndWarningReportTheJoinedText) {
	ErrorCapture capture;
	util_call("push_error", { "xy", 2 });
	util_call("push_warning", { "wx" });
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "xy2");
	EXPECT_EQ(capture.errors[0].function, "push_error");
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_ERROR);
	EXPECT_FALSE(capture.errors[0].editor_notify);
	EXPECT_EQ(capture.errors[0].file, "core/variant/variant_utility.cpp");
	EXPECT_EQ(capture.errors[1].file, "core/variant/variant_utility.cpp");
	EXPECT_EQ(capture.errors[1].error, "wx");
	EXPECT_EQ(capture.errors[1].function, "push_warning");
	EXPECT_EQ(capture.errors[1].type, ERROR_TYPE_WARNING);

	// Without arguments: too few arguments, nothing reported; the other forms do nothing.
	capture.clear();
	for (const char *name : { "push_error", "push_warning" }) {
		Callable::CallError ce;
		util_call(name, {}, &ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) << name;
		EXPECT_EQ(ce.expected, 1) << name;
		Variant ret;
		Variant::get_validated_utility_function(name)(&ret, nullptr, 0);
		Variant::get_ptr_utility_function(name)(&ret, nullptr, 0);
	}
	EXPECT_TRUE(capture.errors.empty());
}
