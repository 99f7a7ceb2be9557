#include "core/os/os.h"

#include "core/io/logger.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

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

Error OS::get_entropy(uint8_t *r_buffer, int p_bytes) {
	// getentropy delivers at most 256 bytes per call.
	int left = p_bytes;
	int ofs = 0;
	do {
		int chunk = MIN(left, 256);
		ERR_FAIL_COND_V(getentropy(r_buffer + ofs, chunk), FAILED);
		left -= chunk;
		ofs += chunk;
	} while (left > 0);
	return OK;
}

OS::DateTime OS::get_datetime(bool p_utc) const {
	const time_t now = ::time(nullptr);
	struct tm parts = {};
	if (p_utc) {
		gmtime_r(&now, &parts);
	} else {
		localtime_r(&now, &parts);
	}
	DateTime dt;
	dt.year = (int64_t)parts.tm_year + 1900;
	dt.month = (uint32_t)parts.tm_mon + 1;
	dt.day = (uint8_t)parts.tm_mday;
	dt.weekday = (uint8_t)parts.tm_wday;
	dt.hour = (uint8_t)parts.tm_hour;
	dt.minute = (uint8_t)parts.tm_min;
	dt.second = (uint8_t)parts.tm_sec;
	dt.dst = !p_utc && parts.tm_isdst > 0;
	return dt;
}

OS::TimeZoneInfo OS::get_time_zone_info() const {
	const time_t now = ::time(nullptr);
	struct tm parts = {};
	localtime_r(&now, &parts);
	TimeZoneInfo info;
	info.bias = (int32_t)(parts.tm_gmtoff / 60);
	info.name = String(parts.tm_zone ? parts.tm_zone : "");
	return info;
}

double OS::get_system_unix_time() const {
	struct timespec now = {};
	clock_gettime(CLOCK_REALTIME, &now);
	return (double)now.tv_sec + (double)now.tv_nsec / 1000000000.0;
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
