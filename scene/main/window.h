#pragma once

// A viewport the user sees as a window: native, when it owns a window of the
// display server, or embedded, when an ancestor viewport that embeds
// sub-windows draws it and feeds it input. The scene tree's root is the main
// window, which takes over the display server's main window.
//
// Member definitions are split by area: window.cpp (core: native windows,
// visibility, events, input, notifications, accessibility, virtual answers),
// window_transient.cpp (transient and exclusive windows, focus),
// window_size.cpp (size limits and content scaling), window_popup.cpp
// (popups and placement), window_theme.cpp and window_theme_items.cpp
// (theme owner, lookups and overrides), window_layout.cpp (layout
// direction, translation and accessibility properties).

#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2i.h"
#include "core/object/ovvirtual.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/variant/variant.h"
#include "scene/main/viewport.h"
#include "scene/resources/theme.h"
#include "servers/display/display_server.h"

class Font;
class InputEvent;
class StyleBox;
class Texture2D;
class ThemeDB;
class ThemeOwner;

class Window : public Viewport {
	OVCLASS(Window, Viewport);

public:
	// Values of DisplayServer::WindowMode.
	enum Mode : int32_t {
		MODE_WINDOWED = DisplayServer::WINDOW_MODE_WINDOWED,
		MODE_MINIMIZED = DisplayServer::WINDOW_MODE_MINIMIZED,
		MODE_MAXIMIZED = DisplayServer::WINDOW_MODE_MAXIMIZED,
		MODE_FULLSCREEN = DisplayServer::WINDOW_MODE_FULLSCREEN,
		MODE_EXCLUSIVE_FULLSCREEN = DisplayServer::WINDOW_MODE_EXCLUSIVE_FULLSCREEN,
	};

	// Values of DisplayServer::WindowFlags.
	enum Flags : int32_t {
		FLAG_RESIZE_DISABLED = DisplayServer::WINDOW_FLAG_RESIZE_DISABLED,
		FLAG_BORDERLESS = DisplayServer::WINDOW_FLAG_BORDERLESS,
		FLAG_ALWAYS_ON_TOP = DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP,
		FLAG_TRANSPARENT = DisplayServer::WINDOW_FLAG_TRANSPARENT,
		FLAG_NO_FOCUS = DisplayServer::WINDOW_FLAG_NO_FOCUS,
		FLAG_POPUP = DisplayServer::WINDOW_FLAG_POPUP,
		FLAG_EXTEND_TO_TITLE = DisplayServer::WINDOW_FLAG_EXTEND_TO_TITLE,
		FLAG_MOUSE_PASSTHROUGH = DisplayServer::WINDOW_FLAG_MOUSE_PASSTHROUGH,
		FLAG_SHARP_CORNERS = DisplayServer::WINDOW_FLAG_SHARP_CORNERS,
		FLAG_EXCLUDE_FROM_CAPTURE = DisplayServer::WINDOW_FLAG_EXCLUDE_FROM_CAPTURE,
		FLAG_POPUP_WM_HINT = DisplayServer::WINDOW_FLAG_POPUP_WM_HINT,
		FLAG_MINIMIZE_DISABLED = DisplayServer::WINDOW_FLAG_MINIMIZE_DISABLED,
		FLAG_MAXIMIZE_DISABLED = DisplayServer::WINDOW_FLAG_MAXIMIZE_DISABLED,
		FLAG_MAX = DisplayServer::WINDOW_FLAG_MAX,
	};

	enum ContentScaleMode : int32_t {
		CONTENT_SCALE_MODE_DISABLED,
		CONTENT_SCALE_MODE_CANVAS_ITEMS,
		CONTENT_SCALE_MODE_VIEWPORT,
	};

	enum ContentScaleAspect : int32_t {
		CONTENT_SCALE_ASPECT_IGNORE,
		CONTENT_SCALE_ASPECT_KEEP,
		CONTENT_SCALE_ASPECT_KEEP_WIDTH,
		CONTENT_SCALE_ASPECT_KEEP_HEIGHT,
		CONTENT_SCALE_ASPECT_EXPAND,
	};

	enum ContentScaleStretch : int32_t {
		CONTENT_SCALE_STRETCH_FRACTIONAL,
		CONTENT_SCALE_STRETCH_INTEGER,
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

	enum WindowInitialPosition : int32_t {
		WINDOW_INITIAL_POSITION_ABSOLUTE,
		WINDOW_INITIAL_POSITION_CENTER_PRIMARY_SCREEN,
		WINDOW_INITIAL_POSITION_CENTER_MAIN_WINDOW_SCREEN,
		WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN,
		WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_MOUSE_FOCUS,
		WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_KEYBOARD_FOCUS,
	};

	enum {
		NOTIFICATION_VISIBILITY_CHANGED = 30,
		NOTIFICATION_POPUP_SHOWN = 31,
		NOTIFICATION_THEME_CHANGED = 32,
	};

	// The theme items the window draws with, refreshed from the theme.
	struct ThemeCache {
		Ref<StyleBox> embedded_border;
		Ref<StyleBox> embedded_unfocused_border;
		Ref<Font> title_font;
		int32_t title_font_size = 0;
		Color title_color = Color(0, 0, 0, 1);
		int32_t title_height = 0;
		Color title_outline_modulate = Color(0, 0, 0, 1);
		int32_t title_outline_size = 0;
		Ref<Texture2D> close;
		Ref<Texture2D> close_pressed;
		int32_t close_h_offset = 0;
		int32_t close_v_offset = 0;
		int32_t resize_margin = 0;
	};

private:
	// The embedder drives an embedded window's callbacks (focus, input,
	// rectangle changes, close requests).
	friend class Viewport;

	DisplayServer::WindowID window_id = DisplayServer::INVALID_WINDOW_ID;
	bool postinitialized = false;

	String title;
	String displayed_title;
	int current_screen = 0;
	Vector2i position;
	Vector2i size = Vector2i(100, 100);
	Vector2i min_size;
	Vector2i max_size;
	PackedVector2Array mouse_passthrough_polygon;
	Mode mode = MODE_WINDOWED;
	bool flags[FLAG_MAX] = {};
	bool visible = true;
	bool focused = false;
	WindowInitialPosition initial_position = WINDOW_INITIAL_POSITION_ABSOLUTE;
	bool force_native = false;

	bool transient = false;
	bool transient_to_focused = false;
	bool exclusive = false;
	bool wrap_controls = false;
	bool child_controls_update_pending = false;
	bool embedded_update_pending = false;
	bool fit_inside_embedder = false;
	bool unparent_when_invisible = false;
	bool keep_title_visible = false;
	LayoutDirection layout_direction = LAYOUT_DIRECTION_INHERITED;

	Vector2i content_scale_size;
	ContentScaleMode content_scale_mode = CONTENT_SCALE_MODE_DISABLED;
	ContentScaleAspect content_scale_aspect = CONTENT_SCALE_ASPECT_IGNORE;
	ContentScaleStretch content_scale_stretch = CONTENT_SCALE_STRETCH_FRACTIONAL;
	float content_scale_factor = 1.0f;

	RID accessibility_title_element;
	RID live_announcement_element;
	String live_announcement;
	String accessibility_name;
	String accessibility_description;

	Vector2i effective_max_size;
	Rect2i nonclient_area;

	// Transient links. Both sides are kept in step: a parent that leaves the
	// tree or is destroyed unlinks its children, so no pointer outlives the
	// window it points to.
	Window *transient_parent = nullptr;
	Window *exclusive_child = nullptr;
	HashSet<Window *> transient_child_set;

	// The theme lookup of the window; its own theme, variation and overrides.
	ThemeOwner *theme_owner = nullptr;
	Ref<Theme> theme;
	StringName theme_type_variation;
	bool bulk_theme_override = false;
	HashMap<StringName, Ref<Texture2D>> icon_overrides;
	HashMap<StringName, Ref<StyleBox>> stylebox_overrides;
	HashMap<StringName, Ref<Font>> font_overrides;
	HashMap<StringName, int32_t> font_size_overrides;
	HashMap<StringName, Color> color_overrides;
	HashMap<StringName, int32_t> constant_overrides;
	mutable HashMap<StringName, HashMap<StringName, Ref<Texture2D>>> icon_cache;
	mutable HashMap<StringName, HashMap<StringName, Ref<StyleBox>>> stylebox_cache;
	mutable HashMap<StringName, HashMap<StringName, Ref<Font>>> font_cache;
	mutable HashMap<StringName, HashMap<StringName, int32_t>> font_size_cache;
	mutable HashMap<StringName, HashMap<StringName, Color>> color_cache;
	mutable HashMap<StringName, HashMap<StringName, int32_t>> constant_cache;

	ThemeCache theme_cache;

	// The viewport drawing the window while it is shown embedded.
	Viewport *embedder = nullptr;
	Transform2D content_scale_transform;
	bool mouse_in_window = false;

	// The window holding the focus; null when none.
	static Window *focused_window;

	/* Core (window.cpp). */

	Viewport *_get_embedder() const;
	void _make_window();
	void _clear_window();
	void _update_from_window();
	void _update_window_callbacks();
	void _rect_changed_callback(const Rect2i &p_callback);
	void _event_callback(DisplayServer::WindowEvent p_event);
	void _window_input(const Ref<InputEvent> &p_ev);
	void _window_input_text(const String &p_text);
	void _window_drop_files(const Vector<String> &p_files);
	void _propagate_window_notification(Node *p_node, int p_notification);
	void _update_displayed_title();
	// What the embedder's border adds around a visible embedded window.
	Vector2i _embedded_border_offset() const;
	Vector2i _embedded_border_size() const;
	void _show_embedded(Viewport *p_embedder);
	void _accessibility_update();
	void _accessibility_activate();
	void _accessibility_deactivate();
	void _accessibility_subtree_nodes(LocalVector<Node *> &r_nodes);

	/* Transient, exclusive and focus (window_transient.cpp). */

	void _make_transient();
	void _detach_from_transient_parent();
	void _set_transient_exclusive_child(bool p_clear_invalid = false);
	// Unlinks every transient child; run when this window leaves the tree
	// or is destroyed.
	void _clear_transient_children();
	void _accessibility_action_grab_focus(const Variant &p_data);

	/* Size and content scaling (window_size.cpp). */

	void _update_child_controls();
	// The largest viewport the renderer allows; (0, 0) for no limit.
	static Vector2i _viewport_size_limit();

	/* Theme (window_theme.cpp, window_theme_items.cpp). */

	// The handler of the window's own theme's "changed" signal.
	void _on_own_theme_changed();
	void _theme_changed();
	void _notify_theme_override_changed();
	// Disconnects the "changed" signals of the overriding resources.
	void _disconnect_theme_overrides();
	// Binds the theme items of the window's cache unless the database has them.
	static void _bind_theme_items(ThemeDB *p_db);
	void _update_embedded_window();

protected:
	void _notification(int p_what);
	static void _bind_methods();
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	void _validate_property(PropertyInfo &p_property) const;

	void add_child_notify(Node *p_child) override;
	void remove_child_notify(Node *p_child) override;

	/* Operations that Window adds, in slot order. */

	virtual Rect2i _popup_adjust_rect() const { return Rect2i(); }
	virtual void _popup_base(const Rect2i &p_screen_rect = Rect2i());
	virtual void _before_popup() {}
	virtual void _after_popup() {}
	virtual void _update_theme_item_cache();
	// Sees every input event before the viewport; the popup class uses it.
	virtual void _preview_window_input(const Ref<InputEvent> &p_event) {}

	OVVIRTUAL_RC(Vector2, _get_contents_minimum_size)

public:
	/* Answers to the viewport's virtual operations. */

	using Viewport::_update_mouse_over;
	void _update_mouse_over(Vector2 p_pos) override;
	void _mouse_leave_viewport() override;
	bool _can_consume_input_events() const override;
	Transform2D get_final_transform() const override;
	void update_mouse_cursor_state() override;
	int32_t get_window_id() const override;
	Transform2D get_screen_transform_internal(bool p_absolute_position = false) const override;
	Transform2D get_popup_base_transform_native() const override;
	Transform2D get_popup_base_transform() const override;
	Viewport *get_section_root_viewport() const override;
	bool is_attached_in_viewport() const override;

	RID get_accessibility_element() const override;
	RID get_focused_accessibility_element() const override;

	/* Core (window.cpp). */

	// The window whose native window has the id; null for -1 and for ids no
	// live window holds.
	static Window *get_from_id(DisplayServer::WindowID p_window_id);

	void set_title(const String &p_title);
	String get_title() const { return title; }
	String get_displayed_title() const { return displayed_title; }

	void set_initial_position(WindowInitialPosition p_initial_position);
	WindowInitialPosition get_initial_position() const { return initial_position; }

	void set_current_screen(int p_screen);
	int get_current_screen() const;

	void set_position(const Vector2i &p_position);
	Vector2i get_position() const { return position; }
	void move_to_center();

	void set_size(const Vector2i &p_size);
	Vector2i get_size() const { return size; }
	void reset_size();

	Vector2i get_position_with_decorations() const;
	Vector2i get_size_with_decorations() const;

	void set_mode(Mode p_mode);
	Mode get_mode() const;

	void set_flag(Flags p_flag, bool p_enabled);
	bool get_flag(Flags p_flag) const;

	bool is_maximize_allowed() const;
	void request_attention();
	void move_to_foreground();

	bool can_draw() const;
	void set_ime_active(bool p_active);
	void set_ime_position(const Vector2i &p_pos);

	bool is_embedded() const;
	Viewport *get_embedder() const;
	void set_force_native(bool p_force_native);
	bool get_force_native() const { return force_native; }

	void set_mouse_passthrough_polygon(const Vector<Vector2> &p_region);
	Vector<Vector2> get_mouse_passthrough_polygon() const { return mouse_passthrough_polygon; }
	void set_nonclient_area(const Rect2i &p_rect) { nonclient_area = p_rect; }
	Rect2i get_nonclient_area() const { return nonclient_area; }

	virtual void set_visible(bool p_visible);
	void show();
	void hide();
	bool is_visible() const { return visible; }

	bool is_popup() const;
	Window *get_parent_visible_window() const;

	/* Transient, exclusive and focus (window_transient.cpp). */

	void set_transient(bool p_transient);
	bool is_transient() const { return transient; }
	void set_transient_to_focused(bool p_transient_to_focused);
	bool is_transient_to_focused() const { return transient_to_focused; }
	void set_exclusive(bool p_exclusive);
	bool is_exclusive() const { return exclusive; }
	Window *get_transient_parent() const { return transient_parent; }
	Window *get_exclusive_child() const { return exclusive_child; }

	void grab_focus();
	bool has_focus() const;
	static Window *get_focused_window() { return focused_window; }

	/* Size and content scaling (window_size.cpp). */

	void set_min_size(const Vector2i &p_min_size);
	Vector2i get_min_size() const { return min_size; }
	void set_max_size(const Vector2i &p_max_size);
	Vector2i get_max_size() const { return max_size; }
	Vector2i get_effective_max_size() const { return effective_max_size; }

	void set_wrap_controls(bool p_enable);
	bool is_wrapping_controls() const { return wrap_controls; }
	void child_controls_changed();

	void set_keep_title_visible(bool p_title_visible);
	bool get_keep_title_visible() const { return keep_title_visible; }

	void set_content_scale_size(const Vector2i &p_size);
	Vector2i get_content_scale_size() const { return content_scale_size; }
	void set_content_scale_mode(ContentScaleMode p_mode);
	ContentScaleMode get_content_scale_mode() const { return content_scale_mode; }
	void set_content_scale_aspect(ContentScaleAspect p_aspect);
	ContentScaleAspect get_content_scale_aspect() const { return content_scale_aspect; }
	void set_content_scale_stretch(ContentScaleStretch p_stretch);
	ContentScaleStretch get_content_scale_stretch() const { return content_scale_stretch; }
	void set_content_scale_factor(float p_factor);
	float get_content_scale_factor() const { return content_scale_factor; }
	Transform2D get_content_scale_transform() const { return content_scale_transform; }

	// What content scaling makes of a window size: the render size, the 2D
	// layout size ((0, 0) for none), the screen rectangle the content is
	// drawn into, the placement transform and the factor as applied.
	struct ContentScale {
		Vector2i final_size;
		Vector2 size_2d_override;
		Rect2i attach_rect;
		Transform2D transform;
		float factor = 1.0f;
	};
	static ContentScale compute_content_scale(const Vector2i &p_window_size, const Vector2i &p_content_size, ContentScaleMode p_mode, ContentScaleAspect p_aspect, ContentScaleStretch p_stretch, float p_factor);

	Vector2 get_clamped_minimum_size() const;
	Vector2i _clamp_window_size(const Vector2i &p_size) const;
	virtual Vector2 _get_contents_minimum_size() const;
	Vector2 get_contents_minimum_size() const;
	void _update_window_size();
	void _update_viewport_size();

	/* Popups and placement (window_popup.cpp). */

private:
	// The area the centred popups centre on; empty when there is none.
	Rect2 _centered_parent_area() const;
	// The tail of the centred popups, from the signal to _popup_base.
	void _popup_centered_at(const Rect2 &p_parent_area, Rect2i p_rect);

public:

	void popup(const Rect2i &p_screen_rect = Rect2i());
	void popup_on_parent(const Rect2i &p_parent_rect);
	void popup_centered(const Vector2i &p_minsize = Vector2i());
	void popup_centered_ratio(float p_ratio = 0.8f);
	void popup_centered_clamped(const Vector2i &p_size = Vector2i(), float p_fallback_ratio = 0.75f);
	void popup_exclusive(Node *p_from_node, const Rect2i &p_screen_rect = Rect2i());
	void popup_exclusive_on_parent(Node *p_from_node, const Rect2i &p_parent_rect);
	void popup_exclusive_centered(Node *p_from_node, const Vector2i &p_minsize = Vector2i());
	void popup_exclusive_centered_ratio(Node *p_from_node, float p_ratio = 0.8f);
	void popup_exclusive_centered_clamped(Node *p_from_node, const Vector2i &p_size = Vector2i(), float p_fallback_ratio = 0.75f);

	Rect2i get_usable_parent_rect() const;
	Rect2i get_parent_rect() const;
	Rect2i fit_rect_in_parent(Rect2i p_rect, const Rect2i &p_parent_rect) const;
	bool _try_parent_dialog(Node *p_from_node);
	void start_drag();
	void start_resize(DisplayServer::WindowResizeEdge p_edge);
	bool has_focus_or_active_popup() const;
	void set_clamp_to_embedder(bool p_enable) { fit_inside_embedder = p_enable; }
	bool is_clamped_to_embedder() const { return fit_inside_embedder; }

	/* Theme (window_theme.cpp, window_theme_items.cpp). */

	void set_theme(const Ref<Theme> &p_theme);
	Ref<Theme> get_theme() const;
	void set_theme_type_variation(const StringName &p_theme_type);
	StringName get_theme_type_variation() const { return theme_type_variation; }
	ThemeOwner *get_theme_owner() const { return theme_owner; }
	void set_theme_owner_node(Node *p_node) const;
	Node *get_theme_owner_node() const;
	bool has_theme_owner_node() const;
	const ThemeCache &get_theme_cache() const { return theme_cache; }
	void _invalidate_theme_cache();

	void begin_bulk_theme_override();
	void end_bulk_theme_override();

	void add_theme_icon_override(const StringName &p_name, const Ref<Texture2D> &p_icon);
	void add_theme_style_override(const StringName &p_name, const Ref<StyleBox> &p_style);
	void add_theme_stylebox_override(const StringName &p_name, const Ref<StyleBox> &p_style) { add_theme_style_override(p_name, p_style); }
	void add_theme_font_override(const StringName &p_name, const Ref<Font> &p_font);
	void add_theme_font_size_override(const StringName &p_name, int p_font_size);
	void add_theme_color_override(const StringName &p_name, const Color &p_color);
	void add_theme_constant_override(const StringName &p_name, int p_constant);

	void remove_theme_icon_override(const StringName &p_name);
	void remove_theme_style_override(const StringName &p_name);
	void remove_theme_stylebox_override(const StringName &p_name) { remove_theme_style_override(p_name); }
	void remove_theme_font_override(const StringName &p_name);
	void remove_theme_font_size_override(const StringName &p_name);
	void remove_theme_color_override(const StringName &p_name);
	void remove_theme_constant_override(const StringName &p_name);

	Ref<Texture2D> get_theme_icon(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	Ref<StyleBox> get_theme_stylebox(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	Ref<Font> get_theme_font(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	int get_theme_font_size(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	Color get_theme_color(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	int get_theme_constant(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	Variant get_theme_item(Theme::DataType p_data_type, const StringName &p_name, const StringName &p_theme_type) const;

	bool has_theme_icon_override(const StringName &p_name) const;
	bool has_theme_stylebox_override(const StringName &p_name) const;
	bool has_theme_font_override(const StringName &p_name) const;
	bool has_theme_font_size_override(const StringName &p_name) const;
	bool has_theme_color_override(const StringName &p_name) const;
	bool has_theme_constant_override(const StringName &p_name) const;

	bool has_theme_icon(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_stylebox(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_font(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_font_size(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_color(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_constant(const StringName &p_name, const StringName &p_theme_type = StringName()) const;

	float get_theme_default_base_scale() const;
	Ref<Font> get_theme_default_font() const;
	int get_theme_default_font_size() const;

	/* Layout direction, translation and accessibility (window_layout.cpp). */

	static void set_root_layout_direction(int p_root_dir);
	void set_layout_direction(LayoutDirection p_direction);
	LayoutDirection get_layout_direction() const { return layout_direction; }
	bool is_layout_rtl() const;
	void set_auto_translate(bool p_enable);
	bool is_auto_translating() const;
	void set_use_font_oversampling(bool p_oversampling);
	bool is_using_font_oversampling() const;
	void set_accessibility_name(const String &p_name);
	String get_accessibility_name() const;
	void set_accessibility_description(const String &p_description);
	String get_accessibility_description() const;
	void accessibility_announcement(const String &p_announcement);
	void set_unparent_when_invisible(bool p_unparent);

	Window();
	~Window() override;
};

VARIANT_ENUM_CAST(Window::Mode);
VARIANT_ENUM_CAST(Window::Flags);
VARIANT_ENUM_CAST(Window::ContentScaleMode);
VARIANT_ENUM_CAST(Window::ContentScaleAspect);
VARIANT_ENUM_CAST(Window::ContentScaleStretch);
VARIANT_ENUM_CAST(Window::LayoutDirection);
VARIANT_ENUM_CAST(Window::WindowInitialPosition);
