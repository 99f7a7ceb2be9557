#include "tests/support/macos_event_test_support.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "platform/host/event.h"
#include "platform/host/menu.h"
#include "platform/macos/key_mapping_macos.h"
#include "platform/macos/orvex_application.h"
#include "platform/macos/orvex_application_delegate.h"
#include "platform/macos/orvex_content_view.h"
#include "platform/macos/orvex_menu_item.h"

#include <string>
#include <vector>

namespace {

class DisplayServerMacOSEventsTest : public MacEventServerTest {
protected:
	// Input events that `Input` dispatched, after a flush.
	inline static std::vector<Ref<InputEvent>> *events_collected = nullptr;
	std::vector<Ref<InputEvent>> reached_input;

	static void events_collect(const Ref<InputEvent> &p_event) {
		if (events_collected) {
			events_collected->push_back(p_event);
		}
	}

	// Sends what `Input` receives to `reached_input` instead of the windows.
	void collect_input() {
		events_collected = &reached_input;
		input->set_event_dispatcher(&DisplayServerMacOSEventsTest::events_collect);
	}

	std::vector<Ref<InputEvent>> flushed() {
		input->flush_buffered_events();
		return reached_input;
	}

	void TearDown() override {
		events_collected = nullptr;
		MacEventServerTest::TearDown();
	}

	// Records the input events a window's callback receives as "<id>:<text>".
	void route_to_log(DisplayServer::WindowID p_id, std::vector<std::string> &r_log) {
		record(p_id).input_event_callback = MacTestCallable::make_with_array([p_id, &r_log](const Array &p_args) {
			Ref<InputEvent> event = Object::cast_to<InputEvent>(p_args[0].operator Object *());
			r_log.push_back(std::to_string(p_id) + ":" + (Ref<InputEventKey>(event).is_valid() ? "key" : "mouse"));
		});
	}

	static Ref<InputEventKey> events_key(DisplayServer::WindowID p_window) {
		Ref<InputEventKey> key;
		key.instantiate();
		key->set_window_id(p_window);
		key->set_keycode(Key::A);
		key->set_pressed(true);
		return key;
	}

	static Ref<InputEventMouseButton> events_click(DisplayServer::WindowID p_window) {
		Ref<InputEventMouseButton> click;
		click.instantiate();
		click->set_window_id(p_window);
		click->set_button_index(MouseButton::LEFT);
		click->set_pressed(true);
		return click;
	}
};

TEST_F(DisplayServerMacOSEventsTest, WindowEventsReachTheCallbackAsIntegers) {
	server->send_window_event(record(DisplayServer::MAIN_WINDOW_ID), DisplayServer::WINDOW_EVENT_FOCUS_IN);
	record(DisplayServer::MAIN_WINDOW_ID).event_callback = Callable();
	// A record without a callback is simply skipped.
	server->send_window_event(record(DisplayServer::MAIN_WINDOW_ID), DisplayServer::WINDOW_EVENT_FOCUS_OUT);
	EXPECT_EQ(window_events, (std::vector<std::string>{ "0 2" }));
}

TEST_F(DisplayServerMacOSEventsTest, MouseEnterAndExitFollowTheWindowUnderTheMouse) {
	const DisplayServer::WindowID second = make_window(Rect2i(100, 100, 200, 200));
	server->notify_mouse_enter(DisplayServer::MAIN_WINDOW_ID);
	server->notify_mouse_enter(DisplayServer::MAIN_WINDOW_ID); // no change
	server->notify_mouse_enter(second);
	// Not the window under the mouse: no event, but the mouse is over none.
	server->notify_mouse_exit(DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(DisplayServerMacOSTestAccess::mouse_over_window(server), DisplayServer::INVALID_WINDOW_ID);
	server->notify_mouse_enter(second);
	server->notify_mouse_exit(second);
	EXPECT_EQ(window_events, (std::vector<std::string>{ "0 0", "0 1", "1 0", "1 0", "1 1" }));
	EXPECT_EQ(DisplayServerMacOSTestAccess::mouse_over_window(server), DisplayServer::INVALID_WINDOW_ID);
}

TEST_F(DisplayServerMacOSEventsTest, AWindowDestroyedUnderTheMouseGetsNoExitAndNoRecord) {
	const DisplayServer::WindowID second = make_window(Rect2i(100, 100, 200, 200));
	server->notify_mouse_enter(second);
	server->window_destroy(second);
	window_events.clear();
	server->notify_mouse_enter(DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(window_events, (std::vector<std::string>{ "0 0" }));
	EXPECT_FALSE(server->has_window(second));
}

TEST_F(DisplayServerMacOSEventsTest, FocusedWindowIsTheNewestPopupWhileOneIsOpen) {
	server->set_keyboard_focus_window(DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(server->get_focused_window_or_popup(), DisplayServer::MAIN_WINDOW_ID);
	DisplayServerMacOSTestAccess::open_popups(server).push_back(4);
	DisplayServerMacOSTestAccess::open_popups(server).push_back(7);
	EXPECT_EQ(server->get_focused_window_or_popup(), 7);
}

TEST_F(DisplayServerMacOSEventsTest, RoutingByKindWindowAndOpenPopups) {
	const DisplayServer::WindowID second = make_window(Rect2i(100, 100, 200, 200));
	const DisplayServer::WindowID popup = make_window(Rect2i(150, 150, 50, 50));
	std::vector<std::string> log;
	route_to_log(DisplayServer::MAIN_WINDOW_ID, log);
	route_to_log(second, log);
	route_to_log(popup, log);

	struct Case {
		const char *name;
		bool popup_open;
		Ref<InputEvent> event;
		std::vector<std::string> expected;
	};
	Ref<InputEventKey> no_window = events_key(DisplayServer::INVALID_WINDOW_ID);
	Ref<InputEventJoypadButton> joypad;
	joypad.instantiate();
	const Case cases[] = {
		{ "a key goes to the window it names", false, events_key(second), { "1:key" } },
		{ "a key for no window goes to every window", false, no_window, { "0:key", "1:key", "2:key" } },
		{ "an event from no window goes to every window", false, joypad, { "0:mouse", "1:mouse", "2:mouse" } },
		{ "a key for a window without a record is dropped", false, events_key(9), {} },
		{ "a key goes to the newest popup only", true, events_key(second), { "2:key" } },
		{ "a mouse event still goes to its window", true, events_click(second), { "1:mouse" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		log.clear();
		DisplayServerMacOSTestAccess::open_popups(server).clear();
		if (c.popup_open) {
			DisplayServerMacOSTestAccess::open_popups(server).push_back(popup);
		}
		server->dispatch_input_event(c.event);
		EXPECT_EQ(log, c.expected);
	}
}

TEST_F(DisplayServerMacOSEventsTest, EventsRaisedDuringDispatchAreDroppedAndClosingAWindowSparesTheOthers) {
	const DisplayServer::WindowID second = make_window(Rect2i(100, 100, 200, 200));
	const DisplayServer::WindowID third = make_window(Rect2i(300, 100, 200, 200));
	std::vector<std::string> log;
	route_to_log(DisplayServer::MAIN_WINDOW_ID, log);
	route_to_log(third, log);
	// The second window destroys itself, and raises another event.
	record(second).input_event_callback = MacTestCallable::make_with_array([&](const Array &) {
		log.push_back("1:closing");
		server->dispatch_input_event(events_key(DisplayServer::MAIN_WINDOW_ID));
		server->window_destroy(second);
	});
	server->dispatch_input_event(events_key(DisplayServer::INVALID_WINDOW_ID));
	EXPECT_EQ(log, (std::vector<std::string>{ "0:key", "1:closing", "2:key" }));
	// The guard is lifted afterwards.
	log.clear();
	server->dispatch_input_event(events_key(DisplayServer::MAIN_WINDOW_ID));
	EXPECT_EQ(log, (std::vector<std::string>{ "0:key" }));
}

TEST_F(DisplayServerMacOSEventsTest, ShortcutsTheSystemKeepsFromTheViewsAreSynthesised) {
	collect_input();
	struct Case {
		const char *name;
		int type;
		uint64_t flags;
		int key_code;
		bool repeat;
		Key expected; // Key::NONE: nothing reaches Input
		bool shift, ctrl, meta;
	};
	const Case cases[] = {
		{ "Command+Period", host::Event::TYPE_KEY_DOWN, host::Event::FLAG_COMMAND, 47, false, Key::PERIOD, false, false, true },
		{ "Command+Period held, with Caps Lock's low bits ignored", host::Event::TYPE_KEY_DOWN, host::Event::FLAG_COMMAND | 0x100, 47, true, Key::PERIOD, false, false, true },
		{ "Control+Tab", host::Event::TYPE_KEY_DOWN, host::Event::FLAG_CONTROL, 48, false, Key::TAB, false, true, false },
		{ "Control+Shift+Tab", host::Event::TYPE_KEY_DOWN, host::Event::FLAG_CONTROL | host::Event::FLAG_SHIFT, 48, false, Key::TAB, true, true, false },
		{ "Command+Shift+Period", host::Event::TYPE_KEY_DOWN, host::Event::FLAG_COMMAND | host::Event::FLAG_SHIFT, 47, false, Key::NONE, false, false, false },
		{ "Control+Option+Tab", host::Event::TYPE_KEY_DOWN, host::Event::FLAG_CONTROL | host::Event::FLAG_OPTION, 48, false, Key::NONE, false, false, false },
		{ "Command+Period released", host::Event::TYPE_KEY_UP, host::Event::FLAG_COMMAND, 47, false, Key::NONE, false, false, false },
		{ "a plain period", host::Event::TYPE_KEY_DOWN, 0, 47, false, Key::NONE, false, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		reached_input.clear();
		host::Event event;
		event.type = c.type;
		event.modifier_flags = c.flags;
		event.key_code = c.key_code;
		event.is_repeat = c.repeat;
		server->send_event(event);
		const std::vector<Ref<InputEvent>> got = flushed();
		if (c.expected == Key::NONE) {
			EXPECT_TRUE(got.empty());
			continue;
		}
		ASSERT_EQ(got.size(), 1u);
		Ref<InputEventKey> key = got[0];
		ASSERT_TRUE(key.is_valid());
		EXPECT_EQ(key->get_keycode(), c.expected);
		EXPECT_EQ(key->get_physical_keycode(), c.expected);
		EXPECT_EQ(key->get_key_label(), c.expected);
		EXPECT_TRUE(key->is_pressed());
		EXPECT_EQ(key->is_echo(), c.repeat);
		EXPECT_EQ(key->get_window_id(), DisplayServer::INVALID_WINDOW_ID);
		EXPECT_EQ(key->is_shift_pressed(), c.shift);
		EXPECT_EQ(key->is_ctrl_pressed(), c.ctrl);
		EXPECT_EQ(key->is_meta_pressed(), c.meta);
		EXPECT_FALSE(key->is_alt_pressed());
	}
}

TEST_F(DisplayServerMacOSEventsTest, MouseStateIsReconciledWithTheSystem) {
	collect_input();
	// Input believes left and the fourth button are held; the system holds
	// right and the fourth.
	for (MouseButton button : { MouseButton::LEFT, MouseButton::XBUTTON1 }) {
		Ref<InputEventMouseButton> press;
		press.instantiate();
		press->set_button_index(button);
		press->set_pressed(true);
		input->parse_input_event(press);
	}
	input->flush_buffered_events();
	input->set_mouse_position(Vector2(12.7, 30.2));
	reached_input.clear();
	host::event_state::set_pressed_mouse_buttons((1 << 1) | (1 << 3));

	server->sync_mouse_state();
	const std::vector<Ref<InputEvent>> got = flushed();
	ASSERT_EQ(got.size(), 2u);
	const int64_t system_mask = int64_t(server->mouse_get_button_state());
	const struct {
		MouseButton button;
		bool pressed;
	} expected[] = { { MouseButton::LEFT, false }, { MouseButton::RIGHT, true } };
	for (size_t i = 0; i < 2; i++) {
		Ref<InputEventMouseButton> mb = got[i];
		ASSERT_TRUE(mb.is_valid());
		EXPECT_EQ(mb->get_button_index(), expected[i].button);
		EXPECT_EQ(mb->is_pressed(), expected[i].pressed);
		EXPECT_EQ(mb->get_position(), Vector2(12, 30));
		EXPECT_EQ(mb->get_global_position(), Vector2(12, 30));
		EXPECT_EQ(int64_t(mb->get_button_mask()), system_mask);
	}
	// Reconciled: a second pass has nothing to say.
	reached_input.clear();
	server->sync_mouse_state();
	EXPECT_TRUE(flushed().empty());
}

TEST_F(DisplayServerMacOSEventsTest, ReleasingPressedEventsEmptiesInput) {
	Ref<InputEventKey> key = events_key(DisplayServer::MAIN_WINDOW_ID);
	key->set_physical_keycode(Key::A);
	input->parse_input_event(key);
	input->flush_buffered_events();
	ASSERT_TRUE(input->is_key_pressed(Key::A));
	server->release_pressed_events();
	EXPECT_FALSE(input->is_key_pressed(Key::A));
}

TEST_F(DisplayServerMacOSEventsTest, MousePositionIsScaledAndFlippedIntoTheView) {
	server->max_scale = 2.0f;
	DisplayServerMacOS::WindowData &wd = record(DisplayServer::MAIN_WINDOW_ID);
	const double height = wd.content_view->frame().size.height;
	server->update_mouse_position(wd, host::Point{ 10.75, height - 20.6 });
	EXPECT_EQ(wd.mouse_position, Point2i(21, 41));
	EXPECT_EQ(input->get_mouse_position(), Vector2(21, 41));
}

TEST_F(DisplayServerMacOSEventsTest, ChosenMenuItemsAreQueuedOnlyWithACallback) {
	std::vector<Variant> calls;
	std::shared_ptr<host::MenuItem> with_callback = host::MenuItem::create("Open", "globalMenuCallback:", "");
	std::shared_ptr<OrvexMenuItem> record_a = std::make_shared<OrvexMenuItem>();
	record_a->callback = MacTestCallable::make_with_array([&](const Array &p_args) { calls.push_back(p_args[0]); });
	record_a->meta = 42;
	with_callback->represented_object = record_a;
	std::shared_ptr<host::MenuItem> without_callback = host::MenuItem::create("Nothing", "globalMenuCallback:", "");
	without_callback->represented_object = std::make_shared<OrvexMenuItem>();
	std::shared_ptr<host::MenuItem> without_record = host::MenuItem::create("Plain", "globalMenuCallback:", "");

	server->menu_callback(without_callback.get());
	server->menu_callback(without_record.get());
	server->menu_callback(with_callback.get());
	ASSERT_EQ(DisplayServerMacOSTestAccess::pending_menu_calls(server).size(), 1);
	// Nothing runs until the event pass.
	EXPECT_TRUE(calls.empty());
	server->process_events();
	EXPECT_EQ(calls, (std::vector<Variant>{ 42 }));
	EXPECT_TRUE(DisplayServerMacOSTestAccess::pending_menu_calls(server).is_empty());
}

TEST_F(DisplayServerMacOSEventsTest, MenusGetTheSharedDelegate) {
	std::shared_ptr<host::Menu> menu = host::Menu::create("Edit");
	server->set_menu_delegate(menu);
	ASSERT_NE(menu->delegate, nullptr);
	EXPECT_EQ(menu->delegate, server->get_dock_menu()->delegate);
}

} // namespace

namespace {

// The application object and its delegate, made by the windowed OS object,
// in front of a display server.
class DisplayServerMacOSApplicationHooksTest : public PlatformTest {
protected:
	host::testing::ExitHook exit_hook;
	OS_MacOS_NSApp *os = nullptr;
	ProjectSettings *settings = nullptr;
	Input *input = nullptr;
	MacEventGeometryServer *server = nullptr;
	OrvexApplication *app = nullptr;
	std::vector<std::string> window_events;

	void SetUp() override {
		PlatformTest::SetUp();
		os = memnew(OS_MacOS_NSApp("orvex", 0, nullptr));
		settings = memnew(ProjectSettings);
		input = memnew(Input);
		Error err = OK;
		server = memnew(MacEventGeometryServer("dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Size2i(640, 480), DisplayServer::SCREEN_PRIMARY, DisplayServer::CONTEXT_ENGINE, 0, err));
		ASSERT_EQ(err, OK);
		app = OrvexApplication::shared_orvex();
		ASSERT_NE(app, nullptr);
		watch(DisplayServer::MAIN_WINDOW_ID);
	}

	void TearDown() override {
		memdelete(server);
		memdelete(input);
		memdelete(settings);
		memdelete(os);
		PlatformTest::TearDown();
	}

	DisplayServerMacOS::WindowData &record(DisplayServer::WindowID p_id) { return DisplayServerMacOSTestAccess::windows(server)[p_id]; }

	void watch(DisplayServer::WindowID p_id) {
		record(p_id).event_callback = MacTestCallable::make_with_array([this, p_id](const Array &p_args) {
			window_events.push_back(std::to_string(p_id) + " " + std::to_string(int(p_args[0])));
		});
	}

	std::vector<DisplayServerMacOS::KeyEvent> queued_keys() {
		std::vector<DisplayServerMacOS::KeyEvent> result;
		for (int i = 0; i < DisplayServerMacOSTestAccess::key_event_count(server); i++) {
			result.push_back(DisplayServerMacOSTestAccess::key_event_queue(server)[i]);
		}
		return result;
	}
};

TEST_F(DisplayServerMacOSApplicationHooksTest, MediaKeysAreQueuedForTheFocusedWindowOrPopup) {
	server->set_keyboard_focus_window(DisplayServer::MAIN_WINDOW_ID);
	struct Case {
		const char *name;
		int64_t data1;
		std::vector<std::pair<Key, bool>> queued; // key, pressed
		bool echo;
	};
	const Case cases[] = {
		{ "sound down pressed", (1 << 16) | 0x0A00, { { Key::VOLUMEDOWN, true } }, false },
		{ "sound down held", (1 << 16) | 0x0A01, { { Key::VOLUMEDOWN, true } }, true },
		{ "sound down released", (1 << 16) | 0x0B00, { { Key::VOLUMEDOWN, false } }, false },
		{ "play", (16 << 16) | 0x0A00, { { Key::MEDIAPLAY, true } }, false },
		{ "brightness has no key", (2 << 16) | 0x0A00, {}, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		DisplayServerMacOSTestAccess::key_event_count(server) = 0;
		host::Event event;
		event.type = host::Event::TYPE_SYSTEM_DEFINED;
		event.subtype = 8;
		event.data1 = c.data1;
		app->send_event(event);
		const std::vector<DisplayServerMacOS::KeyEvent> keys = queued_keys();
		ASSERT_EQ(keys.size(), c.queued.size());
		for (size_t i = 0; i < keys.size(); i++) {
			EXPECT_EQ(keys[i].keycode, c.queued[i].first);
			EXPECT_EQ(keys[i].physical_keycode, c.queued[i].first);
			EXPECT_EQ(keys[i].key_label, c.queued[i].first);
			EXPECT_EQ(keys[i].pressed, c.queued[i].second);
			EXPECT_EQ(keys[i].echo, c.echo);
			EXPECT_TRUE(keys[i].standalone);
			EXPECT_EQ(keys[i].unicode, 0u);
			EXPECT_EQ(keys[i].modifier_flags, 0u);
			EXPECT_EQ(keys[i].window_id, DisplayServer::MAIN_WINDOW_ID);
		}
	}
	// With a popup open, the popup has the keyboard.
	DisplayServerMacOSTestAccess::key_event_count(server) = 0;
	DisplayServerMacOSTestAccess::open_popups(server).push_back(5);
	host::Event event;
	event.type = host::Event::TYPE_SYSTEM_DEFINED;
	event.subtype = 8;
	event.data1 = (7 << 16) | 0x0A00;
	app->send_event(event);
	ASSERT_EQ(queued_keys().size(), 1u);
	EXPECT_EQ(queued_keys()[0].window_id, 5);
	EXPECT_EQ(queued_keys()[0].keycode, Key::VOLUMEMUTE);
}

TEST_F(DisplayServerMacOSApplicationHooksTest, ClicksThatClosePopupsAreSwallowed) {
	DisplayServerMacOSTestAccess::windows(server)[7] = DisplayServerMacOS::WindowData();
	watch(7);
	server->rects[7] = Rect2i(0, 0, 100, 100);
	DisplayServerMacOSTestAccess::open_popups(server).push_back(7);
	DisplayServerMacOSTestAccess::popup_open_time(server) = OS::get_singleton()->get_ticks_msec() - 1000;
	const struct {
		const char *name;
		int type;
		Point2i mouse;
		bool swallowed;
	} cases[] = {
		{ "a left click outside", host::Event::TYPE_LEFT_MOUSE_DOWN, Point2i(500, 500), true },
		{ "a right click outside", host::Event::TYPE_RIGHT_MOUSE_DOWN, Point2i(500, 500), true },
		{ "an other click outside", host::Event::TYPE_OTHER_MOUSE_DOWN, Point2i(500, 500), true },
		{ "a click inside", host::Event::TYPE_LEFT_MOUSE_DOWN, Point2i(50, 50), false },
		{ "a release outside is not a click", host::Event::TYPE_LEFT_MOUSE_UP, Point2i(500, 500), false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		window_events.clear();
		server->mouse = c.mouse;
		const int delivered = app->get_delivered_events();
		host::Event event;
		event.type = c.type;
		app->send_event(event);
		EXPECT_EQ(app->get_delivered_events(), delivered + (c.swallowed ? 0 : 1));
		EXPECT_EQ(window_events, c.swallowed ? std::vector<std::string>{ "7 4" } : std::vector<std::string>{});
	}
	// Resigning active closes the popups.
	window_events.clear();
	app->set_active(true);
	app->set_active(false);
	EXPECT_EQ(window_events, (std::vector<std::string>{ "7 4" }));
}

TEST_F(DisplayServerMacOSApplicationHooksTest, EveryEventPassesTheServerAndCommandKeyUpsGoStraightToTheKeyWindow) {
	std::vector<Ref<InputEvent>> got;
	static std::vector<Ref<InputEvent>> *hooks_sink = nullptr;
	hooks_sink = &got;
	input->set_event_dispatcher([](const Ref<InputEvent> &p_event) { hooks_sink->push_back(p_event); });
	host::Event period;
	period.type = host::Event::TYPE_KEY_DOWN;
	period.modifier_flags = host::Event::FLAG_COMMAND;
	period.key_code = 47;
	app->send_event(period);
	input->flush_buffered_events();
	ASSERT_EQ(got.size(), 1u);
	EXPECT_EQ(Ref<InputEventKey>(got[0])->get_keycode(), Key::PERIOD);
	hooks_sink = nullptr;

	struct Case {
		uint64_t flags;
		int through_base;
	} cases[] = { { host::Event::FLAG_COMMAND, 0 }, { 0, 1 }, { host::Event::FLAG_SHIFT, 1 } };
	for (const Case &c : cases) {
		const int delivered = app->get_delivered_events();
		host::Event up;
		up.type = host::Event::TYPE_KEY_UP;
		up.modifier_flags = c.flags;
		app->send_event(up);
		EXPECT_EQ(app->get_delivered_events(), delivered + c.through_base);
	}
}

TEST_F(DisplayServerMacOSApplicationHooksTest, BecomingActiveReportsTheModifiersHeldMeanwhile) {
	std::vector<Ref<InputEvent>> got;
	static std::vector<Ref<InputEvent>> *active_sink = nullptr;
	active_sink = &got;
	input->set_event_dispatcher([](const Ref<InputEvent> &p_event) { active_sink->push_back(p_event); });
	server->set_keyboard_focus_window(DisplayServer::MAIN_WINDOW_ID);
	KeyboardMapMacOS::build_tables();
	struct Case {
		const char *name;
		uint64_t flags;
		std::vector<int> held; // key codes
		std::vector<Key> expected;
		std::vector<KeyLocation> locations;
	};
	const Case cases[] = {
		{ "left Shift", host::Event::FLAG_SHIFT, { 56 }, { Key::SHIFT }, { KeyLocation::LEFT } },
		{ "right Command and Option", host::Event::FLAG_COMMAND | host::Event::FLAG_OPTION, { 54, 61 }, { Key::META, Key::ALT }, { KeyLocation::RIGHT, KeyLocation::RIGHT } },
		{ "only Caps Lock in the flags", host::Event::FLAG_CAPS_LOCK, { 56 }, {}, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		got.clear();
		host::event_state::_reset();
		host::event_state::set_modifier_flags(c.flags);
		for (int code : c.held) {
			host::event_state::set_key_state(code, true);
		}
		app->set_active(false);
		app->set_active(true);
		input->flush_buffered_events();
		ASSERT_EQ(got.size(), c.expected.size());
		for (size_t i = 0; i < got.size(); i++) {
			Ref<InputEventKey> key = got[i];
			ASSERT_TRUE(key.is_valid());
			EXPECT_EQ(key->get_physical_keycode(), c.expected[i]);
			EXPECT_EQ(key->get_keycode(), c.expected[i]);
			EXPECT_EQ(key->get_location(), c.locations[i]);
			EXPECT_TRUE(key->is_pressed());
			EXPECT_FALSE(key->is_echo());
			EXPECT_EQ(key->get_window_id(), DisplayServer::MAIN_WINDOW_ID);
		}
	}
	active_sink = nullptr;
}

TEST_F(DisplayServerMacOSApplicationHooksTest, DelegateHandsQuitMenusAndHelpSearchToTheServer) {
	OrvexApplicationDelegate *delegate = os->get_delegate();
	// Quit: the main window is asked to close and the application goes on.
	EXPECT_EQ(delegate->application_should_terminate(), host::ApplicationDelegate::TERMINATE_CANCEL);
	EXPECT_EQ(window_events, (std::vector<std::string>{ "0 4" }));

	// A chosen menu item waits for the next pass.
	std::vector<Variant> menu_calls;
	std::shared_ptr<host::MenuItem> item = host::MenuItem::create("Open", "globalMenuCallback:", "");
	std::shared_ptr<OrvexMenuItem> item_record = std::make_shared<OrvexMenuItem>();
	item_record->callback = MacTestCallable::make_with_array([&](const Array &p_args) { menu_calls.push_back(p_args[0]); });
	item_record->meta = "open";
	item->represented_object = item_record;
	delegate->global_menu_callback(item.get());
	EXPECT_TRUE(menu_calls.empty());
	server->process_events();
	EXPECT_EQ(menu_calls, (std::vector<Variant>{ "open" }));

	// Help search: entries with an empty key or title are dropped.
	std::vector<std::string> actions;
	Array search_args;
	Dictionary answer;
	answer["class:Gravity"] = "Gravity";
	answer["class:Empty"] = "";
	answer[""] = "No key";
	answer["class:Mass"] = "Mass";
	server->help_set_search_callbacks(
			MacTestCallable::make_with_array([&](const Array &p_args) { search_args = p_args; }, false, answer),
			MacTestCallable::make_with_array([&](const Array &p_args) { actions.push_back(String(p_args[0]).utf8().get_data()); }));
	std::vector<std::vector<std::string>> found = { { "stale" } };
	delegate->search_for_items("grav", 5, [&](const std::vector<std::vector<std::string>> &p_items) { found = p_items; });
	ASSERT_EQ(search_args.size(), 2);
	EXPECT_EQ(String(search_args[0]), "grav");
	EXPECT_EQ(int(search_args[1]), 5);
	EXPECT_EQ(found, (std::vector<std::vector<std::string>>{ { "class:Gravity", "Gravity" }, { "class:Mass", "Mass" } }));
	EXPECT_EQ(delegate->localized_titles_for_item({ "k", "Gravity" }), (std::vector<std::string>{ "Gravity" }));
	delegate->perform_action_for_item({ "class:Gravity", "Gravity" });
	EXPECT_EQ(actions, (std::vector<std::string>{ "class:Gravity" }));
}

} // namespace
