// The windowed program run end to end in a child process: the macOS display
// server opens the main window, input posted to the window system travels
// through the content view, the display server, `Input` and the scene tree to
// a script, and the script's quit ends the run with its exit code.

#include "main/main.h"
#include "test_files.h"

#include "platform/host/alert.h"
#include "platform/host/bundle.h"
#include "platform/host/run_loop.h"
#include "platform/host/testing/event_control.h"
#include "platform/host/testing/stand_in.h"
#include "platform/host/window.h"
#include "platform/macos/os_macos.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace windowed_run_test {

// Ends a run that never quits by itself.
constexpr int WINDOWED_STUCK_STATUS = 99;
constexpr double WINDOWED_STUCK_SECONDS = 30.0;

const char *const WINDOWED_SCENE =
		"[ov_scene format=3]\n\n"
		"[ext_resource type=\"Script\" path=\"res://main.ov\" id=\"1\"]\n\n"
		"[node name=\"Main\" type=\"Node2D\"]\n"
		"script = ExtResource(\"1\")\n";

const char *const WINDOWED_SCRIPT =
		"extends Node2D\n"
		"func _input(event):\n"
		"\tif event is InputEventMouseButton and event.pressed:\n"
		"\t\tprint(\"click \", event.button_index, \" at \", event.position)\n"
		"\tif event is InputEventKey and event.pressed and event.keycode == KEY_Q:\n"
		"\t\tprint(\"key q\")\n"
		"\t\tget_tree().quit(42)\n";

// The program's OS kind, placed beside the project.
template <class T>
class WindowedOS : public T {
public:
	std::string executable;
	WindowedOS(const std::string &p_executable, int p_argc, char **p_argv) :
			T(p_executable.c_str(), p_argc, p_argv), executable(p_executable) {}
	String get_executable_path() const override { return String::utf8(executable.c_str()); }
};

struct WindowedRun {
	int status = -1; // the child's exit status
	std::string printed;
	std::string errors;
	std::string alerts;
};

// Posts a click into the first window and then the Q key, once a window exists.
void windowed_post_input(host::RunLoop::Timer &) {
	const std::vector<std::shared_ptr<host::Window>> windows = host::Window::all_windows();
	if (windows.empty()) {
		host::RunLoop::get_main()->add_timer(host::RunLoop::create_timer(host::RunLoop::absolute_time() + 0.05, windowed_post_input), host::RunLoop::MODE_COMMON);
		return;
	}
	host::Window *window = windows[0].get();
	// The user brings the window to the keyboard, clicks into it and types.
	window->make_key_window();
	const host::Rect content = window->content_rect_for_frame_rect(window->frame());
	const host::Point point{ 30, content.size.height - 20 };
	host::testing::post_mouse_down(window, point, 0, 1);
	host::testing::post_mouse_up(window, point, 0, 1);
	host::testing::post_key(12, "q");
}

// Runs the program's windowed kind (or with p_headless its headless kind) in
// a child with the arguments, over a project folder holding the scene and its
// script beside the executable.
WindowedRun windowed_run(const std::vector<std::string> &p_args, bool p_post_input, bool p_headless = false) {
	TempDir dir("orvex-windowed");
	const std::string game = dir.file("game");
	mkdir(game.c_str(), 0700);
	mkdir(dir.file("home").c_str(), 0700);
	write_file(game + "/project.orvex", "config_version=5\n\n[application]\n\nconfig/name=\"Windowed\"\nrun/main_scene=\"res://main.ovscn\"\n");
	write_file(game + "/main.ovscn", WINDOWED_SCENE);
	write_file(game + "/main.ov", WINDOWED_SCRIPT);
	const std::string executable = game + "/orvex";
	write_file(executable, "");
	const std::string alerts_path = dir.file("alerts");
	fflush(nullptr);
	const pid_t pid = fork();
	if (pid == 0) {
		const int out = open(dir.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(out, STDOUT_FILENO);
		const int err_out = open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(err_out, STDERR_FILENO);
		setenv("HOME", dir.file("home").c_str(), 1);
		int status = 0;
		{
			host::testing::StandInScope stand_in;
			host::testing::ExitHook exit_hook;
			// An unbundled program: its resources are its own folder.
			host::Bundle main_bundle = host::Bundle::get_main();
			main_bundle.resource_path = game;
			main_bundle.bundle_path = game;
			host::Bundle::_set_main(main_bundle);
			std::vector<std::string> storage = p_args;
			std::vector<char *> argv;
			for (std::string &arg : storage) {
				argv.push_back(arg.data());
			}
			argv.push_back(nullptr);
			host::RunLoop *loop = host::RunLoop::get_main();
			if (p_post_input) {
				loop->add_timer(host::RunLoop::create_timer(host::RunLoop::absolute_time() + 0.2, windowed_post_input), host::RunLoop::MODE_COMMON);
			}
			loop->add_timer(host::RunLoop::create_timer(host::RunLoop::absolute_time() + WINDOWED_STUCK_SECONDS, [](host::RunLoop::Timer &) { host::exit_process(WINDOWED_STUCK_STATUS); }), host::RunLoop::MODE_COMMON);
			if (p_headless) {
				WindowedOS<OS_MacOS_Headless> os(executable, (int)storage.size(), argv.data());
				os.run();
				status = os.get_exit_code();
			} else {
				WindowedOS<OS_MacOS_NSApp> os(executable, (int)storage.size(), argv.data());
				os.run();
				status = exit_hook.get_status();
			}
			std::string alerts;
			for (const host::Alert &alert : host::Alert::_get_shown()) {
				alerts += alert.message_text + "|";
			}
			write_file(alerts_path, alerts);
		}
		fflush(nullptr);
		_exit(status & 0xff);
	}
	WindowedRun run;
	int status = 0;
	waitpid(pid, &status, 0);
	run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	run.printed = read_file(dir.file("stdout"));
	run.errors = read_file(dir.file("stderr"));
	run.alerts = read_file(alerts_path);
	return run;
}

bool windowed_has(const std::string &p_text, const std::string &p_part) {
	return p_text.find(p_part) != std::string::npos;
}

} // namespace windowed_run_test

using namespace windowed_run_test;

TEST(WindowedRun, InputReachesTheScriptWhichQuitsTheRun) {
	const WindowedRun run = windowed_run({ "--rendering-driver", "dummy" }, true);
	EXPECT_EQ(run.status, 42) << run.printed << run.errors;
	EXPECT_TRUE(windowed_has(run.printed, "click 1 at (30.0, 20.0)")) << run.printed;
	EXPECT_TRUE(windowed_has(run.printed, "key q")) << run.printed;
	EXPECT_EQ(run.alerts, "");
}

TEST(WindowedRun, WithoutMetalTheRunStopsWithTheAlert) {
	const WindowedRun run = windowed_run({}, false);
	EXPECT_EQ(run.status, 1) << run.printed << run.errors;
	EXPECT_EQ(run.alerts, "Unable to initialize OpenGL video driver|");
	EXPECT_TRUE(windowed_has(run.errors, "Could not initialize metal")) << run.errors;
}

TEST(WindowedRun, HeadlessRunsNeedNoWindow) {
	const WindowedRun run = windowed_run({ "--headless", "--quit-after", "3" }, false, true);
	EXPECT_EQ(run.status, 0) << run.printed << run.errors;
	EXPECT_EQ(run.alerts, "");
	EXPECT_FALSE(windowed_has(run.errors, "metal")) << run.errors;
}
