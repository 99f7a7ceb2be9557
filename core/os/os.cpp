#include "core/os/os.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/logger.h"
#include "core/io/remote_filesystem_client.h"
#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "core/os/midi_driver.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

OS *OS::singleton = nullptr;
uint64_t OS::target_ticks = 0;

// The frame delay ("--frame-delay", "application/run/frame_delay_msec") and
// the frame-rate cap, from the engine configuration when it exists.
static uint64_t _get_frame_delay_msec() {
	const Engine *engine = Engine::get_singleton();
	return engine ? engine->get_frame_delay_msec() : 0;
}

static int _get_max_fps() {
	const Engine *engine = Engine::get_singleton();
	return engine ? engine->get_max_fps() : 0;
}

// The project's custom feature tags.
static bool _has_custom_feature(const String &p_feature) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings && settings->has_custom_feature(p_feature);
}

// Whether the absolute path names a folder that can be entered.
static bool _is_dir(const String &p_path) {
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	return da.is_valid() && da->change_dir(p_path) == OK;
}

OS *OS::get_singleton() {
	return singleton;
}

/* Logging */

void OS::set_logger(CompositeLogger *p_logger) {
	if (_logger) {
		memdelete(_logger);
	}
	_logger = p_logger;
}

void OS::add_logger(Logger *p_logger) {
	if (!_logger) {
		Vector<Logger *> loggers;
		loggers.push_back(p_logger);
		_logger = memnew(CompositeLogger(loggers));
	} else {
		_logger->append_logger(p_logger);
	}
}

void OS::_logv(bool p_err, const char *p_format, va_list p_list) {
	if (!(p_err ? _stderr_enabled : _stdout_enabled) || !_logger) {
		return;
	}
	_logger->log_message(p_format, p_list, p_err);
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

void OS::alert(const String &p_alert, const String &p_title) {
	fprintf(stderr, "%s: %s\n", p_title.utf8().get_data(), p_alert.utf8().get_data());
}

/* Command line and switches */

void OS::set_cmdline(const char *p_execpath, const List<String> &p_args, const List<String> &p_user_args) {
	_execpath = String::utf8(p_execpath);
	_cmdline = p_args;
	_user_args = p_user_args;
}

void OS::set_restart_on_exit(bool p_restart, const List<String> &p_restart_arguments) {
	restart_on_exit = p_restart;
	restart_commandline = p_restart_arguments;
}

String OS::get_locale_language() const {
	return get_locale().left(3).remove_char('_');
}

/* Feature tags */

namespace {

// A fixed ASCII tag with its length, so that a comparison with a tag that
// differs in length costs one integer test (setting reads test tags often).
struct FeatureName {
	const char *text;
	int length;
};

template <int N>
constexpr FeatureName feature_name(const char (&p_text)[N]) {
	return FeatureName{ p_text, N - 1 };
}

// The tag being tested, measured once.
struct FeatureText {
	const char32_t *text;
	int length;

	explicit FeatureText(const String &p_feature) :
			text(p_feature.get_data()), length(p_feature.length()) {}

	bool is(const FeatureName &p_name) const {
		if (length != p_name.length) {
			return false;
		}
		for (int i = 0; i < length; i++) {
			if (text[i] != (char32_t)(uint8_t)p_name.text[i]) {
				return false;
			}
		}
		return true;
	}
};

// The build: an exported release template of a 64-bit, single-precision,
// threaded engine for the architecture it was compiled for.
constexpr FeatureName build_features[] = {
	feature_name("template"),
	feature_name("template_release"),
	feature_name("release"),
	feature_name("single"),
	feature_name("64"),
#if defined(__x86_64__)
	feature_name("x86_64"),
#elif defined(__aarch64__)
	feature_name("arm64"),
	feature_name("arm"),
#endif
	feature_name("threads"),
};
constexpr FeatureName movie_feature = feature_name("movie");
constexpr FeatureName nothreads_feature = feature_name("nothreads");

// One bit per length of the fixed tags above (all shorter than 64): a tag of
// any other length skips them all.
constexpr uint64_t fixed_feature_lengths() {
	uint64_t mask = (1ull << movie_feature.length) | (1ull << nothreads_feature.length);
	for (const FeatureName &feature : build_features) {
		mask |= 1ull << feature.length;
	}
	return mask;
}

} // namespace

bool OS::has_feature(const String &p_feature) {
	if (!_platform_identifier_read.load(std::memory_order_acquire)) {
		static BinaryMutex identifier_mutex;
		MutexLock lock(identifier_mutex);
		if (!_platform_identifier_read.load(std::memory_order_relaxed)) {
			_platform_identifier = get_platform_identifier();
			_platform_identifier_read.store(true, std::memory_order_release);
		}
	}
	if (p_feature.length() == _platform_identifier.length() && p_feature == _platform_identifier) {
		return true;
	}
	const FeatureText feature(p_feature);
	if (feature.length < 64 && (fixed_feature_lengths() & (1ull << feature.length))) {
		if (feature.is(movie_feature)) {
			return _writing_movie;
		}
		for (const FeatureName &build_feature : build_features) {
			if (feature.is(build_feature)) {
				return true;
			}
		}
		if (feature.is(nothreads_feature)) {
			return false;
		}
	}
	if (_check_internal_feature_support(p_feature)) {
		return true;
	}
	if (has_server_feature_callback && has_server_feature_callback(p_feature)) {
		return true;
	}
	return _has_custom_feature(p_feature);
}

/* User data folder */

String OS::sanitize_dir_name(const String &p_name, bool p_allow_paths) {
	Vector<String> invalid_chars = String(": * ? \" < > |").split(" ");
	String safe_dir_name;
	if (p_allow_paths) {
		// Dots would let a path climb out of its folder.
		invalid_chars.push_back("..");
		safe_dir_name = p_name.replace("\\", "/").replace("//", "/").strip_edges();
	} else {
		invalid_chars.push_back("/");
		invalid_chars.push_back("\\");
		safe_dir_name = p_name.strip_edges();
		// Names that the file system would take for the current or parent folder.
		if (safe_dir_name == ".") {
			safe_dir_name = "dot";
		} else if (safe_dir_name == "..") {
			safe_dir_name = "twodots";
		}
	}
	for (int i = 0; i < invalid_chars.size(); i++) {
		safe_dir_name = safe_dir_name.replace(invalid_chars[i], "-");
	}
	// Trailing dots are dropped by some file systems.
	while (safe_dir_name.ends_with(".")) {
		safe_dir_name = safe_dir_name.substr(0, safe_dir_name.length() - 1);
	}
	return safe_dir_name;
}

String OS::_user_data_dir_for(const String &p_app_name, bool p_use_custom_dir, const String &p_custom_dir) const {
	const String appname = sanitize_dir_name(p_app_name);
	if (!appname.is_empty()) {
		if (p_use_custom_dir) {
			String custom_dir = sanitize_dir_name(p_custom_dir, true);
			if (custom_dir.is_empty()) {
				custom_dir = appname;
			}
			return get_user_data_dir(custom_dir);
		}
		return get_user_data_dir(get_engine_dir_name().path_join("app_userdata").path_join(appname));
	}
	return get_user_data_dir(get_engine_dir_name().path_join("app_userdata").path_join("[unnamed project]"));
}

String OS::get_user_data_dir() const {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr) {
		return _user_data_dir_for(String(), false, String());
	}
	return _user_data_dir_for(settings->get_setting_with_override("application/config/name"), settings->get_setting_with_override("application/config/use_custom_user_dir"), settings->get_setting_with_override("application/config/custom_user_dir_name"));
}

String OS::get_resource_dir() const {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->get_resource_path() : String();
}

void OS::ensure_user_data_dir() {
	const String dd = get_user_data_dir();
	if (_is_dir(dd)) {
		return;
	}
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ERR_FAIL_COND(da.is_null());
	Error err = da->make_dir_recursive(dd);
	ERR_FAIL_COND_MSG(err != OK, vformat("Error attempting to create data dir: %s.", dd));
}

void OS::remove_recovery_mode_lock() {
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (da.is_valid()) {
		da->remove(get_user_data_dir().path_join(".recovery_mode_lock"));
	}
}

Error OS::setup_remote_filesystem(const String &p_server_host, int p_port, const String &p_password, String &r_project_path) {
	// The client keeps nothing between synchronisations, so one made for the
	// call serves as well as one kept with the OS.
	RemoteFilesystemClient client;
	return client.synchronize_with_server(p_server_host, p_port, p_password, r_project_path);
}

Error OS::shell_show_in_file_manager(String p_path, bool p_open_folder) {
	p_path = p_path.trim_prefix("file://");
	if (!_is_dir(p_path)) {
		p_path = p_path.get_base_dir();
	}
	p_path = String("file://") + p_path;
	return shell_open(p_path);
}

/* Drawing */

Rect2 OS::calculate_boot_screen_rect(const Vector2 &p_window_size, const Vector2 &p_imgrect_size) const {
	Rect2 screenrect;
	if (p_window_size.x > p_window_size.y) {
		// Scale by height.
		screenrect.size.y = p_window_size.y;
		screenrect.size.x = p_imgrect_size.x * p_window_size.y / p_imgrect_size.y;
		screenrect.position.x = (p_window_size.x - screenrect.size.x) / 2;
	} else {
		// Scale by width.
		screenrect.size.x = p_window_size.x;
		screenrect.size.y = p_imgrect_size.y * p_window_size.x / p_imgrect_size.x;
		screenrect.position.y = (p_window_size.y - screenrect.size.y) / 2;
	}
	return screenrect;
}

/* Processes */

Dictionary OS::execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking) {
	return Dictionary();
}

/* Memory */

uint64_t OS::get_static_memory_usage() const {
	return Memory::get_mem_usage();
}

uint64_t OS::get_static_memory_peak_usage() const {
	return Memory::get_mem_max_usage();
}

Dictionary OS::get_memory_info() const {
	Dictionary meminfo;
	meminfo["physical"] = -1;
	meminfo["free"] = -1;
	meminfo["available"] = -1;
	meminfo["stack"] = -1;
	return meminfo;
}

/* MIDI */

Vector<String> OS::get_connected_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		return MIDIDriver::get_singleton()->get_connected_inputs();
	}
	Vector<String> list;
	ERR_FAIL_V_MSG(list, vformat("MIDI input isn't supported on %s.", get_name()));
}

void OS::open_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		MIDIDriver::get_singleton()->open();
	} else {
		ERR_PRINT(vformat("MIDI input isn't supported on %s.", get_name()));
	}
}

void OS::close_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		MIDIDriver::get_singleton()->close();
	} else {
		ERR_PRINT(vformat("MIDI input isn't supported on %s.", get_name()));
	}
}

/* Processors */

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

/* Time */

// Read once when the process starts; the tick counters count from here.
static const std::chrono::steady_clock::time_point _ticks_start = std::chrono::steady_clock::now();

uint64_t OS::get_ticks_usec() const {
	return (uint64_t)std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - _ticks_start).count();
}

void OS::delay_usec(uint32_t p_usec) const {
	// Sleeps the whole time even when signals interrupt it.
	std::this_thread::sleep_for(std::chrono::microseconds(p_usec));
}

uint64_t OS::_compute_dynamic_delay(bool p_can_draw, bool p_low_processor_mode, uint64_t p_low_processor_sleep_usec, int p_max_fps) {
	uint64_t dynamic_delay = 0;
	if (!p_can_draw || p_low_processor_mode) {
		dynamic_delay = p_low_processor_sleep_usec;
	}
	if (p_max_fps >= 1) {
		dynamic_delay = MAX(dynamic_delay, (uint64_t)(1000000 / p_max_fps));
	}
	return dynamic_delay;
}

uint64_t OS::get_frame_delay_usec(bool p_can_draw) const {
	const uint64_t frame_delay = _get_frame_delay_msec();
	return frame_delay * 1000 + _compute_dynamic_delay(p_can_draw, is_in_low_processor_usage_mode(), (uint64_t)MAX(0, get_low_processor_usage_mode_sleep_usec()), _get_max_fps());
}

void OS::add_frame_delay(bool p_can_draw, bool p_wake_for_events) {
	const uint64_t frame_delay = _get_frame_delay_msec();
	if (frame_delay) {
		// Frame delays past the 32-bit microsecond range sleep in parts.
		uint64_t left = frame_delay * 1000;
		while (left > 0) {
			const uint32_t part = (uint32_t)MIN(left, (uint64_t)UINT32_MAX);
			delay_usec(part);
			left -= part;
		}
	}

	const uint64_t dynamic_delay = _compute_dynamic_delay(p_can_draw, is_in_low_processor_usage_mode(), (uint64_t)MAX(0, get_low_processor_usage_mode_sleep_usec()), _get_max_fps());
	if (dynamic_delay == 0) {
		return;
	}
	target_ticks += dynamic_delay;
	uint64_t current_ticks = get_ticks_usec();
	if (current_ticks < target_ticks) {
		delay_usec((uint32_t)MIN(target_ticks - current_ticks, (uint64_t)UINT32_MAX));
	}
	current_ticks = get_ticks_usec();
	// A late frame does not let the next ones run without sleep, and an early
	// one does not make them wait longer than one delay.
	const uint64_t lowest = current_ticks > dynamic_delay ? current_ticks - dynamic_delay : 0;
	target_ticks = MAX(target_ticks, lowest);
	target_ticks = MIN(target_ticks, current_ticks + dynamic_delay);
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

// Prints a report through the OS with the call stacks of the script languages
// at this moment, without their variables.
static void _print_error_with_backtraces(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	OS *os = OS::get_singleton();
	if (!os) {
		return;
	}
	Vector<Ref<ScriptBacktrace>> script_backtraces = ScriptServer::capture_script_backtraces(false);
	os->print_error(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type, script_backtraces);
}

OS::OS() {
	// The first OS of the process is the singleton; a later one never replaces it.
	if (singleton == nullptr) {
		singleton = this;
		_err_set_print_func(&_print_error_with_backtraces);
	}
	Vector<Logger *> loggers;
	loggers.push_back(memnew(StdLogger));
	set_logger(memnew(CompositeLogger(loggers)));
}

OS::~OS() {
	if (_logger) {
		memdelete(_logger);
		_logger = nullptr;
	}
	if (singleton == this) {
		_err_set_print_func(nullptr);
		singleton = nullptr;
	}
}
