#pragma once

// The delegate of every native menu: opening and closing callbacks, hover
// callbacks and key equivalents of the engine's menu items.

#include "platform/host/menu.h"

class OrvexMenuDelegate : public host::MenuDelegate {
};
