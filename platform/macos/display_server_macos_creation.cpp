#include "platform/macos/display_server_macos.h"

#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/os/os.h"
#include "platform/host/application.h"
#include "platform/host/bundle.h"
#include "platform/host/event.h"
#include "platform/host/menu.h"
#include "platform/host/process_info.h"
#include "platform/host/screen.h"
#include "platform/host/window.h"
#include "platform/macos/native_menu_macos.h"
#include "platform/macos/orvex_application.h"
#include "platform/macos/orvex_content_view.h"
#include "platform/macos/orvex_menu_delegate.h"
#include "platform/macos/orvex_window.h"
#include "servers/display/accessibility_driver.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/rendering_context_driver.h"
#include "servers/rendering/rendering_device.h"

#include <string>

// Tags of the hidden items around the engine's region of a system menu.
static constexpr int64_t CREATION_MENU_REGION_START = 0x4447;
static constexpr int64_t CREATION_MENU_REGION_END = 0xFFFF4447;
// Option and Command.
static constexpr uint64_t CREATION_HIDE_OTHERS_MASK = 0x180000;

namespace {

std::string creation_to_std(const String &p_string) {
	const CharString utf8 = p_string.utf8();
	return std::string(utf8.get_data(), utf8.length());
}

// A menu title through the main bundle's localisation, with "%@" standing for
// the application's name.
std::string creation_title(const char *p_english, const std::string &p_app_name) {
	std::string title = p_english;
	const size_t at = title.find("%@");
	if (at != std::string::npos) {
		title.replace(at, 2, p_app_name);
	}
	return title;
}

void creation_add_region_markers(const std::shared_ptr<host::Menu> &p_menu) {
	std::shared_ptr<host::MenuItem> start = p_menu->add_item("_start_", "", "");
	start->hidden = true;
	start->tag = CREATION_MENU_REGION_START;
	std::shared_ptr<host::MenuItem> end = p_menu->add_item("_end_", "", "");
	end->hidden = true;
	end->tag = CREATION_MENU_REGION_END;
}

} // namespace

void DisplayServerMacOS::_build_menu_bar(const String &p_app_name) {
	host::Application *app = host::Application::shared();
	const std::string app_name = creation_to_std(p_app_name);

	dock_menu = host::Menu::create("_dock");
	dock_menu->autoenables_items = false;
	set_menu_delegate(dock_menu);

	apple_menu = host::Menu::create("");
	apple_menu->add_item(creation_title("About %@", app_name), "showAbout:", "");
	apple_menu->autoenables_items = false;
	set_menu_delegate(apple_menu);
	apple_menu->add_item(host::MenuItem::separator_item());
	creation_add_region_markers(apple_menu);
	std::shared_ptr<host::Menu> services = host::Menu::create("");
	std::shared_ptr<host::MenuItem> services_item = apple_menu->add_item(creation_title("Services", app_name), "", "");
	apple_menu->set_submenu(services, services_item.get());
	app->set_services_menu(services);
	apple_menu->add_item(host::MenuItem::separator_item());
	apple_menu->add_item(creation_title("Hide %@", app_name), "hide:", "h");
	std::shared_ptr<host::MenuItem> hide_others = apple_menu->add_item(creation_title("Hide Others", app_name), "hideOtherApplications:", "h");
	hide_others->key_equivalent_modifier_mask = CREATION_HIDE_OTHERS_MASK;
	apple_menu->add_item(creation_title("Show all", app_name), "unhideAllApplications:", "");
	apple_menu->add_item(host::MenuItem::separator_item());
	apple_menu->add_item(creation_title("Quit %@", app_name), "terminate:", "q");

	std::shared_ptr<host::Menu> window_menu = host::Menu::create(creation_title("Window", app_name));
	window_menu->add_item(creation_title("Minimize", app_name), "performMiniaturize:", "m");
	window_menu->add_item(creation_title("Zoom", app_name), "performZoom:", "");
	window_menu->add_item(host::MenuItem::separator_item());
	window_menu->add_item(creation_title("Bring All to Front", app_name), "bringAllToFront:", "");
	window_menu->add_item(host::MenuItem::separator_item());
	creation_add_region_markers(window_menu);

	std::shared_ptr<host::Menu> help_menu = host::Menu::create(creation_title("Help", app_name));
	creation_add_region_markers(help_menu);

	app->set_windows_menu(window_menu);
	app->set_help_menu(help_menu);

	std::shared_ptr<host::Menu> main_menu = app->get_main_menu();
	std::shared_ptr<host::MenuItem> app_item = main_menu->add_item("", "", "");
	main_menu->set_submenu(apple_menu, app_item.get());
	std::shared_ptr<host::MenuItem> window_item = main_menu->add_item(creation_title("Window", app_name), "", "");
	main_menu->set_submenu(window_menu, window_item.get());
	std::shared_ptr<host::MenuItem> help_item = main_menu->add_item(creation_title("Help", app_name), "", "");
	main_menu->set_submenu(help_menu, help_item.get());
	main_menu->autoenables_items = false;

	native_menu->_adopt_system_menus(main_menu, apple_menu, window_menu, help_menu, dock_menu);
}

void DisplayServerMacOS::register_macos_display_driver() {
	// Once per process, however many OS objects are made.
	for (int i = 0; i < get_create_function_count(); i++) {
		if (String(get_create_function_name(i)) == "macos") {
			return;
		}
	}
	register_create_function("macos", create_macos_display_server, get_macos_rendering_drivers);
}

Vector<String> DisplayServerMacOS::get_macos_rendering_drivers() {
	Vector<String> drivers;
	drivers.push_back("metal");
	drivers.push_back("dummy");
	return drivers;
}

DisplayServer *DisplayServerMacOS::create_macos_display_server(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error) {
	DisplayServer *ds = nullptr;
	if (get_macos_rendering_drivers().has(p_rendering_driver)) {
		ds = memnew(DisplayServerMacOS(p_rendering_driver, p_mode, p_vsync_mode, p_flags, p_position, p_resolution, p_screen, p_context, p_parent_window, r_error));
	} else {
		// A server without any renderer would run blind: refuse the name.
		ERR_PRINT(vformat("Unknown rendering driver \"%s\"; the macOS display server supports \"metal\" and \"dummy\".", p_rendering_driver));
		r_error = ERR_UNAVAILABLE;
	}
	if (r_error != OK) {
		if (p_rendering_driver == "vulkan") {
			String executable_command;
			if (OS::get_singleton()->get_bundle_resources_dir() == OS::get_singleton()->get_executable_path().get_base_dir()) {
				executable_command = vformat("\"%s\" --rendering-driver opengl3", OS::get_singleton()->get_executable_path());
			} else {
				executable_command = vformat("open \"%s\" --args --rendering-driver opengl3", OS::get_singleton()->get_bundle_resources_dir().path_join("../..").simplify_path());
			}
			OS::get_singleton()->alert(vformat("Your video card drivers seem not to support the required Vulkan version.\n\nIf possible, consider updating your macOS version or using the OpenGL 3 driver.\n\nYou can enable the OpenGL 3 driver by starting the engine from the\ncommand line with the command:\n\n    %s", executable_command), "Unable to initialize Vulkan video driver");
		} else {
			OS::get_singleton()->alert("Your video card drivers seem not to support the required OpenGL 3.3 version.\n\nIf possible, consider updating your macOS version.", "Unable to initialize OpenGL video driver");
		}
	}
	return ds;
}

DisplayServerMacOS::DisplayServerMacOS(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error) {
	Input::get_singleton()->set_event_dispatcher(dispatch_input_events);
	r_error = OK;

	event_source = host::event_state::create_event_source();
	if (!event_source) {
		// The caller must discard a server that stopped half-built.
		r_error = ERR_CANT_CREATE;
	}
	ERR_FAIL_COND(!event_source);

	for (int i = 0; i < get_screen_count(); i++) {
		max_screen_scale = MAX(max_screen_scale, screen_get_scale(i));
	}

	host::screens::register_reconfiguration_callback(on_displays_reconfigured, nullptr);

	native_menu = memnew(NativeMenuMacOS);

	if (accessibility_get_mode() != 2 && accessibility_driver_factory) {
		// A driver that cannot start is not made: accessibility is then off.
		accessibility_driver = accessibility_driver_factory();
	}

	std::string app_name;
	// The bundle is a copy: its information must outlive the look-up.
	const host::Bundle main_bundle = host::Bundle::get_main();
	if (const std::string *bundle_name = main_bundle.get_info("CFBundleName")) {
		app_name = *bundle_name;
	} else {
		app_name = host::ProcessInfo::get_process_name();
	}

	menu_delegate = std::make_shared<OrvexMenuDelegate>();

	// The shared application is the platform's own subclass (made here when
	// the OS object has not made it yet).
	OrvexApplication::shared_orvex();
	_build_menu_bar(String::utf8(app_name.c_str()));

	rendering_driver = p_rendering_driver;
	if (rendering_driver == "metal" && rendering_context_factory) {
		rendering_context = rendering_context_factory(rendering_driver);
	}
	if (rendering_driver == "metal") {
		// No context (none on this machine) fails as one that cannot start.
		if (rendering_context == nullptr || rendering_context->initialize() != OK) {
			if (rendering_context) {
				memdelete(rendering_context);
				rendering_context = nullptr;
			}
			r_error = ERR_CANT_CREATE;
			ERR_FAIL_MSG("Could not initialize " + rendering_driver);
		}
	}

	Point2i window_position;
	if (p_position != nullptr) {
		window_position = *p_position;
	} else {
		const int screen = p_screen == SCREEN_OF_MAIN_WINDOW ? SCREEN_PRIMARY : p_screen;
		const Rect2i usable = screen_get_usable_rect(screen);
		window_position = usable.position + (usable.size - p_resolution) / 2;
	}

	main_window = _create_window(p_mode, p_vsync_mode, Rect2i(window_position, p_resolution));
	if (main_window == INVALID_WINDOW_ID) {
		r_error = ERR_CANT_CREATE;
	}
	ERR_FAIL_COND(main_window == INVALID_WINDOW_ID);

	for (int i = 0; i < WINDOW_FLAG_MAX; i++) {
		if (p_flags & (1u << i)) {
			window_set_flag(WindowFlags(i), true, main_window);
		}
	}

	force_process_and_drop_events();

	if (rendering_driver == "dummy") {
		RasterizerDummy::make_current();
	}

	if (rendering_context) {
		// No rendering device can be made on this machine: the context stays
		// without one and the rendering server has no device.
		ERR_PRINT("Could not create a rendering device for " + rendering_driver + ".");
	}

	screen_set_keep_on(bool(ProjectSettings::get_singleton()->get_setting_with_override("display/window/energy_saving/keep_screen_on")));
}

DisplayServerMacOS::~DisplayServerMacOS() {
	if (keep_on_assertion != 0) {
		screen_set_keep_on(false);
		keep_on_assertion = 0;
	}

	LocalVector<IndicatorID> indicator_ids;
	for (const KeyValue<IndicatorID, StatusIndicatorRecord> &E : indicators) {
		indicator_ids.push_back(E.key);
	}
	for (IndicatorID id : indicator_ids) {
		delete_status_indicator(id);
	}

	if (native_menu) {
		memdelete(native_menu);
		native_menu = nullptr;
	}

	// Closing may end records through the window delegate: walk a copy.
	std::vector<std::shared_ptr<OrvexWindow>> window_objects;
	for (const KeyValue<WindowID, WindowData> &E : windows) {
		if (E.value.window_object) {
			window_objects.push_back(E.value.window_object);
		}
	}
	for (const std::shared_ptr<OrvexWindow> &window : window_objects) {
		window->set_content_view(nullptr);
		window->close();
	}

	if (rendering_device) {
		memdelete(rendering_device);
		rendering_device = nullptr;
	}
	if (rendering_context) {
		memdelete(rendering_context);
		rendering_context = nullptr;
	}

	if (accessibility_driver) {
		memdelete(accessibility_driver);
		accessibility_driver = nullptr;
	}

	host::screens::remove_reconfiguration_callback(on_displays_reconfigured, nullptr);

	custom_cursor_sources.clear();
}

bool DisplayServerMacOS::get_swap_cancel_ok() {
	return false;
}

void DisplayServerMacOS::enable_for_stealing_focus(int64_t p_pid) {
}

void DisplayServerMacOS::release_rendering_thread() {
}

void DisplayServerMacOS::swap_buffers() {
}

bool DisplayServerMacOS::is_window_transparency_available() const {
	// Without a rendering device nothing stands against composite alpha.
	return OS::get_singleton()->is_layered_allowed();
}
