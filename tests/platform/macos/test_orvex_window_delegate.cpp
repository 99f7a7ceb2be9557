#include "core/input/input.h"
#include "platform/host/application.h"
#include "platform/host/cursor.h"
#include "platform/host/screen.h"
#include "platform/host/window.h"
#include "platform/host/window_button.h"
#include "platform/macos/orvex_application.h"
#include "platform/macos/orvex_button_view.h"
#include "platform/macos/orvex_content_view.h"
#include "platform/macos/orvex_window.h"
#include "tests/support/display_server_macos_fixture.h"
#include "tests/support/macos_test_callable.h"
#include "tests/support/recording_rendering_context_driver.h"
#include "test_utils.h"

#include <cfloat>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using WindowID = DisplayServer::WindowID;

// Windows made by the display server; what reaches the engine is logged as
// "event N" (window events of the window under test) and "rect X,Y WxH"
// (rect-changed calls).
class OrvexWindowDelegateTest : public DisplayServerMacOSTest {
protected:
	std::vector<std::string> log;
	RecordingRenderingContextDriver *context = nullptr;

	void SetUp() override {
		DisplayServerMacOSTest::SetUp();
		make_server();
	}

	bool has_record(WindowID p_id) {
		return DisplayServerMacOSTestAccess::windows(ds).has(p_id);
	}

	WindowID make_window(const Rect2i &p_rect = Rect2i(100, 100, 320, 240)) {
		const WindowID id = DisplayServerMacOSTestAccess::create_window(ds, DisplayServer::WINDOW_MODE_WINDOWED, p_rect);
		EXPECT_NE(id, DisplayServer::INVALID_WINDOW_ID);
		record(id).event_callback = MacTestCallable::make([this](const Variant **p_args, int p_count) {
			log.push_back("event " + std::to_string(int(*p_args[0])));
		});
		record(id).rect_changed_callback = MacTestCallable::make([this](const Variant **p_args, int p_count) {
			const Rect2i rect = *p_args[0];
			log.push_back("rect " + std::to_string(rect.position.x) + "," + std::to_string(rect.position.y) + " " + std::to_string(rect.size.x) + "x" + std::to_string(rect.size.y));
		});
		return id;
	}

	OrvexWindowDelegate *delegate(WindowID p_id) { return record(p_id).window_delegate.get(); }
	OrvexWindow *window(WindowID p_id) { return record(p_id).window_object.get(); }

	std::string rect_entry(WindowID p_id) {
		const Point2i position = ds->window_get_position(p_id);
		const Size2i size = ds->window_get_size(p_id);
		return "rect " + std::to_string(position.x) + "," + std::to_string(position.y) + " " + std::to_string(size.x) + "x" + std::to_string(size.y);
	}
};

TEST_F(OrvexWindowDelegateTest, WindowsMayBecomeKeyOrMainByTheirRecord) {
	const WindowID id = make_window();
	struct Case {
		bool no_focus, is_popup, key, main;
	};
	const Case cases[] = {
		{ false, false, true, true },
		{ true, false, false, false },
		{ false, true, true, false },
	};
	for (const Case &t : cases) {
		record(id).no_focus = t.no_focus;
		record(id).is_popup = t.is_popup;
		EXPECT_EQ(window(id)->can_become_key_window(), t.key);
		EXPECT_EQ(window(id)->can_become_main_window(), t.main);
	}
	// A window the engine does not know follows the system's rules.
	std::shared_ptr<OrvexWindow> stray = host::Window::create<OrvexWindow>(host::Rect(0, 0, 50, 50), 0, host::Window::BACKING_BUFFERED, false);
	stray->set_window_id(77);
	EXPECT_TRUE(stray->can_become_key_window());
	EXPECT_TRUE(stray->can_become_main_window());

	const double system_time = window(id)->host::Window::animation_resize_time(host::Rect());
	EXPECT_EQ(window(id)->animation_resize_time(host::Rect()), system_time);
	window(id)->set_anim_duration(0.5);
	EXPECT_EQ(window(id)->animation_resize_time(host::Rect()), 0.5);
	window(id)->set_anim_duration(0.0);
	EXPECT_EQ(window(id)->animation_resize_time(host::Rect()), system_time);
	stray->close();
}

TEST_F(OrvexWindowDelegateTest, TheCloseButtonAsksTheEngineAndUnknownWindowsClose) {
	const WindowID id = make_window();
	window(id)->perform_close();
	EXPECT_EQ(log, std::vector<std::string>{ "event 4" });
	EXPECT_FALSE(window(id)->is_closed());
	EXPECT_TRUE(has_record(id));

	std::shared_ptr<OrvexWindow> stray = host::Window::create<OrvexWindow>(host::Rect(0, 0, 50, 50), host::Window::STYLE_TITLED | host::Window::STYLE_CLOSABLE, host::Window::BACKING_BUFFERED, false);
	OrvexWindowDelegate stray_delegate(ds);
	stray_delegate.set_window_id(77);
	stray->set_delegate(&stray_delegate);
	stray->perform_close();
	EXPECT_TRUE(stray->is_closed());
}

TEST_F(OrvexWindowDelegateTest, ClosingUnlinksTransientsAndLeavesTheMouseBeforeTheRecordGoes) {
	const WindowID parent = make_window();
	const WindowID id = make_window();
	const WindowID child_a = make_window();
	const WindowID child_b = make_window();
	ds->window_set_transient(id, parent);
	ds->window_set_transient(child_a, id);
	ds->window_set_transient(child_b, id);
	DisplayServerMacOSTestAccess::mouse_over_window(ds) = id;
	bool record_alive_at_exit = false;
	record(id).event_callback = MacTestCallable::make([&](const Variant **p_args, int p_count) {
		if (int(*p_args[0]) == DisplayServer::WINDOW_EVENT_MOUSE_EXIT) {
			record_alive_at_exit = has_record(id);
		}
	});

	std::shared_ptr<OrvexWindow> closing = record(id).window_object;
	closing->close();
	EXPECT_FALSE(has_record(id));
	EXPECT_TRUE(record_alive_at_exit);
	EXPECT_EQ(record(child_a).transient_parent, DisplayServer::INVALID_WINDOW_ID);
	EXPECT_EQ(record(child_b).transient_parent, DisplayServer::INVALID_WINDOW_ID);
	EXPECT_TRUE(record(parent).transient_children.is_empty());
	EXPECT_TRUE(record(parent).window_object->child_windows().empty());
	EXPECT_EQ(DisplayServerMacOSTestAccess::mouse_over_window(ds), DisplayServer::INVALID_WINDOW_ID);
}

TEST_F(OrvexWindowDelegateTest, ClosingAParentWhoseChildBecameOnTopStillUnlinksIt) {
	const WindowID parent = make_window();
	const WindowID child = make_window();
	ds->window_set_transient(child, parent);
	record(child).on_top = true;

	record(parent).window_object->close();
	EXPECT_FALSE(has_record(parent));
	EXPECT_EQ(record(child).transient_parent, DisplayServer::INVALID_WINDOW_ID);
}

TEST_F(OrvexWindowDelegateTest, FullScreenTransitionsMoveTheRecordsFlags) {
	const WindowID id = make_window();
	OrvexWindowDelegate *d = delegate(id);
	OrvexWindow *w = window(id);
	using Step = std::function<void()>;
	struct Case {
		const char *name;
		Step step;
		bool transition;
		bool fullscreen;
	};
	const Case cases[] = {
		{ "will enter", [&]() { d->window_will_enter_full_screen(w); }, true, false },
		{ "failed to enter", [&]() { d->window_did_fail_to_enter_full_screen(w); }, false, false },
		{ "will enter again", [&]() { d->window_will_enter_full_screen(w); }, true, false },
		{ "did enter", [&]() { d->window_did_enter_full_screen(w); }, false, true },
		{ "will exit", [&]() { d->window_will_exit_full_screen(w); }, true, true },
		{ "failed to exit", [&]() { d->window_did_fail_to_exit_full_screen(w); }, false, true },
		{ "will exit again", [&]() { d->window_will_exit_full_screen(w); }, true, true },
		{ "did exit", [&]() { d->window_did_exit_full_screen(w); }, false, false },
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.name);
		t.step();
		EXPECT_EQ(record(id).fullscreen_transition, t.transition);
		EXPECT_EQ(record(id).fullscreen, t.fullscreen);
	}

	// In full screen there are no size limits; the title bar changed on
	// entering, on starting to leave and on failing to leave.
	int titlebar_changes = 0;
	for (const std::string &entry : log) {
		titlebar_changes += entry == "event 7";
	}
	EXPECT_EQ(titlebar_changes, 4);
}

TEST_F(OrvexWindowDelegateTest, LeavingFullScreenRestoresStyleAndLimits) {
	struct Case {
		bool borderless, resize_disabled, extend_to_title, on_top;
		Size2i min_size;
		uint64_t mask;
		bool shadow;
		host::Size content_min;
		int level;
	};
	const Case cases[] = {
		{ false, false, false, false, Size2i(), 15, true, host::Size{ 0, 0 }, host::Window::LEVEL_NORMAL },
		{ false, true, false, true, Size2i(200, 100), 7, true, host::Size{ 200, 100 }, host::Window::LEVEL_FLOATING },
		{ false, false, true, false, Size2i(), 15 | 0x8000, true, host::Size{ 0, 0 }, host::Window::LEVEL_NORMAL },
		{ true, false, false, false, Size2i(), 0, false, host::Size{ 0, 0 }, host::Window::LEVEL_NORMAL },
	};
	for (const Case &t : cases) {
		const WindowID id = make_window();
		DisplayServerMacOS::WindowData &wd = record(id);
		wd.on_top = t.on_top;
		wd.borderless = t.borderless;
		wd.resize_disabled = t.resize_disabled;
		wd.extend_to_title = t.extend_to_title;
		wd.min_size = t.min_size;
		if (t.borderless) {
			window(id)->set_style_mask(host::Window::STYLE_BORDERLESS);
		}
		delegate(id)->window_will_enter_full_screen(window(id));
		// Borderless windows are given the full style the system's full screen needs.
		EXPECT_EQ(window(id)->get_style_mask() & 15, 15u);
		delegate(id)->window_did_enter_full_screen(window(id));
		EXPECT_EQ(window(id)->get_content_min_size(), (host::Size{ 0, 0 }));
		EXPECT_EQ(window(id)->get_content_max_size(), (host::Size{ FLT_MAX, FLT_MAX }));

		delegate(id)->window_did_exit_full_screen(window(id));
		EXPECT_EQ(window(id)->get_style_mask(), t.mask);
		EXPECT_EQ(window(id)->get_has_shadow(), t.shadow);
		EXPECT_EQ(window(id)->get_content_min_size(), t.content_min);
		EXPECT_EQ(window(id)->get_level(), t.level);
	}
}

TEST_F(OrvexWindowDelegateTest, LeavingExclusiveFullScreenReturnsThePresentationOptions) {
	host::Application *app = host::Application::shared() ? host::Application::shared() : OrvexApplication::shared_orvex();
	const WindowID id = make_window();
	record(id).fullscreen = true;
	record(id).exclusive_fullscreen = true;
	app->set_presentation_options(host::Application::PRESENTATION_HIDE_DOCK | host::Application::PRESENTATION_HIDE_MENU_BAR);

	delegate(id)->window_did_exit_full_screen(window(id));
	EXPECT_FALSE(record(id).exclusive_fullscreen);
	EXPECT_EQ(app->get_presentation_options(), uint64_t(host::Application::PRESENTATION_DEFAULT));
}

TEST_F(OrvexWindowDelegateTest, ResizeSizesTheSurfaceAndReportsTheRectangle) {
	context = install_context<RecordingRenderingContextDriver>();
	const WindowID id = make_window();
	context->window_create(id, nullptr);
	log.clear();

	host::Rect frame = window(id)->frame();
	frame.size.width += 40;
	frame.size.height += 20;
	window(id)->set_frame(frame, true);

	const Size2i size = record(id).size;
	const host::Rect content = record(id).content_view->frame();
	EXPECT_EQ(size, Size2i(int(content.size.width * ds->screen_get_max_scale()), int(content.size.height * ds->screen_get_max_scale())));
	EXPECT_EQ(context->surfaces[id].width, uint32_t(size.x));
	EXPECT_EQ(context->surfaces[id].height, uint32_t(size.y));
	ASSERT_FALSE(log.empty());
	EXPECT_EQ(log.back(), rect_entry(id));
}

TEST_F(OrvexWindowDelegateTest, MovingReleasesHeldKeysAndReportsTheRectangle) {
	const WindowID id = make_window();
	Ref<InputEventKey> key;
	key.instantiate();
	key->set_keycode(Key::A);
	key->set_physical_keycode(Key::A);
	key->set_pressed(true);
	input->parse_input_event(key);
	input->flush_buffered_events();
	ASSERT_TRUE(input->is_key_pressed(Key::A));
	log.clear();

	host::Rect frame = window(id)->frame();
	frame.origin.x += 30;
	window(id)->set_frame(frame, true);
	EXPECT_FALSE(input->is_key_pressed(Key::A));
	EXPECT_EQ(log, std::vector<std::string>{ rect_entry(id) });
}

TEST_F(OrvexWindowDelegateTest, ABackingScaleChangeSendsOneDpiEventThenResizes) {
	const WindowID id = make_window();
	window(id)->_set_backing_scale_factor(2.0);
	log.clear();

	window(id)->_set_backing_scale_factor(1.0);
	ASSERT_EQ(log.size(), 2u);
	EXPECT_EQ(log[0], "event 6");
	EXPECT_EQ(log[1], rect_entry(id));

	// The same factor as before: nothing.
	log.clear();
	delegate(id)->window_did_change_backing_properties(window(id), 1.0);
	EXPECT_TRUE(log.empty());
}

TEST_F(OrvexWindowDelegateTest, FocusFollowsKeyStatusAndMiniaturizing) {
	const WindowID id = make_window();
	const WindowID other = make_window();

	window(id)->make_key_and_order_front();
	EXPECT_TRUE(record(id).focused);
	EXPECT_EQ(ds->get_keyboard_focus_window(), id);
	EXPECT_NE(std::find(log.begin(), log.end(), "event 2"), log.end());

	log.clear();
	window(other)->make_key_and_order_front();
	EXPECT_FALSE(record(id).focused);
	EXPECT_NE(std::find(log.begin(), log.end(), "event 3"), log.end());
	EXPECT_EQ(ds->get_keyboard_focus_window(), other);

	// Miniaturized: focus out. Brought back while another window is key:
	// visible again, but no focus event.
	record(other).focused = true;
	log.clear();
	delegate(other)->window_did_miniaturize(window(other));
	EXPECT_FALSE(record(other).focused);
	EXPECT_EQ(log, std::vector<std::string>{ "event 3" });

	window(id)->make_key_window();
	log.clear();
	record(other).visible = false;
	delegate(other)->window_did_deminiaturize(window(other));
	EXPECT_TRUE(record(other).visible);
	EXPECT_FALSE(record(other).focused);
	EXPECT_TRUE(log.empty());
}

TEST_F(OrvexWindowDelegateTest, BecomingKeyWithACapturedMouseWarpsItToTheContentsCentre) {
	const WindowID id = make_window(Rect2i(500, 300, 200, 100));
	const WindowID other = make_window();
	window(other)->make_key_and_order_front();
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_CAPTURED);
	const int warps = host::pointer::warp_count();

	window(id)->make_key_and_order_front();
	EXPECT_EQ(host::pointer::warp_count(), warps + 1);
	const host::Rect content = record(id).content_view->frame();
	const host::Point centre = window(id)->convert_rect_to_screen(host::Rect(content.size.width / 2, content.size.height / 2, 0, 0)).origin;
	const double main_height = host::screens::display_bounds(host::screens::main_display_id()).size.height;
	EXPECT_EQ(host::pointer::last_warp(), (host::Point{ centre.x, main_height - centre.y }));
	EXPECT_TRUE(record(id).focused);
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_VISIBLE);
}

TEST_F(OrvexWindowDelegateTest, OcclusionDecidesWhetherTheWindowDraws) {
	const WindowID id = make_window();
	window(id)->order_front();
	struct Case {
		uint64_t occlusion;
		bool visible;
	};
	const Case cases[] = { { 0, false }, { host::Window::OCCLUSION_VISIBLE, true }, { 0, false } };
	for (const Case &t : cases) {
		window(id)->_set_occlusion_state(t.occlusion);
		EXPECT_EQ(record(id).visible, t.visible);
		EXPECT_EQ(ds->window_can_draw(id), t.visible);
	}
	// Ordered out: not on screen, whatever the occlusion state says.
	window(id)->order_out();
	delegate(id)->window_did_change_occlusion_state(window(id));
	EXPECT_FALSE(record(id).visible);
}

TEST_F(OrvexWindowDelegateTest, ZoomRemembersTheFrameToComeBackTo) {
	const WindowID id = make_window();
	const host::Rect before = window(id)->frame();
	EXPECT_TRUE(delegate(id)->window_should_zoom(window(id), host::Rect()));
	EXPECT_EQ(record(id).restore_frame, before);

	// A borderless window keeps no restore frame.
	const WindowID borderless = make_window();
	record(borderless).borderless = true;
	EXPECT_TRUE(delegate(borderless)->window_should_zoom(window(borderless), host::Rect()));
	EXPECT_EQ(record(borderless).restore_frame, host::Rect());
}

TEST_F(OrvexWindowDelegateTest, LiveResizeIsTrackedAndHandlersIgnoreWindowsWithoutRecord) {
	const WindowID id = make_window();
	delegate(id)->window_will_start_live_resize(window(id));
	EXPECT_TRUE(ds->is_live_resizing());
	EXPECT_EQ(record(id).last_frame_rect, window(id)->frame());
	delegate(id)->window_did_end_live_resize(window(id));
	EXPECT_FALSE(ds->is_live_resizing());

	// A delegate whose window has no record changes nothing and makes no record.
	OrvexWindowDelegate stray(ds);
	stray.set_window_id(77);
	stray.window_will_enter_full_screen(window(id));
	stray.window_did_resize(window(id));
	stray.window_did_become_key(window(id));
	stray.window_did_change_occlusion_state(window(id));
	stray.window_will_close(window(id));
	EXPECT_FALSE(has_record(77));
	EXPECT_TRUE(has_record(id));
	EXPECT_FALSE(record(id).fullscreen_transition);
}

// The title-bar button view on its own: a window holds it in its content.
TEST(OrvexButtonViewLayout, ButtonsSitSpacingApartFromTheirCorner) {
	host::testing::StandInScope stand_in;
	struct Case {
		bool rtl;
		double close_x, miniaturize_x, zoom_x;
		uint64_t mask;
		double origin_x;
	};
	const double w = host::WindowButton::WIDTH;
	const double h = host::WindowButton::HEIGHT;
	const Case cases[] = {
		{ false, 0, 20, 40, 12, 14 - w / 2 },
		{ true, 40, 20, 0, 9, 600 - (40 + w) - (14 - w / 2) },
	};
	for (const Case &t : cases) {
		std::shared_ptr<host::Window> window = host::Window::create(host::Rect(100, 100, 600, 400), host::Window::STYLE_BORDERLESS, host::Window::BACKING_BUFFERED, false);
		std::shared_ptr<host::View> content = std::make_shared<host::View>();
		window->set_content_view(content);
		std::shared_ptr<OrvexButtonView> view = std::make_shared<OrvexButtonView>();
		view->init_with_frame(host::Rect());
		view->set_offset(host::Point{ 50, 50 }); // before the buttons: nothing
		EXPECT_EQ(view->get_offset(), (host::Point{ 8, 8 }));

		view->init_buttons(20, host::Point{ 14, 14 }, t.rtl);
		const std::vector<std::shared_ptr<host::View>> &buttons = view->get_subviews();
		ASSERT_EQ(buttons.size(), 3u);
		EXPECT_EQ(buttons[0]->frame().origin.x, t.close_x);
		EXPECT_EQ(buttons[1]->frame().origin.x, t.miniaturize_x);
		EXPECT_EQ(buttons[2]->frame().origin.x, t.zoom_x);
		EXPECT_EQ(view->frame().size, (host::Size{ 40 + w, h }));
		EXPECT_EQ(view->get_offset(), (host::Point{ 14 - w / 2, 14 - h / 2 }));

		// Put into the window, it places itself at its corner.
		content->add_subview(view);
		EXPECT_EQ(view->get_autoresizing_mask(), t.mask);
		EXPECT_EQ(view->frame().origin, (host::Point{ t.origin_x, 400 - h - (14 - h / 2) }));

		// A new offset re-places the group at once.
		view->set_offset(host::Point{ 30, 30 });
		EXPECT_EQ(view->frame().origin.y, 400 - h - (30 - h / 2));
	}
}

TEST(OrvexButtonViewLayout, HoverIsTrackedOverTheVisibleRectangleAndRedrawsTheButtons) {
	host::testing::StandInScope stand_in;
	OrvexButtonView view;
	view.init_with_frame(host::Rect());
	view.init_buttons(20, host::Point{ 14, 14 }, false);
	const int redraws = view.get_subviews()[0]->get_needs_display_requests();

	view.update_tracking_areas();
	view.update_tracking_areas();
	ASSERT_EQ(view.get_tracking_areas().size(), 1u);
	EXPECT_EQ(view.get_tracking_areas()[0]->options, 0x281u);
	EXPECT_EQ(view.get_tracking_areas()[0]->rect, host::Rect());

	view.mouse_entered(host::Event());
	EXPECT_TRUE(view.is_mouse_in_group());
	view.mouse_exited(host::Event());
	EXPECT_FALSE(view.is_mouse_in_group());
	for (const std::shared_ptr<host::View> &button : view.get_subviews()) {
		EXPECT_EQ(button->get_needs_display_requests(), redraws + 2);
	}
}

} // namespace
