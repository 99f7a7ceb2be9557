// The main-loop start, the frame iteration and the shutdown, run in a child
// process over every stage with a small project beside the executable: the
// main scene under the root window, the frames with their physics steps, the
// failures of the start with their reports, and a shutdown without leaks.

#include "main/main.h"
#include "main_test_utils.h"
#include "test_files.h"
#include "unix_file_access_scope.h"

#include "core/config/engine.h"
#include "core/os/main_loop.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace main_loop_run_test {

// Holds the main loop as a platform does and records the alerts.
class LoopOS : public OS {
public:
	std::string executable;
	std::string user_dir;
	MainLoop *main_loop = nullptr;
	std::vector<std::string> alerts;

	String get_executable_path() const override { return String::utf8(executable.c_str()); }
	String get_user_data_dir() const override { return String::utf8(user_dir.c_str()); }
	String get_bundle_resources_dir() const override { return "."; }
	Error set_cwd(const String &p_cwd) override { return chdir(p_cwd.utf8().get_data()) == 0 ? OK : ERR_CANT_OPEN; }
	String get_cwd() const override {
		char buffer[4096];
		return getcwd(buffer, sizeof(buffer)) ? String::utf8(buffer) : String();
	}
	bool has_environment(const String &p_var) const override { return p_var == "ORVEX_SILENCE_ROOT_WARNING"; }
	String get_environment(const String &p_var) const override { return p_var == "ORVEX_SILENCE_ROOT_WARNING" ? "1" : ""; }
	void alert(const String &p_alert, const String &p_title) override {
		alerts.push_back(std::string(p_title.utf8().get_data()) + ": " + p_alert.utf8().get_data());
	}
	void set_main_loop(MainLoop *p_main_loop) override { main_loop = p_main_loop; }
	MainLoop *get_main_loop() const override { return main_loop; }
	void delete_main_loop() override {
		events.push_back("delete_main_loop " + servers());
		if (main_loop) {
			memdelete(main_loop);
			main_loop = nullptr;
		}
	}

	// The shutdown's calls of the platform, each with the start-up objects
	// that still exist at that point.
	std::vector<std::string> events;
	std::string servers() const {
		std::string out;
		out += Main::rendering_server ? "R" : "-";
		out += Main::display_server ? "D" : "-";
		out += Main::audio_server ? "A" : "-";
		out += Main::physics_server_3d ? "P" : "-";
		out += Main::message_queue ? "Q" : "-";
		out += Main::engine ? "E" : "-";
		return out;
	}
	Error create_instance(const List<String> &p_arguments, ProcessID *r_child_id = nullptr) override {
		std::string args;
		for (const String &arg : p_arguments) {
			args += std::string(" ") + arg.utf8().get_data();
		}
		events.push_back("create_instance" + args + " " + servers());
		return OK;
	}
	void finalize() override { events.push_back("finalize " + servers()); }
	void finalize_core() override { events.push_back("finalize_core " + servers()); }
};

// A script that the start takes from the resource cache: whether it can be
// instantiated, whether it is valid and its instance base type are set by
// the test. It makes no instances.
class StartScript : public Script {
	OVCLASS(StartScript, Script);

public:
	bool instantiable = true;
	bool valid = true;
	StringName base_type = "SceneTree";

	bool can_instantiate() const override { return instantiable; }
	Ref<Script> get_base_script() const override { return Ref<Script>(); }
	StringName get_global_name() const override { return StringName(); }
	bool inherits_script(const Ref<Script> &p_script) const override { return p_script.ptr() == this; }
	StringName get_instance_base_type() const override { return base_type; }
	ScriptInstance *instance_create(Object *p_this) override { return nullptr; }
	PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override { return nullptr; }
	bool instance_has(const Object *p_this) const override { return false; }
	bool has_source_code() const override { return false; }
	String get_source_code() const override { return String(); }
	void set_source_code(const String &p_code) override {}
	Error reload(bool p_keep_state) override { return OK; }
	bool has_method(const StringName &p_method) const override { return false; }
	bool has_static_method(const StringName &p_method) const override { return false; }
	MethodInfo get_method_info(const StringName &p_method) const override { return MethodInfo(); }
	bool is_tool() const override { return false; }
	bool is_valid() const override { return valid; }
	bool is_abstract() const override { return false; }
	ScriptLanguage *get_language() const override { return nullptr; }
	bool has_script_signal(const StringName &p_signal) const override { return false; }
	void get_script_signal_list(List<MethodInfo> *r_signals) const override {}
	bool get_property_default_value(const StringName &p_property, Variant &r_value) const override { return false; }
	void update_exports() override {}
	void get_script_method_list(List<MethodInfo> *p_list) const override {}
	void get_script_property_list(List<PropertyInfo> *p_list) const override {}
	void get_constants(HashMap<StringName, Variant> *p_constants) override {}
	void get_members(HashSet<StringName> *p_members) override {}
	Variant get_rpc_config() const override { return Variant(); }
};

// Kept alive in the child until it exits.
Ref<StartScript> start_script;

struct LoopRun {
	std::map<std::string, std::string> state;
	std::string printed;
	std::string errors;

	std::string operator[](const std::string &p_key) const {
		const auto found = state.find(p_key);
		return found == state.end() ? std::string("<none>") : found->second;
	}
};

const char *const HELLO_SCENE =
		"[ov_scene format=3]\n\n"
		"[node name=\"Main\" type=\"Node2D\"]\n\n"
		"[node name=\"Player\" type=\"Node2D\" parent=\".\"]\n"
		"position = Vector2(64, 32)\n";

std::string names_of_children(Node *p_node) {
	std::string names;
	for (int i = 0; i < p_node->get_child_count(); i++) {
		names += (i ? "," : "") + std::string(String(p_node->get_child(i)->get_name()).utf8().get_data());
	}
	return names;
}

// Runs setup, start, the frames (at most p_max_frames) and the shutdown in a
// child, with p_files written into the project folder beside the executable.
LoopRun run_program(const std::map<std::string, std::string> &p_files, const std::vector<std::string> &p_args, int p_max_frames = 100, const std::function<void()> &p_before_start = nullptr) {
	TempDir dir("orvex-main-loop");
	const std::string game = dir.file("game");
	mkdir(game.c_str(), 0700);
	const std::string executable = game + "/orvex";
	write_file(executable, "");
	for (const auto &file : p_files) {
		write_file(game + "/" + file.first, file.second);
	}
	const std::string record_path = dir.file("record");
	fflush(nullptr);
	const pid_t pid = fork();
	if (pid == 0) {
		const int out = open(dir.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(out, STDOUT_FILENO);
		const int err_out = open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(err_out, STDERR_FILENO);
		UnixFileAccessScope files;
		LoopOS *os = new LoopOS;
		os->executable = executable;
		os->user_dir = dir.file("user");
		std::vector<std::string> arg_storage = p_args;
		std::vector<char *> argv;
		for (std::string &arg : arg_storage) {
			argv.push_back(arg.data());
		}
		argv.push_back(nullptr);

		std::map<std::string, std::string> state;
		const Error err = Main::setup(executable.c_str(), (int)p_args.size(), argv.data(), true);
		state["setup"] = std::to_string((int)err);
		if (err == OK) {
			if (p_before_start) {
				p_before_start();
			}
			const int start = Main::start();
			state["start"] = std::to_string(start);
			if (start == 0 && os->main_loop) {
				os->main_loop->initialize();
				int frames = 0;
				bool quit = false;
				while (!quit && frames < p_max_frames) {
					quit = Main::iteration();
					frames++;
				}
				state["frames"] = std::to_string(frames);
				state["quit"] = quit ? "1" : "0";
				Engine *engine = Engine::get_singleton();
				state["process_frames"] = std::to_string(engine->process_frames.get());
				state["physics_frames"] = std::to_string(engine->physics_frames.get());
				if (SceneTree *tree = Object::cast_to<SceneTree>(os->main_loop)) {
					state["root_children"] = names_of_children(tree->get_root());
					Node *scene = tree->get_current_scene();
					state["current_scene"] = scene ? String(scene->get_name()).utf8().get_data() : "none";
					state["scene_children"] = scene ? names_of_children(scene) : "";
					Window *root = tree->get_root();
					state["content_scale"] = std::to_string((int)root->get_content_scale_mode()) + "," + std::to_string((int)root->get_content_scale_aspect()) + "," + std::to_string((int)root->get_content_scale_stretch());
				}
				os->main_loop->finalize();
			}
			Main::cleanup(false);
			state["engine_after_cleanup"] = Engine::get_singleton() ? "yes" : "no";
		}
		std::string alerts;
		for (const std::string &alert : os->alerts) {
			alerts += alert + "|";
		}
		state["alerts"] = alerts;
		std::string events;
		for (const std::string &event : os->events) {
			events += event + "|";
		}
		state["events"] = events;
		fflush(nullptr);
		std::string record;
		for (const auto &entry : state) {
			record += entry.first + "=" + entry.second + "\x1e";
		}
		main_test_finish_child(record_path, record);
	}
	LoopRun run;
	int status = 0;
	waitpid(pid, &status, 0);
	run.printed = read_file(dir.file("stdout"));
	run.errors = read_file(dir.file("stderr"));
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status << "; its errors:\n"
																 << run.errors;
	run.state = main_test_state_map(read_file(record_path));
	return run;
}

std::string project_with(const std::string &p_application) {
	return "config_version=5\n\n[application]\n\nconfig/name=\"Loop\"\n" + p_application;
}

size_t count_text(const std::string &p_text, const std::string &p_part) {
	size_t count = 0;
	for (size_t at = p_text.find(p_part); at != std::string::npos; at = p_text.find(p_part, at + 1)) {
		count++;
	}
	return count;
}

bool has_text(const std::string &p_text, const std::string &p_part) {
	return p_text.find(p_part) != std::string::npos;
}

} // namespace main_loop_run_test

using namespace main_loop_run_test;

TEST(MainLoopRun, MainSceneRunsFiveFixedFramesWithPhysicsStepsAndShutsDownClean) {
	const LoopRun run = run_program({ { "project.orvex", project_with("run/main_scene=\"res://main.ovscn\"\n") }, { "main.ovscn", HELLO_SCENE } },
			{ "--headless", "--fixed-fps", "60", "--quit-after", "5" });
	EXPECT_EQ(run["setup"], "0");
	EXPECT_EQ(run["start"], "0");
	EXPECT_EQ(run["frames"], "5");
	EXPECT_EQ(run["quit"], "1");
	EXPECT_EQ(run["process_frames"], "5");
	// 60 frames a second at 60 ticks: one physics step a frame.
	EXPECT_EQ(run["physics_frames"], "5");
	EXPECT_EQ(run["root_children"], "Main");
	EXPECT_EQ(run["current_scene"], "Main");
	EXPECT_EQ(run["scene_children"], "Player");
	EXPECT_EQ(run["engine_after_cleanup"], "no");
	EXPECT_FALSE(has_text(run.errors, "leaked")) << run.errors;
	EXPECT_FALSE(has_text(run.errors, "Leaked")) << run.errors;
}

TEST(MainLoopRun, FixedRateSetsThePhysicsStepsPerFrame) {
	struct Case {
		const char *fps;
		const char *physics_frames;
	};
	// Six frames of 1/20 s at 60 ticks are 18 ticks of game time; the first
	// frames bend towards the timer's starting history, so one tick is still
	// in the accumulator (at most one ever is). Likewise 12 ticks at 1/30 s;
	// at 1/120 s the frames alternate 0 and 1 steps.
	const Case cases[] = { { "20", "17" }, { "30", "11" }, { "120", "3" } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.fps);
		const LoopRun run = run_program({ { "project.orvex", project_with("run/main_scene=\"res://main.ovscn\"\n") }, { "main.ovscn", HELLO_SCENE } },
				{ "--headless", "--fixed-fps", c.fps, "--quit-after", "6" });
		EXPECT_EQ(run["frames"], "6");
		EXPECT_EQ(run["physics_frames"], c.physics_frames);
	}
}

TEST(MainLoopRun, StartFailuresReportAndStop) {
	struct Case {
		const char *label;
		std::string project;
		std::vector<std::string> extra_args;
		// Printed to standard error.
		std::string report;
		// Shown by OS::alert ("" for none).
		std::string alert;
	};
	const Case cases[] = {
		{ "broken main scene path", project_with("run/main_scene=\"res://missing.ovscn\"\n"), {}, "Failed loading scene: res://missing.ovscn.", "" },
		{ "unknown main loop class", project_with("run/main_scene=\"res://main.ovscn\"\nrun/main_loop_type=\"NoSuchLoop\"\n"), {}, "", "ALERT!: Error: MainLoop type doesn't exist: NoSuchLoop" },
		{ "main loop class that is no main loop", project_with("run/main_scene=\"res://main.ovscn\"\nrun/main_loop_type=\"Node\"\n"), {}, "Invalid MainLoop type.", "" },
		{ "scene option", project_with("run/main_scene=\"res://main.ovscn\"\n"), { "--scene" }, "`--scene` was specified on the command line, but this Orvex binary was compiled without support for path overrides. Aborting.", "" },
		{ "scene path argument", project_with("run/main_scene=\"res://main.ovscn\"\n"), { "level.ovscn" }, "Scene path was specified on the command line, but this Orvex binary was compiled without support for path overrides. Aborting.", "" },
		{ "export option without a preset", project_with("run/main_scene=\"res://main.ovscn\"\n"), { "--export-release" }, "Missing export preset name, aborting.", "" },
		{ "script that does not load", project_with("run/main_scene=\"res://main.ovscn\"\n"), { "--script", "res://nothing.ov" }, "Can't load script: res://nothing.ov", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		std::vector<std::string> args = { "--headless", "--fixed-fps", "60", "--quit-after", "2" };
		args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
		const LoopRun run = run_program({ { "project.orvex", c.project }, { "main.ovscn", HELLO_SCENE } }, args);
		EXPECT_EQ(run["setup"], "0");
		EXPECT_EQ(run["start"], "1");
		EXPECT_EQ(run["frames"], "<none>");
		EXPECT_EQ(run["alerts"], c.alert.empty() ? std::string() : c.alert + "|");
		if (!c.report.empty()) {
			EXPECT_TRUE(has_text(run.errors, c.report)) << run.errors;
		}
		// The shutdown still runs after a failed start, and leaves nothing.
		EXPECT_EQ(run["engine_after_cleanup"], "no");
	}
}

TEST(MainLoopRun, PositionalTextArgumentIsLeftToTheGame) {
	const LoopRun run = run_program({ { "project.orvex", project_with("run/main_scene=\"res://main.ovscn\"\n") }, { "main.ovscn", HELLO_SCENE } },
			{ "--headless", "--fixed-fps", "60", "--quit-after", "1", "notes.txt", "--script" });
	EXPECT_EQ(run["start"], "0");
	EXPECT_EQ(run["frames"], "1");
	EXPECT_EQ(run["current_scene"], "Main");
}

TEST(MainLoopRun, StretchSettingsReachTheRootWindow) {
	const LoopRun run = run_program({ { "project.orvex", project_with("run/main_scene=\"res://main.ovscn\"\n") + "\n[display]\n\nwindow/stretch/mode=\"viewport\"\nwindow/stretch/aspect=\"keep_height\"\nwindow/stretch/scale_mode=\"integer\"\n" }, { "main.ovscn", HELLO_SCENE } },
			{ "--headless", "--fixed-fps", "60", "--quit-after", "1" });
	EXPECT_EQ(run["start"], "0");
	EXPECT_EQ(run["content_scale"], "2,3,1");
}

TEST(MainLoopRun, ScriptMainLoopChecksAndFailures) {
	struct Case {
		const char *label;
		bool instantiable;
		bool valid;
		const char *base_type;
		bool check_only;
		const char *start;
		std::string report;
		std::string alert;
	};
	const Case cases[] = {
		// A script that cannot be instantiated is reported, not passed over
		// in silence.
		{ "not instantiable", false, true, "SceneTree", false, "1", "Can't instantiate script: res://loop.ov", "" },
		{ "check of a valid script", true, true, "SceneTree", true, "0", "", "" },
		{ "check of an invalid script", true, false, "SceneTree", true, "1", "", "" },
		{ "base type that is no main loop", true, true, "Node", false, "1", "Can't load the script \"res://loop.ov\" as it doesn't inherit from SceneTree or MainLoop.", "ALERT!: Can't load the script \"res://loop.ov\" as it doesn't inherit from SceneTree or MainLoop.|" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		std::vector<std::string> args = { "--headless", "--fixed-fps", "60", "--quit-after", "1", "--script", "res://loop.ov" };
		if (c.check_only) {
			args.push_back("--check-only");
		}
		const LoopRun run = run_program({ { "project.orvex", project_with("run/main_scene=\"res://main.ovscn\"\n") }, { "main.ovscn", HELLO_SCENE } }, args, 100, [&c]() {
			start_script.instantiate();
			start_script->instantiable = c.instantiable;
			start_script->valid = c.valid;
			start_script->base_type = c.base_type;
			start_script->set_path("res://loop.ov");
		});
		EXPECT_EQ(run["start"], c.start);
		// A check creates no main loop, so no frame runs.
		EXPECT_EQ(run["frames"], "<none>");
		EXPECT_EQ(run["alerts"], c.alert);
		if (!c.report.empty()) {
			EXPECT_TRUE(has_text(run.errors, c.report)) << run.errors;
		}
	}
}

TEST(MainLoopRun, ShutdownOrderAndRestart) {
	const LoopRun run = run_program({ { "project.orvex", project_with("run/main_scene=\"res://main.ovscn\"\n") }, { "main.ovscn", HELLO_SCENE } },
			{ "--headless", "--fixed-fps", "60", "--quit-after", "2" }, 100, []() {
				List<String> restart_args;
				restart_args.push_back("--again");
				restart_args.push_back("x");
				OS::get_singleton()->set_restart_on_exit(true, restart_args);
			});
	EXPECT_EQ(run["start"], "0");
	// The main loop goes while every server is up; the OS finalises after
	// the audio server and before the rendering and display servers; the
	// new instance starts once the servers are gone, before the message queue
	// and the engine; the core part of the OS finalises last.
	EXPECT_EQ(run["events"], "delete_main_loop RDAPQE|finalize RD--QE|create_instance --again x ----QE|finalize_core ------|");
	EXPECT_EQ(run["engine_after_cleanup"], "no");
}

TEST(MainLoopRun, ShutdownWithoutACompletedSecondStageLeavesEverything) {
	const LoopRun run = run_program({ { "project.orvex", project_with("run/main_scene=\"res://main.ovscn\"\n") }, { "main.ovscn", HELLO_SCENE } },
			{ "--headless" }, 100, []() { Main::_start_success = false; });
	EXPECT_EQ(run["start"], "1");
	EXPECT_EQ(run["events"], "");
	EXPECT_EQ(run["engine_after_cleanup"], "yes");
	EXPECT_EQ(count_text(run.errors, "Condition \"!_start_success\" is true."), 2u) << run.errors;
}

TEST(MainLoopRun, AutoloadsLoadInProjectOrderAndSkipTheBrokenOne) {
	const std::string autoloads = "\n[autoload]\n\nFirst=\"*res://first.ovscn\"\nBroken=\"*res://missing.ovscn\"\nThird=\"res://third.ovscn\"\n";
	const LoopRun run = run_program({ { "project.orvex", project_with("run/main_scene=\"res://main.ovscn\"\n") + autoloads },
											{ "main.ovscn", HELLO_SCENE },
											{ "first.ovscn", "[ov_scene format=3]\n\n[node name=\"Root\" type=\"Node\"]\n" },
											{ "third.ovscn", "[ov_scene format=3]\n\n[node name=\"Root\" type=\"Node2D\"]\n" } },
			{ "--headless", "--fixed-fps", "60", "--quit-after", "1" });
	EXPECT_EQ(run["start"], "0");
	// The autoloads come before the main scene, named after their entries.
	EXPECT_EQ(run["root_children"], "First,Third,Main");
	// A scene path counts as a scene by its extension; its scene does not
	// load, so no node results.
	EXPECT_TRUE(has_text(run.errors, "Failed to instantiate an autoload, path is not pointing to a scene or a script: res://missing.ovscn.")) << run.errors;
}
