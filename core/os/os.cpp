#include "core/os/os.h"

#include "core/io/logger.h"

#include <sched.h>

#include <chrono>
#include <thread>

OS *OS::singleton = nullptr;

OS *OS::get_singleton() {
	return singleton;
}

void OS::_set_logger(CompositeLogger *p_logger) {
	if (_logger) {
		memdelete(_logger);
	}
	_logger = p_logger;
}

void OS::_logv(bool p_err, const char *p_format, va_list p_list) {
	if (!(p_err ? _stderr_enabled : _stdout_enabled) || !_logger) {
		return;
	}
	_logger->logv(p_format, p_list, p_err);
}

void OS::print(const char *p_format, ...) {
	va_list argp;
	va_start(argp, p_format);
	_logv(false, p_format, argp);
	va_end(argp);
}

// The text has already been converted to terminal codes by the caller.
void OS::print_rich(const char *p_format, ...) {
	va_list argp;
	va_start(argp, p_format);
	_logv(false, p_format, argp);
	va_end(argp);
}

void OS::printerr(const char *p_format, ...) {
	va_list argp;
	va_start(argp, p_format);
	_logv(true, p_format, argp);
	va_end(argp);
}

void OS::print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!_stderr_enabled || !_logger) {
		return;
	}
	_logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
}

Vector<uint8_t> OS::string_to_multibyte(const String &p_encoding, const String &p_string) const {
	return Vector<uint8_t>();
}

int OS::get_processor_count() const {
#if defined(__linux__)
	// The processors this process may run on (a CPU mask set with taskset counts).
	cpu_set_t set;
	if (sched_getaffinity(0, sizeof(set), &set) == 0) {
		return MAX(1, CPU_COUNT(&set));
	}
#endif
	return MAX(1, (int)std::thread::hardware_concurrency());
}

int OS::get_default_worker_count() const {
	return get_processor_count();
}

// Read once when the process starts; the tick counters count from here.
static const std::chrono::steady_clock::time_point _ticks_start = std::chrono::steady_clock::now();

uint64_t OS::get_ticks_usec() const {
	return (uint64_t)std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - _ticks_start).count();
}

OS::OS() {
	// The first OS of the process is the singleton; a later one never replaces it.
	if (singleton == nullptr) {
		singleton = this;
	}
	Vector<Logger *> loggers;
	loggers.push_back(memnew(StdLogger));
	_set_logger(memnew(CompositeLogger(loggers)));
}

OS::~OS() {
	if (_logger) {
		memdelete(_logger);
		_logger = nullptr;
	}
	if (singleton == this) {
		singleton = nullptr;
	}
}
