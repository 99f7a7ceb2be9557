#pragma once

// Stand-in for the window system's windows: off-screen records with a frame
// in screen points (bottom-left origin), a content view, a delegate told of
// every change in the system's order, and the window list in z-order.
// Nothing is drawn on a real screen; the content view's layer holds pixels.
//
// Choices where the system's behaviour is not stated (documented once here):
// - titled styles have a 28-point title bar above the content; borderless
//   windows have none; the standard buttons sit at x = 7, 27 and 47;
// - zoom takes a window to its screen's visible frame and back;
// - full screen completes on the next run-loop pass: the frame becomes the
//   screen frame, and leaving restores the old frame; a test can make it fail;
// - after the key window closes, is ordered out or miniaturized, the next
//   visible window in z-order that can become key becomes key;
// - a frame change tells did-resize, then did-change-screen, then did-move;
// - the window list keeps windows of a higher level above lower ones.

#include "platform/host/geometry.h"

#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

struct Event;
class View;
class Window;

class WindowDelegate {
public:
	virtual bool window_should_close(Window *p_window) { return true; }
	virtual void window_will_close(Window *p_window) {}
	virtual void window_will_enter_full_screen(Window *p_window) {}
	virtual void window_did_fail_to_enter_full_screen(Window *p_window) {}
	virtual void window_did_enter_full_screen(Window *p_window) {}
	virtual void window_will_exit_full_screen(Window *p_window) {}
	virtual void window_did_fail_to_exit_full_screen(Window *p_window) {}
	virtual void window_did_exit_full_screen(Window *p_window) {}
	virtual bool window_should_zoom(Window *p_window, const Rect &p_new_frame) { return true; }
	virtual void window_did_change_backing_properties(Window *p_window, double p_old_scale) {}
	virtual void window_will_start_live_resize(Window *p_window) {}
	virtual void window_did_end_live_resize(Window *p_window) {}
	virtual void window_did_resize(Window *p_window) {}
	virtual void window_did_move(Window *p_window) {}
	virtual void window_did_change_screen(Window *p_window) {}
	virtual void window_did_become_key(Window *p_window) {}
	virtual void window_did_resign_key(Window *p_window) {}
	virtual void window_did_miniaturize(Window *p_window) {}
	virtual void window_did_deminiaturize(Window *p_window) {}
	virtual void window_did_change_occlusion_state(Window *p_window) {}
	virtual ~WindowDelegate() {}
};

class Window : public std::enable_shared_from_this<Window> {
public:
	enum StyleMask : uint64_t {
		STYLE_BORDERLESS = 0,
		STYLE_TITLED = 1,
		STYLE_CLOSABLE = 2,
		STYLE_MINIATURIZABLE = 4,
		STYLE_RESIZABLE = 8,
		STYLE_FULL_SCREEN = 1 << 14,
		STYLE_FULL_SIZE_CONTENT_VIEW = 0x8000,
	};
	enum Level {
		LEVEL_NORMAL = 0,
		LEVEL_FLOATING = 3,
		LEVEL_MAIN_MENU = 24,
	};
	enum CollectionBehavior : uint64_t {
		COLLECTION_DEFAULT = 0,
		COLLECTION_FULL_SCREEN_PRIMARY = 128,
		COLLECTION_FULL_SCREEN_AUXILIARY = 256,
	};
	enum Backing {
		BACKING_BUFFERED = 2,
	};
	enum TabbingMode {
		TABBING_AUTOMATIC = 0,
		TABBING_PREFERRED = 1,
		TABBING_DISALLOWED = 2,
	};
	enum OrderingMode {
		ORDER_BELOW = -1,
		ORDER_OUT = 0,
		ORDER_ABOVE = 1,
	};
	enum ButtonKind {
		BUTTON_CLOSE = 0,
		BUTTON_MINIATURIZE = 1,
		BUTTON_ZOOM = 2,
	};
	enum ColorSpace {
		COLOR_SPACE_DEVICE = 0,
		COLOR_SPACE_SRGB = 1,
	};
	enum SharingType {
		SHARING_NONE = 0,
		SHARING_READ_ONLY = 1,
		SHARING_READ_WRITE = 2,
	};
	// Occlusion state bit: some part of the window is visible.
	static constexpr uint64_t OCCLUSION_VISIBLE = 2;
	static constexpr double TITLE_BAR_HEIGHT = 28.0;

	struct StandardButton {
		Rect frame;
		bool enabled = true;
		bool hidden = false;
	};

private:
	int number = 0;
	Rect frame_rect;
	uint64_t style_mask = STYLE_BORDERLESS;
	std::shared_ptr<View> content_view;
	WindowDelegate *delegate = nullptr; // Not owned, as delegates are.
	std::string title;
	int level = LEVEL_NORMAL;
	uint64_t collection_behavior = COLLECTION_DEFAULT;
	int tabbing_mode = TABBING_AUTOMATIC;
	int color_space = COLOR_SPACE_DEVICE;
	int sharing_type = SHARING_READ_ONLY;
	Rgba background_color{ 0.93, 0.93, 0.93, 1.0 };
	Size content_min_size;
	// No limit: the largest single-precision value, as the system stores it.
	Size content_max_size{ double(FLT_MAX), double(FLT_MAX) };
	uint64_t occlusion_state = OCCLUSION_VISIBLE;
	bool visible = false;
	bool key = false;
	bool main = false;
	bool miniaturized = false;
	bool zoomed = false;
	bool full_screen = false;
	bool full_screen_pending = false;
	bool opaque = true;
	bool has_shadow = true;
	bool movable = true;
	bool ignores_mouse_events = false;
	bool hides_on_deactivate = false;
	bool accepts_mouse_moved_events = false;
	bool restorable = true;
	bool released_when_closed = true;
	bool excluded_from_windows_menu = false;
	bool titlebar_appears_transparent = false;
	bool title_hidden = false;
	bool closed = false;
	double backing_scale = 1.0;
	Rect restore_frame; // before zoom
	Rect full_screen_restore_frame;
	StandardButton buttons[3];
	std::vector<std::weak_ptr<Window>> children;
	std::weak_ptr<Window> parent;
	int drag_count = 0;

	// Moves and sizes the window without telling the delegate; answers what
	// changed through the flags.
	void _apply_frame(const Rect &p_frame, bool &r_moved, bool &r_resized, bool &r_screen_changed);
	void _notify_frame_change(bool p_moved, bool p_resized, bool p_screen_changed);
	void _resign_key();
	void _make_next_key_window();

	// window management
	int titlebar_direction = 0;

public:
	// Makes a window of class T (this class or a subclass with a public
	// constructor) whose content rectangle is p_content_rect (screen points)
	// and puts it in the window list, not visible.
	template <class T = Window>
	static std::shared_ptr<T> create(const Rect &p_content_rect, uint64_t p_style_mask, int p_backing, bool p_defer) {
		std::shared_ptr<T> window(new T());
		window->_init(p_content_rect, p_style_mask);
		_register(window);
		return window;
	}

	// The subclass hooks.
	virtual bool can_become_key_window() const;
	virtual bool can_become_main_window() const;
	virtual double animation_resize_time(const Rect &p_new_frame) const { return 0.2; }

	int window_number() const { return number; }

	/* geometry */

	Rect frame() const { return frame_rect; }
	// Moves and sizes the window; the delegate hears did-move and did-resize
	// for what changed, and the content view's frame follows.
	void set_frame(const Rect &p_frame, bool p_display, bool p_animate = false);
	void set_frame_top_left_point(const Point &p_point);
	Rect content_rect_for_frame_rect(const Rect &p_frame) const;
	Rect frame_rect_for_content_rect(const Rect &p_content) const;
	// From window coordinates (bottom-left of the frame) to screen points,
	// and back.
	Rect convert_rect_to_screen(const Rect &p_rect) const;
	Point convert_point_to_screen(const Point &p_point) const;
	Point convert_point_from_screen(const Point &p_point) const;
	// The global mouse location in window coordinates.
	Point mouse_location_outside_of_event_stream() const;
	// The index of the screen holding most of the window, or -1.
	int screen_index() const;
	// The frame and visible frame of the screen holding most of the window;
	// false when the window is on no screen.
	bool get_screen_frames(Rect &r_frame, Rect &r_visible_frame) const;
	double backing_scale_factor() const { return backing_scale; }
	// Test side: a new backing scale, announced to the delegate.
	void _set_backing_scale_factor(double p_scale);

	/* content and delegate */

	void set_content_view(const std::shared_ptr<View> &p_view);
	std::shared_ptr<View> get_content_view() const { return content_view; }
	void set_delegate(WindowDelegate *p_delegate) { delegate = p_delegate; }
	WindowDelegate *get_delegate() const { return delegate; }

	/* style and appearance */

	uint64_t get_style_mask() const { return style_mask; }
	void set_style_mask(uint64_t p_mask);
	int get_level() const { return level; }
	void set_level(int p_level) { level = p_level; }
	void set_title(const std::string &p_title) { title = p_title; }
	const std::string &get_title() const { return title; }
	void set_collection_behavior(uint64_t p_behavior) { collection_behavior = p_behavior; }
	uint64_t get_collection_behavior() const { return collection_behavior; }
	void set_tabbing_mode(int p_mode) { tabbing_mode = p_mode; }
	int get_tabbing_mode() const { return tabbing_mode; }
	void set_color_space(int p_space) { color_space = p_space; }
	int get_color_space() const { return color_space; }
	void set_background_color(const Rgba &p_color) { background_color = p_color; }
	Rgba get_background_color() const { return background_color; }
	void set_opaque(bool p_opaque) { opaque = p_opaque; }
	bool is_opaque() const { return opaque; }
	void set_has_shadow(bool p_shadow) { has_shadow = p_shadow; }
	bool get_has_shadow() const { return has_shadow; }
	void set_movable(bool p_movable) { movable = p_movable; }
	bool is_movable() const { return movable; }
	void set_ignores_mouse_events(bool p_ignores) { ignores_mouse_events = p_ignores; }
	bool get_ignores_mouse_events() const { return ignores_mouse_events; }
	void set_hides_on_deactivate(bool p_hides) { hides_on_deactivate = p_hides; }
	bool get_hides_on_deactivate() const { return hides_on_deactivate; }
	void set_accepts_mouse_moved_events(bool p_accepts) { accepts_mouse_moved_events = p_accepts; }
	bool get_accepts_mouse_moved_events() const { return accepts_mouse_moved_events; }
	void set_restorable(bool p_restorable) { restorable = p_restorable; }
	bool is_restorable() const { return restorable; }
	void set_released_when_closed(bool p_released) { released_when_closed = p_released; }
	bool is_released_when_closed() const { return released_when_closed; }
	void set_sharing_type(int p_type) { sharing_type = p_type; }
	int get_sharing_type() const { return sharing_type; }
	void set_excluded_from_windows_menu(bool p_excluded) { excluded_from_windows_menu = p_excluded; }
	bool is_excluded_from_windows_menu() const { return excluded_from_windows_menu; }
	void set_titlebar_appears_transparent(bool p_transparent) { titlebar_appears_transparent = p_transparent; }
	bool get_titlebar_appears_transparent() const { return titlebar_appears_transparent; }
	void set_title_hidden(bool p_hidden) { title_hidden = p_hidden; }
	bool is_title_hidden() const { return title_hidden; }
	void set_content_min_size(const Size &p_size) { content_min_size = p_size; }
	Size get_content_min_size() const { return content_min_size; }
	void set_content_max_size(const Size &p_size) { content_max_size = p_size; }
	Size get_content_max_size() const { return content_max_size; }
	StandardButton *standard_button(ButtonKind p_kind);

	// window management: the layout direction of the title bar.
	enum LayoutDirection {
		LAYOUT_LEFT_TO_RIGHT = 0,
		LAYOUT_RIGHT_TO_LEFT = 1,
	};
	int titlebar_layout_direction() const { return titlebar_direction; }
	// Test side: a right-to-left (or left-to-right) title bar.
	void _set_titlebar_layout_direction(int p_direction) { titlebar_direction = p_direction; }

	/* ordering, key status and state */

	bool is_visible() const { return visible; }
	bool is_key_window() const { return key; }
	bool is_main_window() const { return main; }
	bool is_miniaturized() const { return miniaturized; }
	bool is_zoomed() const { return zoomed; }
	bool is_full_screen() const { return full_screen; }
	bool is_closed() const { return closed; }
	uint64_t get_occlusion_state() const { return occlusion_state; }
	// Test side: a new occlusion state, announced to the delegate.
	void _set_occlusion_state(uint64_t p_state);

	void make_key_and_order_front();
	void make_key_window();
	void order_front();
	void order_out();
	// Puts the window above or below another (or the top of its level).
	void order_window(int p_mode, int p_relative_to);
	// Closes the window (a key window resigns first, then will-close, after
	// which the delegate hears nothing more) and takes it out of the list.
	void close();
	// The close button: asks the delegate, then closes.
	void perform_close();
	void miniaturize();
	void perform_miniaturize();
	void deminiaturize();
	// Toggles between the frame and the screen's visible frame; asks the
	// delegate first.
	void zoom();
	// Starts entering or leaving full screen; it completes on the next pass
	// of the main run loop.
	void toggle_full_screen();
	void add_child_window(const std::shared_ptr<Window> &p_child, int p_ordered);
	void remove_child_window(const std::shared_ptr<Window> &p_child);
	std::vector<std::shared_ptr<Window>> child_windows() const;
	std::shared_ptr<Window> parent_window() const { return parent.lock(); }
	// Starts a drag of the window by the mouse; the stand-in records it.
	void perform_window_drag(const Event &p_event);

	/* the window list */

	// Visible windows first to last from the top of the z-order.
	static std::vector<std::shared_ptr<Window>> ordered_windows();
	// Every open window, in creation order.
	static std::vector<std::shared_ptr<Window>> all_windows();
	static std::shared_ptr<Window> with_number(int p_number);
	static std::shared_ptr<Window> key_window();
	// The number of the topmost visible window containing the screen point
	// that does not ignore mouse events, below the window p_below (0: all);
	// 0 when there is none.
	static int window_number_at_point(const Point &p_point, int p_below);

	// Internal: points a view and its subviews at a window (or none).
	static void _set_view_window(View *p_view, Window *p_window);

	// Test side: forgets every window.
	static void _reset();
	// Test side: the next full-screen transition fails.
	static void _fail_next_full_screen();
	// Test side: how many drags were started.
	int _get_drag_count() const;

	// Test side: a live resize by the user to each content size in turn,
	// keeping the top-left corner: will-start, then for each size the content
	// view's new frame size, a display of its layer and did-resize, then
	// did-end.
	void _live_resize(const std::vector<Size> &p_content_sizes);

	virtual ~Window();

	Window() {}

protected:
	void _init(const Rect &p_content_rect, uint64_t p_style_mask);
	static void _register(const std::shared_ptr<Window> &p_window);
};

} // namespace host
