#include "tests/support/display_server_macos_fixture.h"

#include "platform/host/application.h"
#include "platform/host/view.h"
#include "platform/macos/orvex_content_view.h"
#include "platform/macos/orvex_window.h"
#include "test_utils.h"
#include "tests/support/macos_windows_test_server.h"

#include <string>
#include <vector>

namespace {

class DisplayServerMacOSRecordsTest : public DisplayServerMacOSTest {};

TEST_F(DisplayServerMacOSRecordsTest, TheServerBecomesTheSingleton) {
	make_server();
	EXPECT_EQ(DisplayServer::get_singleton(), ds);
}

// Gives the OS's per-pixel transparency permission a value for one test.
class RecordsLayeredAccess : public OS {
public:
	static void set(OS *p_os, bool p_allowed) {
		bool OS::*member = &RecordsLayeredAccess::_allow_layered;
		p_os->*member = p_allowed;
	}
};

class DisplayServerMacOSWindowRecordsTest : public WindowsServerTest {
protected:
	WindowsLogContext context;
	WindowsLogAccessibility *accessibility = nullptr;

	void SetUp() override {
		WindowsServerTest::SetUp();
		context.log = &log;
	}

	void use_context(const String &p_driver) {
		DisplayServerMacOSTestAccess::rendering_context(server) = &context;
		DisplayServerMacOSTestAccess::rendering_driver(server) = p_driver;
	}

	void use_accessibility(bool p_create_result = true) {
		accessibility = memnew(WindowsLogAccessibility);
		accessibility->log = &log;
		accessibility->create_result = p_create_result;
		server->set_accessibility(accessibility);
	}

	void TearDown() override {
		// The doubles belong to the test, not to the server.
		DisplayServerMacOSTestAccess::rendering_context(server) = nullptr;
		if (server->get_accessibility() == accessibility && accessibility) {
			server->set_accessibility(nullptr);
			memdelete(accessibility);
		}
		DisplayServer::set_early_clear_color_override(false, Color());
		WindowsServerTest::TearDown();
	}

	std::string id_text(DisplayServer::WindowID p_id) { return std::to_string(p_id); }
};

TEST_F(DisplayServerMacOSWindowRecordsTest, IdsAreIssuedInOrderAndAFailedCreationKeepsItsId) {
	use_context("metal");
	use_accessibility();
	const DisplayServer::WindowID first = DisplayServerMacOSTestAccess::next_window_id(server);
	if (DisplayServerMacOSTestAccess::windows(server).is_empty()) {
		EXPECT_EQ(first, DisplayServer::MAIN_WINDOW_ID);
	}
	const size_t native_before = host::Window::all_windows().size();

	const DisplayServer::WindowID a = create(Rect2i(100, 100, 640, 480));
	EXPECT_EQ(a, first);
	EXPECT_EQ(context.last_layer, record(a).content_view->get_layer().get());

	context.create_result = ERR_CANT_CREATE;
	{
		ErrorCapture capture;
		EXPECT_EQ(create(Rect2i(100, 100, 320, 200)), DisplayServer::INVALID_WINDOW_ID);
		EXPECT_EQ(count_text(capture, "Can't create a metal context"), 1);
		EXPECT_EQ(count_text(capture, "Condition \"err != OK\" is true. Returning: INVALID_WINDOW_ID"), 1);
	}
	EXPECT_FALSE(server->has_window(first + 1));
	EXPECT_EQ(DisplayServerMacOSTestAccess::next_window_id(server), first + 1);
	EXPECT_EQ(host::Window::all_windows().size(), native_before + 1) << "the failed window's native window is gone";

	context.create_result = OK;
	DisplayServerMacOSTestAccess::rendering_driver(server) = "vulkan";
	const DisplayServer::WindowID c = create(Rect2i(0, 0, 320, 200));
	EXPECT_EQ(c, first + 1);
	EXPECT_EQ(context.last_layer, nullptr) << "only the metal driver gets the layer";

	const std::string vsync = std::to_string(int(DisplayServer::VSYNC_ENABLED));
	EXPECT_EQ(log, (std::vector<std::string>{
						   "accessibility create " + id_text(a), "context create " + id_text(a), "context size " + id_text(a) + " 640x480", "context vsync " + id_text(a) + " " + vsync,
						   "accessibility create " + id_text(c), "context create " + id_text(c), "accessibility destroy " + id_text(c),
						   "accessibility create " + id_text(c), "context create " + id_text(c), "context size " + id_text(c) + " 320x200", "context vsync " + id_text(c) + " " + vsync }));
}

TEST_F(DisplayServerMacOSWindowRecordsTest, PositionKeepsAThirdOnTheUsableAreaAndSizeFollowsTheScale) {
	struct Case {
		const char *name;
		float scale;
		Rect2i usable;
		Rect2i requested;
		Point2i placed; // engine pixels after clamping
		Size2i points; // content size in points
		Size2i pixels; // the record's size
	} cases[] = {
		{ "inside", 1, Rect2i(0, 25, 1920, 1055), Rect2i(100, 200, 600, 300), Point2i(100, 200), Size2i(600, 300), Size2i(600, 300) },
		{ "off left and top", 1, Rect2i(0, 25, 1920, 1055), Rect2i(-500, -100, 600, 300), Point2i(0, 25), Size2i(600, 300), Size2i(600, 300) },
		{ "off right and bottom", 1, Rect2i(0, 25, 1920, 1055), Rect2i(1800, 1000, 600, 300), Point2i(1720, 980), Size2i(600, 300), Size2i(600, 300) },
		{ "no usable area", 1, Rect2i(), Rect2i(-500, -100, 600, 300), Point2i(-500, -100), Size2i(600, 300), Size2i(600, 300) },
		{ "scale 2", 2, Rect2i(0, 0, 3840, 2160), Rect2i(400, 200, 600, 300), Point2i(400, 200), Size2i(300, 150), Size2i(600, 300) },
		{ "zero size", 1, Rect2i(0, 25, 1920, 1055), Rect2i(10, 40, 0, 0), Point2i(10, 40), Size2i(1, 1), Size2i(1, 1) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		server->max_scale = c.scale;
		server->usable_rect = c.usable;
		const DisplayServer::WindowID id = create(c.requested);
		ASSERT_NE(id, DisplayServer::INVALID_WINDOW_ID);
		DisplayServerMacOS::WindowData &wd = record(id);
		const host::Rect content = wd.window_object->convert_rect_to_screen(wd.content_view->frame());
		const Point2i origin = server->get_screens_origin();
		const int s = int(c.scale);
		EXPECT_EQ(content.origin.x, (c.placed.x + origin.x) / s);
		EXPECT_EQ(content.max_y(), (-c.placed.y + origin.y) / s) << "the content's top edge, not the frame's";
		EXPECT_EQ(content.size.width, c.points.width);
		EXPECT_EQ(content.size.height, c.points.height);
		EXPECT_EQ(wd.size, c.pixels);
		EXPECT_EQ(wd.content_view->get_layer()->contents_scale, c.scale);
	}
}

TEST_F(DisplayServerMacOSWindowRecordsTest, NewWindowIsWiredToItsViewDelegateAndColour) {
	struct Case {
		const char *name;
		bool override_colour;
	} cases[] = { { "system background", false }, { "early clear colour", true } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Color clear(0.25, 0.5, 0.75, 0.5);
		DisplayServer::set_early_clear_color_override(c.override_colour, clear);
		const DisplayServer::WindowID id = create(Rect2i(100, 100, 400, 300));
		DisplayServerMacOS::WindowData &wd = record(id);
		OrvexWindow &window = *wd.window_object;
		EXPECT_FALSE(window.is_visible()) << "the caller shows the window";
		EXPECT_EQ(window.get_style_mask(), uint64_t(15));
		EXPECT_EQ(window.get_collection_behavior(), uint64_t(host::Window::COLLECTION_FULL_SCREEN_PRIMARY));
		EXPECT_TRUE(window.get_accepts_mouse_moved_events());
		EXPECT_FALSE(window.is_restorable());
		EXPECT_FALSE(window.is_released_when_closed());
		EXPECT_EQ(window.get_tabbing_mode(), int(host::Window::TABBING_DISALLOWED));
		EXPECT_EQ(window.get_color_space(), int(host::Window::COLOR_SPACE_SRGB));
		EXPECT_EQ(window.get_content_view(), wd.content_view);
		EXPECT_EQ(window.get_delegate(), wd.window_delegate.get());
		EXPECT_EQ(window.get_window_id(), id);
		EXPECT_EQ(wd.window_delegate->get_window_id(), id);
		EXPECT_EQ(wd.content_view->get_window_id(), id);
		std::shared_ptr<host::Layer> layer = wd.content_view->get_layer();
		ASSERT_NE(layer, nullptr);
		EXPECT_TRUE(layer->is_metal);
		EXPECT_EQ(layer->delegate, wd.content_view->get_layer_delegate());
		const host::Rgba expected = c.override_colour ? host::Rgba{ clear.r, clear.g, clear.b, 1.0 } : host::Rgba{ 0.93, 0.93, 0.93, 1.0 };
		EXPECT_EQ(window.get_background_color(), expected);
		EXPECT_EQ(layer->background_color, expected);
	}
}

TEST_F(DisplayServerMacOSWindowRecordsTest, AFailedAccessibilityAdapterSwitchesAccessibilityOffForTheRun) {
	use_accessibility(false);
	EXPECT_TRUE(server->has_feature(DisplayServer::FEATURE_ACCESSIBILITY_SCREEN_READER));
	accessibility = nullptr; // the server frees it
	const DisplayServer::WindowID a = create(Rect2i(0, 0, 200, 100));
	EXPECT_NE(a, DisplayServer::INVALID_WINDOW_ID);
	EXPECT_EQ(server->get_accessibility(), nullptr);
	EXPECT_FALSE(server->has_feature(DisplayServer::FEATURE_ACCESSIBILITY_SCREEN_READER));
	EXPECT_NE(create(Rect2i(0, 0, 200, 100)), DisplayServer::INVALID_WINDOW_ID);
	EXPECT_EQ(log, (std::vector<std::string>{ "accessibility create " + id_text(a) }));
}

TEST_F(DisplayServerMacOSWindowRecordsTest, DestroyFreesInOrderAndRecomputesPresentation) {
	host::Application::make_shared(new host::Application());
	use_context("metal");
	use_accessibility();
	const DisplayServer::WindowID a = create(Rect2i(0, 0, 200, 100));
	const DisplayServer::WindowID b = create(Rect2i(0, 0, 200, 100));
	record(a).fullscreen = true;
	record(b).fullscreen = true;
	DisplayServerMacOSTestAccess::keyboard_focus_window(server) = a;
	host::Application::shared()->set_presentation_options(0);
	log.clear();

	server->window_destroy(a);
	EXPECT_EQ(log, (std::vector<std::string>{ "context destroy " + id_text(a), "accessibility destroy " + id_text(a) }));
	EXPECT_FALSE(server->has_window(a));
	EXPECT_EQ(server->get_keyboard_focus_window(), DisplayServer::INVALID_WINDOW_ID);
	EXPECT_EQ(host::Application::shared()->get_presentation_options(), uint64_t(1029)) << "another window is still in full screen";

	record(b).exclusive_fullscreen = true;
	server->update_presentation_options();
	EXPECT_EQ(host::Application::shared()->get_presentation_options(), uint64_t(1029)) << "the exclusive mode keeps its own options";
	record(b).exclusive_fullscreen = false;
	server->window_destroy(b);
	EXPECT_EQ(host::Application::shared()->get_presentation_options(), uint64_t(0));

	ErrorCapture capture;
	server->window_destroy(b);
	EXPECT_EQ(count_text(capture, "Condition \"!windows.has(p_window)\" is true."), 1);
}

TEST_F(DisplayServerMacOSWindowRecordsTest, WindowLevelFollowsCoverOnTopAndTransientParent) {
	const DisplayServer::WindowID parent = create(Rect2i(0, 0, 200, 100));
	const DisplayServer::WindowID id = create(Rect2i(0, 0, 200, 100));
	struct Case {
		const char *name;
		bool borderless;
		host::Rect frame;
		bool on_top;
		bool parent_on_top;
		bool fullscreen;
		int level;
		bool hides;
	} cases[] = {
		{ "borderless covering the screen", true, host::Rect(0, 0, 1920, 1080), false, false, false, 25, true },
		{ "borderless larger, starting below-left", true, host::Rect(-10, -10, 1940, 1100), false, false, false, 25, true },
		{ "borderless one point short", true, host::Rect(0, 0, 1920, 1079), false, false, false, 0, false },
		{ "titled covering the screen", false, host::Rect(0, 0, 1920, 1080), false, false, false, 0, false },
		{ "on top", false, host::Rect(10, 10, 200, 100), true, false, false, 3, false },
		{ "on top through the transient parent", false, host::Rect(10, 10, 200, 100), false, true, false, 3, false },
		{ "on top in full screen", false, host::Rect(10, 10, 200, 100), true, false, true, 0, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		DisplayServerMacOS::WindowData &wd = record(id);
		wd.borderless = c.borderless;
		wd.on_top = c.on_top;
		wd.fullscreen = c.fullscreen;
		wd.transient_parent = c.parent_on_top ? parent : DisplayServer::INVALID_WINDOW_ID;
		record(parent).on_top = c.parent_on_top;
		wd.window_object->set_frame(c.frame, false);
		server->update_window_style(wd, id);
		EXPECT_EQ(wd.window_object->get_level(), c.level);
		EXPECT_EQ(wd.window_object->get_hides_on_deactivate(), c.hides);
	}
	// A transient cycle ends instead of recursing forever.
	record(parent).on_top = false;
	record(parent).transient_parent = id;
	record(id).on_top = false;
	record(id).transient_parent = parent;
	EXPECT_FALSE(server->is_always_on_top_recursive(id));

	ErrorCapture capture;
	EXPECT_FALSE(server->is_always_on_top_recursive(99));
	EXPECT_EQ(count_text(capture, "Condition \"!windows.has(p_window)\" is true. Returning: false"), 1);
}

TEST_F(DisplayServerMacOSWindowRecordsTest, PerPixelTransparencyNeedsPermissionAndRestoresTheBackground) {
	const DisplayServer::WindowID id = create(Rect2i(0, 0, 200, 100));
	DisplayServerMacOS::WindowData &wd = record(id);
	OrvexWindow &window = *wd.window_object;
	host::Layer &layer = *wd.content_view->get_layer();
	const host::Rgba background = window.get_background_color();

	server->set_window_per_pixel_transparency_enabled(true, id);
	EXPECT_TRUE(window.is_opaque()) << "not allowed by the project";

	RecordsLayeredAccess::set(os, true);
	struct Case {
		const char *name;
		bool borderless;
		bool enabled;
		host::Rgba window_colour;
		bool shadow;
	} cases[] = {
		{ "titled", false, true, host::Rgba{ 0, 0, 0, 0.004 }, true },
		{ "borderless", true, true, host::Rgba{ 0, 0, 0, 0 }, false },
		{ "borderless off again", true, false, background, false },
		{ "titled off again", false, false, background, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		wd.borderless = c.borderless;
		server->set_window_per_pixel_transparency_enabled(c.enabled, id);
		EXPECT_EQ(window.is_opaque(), !c.enabled);
		EXPECT_EQ(window.get_background_color(), c.window_colour);
		EXPECT_EQ(window.get_has_shadow(), c.shadow);
		EXPECT_EQ(layer.opaque, !c.enabled);
		const host::Rgba layer_colour = c.enabled ? host::Rgba{ 0, 0, 0, 0 } : background;
		EXPECT_EQ(layer.background_color, layer_colour);
		EXPECT_FALSE(wd.transparent) << "the flag is the caller's";
	}
	RecordsLayeredAccess::set(os, false);
}

TEST_F(DisplayServerMacOSWindowRecordsTest, IdentityFeaturesAndHelpCallbacks) {
	EXPECT_EQ(server->get_name(), "macOS");
	struct Case {
		DisplayServer::Feature feature;
		bool expected;
	} cases[] = {
		{ DisplayServer::FEATURE_SUBWINDOWS, true },
		{ DisplayServer::FEATURE_MOUSE_WARP, true },
		{ DisplayServer::FEATURE_NATIVE_HELP, true },
		{ DisplayServer::FEATURE_EMOJI_AND_SYMBOL_PICKER, true },
		{ DisplayServer::FEATURE_TOUCHSCREEN, false },
		{ DisplayServer::FEATURE_VIRTUAL_KEYBOARD, false },
		{ DisplayServer::FEATURE_CLIPBOARD_PRIMARY, false },
		{ DisplayServer::FEATURE_NATIVE_COLOR_PICKER, false },
		{ DisplayServer::FEATURE_SELF_FITTING_WINDOWS, false },
		{ DisplayServer::FEATURE_ACCESSIBILITY_SCREEN_READER, false },
		{ DisplayServer::Feature(17), false }, // a value that names no feature
	};
	for (const Case &c : cases) {
		EXPECT_EQ(server->has_feature(c.feature), c.expected) << int(c.feature);
	}

	std::vector<Array> calls;
	const Callable search = MacTestCallable::recording(&calls);
	const Callable action = MacTestCallable::recording(&calls);
	server->help_set_search_callbacks(search, action);
	EXPECT_EQ(server->get_help_search_callback(), search);
	EXPECT_EQ(server->get_help_action_callback(), action);
}

TEST_F(DisplayServerMacOSWindowRecordsTest, SurfaceResizeGoesToTheContextWhenThereIsOne) {
	server->resize_window_surface(0, 10, 20); // no context: nothing to do
	use_context("metal");
	server->resize_window_surface(3, 800, 600);
	EXPECT_EQ(log, (std::vector<std::string>{ "context size 3 800x600" }));
}

} // namespace
