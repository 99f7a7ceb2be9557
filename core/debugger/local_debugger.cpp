#include "core/debugger/local_debugger.h"

#include "core/debugger/script_debugger.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/sort_array.h"

#include <cstdio>

struct LocalDebugger::ConsoleScriptsProfiler {
	typedef ScriptLanguage::ProfilingInfo ScriptLanguageProfilingInfo;

	struct ProfileInfoSort {
		bool operator()(const ScriptLanguageProfilingInfo &A, const ScriptLanguageProfilingInfo &B) const {
			return A.total_time > B.total_time;
		}
	};

	double frame_time = 0;
	uint64_t last_print_usec = 0;
	Vector<ScriptLanguageProfilingInfo> entries;

	static uint64_t _ticks_usec() {
		return OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
	}

	// The share of x in total, in whole percent; 0 when there is no total
	// (a zero frame time would otherwise divide by zero).
	static String _percent(double p_value, double p_total) {
		if (p_total <= 0.0) {
			return "0";
		}
		return String::num_int64((int64_t)(p_value * 100 / p_total));
	}

	void toggle(bool p_enable, const Array &p_opts) {
		if (p_enable) {
			for (int i = 0; i < ScriptServer::get_language_count(); i++) {
				ScriptServer::get_language(i)->profiling_start();
			}
			print_line("BEGIN PROFILING");
			entries.resize(16384 * 2);
		} else {
			_print_frame_data(true);
			for (int i = 0; i < ScriptServer::get_language_count(); i++) {
				ScriptServer::get_language(i)->profiling_stop();
			}
		}
	}

	void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
		frame_time = p_frame_time;
		_print_frame_data(false);
	}

	void _print_frame_data(bool p_accumulated) {
		const uint64_t diff = _ticks_usec() - last_print_usec;
		if (diff < 1000000 && !p_accumulated) {
			return;
		}
		last_print_usec = _ticks_usec();

		int ofs = 0;
		ScriptLanguageProfilingInfo *ptr = entries.ptrw();
		for (int i = 0; i < ScriptServer::get_language_count(); i++) {
			if (ofs >= entries.size()) {
				break;
			}
			if (p_accumulated) {
				ofs += ScriptServer::get_language(i)->profiling_get_accumulated_data(&ptr[ofs], entries.size() - ofs);
			} else {
				ofs += ScriptServer::get_language(i)->profiling_get_frame_data(&ptr[ofs], entries.size() - ofs);
			}
		}

		SortArray<ScriptLanguageProfilingInfo, ProfileInfoSort> sort;
		sort.sort(ptr, ofs);

		uint64_t script_time_us = 0;
		for (int i = 0; i < ofs; i++) {
			script_time_us += ptr[i].self_time;
		}
		const double script_time = ((script_time_us) / 1e6);
		const double total_time = p_accumulated ? script_time : frame_time;

		if (!p_accumulated) {
			print_line("FRAME: total: " + String::num(total_time) + " script: " + String::num(script_time) + "/" + _percent(script_time, total_time) + " %");
		} else {
			print_line("ACCUMULATED: total: " + String::num(total_time));
		}

		for (int i = 0; i < ofs; i++) {
			print_line(String::num_int64(i) + ":" + String(ptr[i].signature));
			const double tt = ((ptr[i].total_time) / 1e6);
			const double st = ((ptr[i].self_time) / 1e6);
			print_line("\ttotal: " + String::num(tt) + "/" + _percent(tt, total_time) + " % \tself: " + String::num(st) + "/" + _percent(st, total_time) + " % tcalls: " + String::num_uint64(ptr[i].call_count));
		}
	}

	ConsoleScriptsProfiler() {
		last_print_usec = _ticks_usec();
	}
};

static void _scripts_profiler_toggle(void *p_user, bool p_enable, const Array &p_opts) {
	static_cast<LocalDebugger::ConsoleScriptsProfiler *>(p_user)->toggle(p_enable, p_opts);
}

static void _scripts_profiler_tick(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	static_cast<LocalDebugger::ConsoleScriptsProfiler *>(p_user)->tick(p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

static String _frame_line(ScriptLanguage *p_lang, int p_level, const char *p_marker) {
	return String(p_marker) + "Frame " + String::num_int64(p_level) + " - " + p_lang->debug_get_stack_level_source(p_level) + ":" + String::num_int64(p_lang->debug_get_stack_level_line(p_level)) + " in function '" + p_lang->debug_get_stack_level_function(p_level) + "'";
}

static void _print_banner(ScriptLanguage *p_lang, int p_level) {
	print_line("\nDebugger Break, Reason: '" + p_lang->debug_get_error() + "'");
	print_line(_frame_line(p_lang, p_level, "*"));
	print_line("Enter \"help\" for assistance.");
}

static void _print_help() {
	print_line("Built-In Debugger command list:\n");
	print_line("\tc,continue\t\t Continue execution.");
	print_line("\tbt,backtrace\t\t Show stack trace (frames).");
	print_line("\tfr,frame <frame>:\t Change current frame.");
	print_line("\tlv,locals\t\t Show local variables for current frame.");
	print_line("\tmv,members\t\t Show member variables for \"this\" in frame.");
	print_line("\tgv,globals\t\t Show global variables.");
	print_line("\tp,print <expr>\t\t Execute and print variable in expression.");
	print_line("\ts,step\t\t\t Step to next line.");
	print_line("\tn,next\t\t\t Next line.");
	print_line("\tfin,finish\t\t Step out of current frame.");
	print_line("\tbr,break [source:line]\t List all breakpoints or place a breakpoint.");
	print_line("\tdelete [source:line]:\t Delete one/all breakpoints.");
	print_line("\tset [key=value]:\t List all options, or set one.");
	print_line("\tq,quit\t\t\t Quit application.");
}

Pair<String, int> LocalDebugger::to_breakpoint(const String &p_line) {
	const int sp = p_line.rfind_char(':');
	if (sp == -1) {
		print_line("Error: Invalid breakpoint format. Expected [source:line]");
		return Pair<String, int>("", -1);
	}
	Pair<String, int> breakpoint;
	breakpoint.first = script_debugger->find_breakpoint_source(p_line.left(sp).strip_edges());
	breakpoint.second = p_line.substr(sp).strip_edges().to_int();
	return breakpoint;
}

// Adds (or removes) the breakpoint that p_text ("source:line") names.
static void _edit_breakpoint(const String &p_text, bool p_add) {
	const Pair<String, int> breakpoint = LocalDebugger::to_breakpoint(p_text);
	const String &source = breakpoint.first;
	const int linenr = breakpoint.second;
	if (source.is_empty()) {
		return;
	}
	ScriptDebugger *script_debugger = EngineDebugger::get_script_debugger();
	if (p_add) {
		script_debugger->insert_breakpoint(linenr, source);
		print_line("Added breakpoint at " + source + ":" + String::num_int64(linenr));
	} else {
		script_debugger->remove_breakpoint(linenr, source);
		print_line("Removed breakpoint at " + source + ":" + String::num_int64(linenr));
	}
}

void LocalDebugger::print_variables(const List<String> &p_names, const List<Variant> &p_values, const String &p_variable_prefix) {
	const List<Variant>::Element *V = p_values.front();
	for (const String &name : p_names) {
		if (!V) {
			break;
		}
		const String value = V->get();
		if (p_variable_prefix.is_empty()) {
			print_line(name + ": " + value);
		} else {
			print_line(name + ":");
			const Vector<String> lines = value.split("\n");
			for (const String &line : lines) {
				print_line(p_variable_prefix + line);
			}
		}
		V = V->next();
	}
}

void LocalDebugger::debug(bool p_can_continue, bool p_is_error_breakpoint) {
	MutexLock lock(prompt_mutex);
	_debug_locked(p_is_error_breakpoint);
}

void LocalDebugger::_debug_locked(bool p_is_error_breakpoint) {
	ScriptLanguage *script_lang = script_debugger->get_break_language();
	if (p_is_error_breakpoint && script_debugger->is_ignoring_error_breaks()) {
		return;
	}
	// A break with no script language breaking on this thread has no stack
	// to show or step in.
	ERR_FAIL_NULL(script_lang);

	if (!target_function.is_empty()) {
		const String current_function = script_lang->debug_get_stack_level_function(0);
		if (current_function != target_function) {
			script_debugger->set_depth(0);
			script_debugger->set_lines_left(1);
			return;
		}
		target_function = "";
	}

	_print_banner(script_lang, 0);
	const int total_frames = script_lang->debug_get_stack_level_count();
	int current_frame = 0;

	while (true) {
		OS::get_singleton()->print("debug> ");
		const String line = OS::get_singleton()->read_string_from_stdin(1024).strip_edges();
		const String variable_prefix = options["variable_prefix"];

		if (line.is_empty() && !feof(stdin)) {
			_print_banner(script_lang, current_frame);
		} else if (line == "c" || line == "continue") {
			break;
		} else if (line == "bt" || line == "breakpoint") {
			for (int i = 0; i < total_frames; i++) {
				print_line(_frame_line(script_lang, i, i == current_frame ? "*" : " "));
			}
		} else if (line.begins_with("fr") || line.begins_with("frame")) {
			if (line.get_slice_count(" ") == 1) {
				print_line(_frame_line(script_lang, current_frame, "*"));
			} else {
				const int frame = line.get_slicec(' ', 1).to_int();
				if (frame < 0 || frame >= total_frames) {
					print_line("Error: Invalid frame.");
				} else {
					current_frame = frame;
					print_line(_frame_line(script_lang, frame, "*"));
				}
			}
		} else if (line.begins_with("set")) {
			if (line.get_slice_count(" ") == 1) {
				for (const KeyValue<String, String> &E : options) {
					print_line("\t" + E.key + "=" + E.value);
				}
			} else {
				const String key_value = line.get_slicec(' ', 1);
				const int value_pos = key_value.find_char('=');
				if (value_pos < 0) {
					print_line("Error: Invalid set format. Use: set key=value");
				} else {
					const String key = key_value.left(value_pos);
					if (!options.has(key)) {
						print_line("Error: Unknown option " + key);
					} else {
						options[key] = key_value.substr(value_pos + 1).replace("\\t", "\t");
					}
				}
			}
		} else if (line == "lv" || line == "locals") {
			List<String> locals;
			List<Variant> values;
			script_lang->debug_get_stack_level_locals(current_frame, &locals, &values, -1, -1);
			print_variables(locals, values, variable_prefix);
		} else if (line == "gv" || line == "globals") {
			List<String> globals;
			List<Variant> values;
			script_lang->debug_get_globals(&globals, &values, -1, -1);
			print_variables(globals, values, variable_prefix);
		} else if (line == "mv" || line == "members") {
			List<String> members;
			List<Variant> values;
			script_lang->debug_get_stack_level_members(current_frame, &members, &values, -1, -1);
			print_variables(members, values, variable_prefix);
		} else if (line.begins_with("p") || line.begins_with("print")) {
			if (line.find_char(' ') < 0) {
				print_line("Usage: print <expression>");
			} else {
				const String expr = line.split(" ", true, 1)[1];
				print_line(script_lang->debug_parse_stack_level_expression(current_frame, expr, -1, -1));
			}
		} else if (line == "s" || line == "step") {
			script_debugger->set_depth(-1);
			script_debugger->set_lines_left(1);
			break;
		} else if (line == "n" || line == "next") {
			script_debugger->set_depth(0);
			script_debugger->set_lines_left(1);
			break;
		} else if (line == "o" || line == "out") {
			script_debugger->set_depth(1);
			script_debugger->set_lines_left(1);
			break;
		} else if (line == "fin" || line == "finish") {
			const String current_function = script_lang->debug_get_stack_level_function(0);
			bool found = false;
			for (int i = 0; i < total_frames; i++) {
				target_function = script_lang->debug_get_stack_level_function(i);
				if (target_function != current_function) {
					found = true;
					break;
				}
			}
			if (found) {
				script_debugger->set_depth(0);
				script_debugger->set_lines_left(1);
				break;
			}
			print_line("Error: Reached last frame.");
			target_function = "";
		} else if (line.begins_with("br") || line.begins_with("break")) {
			if (line.get_slice_count(" ") <= 1) {
				const HashMap<int, HashSet<StringName>> breakpoints = script_debugger->get_breakpoints();
				if (breakpoints.is_empty()) {
					print_line("No Breakpoints.");
					continue;
				}
				print_line("Breakpoint(s): " + String::num_int64(breakpoints.size()));
				for (const KeyValue<int, HashSet<StringName>> &E : breakpoints) {
					print_line("\t" + String(*E.value.begin()) + ":" + String::num_int64(E.key));
				}
			} else {
				_edit_breakpoint(line.get_slicec(' ', 1), true);
			}
		} else if (line == "q" || line == "quit" || (line.is_empty() && feof(stdin))) {
			script_debugger->clear_breakpoints();
			script_debugger->set_depth(-1);
			script_debugger->set_lines_left(-1);
			MainLoop *main_loop = OS::get_singleton()->get_main_loop();
			if (main_loop && main_loop->get_class() == "SceneTree") {
				main_loop->call("quit");
			}
			break;
		} else if (line.begins_with("delete")) {
			if (line.get_slice_count(" ") <= 1) {
				script_debugger->clear_breakpoints();
			} else {
				_edit_breakpoint(line.get_slicec(' ', 1), false);
			}
		} else if (line == "h" || line == "help") {
			_print_help();
		} else {
			print_line("Error: Invalid command, enter \"help\" for assistance.");
		}
	}
}

void LocalDebugger::send_message(const String &p_message, const Array &p_args) {
	// Nothing to send to: the console debugger has no peer.
}

void LocalDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) {
	_err_print_error(p_func.utf8().get_data(), p_file.utf8().get_data(), p_line, p_err.utf8().get_data(), p_descr.utf8().get_data(), p_editor_notify, p_type);
}

LocalDebugger::LocalDebugger() {
	options["variable_prefix"] = "";

	scripts_profiler = memnew(ConsoleScriptsProfiler);
	ProfilerEntry scr_prof(scripts_profiler, &_scripts_profiler_toggle, nullptr, &_scripts_profiler_tick);
	register_profiler("scripts", scr_prof);
}

LocalDebugger::~LocalDebugger() {
	unregister_profiler("scripts");
	memdelete(scripts_profiler);
}
