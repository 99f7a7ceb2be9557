#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/os/os.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio/audio_server.h"
#include "servers/display/display_server.h"

// The first stage's rendering, display, window and audio configuration: the
// settings of these areas with their defaults, the check of the rendering
// method and driver asked for on the command line, and the choices the
// command line left open, taken from the settings.

namespace {

// The devices on which the compatibility renderer runs over ANGLE.
Array _force_angle_devices() {
	static const char *const devices[][2] = {
		{ "ATI", "Radeon 9" },
		{ "ATI", "Radeon X" },
		{ "ATI", "Radeon HD 2" },
		{ "ATI", "Radeon HD 3" },
		{ "ATI", "Radeon HD 4" },
		{ "ATI", "Radeon HD 5" },
		{ "ATI", "Radeon HD 6" },
		{ "ATI", "Radeon HD 7" },
		{ "ATI", "Radeon HD 8" },
		{ "ATI", "Radeon(TM) R2 Graphics" },
		{ "ATI", "Radeon(TM) R3 Graphics" },
		{ "ATI", "Radeon(TM) R4 Graphics" },
		{ "ATI", "Radeon(TM) R5 Graphics" },
		{ "ATI", "Radeon(TM) R6 Graphics" },
		{ "ATI", "Radeon(TM) R7 Graphics" },
		{ "AMD", "Radeon(TM) R7 Graphics" },
		{ "AMD", "Radeon(TM) R8 Graphics" },
		{ "ATI", "Radeon R5 Graphics" },
		{ "ATI", "Radeon R6 Graphics" },
		{ "ATI", "Radeon R7 Graphics" },
		{ "AMD", "Radeon R7 Graphics" },
		{ "AMD", "Radeon R8 Graphics" },
		{ "ATI", "Radeon R5 2" },
		{ "ATI", "Radeon R7 2" },
		{ "ATI", "Radeon R9 2" },
		{ "ATI", "Radeon R5 M2" },
		{ "ATI", "Radeon R7 M2" },
		{ "ATI", "Radeon R9 M2" },
		{ "ATI", "Radeon (TM) R9 Fury" },
		{ "ATI", "Radeon (TM) R5 3" },
		{ "AMD", "Radeon (TM) R5 3" },
		{ "ATI", "Radeon (TM) R7 3" },
		{ "AMD", "Radeon (TM) R7 3" },
		{ "ATI", "Radeon (TM) R9 3" },
		{ "AMD", "Radeon (TM) R9 3" },
		{ "ATI", "Radeon (TM) R5 M3" },
		{ "AMD", "Radeon (TM) R5 M3" },
		{ "ATI", "Radeon (TM) R7 M3" },
		{ "AMD", "Radeon (TM) R7 M3" },
		{ "ATI", "Radeon (TM) R9 M3" },
		{ "AMD", "Radeon (TM) R9 M3" },
		{ "Intel", "Intel(R) HD Graphics" },
		{ "Intel", "Intel HD Graphics" },
		{ "Intel", "Intel(R) Vallyview Graphics" },
		{ "Intel", "Intel(R) Iris(TM) Graphics 5100" },
		{ "Intel", "Intel(R) Iris(TM) Pro Graphics 5200" },
		{ "Intel", "Intel(R) Iris(TM) Graphics 6100" },
		{ "Intel", "Intel(R) Iris(TM) Pro Graphics 6200" },
		{ "Intel", "Intel(R) Iris(TM) Pro Graphics P6300" },
		{ "Intel", "Intel(R) Iris Graphics 540" },
		{ "Intel", "Intel(R) Iris Plus Graphics 640" },
		{ "Intel", "Intel(R) Iris Plus Graphics 650" },
		{ "Intel", "Intel(R) Iris Pro Graphics 580" },
		{ "Intel", "Intel(R) Iris Pro Graphics P580" },
	};
	Array list;
	for (const auto &device : devices) {
		Dictionary entry;
		entry["vendor"] = device[0];
		entry["name"] = device[1];
		list.push_back(entry);
	}
	return list;
}

void _define_rendering_driver_settings() {
	GLOBAL_DEF_RST("rendering/rendering_device/driver", "vulkan");
	GLOBAL_DEF_RST(PropertyInfo(Variant::STRING, "rendering/rendering_device/driver.windows", PROPERTY_HINT_ENUM, "vulkan,d3d12"), "vulkan");
	GLOBAL_DEF_RST(PropertyInfo(Variant::STRING, "rendering/rendering_device/driver.linuxbsd", PROPERTY_HINT_ENUM, "vulkan"), "vulkan");
	GLOBAL_DEF_RST(PropertyInfo(Variant::STRING, "rendering/rendering_device/driver.android", PROPERTY_HINT_ENUM, "vulkan"), "vulkan");
	GLOBAL_DEF_RST(PropertyInfo(Variant::STRING, "rendering/rendering_device/driver.ios", PROPERTY_HINT_ENUM, "metal,vulkan"), "metal");
	GLOBAL_DEF_RST(PropertyInfo(Variant::STRING, "rendering/rendering_device/driver.visionos", PROPERTY_HINT_ENUM, "metal"), "metal");
	GLOBAL_DEF_RST(PropertyInfo(Variant::STRING, "rendering/rendering_device/driver.macos", PROPERTY_HINT_ENUM, "metal,vulkan"), "metal");
	GLOBAL_DEF_RST("rendering/rendering_device/fallback_to_vulkan", true);
	GLOBAL_DEF_RST("rendering/rendering_device/fallback_to_d3d12", true);
	GLOBAL_DEF_RST("rendering/rendering_device/fallback_to_opengl3", true);

	GLOBAL_DEF_RST("rendering/gl_compatibility/driver", "opengl3");
	GLOBAL_DEF_RST(PropertyInfo(Variant::STRING, "rendering/gl_compatibility/driver.windows", PROPERTY_HINT_ENUM, "opengl3,opengl3_angle"), "opengl3");
	GLOBAL_DEF_RST(PropertyInfo(Variant::STRING, "rendering/gl_compatibility/driver.linuxbsd", PROPERTY_HINT_ENUM, "opengl3,opengl3_es"), "opengl3");
	GLOBAL_DEF_RST(PropertyInfo(Variant::STRING, "rendering/gl_compatibility/driver.web", PROPERTY_HINT_ENUM, "opengl3"), "opengl3");
	GLOBAL_DEF_RST(PropertyInfo(Variant::STRING, "rendering/gl_compatibility/driver.android", PROPERTY_HINT_ENUM, "opengl3"), "opengl3");
	GLOBAL_DEF_RST(PropertyInfo(Variant::STRING, "rendering/gl_compatibility/driver.ios", PROPERTY_HINT_ENUM, "opengl3"), "opengl3");
	GLOBAL_DEF_RST(PropertyInfo(Variant::STRING, "rendering/gl_compatibility/driver.macos", PROPERTY_HINT_ENUM, "opengl3,opengl3_angle"), "opengl3");
	GLOBAL_DEF_RST("rendering/gl_compatibility/nvidia_disable_threaded_optimization", true);
	GLOBAL_DEF_RST("rendering/gl_compatibility/fallback_to_angle", true);
	GLOBAL_DEF_RST("rendering/gl_compatibility/fallback_to_native", true);
	GLOBAL_DEF_RST("rendering/gl_compatibility/fallback_to_gles", true);
	GLOBAL_DEF_RST(PropertyInfo(Variant::ARRAY, "rendering/gl_compatibility/force_angle_on_devices", PROPERTY_HINT_ARRAY_TYPE, vformat("%d/%d:", Variant::DICTIONARY, PROPERTY_HINT_NONE)), _force_angle_devices());
}

// The rendering method and driver asked for on the command line, checked
// against what the build offers; prints the refusal and answers false.
bool _check_rendering_choice(const Vector<String> &p_renderer_hints) {
	OS *os = OS::get_singleton();
	String &method = Main::rendering_method_name;
	String &driver = Main::rendering_driver_name;

	if (!method.is_empty() && method != "forward_plus" && method != "mobile" && method != "gl_compatibility" && method != "dummy") {
		Vector<String> valid = p_renderer_hints;
		valid.push_back("dummy");
		os->print("Unknown rendering method '%s', aborting.\nValid options are %s.\n", method.utf8().get_data(), Main::quoted_name_list(valid).utf8().get_data());
		return false;
	}

	if (driver.is_empty()) {
		return true;
	}

	Vector<String> known_drivers;
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		for (const String &name : DisplayServer::get_create_function_rendering_drivers(i)) {
			if (!known_drivers.has(name)) {
				known_drivers.push_back(name);
			}
		}
	}
	if (!known_drivers.has(driver)) {
		os->print("Unknown rendering driver '%s', aborting.\nValid options are %s.\n", driver.utf8().get_data(), Main::quoted_name_list(known_drivers).utf8().get_data());
		return false;
	}

	if (method.is_empty()) {
		if (driver == "dummy") {
			method = "dummy";
		} else if (driver == "opengl3" || driver == "opengl3_angle" || driver == "opengl3_es") {
			method = "gl_compatibility";
		} else {
			method = "forward_plus";
		}
	}

	Vector<String> allowed;
	if (method == "forward_plus" || method == "mobile") {
		allowed.push_back("metal");
	} else if (method == "dummy") {
		allowed.push_back("dummy");
	}
	if (allowed.is_empty()) {
		os->print("Unknown renderer name '%s', aborting.\n", method.utf8().get_data());
		return false;
	}
	if (!allowed.has(driver)) {
		String text = vformat("Invalid renderer/driver combination '%s' and '%s', aborting. %s only supports the following drivers ", method, driver, method);
		for (const String &name : allowed) {
			text += "'" + name + "', ";
		}
		os->print("%s.\n", text.utf8().get_data());
		return false;
	}
	return true;
}

// The window settings: size, flags, mode, start position and screen.
void _configure_window() {
	if (!Main::window_size_forced) {
		Main::window_size.x = int32_t(GLOBAL_GET("display/window/size/viewport_width"));
		Main::window_size.y = int32_t(GLOBAL_GET("display/window/size/viewport_height"));
		ProjectSettings *settings = ProjectSettings::get_singleton();
		if (settings->has_setting("display/window/size/window_width_override") && settings->has_setting("display/window/size/window_height_override")) {
			const int width = GLOBAL_GET("display/window/size/window_width_override");
			const int height = GLOBAL_GET("display/window/size/window_height_override");
			if (width >= 1) {
				Main::window_size.x = width;
			}
			if (height >= 1) {
				Main::window_size.y = height;
			}
		}
	}

	struct FlagSetting {
		const char *key;
		bool when;
		DisplayServer::WindowFlags flag;
	};
	static const FlagSetting flag_settings[] = {
		{ "display/window/size/resizable", false, DisplayServer::WINDOW_FLAG_RESIZE_DISABLED },
		{ "display/window/size/minimize_disabled", true, DisplayServer::WINDOW_FLAG_MINIMIZE_DISABLED },
		{ "display/window/size/maximize_disabled", true, DisplayServer::WINDOW_FLAG_MAXIMIZE_DISABLED },
		{ "display/window/size/borderless", true, DisplayServer::WINDOW_FLAG_BORDERLESS },
		{ "display/window/size/always_on_top", true, DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP },
		{ "display/window/size/transparent", true, DisplayServer::WINDOW_FLAG_TRANSPARENT },
		{ "display/window/size/extend_to_title", true, DisplayServer::WINDOW_FLAG_EXTEND_TO_TITLE },
		{ "display/window/size/no_focus", true, DisplayServer::WINDOW_FLAG_NO_FOCUS },
		{ "display/window/size/sharp_corners", true, DisplayServer::WINDOW_FLAG_SHARP_CORNERS },
	};
	for (const FlagSetting &setting : flag_settings) {
		if (bool(GLOBAL_GET(setting.key)) == setting.when) {
			Main::window_flags |= 1u << setting.flag;
		}
	}

	Main::window_mode = int32_t(GLOBAL_GET("display/window/size/mode"));

	const int position_type = GLOBAL_GET("display/window/size/initial_position_type");
	if (position_type == 0) {
		if (!Main::position_given) {
			const Vector2i position = GLOBAL_GET("display/window/size/initial_position");
			Main::start_position = Vector2(position.x, position.y);
			Main::position_given = true;
		}
	} else if (position_type >= 1 && position_type <= 5) {
		if (!Main::screen_choice_given) {
			switch (position_type) {
				case 1:
				case 2:
					Main::start_screen = DisplayServer::SCREEN_PRIMARY;
					break;
				case 3:
					Main::start_screen = int32_t(GLOBAL_GET("display/window/size/initial_screen"));
					break;
				case 4:
					Main::start_screen = DisplayServer::SCREEN_WITH_MOUSE_FOCUS;
					break;
				default:
					Main::start_screen = DisplayServer::SCREEN_WITH_KEYBOARD_FOCUS;
					break;
			}
			Main::screen_choice_given = true;
		}
	}
}

// The audio driver index: the requested driver, else the setting's, else the
// first; a movie run always takes the last driver, the dummy.
void _configure_audio_driver() {
	const int driver_count = AudioDriverManager::get_driver_count();
	const String first_driver = driver_count > 0 ? String(AudioDriverManager::get_driver(0)->get_name()) : String();
	GLOBAL_DEF_RST("audio/driver/driver", first_driver);
	if (Main::requested_audio_driver.is_empty()) {
		Main::requested_audio_driver = GLOBAL_GET("audio/driver/driver");
	}
	for (int i = 0; i < driver_count; i++) {
		if (Main::requested_audio_driver == AudioDriverManager::get_driver(i)->get_name()) {
			Main::audio_driver_index = i;
			break;
		}
	}
	if (Main::audio_driver_index < 0) {
		Main::audio_driver_index = 0;
	}

	if (!Engine::get_singleton()->get_write_movie_path().is_empty()) {
		Main::audio_driver_index = driver_count - 1;
		if (AudioDriverDummy::get_dummy_instance()) {
			AudioDriverDummy::get_dummy_instance()->set_use_threads(false);
		}
	}
}

void _define_xr_settings() {
	GLOBAL_DEF_RST_BASIC("xr/openxr/enabled", false);
	GLOBAL_DEF("xr/openxr/target_api_version", "");
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::STRING, "xr/openxr/default_action_map", PROPERTY_HINT_FILE, "*.ovres"), "res://openxr_action_map.ovres");
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "xr/openxr/form_factor", PROPERTY_HINT_ENUM, "Head Mounted,Handheld"), "0");
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "xr/openxr/view_configuration", PROPERTY_HINT_ENUM, "Mono,Stereo"), "1");
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "xr/openxr/reference_space", PROPERTY_HINT_ENUM, "Local,Stage,Local Floor"), "1");
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "xr/openxr/environment_blend_mode", PROPERTY_HINT_ENUM, "Opaque,Additive,Alpha"), "0");
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "xr/openxr/foveation_level", PROPERTY_HINT_ENUM, "Off,Low,Medium,High"), "0");
	GLOBAL_DEF_BASIC("xr/openxr/foveation_dynamic", false);
	GLOBAL_DEF_BASIC("xr/openxr/submit_depth_buffer", false);
	GLOBAL_DEF_BASIC("xr/openxr/startup_alert", true);
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "xr/openxr/extensions/debug_utils", PROPERTY_HINT_ENUM, "Disabled,Error,Warning,Info,Verbose"), "0");
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "xr/openxr/extensions/debug_message_types", PROPERTY_HINT_FLAGS, "General,Validation,Performance,Conformance"), "15");
	GLOBAL_DEF_BASIC("xr/openxr/extensions/frame_synthesis", false);
	GLOBAL_DEF_BASIC("xr/openxr/extensions/hand_tracking", false);
	GLOBAL_DEF_BASIC("xr/openxr/extensions/hand_tracking_unobstructed_data_source", false);
	GLOBAL_DEF_BASIC("xr/openxr/extensions/hand_tracking_controller_data_source", false);
	GLOBAL_DEF_RST_BASIC("xr/openxr/extensions/hand_interaction_profile", false);
	GLOBAL_DEF_BASIC("xr/openxr/extensions/spatial_entity/enabled", false);
	GLOBAL_DEF_BASIC("xr/openxr/extensions/spatial_entity/enable_spatial_anchors", false);
	GLOBAL_DEF_BASIC("xr/openxr/extensions/spatial_entity/enable_persistent_anchors", false);
	GLOBAL_DEF_BASIC("xr/openxr/extensions/spatial_entity/enable_builtin_anchor_detection", false);
	GLOBAL_DEF_BASIC("xr/openxr/extensions/spatial_entity/enable_plane_tracking", false);
	GLOBAL_DEF_BASIC("xr/openxr/extensions/spatial_entity/enable_builtin_plane_detection", false);
	GLOBAL_DEF_BASIC("xr/openxr/extensions/spatial_entity/enable_marker_tracking", false);
	GLOBAL_DEF_BASIC("xr/openxr/extensions/spatial_entity/enable_builtin_marker_tracking", false);
	String aruco_dictionaries;
	for (const char *size : { "4x4", "5x5", "6x6", "7x7" }) {
		for (const char *ids : { "50", "100", "250", "1000" }) {
			if (!aruco_dictionaries.is_empty()) {
				aruco_dictionaries += ",";
			}
			aruco_dictionaries += String(size) + " " + ids + " IDs";
		}
	}
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "xr/openxr/extensions/spatial_entity/aruco_dict", PROPERTY_HINT_ENUM, aruco_dictionaries), "15");
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "xr/openxr/extensions/spatial_entity/april_tag_dict", PROPERTY_HINT_ENUM, "4x4H5,5x5H9,6x6H10,6x6H11"), "3");
	GLOBAL_DEF_RST_BASIC("xr/openxr/extensions/eye_gaze_interaction", false);
	GLOBAL_DEF_BASIC("xr/openxr/extensions/render_model", false);
	GLOBAL_DEF_BASIC("xr/openxr/binding_modifiers/analog_threshold", false);
	GLOBAL_DEF_RST_BASIC("xr/openxr/binding_modifiers/dpad_binding", false);
}

} // namespace

Error Main::setup_rendering_display_audio() {
	OS *os = OS::get_singleton();
	Engine *engine_singleton = Engine::get_singleton();

	// 1, 2.
	_define_rendering_driver_settings();
	const String renderer_hints = "forward_plus,mobile";
	const String default_renderer_mobile = "mobile";

	// 3, 4. The command line's rendering choice, checked before the settings
	// fill what it left open.
	if (!_check_rendering_choice(renderer_hints.split(","))) {
		return ERR_INVALID_PARAMETER;
	}

	// 5, 6, 7.
	const String default_renderer = renderer_hints.get_slicec(',', 0);
	GLOBAL_DEF_RST_BASIC(PropertyInfo(Variant::STRING, "rendering/renderer/rendering_method", PROPERTY_HINT_ENUM, renderer_hints), default_renderer);
	GLOBAL_DEF_RST_BASIC("rendering/renderer/rendering_method.mobile", default_renderer_mobile);
	GLOBAL_DEF_RST_BASIC(PropertyInfo(Variant::STRING, "rendering/renderer/rendering_method.web", PROPERTY_HINT_ENUM, "gl_compatibility"), "gl_compatibility");
	if (rendering_method_name.is_empty()) {
		rendering_method_name = GLOBAL_GET("rendering/renderer/rendering_method");
	}
	if (rendering_driver_name.is_empty()) {
		if (rendering_method_name == "dummy") {
			rendering_driver_name = "dummy";
		} else if (rendering_method_name == "gl_compatibility") {
			rendering_driver_name = GLOBAL_GET("rendering/gl_compatibility/driver");
		} else {
			rendering_driver_name = GLOBAL_GET("rendering/rendering_device/driver");
		}
	}

	// 8.
	rendering_driver_name = rendering_driver_name.to_lower();
	os->_current_rendering_driver_name = rendering_driver_name;
	os->_current_rendering_method = rendering_method_name;

	// 9 to 12.
	_configure_window();

	// 13, 14.
	os->_allow_hidpi = GLOBAL_DEF("display/window/dpi/allow_hidpi", true);
	os->_allow_layered = GLOBAL_DEF_RST("display/window/per_pixel_transparency/allowed", false);
	if (bool(GLOBAL_DEF("application/run/load_shell_environment", false))) {
		os->load_shell_environment();
	}

	// 15.
	bool separate_thread = render_thread_choice == 1;
	if (render_thread_choice == -1) {
		separate_thread = int(GLOBAL_DEF("rendering/driver/threads/thread_model", 1)) == 2;
	}
	os->_separate_thread_render = separate_thread;

	// 16.
	GLOBAL_DEF("display/display_server/driver", "default");
	GLOBAL_DEF(PropertyInfo(Variant::STRING, "display/display_server/driver.windows", PROPERTY_HINT_ENUM, "default,windows,headless"), "default");
	GLOBAL_DEF(PropertyInfo(Variant::STRING, "display/display_server/driver.linuxbsd", PROPERTY_HINT_ENUM, "default,x11,wayland,headless"), "default");
	GLOBAL_DEF(PropertyInfo(Variant::STRING, "display/display_server/driver.android", PROPERTY_HINT_ENUM, "default,android,headless"), "default");
	GLOBAL_DEF(PropertyInfo(Variant::STRING, "display/display_server/driver.ios", PROPERTY_HINT_ENUM, "default,iOS,headless"), "default");
	GLOBAL_DEF(PropertyInfo(Variant::STRING, "display/display_server/driver.visionos", PROPERTY_HINT_ENUM, "default,visionOS,headless"), "default");
	GLOBAL_DEF(PropertyInfo(Variant::STRING, "display/display_server/driver.macos", PROPERTY_HINT_ENUM, "default,macos,headless"), "default");

	// 17.
	_configure_audio_driver();

	// 18.
	window_orientation = int32_t(GLOBAL_DEF_BASIC("display/window/handheld/orientation", 0));
	window_vsync_mode = int32_t(GLOBAL_DEF_BASIC("display/window/vsync/vsync_mode", 1));
	if (vsync_disabled_by_option) {
		window_vsync_mode = DisplayServer::VSYNC_DISABLED;
	}

	// 19.
	GLOBAL_DEF_RST(PropertyInfo(Variant::INT, "audio/driver/output_latency", PROPERTY_HINT_RANGE, "1,100,1"), 15);
	GLOBAL_DEF_RST("audio/driver/output_latency.web", 50);
	engine_singleton->set_audio_output_latency(int(GLOBAL_GET("audio/driver/output_latency")));

	// 20.
	os->set_environment("MVK_CONFIG_LOG_LEVEL", os->is_stdout_verbose() ? "3" : "1");

	// 21.
	if (frame_delay_msec == 0) {
		frame_delay_msec = int32_t(GLOBAL_DEF(PropertyInfo(Variant::INT, "application/run/frame_delay_msec", PROPERTY_HINT_RANGE, "0,100,1,or_greater"), 0));
	}

	// 22.
	if (audio_output_latency_override >= 1) {
		engine_singleton->set_audio_output_latency(audio_output_latency_override);
	}

	// 23.
	GLOBAL_DEF("display/window/ios/allow_high_refresh_rate", true);
	GLOBAL_DEF("display/window/ios/hide_home_indicator", true);
	GLOBAL_DEF("display/window/ios/hide_status_bar", true);
	GLOBAL_DEF("display/window/ios/suppress_ui_gesture", true);
	_define_xr_settings();
	return OK;
}
