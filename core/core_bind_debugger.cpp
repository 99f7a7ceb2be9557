#include "core/core_bind_debugger.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/object/class_db_binding.h"
#include "core/variant/variant.h"

namespace CoreBind {

EngineDebugger *EngineDebugger::singleton = nullptr;

bool EngineDebugger::is_active() {
	return ::EngineDebugger::is_active();
}

void EngineDebugger::register_profiler(const StringName &p_name, const Ref<EngineProfiler> &p_profiler) {
	ERR_FAIL_COND(p_profiler.is_null());
	ERR_FAIL_COND_MSG(p_profiler->is_bound(), "Profiler already registered.");
	MutexLock lock(maps_mutex);
	ERR_FAIL_COND_MSG(profilers.has(p_name) || has_profiler(p_name), vformat("Profiler name already in use: '%s'.", p_name));
	Error err = p_profiler->bind(p_name);
	ERR_FAIL_COND_MSG(err != OK, vformat("Profiler failed to register with error: %d.", (int)err));
	profilers.insert(p_name, p_profiler);
}

void EngineDebugger::unregister_profiler(const StringName &p_name) {
	Ref<EngineProfiler> profiler;
	{
		MutexLock lock(maps_mutex);
		ERR_FAIL_COND_MSG(!profilers.has(p_name), vformat("Profiler not registered: '%s'.", p_name));
		profiler = profilers[p_name];
		profilers.erase(p_name);
	}
	// Outside the lock: unbinding may switch the profiler off, which runs
	// script code.
	profiler->unbind();
}

bool EngineDebugger::is_profiling(const StringName &p_name) {
	return ::EngineDebugger::is_profiling(p_name);
}

bool EngineDebugger::has_profiler(const StringName &p_name) {
	return ::EngineDebugger::has_profiler(p_name);
}

void EngineDebugger::profiler_add_frame_data(const StringName &p_name, const Array &p_data) {
	::EngineDebugger::profiler_add_frame_data(p_name, p_data);
}

void EngineDebugger::profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_options) {
	if (::EngineDebugger::get_singleton()) {
		::EngineDebugger::profiler_enable(p_name, p_enabled, p_options);
	}
}

void EngineDebugger::register_message_capture(const StringName &p_name, const Callable &p_callable) {
	MutexLock lock(maps_mutex);
	ERR_FAIL_COND_MSG(captures.has(p_name) || has_capture(p_name), vformat("Capture already registered: '%s'.", p_name));
	captures.insert(p_name, p_callable);
	Callable &stored = captures[p_name];
	::EngineDebugger::register_message_capture(p_name, ::EngineDebugger::CaptureEntry(&stored, &EngineDebugger::call_capture));
}

void EngineDebugger::unregister_message_capture(const StringName &p_name) {
	MutexLock lock(maps_mutex);
	ERR_FAIL_COND_MSG(!captures.has(p_name), vformat("Capture not registered: '%s'.", p_name));
	::EngineDebugger::unregister_message_capture(p_name);
	captures.erase(p_name);
}

bool EngineDebugger::has_capture(const StringName &p_name) {
	return ::EngineDebugger::has_capture(p_name);
}

void EngineDebugger::line_poll() {
	ERR_FAIL_COND_MSG(!::EngineDebugger::is_active(), "Can't poll. No active debugger");
	::EngineDebugger::get_singleton()->line_poll();
}

void EngineDebugger::send_message(const String &p_msg, const Array &p_data) {
	ERR_FAIL_COND_MSG(!::EngineDebugger::is_active(), "Can't send message. No active debugger");
	::EngineDebugger::get_singleton()->send_message(p_msg, p_data);
}

void EngineDebugger::debug(bool p_can_continue, bool p_is_error_breakpoint) {
	ERR_FAIL_COND_MSG(!::EngineDebugger::is_active(), "Can't send debug. No active debugger");
	::EngineDebugger::get_singleton()->debug(p_can_continue, p_is_error_breakpoint);
}

void EngineDebugger::script_debug(ScriptLanguage *p_lang, bool p_can_continue, bool p_is_error_breakpoint) {
	ERR_FAIL_COND_MSG(!::EngineDebugger::get_script_debugger(), "Can't send debug. No active debugger");
	::EngineDebugger::get_script_debugger()->debug(p_lang, p_can_continue, p_is_error_breakpoint);
}

Error EngineDebugger::call_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	const Callable &capture = *static_cast<const Callable *>(p_user);
	if (!capture.is_valid()) {
		return FAILED;
	}
	Variant cmd = p_cmd;
	Variant data = p_data;
	const Variant *args[2] = { &cmd, &data };
	Variant retval;
	Callable::CallError err;
	capture.callp(args, 2, retval, err);
	ERR_FAIL_COND_V_MSG(err.error != Callable::CallError::CALL_OK, FAILED, vformat("Error calling 'capture' to callable: %s.", Variant::get_callable_error_text(capture, args, 2, err)));
	ERR_FAIL_COND_V_MSG(retval.get_type() != Variant::BOOL, FAILED, vformat("Error calling 'capture' to callable: '%s'. Return type is not bool.", String(capture)));
	r_captured = retval;
	return OK;
}

void EngineDebugger::set_lines_left(int p_lines) {
	ERR_FAIL_COND_MSG(!::EngineDebugger::get_script_debugger(), "Can't set lines left. No active debugger");
	::EngineDebugger::get_script_debugger()->set_lines_left(p_lines);
}

int EngineDebugger::get_lines_left() const {
	ERR_FAIL_COND_V_MSG(!::EngineDebugger::get_script_debugger(), 0, "Can't get lines left. No active debugger");
	return ::EngineDebugger::get_script_debugger()->get_lines_left();
}

void EngineDebugger::set_depth(int p_depth) {
	ERR_FAIL_COND_MSG(!::EngineDebugger::get_script_debugger(), "Can't set depth. No active debugger");
	::EngineDebugger::get_script_debugger()->set_depth(p_depth);
}

int EngineDebugger::get_depth() const {
	ERR_FAIL_COND_V_MSG(!::EngineDebugger::get_script_debugger(), 0, "Can't get depth. No active debugger");
	return ::EngineDebugger::get_script_debugger()->get_depth();
}

bool EngineDebugger::is_breakpoint(int p_line, const StringName &p_source) const {
	ERR_FAIL_COND_V_MSG(!::EngineDebugger::get_script_debugger(), false, "Can't check breakpoint. No active debugger");
	return ::EngineDebugger::get_script_debugger()->is_breakpoint(p_line, p_source);
}

bool EngineDebugger::is_skipping_breakpoints() const {
	ERR_FAIL_COND_V_MSG(!::EngineDebugger::get_script_debugger(), false, "Can't check skipping breakpoint. No active debugger");
	return ::EngineDebugger::get_script_debugger()->is_skipping_breakpoints();
}

void EngineDebugger::insert_breakpoint(int p_line, const StringName &p_source) {
	ERR_FAIL_COND_MSG(!::EngineDebugger::get_script_debugger(), "Can't insert breakpoint. No active debugger");
	::EngineDebugger::get_script_debugger()->insert_breakpoint(p_line, p_source);
}

void EngineDebugger::remove_breakpoint(int p_line, const StringName &p_source) {
	ERR_FAIL_COND_MSG(!::EngineDebugger::get_script_debugger(), "Can't remove breakpoint. No active debugger");
	::EngineDebugger::get_script_debugger()->remove_breakpoint(p_line, p_source);
}

void EngineDebugger::clear_breakpoints() {
	ERR_FAIL_COND_MSG(!::EngineDebugger::get_script_debugger(), "Can't clear breakpoints. No active debugger");
	::EngineDebugger::get_script_debugger()->clear_breakpoints();
}

void EngineDebugger::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_active"), &EngineDebugger::is_active);

	ClassDB::bind_method(D_METHOD("register_profiler"), &EngineDebugger::register_profiler);
	ClassDB::bind_method(D_METHOD("unregister_profiler"), &EngineDebugger::unregister_profiler);
	ClassDB::bind_method(D_METHOD("is_profiling"), &EngineDebugger::is_profiling);
	ClassDB::bind_method(D_METHOD("has_profiler"), &EngineDebugger::has_profiler);

	ClassDB::bind_method(D_METHOD("profiler_add_frame_data"), &EngineDebugger::profiler_add_frame_data);
	ClassDB::bind_method(D_METHOD("profiler_enable"), &EngineDebugger::profiler_enable, DEFVAL(Array()));

	ClassDB::bind_method(D_METHOD("register_message_capture"), &EngineDebugger::register_message_capture);
	ClassDB::bind_method(D_METHOD("unregister_message_capture"), &EngineDebugger::unregister_message_capture);
	ClassDB::bind_method(D_METHOD("has_capture"), &EngineDebugger::has_capture);

	ClassDB::bind_method(D_METHOD("line_poll"), &EngineDebugger::line_poll);

	ClassDB::bind_method(D_METHOD("send_message"), &EngineDebugger::send_message);
	ClassDB::bind_method(D_METHOD("debug"), &EngineDebugger::debug, DEFVAL(true), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("script_debug"), &EngineDebugger::script_debug, DEFVAL(true), DEFVAL(false));

	ClassDB::bind_method(D_METHOD("set_lines_left"), &EngineDebugger::set_lines_left);
	ClassDB::bind_method(D_METHOD("get_lines_left"), &EngineDebugger::get_lines_left);

	ClassDB::bind_method(D_METHOD("set_depth"), &EngineDebugger::set_depth);
	ClassDB::bind_method(D_METHOD("get_depth"), &EngineDebugger::get_depth);

	ClassDB::bind_method(D_METHOD("is_breakpoint"), &EngineDebugger::is_breakpoint);
	ClassDB::bind_method(D_METHOD("is_skipping_breakpoints"), &EngineDebugger::is_skipping_breakpoints);
	ClassDB::bind_method(D_METHOD("insert_breakpoint"), &EngineDebugger::insert_breakpoint);
	ClassDB::bind_method(D_METHOD("remove_breakpoint"), &EngineDebugger::remove_breakpoint);
	ClassDB::bind_method(D_METHOD("clear_breakpoints"), &EngineDebugger::clear_breakpoints);
}

EngineDebugger::EngineDebugger() {
	// The first instance is the engine's; an extra one never replaces it.
	if (singleton == nullptr) {
		singleton = this;
	}
}

EngineDebugger::~EngineDebugger() {
	{
		MutexLock lock(maps_mutex);
		for (const KeyValue<StringName, Callable> &E : captures) {
			// The debugger core's shutdown may have emptied its registry already.
			if (::EngineDebugger::has_capture(E.key)) {
				::EngineDebugger::unregister_message_capture(E.key);
			}
		}
		captures.clear();
	}
	// Profilers stay bound: one freed here unbinds itself, one referenced
	// elsewhere stays registered.
	profilers.clear();
	if (singleton == this) {
		singleton = nullptr;
	}
}

} // namespace CoreBind
