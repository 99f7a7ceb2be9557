#include "platform/host/application.h"

#include "platform/host/image.h"
#include "platform/host/menu.h"
#include "platform/host/run_loop.h"
#include "platform/host/view.h"
#include "platform/host/window.h"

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

namespace {

bool app_is_key_event(int p_type) {
	return p_type == Event::TYPE_KEY_DOWN || p_type == Event::TYPE_KEY_UP || p_type == Event::TYPE_FLAGS_CHANGED;
}

bool app_is_pointer_event(int p_type) {
	switch (p_type) {
		case Event::TYPE_LEFT_MOUSE_DOWN:
		case Event::TYPE_LEFT_MOUSE_UP:
		case Event::TYPE_RIGHT_MOUSE_DOWN:
		case Event::TYPE_RIGHT_MOUSE_UP:
		case Event::TYPE_MOUSE_MOVED:
		case Event::TYPE_LEFT_MOUSE_DRAGGED:
		case Event::TYPE_RIGHT_MOUSE_DRAGGED:
		case Event::TYPE_CURSOR_UPDATE:
		case Event::TYPE_SCROLL_WHEEL:
		case Event::TYPE_TABLET_POINT:
		case Event::TYPE_TABLET_PROXIMITY:
		case Event::TYPE_OTHER_MOUSE_DOWN:
		case Event::TYPE_OTHER_MOUSE_UP:
		case Event::TYPE_OTHER_MOUSE_DRAGGED:
		case Event::TYPE_MAGNIFY:
		case Event::TYPE_SWIPE:
			return true;
		default:
			return false;
	}
}

// Tells the owners of a window's entered-and-exited tracking areas.
void app_notify_tracking(Window *p_window, const Event &p_event, const Point &p_screen_point, bool p_entered) {
	std::shared_ptr<View> view = p_window->get_content_view();
	if (!view) {
		return;
	}
	Event event = p_event;
	event.type = p_entered ? Event::TYPE_MOUSE_ENTERED : Event::TYPE_MOUSE_EXITED;
	event.window_number = p_window->window_number();
	event.location_in_window = p_window->convert_point_from_screen(p_screen_point);
	// A handler may change the areas: walk a copy.
	const std::vector<std::shared_ptr<TrackingArea>> areas = view->get_tracking_areas();
	for (const std::shared_ptr<TrackingArea> &area : areas) {
		if ((area->options & TrackingArea::MOUSE_ENTERED_AND_EXITED) == 0) {
			continue;
		}
		View *owner = area->owner ? area->owner : view.get();
		if (p_entered) {
			owner->mouse_entered(event);
		} else {
			owner->mouse_exited(event);
		}
	}
}

} // namespace

void Application::send_event_to_window(Window *p_window, const Event &p_event) {
	if (p_window == nullptr) {
		return;
	}
	std::shared_ptr<View> view = p_window->get_content_view();
	if (!view) {
		return;
	}
	switch (p_event.type) {
		case Event::TYPE_LEFT_MOUSE_DOWN:
			view->mouse_down(p_event);
			break;
		case Event::TYPE_LEFT_MOUSE_UP:
			view->mouse_up(p_event);
			break;
		case Event::TYPE_RIGHT_MOUSE_DOWN:
			view->right_mouse_down(p_event);
			break;
		case Event::TYPE_RIGHT_MOUSE_UP:
			view->right_mouse_up(p_event);
			break;
		case Event::TYPE_OTHER_MOUSE_DOWN:
			view->other_mouse_down(p_event);
			break;
		case Event::TYPE_OTHER_MOUSE_UP:
			view->other_mouse_up(p_event);
			break;
		case Event::TYPE_MOUSE_MOVED:
		case Event::TYPE_TABLET_POINT:
		case Event::TYPE_TABLET_PROXIMITY:
			view->mouse_moved(p_event);
			break;
		case Event::TYPE_LEFT_MOUSE_DRAGGED:
			view->mouse_dragged(p_event);
			break;
		case Event::TYPE_RIGHT_MOUSE_DRAGGED:
			view->right_mouse_dragged(p_event);
			break;
		case Event::TYPE_OTHER_MOUSE_DRAGGED:
			view->other_mouse_dragged(p_event);
			break;
		case Event::TYPE_MOUSE_ENTERED:
			view->mouse_entered(p_event);
			break;
		case Event::TYPE_MOUSE_EXITED:
			view->mouse_exited(p_event);
			break;
		case Event::TYPE_CURSOR_UPDATE:
			view->cursor_update(p_event);
			break;
		case Event::TYPE_SCROLL_WHEEL:
			view->scroll_wheel(p_event);
			break;
		case Event::TYPE_MAGNIFY:
			view->magnify(p_event);
			break;
		case Event::TYPE_SWIPE:
			view->swipe(p_event);
			break;
		case Event::TYPE_KEY_DOWN:
			view->key_down(p_event);
			break;
		case Event::TYPE_KEY_UP:
			view->key_up(p_event);
			break;
		case Event::TYPE_FLAGS_CHANGED:
			view->flags_changed(p_event);
			break;
		default:
			break;
	}
}

void Application::_update_tracking(const Event &p_event, const Point &p_screen_point, int p_window_number) {
	if (p_window_number == tracking_window_number) {
		return;
	}
	const int previous = tracking_window_number;
	tracking_window_number = p_window_number;
	// A window closed meanwhile hears nothing.
	if (std::shared_ptr<Window> old_window = previous ? Window::with_number(previous) : nullptr) {
		app_notify_tracking(old_window.get(), p_event, p_screen_point, false);
	}
	if (std::shared_ptr<Window> new_window = p_window_number ? Window::with_number(p_window_number) : nullptr) {
		app_notify_tracking(new_window.get(), p_event, p_screen_point, true);
	}
}

void Application::send_event(const Event &p_event) {
	delivered_events++;
	const Event previous_event = current_event;
	const bool had_current_event = has_current_event;
	current_event = p_event;
	has_current_event = true;

	if (p_event.type == Event::TYPE_KEY_DOWN && (p_event.modifier_flags & Event::FLAG_COMMAND) && main_menu && main_menu->perform_key_equivalent(p_event)) {
		// A Command key-down is offered to the menus before the key window.
	} else if (app_is_key_event(p_event.type)) {
		std::shared_ptr<Window> key = Window::key_window();
		send_event_to_window(key.get(), p_event);
	} else if (app_is_pointer_event(p_event.type)) {
		// Where the event happened: an event that names no window carries
		// its location in screen points.
		std::shared_ptr<Window> named = p_event.window_number ? Window::with_number(p_event.window_number) : nullptr;
		const Point screen_point = named ? named->convert_point_to_screen(p_event.location_in_window) : p_event.location_in_window;
		const int under_mouse = Window::window_number_at_point(screen_point, 0);
		_update_tracking(p_event, screen_point, under_mouse);
		const int target_number = p_event.window_number ? p_event.window_number : under_mouse;
		if (std::shared_ptr<Window> target = target_number ? Window::with_number(target_number) : nullptr) {
			Event event = p_event;
			if (event.window_number == 0) {
				event.window_number = target_number;
				event.location_in_window = target->convert_point_from_screen(screen_point);
			}
			send_event_to_window(target.get(), event);
		}
	}

	current_event = previous_event;
	has_current_event = had_current_event;
}

void Application::_drain_queue() {
	Application *app = Application::shared();
	Event event;
	while (app && app->next_event(Event::MASK_ANY, true, event)) {
		app->send_event(event);
		app = Application::shared();
	}
}

void Application::post_event(const Event &p_event) {
	event_queue.push_back(p_event);
	RunLoop::get_main()->perform([]() { _drain_queue(); }, RunLoop::MODE_COMMON);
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
