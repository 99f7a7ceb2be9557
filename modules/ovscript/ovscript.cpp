#include "modules/ovscript/ovscript.h"

/* OVScriptNativeClass */

bool OVScriptNativeClass::_get(const StringName &p_name, Variant &r_ret) const {
	return false;
}

void OVScriptNativeClass::_bind_methods() {
}

Variant OVScriptNativeClass::_new() {
	return Variant();
}

Object *OVScriptNativeClass::instantiate() {
	return nullptr;
}

Variant OVScriptNativeClass::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return RefCounted::callp(p_method, p_args, p_argcount, r_error);
}

OVScriptNativeClass::OVScriptNativeClass(const StringName &p_name) {
	name = p_name;
}

/* OVScript */

String OVScript::get_source_path() const {
	return source_path;
}

Error OVScript::load_source_code(const String &p_path) {
	return ERR_UNAVAILABLE;
}

void OVScript::set_token_stream(const Vector<uint8_t> &p_tokens) {
	token_stream = p_tokens;
}

String OVScript::canonical_source_path(const String &p_path) {
	return p_path;
}

OVScript *OVScript::find_inner_class(const String &p_qualified_name) {
	return nullptr;
}

bool OVScript::contains_class(const OVScript *p_script) const {
	return false;
}

const OVScriptDataType &OVScript::get_member_type(const StringName &p_member) const {
	return member_indices[p_member].data_type;
}

void OVScript::init_static_defaults() {
}

void OVScript::cancel_suspended_states() {
}

void OVScript::replace_function_pointers(const HashMap<OVScriptFunction *, OVScriptFunction *> &p_replacements) {
}

void OVScript::clear() {
}

bool OVScript::can_instantiate() const {
	return false;
}

Ref<Script> OVScript::get_base_script() const {
	return Ref<Script>();
}

StringName OVScript::get_global_name() const {
	return StringName();
}

bool OVScript::inherits_script(const Ref<Script> &p_script) const {
	return false;
}

StringName OVScript::get_instance_base_type() const {
	return StringName();
}

ScriptInstance * OVScript::instance_create(Object *p_this) {
	return nullptr;
}

PlaceHolderScriptInstance * OVScript::placeholder_instance_create(Object *p_this) {
	return nullptr;
}

bool OVScript::instance_has(const Object *p_this) const {
	return false;
}

bool OVScript::has_source_code() const {
	return false;
}

String OVScript::get_source_code() const {
	return String();
}

void OVScript::set_source_code(const String &p_code) {
}

Error OVScript::reload(bool p_keep_state) {
	return ERR_UNAVAILABLE;
}

bool OVScript::has_method(const StringName &p_method) const {
	return false;
}

bool OVScript::has_static_method(const StringName &p_method) const {
	return false;
}

MethodInfo OVScript::get_method_info(const StringName &p_method) const {
	return MethodInfo();
}

bool OVScript::is_tool() const {
	return false;
}

bool OVScript::is_valid() const {
	return false;
}

bool OVScript::is_abstract() const {
	return false;
}

ScriptLanguage * OVScript::get_language() const {
	return nullptr;
}

bool OVScript::has_script_signal(const StringName &p_signal) const {
	return false;
}

void OVScript::get_script_signal_list(List<MethodInfo> *r_signals) const {
}

bool OVScript::get_property_default_value(const StringName &p_property, Variant &r_value) const {
	return false;
}

void OVScript::update_exports() {
}

void OVScript::get_script_method_list(List<MethodInfo> *p_list) const {
}

void OVScript::get_script_property_list(List<PropertyInfo> *p_list) const {
}

void OVScript::get_constants(HashMap<StringName, Variant> *p_constants) {
}

void OVScript::get_members(HashSet<StringName> *p_members) {
}

Variant OVScript::get_rpc_config() const {
	return Variant();
}

OVScript::OVScript() :
		live_scripts_link(this) {
}

OVScript::~OVScript() {
}

/* OVScriptLanguage */

OVScriptLanguage *OVScriptLanguage::singleton = nullptr;

void OVScriptLanguage::_add_global_entry(const StringName &p_name, const Variant &p_value) {
}

bool OVScriptLanguage::has_any_global_constant(const StringName &p_name) const {
	return named_globals.has(p_name) || global_indices.has(p_name);
}

Variant OVScriptLanguage::get_any_global_constant(const StringName &p_name) const {
	return Variant();
}

void OVScriptLanguage::add_orphaned_subclass(const String &p_qualified_name, const ObjectID &p_subclass) {
	orphaned_subclasses[p_qualified_name] = p_subclass;
}

Ref<OVScript> OVScriptLanguage::take_orphaned_subclass(const String &p_qualified_name) {
	return Ref<OVScript>();
}

String OVScriptLanguage::get_name() const {
	return String();
}

void OVScriptLanguage::init() {
}

String OVScriptLanguage::get_type() const {
	return String();
}

String OVScriptLanguage::get_extension() const {
	return String();
}

void OVScriptLanguage::finish() {
}

Vector<String> OVScriptLanguage::get_reserved_words() const {
	return Vector<String>();
}

bool OVScriptLanguage::is_control_flow_keyword(const String &p_string) const {
	return false;
}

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

Script * OVScriptLanguage::create_script() const {
	return nullptr;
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

void OVScriptLanguage::add_global_constant(const StringName &p_variable, const Variant &p_value) {
}

void OVScriptLanguage::add_named_global_constant(const StringName &p_name, const Variant &p_value) {
}

void OVScriptLanguage::remove_named_global_constant(const StringName &p_name) {
}

void OVScriptLanguage::thread_enter() {
}

void OVScriptLanguage::thread_exit() {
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

Vector<ScriptLanguage::StackInfo> OVScriptLanguage::debug_get_current_stack_info() {
	return Vector<StackInfo>();
}

void OVScriptLanguage::reload_all_scripts() {
}

void OVScriptLanguage::reload_scripts(const Array &p_scripts, bool p_soft_reload) {
}

void OVScriptLanguage::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
}

void OVScriptLanguage::get_recognized_extensions(List<String> *p_extensions) const {
}

void OVScriptLanguage::get_public_functions(List<MethodInfo> *p_functions) const {
}

void OVScriptLanguage::get_public_constants(List<Pair<String, Variant>> *p_constants) const {
}

void OVScriptLanguage::get_public_annotations(List<MethodInfo> *p_annotations) const {
}

void OVScriptLanguage::profiling_start() {
}

void OVScriptLanguage::profiling_stop() {
}

void OVScriptLanguage::profiling_set_save_native_calls(bool p_enable) {
}

int OVScriptLanguage::profiling_get_accumulated_data(ScriptLanguage::ProfilingInfo *p_info_arr, int p_info_max) {
	return 0;
}

int OVScriptLanguage::profiling_get_frame_data(ScriptLanguage::ProfilingInfo *p_info_arr, int p_info_max) {
	return 0;
}

void OVScriptLanguage::frame() {
}

bool OVScriptLanguage::handles_global_class_type(const String &p_type) const {
	return false;
}

String OVScriptLanguage::get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) const {
	return String();
}

OVScriptLanguage::OVScriptLanguage() {
	if (!singleton) {
		singleton = this;
	}
}

OVScriptLanguage::~OVScriptLanguage() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
