#include "platform/host/screen.h"

#include "platform/host/image.h"

// Placeholder bodies; the real ones replace this file.

namespace host::screens {

int count() {
	return 0;
}

const ScreenInfo *at(int p_index) {
	return nullptr;
}

int main_index() {
	return 0;
}

Size device_size(int p_index) {
	return Size();
}

uint32_t main_display_id() {
	return 1;
}

Rect display_bounds(uint32_t p_display_id) {
	return Rect();
}

Size display_screen_size_mm(uint32_t p_display_id) {
	return Size();
}

double display_refresh_rate(uint32_t p_display_id) {
	return -1.0;
}

void register_reconfiguration_callback(ReconfigurationCallback p_callback, void *p_user_data) {
}

void remove_reconfiguration_callback(ReconfigurationCallback p_callback, void *p_user_data) {
}

int count_reconfiguration_callbacks() {
	return 0;
}

std::vector<int> on_screen_window_list() {
	return {};
}

std::shared_ptr<Image> capture(const Rect &p_area, const std::vector<int> &p_windows) {
	return nullptr;
}

void _set_screens(const std::vector<ScreenInfo> &p_screens) {
}

void _set_main_index(int p_index) {
}

void _reset() {
}

} // namespace host::screens
