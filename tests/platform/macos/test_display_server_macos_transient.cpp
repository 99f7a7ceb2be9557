#include "platform/host/application.h"
#include "platform/host/cursor.h"
#include "platform/host/notifier.h"
#include "platform/host/screen.h"
#include "platform/host/window.h"
#include "platform/macos/orvex_application.h"
#include "platform/macos/orvex_window.h"
#include "tests/support/display_server_macos_fixture.h"
#include "tests/support/macos_test_callable.h"
#include "test_utils.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

using WindowID = DisplayServer::WindowID;

// A server with sub-windows made through `create_sub_window`; every window
// event is recorded as (window, event).
class DisplayServerMacOSTransientTest : public DisplayServerMacOSTest {
protected:
	std::vector<std::pair<WindowID, int>> events;

	void SetUp() override {
		DisplayServerMacOSTest::SetUp();
		// The application object of a windowed run, so that showing the main
		// window can bring the application forward.
		OrvexApplication::shared_orvex();
		make_server();
	}

	void listen(WindowID p_id) {
		record(p_id).event_callback = MacTestCallable::make([this, p_id](const Variant **p_args, int p_count) {
			events.push_back({ p_id, p_count > 0 ? int(*p_args[0]) : -1 });
		});
	}

	WindowID make_window(const Rect2i &p_rect = Rect2i(100, 100, 200, 150), uint32_t p_flags = 0, WindowID p_parent = DisplayServer::INVALID_WINDOW_ID) {
		const WindowID id = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, p_flags, p_rect, false, p_parent);
		EXPECT_NE(id, DisplayServer::INVALID_WINDOW_ID);
		listen(id);
		return id;
	}

	WindowID make_popup(WindowID p_parent = DisplayServer::INVALID_WINDOW_ID) {
		return make_window(Rect2i(100, 100, 80, 60), 1u << DisplayServer::WINDOW_FLAG_POPUP, p_parent);
	}

	bool is_child_window(WindowID p_parent, WindowID p_child) {
		for (const std::shared_ptr<host::Window> &child : record(p_parent).window_object->child_windows()) {
			if (child == record(p_child).window_object) {
				return true;
			}
		}
		return false;
	}

	int close_requests(WindowID p_id) const {
		int count = 0;
		for (const std::pair<WindowID, int> &event : events) {
			count += event.first == p_id && event.second == DisplayServer::WINDOW_EVENT_CLOSE_REQUEST;
		}
		return count;
	}

	std::vector<WindowID> open_popups() {
		std::vector<WindowID> list;
		for (const WindowID id : DisplayServerMacOSTestAccess::open_popups(ds)) {
			list.push_back(id);
		}
		return list;
	}
};

TEST_F(DisplayServerMacOSTransientTest, AttachingLinksBothRecordsAndTheChildWindowDetachingUndoesIt) {
	const WindowID parent = make_window();
	const WindowID child = make_window();

	ds->window_set_transient(child, parent);
	EXPECT_EQ(record(child).transient_parent, parent);
	EXPECT_TRUE(record(parent).transient_children.has(child));
	// Same screen: the child moves with its parent and may join its full screen.
	EXPECT_TRUE(is_child_window(parent, child));
	EXPECT_EQ(record(child).window_object->get_collection_behavior(), uint64_t(host::Window::COLLECTION_FULL_SCREEN_AUXILIARY));

	ds->window_set_transient(child, DisplayServer::INVALID_WINDOW_ID);
	EXPECT_EQ(record(child).transient_parent, DisplayServer::INVALID_WINDOW_ID);
	EXPECT_FALSE(record(parent).transient_children.has(child));
	EXPECT_FALSE(is_child_window(parent, child));
	EXPECT_EQ(record(child).window_object->get_collection_behavior(), uint64_t(host::Window::COLLECTION_FULL_SCREEN_PRIMARY));
}

TEST_F(DisplayServerMacOSTransientTest, RefusedLinksReportAndChangeNothing) {
	const WindowID a = make_window();
	const WindowID b = make_window();
	const WindowID c = make_window();
	const WindowID on_top = make_window();
	ds->window_set_transient(b, a);
	ds->window_set_transient(c, b);
	record(on_top).on_top = true;

	struct Case {
		WindowID window;
		WindowID parent;
		const char *report;
	};
	const Case cases[] = {
		{ a, a, "Condition \"p_window == p_parent\" is true." },
		{ 99, a, "Condition \"!windows.has(p_window)\" is true." },
		// Detaching a window without parent; attaching to the parent it has.
		{ a, DisplayServer::INVALID_WINDOW_ID, "Condition \"wd_window.transient_parent == p_parent\" is true." },
		{ b, a, "Condition \"wd_window.transient_parent == p_parent\" is true." },
		{ on_top, a, "Windows with the 'on top' can't become transient." },
		{ on_top, 99, "Windows with the 'on top' can't become transient." },
		{ a, 99, "Condition \"!windows.has(p_parent)\" is true." },
		{ c, a, "Window already has a transient parent" },
		// A chain that would loop back on itself.
		{ a, c, "A window can't become transient to one of its own transient children." },
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.report);
		ErrorCapture capture;
		ds->window_set_transient(t.window, t.parent);
		EXPECT_EQ(count_text(capture, t.report), 1);
		EXPECT_EQ(record(a).transient_parent, DisplayServer::INVALID_WINDOW_ID);
		EXPECT_EQ(record(b).transient_parent, a);
		EXPECT_EQ(record(c).transient_parent, b);
		EXPECT_EQ(record(on_top).transient_parent, DisplayServer::INVALID_WINDOW_ID);
		EXPECT_EQ(record(a).transient_children.size(), 1u);
	}
}

TEST_F(DisplayServerMacOSTransientTest, AnOnTopWindowThatBecameSoWhileTransientCanStillBeDetached) {
	const WindowID parent = make_window();
	const WindowID child = make_window();
	ds->window_set_transient(child, parent);
	record(child).on_top = true;

	ErrorCapture capture;
	ds->window_set_transient(child, DisplayServer::INVALID_WINDOW_ID);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(record(child).transient_parent, DisplayServer::INVALID_WINDOW_ID);
	EXPECT_FALSE(record(parent).transient_children.has(child));
}

TEST_F(DisplayServerMacOSTransientTest, FlagsComeBeforeTheTransientParent) {
	const WindowID parent = make_window();
	ErrorCapture capture;
	const WindowID child = make_window(Rect2i(120, 120, 100, 100), (1u << DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP) | (1u << DisplayServer::WINDOW_FLAG_BORDERLESS), parent);
	EXPECT_EQ(count_text(capture, "Windows with the 'on top' can't become transient."), 1);
	EXPECT_TRUE(record(child).on_top);
	EXPECT_TRUE(record(child).borderless);
	EXPECT_EQ(record(child).transient_parent, DisplayServer::INVALID_WINDOW_ID);

	// Without the on-top flag the parent and exclusivity hold from the start,
	// and the window is not shown yet.
	const WindowID dialog = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(120, 120, 100, 100), true, parent);
	EXPECT_EQ(record(dialog).transient_parent, parent);
	EXPECT_TRUE(record(dialog).exclusive);
	EXPECT_FALSE(record(dialog).window_object->is_visible());
}

TEST_F(DisplayServerMacOSTransientTest, ChildWindowLinksFollowTheScreens) {
	host::ScreenInfo left;
	left.frame = host::Rect(0, 0, 1000, 800);
	left.visible_frame = host::Rect(0, 0, 1000, 775);
	host::ScreenInfo right = left;
	right.frame = host::Rect(1000, 0, 1000, 800);
	right.visible_frame = host::Rect(1000, 0, 1000, 800);
	right.display_id = 2;
	host::screens::_set_screens({ left, right });

	const WindowID parent = make_window(Rect2i(100, 100, 300, 200));
	const WindowID child = make_window(Rect2i(150, 150, 100, 100));
	record(parent).window_object->set_frame(host::Rect(100, 300, 300, 200), true);
	record(child).window_object->set_frame(host::Rect(150, 350, 100, 100), true);
	ds->window_set_transient(child, parent);
	ASSERT_TRUE(is_child_window(parent, child));
	ds->show_window(child);
	ds->show_window(parent);
	std::shared_ptr<OrvexWindow> child_window = record(child).window_object;

	// Moved to the other screen (the delegate runs the check on a screen
	// change): no longer a child window, ordered above its parent.
	child_window->set_frame(host::Rect(1300, 300, 100, 100), true);
	EXPECT_FALSE(is_child_window(parent, child));
	EXPECT_EQ(child_window->get_collection_behavior(), uint64_t(host::Window::COLLECTION_FULL_SCREEN_PRIMARY));
	EXPECT_EQ(record(child).transient_parent, parent);
	const std::vector<std::shared_ptr<host::Window>> order = host::Window::ordered_windows();
	const auto child_pos = std::find(order.begin(), order.end(), std::static_pointer_cast<host::Window>(child_window));
	const auto parent_pos = std::find(order.begin(), order.end(), std::static_pointer_cast<host::Window>(record(parent).window_object));
	EXPECT_LT(child_pos, parent_pos);

	// The parent follows it there: the parent's check adopts the child, and
	// takes it out of full screen first.
	record(child).fullscreen = true;
	record(parent).window_object->set_frame(host::Rect(1100, 300, 300, 200), true);
	EXPECT_TRUE(is_child_window(parent, child));
	EXPECT_EQ(child_window->get_collection_behavior(), uint64_t(host::Window::COLLECTION_FULL_SCREEN_AUXILIARY));
	EXPECT_TRUE(record(child).fullscreen_transition);

	// Moved back and forth by itself: the link follows.
	record(child).fullscreen = false;
	child_window->set_frame(host::Rect(300, 300, 100, 100), true);
	EXPECT_FALSE(is_child_window(parent, child));
	child_window->set_frame(host::Rect(1300, 300, 100, 100), true);
	EXPECT_TRUE(is_child_window(parent, child));
}

TEST_F(DisplayServerMacOSTransientTest, ExclusivityIsStoredAndMissingWindowsReported) {
	const WindowID id = make_window();
	ds->window_set_exclusive(id, true);
	EXPECT_TRUE(record(id).exclusive);
	ds->window_set_exclusive(id, false);
	EXPECT_FALSE(record(id).exclusive);

	ErrorCapture capture;
	ds->window_set_exclusive(99, true);
	ds->reparent_check(99);
	EXPECT_EQ(count_text(capture, "Condition \"!windows.has(p_window)\" is true."), 2);
	EXPECT_FALSE(DisplayServerMacOSTestAccess::windows(ds).has(99));
}

TEST_F(DisplayServerMacOSTransientTest, ShowingAPopupClosesThePopupsThatDoNotLeadToIt) {
	// Each case opens the popups in order (a parent given as an index into
	// the windows opened before) and names the windows asked to close.
	struct Opening {
		int parent; // -1: none
		bool popup;
		uint32_t flags;
	};
	struct Case {
		const char *name;
		std::vector<Opening> openings;
		std::vector<int> closed;
		std::vector<int> registered;
	};
	const uint32_t tooltip = (1u << DisplayServer::WINDOW_FLAG_NO_FOCUS) | (1u << DisplayServer::WINDOW_FLAG_MOUSE_PASSTHROUGH);
	const Case cases[] = {
		{ "two unrelated popups, then a third", { { -1, true, 0 }, { -1, true, 0 }, { -1, true, 0 } }, { 0, 0 }, { 0, 1, 2 } },
		{ "parent is the newest popup", { { -1, true, 0 }, { 0, true, 0 } }, {}, { 0, 1 } },
		{ "sibling of an open child popup", { { -1, true, 0 }, { 0, true, 0 }, { 0, true, 0 } }, { 1 }, { 0, 1, 2 } },
		{ "parent not among the popups", { { -1, false, 0 }, { -1, true, 0 }, { 0, true, 0 } }, { 1 }, { 1, 2 } },
		{ "plain window under a popup", { { -1, true, 0 }, { 0, false, 0 } }, {}, { 0, 1 } },
		{ "tooltip under a popup", { { -1, true, 0 }, { 0, false, tooltip } }, {}, { 0 } },
		{ "tooltip flagged as popup", { { -1, true, 0 }, { 0, true, tooltip } }, {}, { 0, 1 } },
		{ "plain window without popup ancestor", { { -1, false, 0 } }, {}, {} },
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.name);
		std::vector<WindowID> ids;
		for (const Opening &o : t.openings) {
			const WindowID parent = o.parent < 0 ? DisplayServer::INVALID_WINDOW_ID : ids[o.parent];
			const uint32_t flags = o.flags | (o.popup ? 1u << DisplayServer::WINDOW_FLAG_POPUP : 0u);
			ids.push_back(make_window(Rect2i(100, 100, 80, 60), flags, parent));
			ds->show_window(ids.back());
		}
		std::vector<WindowID> expected_closed;
		for (int i : t.closed) {
			expected_closed.push_back(ids[i]);
		}
		std::vector<WindowID> closed;
		for (const std::pair<WindowID, int> &event : events) {
			if (event.second == DisplayServer::WINDOW_EVENT_CLOSE_REQUEST) {
				closed.push_back(event.first);
			}
		}
		EXPECT_EQ(closed, expected_closed);
		std::vector<WindowID> expected_open;
		for (int i : t.registered) {
			expected_open.push_back(ids[i]);
		}
		EXPECT_EQ(open_popups(), expected_open);
		EXPECT_EQ(ds->window_get_active_popup(), expected_open.empty() ? DisplayServer::INVALID_WINDOW_ID : expected_open.back());

		events.clear();
		DisplayServerMacOSTestAccess::open_popups(ds).clear();
	}
}

TEST_F(DisplayServerMacOSTransientTest, TheFirstPopupOfAChainTellsOtherApplicationsAndStampsTheTime) {
	int posted = 0;
	host::Notifier::distributed().add_observer(this, "com.apple.HIToolbox.beginMenuTrackingNotification", [&posted]() { posted++; });

	const WindowID menu = make_popup();
	const WindowID submenu = make_popup(menu);
	const uint64_t before = OS::get_singleton()->get_ticks_msec();
	ds->show_window(menu);
	const uint64_t after = OS::get_singleton()->get_ticks_msec();
	EXPECT_EQ(posted, 1);
	// The engine's popups are named as the notification's object.
	EXPECT_EQ(host::Notifier::distributed()._get_last_object("com.apple.HIToolbox.beginMenuTrackingNotification"), DisplayServerMacOS::POPUP_WINDOW_IDENTIFIER);
	EXPECT_GE(DisplayServerMacOSTestAccess::popup_open_time(ds), before);
	EXPECT_LE(DisplayServerMacOSTestAccess::popup_open_time(ds), after);

	ds->show_window(submenu);
	EXPECT_EQ(posted, 1);
	EXPECT_EQ(ds->window_get_active_popup(), submenu);
	host::Notifier::distributed().remove_observer(this, "com.apple.HIToolbox.beginMenuTrackingNotification");
}

TEST_F(DisplayServerMacOSTransientTest, ShowingFocusesUnlessTheWindowTakesNoFocus) {
	const WindowID parent = make_window();
	ds->show_window(parent);
	const WindowID normal = make_window();
	const WindowID no_focus = make_window(Rect2i(100, 100, 50, 50), 1u << DisplayServer::WINDOW_FLAG_NO_FOCUS, parent);

	ds->show_window(normal);
	EXPECT_TRUE(record(normal).window_object->is_visible());
	EXPECT_TRUE(record(normal).window_object->is_key_window());

	ds->show_window(no_focus);
	EXPECT_TRUE(record(no_focus).window_object->is_visible());
	EXPECT_FALSE(record(no_focus).window_object->is_key_window());
	EXPECT_TRUE(record(normal).window_object->is_key_window());

	// Only the main window brings the application forward.
	ASSERT_TRUE(DisplayServerMacOSTestAccess::windows(ds).has(DisplayServer::MAIN_WINDOW_ID));
	const int activations = host::Application::shared()->get_activation_requests();
	ds->show_window(DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(host::Application::shared()->get_activation_requests(), activations + 1);
	EXPECT_TRUE(record(DisplayServer::MAIN_WINDOW_ID).window_object->is_key_window());

	// A miniaturized window stays in the dock.
	const WindowID mini = make_window();
	record(mini).window_object->miniaturize();
	ds->show_window(mini);
	EXPECT_FALSE(record(mini).window_object->is_key_window());

	ErrorCapture capture;
	ds->show_window(99);
	EXPECT_EQ(count_text(capture, "Condition \"!windows.has(p_id)\" is true."), 1);
	EXPECT_FALSE(DisplayServerMacOSTestAccess::windows(ds).has(99));
}

TEST_F(DisplayServerMacOSTransientTest, MovingToTheForegroundActivatesButKeepsPopupsUnfocused) {
	host::Application *app = host::Application::shared() ? host::Application::shared() : OrvexApplication::shared_orvex();
	const WindowID normal = make_window();
	const WindowID popup = make_popup();
	const WindowID no_focus = make_window(Rect2i(100, 100, 50, 50), 1u << DisplayServer::WINDOW_FLAG_NO_FOCUS);

	struct Case {
		WindowID id;
		bool becomes_key;
	};
	const Case cases[] = { { popup, false }, { no_focus, false }, { normal, true } };
	int activations = app->get_activation_requests();
	for (const Case &t : cases) {
		ds->window_move_to_foreground(t.id);
		EXPECT_EQ(app->get_activation_requests(), ++activations);
		EXPECT_TRUE(record(t.id).window_object->is_visible());
		EXPECT_EQ(record(t.id).window_object->is_key_window(), t.becomes_key);
	}

	ErrorCapture capture;
	ds->window_move_to_foreground(99);
	EXPECT_EQ(count_text(capture, "Condition \"!windows.has(p_window)\" is true."), 1);
	EXPECT_EQ(app->get_activation_requests(), activations);
}

TEST_F(DisplayServerMacOSTransientTest, FocusAttentionAndPopupSafeRectangles) {
	host::Application *app = host::Application::shared() ? host::Application::shared() : OrvexApplication::shared_orvex();
	const WindowID id = make_window();
	EXPECT_FALSE(ds->window_is_focused(id));
	record(id).focused = true;
	EXPECT_TRUE(ds->window_is_focused(id));

	ds->window_request_attention(id);
	ds->window_request_attention(99);
	EXPECT_EQ(app->get_attention_requests(), 2);

	EXPECT_EQ(ds->window_get_popup_safe_rect(id), Rect2i());
	ds->window_set_popup_safe_rect(id, Rect2i(10, 20, 30, 40));
	EXPECT_EQ(ds->window_get_popup_safe_rect(id), Rect2i(10, 20, 30, 40));

	ErrorCapture capture;
	EXPECT_FALSE(ds->window_is_focused(99));
	ds->window_set_popup_safe_rect(99, Rect2i(1, 1, 1, 1));
	EXPECT_EQ(ds->window_get_popup_safe_rect(99), Rect2i());
	EXPECT_EQ(count_text(capture, "Condition \"!windows.has(p_window)\" is true. Returning: false"), 1);
	EXPECT_EQ(count_text(capture, "Condition \"!windows.has(p_window)\" is true."), 1);
	EXPECT_EQ(count_text(capture, "Condition \"!windows.has(p_window)\" is true. Returning: Rect2i()"), 1);
	EXPECT_FALSE(DisplayServerMacOSTestAccess::windows(ds).has(99));
}

TEST_F(DisplayServerMacOSTransientTest, DeletingASubWindowClosesItAndItsLinks) {
	const WindowID parent = make_window();
	const WindowID doomed = make_window();
	const WindowID child = make_window();
	ds->window_set_transient(doomed, parent);
	ds->window_set_transient(child, doomed);
	ds->show_window(doomed);
	std::shared_ptr<OrvexWindow> window = record(doomed).window_object;

	ds->delete_sub_window(doomed);
	EXPECT_FALSE(DisplayServerMacOSTestAccess::windows(ds).has(doomed));
	EXPECT_TRUE(window->is_closed());
	EXPECT_EQ(window->get_content_view(), nullptr);
	EXPECT_FALSE(record(parent).transient_children.has(doomed));
	EXPECT_EQ(record(child).transient_parent, DisplayServer::INVALID_WINDOW_ID);

	ErrorCapture capture;
	ds->delete_sub_window(doomed);
	EXPECT_EQ(count_text(capture, "Condition \"!windows.has(p_id)\" is true."), 1);
	if (DisplayServerMacOSTestAccess::windows(ds).has(DisplayServer::MAIN_WINDOW_ID)) {
		ds->delete_sub_window(DisplayServer::MAIN_WINDOW_ID);
		EXPECT_EQ(count_text(capture, "Main window can't be deleted"), 1);
		EXPECT_TRUE(DisplayServerMacOSTestAccess::windows(ds).has(DisplayServer::MAIN_WINDOW_ID));
	}
}

TEST_F(DisplayServerMacOSTransientTest, DeletingTheWindowUnderTheMouseMovesTheMouseToTheWindowBelow) {
	const WindowID below = make_window(Rect2i(100, 100, 400, 300));
	const WindowID above = make_window(Rect2i(150, 150, 100, 100));
	ds->show_window(below);
	ds->show_window(above);
	DisplayServerMacOSTestAccess::mouse_over_window(ds) = above;
	const Point2i inside = ds->window_get_position(above) + Point2i(20, 20);
	ASSERT_EQ(ds->get_window_at_screen_position(inside), above);
	host::pointer::warp(host::Point{ double(inside.x), double(inside.y) });
	ASSERT_EQ(ds->get_window_at_screen_position(ds->mouse_get_position()), above);

	events.clear();
	ds->delete_sub_window(above);
	std::vector<std::pair<WindowID, int>> mouse_events;
	for (const std::pair<WindowID, int> &event : events) {
		if (event.second == DisplayServer::WINDOW_EVENT_MOUSE_ENTER || event.second == DisplayServer::WINDOW_EVENT_MOUSE_EXIT) {
			mouse_events.push_back(event);
		}
	}
	const std::vector<std::pair<WindowID, int>> expected = {
		{ above, DisplayServer::WINDOW_EVENT_MOUSE_EXIT },
		{ below, DisplayServer::WINDOW_EVENT_MOUSE_ENTER },
	};
	EXPECT_EQ(mouse_events, expected);
	EXPECT_EQ(DisplayServerMacOSTestAccess::mouse_over_window(ds), below);
}

} // namespace
