#include "platform/macos/native_menu_macos.h"

// Placeholder bodies; the real ones replace this file.

void NativeMenuMacOS::_adopt_system_menus(const std::shared_ptr<host::Menu> &p_main, const std::shared_ptr<host::Menu> &p_application, const std::shared_ptr<host::Menu> &p_window, const std::shared_ptr<host::Menu> &p_help, const std::shared_ptr<host::Menu> &p_dock) {
}

NativeMenuMacOS::NativeMenuMacOS() {
}

NativeMenuMacOS::~NativeMenuMacOS() {
}
