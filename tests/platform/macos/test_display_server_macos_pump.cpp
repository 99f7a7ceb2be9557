#include "tests/support/macos_event_test_support.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/os/os.h"
#include "platform/host/application.h"
#include "platform/host/event.h"
#include "platform/host/notifier.h"
#include "platform/host/view.h"
#include "platform/host/window.h"
#include "platform/macos/orvex_content_view.h"
#include "platform/macos/orvex_window.h"
#include "test_utils.h"

#include <string>
#include <vector>

namespace {

const char *const pump_end_tracking = "com.apple.HIToolbox.endMenuTrackingNotification";

class DisplayServerMacOSPumpTest : public MacEventServerTest {
protected:
	int end_notifications = 0;

	void SetUp() override {
		MacEventServerTest::SetUp();
		host::Notifier::distributed().add_observer(this, pump_end_tracking, [this]() { end_notifications++; });
	}

	void queue_menu_call(const Variant &p_meta, const Callable &p_callback) {
		DisplayServerMacOS::PendingMenuCall call;
		call.meta = p_meta;
		call.callback = p_callback;
		DisplayServerMacOSTestAccess::pending_menu_calls(server).push_back(call);
	}

	void set_popups(const std::vector<DisplayServer::WindowID> &p_popups, uint64_t p_opened_msec_ago) {
		List<DisplayServer::WindowID> &popups = DisplayServerMacOSTestAccess::open_popups(server);
		popups.clear();
		for (DisplayServer::WindowID id : p_popups) {
			popups.push_back(id);
		}
		DisplayServerMacOSTestAccess::popup_open_time(server) = OS::get_singleton()->get_ticks_msec() - p_opened_msec_ago;
	}

	std::vector<DisplayServer::WindowID> popups() {
		std::vector<DisplayServer::WindowID> result;
		for (DisplayServer::WindowID id : DisplayServerMacOSTestAccess::open_popups(server)) {
			result.push_back(id);
		}
		return result;
	}
};

TEST_F(DisplayServerMacOSPumpTest, MenuCallbacksRunOnceEachInOrderAndFailuresAreReported) {
	std::vector<std::string> log;
	queue_menu_call(1, MacTestCallable::make_with_array([&](const Array &p_args) {
		log.push_back("first " + std::to_string(int(p_args[0])));
		// Running the pass again must not run this call a second time.
		server->process_events();
	}));
	queue_menu_call(2, MacTestCallable::make_with_array([&](const Array &) { log.push_back("failing"); }, true));
	queue_menu_call(3, MacTestCallable::make_with_array([&](const Array &p_args) { log.push_back("third " + std::to_string(int(p_args[0]))); }));

	ErrorCapture capture;
	server->process_events();
	EXPECT_EQ(log, (std::vector<std::string>{ "first 1", "third 3" }));
	EXPECT_TRUE(DisplayServerMacOSTestAccess::pending_menu_calls(server).is_empty());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "_process_events");
	EXPECT_EQ(capture.errors[0].error, "Failed to execute menu callback: 'run': Method expected 0 argument(s), but called with 1.");
}

TEST_F(DisplayServerMacOSPumpTest, AForcedPassDispatchesSystemEventsButLeavesKeysAndBufferedInput) {
	host::Application *app = host::Application::shared();
	ASSERT_NE(app, nullptr);
	host::Event moved;
	moved.type = host::Event::TYPE_MOUSE_MOVED;
	app->post_event(moved);
	const int delivered = app->get_delivered_events();

	DisplayServerMacOS::KeyEvent key;
	key.window_id = DisplayServer::MAIN_WINDOW_ID;
	key.pressed = true;
	key.standalone = true;
	key.keycode = Key::B;
	key.physical_keycode = Key::B;
	key.key_label = Key::B;
	server->push_key_event(key);
	Ref<InputEventKey> buffered;
	buffered.instantiate();
	buffered->set_physical_keycode(Key::C);
	buffered->set_pressed(true);
	input->parse_input_event(buffered);

	server->force_process_and_drop_events();
	EXPECT_EQ(app->get_delivered_events(), delivered + 1);
	EXPECT_EQ(app->get_queued_event_count(), 0u);
	EXPECT_EQ(DisplayServerMacOSTestAccess::key_event_count(server), 1);
	EXPECT_FALSE(input->is_physical_key_pressed(Key::C));
	EXPECT_FALSE(DisplayServerMacOSTestAccess::dropping_events(server));

	server->process_events();
	EXPECT_EQ(DisplayServerMacOSTestAccess::key_event_count(server), 0);
	EXPECT_TRUE(input->is_physical_key_pressed(Key::B));
	EXPECT_TRUE(input->is_physical_key_pressed(Key::C));
}

TEST_F(DisplayServerMacOSPumpTest, PassThroughFlagAndRegionDecideWhetherTheWindowTakesTheMouse) {
	DisplayServerMacOS::WindowData &wd = record(DisplayServer::MAIN_WINDOW_ID);
	host::Window *window = wd.window_object.get();
	const double height = wd.content_view->frame().size.height;
	const Vector<Vector2> triangle = { Vector2(0, 0), Vector2(100, 0), Vector2(0, 100) };
	struct Case {
		const char *name;
		bool flag;
		Vector<Vector2> region;
		Point2i mouse; // in window pixels
		bool ignores;
	};
	const Case cases[] = {
		{ "the flag lets everything through, inside the region too", true, triangle, Point2i(10, 10), true },
		{ "inside the triangle the window takes the mouse", false, triangle, Point2i(10, 10), false },
		{ "outside the triangle the mouse passes through", false, triangle, Point2i(80, 80), true },
		{ "without a region the window takes the mouse again", false, Vector<Vector2>(), Point2i(80, 80), false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		wd.mouse_passthrough = c.flag;
		wd.passthrough_region = c.region;
		host::event_state::set_mouse_location(window->convert_point_to_screen(host::Point{ c.mouse.x + 0.5, height - c.mouse.y - 0.5 }));
		server->process_events();
		EXPECT_EQ(window->get_ignores_mouse_events(), c.ignores);
	}
}

TEST_F(DisplayServerMacOSPumpTest, ClicksCloseThePopupsAboveTheOneUnderTheMouse) {
	const DisplayServer::WindowID a = make_window(Rect2i(0, 0, 100, 100));
	const DisplayServer::WindowID b = make_window(Rect2i(200, 0, 100, 100));
	const DisplayServer::WindowID c = make_window(Rect2i(400, 0, 100, 100));
	server->safe_rects[a] = Rect2i(0, 500, 50, 50);
	const std::string close_a = std::to_string(a) + " 4";
	const std::string close_b = std::to_string(b) + " 4";
	const std::string close_c = std::to_string(c) + " 4";
	struct Case {
		const char *name;
		uint64_t msec_since_open;
		Point2i mouse;
		bool swallowed;
		std::vector<std::string> events;
	};
	const Case cases[] = {
		{ "200 ms after opening nothing closes", 200, Point2i(900, 900), false, {} },
		{ "at 250 ms a click outside closes the oldest", 250, Point2i(900, 900), true, { close_a } },
		{ "inside B closes C", 300, Point2i(250, 50), true, { close_c } },
		{ "the left edge of B is inside B", 300, Point2i(200, 50), true, { close_c } },
		{ "inside the newest popup nothing closes", 300, Point2i(450, 50), false, {} },
		{ "inside A's safe rectangle closes B", 300, Point2i(10, 510), true, { close_b } },
		{ "the right edge of A is outside every popup", 300, Point2i(100, 50), true, { close_a } },
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.name);
		set_popups({ a, b, c }, t.msec_since_open);
		window_events.clear();
		server->mouse = t.mouse;
		EXPECT_EQ(server->handle_popup_click(false), t.swallowed);
		EXPECT_EQ(window_events, t.events);
	}
	// The popups leave the list only as they close.
	EXPECT_EQ(end_notifications, 0);
	set_popups({}, 1000);
	EXPECT_FALSE(server->handle_popup_click(false));
}

TEST_F(DisplayServerMacOSPumpTest, ClosingAPopupClosesTheOnesOpenedAfterIt) {
	const DisplayServer::WindowID a = make_window(Rect2i(0, 0, 100, 100));
	const DisplayServer::WindowID b = make_window(Rect2i(200, 0, 100, 100));
	const DisplayServer::WindowID c = make_window(Rect2i(400, 0, 100, 100));
	set_popups({ a, b, c }, 1000);

	server->unregister_popup(77); // not a popup
	EXPECT_EQ(popups(), (std::vector<DisplayServer::WindowID>{ a, b, c }));

	server->unregister_popup(b);
	EXPECT_EQ(popups(), (std::vector<DisplayServer::WindowID>{ a }));
	EXPECT_EQ(window_events, (std::vector<std::string>{ std::to_string(c) + " 4" }));
	EXPECT_EQ(end_notifications, 0);

	window_events.clear();
	server->unregister_popup(a);
	EXPECT_TRUE(popups().empty());
	EXPECT_TRUE(window_events.empty());
	EXPECT_EQ(end_notifications, 1);
	EXPECT_EQ(host::Notifier::distributed()._get_last_object(pump_end_tracking), DisplayServerMacOS::POPUP_WINDOW_IDENTIFIER);
}

TEST_F(DisplayServerMacOSPumpTest, ResigningActiveClosesTheOldestPopup) {
	const DisplayServer::WindowID a = make_window(Rect2i(0, 0, 100, 100));
	const DisplayServer::WindowID b = make_window(Rect2i(200, 0, 100, 100));
	EXPECT_FALSE(server->handle_popup_click(true));
	EXPECT_EQ(end_notifications, 0);

	// Within the grace period too: only clicks wait for it.
	set_popups({ a, b }, 0);
	EXPECT_TRUE(server->handle_popup_click(true));
	EXPECT_EQ(window_events, (std::vector<std::string>{ std::to_string(a) + " 4" }));
	EXPECT_EQ(end_notifications, 1);
}

TEST_F(DisplayServerMacOSPumpTest, ThePumpRefusesOtherThreads) {
	ErrorCapture capture;
	std::thread worker([this]() {
		server->process_events();
		server->force_process_and_drop_events();
	});
	worker.join();
	const std::vector<std::string> texts = capture.texts();
	EXPECT_EQ(texts, (std::vector<std::string>{ "Condition \"!Thread::is_main_thread()\" is true.", "Condition \"!Thread::is_main_thread()\" is true." }));
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].function, "_process_events");
	EXPECT_EQ(capture.errors[1].function, "force_process_and_drop_events");
}

} // namespace
