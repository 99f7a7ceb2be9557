#pragma once

// A small script language for tests. A TestScript is built in C++: methods
// (lambdas), properties with defaults, signals and constants; attached to an
// object it answers through a TestScriptInstance, so the object model's
// script paths can be exercised. The language reports a call stack, globals
// and per-frame variables that a test sets, for backtraces.
//
// Tests that register the language must unregister it again (see
// TestScriptLanguageScope), because every error report asks the registered
// languages for their stacks.

#include "core/object/script_instance.h"
#include "core/object/script_language.h"

#include <functional>
#include <string>
#include <vector>

class TestScriptInstance;

class TestScriptLanguage : public ScriptLanguage {
	OVCLASS(TestScriptLanguage, ScriptLanguage);

public:
	struct Variables {
		List<String> names;
		List<Variant> values;
	};

	String name = "TestScript";
	String type = "TestScript";
	String extension = "tst";

	int init_count = 0;
	int finish_count = 0;
	int thread_enter_count = 0;
	int thread_exit_count = 0;

	// The stack that debug_get_current_stack_info reports, most recent call first.
	Vector<StackInfo> stack;
	Variables globals;
	// Per stack level; missing levels have no variables.
	Vector<Variables> locals;
	Vector<Variables> members;
	// Every variable query, as "globals", "locals:<level>" or "members:<level>".
	std::vector<std::string> variable_queries;

	String get_name() const override { return name; }
	void init() override { init_count++; }
	String get_type() const override { return type; }
	String get_extension() const override { return extension; }
	void finish() override { finish_count++; }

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
	Script *create_script() const override;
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

	void thread_enter() override { thread_enter_count++; }
	void thread_exit() override { thread_exit_count++; }

	String debug_get_error() const override { return String(); }
	int debug_get_stack_level_count() const override { return (int)stack.size(); }
	int debug_get_stack_level_line(int p_level) const override;
	String debug_get_stack_level_function(int p_level) const override;
	String debug_get_stack_level_source(int p_level) const override;
	void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) override;
	void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) override;
	ScriptInstance *debug_get_stack_level_instance(int p_level) override { return nullptr; }
	void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) override;
	String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) override { return String(); }
	Vector<StackInfo> debug_get_current_stack_info() override { return stack; }

	void reload_all_scripts() override {}
	void reload_scripts(const Array &p_scripts, bool p_soft_reload) override {}
	void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override {}

	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back(extension); }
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

	TestScriptLanguage() {}
	TestScriptLanguage(const String &p_name, const String &p_type, const String &p_extension) :
			name(p_name), type(p_type), extension(p_extension) {}
};

class TestScript : public Script {
	OVCLASS(TestScript, Script);

public:
	// A script method: the instance it runs on, the arguments, the call error to fill.
	typedef std::function<Variant(TestScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_error)> Function;

	struct Method {
		MethodInfo info;
		Function function;
	};

	TestScriptLanguage *language = nullptr;
	Ref<TestScript> base;
	StringName global_name;
	StringName instance_base_type = "Object";
	bool instantiable = true;
	bool abstract = false;
	bool tool = false;
	bool placeholder_fallback = false;
	String source_code;
	Variant rpc_config;
	// The text form of the instances; empty: they give none.
	String instance_text;

	HashMap<StringName, Method> methods;
	List<PropertyInfo> properties;
	HashMap<StringName, Variant> defaults;
	List<MethodInfo> signals;
	HashMap<StringName, Variant> constants;

	// The objects that have an instance of this script.
	HashSet<const Object *> instances;
	std::vector<PlaceHolderScriptInstance *> erased_placeholders;

	// A method whose description has p_argcount arguments of any type.
	void add_method(const StringName &p_name, int p_argcount, const Function &p_function);
	// A member variable stored in the instance, with its default.
	void add_property(const PropertyInfo &p_info, const Variant &p_default);
	void add_signal(const MethodInfo &p_signal) { signals.push_back(p_signal); }

	void _placeholder_erased(PlaceHolderScriptInstance *p_placeholder) override { erased_placeholders.push_back(p_placeholder); }

	bool can_instantiate() const override { return instantiable; }
	Ref<Script> get_base_script() const override { return base; }
	StringName get_global_name() const override { return global_name; }
	bool inherits_script(const Ref<Script> &p_script) const override;
	StringName get_instance_base_type() const override { return instance_base_type; }
	ScriptInstance *instance_create(Object *p_this) override;
	PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override;
	bool instance_has(const Object *p_this) const override { return instances.has(p_this); }

	bool has_source_code() const override { return !source_code.is_empty(); }
	String get_source_code() const override { return source_code; }
	void set_source_code(const String &p_code) override { source_code = p_code; }
	Error reload(bool p_keep_state) override { return OK; }

	bool has_method(const StringName &p_method) const override { return methods.has(p_method); }
	bool has_static_method(const StringName &p_method) const override { return false; }
	MethodInfo get_method_info(const StringName &p_method) const override;

	bool is_tool() const override { return tool; }
	bool is_valid() const override { return true; }
	bool is_abstract() const override { return abstract; }

	ScriptLanguage *get_language() const override { return language; }

	bool has_script_signal(const StringName &p_signal) const override;
	void get_script_signal_list(List<MethodInfo> *r_signals) const override;

	bool get_property_default_value(const StringName &p_property, Variant &r_value) const override;

	void update_exports() override {}
	void get_script_method_list(List<MethodInfo> *p_list) const override;
	void get_script_property_list(List<PropertyInfo> *p_list) const override;

	void get_constants(HashMap<StringName, Variant> *p_constants) override;
	void get_members(HashSet<StringName> *p_members) override;

	bool is_placeholder_fallback_enabled() const override { return placeholder_fallback; }

	Variant get_rpc_config() const override { return rpc_config; }

	// Finds a method up the chain of base scripts; null when none has it.
	const Method *find_method(const StringName &p_method) const;
};

class TestScriptInstance : public ScriptInstance {
public:
	Object *owner = nullptr;
	Ref<TestScript> script;
	// Values that differ from the defaults, by member name.
	HashMap<StringName, Variant> values;
	// Every notification as (what, reversed).
	std::vector<std::pair<int, bool>> notifications;
	int refcount_increments = 0;
	int refcount_decrements = 0;
	// The answer of refcount_decremented.
	bool allow_free = true;

	bool set(const StringName &p_name, const Variant &p_value) override;
	bool get(const StringName &p_name, Variant &r_ret) const override;
	void get_property_list(List<PropertyInfo> *p_properties) const override { script->get_script_property_list(p_properties); }
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid) const override;
	void validate_property(PropertyInfo &p_property) const override {}
	bool property_can_revert(const StringName &p_name) const override { return false; }
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override { return false; }

	Object *get_owner() override { return owner; }

	void get_method_list(List<MethodInfo> *p_list) const override { script->get_script_method_list(p_list); }
	bool has_method(const StringName &p_method) const override { return script->find_method(p_method) != nullptr; }

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	void notification(int p_notification, bool p_reversed) override { notifications.push_back({ p_notification, p_reversed }); }
	String to_string(bool *r_valid) override;

	void refcount_incremented() override { refcount_increments++; }
	bool refcount_decremented() override {
		refcount_decrements++;
		return allow_free;
	}

	Ref<Script> get_script() const override { return script; }
	ScriptLanguage *get_language() override { return script->language; }

	TestScriptInstance(const Ref<TestScript> &p_script, Object *p_owner);
	~TestScriptInstance() override;
};

// Registers a language (and makes the languages ready) for the life of a
// scope; finishes and unregisters it afterwards.
class TestScriptLanguageScope {
public:
	TestScriptLanguage *language = nullptr;

	explicit TestScriptLanguageScope(bool p_init = true);
	~TestScriptLanguageScope();

	// A new script of this language.
	Ref<TestScript> new_script() const;
};
