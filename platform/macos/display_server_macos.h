#pragma once

// The windowing display server of the macOS platform layer: one native window
// per engine window, input from the content views turned into engine events,
// screens and coordinates, mouse modes and cursors, popups, dialogs, status
// indicators and the menu bar.
//
// Three coordinate spaces meet here: engine pixels (origin at the top-left of
// the bounding box of all screens, y down), window-system points (origin at
// the bottom-left of the primary screen, y up) and display points (origin at
// the top-left of the main display, y down). Conversions multiply or divide by
// the largest screen scale, truncated to an integer.
//
// Every operation given a window id that `windows` lacks reports the missing
// record and answers its neutral value. Public operations take
// `display_server_lock`; it is recursive, so callbacks may call back in.

#include "core/input/input_event.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "platform/host/geometry.h"
#include "platform/macos/display_server_macos_base.h"

#include <memory>

namespace host {
class Cursor;
struct Event;
class Image;
class Layer;
class Menu;
class MenuItem;
class StatusItem;
} // namespace host

class NativeMenuMacOS;
class OrvexButtonView;
class OrvexContentView;
class OrvexMenuDelegate;
class OrvexStatusItemDelegate;
class OrvexWindow;
class OrvexWindowDelegate;
class RenderingContextDriver;
class RenderingDevice;

class DisplayServerMacOS : public DisplayServerMacOSBase {
	OVCLASS(DisplayServerMacOS, DisplayServerMacOSBase);
	// The tests' window on the private state.
	friend class DisplayServerMacOSTestAccess;

	// The run loop's frame runs the event pass without pumping.
	friend class OS_MacOS_NSApp;

public:
	// One native window. Object references are strong.
	struct WindowData {
		std::shared_ptr<OrvexWindowDelegate> window_delegate;
		std::shared_ptr<OrvexWindow> window_object;
		std::shared_ptr<OrvexContentView> content_view;
		std::shared_ptr<OrvexButtonView> title_button_view;

		Vector<Vector2> passthrough_region;

		Point2i mouse_position;
		WindowResizeEdge resize_edge = WINDOW_EDGE_MAX;
		Size2i min_size;
		Size2i max_size;
		Size2i size;
		Vector2i buttons_offset = Vector2i(14, 14);

		host::Rect last_frame_rect;
		host::Rect restore_frame;

		bool ime_active = false;
		Point2i ime_position;

		Callable rect_changed_callback;
		Callable event_callback;
		Callable input_event_callback;
		Callable input_text_callback;
		Callable drop_files_callback;

		ObjectID instance_id;

		bool fullscreen_transition = false;
		bool initial_resize = true;

		WindowID transient_parent = INVALID_WINDOW_ID;
		bool exclusive = false;
		HashSet<WindowID> transient_children;

		bool transparent = false;
		bool fullscreen = false;
		bool exclusive_fullscreen = false;
		bool on_top = false;
		bool borderless = false;
		bool resize_disabled = false;
		bool minimize_disabled = false;
		bool maximize_disabled = false;
		bool no_focus = false;
		bool is_popup = false;
		bool mouse_passthrough = false;
		bool focused = false;
		bool visible = true;
		bool extend_to_title = false;
		bool exclude_from_capture = false;

		Rect2i popup_safe_rect;
	};

	// A key or text happening queued by a content view or the application.
	struct KeyEvent {
		WindowID window_id = INVALID_WINDOW_ID;
		uint32_t modifier_flags = 0;
		bool pressed = false;
		bool echo = false;
		bool standalone = false;
		Key keycode = Key::NONE;
		Key physical_keycode = Key::NONE;
		Key key_label = Key::NONE;
		uint32_t unicode = 0;
		KeyLocation location = KeyLocation::UNSPECIFIED;
	};

	// A chosen native menu item waiting for the event pass.
	struct PendingMenuCall {
		Variant meta;
		Callable callback;
	};

	// A cursor warp made while the mouse is confined, and the motion it adds.
	struct WarpEvent {
		double timestamp = 0.0;
		host::Point delta;
	};

	// A status-bar indicator: the target of its button, which holds the
	// click callback, and the status item. Both are owned.
	struct StatusIndicatorRecord {
		std::shared_ptr<OrvexStatusItemDelegate> delegate;
		std::shared_ptr<host::StatusItem> item;
	};

	// windows: what the rendering context makes a window's Metal surface
	// from; its first field is the content view's layer (null for drivers
	// other than "metal").
	struct MetalWindowPlatformData {
		host::Layer *layer = nullptr;
	};

	// Names the engine's popups as the object of the menu-tracking
	// notifications, which tell other applications to close their menus.
	static constexpr const char *POPUP_WINDOW_IDENTIFIER = "org.orvex.popup-window";

	// Makes the rendering context of a driver name; null when the driver has
	// none on this machine. Tests install their own.
	typedef RenderingContextDriver *(*RenderingContextFactory)(const String &p_driver);
	static RenderingContextFactory rendering_context_factory;
	// Makes the accessibility driver; null when there is none.
	typedef AccessibilityDriver *(*AccessibilityDriverFactory)();
	static AccessibilityDriverFactory accessibility_driver_factory;

private:
	List<WindowID> open_popups;
	uint64_t popup_open_time = 0;

	RenderingContextDriver *rendering_context = nullptr;
	RenderingDevice *rendering_device = nullptr;
	String rendering_driver;

	List<WarpEvent> warp_events;
	double last_warp_time = 0.0;
	bool ignore_next_warp = false;

	Vector<KeyEvent> key_event_queue;
	int key_event_count = 0;

	std::shared_ptr<OrvexMenuDelegate> menu_delegate;
	NativeMenuMacOS *native_menu = nullptr;

	Point2i ime_selection;
	String ime_text;

	bool event_source = false;

	MouseMode mouse_mode = MOUSE_MODE_VISIBLE;
	MouseMode mouse_mode_base = MOUSE_MODE_VISIBLE;
	MouseMode mouse_mode_override = MOUSE_MODE_VISIBLE;
	bool mouse_mode_override_enabled = false;
	bool dropping_events = false;
	bool dispatching_input = false;

	WindowID mouse_over_window = INVALID_WINDOW_ID;
	WindowID keyboard_focus_window = INVALID_WINDOW_ID;
	WindowID next_window_id = MAIN_WINDOW_ID;

	float max_screen_scale = 1.0f;
	Point2i screens_origin;
	bool screens_origin_dirty = true;
	bool live_resizing = false;

	CursorShape cursor_shape = CURSOR_ARROW;
	std::shared_ptr<host::Cursor> custom_cursors[CURSOR_MAX];
	HashMap<CursorShape, Vector<Variant>> custom_cursor_sources;

	HashMap<WindowID, WindowData> windows;

	IndicatorID next_indicator_id = 0;
	HashMap<IndicatorID, StatusIndicatorRecord> indicators;

	uint32_t keep_on_assertion = 0;

	Callable help_search_callback;
	Callable help_action_callback;

	List<PendingMenuCall> pending_menu_calls;

	// The menus of the menu bar and the dock, kept for the native menus.
	std::shared_ptr<host::Menu> dock_menu;
	std::shared_ptr<host::Menu> apple_menu;

	WindowID main_window = INVALID_WINDOW_ID;

	/* window records and creation */

	WindowID _create_window(WindowMode p_mode, VSyncMode p_vsync_mode, const Rect2i &p_rect);
	void _build_menu_bar(const String &p_app_name);
	void _process_events(bool p_pump);

	/* screens */

	Point2i get_native_screen_position(int p_screen) const;
	static void on_displays_reconfigured(uint32_t p_display_id, uint32_t p_flags, void *p_user_data);
	// Replaces the special screen values; the caller checks the index.
	int _resolve_screen(int p_screen) const;

	/* popups */

	void _popup_close_request(WindowID p_window);

	/* window management */

	// The largest screen scale truncated to an integer (at least 1): pixels
	// per point of window positions and sizes.
	int _get_points_scale() const;
	// Whether the window's frame is its screen's visible frame.
	static bool _is_window_maximized(const WindowData &p_wd);
	// Enables and hides the standard miniaturize and zoom buttons by the
	// minimize- and maximize-disabled flags: the enabling steps, the hiding
	// steps, or both.
	static void _apply_standard_buttons(WindowData &p_wd, bool p_enable, bool p_hide);

	/* dialogs */

	// The body of both file dialog operations; with `p_options_in_cb` the
	// callback also receives the selected options.
	Error _file_dialog_with_options_show(const String &p_title, const String &p_current_directory, const String &p_root, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const TypedArray<Dictionary> &p_options, const Callable &p_callback, bool p_options_in_cb, WindowID p_window_id);

public:
	/* window records, used by the views and delegates */

	bool has_window(WindowID p_window) const;
	// Inserts a default record for an id that has none: ask `has_window` first.
	WindowData &get_window(WindowID p_window);
	void window_destroy(WindowID p_window);
	void update_window_style(WindowData &p_wd, WindowID p_window);
	bool is_always_on_top_recursive(WindowID p_window) const;
	void set_window_per_pixel_transparency_enabled(bool p_enabled, WindowID p_window);
	void update_presentation_options();
	void resize_window_surface(WindowID p_window, int p_width, int p_height);
	void set_custom_title_buttons(WindowData &p_wd, bool p_enabled);
	void reparent_check(WindowID p_window);
	WindowID get_keyboard_focus_window() const { return keyboard_focus_window; }
	Callable get_help_search_callback() const;
	Callable get_help_action_callback() const;

	/* event routing */

	void send_window_event(const WindowData &p_wd, WindowEvent p_event);
	void notify_mouse_enter(WindowID p_window);
	void notify_mouse_exit(WindowID p_window);
	WindowID get_focused_window_or_popup() const;
	void push_input(const Ref<InputEvent> &p_event);
	static void dispatch_input_events(const Ref<InputEvent> &p_event);
	void dispatch_input_event(const Ref<InputEvent> &p_event);
	void push_key_event(const KeyEvent &p_event);
	void pop_last_standalone_key_event();
	void process_key_events();
	static void apply_modifier_state(uint32_t p_flags, InputEventWithModifiers *r_event);
	void send_event(const host::Event &p_event);
	void menu_callback(host::MenuItem *p_sender);
	void set_menu_delegate(const std::shared_ptr<host::Menu> &p_menu);
	void release_pressed_events();
	void sync_mouse_state();
	void update_mouse_position(WindowData &p_wd, const host::Point &p_location);
	void update_ime_text(const Point2i &p_selection, const String &p_text);
	void set_keyboard_focus_window(WindowID p_window);
	void set_live_resizing(bool p_active);
	bool is_live_resizing() const;

	/* screens and images */

	Point2i get_screens_origin() const;
	// A window-system image of the engine image; null on failure.
	static std::shared_ptr<host::Image> _convert_to_nsimg(const Ref<Image> &p_image);

	/* mouse */

	void update_mouse_mode();
	bool filter_confined_motion(WindowData &p_wd, host::Point &r_delta, host::Point &r_location, double p_timestamp);
	void update_cursor_shape();
	static std::shared_ptr<host::Cursor> system_cursor_with_fallback(int p_kind, int p_fallback);

	/* popups */

	void register_popup(WindowID p_window);
	void unregister_popup(WindowID p_window);
	bool handle_popup_click(bool p_close_all);

	/* native menus */

	NativeMenuMacOS *get_native_menu() const { return native_menu; }
	std::shared_ptr<host::Menu> get_dock_menu() const { return dock_menu; }

	// The delegate of the engine's menus.
	std::shared_ptr<OrvexMenuDelegate> get_menu_delegate() const { return menu_delegate; }

	// identity
	bool has_feature(Feature p_feature) const override;
	String get_name() const override;
	void help_set_search_callbacks(const Callable &p_search_callback, const Callable &p_action_callback) override;

	// screens
	int get_screen_count() const override;
	int get_primary_screen() const override;
	int get_keyboard_focus_screen() const override;
	Point2i screen_get_position(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	Size2i screen_get_size(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	Rect2i screen_get_usable_rect(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	int screen_get_dpi(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	float screen_get_scale(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	float screen_get_max_scale() const override;
	float screen_get_refresh_rate(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	Color screen_get_pixel(const Point2i &p_position) const override;
	Ref<Image> screen_get_image(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	Ref<Image> screen_get_image_rect(const Rect2i &p_rect) const override;

	// mouse
	void mouse_set_mode(MouseMode p_mode) override;
	MouseMode mouse_get_mode() const override;
	void mouse_set_mode_override(MouseMode p_mode) override;
	MouseMode mouse_get_mode_override() const override;
	void mouse_set_mode_override_enabled(bool p_override_enabled) override;
	bool mouse_is_mode_override_enabled() const override;
	void warp_mouse(const Point2i &p_position) override;
	Point2i mouse_get_position() const override;
	BitField<MouseButtonMask> mouse_get_button_state() const override;

	// window management
	Vector<WindowID> get_window_list() const override;
	void window_set_rect_changed_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_window_event_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_input_event_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_input_text_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_drop_files_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_title(const String &p_title, WindowID p_window = MAIN_WINDOW_ID) override;
	Size2i window_get_title_size(const String &p_title, WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_mouse_passthrough(const Vector<Vector2> &p_region, WindowID p_window = MAIN_WINDOW_ID) override;
	int window_get_current_screen(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_current_screen(int p_screen, WindowID p_window = MAIN_WINDOW_ID) override;
	Point2i window_get_position(WindowID p_window = MAIN_WINDOW_ID) const override;
	Point2i window_get_position_with_decorations(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_position(const Point2i &p_position, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_max_size(const Size2i p_size, WindowID p_window = MAIN_WINDOW_ID) override;
	Size2i window_get_max_size(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_min_size(const Size2i p_size, WindowID p_window = MAIN_WINDOW_ID) override;
	Size2i window_get_min_size(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_size(const Size2i p_size, WindowID p_window = MAIN_WINDOW_ID) override;
	Size2i window_get_size(WindowID p_window = MAIN_WINDOW_ID) const override;
	Size2i window_get_size_with_decorations(WindowID p_window = MAIN_WINDOW_ID) const override;
	WindowID get_window_at_screen_position(const Point2i &p_position) const override;
	int64_t window_get_native_handle(HandleType p_handle_type, WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_attach_instance_id(ObjectID p_instance, WindowID p_window = MAIN_WINDOW_ID) override;
	ObjectID window_get_attached_instance_id(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_start_drag(WindowID p_window = MAIN_WINDOW_ID) override;
	void window_start_resize(WindowResizeEdge p_edge, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_window_buttons_offset(const Vector2i &p_offset, WindowID p_window = MAIN_WINDOW_ID) override;
	Vector3i window_get_safe_title_margins(WindowID p_window = MAIN_WINDOW_ID) const override;

	// window modes and flags
	void window_set_mode(WindowMode p_mode, WindowID p_window = MAIN_WINDOW_ID) override;
	WindowMode window_get_mode(WindowID p_window = MAIN_WINDOW_ID) const override;
	bool window_is_maximize_allowed(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_flag(WindowFlags p_flag, bool p_enabled, WindowID p_window = MAIN_WINDOW_ID) override;
	bool window_get_flag(WindowFlags p_flag, WindowID p_window = MAIN_WINDOW_ID) const override;
	bool window_maximize_on_title_dbl_click() const override;
	bool window_minimize_on_title_dbl_click() const override;

	// transient windows, popups and focus
	WindowID create_sub_window(WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Rect2i &p_rect, bool p_exclusive, WindowID p_transient_parent) override;
	void show_window(WindowID p_id) override;
	void delete_sub_window(WindowID p_id) override;
	void window_set_transient(WindowID p_window, WindowID p_parent) override;
	void window_set_exclusive(WindowID p_window, bool p_exclusive) override;
	void window_request_attention(WindowID p_window = MAIN_WINDOW_ID) override;
	void window_move_to_foreground(WindowID p_window = MAIN_WINDOW_ID) override;
	bool window_is_focused(WindowID p_window = MAIN_WINDOW_ID) const override;
	WindowID window_get_active_popup() const override;
	void window_set_popup_safe_rect(WindowID p_window, const Rect2i &p_rect) override;
	Rect2i window_get_popup_safe_rect(WindowID p_window) const override;

	// keep-on, V-Sync, input method, accessibility preferences, drawing
	void screen_set_keep_on(bool p_enable) override;
	bool screen_is_kept_on() const override;
	void window_set_vsync_mode(VSyncMode p_vsync_mode, WindowID p_window = MAIN_WINDOW_ID) override;
	VSyncMode window_get_vsync_mode(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_ime_active(const bool p_active, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_ime_position(const Point2i &p_pos, WindowID p_window = MAIN_WINDOW_ID) override;
	Point2i ime_get_selection() const override;
	String ime_get_text() const override;
	int accessibility_should_increase_contrast() const override;
	int accessibility_should_reduce_animation() const override;
	int accessibility_should_reduce_transparency() const override;
	int accessibility_screen_reader_active() const override;
	bool window_can_draw(WindowID p_window = MAIN_WINDOW_ID) const override;
	bool can_any_window_draw() const override;
	void window_make_context_current(WindowID p_window_id) override;

	// dialogs
	Error dialog_show(String p_title, String p_description, Vector<String> p_buttons, const Callable &p_callback) override;
	Error dialog_input_text(String p_title, String p_description, String p_partial, const Callable &p_callback) override;
	void beep() const override;
	Error file_dialog_show(const String &p_title, const String &p_current_directory, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const Callable &p_callback, WindowID p_window_id = MAIN_WINDOW_ID) override;
	Error file_dialog_with_options_show(const String &p_title, const String &p_current_directory, const String &p_root, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const TypedArray<Dictionary> &p_options, const Callable &p_callback, WindowID p_window_id = MAIN_WINDOW_ID) override;

	// event pump, cursors and icons
	void process_events() override;
	void force_process_and_drop_events() override;
	void cursor_set_shape(CursorShape p_shape) override;
	CursorShape cursor_get_shape() const override;
	void cursor_set_custom_image(const Ref<Resource> &p_cursor, CursorShape p_shape = CURSOR_ARROW, const Vector2 &p_hotspot = Vector2()) override;
	void set_native_icon(const String &p_filename) override;
	void set_icon(const Ref<Image> &p_icon) override;

	// status indicators
	IndicatorID create_status_indicator(const Ref<Texture2D> &p_icon, const String &p_tooltip, const Callable &p_callback) override;
	void status_indicator_set_icon(IndicatorID p_id, const Ref<Texture2D> &p_icon) override;
	void status_indicator_set_tooltip(IndicatorID p_id, const String &p_tooltip) override;
	void status_indicator_set_menu(IndicatorID p_id, const RID &p_menu_rid) override;
	void status_indicator_set_callback(IndicatorID p_id, const Callable &p_callback) override;
	Rect2 status_indicator_get_rect(IndicatorID p_id) const override;
	void delete_status_indicator(IndicatorID p_id) override;

	// rendering and small services
	bool get_swap_cancel_ok() override;
	void enable_for_stealing_focus(int64_t p_pid) override;
	void release_rendering_thread() override;
	void swap_buffers() override;
	bool is_window_transparency_available() const override;


	/* registration */

	static void register_macos_display_driver();
	static Vector<String> get_macos_rendering_drivers();
	static DisplayServer *create_macos_display_server(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error);

	DisplayServerMacOS(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error);
	~DisplayServerMacOS();
};
