#pragma once

// The native menus of macOS: the menu bar's system menus, the dock menu and
// pop-up menus, each an engine menu backed by a window-system menu.

#include "servers/display/native_menu.h"

#include <memory>

namespace host {
class Menu;
}

class NativeMenuMacOS : public NativeMenu {
	OVCLASS(NativeMenuMacOS, NativeMenu);

public:
	// Gives the system menus their records: the main menu, the application
	// menu, the Window menu, the Help menu and the dock menu.
	void _adopt_system_menus(const std::shared_ptr<host::Menu> &p_main, const std::shared_ptr<host::Menu> &p_application, const std::shared_ptr<host::Menu> &p_window, const std::shared_ptr<host::Menu> &p_help, const std::shared_ptr<host::Menu> &p_dock);

	NativeMenuMacOS();
	~NativeMenuMacOS();
};
