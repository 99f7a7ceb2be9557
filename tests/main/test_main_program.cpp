// The built program run end to end on the example project in examples/hello:
// a temporary folder holds a copy of the project and a hard link (or a copy)
// of the executable, since the program finds its project beside itself.

#include "test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace main_program_test {

std::string self_dir() {
	char buffer[PATH_MAX];
	const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	if (length <= 0) {
		return std::string();
	}
	buffer[length] = '\0';
	std::string path(buffer);
	return path.substr(0, path.rfind('/'));
}

bool file_exists(const std::string &p_path) {
	struct stat info;
	return stat(p_path.c_str(), &info) == 0;
}

// The built program: $ORVEX_BINARY, else "orvex" in the build folder above
// the test executable's.
std::string program_path() {
	if (const char *env = getenv("ORVEX_BINARY")) {
		return env;
	}
	const std::string dir = self_dir();
	return dir.substr(0, dir.rfind('/')) + "/orvex";
}

// The example project: $ORVEX_EXAMPLE_DIR, else examples/hello in the first
// folder above the test executable that holds it.
std::string example_dir() {
	if (const char *env = getenv("ORVEX_EXAMPLE_DIR")) {
		return env;
	}
	std::string dir = self_dir();
	while (!dir.empty()) {
		if (file_exists(dir + "/examples/hello/project.orvex")) {
			return dir + "/examples/hello";
		}
		const size_t slash = dir.rfind('/');
		if (slash == std::string::npos) {
			break;
		}
		dir = dir.substr(0, slash);
	}
	return std::string();
}

bool copy_file(const std::string &p_from, const std::string &p_to) {
	const std::string data = read_file(p_from);
	write_file(p_to, data);
	return file_exists(p_to);
}

// A folder with the program (hard-linked, else copied) and, when asked, the
// example project's files.
struct ProgramFolder {
	TempDir dir{ "orvex-program" };
	std::string program;

	explicit ProgramFolder(bool p_with_project) {
		program = dir.file("orvex");
		const std::string built = program_path();
		if (link(built.c_str(), program.c_str()) != 0) {
			copy_file(built, program);
			chmod(program.c_str(), 0700);
		}
		if (p_with_project) {
			const std::string example = example_dir();
			for (const char *name : { "project.orvex", "main.ovscn" }) {
				copy_file(example + "/" + name, dir.file(name));
			}
		}
	}
};

struct ProgramRun {
	int exit_code = -1;
	std::string out;
	std::string err;
};

// Runs the program in p_folder with p_args (argument vector, no shell).
ProgramRun run_program_in(const ProgramFolder &p_folder, const std::vector<std::string> &p_args) {
	const std::string out_path = p_folder.dir.file("stdout.txt");
	const std::string err_path = p_folder.dir.file("stderr.txt");
	fflush(nullptr);
	const pid_t pid = fork();
	if (pid == 0) {
		const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(out, STDOUT_FILENO);
		dup2(err, STDERR_FILENO);
		if (chdir(p_folder.dir.path().c_str()) != 0) {
			_exit(120);
		}
		setenv("ORVEX_SILENCE_ROOT_WARNING", "1", 1);
		std::vector<std::string> storage = { "./orvex" };
		storage.insert(storage.end(), p_args.begin(), p_args.end());
		std::vector<char *> argv;
		for (std::string &arg : storage) {
			argv.push_back(arg.data());
		}
		argv.push_back(nullptr);
		execv("./orvex", argv.data());
		_exit(127);
	}
	ProgramRun run;
	int status = 0;
	waitpid(pid, &status, 0);
	run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	run.out = read_file(out_path);
	run.err = read_file(err_path);
	return run;
}

bool contains(const std::string &p_text, const std::string &p_part) {
	return p_text.find(p_part) != std::string::npos;
}

size_t count_of(const std::string &p_text, const std::string &p_part) {
	size_t count = 0;
	for (size_t at = p_text.find(p_part); at != std::string::npos; at = p_text.find(p_part, at + 1)) {
		count++;
	}
	return count;
}

class MainProgram : public testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(file_exists(program_path())) << "the program is not built: " << program_path();
		ASSERT_FALSE(example_dir().empty()) << "examples/hello not found above " << self_dir();
	}
};

} // namespace main_program_test

using namespace main_program_test;

TEST_F(MainProgram, RunsTheExampleHeadlessForFiveFrames) {
	ProgramFolder folder(true);
	const ProgramRun run = run_program_in(folder, { "--headless", "--fixed-fps", "60", "--quit-after", "5", "--verbose" });
	EXPECT_EQ(run.exit_code, 0) << run.err;
	EXPECT_TRUE(contains(run.out, "Orvex Engine v")) << run.out;
	// The second stage ran with the headless display server and the main
	// scene was loaded.
	EXPECT_TRUE(contains(run.out, "TextServer: Primary interface set to: \"Dummy\".")) << run.out;
	EXPECT_TRUE(contains(run.out, "Loading resource: res://main.ovscn")) << run.out;
	EXPECT_FALSE(contains(run.err, "Failed loading scene")) << run.err;
	// No leak report at exit.
	EXPECT_FALSE(contains(run.err, "leaked")) << run.err;
	EXPECT_FALSE(contains(run.out, "Leaked instance")) << run.out;
}

TEST_F(MainProgram, PrintsFrameRateReportsAfterTheFirstThreeWindows) {
	// Without a fixed rate the headless frames sleep at least the
	// low-processor time (6.9 ms), so 700 frames take more than four seconds:
	// the first three report windows print nothing, later ones print.
	ProgramFolder folder(true);
	const ProgramRun run = run_program_in(folder, { "--headless", "--print-fps", "--quit-after", "700" });
	EXPECT_EQ(run.exit_code, 0) << run.err;
	EXPECT_GE(count_of(run.out, "Project FPS: "), 1u) << run.out;
	EXPECT_TRUE(contains(run.out, " mspf)\n")) << run.out;
}

TEST_F(MainProgram, FailuresEndWithTheirMessageAndExitCode) {
	struct Case {
		const char *label;
		bool with_project;
		// Replaces the project's main scene setting when not null.
		const char *main_scene;
		std::vector<std::string> args;
		int exit_code;
		// Expected in standard output or standard error.
		std::string message;
	};
	const Case cases[] = {
		{ "broken main scene path", true, "res://missing.ovscn", { "--headless", "--quit-after", "5" }, 1, "Failed loading scene: res://missing.ovscn." },
		{ "missing project", false, nullptr, { "--headless", "--quit-after", "5" }, 1, "Error: Couldn't load project data at path \"" },
		{ "option without its value", true, nullptr, { "--headless", "--fixed-fps" }, 1, "Missing fixed-fps argument, aborting." },
		{ "fixed rate of zero", true, nullptr, { "--headless", "--fixed-fps", "0" }, 1, "Invalid fixed-fps argument '0', it must be between 1 and 2147483647, aborting." },
		{ "path override", true, nullptr, { "--headless", "--path", "." }, 1, "--path" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		ProgramFolder folder(c.with_project);
		if (c.main_scene) {
			write_file(folder.dir.file("project.orvex"), std::string("config_version=5\n\n[application]\n\nconfig/name=\"Broken\"\nrun/main_scene=\"") + c.main_scene + "\"\n");
		}
		const ProgramRun run = run_program_in(folder, c.args);
		EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
		EXPECT_TRUE(contains(run.out + run.err, c.message)) << run.out << run.err;
	}
}

TEST_F(MainProgram, VersionAndHelpExitWithZero) {
	ProgramFolder folder(false);
	const ProgramRun version = run_program_in(folder, { "--version" });
	EXPECT_EQ(version.exit_code, 0);
	EXPECT_FALSE(version.out.empty());
	const ProgramRun help = run_program_in(folder, { "--help" });
	EXPECT_EQ(help.exit_code, 0);
	EXPECT_TRUE(contains(help.out, "--headless")) << help.out;
}
