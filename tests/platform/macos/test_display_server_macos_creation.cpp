#include "tests/support/display_server_macos_fixture.h"

#include "platform/host/alert.h"
#include "platform/host/application.h"
#include "platform/host/bundle.h"
#include "platform/host/event.h"
#include "platform/host/menu.h"
#include "platform/host/screen.h"
#include "platform/host/status_bar.h"
#include "platform/host/window.h"
#include "platform/macos/orvex_window.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/rendering_context_driver.h"
#include "test_utils.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The compositor factory that the server installs.
class CreationCompositorAccess : public RendererCompositor {
public:
	static RendererCompositor *(*&factory())() { return _create_func; }
};

class CreationLayeredAccess : public OS {
public:
	static void set(OS *p_os, bool p_allowed) {
		bool OS::*member = &CreationLayeredAccess::_allow_layered;
		p_os->*member = p_allowed;
	}
	static void set_hidpi(OS *p_os, bool p_allowed) {
		bool OS::*member = &CreationLayeredAccess::_allow_hidpi;
		p_os->*member = p_allowed;
	}
};

// A context whose initialisation answers a set result; counts its deletions.
class CreationContext : public RenderingContextDriver {
public:
	inline static Error init_result = OK;
	inline static Error window_result = OK;
	inline static int deleted = 0;
	Error initialize() override { return init_result; }
	Error window_create(DisplayServer::WindowID p_window, const void *p_platform_data) override { return window_result; }
	void window_set_size(DisplayServer::WindowID p_window, uint32_t p_width, uint32_t p_height) override {}
	void window_set_vsync_mode(DisplayServer::WindowID p_window, DisplayServer::VSyncMode p_vsync_mode) override {}
	DisplayServer::VSyncMode window_get_vsync_mode(DisplayServer::WindowID p_window) const override { return DisplayServer::VSYNC_ENABLED; }
	void window_destroy(DisplayServer::WindowID p_window) override {}
	~CreationContext() override { deleted++; }

	static RenderingContextDriver *make(const String &p_driver) { return memnew(CreationContext); }
};

class DisplayServerMacOSCreationTest : public DisplayServerMacOSTest {
protected:
	void SetUp() override {
		DisplayServerMacOSTest::SetUp();
		host::Bundle main = host::Bundle::get_main();
		main.info["CFBundleName"] = "Sprout";
		host::Bundle::_set_main(main);
		CreationContext::init_result = OK;
		CreationContext::window_result = OK;
		CreationContext::deleted = 0;
	}

	void TearDown() override {
		DisplayServerMacOS::rendering_context_factory = nullptr;
		DisplayServerMacOSTest::TearDown();
	}

	// Makes the server through the create function; r_error as it left it.
	DisplayServer *create(const String &p_driver, Error &r_error, const Vector2i *p_position = nullptr, const Size2i &p_size = Size2i(640, 480), int p_screen = DisplayServer::SCREEN_PRIMARY) {
		DisplayServer *server = DisplayServerMacOS::create_macos_display_server(p_driver, DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, p_position, p_size, p_screen, DisplayServer::CONTEXT_ENGINE, 0, r_error);
		ds = Object::cast_to<DisplayServerMacOS>(server);
		return server;
	}

	static void one_screen(const host::Rect &p_frame, const host::Rect &p_visible, double p_scale) {
		host::ScreenInfo screen;
		screen.frame = p_frame;
		screen.visible_frame = p_visible;
		screen.backing_scale = p_scale;
		host::screens::_set_screens({ screen });
	}

	static std::vector<std::string> titles(const std::shared_ptr<host::Menu> &p_menu) {
		std::vector<std::string> result;
		for (int i = 0; i < p_menu->number_of_items(); i++) {
			std::shared_ptr<host::MenuItem> item = p_menu->item_at(i);
			result.push_back(item->is_separator() ? "-" : item->title);
		}
		return result;
	}
};

TEST_F(DisplayServerMacOSCreationTest, RegisteredOnceUnderMacosWithMetalAndDummy) {
	// The OS object registered it; registering again changes nothing.
	DisplayServerMacOS::register_macos_display_driver();
	int found = -1;
	int count = 0;
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		if (String(DisplayServer::get_create_function_name(i)) == "macos") {
			found = i;
			count++;
		}
	}
	ASSERT_EQ(count, 1);
	EXPECT_EQ(DisplayServer::get_create_function_rendering_drivers(found), (Vector<String>{ "metal", "dummy" }));
	// The headless server stays last.
	EXPECT_EQ(String(DisplayServer::get_create_function_name(DisplayServer::get_create_function_count() - 1)), "headless");
}

TEST_F(DisplayServerMacOSCreationTest, TheMenuBarHoldsTheApplicationWindowAndHelpMenus) {
	make_server();
	host::Application *app = host::Application::shared();
	std::shared_ptr<host::Menu> main_menu = app->get_main_menu();
	ASSERT_EQ(titles(main_menu), (std::vector<std::string>{ "", "Window", "Help" }));
	EXPECT_FALSE(main_menu->autoenables_items);
	std::shared_ptr<host::Menu> apple = main_menu->item_at(0)->submenu;
	std::shared_ptr<host::Menu> window = main_menu->item_at(1)->submenu;
	std::shared_ptr<host::Menu> help = main_menu->item_at(2)->submenu;
	ASSERT_TRUE(apple && window && help);
	EXPECT_EQ(app->get_windows_menu(), window);
	EXPECT_EQ(app->get_help_menu(), help);
	EXPECT_EQ(window->title, "Window");
	EXPECT_EQ(help->title, "Help");

	struct Row {
		std::string title, action, key;
		uint64_t mask;
	};
	const uint64_t command = 0x100000;
	const std::vector<Row> apple_rows = {
		{ "About Sprout", "showAbout:", "", command },
		{ "-", "", "", command },
		{ "_start_", "", "", command },
		{ "_end_", "", "", command },
		{ "Services", "", "", command },
		{ "-", "", "", command },
		{ "Hide Sprout", "hide:", "h", command },
		{ "Hide Others", "hideOtherApplications:", "h", 0x180000 },
		{ "Show all", "unhideAllApplications:", "", command },
		{ "-", "", "", command },
		{ "Quit Sprout", "terminate:", "q", command },
	};
	const std::vector<Row> window_rows = {
		{ "Minimize", "performMiniaturize:", "m", command },
		{ "Zoom", "performZoom:", "", command },
		{ "-", "", "", command },
		{ "Bring All to Front", "bringAllToFront:", "", command },
		{ "-", "", "", command },
		{ "_start_", "", "", command },
		{ "_end_", "", "", command },
	};
	const std::vector<Row> help_rows = {
		{ "_start_", "", "", command },
		{ "_end_", "", "", command },
	};
	const struct {
		const char *name;
		std::shared_ptr<host::Menu> menu;
		const std::vector<Row> &rows;
	} menus[] = { { "application", apple, apple_rows }, { "window", window, window_rows }, { "help", help, help_rows } };
	for (const auto &m : menus) {
		SCOPED_TRACE(m.name);
		ASSERT_EQ(m.menu->number_of_items(), int(m.rows.size()));
		for (int i = 0; i < m.menu->number_of_items(); i++) {
			SCOPED_TRACE(m.rows[i].title);
			std::shared_ptr<host::MenuItem> item = m.menu->item_at(i);
			EXPECT_EQ(item->is_separator() ? "-" : item->title, m.rows[i].title);
			if (item->is_separator()) {
				continue;
			}
			EXPECT_EQ(item->action, m.rows[i].action);
			EXPECT_EQ(item->key_equivalent, m.rows[i].key);
			EXPECT_EQ(item->key_equivalent_modifier_mask, m.rows[i].mask);
			// The region markers are hidden and tagged; the end tag is the
			// positive 32-bit value.
			const bool marker = item->title == "_start_" || item->title == "_end_";
			EXPECT_EQ(item->hidden, marker);
			if (item->title == "_start_") {
				EXPECT_EQ(item->tag, 17479);
			} else if (item->title == "_end_") {
				EXPECT_EQ(item->tag, int64_t(4294919239LL));
			}
		}
	}
	EXPECT_EQ(apple->item_at(4)->submenu, app->get_services_menu());
	ASSERT_NE(app->get_services_menu(), nullptr);
	EXPECT_FALSE(apple->autoenables_items);
	EXPECT_NE(apple->delegate, nullptr);
	// Window and Help keep the system's handling.
	EXPECT_EQ(window->delegate, nullptr);

	std::shared_ptr<host::Menu> dock = ds->get_dock_menu();
	ASSERT_NE(dock, nullptr);
	EXPECT_EQ(dock->title, "_dock");
	EXPECT_FALSE(dock->autoenables_items);
	EXPECT_EQ(dock->delegate, apple->delegate);
	EXPECT_NE(ds->get_native_menu(), nullptr);
}

TEST_F(DisplayServerMacOSCreationTest, WithoutAPositionTheMainWindowIsCentredOnTheUsableArea) {
	// A 1440x900 screen whose menu bar takes 25 points: the usable area is at
	// (0, 25), 1440x875.
	one_screen(host::Rect(0, 0, 1440, 900), host::Rect(0, 0, 1440, 875), 1.0);
	Error err = FAILED;
	const Vector2i given(300, 200);
	struct Case {
		const char *name;
		const Vector2i *position;
		int screen;
		Point2i expected;
	};
	const Case cases[] = {
		{ "centred", nullptr, DisplayServer::SCREEN_PRIMARY, Point2i(208, 162) },
		{ "the main window's screen stands for the primary one", nullptr, DisplayServer::SCREEN_OF_MAIN_WINDOW, Point2i(208, 162) },
		{ "a given position is kept", &given, DisplayServer::SCREEN_PRIMARY, Point2i(300, 200) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_NE(create("dummy", err, c.position, Size2i(1024, 600), c.screen), nullptr);
		EXPECT_EQ(err, OK);
		DisplayServerMacOS::WindowData &wd = DisplayServerMacOSTestAccess::windows(ds)[DisplayServer::MAIN_WINDOW_ID];
		const host::Rect content = wd.window_object->content_rect_for_frame_rect(wd.window_object->frame());
		EXPECT_EQ(content.origin.x, c.expected.x);
		EXPECT_EQ(900 - content.max_y(), c.expected.y);
		EXPECT_EQ(content.size.width, 1024);
		// Not shown by the constructor.
		EXPECT_FALSE(wd.window_object->is_visible());
		memdelete(ds);
		ds = nullptr;
	}
}

TEST_F(DisplayServerMacOSCreationTest, TheLargestScreenScaleIsTakenOnce) {
	const struct {
		double second_scale;
		float expected;
	} cases[] = { { 2.0, 2.0f }, { 1.0, 1.0f } };
	CreationLayeredAccess::set_hidpi(OS::get_singleton(), true);
	for (const auto &c : cases) {
		host::ScreenInfo first;
		first.frame = host::Rect(0, 0, 1920, 1080);
		first.visible_frame = host::Rect(0, 0, 1920, 1055);
		host::ScreenInfo second = first;
		second.frame = host::Rect(1920, 0, 1440, 900);
		second.visible_frame = second.frame;
		second.backing_scale = c.second_scale;
		second.display_id = 2;
		host::screens::_set_screens({ first, second });
		make_server();
		EXPECT_EQ(ds->screen_get_max_scale(), c.expected);
		memdelete(ds);
		ds = nullptr;
	}
}

TEST_F(DisplayServerMacOSCreationTest, FailedCreationsReportAndAlert) {
	struct Case {
		const char *name;
		const char *driver;
		bool event_source;
		bool with_context;
		Error context_result;
		Error expected;
		bool server_made;
		const char *report;
		const char *alert_title;
	};
	const Case cases[] = {
		{ "no event source", "dummy", false, false, OK, ERR_CANT_CREATE, true, "Condition \"!event_source\" is true.", "Unable to initialize OpenGL video driver" },
		{ "no metal here", "metal", true, false, OK, ERR_CANT_CREATE, true, "Could not initialize metal", "Unable to initialize OpenGL video driver" },
		{ "a metal context that fails", "metal", true, true, ERR_CANT_CREATE, ERR_CANT_CREATE, true, "Could not initialize metal", "Unable to initialize OpenGL video driver" },
		{ "an unknown driver", "opengl3", true, false, OK, ERR_UNAVAILABLE, false, "Unknown rendering driver \"opengl3\"; the macOS display server supports \"metal\" and \"dummy\".", "Unable to initialize OpenGL video driver" },
		{ "vulkan", "vulkan", true, false, OK, ERR_UNAVAILABLE, false, "Unknown rendering driver \"vulkan\"; the macOS display server supports \"metal\" and \"dummy\".", "Unable to initialize Vulkan video driver" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		host::Alert::_reset();
		host::event_state::set_event_source_available(c.event_source);
		DisplayServerMacOS::rendering_context_factory = c.with_context ? &CreationContext::make : nullptr;
		CreationContext::init_result = c.context_result;
		CreationContext::deleted = 0;
		CreationCompositorAccess::factory() = nullptr;

		ErrorCapture capture;
		Error err = OK;
		DisplayServer *server = create(c.driver, err);
		EXPECT_EQ(err, c.expected);
		EXPECT_EQ(server != nullptr, c.server_made);
		EXPECT_EQ(count_text(capture, c.report), 1);
		const std::vector<host::Alert> alerts = host::Alert::_get_shown();
		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_EQ(alerts[0].message_text, c.alert_title);
		// Nothing half-built stays behind: no window, no context, no renderer.
		if (ds) {
			EXPECT_TRUE(DisplayServerMacOSTestAccess::windows(ds).is_empty());
			EXPECT_EQ(DisplayServerMacOSTestAccess::rendering_context(ds), nullptr);
		}
		EXPECT_EQ(CreationContext::deleted, c.with_context ? 1 : 0);
		EXPECT_EQ(CreationCompositorAccess::factory(), nullptr);
		if (server) {
			memdelete(server);
		}
		ds = nullptr;
	}
	const std::vector<host::Alert> last = host::Alert::_get_shown();
	ASSERT_EQ(last.size(), 1u);
	EXPECT_NE(last[0].accessory_label.find("--rendering-driver opengl3"), std::string::npos) << last[0].accessory_label;
	EXPECT_EQ(last[0].accessory_label.rfind("Your video card drivers seem not to support the required Vulkan version.", 0), 0u);
}

TEST_F(DisplayServerMacOSCreationTest, AMainWindowThatCannotBeMadeFailsTheCreation) {
	// The window's surface cannot be made, so neither can the main window:
	// the half-built server is reported as a failure for the caller to drop.
	DisplayServerMacOS::rendering_context_factory = &CreationContext::make;
	CreationContext::window_result = ERR_CANT_CREATE;
	ErrorCapture capture;
	Error err = OK;
	DisplayServer *server = create("metal", err);
	EXPECT_EQ(err, ERR_CANT_CREATE);
	EXPECT_EQ(count_text(capture, "Can't create a metal context"), 1);
	EXPECT_EQ(count_text(capture, "Condition \"main_window == INVALID_WINDOW_ID\" is true."), 1);
	ASSERT_NE(ds, nullptr);
	EXPECT_TRUE(DisplayServerMacOSTestAccess::windows(ds).is_empty());
	const std::vector<host::Alert> alerts = host::Alert::_get_shown();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].message_text, "Unable to initialize OpenGL video driver");
	memdelete(server);
	ds = nullptr;
	EXPECT_EQ(CreationContext::deleted, 1);
}

TEST_F(DisplayServerMacOSCreationTest, TheDummyDriverInstallsTheDummyCompositorAndNoContext) {
	CreationCompositorAccess::factory() = nullptr;
	RendererCompositor::low_end = true;
	DisplayServerMacOS::rendering_context_factory = &CreationContext::make;
	make_server();
	EXPECT_EQ(CreationCompositorAccess::factory(), &RasterizerDummy::_create_current);
	EXPECT_FALSE(RendererCompositor::low_end);
	EXPECT_EQ(DisplayServerMacOSTestAccess::rendering_context(ds), nullptr);
	EXPECT_EQ(DisplayServerMacOSTestAccess::rendering_driver(ds), "dummy");
	EXPECT_TRUE(host::Alert::_get_shown().empty());
}

TEST_F(DisplayServerMacOSCreationTest, ShutdownClosesEveryWindowAndUnhooksTheScreens) {
	const int callbacks_before = host::screens::count_reconfiguration_callbacks();
	make_server();
	EXPECT_EQ(host::screens::count_reconfiguration_callbacks(), callbacks_before + 1);
	DisplayServerMacOSTestAccess::create_window(ds, DisplayServer::WINDOW_MODE_WINDOWED, Rect2i(10, 10, 100, 100));
	std::vector<std::shared_ptr<OrvexWindow>> objects;
	for (const KeyValue<DisplayServer::WindowID, DisplayServerMacOS::WindowData> &E : DisplayServerMacOSTestAccess::windows(ds)) {
		objects.push_back(E.value.window_object);
	}
	ASSERT_EQ(objects.size(), 2u);
	memdelete(ds);
	ds = nullptr;
	for (const std::shared_ptr<OrvexWindow> &window : objects) {
		EXPECT_TRUE(window->is_closed());
		EXPECT_EQ(window->get_content_view(), nullptr);
	}
	EXPECT_EQ(host::screens::count_reconfiguration_callbacks(), callbacks_before);
}

TEST_F(DisplayServerMacOSCreationTest, TheMainWindowTakesTheFlagsUpToTheLastOne) {
	const uint32_t flags = (1u << DisplayServer::WINDOW_FLAG_BORDERLESS) | (1u << DisplayServer::WINDOW_FLAG_MAXIMIZE_DISABLED) | (1u << 13) | (1u << 31);
	make_server(Size2i(640, 480), flags);
	for (int i = 0; i < DisplayServer::WINDOW_FLAG_MAX; i++) {
		SCOPED_TRACE(i);
		const bool expected = i == DisplayServer::WINDOW_FLAG_BORDERLESS || i == DisplayServer::WINDOW_FLAG_MAXIMIZE_DISABLED;
		EXPECT_EQ(ds->window_get_flag(DisplayServer::WindowFlags(i), DisplayServer::MAIN_WINDOW_ID), expected);
	}
}

TEST_F(DisplayServerMacOSCreationTest, TheKeepScreenOnSettingIsApplied) {
	for (bool keep_on : { true, false }) {
		SCOPED_TRACE(keep_on);
		settings->set_setting("display/window/energy_saving/keep_screen_on", keep_on);
		make_server();
		EXPECT_EQ(ds->screen_is_kept_on(), keep_on);
		memdelete(ds);
		ds = nullptr;
	}
}

TEST_F(DisplayServerMacOSCreationTest, ShutdownRemovesTheStatusItems) {
	make_server();
	ds->create_status_indicator(Ref<Texture2D>(), "one", Callable());
	ds->create_status_indicator(Ref<Texture2D>(), "two", Callable());
	ASSERT_EQ(host::StatusBar::system_status_bar().get_items().size(), 2u);
	memdelete(ds);
	ds = nullptr;
	EXPECT_TRUE(host::StatusBar::system_status_bar().get_items().empty());
}

TEST_F(DisplayServerMacOSCreationTest, SmallOverrides) {
	make_server();
	EXPECT_FALSE(ds->get_swap_cancel_ok());
	for (bool allowed : { false, true }) {
		CreationLayeredAccess::set(OS::get_singleton(), allowed);
		EXPECT_EQ(ds->is_window_transparency_available(), allowed);
	}
}

} // namespace
