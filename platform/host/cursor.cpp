#include "platform/host/cursor.h"

#include "platform/host/event.h"
#include "platform/host/image.h"
#include "platform/host/screen.h"

namespace host {

namespace {

struct PointerState {
	std::shared_ptr<Cursor> system_cursors[Cursor::KIND_MAX];
	bool removed[Cursor::KIND_MAX] = {};
	std::shared_ptr<Cursor> current;
	int hide_level = 0;
	int hide_calls = 0;
	int show_calls = 0;
	bool associated = true;
	int warp_count = 0;
	Point last_warp;
};

PointerState &state() {
	static PointerState s;
	return s;
}

// Display coordinates flip about the main display's height.
double main_display_height() {
	return screens::display_bounds(screens::main_display_id()).size.height;
}

} // namespace

std::shared_ptr<Cursor> Cursor::system(Kind p_kind) {
	if (p_kind < 0 || p_kind >= KIND_MAX) {
		return nullptr;
	}
	PointerState &s = state();
	if (s.removed[p_kind]) {
		return nullptr;
	}
	// The system answers the same shared object every time.
	if (!s.system_cursors[p_kind]) {
		std::shared_ptr<Cursor> cursor = std::make_shared<Cursor>();
		cursor->kind = p_kind;
		s.system_cursors[p_kind] = cursor;
	}
	return s.system_cursors[p_kind];
}

std::shared_ptr<Cursor> Cursor::create(const std::shared_ptr<Image> &p_image, const Point &p_hot_spot) {
	if (!p_image) {
		return nullptr;
	}
	std::shared_ptr<Cursor> cursor = std::make_shared<Cursor>();
	cursor->kind = KIND_CUSTOM;
	cursor->image = p_image;
	cursor->hot_spot = p_hot_spot;
	return cursor;
}

void Cursor::set() {
	state().current = weak_from_this().lock();
}

std::shared_ptr<Cursor> Cursor::current() {
	PointerState &s = state();
	if (!s.current) {
		return system(KIND_ARROW);
	}
	return s.current;
}

namespace pointer {

void hide_cursor(uint32_t p_display_id) {
	PointerState &s = state();
	s.hide_calls++;
	s.hide_level++;
}

void show_cursor(uint32_t p_display_id) {
	PointerState &s = state();
	s.show_calls++;
	if (s.hide_level > 0) {
		s.hide_level--;
	}
}

int hide_count() {
	return state().hide_level;
}

int hide_calls() {
	return state().hide_calls;
}

int show_calls() {
	return state().show_calls;
}

void associate_mouse_and_cursor_position(bool p_associated) {
	state().associated = p_associated;
}

bool is_associated() {
	return state().associated;
}

void warp(const Point &p_display_point) {
	PointerState &s = state();
	s.warp_count++;
	s.last_warp = p_display_point;
	event_state::set_mouse_location(Point{ p_display_point.x, main_display_height() - p_display_point.y });
}

int warp_count() {
	return state().warp_count;
}

Point last_warp() {
	return state().last_warp;
}

Point location() {
	const Point location = event_state::mouse_location();
	return Point{ location.x, main_display_height() - location.y };
}

void _remove_system_cursor(Cursor::Kind p_kind) {
	if (p_kind >= 0 && p_kind < Cursor::KIND_MAX) {
		state().removed[p_kind] = true;
		state().system_cursors[p_kind].reset();
	}
}

void _reset() {
	state() = PointerState();
}

} // namespace pointer

} // namespace host
