#pragma once

// The registry of the built-in methods of every value type: one record per
// method with its four entry points, and per type the method table, the list
// of method names in registration order, the table of earlier signatures, and
// the constant and enumeration tables. Filled once at start-up, read-only
// afterwards (any thread may read without a lock).
//
// Code that binds methods includes "core/variant/builtin_method_binders.h";
// code that only reads the tables includes this header.

#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

struct VariantBuiltInMethodInfo {
	// Dynamic call: converts the arguments, fills missing trailing ones from
	// p_defvals, runs the method and stores its result. A null base for a static method.
	typedef void (*CallFunc)(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error);
	typedef Variant::Type (*ArgTypeFunc)(int p_index);

	CallFunc call = nullptr;
	Variant::ValidatedBuiltInMethod validated_call = nullptr;
	Variant::PTRBuiltInMethod ptrcall = nullptr;

	Vector<Variant> default_arguments; // Of the last arguments, in argument order.
	Vector<String> argument_names; // Always empty: built-in methods carry no names.

	bool is_const = false;
	bool is_static = false;
	bool has_return_type = false;
	bool is_vararg = false;
	Variant::Type return_type = Variant::NIL; // NIL with a return value: any value.
	int32_t argument_count = 0;
	ArgTypeFunc get_argument_type = nullptr;

	// The description seen by scripts: arguments named "arg1", "arg2", ...
	MethodInfo get_method_info(const StringName &p_name) const;
	// The signature hash (flags, result and argument types; not names or defaults).
	uint32_t get_hash() const;
};

typedef AHashMap<StringName, VariantBuiltInMethodInfo> VariantBuiltInMethodMap;
typedef AHashMap<StringName, LocalVector<VariantBuiltInMethodInfo>> VariantBuiltInCompatMethodMap;

// Named constants of one type. Destroyed value constants first, then the integers.
struct VariantBuiltInConstantData {
	HashMap<StringName, int64_t> value;
	HashMap<StringName, Variant> variant_value;
};

// Enumerations of one type. Destroyed the constant-to-enumeration map first.
struct VariantBuiltInEnumData {
	HashMap<StringName, HashMap<StringName, int32_t>> enums; // Enum name -> (constant -> value), in registration order.
	HashMap<StringName, StringName> value_to_enum; // Constant -> enum name.
};

// The five per-type arrays, Variant::VARIANT_MAX entries each; null before
// register_builtin_methods and after unregister_builtin_methods.
extern VariantBuiltInConstantData *builtin_constants;
extern VariantBuiltInEnumData *builtin_enums;
extern VariantBuiltInMethodMap *builtin_method_info;
extern List<StringName> *builtin_method_names;
extern VariantBuiltInCompatMethodMap *builtin_compat_method_info;

// Registers one method of one type. A name that the type already has is
// reported and skipped: the first record stays.
void register_builtin_method(Variant::Type p_type, const StringName &p_name, const VariantBuiltInMethodInfo &p_info);
// Adds an earlier signature of a method the type already has (refused with a report otherwise).
void register_builtin_compat_method(Variant::Type p_type, const StringName &p_name, const VariantBuiltInMethodInfo &p_info);

// Constants and enumerations (used by register_builtin_constants). An enum
// constant is also an integer constant of the type. A name already present is
// reported and skipped.
void register_builtin_constant(Variant::Type p_type, const StringName &p_name, int64_t p_value);
void register_builtin_value_constant(Variant::Type p_type, const StringName &p_name, const Variant &p_value);
void register_builtin_enum_constant(Variant::Type p_type, const StringName &p_enum, const StringName &p_name, int32_t p_value);

// Start-up, in this order: the string types (which creates the five arrays),
// the math types, the other types, the arrays, the constants and enumerations.
void register_builtin_methods();
void unregister_builtin_methods();

void register_builtin_methods_string();
void register_builtin_methods_math();
void register_builtin_methods_misc();
void register_builtin_methods_array();
void register_builtin_methods_packed_arrays(); // After Array's rows: get/set, then each packed type's section
void register_builtin_methods_packed_byte_array(); // PackedByteArray's own rows, after its common ones
void register_builtin_constants();

// The row files of the string and math types.
void register_string_methods_editing();
void register_string_methods_conversion();
void register_math_methods_vectors();
void register_math_methods_vector4_to_color();
