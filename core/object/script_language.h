#pragma once

// The script framework: `Script`, the resource that holds one program of a
// script language; `ScriptLanguage`, the interface each language implements
// once; and `ScriptServer`, the static registry of the languages (at most 16)
// and of the global script classes.

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/object/method_info.h"
#include "core/object/type_info.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

class PlaceHolderScriptInstance;
class ScriptBacktrace;
class ScriptInstance;
class ScriptLanguage;
template <typename T>
class TypedArray;

/*************************************************************************/
/*  ScriptServer                                                         */
/*************************************************************************/

class ScriptServer {
	enum {
		MAX_LANGUAGES = 16
	};

	struct GlobalScriptClass {
		StringName language;
		String path;
		StringName base;
		bool is_abstract = false;
		bool is_tool = false;
	};

	static ScriptLanguage *_languages[MAX_LANGUAGES];
	static int _language_count;
	static bool languages_ready;
	// Guards _languages and languages_ready; the count is written under it and
	// read without it.
	static Mutex languages_mutex;
	static bool scripting_enabled;
	static bool reload_scripts_on_save;
	static HashMap<StringName, GlobalScriptClass> global_classes;
	// Guards global_classes: the class registry reads it from any thread.
	static Mutex global_classes_mutex;

	static void _set_language_count(int p_count);
	static void _add_global_classes_from(const Array &p_classes);
	static bool _base_chain_has(const StringName &p_base, const StringName &p_class);

public:
	static Error register_language(ScriptLanguage *p_language);
	static Error unregister_language(const ScriptLanguage *p_language);
	// Read without the lock.
	static int get_language_count();
	static ScriptLanguage *get_language(int p_idx);

	static void init_languages();
	static void finish_languages();

	// Announce a thread that may run script code to every language, once,
	// while the languages are ready; and its end.
	static void thread_enter();
	static void thread_exit();

	static bool is_scripting_enabled() { return scripting_enabled; }
	static bool is_reload_scripts_on_save_enabled() { return reload_scripts_on_save; }

	// One backtrace of each registered language, in order; empty while the
	// languages are not ready or once the process is exiting.
	static Vector<Ref<ScriptBacktrace>> capture_script_backtraces(bool p_include_variables = false);

	static void add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool);
	static bool is_global_class(const StringName &p_class);
	static String get_global_class_path(const String &p_class);
	// The first name up the chain of bases that is not a global script class.
	static StringName get_global_class_native_base(const String &p_class);
	// Appends the names of the table, sorted by name among themselves.
	static void get_global_class_list(LocalVector<StringName> &r_global_classes);
};

/*************************************************************************/
/*  Script                                                               */
/*************************************************************************/

class Script : public Resource {
	OVCLASS(Script, Resource);

	void _set_debugger_break_language();
	Variant _get_rpc_config_bind() const;

	TypedArray<Dictionary> _get_script_property_list();
	TypedArray<Dictionary> _get_script_method_list();
	TypedArray<Dictionary> _get_script_signal_list();
	Dictionary _get_script_constant_map();
	Variant _get_property_default_value(const StringName &p_property);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	virtual String get_saved_class_name() const override { return "Script"; }
	virtual void reload_from_file() override;

	virtual void _placeholder_erased(PlaceHolderScriptInstance *p_placeholder) {}

	virtual bool can_instantiate() const = 0;
	virtual Ref<Script> get_base_script() const = 0;
	virtual StringName get_global_name() const = 0;
	virtual bool inherits_script(const Ref<Script> &p_script) const = 0;
	virtual StringName get_instance_base_type() const = 0;
	virtual ScriptInstance *instance_create(Object *p_this) = 0;
	virtual PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) = 0;
	virtual bool instance_has(const Object *p_this) const = 0;

	virtual bool has_source_code() const = 0;
	virtual String get_source_code() const = 0;
	virtual void set_source_code(const String &p_code) = 0;
	virtual Error reload(bool p_keep_state = false) = 0;

	virtual bool has_method(const StringName &p_method) const = 0;
	virtual bool has_static_method(const StringName &p_method) const = 0;
	// The argument count from get_method_info; 0 and not valid for an unknown method.
	virtual int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	virtual MethodInfo get_method_info(const StringName &p_method) const = 0;

	virtual bool is_tool() const = 0;
	virtual bool is_valid() const = 0;
	virtual bool is_abstract() const = 0;

	virtual ScriptLanguage *get_language() const = 0;

	virtual bool has_script_signal(const StringName &p_signal) const = 0;
	virtual void get_script_signal_list(List<MethodInfo> *r_signals) const = 0;

	virtual bool get_property_default_value(const StringName &p_property, Variant &r_value) const = 0;

	virtual void update_exports() = 0;
	virtual void get_script_method_list(List<MethodInfo> *p_list) const = 0;
	virtual void get_script_property_list(List<PropertyInfo> *p_list) const = 0;

	virtual int get_member_line(const StringName &p_member) const { return -1; }

	virtual void get_constants(HashMap<StringName, Variant> *p_constants) = 0;
	virtual void get_members(HashSet<StringName> *p_members) = 0;

	virtual bool is_placeholder_fallback_enabled() const { return false; }

	virtual Variant get_rpc_config() const = 0;

	Script();
};

/*************************************************************************/
/*  ScriptLanguage                                                       */
/*************************************************************************/

class ScriptLanguage : public Object {
	OVCLASS(ScriptLanguage, Object);

protected:
	static void _bind_methods();

public:
	enum ScriptNameCasing {
		SCRIPT_NAME_CASING_AUTO,
		SCRIPT_NAME_CASING_PASCAL_CASE,
		SCRIPT_NAME_CASING_SNAKE_CASE,
		SCRIPT_NAME_CASING_KEBAB_CASE,
		SCRIPT_NAME_CASING_CAMEL_CASE,
	};

	struct ScriptTemplate {
		String inherit;
		String name;
		String description;
		String content;
		int id = 0;
		int origin = 0;
	};

	struct ScriptError {
		String path;
		int line = 0;
		int column = 0;
		String message;
	};

	struct Warning {
		int start_line = 0;
		int end_line = 0;
		int code = 0;
		String string_code;
		String message;
	};

	enum LookupResultType {
		LOOKUP_RESULT_SCRIPT_LOCATION,
		LOOKUP_RESULT_CLASS,
		LOOKUP_RESULT_CLASS_CONSTANT,
		LOOKUP_RESULT_CLASS_PROPERTY,
		LOOKUP_RESULT_CLASS_METHOD,
		LOOKUP_RESULT_CLASS_SIGNAL,
		LOOKUP_RESULT_CLASS_ENUM,
		LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE,
		LOOKUP_RESULT_CLASS_ANNOTATION,
		LOOKUP_RESULT_LOCAL_CONSTANT,
		LOOKUP_RESULT_LOCAL_VARIABLE,
		LOOKUP_RESULT_MAX,
	};

	struct LookupResult {
		LookupResultType type = LOOKUP_RESULT_SCRIPT_LOCATION;
		String class_name;
		String class_member;
		String description;
		bool is_deprecated = false;
		String deprecated_message;
		bool is_experimental = false;
		String experimental_message;
		String doc_type;
		String enumeration;
		bool is_bitfield = false;
		String value;
		Ref<Script> script;
		String script_path;
		int location = -1;
	};

	enum CodeCompletionKind {
		CODE_COMPLETION_KIND_CLASS,
		CODE_COMPLETION_KIND_FUNCTION,
		CODE_COMPLETION_KIND_SIGNAL,
		CODE_COMPLETION_KIND_VARIABLE,
		CODE_COMPLETION_KIND_MEMBER,
		CODE_COMPLETION_KIND_ENUM,
		CODE_COMPLETION_KIND_CONSTANT,
		CODE_COMPLETION_KIND_NODE_PATH,
		CODE_COMPLETION_KIND_FILE_PATH,
		CODE_COMPLETION_KIND_PLAIN_TEXT,
		CODE_COMPLETION_KIND_MAX,
	};

	// Where a completion candidate comes from; lower is nearer.
	enum CodeCompletionLocation {
		LOCATION_LOCAL = 0,
		LOCATION_PARENT_MASK = 1 << 8,
		LOCATION_OTHER_USER_CODE = 1 << 9,
		LOCATION_OTHER = 1 << 10,
	};

	struct CodeCompletionOption {
		CodeCompletionKind kind = CODE_COMPLETION_KIND_PLAIN_TEXT;
		String display;
		String insert_text;
		Color font_color = Color(0, 0, 0, 1);
		Ref<Resource> icon;
		Variant default_value;
		// Segments (start, length) of `display` that matched the typed text, in order.
		Vector<Pair<int, int>> matches;
		// Set by whoever changes `matches`: the cached characteristics are stale.
		bool matches_dirty = true;
		int location = LOCATION_OTHER;
		String theme_color_name;
		// The ranking key (typed int); see get_option_characteristics.
		Array charac;

		CodeCompletionOption();

		// The ranking key of the candidate for the typed text p_base (lower
		// sorts first), computed when the matches changed and cached.
		Array get_option_characteristics(const String &p_base);
		void clear_characteristics();
		Array get_option_cached_characteristics() const;
	};

	struct StackInfo {
		String file;
		String func;
		int line = 0;
	};

	struct ProfilingInfo {
		StringName signature;
		uint64_t call_count = 0;
		uint64_t total_time = 0;
		uint64_t self_time = 0;
	};

	/* identity and life cycle */
	virtual String get_name() const = 0;
	virtual void init() = 0;
	virtual String get_type() const = 0;
	virtual String get_extension() const = 0;
	virtual void finish() = 0;

	/* editing */
	virtual Vector<String> get_reserved_words() const = 0;
	virtual bool is_control_flow_keyword(const String &p_string) const = 0;
	virtual Vector<String> get_comment_delimiters() const = 0;
	virtual Vector<String> get_doc_comment_delimiters() const = 0;
	virtual Vector<String> get_string_delimiters() const = 0;
	virtual Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const = 0;
	virtual Vector<ScriptTemplate> get_built_in_templates(const StringName &p_object) = 0;
	virtual bool is_using_templates() = 0;
	virtual bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ScriptError> *r_errors = nullptr, List<Warning> *r_warnings = nullptr, HashSet<int> *r_safe_lines = nullptr) const = 0;
	virtual String validate_path(const String &p_path) const = 0;
	virtual Script *create_script() const = 0;
	virtual bool supports_builtin_mode() const = 0;
	virtual bool supports_documentation() const = 0;
	virtual bool can_inherit_from_file() const = 0;
	virtual int find_function(const String &p_function, const String &p_code) const = 0;
	virtual String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const = 0;
	virtual bool can_make_function() const = 0;
	virtual Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) = 0;
	virtual bool overrides_external_editor() = 0;
	virtual ScriptNameCasing preferred_file_name_casing() const = 0;
	virtual Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) = 0;
	virtual Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, LookupResult &r_result) = 0;
	virtual void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const = 0;
	virtual void add_global_constant(const StringName &p_variable, const Variant &p_value) = 0;
	virtual void add_named_global_constant(const StringName &p_name, const Variant &p_value) = 0;
	virtual void remove_named_global_constant(const StringName &p_name) = 0;

	/* threads */
	virtual void thread_enter() = 0;
	virtual void thread_exit() = 0;

	/* debugging */
	virtual String debug_get_error() const = 0;
	virtual int debug_get_stack_level_count() const = 0;
	virtual int debug_get_stack_level_line(int p_level) const = 0;
	virtual String debug_get_stack_level_function(int p_level) const = 0;
	virtual String debug_get_stack_level_source(int p_level) const = 0;
	virtual void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual ScriptInstance *debug_get_stack_level_instance(int p_level) = 0;
	virtual void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	// The current call stack, most recent call first.
	virtual Vector<StackInfo> debug_get_current_stack_info() = 0;

	/* reloading */
	virtual void reload_all_scripts() = 0;
	virtual void reload_scripts(const Array &p_scripts, bool p_soft_reload) = 0;
	virtual void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) = 0;

	/* public API */
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	virtual void get_public_functions(List<MethodInfo> *p_functions) const = 0;
	virtual void get_public_constants(List<Pair<String, Variant>> *p_constants) const = 0;
	virtual void get_public_annotations(List<MethodInfo> *p_annotations) const = 0;

	/* profiling */
	virtual void profiling_start() = 0;
	virtual void profiling_stop() = 0;
	virtual void profiling_set_save_native_calls(bool p_enable) = 0;
	virtual int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) = 0;
	virtual int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) = 0;

	virtual void frame() = 0;

	/* global classes */
	virtual bool handles_global_class_type(const String &p_type) const = 0;
	virtual String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const = 0;

	ScriptLanguage() {}
	virtual ~ScriptLanguage() {}
};

VARIANT_ENUM_CAST(ScriptLanguage::ScriptNameCasing)
