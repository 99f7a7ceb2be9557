#include "platform/macos/orvex_main_macos.h"

#include "platform/macos/orvex_application_delegate.h"
#include "platform/macos/os_macos.h"
#include "tests/platform/platform_test_utils.h"
#include "test_utils.h"

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>

namespace {

std::vector<std::string> kept_of(const MacOSArguments &p_args) {
	std::vector<std::string> out;
	for (char *a : p_args.kept) {
		out.push_back(a);
	}
	return out;
}

struct FilterCase {
	std::vector<const char *> args;
	std::vector<std::string> kept;
	bool headless;
	bool embedded;
	int debug_wait_ms;
};

TEST(OrvexMainMacOS, FiltersArgumentsAndChoosesTheKind) {
	const FilterCase cases[] = {
		// Only the revisions flag is dropped; its value stays.
		{ { "orvex", "-NSDocumentRevisionsDebugMode", "YES", "--verbose" }, { "orvex", "YES", "--verbose" }, false, false, 0 },
		{ { "orvex", "--os-debug", "2500", "--path", "p" }, { "orvex", "--path", "p" }, false, false, 2500 },
		{ { "orvex", "--os-debug", "--verbose" }, { "orvex", "--verbose" }, false, false, 5000 },
		{ { "orvex", "--os-debug" }, { "orvex" }, false, false, 5000 },
		{ { "orvex", "--os-debug", "99999999999999999999" }, { "orvex" }, false, false, INT_MAX },
		{ { "orvex", "--os-debug", "-5" }, { "orvex" }, false, false, -5 },
		{ { "orvex", "--display-driver", "headless" }, { "orvex", "--display-driver", "headless" }, true, false, 0 },
		{ { "orvex", "--display-driver" }, { "orvex", "--display-driver" }, false, false, 0 },
		{ { "orvex", "--display-driver", "macos" }, { "orvex", "--display-driver", "macos" }, false, false, 0 },
		// After the user-argument separator "--help" still makes it headless.
		{ { "orvex", "--", "--help" }, { "orvex", "--", "--help" }, true, false, 0 },
		{ { "orvex", "--embedded", "--help" }, { "orvex", "--embedded", "--help" }, true, true, 0 },
		{ { "/?" }, { "/?" }, true, false, 0 },
		{ { "orvex", "--helpx" }, { "orvex", "--helpx" }, false, false, 0 },
	};
	for (const FilterCase &c : cases) {
		std::vector<char *> argv;
		for (const char *a : c.args) {
			argv.push_back(const_cast<char *>(a));
		}
		const MacOSArguments out = orvex_filter_arguments((int)argv.size(), argv.data());
		SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
		EXPECT_EQ(kept_of(out), c.kept);
		EXPECT_EQ(out.headless, c.headless);
		EXPECT_EQ(out.embedded, c.embedded);
		EXPECT_EQ(out.debug_wait_ms, c.debug_wait_ms);
	}
	// Every entry of the table is a headless argument.
	for (const char *arg : OS_MacOS::headless_args) {
		char *argv[] = { const_cast<char *>("orvex"), const_cast<char *>(arg) };
		EXPECT_TRUE(orvex_filter_arguments(2, argv).headless) << arg;
	}
}

class OrvexMainRun : public PlatformTest {};

TEST_F(OrvexMainRun, HeadlessRunDrivesTheStagesAndAnswersTheExitCode) {
	main_double::script().quit_at_iteration = 3;
	int passes_seen = 0;
	bool headless_kind = false;
	main_double::script().on_iteration = [&](int) {
		passes_seen = (int)host::RunLoop::get_main()->get_pass_count();
		headless_kind = dynamic_cast<OS_MacOS_Headless *>(OS::get_singleton()) != nullptr;
		OS::get_singleton()->set_exit_code(7);
	};
	PlatformArgv args({ "orvex", "-NSDocumentRevisionsDebugMode", "--headless", "--path", "proj" });
	EXPECT_EQ(orvex_main(args.argc(), args.argv()), 7);
	EXPECT_TRUE(headless_kind);
	// The headless kind makes no application object.
	EXPECT_EQ(host::Application::shared(), nullptr);

	const main_double::Record &r = main_double::record();
	EXPECT_EQ(r.setup_args, (std::vector<std::string>{ "orvex", "--headless", "--path", "proj" }));
	EXPECT_TRUE(r.second_phase);
	EXPECT_EQ(r.order, (std::vector<std::string>{ "setup", "start", "iteration", "iteration", "iteration", "cleanup" }));
	// A run-loop pass follows every frame that does not quit.
	EXPECT_EQ(passes_seen, 2);
	EXPECT_EQ(OS::get_singleton(), nullptr);
}

TEST_F(OrvexMainRun, FailedStagesSetTheExitCode) {
	struct Case {
		Error setup;
		int start;
		bool main_loop;
		int exit_code;
		std::vector<std::string> order;
	};
	const Case cases[] = {
		{ ERR_HELP, 0, true, 0, { "setup" } },
		{ ERR_INVALID_PARAMETER, 0, true, 1, { "setup" } },
		// Start failure: clean-up runs and the program ends with failure.
		{ OK, 1, true, 1, { "setup", "start", "cleanup" } },
		{ OK, 0, false, 0, { "setup", "start", "cleanup" } },
	};
	for (const Case &c : cases) {
		main_double::reset();
		main_double::script().setup_result = c.setup;
		main_double::script().start_result = c.start;
		main_double::script().make_main_loop = c.main_loop;
		PlatformArgv args({ "orvex", "--version" });
		EXPECT_EQ(orvex_main(args.argc(), args.argv()), c.exit_code);
		EXPECT_EQ(main_double::record().order, c.order);
	}
}

TEST_F(OrvexMainRun, EmbeddedAndTestRunsStopBeforeTheStages) {
	{
		ErrorCapture capture;
		PlatformArgv embedded({ "orvex", "--embedded", "--help" });
		EXPECT_EQ(orvex_main(embedded.argc(), embedded.argv()), 1);
		EXPECT_EQ(count_text(capture, "Embedded mode is not supported in release builds."), 1);
		EXPECT_EQ(main_double::record().test_entrypoint, 0);
		EXPECT_EQ(main_double::record().setup, 0);
	}

	// A test run asked for: the entry point answers at once; the OS object
	// is neither run nor destroyed.
	PlatformArgv test({ "orvex", "--test" });
	EXPECT_EQ(orvex_main(test.argc(), test.argv()), 1);
	EXPECT_EQ(main_double::record().test_entrypoint, 1);
	EXPECT_EQ(main_double::record().setup, 0);
	ASSERT_NE(dynamic_cast<OS_MacOS_Headless *>(OS::get_singleton()), nullptr);
	memdelete(OS::get_singleton());
}

TEST_F(OrvexMainRun, PlatformExceptionsInAFrameAreReportedAndTheLoopGoesOn) {
	host::testing::ExitHook exit_hook;
	host::testing::ManualClock clock;
	for (const char *kind : { "--headless", "--path" }) {
		main_double::reset();
		host::testing::reset_stand_in();
		main_double::script().quit_at_iteration = 3;
		// Lives within the run's frames, so that the run's OS object stays
		// the singleton and outlives it.
		std::optional<ErrorCapture> capture;
		int reported = -1;
		main_double::script().on_iteration = [&](int n) {
			if (n == 1) {
				capture.emplace();
			} else if (n == 2) {
				throw host::Exception("The window was closed twice.");
			} else if (n == 3) {
				reported = count_text(*capture, "NSException: The window was closed twice.");
				capture.reset();
			}
		};
		PlatformArgv args({ "orvex", kind });
		EXPECT_EQ(orvex_main(args.argc(), args.argv()), 0);
		EXPECT_EQ(reported, 1) << kind;
		EXPECT_EQ(main_double::record().iteration, 3) << kind;
		EXPECT_EQ(main_double::record().cleanup, 1) << kind;
	}
}

TEST_F(OrvexMainRun, WindowedRunHangsFramesOnTheObserverAndExitsThroughTheDelegate) {
	host::testing::ExitHook exit_hook;
	host::testing::ManualClock clock;
	main_double::script().quit_at_iteration = 4;
	bool observer_installed = false;
	main_double::script().on_iteration = [&](int n) {
		OS_MacOS_NSApp *os = dynamic_cast<OS_MacOS_NSApp *>(OS::get_singleton());
		ASSERT_NE(os, nullptr);
		observer_installed = os->has_pre_wait_observer();
		OS::get_singleton()->set_exit_code(5);
	};
	PlatformArgv args({ "orvex", "--path", "proj" });
	EXPECT_EQ(orvex_main(args.argc(), args.argv()), 5);
	EXPECT_EQ(exit_hook.get_status(), 5);
	EXPECT_TRUE(observer_installed);
	const main_double::Record &r = main_double::record();
	EXPECT_EQ(r.order, (std::vector<std::string>{ "setup", "start", "iteration", "iteration", "iteration", "iteration", "cleanup" }));
	ASSERT_NE(host::Application::shared(), nullptr);
	EXPECT_EQ(host::Application::shared()->get_activation_policy(), host::Application::ACTIVATION_POLICY_REGULAR);
	EXPECT_EQ(OS::get_singleton(), nullptr);
}

TEST_F(OrvexMainRun, WindowedSetupFailureTerminatesAtOnce) {
	host::testing::ExitHook exit_hook;
	host::testing::ManualClock clock;
	for (const auto &[setup, code] : { std::pair{ ERR_HELP, 0 }, std::pair{ ERR_CANT_OPEN, 1 } }) {
		host::testing::reset_stand_in();
		main_double::reset();
		main_double::script().setup_result = setup;
		PlatformArgv args({ "orvex" });
		EXPECT_EQ(orvex_main(args.argc(), args.argv()), code);
		EXPECT_EQ(exit_hook.get_status(), code);
		// Setup never succeeded: no clean-up of the engine.
		EXPECT_EQ(main_double::record().order, (std::vector<std::string>{ "setup" }));
	}
}

TEST_F(OrvexMainRun, InterruptEndsTheWindowedRunAfterTheFrame) {
	host::testing::ExitHook exit_hook;
	host::testing::ManualClock clock;
	OS_MacOS_NSApp::clear_sigint_received();
	main_double::script().quit_at_iteration = 1000;
	main_double::script().on_iteration = [](int n) {
		if (n == 2) {
			raise(SIGINT); // The installed handler only sets the flag.
		}
	};
	PlatformArgv args({ "orvex" });
	EXPECT_EQ(orvex_main(args.argc(), args.argv()), 0);
	EXPECT_EQ(main_double::record().iteration, 2);
	EXPECT_EQ(main_double::record().cleanup, 1);
	OS_MacOS_NSApp::clear_sigint_received();
	signal(SIGINT, SIG_DFL);
}

TEST_F(OrvexMainRun, FrameDelayWaitsOnATimerOnlyWhenThePacingUtilityRuns) {
	host::testing::ExitHook exit_hook;
	host::testing::ManualClock clock(500.0);
	OS_MacOS::pacing_utility_bundle_identifier = "com.example.pacer";
	std::vector<double> frame_times;
	std::vector<bool> timer_pending;
	main_double::script().quit_at_iteration = 3;
	main_double::script().on_iteration = [&](int n) {
		OS_MacOS *os = dynamic_cast<OS_MacOS *>(OS::get_singleton());
		frame_times.push_back(clock.now());
		os->set_low_processor_usage_mode(true);
		os->set_low_processor_usage_mode_sleep_usec(250000);
		// As the end of every frame: the window cannot draw, so the low-processor sleep applies.
		os->add_frame_delay(false, false);
		timer_pending.push_back(os->has_wait_timer());
	};
	host::Workspace::shared()._add_running({ 42, "com.example.pacer", false });
	PlatformArgv args({ "orvex" });
	EXPECT_EQ(orvex_main(args.argc(), args.argv()), 0);
	OS_MacOS::pacing_utility_bundle_identifier = "";
	ASSERT_EQ(frame_times.size(), 3u);
	// Each frame waited in the run loop for the 0.25 s timer, not on the thread.
	EXPECT_DOUBLE_EQ(frame_times[1] - frame_times[0], 0.25);
	EXPECT_DOUBLE_EQ(frame_times[2] - frame_times[1], 0.25);
	EXPECT_EQ(timer_pending, (std::vector<bool>{ true, true, true }));
}

TEST_F(OrvexMainRun, AnEventDuringAPendingTimerStartsTheNextFrameAtOnce) {
	host::testing::ExitHook exit_hook;
	host::testing::ManualClock clock(500.0);
	OS_MacOS::pacing_utility_bundle_identifier = "com.example.pacer";
	host::Workspace::shared()._add_running({ 42, "com.example.pacer", false });
	std::vector<double> frame_times;
	main_double::script().quit_at_iteration = 2;
	main_double::script().on_iteration = [&](int n) {
		OS_MacOS *os = dynamic_cast<OS_MacOS *>(OS::get_singleton());
		frame_times.push_back(clock.now());
		os->set_low_processor_usage_mode(true);
		os->set_low_processor_usage_mode_sleep_usec(250000);
		os->add_frame_delay(false, false);
		if (n == 1) {
			host::Application::shared()->post_event(host::Event{ host::Event::TYPE_KEY_DOWN });
		}
	};
	PlatformArgv args({ "orvex" });
	EXPECT_EQ(orvex_main(args.argc(), args.argv()), 0);
	OS_MacOS::pacing_utility_bundle_identifier = "";
	ASSERT_EQ(frame_times.size(), 2u);
	EXPECT_DOUBLE_EQ(frame_times[1], frame_times[0]);
}

TEST_F(OrvexMainRun, NoPacingUtilitySleepsOnTheThreadWithoutATimer) {
	OS_MacOS_Headless os("orvex", 0, nullptr);
	os.set_low_processor_usage_mode(true);
	os.set_low_processor_usage_mode_sleep_usec(1000);
	os.add_frame_delay(false, false);
	EXPECT_FALSE(os.has_wait_timer());
	// A zero delay with events to wake for makes no timer either.
	os.set_low_processor_usage_mode(false);
	os.add_frame_delay(true, true);
	EXPECT_FALSE(os.has_wait_timer());
}

// The real program, run as a child from the build folder, which holds no
// project: every run reports the missing project data and fails; "--test"
// and "--embedded" stop first.
TEST(OrvexExecutable, ReportsWhatIsMissingAndFails) {
	// The program lies in the build folder, above the tests' folder.
	char self[4096];
	const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
	ASSERT_GT(length, 0);
	self[length] = 0;
	std::string program = self;
	program = program.substr(0, program.rfind('/')) + "/../orvex";
	ASSERT_EQ(access(program.c_str(), X_OK), 0) << program;
	struct Case {
		std::vector<std::string> args;
		int status;
		std::string text;
	};
	const Case cases[] = {
		{ {}, 1, "Couldn't load project data at path" },
		{ { "--headless" }, 1, "Couldn't load project data at path" },
		{ { "--embedded" }, 1, "Embedded mode is not supported in release builds." },
		{ { "--test" }, 1, "compiled without support for unit tests" },
		{ { "--", "--test" }, 1, "Couldn't load project data at path" },
	};
	for (const Case &c : cases) {
		int out[2];
		ASSERT_EQ(pipe(out), 0);
		const pid_t pid = fork();
		ASSERT_GE(pid, 0);
		if (pid == 0) {
			dup2(out[1], STDOUT_FILENO);
			dup2(out[1], STDERR_FILENO);
			close(out[0]);
			std::vector<char *> argv;
			argv.push_back(const_cast<char *>(program.c_str()));
			for (const std::string &a : c.args) {
				argv.push_back(const_cast<char *>(a.c_str()));
			}
			argv.push_back(nullptr);
			execv(program.c_str(), argv.data());
			_exit(127);
		}
		close(out[1]);
		std::string text;
		char buffer[4096];
		ssize_t n;
		while ((n = read(out[0], buffer, sizeof(buffer))) > 0) {
			text.append(buffer, n);
		}
		close(out[0]);
		int status = 0;
		waitpid(pid, &status, 0);
		ASSERT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), c.status) << text;
		EXPECT_NE(text.find(c.text), std::string::npos) << text;
	}
}

} // namespace
