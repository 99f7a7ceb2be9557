// The first start-up stage, run in a child process over an OS double that
// records what the stage asks of it: the working folder it chooses, the
// argument lists it hands over, the alerts of its failures and its common
// failure exit.

#include "main/main.h"
#include "main_test_utils.h"
#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_globals.h"
#include "core/os/os.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Records every call the first stage makes of the platform, one line each.
class SetupRecordingOS : public OS {
public:
	std::string executable;
	std::string user_dir;
	std::vector<String> platform_args;
	std::vector<std::string> calls;

	void initialize() override { calls.push_back("initialize"); }
	void finalize_core() override { calls.push_back("finalize_core"); }
	String get_executable_path() const override { return String::utf8(executable.c_str()); }
	String get_user_data_dir() const override { return String::utf8(user_dir.c_str()); }
	String get_bundle_resources_dir() const override { return "."; }
	Error set_cwd(const String &p_cwd) override {
		calls.push_back("set_cwd " + std::string(p_cwd.utf8().get_data()));
		return chdir(p_cwd.utf8().get_data()) == 0 ? OK : ERR_CANT_OPEN;
	}
	String get_cwd() const override {
		char buffer[4096];
		return getcwd(buffer, sizeof(buffer)) ? String::utf8(buffer) : String();
	}
	List<String> get_cmdline_platform_args() const override {
		List<String> args;
		for (const String &arg : platform_args) {
			args.push_back(arg);
		}
		return args;
	}
	void set_cmdline(const char *p_execpath, const List<String> &p_args, const List<String> &p_user_args) override {
		std::string line = std::string("set_cmdline ") + p_execpath + " [";
		for (const String &arg : p_args) {
			line += std::string(" ") + arg.utf8().get_data();
		}
		line += " ] [";
		for (const String &arg : p_user_args) {
			line += std::string(" ") + arg.utf8().get_data();
		}
		calls.push_back(line + " ]");
		OS::set_cmdline(p_execpath, p_args, p_user_args);
	}
	void alert(const String &p_alert, const String &p_title) override {
		calls.push_back("alert " + std::string(p_title.utf8().get_data()) + ": " + p_alert.utf8().get_data());
	}
	void benchmark_begin_measure(const String &p_context, const String &p_what) override {
		calls.push_back("begin " + std::string(p_context.utf8().get_data()) + "/" + p_what.utf8().get_data());
	}
	void benchmark_end_measure(const String &p_context, const String &p_what) override {
		calls.push_back("end " + std::string(p_context.utf8().get_data()) + "/" + p_what.utf8().get_data());
	}
};

// What one run of the first stage did, as the child reported it.
struct SetupRun {
	int result = -1;
	std::vector<std::string> calls;
	// What the stage printed to standard output.
	std::string printed;
	// The start-up state after the stage returned, one "name=value" line each.
	std::vector<std::string> state;

	size_t index_of(const std::string &p_call) const {
		for (size_t i = 0; i < calls.size(); i++) {
			if (calls[i] == p_call) {
				return i;
			}
		}
		return std::string::npos;
	}
	bool has_call_starting(const std::string &p_prefix) const {
		for (const std::string &call : calls) {
			if (call.rfind(p_prefix, 0) == 0) {
				return true;
			}
		}
		return false;
	}
};

// Runs Main::setup (first stage only) in a child with the executable at
// p_executable, started from p_starting_cwd, with p_args and the platform's
// extra arguments p_platform_args.
SetupRun run_first_stage(const TempDir &p_dir, const std::string &p_executable, const std::string &p_starting_cwd, const std::vector<std::string> &p_args, const std::vector<std::string> &p_platform_args = {}) {
	const std::string record_path = p_dir.file("record");
	const std::string stdout_path = p_dir.file("stdout");
	fflush(nullptr);
	const pid_t pid = fork();
	if (pid == 0) {
		const int out = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(out, STDOUT_FILENO);
		// The stage registers the core again over what the test process
		// registered; its complaints about that go with the other reports.
		const int err_out = open(p_dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(err_out, STDERR_FILENO);
		UnixFileAccessScope files;
		SetupRecordingOS *os = new SetupRecordingOS;
		os->executable = p_executable;
		os->user_dir = p_dir.file("user");
		for (const std::string &arg : p_platform_args) {
			os->platform_args.push_back(String::utf8(arg.c_str()));
		}
		if (chdir(p_starting_cwd.c_str()) != 0) {
			_exit(90);
		}
		std::vector<std::string> arg_storage = p_args;
		std::vector<char *> argv;
		for (std::string &arg : arg_storage) {
			argv.push_back(arg.data());
		}
		argv.push_back(nullptr);
		const Error err = Main::setup(p_executable.c_str(), (int)p_args.size(), argv.data(), false);
		fflush(nullptr);

		std::string record = main_test_calls_record((int)err, os->calls);
		const std::vector<std::string> state = {
			"display_driver_name=" + std::string(Main::display_driver_name.utf8().get_data()),
			"requested_audio_driver=" + std::string(Main::requested_audio_driver.utf8().get_data()),
			"project_path=" + std::string(Main::project_path.utf8().get_data()),
			"engine=" + std::string(Engine::get_singleton() ? "yes" : "no"),
			"project_settings=" + std::string(ProjectSettings::get_singleton() ? "yes" : "no"),
			"os_args=" + std::to_string(os->get_cmdline_args().size()),
			"cwd=" + std::string(os->get_cwd().utf8().get_data()),
			"verbose=" + std::to_string(os->is_stdout_verbose()),
			"delta_smoothing=" + std::to_string(os->is_delta_smoothing_enabled()),
			"low_processor=" + std::to_string(os->is_in_low_processor_usage_mode()) + "/" + std::to_string(os->get_low_processor_usage_mode_sleep_usec()),
			"print_line_enabled=" + std::to_string(CoreGlobals::print_line_enabled),
			"print_error_enabled=" + std::to_string(CoreGlobals::print_error_enabled),
		};
		for (const std::string &line : state) {
			record += line + "\x1e";
		}
		main_test_finish_child(record_path, record);
	}
	SetupRun run;
	int status = 0;
	waitpid(pid, &status, 0);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
	std::string rest;
	if (!main_test_read_calls(read_file(record_path), run.result, run.calls, rest)) {
		ADD_FAILURE() << "no record from the child";
		return run;
	}
	run.state = main_test_split(rest, '\x1e');
	run.printed = read_file(stdout_path);
	return run;
}

// A project folder with the executable inside and a start folder beside it.
struct SetupLayout {
	TempDir dir{ "orvex-main-setup" };
	std::string game;
	std::string start;
	std::string executable;

	SetupLayout() {
		game = dir.file("game");
		start = dir.file("start");
		mkdir(game.c_str(), 0700);
		mkdir(start.c_str(), 0700);
		executable = game + "/orvex";
		write_file(executable, "");
	}
	void write_project(const std::string &p_application, const std::string &p_more = "") {
		write_file(game + "/project.orvex", "config_version=5\n\n[application]\n\n" + p_application + p_more);
	}
};

bool setup_has_state(const SetupRun &p_run, const std::string &p_line) {
	for (const std::string &line : p_run.state) {
		if (line == p_line) {
			return true;
		}
	}
	return false;
}

// A failure tears down what the stage built: the choices are cleared, the
// core singletons and the OS's argument lists are gone, and the OS finalises
// its core part as the last step.
void expect_failure_exit(const SetupRun &p_run) {
	EXPECT_TRUE(setup_has_state(p_run, "display_driver_name="));
	EXPECT_TRUE(setup_has_state(p_run, "requested_audio_driver="));
	EXPECT_TRUE(setup_has_state(p_run, "project_path="));
	EXPECT_TRUE(setup_has_state(p_run, "engine=no"));
	EXPECT_TRUE(setup_has_state(p_run, "project_settings=no"));
	EXPECT_TRUE(setup_has_state(p_run, "os_args=0"));
	ASSERT_GE(p_run.calls.size(), 2u);
	EXPECT_EQ(p_run.calls[p_run.calls.size() - 2], "end Startup/Main::Setup");
	EXPECT_EQ(p_run.calls.back(), "finalize_core");
}

TEST(MainSetup, OptionErrorStopsBeforeTheProjectAndTearsDown) {
	SetupLayout layout;
	layout.write_project("run/main_scene=\"res://main.tscn\"\n");
	const SetupRun run = run_first_stage(layout.dir, layout.executable, layout.start, { "--headless", "--fixed-fps", "0" });
	EXPECT_EQ(run.result, ERR_INVALID_PARAMETER);
	EXPECT_EQ(run.printed, "Invalid fixed-fps argument '0', it must be between 1 and 2147483647, aborting.\n");
	// The working folder is the executable's; the project is never loaded, so
	// the arguments never reach the OS.
	const std::vector<std::string> expected = {
		"initialize",
		"set_cwd " + layout.game,
		"begin Startup/Main::Setup",
		"begin Core/Register Types",
		"end Core/Register Types",
		"begin Core/Unregister Types",
		"end Core/Unregister Types",
		"end Startup/Main::Setup",
		"finalize_core",
	};
	EXPECT_EQ(run.calls, expected);
	expect_failure_exit(run);
}

TEST(MainSetup, HelpIsPrintedOnTheWayOutAfterTheChoicesAreCleared) {
	SetupLayout layout;
	const SetupRun run = run_first_stage(layout.dir, layout.executable, layout.start, { "--headless", "--help" });
	EXPECT_EQ(run.result, ERR_HELP);
	EXPECT_NE(run.printed.find("\033[1;93mUsage:\033[0m\n  " + layout.executable + " "), std::string::npos) << run.printed;
	// The driver lists come from the registries, not from the cleared choice.
	EXPECT_NE(run.printed.find("Audio driver [\"Dummy\"].\n"), std::string::npos);
	expect_failure_exit(run);
}

TEST(MainSetup, MissingProjectDataIsReportedWithAHint) {
	const char *const renamed_hint = "If you've renamed the executable, the associated .pck file should also be renamed to match the executable's name (without the extension).\n";
	const struct {
		const char *label;
		const char *start_file;
		std::string hint;
	} cases[] = {
		{ "nothing in the start folder", nullptr, renamed_hint },
		{ "a pack in the start folder", "orvex.pck", "\"orvex.pck\" was found in the current working directory.\n" },
		{ "a project in the start folder", "project.orvex", "\"project.orvex\" was found in the current working directory.\n" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		SetupLayout layout;
		if (c.start_file) {
			write_file(layout.start + "/" + c.start_file, "config_version=5\n");
		}
		const SetupRun run = run_first_stage(layout.dir, layout.executable, layout.start, {});
		EXPECT_EQ(run.result, ERR_INVALID_PARAMETER);
		// The path named is the folder the stage moved to, not the start folder.
		const std::string message = "Error: Couldn't load project data at path \"" + layout.game + "\". Is the .pck file missing?\n\n" + c.hint;
		const std::vector<std::string> expected = {
			"initialize",
			"set_cwd " + layout.game,
			"begin Startup/Main::Setup",
			"begin Core/Register Types",
			"end Core/Register Types",
			"alert ALERT!: " + message,
			"begin Core/Unregister Types",
			"end Core/Unregister Types",
			"end Startup/Main::Setup",
			"finalize_core",
		};
		ASSERT_EQ(run.calls.size(), expected.size()) << ::testing::PrintToString(run.calls);
		for (size_t i = 0; i < expected.size(); i++) {
			if (i == 5 && c.start_file) {
				// A found file's hint goes on with a sentence on how to run it.
				EXPECT_EQ(run.calls[i].rfind(expected[i], 0), 0u) << run.calls[i];
				EXPECT_GT(run.calls[i].size(), expected[i].size() + 1);
			} else {
				EXPECT_EQ(run.calls[i], expected[i]);
			}
		}
		expect_failure_exit(run);
	}
}

TEST(MainSetup, NoMainSceneFailsUnlessAnArgumentNamesWhatToRun) {
	SetupLayout layout;
	layout.write_project("config/name=\"Game\"\n");
	const char *const message = "Error: Can't run project: no main scene defined in the project.\n";
	const SetupRun run = run_first_stage(layout.dir, layout.executable, layout.start, { "--", "user" });
	EXPECT_EQ(run.result, ERR_INVALID_PARAMETER);
	EXPECT_EQ(run.printed, message);
	// The arguments reached the OS before the check, then the failure exit
	// emptied them again.
	EXPECT_LT(run.index_of("set_cmdline " + layout.executable + " [ ] [ user ]"), run.index_of(std::string("alert ALERT!: ") + message));
	EXPECT_NE(run.index_of(std::string("alert ALERT!: ") + message), std::string::npos);
	expect_failure_exit(run);

	// With a main argument the stage goes past the check.
	const SetupRun named = run_first_stage(layout.dir, layout.executable, layout.start, { "level.tscn" });
	EXPECT_EQ(named.printed.find(message), std::string::npos);
	EXPECT_NE(named.index_of("set_cmdline " + layout.executable + " [ level.tscn ] [ ]"), std::string::npos);
}

// The platform's extra arguments follow the process arguments; every argument
// is stripped and carries "%20" as a space.
TEST(MainSetup, ArgumentListJoinsPlatformArgumentsAndDecodesSpaces) {
	SetupLayout layout;
	layout.write_project("run/main_scene=\"res://main.tscn\"\n");
	const SetupRun run = run_first_stage(layout.dir, layout.executable, layout.start, { "  my%20level.tscn ", "--", "u%201" }, { "extra" });
	EXPECT_NE(run.index_of("set_cmdline " + layout.executable + " [ my level.tscn ] [ u 1 extra ]"), std::string::npos) << ::testing::PrintToString(run.calls);
	const size_t cwd = run.index_of("set_cwd " + layout.game);
	const size_t begin = run.index_of("begin Startup/Main::Setup");
	EXPECT_EQ(run.index_of("initialize"), 0u);
	EXPECT_LT(cwd, begin);
	EXPECT_LT(begin, run.index_of("set_cmdline " + layout.executable + " [ my level.tscn ] [ u 1 extra ]"));
}

// Options win over the project's settings: the settings fill only what the
// options left open. The OS keeps what the stage applied, also after the
// stage failed further on.
TEST(MainSetup, OptionsWinOverProjectSettings) {
	const struct {
		const char *label;
		std::string settings;
		std::vector<std::string> args;
		std::vector<std::string> state;
	} cases[] = {
		{ "defaults", "", {}, { "verbose=0", "delta_smoothing=1", "low_processor=0/6900", "print_line_enabled=1", "print_error_enabled=1" } },
		{ "project settings", "run/low_processor_mode=true\nrun/low_processor_mode_sleep_usec=2000\nrun/delta_smoothing=false\n\n[debug]\n\nsettings/stdout/verbose_stdout=true\n",
				{}, { "verbose=1", "delta_smoothing=0", "low_processor=1/2000" } },
		{ "-v is kept over the setting", "\n[debug]\n\nsettings/stdout/verbose_stdout=false\n", { "-v" }, { "verbose=1" } },
		{ "delta smoothing option", "run/delta_smoothing=true\n", { "--delta-smoothing", "disable" }, { "delta_smoothing=0" } },
		{ "quiet keeps errors", "", { "--quiet" }, { "print_line_enabled=0", "print_error_enabled=1" } },
		{ "output switches", "run/disable_stdout=true\nrun/disable_stderr=true\n", {}, { "print_line_enabled=0", "print_error_enabled=0" } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		SetupLayout layout;
		layout.write_project("run/main_scene=\"res://main.tscn\"\n", c.settings);
		const SetupRun run = run_first_stage(layout.dir, layout.executable, layout.start, c.args);
		for (const std::string &line : c.state) {
			EXPECT_TRUE(setup_has_state(run, line)) << line << " in " << ::testing::PrintToString(run.state);
		}
	}
}

// "--log-file" writes one log at its path, even with file logging off in the
// project; the stage's own report of a missing main scene lands in it.
TEST(MainSetup, LogFileOptionLogsWithFileLoggingOff) {
	SetupLayout layout;
	layout.write_project("config/name=\"Game\"\n", "\n[debug]\n\nfile_logging/enable_file_logging=false\nfile_logging/enable_file_logging.pc=false\n");
	const std::string log_path = layout.dir.file("run.log");
	const SetupRun run = run_first_stage(layout.dir, layout.executable, layout.start, { "--log-file", log_path });
	EXPECT_EQ(run.result, ERR_INVALID_PARAMETER);
	EXPECT_NE(read_file(log_path).find("Error: Can't run project: no main scene defined in the project."), std::string::npos);
	EXPECT_TRUE(list_dir(layout.dir.file("user")).empty());
}

} // namespace
