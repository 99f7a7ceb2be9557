#pragma once

// Sinks of printed lines and error reports.

#include "core/error/error_macros.h"
#include "core/templates/vector.h"

#include <cstdarg>

class ScriptBacktrace;
template <typename T>
class Ref;

class Logger {
protected:
	static bool should_log(bool p_err);

	static inline bool _flush_stdout_on_print = true;

public:
	static void set_flush_stdout_on_print(bool value) { _flush_stdout_on_print = value; }

	virtual void logv(const char *p_format, va_list p_list, bool p_err) __attribute__((format(printf, 2, 0))) = 0;
	// The two-line report, then each script backtrace that has frames.
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces);

	void logf(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void logf_error(const char *p_format, ...) __attribute__((format(printf, 2, 3)));

	virtual ~Logger() {}
};

// Writes to the process's standard output and error.
class StdLogger : public Logger {
public:
	virtual void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
	virtual ~StdLogger() {}
};

// Passes everything to each of its loggers in order; owns them.
class CompositeLogger : public Logger {
	Vector<Logger *> loggers;

public:
	explicit CompositeLogger(const Vector<Logger *> &p_loggers);

	virtual void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) override;

	void add_logger(Logger *p_logger);

	virtual ~CompositeLogger();
};
