#pragma once

// The OVScript language object, the script class (one per script file and
// per inner class), and the wrapper through which scripts use engine classes
// as values.

#include "core/object/script_language.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/self_list.h"

#include <atomic>
#include "modules/ovscript/ovscript_function.h"

#include <atomic>

class OVScriptFunctionState;
class OVScriptInstance;

// Call stacks: one frame per running script call. The virtual machine
// declares it as a local of the call and the language links it into the
// calling thread's stack while the call runs.
struct CallFrame {
	Variant *stack = nullptr;
	OVScriptFunction *function = nullptr;
	OVScriptInstance *instance = nullptr; // Null for a call without an instance.
	int *ip = nullptr;
	int *line = nullptr;
	CallFrame *prev = nullptr;
	bool pushed = false; // Whether the entry linked the frame in (a full stack refuses it).
};

// An engine class used as a value: its integer constants, its static
// methods and "new".
class OVScriptNativeClass : public RefCounted {
	OVCLASS(OVScriptNativeClass, RefCounted);

	StringName name;

protected:
	bool _get(const StringName &p_name, Variant &r_ret) const;
	static void _bind_methods();

public:
	_FORCE_INLINE_ const StringName &get_name() const { return name; }
	Variant _new();
	Object *instantiate();
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	explicit OVScriptNativeClass(const StringName &p_name = StringName());
};

class OVScript : public Script {
	OVCLASS(OVScript, Script);

public:
	// One member or static variable.
	struct MemberInfo {
		int index = 0;
		StringName setter;
		StringName getter;
		OVScriptDataType data_type;
		PropertyInfo property_info;
	};

	struct LambdaCaptureInfo {
		int capture_count = 0;
		bool uses_self = false;
	};

	// Updatable function pointers: a pointer into this script's compiled
	// functions, held by lambda callables. The script re-points it when a
	// reload replaces the function and clears it when the function goes away.
	class UpdatableFuncPtr {
		friend class OVScript;

		// Written under the script's updatable_pointers_mutex, read by
		// callers on any thread without it.
		std::atomic<OVScriptFunction *> function{ nullptr };
		OVScript *script = nullptr; // Not owned: the function's script.
		List<UpdatableFuncPtr *>::Element *link = nullptr;

	public:
		_FORCE_INLINE_ OVScriptFunction *get() const { return function.load(std::memory_order_acquire); }
		_FORCE_INLINE_ operator OVScriptFunction *() const { return get(); }
		_FORCE_INLINE_ OVScriptFunction *operator->() const { return get(); }
		_FORCE_INLINE_ bool is_registered() const { return link != nullptr; }

		explicit UpdatableFuncPtr(OVScriptFunction *p_function);
		~UpdatableFuncPtr();
		UpdatableFuncPtr(const UpdatableFuncPtr &) = delete;
		UpdatableFuncPtr &operator=(const UpdatableFuncPtr &) = delete;
	};
	// Nulls every registered pointer (the script is being cleared).
	void _clear_updatable_pointers();
	// Nulls and detaches every registered pointer (the script is being
	// destroyed), so that none refers to this script's list any more.
	void _orphan_updatable_pointers();
	// End of updatable function pointers.

	bool tool = false;
	bool valid = false;
	bool reloading = false;
	bool abstract = false;

	Ref<OVScriptNativeClass> native;
	Ref<OVScript> base;
	OVScript *outer = nullptr;

	HashMap<StringName, MemberInfo> member_indices;
	HashSet<StringName> own_members;
	HashMap<StringName, MemberInfo> static_indices;
	Vector<Variant> static_values;
	HashMap<StringName, Variant> constants;
	HashMap<StringName, OVScriptFunction *> functions; // Owned.
	HashMap<StringName, Ref<OVScript>> inner_classes;
	HashMap<StringName, MethodInfo> signals;
	Dictionary rpc_config;
	HashMap<OVScriptFunction *, LambdaCaptureInfo> lambda_captures;
	List<UpdatableFuncPtr *> updatable_pointers;
	Mutex updatable_pointers_mutex; // Recursive.

	OVScriptFunction *init_function = nullptr; // One of functions.
	OVScriptFunction *implicit_initializer = nullptr; // Owned.
	OVScriptFunction *implicit_ready = nullptr; // Owned.
	OVScriptFunction *static_initializer = nullptr; // Owned.

	HashSet<Object *> instance_owners;
	bool destroying = false;
	bool clearing = false;

	String source;
	Vector<uint8_t> token_stream;
	String source_path;
	bool source_path_set = false;
	StringName local_name;
	StringName global_name;
	String qualified_name;
	String icon_path;

	SelfList<OVScript> live_scripts_link;
	SelfList<OVScriptFunctionState>::List suspended_states;

	String get_source_path() const;
	Error load_source_code(const String &p_path);
	void set_token_stream(const Vector<uint8_t> &p_tokens);
	static String canonical_source_path(const String &p_path);
	OVScript *find_inner_class(const String &p_qualified_name);
	bool contains_class(const OVScript *p_script) const;
	const OVScriptDataType &get_member_type(const StringName &p_member) const;

	void init_static_defaults();
	void cancel_suspended_states();
	void replace_function_pointers(const HashMap<OVScriptFunction *, OVScriptFunction *> &p_replacements);
	void clear();
	void release_inner_classes();
	Error run_static_initializers();

	virtual void set_path(const String &p_path, bool p_take_over = false) override;
	virtual void set_path_cache(const String &p_path) override;

	virtual bool can_instantiate() const override;
	virtual Ref<Script> get_base_script() const override;
	virtual StringName get_global_name() const override;
	virtual bool inherits_script(const Ref<Script> &p_script) const override;
	virtual StringName get_instance_base_type() const override;
	virtual ScriptInstance *instance_create(Object *p_this) override;
	virtual PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override;
	virtual bool instance_has(const Object *p_this) const override;
	virtual bool has_source_code() const override;
	virtual String get_source_code() const override;
	virtual void set_source_code(const String &p_code) override;
	virtual Error reload(bool p_keep_state = false) override;
	virtual bool has_method(const StringName &p_method) const override;
	virtual bool has_static_method(const StringName &p_method) const override;
	virtual MethodInfo get_method_info(const StringName &p_method) const override;
	virtual bool is_tool() const override;
	virtual bool is_valid() const override;
	virtual bool is_abstract() const override;
	virtual ScriptLanguage *get_language() const override;
	virtual bool has_script_signal(const StringName &p_signal) const override;
	virtual void get_script_signal_list(List<MethodInfo> *r_signals) const override;
	virtual bool get_property_default_value(const StringName &p_property, Variant &r_value) const override;
	virtual void update_exports() override;
	virtual void get_script_method_list(List<MethodInfo> *p_list) const override;
	virtual void get_script_property_list(List<PropertyInfo> *p_list) const override;
	virtual void get_constants(HashMap<StringName, Variant> *p_constants) override;
	virtual void get_members(HashSet<StringName> *p_members) override;
	virtual Variant get_rpc_config() const override;

	// Instantiation: attaching the script to an object, and "new".
protected:
	static void _bind_methods();

public:
	Variant _new(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// A negative argument count builds the instance without running "_init".
	OVScriptInstance *_create_instance(const Variant **p_args, int p_argcount, Object *p_owner, Callable::CallError &r_error);
	static void _super_implicit_constructor(OVScript *p_script, OVScriptInstance *p_instance, Callable::CallError &r_error);
	static OVScriptFunction *find_init_function(OVScript *p_script);
	static void run_implicit_ready(OVScriptInstance *p_instance, OVScript *p_script);
	// End of instantiation.

	// Script class: property hooks, static calls, debug path, reload guard.
protected:
	bool _get(const StringName &p_name, Variant &r_ret) const;
	bool _set(const StringName &p_name, const Variant &p_value);
	void _get_property_list(List<PropertyInfo> *p_properties) const;

public:
	// The thread running a reload of this script, 0 when none: reloads of
	// one script never overlap.
	std::atomic<uint64_t> reload_owner{ 0 };

	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	String get_debug_path() const;
	// End of the script class section.

	OVScript();
	~OVScript();
};

class OVScriptLanguage : public ScriptLanguage {
	OVCLASS(OVScriptLanguage, ScriptLanguage);

	static OVScriptLanguage *singleton;

public:
	bool is_finishing = false;
	Variant *global_values_ptr = nullptr;
	Vector<Variant> global_values;
	HashMap<StringName, int> global_indices;
	HashMap<StringName, Variant> named_globals;
	uint32_t max_call_stack = 0;
	bool track_call_stacks = false;
	bool track_local_variables = false;
	Mutex mutex; // Recursive.
	SelfList<OVScript>::List live_scripts;
	HashMap<String, ObjectID> orphaned_subclasses;

	// "_init", "_static_init", "_notification", "_set", "_get",
	// "_get_property_list", "_validate_property", "_property_can_revert",
	// "_property_get_revert" and "script/source".
	struct HookNames {
		StringName _init;
		StringName _static_init;
		StringName _notification;
		StringName _set;
		StringName _get;
		StringName _get_property_list;
		StringName _validate_property;
		StringName _property_can_revert;
		StringName _property_get_revert;
		StringName _script_source;
	} hook_names;

	static OVScriptLanguage *get_singleton() { return singleton; }

	// Call stacks: the script calls in progress on the calling thread.
	typedef ::CallFrame CallFrame;
	static thread_local CallFrame *_call_stack_top;
	static thread_local uint32_t _call_stack_size;
	static thread_local String _debug_error_text;

	// Called by the virtual machine at the start and at the end (or the
	// suspension) of every call; both cost one test while tracking is off.
	_FORCE_INLINE_ void enter_function(CallFrame *p_frame, OVScriptInstance *p_instance, OVScriptFunction *p_function, Variant *p_stack, int *p_ip, int *p_line) {
		p_frame->pushed = false;
		if (track_call_stacks) {
			_push_call_frame(p_frame, p_instance, p_function, p_stack, p_ip, p_line);
		}
	}
	_FORCE_INLINE_ void exit_function(CallFrame *p_frame) {
		if (track_call_stacks && p_frame->pushed) {
			_pop_call_frame(p_frame);
		}
	}
	void _push_call_frame(CallFrame *p_frame, OVScriptInstance *p_instance, OVScriptFunction *p_function, Variant *p_stack, int *p_ip, int *p_line);
	void _pop_call_frame(CallFrame *p_frame);
	// The frame at a level (0 is the innermost), or null with an error.
	CallFrame *_get_stack_level(uint32_t p_level) const;
	// End of call stacks.

	void _add_global_entry(const StringName &p_name, const Variant &p_value);
	bool has_any_global_constant(const StringName &p_name) const;
	Variant get_any_global_constant(const StringName &p_name) const;
	void add_orphaned_subclass(const String &p_qualified_name, const ObjectID &p_subclass);
	Ref<OVScript> take_orphaned_subclass(const String &p_qualified_name);

	virtual String get_name() const override;
	virtual void init() override;
	virtual String get_type() const override;
	virtual String get_extension() const override;
	virtual void finish() override;
	virtual Vector<String> get_reserved_words() const override;
	virtual bool is_control_flow_keyword(const String &p_string) const override;
	virtual Vector<String> get_comment_delimiters() const override;
	virtual Vector<String> get_doc_comment_delimiters() const override;
	virtual Vector<String> get_string_delimiters() const override;
	virtual Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const override;
	virtual Vector<ScriptTemplate> get_built_in_templates(const StringName &p_object) override;
	virtual bool is_using_templates() override;
	virtual bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ScriptError> *r_errors = nullptr, List<Warning> *r_warnings = nullptr, HashSet<int> *r_safe_lines = nullptr) const override;
	virtual String validate_path(const String &p_path) const override;
	virtual Script *create_script() const override;
	virtual bool supports_builtin_mode() const override;
	virtual bool supports_documentation() const override;
	virtual bool can_inherit_from_file() const override;
	virtual int find_function(const String &p_function, const String &p_code) const override;
	virtual String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const override;
	virtual bool can_make_function() const override;
	virtual Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) override;
	virtual bool overrides_external_editor() override;
	virtual ScriptNameCasing preferred_file_name_casing() const override;
	virtual Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) override;
	virtual Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, LookupResult &r_result) override;
	virtual void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const override;
	virtual void add_global_constant(const StringName &p_variable, const Variant &p_value) override;
	virtual void add_named_global_constant(const StringName &p_name, const Variant &p_value) override;
	virtual void remove_named_global_constant(const StringName &p_name) override;
	virtual void thread_enter() override;
	virtual void thread_exit() override;
	virtual String debug_get_error() const override;
	virtual int debug_get_stack_level_count() const override;
	virtual int debug_get_stack_level_line(int p_level) const override;
	virtual String debug_get_stack_level_function(int p_level) const override;
	virtual String debug_get_stack_level_source(int p_level) const override;
	virtual void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	virtual void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	virtual ScriptInstance *debug_get_stack_level_instance(int p_level) override;
	virtual void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	virtual String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems = -1, int p_max_depth = -1) override;
	virtual Vector<StackInfo> debug_get_current_stack_info() override;
	virtual void reload_all_scripts() override;
	virtual void reload_scripts(const Array &p_scripts, bool p_soft_reload) override;
	virtual void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;
	virtual void get_public_functions(List<MethodInfo> *p_functions) const override;
	virtual void get_public_constants(List<Pair<String, Variant>> *p_constants) const override;
	virtual void get_public_annotations(List<MethodInfo> *p_annotations) const override;
	virtual void profiling_start() override;
	virtual void profiling_stop() override;
	virtual void profiling_set_save_native_calls(bool p_enable) override;
	virtual int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) override;
	virtual int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) override;
	virtual void frame() override;
	virtual bool handles_global_class_type(const String &p_type) const override;
	virtual String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const override;

	// Editor and debugger services: the text of one indentation level, and
	// the two ways a thread stops in the script debugger. Both return whether
	// the thread stopped; a parse error stops only the main thread.
	virtual String get_indent_unit() const;
	bool break_to_debugger(const String &p_error, bool p_allow_continue = true);
	bool enter_debug_parse_break(const String &p_path, int p_line, const String &p_error);
	// End of editor and debugger services.

	OVScriptLanguage();
	~OVScriptLanguage();
};
