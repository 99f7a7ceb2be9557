#pragma once

// Doubles for the window-record and content-view tests of the macOS display
// server: a server whose screen and pointer queries answer set values, a
// rendering context and an accessibility driver that log their calls, and
// capture of the input events the
// views hand to `Input`.

#include "servers/display/accessibility_driver.h"
#include "servers/rendering/rendering_context_driver.h"
#include "tests/support/display_server_macos_fixture.h"
#include "tests/support/macos_test_callable.h"
#include "tests/support/recording_accessibility_driver.h"

#include <string>
#include <vector>

// The screen and pointer queries answer the fields; everything else is the
// real server.
class WindowsTestServer : public DisplayServerMacOS {
public:
	float max_scale = 1.0f;
	Rect2i screen_rect = Rect2i(0, 0, 1920, 1080);
	Rect2i usable_rect = Rect2i(0, 25, 1920, 1055);
	BitField<MouseButtonMask> held_buttons;
	MouseMode mode = MOUSE_MODE_VISIBLE;

	using DisplayServerMacOS::DisplayServerMacOS;

	float screen_get_max_scale() const override { return max_scale; }
	int get_screen_count() const override { return 1; }
	int get_primary_screen() const override { return 0; }
	Point2i screen_get_position(int p_screen) const override { return screen_rect.position; }
	Size2i screen_get_size(int p_screen) const override { return screen_rect.size; }
	Rect2i screen_get_usable_rect(int p_screen) const override { return usable_rect; }
	BitField<MouseButtonMask> mouse_get_button_state() const override { return held_buttons; }
	MouseMode mouse_get_mode() const override { return mode; }

	void set_accessibility(AccessibilityDriver *p_driver) { accessibility_driver = p_driver; }
	AccessibilityDriver *get_accessibility() const { return accessibility_driver; }
};

// Logs every call as "<name> <id> [args]" into a shared log.
class WindowsLogContext : public RenderingContextDriver {
public:
	std::vector<std::string> *log = nullptr;
	Error create_result = OK;
	const void *last_platform_data = nullptr;
	host::Layer *last_layer = nullptr;

	Error initialize() override { return OK; }
	Error window_create(DisplayServer::WindowID p_window, const void *p_platform_data) override {
		last_platform_data = p_platform_data;
		last_layer = static_cast<const DisplayServerMacOS::MetalWindowPlatformData *>(p_platform_data)->layer;
		log->push_back("context create " + std::to_string(p_window));
		return create_result;
	}
	void window_set_size(DisplayServer::WindowID p_window, uint32_t p_width, uint32_t p_height) override {
		log->push_back("context size " + std::to_string(p_window) + " " + std::to_string(p_width) + "x" + std::to_string(p_height));
	}
	void window_set_vsync_mode(DisplayServer::WindowID p_window, DisplayServer::VSyncMode p_mode) override {
		log->push_back("context vsync " + std::to_string(p_window) + " " + std::to_string(int(p_mode)));
	}
	DisplayServer::VSyncMode window_get_vsync_mode(DisplayServer::WindowID p_window) const override { return DisplayServer::VSYNC_ENABLED; }
	void window_destroy(DisplayServer::WindowID p_window) override { log->push_back("context destroy " + std::to_string(p_window)); }
};

class WindowsLogAccessibility : public RecordingAccessibilityDriver {
public:
	std::vector<std::string> *log = nullptr;
	bool create_result = true;

	bool window_create(WindowID p_window_id, void *p_handle) override {
		log->push_back("accessibility create " + std::to_string(p_window_id));
		return create_result;
	}
	void window_destroy(WindowID p_window_id) override { log->push_back("accessibility destroy " + std::to_string(p_window_id)); }
};

// A display-server fixture on WindowsTestServer, with the input events that
// reach `Input` collected in `events`.
class WindowsServerTest : public DisplayServerMacOSTest {
protected:
	WindowsTestServer *server = nullptr;
	std::vector<std::string> log;
	inline static std::vector<Ref<InputEvent>> *collected = nullptr;
	std::vector<Ref<InputEvent>> events;

	static void _collect(const Ref<InputEvent> &p_event) {
		if (collected) {
			collected->push_back(p_event);
		}
	}

	void SetUp() override {
		DisplayServerMacOSTest::SetUp();
		Error err = OK;
		server = memnew(WindowsTestServer("dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Size2i(640, 480), DisplayServer::SCREEN_PRIMARY, DisplayServer::CONTEXT_ENGINE, 0, err));
		ds = server;
		input->set_use_accumulated_input(false);
		input->set_event_dispatcher(&WindowsServerTest::_collect);
		collected = &events;
	}

	void TearDown() override {
		collected = nullptr;
		DisplayServerMacOSTest::TearDown();
	}

	// Makes a window through the server's own creation.
	DisplayServer::WindowID create(const Rect2i &p_rect) {
		return DisplayServerMacOSTestAccess::create_window(server, DisplayServer::WINDOW_MODE_WINDOWED, p_rect);
	}

	// The events collected so far (flushed first), then forgets them.
	std::vector<Ref<InputEvent>> take_events() {
		input->flush_buffered_events();
		std::vector<Ref<InputEvent>> result = events;
		events.clear();
		return result;
	}
};
