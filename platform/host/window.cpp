#include "platform/host/window.h"

#include "platform/host/event.h"
#include "platform/host/run_loop.h"
#include "platform/host/screen.h"
#include "platform/host/view.h"

#include <algorithm>

namespace host {

namespace {

// Every open window in creation order, and the visible ones from the top of
// the z-order down (before sorting by level).
// (The z-order is declared first so that it outlives the windows.)
std::vector<Window *> window_z_order;
std::vector<std::shared_ptr<Window>> window_list;
int window_next_number = 1;
bool window_fail_full_screen = false;

// The screens, or the default one when none is configured.
std::vector<ScreenInfo> window_screens() {
	std::vector<ScreenInfo> result;
	for (int i = 0; i < screens::count(); i++) {
		if (const ScreenInfo *info = screens::at(i)) {
			result.push_back(*info);
		}
	}
	if (result.empty()) {
		ScreenInfo info;
		info.frame = Rect(0, 0, 1920, 1080);
		info.visible_frame = Rect(0, 0, 1920, 1055);
		result.push_back(info);
	}
	return result;
}

double window_overlap(const Rect &p_a, const Rect &p_b) {
	double w = std::min(p_a.max_x(), p_b.max_x()) - std::max(p_a.min_x(), p_b.min_x());
	double h = std::min(p_a.max_y(), p_b.max_y()) - std::max(p_a.min_y(), p_b.min_y());
	return (w > 0 && h > 0) ? w * h : 0.0;
}

// The index of the screen holding most of the frame; -1 when none holds any.
int window_most_overlapped(const std::vector<ScreenInfo> &p_screens, const Rect &p_frame) {
	int best = -1;
	double best_area = 0.0;
	for (size_t i = 0; i < p_screens.size(); i++) {
		double area = window_overlap(p_frame, p_screens[i].frame);
		if (area > best_area) {
			best_area = area;
			best = int(i);
		}
	}
	return best;
}

// The screen for a window frame: the one holding most of it, else the first.
ScreenInfo window_screen_for(const Rect &p_frame) {
	std::vector<ScreenInfo> all = window_screens();
	const int best = window_most_overlapped(all, p_frame);
	return all[best < 0 ? 0 : best];
}

void window_z_remove(Window *p_window) {
	window_z_order.erase(std::remove(window_z_order.begin(), window_z_order.end(), p_window), window_z_order.end());
}

} // namespace

bool Window::can_become_key_window() const {
	return true;
}

bool Window::can_become_main_window() const {
	return true;
}

void Window::_init(const Rect &p_content_rect, uint64_t p_style_mask) {
	style_mask = p_style_mask;
	frame_rect = frame_rect_for_content_rect(p_content_rect);
	// The standard buttons, 14x16 points, centred in the title bar.
	for (int i = 0; i < 3; i++) {
		buttons[i].frame = Rect(7 + 20 * i, frame_rect.size.height - TITLE_BAR_HEIGHT / 2 - 8, 14, 16);
	}
	std::shared_ptr<View> view = std::make_shared<View>();
	set_content_view(view);
}

void Window::_register(const std::shared_ptr<Window> &p_window) {
	p_window->number = window_next_number++;
	window_list.push_back(p_window);
}

/* geometry */

void Window::_apply_frame(const Rect &p_frame, bool &r_moved, bool &r_resized, bool &r_screen_changed) {
	Rect old = frame_rect;
	int old_screen = screen_index();
	Size old_content = content_rect_for_frame_rect(old).size;
	frame_rect = p_frame;
	r_moved = old.origin != p_frame.origin;
	r_resized = old.size != p_frame.size;
	r_screen_changed = screen_index() != old_screen;
	if (r_resized) {
		for (int i = 0; i < 3; i++) {
			buttons[i].frame.origin.y = frame_rect.size.height - TITLE_BAR_HEIGHT / 2 - 8;
		}
	}
	Size new_content = content_rect_for_frame_rect(frame_rect).size;
	if (content_view && new_content != old_content) {
		content_view->set_frame_size(new_content);
	}
	if (zoomed && frame_rect != window_screen_for(frame_rect).visible_frame) {
		zoomed = false;
	}
}

void Window::_notify_frame_change(bool p_moved, bool p_resized, bool p_screen_changed) {
	if (!delegate) {
		return;
	}
	if (p_resized) {
		delegate->window_did_resize(this);
	}
	if (p_screen_changed) {
		delegate->window_did_change_screen(this);
	}
	if (p_moved) {
		delegate->window_did_move(this);
	}
}

void Window::set_frame(const Rect &p_frame, bool p_display, bool p_animate) {
	bool moved, resized, screen_changed;
	_apply_frame(p_frame, moved, resized, screen_changed);
	_notify_frame_change(moved, resized, screen_changed);
}

void Window::set_frame_top_left_point(const Point &p_point) {
	set_frame(Rect(p_point.x, p_point.y - frame_rect.size.height, frame_rect.size.width, frame_rect.size.height), true);
}

static bool window_has_title_bar(uint64_t p_style) {
	return (p_style & Window::STYLE_TITLED) && !(p_style & Window::STYLE_FULL_SIZE_CONTENT_VIEW) && !(p_style & Window::STYLE_FULL_SCREEN);
}

Rect Window::content_rect_for_frame_rect(const Rect &p_frame) const {
	Rect result = p_frame;
	if (window_has_title_bar(style_mask)) {
		result.size.height = std::max(0.0, result.size.height - TITLE_BAR_HEIGHT);
	}
	return result;
}

Rect Window::frame_rect_for_content_rect(const Rect &p_content) const {
	Rect result = p_content;
	if (window_has_title_bar(style_mask)) {
		result.size.height += TITLE_BAR_HEIGHT;
	}
	return result;
}

Rect Window::convert_rect_to_screen(const Rect &p_rect) const {
	return Rect(p_rect.origin.x + frame_rect.origin.x, p_rect.origin.y + frame_rect.origin.y, p_rect.size.width, p_rect.size.height);
}

Point Window::convert_point_to_screen(const Point &p_point) const {
	return Point{ p_point.x + frame_rect.origin.x, p_point.y + frame_rect.origin.y };
}

Point Window::convert_point_from_screen(const Point &p_point) const {
	return Point{ p_point.x - frame_rect.origin.x, p_point.y - frame_rect.origin.y };
}

Point Window::mouse_location_outside_of_event_stream() const {
	return convert_point_from_screen(event_state::mouse_location());
}

int Window::screen_index() const {
	return window_most_overlapped(window_screens(), frame_rect);
}

bool Window::get_screen_frames(Rect &r_frame, Rect &r_visible_frame) const {
	if (screen_index() < 0) {
		return false;
	}
	ScreenInfo info = window_screen_for(frame_rect);
	r_frame = info.frame;
	r_visible_frame = info.visible_frame;
	return true;
}

void Window::_set_backing_scale_factor(double p_scale) {
	double old = backing_scale;
	backing_scale = p_scale;
	if (delegate) {
		delegate->window_did_change_backing_properties(this, old);
	}
}

/* content and delegate */

void Window::_set_view_window(View *p_view, Window *p_window) {
	const bool moved = p_view->window != p_window;
	p_view->window = p_window;
	for (const std::shared_ptr<View> &child : p_view->subviews) {
		_set_view_window(child.get(), p_window);
	}
	if (moved) {
		p_view->view_did_move_to_window();
	}
}

void Window::set_content_view(const std::shared_ptr<View> &p_view) {
	if (content_view == p_view) {
		return;
	}
	if (content_view) {
		_set_view_window(content_view.get(), nullptr);
	}
	content_view = p_view;
	if (content_view) {
		content_view->remove_from_superview();
		_set_view_window(content_view.get(), this);
		Size size = content_rect_for_frame_rect(frame_rect).size;
		content_view->set_frame_origin(Point());
		if (content_view->frame().size != size) {
			content_view->set_frame_size(size);
		}
	}
}

/* style and appearance */

void Window::set_style_mask(uint64_t p_mask) {
	Size old_content = content_rect_for_frame_rect(frame_rect).size;
	style_mask = p_mask;
	Size new_content = content_rect_for_frame_rect(frame_rect).size;
	if (content_view && new_content != old_content) {
		content_view->set_frame_size(new_content);
	}
}

Window::StandardButton *Window::standard_button(ButtonKind p_kind) {
	if (!(style_mask & STYLE_TITLED) || p_kind < BUTTON_CLOSE || p_kind > BUTTON_ZOOM) {
		return nullptr;
	}
	return &buttons[p_kind];
}

void Window::_set_occlusion_state(uint64_t p_state) {
	occlusion_state = p_state;
	if (delegate) {
		delegate->window_did_change_occlusion_state(this);
	}
}

/* ordering, key status and state */

void Window::_resign_key() {
	if (!key) {
		return;
	}
	key = false;
	main = false;
	if (delegate) {
		delegate->window_did_resign_key(this);
	}
}

void Window::_make_next_key_window() {
	if (key_window()) {
		return;
	}
	for (const std::shared_ptr<Window> &window : ordered_windows()) {
		if (window.get() != this && !window->miniaturized && window->can_become_key_window()) {
			window->make_key_window();
			return;
		}
	}
}

void Window::make_key_and_order_front() {
	order_front();
	make_key_window();
}

void Window::make_key_window() {
	if (closed || key || !can_become_key_window()) {
		return;
	}
	std::shared_ptr<Window> previous = key_window();
	if (previous) {
		previous->_resign_key();
	}
	if (can_become_main_window()) {
		for (const std::shared_ptr<Window> &window : window_list) {
			window->main = false;
		}
		main = true;
	}
	key = true;
	if (delegate) {
		delegate->window_did_become_key(this);
	}
}

void Window::order_front() {
	order_window(ORDER_ABOVE, 0);
}

void Window::order_out() {
	order_window(ORDER_OUT, 0);
}

void Window::order_window(int p_mode, int p_relative_to) {
	if (closed) {
		return;
	}
	window_z_remove(this);
	if (p_mode == ORDER_OUT) {
		visible = false;
		if (key) {
			_resign_key();
			_make_next_key_window();
		}
		return;
	}
	visible = true;
	miniaturized = false;
	auto it = window_z_order.end();
	if (p_relative_to != 0) {
		it = std::find_if(window_z_order.begin(), window_z_order.end(), [&](Window *w) { return w->number == p_relative_to; });
	}
	if (it == window_z_order.end()) {
		// The top (or bottom) of the list; levels sort the rest.
		it = p_mode == ORDER_ABOVE ? window_z_order.begin() : window_z_order.end();
	} else if (p_mode == ORDER_BELOW) {
		++it;
	}
	window_z_order.insert(it, this);
	// Child windows stay directly above their parent.
	for (const std::shared_ptr<Window> &child : child_windows()) {
		if (child->visible) {
			child->order_window(ORDER_ABOVE, number);
		}
	}
}

void Window::close() {
	if (closed) {
		return;
	}
	std::shared_ptr<Window> self = shared_from_this();
	// A closing key window resigns first: will-close is the delegate's last
	// notification, as its owner may free it there (the platform layer drops
	// the window's record).
	const bool was_key = key;
	_resign_key();
	if (delegate) {
		delegate->window_will_close(this);
	}
	delegate = nullptr;
	closed = true;
	visible = false;
	window_z_remove(this);
	if (std::shared_ptr<Window> owner = parent.lock()) {
		owner->remove_child_window(self);
	}
	for (const std::shared_ptr<Window> &child : child_windows()) {
		remove_child_window(child);
	}
	window_list.erase(std::remove(window_list.begin(), window_list.end(), self), window_list.end());
	if (was_key) {
		_make_next_key_window();
	}
}

void Window::perform_close() {
	if (closed) {
		return;
	}
	if (delegate && !delegate->window_should_close(this)) {
		return;
	}
	close();
}

void Window::miniaturize() {
	if (closed || miniaturized) {
		return;
	}
	miniaturized = true;
	visible = false;
	window_z_remove(this);
	if (key) {
		_resign_key();
		_make_next_key_window();
	}
	if (delegate) {
		delegate->window_did_miniaturize(this);
	}
}

void Window::perform_miniaturize() {
	if (style_mask & STYLE_MINIATURIZABLE) {
		miniaturize();
	}
}

void Window::deminiaturize() {
	if (closed || !miniaturized) {
		return;
	}
	order_front();
	if (delegate) {
		delegate->window_did_deminiaturize(this);
	}
}

void Window::zoom() {
	if (closed) {
		return;
	}
	Rect target = zoomed ? restore_frame : window_screen_for(frame_rect).visible_frame;
	if (delegate && !delegate->window_should_zoom(this, target)) {
		return;
	}
	if (zoomed) {
		zoomed = false;
		set_frame(target, true);
	} else {
		restore_frame = frame_rect;
		set_frame(target, true);
		zoomed = true;
	}
}

void Window::toggle_full_screen() {
	if (closed || full_screen_pending) {
		return;
	}
	bool entering = !full_screen;
	full_screen_pending = true;
	if (delegate) {
		if (entering) {
			delegate->window_will_enter_full_screen(this);
		} else {
			delegate->window_will_exit_full_screen(this);
		}
	}
	std::weak_ptr<Window> weak = weak_from_this();
	RunLoop::get_main()->perform([weak, entering]() {
		std::shared_ptr<Window> window = weak.lock();
		if (!window || window->closed) {
			return;
		}
		window->full_screen_pending = false;
		if (window_fail_full_screen) {
			window_fail_full_screen = false;
			if (window->delegate) {
				if (entering) {
					window->delegate->window_did_fail_to_enter_full_screen(window.get());
				} else {
					window->delegate->window_did_fail_to_exit_full_screen(window.get());
				}
			}
			return;
		}
		if (entering) {
			window->full_screen_restore_frame = window->frame_rect;
			window->full_screen = true;
			window->set_style_mask(window->style_mask | STYLE_FULL_SCREEN);
			window->set_frame(window_screen_for(window->frame_rect).frame, true);
			if (window->delegate) {
				window->delegate->window_did_enter_full_screen(window.get());
			}
		} else {
			window->full_screen = false;
			window->set_style_mask(window->style_mask & ~uint64_t(STYLE_FULL_SCREEN));
			window->set_frame(window->full_screen_restore_frame, true);
			if (window->delegate) {
				window->delegate->window_did_exit_full_screen(window.get());
			}
		}
	});
}

void Window::add_child_window(const std::shared_ptr<Window> &p_child, int p_ordered) {
	if (!p_child || p_child.get() == this) {
		return;
	}
	if (std::shared_ptr<Window> old_parent = p_child->parent.lock()) {
		old_parent->remove_child_window(p_child);
	}
	p_child->parent = weak_from_this();
	children.push_back(p_child);
	if (visible && !p_child->closed) {
		p_child->order_window(p_ordered == ORDER_BELOW ? ORDER_BELOW : ORDER_ABOVE, number);
	}
}

void Window::remove_child_window(const std::shared_ptr<Window> &p_child) {
	if (!p_child) {
		return;
	}
	auto it = std::find_if(children.begin(), children.end(), [&](const std::weak_ptr<Window> &w) { return w.lock() == p_child; });
	if (it == children.end()) {
		return;
	}
	children.erase(it);
	p_child->parent.reset();
}

std::vector<std::shared_ptr<Window>> Window::child_windows() const {
	std::vector<std::shared_ptr<Window>> result;
	for (const std::weak_ptr<Window> &weak : children) {
		if (std::shared_ptr<Window> child = weak.lock()) {
			result.push_back(child);
		}
	}
	return result;
}

void Window::perform_window_drag(const Event &p_event) {
	drag_count++;
}

/* the window list */

std::vector<std::shared_ptr<Window>> Window::ordered_windows() {
	std::vector<Window *> order = window_z_order;
	std::stable_sort(order.begin(), order.end(), [](Window *a, Window *b) { return a->level > b->level; });
	std::vector<std::shared_ptr<Window>> result;
	for (Window *window : order) {
		if (window->visible) {
			result.push_back(window->shared_from_this());
		}
	}
	return result;
}

std::vector<std::shared_ptr<Window>> Window::all_windows() {
	return window_list;
}

std::shared_ptr<Window> Window::with_number(int p_number) {
	for (const std::shared_ptr<Window> &window : window_list) {
		if (window->number == p_number) {
			return window;
		}
	}
	return nullptr;
}

std::shared_ptr<Window> Window::key_window() {
	for (const std::shared_ptr<Window> &window : window_list) {
		if (window->key) {
			return window;
		}
	}
	return nullptr;
}

int Window::window_number_at_point(const Point &p_point, int p_below) {
	std::vector<std::shared_ptr<Window>> order = ordered_windows();
	bool searching = p_below == 0;
	for (const std::shared_ptr<Window> &window : order) {
		if (!searching) {
			searching = window->number == p_below;
			continue;
		}
		if (!window->ignores_mouse_events && window->frame_rect.contains(p_point)) {
			return window->number;
		}
	}
	return 0;
}

void Window::_reset() {
	std::vector<std::shared_ptr<Window>> old;
	old.swap(window_list);
	window_z_order.clear();
	window_next_number = 1;
	window_fail_full_screen = false;
	for (const std::shared_ptr<Window> &window : old) {
		window->delegate = nullptr;
		window->closed = true;
		window->visible = false;
		window->key = false;
		window->main = false;
	}
}

void Window::_fail_next_full_screen() {
	window_fail_full_screen = true;
}

int Window::_get_drag_count() const {
	return drag_count;
}

void Window::_live_resize(const std::vector<Size> &p_content_sizes) {
	if (delegate) {
		delegate->window_will_start_live_resize(this);
	}
	for (const Size &size : p_content_sizes) {
		Rect content = content_rect_for_frame_rect(frame_rect);
		Rect frame = frame_rect_for_content_rect(Rect(content.origin.x, 0, size.width, size.height));
		frame.origin.y = frame_rect.max_y() - frame.size.height;
		bool moved, resized, screen_changed;
		_apply_frame(frame, moved, resized, screen_changed);
		if (content_view && content_view->get_layer()) {
			content_view->get_layer()->set_needs_display();
		}
		_notify_frame_change(moved, resized, screen_changed);
	}
	if (delegate) {
		delegate->window_did_end_live_resize(this);
	}
}

Window::~Window() {
	window_z_remove(this);
	if (content_view) {
		_set_view_window(content_view.get(), nullptr);
	}
}

} // namespace host
