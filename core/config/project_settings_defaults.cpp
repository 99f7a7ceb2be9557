// The store's constructor: the built-in settings that every project has
// before its own files are read, in definition order (which is also their
// built-in order), with their editor descriptions and flags.

#include "core/config/project_settings.h"

#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/io/compression.h"
#include "core/math/vector2i.h"
#include "core/variant/dictionary.h"

namespace {

enum DefFlags {
	BASIC = 1,
	RESTART = 2,
	INTERNAL = 4,
};

void def(const String &p_name, const Variant &p_default, int p_flags = 0) {
	_GLOBAL_DEF(p_name, p_default, p_flags & RESTART, false, p_flags & BASIC, p_flags & INTERNAL);
}

void def(Variant::Type p_type, const String &p_name, PropertyHint p_hint, const String &p_hint_string, const Variant &p_default, int p_flags = 0) {
	_GLOBAL_DEF(PropertyInfo(p_type, p_name, p_hint, p_hint_string), p_default, p_flags & RESTART, false, p_flags & BASIC, p_flags & INTERNAL);
}

} // namespace

void ProjectSettings::_define_input_action(const String &p_action, const Array &p_events) {
	Dictionary action;
	action["deadzone"] = 0.5;
	action["events"] = p_events;
	_GLOBAL_DEF("input/" + p_action, action);
}

void ProjectSettings::register_builtin_input_actions() {
	InputMap *input_map = InputMap::get_singleton();
	if (input_map == nullptr) {
		return;
	}
	// A copy: the table is not walked while settings are being defined.
	const HashMap<String, List<Ref<InputEvent>>> builtins = input_map->get_builtin_actions();
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : builtins) {
		Array events;
		for (const Ref<InputEvent> &event : E.value) {
			events.push_back(Variant(event.ptr()));
		}
		_define_input_action(E.key, events);
	}
}

ProjectSettings::ProjectSettings() {
	// Only one store per run: a second object (a script may ask the class
	// registry for one) stays empty and never replaces the engine's store.
	ERR_FAIL_COND_MSG(singleton != nullptr, "Instantiating a new ProjectSettings singleton is not supported.");
	singleton = this;

	def("application/config/name", "", BASIC);
	def(Variant::DICTIONARY, "application/config/name_localized", PROPERTY_HINT_LOCALIZABLE_STRING, "", Dictionary());
	def(Variant::STRING, "application/config/description", PROPERTY_HINT_MULTILINE_TEXT, "", "", BASIC);
	def("application/config/version", "", BASIC);
	def("application/config/tags", PackedStringArray(), INTERNAL);
	def(Variant::STRING, "application/run/main_scene", PROPERTY_HINT_FILE, "*.ovscn,*.scn,*.res", "", BASIC);
	def("application/run/disable_stdout", false);
	def("application/run/disable_stderr", false);
	def("application/run/print_header", true);
	def("application/run/enable_alt_space_menu", false);
	def("application/config/use_hidden_project_data_directory", true, RESTART);
	def("application/config/use_custom_user_dir", false);
	def("application/config/custom_user_dir_name", "");
	def("application/config/project_settings_override", "");
	def("application/config/disable_project_settings_override", false);
	def("application/run/main_loop_type", "SceneTree");
	def("application/config/auto_accept_quit", true);
	def("application/config/quit_on_go_back", true);

	def(Variant::INT, "accessibility/general/accessibility_support", PROPERTY_HINT_ENUM, "Auto (When Screen Reader is Running),Always Active,Disabled", 0, BASIC);
	def(Variant::INT, "accessibility/general/updates_per_second", PROPERTY_HINT_RANGE, "1,100,1", 60, BASIC);

	def(Variant::INT, "display/window/size/viewport_width", PROPERTY_HINT_RANGE, "1,7680,1,or_greater", 1152, BASIC);
	def(Variant::INT, "display/window/size/viewport_height", PROPERTY_HINT_RANGE, "1,4320,1,or_greater", 648, BASIC);
	def(Variant::INT, "display/window/size/mode", PROPERTY_HINT_ENUM, "Windowed,Minimized,Maximized,Fullscreen,Exclusive Fullscreen", 0, BASIC);
	def(Variant::INT, "display/window/size/initial_position_type", PROPERTY_HINT_ENUM, "Absolute:0,Center of Primary Screen:1,Center of Other Screen:3,Center of Screen With Mouse Pointer:4,Center of Screen With Keyboard Focus:5", 1, BASIC);
	def("display/window/size/initial_position", Vector2i(0, 0), BASIC);
	def(Variant::INT, "display/window/size/initial_screen", PROPERTY_HINT_RANGE, "0,64,1,or_greater", 0, BASIC);
	def("display/window/size/resizable", true, BASIC);
	def("display/window/size/borderless", false, BASIC);
	def("display/window/size/always_on_top", false);
	def("display/window/size/transparent", false);
	def("display/window/size/extend_to_title", false);
	def("display/window/size/no_focus", false);
	def("display/window/size/sharp_corners", false);
	def("display/window/size/minimize_disabled", false);
	def("display/window/size/maximize_disabled", false);
	def(Variant::INT, "display/window/size/window_width_override", PROPERTY_HINT_RANGE, "0,7680,1,or_greater", 0);
	def(Variant::INT, "display/window/size/window_height_override", PROPERTY_HINT_RANGE, "0,4320,1,or_greater", 0);
	def("display/window/energy_saving/keep_screen_on", true);

	def("animation/warnings/check_invalid_track_paths", true);
	def("animation/warnings/check_angle_interpolation_type_conflicting", true);
	def("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", false, RESTART);

	def(Variant::STRING, "audio/buses/default_bus_layout", PROPERTY_HINT_FILE, "*.ovres", "res://default_bus_layout.ovres", BASIC);
	def(Variant::INT, "audio/general/default_playback_type", PROPERTY_HINT_ENUM, "Stream,Sample", 0);
	def(Variant::INT, "audio/general/default_playback_type.web", PROPERTY_HINT_ENUM, "Stream,Sample", 1);
	def("audio/general/text_to_speech", false, RESTART);
	def(Variant::FLOAT, "audio/general/2d_panning_strength", PROPERTY_HINT_RANGE, "0,2,0.01", 0.5, RESTART);
	def(Variant::FLOAT, "audio/general/3d_panning_strength", PROPERTY_HINT_RANGE, "0,2,0.01", 0.5, RESTART);
	def(Variant::INT, "audio/general/ios/session_category", PROPERTY_HINT_ENUM, "Ambient,Multi Route,Play and Record,Playback,Record,Solo Ambient", 0);
	def("audio/general/ios/mix_with_others", false);

	register_builtin_input_actions();

	// Descriptions of settings that other subsystems define later.
	custom_property_info["display/window/handheld/orientation"] = PropertyInfo(Variant::INT, "display/window/handheld/orientation", PROPERTY_HINT_ENUM, "Landscape,Portrait,Reverse Landscape,Reverse Portrait,Sensor Landscape,Sensor Portrait,Sensor");
	def("display/window/subwindows/embed_subwindows", true);
	custom_property_info["display/window/vsync/vsync_mode"] = PropertyInfo(Variant::INT, "display/window/vsync/vsync_mode", PROPERTY_HINT_ENUM, "Disabled,Enabled,Adaptive,Mailbox");
	def("display/window/frame_pacing/android/enable_frame_pacing", true);
	def(Variant::INT, "display/window/frame_pacing/android/swappy_mode", PROPERTY_HINT_ENUM, "pipeline_forced_on,auto_fps_pipeline_forced_on,auto_fps_auto_pipeline", 2);
	custom_property_info["rendering/driver/threads/thread_model"] = PropertyInfo(Variant::INT, "rendering/driver/threads/thread_model", PROPERTY_HINT_ENUM, "Unsafe (deprecated),Safe,Separate");

	def("physics/2d/run_on_separate_thread", false);
	def("physics/3d/run_on_separate_thread", false);

	def(Variant::STRING, "display/window/stretch/mode", PROPERTY_HINT_ENUM, "disabled,canvas_items,viewport", "disabled", BASIC);
	def(Variant::STRING, "display/window/stretch/aspect", PROPERTY_HINT_ENUM, "ignore,keep,keep_width,keep_height,expand", "keep", BASIC);
	def(Variant::FLOAT, "display/window/stretch/scale", PROPERTY_HINT_RANGE, "0.5,8.0,0.01", 1.0, BASIC);
	def(Variant::STRING, "display/window/stretch/scale_mode", PROPERTY_HINT_ENUM, "fractional,integer", "fractional", BASIC);

	def(Variant::INT, "debug/settings/profiler/max_functions", PROPERTY_HINT_RANGE, "128,65535,1", 16384);
	def(Variant::INT, "debug/settings/profiler/max_timestamp_query_elements", PROPERTY_HINT_RANGE, "256,65535,1", 256, RESTART);

	// The compression layer's current values (its initial ones in a fresh process).
	def("compression/formats/zstd/long_distance_matching", Compression::zstd_long_distance_matching);
	def(Variant::INT, "compression/formats/zstd/compression_level", PROPERTY_HINT_RANGE, "1,22,1", Compression::zstd_level);
	def(Variant::INT, "compression/formats/zstd/window_log_size", PROPERTY_HINT_RANGE, "10,30,1", Compression::zstd_window_log_size);
	def(Variant::INT, "compression/formats/zlib/compression_level", PROPERTY_HINT_RANGE, "-1,9,1", Compression::zlib_level);
	def(Variant::INT, "compression/formats/gzip/compression_level", PROPERTY_HINT_RANGE, "-1,9,1", Compression::gzip_level);

	def("debug/settings/crash_handler/message", "Please include this when reporting the bug to the project developer.");
	def("debug/settings/crash_handler/message.editor", "Please include this when reporting the bug on: https://github.com/orvex-engine/orvex/issues");

	def(Variant::INT, "rendering/occlusion_culling/bvh_build_quality", PROPERTY_HINT_ENUM, "Low,Medium,High", 2, RESTART);
	def("rendering/occlusion_culling/jitter_projection", true, RESTART);

	def("internationalization/rendering/force_right_to_left_layout_direction", false, RESTART);
	def(Variant::INT, "internationalization/rendering/root_node_layout_direction", PROPERTY_HINT_ENUM, "Based on Application Locale,Left-to-Right,Right-to-Left,Based on System Locale", 0, BASIC);
	def("internationalization/rendering/root_node_auto_translate", true, BASIC);

	def(Variant::INT, "gui/timers/incremental_search_max_interval_msec", PROPERTY_HINT_RANGE, "0,10000,1,or_greater", 2000);
	def(Variant::FLOAT, "gui/timers/tooltip_delay_sec", PROPERTY_HINT_RANGE, "0,5,0.01,or_greater", 0.5);
	def("gui/common/drag_threshold", 10);
	def("gui/common/snap_controls_to_pixels", true, BASIC);
	def(Variant::INT, "gui/common/show_focus_state_on_pointer_event", PROPERTY_HINT_ENUM, "Never,Control Supports Keyboard Input,Always", 1);
	def("gui/fonts/dynamic_fonts/use_oversampling", true, BASIC);

	def(Variant::INT, "rendering/rendering_device/vsync/frame_queue_size", PROPERTY_HINT_RANGE, "2,3,1", 2, RESTART);
	def(Variant::INT, "rendering/rendering_device/vsync/swapchain_image_count", PROPERTY_HINT_RANGE, "2,4,1", 3, RESTART);
	def(Variant::INT, "rendering/rendering_device/staging_buffer/block_size_kb", PROPERTY_HINT_RANGE, "4,2048,1,or_greater", 256);
	def(Variant::INT, "rendering/rendering_device/staging_buffer/max_size_mb", PROPERTY_HINT_RANGE, "1,1024,1,or_greater", 128);
	def(Variant::INT, "rendering/rendering_device/staging_buffer/texture_upload_region_size_px", PROPERTY_HINT_RANGE, "1,256,1,or_greater", 64);
	def(Variant::INT, "rendering/rendering_device/staging_buffer/texture_download_region_size_px", PROPERTY_HINT_RANGE, "1,256,1,or_greater", 64);
	def("rendering/rendering_device/pipeline_cache/enable", true, RESTART);
	def(Variant::FLOAT, "rendering/rendering_device/pipeline_cache/save_chunk_size_mb", PROPERTY_HINT_RANGE, "0.000001,64.0,0.001,or_greater", 3.0);
	def(Variant::INT, "rendering/rendering_device/vulkan/max_descriptors_per_pool", PROPERTY_HINT_RANGE, "1,256,1,or_greater", 64);
	def("rendering/rendering_device/d3d12/max_resource_descriptors", 65536, RESTART);
	custom_property_info["rendering/rendering_device/d3d12/max_resource_descriptors"] = PropertyInfo(Variant::INT, "rendering/rendering_device/d3d12/max_resource_descriptors", PROPERTY_HINT_RANGE, "512,1000000");
	def("rendering/rendering_device/d3d12/max_sampler_descriptors", 1024, RESTART);
	custom_property_info["rendering/rendering_device/d3d12/max_sampler_descriptors"] = PropertyInfo(Variant::INT, "rendering/rendering_device/d3d12/max_sampler_descriptors", PROPERTY_HINT_RANGE, "256,2048");
	def(Variant::INT, "rendering/rendering_device/d3d12/agility_sdk_version", PROPERTY_HINT_RANGE, "0,10000,1,or_greater,hide_control", 618, RESTART);
	def(Variant::INT, "rendering/textures/canvas_textures/default_texture_filter", PROPERTY_HINT_ENUM, "Nearest,Linear,Linear Mipmap,Nearest Mipmap", 1, BASIC);
	def(Variant::INT, "rendering/textures/canvas_textures/default_texture_repeat", PROPERTY_HINT_ENUM, "Disable,Enable,Mirror", 0, BASIC);

	def("collada/use_ambient", false);

	def("input_devices/pointing/android/enable_long_press_as_right_click", false, BASIC);
	def("input_devices/pointing/android/enable_pan_and_scale_gestures", false, BASIC);
	def(Variant::INT, "input_devices/pointing/android/rotary_input_scroll_axis", PROPERTY_HINT_ENUM, "Horizontal,Vertical", 1, BASIC);
	def("input_devices/pointing/android/override_volume_buttons", false);
	def("input_devices/pointing/android/disable_scroll_deadzone", false, BASIC);

	def("application/config/features", PackedStringArray(), INTERNAL);
	def("internationalization/locale/translation_remaps", PackedStringArray(), INTERNAL);
	def("internationalization/locale/translations", PackedStringArray(), INTERNAL);
	def("internationalization/locale/translations_pot_files", PackedStringArray(), INTERNAL);
	def("internationalization/locale/translation_add_builtin_strings_to_pot", false, INTERNAL);

	def("navigation/world/map_use_async_iterations", true);
	def("navigation/world/region_use_async_iterations", true);
	def("navigation/avoidance/thread_model/avoidance_use_multiple_threads", true);
	def("navigation/avoidance/thread_model/avoidance_use_high_priority_threads", true);
	def("navigation/pathfinding/max_threads", 4);
	def("navigation/baking/use_crash_prevention_checks", true);
	def("navigation/baking/thread_model/baking_use_multiple_threads", true);
	def("navigation/baking/thread_model/baking_use_high_priority_threads", true);
	def("navigation/2d/warnings/navmesh_edge_merge_errors", true);
	def("navigation/2d/warnings/navmesh_cell_size_mismatch", true);
	def("navigation/3d/warnings/navmesh_edge_merge_errors", true);
	def("navigation/3d/warnings/navmesh_cell_size_mismatch", true);

	add_hidden_prefix("input/");
}
