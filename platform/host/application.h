#pragma once

// Stand-in for the shared application object: its delegate, its activation
// state, the event dispatch that a subclass overrides, and the application
// loop with its termination path. There is one shared application per
// process; the platform layer makes it as its own subclass.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

// One event record with the fields the platform layer reads.
struct Event {
	// Types with the system's values.
	enum Type {
		TYPE_LEFT_MOUSE_DOWN = 1,
		TYPE_LEFT_MOUSE_UP = 2,
		TYPE_RIGHT_MOUSE_DOWN = 3,
		TYPE_KEY_DOWN = 10,
		TYPE_KEY_UP = 11,
		TYPE_FLAGS_CHANGED = 12,
		TYPE_SYSTEM_DEFINED = 14,
		TYPE_OTHER_MOUSE_DOWN = 25,
	};
	// Modifier flag bits.
	static constexpr uint64_t FLAG_SHIFT = 0x20000;
	static constexpr uint64_t FLAG_CONTROL = 0x40000;
	static constexpr uint64_t FLAG_OPTION = 0x80000;
	static constexpr uint64_t FLAG_COMMAND = 0x100000;

	int type = 0;
	int subtype = 0;
	int64_t data1 = 0;
	uint64_t modifier_flags = 0;
	int key_code = 0;
	int window_number = 0;
};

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

// Answers the Help menu's search field; the test side calls it.
class ItemSearchHandler {
public:
	virtual ~ItemSearchHandler() {}
};

class Application {
public:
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
	bool active = false;
	int activation_requests = 0;
	int delivered_events = 0;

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

	// Base dispatch. No windows exist in this stand-in yet: the event is counted.
	virtual void send_event(const Event &p_event);
	// Queues an event for the application loop, which hands it to `send_event`.
	void post_event(const Event &p_event);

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
