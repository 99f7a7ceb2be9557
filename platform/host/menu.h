#pragma once

// Stand-in for menus and menu items: exactly the properties the platform
// layer sets and reads, the delegate callbacks, and the menu tracking that
// the test side scripts. Actions are selector names; a chosen item's action
// travels to its target or else up the responder chain.

#include "platform/host/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

class Image;
class Menu;
class MenuItem;
class View;
struct Event;

// An object a menu item carries for its owner.
class RepresentedObject {
public:
	virtual ~RepresentedObject() {}
};

// Receives the actions of menu items and buttons.
class ActionTarget {
public:
	virtual void perform_action(const std::string &p_action, MenuItem *p_sender) = 0;
	virtual ~ActionTarget() {}
};

class MenuDelegate {
public:
	virtual void menu_needs_update(Menu *p_menu) {}
	virtual void menu_will_open(Menu *p_menu) {}
	virtual void menu_did_close(Menu *p_menu) {}
	virtual void menu_will_highlight_item(Menu *p_menu, MenuItem *p_item) {}
	// Whether the menu has an item for the key event; when true, r_target
	// and r_action name what performs it.
	virtual bool menu_has_key_equivalent(Menu *p_menu, const Event &p_event, ActionTarget *&r_target, std::string &r_action) { return false; }
	virtual ~MenuDelegate() {}
};

class MenuItem : public std::enable_shared_from_this<MenuItem> {
	friend class Menu;
	Menu *menu = nullptr; // The menu holding the item, not owned.

public:
	enum State {
		STATE_OFF = 0,
		STATE_ON = 1,
		STATE_MIXED = -1,
	};

	std::string title;
	std::string action; // Empty: none.
	ActionTarget *target = nullptr; // Not owned.
	std::string key_equivalent;
	// The system's default mask is Command.
	uint64_t key_equivalent_modifier_mask = 0x100000;
	int64_t tag = 0;
	bool hidden = false;
	bool enabled = true;
	int state = STATE_OFF;
	int indentation_level = 0;
	std::string tool_tip;
	std::shared_ptr<Image> image;
	std::shared_ptr<Menu> submenu;
	std::shared_ptr<RepresentedObject> represented_object;
	bool separator = false;

	static std::shared_ptr<MenuItem> create(const std::string &p_title, const std::string &p_action, const std::string &p_key_equivalent);
	static std::shared_ptr<MenuItem> separator_item();
	bool is_separator() const { return separator; }
	Menu *get_menu() const { return menu; }
	bool has_submenu() const { return submenu != nullptr; }
};

// Sends an action to its target or, without one, up the responder chain: the
// shared application, then its delegate, whichever first takes actions.
// Answers whether someone took it; an empty action goes nowhere.
bool send_action(const std::string &p_action, ActionTarget *p_target, MenuItem *p_sender);

class Menu : public std::enable_shared_from_this<Menu> {
	std::vector<std::shared_ptr<MenuItem>> items;
	Menu *supermenu = nullptr; // Not owned.

public:
	enum LayoutDirection {
		LAYOUT_LEFT_TO_RIGHT = 0,
		LAYOUT_RIGHT_TO_LEFT = 1,
	};

	std::string title;
	bool autoenables_items = true;
	MenuDelegate *delegate = nullptr; // Not owned.
	int layout_direction = LAYOUT_LEFT_TO_RIGHT;
	double minimum_width = 0.0;

	static std::shared_ptr<Menu> create(const std::string &p_title);

	int number_of_items() const { return int(items.size()); }
	// The item at the index, or null.
	std::shared_ptr<MenuItem> item_at(int p_index) const;
	std::shared_ptr<MenuItem> add_item(const std::string &p_title, const std::string &p_action, const std::string &p_key_equivalent);
	void add_item(const std::shared_ptr<MenuItem> &p_item);
	std::shared_ptr<MenuItem> insert_item(const std::string &p_title, const std::string &p_action, const std::string &p_key_equivalent, int p_index);
	void insert_item(const std::shared_ptr<MenuItem> &p_item, int p_index);
	void remove_item_at(int p_index);
	void remove_all_items();
	// -1 when no item has the title or the item.
	int index_of_item_with_title(const std::string &p_title) const;
	int index_of_item(const MenuItem *p_item) const;
	int index_of_item_with_tag(int64_t p_tag) const;
	void set_submenu(const std::shared_ptr<Menu> &p_submenu, MenuItem *p_item);
	Menu *get_supermenu() const { return supermenu; }
	// Widest visible title x 7 + 20 by 22 per visible item, at least the
	// minimum width wide.
	Size size() const;

	// Shows the menu as a pop-up at the screen location (points) and tracks
	// it until an item is chosen or the menu is dismissed; answers whether an
	// item was chosen. The positioning item and the view are not used.
	bool pop_up(MenuItem *p_positioning_item, const Point &p_location, View *p_view);

	// Offers a key-down event to the menu: a menu with a delegate asks it,
	// one without matches its own enabled items (key equivalent equal to the
	// lower-cased characters, mask equal to the event's device-independent
	// flags) and performs the match's action; then each submenu is offered
	// the event. Answers whether the event was taken.
	bool perform_key_equivalent(const Event &p_event);

	// One step of a tracking run, in the innermost open menu.
	struct TrackingStep {
		enum Kind {
			HIGHLIGHT, // highlight the item at the index (-1: none)
			OPEN_SUBMENU, // open the submenu of the item at the index
			CHOOSE, // choose the item at the index; ends the run
			DISMISS, // dismiss the menus; ends the run
			CALL, // run a block while the menus are open
		};
		Kind kind = DISMISS;
		int index = -1;
		std::function<void()> block;

		static TrackingStep highlight(int p_index) { return TrackingStep{ HIGHLIGHT, p_index, nullptr }; }
		static TrackingStep open_submenu(int p_index) { return TrackingStep{ OPEN_SUBMENU, p_index, nullptr }; }
		static TrackingStep choose(int p_index) { return TrackingStep{ CHOOSE, p_index, nullptr }; }
		static TrackingStep dismiss() { return TrackingStep{ DISMISS, -1, nullptr }; }
		static TrackingStep call(std::function<void()> p_block) { return TrackingStep{ CALL, -1, std::move(p_block) }; }
	};

	// Test side. Each tracking run (a pop-up, or `_track`) takes the next
	// queued script; without one the menu opens and is dismissed at once.
	static void _script_tracking(const std::vector<TrackingStep> &p_steps);
	// Tracks the menu as if the user had opened it from the menu bar.
	static bool _track(const std::shared_ptr<Menu> &p_menu);
	static int _get_popup_count();
	static Point _get_last_popup_location();
	static Menu *_get_last_popup_menu();
	static void _reset();
};

} // namespace host
