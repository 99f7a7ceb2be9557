#pragma once

// A script language supplied from outside the engine: by a native extension
// class derived from this one, or by a script attached to the language
// object. Each ScriptLanguage operation calls the overridable virtual of its
// name with a leading underscore (core/object/ovvirtual.h) and turns the
// answer (a value, a dictionary, an array of dictionaries or a pointer) into
// the engine's records, key by key: a missing key is reported and the entry
// skipped, a value of another type is converted.
//
// The operations whose conversions report missing keys are defined below the
// class: their reports name this header.

#include "core/object/ovvirtual.h"
#include "core/object/script_language.h"
#include "core/object/script_instance.h"

// The profiling record as native extensions know it (a native structure of
// the class registry): they fill the engine's array in place.
OVEXTENSION_PTR_TYPE_NAME(ScriptLanguage::ProfilingInfo, "ScriptLanguageExtensionProfilingInfo")
static_assert(sizeof(ScriptLanguage::ProfilingInfo) == 32, "StringName signature; uint64_t call_count; uint64_t total_time; uint64_t self_time");

class ScriptLanguageExtension : public ScriptLanguage {
	OVCLASS(ScriptLanguageExtension, ScriptLanguage);

protected:
	static void _bind_methods();

public:
	// The enumerations of ScriptLanguage, under this class's name for scripts and extensions.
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

	enum CodeCompletionLocation {
		LOCATION_LOCAL = 0,
		LOCATION_PARENT_MASK = 1 << 8,
		LOCATION_OTHER_USER_CODE = 1 << 9,
		LOCATION_OTHER = 1 << 10,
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

	/* identity, editing and code tools */

	OVVIRTUAL_RC_REQUIRED(String, _get_name)
	OVVIRTUAL_REQUIRED(_init)
	OVVIRTUAL_RC_REQUIRED(String, _get_type)
	OVVIRTUAL_RC_REQUIRED(String, _get_extension)
	OVVIRTUAL_REQUIRED(_finish)
	OVVIRTUAL_RC_REQUIRED(PackedStringArray, _get_reserved_words)
	OVVIRTUAL_RC_REQUIRED(bool, _is_control_flow_keyword, const String &)
	OVVIRTUAL_RC_REQUIRED(PackedStringArray, _get_comment_delimiters)
	OVVIRTUAL_RC(PackedStringArray, _get_doc_comment_delimiters)
	OVVIRTUAL_RC_REQUIRED(PackedStringArray, _get_string_delimiters)
	OVVIRTUAL_RC_REQUIRED(Ref<Script>, _make_template, const String &, const String &, const String &)
	OVVIRTUAL_RC_REQUIRED(TypedArray<Dictionary>, _get_built_in_templates, const StringName &)
	OVVIRTUAL_R_REQUIRED(bool, _is_using_templates)
	OVVIRTUAL_RC_REQUIRED(Dictionary, _validate, const String &, const String &, bool, bool, bool, bool)
	OVVIRTUAL_RC_REQUIRED(String, _validate_path, const String &)
	OVVIRTUAL_RC_REQUIRED(Object *, _create_script)
	OVVIRTUAL_RC_REQUIRED(bool, _supports_builtin_mode)
	OVVIRTUAL_RC_REQUIRED(bool, _supports_documentation)
	OVVIRTUAL_RC_REQUIRED(bool, _can_inherit_from_file)
	OVVIRTUAL_RC_REQUIRED(int, _find_function, const String &, const String &)
	OVVIRTUAL_RC_REQUIRED(String, _make_function, const String &, const String &, const PackedStringArray &)
	OVVIRTUAL_RC_REQUIRED(bool, _can_make_function)
	OVVIRTUAL_R_REQUIRED(Error, _open_in_external_editor, const Ref<Script> &, int, int)
	OVVIRTUAL_R_REQUIRED(bool, _overrides_external_editor)
	OVVIRTUAL_RC(ScriptNameCasing, _preferred_file_name_casing)
	OVVIRTUAL_RC_REQUIRED(Dictionary, _complete_code, const String &, const String &, Object *)
	OVVIRTUAL_RC_REQUIRED(Dictionary, _lookup_code, const String &, const String &, const String &, Object *)
	OVVIRTUAL_RC_REQUIRED(String, _auto_indent_code, const String &, int, int)
	OVVIRTUAL_REQUIRED(_add_global_constant, const StringName &, const Variant &)
	OVVIRTUAL_REQUIRED(_add_named_global_constant, const StringName &, const Variant &)
	OVVIRTUAL_REQUIRED(_remove_named_global_constant, const StringName &)
	OVVIRTUAL_REQUIRED(_thread_enter)
	OVVIRTUAL_REQUIRED(_thread_exit)
	OVVIRTUAL_RC_REQUIRED(String, _debug_get_error)

	/* debugging, reloading, public lists, profiling and global classes */

	OVVIRTUAL_RC_REQUIRED(int, _debug_get_stack_level_count)
	OVVIRTUAL_RC_REQUIRED(int, _debug_get_stack_level_line, int)
	OVVIRTUAL_RC_REQUIRED(String, _debug_get_stack_level_function, int)
	OVVIRTUAL_RC_REQUIRED(String, _debug_get_stack_level_source, int)
	OVVIRTUAL_R_REQUIRED(Dictionary, _debug_get_stack_level_locals, int, int, int)
	OVVIRTUAL_R_REQUIRED(Dictionary, _debug_get_stack_level_members, int, int, int)
	OVVIRTUAL_R_REQUIRED(OVExtensionPtr<void>, _debug_get_stack_level_instance, int)
	OVVIRTUAL_R_REQUIRED(Dictionary, _debug_get_globals, int, int)
	OVVIRTUAL_R_REQUIRED(String, _debug_parse_stack_level_expression, int, const String &, int, int)
	OVVIRTUAL_R_REQUIRED(TypedArray<Dictionary>, _debug_get_current_stack_info)
	OVVIRTUAL_REQUIRED(_reload_all_scripts)
	OVVIRTUAL_REQUIRED(_reload_scripts, const Array &, bool)
	OVVIRTUAL_REQUIRED(_reload_tool_script, const Ref<Script> &, bool)
	OVVIRTUAL_RC_REQUIRED(PackedStringArray, _get_recognized_extensions)
	OVVIRTUAL_RC_REQUIRED(TypedArray<Dictionary>, _get_public_functions)
	OVVIRTUAL_RC_REQUIRED(Dictionary, _get_public_constants)
	OVVIRTUAL_RC_REQUIRED(TypedArray<Dictionary>, _get_public_annotations)
	OVVIRTUAL_REQUIRED(_profiling_start)
	OVVIRTUAL_REQUIRED(_profiling_stop)
	OVVIRTUAL_REQUIRED(_profiling_set_save_native_calls, bool)
	OVVIRTUAL_R_REQUIRED(int, _profiling_get_accumulated_data, OVExtensionPtr<ProfilingInfo>, int)
	OVVIRTUAL_R_REQUIRED(int, _profiling_get_frame_data, OVExtensionPtr<ProfilingInfo>, int)
	OVVIRTUAL_REQUIRED(_frame)
	OVVIRTUAL_RC_REQUIRED(bool, _handles_global_class_type, const String &)
	OVVIRTUAL_RC_REQUIRED(Dictionary, _get_global_class_name, const String &)

	/* the ScriptLanguage operations */

	virtual String get_name() const override;
	virtual void init() override;
	virtual String get_type() const override;
	virtual String get_extension() const override;
	virtual void finish() override;

	virtual Vector<String> get_reserved_words() const override;
	virtual bool is_control_flow_keyword(const String &p_keyword) const override;
	virtual Vector<String> get_comment_delimiters() const override;
	virtual Vector<String> get_doc_comment_delimiters() const override;
	virtual Vector<String> get_string_delimiters() const override;
	virtual Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const override;
	virtual Vector<ScriptTemplate> get_built_in_templates(const StringName &p_object) override;
	virtual bool is_using_templates() override;
	virtual bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ScriptError> *r_errors = nullptr, List<Warning> *r_warnings = nullptr, HashSet<int> *r_safe_lines = nullptr) const override;
	virtual String validate_path(const String &p_path) const override;
	// The answer when it is a Script; no reference is taken.
	virtual Script *create_script() const override;
	virtual bool supports_builtin_mode() const override;
	virtual bool supports_documentation() const override;
	virtual bool can_inherit_from_file() const override;
	// 0 when nobody answers.
	virtual int find_function(const String &p_function, const String &p_code) const override;
	virtual String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const override;
	virtual bool can_make_function() const override;
	// OK when nobody answers.
	virtual Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) override;
	virtual bool overrides_external_editor() override;
	// SCRIPT_NAME_CASING_SNAKE_CASE when nobody answers.
	virtual ScriptNameCasing preferred_file_name_casing() const override;
	virtual Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) override;
	virtual Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, LookupResult &r_result) override;
	// The answer replaces the text; with nobody answering the text stays as it was.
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
	// The pointer a native extension answers, made through the extension interface.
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
	// The number of records the language wrote, as it answers.
	virtual int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) override;
	virtual int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) override;

	virtual void frame() override;

	virtual bool handles_global_class_type(const String &p_type) const override;
	virtual String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const override;
};

VARIANT_ENUM_CAST(ScriptLanguageExtension::LookupResultType)
VARIANT_ENUM_CAST(ScriptLanguageExtension::CodeCompletionLocation)
VARIANT_ENUM_CAST(ScriptLanguageExtension::CodeCompletionKind)

/* Operations with key-by-key conversions. */

inline Vector<ScriptLanguage::ScriptTemplate> ScriptLanguageExtension::get_built_in_templates(const StringName &p_object) {
	TypedArray<Dictionary> ret;
	_ovvirtual__get_built_in_templates_call(p_object, ret);
	Vector<ScriptTemplate> templates;
	for (int i = 0; i < ret.size(); i++) {
		Dictionary d = ret[i];
		ScriptTemplate st;
		ERR_CONTINUE(!d.has("inherit"));
		st.inherit = d["inherit"];
		ERR_CONTINUE(!d.has("name"));
		st.name = d["name"];
		ERR_CONTINUE(!d.has("description"));
		st.description = d["description"];
		ERR_CONTINUE(!d.has("content"));
		st.content = d["content"];
		ERR_CONTINUE(!d.has("id"));
		st.id = d["id"];
		ERR_CONTINUE(!d.has("origin"));
		st.origin = d["origin"];
		templates.push_back(st);
	}
	return templates;
}

inline bool ScriptLanguageExtension::validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ScriptError> *r_errors, List<Warning> *r_warnings, HashSet<int> *r_safe_lines) const {
	Dictionary ret;
	_ovvirtual__validate_call(p_script, p_path, r_functions != nullptr, r_errors != nullptr, r_warnings != nullptr, r_safe_lines != nullptr, ret);
	if (!ret.has("valid")) {
		return false;
	}
	if (r_functions != nullptr && ret.has("functions")) {
		const PackedStringArray functions = ret["functions"];
		for (const String &function : functions) {
			r_functions->push_back(function);
		}
	}
	if (r_errors != nullptr && ret.has("errors")) {
		const Array errors = ret["errors"];
		for (int i = 0; i < errors.size(); i++) {
			Dictionary err = errors[i];
			ERR_CONTINUE(!err.has("line"));
			ERR_CONTINUE(!err.has("column"));
			ERR_CONTINUE(!err.has("message"));
			ScriptError se;
			if (err.has("path")) {
				se.path = err["path"];
			}
			se.line = err["line"];
			se.column = err["column"];
			se.message = err["message"];
			r_errors->push_back(se);
		}
	}
	if (r_warnings != nullptr && ret.has("warnings")) {
		const Array warnings = ret["warnings"];
		for (int i = 0; i < warnings.size(); i++) {
			Dictionary warn = warnings[i];
			ERR_CONTINUE(!warn.has("start_line"));
			ERR_CONTINUE(!warn.has("end_line"));
			ERR_CONTINUE(!warn.has("code"));
			ERR_CONTINUE(!warn.has("string_code"));
			ERR_CONTINUE(!warn.has("message"));
			Warning sw;
			sw.start_line = warn["start_line"];
			sw.end_line = warn["end_line"];
			sw.code = warn["code"];
			sw.string_code = warn["string_code"];
			sw.message = warn["message"];
			r_warnings->push_back(sw);
		}
	}
	if (r_safe_lines != nullptr && ret.has("safe_lines")) {
		const PackedInt32Array safe_lines = ret["safe_lines"];
		for (int32_t line : safe_lines) {
			r_safe_lines->insert(line);
		}
	}
	return ret["valid"];
}

inline Error ScriptLanguageExtension::complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) {
	Dictionary ret;
	_ovvirtual__complete_code_call(p_code, p_path, p_owner, ret);
	if (!ret.has("result")) {
		return ERR_UNAVAILABLE;
	}
	if (r_options != nullptr && ret.has("options")) {
		const Array options = ret["options"];
		for (int i = 0; i < options.size(); i++) {
			Dictionary op = options[i];
			CodeCompletionOption option;
			ERR_CONTINUE(!op.has("kind"));
			option.kind = ScriptLanguage::CodeCompletionKind(int(op["kind"]));
			ERR_CONTINUE(!op.has("display"));
			option.display = op["display"];
			ERR_CONTINUE(!op.has("insert_text"));
			option.insert_text = op["insert_text"];
			ERR_CONTINUE(!op.has("font_color"));
			option.font_color = op["font_color"];
			ERR_CONTINUE(!op.has("icon"));
			option.icon = Ref<Resource>(Object::cast_to<Resource>(op["icon"].get_validated_object()));
			ERR_CONTINUE(!op.has("default_value"));
			option.default_value = op["default_value"];
			ERR_CONTINUE(!op.has("location"));
			option.location = op["location"];
			if (op.has("matches")) {
				const PackedInt32Array matches = op["matches"];
				ERR_CONTINUE(matches.size() & 1);
				for (int j = 0; j < matches.size(); j += 2) {
					option.matches.push_back(Pair<int, int>(matches[j], matches[j + 1]));
				}
			}
			r_options->push_back(option);
		}
	}
	ERR_FAIL_COND_V(!ret.has("force"), ERR_UNAVAILABLE);
	r_force = ret["force"];
	ERR_FAIL_COND_V(!ret.has("call_hint"), ERR_UNAVAILABLE);
	r_call_hint = ret["call_hint"];
	return Error(int(ret["result"]));
}

inline Error ScriptLanguageExtension::lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, LookupResult &r_result) {
	Dictionary ret;
	_ovvirtual__lookup_code_call(p_code, p_symbol, p_path, p_owner, ret);
	ERR_FAIL_COND_V(!ret.has("result"), ERR_UNAVAILABLE);
	const Error result = Error(int(ret["result"]));
	ERR_FAIL_COND_V(!ret.has("type"), ERR_UNAVAILABLE);

	r_result.type = ScriptLanguage::LookupResultType(int(ret["type"]));
	r_result.class_name = ret.get("class_name", "");
	r_result.class_member = ret.get("class_member", "");
	r_result.description = ret.get("description", "");
	r_result.is_deprecated = ret.get("is_deprecated", false);
	r_result.deprecated_message = ret.get("deprecated_message", "");
	r_result.is_experimental = ret.get("is_experimental", false);
	r_result.experimental_message = ret.get("experimental_message", "");
	r_result.doc_type = ret.get("doc_type", "");
	r_result.enumeration = ret.get("enumeration", "");
	r_result.is_bitfield = ret.get("is_bitfield", false);
	r_result.value = ret.get("value", "");
	r_result.script = Ref<Script>(Object::cast_to<Script>(ret.get("script", Variant()).get_validated_object()));
	r_result.script_path = ret.get("script_path", "");
	r_result.location = ret.get("location", -1);
	return result;
}

inline Vector<ScriptLanguage::StackInfo> ScriptLanguageExtension::debug_get_current_stack_info() {
	TypedArray<Dictionary> ret;
	_ovvirtual__debug_get_current_stack_info_call(ret);
	Vector<StackInfo> stack;
	for (int i = 0; i < ret.size(); i++) {
		Dictionary d = ret[i];
		ERR_CONTINUE(!d.has("file"));
		ERR_CONTINUE(!d.has("func"));
		ERR_CONTINUE(!d.has("line"));
		StackInfo si;
		si.file = d["file"];
		si.func = d["func"];
		si.line = d["line"];
		stack.push_back(si);
	}
	return stack;
}

inline void ScriptLanguageExtension::get_public_constants(List<Pair<String, Variant>> *p_constants) const {
	Dictionary ret;
	_ovvirtual__get_public_constants_call(ret);
	// The entries sit under the keys 0 to n - 1; looking them up adds nothing.
	for (int i = 0; i < ret.size(); i++) {
		Dictionary d = ret.get(i, Variant());
		ERR_CONTINUE(!d.has("name"));
		ERR_CONTINUE(!d.has("value"));
		p_constants->push_back(Pair<String, Variant>(d["name"], d["value"]));
	}
}
