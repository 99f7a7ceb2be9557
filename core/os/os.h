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

	// Whether the Command key is the shortcut modifier, so that key names show
	// "Command" where other platforms show "Ctrl". True on this platform.
	virtual bool prefers_command_key() const { return true; }

	// A calendar date and time as the system reports it.
	struct DateTime {
		int64_t year = 0;
		uint32_t month = 1; // 1-12.
		uint8_t day = 1;
		uint8_t weekday = 0; // 0 is Sunday.
		uint8_t hour = 0;
		uint8_t minute = 0;
		uint8_t second = 0;
		bool dst = false;
	};

	// The local time zone: its offset from UTC in minutes (east positive) and its name.
	struct TimeZoneInfo {
		int32_t bias = 0;
		String name;
	};

	// The current date and time, in UTC or in local time.
	virtual DateTime get_datetime(bool p_utc = false) const;
	virtual TimeZoneInfo get_time_zone_info() const;
	// Seconds since the Unix epoch, with the fraction of a second.
	virtual double get_system_unix_time() const;

	// Microseconds since the process started, from a monotonic clock.
	virtual uint64_t get_ticks_usec() const;
	uint64_t get_ticks_msec() const { return get_ticks_usec() / 1000; }

	// Fills the buffer with bytes from the system's entropy source; OK only
	// when every requested byte was written.
	virtual Error get_entropy(uint8_t *r_buffer, int p_bytes);

	OS();
	virtual ~OS();
};
