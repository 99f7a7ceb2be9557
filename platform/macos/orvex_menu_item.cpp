#include "platform/macos/orvex_menu_item.h"

OrvexMenuItem *OrvexMenuItem::of(const host::MenuItem *p_item) {
	return p_item ? dynamic_cast<OrvexMenuItem *>(p_item->represented_object.get()) : nullptr;
}
