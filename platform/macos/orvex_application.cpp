#include "platform/macos/orvex_application.h"

#include "platform/host/bundle.h"
#include "platform/host/run_loop.h"
#include "platform/host/workspace.h"
#include "platform/host/window.h"
#include "platform/macos/display_server_macos.h"
#include "platform/macos/orvex_application_delegate.h"

#include <unistd.h>

#include <cstdlib>

// The bundle identifier of the system's user-interface server process.
static const char *const UI_SERVER_BUNDLE_IDENTIFIER = "com.apple.dock";
// Activate even when another application is active.
static const int ACTIVATE_IGNORING_OTHER_APPS = 2;
static const double ACTIVATION_STEP_DELAY = 0.02;

Key OrvexApplication::media_key_for_type(int p_type) {
	switch (p_type) {
		case 0:
			return Key::VOLUMEUP;
		case 1:
			return Key::VOLUMEDOWN;
		case 4:
			return Key::CAPSLOCK;
		case 5:
			return Key::HELP;
		case 6:
			return Key::STANDBY;
		case 7:
			return Key::VOLUMEMUTE;
		case 16:
			return Key::MEDIAPLAY;
		case 17:
			return Key::MEDIANEXT;
		case 18:
			return Key::MEDIAPREVIOUS;
		default:
			return Key::NONE;
	}
}

bool OrvexApplication::decode_media_key(const host::Event &p_event, int &r_type, bool &r_pressed, bool &r_repeat) {
	if (p_event.type != host::Event::TYPE_SYSTEM_DEFINED || p_event.subtype != 8) {
		return false;
	}
	const uint32_t data = (uint32_t)p_event.data1;
	r_type = (int)((data & 0xFFFF0000u) >> 16);
	const int flags = (int)(data & 0x0000FFFFu);
	r_pressed = ((flags >> 8) & 0xFF) == 0x0A;
	r_repeat = (flags & 0x1) != 0;
	return true;
}

OrvexApplicationDelegate *OrvexApplication::get_orvex_delegate() const {
	return dynamic_cast<OrvexApplicationDelegate *>(get_delegate());
}

Key OrvexApplication::media_key_event(int p_type, bool p_pressed, bool p_repeat) {
	const Key key = media_key_for_type(p_type);
	DisplayServerMacOS *ds = Object::cast_to<DisplayServerMacOS>(DisplayServer::get_singleton());
	if (ds && key != Key::NONE) {
		// Queued for the display server's event pass, to the window that
		// has the keyboard.
		DisplayServerMacOS::KeyEvent ke;
		ke.window_id = ds->get_focused_window_or_popup();
		ke.modifier_flags = 0;
		ke.pressed = p_pressed;
		ke.echo = p_repeat;
		ke.standalone = true;
		ke.keycode = key;
		ke.physical_keycode = key;
		ke.key_label = key;
		ke.unicode = 0;
		ke.location = KeyLocation::UNSPECIFIED;
		ds->push_key_event(ke);
	}
	return key;
}

void OrvexApplication::send_event(const host::Event &p_event) {
	int type = 0;
	bool pressed = false;
	bool repeat = false;
	if (decode_media_key(p_event, type, pressed, repeat)) {
		media_key_event(type, pressed, repeat);
	}
	DisplayServerMacOS *ds = Object::cast_to<DisplayServerMacOS>(DisplayServer::get_singleton());
	if (ds) {
		if (p_event.type == host::Event::TYPE_LEFT_MOUSE_DOWN || p_event.type == host::Event::TYPE_RIGHT_MOUSE_DOWN || p_event.type == host::Event::TYPE_OTHER_MOUSE_DOWN) {
			// A click that closed popups reaches no window.
			if (ds->handle_popup_click(false)) {
				return;
			}
		}
		ds->send_event(p_event);
	}
	// With Command held the system would keep the key-up to itself.
	if (p_event.type == host::Event::TYPE_KEY_UP && (p_event.modifier_flags & host::Event::FLAG_COMMAND)) {
		std::shared_ptr<host::Window> key_window = host::Window::key_window();
		send_event_to_window(key_window.get(), p_event);
		return;
	}
	host::Application::send_event(p_event);
}

bool OrvexApplication::is_started_as_bundle() {
	const host::Bundle bundle = host::Bundle::get_main();
	const std::string *name = bundle.get_info("CFBundleName");
	const char *env = getenv("__CFBundleIdentifier");
	const std::string env_identifier = env ? env : "";
	return name && !name->empty() && !isatty(STDOUT_FILENO) && !isatty(STDIN_FILENO) && !isatty(STDERR_FILENO) && bundle.identifier == env_identifier;
}

void OrvexApplication::activate_application() {
	activate_ignoring_other_apps(true);
	if (is_started_as_bundle()) {
		return;
	}
	host::RunLoop *loop = host::RunLoop::get_main();
	loop->add_timer(host::RunLoop::create_timer(host::RunLoop::absolute_time() + ACTIVATION_STEP_DELAY, [this](host::RunLoop::Timer &) { force_unbundled_window_activation_step1(); }), host::RunLoop::MODE_DEFAULT);
}

void OrvexApplication::force_unbundled_window_activation_step1() {
	host::Workspace &workspace = host::Workspace::shared();
	const std::vector<host::RunningApplication> servers = workspace.running_applications_with_bundle_identifier(UI_SERVER_BUNDLE_IDENTIFIER);
	if (!servers.empty()) {
		workspace.activate_application(servers[0].pid, ACTIVATE_IGNORING_OTHER_APPS);
	}
	host::RunLoop::get_main()->add_timer(host::RunLoop::create_timer(host::RunLoop::absolute_time() + ACTIVATION_STEP_DELAY, [this](host::RunLoop::Timer &) { force_unbundled_window_activation_step2(); }), host::RunLoop::MODE_DEFAULT);
}

void OrvexApplication::force_unbundled_window_activation_step2() {
	// Making the process a foreground application: every process is one here.
	host::RunLoop::get_main()->add_timer(host::RunLoop::create_timer(host::RunLoop::absolute_time() + ACTIVATION_STEP_DELAY, [this](host::RunLoop::Timer &) { force_unbundled_window_activation_step3(); }), host::RunLoop::MODE_DEFAULT);
}

void OrvexApplication::force_unbundled_window_activation_step3() {
	host::Workspace::shared().activate_application(getpid(), ACTIVATE_IGNORING_OTHER_APPS);
}

OrvexApplication *OrvexApplication::shared_orvex() {
	if (host::Application::shared() == nullptr) {
		host::Application::make_shared(new OrvexApplication);
	}
	return dynamic_cast<OrvexApplication *>(host::Application::shared());
}
