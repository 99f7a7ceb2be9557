#include "core/os/main_loop.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"

void MainLoop::_bind_methods() {
	BIND_CONSTANT(NOTIFICATION_OS_MEMORY_WARNING);
	BIND_CONSTANT(NOTIFICATION_TRANSLATION_CHANGED);
	BIND_CONSTANT(NOTIFICATION_WM_ABOUT);
	BIND_CONSTANT(NOTIFICATION_CRASH);
	BIND_CONSTANT(NOTIFICATION_OS_IME_UPDATE);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_RESUMED);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_PAUSED);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_FOCUS_IN);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_FOCUS_OUT);
	BIND_CONSTANT(NOTIFICATION_TEXT_SERVER_CHANGED);

	ADD_SIGNAL(MethodInfo("on_request_permissions_result", PropertyInfo(Variant::STRING, "permission"), PropertyInfo(Variant::BOOL, "granted")));

	OVVIRTUAL_BIND(_initialize);
	OVVIRTUAL_BIND(_physics_process, "delta");
	OVVIRTUAL_BIND(_process, "delta");
	OVVIRTUAL_BIND(_finalize);
}

void MainLoop::initialize() {
	_ovvirtual__initialize_call();
}

bool MainLoop::physics_process(double p_time) {
	bool quit = false;
	_ovvirtual__physics_process_call(p_time, quit);
	return quit;
}

bool MainLoop::process(double p_time) {
	bool quit = false;
	_ovvirtual__process_call(p_time, quit);
	return quit;
}

void MainLoop::finalize() {
	_ovvirtual__finalize_call();
	if (get_script_instance()) {
		set_script(Variant());
	}
}
