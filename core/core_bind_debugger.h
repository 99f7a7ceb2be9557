#pragma once

// The scripts' view of the engine debugger: profilers and message captures
// registered under names, messages to the debugger peer, the break loop, the
// calling thread's stepping state and the breakpoints.

#include "core/debugger/engine_profiler.h"
#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"

class ScriptLanguage;

namespace CoreBind {

class EngineDebugger : public Object {
	OVCLASS(EngineDebugger, Object);

	// The debugger core's capture records point at the callables stored
	// here; each map entry lives in its own node, so they never move.
	HashMap<StringName, Callable> captures;
	HashMap<StringName, Ref<EngineProfiler>> profilers;
	// Scripts on several threads may register and unregister at once.
	::Mutex maps_mutex;

protected:
	static void _bind_methods();
	static EngineDebugger *singleton;

public:
	static EngineDebugger *get_singleton() { return singleton; }

	bool is_active();

	void register_profiler(const StringName &p_name, const Ref<EngineProfiler> &p_profiler);
	void unregister_profiler(const StringName &p_name);
	bool is_profiling(const StringName &p_name);
	bool has_profiler(const StringName &p_name);
	void profiler_add_frame_data(const StringName &p_name, const Array &p_data);
	void profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_options = Array());

	void register_message_capture(const StringName &p_name, const Callable &p_callable);
	void unregister_message_capture(const StringName &p_name);
	bool has_capture(const StringName &p_name);

	void line_poll();
	void send_message(const String &p_msg, const Array &p_data);
	void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false);
	void script_debug(ScriptLanguage *p_lang, bool p_can_continue = true, bool p_is_error_breakpoint = false);

	// The debugger core's capture callback; p_user is a stored Callable.
	static Error call_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);

	void set_lines_left(int p_lines);
	int get_lines_left() const;
	void set_depth(int p_depth);
	int get_depth() const;

	bool is_breakpoint(int p_line, const StringName &p_source) const;
	bool is_skipping_breakpoints() const;
	void insert_breakpoint(int p_line, const StringName &p_source);
	void remove_breakpoint(int p_line, const StringName &p_source);
	void clear_breakpoints();

	EngineDebugger();
	~EngineDebugger();
};

} // namespace CoreBind
