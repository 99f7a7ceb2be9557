#pragma once

// A script language for the driver tests that does nothing but report a call
// stack, so that error reports carry script backtraces with frames.

#include "core/object/script_language.h"

class StackOnlyLanguage : public ScriptLanguage {
	OVCLASS(StackOnlyLanguage, ScriptLanguage);

public:
	String name = "Stack";
	// The stack that debug_get_current_stack_info reports, most recent call first.
	Vector<StackInfo> stack;

	String get_name() const override { return name; }
	void init() override {}
	void finish() override {}
	void thread_enter() override {}
	void thread_exit() override {}
	String get_type() const override { return name; }
	String get_extension() const override { return "stack"; }

	Vector<String> get_reserved_words() const override { return Vector<String>(); }
	bool is_control_flow_keyword(const String &p_string) const override { return false; }
	Vector<String> get_comment_delimiters() const override { return Vector<String>(); }
	Vector<String> get_doc_comment_delimiters() const override { return Vector<String>(); }
	Vector<String> get_string_delimiters() const override { return Vector<String>(); }
	Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const override { return Ref<Script>(); }
	Vector<ScriptTemplate> get_built_in_templates(const StringName &p_object) override { return Vector<ScriptTemplate>(); }
	bool is_using_templates() override { return false; }
	bool validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ScriptError> *r_errors, List<Warning> *r_warnings, HashSet<int> *r_safe_lines) const override { return true; }
	String validate_path(const String &p_path) const override { return String(); }
	Script *create_script() const override { return nullptr; }
	bool supports_builtin_mode() const override { return false; }
	bool supports_documentation() const override { return false; }
	bool can_inherit_from_file() const override { return false; }
	int find_function(const String &p_function, const String &p_code) const override { return -1; }
	String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const override { return String(); }
	bool can_make_function() const override { return false; }
	Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) override { return ERR_UNAVAILABLE; }
	bool overrides_external_editor() override { return false; }
	ScriptNameCasing preferred_file_name_casing() const override { return SCRIPT_NAME_CASING_SNAKE_CASE; }
	Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) override { return ERR_UNAVAILABLE; }
	Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, LookupResult &r_result) override { return ERR_UNAVAILABLE; }
	void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const override {}
	void add_global_constant(const StringName &p_variable, const Variant &p_value) override {}
	void add_named_global_constant(const StringName &p_name, const Variant &p_value) override {}
	void remove_named_global_constant(const StringName &p_name) override {}


	String debug_get_error() const override { return String(); }
	int debug_get_stack_level_count() const override { return (int)stack.size(); }
	int debug_get_stack_level_line(int p_level) const override { return stack[p_level].line; }
	String debug_get_stack_level_function(int p_level) const override { return stack[p_level].func; }
	String debug_get_stack_level_source(int p_level) const override { return stack[p_level].file; }
	void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) override {}
	void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) override {}
	ScriptInstance *debug_get_stack_level_instance(int p_level) override { return nullptr; }
	void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) override {}
	String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) override { return String(); }
	Vector<StackInfo> debug_get_current_stack_info() override { return stack; }

	void reload_all_scripts() override {}
	void reload_scripts(const Array &p_scripts, bool p_soft_reload) override {}
	void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override {}

	void get_recognized_extensions(List<String> *p_extensions) const override {}
	void get_public_functions(List<MethodInfo> *p_functions) const override {}
	void get_public_constants(List<Pair<String, Variant>> *p_constants) const override {}
	void get_public_annotations(List<MethodInfo> *p_annotations) const override {}

	void profiling_start() override {}
	void profiling_stop() override {}
	void profiling_set_save_native_calls(bool p_enable) override {}
	int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) override { return 0; }
	int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) override { return 0; }

	void frame() override {}

	bool handles_global_class_type(const String &p_type) const override { return false; }
	String get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) const override { return String(); }
};
