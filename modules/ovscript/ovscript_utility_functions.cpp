#include "modules/ovscript/ovscript_utility_functions.h"

AHashMap<StringName, OVScriptUtilityFunctionInfo> OVScriptUtilityRegistry::utility_function_table;
List<StringName> OVScriptUtilityRegistry::utility_function_names;

void OVScriptUtilityRegistry::_register_function(const StringName &p_name, const MethodInfo &p_info, UtilityFunctionPtr p_function, bool p_is_constant) {
	ERR_FAIL_COND(utility_function_table.has(p_name));
	OVScriptUtilityFunctionInfo function;
	function.function = p_function;
	function.info = p_info;
	function.is_constant = p_is_constant;
	utility_function_table.insert(p_name, function);
	utility_function_names.push_back(p_name);
}

void OVScriptUtilityRegistry::register_functions() {
}

void OVScriptUtilityRegistry::unregister_functions() {
	utility_function_names.clear();
	utility_function_table.reset();
}

bool OVScriptUtilityRegistry::function_exists(const StringName &p_function) {
	return utility_function_table.has(p_function);
}

UtilityFunctionPtr OVScriptUtilityRegistry::get_function(const StringName &p_function) {
	const OVScriptUtilityFunctionInfo *info = utility_function_table.getptr(p_function);
	ERR_FAIL_NULL_V(info, nullptr);
	return info->function;
}

int OVScriptUtilityRegistry::get_function_argument_count(const StringName &p_function) {
	const OVScriptUtilityFunctionInfo *info = utility_function_table.getptr(p_function);
	ERR_FAIL_NULL_V(info, 0);
	return info->info.arguments.size();
}

bool OVScriptUtilityRegistry::is_function_constant(const StringName &p_function) {
	const OVScriptUtilityFunctionInfo *info = utility_function_table.getptr(p_function);
	ERR_FAIL_NULL_V(info, false);
	return info->is_constant;
}

MethodInfo OVScriptUtilityRegistry::get_function_info(const StringName &p_function) {
	const OVScriptUtilityFunctionInfo *info = utility_function_table.getptr(p_function);
	ERR_FAIL_NULL_V(info, MethodInfo());
	return info->info;
}

void OVScriptUtilityRegistry::get_function_list(List<StringName> *r_functions) {
	for (const StringName &name : utility_function_names) {
		r_functions->push_back(name);
	}
}
