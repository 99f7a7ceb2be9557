#include "core/core_bind_logger.h"

#include "core/core_globals.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"

#include <cstdio>
#include <cstring>

namespace CoreBind {

/* Logger */

void Logger::_bind_methods() {
	OVVIRTUAL_BIND(_log_error, "function", "file", "line", "code", "rationale", "editor_notify", "error_type", "script_backtraces");
	OVVIRTUAL_BIND(_log_message, "message", "error");

	BIND_ENUM_CONSTANT(ERROR_TYPE_ERROR);
	BIND_ENUM_CONSTANT(ERROR_TYPE_WARNING);
	BIND_ENUM_CONSTANT(ERROR_TYPE_SCRIPT);
	BIND_ENUM_CONSTANT(ERROR_TYPE_SHADER);
}

void Logger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const TypedArray<ScriptBacktrace> &p_script_backtraces) {
	_ovvirtual__log_error_call(String::utf8(p_function), String::utf8(p_file), p_line, String::utf8(p_code), String::utf8(p_rationale), p_editor_notify, (int)p_type, p_script_backtraces);
}

void Logger::log_message(const String &p_text, bool p_error) {
	_ovvirtual__log_message_call(p_text, p_error);
}

/* LoggerBind::Loggers */

int64_t LoggerBind::Loggers::find(const Ref<CoreBind::Logger> &p_logger) const {
	MutexLock lock(mutex);
	for (uint32_t i = 0; i < list.size(); i++) {
		if (list[i] == p_logger) {
			return i;
		}
	}
	return -1;
}

void LoggerBind::Loggers::push_back(const Ref<CoreBind::Logger> &p_logger) {
	MutexLock lock(mutex);
	list.push_back(p_logger);
}

void LoggerBind::Loggers::remove_at(uint32_t p_index) {
	// The removed reference goes after the lock: freeing a logger may log.
	Ref<CoreBind::Logger> removed;
	uint32_t count;
	{
		MutexLock lock(mutex);
		count = list.size();
		if (p_index < count) {
			removed = list[p_index];
			list.remove_at(p_index);
			return;
		}
	}
	// Reported outside the lock, since the report itself reaches the loggers.
	ERR_FAIL_INDEX(p_index, count);
}

bool LoggerBind::Loggers::erase(const Ref<CoreBind::Logger> &p_logger) {
	// Declared before the lock, so released after it.
	Ref<CoreBind::Logger> removed;
	MutexLock lock(mutex);
	for (uint32_t i = 0; i < list.size(); i++) {
		if (list[i] == p_logger) {
			removed = list[i];
			list.remove_at(i);
			return true;
		}
	}
	return false;
}

uint32_t LoggerBind::Loggers::size() const {
	MutexLock lock(mutex);
	return list.size();
}

void LoggerBind::Loggers::clear() {
	LocalVector<Ref<CoreBind::Logger>> removed;
	{
		MutexLock lock(mutex);
		removed = std::move(list);
		list.reset();
	}
}

LocalVector<Ref<CoreBind::Logger>> LoggerBind::Loggers::get_copy() const {
	MutexLock lock(mutex);
	return list;
}

/* LoggerBind */

// Set while this thread runs the script loggers: whatever they print or
// report themselves goes to the other loggers of the chain only, so a logger
// cannot re-enter itself without end.
static thread_local bool in_script_logger = false;

namespace {
struct ScriptLoggerGuard {
	ScriptLoggerGuard() { in_script_logger = true; }
	~ScriptLoggerGuard() { in_script_logger = false; }
};
} // namespace

void LoggerBind::log_message(const char *p_format, va_list p_list, bool p_err) {
	if (!should_print(p_err) || in_script_logger) {
		return;
	}

	String text;
	{
		const FormattedText formatted(p_format, p_list);
		if (!formatted.is_valid()) {
			return;
		}
		text = String::utf8(formatted.get_data(), formatted.get_length());
	}

	const LocalVector<Ref<CoreBind::Logger>> targets = loggers.get_copy();
	ScriptLoggerGuard guard;
	for (const Ref<CoreBind::Logger> &logger : targets) {
		logger->log_message(text, p_err);
	}
}

void LoggerBind::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!should_print(true) || in_script_logger) {
		return;
	}

	TypedArray<ScriptBacktrace> backtraces;
	backtraces.resize(p_script_backtraces.size());
	for (int64_t i = 0; i < p_script_backtraces.size(); i++) {
		backtraces[i] = Variant(p_script_backtraces[i].ptr());
	}

	const LocalVector<Ref<CoreBind::Logger>> targets = loggers.get_copy();
	ScriptLoggerGuard guard;
	for (const Ref<CoreBind::Logger> &logger : targets) {
		logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, (CoreBind::Logger::ErrorType)p_type, backtraces);
	}
}

} // namespace CoreBind
