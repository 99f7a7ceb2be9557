#pragma once

// Stand-in for the shared application object: its delegate, its activation
// state, the event dispatch that a subclass overrides, and the application
// loop with its termination path. There is one shared application per
// process; the platform layer makes it as its own subclass.

#include "platform/host/event.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

class ApplicationDelegate {
public:
	enum TerminateReply {
		TERMINATE_CANCEL = 0,
		TERMINATE_NOW = 1,
	};

	virtual void application_did_finish_launching() {}
	virtual TerminateReply application_should_terminate() { return TERMINATE_NOW; }
	virtual void application_will_terminate() {}
	virtual void application_did_become_active() {}
	virtual void application_did_resign_active() {}
	// URLs as text; file URLs begin with "file://".
	virtual void application_open_urls(const std::vector<std::string> &p_urls) {}
	virtual void application_open_files(const std::vector<std::string> &p_files) {}
	virtual ~ApplicationDelegate() {}
};

// Answers the Help menu's search field; the test side calls it. An item is a
// pair of strings: a key and a title.
class ItemSearchHandler {
public:
	virtual void search_for_items(const std::string &p_search, int p_limit, const std::function<void(const std::vector<std::vector<std::string>> &)> &p_handler) {}
	virtual std::vector<std::string> localized_titles_for_item(const std::vector<std::string> &p_item) { return {}; }
	virtual void perform_action_for_item(const std::vector<std::string> &p_item) {}
	virtual ~ItemSearchHandler() {}
};

class Image;
class Menu;
class Window;

class Application {
public:
	// Presentation option bits.
	enum PresentationOption : uint64_t {
		PRESENTATION_DEFAULT = 0,
		PRESENTATION_AUTO_HIDE_DOCK = 1,
		PRESENTATION_HIDE_DOCK = 2,
		PRESENTATION_AUTO_HIDE_MENU_BAR = 4,
		PRESENTATION_HIDE_MENU_BAR = 8,
		PRESENTATION_FULL_SCREEN = 1024,
	};

	enum ActivationPolicy {
		ACTIVATION_POLICY_REGULAR = 0,
		ACTIVATION_POLICY_ACCESSORY = 1,
		ACTIVATION_POLICY_PROHIBITED = 2,
	};

private:
	static Application *shared_application;

	ApplicationDelegate *delegate = nullptr; // Not owned, as delegates are.
	ItemSearchHandler *search_handler = nullptr;
	ActivationPolicy activation_policy = ACTIVATION_POLICY_PROHIBITED;
	bool running = false;
	std::deque<Event> event_queue;
	Event current_event;
	bool has_current_event = false;
	uint64_t presentation_options = PRESENTATION_DEFAULT;
	std::shared_ptr<Menu> main_menu;
	std::shared_ptr<Menu> services_menu;
	std::shared_ptr<Menu> windows_menu;
	std::shared_ptr<Menu> help_menu;
	std::shared_ptr<Image> icon_image;
	int character_palette_requests = 0;
	int attention_requests = 0;
	bool active = false;
	int activation_requests = 0;
	int delivered_events = 0;
	// The window whose tracking areas last saw the mouse (0: none).
	int tracking_window_number = 0;

	// Tells the tracking areas of the windows the mouse left and entered.
	void _update_tracking(const Event &p_event, const Point &p_screen_point, int p_window_number);
	// Takes every queued event and dispatches it.
	static void _drain_queue();

public:
	// The shared application, or null before the platform made one.
	static Application *shared();
	// Makes p_application the shared one when there is none; the stand-in
	// keeps it for the rest of the process. Answers the shared application.
	static Application *make_shared(Application *p_application);

	void set_delegate(ApplicationDelegate *p_delegate) { delegate = p_delegate; }
	ApplicationDelegate *get_delegate() const { return delegate; }
	void register_item_search_handler(ItemSearchHandler *p_handler) { search_handler = p_handler; }
	ItemSearchHandler *get_item_search_handler() const { return search_handler; }
	void set_activation_policy(ActivationPolicy p_policy) { activation_policy = p_policy; }
	ActivationPolicy get_activation_policy() const { return activation_policy; }

	// Base dispatch: key events go to the key window's content view, mouse
	// events to the window the event names or else the topmost window under
	// the mouse that takes mouse events; when the mouse moves from one window
	// to another, the tracking areas of both hear exited and entered. Every
	// event is counted.
	virtual void send_event(const Event &p_event);
	// Hands an event to the window's content view, by its type.
	static void send_event_to_window(Window *p_window, const Event &p_event);
	// Queues an event; each pass of the main run loop hands the queued
	// events to `send_event`, unless `next_event` took them first.
	void post_event(const Event &p_event);
	// The oldest queued event whose type is in the mask (bit n for type n),
	// or false when there is none. Never waits: the stand-in's queue is
	// filled by the test side before the pump runs.
	bool next_event(uint64_t p_mask, bool p_dequeue, Event &r_event);
	size_t get_queued_event_count() const { return event_queue.size(); }
	// The event being dispatched, if any.
	const Event *get_current_event() const { return has_current_event ? &current_event : nullptr; }

	// The test side's status-item clicks make their event the
	// current one while the action runs; null ends it.
	void _set_current_event(const Event *p_event) {
		has_current_event = p_event != nullptr;
		if (p_event) {
			current_event = *p_event;
		}
	}

	void set_presentation_options(uint64_t p_options) { presentation_options = p_options; }
	uint64_t get_presentation_options() const { return presentation_options; }

	// The menu bar and the menus the system manages.
	void set_main_menu(const std::shared_ptr<Menu> &p_menu) { main_menu = p_menu; }
	// The main menu, made empty on first use.
	std::shared_ptr<Menu> get_main_menu();
	void set_services_menu(const std::shared_ptr<Menu> &p_menu) { services_menu = p_menu; }
	std::shared_ptr<Menu> get_services_menu() const { return services_menu; }
	void set_windows_menu(const std::shared_ptr<Menu> &p_menu) { windows_menu = p_menu; }
	std::shared_ptr<Menu> get_windows_menu() const { return windows_menu; }
	void set_help_menu(const std::shared_ptr<Menu> &p_menu) { help_menu = p_menu; }
	std::shared_ptr<Menu> get_help_menu() const { return help_menu; }

	void set_application_icon_image(const std::shared_ptr<Image> &p_image) { icon_image = p_image; }
	std::shared_ptr<Image> get_application_icon_image() const { return icon_image; }
	void order_front_character_palette() { character_palette_requests++; }
	int get_character_palette_requests() const { return character_palette_requests; }
	void request_user_attention() { attention_requests++; }
	int get_attention_requests() const { return attention_requests; }

	// Runs the application loop on the main run loop: launching finishes on
	// the first pass, then events and timers are served until the process
	// exits (in tests, until the exit hook unwinds it). Answers the exit code.
	int run();
	bool is_running() const { return running; }
	// Asks the delegate; when it agrees, tells it that the application will
	// terminate and ends the process with status 0.
	void terminate();

	void activate_ignoring_other_apps(bool p_flag);
	bool is_active() const { return active; }
	void set_active(bool p_active);
	int get_activation_requests() const { return activation_requests; }
	int get_delivered_events() const { return delivered_events; }

	// Test side: forgets the shared application.
	static void _reset();

	Application() {}
	virtual ~Application() {}
};

// Ends the process with the status. While the test side's exit hook is
// installed it records the status and unwinds to `Application::run` instead.
[[noreturn]] void exit_process(int p_status);

// A platform exception: thrown where the system would throw one.
class Exception : public std::runtime_error {
public:
	explicit Exception(const std::string &p_reason) :
			std::runtime_error(p_reason) {}
	const char *reason() const { return what(); }
};

// Thrown by `exit_process` under the exit hook.
struct ProcessExit {
	int status = 0;
};

} // namespace host
