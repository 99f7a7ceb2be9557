#include "drivers/unix/os_unix.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/logger.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "drivers/apple/thread_apple.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "drivers/unix/file_access_unix_pipe.h"
#include "drivers/unix/ip_unix.h"
#include "drivers/unix/net_socket_unix.h"
#include "drivers/unix/unix_terminal_logger.h"
#include "platform/host/machine.h"

#include <dlfcn.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The tick clock: microseconds per counter tick, and the scaled counter value
// when the clock was set up. Written once by `initialize_core`.
static double _clock_scale = 0;
static uint64_t _clock_start = 0;

// Text that the system hands over (environment, paths) is UTF-8; bytes that
// are not are taken one character each.
static String _decode_system_text(const char *p_text) {
	String ret;
	if (ret.append_utf8(p_text) == OK) {
		return ret;
	}
	return String::latin1(p_text);
}

static const char *_locale_charset() {
	return nl_langinfo(CODESET);
}

void OS_Unix::_load_iconv() {
	// The C library carries the converter; the charset of the locale comes
	// from the locale's own description.
	ov_iconv_open = [](const char *p_to_code, const char *p_from_code) -> ov_iconv_t { return (ov_iconv_t)iconv_open(p_to_code, p_from_code); };
	ov_iconv = [](ov_iconv_t p_cd, char **p_in_buf, size_t *p_in_left, char **p_out_buf, size_t *p_out_left) -> size_t { return iconv((iconv_t)p_cd, p_in_buf, p_in_left, p_out_buf, p_out_left); };
	ov_iconv_close = [](ov_iconv_t p_cd) -> int { return iconv_close((iconv_t)p_cd); };
	ov_locale_charset = _locale_charset;
	_iconv_ok = ov_iconv_open && ov_iconv && ov_iconv_close && ov_locale_charset;
}

void OS_Unix::_setup_clock() {
	host::machine::TimeBase info;
	int ret = host::machine::get_time_base(info);
	ERR_FAIL_COND_MSG(ret != 0, "OS CLOCK IS NOT WORKING!");
	_clock_scale = ((double)info.numer / (double)info.denom) / 1000.0;
	_clock_start = (uint64_t)((double)host::machine::absolute_time() * _clock_scale);
}

void OS_Unix::initialize_core() {
	FileAccess::create_func[FileAccess::ACCESS_RESOURCES] = FileAccess::_create_builtin<FileAccessUnix>;
	FileAccess::create_func[FileAccess::ACCESS_USERDATA] = FileAccess::_create_builtin<FileAccessUnix>;
	FileAccess::create_func[FileAccess::ACCESS_FILESYSTEM] = FileAccess::_create_builtin<FileAccessUnix>;
	FileAccess::create_func[FileAccess::ACCESS_NAMED_PIPE] = FileAccess::_create_builtin<FileAccessUnixPipe>;
	DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
	DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_USERDATA);
	DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);

	NetSocketUnix::register_factory();
	IPUnix::register_factory();

	process_map = memnew((HashMap<ProcessID, ProcessInfo>));
	_setup_clock();
}

void OS_Unix::finalize_core() {
	if (process_map) {
		memdelete(process_map);
		process_map = nullptr;
	}
	NetSocketUnix::cleanup();
}

Vector<String> OS_Unix::get_video_adapter_driver_info() const {
	return Vector<String>();
}

/* Standard streams */

String OS_Unix::read_string_from_stdin(int64_t p_buffer_size) {
	// The line reader needs room for at least its terminating zero.
	ERR_FAIL_COND_V(p_buffer_size <= 0, String());
	Vector<uint8_t> data;
	ERR_FAIL_COND_V(data.resize(p_buffer_size) != OK, String());
	// The line reader takes a 32-bit count; a larger buffer is used in part.
	const int count = (int)MIN(p_buffer_size, (int64_t)INT_MAX);
	if (!fgets((char *)data.ptrw(), count, stdin)) {
		return String();
	}
	String ret;
	ret.append_utf8((const char *)data.ptr());
	return ret.replace("\r\n", "\n").rstrip("\n");
}

Vector<uint8_t> OS_Unix::read_buffer_from_stdin(int64_t p_buffer_size) {
	ERR_FAIL_COND_V(p_buffer_size <= 0, Vector<uint8_t>());
	Vector<uint8_t> data;
	ERR_FAIL_COND_V(data.resize(p_buffer_size) != OK, Vector<uint8_t>());
	const ssize_t len = read(STDIN_FILENO, data.ptrw(), (size_t)p_buffer_size);
	if (len <= 0) {
		return Vector<uint8_t>();
	}
	data.resize(len);
	return data;
}

OS::StdHandleType OS_Unix::_get_std_handle_type(int p_fd) const {
	if (p_fd < 0) {
		return STD_HANDLE_INVALID;
	}
	if (isatty(p_fd)) {
		return STD_HANDLE_CONSOLE;
	}
	struct stat statbuf;
	if (fstat(p_fd, &statbuf) < 0) {
		return STD_HANDLE_UNKNOWN;
	}
	if (S_ISFIFO(statbuf.st_mode)) {
		return STD_HANDLE_PIPE;
	}
	if (S_ISREG(statbuf.st_mode) || S_ISLNK(statbuf.st_mode)) {
		return STD_HANDLE_FILE;
	}
	return STD_HANDLE_UNKNOWN;
}

OS::StdHandleType OS_Unix::get_stdin_type() const {
	return _get_std_handle_type(stdin ? fileno(stdin) : -1);
}

OS::StdHandleType OS_Unix::get_stdout_type() const {
	return _get_std_handle_type(stdout ? fileno(stdout) : -1);
}

OS::StdHandleType OS_Unix::get_stderr_type() const {
	return _get_std_handle_type(stderr ? fileno(stderr) : -1);
}

/* Entropy */

Error OS_Unix::get_entropy(uint8_t *r_buffer, int p_bytes) {
	// One call of the system's entropy source gives at most 256 bytes.
	int left = p_bytes;
	int ofs = 0;
	do {
		const int chunk = MIN(left, 256);
		ERR_FAIL_COND_V(getentropy(r_buffer + ofs, chunk), FAILED);
		left -= chunk;
		ofs += chunk;
	} while (left > 0);
	return OK;
}

/* Dynamic libraries */

Error OS_Unix::open_dynamic_library(const String &p_path, void *&p_library_handle, OVExtensionData *p_data) {
	String path = p_path;

	if (FileAccess::exists(path) && path.is_relative_path()) {
		// A relative path that exists is taken as a path, not a name for the
		// loader to search its library folders with.
		path = "./" + path;
	}
	if (!FileAccess::exists(path)) {
		// Next to the executable.
		path = get_executable_path().get_base_dir().path_join(p_path.get_file());
	}
	if (!FileAccess::exists(path)) {
		// In the library folder beside the executable's.
		path = get_executable_path().get_base_dir().path_join("../lib").path_join(p_path.get_file());
	}
	ERR_FAIL_COND_V(!FileAccess::exists(path), ERR_FILE_NOT_FOUND);

	p_library_handle = dlopen(path.utf8().get_data(), RTLD_NOW);
	ERR_FAIL_NULL_V_MSG(p_library_handle, ERR_CANT_OPEN, vformat("Can't open dynamic library: %s. Error: %s.", p_path, dlerror()));

	if (p_data != nullptr && p_data->r_resolved_path != nullptr) {
		*p_data->r_resolved_path = path;
	}
	return OK;
}

Error OS_Unix::close_dynamic_library(void *p_library_handle) {
	if (dlclose(p_library_handle)) {
		return FAILED;
	}
	return OK;
}

Error OS_Unix::get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional) {
	dlerror(); // Clear any pending error.
	p_symbol_handle = dlsym(p_library_handle, p_name.utf8().get_data());
	const char *error = dlerror();
	if (error != nullptr) {
		ERR_FAIL_COND_V_MSG(!p_optional, ERR_CANT_RESOLVE, "Can't resolve symbol " + p_name + ". Error: " + error + ".");
		return ERR_CANT_RESOLVE;
	}
	return OK;
}

/* Paths */

String OS_Unix::get_executable_path() const {
	char dummy[1] = {};
	uint32_t size = 1;
	host::machine::get_executable_path(dummy, &size);
	char *resolved_path = (char *)Memory::alloc_static(size + 1);
	uint32_t buffer_size = size + 1;
	memset(resolved_path, 0, buffer_size);
	if (host::machine::get_executable_path(resolved_path, &buffer_size) != 0) {
		WARN_PRINT("MAXPATHLEN is too small");
	}
	resolved_path[size] = 0;
	String path;
	path.append_utf8(resolved_path);
	Memory::free_static(resolved_path);
	return path;
}

Error OS_Unix::set_cwd(const String &p_cwd) {
	if (chdir(p_cwd.utf8().get_data()) != 0) {
		return ERR_CANT_OPEN;
	}
	return OK;
}

String OS_Unix::get_cwd() const {
	char real_current_dir_name[2048];
	ERR_FAIL_NULL_V(getcwd(real_current_dir_name, 2048), ".");
	return _decode_system_text(real_current_dir_name);
}

String OS_Unix::get_temp_path() const {
	return "/tmp";
}

String OS_Unix::get_user_data_dir(const String &p_user_dir) const {
	return get_data_path().path_join(p_user_dir);
}

/* Environment */

bool OS_Unix::has_environment(const String &p_var) const {
	return getenv(p_var.utf8().get_data()) != nullptr;
}

String OS_Unix::get_environment(const String &p_var) const {
	const char *val = getenv(p_var.utf8().get_data());
	if (val == nullptr) {
		return String();
	}
	return _decode_system_text(val);
}

void OS_Unix::set_environment(const String &p_var, const String &p_value) const {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.contains_char('='), vformat("Invalid environment variable name '%s', cannot be empty or include '='.", p_var));
	int err = setenv(p_var.utf8().get_data(), p_value.utf8().get_data(), /* overwrite: */ 1);
	ERR_FAIL_COND_MSG(err != 0, vformat("Failed setting environment variable '%s', the system is out of memory.", p_var));
}

void OS_Unix::unset_environment(const String &p_var) const {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.contains_char('='), vformat("Invalid environment variable name '%s', cannot be empty or include '='.", p_var));
	unsetenv(p_var.utf8().get_data());
}

String OS_Unix::get_locale() const {
	if (!has_environment("LANG")) {
		return "en";
	}
	String locale = get_environment("LANG");
	const int tp = locale.find_char('.');
	if (tp != -1) {
		locale = locale.substr(0, tp);
	}
	return locale;
}

/* Identity */

String OS_Unix::get_name() const {
	return "Unix";
}

String OS_Unix::get_distribution_name() const {
	return String();
}

String OS_Unix::get_version() const {
	return String();
}

/* Time */

OS::DateTime OS_Unix::get_datetime(bool p_utc) const {
	time_t t = ::time(nullptr);
	struct tm lt = {};
	if (p_utc) {
		gmtime_r(&t, &lt);
	} else {
		localtime_r(&t, &lt);
	}
	DateTime ret;
	ret.year = 1900 + (int64_t)lt.tm_year;
	ret.month = (uint32_t)(lt.tm_mon + 1);
	ret.day = (uint8_t)lt.tm_mday;
	ret.weekday = (uint8_t)lt.tm_wday;
	ret.hour = (uint8_t)lt.tm_hour;
	ret.minute = (uint8_t)lt.tm_min;
	ret.second = (uint8_t)lt.tm_sec;
	ret.dst = lt.tm_isdst != 0;
	return ret;
}

OS::TimeZoneInfo OS_Unix::get_time_zone_info() const {
	time_t t = ::time(nullptr);
	struct tm lt = {};
	localtime_r(&t, &lt);
	char name[16] = {};
	strftime(name, 16, "%Z", &lt);
	name[15] = 0;
	TimeZoneInfo ret;
	ret.name = String::latin1(name);

	char bias_buf[16] = {};
	strftime(bias_buf, 16, "%z", &lt);
	bias_buf[15] = 0;
	int bias = 0;
	sscanf(bias_buf, "%d", &bias);

	// The offset reads as hhmm: +0545 is five hours and 45 minutes.
	const int hh = bias / 100;
	const int mm = bias % 100;
	ret.bias = hh * 60 + mm;
	return ret;
}

double OS_Unix::get_system_unix_time() const {
	struct timeval tv_now;
	gettimeofday(&tv_now, nullptr);
	return (double)tv_now.tv_sec + double(tv_now.tv_usec) / 1000000;
}

void OS_Unix::delay_usec(uint32_t p_usec) const {
	struct timespec requested = { (time_t)(p_usec / 1000000), (long)(p_usec % 1000000) * 1000 };
	struct timespec remaining;
	while (nanosleep(&requested, &remaining) == -1 && errno == EINTR) {
		requested = remaining;
	}
}

uint64_t OS_Unix::get_ticks_usec() const {
	const uint64_t longtime = (uint64_t)((double)host::machine::absolute_time() * _clock_scale);
	return longtime - _clock_start;
}

/* Debugging */

void OS_Unix::initialize_debugging() {
	// The interrupt hook only serves the script debugger, which this build
	// does not have; there is nothing to stop at.
}

/* Memory */

Dictionary OS_Unix::get_memory_info() const {
	Dictionary meminfo;
	meminfo["physical"] = -1;
	meminfo["free"] = -1;
	meminfo["available"] = -1;
	meminfo["stack"] = -1;

	uint64_t phy_mem = 0;
	if (host::machine::get_memsize(phy_mem) < 0) {
		ERR_PRINT(vformat("Could not get hw.memsize, error code: %d - %s", errno, strerror(errno)));
		phy_mem = 0;
	}

	host::machine::VMStatistics vmstat;
	if (host::machine::get_vm_statistics(vmstat) != 0) {
		ERR_PRINT("Could not get host vm statistics.");
	}
	// Purgeable and file-backed pages can be had back at once: not in use.
	const uint64_t pages = vmstat.active_count + vmstat.inactive_count + vmstat.speculative_count + vmstat.wire_count + vmstat.compressor_page_count - vmstat.purgeable_count - vmstat.external_page_count;
	const uint64_t used = host::machine::get_page_size() * pages;

	host::machine::SwapUsage swap_used;
	if (host::machine::get_swap_usage(swap_used) < 0) {
		ERR_PRINT(vformat("Could not get vm.swapusage, error code: %d - %s", errno, strerror(errno)));
	}

	if (phy_mem != 0) {
		meminfo["physical"] = (int64_t)phy_mem;
	}
	if (used != 0) {
		meminfo["free"] = (int64_t)(phy_mem - used);
	}
	if (phy_mem - used + swap_used.avail != 0) {
		meminfo["available"] = (int64_t)(phy_mem - used + swap_used.avail);
	}

	rlimit stackinfo = {};
	getrlimit(RLIMIT_STACK, &stackinfo);
	if (stackinfo.rlim_cur != 0) {
		meminfo["stack"] = (int64_t)stackinfo.rlim_cur;
	}
	return meminfo;
}

OS_Unix::OS_Unix() {
	_load_iconv();
	// Threads the engine starts from now on get their priority's service class.
	ThreadApple::initialize();

	Vector<Logger *> loggers;
	loggers.push_back(memnew(UnixTerminalLogger));
	set_logger(memnew(CompositeLogger(loggers)));
}

OS_Unix::~OS_Unix() {
	// A shutdown that skipped `finalize_core` still frees the table.
	if (process_map) {
		memdelete(process_map);
		process_map = nullptr;
	}
}
