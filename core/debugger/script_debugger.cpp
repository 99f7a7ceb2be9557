#include "core/debugger/script_debugger.h"

#include "core/debugger/engine_debugger.h"

thread_local int ScriptDebugger::lines_left = -1;
thread_local int ScriptDebugger::depth = -1;
thread_local ScriptLanguage *ScriptDebugger::break_lang = nullptr;
thread_local Vector<ScriptDebugger::StackInfo> ScriptDebugger::error_stack_info;

void ScriptDebugger::insert_breakpoint(int p_line, const StringName &p_source) {
	RWLockWrite lock(breakpoints_lock);
	if (!breakpoints.has(p_line)) {
		breakpoints[p_line] = HashSet<StringName>();
	}
	breakpoints[p_line].insert(p_source);
	breakpoint_lines.store((int)breakpoints.size(), std::memory_order_release);
}

void ScriptDebugger::remove_breakpoint(int p_line, const StringName &p_source) {
	RWLockWrite lock(breakpoints_lock);
	HashSet<StringName> *sources = breakpoints.getptr(p_line);
	if (!sources) {
		return;
	}
	sources->erase(p_source);
	if (sources->is_empty()) {
		breakpoints.erase(p_line);
	}
	breakpoint_lines.store((int)breakpoints.size(), std::memory_order_release);
}

bool ScriptDebugger::_is_breakpoint_locked(int p_line, const StringName &p_source) const {
	RWLockRead lock(breakpoints_lock);
	const HashSet<StringName> *sources = breakpoints.getptr(p_line);
	return sources && sources->has(p_source);
}

void ScriptDebugger::clear_breakpoints() {
	RWLockWrite lock(breakpoints_lock);
	breakpoints.clear();
	breakpoint_lines.store(0, std::memory_order_release);
}

HashMap<int, HashSet<StringName>> ScriptDebugger::get_breakpoints() const {
	RWLockRead lock(breakpoints_lock);
	return breakpoints;
}

void ScriptDebugger::debug(ScriptLanguage *p_lang, bool p_can_continue, bool p_is_error_breakpoint) {
	ScriptLanguage *prev = break_lang;
	break_lang = p_lang;
	EngineDebugger::get_singleton()->debug(p_can_continue, p_is_error_breakpoint);
	break_lang = prev;
}

void ScriptDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type, const Vector<StackInfo> &p_stack_info) {
	error_stack_info.append_array(p_stack_info);
	EngineDebugger::get_singleton()->send_error(p_func, p_file, p_line, p_err, p_descr, p_editor_notify, p_type);
	error_stack_info.clear();
}
