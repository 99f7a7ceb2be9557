#pragma once

// The debugging state that all script languages share: breakpoints, two
// policy flags, and per thread the stepping state, the breaking language and
// the script stack of the error being reported.
//
// Script threads read the breakpoints at every line while a stopped thread or
// the remote debugger changes them, so the map is guarded by a read-write
// lock; an atomic count of lines keeps the common case (no breakpoints) free
// of any locking.

#include "core/error/error_macros.h"
#include "core/object/script_language.h"
#include "core/os/rw_lock.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

#include <atomic>

class ScriptDebugger {
	typedef ScriptLanguage::StackInfo StackInfo;

	std::atomic<bool> skip_breakpoints = false;
	std::atomic<bool> ignore_error_breaks = false;

	HashMap<int, HashSet<StringName>> breakpoints;
	mutable RWLock breakpoints_lock;
	std::atomic<int> breakpoint_lines = 0;

	static thread_local int lines_left;
	static thread_local int depth;
	static thread_local ScriptLanguage *break_lang;
	static thread_local Vector<StackInfo> error_stack_info;

	bool _is_breakpoint_locked(int p_line, const StringName &p_source) const;

public:
	void set_skip_breakpoints(bool p_skip_breakpoints) { skip_breakpoints.store(p_skip_breakpoints); }
	bool is_skipping_breakpoints() const { return skip_breakpoints.load(); }
	void set_ignore_error_breaks(bool p_ignore) { ignore_error_breaks.store(p_ignore); }
	bool is_ignoring_error_breaks() const { return ignore_error_breaks.load(); }

	void insert_breakpoint(int p_line, const StringName &p_source);
	void remove_breakpoint(int p_line, const StringName &p_source);
	_FORCE_INLINE_ bool is_breakpoint(int p_line, const StringName &p_source) const {
		if (breakpoint_lines.load(std::memory_order_acquire) == 0) {
			return false;
		}
		return _is_breakpoint_locked(p_line, p_source);
	}
	void clear_breakpoints();
	// A copy, so that it can be listed while other threads change the map.
	HashMap<int, HashSet<StringName>> get_breakpoints() const;
	String find_breakpoint_source(const String &p_source) const { return p_source; }

	void set_lines_left(int p_left) { lines_left = p_left; }
	_FORCE_INLINE_ int get_lines_left() const { return lines_left; }
	void set_depth(int p_depth) { depth = p_depth; }
	_FORCE_INLINE_ int get_depth() const { return depth; }
	void set_break_language(ScriptLanguage *p_lang) { break_lang = p_lang; }
	ScriptLanguage *get_break_language() const { return break_lang; }

	void debug(ScriptLanguage *p_lang, bool p_can_continue = true, bool p_is_error_breakpoint = false);
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type, const Vector<StackInfo> &p_stack_info);
	Vector<StackInfo> get_error_stack_info() const { return error_stack_info; }
};
