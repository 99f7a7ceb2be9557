#pragma once

// A double of the engine's start-up stages for the platform tests: each stage
// answers what the test scripted and records its calls. It replaces main/ in
// the platform test executable.

#include "core/error/error_list.h"
#include "core/os/main_loop.h"

#include <functional>
#include <string>
#include <vector>

// A main loop that records what the run loops and the delegate do to it.
class RecordingMainLoop : public MainLoop {
	OVCLASS(RecordingMainLoop, MainLoop);

public:
	int initialized = 0;
	int finalized = 0;
	std::vector<int> notifications;

	void initialize() override { initialized++; }
	void finalize() override { finalized++; }

protected:
	void _notification(int p_what) { notifications.push_back(p_what); }
};

namespace main_double {

struct Script {
	Error setup_result = OK;
	int start_result = 0;
	// Whether `start` sets a RecordingMainLoop on the OS object.
	bool make_main_loop = true;
	// `iteration` answers true (quit) on this call, counting from 1.
	int quit_at_iteration = 1;
	// Runs inside each iteration, before it answers.
	std::function<void(int)> on_iteration;
};

struct Record {
	int setup = 0;
	int start = 0;
	int iteration = 0;
	int cleanup = 0;
	int test_entrypoint = 0;
	// The arguments setup received, the executable path first.
	std::vector<std::string> setup_args;
	bool second_phase = false;
	RecordingMainLoop *main_loop = nullptr;
	// Calls of `request_redraw`, and whether an iteration is running.
	int redraw_requests = 0;
	bool in_iteration = false;
	// Events in order: "setup", "start", "iteration", "cleanup".
	std::vector<std::string> order;
};

Script &script();
Record &record();
void reset();

} // namespace main_double
