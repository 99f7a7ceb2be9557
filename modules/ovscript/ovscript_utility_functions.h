#pragma once

// The language's own utility functions, which scripts call by bare name:
// "convert", "type_exists", "char", "ord", "range", "load", "inst_to_dict",
// "dict_to_inst", "Color8", "print_debug", "print_stack", "get_stack", "len"
// and "is_instance_of". A registry keyed by name holds each entry point, its
// description and whether it may run at analysis time on constants.

#include "core/object/method_info.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/list.h"
#include "modules/ovscript/ovscript_function.h"

struct OVScriptUtilityFunctionInfo {
	UtilityFunctionPtr function = nullptr;
	MethodInfo info;
	bool is_constant = false;
};

class OVScriptUtilityRegistry {
	static AHashMap<StringName, OVScriptUtilityFunctionInfo> utility_function_table;
	static List<StringName> utility_function_names;

	static void _register_function(const StringName &p_name, const MethodInfo &p_info, UtilityFunctionPtr p_function, bool p_is_constant);

public:
	static void register_functions();
	static void unregister_functions();

	static bool function_exists(const StringName &p_function);
	static UtilityFunctionPtr get_function(const StringName &p_function);
	static int get_function_argument_count(const StringName &p_function);
	static bool is_function_constant(const StringName &p_function);
	static MethodInfo get_function_info(const StringName &p_function);
	static void get_function_list(List<StringName> *r_functions);
};
