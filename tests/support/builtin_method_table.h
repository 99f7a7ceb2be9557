#pragma once

// Compares the built-in method table of a value type with a table of its
// published methods: the names in the order the method list reports them,
// and each record's flags, result, argument types and default values. Also
// the dynamic call that tests of those methods make.

#include "core/variant/array.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace builtin_table {

// One method. A vararg method lists no argument types; a result of NIL with
// `has_ret` means any value.
struct Row {
	const char *name;
	std::vector<Variant::Type> args;
	Variant::Type ret = Variant::NIL;
	bool has_ret = true;
	bool is_const = true;
	bool is_static = false;
	bool is_vararg = false;
	std::vector<Variant> defaults = {};
};

inline std::string value_text(const Variant &p_value) {
	return to_std(Variant::get_type_name(p_value.get_type())) + " " + to_std(p_value.stringify());
}

// Same type and the same value (floats exactly, NaN equal to NaN, containers
// element by element).
inline void expect_same(const Variant &p_got, const Variant &p_want) {
	EXPECT_EQ(p_got.get_type(), p_want.get_type()) << value_text(p_got) << " vs " << value_text(p_want);
	EXPECT_TRUE(p_got.hash_compare(p_want)) << value_text(p_got) << " vs " << value_text(p_want);
}

// The names of the type's methods, as a value of the type lists them.
inline std::vector<std::string> listed_names(Variant::Type p_type) {
	Callable::CallError error;
	Variant value;
	Variant::construct(p_type, value, nullptr, 0, error);
	List<MethodInfo> methods;
	value.get_method_list(&methods);
	std::vector<std::string> names;
	for (const MethodInfo &info : methods) {
		names.push_back(to_std(String(info.name)));
	}
	return names;
}

// One record against its row: flags, result, argument types (none outside
// the arguments), no argument names, the defaults, and the three call forms.
inline void expect_record(Variant::Type p_type, const Row &p_row) {
	SCOPED_TRACE(p_row.name);
	const VariantBuiltInMethodInfo *info = builtin_method_info[p_type].getptr(StringName(p_row.name));
	ASSERT_NE(info, nullptr);
	EXPECT_EQ(info->is_static, p_row.is_static);
	EXPECT_EQ(info->is_const, p_row.is_const);
	EXPECT_EQ(info->is_vararg, p_row.is_vararg);
	EXPECT_EQ(info->has_return_type, p_row.has_ret);
	EXPECT_EQ(info->return_type, p_row.ret);
	EXPECT_TRUE(info->argument_names.is_empty());
	EXPECT_NE(info->call, nullptr);
	EXPECT_NE(info->validated_call, nullptr);
	EXPECT_NE(info->ptrcall, nullptr);
	ASSERT_EQ(info->argument_count, (int)p_row.args.size());
	for (int i = 0; i < (int)p_row.args.size(); i++) {
		EXPECT_EQ(info->get_argument_type(i), p_row.args[i]) << "argument " << i;
	}
	EXPECT_EQ(info->get_argument_type(-1), Variant::NIL);
	EXPECT_EQ(info->get_argument_type((int)p_row.args.size()), Variant::NIL);
	ASSERT_EQ(info->default_arguments.size(), (int)p_row.defaults.size());
	for (int i = 0; i < (int)p_row.defaults.size(); i++) {
		expect_same(info->default_arguments[i], p_row.defaults[i]);
	}
}

// The whole table: the names in order, then every record.
inline void expect_table(Variant::Type p_type, const std::vector<Row> &p_rows) {
	SCOPED_TRACE(to_std(Variant::get_type_name(p_type)));
	std::vector<std::string> wanted;
	for (const Row &row : p_rows) {
		wanted.push_back(row.name);
	}
	EXPECT_EQ(listed_names(p_type), wanted);
	for (const Row &row : p_rows) {
		expect_record(p_type, row);
	}
}

// A dynamic call as an untyped script makes it, on p_base (which the call may
// change). The call error must be CALL_OK unless the caller takes it.
inline Variant call(Variant &p_base, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError *r_error = nullptr) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant ret = Array(); // Holds memory, so that storing the result must release it.
	Callable::CallError error;
	p_base.callp(StringName(p_method), pointers.data(), (int)pointers.size(), ret, error);
	if (r_error) {
		*r_error = error;
	} else {
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	}
	return ret;
}

} // namespace builtin_table
