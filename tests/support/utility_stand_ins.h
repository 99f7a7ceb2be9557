#pragma once

// While alive, the utility-function registry holds only the functions a test
// adds; the real functions are registered again, in their order, at the end.

#include "core/variant/variant_utility.h"

class UtilityStandIns {
public:
	UtilityStandIns() { unregister_utility_functions(); }
	~UtilityStandIns() {
		unregister_utility_functions();
		register_utility_functions();
	}
	UtilityStandIns(const UtilityStandIns &) = delete;
	UtilityStandIns &operator=(const UtilityStandIns &) = delete;

	// A function given only by its checked call: arguments of any type named
	// "arg1", "arg2", ..., a result of any type.
	void add(const char *p_name, void (*p_call)(Variant *, const Variant **, int, Callable::CallError &), int p_argcount, bool p_vararg) {
		VariantUtilityFunctionInfo info;
		info.call = p_call;
		info.vararg = p_vararg;
		info.has_return = true;
		info.argcount = p_argcount;
		info.arg_type_of = &variant_utility_bind::arg_type_of<>;
		info.category = UTILITY_CATEGORY_GENERAL;
		Vector<String> names;
		for (int i = 0; i < (p_vararg ? 0 : p_argcount); i++) {
			names.push_back("arg" + String::num_int64(i + 1));
		}
		register_utility_function(p_name, names, info);
	}
};
