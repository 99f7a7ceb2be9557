#include "platform/host/application.h"

#include "platform/host/image.h"
#include "platform/host/menu.h"
#include "platform/host/run_loop.h"

#include <atomic>
#include <cstdlib>

namespace host {

Application *Application::shared_application = nullptr;

// Set by the test side: exit_process then records and unwinds.
extern std::atomic<bool> exit_hook_installed;
extern std::atomic<int> exit_hook_status;
std::atomic<bool> exit_hook_installed{ false };
std::atomic<int> exit_hook_status{ -1 };

Application *Application::shared() {
	return shared_application;
}

Application *Application::make_shared(Application *p_application) {
	if (shared_application == nullptr) {
		shared_application = p_application;
	} else if (p_application != shared_application) {
		delete p_application;
	}
	return shared_application;
}

void Application::send_event(const Event &p_event) {
	delivered_events++;
}

void Application::post_event(const Event &p_event) {
	RunLoop::get_main()->perform([this, p_event]() { send_event(p_event); }, RunLoop::MODE_COMMON);
}

bool Application::next_event(uint64_t p_mask, bool p_dequeue, Event &r_event) {
	for (auto it = event_queue.begin(); it != event_queue.end(); ++it) {
		if (it->type < 64 && (p_mask & (uint64_t(1) << it->type)) == 0) {
			continue;
		}
		r_event = *it;
		if (p_dequeue) {
			event_queue.erase(it);
		}
		return true;
	}
	return false;
}

std::shared_ptr<Menu> Application::get_main_menu() {
	if (!main_menu) {
		main_menu = Menu::create("");
	}
	return main_menu;
}

int Application::run() {
	running = true;
	RunLoop *loop = RunLoop::get_main();
	loop->perform([this]() {
		set_active(true);
		if (delegate) {
			delegate->application_did_finish_launching();
		}
	},
			RunLoop::MODE_DEFAULT);
	try {
		while (true) {
			const RunLoop::Result result = loop->run_in_mode(RunLoop::MODE_DEFAULT, 1e18, false);
			if (result == RunLoop::RESULT_FINISHED) {
				// Only under the manual clock: nothing is left that could run.
				running = false;
				return -1;
			}
		}
	} catch (const ProcessExit &e) {
		running = false;
		return e.status;
	}
}

void Application::terminate() {
	if (delegate && delegate->application_should_terminate() == ApplicationDelegate::TERMINATE_CANCEL) {
		return;
	}
	if (delegate) {
		delegate->application_will_terminate();
	}
	exit_process(0);
}

void Application::activate_ignoring_other_apps(bool p_flag) {
	activation_requests++;
	set_active(true);
}

void Application::set_active(bool p_active) {
	if (active == p_active) {
		return;
	}
	active = p_active;
	if (delegate) {
		if (active) {
			delegate->application_did_become_active();
		} else {
			delegate->application_did_resign_active();
		}
	}
}

void Application::_reset() {
	delete shared_application;
	shared_application = nullptr;
}

void exit_process(int p_status) {
	if (exit_hook_installed.load()) {
		exit_hook_status.store(p_status);
		throw ProcessExit{ p_status };
	}
	std::exit(p_status);
}

} // namespace host
