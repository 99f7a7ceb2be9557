#pragma once

// The platform layer's base: one object per process, reached through
// `OS::get_singleton`. Every printed line and error report goes through it to
// its logger chain.

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <cstdarg>

class CompositeLogger;
class Logger;
class ScriptBacktrace;
template <typename T>
class Ref;

class OS {
	static OS *singleton;

	bool _verbose_stdout = false;
	bool _stdout_enabled = true;
	bool _stderr_enabled = true;

protected:
	CompositeLogger *_logger = nullptr;

	// Replaces the logger chain; the OS owns it.
	void _set_logger(CompositeLogger *p_logger);
	void _logv(bool p_err, const char *p_format, va_list p_list) __attribute__((format(printf, 3, 0)));

public:
	static OS *get_singleton();

	void print(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void print_rich(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void printerr(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	// Hands an error report, with the script backtraces captured for it, to the loggers.
	void print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces);

	void set_stdout_enabled(bool p_enabled) { _stdout_enabled = p_enabled; }
	void set_stderr_enabled(bool p_enabled) { _stderr_enabled = p_enabled; }
	bool is_stdout_enabled() const { return _stdout_enabled; }
	bool is_stderr_enabled() const { return _stderr_enabled; }

	void set_verbose_stdout(bool p_enabled) { _verbose_stdout = p_enabled; }
	bool is_stdout_verbose() const { return _verbose_stdout; }

	// Converts text into the named encoding; the base has no converter.
	virtual Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const;

	// The number of hardware threads available to the process.
	virtual int get_processor_count() const;
	// The number of worker threads the pool starts by default.
	virtual int get_default_worker_count() const;

	// Microseconds since the process started, from a monotonic clock.
	virtual uint64_t get_ticks_usec() const;
	uint64_t get_ticks_msec() const { return get_ticks_usec() / 1000; }

	OS();
	virtual ~OS();
};
