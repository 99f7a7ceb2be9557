#pragma once

// The layer of the OS that every POSIX platform shares: clocks, dates, the
// environment, dynamic libraries, the standard streams, processes and text
// conversion over the system C library.

#include "core/os/mutex.h"
#include "core/os/os.h"
#include "core/templates/hash_map.h"

#include <sys/types.h>

#include <cstddef>

class OS_Unix : public OS {
	struct ProcessInfo {
		mutable bool is_running = true;
		mutable int exit_code = -1;
	};
	// The children started with pipes or detached; exists between
	// `initialize_core` and `finalize_core`. Guarded by `process_map_mutex`.
	HashMap<ProcessID, ProcessInfo> *process_map = nullptr;
	Mutex process_map_mutex;

	// Whether the child is still running; once it has ended, its exit code
	// goes to r_status. Called with `process_map_mutex` held.
	bool _check_pid_is_running(const pid_t p_pid, int *r_status) const;

	// The text conversion entry points, found when the OS is constructed.
	typedef void *ov_iconv_t;
	bool _iconv_ok = false;
	ov_iconv_t (*ov_iconv_open)(const char *p_to_code, const char *p_from_code) = nullptr;
	size_t (*ov_iconv)(ov_iconv_t p_cd, char **p_in_buf, size_t *p_in_left, char **p_out_buf, size_t *p_out_left) = nullptr;
	int (*ov_iconv_close)(ov_iconv_t p_cd) = nullptr;
	const char *(*ov_locale_charset)() = nullptr;

	void _load_iconv();
	void _setup_clock();

	StdHandleType _get_std_handle_type(int p_fd) const;

public:
	// Installs the file, folder, pipe, socket and address implementations,
	// creates the process table and starts the clock; the platform calls it
	// before anything opens a file or starts a process.
	virtual void initialize_core();
	// Deletes the process table; the last call of shutdown.
	virtual void finalize_core() override;

	virtual Vector<String> get_video_adapter_driver_info() const override;

	virtual String read_string_from_stdin(int64_t p_buffer_size = 1024) override;
	virtual Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size = 1024) override;
	virtual StdHandleType get_stdin_type() const override;
	virtual StdHandleType get_stdout_type() const override;
	virtual StdHandleType get_stderr_type() const override;

	virtual Error get_entropy(uint8_t *r_buffer, int p_bytes) override;

	virtual Error open_dynamic_library(const String &p_path, void *&p_library_handle, OVExtensionData *p_data = nullptr) override;
	virtual Error close_dynamic_library(void *p_library_handle) override;
	virtual Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional = false) override;

	virtual String get_executable_path() const override;

	virtual Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe = nullptr, int *r_exitcode = nullptr, bool read_stderr = false, Mutex *p_pipe_mutex = nullptr, bool p_open_console = false) override;
	virtual Dictionary execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking = true) override;
	virtual Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id = nullptr, bool p_open_console = false) override;
	virtual Error kill(const ProcessID &p_pid) override;
	virtual int get_process_id() const override;
	virtual bool is_process_running(const ProcessID &p_pid) const override;
	virtual int get_process_exit_code(const ProcessID &p_pid) const override;

	virtual Error set_cwd(const String &p_cwd) override;
	virtual String get_cwd() const override;

	virtual bool has_environment(const String &p_var) const override;
	virtual String get_environment(const String &p_var) const override;
	virtual void set_environment(const String &p_var, const String &p_value) const override;
	virtual void unset_environment(const String &p_var) const override;

	virtual String get_name() const override;
	virtual String get_distribution_name() const override;
	virtual String get_version() const override;

	virtual DateTime get_datetime(bool p_utc = false) const override;
	virtual TimeZoneInfo get_time_zone_info() const override;
	virtual double get_system_unix_time() const override;

	virtual void delay_usec(uint32_t p_usec) const override;
	virtual uint64_t get_ticks_usec() const override;

	virtual String multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_array) const override;
	virtual Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const override;

	virtual void initialize_debugging() override;

	virtual Dictionary get_memory_info() const override;

	virtual String get_locale() const override;

	virtual String get_temp_path() const override;

	virtual String get_user_data_dir(const String &p_user_dir) const override;
	using OS::get_user_data_dir;

	OS_Unix();
	virtual ~OS_Unix();
};
