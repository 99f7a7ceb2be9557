#pragma once

// Sends messages and error reports to the system's unified log under one
// subsystem: messages in the category "engine", each report kind in its own.

#include "core/io/logger.h"

namespace host {
class SysLog;
}

class OsLogLogger : public Logger {
	host::SysLog *log = nullptr;
	host::SysLog *error_log = nullptr;
	host::SysLog *warn_log = nullptr;
	host::SysLog *script_log = nullptr;
	host::SysLog *shader_log = nullptr;

public:
	virtual void log_message(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) override;

	// The subsystem identifier, or null for the engine's own.
	explicit OsLogLogger(const char *p_subsystem);
	// The log handles live as long as the process.
	virtual ~OsLogLogger() {}
};
