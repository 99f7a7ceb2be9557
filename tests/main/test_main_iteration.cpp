// One frame of the main loop over recording servers and a manual clock, in a
// child process: the order of the physics step, the quit inside a physics
// step, the step limit after a stall, the frame-rate report window and the
// low-processor draw.

#include "main/main.h"
#include "main/main_timer_sync.h"
#include "main/performance.h"
#include "test_files.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "support/recording_display_server.h"
#include "support/recording_physics_server_2d.h"
#include "support/recording_physics_server_3d.h"
#include "support/recording_rendering_server.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace main_iteration_test {

// Every call of the servers and the main loop, in order.
std::vector<std::string> frame_log;

class ClockOS : public OS {
public:
	uint64_t now = 0;
	MainLoop *main_loop = nullptr;
	int frame_delays = 0;

	uint64_t get_ticks_usec() const override { return now; }
	void set_main_loop(MainLoop *p_main_loop) override { main_loop = p_main_loop; }
	MainLoop *get_main_loop() const override { return main_loop; }
	void add_frame_delay(bool p_can_draw, bool p_wake_for_events) override { frame_delays++; }
};

class LoggingMainLoop : public MainLoop {
public:
	// The physics step (1-based, over the whole run) that asks to quit.
	int quit_on_physics_call = 0;
	int physics_calls = 0;
	// The clock the process step moves on by process_cost_usec.
	ClockOS *clock = nullptr;
	uint64_t process_cost_usec = 0;

	void before_physics_step() override { frame_log.push_back("physics_step_begin"); }
	bool physics_process(double p_time) override {
		physics_calls++;
		frame_log.push_back("physics_process");
		return physics_calls == quit_on_physics_call;
	}
	void after_physics_step() override { frame_log.push_back("physics_step_end"); }
	bool process(double p_time) override {
		frame_log.push_back("process " + std::to_string(p_time));
		if (clock) {
			clock->now += process_cost_usec;
		}
		return false;
	}
};

struct Frame {
	ClockOS *os = nullptr;
	LoggingMainLoop *loop = nullptr;
	RecordingPhysicsServer3D *ps3d = nullptr;
	RecordingPhysicsServer2D *ps2d = nullptr;
	RecordingRenderingServer *rs = nullptr;
	RecordingDisplayServer *ds = nullptr;
};

void log_3d(const RecordingPhysicsServer3D::Call &p_call) {
	frame_log.push_back("3d " + p_call.name);
}
void log_2d(RecordingPhysicsServer2D *, const RecordingPhysicsServer2D::Call &p_call) {
	frame_log.push_back("2d " + std::string(p_call.name.utf8().get_data()));
}

// Runs p_body in a child over fresh doubles and returns what it wrote with
// p_out; a failed expectation in the child fails the child's exit code.
std::string in_child(const std::function<void(Frame &, std::string &)> &p_body) {
	TempDir dir("orvex-main-iteration");
	const std::string out_path = dir.file("out");
	fflush(nullptr);
	const pid_t pid = fork();
	if (pid == 0) {
		const int err = open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(err, STDERR_FILENO);
		const int out = open(dir.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(out, STDOUT_FILENO);
		Frame frame;
		frame.os = new ClockOS;
		if (!Engine::get_singleton()) {
			memnew(Engine);
		}
		if (!ProjectSettings::get_singleton()) {
			memnew(ProjectSettings);
		}
		frame.loop = memnew(LoggingMainLoop);
		frame.os->set_main_loop(frame.loop);
		frame.ps3d = memnew(RecordingPhysicsServer3D);
		frame.ps3d->on_call = log_3d;
		frame.ps2d = memnew(RecordingPhysicsServer2D);
		frame.ps2d->on_call = log_2d;
		frame.rs = new RecordingRenderingServer;
		frame.ds = memnew(RecordingDisplayServer);
		frame.ds->reply("can_any_window_draw", true);
		Main::reset_startup_state();
		Main::frame_timer = FrameTimer();
		Main::frame_timer.start_clock(0);
		std::string result;
		p_body(frame, result);
		fflush(nullptr);
		write_file(out_path, result + "\n" + read_file(dir.file("stdout")));
		_exit(0);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status << "\n"
																 << read_file(dir.file("stderr"));
	return read_file(out_path);
}

std::string join(const std::vector<std::string> &p_items) {
	std::string out;
	for (const std::string &item : p_items) {
		out += item + ";";
	}
	return out;
}

// Seeds the timer's history with three steps a frame, as after a steady run
// of 20 frames a second at 60 ticks.
void seed_three_steps_a_frame() {
	for (int i = 0; i < FrameTimer::HISTORY; i++) {
		Main::frame_timer.recent_step_sums[i] = 3 * (i + 1);
		Main::frame_timer.typical_step_sums[i] = 3 * (i + 1);
	}
}

} // namespace main_iteration_test

using namespace main_iteration_test;

TEST(MainIteration, QuitInsideThePhysicsStepEndsTheServersSyncAndStillProcessesAndDraws) {
	const std::string out = in_child([](Frame &f, std::string &r_out) {
		Main::fixed_fps = 20;
		seed_three_steps_a_frame();
		f.loop->quit_on_physics_call = 2;
		f.os->now = 50000;
		const bool quit = Main::iteration();
		r_out = std::string(quit ? "quit" : "go") + "|" + join(frame_log) + "|" + std::to_string(Engine::get_singleton()->physics_frames.get()) + "|" + std::to_string(Engine::get_singleton()->in_physics_frame.is_set()) + "|" + std::to_string(f.rs->calls_of("force_draw").size()) + "|" + std::to_string(f.os->frame_delays);
	});
	const std::string step = "physics_step_begin;3d sync;3d flush_queries;2d sync;2d flush_queries;physics_process;";
	const std::string expected = "quit|" + step + "3d end_sync;3d step;2d end_sync;2d step;physics_step_end;" + step + "3d end_sync;2d end_sync;process " + std::to_string(1.0 / 20) + ";|2|0|1|0";
	EXPECT_EQ(out.substr(0, out.find('\n')), expected);
}

TEST(MainIteration, FrameWithoutPhysicsStepsStillProcessesAndDraws) {
	// The first frame with no time passed runs no physics step.
	const std::string out = in_child([](Frame &f, std::string &r_out) {
		Main::iteration();
		r_out = join(frame_log) + "|" + std::to_string(f.rs->calls_of("force_sync").size()) + "|" + std::to_string(f.rs->calls_of("force_draw").size()) + "|" + std::to_string(Engine::get_singleton()->get_frames_drawn()) + "|" + std::to_string(f.os->frame_delays);
	});
	EXPECT_EQ(out.substr(0, out.find('\n')), "process " + std::to_string(1.0 / 120) + ";|1|1|1|1");
}

TEST(MainIteration, StallRunsTheMaximumStepsAndShortensTheProcessStepButNotTheDraw) {
	const std::string out = in_child([](Frame &f, std::string &r_out) {
		// A steady run at 60 frames a second, then a stall of two seconds.
		for (int i = 0; i < 30; i++) {
			f.os->now += (i % 3 == 2) ? 16666 : 16667;
			Main::iteration();
		}
		frame_log.clear();
		f.rs->op_calls.clear();
		const uint64_t physics_before = Engine::get_singleton()->physics_frames.get();
		f.os->now += 2000000;
		Main::iteration();
		int physics_steps = 0;
		std::string process;
		for (const std::string &entry : frame_log) {
			physics_steps += entry == "physics_process";
			if (entry.rfind("process ", 0) == 0) {
				process = entry.substr(8);
			}
		}
		const std::vector<Array> draws = f.rs->calls_of("force_draw");
		r_out = std::to_string(physics_steps) + "|" + std::to_string(Engine::get_singleton()->physics_frames.get() - physics_before) + "|" + process + "|" + (draws.empty() ? std::string("none") : std::to_string(double(draws[0][1])));
	});
	const std::string line = out.substr(0, out.find('\n'));
	// 119 steps are due; 8 run, and the process step loses the other 111.
	EXPECT_EQ(line, "8|8|" + std::to_string(2.0 - 111.0 / 60) + "|" + std::to_string(2.0));
}

TEST(MainIteration, FrameRateReportPrintsFromTheFourthWindow) {
	const std::string out = in_child([](Frame &f, std::string &r_out) {
		Main::print_fps_requested = true;
		Main::performance = memnew(Performance);
		// Each frame's process step takes 1 ms of the frame's 16.667 ms.
		f.loop->clock = f.os;
		f.loop->process_cost_usec = 1000;
		f.os->now = 1000;
		std::string fps;
		for (int i = 0; i < 310; i++) {
			f.os->now += 15667;
			Main::iteration();
			if (i == 59) {
				fps = std::to_string(Engine::get_singleton()->get_frames_per_second()) + " " + std::to_string(Main::performance->get_monitor(Performance::TIME_PROCESS));
			}
		}
		r_out = fps;
	});
	const std::string fps = out.substr(0, out.find('\n'));
	const std::string printed = out.substr(out.find('\n') + 1);
	// The window's frame rate and its longest process time, in seconds.
	EXPECT_EQ(fps, std::to_string(60.0) + " " + std::to_string(0.001));
	// Five windows closed; the first three printed nothing.
	EXPECT_EQ(printed, "Project FPS: 60 (16.67 mspf)\nProject FPS: 60 (16.67 mspf)\n");
}

TEST(MainIteration, LowProcessorModeDrawsOnlyChangesOrAForcedRedraw) {
	const std::string out = in_child([](Frame &f, std::string &r_out) {
		f.os->set_low_processor_usage_mode(true);
		f.rs->reply("has_changed", false);
		f.os->now += 16667;
		Main::iteration();
		const size_t unchanged = f.rs->calls_of("force_draw").size();
		f.rs->reply("has_changed", true);
		f.os->now += 16667;
		Main::iteration();
		const size_t changed = f.rs->calls_of("force_draw").size();
		f.rs->reply("has_changed", false);
		Main::request_redraw();
		f.os->now += 16667;
		Main::iteration();
		const std::vector<Array> draws = f.rs->calls_of("force_draw");
		r_out = std::to_string(unchanged) + "|" + std::to_string(changed) + "|" + std::to_string(draws.size()) + "|" + std::to_string(bool(draws.back()[0])) + "|" + std::to_string(Main::redraw_forced) + "|" + std::to_string(Engine::get_singleton()->get_frames_drawn());
	});
	EXPECT_EQ(out.substr(0, out.find('\n')), "0|1|2|1|0|2");
}
