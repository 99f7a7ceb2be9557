#pragma once

// The base of every GUI widget: a canvas item with a rectangle laid out from
// anchors and offsets against a parent area, a cached minimum size, size flags
// for containers, keyboard focus with traversal, mouse filtering, cursor
// shapes and a shortcut context. Member definitions are split by area:
// control.cpp (data, construction, notifications), control_layout.cpp
// (anchors, offsets, presets, grow directions), control_geometry.cpp
// (position, size, transform, minimum size), control_focus.cpp (focus and
// traversal), control_input.cpp (GUI input, mouse filter, cursor, shortcut
// context), control_theme_calls.cpp and control_theme_owner.cpp (the theme
// owner), control_viewport_calls.cpp (every call into the viewport's GUI
// record). Drag and drop, tooltips, layout direction, theme lookup and the
// script interface exist so far only as the fields and virtual slots other
// classes rely on.

#include "core/input/input_event.h"
#include "core/math/math_defs.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/object/ovvirtual.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/callable.h"
#include "core/variant/typed_array.h"
#include "scene/main/canvas_item.h"
#include "servers/display/display_server.h"
#include "servers/text/text_server.h"

class Font;
class StyleBox;
class Texture2D;
class Theme;
class ThemeOwner;
class Viewport;
class Window;

class Control : public CanvasItem {
	OVCLASS(Control, CanvasItem);

public:
	enum Anchor : int32_t {
		ANCHOR_BEGIN = 0,
		ANCHOR_END = 1,
	};

	enum GrowDirection : int32_t {
		GROW_DIRECTION_BEGIN,
		GROW_DIRECTION_END,
		GROW_DIRECTION_BOTH,
	};

	enum FocusMode : int32_t {
		FOCUS_NONE,
		FOCUS_CLICK,
		FOCUS_ALL,
		FOCUS_ACCESSIBILITY,
	};

	enum FocusBehaviorRecursive : int32_t {
		FOCUS_BEHAVIOR_INHERITED,
		FOCUS_BEHAVIOR_DISABLED,
		FOCUS_BEHAVIOR_ENABLED,
	};

	enum MouseBehaviorRecursive : int32_t {
		MOUSE_BEHAVIOR_INHERITED,
		MOUSE_BEHAVIOR_DISABLED,
		MOUSE_BEHAVIOR_ENABLED,
	};

	enum SizeFlags : int32_t {
		SIZE_SHRINK_BEGIN = 0,
		SIZE_FILL = 1,
		SIZE_EXPAND = 2,
		SIZE_EXPAND_FILL = SIZE_EXPAND | SIZE_FILL,
		SIZE_SHRINK_CENTER = 4,
		SIZE_SHRINK_END = 8,
	};

	enum MouseFilter : int32_t {
		MOUSE_FILTER_STOP,
		MOUSE_FILTER_PASS,
		MOUSE_FILTER_IGNORE,
	};

	enum CursorShape : int32_t {
		CURSOR_ARROW,
		CURSOR_IBEAM,
		CURSOR_POINTING_HAND,
		CURSOR_CROSS,
		CURSOR_WAIT,
		CURSOR_BUSY,
		CURSOR_DRAG,
		CURSOR_CAN_DROP,
		CURSOR_FORBIDDEN,
		CURSOR_VSIZE,
		CURSOR_HSIZE,
		CURSOR_BDIAGSIZE,
		CURSOR_FDIAGSIZE,
		CURSOR_MOVE,
		CURSOR_VSPLIT,
		CURSOR_HSPLIT,
		CURSOR_HELP,
		CURSOR_MAX,
	};

	enum LayoutPreset : int32_t {
		PRESET_TOP_LEFT,
		PRESET_TOP_RIGHT,
		PRESET_BOTTOM_LEFT,
		PRESET_BOTTOM_RIGHT,
		PRESET_CENTER_LEFT,
		PRESET_CENTER_TOP,
		PRESET_CENTER_RIGHT,
		PRESET_CENTER_BOTTOM,
		PRESET_CENTER,
		PRESET_LEFT_WIDE,
		PRESET_TOP_WIDE,
		PRESET_RIGHT_WIDE,
		PRESET_BOTTOM_WIDE,
		PRESET_VCENTER_WIDE,
		PRESET_HCENTER_WIDE,
		PRESET_FULL_RECT,
	};

	enum LayoutPresetMode : int32_t {
		PRESET_MODE_MINSIZE,
		PRESET_MODE_KEEP_WIDTH,
		PRESET_MODE_KEEP_HEIGHT,
		PRESET_MODE_KEEP_SIZE,
	};

	// Values of the hidden "layout_mode" property; not bound.
	enum LayoutMode : int32_t {
		LAYOUT_MODE_POSITION,
		LAYOUT_MODE_ANCHORS,
		LAYOUT_MODE_CONTAINER,
		LAYOUT_MODE_UNCONTROLLED,
	};

	enum LayoutDirection : int32_t {
		LAYOUT_DIRECTION_INHERITED,
		LAYOUT_DIRECTION_APPLICATION_LOCALE,
		LAYOUT_DIRECTION_LTR,
		LAYOUT_DIRECTION_RTL,
		LAYOUT_DIRECTION_SYSTEM_LOCALE,
		LAYOUT_DIRECTION_MAX,
		LAYOUT_DIRECTION_LOCALE = LAYOUT_DIRECTION_APPLICATION_LOCALE,
	};

	enum TextDirection : int32_t {
		TEXT_DIRECTION_AUTO = TextServer::DIRECTION_AUTO,
		TEXT_DIRECTION_LTR = TextServer::DIRECTION_LTR,
		TEXT_DIRECTION_RTL = TextServer::DIRECTION_RTL,
		TEXT_DIRECTION_INHERITED = TextServer::DIRECTION_INHERITED,
	};

	enum {
		NOTIFICATION_RESIZED = 40,
		NOTIFICATION_MOUSE_ENTER = 41,
		NOTIFICATION_MOUSE_EXIT = 42,
		NOTIFICATION_FOCUS_ENTER = 43,
		NOTIFICATION_FOCUS_EXIT = 44,
		NOTIFICATION_THEME_CHANGED = 45,
		NOTIFICATION_SCROLL_BEGIN = 47,
		NOTIFICATION_SCROLL_END = 48,
		NOTIFICATION_LAYOUT_DIRECTION_CHANGED = 49,
		NOTIFICATION_MOUSE_ENTER_SELF = 60,
		NOTIFICATION_MOUSE_EXIT_SELF = 61,
	};

	// The handle the viewport gives a control while it is one of its GUI roots.
	using RootHandle = List<Control *>::Element *;

private:
	struct Data {
		bool initialized = false;

		RootHandle root_handle = nullptr;
		// Set between ENTER_CANVAS and EXIT_CANVAS while the control is a
		// GUI root of its viewport.
		bool gui_root = false;

		Control *parent_control = nullptr;
		Window *parent_window = nullptr;
		CanvasItem *parent_canvas_item = nullptr;
		// The viewport whose "size_changed" the control follows while it has
		// no canvas parent, and the node whose "child_order_changed" it
		// connected as a GUI root; by id, since either may go first.
		ObjectID size_source_viewport;
		ObjectID root_order_parent;

		Callable drag_data_forward;
		Callable can_drop_forward;
		Callable drop_forward;

		LayoutMode stored_layout_mode = LAYOUT_MODE_POSITION;
		bool custom_anchors = false;

		real_t offset[4] = { 0.0, 0.0, 0.0, 0.0 };
		real_t anchor[4] = { ANCHOR_BEGIN, ANCHOR_BEGIN, ANCHOR_BEGIN, ANCHOR_BEGIN };
		FocusMode focus_mode = FOCUS_NONE;
		FocusBehaviorRecursive focus_behavior_recursive = FOCUS_BEHAVIOR_INHERITED;
		bool inherited_focus_enabled = false;
		GrowDirection h_grow = GROW_DIRECTION_END;
		GrowDirection v_grow = GROW_DIRECTION_END;

		real_t rotation = 0.0;
		Vector2 scale = Vector2(1, 1);
		Vector2 pivot_offset;
		Vector2 pivot_offset_ratio;

		Point2 pos_cache;
		Size2 size_cache;
		Size2 minimum_size_cache;
		bool minimum_size_valid = false;
		Size2 last_minimum_size;
		bool minimum_size_check_pending = false;
		bool minimum_size_adjust_blocked = false;

		BitField<SizeFlags> h_size_flags = SIZE_FILL;
		BitField<SizeFlags> v_size_flags = SIZE_FILL;
		real_t expand = 1.0;
		Point2 custom_minimum_size;

		MouseFilter mouse_filter = MOUSE_FILTER_STOP;
		MouseBehaviorRecursive mouse_behavior_recursive = MOUSE_BEHAVIOR_INHERITED;
		bool inherited_mouse_enabled = true;
		bool force_pass_scroll_events = true;

		bool clip_contents = false;
		bool visibility_clip_off = false;

		CursorShape default_cursor = CURSOR_ARROW;

		NodePath focus_neighbor[4];
		NodePath focus_next;
		NodePath focus_prev;

		ObjectID shortcut_context;

		String accessibility_name;
		String accessibility_description;
		DisplayServer::AccessibilityLiveMode accessibility_live = DisplayServer::LIVE_OFF;
		TypedArray<NodePath> accessibility_controls_nodes;
		TypedArray<NodePath> accessibility_described_by_nodes;
		TypedArray<NodePath> accessibility_labeled_by_nodes;
		TypedArray<NodePath> accessibility_flow_to_nodes;

		ThemeOwner *theme_owner = nullptr;
		Ref<Theme> theme;
		StringName theme_type_variation;
		bool bulk_theme_override = false;

		HashMap<StringName, Ref<Texture2D>> theme_icon_override;
		HashMap<StringName, Ref<StyleBox>> theme_style_override;
		HashMap<StringName, Ref<Font>> theme_font_override;
		HashMap<StringName, int> theme_font_size_override;
		HashMap<StringName, Color> theme_color_override;
		HashMap<StringName, int> theme_constant_override;

		mutable HashMap<StringName, Ref<Texture2D>> theme_icon_cache;
		mutable HashMap<StringName, Ref<StyleBox>> theme_style_cache;
		mutable HashMap<StringName, Ref<Font>> theme_font_cache;
		mutable HashMap<StringName, int> theme_font_size_cache;
		mutable HashMap<StringName, Color> theme_color_cache;
		mutable HashMap<StringName, int> theme_constant_cache;

		LayoutDirection layout_dir = LAYOUT_DIRECTION_INHERITED;
		mutable bool is_rtl_dirty = true;
		mutable bool is_rtl = false;
		bool localize_numeral_system = true;

		String tooltip;
		AutoTranslateMode tooltip_auto_translate_mode = AUTO_TRANSLATE_MODE_INHERIT;
	};

	Data data;

	// Class-wide root layout direction, set once from the project settings.
	static int root_layout_direction;

	/* Viewport GUI record. The viewport keeps focus ownership, hover state and
	 * root registration; these are the only places that reach it, so that the
	 * calls are wired up in one spot (control_viewport_calls.cpp). */
	bool _viewport_control_has_focus(bool p_ignore_hidden_focus) const;
	void _viewport_grab_focus(bool p_hide_focus);
	void _viewport_release_focus();
	void _viewport_control_removed();
	void _viewport_control_hidden();
	void _viewport_update_mouse_over();
	void _viewport_grab_click_focus();
	void _viewport_accept_event();
	void _viewport_warp_mouse(const Vector2 &p_position);
	void _viewport_update_cursor();
	bool _viewport_snap_controls_to_pixels() const;
	RootHandle _viewport_add_root_control();
	void _viewport_remove_root_control(RootHandle p_handle);
	void _viewport_connect_root_order(Node *p_parent);
	void _viewport_disconnect_root_order(Node *p_parent);
	void _viewport_connect_size_changed(Viewport *p_viewport);
	void _viewport_disconnect_size_changed(Viewport *p_viewport);
	Control *_viewport_focus_owner() const;
	void _viewport_show_tooltip();
	void _viewport_cancel_tooltip();
	bool _viewport_is_dragging() const;
	Variant _viewport_drag_data() const;
	String _viewport_drag_description() const;
	static bool _window_wraps_controls(const Window *p_window);
	static void _window_child_controls_changed(Window *p_window);

	/* Data, construction and notifications (control.cpp). */
	void _enter_canvas();
	void _exit_canvas();
	void _on_parented();
	void _accessibility_update();
	void _accessibility_action_grab_focus(const Variant &p_data);
	void _accessibility_action_release_focus(const Variant &p_data);
	void _accessibility_action_scroll_into_view(const Variant &p_data);
	static void _notification_require_viewport(Viewport *viewport);

	/* Layout (control_layout.cpp). */
	void _set_anchor(Side p_side, real_t p_anchor);
	void _compute_anchors(Rect2 p_rect, const real_t p_offsets[4], real_t (&r_anchors)[4]);
	void _rect_to_offsets(Rect2 p_rect, const real_t p_anchors[4], real_t (&r_offsets)[4]);
	void _set_layout_mode(LayoutMode p_mode);
	LayoutMode _get_layout_mode() const;
	LayoutMode _get_default_layout_mode() const;
	void _set_anchors_layout_preset(int p_preset);
	int _get_anchors_layout_preset() const;

	/* Geometry (control_geometry.cpp). */
	void _set_position(const Point2 &p_point);
	void _set_global_position(const Point2 &p_point);
	void _set_size(const Size2 &p_size);
	void _check_minimum_size_change();
	Transform2D _get_internal_transform() const;
	void _transform_input_changed();

	/* Focus (control_focus.cpp). */
	bool _is_focus_recursively_enabled() const;
	bool _screen_reader_active() const;
	bool _compute_inherited_focus_state() const;
	void _propagate_focus_behavior_visit(bool p_enabled, bool p_first);
	Control *_next_control(Control *p_from) const;
	Control *_first_focusable_child(Control *p_from) const;
	Control *_last_focusable_descendant(Control *p_from) const;
	void _window_find_focus_neighbor(const Vector2 &p_dir, Node *p_at, const Rect2 &p_rect, const Rect2 &p_clamp, real_t p_min, real_t &r_closest_dist_squared, Control **r_closest);

	/* Input (control_input.cpp). */
	bool _is_mouse_recursively_enabled() const;
	bool _compute_inherited_mouse_state() const;
	void _propagate_mouse_behavior_visit(bool p_enabled, bool p_first);

	/* Theme owner steps of construction and tree life (control_theme_calls.cpp). */
	void _theme_owner_create();
	void _theme_owner_destroy();
	void _theme_owner_enter_tree();
	void _theme_owner_exit_tree();
	void _theme_owner_parented();
	void _theme_owner_unparented();
	void _clear_theme_item_caches();
	void _on_own_theme_changed();

protected:
	void _notification(int p_what);
	static void _bind_methods();
#ifndef DISABLE_DEPRECATED
	static void _bind_compatibility_methods();
#endif
	void _validate_property(PropertyInfo &p_property) const;
	bool _property_can_revert(const StringName &p_name) const;
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const;

	void on_parent_top_level_changed() override;

	// The script and extension overrides, each with its cached lookup.
	OVVIRTUAL_RC(bool, _has_point, Vector2)
	OVVIRTUAL_RC(TypedArray<Vector3i>, _structured_text_parser, Array, String)
	OVVIRTUAL_RC(Vector2, _get_minimum_size)
	OVVIRTUAL_RC(String, _get_tooltip, Vector2)
	OVVIRTUAL_R(Variant, _get_drag_data, Vector2)
	OVVIRTUAL_RC(bool, _can_drop_data, Vector2, Variant)
	OVVIRTUAL(_drop_data, Vector2, Variant)
	OVVIRTUAL_RC(Object *, _make_custom_tooltip, String)
	OVVIRTUAL_RC(String, _accessibility_get_contextual_info)
	OVVIRTUAL_RC(String, _get_accessibility_container_name, const Node *)
	OVVIRTUAL(_gui_input, Ref<InputEvent>)

public:
	/* Virtual operations that Control adds, in slot order. */
	virtual void _update_theme_item_cache();
	virtual TypedArray<Vector3i> structured_text_parser(TextServer::StructuredTextParser p_parser_type, const Array &p_args, const String &p_text) const;
	virtual bool is_text_field() const;
	virtual Size2 get_minimum_size() const;
	virtual Size2 get_combined_minimum_size() const;
	virtual void gui_input(const Ref<InputEvent> &p_event);
	virtual bool has_point(const Point2 &p_point) const;
	virtual void set_drag_forwarding(const Callable &p_drag, const Callable &p_can_drop, const Callable &p_drop);
	virtual Variant get_drag_data(const Point2 &p_point);
	virtual bool can_drop_data(const Point2 &p_point, const Variant &p_data) const;
	virtual void drop_data(const Point2 &p_point, const Variant &p_data);
	virtual String get_accessibility_container_name(const Node *p_node) const;
	virtual CursorShape get_cursor_shape(const Point2 &p_pos = Point2()) const;
	virtual bool is_layout_rtl() const;
	virtual String get_tooltip(const Point2 &p_pos) const;
	// The tooltip text (control_tooltip.cpp; the least the viewport's tooltips need).
	void set_tooltip_text(const String &p_text);
	String get_tooltip_text() const;
	virtual Control *make_custom_tooltip(const String &p_text) const;
	virtual String accessibility_get_contextual_info() const;

	/* Drag and drop started from script (control_drag.cpp). */
	void force_drag(const Variant &p_data, Control *p_control);
	void set_drag_preview(Control *p_control);
	bool is_drag_successful() const;
	void accessibility_drag();
	void accessibility_drop();

	/* Inherited slots. */
	void reparent(Node *p_parent, bool p_keep_global_transform = true) override;
	Transform2D get_transform() const override;
	Rect2 get_anchor_rect() const override { return get_child_layout_rect(); }

	/* Data, construction and notifications (control.cpp). */
	Control *get_parent_control() const { return data.parent_control; }
	Window *get_parent_window() const { return data.parent_window; }
	Control *get_topmost_control() const;
	// True between ENTER_CANVAS and EXIT_CANVAS while the control is a GUI
	// root of its viewport.
	bool is_gui_root() const { return data.gui_root; }
	RootHandle get_root_handle() const { return data.root_handle; }
	// Delivers a GUI event: the "gui_input" signal, the script override, then
	// the native handler, each only while the control is alive, in the tree
	// and the input is not handled.
	void _dispatch_gui_input(const Ref<InputEvent> &p_event);
	// Re-runs the canvas exit and enter steps so that root registration
	// follows a change of top level.
	void _on_parent_top_level_changed();
	// Accessibility actions: show this control's tooltip now, or hide the
	// viewport's tooltip.
	void _accessibility_action_show_tooltip(const Variant &p_data);
	void _accessibility_action_hide_tooltip(const Variant &p_data);
	// The slot connected to the parent area's change signal.
	void _recompute_rect();
	Ref<Theme> get_theme() const;
	/* The control's own theme and its theme owner (control_theme_owner.cpp). */
	void set_theme(const Ref<Theme> &p_theme);
	void set_theme_type_variation(const StringName &p_theme_type);
	StringName get_theme_type_variation() const;
	ThemeOwner *get_theme_owner() const { return data.theme_owner; }
	void set_theme_owner_node(Node *p_node) const;
	Node *get_theme_owner_node() const;
	bool has_theme_owner_node() const;
	bool is_initialized() const { return data.initialized; }
	static void set_class_root_layout_direction(int p_root_dir);
	static int get_class_root_layout_direction() { return root_layout_direction; }

	/* Layout: anchors, offsets, presets, grow directions (control_layout.cpp). */
	Rect2 _get_parent_layout_rect() const;
	Size2 get_parent_area_size() const;

	void set_anchor(Side p_side, real_t p_anchor, bool p_keep_offset = false, bool p_push_opposite_anchor = true);
	real_t get_anchor(Side p_side) const;
	void set_offset(Side p_side, real_t p_value);
	real_t get_offset(Side p_side) const;
	void set_anchor_and_offset(Side p_side, real_t p_anchor, real_t p_pos, bool p_push_opposite_anchor = false);

	void set_begin(const Point2 &p_point);
	Point2 get_begin() const;
	void set_end(const Point2 &p_point);
	Point2 get_end() const;

	void set_h_grow_direction(GrowDirection p_direction);
	GrowDirection get_h_grow_direction() const;
	void set_v_grow_direction(GrowDirection p_direction);
	GrowDirection get_v_grow_direction() const;

	void set_anchors_preset(LayoutPreset p_preset, bool p_keep_offsets = false);
	void set_offsets_preset(LayoutPreset p_preset, LayoutPresetMode p_resize_mode = PRESET_MODE_MINSIZE, int p_margin = 0);
	void set_anchors_and_offsets_preset(LayoutPreset p_preset, LayoutPresetMode p_resize_mode = PRESET_MODE_MINSIZE, int p_margin = 0);

	// The anchor property setter: keeps offsets and pushes the opposite anchor.
	void set_anchor_keep_offset(Side p_side, real_t p_anchor) { _set_anchor(p_side, p_anchor); }

	// The hidden layout properties, exposed for the property interface.
	LayoutMode get_layout_mode() const { return _get_layout_mode(); }
	void set_layout_mode(LayoutMode p_mode) { _set_layout_mode(p_mode); }
	LayoutMode get_stored_layout_mode() const { return data.stored_layout_mode; }
	int get_anchors_layout_preset() const { return _get_anchors_layout_preset(); }
	void set_anchors_layout_preset(int p_preset) { _set_anchors_layout_preset(p_preset); }

	/* Geometry: position, size, transform, minimum size (control_geometry.cpp). */
	void set_position(const Point2 &p_point, bool p_keep_offsets = false);
	Point2 get_position() const;
	void set_global_position(const Point2 &p_point, bool p_keep_offsets = false);
	Point2 get_global_position() const;
	Point2 get_screen_position() const;
	void set_size(const Size2 &p_size, bool p_keep_offsets = false);
	Size2 get_size() const;
	void reset_size();
	void set_rect(const Rect2 &p_rect); // Reset anchors to begin and set rect, for faster container children sorting.
	Rect2 get_rect() const;
	Rect2 get_global_rect() const;
	Rect2 get_screen_rect() const;
	Rect2 get_child_layout_rect() const;

	void set_rotation(real_t p_radians);
	void set_rotation_degrees(real_t p_degrees);
	real_t get_rotation() const;
	real_t get_rotation_degrees() const;
	void set_scale(const Vector2 &p_scale);
	Vector2 get_scale() const;
	void set_pivot_offset(const Vector2 &p_pivot);
	Vector2 get_pivot_offset() const;
	void set_pivot_offset_ratio(const Vector2 &p_ratio);
	Vector2 get_pivot_offset_ratio() const;
	Vector2 get_combined_pivot_offset() const;

	void _push_canvas_transform();

	void set_custom_minimum_size(const Size2 &p_custom);
	Size2 get_custom_minimum_size() const;
	void update_minimum_size();
	void set_minimum_size_adjust_blocked(bool p_blocked);
	bool is_minimum_size_adjust_blocked() const { return data.minimum_size_adjust_blocked; }

	void set_h_size_flags(BitField<SizeFlags> p_flags);
	BitField<SizeFlags> get_h_size_flags() const;
	void set_v_size_flags(BitField<SizeFlags> p_flags);
	BitField<SizeFlags> get_v_size_flags() const;
	void set_stretch_ratio(real_t p_ratio);
	real_t get_stretch_ratio() const;

	void set_clip_contents(bool p_clip);
	bool is_clipping_contents();
	void set_visibility_clip_off(bool p_off);
	bool is_visibility_clip_off() const;

	/* Focus and focus traversal (control_focus.cpp). */
	void set_focus_mode(FocusMode p_focus_mode);
	FocusMode get_focus_mode() const;
	FocusMode get_focus_mode_with_override() const;
	void set_focus_behavior_recursive(FocusBehaviorRecursive p_focus_behavior_recursive);
	FocusBehaviorRecursive get_focus_behavior_recursive() const;
	bool has_focus(bool p_ignore_hidden_focus = false) const;
	void grab_focus(bool p_hide_focus = false);
	void release_focus();
	void grab_click_focus();
	bool can_take_focus() const;
	// Hands the effective focus state down the subtree, releasing focus where
	// it becomes disabled.
	void propagate_focus_behavior(bool p_enabled, bool p_force = false);

	Control *find_next_valid_focus() const;
	Control *find_prev_valid_focus() const;
	Control *find_valid_focus_neighbor(Side p_side) const;
	Control *_get_focus_neighbor(Side p_side, int p_count = 0);

	void set_focus_neighbor(Side p_side, const NodePath &p_neighbor);
	NodePath get_focus_neighbor(Side p_side) const;
	void set_focus_next(const NodePath &p_next);
	NodePath get_focus_next() const;
	void set_focus_previous(const NodePath &p_prev);
	NodePath get_focus_previous() const;

#ifndef DISABLE_DEPRECATED
	bool _has_focus_compat() const { return has_focus(false); }
	void _grab_focus_compat() { grab_focus(false); }
#endif

	/* GUI input, mouse filter, cursor, shortcut context (control_input.cpp). */
	void accept_event();
	void set_mouse_filter(MouseFilter p_filter);
	MouseFilter get_mouse_filter() const;
	MouseFilter get_mouse_filter_with_override() const;
	void set_mouse_behavior_recursive(MouseBehaviorRecursive p_mouse_behavior_recursive);
	MouseBehaviorRecursive get_mouse_behavior_recursive() const;
	void propagate_mouse_behavior(bool p_enabled);
	void set_force_pass_scroll_events(bool p_force_pass_scroll_events);
	bool is_force_pass_scroll_events() const;
	void warp_mouse(const Point2 &p_position);
	void set_default_cursor_shape(CursorShape p_shape);
	CursorShape get_default_cursor_shape() const;
	void set_shortcut_context(const Node *p_node);
	Node *get_shortcut_context() const;
	bool focus_owner_in_shortcut_context() const;

	Control();
	~Control() override;
};

VARIANT_ENUM_CAST(Control::Anchor);
VARIANT_ENUM_CAST(Control::GrowDirection);
VARIANT_ENUM_CAST(Control::FocusMode);
VARIANT_ENUM_CAST(Control::FocusBehaviorRecursive);
VARIANT_ENUM_CAST(Control::MouseBehaviorRecursive);
VARIANT_BITFIELD_CAST(Control::SizeFlags);
VARIANT_ENUM_CAST(Control::MouseFilter);
VARIANT_ENUM_CAST(Control::CursorShape);
VARIANT_ENUM_CAST(Control::LayoutPreset);
VARIANT_ENUM_CAST(Control::LayoutPresetMode);
VARIANT_ENUM_CAST(Control::LayoutDirection);
VARIANT_ENUM_CAST(Control::TextDirection);
