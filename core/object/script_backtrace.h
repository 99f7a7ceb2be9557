#pragma once

// A snapshot of one script language's call stack: the language's name, the
// frames from the most recent call outwards and, when asked for, the
// language's global variables and each frame's local and member variables.
// The script server captures one per language for every error report; the
// loggers print them with `format`. A backtrace never changes once built.

#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

class ScriptLanguage;

class ScriptBacktrace : public RefCounted {
	OVCLASS(ScriptBacktrace, RefCounted);

public:
	struct StackVariable {
		String name;
		Variant value;
	};

	struct StackFrame {
		LocalVector<StackVariable> local_variables;
		LocalVector<StackVariable> member_variables;
		String function;
		String file;
		int32_t line = 0;
	};

private:
	LocalVector<StackFrame> stack_frames;
	LocalVector<StackVariable> global_variables;
	String language_name;

	static void _store_variables(const List<String> &p_names, const List<Variant> &p_values, LocalVector<StackVariable> &r_variables);

protected:
	static void _bind_methods();
	virtual String _class_to_string() const override;

public:
	String get_language_name() const { return language_name; }

	// Global variables do not count.
	bool is_empty() const { return stack_frames.is_empty(); }
	int get_frame_count() const { return (int)stack_frames.size(); }
	String get_frame_function(int p_index) const;
	String get_frame_file(int p_index) const;
	int get_frame_line(int p_index) const;

	int get_global_variable_count() const { return (int)global_variables.size(); }
	String get_global_variable_name(int p_variable_index) const;
	Variant get_global_variable_value(int p_variable_index) const;

	int get_local_variable_count(int p_frame_index) const;
	String get_local_variable_name(int p_frame_index, int p_variable_index) const;
	Variant get_local_variable_value(int p_frame_index, int p_variable_index) const;

	int get_member_variable_count(int p_frame_index) const;
	String get_member_variable_name(int p_frame_index, int p_variable_index) const;
	Variant get_member_variable_value(int p_frame_index, int p_variable_index) const;

	// A header line naming the language, then one line per frame, each
	// indented by p_indent_all spaces and frames by p_indent_frames more. Empty
	// without frames; no trailing line break.
	String format(int p_indent_all = 0, int p_indent_frames = 4) const;

	// Captures the language's current stack on the calling thread.
	ScriptBacktrace(ScriptLanguage *p_language, bool p_include_variables = false);
	ScriptBacktrace() {}
};
