#pragma once

// A fixture for the macOS display server's tests: the stand-in at its
// defaults, an OS object, project settings and the input singleton, and a
// display server made through its constructor with the dummy renderer.
// `DisplayServerMacOSTestAccess` reaches the server's private state.

#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "platform/host/screen.h"
#include "platform/macos/display_server_macos.h"
#include "platform/macos/os_macos.h"
#include "servers/rendering/rendering_context_driver.h"
#include "tests/platform/platform_test_utils.h"

class DisplayServerMacOSTestAccess {
public:
	static DisplayServer::WindowID create_window(DisplayServerMacOS *p_ds, DisplayServer::WindowMode p_mode, const Rect2i &p_rect) {
		return p_ds->_create_window(p_mode, DisplayServer::VSYNC_ENABLED, p_rect);
	}
	static HashMap<DisplayServer::WindowID, DisplayServerMacOS::WindowData> &windows(DisplayServerMacOS *p_ds) { return p_ds->windows; }
	static DisplayServer::WindowID &next_window_id(DisplayServerMacOS *p_ds) { return p_ds->next_window_id; }
	static DisplayServer::WindowID &mouse_over_window(DisplayServerMacOS *p_ds) { return p_ds->mouse_over_window; }
	static DisplayServer::WindowID &keyboard_focus_window(DisplayServerMacOS *p_ds) { return p_ds->keyboard_focus_window; }
	static List<DisplayServer::WindowID> &open_popups(DisplayServerMacOS *p_ds) { return p_ds->open_popups; }
	static uint64_t &popup_open_time(DisplayServerMacOS *p_ds) { return p_ds->popup_open_time; }
	static Vector<DisplayServerMacOS::KeyEvent> &key_event_queue(DisplayServerMacOS *p_ds) { return p_ds->key_event_queue; }
	static int &key_event_count(DisplayServerMacOS *p_ds) { return p_ds->key_event_count; }
	static List<DisplayServerMacOS::PendingMenuCall> &pending_menu_calls(DisplayServerMacOS *p_ds) { return p_ds->pending_menu_calls; }
	static List<DisplayServerMacOS::WarpEvent> &warp_events(DisplayServerMacOS *p_ds) { return p_ds->warp_events; }
	static double &last_warp_time(DisplayServerMacOS *p_ds) { return p_ds->last_warp_time; }
	static bool &ignore_next_warp(DisplayServerMacOS *p_ds) { return p_ds->ignore_next_warp; }
	static float &max_screen_scale(DisplayServerMacOS *p_ds) { return p_ds->max_screen_scale; }
	static bool &screens_origin_dirty(DisplayServerMacOS *p_ds) { return p_ds->screens_origin_dirty; }

	// screens
	static host::screens::ReconfigurationCallback displays_changed_callback() { return &DisplayServerMacOS::on_displays_reconfigured; }

	static bool &dropping_events(DisplayServerMacOS *p_ds) { return p_ds->dropping_events; }
	static DisplayServer::CursorShape &cursor_shape(DisplayServerMacOS *p_ds) { return p_ds->cursor_shape; }
	static std::shared_ptr<host::Cursor> &custom_cursor(DisplayServerMacOS *p_ds, DisplayServer::CursorShape p_shape) { return p_ds->custom_cursors[p_shape]; }
	static RenderingContextDriver *&rendering_context(DisplayServerMacOS *p_ds) { return p_ds->rendering_context; }
	static String &rendering_driver(DisplayServerMacOS *p_ds) { return p_ds->rendering_driver; }
	static Point2i &ime_selection(DisplayServerMacOS *p_ds) { return p_ds->ime_selection; }
	static String &ime_text(DisplayServerMacOS *p_ds) { return p_ds->ime_text; }
	static uint32_t &keep_on_assertion(DisplayServerMacOS *p_ds) { return p_ds->keep_on_assertion; }
	static HashMap<DisplayServer::IndicatorID, DisplayServerMacOS::StatusIndicatorRecord> &indicators(DisplayServerMacOS *p_ds) { return p_ds->indicators; }

	static std::shared_ptr<TTS_MacOS> &tts(DisplayServerMacOS *p_ds) { return p_ds->tts; }

	static void process_events(DisplayServerMacOS *p_ds, bool p_pump) { p_ds->_process_events(p_pump); }
};

class DisplayServerMacOSTest : public PlatformTest {
protected:
	OS_MacOS_Headless *os = nullptr;
	ProjectSettings *settings = nullptr;
	Input *input = nullptr;
	DisplayServerMacOS *ds = nullptr;
	// A rendering context the test put into the server; taken out and
	// deleted before the server goes.
	RenderingContextDriver *owned_context = nullptr;

	void SetUp() override {
		PlatformTest::SetUp();
		os = memnew(OS_MacOS_Headless("orvex", 0, nullptr));
		settings = memnew(ProjectSettings);
		input = memnew(Input);
	}

	// Makes the display server (once per test) with the dummy renderer and a
	// main window of the size, centred on the primary screen.
	DisplayServerMacOS *make_server(const Size2i &p_size = Size2i(640, 480), uint32_t p_flags = 0, DisplayServer::WindowMode p_mode = DisplayServer::WINDOW_MODE_WINDOWED) {
		Error err = OK;
		ds = memnew(DisplayServerMacOS("dummy", p_mode, DisplayServer::VSYNC_ENABLED, p_flags, nullptr, p_size, DisplayServer::SCREEN_PRIMARY, DisplayServer::CONTEXT_ENGINE, 0, err));
		EXPECT_EQ(err, OK);
		return ds;
	}

	// Puts a new context of type T into the server, owned by the fixture.
	template <class T>
	T *install_context() {
		T *context = memnew(T);
		owned_context = context;
		DisplayServerMacOSTestAccess::rendering_context(ds) = context;
		return context;
	}

	DisplayServerMacOS::WindowData &record(DisplayServer::WindowID p_id) { return DisplayServerMacOSTestAccess::windows(ds)[p_id]; }

	void TearDown() override {
		if (owned_context) {
			if (ds && DisplayServerMacOSTestAccess::rendering_context(ds) == owned_context) {
				DisplayServerMacOSTestAccess::rendering_context(ds) = nullptr;
			}
			memdelete(owned_context);
			owned_context = nullptr;
		}
		if (ds) {
			memdelete(ds);
			ds = nullptr;
		}
		memdelete(input);
		memdelete(settings);
		memdelete(os);
		PlatformTest::TearDown();
	}
};
