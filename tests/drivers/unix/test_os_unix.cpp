#include "drivers/unix/os_unix.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio_ext.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class OSUnixTest : public ::testing::Test {
protected:
	OS_Unix *os = nullptr;

	void SetUp() override {
		ASSERT_EQ(OS::get_singleton(), nullptr);
		os = memnew(OS_Unix);
		os->initialize_core();
	}
	void TearDown() override {
		os->finalize_core();
		memdelete(os);
		EXPECT_EQ(OS::get_singleton(), nullptr);
	}
};

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
	std::string name;
	bool had = false;
	std::string old;

public:
	ScopedEnv(const char *p_name, const char *p_value) :
			name(p_name) {
		const char *v = getenv(p_name);
		had = v != nullptr;
		if (had) {
			old = v;
		}
		set(p_value);
	}
	void set(const char *p_value) {
		if (p_value) {
			setenv(name.c_str(), p_value, 1);
		} else {
			unsetenv(name.c_str());
		}
		tzset();
	}
	~ScopedEnv() { set(had ? old.c_str() : nullptr); }
};

// Puts a descriptor in place of standard input for one test.
class ScopedStdin {
	int saved = -1;

public:
	explicit ScopedStdin(int p_fd) {
		saved = dup(STDIN_FILENO);
		dup2(p_fd, STDIN_FILENO);
		close(p_fd);
		__fpurge(stdin);
		clearerr(stdin);
	}
	~ScopedStdin() {
		__fpurge(stdin);
		dup2(saved, STDIN_FILENO);
		close(saved);
		clearerr(stdin);
	}
};

int pipe_with(const char *p_text) {
	int fds[2];
	if (pipe(fds) != 0) {
		return -1;
	}
	const ssize_t written = write(fds[1], p_text, strlen(p_text));
	(void)written;
	close(fds[1]);
	return fds[0];
}

String libm_path() {
	for (const char *path : { "/lib/x86_64-linux-gnu/libm.so.6", "/usr/lib/x86_64-linux-gnu/libm.so.6", "/lib64/libm.so.6", "/usr/lib/libm.so.6" }) {
		if (access(path, R_OK) == 0) {
			return path;
		}
	}
	return String();
}

} // namespace

TEST_F(OSUnixTest, CoreSetUpInstallsThePlatformAccesses) {
	EXPECT_EQ(OS::get_singleton(), os);
	EXPECT_NE(FileAccess::create_func[FileAccess::ACCESS_FILESYSTEM], nullptr);
	EXPECT_NE(FileAccess::create_func[FileAccess::ACCESS_NAMED_PIPE], nullptr);
	EXPECT_TRUE(DirAccess::create(DirAccess::ACCESS_FILESYSTEM).is_valid());
	EXPECT_EQ(os->get_name(), String("Unix"));
	EXPECT_EQ(os->get_temp_path(), String("/tmp"));
}

TEST_F(OSUnixTest, TicksAreMonotonicAndSleepsLastAsAsked) {
	const uint64_t first = os->get_ticks_usec();
	uint64_t last = first;
	for (int i = 0; i < 1000; i++) {
		const uint64_t now = os->get_ticks_usec();
		ASSERT_GE(now, last);
		last = now;
	}
	struct timespec before, after;
	clock_gettime(CLOCK_MONOTONIC, &before);
	const uint64_t start = os->get_ticks_usec();
	os->delay_usec(20000);
	const uint64_t slept = os->get_ticks_usec() - start;
	clock_gettime(CLOCK_MONOTONIC, &after);
	const int64_t real = (after.tv_sec - before.tv_sec) * 1000000 + (after.tv_nsec - before.tv_nsec) / 1000;
	EXPECT_GE(slept, 20000u);
	EXPECT_LE((int64_t)slept, real + 1000);
	// The millisecond count is the microsecond count divided, read between two of them.
	const uint64_t usec_before = os->get_ticks_usec();
	const uint64_t msec = os->get_ticks_msec();
	const uint64_t usec_after = os->get_ticks_usec();
	EXPECT_GE(msec, usec_before / 1000);
	EXPECT_LE(msec, usec_after / 1000);

	EXPECT_NEAR(os->get_system_unix_time(), (double)::time(nullptr), 2.0);
}

TEST_F(OSUnixTest, DateAndTimeMatchTheCLibrary) {
	ScopedEnv tz("TZ", "XYZ-5:45");
	for (bool utc : { true, false }) {
		// Retry when the second changes between the two readings.
		for (int attempt = 0; attempt < 3; attempt++) {
			const time_t t = ::time(nullptr);
			const OS::DateTime dt = os->get_datetime(utc);
			if (::time(nullptr) != t) {
				continue;
			}
			struct tm parts = {};
			if (utc) {
				gmtime_r(&t, &parts);
			} else {
				localtime_r(&t, &parts);
			}
			EXPECT_EQ(dt.year, parts.tm_year + 1900);
			EXPECT_EQ(dt.month, (uint32_t)parts.tm_mon + 1);
			EXPECT_EQ(dt.day, parts.tm_mday);
			EXPECT_EQ(dt.weekday, parts.tm_wday);
			EXPECT_EQ(dt.hour, parts.tm_hour);
			EXPECT_EQ(dt.minute, parts.tm_min);
			EXPECT_EQ(dt.second, parts.tm_sec);
			EXPECT_EQ(dt.dst, parts.tm_isdst != 0);
			break;
		}
	}
}

TEST_F(OSUnixTest, TimeZoneBiasAndName) {
	struct Case {
		const char *tz;
		int bias;
		const char *name;
	};
	// POSIX zone rules: the offset is west of UTC, so "-5:45" is UTC+05:45.
	const Case cases[] = {
		{ "UTC0", 0, "UTC" },
		{ "CET-1", 60, "CET" },
		{ "NPT-5:45", 345, "NPT" },
		{ "NST+3:30", -210, "NST" },
		{ "HST+10", -600, "HST" },
		{ "PST+8", -480, "PST" },
	};
	ScopedEnv tz("TZ", "UTC0");
	for (const Case &c : cases) {
		tz.set(c.tz);
		const OS::TimeZoneInfo info = os->get_time_zone_info();
		EXPECT_EQ(info.bias, c.bias) << c.tz;
		EXPECT_EQ(to_std(info.name), c.name) << c.tz;
	}
}

TEST_F(OSUnixTest, Environment) {
	ErrorCapture capture;
	const String name = "ORVEX_TEST_ENV_VAR";
	os->unset_environment(name);
	EXPECT_FALSE(os->has_environment(name));
	EXPECT_EQ(os->get_environment(name), String());

	os->set_environment(name, String::utf8("caf\xc3\xa9 = 1"));
	EXPECT_TRUE(os->has_environment(name));
	EXPECT_EQ(os->get_environment(name), String::utf8("caf\xc3\xa9 = 1"));
	EXPECT_STREQ(getenv("ORVEX_TEST_ENV_VAR"), "caf\xc3\xa9 = 1");

	// Bytes that are not UTF-8 are taken one character each.
	setenv("ORVEX_TEST_ENV_VAR", "\xe9t\xe9", 1);
	EXPECT_EQ(os->get_environment(name), String::utf8("\xc3\xa9t\xc3\xa9"));

	os->unset_environment(name);
	EXPECT_FALSE(os->has_environment(name));
	EXPECT_EQ(getenv("ORVEX_TEST_ENV_VAR"), nullptr);

	// Names that are empty or hold '=' change nothing.
	capture.clear();
	setenv("A", "kept", 1);
	for (const char *bad : { "", "A=B" }) {
		os->set_environment(bad, "x");
		os->unset_environment(bad);
	}
	ASSERT_EQ(capture.errors.size(), 4u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_var.is_empty() || p_var.contains_char('=')\" is true.");
	EXPECT_EQ(capture.errors[3].message, "Invalid environment variable name 'A=B', cannot be empty or include '='.");
	EXPECT_STREQ(getenv("A"), "kept");
	unsetenv("A");
}

TEST_F(OSUnixTest, LocaleFromLang) {
	struct Case {
		const char *lang; // Null: unset.
		const char *locale;
	};
	const Case cases[] = {
		{ nullptr, "en" },
		{ "en_US.UTF-8", "en_US" },
		{ "de_DE.UTF-8@euro", "de_DE" },
		{ "fr", "fr" },
		{ "C", "C" },
		{ "", "" },
	};
	ScopedEnv lang("LANG", nullptr);
	for (const Case &c : cases) {
		lang.set(c.lang);
		EXPECT_EQ(to_std(os->get_locale()), c.locale) << (c.lang ? c.lang : "(unset)");
	}
	lang.set("pt_BR.UTF-8");
	EXPECT_EQ(to_std(os->get_locale_language()), "pt");
}

TEST_F(OSUnixTest, ExecutablePathAndWorkingFolder) {
	char self[PATH_MAX + 1] = {};
	ASSERT_GT(readlink("/proc/self/exe", self, PATH_MAX), 0);
	EXPECT_EQ(to_std(os->get_executable_path()), self);

	char old_cwd[PATH_MAX];
	ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
	char tmpl[] = "/tmp/orvex_os_unix_XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	EXPECT_EQ(os->set_cwd(tmpl), OK);
	EXPECT_EQ(to_std(os->get_cwd()), tmpl);
	EXPECT_EQ(os->set_cwd("/nonexistent/orvex"), ERR_CANT_OPEN);
	EXPECT_EQ(to_std(os->get_cwd()), tmpl);
	EXPECT_EQ(os->set_cwd(old_cwd), OK);
	rmdir(tmpl);
}

TEST_F(OSUnixTest, DynamicLibraries) {
	const String libm = libm_path();
	ASSERT_FALSE(libm.is_empty());
	ErrorCapture capture;

	void *handle = nullptr;
	String resolved;
	OS::OVExtensionData data;
	data.r_resolved_path = &resolved;
	ASSERT_EQ(os->open_dynamic_library(libm, handle, &data), OK);
	EXPECT_EQ(resolved, libm);
	void *symbol = nullptr;
	ASSERT_EQ(os->get_dynamic_library_symbol_handle(handle, "cos", symbol), OK);
	EXPECT_EQ(((double (*)(double))symbol)(0.5), std::cos(0.5));
	EXPECT_TRUE(capture.errors.empty());

	// A missing symbol is reported unless it is optional.
	EXPECT_EQ(os->get_dynamic_library_symbol_handle(handle, "no_such_symbol_here", symbol, true), ERR_CANT_RESOLVE);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(os->get_dynamic_library_symbol_handle(handle, "no_such_symbol_here", symbol), ERR_CANT_RESOLVE);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!p_optional\" is true. Returning: ERR_CANT_RESOLVE");
	EXPECT_EQ(capture.errors[0].message.rfind("Can't resolve symbol no_such_symbol_here. Error: ", 0), 0u);
	EXPECT_EQ(os->close_dynamic_library(handle), OK);

	// A relative path that exists is opened as "./" + path.
	char old_cwd[PATH_MAX];
	ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
	ASSERT_EQ(os->set_cwd(libm.get_base_dir()), OK);
	resolved = String();
	handle = nullptr;
	EXPECT_EQ(os->open_dynamic_library(libm.get_file(), handle, &data), OK);
	EXPECT_EQ(to_std(resolved), "./libm.so.6");
	if (handle) {
		os->close_dynamic_library(handle);
	}
	ASSERT_EQ(os->set_cwd(old_cwd), OK);

	// No candidate: refused before the loader is asked.
	capture.clear();
	EXPECT_EQ(os->open_dynamic_library("no_such_library_orvex.so", handle), ERR_FILE_NOT_FOUND);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!FileAccess::exists(path)\" is true. Returning: ERR_FILE_NOT_FOUND");

	// A file that is not a library.
	char tmpl[] = "/tmp/orvex_notlib_XXXXXX";
	const int fd = mkstemp(tmpl);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(write(fd, "text", 4), 4);
	close(fd);
	capture.clear();
	EXPECT_EQ(os->open_dynamic_library(tmpl, handle), ERR_CANT_OPEN);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"p_library_handle\" is null.");
	EXPECT_EQ(capture.errors[0].message.rfind(std::string("Can't open dynamic library: ") + tmpl + ". Error: ", 0), 0u);
	unlink(tmpl);
}

TEST_F(OSUnixTest, MemoryFiguresAndEntropy) {
	const Dictionary info = os->get_memory_info();
	const Array keys = info.keys();
	ASSERT_EQ(keys.size(), 4);
	const char *names[] = { "physical", "free", "available", "stack" };
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(String(keys[i]), String(names[i]));
	}
	const int64_t physical = info["physical"];
	const int64_t free_mem = info["free"];
	const int64_t available = info["available"];
	EXPECT_GT(physical, 0);
	EXPECT_GT(free_mem, 0);
	EXPECT_LE(free_mem, physical);
	EXPECT_GE(available, free_mem);
	EXPECT_NE((int64_t)info["stack"], 0);

	uint8_t buf[601] = {};
	EXPECT_EQ(os->get_entropy(buf, 600), OK);
	EXPECT_EQ(buf[600], 0);
	bool tail_written = false;
	for (int i = 584; i < 600; i++) {
		tail_written = tail_written || buf[i] != 0;
	}
	EXPECT_TRUE(tail_written);
	EXPECT_EQ(os->get_entropy(buf, 0), OK);
}

TEST_F(OSUnixTest, StandardInput) {
	{
		ScopedStdin in(pipe_with("abc\r\nsecond line\nlast"));
		EXPECT_EQ(os->get_stdin_type(), OS::STD_HANDLE_PIPE);
		EXPECT_EQ(to_std(os->read_string_from_stdin(1024)), "abc");
		EXPECT_EQ(to_std(os->read_string_from_stdin(1024)), "second line");
		EXPECT_EQ(to_std(os->read_string_from_stdin(1024)), "last");
		EXPECT_EQ(to_std(os->read_string_from_stdin(1024)), "");
	}
	{
		// A small buffer reads the line in parts.
		ScopedStdin in(pipe_with("abcdef\n"));
		EXPECT_EQ(to_std(os->read_string_from_stdin(4)), "abc");
		EXPECT_EQ(to_std(os->read_string_from_stdin(4)), "def");
	}
	{
		ScopedStdin in(pipe_with("\x01\x02\x03"));
		const Vector<uint8_t> data = os->read_buffer_from_stdin(16);
		ASSERT_EQ(data.size(), 3);
		EXPECT_EQ(data[2], 3);
		EXPECT_TRUE(os->read_buffer_from_stdin(16).is_empty());
	}
	{
		// Sizes with no room for a line are refused before anything is read.
		ScopedStdin in(pipe_with("kept\n"));
		ErrorCapture capture;
		for (int64_t size : { (int64_t)0, (int64_t)-1 }) {
			EXPECT_TRUE(os->read_string_from_stdin(size).is_empty());
			EXPECT_TRUE(os->read_buffer_from_stdin(size).is_empty());
		}
		EXPECT_EQ(capture.errors.size(), 4u);
		EXPECT_EQ(to_std(os->read_string_from_stdin(16)), "kept");
	}
	{
		char tmpl[] = "/tmp/orvex_stdin_XXXXXX";
		const int fd = mkstemp(tmpl);
		ASSERT_GE(fd, 0);
		unlink(tmpl);
		ScopedStdin in(fd);
		EXPECT_EQ(os->get_stdin_type(), OS::STD_HANDLE_FILE);
	}
	{
		// A character device is neither a terminal, a pipe nor a file here.
		ScopedStdin in(open("/dev/null", O_RDONLY));
		EXPECT_EQ(os->get_stdin_type(), OS::STD_HANDLE_UNKNOWN);
	}
}

TEST(OSUnix, ExtraInstanceKeepsTheSingleton) {
	OS_Unix *first = memnew(OS_Unix);
	OS_Unix *extra = memnew(OS_Unix);
	EXPECT_EQ(OS::get_singleton(), first);
	memdelete(extra);
	EXPECT_EQ(OS::get_singleton(), first);
	memdelete(first);
	EXPECT_EQ(OS::get_singleton(), nullptr);
}

namespace {

// A Unix OS whose data folder is a temporary one.
class DataDirOS : public OS_Unix {
public:
	String data_path;
	String get_data_path() const override { return data_path; }
};

} // namespace

TEST(OSUnixUserData, EnsureCreatesTheFolderAndLockRemoval) {
	DataDirOS *os = memnew(DataDirOS);
	os->initialize_core();
	char tmpl[] = "/tmp/orvex_userdata_XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	os->data_path = tmpl;

	const std::string expected = std::string(tmpl) + "/orvex/app_userdata/[unnamed project]";
	EXPECT_EQ(to_std(os->get_user_data_dir()), expected);
	os->ensure_user_data_dir();
	EXPECT_EQ(access(expected.c_str(), W_OK), 0);
	// A second call finds it there.
	os->ensure_user_data_dir();

	const std::string lock = expected + "/.recovery_mode_lock";
	const int fd = open(lock.c_str(), O_CREAT | O_WRONLY, 0600);
	ASSERT_GE(fd, 0);
	close(fd);
	os->remove_recovery_mode_lock();
	EXPECT_NE(access(lock.c_str(), F_OK), 0);

	// A data folder below a plain file cannot be made.
	const std::string file = std::string(tmpl) + "/plain";
	close(open(file.c_str(), O_CREAT | O_WRONLY, 0600));
	os->data_path = String::utf8(file.c_str());
	{
		ErrorCapture capture;
		os->ensure_user_data_dir();
		// The folder layer reports its own failure first.
		ASSERT_FALSE(capture.errors.empty());
		const CapturedError &e = capture.errors.back();
		EXPECT_EQ(e.function, "ensure_user_data_dir");
		EXPECT_EQ(e.error, "Condition \"err != OK\" is true.");
		EXPECT_EQ(e.message, "Error attempting to create data dir: " + file + "/orvex/app_userdata/[unnamed project].");
	}

	os->finalize_core();
	memdelete(os);
	const std::string cleanup = std::string("rm -rf ") + tmpl;
	EXPECT_EQ(system(cleanup.c_str()), 0);
}
