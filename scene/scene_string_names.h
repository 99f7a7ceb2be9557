#pragma once

// The names that scene code uses again and again (signals, callbacks, theme
// items, groups, metadata, animation names, the path to the parent), interned
// once when the scene layer comes up, so that scene code passes StringName
// values instead of interning text at each use.
//
// Scene registration makes the one record (SceneStringNames::create) before it
// registers any scene class; scene shutdown destroys it as its last step
// (SceneStringNames::free). Members are reached through get_singleton(), for
// example SceneStringNames::get_singleton()->output.

#include "core/string/node_path.h"
#include "core/string/string_name.h"

// Every member in record order: type, member name, text. Members are built in
// this order and released in the reverse order.
#define SCENE_STRING_NAME_LIST(X) \
	X(StringName, resized, "resized") \
	X(StringName, draw, "draw") \
	X(StringName, hidden, "hidden") \
	X(StringName, visibility_changed, "visibility_changed") \
	X(StringName, input_event, "input_event") \
	X(StringName, gui_input, "gui_input") \
	X(StringName, window_input, "window_input") \
	X(StringName, nonclient_window_input, "nonclient_window_input") \
	X(StringName, tree_entered, "tree_entered") \
	X(StringName, tree_exiting, "tree_exiting") \
	X(StringName, tree_exited, "tree_exited") \
	X(StringName, ready, "ready") \
	X(StringName, _ready, "_ready") \
	X(StringName, item_rect_changed, "item_rect_changed") \
	X(StringName, size_flags_changed, "size_flags_changed") \
	X(StringName, minimum_size_changed, "minimum_size_changed") \
	X(StringName, sleeping_state_changed, "sleeping_state_changed") \
	X(StringName, node_configuration_warning_changed, "node_configuration_warning_changed") \
	X(StringName, update, "update") \
	X(StringName, updated, "updated") \
	X(StringName, line_separation, "line_separation") \
	X(StringName, paragraph_separation, "paragraph_separation") \
	X(StringName, font, "font") \
	X(StringName, font_size, "font_size") \
	X(StringName, font_color, "font_color") \
	X(StringName, mouse_entered, "mouse_entered") \
	X(StringName, mouse_exited, "mouse_exited") \
	X(StringName, mouse_shape_entered, "mouse_shape_entered") \
	X(StringName, mouse_shape_exited, "mouse_shape_exited") \
	X(StringName, focus_entered, "focus_entered") \
	X(StringName, focus_exited, "focus_exited") \
	X(StringName, pre_sort_children, "pre_sort_children") \
	X(StringName, sort_children, "sort_children") \
	X(StringName, finished, "finished") \
	X(StringName, animation_finished, "animation_finished") \
	X(StringName, animation_changed, "animation_changed") \
	X(StringName, animation_started, "animation_started") \
	X(StringName, RESET, "RESET") \
	X(StringName, pose_updated, "pose_updated") \
	X(StringName, skeleton_updated, "skeleton_updated") \
	X(StringName, bone_enabled_changed, "bone_enabled_changed") \
	X(StringName, show_rest_only_changed, "show_rest_only_changed") \
	X(StringName, body_shape_entered, "body_shape_entered") \
	X(StringName, body_entered, "body_entered") \
	X(StringName, body_shape_exited, "body_shape_exited") \
	X(StringName, body_exited, "body_exited") \
	X(StringName, area_shape_entered, "area_shape_entered") \
	X(StringName, area_shape_exited, "area_shape_exited") \
	X(StringName, screen_entered, "screen_entered") \
	X(StringName, screen_exited, "screen_exited") \
	X(StringName, _spatial_editor_group, "_spatial_editor_group") \
	X(StringName, _request_gizmo, "_request_gizmo") \
	X(StringName, offset, "offset") \
	X(StringName, rotation_mode, "rotation_mode") \
	X(StringName, rotate, "rotate") \
	X(StringName, h_offset, "h_offset") \
	X(StringName, v_offset, "v_offset") \
	X(StringName, area_entered, "area_entered") \
	X(StringName, area_exited, "area_exited") \
	X(StringName, frame_changed, "frame_changed") \
	X(StringName, texture_changed, "texture_changed") \
	X(StringName, autoplay, "autoplay") \
	X(StringName, blend_times, "blend_times") \
	X(StringName, speed, "speed") \
	X(NodePath, parent_path, "..") \
	X(StringName, default_, "default") \
	X(StringName, output, "output") \
	X(StringName, Master, "Master") \
	X(StringName, theme_changed, "theme_changed") \
	X(StringName, shader, "shader") \
	X(StringName, _shader_overrides_group_, "_shader_overrides_group_") \
	X(StringName, _shader_overrides_group_active_, "_shader_overrides_group_active_") \
	X(StringName, _custom_type_script, "_custom_type_script") \
	X(StringName, pressed, "pressed") \
	X(StringName, id_pressed, "id_pressed") \
	X(StringName, toggled, "toggled") \
	X(StringName, hover, "hover") \
	X(StringName, panel, "panel") \
	X(StringName, item_selected, "item_selected") \
	X(StringName, confirmed, "confirmed") \
	X(StringName, text_changed, "text_changed") \
	X(StringName, text_submitted, "text_submitted") \
	X(StringName, value_changed, "value_changed") \
	X(StringName, Start, "Start") \
	X(StringName, End, "End") \
	X(StringName, state_started, "state_started") \
	X(StringName, state_finished, "state_finished") \
	X(StringName, FlatButton, "FlatButton")

class SceneStringNames {
	static SceneStringNames *singleton;

	SceneStringNames();

public:
// StringName members are interned without the static flag.
#define SCENE_STRING_NAME_MEMBER(m_type, m_name, m_text) m_type m_name{ m_text };
	SCENE_STRING_NAME_LIST(SCENE_STRING_NAME_MEMBER)
#undef SCENE_STRING_NAME_MEMBER

	_FORCE_INLINE_ static SceneStringNames *get_singleton() { return singleton; }

	// Allocates and builds the record and publishes it; a second call keeps
	// the existing record.
	static void create();
	// Destroys the record and clears the singleton; nothing when there is none.
	static void free();

	SceneStringNames(const SceneStringNames &) = delete;
	SceneStringNames &operator=(const SceneStringNames &) = delete;
};
