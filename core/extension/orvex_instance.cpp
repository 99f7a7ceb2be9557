#include "core/extension/orvex_instance.h"

#include "core/object/class_db_binding.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

void OrvexInstance::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start"), &OrvexInstance::start);
	ClassDB::bind_method(D_METHOD("is_started"), &OrvexInstance::is_started);
	ClassDB::bind_method(D_METHOD("iteration"), &OrvexInstance::iteration);
	ClassDB::bind_method(D_METHOD("focus_in"), &OrvexInstance::focus_in);
	ClassDB::bind_method(D_METHOD("focus_out"), &OrvexInstance::focus_out);
	ClassDB::bind_method(D_METHOD("pause"), &OrvexInstance::pause);
	ClassDB::bind_method(D_METHOD("resume"), &OrvexInstance::resume);
}

bool OrvexInstance::start() {
	print_verbose("OrvexInstance::start()");
	// A second run would bring every server up a second time.
	ERR_FAIL_COND_V_MSG(start_called, false, "The engine was already started through this instance; start() runs only once.");
	ERR_FAIL_COND_V_MSG(stages.setup2 == nullptr || stages.start == nullptr || stages.iteration == nullptr || stages.process_events == nullptr, false, "This instance was created without the engine's start-up stages.");
	start_called = true;

	if (stages.setup2(true) != OK) {
		return false;
	}
	started = stages.start() == 0;
	if (!started) {
		return false;
	}
	OS *os = OS::get_singleton();
	MainLoop *main_loop = os ? os->get_main_loop() : nullptr;
	if (main_loop) {
		main_loop->initialize();
	}
	return started;
}

bool OrvexInstance::is_started() {
	return started;
}

bool OrvexInstance::iteration() {
	// Before a successful start neither the display server nor the main loop
	// exists; ending the host's loop is the safe answer.
	ERR_FAIL_COND_V_MSG(!started, true, "Cannot run a frame before the engine was started with start().");
	stages.process_events();
	return stages.iteration();
}

void OrvexInstance::_notify_main_loop(int p_notification, const char *p_verbose_line) {
	print_verbose(p_verbose_line);
	if (!started) {
		return;
	}
	OS *os = OS::get_singleton();
	MainLoop *main_loop = os ? os->get_main_loop() : nullptr;
	if (main_loop) {
		main_loop->notification(p_notification);
	}
}

void OrvexInstance::focus_in() {
	_notify_main_loop(MainLoop::NOTIFICATION_APPLICATION_FOCUS_IN, "OrvexInstance::focus_in()");
}

void OrvexInstance::focus_out() {
	_notify_main_loop(MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT, "OrvexInstance::focus_out()");
}

void OrvexInstance::pause() {
	_notify_main_loop(MainLoop::NOTIFICATION_APPLICATION_PAUSED, "OrvexInstance::pause()");
}

void OrvexInstance::resume() {
	_notify_main_loop(MainLoop::NOTIFICATION_APPLICATION_RESUMED, "OrvexInstance::resume()");
}
