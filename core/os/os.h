#pragma once

// The platform layer's base: one object per process, reached through
// `OS::get_singleton`. Every printed line and error report goes through it to
// its logger chain. Platform layers derive from it; every operation has a
// neutral answer here so that a bare `OS` can stand in where no platform is
// needed.

#include "core/error/error_macros.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"

#include <atomic>
#include <cstdarg>

class CompositeLogger;
class Logger;
class MainLoop;
class ScriptBacktrace;
class Dictionary;
struct Vector2;
struct Rect2;
template <typename T>
class Ref;

// A process id as the system gives it, widened to 64 bits.
typedef int64_t ProcessID;

class OS {
	static OS *singleton;
	static inline thread_local bool _thread_safe_for_nodes = false;
	// The time the next frame is due, in ticks; only `add_frame_delay` uses it.
	static uint64_t target_ticks;

	String _execpath;
	List<String> _cmdline;
	List<String> _user_args;
	bool _switch_a = true; // No reader in this system.
	bool low_processor_usage_mode = false;
	int low_processor_usage_mode_sleep_usec = 10000;
	bool _delta_smoothing_enabled = false;
	bool _verbose_stdout = false;
	bool _debug_stdout = false;
	String _spare_text; // Emptied at cleanup; no other reader.
	int _exit_code = 0;

	bool _stdout_enabled = true;
	bool _stderr_enabled = true;

	bool restart_on_exit = false;
	List<String> restart_commandline;

	bool _use_benchmark = false;
	String _benchmark_file;

	bool (*has_server_feature_callback)(const String &p_feature) = nullptr;
	bool _auxiliary_flag = false;
	// get_platform_identifier() as has_feature first read it: it names the
	// platform, which stays the same while the process runs.
	std::atomic<bool> _platform_identifier_read{ false };
	String _platform_identifier;

protected:
	friend class Main;

	bool _allow_hidpi = false;
	bool _allow_layered = false;
	bool _writing_movie = false;
	bool _switch_b = false; // Cleared by start-up once the command line is parsed.
	bool _embedded_in_host_window = false;

	CompositeLogger *_logger = nullptr;

	String _current_rendering_driver_name;
	String _current_rendering_method;
	bool _switch_c = false; // No reader in this system.
	bool _separate_thread_render = false;

	// Replaces the logger chain; the OS owns it.
	void _set_logger(CompositeLogger *p_logger) { set_logger(p_logger); }
	void _logv(bool p_err, const char *p_format, va_list p_list) __attribute__((format(printf, 3, 0)));

	// The delay that keeps the frame rate at the maximum or, when nothing is
	// drawn or the low-processor mode is on, at the low-processor sleep.
	static uint64_t _compute_dynamic_delay(bool p_can_draw, bool p_low_processor_mode, uint64_t p_low_processor_sleep_usec, int p_max_fps);
	// The user data folder for these project settings (see `get_user_data_dir`).
	String _user_data_dir_for(const String &p_app_name, bool p_use_custom_dir, const String &p_custom_dir) const;

public:
	enum StdHandleType {
		STD_HANDLE_INVALID,
		STD_HANDLE_CONSOLE,
		STD_HANDLE_FILE,
		STD_HANDLE_PIPE,
		STD_HANDLE_UNKNOWN,
	};

	enum SystemDir {
		SYSTEM_DIR_DESKTOP,
		SYSTEM_DIR_DCIM,
		SYSTEM_DIR_DOCUMENTS,
		SYSTEM_DIR_DOWNLOADS,
		SYSTEM_DIR_MOVIES,
		SYSTEM_DIR_MUSIC,
		SYSTEM_DIR_PICTURES,
		SYSTEM_DIR_RINGTONES,
	};

	// What a native extension's loader passes to `open_dynamic_library`: where
	// to write the path that was actually opened.
	struct OVExtensionData {
		String *r_resolved_path = nullptr;
	};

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

	static OS *get_singleton();

	// Platform start-up and shutdown, in the order the engine calls them.
	virtual void initialize() {}
	virtual void initialize_joypads() {}
	virtual void set_main_loop(MainLoop *p_main_loop) {}
	virtual void delete_main_loop() {}
	virtual void finalize() {}
	virtual void finalize_core() {}

	virtual void set_cmdline(const char *p_execpath, const List<String> &p_args, const List<String> &p_user_args);

	// Feature tags that only the platform knows (see `has_feature`).
	virtual bool _check_internal_feature_support(const String &p_feature) { return false; }

	virtual Vector<String> get_video_adapter_driver_info() const { return Vector<String>(); }
	virtual bool prefers_integrated_gpu() const { return false; }

	virtual String read_string_from_stdin(int64_t p_buffer_size = 1024) { return String(); }
	virtual Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size = 1024) { return Vector<uint8_t>(); }
	virtual StdHandleType get_stdin_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stdout_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stderr_type() const { return STD_HANDLE_UNKNOWN; }

	// Fills the buffer with bytes from the system's entropy source; OK only
	// when every requested byte was written.
	virtual Error get_entropy(uint8_t *r_buffer, int p_bytes);

	virtual String get_system_ca_certificates() { return String(); }

	virtual Vector<String> get_connected_midi_inputs();
	virtual void open_midi_inputs();
	virtual void close_midi_inputs();

	virtual Rect2 calculate_boot_screen_rect(const Vector2 &p_window_size, const Vector2 &p_imgrect_size) const;

	virtual void alert(const String &p_alert, const String &p_title = "ALERT!");

	virtual Error open_dynamic_library(const String &p_path, void *&p_library_handle, OVExtensionData *p_data = nullptr) { return ERR_UNAVAILABLE; }
	virtual Error close_dynamic_library(void *p_library_handle) { return ERR_UNAVAILABLE; }
	virtual Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional = false) { return ERR_UNAVAILABLE; }

	virtual void set_low_processor_usage_mode(bool p_enabled) { low_processor_usage_mode = p_enabled; }
	virtual bool is_in_low_processor_usage_mode() const { return low_processor_usage_mode; }
	virtual void set_low_processor_usage_mode_sleep_usec(int p_usec) { low_processor_usage_mode_sleep_usec = p_usec; }
	virtual int get_low_processor_usage_mode_sleep_usec() const { return low_processor_usage_mode_sleep_usec; }

	virtual Vector<String> get_system_fonts() const { return Vector<String>(); }
	virtual String get_system_font_path(const String &p_font_name, int p_weight = 400, int p_stretch = 100, bool p_italic = false) const { return String(); }
	virtual Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale = String(), const String &p_script = String(), int p_weight = 400, int p_stretch = 100, bool p_italic = false) const { return Vector<String>(); }

	virtual String get_executable_path() const { return _execpath; }

	// Processes. The base starts none: it reports `ERR_UNAVAILABLE` or the neutral answer.
	virtual Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe = nullptr, int *r_exitcode = nullptr, bool read_stderr = false, Mutex *p_pipe_mutex = nullptr, bool p_open_console = false) { return ERR_UNAVAILABLE; }
	virtual Dictionary execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking = true);
	virtual Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id = nullptr, bool p_open_console = false) { return ERR_UNAVAILABLE; }
	virtual Error create_instance(const List<String> &p_arguments, ProcessID *r_child_id = nullptr) { return create_process(get_executable_path(), p_arguments, r_child_id); }
	virtual Error open_with_program(const String &p_program_path, const List<String> &p_paths) { return create_process(p_program_path, p_paths); }
	virtual Error kill(const ProcessID &p_pid) { return ERR_UNAVAILABLE; }
	virtual int get_process_id() const { return -1; }
	virtual bool is_process_running(const ProcessID &p_pid) const { return false; }
	virtual int get_process_exit_code(const ProcessID &p_pid) const { return -1; }
	virtual void vibrate_handheld(int p_duration_ms = 500, float p_amplitude = -1.0) {}

	virtual Error shell_open(const String &p_uri) { return ERR_UNAVAILABLE; }
	virtual Error shell_show_in_file_manager(String p_path, bool p_open_folder = true);
	virtual Error set_cwd(const String &p_cwd) { return ERR_CANT_OPEN; }
	virtual String get_cwd() const { return "."; }

	virtual bool has_environment(const String &p_var) const { return false; }
	virtual String get_environment(const String &p_var) const { return String(); }
	virtual void set_environment(const String &p_var, const String &p_value) const {}
	virtual void unset_environment(const String &p_var) const {}
	virtual void load_shell_environment() const {}

	virtual String get_name() const { return String(); }
	virtual String get_platform_identifier() const { return get_name().to_lower(); }
	virtual String get_distribution_name() const { return String(); }
	virtual String get_version() const { return String(); }
	virtual String get_version_alias() const { return get_version(); }
	virtual List<String> get_cmdline_args() const { return _cmdline; }
	virtual List<String> get_cmdline_user_args() const { return _user_args; }
	virtual List<String> get_cmdline_platform_args() const { return List<String>(); }
	virtual String get_model_name() const { return "GenericDevice"; }

	virtual MainLoop *get_main_loop() const { return nullptr; }
	virtual void notify_startup_progress() {}

	// The current date and time, in UTC or in local time.
	virtual DateTime get_datetime(bool p_utc = false) const;
	virtual TimeZoneInfo get_time_zone_info() const;
	// Seconds since the Unix epoch, with the fraction of a second.
	virtual double get_system_unix_time() const;

	virtual void delay_usec(uint32_t p_usec) const;
	virtual void add_frame_delay(bool p_can_draw, bool p_wake_for_events);
	virtual uint64_t get_frame_delay_usec(bool p_can_draw) const;

	// Microseconds since the process started, from a monotonic clock.
	virtual uint64_t get_ticks_usec() const;
	uint64_t get_ticks_msec() const { return get_ticks_usec() / 1000; }

	virtual bool is_userfs_persistent() const { return true; }
	virtual void set_auxiliary_flag() { _auxiliary_flag = true; }
	virtual bool is_auxiliary_flag_set() const { return _auxiliary_flag; }

	// Text conversion to and from a named encoding; the base has no converter.
	virtual String multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_array) const { return String(); }
	virtual Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const { return Vector<uint8_t>(); }

	virtual void disable_crash_handler() {}
	virtual bool is_disable_crash_handler() const { return false; }
	virtual void initialize_debugging() {}

	virtual uint64_t get_static_memory_usage() const;
	virtual uint64_t get_static_memory_peak_usage() const;
	virtual Dictionary get_memory_info() const;

	virtual String get_locale() const { return "en"; }
	virtual int64_t get_embedded_pack_offset() const { return 0; }

	virtual String get_engine_dir_name() const { return "orvex"; }
	virtual String get_data_path() const { return "."; }
	virtual String get_config_path() const { return "."; }
	virtual String get_cache_path() const { return "."; }
	virtual String get_temp_path() const { return "."; }
	virtual String get_bundle_resources_dir() const { return "."; }
	virtual String get_bundle_icon_file() const { return String(); }
	virtual String get_bundle_icon_name() const { return String(); }

	virtual String get_user_data_dir(const String &p_user_dir) const { return "."; }
	virtual String get_user_data_dir() const;
	virtual String get_resource_dir() const;
	virtual String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const { return "."; }

	virtual Error move_to_trash(const String &p_path) { return FAILED; }

	virtual int get_exit_code() const { return _exit_code; }
	virtual void set_exit_code(int p_code) { _exit_code = p_code; }

	// The number of hardware threads available to the process.
	virtual int get_processor_count() const;
	virtual String get_processor_name() const { return String(); }
	// The number of worker threads the pool starts by default.
	virtual int get_default_worker_count() const;

	virtual String get_unique_id() const { return String(); }
	virtual bool is_sandboxed() const { return false; }
	virtual bool request_permission(const String &p_name) { return true; }
	virtual bool request_permissions() { return true; }
	virtual Vector<String> get_granted_permissions() const { return Vector<String>(); }
	virtual void revoke_granted_permissions() {}

	// Timed sections of start-up and shutdown; the base measures nothing.
	virtual void benchmark_begin_measure(const String &p_context, const String &p_what) {}
	virtual void benchmark_end_measure(const String &p_context, const String &p_what) {}
	virtual void benchmark_dump() {}

	virtual Error setup_remote_filesystem(const String &p_server_host, int p_port, const String &p_password, String &r_project_path);
	virtual int get_preferred_texture_format() const { return 1; }
	virtual void load_platform_extensions() {}

	// Printing: each goes to the logger chain when its stream is enabled.
	void print(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void print_rich(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void printerr(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	// Hands an error report, with the script backtraces captured for it, to the loggers.
	void print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces);

	// Appends a logger to the chain (the chain takes ownership).
	void add_logger(Logger *p_logger);
	// Replaces the whole chain, freeing the previous one.
	void set_logger(CompositeLogger *p_logger);

	void set_stdout_enabled(bool p_enabled) { _stdout_enabled = p_enabled; }
	void set_stderr_enabled(bool p_enabled) { _stderr_enabled = p_enabled; }
	bool is_stdout_enabled() const { return _stdout_enabled; }
	bool is_stderr_enabled() const { return _stderr_enabled; }

	void set_verbose_stdout(bool p_enabled) { _verbose_stdout = p_enabled; }
	bool is_stdout_verbose() const { return _verbose_stdout; }
	bool is_stdout_debug_enabled() const { return _debug_stdout; }

	void set_delta_smoothing(bool p_enabled) { _delta_smoothing_enabled = p_enabled; }
	bool is_delta_smoothing_enabled() const { return _delta_smoothing_enabled; }

	void set_use_benchmark(bool p_use_benchmark) { _use_benchmark = p_use_benchmark; }
	bool is_use_benchmark_set() const { return _use_benchmark; }
	void set_benchmark_file(const String &p_benchmark_file) { _benchmark_file = p_benchmark_file; }
	String get_benchmark_file() const { return _benchmark_file; }

	bool is_layered_allowed() const { return _allow_layered; }
	bool is_hidpi_allowed() const { return _allow_hidpi; }
	bool is_separate_thread_rendering_enabled() const { return _separate_thread_render; }
	String get_current_rendering_driver_name() const { return _current_rendering_driver_name; }
	String get_current_rendering_method() const { return _current_rendering_method; }

	void set_restart_on_exit(bool p_restart, const List<String> &p_restart_arguments);
	bool is_restart_on_exit_set() const { return restart_on_exit; }
	List<String> get_restart_on_exit_arguments() const { return restart_commandline; }

	// Whether a feature tag applies to this run (platform, build, server or project tags).
	bool has_feature(const String &p_feature);
	void set_has_server_feature_callback(bool (*p_callback)(const String &p_feature)) { has_server_feature_callback = p_callback; }

	// Makes text usable as one folder name, or as a relative path when sub-folders are allowed.
	static String sanitize_dir_name(const String &p_name, bool p_allow_paths = false);
	void ensure_user_data_dir();

	// A per-thread mark: the calling thread may touch nodes while it is set.
	// Start-up sets it on the main thread.
	static void set_thread_safe_for_nodes(bool p_safe) { _thread_safe_for_nodes = p_safe; }
	static bool is_thread_safe_for_nodes() { return _thread_safe_for_nodes; }
	void remove_recovery_mode_lock();

	// The language part of the locale ("en" of "en_US").
	String get_locale_language() const;

	// Whether the Command key is the shortcut modifier, so that key names show
	// "Command" where other platforms show "Ctrl". True on this platform.
	virtual bool prefers_command_key() const { return true; }

	OS();
	virtual ~OS();
};
