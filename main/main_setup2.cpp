#include "main/main.h"
#include "main/server_choice.h"

#include "core/extension/ovextension_manager.h"
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/error/error_macros.h"
#include "core/input/input.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/register_core_types.h"
#include "core/string/print_string.h"
#include "core/string/translation_server.h"
#include "core/variant/array.h"
#include "drivers/register_driver_types.h"
#include "modules/camera/register_types.h"
#include "modules/ovscript/register_types.h"
#include "modules/register_module_types.h"
#include "scene/register_scene_types.h"
#include "scene/resources/texture.h"
#include "scene/theme/theme_db.h"
#include "servers/audio/audio_server.h"
#include "servers/camera/camera_server.h"
#include "servers/display/display_server.h"
#include "servers/movie_writer/movie_writer.h"
#include "servers/navigation_2d/navigation_server_2d_manager.h"
#include "servers/navigation_3d/navigation_server_3d_manager.h"
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_2d/physics_server_2d_manager.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "servers/physics_3d/physics_server_3d_manager.h"
#include "servers/register_server_types.h"
#include "servers/rendering/rendering_server_default.h"
#include "servers/text/text_server_dummy.h"
#include "servers/text/text_server_manager.h"
#include "servers/xr/xr_server.h"

// The second start-up stage: the servers in their named stages, the main
// window's options and the boot splash, translations, the text server choice,
// the scene classes, the custom cursor, and the camera, physics, scripting,
// theme and audio-bus setup that finishes it.

namespace {

// Creates the display server the start-up state asks for; when it fails,
// tries the other registered drivers in order, never the last one (the
// headless server). Answers the error of the last attempt.
Error _create_display_server() {
	if (Main::display_driver_name.is_empty()) {
		Main::display_driver_name = GLOBAL_GET("display/display_server/driver");
	}
	const int display_driver_index = find_display_driver_index(Main::display_driver_name);

	const Color boot_bg_color = GLOBAL_DEF_BASIC("application/boot_splash/bg_color", Color(0.14, 0.14, 0.14));
	DisplayServer::set_early_clear_color_override(true, boot_bg_color);

	if (Main::parent_window_id != 0) {
		Main::window_mode = DisplayServer::WINDOW_MODE_WINDOWED;
		Main::window_flags = 1u << DisplayServer::WINDOW_FLAG_BORDERLESS;
		if (bool(GLOBAL_GET("display/window/size/transparent"))) {
			Main::window_flags |= 1u << DisplayServer::WINDOW_FLAG_TRANSPARENT;
		}
	}

	if (!Main::accessibility_mode_given) {
		Main::accessibility_mode_choice = int32_t(GLOBAL_GET("accessibility/general/accessibility_support"));
	}
	DisplayServer::accessibility_set_mode(Main::accessibility_mode_choice);

	const Vector2i position(int32_t(Main::start_position.x), int32_t(Main::start_position.y));
	const Vector2i *position_arg = Main::position_given ? &position : nullptr;
	auto create = [&](int p_index, Error &r_error) -> DisplayServer * {
		// A display driver that sets up rendering itself must know the
		// rendering driver; the headless one draws nothing and takes any.
		const String driver_name = DisplayServer::get_create_function_name(p_index);
		if (driver_name != Main::headless_display_driver_name && !DisplayServer::get_create_function_rendering_drivers(p_index).has(Main::rendering_driver_name)) {
			ERR_PRINT(vformat("Unknown rendering driver '%s' for the display driver %s.", Main::rendering_driver_name, driver_name));
			r_error = ERR_UNAVAILABLE;
			return nullptr;
		}
		return DisplayServer::create(p_index, Main::rendering_driver_name, DisplayServer::WindowMode(Main::window_mode), DisplayServer::VSyncMode(Main::window_vsync_mode), Main::window_flags, position_arg, Main::window_size, Main::start_screen, DisplayServer::CONTEXT_ENGINE, Main::parent_window_id, r_error);
	};

	Error err = OK;
	Main::display_server = create(display_driver_index, err);
	const int driver_count = DisplayServer::get_create_function_count();
	if ((err != OK || Main::display_server == nullptr) && driver_count > 1) {
		for (int i = 0; i < driver_count - 1; i++) {
			if (i == display_driver_index) {
				continue;
			}
			if (Main::display_server) {
				memdelete(Main::display_server);
				Main::display_server = nullptr;
			}
			WARN_PRINT(vformat("Display driver %s failed, falling back to %s.", DisplayServer::get_create_function_name(display_driver_index), DisplayServer::get_create_function_name(i)));
			err = OK;
			Main::display_server = create(i, err);
			if (err == OK && Main::display_server != nullptr) {
				break;
			}
		}
	}
	if (err == OK && Main::display_server == nullptr) {
		// A creation function that gives nothing without a code still failed.
		err = ERR_CANT_CREATE;
	}
	return err;
}

void _choose_tablet_driver() {
	DisplayServer *display = Main::display_server;
	GLOBAL_DEF_RST("input_devices/pen_tablet/driver", "");
	GLOBAL_DEF_RST(PropertyInfo(Variant::STRING, "input_devices/pen_tablet/driver.windows", PROPERTY_HINT_ENUM, "auto,winink,wintab,dummy"), "");
	if (Main::tablet_driver_name.is_empty()) {
		Main::tablet_driver_name = GLOBAL_GET("input_devices/pen_tablet/driver");
		if (Main::tablet_driver_name.is_empty()) {
			Main::tablet_driver_name = display->tablet_get_driver_name(0);
		}
	}
	for (int i = 0; i < display->tablet_get_driver_count(); i++) {
		if (Main::tablet_driver_name == display->tablet_get_driver_name(i)) {
			display->tablet_set_current_driver(display->tablet_get_driver_name(i));
			break;
		}
	}
	if (display->tablet_get_current_driver().is_empty()) {
		display->tablet_set_current_driver(display->tablet_get_driver_name(0));
	}
	print_verbose("Using \"" + display->tablet_get_current_driver() + "\" pen tablet driver...");
}

// Chooses the primary text server: by name, else the one with the most
// features (the later one on equal counts). Answers false when there is none.
bool _choose_text_server() {
	TextServerManager *manager = Main::text_server_manager;
	GLOBAL_DEF_RST("internationalization/rendering/text_driver", "");
	ProjectSettings::get_singleton()->set_custom_property_info(PropertyInfo(Variant::STRING, "internationalization/rendering/text_driver", PROPERTY_HINT_ENUM, text_driver_option_list(manager)));

	if (Main::text_driver_name.is_empty()) {
		Main::text_driver_name = GLOBAL_GET("internationalization/rendering/text_driver");
	}
	if (Main::text_driver_index < 0) {
		Main::text_driver_index = choose_text_server_index(manager, Main::text_driver_name);
	}
	if (Main::text_driver_index < 0) {
		return false;
	}
	Ref<TextServer> primary = manager->get_interface(Main::text_driver_index);
	manager->set_primary_interface(primary);
	if (primary->has_feature(TextServer::FEATURE_USE_SUPPORT_DATA)) {
		primary->load_support_data("res://" + primary->get_support_data_filename());
	}
	return true;
}

// The physics servers: the one the setting names, else the manager's default,
// else the do-nothing server with a warning.
void _initialize_physics() {
	const String name_3d = GLOBAL_GET(PhysicsServer3DManager::engine_setting_key);
	PhysicsServer3D *server_3d = Main::physics_server_3d_manager->new_server(name_3d);
	if (server_3d == nullptr) {
		server_3d = Main::physics_server_3d_manager->new_default_server();
	}
	if (server_3d == nullptr) {
		WARN_PRINT(vformat("Falling back to dummy PhysicsServer3D; 3D physics functionality will be disabled. If this is intended, set the %s project setting to Dummy.", PhysicsServer3DManager::engine_setting_key));
		server_3d = memnew(PhysicsServer3DDummy);
	}
	Main::physics_server_3d = server_3d;
	server_3d->init();

	const String name_2d = GLOBAL_GET(PhysicsServer2DManager::engine_setting_key);
	PhysicsServer2D *server_2d = Main::physics_server_2d_manager->new_server(name_2d);
	if (server_2d == nullptr) {
		server_2d = Main::physics_server_2d_manager->new_default_server();
	}
	if (server_2d == nullptr) {
		WARN_PRINT(vformat("Falling back to dummy PhysicsServer2D; 2D physics functionality will be disabled. If this is intended, set the %s project setting to Dummy.", PhysicsServer2DManager::engine_setting_key));
		server_2d = memnew(PhysicsServer2DDummy);
	}
	Main::physics_server_2d = server_2d;
	server_2d->init();
}

void _define_icon_settings() {
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::STRING, "application/config/icon", PROPERTY_HINT_FILE, "*.png,*.bmp,*.hdr,*.jpg,*.jpeg,*.svg,*.tga,*.exr,*.webp"), String());
	GLOBAL_DEF(PropertyInfo(Variant::STRING, "application/config/macos_native_icon", PROPERTY_HINT_FILE, "*.icns"), String());
	GLOBAL_DEF(PropertyInfo(Variant::STRING, "application/config/windows_native_icon", PROPERTY_HINT_FILE, "*.ico"), String());
}

void _setup_custom_cursor() {
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::STRING, "display/mouse_cursor/custom_image", PROPERTY_HINT_FILE, "*.png,*.bmp,*.hdr,*.jpg,*.jpeg,*.svg,*.tga,*.exr,*.webp"), String());
	GLOBAL_DEF_BASIC("display/mouse_cursor/custom_image_hotspot", Vector2());
	GLOBAL_DEF_BASIC("display/mouse_cursor/tooltip_position_offset", Point2(10, 10));
	const Variant cursor_setting = GLOBAL_GET("display/mouse_cursor/custom_image");
	if (cursor_setting.get_type() != Variant::STRING || String(cursor_setting).is_empty() || Main::input == nullptr) {
		return;
	}
	Ref<Texture2D> cursor = ResourceLoader::load(String(cursor_setting), String(), ResourceFormatLoader::CACHE_MODE_REUSE);
	if (cursor.is_valid()) {
		const Vector2 hotspot = GLOBAL_GET("display/mouse_cursor/custom_image_hotspot");
		Main::input->set_custom_mouse_cursor(cursor, Input::CURSOR_ARROW, hotspot);
	}
}

// Undoes what the stage made before the display server failed.
void _display_server_failed() {
	if (Main::display_server) {
		memdelete(Main::display_server);
		Main::display_server = nullptr;
	}
	if (OVExtensionManager *extensions = OVExtensionManager::get_singleton()) {
		extensions->deinitialize_extensions(OVExtension::INITIALIZATION_LEVEL_SERVERS);
	}
	uninitialize_modules(INITIALIZATION_LEVEL_SERVERS);
	uninitialize_ovscript_module(INITIALIZATION_LEVEL_SERVERS);
	unregister_server_classes();
	if (Main::input) {
		memdelete(Main::input);
		Main::input = nullptr;
	}
	if (Main::text_server_manager) {
		memdelete(Main::text_server_manager);
		Main::text_server_manager = nullptr;
	}
	if (Main::physics_server_3d_manager) {
		memdelete(Main::physics_server_3d_manager);
		Main::physics_server_3d_manager = nullptr;
	}
	if (Main::physics_server_2d_manager) {
		memdelete(Main::physics_server_2d_manager);
		Main::physics_server_2d_manager = nullptr;
	}
}

} // namespace

Error Main::setup2(bool p_show_boot_logo) {
	OS *os = OS::get_singleton();
	Engine *engine_singleton = Engine::get_singleton();

	// 1.
	os->benchmark_begin_measure("Startup", "Main::Setup2");
	Thread::claim_main_thread();
	OS::set_thread_safe_for_nodes(true);
	print_version_banner(false);

	// 2. The servers.
	os->benchmark_begin_measure("Startup", "Servers");

	text_server_manager = memnew(TextServerManager);
	if (text_server_manager) {
		Ref<TextServerDummy> dummy_text_server;
		dummy_text_server.instantiate();
		text_server_manager->add_interface(dummy_text_server);
	}
	physics_server_3d_manager = memnew(PhysicsServer3DManager);
	physics_server_2d_manager = memnew(PhysicsServer2DManager);
	NavigationServer2DManager::initialize_server_manager();
	NavigationServer3DManager::initialize_server_manager();
	register_server_classes();

	os->benchmark_begin_measure("Servers", "Modules and Extensions");
	initialize_modules(INITIALIZATION_LEVEL_SERVERS);
	// The script language is linked beside the module table, not in it.
	initialize_ovscript_module(INITIALIZATION_LEVEL_SERVERS);
	if (OVExtensionManager *extensions = OVExtensionManager::get_singleton()) {
		extensions->initialize_extensions(OVExtension::INITIALIZATION_LEVEL_SERVERS);
	}
	os->benchmark_end_measure("Servers", "Modules and Extensions");

	os->benchmark_begin_measure("Servers", "Input");
	input = memnew(Input);
	os->initialize_joypads();
	os->benchmark_end_measure("Servers", "Input");

	os->benchmark_begin_measure("Servers", "Display");
	const Error display_err = _create_display_server();
	if (display_err != OK) {
		ERR_PRINT("Unable to create DisplayServer, all display drivers failed.\nUse \"--headless\" command line argument to run the engine in headless mode if this is desired (e.g. for continuous integration).");
		_display_server_failed();
		return display_err;
	}
	os->benchmark_end_measure("Servers", "Display");

	if (display_server->has_feature(DisplayServer::FEATURE_SUBWINDOWS)) {
		display_server->show_window(DisplayServer::MAIN_WINDOW_ID);
	}
	if (display_server->has_feature(DisplayServer::FEATURE_ORIENTATION)) {
		display_server->screen_set_orientation(DisplayServer::ScreenOrientation(window_orientation), DisplayServer::SCREEN_OF_MAIN_WINDOW);
	}
	// The rendering device takes the engine's frame limit here once a
	// renderer that drives one is part of this build.

	if (print_fps_requested || bool(GLOBAL_GET("debug/settings/stdout/print_fps"))) {
		switch (window_vsync_mode) {
			case DisplayServer::VSYNC_DISABLED:
				print_line("Requested V-Sync mode: Disabled");
				break;
			case DisplayServer::VSYNC_ENABLED:
				print_line("Requested V-Sync mode: Enabled - FPS will likely be capped to the monitor refresh rate.");
				break;
			case DisplayServer::VSYNC_ADAPTIVE:
				print_line("Requested V-Sync mode: Adaptive");
				break;
			case DisplayServer::VSYNC_MAILBOX:
				print_line("Requested V-Sync mode: Mailbox");
				break;
			default:
				break;
		}
	}

	if (os->is_separate_thread_rendering_enabled()) {
		WARN_PRINT("The separate rendering thread feature is experimental. Feel free to try it since it will eventually become a stable feature.\n"
				   "However, bear in mind that at the moment it can lead to project crashes or instability.\n"
				   "So, unless you want to test the engine, set the \"rendering/driver/threads/thread_model\" project setting to 'Safe'.");
	}

	os->benchmark_begin_measure("Servers", "Tablet Driver");
	_choose_tablet_driver();
	os->benchmark_end_measure("Servers", "Tablet Driver");

	os->benchmark_begin_measure("Servers", "Rendering");
	RenderingServerDefault *rendering = memnew(RenderingServerDefault(os->is_separate_thread_rendering_enabled()));
	rendering_server = rendering;
	rendering->init();
	rendering->set_render_loop_enabled(!render_loop_disabled);
	if (gpu_profile_requested || bool(GLOBAL_GET("debug/settings/stdout/print_gpu_profile"))) {
		rendering->set_print_gpu_profile(true);
	}
	os->benchmark_end_measure("Servers", "Rendering");

	if (os->get_environment("USER") == "root" && !os->has_environment("ORVEX_SILENCE_ROOT_WARNING")) {
		WARN_PRINT("Started the engine as `root`/superuser. This is a security risk, and subsystems like audio may not work correctly.\nSet the environment variable `ORVEX_SILENCE_ROOT_WARNING` to 1 to silence this warning.");
	}

	os->benchmark_begin_measure("Servers", "Audio");
	AudioDriverManager::initialize(audio_driver_index);
	audio_server = memnew(AudioServer);
	audio_server->init();
	os->benchmark_end_measure("Servers", "Audio");

	os->benchmark_begin_measure("Servers", "XR");
	xr_server = memnew(XRServer);
	os->benchmark_end_measure("Servers", "XR");

	// 3.
	os->benchmark_end_measure("Startup", "Servers");
	engine_singleton->print_header_line("");
	core_register_singletons();

	// 4. The main window's options and the boot splash.
	os->benchmark_begin_measure("Startup", "Setup Window and Boot");
	if (parent_window_id == 0) {
		if (!start_windowed) {
			if (start_maximized) {
				display_server->window_set_mode(DisplayServer::WINDOW_MODE_MAXIMIZED);
			} else if (start_fullscreen) {
				display_server->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN);
			}
		}
		if (start_always_on_top) {
			display_server->window_set_flag(DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP, true);
		}
	}
	const Color clear = GLOBAL_DEF_BASIC("rendering/environment/defaults/default_clear_color", Color(0.3, 0.3, 0.3));
	rendering_server->set_default_clear_color(clear);
	if (p_show_boot_logo) {
		setup_boot_logo();
	}
	DisplayServer::set_early_clear_color_override(false, Color());
	_define_icon_settings();
	if (input) {
		input->set_agile_event_flushing(GLOBAL_DEF("input_devices/buffering/agile_event_flushing", false));
		if (bool(GLOBAL_DEF_BASIC("input_devices/pointing/emulate_touch_from_mouse", false)) && !display_server->is_touchscreen_available()) {
			input->set_emulate_touch_from_mouse(true);
		}
		input->set_emulate_mouse_from_touch(GLOBAL_DEF_BASIC("input_devices/pointing/emulate_mouse_from_touch", true));
	}
	os->benchmark_end_measure("Startup", "Setup Window and Boot");

	// 5.
	os->benchmark_begin_measure("Startup", "Translations and Remaps");
	if (translation_server) {
		translation_server->setup();
		if (!locale_override.is_empty()) {
			translation_server->set_locale(locale_override);
		}
		translation_server->load_project_translations(translation_server->get_or_add_domain(StringName()));
	}
	ResourceLoader::load_translation_remaps();
	os->benchmark_end_measure("Startup", "Translations and Remaps");

	// 6.
	os->benchmark_begin_measure("Startup", "Text Server");
	if (!_choose_text_server()) {
		ERR_FAIL_V_MSG(ERR_CANT_CREATE, "TextServer: Unable to create TextServer interface.");
	}
	os->benchmark_end_measure("Startup", "Text Server");

	// 7. The scene.
	os->benchmark_begin_measure("Startup", "Scene");
	theme_db = memnew(ThemeDB);
	NavigationServer3DManager::initialize_server();
	NavigationServer2DManager::initialize_server();
	register_scene_classes();
	register_driver_types();
	publish_scene_singletons();

	os->benchmark_begin_measure("Scene", "Modules and Extensions");
	initialize_modules(INITIALIZATION_LEVEL_SCENE);
	initialize_camera_module(INITIALIZATION_LEVEL_SCENE);
	if (OVExtensionManager *extensions = OVExtensionManager::get_singleton()) {
		extensions->initialize_extensions(OVExtension::INITIALIZATION_LEVEL_SCENE);
	}
	os->benchmark_end_measure("Scene", "Modules and Extensions");

	const String movie_path = engine_singleton->get_write_movie_path();
	if (!movie_path.is_empty()) {
		movie_writer = MovieWriter::find_writer_for_file(movie_path);
		if (movie_writer == nullptr) {
			ERR_PRINT("Can't find movie writer for file type, aborting: " + movie_path);
			engine_singleton->set_write_movie_path(String());
		}
	}

	PackedStringArray extensions;
	extensions.push_back("ov");
	if (ClassDB::class_exists("CSharpScript")) {
		extensions.push_back("cs");
	}
	extensions.push_back("ovshader");
	GLOBAL_DEF(PropertyInfo(Variant::PACKED_STRING_ARRAY, "editor/script/search_in_file_extensions"), extensions);
	os->benchmark_end_measure("Startup", "Scene");

	// 8. No platform interface classes exist in this build.
	os->benchmark_begin_measure("Startup", "Platforms");
	os->benchmark_end_measure("Startup", "Platforms");

	// 9.
	_setup_custom_cursor();

	// 10.
	os->benchmark_begin_measure("Startup", "Finalize Setup");
	camera_server = CameraServer::create();
	_initialize_physics();
	register_server_singletons();
	ScriptServer::init_languages();
	theme_db->initialize_theme();
	audio_server->load_default_bus_layout();
	if (debug_profiler_requested && EngineDebugger::get_singleton() && EngineDebugger::get_script_debugger()) {
		Array options;
		EngineDebugger::get_singleton()->profiler_enable("scripts", true, options);
	}
	rendering_server->global_shader_parameters_load_settings(true);
	os->benchmark_end_measure("Startup", "Finalize Setup");

	// 11.
	_start_success = true;
	ClassDB::set_registration_api(ClassDB::API_NONE);
	print_verbose("CORE API HASH: " + String::num_uint64(ClassDB::get_api_hash(ClassDB::API_CORE)));
	print_verbose("EDITOR API HASH: " + String::num_uint64(ClassDB::get_api_hash(ClassDB::API_EDITOR)));

	// 12.
	os->benchmark_end_measure("Startup", "Main::Setup2");
	return OK;
}

String Main::get_active_rendering_driver() {
	return rendering_driver_name;
}

void Main::hand_focus_to_editor() {
	if (editor_process_id != 0 && DisplayServer::get_singleton()) {
		DisplayServer::get_singleton()->enable_for_stealing_focus(editor_process_id);
	}
}
