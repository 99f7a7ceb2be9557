#pragma once

// The target of a status-bar indicator's button: on a press of any mouse
// button it calls the indicator's callback with the button and the mouse
// position.

#include "core/variant/callable.h"
#include "platform/host/menu.h"

class OrvexStatusItemDelegate : public host::ActionTarget {
	Callable cb;

public:
	void set_callback(const Callable &p_callback) { cb = p_callback; }
	// The button's action.
	void click(host::MenuItem *p_sender);
	void perform_action(const std::string &p_action, host::MenuItem *p_sender) override;
};
