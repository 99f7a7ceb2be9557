#pragma once

// The debugger front end on the program's own terminal ("local://"): a break
// prints a banner and reads commands at the prompt "debug> ". It also owns
// the "scripts" profiler, which prints script function timings.

#include "core/debugger/engine_debugger.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/pair.h"

class LocalDebugger : public EngineDebugger {
public:
	struct ConsoleScriptsProfiler;

private:
	ConsoleScriptsProfiler *scripts_profiler = nullptr;

	String target_function;
	HashMap<String, String> options;

	// Serialises the prompt when several threads break at once: one thread
	// reads standard input at a time.
	BinaryMutex prompt_mutex;

	void _debug_locked(bool p_is_error_breakpoint);
	void print_variables(const List<String> &p_names, const List<Variant> &p_values, const String &p_variable_prefix);

public:
	// Parses "source:line"; an empty source when the text is not of that form.
	static Pair<String, int> to_breakpoint(const String &p_line);

	void debug(bool p_can_continue, bool p_is_error_breakpoint) override;
	void send_message(const String &p_message, const Array &p_args) override;
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) override;

	LocalDebugger();
	~LocalDebugger();
};
