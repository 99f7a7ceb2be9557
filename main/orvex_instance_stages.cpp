#include "main/orvex_instance_stages.h"

#include "main/main.h"
#include "servers/display/display_server.h"

static void _process_display_events() {
	DisplayServer *display_server = DisplayServer::get_singleton();
	if (display_server) {
		display_server->process_events();
	}
}

OrvexInstance::Stages orvex_instance_engine_stages() {
	OrvexInstance::Stages stages;
	stages.setup2 = &Main::setup2;
	stages.start = &Main::start;
	stages.iteration = &Main::iteration;
	stages.process_events = &_process_display_events;
	return stages;
}
