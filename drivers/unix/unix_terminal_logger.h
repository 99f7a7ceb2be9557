#pragma once

// The terminal's logger on Unix systems: error reports are written to standard
// error as two coloured lines (kind and text, then the source location) and
// the script backtraces; messages go out as the standard logger writes them.

#include "core/io/logger.h"

class UnixTerminalLogger : public StdLogger {
public:
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) override;

	virtual ~UnixTerminalLogger() {}
};
