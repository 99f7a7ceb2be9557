#include "drivers/unix/os_unix.h"

#include "core/io/file_access.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "test_files.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

class OSUnixProcessTest : public ::testing::Test {
protected:
	OS_Unix *os = nullptr;
	std::string temp_dir;

	void SetUp() override {
		os = memnew(OS_Unix);
		os->initialize_core();
		char dir[] = "/tmp/orvex_proc_XXXXXX";
		ASSERT_NE(mkdtemp(dir), nullptr);
		temp_dir = dir;
	}
	void TearDown() override {
		os->finalize_core();
		memdelete(os);
		const std::string command = "rm -rf " + temp_dir;
		EXPECT_EQ(system(command.c_str()), 0);
	}

	static List<String> args(std::initializer_list<const char *> p_args) {
		List<String> ret;
		for (const char *a : p_args) {
			ret.push_back(String::utf8(a));
		}
		return ret;
	}

	// Runs the program with its output captured; the text starts as p_prefix.
	std::string run(const char *p_path, const List<String> &p_args, bool p_read_stderr = false, int *r_exit = nullptr, Error *r_err = nullptr, const char *p_prefix = "") {
		String out = String::utf8(p_prefix);
		int exit_code = -100;
		const Error err = os->execute(String::utf8(p_path), p_args, &out, &exit_code, p_read_stderr);
		if (r_exit) {
			*r_exit = exit_code;
		}
		if (r_err) {
			*r_err = err;
		}
		return to_std(out);
	}
};

bool file_exists(const std::string &p_path) {
	struct stat st;
	return stat(p_path.c_str(), &st) == 0;
}

// Everything the pipe gives until the other end is closed (blocking mode).
std::string read_all(const Ref<FileAccess> &p_pipe) {
	std::string ret;
	uint8_t buf[256];
	int64_t got;
	while ((got = p_pipe->get_buffer(buf, sizeof(buf))) > 0) {
		ret.append((const char *)buf, (size_t)got);
	}
	return ret;
}

bool process_gone(pid_t p_pid) {
	return ::kill(p_pid, 0) != 0 && errno == ESRCH;
}

} // namespace

TEST_F(OSUnixProcessTest, ExecuteCapturesOutputAndExitCode) {
	struct Case {
		const char *path;
		std::initializer_list<const char *> arguments;
		bool read_stderr;
		const char *output;
		int exit_code;
	};
	const Case cases[] = {
		{ "/bin/echo", { "hello", "world" }, false, "hello world\n", 0 },
		{ "echo", { "found", "on", "the", "search", "path" }, false, "found on the search path\n", 0 },
		{ "/bin/sh", { "-c", "echo out; echo err >&2; exit 3" }, false, "out\n", 3 },
		{ "/bin/sh", { "-c", "echo out; echo err >&2; exit 3" }, true, "out\nerr\n", 3 },
		{ "/bin/sh", { "-c", "printf 'caf\\303\\251\\n'" }, false, "caf\xC3\xA9\n", 0 },
		// Not UTF-8: each byte becomes one character.
		{ "/bin/sh", { "-c", "printf 'caf\\351\\n'" }, false, "caf\xC3\xA9\n", 0 },
		// Killed by a signal: the raw wait status, not a success.
		{ "/bin/sh", { "-c", "echo before; kill -9 $$" }, false, "before\n", SIGKILL },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.path) + " " + *c.arguments.begin());
		ErrorCapture capture; // Invalid UTF-8 is reported by the decoder.
		int exit_code = -100;
		Error err = FAILED;
		EXPECT_EQ(run(c.path, args(c.arguments), c.read_stderr, &exit_code, &err), c.output);
		EXPECT_EQ(err, OK);
		EXPECT_EQ(exit_code, c.exit_code);
	}

	// The captured text is appended to what the caller passed.
	EXPECT_EQ(run("/bin/echo", args({ "tail" }), false, nullptr, nullptr, "head:"), "head:tail\n");

	// Large output is read while the program writes it.
	EXPECT_EQ(run("/bin/sh", args({ "-c", "head -c 300000 /dev/zero | tr '\\0' a" })), std::string(300000, 'a'));
}

TEST_F(OSUnixProcessTest, ExecuteWithoutOutputGivesExitCode) {
	struct Case {
		const char *script;
		int exit_code;
	};
	const Case cases[] = {
		{ "exit 0", 0 },
		{ "exit 3", 3 },
		{ "exit 255", 255 },
		{ "kill -9 $$", SIGKILL },
		{ "kill -15 $$", SIGTERM },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.script);
		int exit_code = -100;
		EXPECT_EQ(os->execute("/bin/sh", args({ "-c", c.script }), nullptr, &exit_code), OK);
		EXPECT_EQ(exit_code, c.exit_code);
	}
}

TEST_F(OSUnixProcessTest, ArgumentsReachTheProgramLiterally) {
	// If any of these went through a shell, the marker file would appear or
	// the text would change.
	const std::string marker = temp_dir + "/marker";
	const std::string sub = "$(touch " + marker + ")";
	const std::string back = "`touch " + marker + "`";
	const std::string semi = "a; touch " + marker;
	const std::vector<std::string> tricky = {
		"two words",
		"double \" quote",
		"single ' quote",
		"back\\slash \\\" \\n",
		sub,
		back,
		semi,
		"$HOME ${PATH} $$ $0",
		"* ? [a-z] ~",
		"| & > " + marker,
		"new\nline\ttab",
		"",
		"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC",
	};

	// Captured: printf shows each argument between brackets.
	List<String> printf_args;
	printf_args.push_back("[%s]\n");
	std::string expected;
	for (const std::string &t : tricky) {
		printf_args.push_back(String::utf8(t.c_str()));
		expected += "[" + t + "]\n";
	}
	int exit_code = -100;
	EXPECT_EQ(run("printf", printf_args, true, &exit_code), expected);
	EXPECT_EQ(exit_code, 0);

	// Not captured: the program writes each argument to its own file.
	for (size_t i = 0; i < tricky.size(); i++) {
		SCOPED_TRACE(tricky[i]);
		const std::string out_file = temp_dir + "/arg" + std::to_string(i);
		List<String> sh_args = args({ "-c", "printf '%s' \"$1\" > \"$2\"", "sh" });
		sh_args.push_back(String::utf8(tricky[i].c_str()));
		sh_args.push_back(String::utf8(out_file.c_str()));
		EXPECT_EQ(os->execute("/bin/sh", sh_args, nullptr, &exit_code), OK);
		EXPECT_EQ(exit_code, 0);
		EXPECT_EQ(read_file(out_file), tricky[i]);
	}

	// The program path is not parsed by a shell either.
	const std::string odd_path = temp_dir + "/odd name; $(x)";
	ASSERT_EQ(symlink("/bin/echo", odd_path.c_str()), 0);
	EXPECT_EQ(run(odd_path.c_str(), args({ "ok" })), "ok\n");
	EXPECT_FALSE(file_exists(marker));
}

TEST_F(OSUnixProcessTest, ProgramThatCannotStartIsAnError) {
	struct Case {
		const char *path;
		int error;
	};
	const std::string not_executable = temp_dir + "/data.txt";
	{
		std::ofstream f(not_executable);
		f << "data";
	}
	// Children that earlier tests left behind would hide the ones to check.
	while (waitpid(-1, nullptr, WNOHANG) > 0) {
	}
	const Case cases[] = {
		{ "/nonexistent/program", ENOENT },
		{ "orvex-no-such-program-anywhere", ENOENT },
		{ not_executable.c_str(), EACCES },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		const std::string message = std::string("Could not create child process: ") + c.path + " (" + strerror(c.error) + ").";
		ErrorCapture capture;

		String out = "kept";
		int exit_code = -100;
		EXPECT_EQ(os->execute(String::utf8(c.path), args({ "x" }), &out, &exit_code, true), ERR_CANT_CREATE);
		EXPECT_EQ(to_std(out), "kept");
		EXPECT_EQ(exit_code, -100);
		EXPECT_EQ(os->execute(String::utf8(c.path), args({ "x" }), nullptr, &exit_code), ERR_CANT_CREATE);

		EXPECT_TRUE(os->execute_with_pipe(String::utf8(c.path), args({ "x" })).is_empty());

		ProcessID pid = -100;
		EXPECT_EQ(os->create_process(String::utf8(c.path), args({ "x" }), &pid), ERR_CANT_CREATE);
		EXPECT_EQ(pid, -100);

		ASSERT_EQ(capture.errors.size(), 4u);
		for (const CapturedError &e : capture.errors) {
			EXPECT_EQ(e.message, message);
			EXPECT_EQ(e.file, "drivers/unix/os_unix_process.cpp");
		}
		EXPECT_EQ(capture.errors[2].function, "execute_with_pipe");
		EXPECT_EQ(capture.errors[2].error, "Method/function failed. Returning: ret");
		EXPECT_EQ(capture.errors[3].function, "create_process");
	}
	// The failed children were waited for: no ended child is left.
	EXPECT_LE(waitpid(-1, nullptr, WNOHANG), 0);
}

TEST_F(OSUnixProcessTest, ExecuteWithPipeConnectsTheStreams) {
	const Dictionary d = os->execute_with_pipe("/bin/sh", args({ "-c", "read line; echo \"got:$line\"; echo oops >&2; exit 5" }));
	ASSERT_EQ(d.size(), 3);
	EXPECT_EQ(d.keys()[0], Variant("stdio"));
	EXPECT_EQ(d.keys()[1], Variant("stderr"));
	EXPECT_EQ(d.keys()[2], Variant("pid"));
	const Ref<FileAccess> io = Object::cast_to<FileAccess>((Object *)d["stdio"]);
	const Ref<FileAccess> err = Object::cast_to<FileAccess>((Object *)d["stderr"]);
	const ProcessID pid = (int64_t)d["pid"];
	ASSERT_TRUE(io.is_valid());
	ASSERT_TRUE(err.is_valid());
	ASSERT_GT(pid, 0);

	// A new session of its own, away from the engine's terminal.
	EXPECT_EQ(getsid((pid_t)pid), (pid_t)pid);

	const char line[] = "hello there\n";
	EXPECT_TRUE(io->store_buffer((const uint8_t *)line, strlen(line)));
	EXPECT_EQ(read_all(io), "got:hello there\n");
	EXPECT_EQ(read_all(err), "oops\n");

	EXPECT_TRUE(eventually([&] { return !os->is_process_running(pid); }));
	EXPECT_EQ(os->get_process_exit_code(pid), 5);
	EXPECT_TRUE(process_gone((pid_t)pid));

	// Without blocking, a read before the child writes returns at once. The
	// child writes only after it has read a line from us (or after a minute,
	// so that a read that blocks shows as data instead of hanging the test).
	const Dictionary nb = os->execute_with_pipe("/bin/bash", args({ "-c", "read -t 60 line; echo late" }), false);
	const Ref<FileAccess> nb_io = Object::cast_to<FileAccess>((Object *)nb["stdio"]);
	ASSERT_TRUE(nb_io.is_valid());
	uint8_t buf[16];
	EXPECT_EQ(nb_io->get_buffer(buf, sizeof(buf)), 0);
	const char go[] = "go\n";
	EXPECT_TRUE(nb_io->store_buffer((const uint8_t *)go, strlen(go)));
	std::string got;
	EXPECT_TRUE(eventually([&] {
		const int64_t n = nb_io->get_buffer(buf, sizeof(buf));
		got.append((const char *)buf, (size_t)MAX(n, (int64_t)0));
		return got == "late\n";
	}));
	EXPECT_TRUE(eventually([&] { return os->get_process_exit_code((int64_t)nb["pid"]) == 0; }));
}

TEST_F(OSUnixProcessTest, StartedProcessesAreWatchedAndReaped) {
	ProcessID pid = 0;
	ASSERT_EQ(os->create_process("/bin/sh", args({ "-c", "exit 7" }), &pid), OK);
	ASSERT_GT(pid, 0);
	EXPECT_TRUE(eventually([&] { return os->get_process_exit_code(pid) != -1; }));
	// No zombie is left, and the code is kept for later questions.
	EXPECT_TRUE(process_gone((pid_t)pid));
	ErrorCapture capture;
	EXPECT_FALSE(os->is_process_running(pid));
	EXPECT_EQ(os->get_process_exit_code(pid), 7);
	EXPECT_EQ(os->get_process_exit_code(pid), 7);
	EXPECT_TRUE(capture.errors.empty());

	// A running child, then killed: the kill is its end.
	ProcessID sleeper = 0;
	ASSERT_EQ(os->create_process("sleep", args({ "30" }), &sleeper), OK);
	EXPECT_TRUE(os->is_process_running(sleeper));
	EXPECT_EQ(os->get_process_exit_code(sleeper), -1);
	EXPECT_EQ(getsid((pid_t)sleeper), (pid_t)sleeper);
	EXPECT_EQ(os->kill(sleeper), OK);
	EXPECT_TRUE(process_gone((pid_t)sleeper));
	EXPECT_FALSE(os->is_process_running(sleeper));
	EXPECT_EQ(os->get_process_exit_code(sleeper), SIGKILL);
	EXPECT_TRUE(capture.errors.empty());

	// An ended child is not signalled again: its id may be another process's now.
	EXPECT_EQ(os->kill(sleeper), ERR_INVALID_PARAMETER);
	EXPECT_EQ(os->kill(pid), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(OSUnixProcessTest, ProcessesThatAreNotChildren) {
	ErrorCapture capture;
	// Process 1 exists but is not a child of the engine.
	EXPECT_FALSE(os->is_process_running(1));
	EXPECT_EQ(os->get_process_exit_code(1), 0);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].function, "_check_pid_is_running");
	EXPECT_EQ(capture.errors[0].error, "Condition \"result != 0\" is true. Returning: false");
	EXPECT_EQ(capture.errors[0].message, "Thread 1 exited with errno: " + std::to_string(ECHILD));

	// A child that the engine did not record is still reaped when it has ended.
	const pid_t own = fork();
	if (own == 0) {
		_exit(4);
	}
	ASSERT_GT(own, 0);
	capture.clear();
	EXPECT_TRUE(eventually([&] { return os->get_process_exit_code(own) != -1; }));
	EXPECT_TRUE(process_gone(own));
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(os->get_process_id(), getpid());
}

TEST_F(OSUnixProcessTest, KillRefusesIdsThatReachOtherProcesses) {
	struct Case {
		ProcessID pid;
		const char *condition;
	};
	const ProcessID own = getpid();
	const Case cases[] = {
		{ 0, "Condition \"p_pid <= 0 || p_pid != (pid_t)p_pid\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ -1, "Condition \"p_pid <= 0 || p_pid != (pid_t)p_pid\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ -own, "Condition \"p_pid <= 0 || p_pid != (pid_t)p_pid\" is true. Returning: ERR_INVALID_PARAMETER" },
		// Cut to 32 bits these would be 0 and -1.
		{ (ProcessID)1 << 32, "Condition \"p_pid <= 0 || p_pid != (pid_t)p_pid\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ (ProcessID)0xFFFFFFFF, "Condition \"p_pid <= 0 || p_pid != (pid_t)p_pid\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ own, "Condition \"p_pid == getpid()\" is true. Returning: ERR_INVALID_PARAMETER" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.pid);
		ErrorCapture capture;
		EXPECT_EQ(os->kill(c.pid), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "kill");
		EXPECT_EQ(capture.errors[0].error, c.condition);
	}

	// The same ids never reach waitpid, where they would reap any child.
	for (ProcessID pid : { (ProcessID)0, (ProcessID)-1, (ProcessID)1 << 32 }) {
		SCOPED_TRACE(pid);
		ErrorCapture capture;
		EXPECT_FALSE(os->is_process_running(pid));
		EXPECT_EQ(os->get_process_exit_code(pid), 0);
		EXPECT_EQ(capture.errors.size(), 2u);
	}
}

TEST_F(OSUnixProcessTest, ThreadsStartAndWatchProcessesAtOnce) {
	std::atomic<int> failures{ 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&, t] {
			for (int i = 0; i < 5; i++) {
				// A captured run finishes even while other threads start children
				// that could inherit its pipe.
				String out;
				int exit_code = -1;
				if (os->execute("/bin/echo", args({ std::to_string(t * 10 + i).c_str() }), &out, &exit_code) != OK || to_std(out) != std::to_string(t * 10 + i) + "\n") {
					failures++;
				}
				ProcessID pid = 0;
				if (os->create_process("/bin/sh", args({ "-c", ("exit " + std::to_string(i)).c_str() }), &pid) != OK) {
					failures++;
					continue;
				}
				int code = -1;
				for (int tries = 0; tries < 10000 && (code = os->get_process_exit_code(pid)) == -1; tries++) {
					usleep(1000);
				}
				if (code != i) {
					failures++;
				}
			}
		});
	}
	// Another thread reads the text under the output mutex while it grows.
	Mutex mutex;
	String shared;
	std::atomic<bool> done{ false };
	std::thread reader([&] {
		while (!done) {
			mutex.lock();
			const int64_t len = shared.length();
			mutex.unlock();
			(void)len;
		}
	});
	int exit_code = -1;
	EXPECT_EQ(os->execute("/bin/sh", args({ "-c", "for i in 1 2 3 4 5 6 7 8 9 10; do echo line$i; done" }), &shared, &exit_code, false, &mutex), OK);
	done = true;
	reader.join();
	EXPECT_EQ(to_std(shared), "line1\nline2\nline3\nline4\nline5\nline6\nline7\nline8\nline9\nline10\n");

	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(failures, 0);
}
