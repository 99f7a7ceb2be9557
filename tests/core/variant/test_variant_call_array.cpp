// The built-in methods of Array as scripts reach them: the method table
// (order, flags, types, defaults), every method through a dynamic call with
// its result and its effect on the array, slicing against Python's slicing
// rules, too few arguments, read-only arrays, and callbacks that change the
// array they are called for.

#include "core/variant/variant_call.h"

#include "core/math/math_funcs.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "support/builtin_method_table.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using VT = Variant::Type;

// One row of the table: name, argument types, result (NIL with has_result for
// any value), const flag and the default values of the last arguments.
struct AcallRow {
	const char *name;
	std::vector<VT> args;
	bool has_result;
	VT ret;
	bool is_const;
	std::vector<Variant> defaults = {};
};

// A custom callable running a C++ function.
class AcallFunction : public CallableCustom {
public:
	std::function<Variant(const Variant **, int)> function;
	mutable int calls = 0;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

	uint32_t hash() const override { return 23; }
	String get_as_text() const override { return "AcallFunction"; }
	CompareEqualFunc get_compare_equal_func() const override { return _equal; }
	CompareLessFunc get_compare_less_func() const override { return _less; }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return "function"; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		calls++;
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = function(p_arguments, p_argcount);
	}
};

Callable acall_callable(std::function<Variant(const Variant **, int)> p_function, AcallFunction **r_custom = nullptr) {
	AcallFunction *custom = memnew(AcallFunction);
	custom->function = std::move(p_function);
	if (r_custom) {
		*r_custom = custom;
	}
	return Callable(custom);
}

Array acall_ints(std::initializer_list<int64_t> p_values) {
	Array a;
	for (int64_t v : p_values) {
		a.push_back(v);
	}
	return a;
}

const Variant ACALL_NONE = Variant(); // Result of a method without one.

} // namespace

TEST(BuiltinMethodsArray, TableInOrderWithFlagsTypesAndDefaults) {
	const VT I = Variant::INT, B = Variant::BOOL, A = Variant::ARRAY, C = Variant::CALLABLE, SN = Variant::STRING_NAME, NIL = Variant::NIL;
	const std::vector<AcallRow> rows = {
		{ "size", {}, true, I, true },
		{ "is_empty", {}, true, B, true },
		{ "clear", {}, false, NIL, false },
		{ "hash", {}, true, I, true },
		{ "assign", { A }, false, NIL, false },
		{ "get", { I }, true, NIL, true },
		{ "set", { I, NIL }, false, NIL, false },
		{ "push_back", { NIL }, false, NIL, false },
		{ "push_front", { NIL }, false, NIL, false },
		{ "append", { NIL }, false, NIL, false },
		{ "append_array", { A }, false, NIL, false },
		{ "resize", { I }, true, I, false },
		{ "insert", { I, NIL }, true, I, false },
		{ "remove_at", { I }, false, NIL, false },
		{ "fill", { NIL }, false, NIL, false },
		{ "erase", { NIL }, false, NIL, false },
		{ "front", {}, true, NIL, true },
		{ "back", {}, true, NIL, true },
		{ "pick_random", {}, true, NIL, true },
		{ "find", { NIL, I }, true, I, true, { 0 } },
		{ "find_custom", { C, I }, true, I, true, { 0 } },
		{ "rfind", { NIL, I }, true, I, true, { -1 } },
		{ "rfind_custom", { C, I }, true, I, true, { -1 } },
		{ "count", { NIL }, true, I, true },
		{ "has", { NIL }, true, B, true },
		{ "pop_back", {}, true, NIL, false },
		{ "pop_front", {}, true, NIL, false },
		{ "pop_at", { I }, true, NIL, false },
		{ "sort", {}, false, NIL, false },
		{ "sort_custom", { C }, false, NIL, false },
		{ "shuffle", {}, false, NIL, false },
		{ "bsearch", { NIL, B }, true, I, true, { true } },
		{ "bsearch_custom", { NIL, C, B }, true, I, true, { true } },
		{ "reverse", {}, false, NIL, false },
		{ "duplicate", { B }, true, A, true, { false } },
		{ "duplicate_deep", { I }, true, A, true, { 1 } },
		{ "slice", { I, I, I, B }, true, A, true, { 2147483647, 1, false } },
		{ "filter", { C }, true, A, true },
		{ "map", { C }, true, A, true },
		{ "reduce", { C, NIL }, true, NIL, true, { Variant() } },
		{ "any", { C }, true, B, true },
		{ "all", { C }, true, B, true },
		{ "max", {}, true, NIL, true },
		{ "min", {}, true, NIL, true },
		{ "is_typed", {}, true, B, true },
		{ "is_same_typed", { A }, true, B, true },
		{ "get_typed_builtin", {}, true, I, true },
		{ "get_typed_class_name", {}, true, SN, true },
		{ "get_typed_script", {}, true, NIL, true },
		{ "make_read_only", {}, false, NIL, false },
		{ "is_read_only", {}, true, B, true },
	};
	ASSERT_EQ(rows.size(), 51u);

	std::vector<builtin_table::Row> table;
	for (const AcallRow &row : rows) {
		table.push_back({ row.name, row.args, row.ret, row.has_result, row.is_const, false, false, row.defaults });
	}
	builtin_table::expect_table(Variant::ARRAY, table);
	EXPECT_EQ(builtin_method_info[Variant::ARRAY].size(), 51u);

	int const_count = 0;
	for (const AcallRow &row : rows) {
		SCOPED_TRACE(row.name);
		const VariantBuiltInMethodInfo *info = builtin_method_info[Variant::ARRAY].getptr(StringName(row.name));
		ASSERT_NE(info, nullptr);
		const_count += info->is_const ? 1 : 0;

		// Descriptions name the arguments by position.
		const MethodInfo mi = info->get_method_info(StringName(row.name));
		for (int i = 0; i < (int)mi.arguments.size(); i++) {
			EXPECT_EQ(to_std(mi.arguments[i].name), "arg" + std::to_string(i + 1));
		}
	}
	EXPECT_EQ(const_count, 31);
}

// Every method through callp: the receiver, the arguments, the result and the
// receiver's contents afterwards.
TEST(BuiltinMethodsArray, DynamicCallsGiveResultsAndEffects) {
	struct Case {
		Array base;
		const char *method;
		std::vector<Variant> args;
		Variant result;
		Array after;
	};
	const Array a123 = acall_ints({ 1, 2, 3 });
	const Array range5 = acall_ints({ 0, 1, 2, 3, 4 });
	Array with_name;
	with_name.push_back(StringName("a"));
	const std::vector<Case> cases = {
		{ a123, "size", {}, 3, a123 },
		{ Array(), "is_empty", {}, true, Array() },
		{ a123, "is_empty", {}, false, a123 },
		{ a123, "clear", {}, ACALL_NONE, Array() },
		{ acall_ints({ 1 }), "assign", { acall_ints({ 4, 5 }) }, ACALL_NONE, acall_ints({ 4, 5 }) },
		{ a123, "get", { 1 }, 2, a123 },
		{ a123, "set", { 0, 9 }, ACALL_NONE, acall_ints({ 9, 2, 3 }) },
		{ acall_ints({ 1 }), "push_back", { 2 }, ACALL_NONE, acall_ints({ 1, 2 }) },
		{ acall_ints({ 1 }), "append", { 2 }, ACALL_NONE, acall_ints({ 1, 2 }) },
		{ acall_ints({ 1 }), "push_front", { 0 }, ACALL_NONE, acall_ints({ 0, 1 }) },
		{ acall_ints({ 1 }), "append_array", { acall_ints({ 2, 3 }) }, ACALL_NONE, a123 },
		{ acall_ints({ 1 }), "resize", { 3 }, (int64_t)OK, Array({ 1, Variant(), Variant() }) },
		{ acall_ints({ 1, 2 }), "insert", { -1, 9 }, (int64_t)OK, acall_ints({ 1, 9, 2 }) },
		{ acall_ints({ 1, 2 }), "insert", { 2, 9 }, (int64_t)OK, acall_ints({ 1, 2, 9 }) },
		{ a123, "remove_at", { -1 }, ACALL_NONE, acall_ints({ 1, 2 }) },
		{ acall_ints({ 1, 2 }), "fill", { 7 }, ACALL_NONE, acall_ints({ 7, 7 }) },
		{ acall_ints({ 1, 2, 1 }), "erase", { 1 }, ACALL_NONE, acall_ints({ 2, 1 }) },
		{ with_name, "erase", { String("a") }, ACALL_NONE, with_name },
		{ acall_ints({ 4, 5 }), "front", {}, 4, acall_ints({ 4, 5 }) },
		{ acall_ints({ 4, 5 }), "back", {}, 5, acall_ints({ 4, 5 }) },
		{ acall_ints({ 4 }), "pick_random", {}, 4, acall_ints({ 4 }) },
		// find: the default start is 0; a negative start finds nothing; an extra argument is ignored.
		{ acall_ints({ 1, 3 }), "find", { 3 }, 1, acall_ints({ 1, 3 }) },
		{ acall_ints({ 1, 3 }), "find", { 3, -1 }, -1, acall_ints({ 1, 3 }) },
		{ acall_ints({ 1, 3, 3 }), "find", { 3, 2, 99 }, 2, acall_ints({ 1, 3, 3 }) },
		{ acall_ints({ 1, 3 }), "rfind", { 3 }, 1, acall_ints({ 1, 3 }) },
		{ acall_ints({ 1, 3 }), "rfind", { 3, -1 }, 1, acall_ints({ 1, 3 }) },
		{ acall_ints({ 1, 3 }), "rfind", { 1, -5 }, 0, acall_ints({ 1, 3 }) },
		{ acall_ints({ 1, 2, 1 }), "count", { 1 }, 2, acall_ints({ 1, 2, 1 }) },
		{ a123, "has", { 2 }, true, a123 },
		{ with_name, "has", { String("a") }, true, with_name },
		{ acall_ints({ 1, 2 }), "pop_back", {}, 2, acall_ints({ 1 }) },
		{ acall_ints({ 1, 2 }), "pop_front", {}, 1, acall_ints({ 2 }) },
		{ acall_ints({ 1, 2 }), "pop_at", { -1 }, 2, acall_ints({ 1 }) },
		{ Array(), "pop_at", { 0 }, Variant(), Array() },
		{ Array(), "pop_back", {}, Variant(), Array() },
		{ acall_ints({ 3, 1, 2 }), "sort", {}, ACALL_NONE, a123 },
		{ acall_ints({ 5 }), "shuffle", {}, ACALL_NONE, acall_ints({ 5 }) },
		{ acall_ints({ 1, 2, 2, 3 }), "bsearch", { 2 }, 1, acall_ints({ 1, 2, 2, 3 }) },
		{ acall_ints({ 1, 2, 2, 3 }), "bsearch", { 2, false }, 3, acall_ints({ 1, 2, 2, 3 }) },
		{ Array(), "bsearch", { 2 }, 0, Array() },
		{ a123, "reverse", {}, ACALL_NONE, acall_ints({ 3, 2, 1 }) },
		{ a123, "duplicate", {}, a123, a123 },
		{ a123, "duplicate_deep", {}, a123, a123 },
		// slice: one argument takes end 2147483647, step 1.
		{ range5, "slice", { 1 }, acall_ints({ 1, 2, 3, 4 }), range5 },
		{ range5, "slice", { 0, 4, 2 }, acall_ints({ 0, 2 }), range5 },
		{ range5, "slice", { -1, -4, -1 }, acall_ints({ 4, 3, 2 }), range5 },
		{ Array({ 2.5, 3, 3 }), "max", {}, 3, Array({ 2.5, 3, 3 }) },
		{ Array({ 2.5, 3, 1 }), "min", {}, 1, Array({ 2.5, 3, 1 }) },
		{ Array({ 1, "a" }), "max", {}, Variant(), Array({ 1, "a" }) },
		{ Array(), "min", {}, Variant(), Array() },
		{ a123, "is_typed", {}, false, a123 },
		{ a123, "is_same_typed", { Array() }, true, a123 },
		{ a123, "get_typed_builtin", {}, 0, a123 },
		{ a123, "get_typed_class_name", {}, StringName(), a123 },
		// No script: a null object value.
		{ a123, "get_typed_script", {}, Variant((Object *)nullptr), a123 },
		{ a123, "is_read_only", {}, false, a123 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " on " + to_std(Variant(c.base).stringify()));
		Variant base = c.base.duplicate();
		const Variant result = builtin_table::call(base, c.method, c.args);
		builtin_table::expect_same(result, c.result);
		builtin_table::expect_same(base, c.after);
	}
}

TEST(BuiltinMethodsArray, HashTypingAndReadOnlyThroughCalls) {
	Variant base = Array({ 1, "two", 3.5 });
	const Variant h = builtin_table::call(base, "hash", {});
	ASSERT_EQ(h.get_type(), Variant::INT);
	EXPECT_EQ((int64_t)h, (int64_t)((Array)base).hash());
	EXPECT_GE((int64_t)h, 0);
	EXPECT_LT((int64_t)h, (int64_t)1 << 32);

	// A typed array: duplicate keeps the typing, map does not.
	Array typed;
	typed.set_typed(Variant::FLOAT, StringName(), Variant());
	typed.push_back(1.5);
	Variant tbase = typed;
	EXPECT_TRUE(builtin_table::call(tbase, "is_typed", {}).booleanize());
	EXPECT_EQ((int64_t)builtin_table::call(tbase, "get_typed_builtin", {}), (int64_t)Variant::FLOAT);
	const Array dup = builtin_table::call(tbase, "duplicate", {});
	EXPECT_TRUE(dup.is_same_typed(typed));
	const Array mapped = builtin_table::call(tbase, "map", { acall_callable([](const Variant **p_args, int) { return *p_args[0]; }) });
	EXPECT_FALSE(mapped.is_typed());
	// An integer pushed into a float array is converted.
	builtin_table::call(tbase, "push_back", { 2 });
	EXPECT_EQ(typed[1].get_type(), Variant::FLOAT);

	// make_read_only is seen by every holder.
	Array shared = acall_ints({ 1, 2 });
	Variant holder = shared;
	builtin_table::call(holder, "make_read_only", {});
	EXPECT_TRUE(shared.is_read_only());
	EXPECT_TRUE(builtin_table::call(holder, "is_read_only", {}).booleanize());
}

// A read-only array refuses every change with a report and stays as it was;
// the const methods still answer.
TEST(BuiltinMethodsArray, ReadOnlyArrayRefusesChanges) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant result;
	};
	const std::vector<Case> refused = {
		{ "clear", {}, ACALL_NONE },
		{ "assign", { acall_ints({ 7 }) }, ACALL_NONE },
		{ "set", { 0, 9 }, ACALL_NONE },
		{ "push_back", { 9 }, ACALL_NONE },
		{ "push_front", { 9 }, ACALL_NONE },
		{ "append", { 9 }, ACALL_NONE },
		{ "append_array", { acall_ints({ 9 }) }, ACALL_NONE },
		{ "resize", { 5 }, (int64_t)ERR_LOCKED },
		{ "insert", { 0, 9 }, (int64_t)ERR_LOCKED },
		{ "remove_at", { 0 }, ACALL_NONE },
		{ "fill", { 9 }, ACALL_NONE },
		{ "erase", { 3 }, ACALL_NONE },
		{ "pop_back", {}, Variant() },
		{ "pop_front", {}, Variant() },
		{ "pop_at", { 0 }, Variant() },
		{ "sort", {}, ACALL_NONE },
		{ "sort_custom", { acall_callable([](const Variant **p_args, int) { return *p_args[0] < *p_args[1]; }) }, ACALL_NONE },
		{ "shuffle", {}, ACALL_NONE },
		{ "reverse", {}, ACALL_NONE },
	};
	for (const Case &c : refused) {
		SCOPED_TRACE(c.method);
		Array array = acall_ints({ 3, 1, 2 });
		array.make_read_only();
		Variant base = array;
		ErrorCapture capture;
		builtin_table::expect_same(builtin_table::call(base, c.method, c.args), c.result);
		EXPECT_EQ(capture.errors.size(), 1u);
		if (!capture.errors.empty()) {
			EXPECT_EQ(capture.errors[0].message, "Array is in read-only state.");
		}
		builtin_table::expect_same(array, acall_ints({ 3, 1, 2 }));
	}

	Array array = acall_ints({ 3, 1, 2 });
	array.make_read_only();
	Variant base = array;
	ErrorCapture capture;
	EXPECT_EQ((int64_t)builtin_table::call(base, "size", {}), 3);
	EXPECT_EQ((int64_t)builtin_table::call(base, "find", { 2 }), 2);
	builtin_table::expect_same(builtin_table::call(base, "slice", { 1 }), acall_ints({ 1, 2 }));
	EXPECT_TRUE(capture.errors.empty());
	// Out of range the index report comes first and alone.
	builtin_table::call(base, "set", { 5, 9 });
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "func_Array_set");
}

// get and set: no counting from the end, an index report naming the accessor
// and the neutral result.
TEST(BuiltinMethodsArray, ElementAccessOutOfRange) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		int64_t index;
	};
	const std::vector<Case> cases = {
		{ "get", { -1 }, -1 },
		{ "get", { 3 }, 3 },
		{ "get", { (int64_t)2147483648LL }, 2147483648LL },
		{ "get", { (int64_t)4294967297LL }, 4294967297LL },
		{ "set", { -1, 9 }, -1 },
		{ "set", { 3, 9 }, 3 },
		{ "set", { (int64_t)4294967296LL, 9 }, 4294967296LL },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.index));
		Variant base = acall_ints({ 1, 2, 3 });
		ErrorCapture capture;
		builtin_table::expect_same(builtin_table::call(base, c.method, c.args), Variant());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, std::string("func_Array_") + c.method);
		EXPECT_EQ(capture.errors[0].file, "core/variant/variant_call.cpp");
		EXPECT_EQ(capture.errors[0].error, "Index p_index = " + std::to_string(c.index) + " is out of bounds (p_instance->size() = 3).");
		builtin_table::expect_same(base, acall_ints({ 1, 2, 3 }));
	}

	// The validated and pointer forms apply the same bound.
	const VariantBuiltInMethodInfo *get = builtin_method_info[Variant::ARRAY].getptr(StringName("get"));
	ASSERT_NE(get, nullptr);
	Array array = acall_ints({ 1, 2, 3 });
	Variant base = array;
	Variant index = (int64_t)-1;
	const Variant *args[1] = { &index };
	Variant ret;
	ErrorCapture capture;
	get->validated_call(&base, args, 1, &ret);
	EXPECT_EQ(ret.get_type(), Variant::NIL);
	int64_t raw_index = 2;
	const void *ptr_args[1] = { &raw_index };
	Variant raw_ret;
	get->ptrcall(&array, ptr_args, &raw_ret, 1);
	EXPECT_EQ((int64_t)raw_ret, 3);
	raw_index = 3;
	get->ptrcall(&array, ptr_args, &raw_ret, 1);
	EXPECT_EQ(raw_ret.get_type(), Variant::NIL);
	EXPECT_EQ(capture.errors.size(), 2u);
}

TEST(BuiltinMethodsArray, TooFewArgumentsRunNothing) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		int expected;
	};
	const std::vector<Case> cases = {
		{ "get", {}, 1 },
		{ "set", { 0 }, 2 },
		{ "push_back", {}, 1 },
		{ "insert", { 0 }, 2 },
		{ "find", {}, 2 },
		{ "bsearch_custom", { 1 }, 3 },
		{ "slice", {}, 4 },
		{ "reduce", {}, 2 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		Variant base = acall_ints({ 1, 2 });
		Callable::CallError error;
		ErrorCapture capture;
		builtin_table::call(base, c.method, c.args, &error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
		EXPECT_EQ(error.expected, c.expected);
		EXPECT_TRUE(capture.errors.empty());
		builtin_table::expect_same(base, acall_ints({ 1, 2 }));
	}

	// Constness decides what call_const accepts.
	Variant base = acall_ints({ 1 });
	Variant arg = 2;
	const Variant *args[1] = { &arg };
	Variant ret;
	Callable::CallError error;
	base.call_const("push_back", args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	builtin_table::expect_same(base, acall_ints({ 1 }));
	base.call_const("size", nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ((int64_t)ret, 1);
}

// Python's slice of range(n) with the given bounds: the reference for every
// non-zero step (the engine reports where Python gives an empty list silently,
// but the elements agree).
static std::vector<int64_t> acall_python_slice(int p_n, int64_t p_begin, int64_t p_end, int64_t p_step) {
	const int64_t lower = p_step > 0 ? 0 : -1;
	const int64_t upper = p_step > 0 ? p_n : p_n - 1;
	auto adjust = [&](int64_t p_v) {
		if (p_v < 0) {
			p_v += p_n;
			return p_v < lower ? lower : p_v;
		}
		return p_v > upper ? upper : p_v;
	};
	std::vector<int64_t> out;
	const int64_t begin = adjust(p_begin);
	const int64_t end = adjust(p_end);
	for (int64_t i = begin; p_step > 0 ? i < end : i > end; i += p_step) {
		out.push_back(i);
	}
	return out;
}

TEST(BuiltinMethodsArray, SliceAgreesWithPythonSlicing) {
	uint64_t state = 0x9E3779B97F4A7C15ULL;
	auto next = [&](int64_t p_lo, int64_t p_hi) {
		state = state * 6364136223846793005ULL + 1442695040888963407ULL;
		return p_lo + (int64_t)((state >> 33) % (uint64_t)(p_hi - p_lo + 1));
	};
	for (int iteration = 0; iteration < 3000; iteration++) {
		const int n = (int)next(0, 9);
		const int64_t begin = next(-13, 13);
		const int64_t end = iteration % 7 == 0 ? 2147483647 : next(-13, 13);
		int64_t step = next(-4, 4);
		if (step == 0) {
			step = 1;
		}
		Array source;
		for (int i = 0; i < n; i++) {
			source.push_back(i);
		}
		Variant base = source;
		Variant result;
		{
			ErrorCapture capture; // Decreasing bounds are reported; the elements still agree.
			result = builtin_table::call(base, "slice", { begin, end, step });
		}
		const Array got = result;
		std::vector<int64_t> got_values;
		for (int i = 0; i < got.size(); i++) {
			got_values.push_back((int64_t)got[i]);
		}
		EXPECT_EQ(got_values, acall_python_slice(n, begin, end, step)) << "n=" << n << " [" << begin << ":" << end << ":" << step << "]";
	}

	// Step zero: a report and an empty array; deep slices copy nested arrays.
	Variant base = acall_ints({ 0, 1, 2 });
	{
		ErrorCapture capture;
		builtin_table::expect_same(builtin_table::call(base, "slice", { 0, 2, 0 }), Array());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Slice step cannot be zero.");
	}
	Array inner = acall_ints({ 7 });
	Variant nested = Array({ inner });
	const Array shallow = builtin_table::call(nested, "slice", { 0 });
	const Array deep = builtin_table::call(nested, "slice", { 0, 1, 1, true });
	inner.push_back(8);
	EXPECT_EQ(((Array)shallow[0]).size(), 2);
	EXPECT_EQ(((Array)deep[0]).size(), 1);
}

TEST(BuiltinMethodsArray, CallableMethodsThroughCalls) {
	const Callable is_odd = acall_callable([](const Variant **p_args, int) { return Variant(((int64_t)*p_args[0]) % 2 != 0); });
	const Callable twice = acall_callable([](const Variant **p_args, int) { return Variant((int64_t)*p_args[0] * 2); });
	const Callable sum = acall_callable([](const Variant **p_args, int) { return Variant((int64_t)*p_args[0] + (int64_t)*p_args[1]); });
	const Callable greater = acall_callable([](const Variant **p_args, int) { return Variant((int64_t)*p_args[0] > (int64_t)*p_args[1]); });
	const Callable less = acall_callable([](const Variant **p_args, int) { return Variant((int64_t)*p_args[0] < (int64_t)*p_args[1]); });
	const Array a = acall_ints({ 1, 2, 3, 4 });
	struct Case {
		Array base;
		const char *method;
		std::vector<Variant> args;
		Variant result;
		Array after;
	};
	const std::vector<Case> cases = {
		{ a, "filter", { is_odd }, acall_ints({ 1, 3 }), a },
		{ a, "map", { twice }, acall_ints({ 2, 4, 6, 8 }), a },
		{ a, "reduce", { sum }, 10, a },
		{ a, "reduce", { sum, 100 }, 110, a },
		{ Array(), "reduce", { sum }, Variant(), Array() },
		{ Array(), "reduce", { sum, 10 }, 10, Array() },
		{ a, "any", { is_odd }, true, a },
		{ acall_ints({ 2, 4 }), "any", { is_odd }, false, acall_ints({ 2, 4 }) },
		{ a, "all", { is_odd }, false, a },
		{ Array(), "any", { is_odd }, false, Array() },
		{ Array(), "all", { is_odd }, true, Array() },
		{ a, "find_custom", { is_odd }, 0, a },
		{ a, "find_custom", { is_odd, 1 }, 2, a },
		{ a, "rfind_custom", { is_odd }, 2, a },
		{ a, "rfind_custom", { is_odd, 1 }, 0, a },
		{ a, "sort_custom", { greater }, ACALL_NONE, acall_ints({ 4, 3, 2, 1 }) },
		{ acall_ints({ 1, 2, 2, 3 }), "bsearch_custom", { 2, less }, 1, acall_ints({ 1, 2, 2, 3 }) },
		{ acall_ints({ 1, 2, 2, 3 }), "bsearch_custom", { 2, less, false }, 3, acall_ints({ 1, 2, 2, 3 }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " on " + to_std(Variant(c.base).stringify()));
		Variant base = c.base.duplicate();
		builtin_table::expect_same(builtin_table::call(base, c.method, c.args), c.result);
		builtin_table::expect_same(base, c.after);
	}
}

// A callback that clears, grows or replaces the array it is called for: every
// method stays within the elements it started with and ends normally.
TEST(BuiltinMethodsArray, CallbacksThatChangeTheArrayStayInBounds) {
	struct Case {
		const char *method;
		std::vector<Variant> extra_before; // Arguments before the callable.
		std::vector<Variant> extra_after;
	};
	const std::vector<Case> cases = {
		{ "filter", {}, {} },
		{ "map", {}, {} },
		{ "reduce", {}, {} },
		{ "any", {}, {} },
		{ "all", {}, {} },
		{ "find_custom", {}, {} },
		{ "rfind_custom", {}, {} },
		{ "sort_custom", {}, {} },
		{ "bsearch_custom", { 5 }, {} },
	};
	enum Change {
		CLEAR,
		GROW,
		REPLACE_BASE,
	};
	for (const Change change : { CLEAR, GROW, REPLACE_BASE }) {
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(c.method) + " change " + std::to_string((int)change));
			Array array;
			for (int i = 0; i < 64; i++) {
				array.push_back(i);
			}
			Variant base = array;
			Array target = array; // The callback's own handle.
			array = Array(); // Only the value and the callback hold the array now.
			AcallFunction *custom = nullptr;
			const Callable callback = acall_callable(
					[&](const Variant **p_args, int p_argcount) {
						if (change == CLEAR) {
							target.clear();
						} else if (change == GROW) {
							for (int i = 0; i < 100; i++) {
								target.push_back(i);
							}
						} else {
							target = Array();
							base = Variant(); // The receiver itself goes away.
						}
						// Keeps calls going: false for the any-style searches, an order for sorts.
						if (std::string(c.method) == "map" || std::string(c.method) == "reduce") {
							return *p_args[0];
						}
						if (std::string(c.method) == "all") {
							return Variant(true);
						}
						if (std::string(c.method) == "sort_custom" || std::string(c.method) == "bsearch_custom") {
							return Variant(p_argcount == 2 && (int64_t)*p_args[0] < (int64_t)*p_args[1]);
						}
						return Variant(false);
					},
					&custom);
			std::vector<Variant> args = c.extra_before;
			args.push_back(callback);
			for (const Variant &v : c.extra_after) {
				args.push_back(v);
			}
			std::vector<const Variant *> ptrs;
			for (const Variant &arg : args) {
				ptrs.push_back(&arg);
			}
			Variant ret;
			Callable::CallError error;
			ErrorCapture capture;
			base.callp(StringName(c.method), ptrs.data(), (int)ptrs.size(), ret, error);
			EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
			EXPECT_GT(custom->calls, 0);
			// The walk never saw more calls than the elements it started with allow.
			EXPECT_LE(custom->calls, 64 * 64);
			if (std::string(c.method) == "map") {
				EXPECT_EQ(((Array)ret).size(), 64);
			}
		}
	}
}

// Orders that are not consistent (a comparator that always answers true,
// values of types that do not compare) never take a sort outside the array:
// the elements stay the same multiset.
TEST(BuiltinMethodsArray, InconsistentOrdersKeepSortsInBounds) {
	const Callable always = acall_callable([](const Variant **, int) { return Variant(true); });
	uint32_t flip = 0;
	const Callable coin = acall_callable([&](const Variant **, int) { return Variant(((flip++ * 2654435761u) >> 13) & 1); });
	struct Case {
		const char *method;
		std::vector<Variant> args;
		bool mixed;
	};
	const std::vector<Case> cases = {
		{ "sort_custom", { always }, false },
		{ "sort_custom", { coin }, false },
		{ "sort", {}, true },
	};
	for (const Case &c : cases) {
		for (const int n : { 2, 17, 40, 300 }) {
			SCOPED_TRACE(std::string(c.method) + " n=" + std::to_string(n));
			Array array;
			for (int i = 0; i < n; i++) {
				if (c.mixed && i % 3 == 1) {
					array.push_back(String::num_int64(i));
				} else if (c.mixed && i % 3 == 2) {
					array.push_back(Variant());
				} else {
					array.push_back((int64_t)((i * 7919) % n));
				}
			}
			std::vector<std::string> before;
			for (int i = 0; i < n; i++) {
				before.push_back(builtin_table::value_text(array[i]));
			}
			Variant base = array;
			ErrorCapture capture; // "bad comparison function" may be reported.
			builtin_table::call(base, c.method, c.args);
			ASSERT_EQ(array.size(), n);
			std::vector<std::string> after;
			for (int i = 0; i < n; i++) {
				after.push_back(builtin_table::value_text(array[i]));
			}
			std::sort(before.begin(), before.end());
			std::sort(after.begin(), after.end());
			EXPECT_EQ(after, before);
		}
	}
}

// pick_random gives an element and shuffle a permutation of the elements.
TEST(BuiltinMethodsArray, RandomPicksAndShufflesKeepTheElements) {
	Array array;
	for (int i = 0; i < 20; i++) {
		array.push_back(i);
	}
	Variant base = array;
	for (int round = 0; round < 20; round++) {
		const Variant picked = builtin_table::call(base, "pick_random", {});
		ASSERT_EQ(picked.get_type(), Variant::INT);
		EXPECT_GE((int64_t)picked, 0);
		EXPECT_LT((int64_t)picked, 20);
		builtin_table::call(base, "shuffle", {});
		std::vector<int64_t> values;
		for (int i = 0; i < array.size(); i++) {
			values.push_back((int64_t)array[i]);
		}
		std::sort(values.begin(), values.end());
		for (int i = 0; i < 20; i++) {
			EXPECT_EQ(values[i], i);
		}
	}
	Variant empty = Array();
	ErrorCapture capture;
	builtin_table::expect_same(builtin_table::call(empty, "pick_random", {}), Variant());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Can't take value from empty array.");
}

// The validated and pointer forms of a few rows: integers narrowed to 32 bits
// where the operation takes an int, results written in place.
TEST(BuiltinMethodsArray, ValidatedAndPointerForms) {
	auto record = [](const char *p_name) { return builtin_method_info[Variant::ARRAY].getptr(StringName(p_name)); };
	Array array = acall_ints({ 5, 6, 7, 6 });
	Variant base = array;

	// find(6, 4294967298): the start narrows to 2.
	Variant value = 6;
	Variant from = (int64_t)4294967298LL;
	const Variant *args[2] = { &value, &from };
	Variant ret = 0;
	record("find")->validated_call(&base, args, 2, &ret);
	EXPECT_EQ((int64_t)ret, 3);
	int64_t raw_from = 4294967298LL;
	const void *ptr_args[2] = { &value, &raw_from };
	int64_t raw_ret = 0;
	record("find")->ptrcall(&array, ptr_args, &raw_ret, 2);
	EXPECT_EQ(raw_ret, 3);
	// The dynamic call narrows the same way.
	EXPECT_EQ((int64_t)builtin_table::call(base, "find", { 6, (int64_t)4294967298LL }), 3);

	// push_back through the pointer form changes the array; size reads it back.
	Variant pushed = 8;
	const void *push_args[1] = { &pushed };
	record("push_back")->ptrcall(&array, push_args, nullptr, 1);
	record("size")->ptrcall(&array, nullptr, &raw_ret, 0);
	EXPECT_EQ(raw_ret, 5);
	Variant size_ret = 0;
	record("size")->validated_call(&base, nullptr, 0, &size_ret);
	EXPECT_EQ((int64_t)size_ret, 5);

	// hash as an unsigned 32-bit value in the 64-bit result.
	record("hash")->ptrcall(&array, nullptr, &raw_ret, 0);
	EXPECT_EQ(raw_ret, (int64_t)array.hash());

	// A truth value from any argument: duplicate(2.5) is deep.
	Array inner = acall_ints({ 1 });
	Variant nested = Array({ inner });
	const Array deep = builtin_table::call(nested, "duplicate", { 2.5 });
	const Array shallow = builtin_table::call(nested, "duplicate", { String() });
	inner.push_back(2);
	EXPECT_EQ(((Array)deep[0]).size(), 1);
	EXPECT_EQ(((Array)shallow[0]).size(), 2);
}

TEST(BuiltinMethodsArray, SecondRegistrationOfANameKeepsTheFirst) {
	const VariantBuiltInMethodInfo *first = builtin_method_info[Variant::ARRAY].getptr(StringName("size"));
	ASSERT_NE(first, nullptr);
	const auto first_call = first->call;
	VariantBuiltInMethodInfo other = *first;
	other.call = builtin_method_info[Variant::ARRAY].getptr(StringName("hash"))->call;
	ErrorCapture capture;
	register_builtin_method(Variant::ARRAY, StringName("size"), other);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "register_builtin_method");
	EXPECT_EQ(capture.errors[0].line, 1382);
	EXPECT_EQ(capture.errors[0].error, "Condition \"builtin_method_info[T::get_base_type()].has(name)\" is true.");
	EXPECT_EQ(builtin_method_info[Variant::ARRAY].getptr(StringName("size"))->call, first_call);
	int listed = 0;
	for (const StringName &name : builtin_method_names[Variant::ARRAY]) {
		listed += name == StringName("size") ? 1 : 0;
	}
	EXPECT_EQ(listed, 1);
}
