#include "platform/macos/orvex_menu_delegate.h"

#include "core/string/ustring.h"
#include "platform/host/application.h"
#include "platform/host/event.h"
#include "platform/host/window.h"
#include "platform/macos/display_server_macos.h"
#include "platform/macos/native_menu_macos.h"
#include "platform/macos/orvex_menu_item.h"
#include "platform/macos/macos_callback.h"

namespace {

NativeMenuMacOS *_native_menu() {
	return Object::cast_to<NativeMenuMacOS>(NativeMenu::get_singleton());
}

} // namespace

void OrvexMenuDelegate::perform_action(const std::string &p_action, host::MenuItem *p_sender) {
	if (p_action == "doNothing:") {
		do_nothing(p_sender);
	}
}

void OrvexMenuDelegate::menu_needs_update(host::Menu *p_menu) {
	if (NativeMenuMacOS *nmenu = _native_menu()) {
		nmenu->_menu_need_update(p_menu);
	}
}

void OrvexMenuDelegate::menu_will_open(host::Menu *p_menu) {
	if (NativeMenuMacOS *nmenu = _native_menu()) {
		nmenu->_menu_will_open(p_menu);
	}
}

void OrvexMenuDelegate::menu_did_close(host::Menu *p_menu) {
	if (NativeMenuMacOS *nmenu = _native_menu()) {
		nmenu->_menu_did_close(p_menu);
	}
}

void OrvexMenuDelegate::menu_will_highlight_item(host::Menu *p_menu, host::MenuItem *p_item) {
	OrvexMenuItem *value = OrvexMenuItem::of(p_item);
	if (!value || !value->hover_callback.is_valid()) {
		return;
	}
	// Held by value: the callback may change or remove the item.
	const Callable callback = value->hover_callback;
	const Variant tag = value->meta;
	const Variant *args[1] = { &tag };
	MACOS_CALL_REPORTING(callback, args, 1, "menu hover callback", nullptr);
}

bool OrvexMenuDelegate::menu_has_key_equivalent(host::Menu *p_menu, const host::Event &p_event, host::ActionTarget *&r_target, std::string &r_action) {
	const CharString key = String::utf8(p_event.characters_ignoring_modifiers.c_str()).to_lower().utf8();
	const uint64_t flags = p_event.modifier_flags & 0xFFFF0000;
	for (int i = 0; i < p_menu->number_of_items(); i++) {
		std::shared_ptr<host::MenuItem> item = p_menu->item_at(i);
		if (!item || !item->enabled) {
			continue;
		}
		// An item without a key equivalent has no shortcut: a key that types
		// nothing (a dead key) must not choose it.
		if (item->key_equivalent.empty() || item->key_equivalent != key.get_data() || item->key_equivalent_modifier_mask != flags) {
			continue;
		}
		OrvexMenuItem *value = OrvexMenuItem::of(item.get());
		if (!value) {
			return true;
		}
		if (value->key_callback.is_valid()) {
			const Callable callback = value->key_callback;
			const Variant tag = value->meta;
			const Variant *args[1] = { &tag };
			MACOS_CALL_REPORTING(callback, args, 1, "menu key callback", nullptr);
		} else if (Object::cast_to<DisplayServerMacOS>(DisplayServer::get_singleton())) {
			std::shared_ptr<host::Window> key_window = host::Window::key_window();
			if (key_window) {
				host::Application::send_event_to_window(key_window.get(), p_event);
			}
		}
		r_target = this;
		r_action = "doNothing:";
		return true;
	}
	return false;
}
