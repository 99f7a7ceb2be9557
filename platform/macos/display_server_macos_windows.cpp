#include "platform/macos/display_server_macos.h"

#include "core/input/input.h"
#include "platform/host/clock.h"
#include "platform/host/event.h"
#include "platform/host/screen.h"
#include "platform/host/text_metrics.h"
#include "platform/macos/orvex_button_view.h"
#include "platform/macos/orvex_content_view.h"
#include "platform/macos/orvex_window.h"

#include <cfloat>

// Window positions and sizes: engine pixels against window-system points,
// through the largest screen scale truncated to an integer (s) and the
// origin of the screens' bounding box (O). A rectangle's engine position is
// its top-left corner: (int(x) * s - O.x, O.y - int(y + height) * s).

int DisplayServerMacOS::_get_points_scale() const {
	// A scale below 1 would truncate to 0 and divide by zero: use 1 then.
	return MAX(1, int(screen_get_max_scale()));
}

bool DisplayServerMacOS::_is_window_maximized(const WindowData &p_wd) {
	const host::ScreenInfo *screen = host::screens::at(p_wd.window_object->screen_index());
	return screen && p_wd.window_object->frame() == screen->visible_frame;
}

Vector<DisplayServer::WindowID> DisplayServerMacOS::get_window_list() const {
	MutexLock lock(display_server_lock);
	Vector<WindowID> list;
	for (const KeyValue<WindowID, WindowData> &E : windows) {
		list.push_back(E.key);
	}
	return list;
}

void DisplayServerMacOS::window_set_rect_changed_callback(const Callable &p_callable, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].rect_changed_callback = p_callable;
}

void DisplayServerMacOS::window_set_window_event_callback(const Callable &p_callable, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].event_callback = p_callable;
}

void DisplayServerMacOS::window_set_input_event_callback(const Callable &p_callable, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].input_event_callback = p_callable;
}

void DisplayServerMacOS::window_set_input_text_callback(const Callable &p_callable, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].input_text_callback = p_callable;
}

void DisplayServerMacOS::window_set_drop_files_callback(const Callable &p_callable, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].drop_files_callback = p_callable;
}

void DisplayServerMacOS::window_set_title(const String &p_title, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].window_object->set_title(p_title.utf8().get_data());
}

Size2i DisplayServerMacOS::window_get_title_size(const String &p_title, WindowID p_window) const {
	MutexLock lock(display_server_lock);
	Size2i size;
	ERR_FAIL_COND_V(!windows.has(p_window), size);
	const WindowData &wd = windows[p_window];
	if (wd.fullscreen || wd.borderless || wd.window_object->is_miniaturized()) {
		return size;
	}

	const int s = _get_points_scale();
	const bool rtl = wd.window_object->titlebar_layout_direction() == host::Window::LAYOUT_RIGHT_TO_LEFT;

	// The buttons' part: what lies left of the title, and the least height.
	double left = 0.0;
	double floor = 0.0;
	if (wd.title_button_view) {
		const host::Point offset = wd.title_button_view->get_offset();
		const host::Rect frame = wd.title_button_view->frame();
		left = int(offset.x + frame.size.width);
		floor = offset.y + frame.size.height;
	} else {
		// A window without title bar has no standard buttons: zero frames.
		const host::Window::StandardButton *close_button = wd.window_object->standard_button(host::Window::BUTTON_CLOSE);
		const host::Window::StandardButton *miniaturize_button = wd.window_object->standard_button(host::Window::BUTTON_MINIATURIZE);
		const host::Rect close = close_button ? close_button->frame : host::Rect();
		const host::Rect miniaturize = miniaturize_button ? miniaturize_button->frame : host::Rect();
		const float spacing = rtl ? float(close.origin.x) - float(miniaturize.origin.x) : float(miniaturize.origin.x) - float(close.origin.x);
		left = int(spacing * 4);
		floor = close.origin.y + close.size.height;
	}

	const host::Size text = host::text_metrics::title_size(p_title.utf8().get_data());
	size = Size2i(int(text.width + left) * s, int(MAX(text.height, double(int(floor)))) * s);
	return size;
}

void DisplayServerMacOS::window_set_mouse_passthrough(const Vector<Vector2> &p_region, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].passthrough_region = p_region;
}

int DisplayServerMacOS::window_get_current_screen(WindowID p_window) const {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), INVALID_SCREEN);
	const int index = windows[p_window].window_object->screen_index();
	return index < 0 ? 0 : index;
}

void DisplayServerMacOS::window_set_current_screen(int p_screen, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];

	switch (p_screen) {
		case SCREEN_WITH_MOUSE_FOCUS:
			p_screen = get_screen_from_rect(Rect2(Vector2(mouse_get_position()), Vector2(1, 1)));
			break;
		case SCREEN_WITH_KEYBOARD_FOCUS:
			p_screen = get_keyboard_focus_screen();
			break;
		case SCREEN_PRIMARY:
			p_screen = get_primary_screen();
			break;
		case SCREEN_OF_MAIN_WINDOW:
			p_screen = window_get_current_screen(MAIN_WINDOW_ID);
			break;
		default:
			break;
	}
	const int screen_count = get_screen_count();
	ERR_FAIL_INDEX(p_screen, screen_count);

	const int current_screen = window_get_current_screen(p_window);
	if (current_screen == p_screen) {
		return;
	}

	const bool was_fullscreen = wd.fullscreen;
	const bool was_maximized = !was_fullscreen && _is_window_maximized(wd);
	if (was_fullscreen) {
		wd.window_object->toggle_full_screen();
	} else if (was_maximized) {
		wd.window_object->zoom();
	}

	const Rect2i target = screen_get_usable_rect(p_screen);
	const Size2i size = window_get_size(p_window);
	Point2i position = window_get_position(p_window) - screen_get_position(current_screen) + target.position;
	position.x = CLAMP(position.x, target.position.x, target.position.x + target.size.width - size.width / 3);
	position.y = CLAMP(position.y, target.position.y, target.position.y + target.size.height - size.height / 3);
	window_set_position(position, p_window);

	if (was_maximized) {
		wd.window_object->zoom();
	}
	if (was_fullscreen) {
		wd.window_object->toggle_full_screen();
	}
}

Point2i DisplayServerMacOS::window_get_position(WindowID p_window) const {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), Point2i());
	const WindowData &wd = windows[p_window];
	const host::Rect content = wd.window_object->convert_rect_to_screen(wd.content_view->frame());
	const Point2i origin = get_screens_origin();
	const int s = _get_points_scale();
	return Point2i(int(content.origin.x) * s - origin.x, origin.y - int(content.max_y()) * s);
}

Point2i DisplayServerMacOS::window_get_position_with_decorations(WindowID p_window) const {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), Point2i());
	const host::Rect frame = windows[p_window].window_object->frame();
	const Point2i origin = get_screens_origin();
	const int s = _get_points_scale();
	return Point2i(int(frame.origin.x) * s - origin.x, origin.y - int(frame.max_y()) * s);
}

void DisplayServerMacOS::window_set_position(const Point2i &p_position, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (wd.fullscreen) {
		return;
	}

	const Point2i origin = get_screens_origin();
	const int s = _get_points_scale();
	const int x_native = (p_position.x + origin.x) / s;
	const int y_top_native = (origin.y - p_position.y) / s;

	// Keep the content's top-left corner at the position: the frame's corner
	// lies by the title bar above it.
	const host::Rect content = wd.window_object->convert_rect_to_screen(wd.content_view->frame());
	const host::Rect frame = wd.window_object->frame();
	const double dx = int(content.origin.x - frame.origin.x);
	const double dy = int(int(content.max_y()) - frame.max_y());
	wd.window_object->set_frame_top_left_point(host::Point{ x_native - dx, y_top_native - dy });

	update_window_style(wd, p_window);

	// The mouse did not move, but the window did.
	const host::Point mouse = wd.window_object->mouse_location_outside_of_event_stream();
	const double height = wd.content_view->frame().size.height;
	const double scale = screen_get_max_scale();
	wd.mouse_position = Point2i(int(mouse.x * scale), int((height - mouse.y) * scale));
	if (Input::get_singleton()) {
		Input::get_singleton()->set_mouse_position(Vector2(wd.mouse_position));
	}
}

void DisplayServerMacOS::window_set_max_size(const Size2i p_size, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if ((p_size != Size2i()) && ((p_size.x < wd.min_size.x) || (p_size.y < wd.min_size.y))) {
		ERR_PRINT("Maximum window size can't be smaller than minimum window size!");
		return;
	}
	wd.max_size = p_size;

	if ((wd.max_size != Size2i()) && !wd.fullscreen) {
		const int s = _get_points_scale();
		wd.window_object->set_content_max_size(host::Size{ double(wd.max_size.x / s), double(wd.max_size.y / s) });
	} else {
		wd.window_object->set_content_max_size(host::Size{ FLT_MAX, FLT_MAX });
	}
}

Size2i DisplayServerMacOS::window_get_max_size(WindowID p_window) const {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), Size2i());
	return windows[p_window].max_size;
}

void DisplayServerMacOS::window_set_min_size(const Size2i p_size, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if ((p_size != Size2i()) && (wd.max_size != Size2i()) && ((p_size.x > wd.max_size.x) || (p_size.y > wd.max_size.y))) {
		ERR_PRINT("Minimum window size can't be larger than maximum window size!");
		return;
	}
	wd.min_size = p_size;

	if ((wd.min_size != Size2i()) && !wd.fullscreen) {
		const int s = _get_points_scale();
		wd.window_object->set_content_min_size(host::Size{ double(wd.min_size.x / s), double(wd.min_size.y / s) });
	} else {
		wd.window_object->set_content_min_size(host::Size{ 0.0, 0.0 });
	}
}

Size2i DisplayServerMacOS::window_get_min_size(WindowID p_window) const {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), Size2i());
	return windows[p_window].min_size;
}

void DisplayServerMacOS::window_set_size(const Size2i p_size, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (_is_window_maximized(wd)) {
		return;
	}

	const int s = _get_points_scale();
	int width = p_size.x / s;
	int height = p_size.y / s;
	if (width < 2) {
		width = 1;
	}
	if (height < 2) {
		height = 1;
	}

	// Keep the top-left corner where it is.
	const host::Rect old_frame = wd.window_object->frame();
	host::Rect new_frame = wd.window_object->frame_rect_for_content_rect(host::Rect(0, 0, width, height));
	new_frame.origin.x = old_frame.origin.x;
	new_frame.origin.y = old_frame.origin.y + old_frame.size.height - new_frame.size.height;
	wd.window_object->set_frame(new_frame, true);

	update_window_style(wd, p_window);
}

Size2i DisplayServerMacOS::window_get_size(WindowID p_window) const {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), Size2i());
	return windows[p_window].size;
}

Size2i DisplayServerMacOS::window_get_size_with_decorations(WindowID p_window) const {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), Size2i());
	const host::Rect frame = windows[p_window].window_object->frame();
	const int s = _get_points_scale();
	return Size2i(int(frame.size.width) * s, int(frame.size.height) * s);
}

DisplayServer::WindowID DisplayServerMacOS::get_window_at_screen_position(const Point2i &p_position) const {
	const Point2i origin = get_screens_origin();
	const int s = _get_points_scale();
	const host::Point point{ double((p_position.x + origin.x) / s), double((origin.y - p_position.y) / s) };
	const int number = host::Window::window_number_at_point(point, 0);
	if (number == 0) {
		return INVALID_WINDOW_ID;
	}
	for (const KeyValue<WindowID, WindowData> &E : windows) {
		if (E.value.window_object->window_number() == number) {
			return E.key;
		}
	}
	return INVALID_WINDOW_ID;
}

int64_t DisplayServerMacOS::window_get_native_handle(HandleType p_handle_type, WindowID p_window) const {
	ERR_FAIL_COND_V(!windows.has(p_window), 0);
	const WindowData &wd = windows[p_window];
	switch (p_handle_type) {
		case WINDOW_HANDLE:
			return (int64_t)wd.window_object.get();
		case WINDOW_VIEW:
			return (int64_t)wd.content_view.get();
		default:
			return 0;
	}
}

void DisplayServerMacOS::window_attach_instance_id(ObjectID p_instance, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].instance_id = p_instance;
}

ObjectID DisplayServerMacOS::window_get_attached_instance_id(WindowID p_window) const {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), ObjectID());
	return windows[p_window].instance_id;
}

void DisplayServerMacOS::window_start_drag(WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];

	// A left-button press where the mouse is; the system moves the window
	// with the mouse until the button is released.
	host::Event event;
	event.type = host::Event::TYPE_LEFT_MOUSE_DOWN;
	event.location_in_window = wd.window_object->mouse_location_outside_of_event_stream();
	event.modifier_flags = 0;
	event.timestamp = host::Clock::now();
	event.window_number = wd.window_object->window_number();
	event.click_count = 1;
	event.pressure = 1.0f;
	wd.window_object->perform_window_drag(event);
}

void DisplayServerMacOS::window_start_resize(WindowResizeEdge p_edge, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_INDEX(int(p_edge), WINDOW_EDGE_MAX);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].resize_edge = p_edge;
}

void DisplayServerMacOS::window_set_window_buttons_offset(const Vector2i &p_offset, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	const int s = _get_points_scale();
	wd.buttons_offset = Vector2i(MAX(p_offset.x / s, 12), MAX(p_offset.y / s, 12));
	if (wd.title_button_view) {
		wd.title_button_view->set_offset(host::Point{ double(wd.buttons_offset.x), double(wd.buttons_offset.y) });
	}
}

Vector3i DisplayServerMacOS::window_get_safe_title_margins(WindowID p_window) const {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), Vector3i());
	const WindowData &wd = windows[p_window];
	if (!wd.title_button_view) {
		return Vector3i();
	}

	const float scale = screen_get_max_scale();
	const host::Point offset = wd.title_button_view->get_offset();
	const host::Rect frame = wd.title_button_view->frame();
	const int width = int(scale * (float(offset.x) + float(frame.size.width)));
	const int height = int(scale * (float(offset.y) + float(frame.size.height)));
	if (wd.window_object->titlebar_layout_direction() == host::Window::LAYOUT_RIGHT_TO_LEFT) {
		return Vector3i(0, width, height);
	}
	return Vector3i(width, 0, height);
}
