#include "core/debugger/remote_debugger.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_profiler.h"
#include "core/debugger/script_debugger.h"
#include "core/error/error_list.h"
#include "core/io/resource_loader.h"
#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/os.h"

// Variable values larger than this in encoded form are sent as nil.
static const int MAX_VARIABLE_SIZE = 1 << 20;

static uint64_t _ticks_msec() {
	return OS::get_singleton() ? OS::get_singleton()->get_ticks_msec() : 0;
}

// A limit that start-up registers as a project setting; its default applies
// when there are no project settings.
static int _limit_setting(const char *p_name, int p_default) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_setting(p_name)) {
		return (int)GLOBAL_GET(p_name);
	}
	return p_default;
}

class RemoteDebugger::PerformanceProfiler : public EngineProfiler {
	Object *performance = nullptr;
	uint64_t last_tick_msec = 0;
	uint64_t last_names_change = 0;

public:
	void toggle(bool p_enable, const Array &p_opts) override {}
	void add_frame(const Array &p_data) override {}

	void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) override {
		if (!performance) {
			return;
		}
		const uint64_t now = _ticks_msec();
		if (now - last_tick_msec < 1000) {
			return;
		}
		last_tick_msec = now;

		const Array custom_monitor_names = performance->call("get_custom_monitor_names");
		const Array custom_monitor_types = performance->call("get_custom_monitor_types");
		Array custom_monitor_data;
		custom_monitor_data.push_back(custom_monitor_names);
		custom_monitor_data.push_back(custom_monitor_types);

		const uint64_t monitor_modification_time = performance->call("get_monitor_modification_time");
		if (monitor_modification_time > last_names_change) {
			last_names_change = monitor_modification_time;
			EngineDebugger::get_singleton()->send_message("performance:profile_names", custom_monitor_data);
		}

		const int max = performance->get("MONITOR_MAX");
		Array arr;
		arr.resize(max + custom_monitor_names.size());
		for (int i = 0; i < max; i++) {
			arr[i] = performance->call("get_monitor", i);
		}
		for (int i = 0; i < custom_monitor_names.size(); i++) {
			const Variant monitor_value = performance->call("get_custom_monitor", custom_monitor_names[i]);
			if (monitor_value.get_type() != Variant::INT && monitor_value.get_type() != Variant::FLOAT) {
				ERR_PRINT("Value of custom monitor '" + String(custom_monitor_names[i]) + "' is not a number.");
				arr[i + max] = Variant();
			} else {
				arr[i + max] = monitor_value;
			}
		}
		EngineDebugger::get_singleton()->send_message("performance:profile_frame", arr);
	}

	explicit PerformanceProfiler(Object *p_performance) :
			performance(p_performance) {}
};

/* Output and errors */

bool RemoteDebugger::_is_flushing_thread() const {
	return flushing && Thread::get_caller_id() == flushing_thread;
}

void RemoteDebugger::_on_print(void *p_this, const String &p_string, bool p_error, bool p_rich) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_this);
	MutexLock lock(rd->mutex);
	if (rd->_is_flushing_thread()) {
		return;
	}

	const int budget = MAX(0, rd->max_chars_per_second - rd->chars_this_window);
	const int allowed = MIN(budget, p_string.length());
	if (allowed == 0 && !p_string.is_empty()) {
		return;
	}
	String s = allowed < p_string.length() ? p_string.left(allowed) : p_string;

	rd->chars_this_window += allowed;
	const bool overflowed = rd->chars_this_window >= rd->max_chars_per_second;
	if (!rd->is_peer_connected()) {
		return;
	}
	if (overflowed) {
		s += "[...]";
	}
	DebugOutputLine line;
	line.text = s;
	line.kind = p_error ? OUTPUT_ERROR : (p_rich ? OUTPUT_LOG_RICH : OUTPUT_LOG);
	rd->pending_output.push_back(line);
	if (overflowed) {
		DebugOutputLine overflow;
		overflow.text = "[output overflow, print less text!]";
		overflow.kind = OUTPUT_ERROR;
		rd->pending_output.push_back(overflow);
	}
}

void RemoteDebugger::_on_error(void *p_this, const char *p_func, const char *p_file, int p_line, const char *p_err, const char *p_descr, bool p_editor_notify, ErrorHandlerType p_type) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_this);
	{
		MutexLock lock(rd->mutex);
		if (rd->_is_flushing_thread()) {
			return;
		}
	}

	Vector<ScriptLanguage::StackInfo> si;
	for (int i = 0; i < ScriptServer::get_language_count(); i++) {
		si = ScriptServer::get_language(i)->debug_get_current_stack_info();
		if (si.size()) {
			break;
		}
	}

	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	if (sd) {
		sd->send_error(String::utf8(p_func), String::utf8(p_file), p_line, String::utf8(p_err), String::utf8(p_descr), p_editor_notify, p_type, si);
	} else {
		rd->send_error(String::utf8(p_func), String::utf8(p_file), p_line, String::utf8(p_err), String::utf8(p_descr), p_editor_notify, p_type);
	}
}

void RemoteDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) {
	DebugErrorReport report;
	report.error = p_err;
	report.description = p_descr;
	report.source_file = p_file;
	report.source_line = p_line;
	report.source_function = p_func;
	report.warning = p_type == ERROR_TYPE_WARNING;
	report.set_time(_ticks_msec());
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	if (sd) {
		report.call_stack = sd->get_error_stack_info();
	}

	MutexLock lock(mutex);
	if (_is_flushing_thread()) {
		return;
	}
	if (report.warning) {
		warnings_this_window++;
	} else {
		errors_this_window++;
	}
	if (!is_peer_connected()) {
		return;
	}
	if (report.warning) {
		if (warnings_this_window > max_warnings_per_second) {
			if (warnings_dropped++ == 0) {
				pending_errors.push_back(_make_overflow_report("TOO_MANY_WARNINGS", "Too many warnings! Ignoring warnings for up to 1 second."));
			}
		} else {
			pending_errors.push_back(report);
		}
	} else {
		if (errors_this_window > max_errors_per_second) {
			if (errors_dropped++ == 0) {
				pending_errors.push_back(_make_overflow_report("TOO_MANY_ERRORS", "Too many errors! Ignoring errors for up to 1 second."));
			}
		} else {
			pending_errors.push_back(report);
		}
	}
}

DebugErrorReport RemoteDebugger::_make_overflow_report(const String &p_code, const String &p_description) {
	DebugErrorReport report;
	report.set_time(_ticks_msec());
	report.error = p_code;
	report.description = p_description;
	return report;
}

void RemoteDebugger::_send_pending_output() {
	MutexLock lock(mutex);
	if (!is_peer_connected()) {
		return;
	}
	flushing_thread = Thread::get_caller_id();
	flushing = true;

	if (messages_dropped > 0) {
		DebugErrorReport report = _make_overflow_report("TOO_MANY_MESSAGES", "Too many messages! " + String::num_int64(messages_dropped) + " messages were dropped. Profiling might misbheave, try raising 'network/limits/debugger/max_queued_messages' in project setting.");
		if (_queue_message("error", report.serialize()) == OK) {
			messages_dropped = 0;
		}
	}

	if (!pending_output.is_empty()) {
		PackedStringArray texts;
		PackedInt32Array kinds;
		Vector<String> run;
		for (const DebugOutputLine &line : pending_output) {
			if (line.kind == OUTPUT_LOG) {
				run.push_back(line.text);
				continue;
			}
			if (!run.is_empty()) {
				texts.push_back(String("\n").join(run));
				kinds.push_back(line.kind == OUTPUT_ERROR ? OUTPUT_LOG : OUTPUT_LOG_RICH);
				run.clear();
			}
			texts.push_back(line.text);
			kinds.push_back(line.kind);
		}
		if (!run.is_empty()) {
			texts.push_back(String("\n").join(run));
			kinds.push_back(OUTPUT_LOG);
		}
		Array arr;
		arr.push_back(texts);
		arr.push_back(kinds);
		_queue_message("output", arr);
		pending_output.clear();
	}

	while (!pending_errors.is_empty()) {
		_queue_message("error", pending_errors.front()->get().serialize());
		pending_errors.erase(pending_errors.front());
	}

	const uint64_t now = (OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0) / 1000;
	if (now - window_start_msec > 1000) {
		errors_dropped = 0;
		warnings_dropped = 0;
		chars_this_window = 0;
		errors_this_window = 0;
		warnings_this_window = 0;
		window_start_msec = now;
	}

	flushing = false;
}

/* Messages */

Error RemoteDebugger::_queue_message(const String &p_message, const Array &p_args) {
	Array msg;
	msg.push_back(p_message);
	msg.push_back((int64_t)Thread::get_caller_id());
	msg.push_back(p_args);
	const Error err = peer->put_message(msg);
	if (err != OK) {
		messages_dropped++;
	}
	return err;
}

void RemoteDebugger::send_message(const String &p_message, const Array &p_args) {
	MutexLock lock(mutex);
	if (is_peer_connected()) {
		_queue_message(p_message, p_args);
	}
}

void RemoteDebugger::_poll_messages() {
	MutexLock lock(mutex);
	peer->poll();
	while (peer->has_message()) {
		const Array cmd = peer->get_message();
		ERR_CONTINUE(cmd.size() != 3);
		ERR_CONTINUE(cmd[0].get_type() != Variant::STRING);
		ERR_CONTINUE(cmd[1].get_type() != Variant::INT);
		ERR_CONTINUE(cmd[2].get_type() != Variant::ARRAY);

		const Thread::ID thread = (Thread::ID)(int64_t)cmd[1];
		List<QueuedMessage> *queue = messages.getptr(thread);
		if (!queue) {
			continue; // This thread is not in a break.
		}
		QueuedMessage msg;
		msg.name = cmd[0];
		msg.data = cmd[2];
		queue->push_back(msg);
	}
}

bool RemoteDebugger::_has_thread_messages() {
	MutexLock lock(mutex);
	const List<QueuedMessage> *queue = messages.getptr(Thread::get_caller_id());
	return queue && !queue->is_empty();
}

Array RemoteDebugger::_get_message() {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!messages.has(Thread::get_caller_id()), Array());
	List<QueuedMessage> &message_list = messages[Thread::get_caller_id()];
	ERR_FAIL_COND_V(message_list.is_empty(), Array());

	Array msg;
	msg.push_back(message_list.front()->get().name);
	msg.push_back(message_list.front()->get().data);
	message_list.erase(message_list.front());
	return msg;
}

Error RemoteDebugger::_try_capture(const String &p_msg, const Array &p_data, bool &r_captured) {
	r_captured = false;
	const int idx = p_msg.find_char(':');
	if (idx < 0) {
		return OK; // No prefix, nothing to capture.
	}
	const StringName cap = p_msg.substr(0, idx);
	if (!has_capture(cap)) {
		return ERR_UNAVAILABLE;
	}
	const String msg = p_msg.substr(idx + 1);
	return capture_parse(cap, msg, p_data, r_captured);
}

void RemoteDebugger::_send_stack_variables(const List<String> &p_names, const List<Variant> &p_values, int p_kind) {
	const List<Variant>::Element *V = p_values.front();
	for (const String &name : p_names) {
		if (!V) {
			break;
		}
		DebugStackVariable stvar;
		stvar.name = name;
		stvar.value = V->get();
		stvar.kind = p_kind;
		send_message("stack_frame_var", stvar.serialize(MAX_VARIABLE_SIZE));
		V = V->next();
	}
}

/* Debug break */

// Reports a malformed break request as the break loop does and ends the
// break; the caller still leaves the break normally.
#define BREAK_FAIL_COND(m_cond)                                                                         \
	if ((m_cond)) {                                                                             \
		_err_print_error("debug", __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true."); \
		return BREAK_FAILED;                                                                            \
	} else                                                                                              \
		((void)0)

RemoteDebugger::BreakResult RemoteDebugger::_handle_break_command(const String &command, const Array &data) {
	ScriptLanguage *script_lang = script_debugger->get_break_language();

	if (command == "step") {
		script_debugger->set_depth(-1);
		script_debugger->set_lines_left(1);
		return BREAK_END;
	} else if (command == "next") {
		script_debugger->set_depth(0);
		script_debugger->set_lines_left(1);
		return BREAK_END;
	} else if (command == "out") {
		script_debugger->set_depth(1);
		script_debugger->set_lines_left(1);
		return BREAK_END;
	} else if (command == "continue") {
		script_debugger->set_depth(-1);
		script_debugger->set_lines_left(-1);
		return BREAK_END;
	} else if (command == "break") {
		ERR_PRINT("Got break when already broke!");
		return BREAK_END;
	} else if (command == "get_stack_dump") {
		DebugStackDump dump;
		const int slc = script_lang ? script_lang->debug_get_stack_level_count() : 0;
		for (int i = 0; i < slc; i++) {
			ScriptLanguage::StackInfo frame;
			frame.file = script_lang->debug_get_stack_level_source(i);
			frame.line = script_lang->debug_get_stack_level_line(i);
			frame.func = script_lang->debug_get_stack_level_function(i);
			dump.frames.push_back(frame);
		}
		send_message("stack_dump", dump.serialize());
	} else if (command == "get_stack_frame_vars") {
		// A malformed request ends the break with an error (the break is
		// left normally, so the thread is not left marked as stopped).
		BREAK_FAIL_COND(data.size() != 1);
		if (!script_lang) {
			Array zero;
			zero.push_back(0);
			send_message("stack_frame_vars", zero);
			return BREAK_STAY;
		}
		const int lv = data[0];

		List<String> members;
		List<Variant> member_vals;
		if (ScriptInstance *inst = script_lang->debug_get_stack_level_instance(lv)) {
			members.push_back("self");
			member_vals.push_back(inst->get_owner());
		}
		script_lang->debug_get_stack_level_members(lv, &members, &member_vals, -1, -1);
		BREAK_FAIL_COND(members.size() != member_vals.size());

		List<String> locals;
		List<Variant> local_vals;
		script_lang->debug_get_stack_level_locals(lv, &locals, &local_vals, -1, -1);
		BREAK_FAIL_COND(locals.size() != local_vals.size());

		List<String> globals;
		List<Variant> globals_vals;
		script_lang->debug_get_globals(&globals, &globals_vals, -1, -1);
		BREAK_FAIL_COND(globals.size() != globals_vals.size());

		Array var_size;
		var_size.push_back(local_vals.size() + member_vals.size() + globals_vals.size());
		send_message("stack_frame_vars", var_size);
		_send_stack_variables(locals, local_vals, DebugStackVariable::KIND_LOCAL);
		_send_stack_variables(members, member_vals, DebugStackVariable::KIND_MEMBER);
		_send_stack_variables(globals, globals_vals, DebugStackVariable::KIND_GLOBAL);
	} else if (command == "reload_scripts") {
		MutexLock lock(mutex);
		pending_reload_paths = data;
	} else if (command == "reload_all_scripts") {
		MutexLock lock(mutex);
		pending_reload_all = true;
	} else if (command == "breakpoint") {
		BREAK_FAIL_COND(data.size() < 3);
		const bool set = data[2];
		if (set) {
			script_debugger->insert_breakpoint(data[1], data[0]);
		} else {
			script_debugger->remove_breakpoint(data[1], data[0]);
		}
	} else if (command == "set_skip_breakpoints") {
		BREAK_FAIL_COND(data.is_empty());
		script_debugger->set_skip_breakpoints(data[0]);
	} else if (command == "set_ignore_error_breaks") {
		BREAK_FAIL_COND(data.is_empty());
		script_debugger->set_ignore_error_breaks(data[0]);
	} else if (command == "evaluate") {
		// Without an expression and a frame, or without a language breaking
		// on this thread, there is nothing to evaluate in.
		ERR_FAIL_COND_V_MSG(data.size() < 2, BREAK_STAY, "Malformed evaluate request.");
		ERR_FAIL_NULL_V_MSG(script_lang, BREAK_STAY, "No script language is breaking on this thread.");
		const String expression_str = data[0];
		const int frame = data[1];

		ScriptInstance *breaked_instance = script_lang->debug_get_stack_level_instance(frame);
		if (!breaked_instance) {
			return BREAK_END;
		}

		List<String> locals;
		List<Variant> local_vals;
		script_lang->debug_get_stack_level_locals(frame, &locals, &local_vals, -1, -1);
		BREAK_FAIL_COND(locals.size() != local_vals.size());

		List<String> globals;
		List<Variant> globals_vals;
		script_lang->debug_get_globals(&globals, &globals_vals, -1, -1);
		BREAK_FAIL_COND(globals.size() != globals_vals.size());

		Vector<String> input_names;
		Array input_vals;
		for (const String &name : locals) {
			input_names.push_back(name);
		}
		for (const Variant &value : local_vals) {
			input_vals.push_back(value);
		}
		for (const String &name : globals) {
			input_names.push_back(name);
		}
		for (const Variant &value : globals_vals) {
			input_vals.push_back(value);
		}

		LocalVector<StringName> native_types;
		ClassDB::get_class_list(native_types);
		for (const StringName &type : native_types) {
			if (!ClassDB::is_class_exposed(type) || !Engine::get_singleton()->has_singleton(type) || Engine::get_singleton()->is_singleton_editor_only(type)) {
				continue;
			}
			input_names.push_back(type);
			input_vals.push_back(Engine::get_singleton()->get_singleton_object(type));
		}

		LocalVector<StringName> user_types;
		ScriptServer::get_global_class_list(user_types);
		for (const StringName &type : user_types) {
			const String scr_path = ScriptServer::get_global_class_path(type);
			Ref<Script> scr = ResourceLoader::load(scr_path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE);
			ERR_CONTINUE_MSG(scr.is_null(), "Could not load the global class " + String(type) + " from resource path: \"" + scr_path + "\".");
			input_names.push_back(type);
			input_vals.push_back(Variant(scr.ptr()));
		}

		Expression expression;
		expression.parse(expression_str, input_names);
		const Variant return_val = expression.execute(input_vals, breaked_instance->get_owner());

		DebugStackVariable stvar;
		stvar.name = expression_str;
		stvar.value = return_val;
		stvar.kind = DebugStackVariable::KIND_EVALUATION;
		send_message("evaluation_return", stvar.serialize(MAX_VARIABLE_SIZE));
	} else {
		return BREAK_UNKNOWN;
	}
	return BREAK_STAY;
}

#undef BREAK_FAIL_COND

void RemoteDebugger::debug(bool p_can_continue, bool p_is_error_breakpoint) {
	{
		MutexLock lock(mutex);
		// Outside of a break the script debugger may already be gone.
		if (!script_debugger) {
			return;
		}
		if (script_debugger->is_skipping_breakpoints() && !p_is_error_breakpoint) {
			return;
		}
		if (p_is_error_breakpoint && script_debugger->is_ignoring_error_breaks()) {
			return;
		}
		ERR_FAIL_COND_MSG(!is_peer_connected(), "Script Debugger failed to connect, but being used anyway.");
		if (!peer->allows_blocking()) {
			return;
		}
		threads_in_break.insert(Thread::get_caller_id());
	}

	const Thread::ID caller = Thread::get_caller_id();
	const bool is_main_thread = caller == Thread::MAIN_ID;
	ScriptLanguage *script_lang = script_debugger->get_break_language();

	Array msg;
	msg.push_back(p_can_continue);
	msg.push_back(script_lang ? script_lang->debug_get_error() : String());
	msg.push_back(script_lang && (script_lang->debug_get_stack_level_count() > 0));
	msg.push_back((int64_t)caller);
	if (focus_request_callback) {
		focus_request_callback();
	}
	send_message("debug_enter", msg);

	if (!is_main_thread) {
		MutexLock lock(mutex);
		messages.insert(caller, List<QueuedMessage>());
	}

	while (is_peer_connected()) {
		_send_pending_output();
		_poll_messages();

		if (_has_thread_messages()) {
			const Array cmd = _get_message();
			ERR_CONTINUE(cmd.size() != 2);
			ERR_CONTINUE(cmd[0].get_type() != Variant::STRING);
			ERR_CONTINUE(cmd[1].get_type() != Variant::ARRAY);

			const String command = cmd[0];
			const Array data = cmd[1];
			const BreakResult result = _handle_break_command(command, data);
			if (result == BREAK_END || result == BREAK_FAILED) {
				break;
			}
			if (result == BREAK_UNKNOWN) {
				bool captured = false;
				ERR_CONTINUE(_try_capture(command, data, captured) != OK);
				if (!captured) {
					WARN_PRINT("Unknown message received from debugger: " + command + ".");
				}
			}
		} else {
			OS::get_singleton()->delay_usec(10000);
		}
	}

	send_message("debug_exit", Array());

	MutexLock lock(mutex);
	if (!is_main_thread) {
		messages.erase(caller);
	}
	threads_in_break.erase(caller);
}

void RemoteDebugger::_apply_pending_reloads() {
	bool reload_all = false;
	Array paths;
	{
		MutexLock lock(mutex);
		reload_all = pending_reload_all;
		paths = pending_reload_paths;
		pending_reload_all = false;
		pending_reload_paths = Array();
	}

	if (reload_all) {
		for (int i = 0; i < ScriptServer::get_language_count(); i++) {
			ScriptServer::get_language(i)->reload_all_scripts();
		}
	} else if (!paths.is_empty()) {
		Array scripts_to_reload;
		for (int i = 0; i < paths.size(); ++i) {
			const String path = paths[i];
			Error err = OK;
			Ref<Script> script = ResourceCache::get_ref(path);
			if (script.is_null()) {
				if (path.is_resource_file()) {
					script = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
				} else {
					continue;
				}
			}
			ERR_CONTINUE_MSG(err != OK, "Could not reload script '" + path + "': " + error_texts[err]);
			ERR_CONTINUE_MSG(script.is_null(), "Could not reload script '" + path + "': Not a script!");
			scripts_to_reload.push_back(Variant(script.ptr()));
		}
		for (int i = 0; i < ScriptServer::get_language_count(); i++) {
			ScriptServer::get_language(i)->reload_scripts(scripts_to_reload, true);
		}
	}
}

void RemoteDebugger::poll_events(bool p_is_idle) {
	{
		MutexLock lock(mutex);
		if (threads_in_break.has(Thread::get_caller_id())) {
			return; // A thread in a break handles its messages there.
		}
	}

	_send_pending_output();
	_poll_messages();
	while (_has_thread_messages()) {
		const Array arr = _get_message();
		ERR_CONTINUE(arr.size() != 2);
		ERR_CONTINUE(arr[0].get_type() != Variant::STRING);
		ERR_CONTINUE(arr[1].get_type() != Variant::ARRAY);

		const String cmd = arr[0];
		const int idx = cmd.find_char(':');
		bool parsed = false;
		if (idx < 0) {
			capture_parse("core", cmd, arr[1], parsed);
			continue;
		}
		const String cap = cmd.substr(0, idx);
		if (!has_capture(cap)) {
			continue; // Unknown message.
		}
		capture_parse(cap, cmd.substr(idx + 1), arr[1], parsed);
	}

	if (!p_is_idle) {
		return;
	}
	_apply_pending_reloads();
}

Error RemoteDebugger::_core_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_user);
	r_captured = true;
	if (p_cmd == "reload_scripts") {
		MutexLock lock(rd->mutex);
		rd->pending_reload_paths = p_data;
	} else if (p_cmd == "reload_all_scripts") {
		MutexLock lock(rd->mutex);
		rd->pending_reload_all = true;
	} else if (p_cmd == "breakpoint") {
		ERR_FAIL_COND_V(p_data.size() < 3, ERR_INVALID_DATA);
		const bool set = p_data[2];
		if (set) {
			script_debugger->insert_breakpoint(p_data[1], p_data[0]);
		} else {
			script_debugger->remove_breakpoint(p_data[1], p_data[0]);
		}
	} else if (p_cmd == "set_skip_breakpoints") {
		ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
		script_debugger->set_skip_breakpoints(p_data[0]);
	} else if (p_cmd == "set_ignore_error_breaks") {
		ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
		script_debugger->set_ignore_error_breaks(p_data[0]);
	} else if (p_cmd == "break") {
		script_debugger->debug(script_debugger->get_break_language());
	} else {
		r_captured = false;
	}
	return OK;
}

Error RemoteDebugger::_profiler_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	r_captured = false;
	ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
	ERR_FAIL_COND_V(p_data[0].get_type() != Variant::BOOL, ERR_INVALID_DATA);
	ERR_FAIL_COND_V(!has_profiler(p_cmd), ERR_UNAVAILABLE);
	Array opts;
	if (p_data.size() > 1) { // Optional profiler parameters.
		ERR_FAIL_COND_V(p_data[1].get_type() != Variant::ARRAY, ERR_INVALID_DATA);
		opts = p_data[1];
	}
	r_captured = true;
	profiler_enable(p_cmd, p_data[0], opts);
	return OK;
}

RemoteDebugger::RemoteDebugger(Ref<RemoteDebuggerPeer> p_peer) {
	peer = p_peer;
	max_chars_per_second = _limit_setting("network/limits/debugger/max_chars_per_second", 32768);
	max_errors_per_second = _limit_setting("network/limits/debugger/max_errors_per_second", 400);
	max_warnings_per_second = _limit_setting("network/limits/debugger/max_warnings_per_second", 400);

	Object *perf = Engine::get_singleton() ? Engine::get_singleton()->get_singleton_object("Performance") : nullptr;
	if (perf) {
		performance_profiler = Ref<PerformanceProfiler>(memnew(PerformanceProfiler(perf)));
		performance_profiler->bind("performance");
		profiler_enable("performance", true);
	}

	register_message_capture("core", EngineDebugger::CaptureEntry(this, _core_capture));
	register_message_capture("profiler", EngineDebugger::CaptureEntry(this, _profiler_capture));

	print_handler.callback = _on_print;
	print_handler.userdata = this;
	add_print_handler(&print_handler);

	error_handler.callback = _on_error;
	error_handler.userdata = this;
	add_error_handler(&error_handler);

	messages.insert(Thread::MAIN_ID, List<QueuedMessage>());
}

RemoteDebugger::~RemoteDebugger() {
	remove_print_handler(&print_handler);
	remove_error_handler(&error_handler);
	// The captures point at this object.
	if (has_capture("core")) {
		unregister_message_capture("core");
	}
	if (has_capture("profiler")) {
		unregister_message_capture("profiler");
	}
	performance_profiler.unref();
}
