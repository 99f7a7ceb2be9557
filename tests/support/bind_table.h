#pragma once

// Compares what a class registers for scripts and scene files with tables of
// its published interface: its own bound methods in registration order with
// their arguments, results and defaults, and its own properties and groups in
// order with their hints, usage and accessors.

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/property_info.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bind_table {

// One argument: its value type and, for objects and enumerations, the class
// or enumeration that qualifies it.
struct Arg {
	Variant::Type type;
	const char *qualifier = nullptr;
	Arg(Variant::Type p_type, const char *p_qualifier = nullptr) :
			type(p_type), qualifier(p_qualifier) {}
};

// The result of a method that returns nothing.
constexpr Variant::Type NONE = Variant::VARIANT_MAX;

struct MethodRow {
	const char *name;
	std::vector<Arg> args;
	Variant::Type result;
	bool is_const;
	std::vector<Variant> defaults;
	const char *result_class = nullptr;
};

// How object arguments are described: as resources of their class (with the
// resource hint naming it), or by their class name alone.
enum ObjectArgs {
	OBJECTS_BY_CLASS,
	OBJECTS_AS_RESOURCES,
};

// The names of the methods the class binds itself, in registration order.
inline std::vector<std::string> own_method_names(const StringName &p_class) {
	List<MethodInfo> methods;
	ClassDB::get_method_list(p_class, &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &info : methods) {
		names.push_back(to_std(String(info.name)));
	}
	return names;
}

// Compares one binding with its row: arguments, result, const flag and the
// default values with their script types.
inline void expect_method(MethodBind *p_bind, const MethodRow &p_row, ObjectArgs p_objects = OBJECTS_BY_CLASS) {
	ASSERT_NE(p_bind, nullptr);
	EXPECT_EQ(to_std(String(p_bind->get_name())), p_row.name);
	ASSERT_EQ(p_bind->get_argument_count(), (int)p_row.args.size());
	for (size_t i = 0; i < p_row.args.size(); i++) {
		SCOPED_TRACE("argument " + std::to_string(i));
		const PropertyInfo info = p_bind->get_argument_info((int)i);
		EXPECT_EQ(info.type, p_row.args[i].type);
		if (p_row.args[i].qualifier) {
			EXPECT_EQ(to_std(String(info.class_name)), p_row.args[i].qualifier);
			if (p_objects == OBJECTS_AS_RESOURCES && info.type == Variant::OBJECT) {
				EXPECT_EQ(info.hint, PROPERTY_HINT_RESOURCE_TYPE);
				EXPECT_EQ(to_std(info.hint_string), p_row.args[i].qualifier);
			}
		}
	}
	EXPECT_EQ(p_bind->has_return(), p_row.result != NONE);
	if (p_row.result != NONE) {
		EXPECT_EQ(p_bind->get_argument_type(-1), p_row.result);
		if (p_row.result_class) {
			EXPECT_EQ(to_std(String(p_bind->get_return_info().class_name)), p_row.result_class);
		}
	}
	EXPECT_EQ(p_bind->is_const(), p_row.is_const);
	const Vector<Variant> &defaults = p_bind->get_default_arguments();
	ASSERT_EQ(defaults.size(), (int64_t)p_row.defaults.size());
	for (int64_t i = 0; i < defaults.size(); i++) {
		SCOPED_TRACE("default " + std::to_string(i));
		EXPECT_EQ(defaults[i].get_type(), p_row.defaults[i].get_type());
		EXPECT_EQ(defaults[i], p_row.defaults[i]);
	}
}

// The class binds exactly the rows' methods, in the rows' order, each as its
// row describes it.
inline void expect_methods(const StringName &p_class, const std::vector<MethodRow> &p_rows, ObjectArgs p_objects = OBJECTS_BY_CLASS) {
	std::vector<std::string> expected;
	for (const MethodRow &row : p_rows) {
		expected.push_back(row.name);
	}
	EXPECT_EQ(own_method_names(p_class), expected);
	for (const MethodRow &row : p_rows) {
		SCOPED_TRACE(row.name);
		expect_method(ClassDB::get_method(p_class, row.name), row, p_objects);
	}
}

// One property or group marker. A group's hint string is its prefix.
struct PropertyRow {
	const char *name;
	Variant::Type type;
	PropertyHint hint;
	String hint_string;
	const char *setter;
	const char *getter;
	uint32_t usage = PROPERTY_USAGE_DEFAULT;
	int index = -1;
};

// The class's own property list matches the rows in order: names, types,
// hints, usage, and for properties their accessors with their index.
inline void expect_properties(const StringName &p_class, const PropertyRow *p_rows, size_t p_count) {
	List<PropertyInfo> list;
	ClassDB::get_property_list(p_class, &list, true);
	ASSERT_EQ(list.size(), (int)p_count);
	size_t i = 0;
	for (const PropertyInfo &info : list) {
		const PropertyRow &row = p_rows[i++];
		SCOPED_TRACE(row.name);
		EXPECT_EQ(to_std(info.name), row.name);
		EXPECT_EQ(info.usage, row.usage);
		EXPECT_EQ(info.type, row.type);
		EXPECT_EQ(info.hint_string, row.hint_string);
		if (row.usage == PROPERTY_USAGE_GROUP || row.usage == PROPERTY_USAGE_SUBGROUP) {
			continue;
		}
		EXPECT_EQ(info.hint, row.hint);
		EXPECT_EQ(to_std(String(ClassDB::get_property_setter(p_class, row.name))), row.setter);
		EXPECT_EQ(to_std(String(ClassDB::get_property_getter(p_class, row.name))), row.getter);
		ClassDB::Locker::Lock lock(ClassDB::Locker::STATE_READ);
		const ClassDB::PropertyAccessor *accessor = ClassDB::classes.getptr(p_class)->property_accessors.getptr(row.name);
		ASSERT_NE(accessor, nullptr);
		EXPECT_EQ(accessor->index, row.index);
	}
}

template <size_t N>
void expect_properties(const StringName &p_class, const PropertyRow (&p_rows)[N]) {
	expect_properties(p_class, p_rows, N);
}

} // namespace bind_table
