#include "platform/macos/os_macos.h"

#include "platform/host/testing/sys_log_recorder.h"
#include "test_files.h"
#include "test_utils.h"
#include "tests/platform/platform_test_utils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

class OSMacOSProcessTest : public PlatformTest {
protected:
	OS_MacOS_Headless *os = nullptr;

	void SetUp() override {
		PlatformTest::SetUp();
		os = memnew(OS_MacOS_Headless("orvex", 0, nullptr));
		os->initialize_core();
	}
	void TearDown() override {
		os->finalize_core();
		memdelete(os);
		PlatformTest::TearDown();
	}
};

// The launches the test answers, as the workspace saw them.
struct LaunchLog {
	std::mutex mutex;
	std::string app;
	std::vector<std::string> urls;
	host::OpenConfiguration config;
	int launches = 0;
};

TEST_F(OSMacOSProcessTest, BundlesLaunchThroughTheWorkspace) {
	host::Bundle bundle;
	bundle.bundle_path = "/Applications/Tool.app";
	host::Bundle::_register("/Applications/Tool.app/", bundle);
	LaunchLog log;
	std::string answer_error;
	host::Workspace::shared()._set_launcher([&](const std::string &p_app, const std::vector<std::string> &p_urls, const host::OpenConfiguration &p_config, const host::Workspace::Completion &p_done) {
		{
			std::lock_guard<std::mutex> lock(log.mutex);
			log.app = p_app;
			log.urls = p_urls;
			log.config = p_config;
			log.launches++;
		}
		p_done(991, answer_error);
	});
	PlatformScopedEnv marker("ORVEX_TEST_MARKER", "present");

	List<String> args;
	args.push_back("--level");
	args.push_back("two words");
	ProcessID pid = 0;
	EXPECT_EQ(os->create_process("/Applications/Tool.app", args, &pid), OK);
	EXPECT_EQ(pid, 991);
	{
		std::lock_guard<std::mutex> lock(log.mutex);
		EXPECT_EQ(log.app, "/Applications/Tool.app");
		EXPECT_EQ(log.config.arguments, (std::vector<std::string>{ "--level", "two words" }));
		EXPECT_TRUE(log.config.creates_new_application_instance);
		EXPECT_EQ(log.config.environment["ORVEX_TEST_MARKER"], "present");
	}

	// Opening files: a plain launch of the application with their URLs.
	List<String> paths;
	paths.push_back("/tmp/a.png");
	EXPECT_EQ(os->open_with_program("/Applications/Tool.app", paths), OK);
	{
		std::lock_guard<std::mutex> lock(log.mutex);
		EXPECT_EQ(log.urls, (std::vector<std::string>{ "/tmp/a.png" }));
		EXPECT_FALSE(log.config.creates_new_application_instance);
	}
	EXPECT_EQ(os->open_with_program("/Applications/Tool.app", List<String>()), ERR_INVALID_PARAMETER);

	// A failed launch is logged to the system log and answers ERR_CANT_FORK.
	host::testing::SysLogRecorder recorder;
	answer_error = "The application is damaged.";
	pid = 5;
	EXPECT_EQ(os->create_process("/Applications/Tool.app", args, &pid), ERR_CANT_FORK);
	EXPECT_EQ(pid, 5);
	EXPECT_EQ(os->open_with_program("/Applications/Tool.app", paths), ERR_CANT_FORK);
	const std::vector<host::testing::SysLogRecorder::Entry> entries = recorder.get_entries();
	ASSERT_EQ(entries.size(), 2u);
	EXPECT_EQ(entries[0].text, "Failed to execute: The application is damaged.");
	EXPECT_EQ(entries[1].text, "Failed to open paths: The application is damaged.");
}

TEST_F(OSMacOSProcessTest, ALaunchThatNeverAnswersTimesOutAndALateAnswerIsHarmless) {
	host::testing::ManualClock clock;
	host::Bundle bundle;
	bundle.bundle_path = "/Applications/Slow.app";
	host::Bundle::_register(bundle.bundle_path, bundle);
	std::mutex mutex;
	host::Workspace::Completion kept;
	host::Workspace::shared()._set_launcher([&](const std::string &, const std::vector<std::string> &, const host::OpenConfiguration &, const host::Workspace::Completion &p_done) {
		std::lock_guard<std::mutex> lock(mutex);
		kept = p_done;
	});
	// Once the launch is pending, time moves on in steps until the caller
	// gives up, so a caller that starts waiting late still sees 20 seconds pass.
	std::atomic<bool> returned = false;
	std::thread mover([&]() {
		ASSERT_TRUE(eventually([&]() {
			std::lock_guard<std::mutex> lock(mutex);
			return (bool)kept;
		}));
		while (!returned.load()) {
			clock.advance(0.5);
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
	});
	ProcessID pid = 17;
	EXPECT_EQ(os->create_process("/Applications/Slow.app", List<String>(), &pid), ERR_TIMEOUT);
	returned = true;
	mover.join();
	EXPECT_EQ(pid, 17);
	// The system answers after the caller gave up.
	std::lock_guard<std::mutex> lock(mutex);
	kept(555, "");
}

TEST_F(OSMacOSProcessTest, PlainProgramsStartAsChildProcesses) {
	TempDir dir;
	const std::string out = dir.file("args.txt");
	List<String> args;
	args.push_back("-c");
	args.push_back("printf '%s|' \"$@\" > " + String::utf8(out.c_str()));
	args.push_back("sh");
	args.push_back("a b");
	args.push_back("$(id)");
	ProcessID pid = 0;
	ASSERT_EQ(os->create_process("/bin/sh", args, &pid), OK);
	ASSERT_TRUE(eventually([&]() { return !os->is_process_running(pid); }));
	std::ifstream file(out);
	std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	EXPECT_EQ(text, "a b|$(id)|");

	// An application the workspace knows answers by its own state.
	host::Workspace::shared()._add_running({ 123456, "com.example.app", false });
	host::Workspace::shared()._add_running({ 123457, "com.example.gone", true });
	EXPECT_TRUE(os->is_process_running(123456));
	EXPECT_FALSE(os->is_process_running(123457));
}

TEST_F(OSMacOSProcessTest, InstancesOfABundledProgramStartTheBundle) {
	host::Bundle bundle;
	bundle.bundle_path = "/Applications/Game.app";
	bundle.info["CFBundleName"] = "Game";
	host::Bundle::_set_main(bundle);
	host::Bundle::_register("/Applications/Game.app", bundle);
	LaunchLog log;
	host::Workspace::shared()._set_launcher([&](const std::string &p_app, const std::vector<std::string> &, const host::OpenConfiguration &p_config, const host::Workspace::Completion &p_done) {
		{
			std::lock_guard<std::mutex> lock(log.mutex);
			log.app = p_app;
			log.launches++;
		}
		p_done(1, "");
	});
	List<String> args;
	args.push_back("--path");
	EXPECT_EQ(os->create_instance(args), OK);
	std::lock_guard<std::mutex> lock(log.mutex);
	EXPECT_EQ(log.launches, 1);
	EXPECT_EQ(log.app, "/Applications/Game.app");
}

TEST_F(OSMacOSProcessTest, ShellEnvironmentImport) {
	// The import runs once per process, so each case runs in a child.
	TempDir dir;
	const std::string shell = dir.file("zsh");
	{
		std::ofstream script(shell);
		script << "#!/bin/sh\n"
				  "printf 'PATH=/opt/tools/bin\\nHOME=/elsewhere\\nORVEX_A=1=2\\n__CFPREF=x\\nXPC_SERVICE=y\\nORVEX_B=plain\\n\\nnot a line\\n'\n";
	}
	chmod(shell.c_str(), 0755);
	const std::string path = dir.path() + ":" + getenv("PATH");
	auto run_child = [&](bool p_with_term, bool p_twice) {
		setenv("PATH", path.c_str(), 1);
		unsetenv("__ORVEX_SHELL_ENV_SET");
		unsetenv("ORVEX_B");
		if (p_with_term) {
			setenv("TERM", "xterm", 1);
		} else {
			unsetenv("TERM");
		}
		const std::string home = getenv("HOME") ? getenv("HOME") : "";
		os->load_shell_environment();
		if (p_twice) {
			setenv("ORVEX_B", "changed", 1);
			os->load_shell_environment();
		}
		const char *b = getenv("ORVEX_B");
		const char *marker = getenv("__ORVEX_SHELL_ENV_SET");
		const char *p = getenv("PATH");
		bool ok;
		if (p_with_term) {
			ok = !b && !marker && std::string(p) == path;
		} else {
			ok = b && std::string(b) == (p_twice ? "changed" : "plain") && marker && std::string(marker) == "1" && std::string(p) == "/opt/tools/bin" &&
					(getenv("HOME") ? getenv("HOME") : "") == home && !getenv("ORVEX_A") && !getenv("__CFPREF") && !getenv("XPC_SERVICE");
		}
		_exit(ok ? 0 : 1);
	};
	EXPECT_EXIT(run_child(false, false), ::testing::ExitedWithCode(0), "");
	EXPECT_EXIT(run_child(true, false), ::testing::ExitedWithCode(0), "");
	EXPECT_EXIT(run_child(false, true), ::testing::ExitedWithCode(0), "");
}

TEST_F(OSMacOSProcessTest, DynamicLibrariesAndFrameworks) {
	const char *system_lib = "/lib/x86_64-linux-gnu/libz.so.1";
	if (access(system_lib, R_OK) != 0) {
		GTEST_SKIP() << "no " << system_lib << " to copy";
	}
	TempDir dir;
	auto copy = [&](const std::string &p_to) {
		std::ifstream in(system_lib, std::ios::binary);
		std::ofstream out(p_to, std::ios::binary);
		out << in.rdbuf();
	};
	// A framework folder without bundle information: the file of its own name.
	mkdir(dir.file("Zed.framework").c_str(), 0755);
	copy(dir.file("Zed.framework/Zed"));
	// A registered bundle: its executable.
	mkdir(dir.file("Bundled.framework").c_str(), 0755);
	copy(dir.file("Bundled.framework/inner.so"));
	host::Bundle bundle;
	bundle.bundle_path = dir.file("Bundled.framework");
	bundle.executable_path = dir.file("Bundled.framework/inner.so");
	host::Bundle::_register(bundle.bundle_path, bundle);
	copy(dir.file("plain.so"));

	const struct {
		std::string path;
		std::string loaded;
	} cases[] = {
		{ dir.file("Zed.framework"), dir.file("Zed.framework/Zed") },
		{ dir.file("Bundled.framework"), dir.file("Bundled.framework/inner.so") },
		{ dir.file("plain.so"), dir.file("plain.so") },
	};
	for (const auto &c : cases) {
		void *handle = nullptr;
		String resolved;
		OS::OVExtensionData data;
		data.r_resolved_path = &resolved;
		ASSERT_EQ(os->open_dynamic_library(String::utf8(c.path.c_str()), handle, &data), OK) << c.path;
		EXPECT_NE(handle, nullptr);
		EXPECT_EQ(to_std(resolved), c.loaded);
		os->close_dynamic_library(handle);
	}

	ErrorCapture capture;
	void *handle = reinterpret_cast<void *>(1);
	EXPECT_EQ(os->open_dynamic_library(String::utf8(dir.file("missing.so").c_str()), handle), ERR_CANT_OPEN);
	EXPECT_EQ(handle, nullptr);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.shown()[0].rfind("Can't open dynamic library: " + dir.file("missing.so") + ". Error: ", 0), 0u) << capture.shown()[0];
}

TEST_F(OSMacOSProcessTest, ExecutablePathIsTheRunningProgram) {
	char exe[4096];
	const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
	ASSERT_GT(n, 0);
	exe[n] = 0;
	EXPECT_EQ(to_std(os->get_executable_path()), exe);
}

} // namespace
