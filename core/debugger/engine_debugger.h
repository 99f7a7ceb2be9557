#pragma once

// The engine-wide entry point of debugging: the base of the active debugger
// (console or remote) and the process-wide registries of profilers, message
// captures and URI schemes that other subsystems fill whether or not a
// debugger runs.

#include "core/error/error_macros.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"

#include <atomic>

class RemoteDebuggerPeer;
class ScriptDebugger;

class EngineDebugger {
public:
	typedef void (*ProfilingToggle)(void *p_user, bool p_enable, const Array &p_opts);
	typedef void (*ProfilingTick)(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);
	typedef void (*ProfilingAdd)(void *p_user, const Array &p_arr);
	typedef Error (*CaptureFunc)(void *p_user, const String &p_msg, const Array &p_args, bool &r_captured);
	typedef RemoteDebuggerPeer *(*CreatePeerFunc)(const String &p_uri);

	struct ProfilerEntry {
		ProfilingToggle toggle = nullptr;
		ProfilingAdd add_frame = nullptr;
		ProfilingTick tick = nullptr;
		void *data = nullptr;
		bool active = false;

		ProfilerEntry() {}
		ProfilerEntry(void *p_data, ProfilingToggle p_toggle, ProfilingAdd p_add, ProfilingTick p_tick) :
				toggle(p_toggle), add_frame(p_add), tick(p_tick), data(p_data) {}
	};

	struct CaptureEntry {
		CaptureFunc capture = nullptr;
		void *data = nullptr;

		CaptureEntry() {}
		CaptureEntry(void *p_data, CaptureFunc p_capture) :
				capture(p_capture), data(p_data) {}
	};

	typedef CreatePeerFunc PeerFactory;
	typedef void (*FocusRequestCallback)();

private:
	double frame_seconds = 0.0;
	double process_seconds = 0.0;
	double physics_seconds = 0.0;
	double physics_step_seconds = 0.0;
	// Counted by every thread that runs script lines.
	std::atomic<uint32_t> line_poll_counter = 0;

	static HashMap<StringName, ProfilerEntry> profilers;
	static HashMap<StringName, CaptureEntry> captures;
	static HashMap<String, CreatePeerFunc> protocols;

protected:
	static EngineDebugger *singleton;
	static ScriptDebugger *script_debugger;
	static FocusRequestCallback focus_request_callback;

public:
	_FORCE_INLINE_ static EngineDebugger *get_singleton() { return singleton; }
	_FORCE_INLINE_ static bool is_active() { return singleton != nullptr && script_debugger != nullptr; }
	_FORCE_INLINE_ static ScriptDebugger *get_script_debugger() { return script_debugger; }

	static void initialize(const String &p_uri, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints, FocusRequestCallback p_focus_request_callback);
	static void shutdown();

	static void register_profiler(const StringName &p_name, const ProfilerEntry &p_profiler);
	static void unregister_profiler(const StringName &p_name);
	static bool is_profiling(const StringName &p_name);
	static bool has_profiler(const StringName &p_name);
	static void profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts = Array());
	static void profiler_add_frame_data(const StringName &p_name, const Array &p_data);

	static void register_message_capture(const StringName &p_name, const CaptureEntry &p_capture);
	static void unregister_message_capture(const StringName &p_name);
	static bool has_capture(const StringName &p_name);
	static Error capture_parse(const StringName &p_name, const String &p_msg, const Array &p_args, bool &r_captured);

	static void register_uri_handler(const String &p_protocol, CreatePeerFunc p_func);

	void frame_update(uint64_t p_frame_ticks, uint64_t p_process_ticks, uint64_t p_physics_ticks, double p_physics_frame_time);
	void line_poll();

	virtual void poll_events(bool p_is_idle) {}
	virtual void send_message(const String &p_msg, const Array &p_data) = 0;
	virtual void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) = 0;
	virtual void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) = 0;

	virtual ~EngineDebugger();
};
