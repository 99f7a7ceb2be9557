#pragma once

// Stand-in for the system status bar at the right of the menu bar: status
// items with a button (image, image position and scaling, tool tip, an action
// sent on the mouse events of its mask) and an optional menu.
//
// Choices where the system's behaviour is not stated: items sit on the menu
// bar of the primary screen, the first one made rightmost, 8 points from the
// right edge and 8 points apart; a square item is 22 points wide, the bar's
// thickness; clicking an item that has a menu tracks the menu instead of
// sending the action.

#include "platform/host/geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

class ActionTarget;
class Image;
class Menu;
class StatusBar;
class StatusItem;

// The window that holds a status item's button; its frame is in screen
// points.
class StatusBarWindow {
	friend class StatusBar;
	friend class StatusItem;

	const StatusItem *item = nullptr; // Not owned.

public:
	Rect frame() const;
	Rect convert_rect_to_screen(const Rect &p_rect) const;
};

class StatusBarButton {
	friend class StatusItem;

	const StatusItem *item = nullptr; // Not owned.
	StatusBarWindow window;

public:
	enum ImagePosition {
		NO_IMAGE = 0,
		IMAGE_ONLY = 1,
	};
	enum ImageScaling {
		IMAGE_SCALE_PROPORTIONALLY_DOWN = 0,
		IMAGE_SCALE_PROPORTIONALLY_UP_OR_DOWN = 3,
	};
	// Event masks for `send_action_on`: bit n stands for event type n.
	static constexpr uint64_t MASK_LEFT_MOUSE_DOWN = 0x2;
	static constexpr uint64_t MASK_LEFT_MOUSE_UP = 0x4;
	static constexpr uint64_t MASK_RIGHT_MOUSE_DOWN = 0x8;
	static constexpr uint64_t MASK_OTHER_MOUSE_DOWN = 0x2000000;

	std::shared_ptr<Image> image;
	int image_position = NO_IMAGE;
	int image_scaling = IMAGE_SCALE_PROPORTIONALLY_DOWN;
	ActionTarget *target = nullptr; // Not owned.
	std::string action;
	uint64_t send_action_on = MASK_LEFT_MOUSE_UP;
	std::string tool_tip;

	// The button fills its window: (0, 0) and the item's size.
	Rect frame() const;
	const StatusBarWindow *get_window() const { return &window; }
};

class StatusItem {
	friend class StatusBar;

	double length = 0.0;
	Rect pinned_frame; // zero: laid out on the bar
	StatusBarButton button_object;

public:
	static constexpr double SQUARE_LENGTH = -2.0;
	static constexpr double THICKNESS = 22.0;

	std::shared_ptr<Menu> menu;

	double get_length() const { return length; }
	StatusBarButton *button() { return &button_object; }
	const StatusBarButton *button() const { return &button_object; }
	void set_menu(const std::shared_ptr<Menu> &p_menu) { menu = p_menu; }
	// The item's place in screen points.
	Rect screen_frame() const;

	// Test side: a click of the mouse button with the event type (1 left,
	// 3 right, 25 other mouse-down) and the button number. With a menu the
	// menu is tracked; otherwise, when the type is in the button's mask, the
	// application's current event becomes the click while the action is sent.
	// Answers whether the action or the menu ran.
	bool _click(int p_event_type, int p_button_number);
	// Test side: puts the item at a fixed place in screen points.
	void _set_screen_frame(const Rect &p_frame) { pinned_frame = p_frame; }

	StatusItem();
	StatusItem(const StatusItem &) = delete;
	StatusItem &operator=(const StatusItem &) = delete;
};

class StatusBar {
	std::vector<std::shared_ptr<StatusItem>> items;

public:
	static StatusBar &system_status_bar();

	// A new item at the left of the others; a negative length is the
	// square length.
	std::shared_ptr<StatusItem> status_item_with_length(double p_length);
	void remove_status_item(const std::shared_ptr<StatusItem> &p_item);
	const std::vector<std::shared_ptr<StatusItem>> &get_items() const { return items; }
	// The item's place on the bar in screen points; zero when it is not on
	// the bar.
	Rect frame_of(const StatusItem *p_item) const;

	// Test side: removes every item.
	void _reset() { items.clear(); }
};

} // namespace host
