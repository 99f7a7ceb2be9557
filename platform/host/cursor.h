#pragma once

// Stand-in for the pointer: system and custom cursors, the current cursor,
// counted hide and show calls, association of mouse and cursor, and warps.
// Warp and location use display coordinates (top-left of the main display,
// y down). Optional system cursors can be removed by the test side, as a
// system without them would answer.

#include "platform/host/geometry.h"

#include <cstdint>
#include <memory>

namespace host {

class Image;

class Cursor : public std::enable_shared_from_this<Cursor> {
public:
	enum Kind {
		KIND_ARROW,
		KIND_IBEAM,
		KIND_POINTING_HAND,
		KIND_CROSSHAIR,
		KIND_CLOSED_HAND,
		KIND_OPEN_HAND,
		KIND_OPERATION_NOT_ALLOWED,
		KIND_RESIZE_UP_DOWN,
		KIND_RESIZE_LEFT_RIGHT,
		// Optional ones, which a system may lack.
		KIND_WINDOW_RESIZE_NORTH_SOUTH,
		KIND_WINDOW_RESIZE_EAST_WEST,
		KIND_WINDOW_RESIZE_NORTH_EAST_SOUTH_WEST,
		KIND_WINDOW_RESIZE_NORTH_WEST_SOUTH_EAST,
		KIND_HELP,
		KIND_MAX,
		// Made by a program.
		KIND_CUSTOM = 100,
		KIND_CORE = 101,
	};

	Kind kind = KIND_CUSTOM;
	std::shared_ptr<Image> image;
	Point hot_spot;

	// The system cursor of the kind; null when the system lacks it.
	static std::shared_ptr<Cursor> system(Kind p_kind);
	static std::shared_ptr<Cursor> create(const std::shared_ptr<Image> &p_image, const Point &p_hot_spot);
	// The private core cursor type of a subclass, 0 for others.
	virtual int core_cursor_type() const { return 0; }
	// Makes it the current cursor (the cursor must be held by a shared_ptr).
	void set();
	static std::shared_ptr<Cursor> current();

	virtual ~Cursor() {}
};

namespace pointer {

void hide_cursor(uint32_t p_display_id);
void show_cursor(uint32_t p_display_id);
// The hide level: each hide raises it, each show lowers it down to 0 (a show
// of a visible cursor changes nothing); the cursor is visible at 0.
int hide_count();
int hide_calls();
int show_calls();
void associate_mouse_and_cursor_position(bool p_associated);
bool is_associated();
// Moves the pointer (display coordinates) without an event; the mouse
// location follows.
void warp(const Point &p_display_point);
int warp_count();
Point last_warp();
// The pointer location in display coordinates.
Point location();

// Test side.
void _remove_system_cursor(Cursor::Kind p_kind);
void _reset();

} // namespace pointer

} // namespace host
