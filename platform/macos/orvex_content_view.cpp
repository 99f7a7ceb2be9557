#include "platform/macos/orvex_content_view.h"

// Placeholder bodies; the real ones replace this file.

void OrvexContentLayerDelegate::display_layer(host::Layer *p_layer) {
}

void OrvexContentView::init() {
	layer_delegate = std::make_shared<OrvexContentLayerDelegate>();
}

void OrvexContentView::set_window_id(DisplayServer::WindowID p_id) {
	window_id = p_id;
	if (layer_delegate) {
		layer_delegate->set_window_id(p_id);
	}
}

void OrvexContentView::update_layer_delegate() {
}

std::shared_ptr<host::Layer> OrvexContentView::make_backing_layer() {
	return host::View::make_backing_layer();
}

bool OrvexContentView::can_become_key_view() const {
	return true;
}

void OrvexContentView::set_frame_size(const host::Size &p_size) {
	host::View::set_frame_size(p_size);
}

void OrvexContentView::update_tracking_areas() {
}

void OrvexContentView::add_observer(const std::string &p_observer, const std::string &p_key_path) {
	host::View::add_observer(p_observer, p_key_path);
}

void OrvexContentView::remove_observer(const std::string &p_observer, const std::string &p_key_path) {
	host::View::remove_observer(p_observer, p_key_path);
}

void OrvexContentView::process_mouse_event(const host::Event &p_event, MouseButton p_index, bool p_pressed, bool p_outofstream) {
}

void OrvexContentView::process_scroll_event(const host::Event &p_event, MouseButton p_button, double p_factor) {
}

void OrvexContentView::process_pan_event(const host::Event &p_event, double p_dx, double p_dy) {
}

void OrvexContentView::mouse_down(const host::Event &p_event) {
}

void OrvexContentView::mouse_up(const host::Event &p_event) {
}

void OrvexContentView::right_mouse_down(const host::Event &p_event) {
}

void OrvexContentView::right_mouse_up(const host::Event &p_event) {
}

void OrvexContentView::other_mouse_down(const host::Event &p_event) {
}

void OrvexContentView::other_mouse_up(const host::Event &p_event) {
}

void OrvexContentView::mouse_moved(const host::Event &p_event) {
}

void OrvexContentView::mouse_dragged(const host::Event &p_event) {
}

void OrvexContentView::right_mouse_dragged(const host::Event &p_event) {
}

void OrvexContentView::other_mouse_dragged(const host::Event &p_event) {
}

void OrvexContentView::mouse_entered(const host::Event &p_event) {
}

void OrvexContentView::mouse_exited(const host::Event &p_event) {
}

void OrvexContentView::cursor_update(const host::Event &p_event) {
}

void OrvexContentView::scroll_wheel(const host::Event &p_event) {
}

void OrvexContentView::magnify(const host::Event &p_event) {
}

void OrvexContentView::swipe(const host::Event &p_event) {
}

int OrvexContentView::dragging_entered(const host::DraggingInfo &p_info) {
	return DRAG_OPERATION_COPY;
}

int OrvexContentView::dragging_updated(const host::DraggingInfo &p_info) {
	return DRAG_OPERATION_COPY;
}

bool OrvexContentView::perform_drag_operation(const host::DraggingInfo &p_info) {
	return false;
}
