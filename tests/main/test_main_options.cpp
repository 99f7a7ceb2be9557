// The command-line option loop of the first start-up stage: what each option
// writes, the messages of malformed options and the result the stage gets.

#include "main/main.h"
#include "tests/main/main_test_utils.h"

#include "core/config/engine.h"
#include "core/os/os.h"
#include "servers/xr/xr_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct OptionCase {
	std::vector<const char *> args;
	Error result;
	// Everything the loop printed to standard output.
	std::string printed;
	// Further checks of the state the loop left.
	std::function<void(const OptionRun &)> check;
};

void run_option_cases(const std::vector<OptionCase> &p_cases) {
	for (const OptionCase &c : p_cases) {
		std::string label;
		for (const char *arg : c.args) {
			label += std::string(" ") + arg;
		}
		SCOPED_TRACE("args:" + label);
		OptionRun run(c.args);
		EXPECT_EQ(run.result, c.result);
		EXPECT_EQ(run.printed, c.printed);
		if (c.check) {
			c.check(run);
		}
	}
}

const char *const VALID_DISPLAY_DRIVERS = "Valid options are 'alpha', 'beta' and 'headless'.\n";

TEST(MainOptions, ArgumentListsSeparatorAndDroppedArguments) {
	run_option_cases({
			{ {}, OK, "", [](const OptionRun &r) {
				 EXPECT_TRUE(r.main_args.empty());
				 EXPECT_TRUE(r.user_args.empty());
			 } },
			// Plain arguments stay in order around the options.
			{ { "level.tscn", "--verbose", "x" }, OK, "", [](const OptionRun &r) {
				 EXPECT_EQ(r.main_args, (std::vector<std::string>{ "level.tscn", "x" }));
				 EXPECT_TRUE(OS::get_singleton()->is_stdout_verbose());
			 } },
			// After the separator "--help" is a user argument, as is a later "--".
			{ { "a", "--", "--help", "--", "b" }, OK, "", [](const OptionRun &r) {
				 EXPECT_FALSE(Main::help_requested);
				 EXPECT_EQ(r.main_args, (std::vector<std::string>{ "a" }));
				 EXPECT_EQ(r.user_args, (std::vector<std::string>{ "--help", "--", "b" }));
			 } },
			{ { "++", "c" }, OK, "", [](const OptionRun &r) {
				 EXPECT_EQ(r.user_args, (std::vector<std::string>{ "c" }));
			 } },
			// "-psn_" arguments are dropped everywhere, also after a separator.
			{ { "-psn_0_1234", "m", "--", "-psn_5", "u" }, OK, "", [](const OptionRun &r) {
				 EXPECT_EQ(r.main_args, (std::vector<std::string>{ "m" }));
				 EXPECT_EQ(r.user_args, (std::vector<std::string>{ "u" }));
			 } },
			// A value is taken whatever it looks like.
			{ { "--log-file", "--quit", "--text-driver", "-x" }, OK, "", [](const OptionRun &r) {
				 EXPECT_EQ(Main::log_file_path, "--quit");
				 EXPECT_EQ(Main::quit_after_frames, 0);
				 EXPECT_EQ(Main::text_driver_name, "-x");
			 } },
			// Nothing after a failing option is parsed.
			{ { "--screen", "2", "--fixed-fps", "0", "--screen", "5" }, ERR_INVALID_PARAMETER,
					"Invalid fixed-fps argument '0', it must be between 1 and 2147483647, aborting.\n",
					[](const OptionRun &r) { EXPECT_EQ(Main::start_screen, 2); } },
	});
}

TEST(MainOptions, HelpAndVersionStopTheStage) {
	run_option_cases({
			{ { "--help", "--fixed-fps", "0" }, ERR_HELP, "", [](const OptionRun &r) { EXPECT_TRUE(Main::help_requested); } },
			{ { "-h" }, ERR_HELP, "", [](const OptionRun &r) { EXPECT_TRUE(Main::help_requested); } },
			{ { "/?" }, ERR_HELP, "", [](const OptionRun &r) { EXPECT_TRUE(Main::help_requested); } },
			// Only the version text and a line end, no banner.
			{ { "--version", "--help" }, ERR_HELP, std::string(Main::get_full_version_text().utf8().get_data()) + "\n",
					[](const OptionRun &r) { EXPECT_FALSE(Main::help_requested); } },
			// The banner is no longer printed.
			{ { "--no-header" }, OK, "", [](const OptionRun &r) {
				 testing::internal::CaptureStdout();
				 Main::print_version_banner(false);
				 EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
			 } },
	});
}

TEST(MainOptions, MissingValues) {
	const std::vector<std::pair<const char *, const char *>> missing = {
		{ "--audio-driver", "Missing audio driver argument, aborting.\n" },
		{ "--audio-output-latency", "Missing audio output latency argument, aborting.\n" },
		{ "--text-driver", "Missing text driver argument, aborting.\n" },
		{ "--display-driver", "Missing display driver argument, aborting.\n" },
		{ "--rendering-method", "Missing renderer name argument, aborting.\n" },
		{ "--rendering-driver", "Missing rendering driver argument, aborting.\n" },
		{ "--gpu-index", "Missing GPU index argument, aborting.\n" },
		{ "--tablet-driver", "Missing tablet driver argument, aborting.\n" },
		{ "--delta-smoothing", "Missing delta-smoothing argument, aborting.\n" },
		{ "--accessibility", "Missing accessibility mode argument, aborting.\n" },
		{ "--resolution", "Missing resolution argument, aborting.\n" },
		{ "--screen", "Missing screen argument, aborting.\n" },
		{ "--position", "Missing position argument, aborting.\n" },
		{ "--log-file", "Missing log file path argument, aborting.\n" },
		{ "--language", "Missing language argument, aborting.\n" },
		{ "-l", "Missing language argument, aborting.\n" },
		{ "--render-thread", "Missing render thread mode argument, aborting.\n" },
		{ "--quit-after", "Missing number of iterations, aborting.\n" },
		{ "--breakpoints", "Missing list of breakpoints, aborting.\n" },
		{ "--max-fps", "Missing maximum FPS argument, aborting.\n" },
		{ "--frame-delay", "Missing frame delay argument, aborting.\n" },
		{ "--time-scale", "Missing time scale argument, aborting.\n" },
		{ "--editor-pid", "Missing editor PID argument, aborting.\n" },
		{ "--fixed-fps", "Missing fixed-fps argument, aborting.\n" },
		{ "--write-movie", "Missing write-movie argument, aborting.\n" },
		{ "--xr-mode", "Missing --xr-mode argument, aborting.\n" },
		{ "--wid", "Missing <window_id> argument for --wid <window_id>.\n" },
	};
	std::vector<OptionCase> cases;
	for (const auto &[option, message] : missing) {
		cases.push_back({ { "--verbose", option }, ERR_INVALID_PARAMETER, message, nullptr });
	}
	// Benchmarking stays off without its file.
	cases.push_back({ { "--benchmark-file" }, ERR_INVALID_PARAMETER, "Missing <path> argument for --benchmark-file <path>.\n",
			[](const OptionRun &r) { EXPECT_FALSE(OS::get_singleton()->is_use_benchmark_set()); } });
	run_option_cases(cases);
}

TEST(MainOptions, DriverChoices) {
	run_option_cases({
			{ { "--audio-driver", "Dummy" }, OK, "", [](const OptionRun &r) { EXPECT_EQ(Main::requested_audio_driver, "Dummy"); } },
			// The option that follows is taken as the name, and refused.
			{ { "--audio-driver", "--verbose" }, ERR_INVALID_PARAMETER,
					"Unknown audio driver '--verbose', aborting.\nValid options are 'Dummy'.\n",
					[](const OptionRun &r) { EXPECT_FALSE(OS::get_singleton()->is_stdout_verbose()); } },
			// Names compare exactly; the list runs in registration order.
			{ { "--display-driver", "Headless" }, ERR_INVALID_PARAMETER,
					std::string("Unknown display driver 'Headless', aborting.\n") + VALID_DISPLAY_DRIVERS, nullptr },
			{ { "--display-driver", "beta" }, OK, "", [](const OptionRun &r) { EXPECT_EQ(Main::display_driver_name, "beta"); } },
			{ { "--display-driver", "beta", "--headless" }, OK, "", [](const OptionRun &r) {
				 EXPECT_EQ(Main::display_driver_name, "headless");
				 EXPECT_EQ(Main::requested_audio_driver, "Dummy");
			 } },
			{ { "--embedded" }, OK, "", [](const OptionRun &r) { EXPECT_EQ(Main::display_driver_name, "embedded"); } },
			// Checked later, after the settings are read.
			{ { "--rendering-driver", "nope", "--rendering-method", "none" }, OK, "", [](const OptionRun &r) {
				 EXPECT_EQ(Main::rendering_driver_name, "nope");
				 EXPECT_EQ(Main::rendering_method_name, "none");
			 } },
			{ { "--render-thread", "safe" }, OK, "", [](const OptionRun &r) { EXPECT_EQ(Main::render_thread_choice, 0); } },
			{ { "--render-thread", "separate" }, OK, "", [](const OptionRun &r) { EXPECT_EQ(Main::render_thread_choice, 1); } },
			{ { "--render-thread", "unsafe" }, OK, "The --render-thread unsafe option is unsupported in Orvex 4 and will be removed.\n",
					[](const OptionRun &r) { EXPECT_EQ(Main::render_thread_choice, 0); } },
			{ { "--render-thread", "Safe" }, ERR_INVALID_PARAMETER,
					"Unknown render thread mode, aborting.\nValid options are 'unsafe', 'safe' and 'separate'.\n",
					[](const OptionRun &r) { EXPECT_EQ(Main::render_thread_choice, -1); } },
			{ { "--xr-mode", "ON" }, OK, "", [](const OptionRun &r) { EXPECT_EQ(XRServer::get_xr_mode(), XRServer::XRMODE_ON); } },
			{ { "--xr-mode", "off" }, OK, "", [](const OptionRun &r) { EXPECT_EQ(XRServer::get_xr_mode(), XRServer::XRMODE_OFF); } },
			{ { "--xr-mode", "Maybe" }, ERR_INVALID_PARAMETER, "Unknown --xr-mode argument \"maybe\", aborting.\n", nullptr },
	});
}

TEST(MainOptions, WindowChoices) {
	run_option_cases({
			{ { "--resolution", "1280x720x5" }, OK, "", [](const OptionRun &r) {
				 EXPECT_EQ(Main::window_size, Vector2i(1280, 720));
				 EXPECT_TRUE(Main::window_size_forced);
			 } },
			{ { "--resolution", "1280" }, ERR_INVALID_PARAMETER, "Invalid resolution '1280', it should be e.g. '1280x720'.\n",
					[](const OptionRun &r) { EXPECT_FALSE(Main::window_size_forced); } },
			{ { "--resolution", "0x720" }, ERR_INVALID_PARAMETER, "Invalid resolution '0x720', width and height must be above 0.\n", nullptr },
			{ { "--resolution", "abcx720" }, ERR_INVALID_PARAMETER, "Invalid resolution 'abcx720', width and height must be above 0.\n", nullptr },
			{ { "--resolution", "640x-1" }, ERR_INVALID_PARAMETER, "Invalid resolution '640x-1', width and height must be above 0.\n", nullptr },
			{ { "--position", "10" }, ERR_INVALID_PARAMETER, "Invalid position '10', it should be e.g. '80,128'.\n",
					[](const OptionRun &r) { EXPECT_FALSE(Main::position_given); } },
			{ { "--position", "-50,-20" }, OK, "", [](const OptionRun &r) {
				 EXPECT_EQ(Main::start_position, Vector2(-50, -20));
				 EXPECT_TRUE(Main::position_given);
			 } },
			{ { "--screen", "3" }, OK, "", [](const OptionRun &r) {
				 EXPECT_EQ(Main::start_screen, 3);
				 EXPECT_TRUE(Main::screen_choice_given);
			 } },
			{ { "-f" }, OK, "", [](const OptionRun &r) {
				 EXPECT_TRUE(Main::start_fullscreen);
				 EXPECT_EQ(Main::window_mode, 3);
			 } },
			{ { "--fullscreen", "--maximized" }, OK, "", [](const OptionRun &r) {
				 EXPECT_TRUE(Main::start_fullscreen);
				 EXPECT_TRUE(Main::start_maximized);
				 EXPECT_EQ(Main::window_mode, 2);
			 } },
			{ { "-w", "-t", "--single-window" }, OK, "", [](const OptionRun &r) {
				 EXPECT_TRUE(Main::start_windowed);
				 EXPECT_TRUE(Main::start_always_on_top);
				 EXPECT_TRUE(Main::single_window_mode);
			 } },
			{ { "--accessibility", "always" }, OK, "", [](const OptionRun &r) {
				 EXPECT_EQ(Main::accessibility_mode_choice, 1);
				 EXPECT_TRUE(Main::accessibility_mode_given);
			 } },
			{ { "--accessibility", "disabled" }, OK, "", [](const OptionRun &r) { EXPECT_EQ(Main::accessibility_mode_choice, 2); } },
			{ { "--accessibility", "on" }, ERR_INVALID_PARAMETER, "Accessibility mode argument not recognized, aborting.\n",
					[](const OptionRun &r) { EXPECT_FALSE(Main::accessibility_mode_given); } },
			{ { "--wid", "0" }, ERR_INVALID_PARAMETER, "<window_id> argument for --wid <window_id> must be different then 0.\n",
					[](const OptionRun &r) { EXPECT_FALSE(Engine::get_singleton()->is_embedded_in_editor()); } },
			{ { "--wid", "77" }, OK, "", [](const OptionRun &r) {
				 EXPECT_EQ(Main::parent_window_id, 77);
				 EXPECT_TRUE(Engine::get_singleton()->is_embedded_in_editor());
			 } },
	});
}

TEST(MainOptions, FrameChoices) {
	run_option_cases({
			{ { "--fixed-fps", "30", "--write-movie", "out.avi" }, OK, "", [](const OptionRun &r) {
				 EXPECT_EQ(Main::fixed_fps, 30);
				 EXPECT_EQ(Engine::get_singleton()->get_write_movie_path(), "out.avi");
			 } },
			{ { "--write-movie", "out.png" }, OK, "", [](const OptionRun &r) { EXPECT_EQ(Main::fixed_fps, 60); } },
			{ { "--write-movie", "out.png", "--fixed-fps", "24" }, OK, "", [](const OptionRun &r) { EXPECT_EQ(Main::fixed_fps, 24); } },
			// A fixed rate below 1 would make the frame timer divide by zero.
			{ { "--fixed-fps", "-1" }, ERR_INVALID_PARAMETER,
					"Invalid fixed-fps argument '-1', it must be between 1 and 2147483647, aborting.\n",
					[](const OptionRun &r) { EXPECT_EQ(Main::fixed_fps, -1); } },
			{ { "--fixed-fps", "fast" }, ERR_INVALID_PARAMETER,
					"Invalid fixed-fps argument 'fast', it must be between 1 and 2147483647, aborting.\n", nullptr },
			{ { "--fixed-fps", "4294967356" }, ERR_INVALID_PARAMETER,
					"Invalid fixed-fps argument '4294967356', it must be between 1 and 2147483647, aborting.\n", nullptr },
			{ { "--quit" }, OK, "", [](const OptionRun &r) { EXPECT_EQ(Main::quit_after_frames, 1); } },
			{ { "--quit-after", "5" }, OK, "", [](const OptionRun &r) { EXPECT_EQ(Main::quit_after_frames, 5); } },
			// No number disables quitting; a negative count is refused, as the
			// iteration compares the count unsigned.
			{ { "--quit", "--quit-after", "soon" }, OK, "", [](const OptionRun &r) { EXPECT_EQ(Main::quit_after_frames, 0); } },
			{ { "--quit-after", "-3" }, ERR_INVALID_PARAMETER, "Invalid number of iterations '-3', it must be 0 or above, aborting.\n",
					[](const OptionRun &r) { EXPECT_EQ(Main::quit_after_frames, 0); } },
			{ { "--max-fps", "0", "--frame-delay", "7", "--audio-output-latency", "12" }, OK, "", [](const OptionRun &r) {
				 EXPECT_EQ(Main::max_fps_override, 0);
				 EXPECT_EQ(Main::frame_delay_msec, 7);
				 EXPECT_EQ(Main::audio_output_latency_override, 12);
			 } },
			{ { "--time-scale", "2.5" }, OK, "", [](const OptionRun &r) { EXPECT_EQ(Engine::get_singleton()->get_time_scale(), 2.5); } },
			{ { "--delta-smoothing", "disable" }, OK, "", [](const OptionRun &r) {
				 EXPECT_FALSE(OS::get_singleton()->is_delta_smoothing_enabled());
				 EXPECT_TRUE(Main::delta_smoothing_chosen);
			 } },
			{ { "--delta-smoothing", "enable" }, OK, "", [](const OptionRun &r) { EXPECT_TRUE(OS::get_singleton()->is_delta_smoothing_enabled()); } },
			{ { "--delta-smoothing", "off" }, ERR_INVALID_PARAMETER, "Delta-smoothing argument not recognized, aborting.\n",
					[](const OptionRun &r) { EXPECT_FALSE(Main::delta_smoothing_chosen); } },
			{ { "--print-fps", "--disable-vsync", "--disable-render-loop", "--gpu-profile", "--profiling" }, OK, "", [](const OptionRun &r) {
				 EXPECT_TRUE(Main::print_fps_requested);
				 EXPECT_TRUE(Main::vsync_disabled_by_option);
				 EXPECT_TRUE(Main::render_loop_disabled);
				 EXPECT_TRUE(Main::gpu_profile_requested);
				 EXPECT_TRUE(Main::debug_profiler_requested);
			 } },
			{ { "--gpu-index", "2", "--gpu-validation", "--generate-spirv-debug-info" }, OK, "", [](const OptionRun &r) {
				 EXPECT_EQ(Engine::get_singleton()->get_gpu_index(), 2);
				 EXPECT_TRUE(Engine::get_singleton()->is_validation_layers_enabled());
				 EXPECT_TRUE(Engine::get_singleton()->is_generating_spirv_debug_info());
			 } },
	});
}

TEST(MainOptions, DebuggerAndOutputChoices) {
	run_option_cases({
			// Empty pieces stay in the list.
			{ { "-b", "res://a.gd:3,,res://b.gd:9", "--skip-breakpoints", "--ignore-error-breaks" }, OK, "", [](const OptionRun &r) {
				 EXPECT_EQ(to_std_list(Main::breakpoint_list), (std::vector<std::string>{ "res://a.gd:3", "", "res://b.gd:9" }));
				 EXPECT_TRUE(Main::skip_breakpoints);
				 EXPECT_TRUE(Main::ignore_error_breaks);
			 } },
			{ { "-d", "--editor-pid", "4321" }, OK, "", [](const OptionRun &r) {
				 EXPECT_EQ(Main::debug_uri, "local://");
				 EXPECT_TRUE(OS::get_singleton()->is_stdout_debug_enabled());
				 EXPECT_EQ(Main::editor_process_id, 4321);
			 } },
			{ { "-q", "-l", "fr" }, OK, "", [](const OptionRun &r) {
				 EXPECT_TRUE(Main::quiet_output);
				 EXPECT_EQ(Main::locale_override, "fr");
			 } },
			{ { "--benchmark-file", "bench.json" }, OK, "", [](const OptionRun &r) {
				 EXPECT_TRUE(OS::get_singleton()->is_use_benchmark_set());
				 EXPECT_EQ(OS::get_singleton()->get_benchmark_file(), "bench.json");
			 } },
	});
}

// The refused options report through the error printer, as the stage itself,
// and stop the loop before their value.
TEST(MainOptions, RefusedOptions) {
	const std::vector<std::pair<std::vector<const char *>, std::string>> refused = {
		{ { "--remote-fs", "host:6010" }, "`--remote-fs` was specified on the command line, but this Orvex binary was compiled without debug. Aborting.\n" },
		{ { "--remote-fs-password", "secret" }, "`--remote-fs-password` was specified on the command line, but this Orvex binary was compiled without debug. Aborting.\n" },
		{ { "--path", "/tmp" }, "`--path` was specified on the command line, but this Orvex binary was compiled without support for path overrides. Aborting.\n" },
		{ { "--main-pack", "game.pck" }, "`--main-pack` was specified on the command line, but this Orvex binary was compiled without support for path overrides. Aborting.\n" },
		{ { "--remote-debug", "tcp://127.0.0.1" }, "`--remote-debug` was specified on the command line, but this Orvex binary was compiled without debug. Aborting.\n" },
		{ { "game/project.orvex" }, "`project.orvex` path was specified on the command line, but this Orvex binary was compiled without support for path overrides. Aborting.\n" },
		{ { "project.orvex", "--quit" }, "`project.orvex` path was specified on the command line, but this Orvex binary was compiled without support for path overrides. Aborting.\n" },
	};
	for (const auto &[args, text] : refused) {
		SCOPED_TRACE(args[0]);
		OptionRun run(args);
		EXPECT_EQ(run.result, ERR_INVALID_PARAMETER);
		EXPECT_EQ(run.printed, "");
		ASSERT_EQ(run.errors.size(), 2u);
		EXPECT_EQ(run.errors[0].error, text);
		EXPECT_EQ(run.errors[0].function, "setup");
		EXPECT_EQ(run.errors[0].file, "main/main.cpp");
		// The second line names what a build needs for the feature.
		EXPECT_FALSE(run.errors[1].error.empty());
		EXPECT_TRUE(run.main_args.empty());
		EXPECT_EQ(Main::quit_after_frames, 0);
	}
}

} // namespace

namespace {

// "--test" before any separator is refused, as this build has no unit tests
// inside the program.
TEST(MainTestEntrypoint, RefusesTestRunsBeforeTheSeparator) {
	const struct {
		std::vector<const char *> args;
		Error result;
		bool tests_need_run;
	} cases[] = {
		{ {}, OK, false },
		{ { "--headless", "--test", "--quit" }, FAILED, true },
		{ { "--testing", "test" }, OK, false },
		{ { "a", "--", "--test" }, OK, false },
		{ { "++", "--test" }, OK, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[c.args.size() - 1]);
		std::vector<std::string> storage(c.args.begin(), c.args.end());
		std::vector<char *> argv;
		for (std::string &arg : storage) {
			argv.push_back(arg.data());
		}
		argv.push_back(nullptr);
		ErrorCapture capture;
		bool tests_need_run = !c.tests_need_run;
		EXPECT_EQ(Main::test_entrypoint((int)storage.size(), argv.data(), tests_need_run), c.result);
		EXPECT_EQ(tests_need_run, c.tests_need_run);
		if (c.result == FAILED) {
			ASSERT_EQ(capture.errors.size(), 2u);
			EXPECT_EQ(capture.errors[0].error, "`--test` was specified on the command line, but this Orvex binary was compiled without support for unit tests. Aborting.\n");
			EXPECT_EQ(capture.errors[0].function, "test_entrypoint");
			EXPECT_EQ(capture.errors[0].file, "main/main.cpp");
		} else {
			EXPECT_TRUE(capture.errors.empty());
		}
	}
}

} // namespace
