#pragma once

// The delegate of the engine's native menus: forwards the system's opening
// and closing notifications to the native menus, calls an item's hover
// callback when it is highlighted, and answers key-equivalent queries itself
// so that a menu shortcut reaches the engine rather than firing the item's
// action. It has no state; the display server keeps one instance.

#include "platform/host/menu.h"

class OrvexMenuDelegate : public host::MenuDelegate, public host::ActionTarget {
public:
	// The empty action handed back for a key equivalent the engine took.
	void do_nothing(host::MenuItem *p_sender) {}
	void perform_action(const std::string &p_action, host::MenuItem *p_sender) override;

	void menu_needs_update(host::Menu *p_menu) override;
	void menu_will_open(host::Menu *p_menu) override;
	void menu_did_close(host::Menu *p_menu) override;
	void menu_will_highlight_item(host::Menu *p_menu, host::MenuItem *p_item) override;
	bool menu_has_key_equivalent(host::Menu *p_menu, const host::Event &p_event, host::ActionTarget *&r_target, std::string &r_action) override;
};
