#include "platform/macos/orvex_window.h"

// Placeholder bodies; the real ones replace this file.

double OrvexWindow::animation_resize_time(const host::Rect &p_new_frame) const {
	return 0.2;
}

bool OrvexWindow::can_become_key_window() const {
	return true;
}

bool OrvexWindow::can_become_main_window() const {
	return true;
}

bool OrvexWindowDelegate::window_should_close(host::Window *p_window) {
	return true;
}

void OrvexWindowDelegate::window_will_close(host::Window *p_window) {
}

void OrvexWindowDelegate::window_will_enter_full_screen(host::Window *p_window) {
}

void OrvexWindowDelegate::window_did_fail_to_enter_full_screen(host::Window *p_window) {
}

void OrvexWindowDelegate::window_did_enter_full_screen(host::Window *p_window) {
}

void OrvexWindowDelegate::window_will_exit_full_screen(host::Window *p_window) {
}

void OrvexWindowDelegate::window_did_fail_to_exit_full_screen(host::Window *p_window) {
}

void OrvexWindowDelegate::window_did_exit_full_screen(host::Window *p_window) {
}

bool OrvexWindowDelegate::window_should_zoom(host::Window *p_window, const host::Rect &p_new_frame) {
	return true;
}

void OrvexWindowDelegate::window_did_change_backing_properties(host::Window *p_window, double p_old_scale) {
}

void OrvexWindowDelegate::window_will_start_live_resize(host::Window *p_window) {
}

void OrvexWindowDelegate::window_did_end_live_resize(host::Window *p_window) {
}

void OrvexWindowDelegate::window_did_resize(host::Window *p_window) {
}

void OrvexWindowDelegate::window_did_move(host::Window *p_window) {
}

void OrvexWindowDelegate::window_did_change_screen(host::Window *p_window) {
}

void OrvexWindowDelegate::window_did_become_key(host::Window *p_window) {
}

void OrvexWindowDelegate::window_did_resign_key(host::Window *p_window) {
}

void OrvexWindowDelegate::window_did_miniaturize(host::Window *p_window) {
}

void OrvexWindowDelegate::window_did_deminiaturize(host::Window *p_window) {
}

void OrvexWindowDelegate::window_did_change_occlusion_state(host::Window *p_window) {
}
