#include "core/object/script_language_extension.h"

#include "core/object/class_db.h"

void ScriptLanguageExtension::_bind_methods() {
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_SCRIPT_LOCATION);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_CONSTANT);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_PROPERTY);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_METHOD);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_SIGNAL);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_ENUM);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_ANNOTATION);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_LOCAL_CONSTANT);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_LOCAL_VARIABLE);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_MAX);

	BIND_ENUM_CONSTANT(LOCATION_LOCAL);
	BIND_ENUM_CONSTANT(LOCATION_PARENT_MASK);
	BIND_ENUM_CONSTANT(LOCATION_OTHER_USER_CODE);
	BIND_ENUM_CONSTANT(LOCATION_OTHER);

	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_CLASS);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_FUNCTION);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_SIGNAL);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_VARIABLE);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_MEMBER);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_ENUM);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_CONSTANT);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_NODE_PATH);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_FILE_PATH);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_PLAIN_TEXT);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_MAX);
}

/*************************************************************************/
/*  Identity, editing and code tools                                     */
/*************************************************************************/

String ScriptLanguageExtension::get_name() const {
	String ret;
	_ovvirtual__get_name_call(ret);
	return ret;
}

void ScriptLanguageExtension::init() {
	_ovvirtual__init_call();
}

String ScriptLanguageExtension::get_type() const {
	String ret;
	_ovvirtual__get_type_call(ret);
	return ret;
}

String ScriptLanguageExtension::get_extension() const {
	String ret;
	_ovvirtual__get_extension_call(ret);
	return ret;
}

void ScriptLanguageExtension::finish() {
	_ovvirtual__finish_call();
}

Vector<String> ScriptLanguageExtension::get_reserved_words() const {
	PackedStringArray ret;
	_ovvirtual__get_reserved_words_call(ret);
	return ret;
}

bool ScriptLanguageExtension::is_control_flow_keyword(const String &p_keyword) const {
	bool ret = false;
	_ovvirtual__is_control_flow_keyword_call(p_keyword, ret);
	return ret;
}

Vector<String> ScriptLanguageExtension::get_comment_delimiters() const {
	PackedStringArray ret;
	_ovvirtual__get_comment_delimiters_call(ret);
	return ret;
}

Vector<String> ScriptLanguageExtension::get_doc_comment_delimiters() const {
	PackedStringArray ret;
	_ovvirtual__get_doc_comment_delimiters_call(ret);
	return ret;
}

Vector<String> ScriptLanguageExtension::get_string_delimiters() const {
	PackedStringArray ret;
	_ovvirtual__get_string_delimiters_call(ret);
	return ret;
}

Ref<Script> ScriptLanguageExtension::make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const {
	Ref<Script> ret;
	_ovvirtual__make_template_call(p_template, p_class_name, p_base_class_name, ret);
	return ret;
}

bool ScriptLanguageExtension::is_using_templates() {
	bool ret = false;
	_ovvirtual__is_using_templates_call(ret);
	return ret;
}

String ScriptLanguageExtension::validate_path(const String &p_path) const {
	String ret;
	_ovvirtual__validate_path_call(p_path, ret);
	return ret;
}

Script *ScriptLanguageExtension::create_script() const {
	Object *ret = nullptr;
	_ovvirtual__create_script_call(ret);
	return Object::cast_to<Script>(ret);
}

bool ScriptLanguageExtension::supports_builtin_mode() const {
	bool ret = false;
	_ovvirtual__supports_builtin_mode_call(ret);
	return ret;
}

bool ScriptLanguageExtension::supports_documentation() const {
	bool ret = false;
	_ovvirtual__supports_documentation_call(ret);
	return ret;
}

bool ScriptLanguageExtension::can_inherit_from_file() const {
	bool ret = false;
	_ovvirtual__can_inherit_from_file_call(ret);
	return ret;
}

int ScriptLanguageExtension::find_function(const String &p_function, const String &p_code) const {
	int ret = 0;
	_ovvirtual__find_function_call(p_function, p_code, ret);
	return ret;
}

String ScriptLanguageExtension::make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const {
	String ret;
	_ovvirtual__make_function_call(p_class, p_name, p_args, ret);
	return ret;
}

bool ScriptLanguageExtension::can_make_function() const {
	bool ret = false;
	_ovvirtual__can_make_function_call(ret);
	return ret;
}

Error ScriptLanguageExtension::open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) {
	Error ret = OK;
	_ovvirtual__open_in_external_editor_call(p_script, p_line, p_col, ret);
	return ret;
}

bool ScriptLanguageExtension::overrides_external_editor() {
	bool ret = false;
	_ovvirtual__overrides_external_editor_call(ret);
	return ret;
}

ScriptLanguage::ScriptNameCasing ScriptLanguageExtension::preferred_file_name_casing() const {
	ScriptNameCasing ret = SCRIPT_NAME_CASING_SNAKE_CASE;
	_ovvirtual__preferred_file_name_casing_call(ret);
	return ret;
}

void ScriptLanguageExtension::auto_indent_code(String &p_code, int p_from_line, int p_to_line) const {
	String ret;
	// Only an answer replaces the text: a language without the virtual must
	// not wipe the caller's code.
	if (_ovvirtual__auto_indent_code_call(p_code, p_from_line, p_to_line, ret)) {
		p_code = ret;
	}
}

void ScriptLanguageExtension::add_global_constant(const StringName &p_variable, const Variant &p_value) {
	_ovvirtual__add_global_constant_call(p_variable, p_value);
}

void ScriptLanguageExtension::add_named_global_constant(const StringName &p_name, const Variant &p_value) {
	_ovvirtual__add_named_global_constant_call(p_name, p_value);
}

void ScriptLanguageExtension::remove_named_global_constant(const StringName &p_name) {
	_ovvirtual__remove_named_global_constant_call(p_name);
}

void ScriptLanguageExtension::thread_enter() {
	_ovvirtual__thread_enter_call();
}

void ScriptLanguageExtension::thread_exit() {
	_ovvirtual__thread_exit_call();
}

String ScriptLanguageExtension::debug_get_error() const {
	String ret;
	_ovvirtual__debug_get_error_call(ret);
	return ret;
}

/*************************************************************************/
/*  Debugging                                                            */
/*************************************************************************/

int ScriptLanguageExtension::debug_get_stack_level_count() const {
	int ret = 0;
	_ovvirtual__debug_get_stack_level_count_call(ret);
	return ret;
}

int ScriptLanguageExtension::debug_get_stack_level_line(int p_level) const {
	int ret = 0;
	_ovvirtual__debug_get_stack_level_line_call(p_level, ret);
	return ret;
}

String ScriptLanguageExtension::debug_get_stack_level_function(int p_level) const {
	String ret;
	_ovvirtual__debug_get_stack_level_function_call(p_level, ret);
	return ret;
}

String ScriptLanguageExtension::debug_get_stack_level_source(int p_level) const {
	String ret;
	_ovvirtual__debug_get_stack_level_source_call(p_level, ret);
	return ret;
}

// Appends the names under p_names_key and the "values" of a variable answer;
// each list only when it was asked for and its key is present.
static void _append_variables(const Dictionary &p_answer, const char *p_names_key, List<String> *p_names, List<Variant> *p_values) {
	if (p_answer.is_empty()) {
		return;
	}
	if (p_names != nullptr && p_answer.has(p_names_key)) {
		const PackedStringArray names = p_answer[p_names_key];
		for (const String &name : names) {
			p_names->push_back(name);
		}
	}
	if (p_values != nullptr && p_answer.has("values")) {
		const Array values = p_answer["values"];
		for (int i = 0; i < values.size(); i++) {
			p_values->push_back(values[i]);
		}
	}
}

void ScriptLanguageExtension::debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Dictionary ret;
	_ovvirtual__debug_get_stack_level_locals_call(p_level, p_max_subitems, p_max_depth, ret);
	_append_variables(ret, "locals", p_locals, p_values);
}

void ScriptLanguageExtension::debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Dictionary ret;
	_ovvirtual__debug_get_stack_level_members_call(p_level, p_max_subitems, p_max_depth, ret);
	_append_variables(ret, "members", p_members, p_values);
}

ScriptInstance *ScriptLanguageExtension::debug_get_stack_level_instance(int p_level) {
	// A script's integer answer never becomes a pointer (it reads as null).
	OVExtensionPtr<void> ret;
	_ovvirtual__debug_get_stack_level_instance_call(p_level, ret);
	return static_cast<ScriptInstance *>(ret.data);
}

void ScriptLanguageExtension::debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Dictionary ret;
	_ovvirtual__debug_get_globals_call(p_max_subitems, p_max_depth, ret);
	_append_variables(ret, "globals", p_globals, p_values);
}

String ScriptLanguageExtension::debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) {
	String ret;
	_ovvirtual__debug_parse_stack_level_expression_call(p_level, p_expression, p_max_subitems, p_max_depth, ret);
	return ret;
}

/*************************************************************************/
/*  Reloading and public lists                                           */
/*************************************************************************/

void ScriptLanguageExtension::reload_all_scripts() {
	_ovvirtual__reload_all_scripts_call();
}

void ScriptLanguageExtension::reload_scripts(const Array &p_scripts, bool p_soft_reload) {
	_ovvirtual__reload_scripts_call(p_scripts, p_soft_reload);
}

void ScriptLanguageExtension::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
	_ovvirtual__reload_tool_script_call(p_script, p_soft_reload);
}

void ScriptLanguageExtension::get_recognized_extensions(List<String> *p_extensions) const {
	PackedStringArray ret;
	_ovvirtual__get_recognized_extensions_call(ret);
	for (const String &extension : ret) {
		p_extensions->push_back(extension);
	}
}

void ScriptLanguageExtension::get_public_functions(List<MethodInfo> *p_functions) const {
	TypedArray<Dictionary> ret;
	_ovvirtual__get_public_functions_call(ret);
	for (int i = 0; i < ret.size(); i++) {
		p_functions->push_back(MethodInfo::from_dictionary(ret[i]));
	}
}

void ScriptLanguageExtension::get_public_annotations(List<MethodInfo> *p_annotations) const {
	TypedArray<Dictionary> ret;
	_ovvirtual__get_public_annotations_call(ret);
	for (int i = 0; i < ret.size(); i++) {
		p_annotations->push_back(MethodInfo::from_dictionary(ret[i]));
	}
}

/*************************************************************************/
/*  Profiling and the frame hook                                         */
/*************************************************************************/

void ScriptLanguageExtension::profiling_start() {
	_ovvirtual__profiling_start_call();
}

void ScriptLanguageExtension::profiling_stop() {
	_ovvirtual__profiling_stop_call();
}

void ScriptLanguageExtension::profiling_set_save_native_calls(bool p_enable) {
	_ovvirtual__profiling_set_save_native_calls_call(p_enable);
}

int ScriptLanguageExtension::profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) {
	int ret = 0;
	_ovvirtual__profiling_get_accumulated_data_call(p_info_arr, p_info_max, ret);
	return ret;
}

int ScriptLanguageExtension::profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) {
	int ret = 0;
	_ovvirtual__profiling_get_frame_data_call(p_info_arr, p_info_max, ret);
	return ret;
}

void ScriptLanguageExtension::frame() {
	_ovvirtual__frame_call();
}

/*************************************************************************/
/*  Global classes                                                       */
/*************************************************************************/

bool ScriptLanguageExtension::handles_global_class_type(const String &p_type) const {
	bool ret = false;
	_ovvirtual__handles_global_class_type_call(p_type, ret);
	return ret;
}

String ScriptLanguageExtension::get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) const {
	Dictionary ret;
	_ovvirtual__get_global_class_name_call(p_path, ret);
	if (!ret.has("name")) {
		return String();
	}
	if (r_base_type != nullptr && ret.has("base_type")) {
		*r_base_type = ret["base_type"];
	}
	if (r_icon_path != nullptr && ret.has("icon_path")) {
		*r_icon_path = ret["icon_path"];
	}
	if (r_is_abstract != nullptr && ret.has("is_abstract")) {
		*r_is_abstract = ret["is_abstract"];
	}
	if (r_is_tool != nullptr && ret.has("is_tool")) {
		*r_is_tool = ret["is_tool"];
	}
	return ret["name"];
}
