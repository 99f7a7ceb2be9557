#include "modules/ovscript/ovscript.h"

Vector<String> OVScriptLanguage::get_comment_delimiters() const {
	return Vector<String>();
}

Vector<String> OVScriptLanguage::get_doc_comment_delimiters() const {
	return Vector<String>();
}

Vector<String> OVScriptLanguage::get_string_delimiters() const {
	return Vector<String>();
}

Ref<Script> OVScriptLanguage::make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const {
	return Ref<Script>();
}

Vector<ScriptLanguage::ScriptTemplate> OVScriptLanguage::get_built_in_templates(const StringName &p_object) {
	return Vector<ScriptTemplate>();
}

bool OVScriptLanguage::is_using_templates() {
	return false;
}

bool OVScriptLanguage::validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ScriptLanguage::ScriptError> *r_errors, List<ScriptLanguage::Warning> *r_warnings, HashSet<int> *r_safe_lines) const {
	return false;
}

String OVScriptLanguage::validate_path(const String &p_path) const {
	return String();
}

bool OVScriptLanguage::supports_builtin_mode() const {
	return false;
}

bool OVScriptLanguage::supports_documentation() const {
	return false;
}

bool OVScriptLanguage::can_inherit_from_file() const {
	return false;
}

int OVScriptLanguage::find_function(const String &p_function, const String &p_code) const {
	return 0;
}

String OVScriptLanguage::make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const {
	return String();
}

bool OVScriptLanguage::can_make_function() const {
	return false;
}

Error OVScriptLanguage::open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) {
	return ERR_UNAVAILABLE;
}

bool OVScriptLanguage::overrides_external_editor() {
	return false;
}

ScriptLanguage::ScriptNameCasing OVScriptLanguage::preferred_file_name_casing() const {
	return SCRIPT_NAME_CASING_AUTO;
}

Error OVScriptLanguage::complete_code(const String &p_code, const String &p_path, Object *p_owner, List<ScriptLanguage::CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) {
	return ERR_UNAVAILABLE;
}

Error OVScriptLanguage::lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, ScriptLanguage::LookupResult &r_result) {
	return ERR_UNAVAILABLE;
}

void OVScriptLanguage::auto_indent_code(String &p_code, int p_from_line, int p_to_line) const {
}

String OVScriptLanguage::debug_get_error() const {
	return String();
}

int OVScriptLanguage::debug_get_stack_level_count() const {
	return 0;
}

int OVScriptLanguage::debug_get_stack_level_line(int p_level) const {
	return 0;
}

String OVScriptLanguage::debug_get_stack_level_function(int p_level) const {
	return String();
}

String OVScriptLanguage::debug_get_stack_level_source(int p_level) const {
	return String();
}

void OVScriptLanguage::debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
}

void OVScriptLanguage::debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
}

ScriptInstance * OVScriptLanguage::debug_get_stack_level_instance(int p_level) {
	return nullptr;
}

void OVScriptLanguage::debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
}

String OVScriptLanguage::debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) {
	return String();
}

void OVScriptLanguage::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("ov");
}

void OVScriptLanguage::get_public_functions(List<MethodInfo> *p_functions) const {
}

void OVScriptLanguage::get_public_constants(List<Pair<String, Variant>> *p_constants) const {
}

void OVScriptLanguage::get_public_annotations(List<MethodInfo> *p_annotations) const {
}
