#pragma once

// Sinks of printed lines and error reports.

#include "core/error/error_macros.h"
#include "core/os/mutex.h"
#include "core/templates/vector.h"

#include <cstdarg>

class ScriptBacktrace;
template <typename T>
class Ref;

class Logger {
protected:
	static bool should_print(bool p_err);

	// printf-style text, formatted into a buffer on the stack or, when it is
	// longer, on the heap; invalid when the format cannot be written.
	class FormattedText {
		char stack_buffer[1024];
		char *buffer = stack_buffer;
		int length = -1;

	public:
		bool is_valid() const { return length >= 0; }
		const char *get_data() const { return buffer; }
		int get_length() const { return length; }

		FormattedText(const char *p_format, va_list p_list) __attribute__((format(printf, 2, 0)));
		FormattedText(const FormattedText &) = delete;
		FormattedText &operator=(const FormattedText &) = delete;
		~FormattedText();
	};

	static inline bool _flush_stdout_on_print = true;

public:
	// How a report kind is shown: its label, the terminal colours of its first
	// line and the indentation of the lines below it. Any kind outside 0-3 is
	// shown as "UNKNOWN ERROR".
	struct ErrorKindStyle {
		const char *label;
		const char *bold_color;
		const char *regular_color;
		int indent;
	};
	static const ErrorKindStyle &get_error_kind_style(ErrorHandlerType p_type);

	static void set_flush_on_print(bool p_value) { _flush_stdout_on_print = p_value; }

	virtual void log_message(const char *p_format, va_list p_list, bool p_err) __attribute__((format(printf, 2, 0))) = 0;
	// The two-line report, then each script backtrace that has frames.
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces);

	void logf(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	// Writes through log_message as error output while error printing is on.
	void log_formatted_error(const char *p_format, ...) __attribute__((format(printf, 2, 3)));

	virtual ~Logger() {}
};

// Writes to the process's standard output and error.
class StdLogger : public Logger {
public:
	virtual void log_message(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
	virtual ~StdLogger() {}
};

// Passes everything to each of its loggers in order; owns them. Loggers may
// be appended while other threads log: each call works on a snapshot of the
// list taken under the lock, and the loggers are called outside it, so a
// logger that prints on its own re-enters the chain without deadlocking.
class CompositeLogger : public Logger {
	Vector<Logger *> loggers;
	mutable BinaryMutex loggers_mutex;

	Vector<Logger *> _get_loggers() const;

public:
	explicit CompositeLogger(const Vector<Logger *> &p_loggers);

	virtual void log_message(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) override;

	void append_logger(Logger *p_logger);

	virtual ~CompositeLogger();
};
