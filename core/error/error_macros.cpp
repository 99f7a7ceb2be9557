#include "core/error/error_macros.h"

#include "core/core_globals.h"
#include "core/os/memory.h"
#include "core/string/ustring.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

static ErrorHandlerList *error_handler_list = nullptr;
static thread_local bool is_printing_error = false;
static void (*fatal_flush_hook)() = nullptr;
static std::atomic<ErrorPrintFunc> print_func = nullptr;

static const char *_error_type_label(ErrorHandlerType p_type) {
	switch (p_type) {
		case ERROR_TYPE_ERROR:
			return "ERROR";
		case ERROR_TYPE_WARNING:
			return "WARNING";
		case ERROR_TYPE_SCRIPT:
			return "SCRIPT ERROR";
		case ERROR_TYPE_SHADER:
			return "SHADER ERROR";
	}
	return "UNKNOWN ERROR";
}

// The plain two-line report, written straight to standard error.
static void _err_print_plain(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, ErrorHandlerType p_type) {
	const char *text = (p_message && p_message[0]) ? p_message : p_error;
	fprintf(stderr, "%s: %s\n", _error_type_label(p_type), text ? text : "");
	if (p_function && p_file) {
		fprintf(stderr, "   at: %s (%s:%i)\n", p_function, p_file, p_line);
	}
}

void add_error_handler(ErrorHandlerList *p_handler) {
	// A record added twice is linked once, at the head.
	remove_error_handler(p_handler);

	lock_global_mutex();
	p_handler->next = error_handler_list;
	error_handler_list = p_handler;
	unlock_global_mutex();
}

void remove_error_handler(const ErrorHandlerList *p_handler) {
	lock_global_mutex();
	ErrorHandlerList *prev = nullptr;
	ErrorHandlerList *l = error_handler_list;
	while (l) {
		if (l == p_handler) {
			if (prev) {
				prev->next = l->next;
			} else {
				error_handler_list = l->next;
			}
			break;
		}
		prev = l;
		l = l->next;
	}
	unlock_global_mutex();
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	if (!CoreGlobals::print_ready) {
		_err_print_plain(p_function, p_file, p_line, p_error, p_message, p_type);
		return;
	}

	if (is_printing_error) {
		// Reported from inside a report on this thread: print plainly and pass nothing on.
		fprintf(stderr, "While attempting to print an error, another error was printed:\n");
		_err_print_plain(p_function, p_file, p_line, p_error, p_message, p_type);
		return;
	}

	is_printing_error = true;

	const ErrorPrintFunc printer = print_func.load(std::memory_order_acquire);
	if (printer) {
		printer(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
	} else {
		_err_print_plain(p_function, p_file, p_line, p_error, p_message, p_type);
	}

	lock_global_mutex();
	for (ErrorHandlerList *l = error_handler_list; l; l = l->next) {
		l->callback(l->userdata, p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
	}
	unlock_global_mutex();

	is_printing_error = false;
}

void _err_print_error_plain(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify, ErrorHandlerType p_type) {
	_err_print_error(p_function, p_file, p_line, p_error, "", p_editor_notify, p_type);
}

void _err_print_error_short(const char *p_function, const char *p_file, int p_line, const char *p_error) {
	_err_print_error(p_function, p_file, p_line, p_error, "", false, ERROR_TYPE_ERROR);
}

// UTF-8 bytes of a String, or the empty text.
static const char *_utf8_or_empty(const CharString &p_str) {
	return p_str.size() ? p_str.get_data() : &CharString::_null;
}

void _err_print_error_string(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify, ErrorHandlerType p_type) {
	CharString err = p_error.utf8();
	_err_print_error(p_function, p_file, p_line, _utf8_or_empty(err), "", p_editor_notify, p_type);
}

void _err_print_error_with_detail(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	CharString msg = p_message.utf8();
	_err_print_error(p_function, p_file, p_line, p_error, _utf8_or_empty(msg), p_editor_notify, p_type);
}

void _err_print_error_strings(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	CharString err = p_error.utf8();
	CharString msg = p_message.utf8();
	_err_print_error(p_function, p_file, p_line, _utf8_or_empty(err), _utf8_or_empty(msg), p_editor_notify, p_type);
}

void error_print_msg_cstr(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message) {
	_err_print_error(p_function, p_file, p_line, p_error, p_message, false, ERROR_TYPE_ERROR);
}

void error_print_msg_string(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message) {
	_err_print_error_with_detail(p_function, p_file, p_line, p_error, p_message, false, ERROR_TYPE_ERROR);
}

static String _index_error_text(int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, bool p_fatal) {
	String fstr(p_fatal ? "FATAL: " : "");
	return fstr + "Index " + p_index_str + " = " + String::num_int64(p_index) + " is out of bounds (" + p_size_str + " = " + String::num_int64(p_size) + ").";
}

void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message, bool p_editor_notify, bool p_fatal) {
	CharString err = _index_error_text(p_index, p_size, p_index_str, p_size_str, p_fatal).utf8();
	_err_print_error(p_function, p_file, p_line, _utf8_or_empty(err), p_message, p_editor_notify, ERROR_TYPE_ERROR);
}

void _err_print_index_error_string(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify, bool p_fatal) {
	CharString msg = p_message.utf8();
	_err_print_index_error(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str, _utf8_or_empty(msg), p_editor_notify, p_fatal);
}

void _err_flush_stdout() {
	fflush(stdout);
}

void _err_set_print_func(ErrorPrintFunc p_func) {
	print_func.store(p_func, std::memory_order_release);
}

void _err_set_fatal_flush_hook(void (*p_hook)()) {
	fatal_flush_hook = p_hook;
}

void _err_fatal_stop() {
	// Flush every log so the fatal report survives the stop.
	_err_flush_stdout();
	fflush(stderr);
	if (fatal_flush_hook) {
		fatal_flush_hook();
	}
	__builtin_trap();
}
