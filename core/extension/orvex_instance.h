#pragma once

// Lets a host program that embeds the engine drive it: the second start-up
// stage and the main-loop start, one frame at a time, and the application's
// focus and pause events. The host runs the first start-up stage before
// `start` and the clean-up after the last frame.
//
// The engine's stages live above the core, so the host hands them to the
// instance at creation (see main/orvex_instance_stages.h for the engine's own).

#include "core/error/error_list.h"
#include "core/object/object.h"

class OrvexInstance : public Object {
	OVCLASS(OrvexInstance, Object);

public:
	// The engine stages an instance runs.
	struct Stages {
		Error (*setup2)(bool p_show_boot_logo) = nullptr;
		int (*start)() = nullptr; // 0 on success.
		bool (*iteration)() = nullptr; // True when the program is to end.
		void (*process_events)() = nullptr; // The display server's pending window-system events.
	};

private:
	Stages stages;
	bool started = false;
	bool start_called = false;

	void _notify_main_loop(int p_notification, const char *p_verbose_line);

protected:
	static void _bind_methods();

public:
	// Runs the second start-up stage and the main-loop start, then initialises
	// the main loop. Runs once: a second call is refused with a report.
	bool start();
	bool is_started();
	// Processes window-system events and runs one frame. Before a successful
	// start it is refused with a report and answers true (end the program).
	bool iteration();
	void focus_in();
	void focus_out();
	void pause();
	void resume();

	OrvexInstance() {}
	explicit OrvexInstance(const Stages &p_stages) :
			stages(p_stages) {}
};
