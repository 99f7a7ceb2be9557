#pragma once

// A node that owns a rendering-server viewport and its render target, links
// a 2D canvas and a 3D scenario to it, and is the coordinate frame, input
// target and GUI root for the part of the scene tree below it.
//
// The member definitions are split by area:
//   viewport.cpp                  core: server viewport, worlds, transforms,
//                                 size and oversampling, canvas draw order
//   viewport_input.cpp            the input pipeline
//   viewport_gui.cpp              GUI routing and focus
//   viewport_gui_drag.cpp         drag and drop
//   viewport_gui_hover.cpp        mouse-over tracking
//   viewport_gui_tooltip.cpp      tooltips
//   viewport_subwindows.cpp       embedded sub-windows and their input
//   viewport_picking.cpp          physics object picking
//   viewport_render_settings.cpp  rendering settings
//   viewport_world_3d.cpp         3D world, cameras and audio listeners
//   viewport_bind.cpp             script registration

#include "core/input/input_enums.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2i.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "scene/main/node.h"

class AudioListener2D;
class AudioListener3D;
class Camera2D;
class Camera3D;
class CanvasLayer;
class CollisionObject3D;
class Control;
class InputEvent;
class InputEventMouseMotion;
class Label;
class RenderingServer;
class SceneTreeTimer;
class Texture2D;
class ViewportTexture;
class Window;
class World2D;
class World3D;

class Viewport : public Node {
	OVCLASS(Viewport, Node);

public:
	enum PositionalShadowAtlasQuadrantSubdiv : int32_t {
		SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED,
		SHADOW_ATLAS_QUADRANT_SUBDIV_1,
		SHADOW_ATLAS_QUADRANT_SUBDIV_4,
		SHADOW_ATLAS_QUADRANT_SUBDIV_16,
		SHADOW_ATLAS_QUADRANT_SUBDIV_64,
		SHADOW_ATLAS_QUADRANT_SUBDIV_256,
		SHADOW_ATLAS_QUADRANT_SUBDIV_1024,
		SHADOW_ATLAS_QUADRANT_SUBDIV_MAX,
	};

	enum Scaling3DMode : int32_t {
		SCALING_3D_MODE_BILINEAR,
		SCALING_3D_MODE_FSR,
		SCALING_3D_MODE_FSR2,
		SCALING_3D_MODE_METALFX_SPATIAL,
		SCALING_3D_MODE_METALFX_TEMPORAL,
		SCALING_3D_MODE_MAX,
	};

	enum MSAA : int32_t {
		MSAA_DISABLED,
		MSAA_2X,
		MSAA_4X,
		MSAA_8X,
		MSAA_MAX,
	};

	enum AnisotropicFiltering : int32_t {
		ANISOTROPY_DISABLED,
		ANISOTROPY_2X,
		ANISOTROPY_4X,
		ANISOTROPY_8X,
		ANISOTROPY_16X,
		ANISOTROPY_MAX,
	};

	enum ScreenSpaceAA : int32_t {
		SCREEN_SPACE_AA_DISABLED,
		SCREEN_SPACE_AA_FXAA,
		SCREEN_SPACE_AA_SMAA,
		SCREEN_SPACE_AA_MAX,
	};

	enum RenderInfo : int32_t {
		RENDER_INFO_OBJECTS_IN_FRAME,
		RENDER_INFO_PRIMITIVES_IN_FRAME,
		RENDER_INFO_DRAW_CALLS_IN_FRAME,
		RENDER_INFO_MAX,
	};

	enum RenderInfoType : int32_t {
		RENDER_INFO_TYPE_VISIBLE,
		RENDER_INFO_TYPE_SHADOW,
		RENDER_INFO_TYPE_CANVAS,
		RENDER_INFO_TYPE_MAX,
	};

	enum DebugDraw : int32_t {
		DEBUG_DRAW_DISABLED,
		DEBUG_DRAW_UNSHADED,
		DEBUG_DRAW_LIGHTING,
		DEBUG_DRAW_OVERDRAW,
		DEBUG_DRAW_WIREFRAME,
		DEBUG_DRAW_NORMAL_BUFFER,
		DEBUG_DRAW_VOXEL_GI_ALBEDO,
		DEBUG_DRAW_VOXEL_GI_LIGHTING,
		DEBUG_DRAW_VOXEL_GI_EMISSION,
		DEBUG_DRAW_SHADOW_ATLAS,
		DEBUG_DRAW_DIRECTIONAL_SHADOW_ATLAS,
		DEBUG_DRAW_SCENE_LUMINANCE,
		DEBUG_DRAW_SSAO,
		DEBUG_DRAW_SSIL,
		DEBUG_DRAW_PSSM_SPLITS,
		DEBUG_DRAW_DECAL_ATLAS,
		DEBUG_DRAW_SDFGI,
		DEBUG_DRAW_SDFGI_PROBES,
		DEBUG_DRAW_GI_BUFFER,
		DEBUG_DRAW_DISABLE_LOD,
		DEBUG_DRAW_CLUSTER_OMNI_LIGHTS,
		DEBUG_DRAW_CLUSTER_SPOT_LIGHTS,
		DEBUG_DRAW_CLUSTER_DECALS,
		DEBUG_DRAW_CLUSTER_REFLECTION_PROBES,
		DEBUG_DRAW_OCCLUDERS,
		DEBUG_DRAW_MOTION_VECTORS,
		DEBUG_DRAW_INTERNAL_BUFFER,
	};

	enum DefaultCanvasItemTextureFilter : int32_t {
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX,
	};

	enum DefaultCanvasItemTextureRepeat : int32_t {
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED,
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_ENABLED,
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MIRROR,
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX,
	};

	enum SDFOversize : int32_t {
		SDF_OVERSIZE_100_PERCENT,
		SDF_OVERSIZE_120_PERCENT,
		SDF_OVERSIZE_150_PERCENT,
		SDF_OVERSIZE_200_PERCENT,
		SDF_OVERSIZE_MAX,
	};

	enum SDFScale : int32_t {
		SDF_SCALE_100_PERCENT,
		SDF_SCALE_50_PERCENT,
		SDF_SCALE_25_PERCENT,
		SDF_SCALE_MAX,
	};

	enum VRSMode : int32_t {
		VRS_DISABLED,
		VRS_TEXTURE,
		VRS_XR,
		VRS_MAX,
	};

	enum VRSUpdateMode : int32_t {
		VRS_UPDATE_DISABLED,
		VRS_UPDATE_ONCE,
		VRS_UPDATE_ALWAYS,
		VRS_UPDATE_MAX,
	};

	// The window-manager drag on embedded sub-windows.
	enum SubWindowDragMode : int32_t {
		DRAG_NONE,
		DRAG_MOVE,
		DRAG_CLOSE,
		DRAG_RESIZE,
	};

	// The border of an embedded window being resized: the display server's
	// resize edge plus one, 0 for none.
	enum SubWindowResize : int32_t {
		SUB_WINDOW_RESIZE_DISABLED,
		SUB_WINDOW_RESIZE_TOP_LEFT,
		SUB_WINDOW_RESIZE_TOP,
		SUB_WINDOW_RESIZE_TOP_RIGHT,
		SUB_WINDOW_RESIZE_LEFT,
		SUB_WINDOW_RESIZE_RIGHT,
		SUB_WINDOW_RESIZE_BOTTOM_LEFT,
		SUB_WINDOW_RESIZE_BOTTOM,
		SUB_WINDOW_RESIZE_BOTTOM_RIGHT,
		SUB_WINDOW_RESIZE_MAX,
	};

	// One embedded window of the sub-window stack.
	struct SubWindowEntry {
		Window *window = nullptr; // Not owned.
		RID window_item; // Owned canvas item under embedded_canvas.
		Rect2i popup_safe_rect;
	};

	// The GUI record: focus, mouse and drag state, tooltips, root controls
	// and the embedded-window manager. Pointers are not owned; the control or
	// window they name clears them. Objects that may vanish unnoticed are
	// held by id and looked up at each use.
	struct GUI {
		bool mouse_in_area = false;
		HashMap<int, ObjectID> touch_owners;
		Control *mouse_capture = nullptr;
		// Held by id: script code may free it before the deferred grab runs.
		ObjectID click_focus_request;
		BitField<MouseButtonMask> held_buttons;
		Control *focus_owner = nullptr;
		bool focus_hidden = false;
		ObjectID hovered_id;
		LocalVector<ObjectID> hover_chain;
		bool sending_hover_notifications = false;
		Window *hovered_subwindow = nullptr;
		// Held by id: only in the root window, the native window last under
		// the mouse, which may be freed without telling the root.
		ObjectID window_under_mouse;
		Control *drop_target = nullptr;
		Control *tooltip_target = nullptr;
		Window *tooltip_window = nullptr;
		Label *tooltip_text_label = nullptr;
		String tooltip_shown_text;
		Vector2 tooltip_anchor;
		Vector2 pointer_position;
		Vector2 drag_travel;
		bool drag_decided = false;
		Variant drag_data;
		ObjectID drag_preview_object;
		String drag_description;
		Ref<SceneTreeTimer> tooltip_delay_timer;
		double tooltip_delay_seconds = 0.5;
		bool root_order_dirty = false;
		List<Control *> root_controls;
		int32_t sort_index = 0;
		bool dragging = false;
		bool global_dragging = false;
		bool drag_successful = false;
		Control *pointed_control = nullptr;
		bool embed_subwindows = false;
		int32_t drag_threshold = 10;
		// Canvas parents whose children changed order, by instance id.
		HashSet<ObjectID> canvas_parents_with_dirty_order;

		// The embedded-window manager.
		Window *focused_embedded_window = nullptr;
		Window *currently_dragged_subwindow = nullptr;
		SubWindowDragMode window_drag_mode = DRAG_NONE;
		Vector2 drag_start_mouse;
		Vector2 drag_start_window_position;
		Rect2i close_button_rect;
		bool close_button_hovered = false;
		SubWindowResize resize_edge = SUB_WINDOW_RESIZE_DISABLED;
		Rect2i resize_start_rect;
		Vector<SubWindowEntry> sub_windows;

		GUI();
		~GUI();
	};

	// Key of the per-shape hover map of 2D picking.
	struct ObjectShapePair {
		ObjectID id;
		int shape = 0;

		bool operator==(const ObjectShapePair &p_other) const { return id == p_other.id && shape == p_other.shape; }
		static uint32_t hash(const ObjectShapePair &p_pair);
	};

private:
	friend class ViewportTexture;
	// The window reads the mouse state of its own GUI record and the root's
	// record of the window under the mouse.
	friend class Window;

	Viewport *parent = nullptr; // Not owned.
	// Only on a tooltip popup: the viewport whose GUI made it, by id, as it
	// may be freed first.
	ObjectID tooltip_owner;
	HashSet<CanvasLayer *> canvas_layers; // Not owned; always holds null.

	bool use_oversampling = true;
	float oversampling = 1.0f;
	float oversampling_override = 0.0f;

	RID viewport_rid;
	RID attached_canvas;
	RID embedded_canvas;

	Transform2D canvas_transform;
	Transform2D global_canvas_transform;
	Transform2D stretch_transform;

	Vector2i size = Vector2i(512, 512);
	Vector2 size_2d_override;
	bool storage_allocated = false;

	bool transparent_bg = false;
	bool use_hdr_2d = false;
	bool snap_controls_to_pixels = true;
	bool snap_2d_transforms_to_pixel = false;
	bool snap_2d_vertices_to_pixel = false;

	bool physics_object_picking = false;
	bool physics_object_picking_sort = false;
	bool physics_object_picking_first_only = false;
	List<Ref<InputEvent>> picking_event_queue;
	ObjectID picking_capture_3d;
	ObjectID picking_hover_3d;
	Transform3D picking_last_object_xform;
	Transform3D picking_last_camera_xform;
	ObjectID picking_last_object_id;

	bool handle_input_locally = true;
	bool input_handled_flag = false;

	Ref<World2D> world_2d;

	StringName input_group;
	StringName shortcut_input_group;
	StringName unhandled_input_group;
	StringName unhandled_key_input_group;

	bool disable_3d = false;
	RID render_target_texture;
	DebugDraw debug_draw = DEBUG_DRAW_DISABLED;

	int32_t positional_shadow_atlas_size = 2048;
	bool positional_shadow_atlas_16_bits = true;
	PositionalShadowAtlasQuadrantSubdiv positional_shadow_atlas_quadrant_subdiv[4] = {
		SHADOW_ATLAS_QUADRANT_SUBDIV_MAX,
		SHADOW_ATLAS_QUADRANT_SUBDIV_MAX,
		SHADOW_ATLAS_QUADRANT_SUBDIV_MAX,
		SHADOW_ATLAS_QUADRANT_SUBDIV_MAX,
	};

	MSAA msaa_2d = MSAA_DISABLED;
	MSAA msaa_3d = MSAA_DISABLED;
	ScreenSpaceAA screen_space_aa = SCREEN_SPACE_AA_DISABLED;
	bool use_taa = false;
	Scaling3DMode scaling_3d_mode = SCALING_3D_MODE_BILINEAR;
	float scaling_3d_scale = 1.0f;
	float fsr_sharpness = 0.2f;
	float texture_mipmap_bias = 0.0f;
	AnisotropicFiltering anisotropic_filtering_level = ANISOTROPY_4X;
	bool use_debanding = false;
	float mesh_lod_threshold = 1.0f;
	bool use_occlusion_culling = false;

	Ref<ViewportTexture> own_texture;
	HashSet<ViewportTexture *> bound_textures; // Not owned.

	SDFOversize sdf_oversize = SDF_OVERSIZE_120_PERCENT;
	SDFScale sdf_scale = SDF_SCALE_50_PERCENT;
	uint32_t canvas_cull_mask = 0xffffffff;

	VRSMode vrs_mode = VRS_DISABLED;
	VRSUpdateMode vrs_update_mode = VRS_UPDATE_ONCE;
	Ref<Texture2D> vrs_texture;

	GUI gui;

	DefaultCanvasItemTextureFilter default_canvas_item_texture_filter = DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR;
	DefaultCanvasItemTextureRepeat default_canvas_item_texture_repeat = DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED;

	bool disable_input = false;
	uint64_t processed_event_count = 0;

	AudioListener2D *audio_listener_2d = nullptr; // Not owned.
	bool audio_listener_2d_enabled = false;
	Camera2D *camera_2d = nullptr; // Not owned.

	HashMap<ObjectID, uint64_t> picking_hover_2d;
	HashMap<ObjectShapePair, uint64_t, ObjectShapePair> picking_hover_2d_shapes;

	bool use_xr = false;

	AudioListener3D *audio_listener_3d = nullptr; // Not owned.
	HashSet<AudioListener3D *> audio_listeners_3d; // Not owned.
	bool audio_listener_3d_enabled = false;
	Camera3D *camera_3d = nullptr; // Not owned.
	HashSet<Camera3D *> cameras_3d; // Not owned.

	Ref<World3D> world_3d;
	Ref<World3D> own_world_3d;

	/* Core (viewport.cpp). */

	// The rendering server, when there is one.
	RenderingServer *_server() const;
	void _process_dirty_canvas_parent_orders();
	// Sends NOTIFICATION_WORLD_2D_CHANGED to the canvas items below p_node,
	// not entering viewports that draw in a world of their own.
	void _propagate_world_2d_changed(Node *p_node);
	// Gives every texture bound from a local scene the path from that scene's
	// root to this viewport.
	void _update_viewport_texture_paths();
	// Redraws the canvas items below this viewport after a resize.
	void _update_canvas_items(Node *p_node);
	// The deferred redraw of an embedded window, which may be freed before
	// it runs.
	void _sub_window_update_by_id(ObjectID p_window_id);
	// The ids of the embedded windows, for walks whose callbacks may change
	// the stack.
	LocalVector<ObjectID> _sub_window_ids() const;

	/* Input pipeline (viewport_input.cpp). */

	void _push_unhandled_input_internal(const Ref<InputEvent> &p_event);
	void _gui_cleanup_internal_state(const Ref<InputEvent> &p_event);

	/* GUI routing and focus (viewport_gui.cpp). */

	void _gui_input_event(const Ref<InputEvent> &p_event);
	void _gui_call_input(Control *p_control, const Ref<InputEvent> &p_event);
	Control *_gui_find_control_at_pos(CanvasItem *p_node, const Vector2 &p_global, const Transform2D &p_xform);
	void _post_gui_grab_click_focus();
	bool _can_hide_focus_state();
	void _on_settings_changed();

	/* Drag and drop (viewport_gui_drag.cpp). */

	bool _gui_drop(Control *p_at_control, const Vector2 &p_at_pos, bool p_just_check);
	void _gui_drag_detect(const InputEventMouseMotion *p_motion);
	void _gui_drag_motion(const Vector2 &p_mpos, int &r_shape);

	/* Mouse-over tracking (viewport_gui_hover.cpp). */

	void _drop_mouse_over(Control *p_until_control = nullptr);
	// The deferred form: the "until" control by id, as it may be freed first.
	void _drop_mouse_over_deferred(uint64_t p_until_id);

	/* Tooltips (viewport_gui_tooltip.cpp). */

	void _gui_show_tooltip();
	void _gui_show_tooltip_at(const Vector2i &p_pos);

	/* Embedded sub-windows (viewport_subwindows.cpp). */

	void _sub_window_update_order();
	bool _sub_windows_forward_input(const Ref<InputEvent> &p_event);
	SubWindowResize _sub_window_get_resize_margin(Window *p_subwindow, const Vector2 &p_point);
	int _sub_window_find(Window *p_window) const;

	/* Picking (viewport_picking.cpp). */

	void _collision_object_3d_input_event(CollisionObject3D *p_object, Camera3D *p_camera, const Ref<InputEvent> &p_input_event, const Vector3 &p_pos, const Vector3 &p_normal, int p_shape);
	void _cleanup_mouseover_colliders(bool p_clean_all_frames, bool p_paused_only, uint64_t p_frame_reference = 0);

	/* 3D world (viewport_world_3d.cpp). */

	void _own_world_3d_changed();
	void _propagate_enter_world_3d(Node *p_node);
	void _propagate_exit_world_3d(Node *p_node);
	void _propagate_world_3d_notification(Node *p_node, int p_what);
	// Sends the scenario of find_world_3d() to the server viewport.
	void _push_scenario();
	// At ready: the first registered camera in tree order becomes current
	// when none is.
	void _world_3d_ready();

protected:
	void _notification(int p_what);
	static void _bind_methods();

	/* Used by Window and SubViewport. */

	bool _set_size(const Vector2i &p_size, const Vector2 &p_size_2d_override, bool p_allocated);
	Vector2i _get_size() const;
	Vector2 _get_size_2d_override() const { return size_2d_override; }
	bool _is_size_allocated() const { return storage_allocated; }

	void _push_text_input(const String &p_text, bool p_flag);

public:
	/* Virtual operations, in slot order. */

	virtual void _update_mouse_over(Vector2 p_pos);
	virtual void _mouse_leave_viewport();
	virtual bool _can_consume_input_events() const { return true; }
	virtual Transform2D get_final_transform() const;
	virtual void update_mouse_cursor_state();
	virtual int32_t get_window_id() const = 0;
	virtual bool is_size_2d_override_stretch_enabled() const { return true; }
	virtual Transform2D get_screen_transform_internal(bool p_absolute_position = false) const;
	virtual Transform2D get_popup_base_transform_native() const { return Transform2D(); }
	virtual Transform2D get_popup_base_transform() const { return Transform2D(); }
	virtual Viewport *get_section_root_viewport() const { return nullptr; }
	virtual bool is_attached_in_viewport() const { return false; }
	virtual bool is_sub_viewport() const { return false; }

	/* Core (viewport.cpp). */

	RID get_viewport_rid() const { return viewport_rid; }
	Ref<ViewportTexture> get_texture() const;
	Viewport *get_parent_viewport() const;
	// The window this viewport is shown in: itself for a window, else the
	// nearest window above it.
	Window *get_base_window() const;

	void set_world_2d(const Ref<World2D> &p_world_2d);
	Ref<World2D> get_world_2d() const;
	Ref<World2D> find_world_2d() const;

	void set_canvas_transform(const Transform2D &p_transform);
	Transform2D get_canvas_transform() const { return canvas_transform; }
	void set_global_canvas_transform(const Transform2D &p_transform);
	Transform2D get_global_canvas_transform() const { return global_canvas_transform; }
	Transform2D get_stretch_transform() const { return stretch_transform; }
	// get_screen_transform_internal(false).
	Transform2D get_screen_transform() const;
	Rect2 get_visible_rect() const;

	void set_use_oversampling(bool p_oversampling);
	bool is_using_oversampling() const { return use_oversampling; }
	void set_oversampling_override(float p_oversampling);
	float get_oversampling_override() const { return oversampling_override; }
	float get_oversampling() const { return oversampling; }

	void set_transparent_background(bool p_enable);
	bool has_transparent_background() const { return transparent_bg; }
	void set_use_hdr_2d(bool p_enable);
	bool is_using_hdr_2d() const { return use_hdr_2d; }

	void set_positional_shadow_atlas_size(int p_size);
	int get_positional_shadow_atlas_size() const { return positional_shadow_atlas_size; }
	void set_positional_shadow_atlas_16_bits(bool p_16_bits);
	bool get_positional_shadow_atlas_16_bits() const { return positional_shadow_atlas_16_bits; }
	void set_positional_shadow_atlas_quadrant_subdiv(int p_quadrant, PositionalShadowAtlasQuadrantSubdiv p_subdiv);
	PositionalShadowAtlasQuadrantSubdiv get_positional_shadow_atlas_quadrant_subdiv(int p_quadrant) const;

	void set_default_canvas_item_texture_filter(DefaultCanvasItemTextureFilter p_filter);
	DefaultCanvasItemTextureFilter get_default_canvas_item_texture_filter() const { return default_canvas_item_texture_filter; }
	void set_default_canvas_item_texture_repeat(DefaultCanvasItemTextureRepeat p_repeat);
	DefaultCanvasItemTextureRepeat get_default_canvas_item_texture_repeat() const { return default_canvas_item_texture_repeat; }

	Vector2 get_mouse_position() const;
	void warp_mouse(const Vector2 &p_position);
	Vector2 wrap_mouse_in_rect(const Vector2 &p_relative, const Rect2 &p_rect);

	// The size update after a resize: embedded windows are re-fitted and the
	// canvas items redrawn.
	void update_canvas_items();

	void _canvas_layer_add(CanvasLayer *p_canvas_layer);
	void _canvas_layer_remove(CanvasLayer *p_canvas_layer);
	// A canvas parent whose children changed order is recorded; one deferred
	// pass re-sends the draw index of each of its children.
	void canvas_parent_mark_dirty(Node *p_node);

	/* Input pipeline (viewport_input.cpp). */

	void push_input(const Ref<InputEvent> &p_event, bool p_local_coords = false);
	void push_unhandled_input(const Ref<InputEvent> &p_event, bool p_local_coords = false);
	void push_text_input(const String &p_text);
	void set_input_as_handled();
	bool is_input_handled() const;
	Ref<InputEvent> _make_input_local(const Ref<InputEvent> &ev);
	void set_handle_input_locally(bool p_enable);
	bool is_handling_input_locally() const;
	void _gui_accept_event();
	void set_disable_input(bool p_disable);
	bool is_input_disabled() const;
	Vector2 get_camera_coords(const Vector2 &p_viewport_coords) const;
	Vector2 get_camera_rect_size() const;
	PackedStringArray get_configuration_warnings() const override;

	/* GUI routing and focus (viewport_gui.cpp). */

	Control *gui_find_control(const Vector2 &p_global);
	List<Control *>::Element *_gui_add_root_control(Control *p_control);
	void _gui_remove_root_control(List<Control *>::Element *RI);
	void gui_set_root_order_dirty();
	void _gui_control_grab_focus(Control *p_control, bool p_hide_focus = false);
	bool _gui_control_has_focus(const Control *p_control, bool p_ignore_hidden_focus = false);
	void gui_release_focus();
	void _gui_remove_focus_for_window(Node *p_window);
	Control *gui_get_focus_owner() const;
	Control *gui_get_hovered_control() const;
	void _gui_grab_click_focus(Control *p_control);
	void _gui_hide_control(Control *p_control);
	void _gui_remove_control(Control *p_control);
	void _drop_mouse_focus();
	void gui_reset_canvas_sort_index();
	int gui_get_canvas_sort_index();

	/* Drag and drop (viewport_gui_drag.cpp). */

	void _gui_force_drag(Control *p_base, const Variant &p_data, Control *p_control);
	void _gui_force_drag_start();
	void _gui_force_drag_cancel();
	void _gui_set_drag_preview(Control *p_base, Control *p_control);
	Control *_gui_get_drag_preview();
	void gui_perform_drop_at(const Vector2 &p_pos, Control *p_control = nullptr);
	void _propagate_drag_notification(Node *p_node, int p_what);
	bool gui_is_dragging() const;
	Variant gui_get_drag_data() const;
	bool gui_is_drag_successful() const;
	void gui_cancel_drag();
	void gui_set_drag_description(const String &p_description);
	String gui_get_drag_description() const;
	void set_drag_threshold(int p_threshold);
	int get_drag_threshold() const;

	/* Mouse-over tracking (viewport_gui_hover.cpp). */

	// Chooses which viewport recomputes the hover state for a mouse event
	// given in this viewport's coordinates. A window overriding the virtual
	// form brings this one into scope with a using-declaration.
	void _update_mouse_over(const Ref<InputEvent> &p_event);
	void _gui_update_mouse_over();
	void notify_mouse_entered();
	void notify_mouse_exited();

	/* Tooltips (viewport_gui_tooltip.cpp). */

	void _gui_cancel_tooltip();
	void cancel_tooltip();
	String _gui_get_tooltip(Control *p_control, const Vector2 &p_pos, Control **r_tooltip_owner = nullptr);
	void show_tooltip(Control *p_control);

	/* Embedded sub-windows (viewport_subwindows.cpp). */

	void _sub_window_register(Window *p_window);
	void _sub_window_remove(Window *p_window);
	void _sub_window_grab_focus(Window *p_window);
	void _sub_window_update(Window *p_window);
	void subwindow_set_popup_safe_rect(Window *p_window, const Rect2i &p_rect);
	Rect2i subwindow_get_popup_safe_rect(Window *p_window) const;
	bool is_embedding_subwindows() const;
	void set_embedding_subwindows(bool p_embed);
	TypedArray<Window> get_embedded_subwindows() const;
	void _window_start_drag(Window *p_window);
	void _window_start_resize(SubWindowResize p_edge, Window *p_window);

	/* Picking (viewport_picking.cpp). */

	void set_physics_object_picking(bool p_enable);
	bool get_physics_object_picking() const;
	void set_physics_object_picking_sort(bool p_enable);
	bool get_physics_object_picking_sort() const;
	void set_physics_object_picking_first_only(bool p_enable);
	bool get_physics_object_picking_first_only() const;
	void _process_picking();
	void _drop_physics_mouseover(bool p_paused_only = false);

	/* Rendering settings (viewport_render_settings.cpp). */

	void set_snap_controls_to_pixels(bool p_enable);
	bool is_snap_controls_to_pixels_enabled() const;
	void set_snap_2d_transforms_to_pixel(bool p_enable);
	bool is_snap_2d_transforms_to_pixel_enabled() const;
	void set_snap_2d_vertices_to_pixel(bool p_enable);
	bool is_snap_2d_vertices_to_pixel_enabled() const;
	void set_disable_3d(bool p_disable);
	bool is_3d_disabled() const;
	void set_debug_draw(DebugDraw p_debug_draw);
	DebugDraw get_debug_draw() const;
	void set_msaa_2d(MSAA p_msaa);
	MSAA get_msaa_2d() const;
	void set_msaa_3d(MSAA p_msaa);
	MSAA get_msaa_3d() const;
	void set_screen_space_aa(ScreenSpaceAA p_screen_space_aa);
	ScreenSpaceAA get_screen_space_aa() const;
	void set_use_taa(bool p_use_taa);
	bool is_using_taa() const;
	void set_scaling_3d_mode(Scaling3DMode p_scaling_3d_mode);
	Scaling3DMode get_scaling_3d_mode() const;
	void set_scaling_3d_scale(float p_scaling_3d_scale);
	float get_scaling_3d_scale() const;
	void set_fsr_sharpness(float p_fsr_sharpness);
	float get_fsr_sharpness() const;
	void set_texture_mipmap_bias(float p_texture_mipmap_bias);
	float get_texture_mipmap_bias() const;
	void set_anisotropic_filtering_level(AnisotropicFiltering p_anisotropic_filtering_level);
	AnisotropicFiltering get_anisotropic_filtering_level() const;
	void set_use_debanding(bool p_use_debanding);
	bool is_using_debanding() const;
	void set_mesh_lod_threshold(float p_pixels);
	float get_mesh_lod_threshold() const;
	void set_use_occlusion_culling(bool p_use_occlusion_culling);
	bool is_using_occlusion_culling() const;
	void set_sdf_oversize(SDFOversize p_sdf_oversize);
	SDFOversize get_sdf_oversize() const;
	void set_sdf_scale(SDFScale p_sdf_scale);
	SDFScale get_sdf_scale() const;
	void set_canvas_cull_mask(uint32_t p_canvas_cull_mask);
	uint32_t get_canvas_cull_mask() const;
	void set_canvas_cull_mask_bit(uint32_t p_layer, bool p_enable);
	bool get_canvas_cull_mask_bit(uint32_t p_layer) const;
	void set_vrs_mode(VRSMode p_vrs_mode);
	VRSMode get_vrs_mode() const;
	void set_vrs_update_mode(VRSUpdateMode p_vrs_update_mode);
	VRSUpdateMode get_vrs_update_mode() const;
	void set_vrs_texture(const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_vrs_texture() const;
	void set_use_xr(bool p_use_xr);
	bool is_using_xr();
	int get_render_info(RenderInfoType p_type, RenderInfo p_info);

	/* 3D world, cameras and audio listeners (viewport_world_3d.cpp). */

	void set_as_audio_listener_2d(bool p_enable);
	bool is_audio_listener_2d() const;
	AudioListener2D *get_audio_listener_2d() const;
	Camera2D *get_camera_2d() const;
	void _audio_listener_2d_set(AudioListener2D *p_audio_listener);
	void _audio_listener_2d_remove(AudioListener2D *p_audio_listener);
	void _camera_2d_set(Camera2D *p_camera_2d);
	void assign_next_enabled_camera_2d(const StringName &p_camera_group);

	void set_world_3d(const Ref<World3D> &p_world_3d);
	Ref<World3D> get_world_3d() const;
	Ref<World3D> find_world_3d() const;
	void set_use_own_world_3d(bool p_use_own_world_3d);
	bool is_using_own_world_3d() const;
	void set_as_audio_listener_3d(bool p_enable);
	bool is_audio_listener_3d() const;
	AudioListener3D *get_audio_listener_3d() const;
	Camera3D *get_camera_3d() const;
	bool _audio_listener_3d_add(AudioListener3D *p_listener);
	void _audio_listener_3d_remove(AudioListener3D *p_listener);
	void _audio_listener_3d_set(AudioListener3D *p_listener);
	void _audio_listener_3d_make_next_current(AudioListener3D *p_exclude);
	void _listener_transform_3d_changed_notify();
	bool _camera_3d_add(Camera3D *p_camera);
	void _camera_3d_remove(Camera3D *p_camera);
	void _camera_3d_set(Camera3D *p_camera);
	void _camera_3d_make_next_current(Camera3D *p_exclude);
	void _camera_3d_transform_changed_notify();

	Viewport();
	~Viewport() override;
};

VARIANT_ENUM_CAST(Viewport::PositionalShadowAtlasQuadrantSubdiv);
VARIANT_ENUM_CAST(Viewport::Scaling3DMode);
VARIANT_ENUM_CAST(Viewport::MSAA);
VARIANT_ENUM_CAST(Viewport::AnisotropicFiltering);
VARIANT_ENUM_CAST(Viewport::ScreenSpaceAA);
VARIANT_ENUM_CAST(Viewport::RenderInfo);
VARIANT_ENUM_CAST(Viewport::RenderInfoType);
VARIANT_ENUM_CAST(Viewport::DebugDraw);
VARIANT_ENUM_CAST(Viewport::DefaultCanvasItemTextureFilter);
VARIANT_ENUM_CAST(Viewport::DefaultCanvasItemTextureRepeat);
VARIANT_ENUM_CAST(Viewport::SDFOversize);
VARIANT_ENUM_CAST(Viewport::SDFScale);
VARIANT_ENUM_CAST(Viewport::VRSMode);
VARIANT_ENUM_CAST(Viewport::VRSUpdateMode);
