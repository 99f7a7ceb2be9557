#include "core/debugger/engine_debugger.h"

#include "core/debugger/local_debugger.h"
#include "core/debugger/remote_debugger.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/debugger/script_debugger.h"
#include "core/os/mutex.h"
#include "core/templates/local_vector.h"
#include "core/os/os.h"

EngineDebugger *EngineDebugger::singleton = nullptr;
ScriptDebugger *EngineDebugger::script_debugger = nullptr;
EngineDebugger::FocusRequestCallback EngineDebugger::focus_request_callback = nullptr;

HashMap<StringName, EngineDebugger::ProfilerEntry> EngineDebugger::profilers;
HashMap<StringName, EngineDebugger::CaptureEntry> EngineDebugger::captures;
HashMap<String, EngineDebugger::CreatePeerFunc> EngineDebugger::protocols;

// Guards the three registries. Callbacks run outside it (a capture may enter
// a debug break that lasts long), so only the lookups and updates are locked.
static Mutex registry_mutex;

void EngineDebugger::register_profiler(const StringName &p_name, const ProfilerEntry &p_profiler) {
	MutexLock lock(registry_mutex);
	ERR_FAIL_COND_MSG(profilers.has(p_name), "Profiler already registered: '" + String(p_name) + "'.");
	profilers.insert(p_name, p_profiler);
}

void EngineDebugger::unregister_profiler(const StringName &p_name) {
	ProfilerEntry entry;
	{
		MutexLock lock(registry_mutex);
		ERR_FAIL_COND_MSG(!profilers.has(p_name), "Profiler not registered: '" + String(p_name) + "'.");
		entry = profilers[p_name];
	}
	if (entry.active && entry.toggle) {
		entry.toggle(entry.data, false, Array());
	}
	MutexLock lock(registry_mutex);
	profilers.erase(p_name);
}

bool EngineDebugger::is_profiling(const StringName &p_name) {
	MutexLock lock(registry_mutex);
	const ProfilerEntry *entry = profilers.getptr(p_name);
	return entry && entry->active;
}

bool EngineDebugger::has_profiler(const StringName &p_name) {
	MutexLock lock(registry_mutex);
	return profilers.has(p_name);
}

void EngineDebugger::profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts) {
	ProfilerEntry entry;
	{
		MutexLock lock(registry_mutex);
		ERR_FAIL_COND_MSG(!profilers.has(p_name), "Can't change profiler state, no profiler: '" + String(p_name) + "'.");
		entry = profilers[p_name];
	}
	if (entry.toggle) {
		entry.toggle(entry.data, p_enabled, p_opts);
	}
	MutexLock lock(registry_mutex);
	ProfilerEntry *stored = profilers.getptr(p_name);
	if (stored) {
		stored->active = p_enabled;
	}
}

void EngineDebugger::profiler_add_frame_data(const StringName &p_name, const Array &p_data) {
	ProfilerEntry entry;
	{
		MutexLock lock(registry_mutex);
		ERR_FAIL_COND_MSG(!profilers.has(p_name), "Can't add frame data, no profiler: '" + String(p_name) + "'.");
		entry = profilers[p_name];
	}
	if (entry.add_frame) {
		entry.add_frame(entry.data, p_data);
	}
}

void EngineDebugger::register_message_capture(const StringName &p_name, const CaptureEntry &p_capture) {
	MutexLock lock(registry_mutex);
	ERR_FAIL_COND_MSG(captures.has(p_name), "Capture already registered: '" + String(p_name) + "'.");
	captures.insert(p_name, p_capture);
}

void EngineDebugger::unregister_message_capture(const StringName &p_name) {
	MutexLock lock(registry_mutex);
	ERR_FAIL_COND_MSG(!captures.has(p_name), "Capture not registered: '" + String(p_name) + "'.");
	captures.erase(p_name);
}

bool EngineDebugger::has_capture(const StringName &p_name) {
	MutexLock lock(registry_mutex);
	return captures.has(p_name);
}

Error EngineDebugger::capture_parse(const StringName &p_name, const String &p_msg, const Array &p_args, bool &r_captured) {
	r_captured = false;
	CaptureEntry entry;
	{
		MutexLock lock(registry_mutex);
		ERR_FAIL_COND_V_MSG(!captures.has(p_name), ERR_UNCONFIGURED, "Capture not registered: '" + String(p_name) + "'.");
		entry = captures[p_name];
	}
	return entry.capture(entry.data, p_msg, p_args, r_captured);
}

void EngineDebugger::register_uri_handler(const String &p_protocol, CreatePeerFunc p_func) {
	MutexLock lock(registry_mutex);
	ERR_FAIL_COND_MSG(protocols.has(p_protocol), "Protocol handler already registered: '" + p_protocol + "'.");
	protocols.insert(p_protocol, p_func);
}

void EngineDebugger::line_poll() {
	// Polls on the first call and on every 2048th after it.
	const uint32_t count = line_poll_counter.fetch_add(1, std::memory_order_relaxed);
	if ((count & 2047) == 0) {
		poll_events(false);
	}
}

void EngineDebugger::frame_update(uint64_t p_frame_ticks, uint64_t p_process_ticks, uint64_t p_physics_ticks, double p_physics_frame_time) {
	frame_seconds = p_frame_ticks / 1e6;
	process_seconds = p_process_ticks / 1e6;
	physics_seconds = p_physics_ticks / 1e6;
	physics_step_seconds = p_physics_frame_time;

	LocalVector<ProfilerEntry> ticking;
	{
		MutexLock lock(registry_mutex);
		for (const KeyValue<StringName, ProfilerEntry> &E : profilers) {
			if (E.value.active && E.value.tick) {
				ticking.push_back(E.value);
			}
		}
	}
	for (const ProfilerEntry &entry : ticking) {
		entry.tick(entry.data, frame_seconds, process_seconds, physics_seconds, physics_step_seconds);
	}

	singleton->poll_events(true);
}

void EngineDebugger::initialize(const String &p_uri, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints, FocusRequestCallback p_focus_request_callback) {
	register_uri_handler("tcp://", RemoteDebuggerPeerTCP::create_tcp);
	register_uri_handler("unix://", RemoteDebuggerPeerTCP::create_unix);

	if (p_uri.is_empty()) {
		return;
	}
	if (p_uri == "local://") {
		singleton = memnew(LocalDebugger);
		script_debugger = memnew(ScriptDebugger);
		if (OS::get_singleton()) {
			OS::get_singleton()->initialize_debugging();
		}
	} else if (p_uri.contains("://")) {
		const String proto = p_uri.substr(0, p_uri.find("://") + 3);
		CreatePeerFunc create_fn = nullptr;
		{
			MutexLock lock(registry_mutex);
			const CreatePeerFunc *found = protocols.getptr(proto);
			create_fn = found ? *found : nullptr;
		}
		ERR_FAIL_NULL_MSG(create_fn, "Invalid protocol: " + proto + ".");
		RemoteDebuggerPeer *peer = create_fn(p_uri);
		if (!peer) {
			return;
		}
		singleton = memnew(RemoteDebugger(Ref<RemoteDebuggerPeer>(peer)));
		script_debugger = memnew(ScriptDebugger);
		Array msg;
		msg.push_back(OS::get_singleton() ? OS::get_singleton()->get_process_id() : -1);
		singleton->send_message("set_pid", msg);
	}
	if (!singleton) {
		return;
	}

	script_debugger->set_skip_breakpoints(p_skip_breakpoints);
	script_debugger->set_ignore_error_breaks(p_ignore_error_breaks);
	for (int i = 0; i < p_breakpoints.size(); i++) {
		const String &bp = p_breakpoints[i];
		const int sp = bp.rfind_char(':');
		ERR_CONTINUE_MSG(sp == -1, "Invalid breakpoint: '" + bp + "', expected file:line format.");
		script_debugger->insert_breakpoint(bp.substr(sp + 1).to_int(), bp.substr(0, sp));
	}
	focus_request_callback = p_focus_request_callback;
}

void EngineDebugger::shutdown() {
	if (singleton) {
		LocalVector<StringName> active;
		{
			MutexLock lock(registry_mutex);
			for (const KeyValue<StringName, ProfilerEntry> &E : profilers) {
				if (E.value.active) {
					active.push_back(E.key);
				}
			}
		}
		for (const StringName &name : active) {
			profiler_enable(name, false, Array());
		}
		singleton->poll_events(false);
		memdelete(singleton);
		singleton = nullptr;
	}
	MutexLock lock(registry_mutex);
	profilers.clear();
	captures.clear();
	protocols.clear();
}

EngineDebugger::~EngineDebugger() {
	if (script_debugger) {
		memdelete(script_debugger);
	}
	script_debugger = nullptr;
	singleton = nullptr;
}
