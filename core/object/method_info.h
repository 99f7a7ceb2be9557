#pragma once

// The description of one method, signal or script-overridable virtual method:
// its name, result, flags and arguments with the default values of the last
// ones. Scripts and native extensions see it as a dictionary with fixed keys;
// its compatibility hash identifies the signature.

#include "core/object/property_info.h"

enum MethodFlags {
	METHOD_FLAG_NORMAL = 1,
	METHOD_FLAG_EDITOR = 2,
	METHOD_FLAG_CONST = 4,
	METHOD_FLAG_VIRTUAL = 8,
	METHOD_FLAG_VARARG = 16,
	METHOD_FLAG_STATIC = 32,
	METHOD_FLAG_OBJECT_CORE = 64,
	METHOD_FLAG_VIRTUAL_REQUIRED = 128,
	METHOD_FLAGS_DEFAULT = METHOD_FLAG_NORMAL,
};

VARIANT_FLAG_SET_CAST(MethodFlags)

struct MethodInfo {
	String name;
	PropertyInfo return_val; // Type NIL for no result.
	uint32_t flags = METHOD_FLAGS_DEFAULT;
	int id = 0; // Used by the script languages.
	Vector<PropertyInfo> arguments;
	Vector<Variant> default_arguments; // Of the last arguments, in argument order.
	// Numeric sub-types of the result and of each argument; no dictionary form.
	int return_val_metadata = 0;
	Vector<int> arguments_metadata;

	// The dictionary form: "name", "args", "default_args", "flags", "id", "return", in that order.
	operator Dictionary() const;
	// Reads the keys that are present; the id and the metadata keep their defaults.
	static MethodInfo from_dictionary(const Dictionary &p_dict);

	// Depends on the result's presence, type and class, the argument types and
	// classes, the default values and the const and vararg flags; not on names.
	uint32_t get_compatibility_hash() const;

	MethodInfo() {}

	template <typename... VarArgs>
	MethodInfo(const String &p_name, const VarArgs &...p_args) :
			name(p_name), arguments{ p_args... } {}

	template <typename... VarArgs>
	MethodInfo(const PropertyInfo &p_ret, const String &p_name, const VarArgs &...p_args) :
			name(p_name), return_val(p_ret), arguments{ p_args... } {}

	template <typename... VarArgs>
	MethodInfo(Variant::Type p_ret, const String &p_name, const VarArgs &...p_args) :
			name(p_name), arguments{ p_args... } {
		return_val.type = p_ret;
	}
};
