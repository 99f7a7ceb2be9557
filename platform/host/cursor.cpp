#include "platform/host/cursor.h"

#include "platform/host/image.h"

// Placeholder bodies; the real ones replace this file.

namespace host {

std::shared_ptr<Cursor> Cursor::system(Kind p_kind) {
	return nullptr;
}

std::shared_ptr<Cursor> Cursor::create(const std::shared_ptr<Image> &p_image, const Point &p_hot_spot) {
	return nullptr;
}

void Cursor::set() {
}

std::shared_ptr<Cursor> Cursor::current() {
	return nullptr;
}

namespace pointer {

void hide_cursor(uint32_t p_display_id) {
}

void show_cursor(uint32_t p_display_id) {
}

int hide_count() {
	return 0;
}

int hide_calls() {
	return 0;
}

int show_calls() {
	return 0;
}

void associate_mouse_and_cursor_position(bool p_associated) {
}

bool is_associated() {
	return true;
}

void warp(const Point &p_display_point) {
}

int warp_count() {
	return 0;
}

Point last_warp() {
	return Point();
}

Point location() {
	return Point();
}

void _remove_system_cursor(Cursor::Kind p_kind) {
}

void _reset() {
}

} // namespace pointer

} // namespace host
