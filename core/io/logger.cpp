#include "core/io/logger.h"

#include "core/core_globals.h"
#include "core/object/script_backtrace.h"
#include "core/os/memory.h"

#include <cstdio>
#include <iterator>

Logger::FormattedText::FormattedText(const char *p_format, va_list p_list) {
	va_list list_copy;
	va_copy(list_copy, p_list);
	const int len = vsnprintf(stack_buffer, sizeof(stack_buffer), p_format, p_list);
	if (len >= (int)sizeof(stack_buffer)) {
		buffer = (char *)Memory::alloc_static((size_t)len + 1);
		vsnprintf(buffer, (size_t)len + 1, p_format, list_copy);
	}
	va_end(list_copy);
	// A format that cannot be written leaves the buffer undefined.
	length = len;
}

Logger::FormattedText::~FormattedText() {
	if (buffer != stack_buffer) {
		Memory::free_static(buffer);
	}
}

bool Logger::should_print(bool p_err) {
	return (!p_err || CoreGlobals::print_error_enabled) && (p_err || CoreGlobals::print_line_enabled);
}

const Logger::ErrorKindStyle &Logger::get_error_kind_style(ErrorHandlerType p_type) {
	static const ErrorKindStyle styles[] = {
		{ "ERROR", "\x1b[1;31m", "\x1b[0;91m", 3 },
		{ "WARNING", "\x1b[1;33m", "\x1b[0;93m", 5 },
		{ "SCRIPT ERROR", "\x1b[1;35m", "\x1b[0;95m", 10 },
		{ "SHADER ERROR", "\x1b[1;36m", "\x1b[0;96m", 10 },
	};
	static const ErrorKindStyle unknown = { "UNKNOWN ERROR", "\x1b[1;31m", "\x1b[0;91m", 11 };
	// The kind may come from outside the enumeration.
	const int kind = (int)p_type;
	return (kind >= 0 && kind < (int)std::size(styles)) ? styles[kind] : unknown;
}

void Logger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!should_print(true)) {
		return;
	}

	const char *err_type = get_error_kind_style(p_type).label;
	const char *err_details = (p_rationale && *p_rationale) ? p_rationale : p_code;
	log_formatted_error("%s: %s\n", err_type, err_details);
	log_formatted_error("   at: %s (%s:%i)\n", p_function, p_file, p_line);

	for (const Ref<ScriptBacktrace> &backtrace : p_script_backtraces) {
		if (backtrace.is_valid() && !backtrace->is_empty()) {
			log_formatted_error("%s\n", backtrace->format(3, 4).utf8().get_data());
		}
	}
}

void Logger::logf(const char *p_format, ...) {
	if (!should_print(false)) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	log_message(p_format, argp, false);
	va_end(argp);
}

void Logger::log_formatted_error(const char *p_format, ...) {
	if (!should_print(true)) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	log_message(p_format, argp, true);
	va_end(argp);
}

void StdLogger::log_message(const char *p_format, va_list p_list, bool p_err) {
	if (!should_print(p_err)) {
		return;
	}
	if (p_err) {
		vfprintf(stderr, p_format, p_list);
	} else {
		vprintf(p_format, p_list);
		if (_flush_stdout_on_print) {
			fflush(stdout);
		}
	}
}

CompositeLogger::CompositeLogger(const Vector<Logger *> &p_loggers) :
		loggers(p_loggers) {
}

// The copy shares the list's storage; an append made meanwhile copies it.
Vector<Logger *> CompositeLogger::_get_loggers() const {
	MutexLock lock(loggers_mutex);
	return loggers;
}

void CompositeLogger::log_message(const char *p_format, va_list p_list, bool p_err) {
	if (!should_print(p_err)) {
		return;
	}
	const Vector<Logger *> targets = _get_loggers();
	for (Logger *logger : targets) {
		va_list list_copy;
		va_copy(list_copy, p_list);
		logger->log_message(p_format, list_copy, p_err);
		va_end(list_copy);
	}
}

void CompositeLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!should_print(true)) {
		return;
	}
	const Vector<Logger *> targets = _get_loggers();
	for (Logger *logger : targets) {
		logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
	}
}

void CompositeLogger::append_logger(Logger *p_logger) {
	MutexLock lock(loggers_mutex);
	loggers.push_back(p_logger);
}

CompositeLogger::~CompositeLogger() {
	for (int64_t i = 0; i < loggers.size(); ++i) {
		memdelete(loggers[i]);
	}
}
