#pragma once

// The script-facing logger base class, and the bridge that forwards the
// engine's log to every script logger.

#include "core/io/logger.h"
#include "core/object/ovvirtual.h"
#include "core/object/ref_counted.h"
#include "core/object/script_backtrace.h"
#include "core/os/mutex.h"
#include "core/templates/local_vector.h"
#include "core/variant/typed_array.h"

namespace CoreBind {

// A logger that scripts (and native extensions) derive from: every message and
// error report the engine logs reaches its two hooks.
class Logger : public RefCounted {
	OVCLASS(Logger, RefCounted);

public:
	enum ErrorType {
		ERROR_TYPE_ERROR,
		ERROR_TYPE_WARNING,
		ERROR_TYPE_SCRIPT,
		ERROR_TYPE_SHADER,
	};

protected:
	static void _bind_methods();

	OVVIRTUAL(_log_error, const String &, const String &, int, const String &, const String &, bool, int, const TypedArray<ScriptBacktrace> &)
	OVVIRTUAL(_log_message, const String &, bool)

public:
	// The C strings are UTF-8.
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const TypedArray<ScriptBacktrace> &p_script_backtraces);
	virtual void log_message(const String &p_text, bool p_error);
};

// The bridge between the OS's logger chain and the script loggers; the
// script-facing OS knows it as OS::LoggerBind. It forwards every message and
// error report to each script logger in the order they were added, on the
// thread that logged.
class LoggerBind : public ::Logger {
public:
	// The script loggers. Each operation takes the list's lock, so the list
	// may change while other threads log; the loggers are called on a copy,
	// outside the lock, and stay alive through it.
	class Loggers {
		::Mutex mutex;
		LocalVector<Ref<CoreBind::Logger>> list;

	public:
		// The index of the logger, or -1.
		int64_t find(const Ref<CoreBind::Logger> &p_logger) const;
		void push_back(const Ref<CoreBind::Logger> &p_logger);
		// Later loggers move down by one.
		void remove_at(uint32_t p_index);
		// Removes the first entry holding the logger; false when none does.
		bool erase(const Ref<CoreBind::Logger> &p_logger);
		uint32_t size() const;
		bool is_empty() const { return size() == 0; }
		// Drops every reference; a logger whose last one this was is freed.
		void clear();
		// A copy of the list, holding a reference to each logger.
		LocalVector<Ref<CoreBind::Logger>> get_copy() const;
	};

	Loggers loggers;

	virtual void log_message(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) override;
};

} // namespace CoreBind

VARIANT_ENUM_CAST(CoreBind::Logger::ErrorType);
