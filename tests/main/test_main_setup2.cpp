// The second start-up stage, run after the first in a child process over an
// OS double that records the stage measures: the named stages in their
// order, the fallbacks it takes (headless display, dummy audio, dummy
// physics and text servers), and the display-driver fallback that never
// tries the headless server.

#include "main/main.h"
#include "main_test_utils.h"
#include "test_files.h"
#include "unix_file_access_scope.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/os/os.h"
#include "servers/display/display_server.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "servers/text/text_server_manager.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace main_setup2_test {

// Records the stage measures and answers the environment from a table.
class StageRecordingOS : public OS {
public:
	std::string executable;
	std::string user_dir;
	std::map<std::string, std::string> environment;
	std::vector<std::string> calls;

	String get_executable_path() const override { return String::utf8(executable.c_str()); }
	String get_user_data_dir() const override { return String::utf8(user_dir.c_str()); }
	String get_bundle_resources_dir() const override { return "."; }
	Error set_cwd(const String &p_cwd) override { return chdir(p_cwd.utf8().get_data()) == 0 ? OK : ERR_CANT_OPEN; }
	String get_cwd() const override {
		char buffer[4096];
		return getcwd(buffer, sizeof(buffer)) ? String::utf8(buffer) : String();
	}
	bool has_environment(const String &p_var) const override { return environment.count(p_var.utf8().get_data()) != 0; }
	String get_environment(const String &p_var) const override {
		const auto found = environment.find(p_var.utf8().get_data());
		return found == environment.end() ? String() : String::utf8(found->second.c_str());
	}
	void initialize_joypads() override { calls.push_back("initialize_joypads"); }
	void alert(const String &p_alert, const String &p_title) override {}
	void benchmark_begin_measure(const String &p_context, const String &p_what) override {
		calls.push_back("begin " + std::string(p_context.utf8().get_data()) + "/" + p_what.utf8().get_data());
	}
	void benchmark_end_measure(const String &p_context, const String &p_what) override {
		calls.push_back("end " + std::string(p_context.utf8().get_data()) + "/" + p_what.utf8().get_data());
	}
};

struct StageRun {
	int result = -1;
	std::vector<std::string> calls;
	std::string printed;
	std::string errors;
	std::map<std::string, std::string> state;

	// The calls from the second stage's first measure on.
	std::vector<std::string> second_stage_calls() const {
		std::vector<std::string> out;
		bool started = false;
		for (const std::string &call : calls) {
			started = started || call == "begin Startup/Main::Setup2";
			if (started) {
				out.push_back(call);
			}
		}
		return out;
	}
	size_t count_of(const std::string &p_text) const {
		size_t count = 0;
		for (size_t at = errors.find(p_text); at != std::string::npos; at = errors.find(p_text, at + 1)) {
			count++;
		}
		return count;
	}
};

std::string class_of(Object *p_object) {
	return p_object ? std::string(p_object->get_class().utf8().get_data()) : std::string("none");
}

// A project folder holding the executable; both stages run in a child.
StageRun run_both_stages(const std::vector<std::string> &p_args, const std::map<std::string, std::string> &p_environment = {}) {
	TempDir dir("orvex-main-setup2");
	const std::string game = dir.file("game");
	mkdir(game.c_str(), 0700);
	const std::string executable = game + "/orvex";
	write_file(executable, "");
	write_file(game + "/project.orvex", "config_version=5\n\n[application]\n\nrun/main_scene=\"res://main.tscn\"\n");

	const std::string record_path = dir.file("record");
	fflush(nullptr);
	const pid_t pid = fork();
	if (pid == 0) {
		const int out = open(dir.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(out, STDOUT_FILENO);
		const int err_out = open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(err_out, STDERR_FILENO);
		main_test_register_display_drivers();
		UnixFileAccessScope files;
		StageRecordingOS *os = new StageRecordingOS;
		os->executable = executable;
		os->user_dir = dir.file("user");
		os->environment = p_environment;
		std::vector<std::string> arg_storage = p_args;
		std::vector<char *> argv;
		for (std::string &arg : arg_storage) {
			argv.push_back(arg.data());
		}
		argv.push_back(nullptr);
		const Error err = Main::setup(executable.c_str(), (int)p_args.size(), argv.data(), true);
		fflush(nullptr);

		std::string record = main_test_calls_record((int)err, os->calls);
		std::map<std::string, std::string> state;
		state["start_success"] = Main::_start_success ? "1" : "0";
		state["display_server"] = class_of(Main::display_server);
		state["physics_3d"] = class_of(Main::physics_server_3d);
		state["physics_2d"] = class_of(Main::physics_server_2d);
		state["text_driver_index"] = std::to_string(Main::text_driver_index);
		state["input"] = Main::input ? "yes" : "no";
		state["text_server_manager"] = Main::text_server_manager ? "yes" : "no";
		state["physics_managers"] = (Main::physics_server_3d_manager || Main::physics_server_2d_manager) ? "yes" : "no";
		state["rendering_server"] = Main::rendering_server ? "yes" : "no";
		state["audio_server"] = Main::audio_server ? "yes" : "no";
		state["theme_db"] = Main::theme_db ? "yes" : "no";
		if (Main::text_server_manager && Main::text_server_manager->get_primary_interface().is_valid()) {
			state["primary_text_server"] = Main::text_server_manager->get_primary_interface()->get_name().utf8().get_data();
		}
		state["movie_writer"] = Main::movie_writer ? "yes" : "no";
		if (Engine::get_singleton()) {
			state["movie_path"] = Engine::get_singleton()->get_write_movie_path().utf8().get_data();
			state["physics_singleton"] = Engine::get_singleton()->has_singleton("PhysicsServer3D") ? "yes" : "no";
			state["input_singleton"] = Engine::get_singleton()->get_singleton_object("Input") == (Object *)Main::input ? "yes" : "no";
		}
		if (ProjectSettings::get_singleton() && ProjectSettings::get_singleton()->has_setting("editor/script/search_in_file_extensions")) {
			const PackedStringArray extensions = ProjectSettings::get_singleton()->get_setting("editor/script/search_in_file_extensions");
			state["search_extensions"] = String(",").join(extensions).utf8().get_data();
		}
		for (const auto &entry : state) {
			record += entry.first + "=" + entry.second + "\x1e";
		}
		main_test_finish_child(record_path, record);
	}
	StageRun run;
	int status = 0;
	waitpid(pid, &status, 0);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
	run.printed = read_file(dir.file("stdout"));
	run.errors = read_file(dir.file("stderr"));
	std::string rest;
	if (!main_test_read_calls(read_file(record_path), run.result, run.calls, rest)) {
		ADD_FAILURE() << "no record from the child; its errors:\n"
					  << run.errors;
		return run;
	}
	run.state = main_test_state_map(rest);
	return run;
}

} // namespace main_setup2_test

using main_setup2_test::run_both_stages;
using main_setup2_test::StageRun;

TEST(MainSetup2, HeadlessRunBringsTheServersUpInTheirNamedStages) {
	const StageRun run = run_both_stages({ "--headless" }, { { "USER", "player" } });
	ASSERT_EQ(run.result, OK) << run.errors;
	const std::vector<std::string> expected = {
		"begin Startup/Main::Setup2",
		"begin Startup/Servers",
		"begin Servers/Register Extensions",
		"end Servers/Register Extensions",
		"begin Servers/Modules and Extensions",
		"end Servers/Modules and Extensions",
		"begin Servers/Input",
		"initialize_joypads",
		"end Servers/Input",
		"begin Servers/Display",
		"end Servers/Display",
		"begin Servers/Tablet Driver",
		"end Servers/Tablet Driver",
		"begin Servers/Rendering",
		"end Servers/Rendering",
		"begin Servers/Audio",
		"end Servers/Audio",
		"begin Servers/XR",
		"end Servers/XR",
		"end Startup/Servers",
		"begin Core/Register Singletons",
		"end Core/Register Singletons",
		"begin Startup/Setup Window and Boot",
		"end Startup/Setup Window and Boot",
		"begin Startup/Translations and Remaps",
		"end Startup/Translations and Remaps",
		"begin Startup/Text Server",
		"end Startup/Text Server",
		"begin Startup/Scene",
	};
	const std::vector<std::string> calls = run.second_stage_calls();
	ASSERT_GE(calls.size(), expected.size()) << ::testing::PrintToString(calls);
	EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + expected.size()), expected) << ::testing::PrintToString(calls);
	// The rest: scene-level modules, the platforms, the finishing steps.
	const std::vector<std::string> tail = {
		"begin Scene/Modules and Extensions",
		"end Scene/Modules and Extensions",
		"end Startup/Scene",
		"begin Startup/Platforms",
		"end Startup/Platforms",
		"begin Startup/Finalize Setup",
		"begin Servers/Register Singletons",
		"end Servers/Register Singletons",
		"end Startup/Finalize Setup",
		"end Startup/Main::Setup2",
	};
	size_t at = expected.size();
	for (const std::string &call : tail) {
		while (at < calls.size() && calls[at] != call) {
			at++;
		}
		EXPECT_LT(at, calls.size()) << "missing or out of order: " << call << "\n"
									<< ::testing::PrintToString(calls);
	}
	EXPECT_EQ(calls.back(), "end Startup/Main::Setup2");

	// The fallbacks: headless display, dummy physics with their warnings, the
	// dummy text server as the only one.
	EXPECT_EQ(run.state.at("start_success"), "1");
	EXPECT_EQ(run.state.at("display_server"), "DisplayServerHeadless");
	EXPECT_EQ(run.state.at("physics_3d"), "PhysicsServer3DDummy");
	EXPECT_EQ(run.state.at("physics_2d"), "PhysicsServer2DDummy");
	EXPECT_EQ(run.count_of("Falling back to dummy PhysicsServer3D; 3D physics functionality will be disabled. If this is intended, set the physics/3d/physics_engine project setting to Dummy."), 1u) << run.errors;
	EXPECT_EQ(run.count_of("Falling back to dummy PhysicsServer2D; 2D physics functionality will be disabled. If this is intended, set the physics/2d/physics_engine project setting to Dummy."), 1u);
	EXPECT_EQ(run.state.at("text_driver_index"), "0");
	EXPECT_EQ(run.state.at("primary_text_server"), "Dummy");
	EXPECT_EQ(run.state.at("rendering_server"), "yes");
	EXPECT_EQ(run.state.at("audio_server"), "yes");
	EXPECT_EQ(run.state.at("theme_db"), "yes");
	EXPECT_EQ(run.state.at("physics_singleton"), "yes");
	EXPECT_EQ(run.state.at("input_singleton"), "yes");
	EXPECT_EQ(run.state.at("search_extensions"), "ov,ovshader");
	EXPECT_EQ(run.count_of("Started the engine as `root`"), 0u);
	EXPECT_EQ(run.count_of("falling back to"), 0u);
}

TEST(MainSetup2, RootWarningUnlessSilenced) {
	const struct {
		const char *label;
		std::map<std::string, std::string> environment;
		size_t warnings;
	} cases[] = {
		{ "root", { { "USER", "root" } }, 1 },
		{ "root, silenced with an empty value", { { "USER", "root" }, { "ORVEX_SILENCE_ROOT_WARNING", "" } }, 0 },
		{ "another user", { { "USER", "rooted" } }, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		const StageRun run = run_both_stages({ "--headless" }, c.environment);
		ASSERT_EQ(run.result, OK);
		EXPECT_EQ(run.count_of("Started the engine as `root`/superuser. This is a security risk, and subsystems like audio may not work correctly.\nSet the environment variable `ORVEX_SILENCE_ROOT_WARNING` to 1 to silence this warning."), c.warnings);
	}
}

TEST(MainSetup2, FailedDisplayDriversFallBackButNeverToHeadless) {
	// "alpha" and "beta" both fail; "headless" is registered last and never tried.
	const StageRun run = run_both_stages({ "--display-driver", "alpha", "--rendering-driver", "metal" });
	EXPECT_EQ(run.result, ERR_UNAVAILABLE);
	EXPECT_EQ(run.count_of("Display driver alpha failed, falling back to beta."), 1u) << run.errors;
	EXPECT_EQ(run.count_of("falling back to headless"), 0u);
	EXPECT_EQ(run.count_of("Unable to create DisplayServer, all display drivers failed.\nUse \"--headless\" command line argument to run the engine in headless mode if this is desired (e.g. for continuous integration)."), 1u);
	// What the stage made before the display is taken down again.
	EXPECT_EQ(run.state.at("start_success"), "0");
	EXPECT_EQ(run.state.at("input"), "no");
	EXPECT_EQ(run.state.at("text_server_manager"), "no");
	EXPECT_EQ(run.state.at("physics_managers"), "no");
	EXPECT_EQ(run.state.at("display_server"), "none");
	const std::vector<std::string> calls = run.second_stage_calls();
	ASSERT_FALSE(calls.empty());
	// The display measure is left open on failure.
	EXPECT_EQ(std::count(calls.begin(), calls.end(), "end Servers/Display"), 0);
}

TEST(MainSetup2, DisplayDriverThatDoesNotKnowTheRenderingDriverIsNotUsed) {
	// "beta" lists "metal" and "dummy" only; every non-headless driver refuses
	// "opengl3" and the run stops.
	const StageRun run = run_both_stages({ "--display-driver", "beta", "--rendering-method", "gl_compatibility" });
	EXPECT_EQ(run.result, ERR_UNAVAILABLE);
	EXPECT_EQ(run.count_of("Unknown rendering driver 'opengl3' for the display driver beta."), 1u) << run.errors;
	EXPECT_EQ(run.count_of("Unknown rendering driver 'opengl3' for the display driver alpha."), 1u);
	EXPECT_EQ(run.count_of("Display driver beta failed, falling back to alpha."), 1u);
	EXPECT_EQ(run.state.at("start_success"), "0");
}

TEST(MainSetup2, RequestedVSyncLineWithFrameRatePrinting) {
	const struct {
		std::vector<std::string> args;
		const char *line;
	} cases[] = {
		{ { "--headless" }, nullptr },
		{ { "--headless", "--print-fps" }, "Requested V-Sync mode: Enabled - FPS will likely be capped to the monitor refresh rate.\n" },
		{ { "--headless", "--print-fps", "--disable-vsync" }, "Requested V-Sync mode: Disabled\n" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(::testing::PrintToString(c.args));
		const StageRun run = run_both_stages(c.args);
		ASSERT_EQ(run.result, OK);
		if (c.line) {
			EXPECT_NE(run.printed.find(c.line), std::string::npos) << run.printed;
		} else {
			EXPECT_EQ(run.printed.find("Requested V-Sync mode"), std::string::npos) << run.printed;
		}
	}
}

TEST(MainSetup2, MoviePathWithoutAWriterIsReportedAndCleared) {
	// No movie writer handles the file: the stage reports it and goes on.
	const StageRun run = run_both_stages({ "--headless", "--write-movie", "/nonexistent/out.xyz" });
	ASSERT_EQ(run.result, OK) << run.errors;
	EXPECT_EQ(run.count_of("Can't find movie writer for file type, aborting: /nonexistent/out.xyz"), 1u) << run.errors;
	EXPECT_EQ(run.state.at("movie_writer"), "no");
	EXPECT_EQ(run.state.at("movie_path"), "");
	EXPECT_EQ(run.state.at("start_success"), "1");
}
