#include "drivers/apple/os_log_logger.h"

#include "core/object/script_backtrace.h"
#include "core/os/memory.h"
#include "platform/host/sys_log.h"

#include <cstdio>
#include <cstring>

// Logged under when the application gives no identifier of its own.
static const char *DEFAULT_SUBSYSTEM = "org.orvexengine.orvex";

// Formats the arguments: into the buffer when they fit, else into a block from
// the memory layer, which the caller frees. Null when formatting fails.
static char *_format(char *r_buffer, size_t p_buffer_size, const char *p_format, va_list p_list) __attribute__((format(printf, 3, 0)));
static char *_format(char *r_buffer, size_t p_buffer_size, const char *p_format, va_list p_list) {
	va_list list_copy;
	va_copy(list_copy, p_list);
	const int len = vsnprintf(r_buffer, p_buffer_size, p_format, p_list);
	char *text = r_buffer;
	if (len < 0) {
		text = nullptr;
	} else if ((size_t)len >= p_buffer_size) {
		text = (char *)Memory::alloc_static((size_t)len + 1);
		vsnprintf(text, (size_t)len + 1, p_format, list_copy);
	}
	va_end(list_copy);
	return text;
}

static void _write_formatted(host::SysLog *p_log, host::SysLog::Type p_type, const char *p_format, ...) __attribute__((format(printf, 3, 4)));
static void _write_formatted(host::SysLog *p_log, host::SysLog::Type p_type, const char *p_format, ...) {
	char buffer[1024] = {};
	va_list list;
	va_start(list, p_format);
	char *text = _format(buffer, sizeof(buffer), p_format, list);
	va_end(list);
	if (!text) {
		return;
	}
	p_log->write(p_type, text);
	if (text != buffer) {
		Memory::free_static(text);
	}
}

void OsLogLogger::log_message(const char *p_format, va_list p_list, bool p_err) {
	char buffer[1024] = {};
	char *text = _format(buffer, sizeof(buffer), p_format, p_list);
	if (!text) {
		return;
	}
	const host::SysLog::Type type = p_err ? host::SysLog::TYPE_ERROR : host::SysLog::TYPE_INFO;
	if (log->enabled(type)) {
		log->write(type, text);
	}
	if (text != buffer) {
		Memory::free_static(text);
	}
}

void OsLogLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	host::SysLog *target = error_log;
	host::SysLog::Type type = host::SysLog::TYPE_ERROR;
	switch (p_type) {
		case ERROR_TYPE_WARNING:
			target = warn_log;
			type = host::SysLog::TYPE_DEFAULT;
			break;
		case ERROR_TYPE_SCRIPT:
			target = script_log;
			break;
		case ERROR_TYPE_SHADER:
			target = shader_log;
			break;
		default:
			break;
	}

	const char *err_details = (p_rationale && p_rationale[0]) ? p_rationale : p_code;

	const int indent = get_error_kind_style(p_type).indent;
	String backtraces;
	for (const Ref<ScriptBacktrace> &backtrace : p_script_backtraces) {
		if (backtrace.is_valid() && !backtrace->is_empty()) {
			backtraces += "\n";
			backtraces += backtrace->format(indent, 4);
		}
	}

	if (!target->enabled(type)) {
		return;
	}
	if (backtraces.is_empty()) {
		_write_formatted(target, type, "%s:%d:%s(): %s %s", p_file, p_line, p_function, err_details, p_code);
	} else {
		_write_formatted(target, type, "%s:%d:%s(): %s %s%s", p_file, p_line, p_function, err_details, p_code, backtraces.utf8().get_data());
	}
}

OsLogLogger::OsLogLogger(const char *p_subsystem) {
	const char *subsystem = p_subsystem;
	if (!subsystem) {
		subsystem = DEFAULT_SUBSYSTEM;
		host::SysLog *default_log = host::SysLog::get_default();
		if (default_log->enabled(host::SysLog::TYPE_INFO)) {
			_write_formatted(default_log, host::SysLog::TYPE_INFO, "Missing subsystem for os_log logging; using %s", subsystem);
		}
	}
	log = host::SysLog::create(subsystem, "engine");
	error_log = host::SysLog::create(subsystem, "ERROR");
	warn_log = host::SysLog::create(subsystem, "WARNING");
	script_log = host::SysLog::create(subsystem, "SCRIPT ERROR");
	shader_log = host::SysLog::create(subsystem, "SHADER ERROR");
}
