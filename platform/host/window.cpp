#include "platform/host/window.h"

#include "platform/host/event.h"
#include "platform/host/view.h"

// Placeholder bodies; the real ones replace this file.

namespace host {

bool Window::can_become_key_window() const {
	return true;
}

bool Window::can_become_main_window() const {
	return true;
}

void Window::_init(const Rect &p_content_rect, uint64_t p_style_mask) {
	style_mask = p_style_mask;
	frame_rect = p_content_rect;
}

void Window::_register(const std::shared_ptr<Window> &p_window) {
}

void Window::set_frame(const Rect &p_frame, bool p_display, bool p_animate) {
	frame_rect = p_frame;
}

void Window::set_frame_top_left_point(const Point &p_point) {
}

Rect Window::content_rect_for_frame_rect(const Rect &p_frame) const {
	return p_frame;
}

Rect Window::frame_rect_for_content_rect(const Rect &p_content) const {
	return p_content;
}

Rect Window::convert_rect_to_screen(const Rect &p_rect) const {
	return p_rect;
}

Point Window::convert_point_to_screen(const Point &p_point) const {
	return p_point;
}

Point Window::convert_point_from_screen(const Point &p_point) const {
	return p_point;
}

Point Window::mouse_location_outside_of_event_stream() const {
	return Point();
}

int Window::screen_index() const {
	return 0;
}

void Window::_set_backing_scale_factor(double p_scale) {
	backing_scale = p_scale;
}

void Window::set_content_view(const std::shared_ptr<View> &p_view) {
	content_view = p_view;
}

void Window::set_style_mask(uint64_t p_mask) {
	style_mask = p_mask;
}

Window::StandardButton *Window::standard_button(ButtonKind p_kind) {
	return &buttons[p_kind];
}

void Window::_set_occlusion_state(uint64_t p_state) {
	occlusion_state = p_state;
}

void Window::make_key_and_order_front() {
}

void Window::make_key_window() {
}

void Window::order_front() {
}

void Window::order_out() {
}

void Window::order_window(int p_mode, int p_relative_to) {
}

void Window::close() {
}

void Window::perform_close() {
}

void Window::miniaturize() {
}

void Window::perform_miniaturize() {
}

void Window::deminiaturize() {
}

void Window::zoom() {
}

void Window::toggle_full_screen() {
}

void Window::add_child_window(const std::shared_ptr<Window> &p_child, int p_ordered) {
}

void Window::remove_child_window(const std::shared_ptr<Window> &p_child) {
}

std::vector<std::shared_ptr<Window>> Window::child_windows() const {
	return {};
}

void Window::perform_window_drag(const Event &p_event) {
}

std::vector<std::shared_ptr<Window>> Window::ordered_windows() {
	return {};
}

std::vector<std::shared_ptr<Window>> Window::all_windows() {
	return {};
}

std::shared_ptr<Window> Window::with_number(int p_number) {
	return nullptr;
}

std::shared_ptr<Window> Window::key_window() {
	return nullptr;
}

int Window::window_number_at_point(const Point &p_point, int p_below) {
	return 0;
}

void Window::_reset() {
}

void Window::_fail_next_full_screen() {
}

int Window::_get_drag_count() const {
	return 0;
}

Window::~Window() {
}

} // namespace host
