#include "platform/macos/native_menu_macos.h"

#include "core/object/callable_method_pointer.h"
#include "platform/host/application.h"
#include "platform/host/image.h"
#include "platform/host/menu.h"
#include "platform/macos/display_server_macos.h"
#include "platform/macos/key_mapping_macos.h"
#include "platform/macos/orvex_menu_delegate.h"
#include "platform/macos/orvex_menu_item.h"
#include "platform/macos/macos_callback.h"
#include "scene/resources/image_texture.h"

namespace {

const char *GLOBAL_MENU_ACTION = "globalMenuCallback:";

DisplayServerMacOS *_display_server() {
	return Object::cast_to<DisplayServerMacOS>(DisplayServer::get_singleton());
}

bool _is_main_menu(const host::Menu *p_menu) {
	host::Application *app = host::Application::shared();
	return app && p_menu == app->get_main_menu().get();
}

// The engine modifier bits and the system modifier flags they stand for.
struct ModifierPair {
	KeyModifierMask key;
	uint64_t flag;
};
const ModifierPair MODIFIER_PAIRS[] = {
	{ KeyModifierMask::SHIFT, 0x20000 },
	{ KeyModifierMask::CTRL, 0x40000 },
	{ KeyModifierMask::ALT, 0x80000 },
	{ KeyModifierMask::META, 0x100000 },
	{ KeyModifierMask::KPAD, 0x200000 },
};

uint32_t _modifiers_from_flags(uint64_t p_flags) {
	uint32_t mask = 0;
	for (const ModifierPair &pair : MODIFIER_PAIRS) {
		if (p_flags & pair.flag) {
			mask |= (uint32_t)pair.key;
		}
	}
	return mask;
}

std::string _key_text(Key p_key) {
	const String text = KeyboardMapMacOS::key_equivalent_for_key(p_key & KeyModifierMask::CODE_MASK);
	return std::string(text.utf8().get_data());
}

// The icon as the record keeps it: a duplicate of the texture's image,
// decompressed; null for a missing, empty or imageless icon or without a
// display server.
Ref<Image> _icon_image(const Ref<Texture2D> &p_icon) {
	if (!_display_server() || p_icon.is_null() || p_icon->get_width() < 1 || p_icon->get_height() < 1) {
		return Ref<Image>();
	}
	Ref<Image> image = p_icon->get_image();
	if (image.is_null()) {
		return Ref<Image>();
	}
	image = image->duplicate();
	if (image->is_compressed()) {
		image->decompress();
	}
	return image;
}

// Shows the record's image on the item at 16 x 16 points; no image when
// there is none or it cannot be converted.
void _show_icon(host::MenuItem *p_item, const Ref<Image> &p_image) {
	p_item->image = p_image.is_valid() ? DisplayServerMacOS::_convert_to_nsimg(p_image) : nullptr;
	if (p_item->image) {
		p_item->image->size = host::Size{ 16.0, 16.0 };
	}
}

void _call_menu_callback(const Callable &p_callback, const char *p_kind) {
	MACOS_CALL_REPORTING(p_callback, nullptr, 0, vformat("menu %s callback", p_kind), nullptr);
}

} // namespace

// The checks that every item read and change makes, in order: the index, the
// menu's record, the region; then the item itself. `p_idx` becomes the index
// in the whole menu.
#define NM_READ_ITEM(m_retval)                                                        \
	ERR_FAIL_COND_V(p_idx < 0, m_retval);                                             \
	const MenuData *md = _menu_data(p_rid);                                    \
	ERR_FAIL_NULL_V(md, m_retval);                                                    \
	const int item_start = _item_start_of(md->menu.get());                            \
	const int item_count = _item_count_of(md->menu.get());                            \
	p_idx += item_start;                                                              \
	ERR_FAIL_COND_V(p_idx >= item_start + item_count, m_retval);                      \
	const std::shared_ptr<host::MenuItem> menu_item = md->menu->item_at(p_idx);       \
	if (!menu_item) {                                                                 \
		return m_retval;                                                              \
	}                                                                                 \
	const OrvexMenuItem *obj = OrvexMenuItem::of(menu_item.get());                    \
	(void)obj

#define NM_CHANGE_ITEM()                                                              \
	ERR_FAIL_COND(p_idx < 0);                                                         \
	MenuData *md = _menu_data(p_rid);                                          \
	ERR_FAIL_NULL(md);                                                                \
	const int item_start = _item_start_of(md->menu.get());                            \
	const int item_count = _item_count_of(md->menu.get());                            \
	p_idx += item_start;                                                              \
	ERR_FAIL_COND(p_idx >= item_start + item_count);                                  \
	const std::shared_ptr<host::MenuItem> menu_item = md->menu->item_at(p_idx);       \
	if (!menu_item) {                                                                 \
		return;                                                                       \
	}                                                                                 \
	OrvexMenuItem *obj = OrvexMenuItem::of(menu_item.get());                          \
	(void)obj

/* system menus and records */

RID NativeMenuMacOS::_adopt(const std::shared_ptr<host::Menu> &p_menu) {
	MenuData *md = memnew(MenuData);
	md->menu = p_menu;
	md->system = true;
	const RID rid = menus.make_rid(md);
	menu_by_handle[p_menu.get()] = rid;
	return rid;
}

void NativeMenuMacOS::_adopt_system_menus(const std::shared_ptr<host::Menu> &p_main, const std::shared_ptr<host::Menu> &p_application, const std::shared_ptr<host::Menu> &p_window, const std::shared_ptr<host::Menu> &p_help, const std::shared_ptr<host::Menu> &p_dock) {
	main_menu_rid = _adopt(p_main);
	main_menu = p_main;
	application_menu_rid = _adopt(p_application);
	application_menu = p_application;
	window_menu_rid = _adopt(p_window);
	window_menu = p_window;
	help_menu_rid = _adopt(p_help);
	help_menu = p_help;
	dock_menu_rid = _adopt(p_dock);
	dock_menu = p_dock;
}

void NativeMenuMacOS::_release(RID &r_rid, std::shared_ptr<host::Menu> &r_menu) {
	MenuData *md = _menu_data(r_rid);
	if (md) {
		clear(r_rid);
		menus.free(r_rid);
		menu_by_handle.erase(md->menu.get());
		memdelete(md);
	}
	r_menu.reset();
	r_rid = RID();
}

bool NativeMenuMacOS::has_feature(Feature p_feature) const {
	switch (p_feature) {
		case FEATURE_GLOBAL_MENU:
		case FEATURE_POPUP_MENU:
		case FEATURE_OPEN_CLOSE_CALLBACK:
		case FEATURE_HOVER_CALLBACK:
		case FEATURE_KEY_CALLBACK:
			return true;
		default:
			return false;
	}
}

bool NativeMenuMacOS::has_system_menu(SystemMenus p_menu_id) const {
	return p_menu_id >= MAIN_MENU_ID && p_menu_id <= DOCK_MENU_ID;
}

RID NativeMenuMacOS::get_system_menu(SystemMenus p_menu_id) const {
	switch (p_menu_id) {
		case MAIN_MENU_ID:
			return main_menu_rid;
		case APPLICATION_MENU_ID:
			return application_menu_rid;
		case WINDOW_MENU_ID:
			return window_menu_rid;
		case HELP_MENU_ID:
			return help_menu_rid;
		case DOCK_MENU_ID:
			return dock_menu_rid;
		default:
			return RID();
	}
}

String NativeMenuMacOS::get_system_menu_text(SystemMenus p_menu_id) const {
	const host::Menu *menu = nullptr;
	if (p_menu_id == WINDOW_MENU_ID) {
		menu = window_menu.get();
	} else if (p_menu_id == HELP_MENU_ID) {
		menu = help_menu.get();
	}
	return menu ? String::utf8(menu->title.c_str()) : String();
}

void NativeMenuMacOS::set_system_menu_text(SystemMenus p_menu_id, const String &p_name) {
	std::shared_ptr<host::Menu> menu;
	if (p_menu_id == WINDOW_MENU_ID) {
		menu = window_menu;
	} else if (p_menu_id == HELP_MENU_ID) {
		menu = help_menu;
	}
	if (!menu || !main_menu) {
		return;
	}
	const std::string title = p_name.utf8().get_data();
	menu->title = title;
	for (int i = 0; i < main_menu->number_of_items(); i++) {
		std::shared_ptr<host::MenuItem> entry = main_menu->item_at(i);
		if (entry->submenu == menu) {
			entry->title = title;
			break;
		}
	}
}

std::shared_ptr<host::Menu> NativeMenuMacOS::get_native_menu_handle(const RID &p_rid) {
	MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, nullptr);
	return md->menu;
}

std::shared_ptr<host::Menu> NativeMenuMacOS::_get_dock_menu_handle() {
	MenuData *md = _menu_data(dock_menu_rid);
	return md ? md->menu : nullptr;
}

/* menus */

RID NativeMenuMacOS::create_menu() {
	MenuData *md = memnew(MenuData);
	md->menu = host::Menu::create("");
	md->menu->autoenables_items = false;
	if (DisplayServerMacOS *ds = _display_server()) {
		md->menu->delegate = ds->get_menu_delegate().get();
	}
	const RID rid = menus.make_rid(md);
	menu_by_handle[md->menu.get()] = rid;
	return rid;
}

bool NativeMenuMacOS::has_menu(const RID &p_rid) const {
	return menus.owns(p_rid);
}

void NativeMenuMacOS::free_menu(const RID &p_rid) {
	MenuData *md = _menu_data(p_rid);
	if (!md || md->system) {
		return;
	}
	// Goes on when clearing refuses because the menu is open.
	clear(p_rid);
	menus.free(p_rid);
	menu_by_handle.erase(md->menu.get());
	memdelete(md);
}

Size2 NativeMenuMacOS::get_size(const RID &p_rid) const {
	const MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, Size2());
	const float scale = DisplayServer::get_singleton() ? DisplayServer::get_singleton()->screen_get_max_scale() : 1.0f;
	const host::Size size = md->menu->size();
	return Size2((float)size.width, (float)size.height) * scale;
}

void NativeMenuMacOS::popup(const RID &p_rid, const Vector2i &p_position) {
	MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL(md);
	DisplayServerMacOS *ds = _display_server();
	if (!ds) {
		return;
	}
	const Point2i origin = ds->get_screens_origin();
	// At least 1: the divisions below are on integers.
	const int scale = MAX(1, (int)ds->screen_get_max_scale());
	const int x = (p_position.x + origin.x) / scale;
	const int y = (origin.y - p_position.y) / scale - 5;
	// The callbacks run while the menu is shown may free its record.
	const std::shared_ptr<host::Menu> menu = md->menu;
	menu->pop_up(nullptr, host::Point{ (double)x, (double)y }, nullptr);
	ds->release_pressed_events();
	ds->sync_mouse_state();
}

void NativeMenuMacOS::set_interface_direction(const RID &p_rid, bool p_is_rtl) {
	MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL(md);
	md->menu->layout_direction = p_is_rtl ? host::Menu::LAYOUT_RIGHT_TO_LEFT : host::Menu::LAYOUT_LEFT_TO_RIGHT;
}

void NativeMenuMacOS::set_popup_open_callback(const RID &p_rid, const Callable &p_callback) {
	MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL(md);
	md->open_callback = p_callback;
}

Callable NativeMenuMacOS::get_popup_open_callback(const RID &p_rid) const {
	const MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, Callable());
	return md->open_callback;
}

void NativeMenuMacOS::set_popup_close_callback(const RID &p_rid, const Callable &p_callback) {
	MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL(md);
	md->close_callback = p_callback;
}

Callable NativeMenuMacOS::get_popup_close_callback(const RID &p_rid) const {
	const MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, Callable());
	return md->close_callback;
}

void NativeMenuMacOS::set_minimum_width(const RID &p_rid, float p_width) {
	MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL(md);
	const float scale = DisplayServer::get_singleton() ? DisplayServer::get_singleton()->screen_get_max_scale() : 1.0f;
	md->menu->minimum_width = p_width / scale;
}

float NativeMenuMacOS::get_minimum_width(const RID &p_rid) const {
	const MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, 0.0f);
	const float scale = DisplayServer::get_singleton() ? DisplayServer::get_singleton()->screen_get_max_scale() : 1.0f;
	return (float)md->menu->minimum_width * scale;
}

bool NativeMenuMacOS::is_opened(const RID &p_rid) const {
	const MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, false);
	return md->opened;
}

int NativeMenuMacOS::get_item_count(const RID &p_rid) const {
	const MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, 0);
	return _item_count_of(md->menu.get());
}

bool NativeMenuMacOS::is_system_menu(const RID &p_rid) const {
	const MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, false);
	return md->system;
}

void NativeMenuMacOS::clear(const RID &p_rid) {
	MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL(md);
	ERR_FAIL_COND_MSG(_is_menu_opened(md->menu), "Can't remove open menu!");

	if (p_rid == application_menu_rid || p_rid == window_menu_rid || p_rid == help_menu_rid) {
		// Only the region: the system's items and the markers stay.
		const int start = _item_start_of(md->menu.get());
		const int count = _item_count_of(md->menu.get());
		for (int i = start + count - 1; i >= start; i--) {
			md->menu->remove_item_at(i);
		}
	} else {
		md->menu->remove_all_items();
	}

	if (p_rid == main_menu_rid) {
		struct Entry {
			const RID &rid;
			const std::shared_ptr<host::Menu> &menu;
			const char *title;
		};
		const Entry entries[] = {
			{ application_menu_rid, application_menu, "" },
			{ window_menu_rid, window_menu, "Window" },
			{ help_menu_rid, help_menu, "Help" },
		};
		for (const Entry &entry : entries) {
			if (_menu_data(entry.rid)) {
				std::shared_ptr<host::MenuItem> item = md->menu->add_item(entry.title, "", "");
				md->menu->set_submenu(entry.menu, item.get());
			}
		}
	}
}

/* region and open state */

int NativeMenuMacOS::_item_start_of(const host::Menu *p_menu) const {
	if (_is_main_menu(p_menu)) {
		return 1;
	}
	if (p_menu == application_menu.get() || p_menu == window_menu.get() || p_menu == help_menu.get()) {
		for (int i = 0; i < p_menu->number_of_items(); i++) {
			if (p_menu->item_at(i)->tag == ITEM_REGION_START_TAG) {
				return i + 1;
			}
		}
	}
	return 0;
}

int NativeMenuMacOS::_item_count_of(const host::Menu *p_menu) const {
	const int items = p_menu->number_of_items();
	if (_is_main_menu(p_menu)) {
		// A bar without its three system entries has an empty region.
		return MAX(0, items - 3);
	}
	if (p_menu == application_menu.get() || p_menu == window_menu.get() || p_menu == help_menu.get()) {
		int last_start = -1;
		int first_end = -1;
		for (int i = 0; i < items; i++) {
			const int64_t tag = p_menu->item_at(i)->tag;
			if (tag == ITEM_REGION_START_TAG) {
				last_start = i;
			} else if (tag == ITEM_REGION_END_TAG && first_end < 0) {
				first_end = i;
			}
		}
		// Without an end marker the region runs to the last item. Markers in
		// the wrong order leave an empty region.
		const int end = first_end < 0 ? items : first_end;
		return MAX(0, end - last_start - 1);
	}
	return items;
}

bool NativeMenuMacOS::_is_menu_opened(const host::Menu *p_menu) const {
	if (!p_menu) {
		return false;
	}
	if (const RID *rid = menu_by_handle.getptr(p_menu)) {
		const MenuData *md = _menu_data(*rid);
		if (md && md->opened) {
			return true;
		}
	}
	for (int i = _is_main_menu(p_menu) ? 1 : 0; i < p_menu->number_of_items(); i++) {
		const std::shared_ptr<host::MenuItem> item = p_menu->item_at(i);
		if (item->submenu && _is_menu_opened(item->submenu.get())) {
			return true;
		}
	}
	return false;
}

bool NativeMenuMacOS::_is_menu_within(const host::Menu *p_menu, const host::Menu *p_submenu) {
	for (const host::Menu *menu = p_menu; menu; menu = menu->get_supermenu()) {
		if (menu == p_submenu) {
			return true;
		}
	}
	return false;
}

void NativeMenuMacOS::_menu_need_update(host::Menu *p_menu) {
	const RID *rid = menu_by_handle.getptr(p_menu);
	if (!rid) {
		return;
	}
	MenuData *md = _menu_data(*rid);
	if (md && md->open_callback.is_valid()) {
		// Held by value: the callback may change the menu or free it.
		const Callable callback = md->open_callback;
		_call_menu_callback(callback, "open");
	}
}

void NativeMenuMacOS::_menu_will_open(host::Menu *p_menu) {
	const RID *rid = menu_by_handle.getptr(p_menu);
	if (!rid) {
		return;
	}
	if (MenuData *md = _menu_data(*rid)) {
		md->opened = true;
	}
}

void NativeMenuMacOS::_menu_did_close(host::Menu *p_menu) {
	const RID *rid = menu_by_handle.getptr(p_menu);
	if (!rid) {
		return;
	}
	const RID menu_rid = *rid;
	if (MenuData *md = _menu_data(menu_rid)) {
		md->opened = false;
		callable_mp(this, &NativeMenuMacOS::_menu_close_cb).call_deferred(menu_rid);
	}
}

void NativeMenuMacOS::_menu_close_cb(const RID &p_rid) {
	MenuData *md = _menu_data(p_rid);
	if (md && md->close_callback.is_valid()) {
		const Callable callback = md->close_callback;
		_call_menu_callback(callback, "close");
	}
}

/* adding items */

int NativeMenuMacOS::_add_item(MenuData *p_md, const Ref<Texture2D> *p_icon, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index, int p_checkable_type, int p_max_states, int p_state) {
	const int item_start = _item_start_of(p_md->menu.get());
	const int item_count = _item_count_of(p_md->menu.get());
	const int position = (p_index >= 0 && p_index < item_count) ? p_index : item_count;

	std::shared_ptr<host::MenuItem> menu_item = p_md->menu->insert_item(p_label.utf8().get_data(), GLOBAL_MENU_ACTION, _key_text(p_accel), item_start + position);
	std::shared_ptr<OrvexMenuItem> obj = std::make_shared<OrvexMenuItem>();
	obj->callback = p_callback;
	obj->key_callback = p_key_callback;
	obj->meta = p_tag;
	obj->checkable_type = p_checkable_type;
	obj->max_states = p_max_states;
	obj->state = p_state;
	obj->accel = (int32_t)p_accel;
	if (p_icon) {
		obj->img = _icon_image(*p_icon);
		_show_icon(menu_item.get(), obj->img);
	}
	menu_item->key_equivalent_modifier_mask = KeyboardMapMacOS::modifier_flags_for_mask(p_accel & KeyModifierMask::MODIFIER_MASK);
	menu_item->represented_object = obj;
	return position;
}

int NativeMenuMacOS::add_submenu_item(const RID &p_rid, const String &p_label, const RID &p_submenu_rid, const Variant &p_tag, int p_index) {
	MenuData *md = _menu_data(p_rid);
	MenuData *md_sub = _menu_data(p_submenu_rid);
	ERR_FAIL_NULL_V(md, -1);
	ERR_FAIL_NULL_V(md_sub, -1);
	ERR_FAIL_COND_V_MSG(md->menu == md_sub->menu, -1, "Can't set submenu to self!");
	if (md_sub->menu->get_supermenu()) [[unlikely]] {
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"[md_sub->menu supermenu]\" is true. Returning: -1", "Can't set submenu to menu that is already a submenu of some other menu!");
		return -1;
	}
	ERR_FAIL_COND_V_MSG(_is_menu_within(md->menu.get(), md_sub->menu.get()), -1, "Can't set submenu to a menu that holds this menu!");

	const int item_start = _item_start_of(md->menu.get());
	const int item_count = _item_count_of(md->menu.get());
	const int position = (p_index >= 0 && p_index < item_count) ? p_index : item_count;

	const std::string label = p_label.utf8().get_data();
	std::shared_ptr<host::MenuItem> menu_item = md->menu->insert_item(label, "", "", item_start + position);
	std::shared_ptr<OrvexMenuItem> obj = std::make_shared<OrvexMenuItem>();
	obj->meta = p_tag;
	menu_item->represented_object = obj;
	md_sub->menu->title = label;
	md->menu->set_submenu(md_sub->menu, menu_item.get());
	return position;
}

int NativeMenuMacOS::add_item(const RID &p_rid, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	return _add_item(md, nullptr, p_label, p_callback, p_key_callback, p_tag, p_accel, p_index, OrvexMenuItem::CHECKABLE_TYPE_NONE, 0, 0);
}

int NativeMenuMacOS::add_check_item(const RID &p_rid, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	return _add_item(md, nullptr, p_label, p_callback, p_key_callback, p_tag, p_accel, p_index, OrvexMenuItem::CHECKABLE_TYPE_CHECK_BOX, 0, 0);
}

int NativeMenuMacOS::add_icon_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	return _add_item(md, &p_icon, p_label, p_callback, p_key_callback, p_tag, p_accel, p_index, OrvexMenuItem::CHECKABLE_TYPE_NONE, 0, 0);
}

int NativeMenuMacOS::add_icon_check_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	return _add_item(md, &p_icon, p_label, p_callback, p_key_callback, p_tag, p_accel, p_index, OrvexMenuItem::CHECKABLE_TYPE_CHECK_BOX, 0, 0);
}

int NativeMenuMacOS::add_radio_check_item(const RID &p_rid, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	return _add_item(md, nullptr, p_label, p_callback, p_key_callback, p_tag, p_accel, p_index, OrvexMenuItem::CHECKABLE_TYPE_RADIO_BUTTON, 0, 0);
}

int NativeMenuMacOS::add_icon_radio_check_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	return _add_item(md, &p_icon, p_label, p_callback, p_key_callback, p_tag, p_accel, p_index, OrvexMenuItem::CHECKABLE_TYPE_RADIO_BUTTON, 0, 0);
}

int NativeMenuMacOS::add_multistate_item(const RID &p_rid, const String &p_label, int p_max_states, int p_default_state, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	return _add_item(md, nullptr, p_label, p_callback, p_key_callback, p_tag, p_accel, p_index, OrvexMenuItem::CHECKABLE_TYPE_NONE, p_max_states, p_default_state);
}

int NativeMenuMacOS::add_separator(const RID &p_rid, int p_index) {
	MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	if (_is_main_menu(md->menu.get())) {
		return -1;
	}
	const int item_start = _item_start_of(md->menu.get());
	const int item_count = _item_count_of(md->menu.get());
	const int position = (p_index >= 0 && p_index < item_count) ? p_index : item_count;
	md->menu->insert_item(host::MenuItem::separator_item(), item_start + position);
	return position;
}

/* finding items */

int NativeMenuMacOS::find_item_index_with_text(const RID &p_rid, const String &p_text) const {
	const MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	const int index = md->menu->index_of_item_with_title(p_text.utf8().get_data());
	if (index < 0) {
		return -1;
	}
	return index - _item_start_of(md->menu.get());
}

int NativeMenuMacOS::find_item_index_with_tag(const RID &p_rid, const Variant &p_tag) const {
	const MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	const int item_start = _item_start_of(md->menu.get());
	const int item_count = _item_count_of(md->menu.get());
	for (int i = item_start; i < item_start + item_count; i++) {
		const OrvexMenuItem *obj = OrvexMenuItem::of(md->menu->item_at(i).get());
		if (obj && obj->meta == p_tag) {
			return i - item_start;
		}
	}
	return -1;
}

/* reading items */

bool NativeMenuMacOS::is_item_checked(const RID &p_rid, int p_idx) const {
	NM_READ_ITEM(false);
	return obj ? obj->checked : false;
}

bool NativeMenuMacOS::is_item_checkable(const RID &p_rid, int p_idx) const {
	NM_READ_ITEM(false);
	return obj ? obj->checkable_type == OrvexMenuItem::CHECKABLE_TYPE_CHECK_BOX : false;
}

bool NativeMenuMacOS::is_item_radio_checkable(const RID &p_rid, int p_idx) const {
	NM_READ_ITEM(false);
	return obj ? obj->checkable_type == OrvexMenuItem::CHECKABLE_TYPE_RADIO_BUTTON : false;
}

Callable NativeMenuMacOS::get_item_callback(const RID &p_rid, int p_idx) const {
	NM_READ_ITEM(Callable());
	return obj ? obj->callback : Callable();
}

Callable NativeMenuMacOS::get_item_key_callback(const RID &p_rid, int p_idx) const {
	NM_READ_ITEM(Callable());
	return obj ? obj->key_callback : Callable();
}

Variant NativeMenuMacOS::get_item_tag(const RID &p_rid, int p_idx) const {
	NM_READ_ITEM(Variant());
	return obj ? obj->meta : Variant();
}

String NativeMenuMacOS::get_item_text(const RID &p_rid, int p_idx) const {
	NM_READ_ITEM(String());
	return String::utf8(menu_item->title.c_str());
}

RID NativeMenuMacOS::get_item_submenu(const RID &p_rid, int p_idx) const {
	NM_READ_ITEM(RID());
	if (!menu_item->submenu) {
		return RID();
	}
	const RID *rid = menu_by_handle.getptr(menu_item->submenu.get());
	return rid ? *rid : RID();
}

Key NativeMenuMacOS::get_item_accelerator(const RID &p_rid, int p_idx) const {
	NM_READ_ITEM(Key::NONE);
	uint32_t keycode = 0;
	if (!menu_item->key_equivalent.empty()) {
		keycode = (uint32_t)find_keycode_from_string(String::utf8(menu_item->key_equivalent.c_str()));
	}
	return Key(keycode | _modifiers_from_flags(menu_item->key_equivalent_modifier_mask));
}

bool NativeMenuMacOS::is_item_disabled(const RID &p_rid, int p_idx) const {
	NM_READ_ITEM(false);
	return !menu_item->enabled;
}

bool NativeMenuMacOS::is_item_hidden(const RID &p_rid, int p_idx) const {
	NM_READ_ITEM(false);
	return menu_item->hidden;
}

String NativeMenuMacOS::get_item_tooltip(const RID &p_rid, int p_idx) const {
	NM_READ_ITEM(String());
	return String::utf8(menu_item->tool_tip.c_str());
}

int NativeMenuMacOS::get_item_state(const RID &p_rid, int p_idx) const {
	NM_READ_ITEM(0);
	return obj ? obj->state : 0;
}

int NativeMenuMacOS::get_item_max_states(const RID &p_rid, int p_idx) const {
	NM_READ_ITEM(0);
	return obj ? obj->max_states : 0;
}

Ref<Texture2D> NativeMenuMacOS::get_item_icon(const RID &p_rid, int p_idx) const {
	NM_READ_ITEM(Ref<Texture2D>());
	if (obj && obj->img.is_valid()) {
		return ImageTexture::create_from_image(obj->img);
	}
	return Ref<Texture2D>();
}

int NativeMenuMacOS::get_item_indentation_level(const RID &p_rid, int p_idx) const {
	NM_READ_ITEM(0);
	return menu_item->indentation_level;
}

/* changing items */

void NativeMenuMacOS::set_item_checked(const RID &p_rid, int p_idx, bool p_checked) {
	NM_CHANGE_ITEM();
	if (obj) {
		obj->checked = p_checked;
		menu_item->state = p_checked ? host::MenuItem::STATE_ON : host::MenuItem::STATE_OFF;
	}
}

void NativeMenuMacOS::set_item_checkable(const RID &p_rid, int p_idx, bool p_checkable) {
	NM_CHANGE_ITEM();
	ERR_FAIL_NULL(obj);
	obj->checkable_type = p_checkable ? OrvexMenuItem::CHECKABLE_TYPE_CHECK_BOX : OrvexMenuItem::CHECKABLE_TYPE_NONE;
}

void NativeMenuMacOS::set_item_radio_checkable(const RID &p_rid, int p_idx, bool p_checkable) {
	NM_CHANGE_ITEM();
	ERR_FAIL_NULL(obj);
	obj->checkable_type = p_checkable ? OrvexMenuItem::CHECKABLE_TYPE_RADIO_BUTTON : OrvexMenuItem::CHECKABLE_TYPE_NONE;
}

void NativeMenuMacOS::set_item_callback(const RID &p_rid, int p_idx, const Callable &p_callback) {
	NM_CHANGE_ITEM();
	ERR_FAIL_NULL(obj);
	obj->callback = p_callback;
}

void NativeMenuMacOS::set_item_key_callback(const RID &p_rid, int p_idx, const Callable &p_key_callback) {
	NM_CHANGE_ITEM();
	ERR_FAIL_NULL(obj);
	obj->key_callback = p_key_callback;
}

void NativeMenuMacOS::set_item_hover_callbacks(const RID &p_rid, int p_idx, const Callable &p_callback) {
	NM_CHANGE_ITEM();
	ERR_FAIL_NULL(obj);
	obj->hover_callback = p_callback;
}

void NativeMenuMacOS::set_item_tag(const RID &p_rid, int p_idx, const Variant &p_tag) {
	NM_CHANGE_ITEM();
	ERR_FAIL_NULL(obj);
	obj->meta = p_tag;
}

void NativeMenuMacOS::set_item_text(const RID &p_rid, int p_idx, const String &p_text) {
	NM_CHANGE_ITEM();
	const std::string text = p_text.utf8().get_data();
	menu_item->title = text;
	if (menu_item->submenu) {
		menu_item->submenu->title = text;
	}
}

void NativeMenuMacOS::set_item_submenu(const RID &p_rid, int p_idx, const RID &p_submenu_rid) {
	ERR_FAIL_COND(p_idx < 0);
	MenuData *md = _menu_data(p_rid);
	ERR_FAIL_NULL(md);
	const int item_start = _item_start_of(md->menu.get());
	const int item_count = _item_count_of(md->menu.get());
	p_idx += item_start;
	if (p_submenu_rid.is_valid()) {
		MenuData *md_sub = _menu_data(p_submenu_rid);
		ERR_FAIL_NULL(md_sub);
		ERR_FAIL_COND_MSG(md->menu == md_sub->menu, "Can't set submenu to self!");
		if (md_sub->menu->get_supermenu()) [[unlikely]] {
			_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"[md_sub->menu supermenu]\" is true.", "Can't set submenu to menu that is already a submenu of some other menu!");
			return;
		}
		ERR_FAIL_COND_MSG(_is_menu_within(md->menu.get(), md_sub->menu.get()), "Can't set submenu to a menu that holds this menu!");
		ERR_FAIL_COND(p_idx >= item_start + item_count);
		const std::shared_ptr<host::MenuItem> menu_item = md->menu->item_at(p_idx);
		if (!menu_item) {
			return;
		}
		md->menu->set_submenu(md_sub->menu, menu_item.get());
		menu_item->action.clear();
		menu_item->key_equivalent.clear();
	} else {
		ERR_FAIL_COND(p_idx >= item_start + item_count);
		const std::shared_ptr<host::MenuItem> menu_item = md->menu->item_at(p_idx);
		if (!menu_item) {
			return;
		}
		ERR_FAIL_COND_MSG(_is_menu_opened(menu_item->submenu), "Can't remove open menu!");
		md->menu->set_submenu(nullptr, menu_item.get());
		menu_item->action = GLOBAL_MENU_ACTION;
		const OrvexMenuItem *obj = OrvexMenuItem::of(menu_item.get());
		menu_item->key_equivalent = obj ? _key_text(Key(obj->accel)) : std::string();
	}
}

void NativeMenuMacOS::set_item_accelerator(const RID &p_rid, int p_idx, Key p_keycode) {
	NM_CHANGE_ITEM();
	if (obj) {
		obj->accel = (int32_t)p_keycode;
	}
	if (menu_item->submenu) {
		// The accelerator comes back when the submenu is taken away.
		return;
	}
	if (p_keycode != Key::NONE) {
		menu_item->key_equivalent_modifier_mask = KeyboardMapMacOS::modifier_flags_for_mask(p_keycode & KeyModifierMask::MODIFIER_MASK);
		menu_item->key_equivalent = _key_text(p_keycode);
	} else {
		menu_item->key_equivalent.clear();
	}
}

void NativeMenuMacOS::set_item_disabled(const RID &p_rid, int p_idx, bool p_disabled) {
	NM_CHANGE_ITEM();
	menu_item->enabled = !p_disabled;
	if (obj) {
		obj->enabled = !p_disabled;
	}
}

void NativeMenuMacOS::set_item_hidden(const RID &p_rid, int p_idx, bool p_hidden) {
	NM_CHANGE_ITEM();
	menu_item->hidden = p_hidden;
}

void NativeMenuMacOS::set_item_tooltip(const RID &p_rid, int p_idx, const String &p_tooltip) {
	NM_CHANGE_ITEM();
	menu_item->tool_tip = p_tooltip.utf8().get_data();
}

void NativeMenuMacOS::set_item_state(const RID &p_rid, int p_idx, int p_state) {
	NM_CHANGE_ITEM();
	ERR_FAIL_NULL(obj);
	obj->state = p_state;
}

void NativeMenuMacOS::set_item_max_states(const RID &p_rid, int p_idx, int p_max_states) {
	NM_CHANGE_ITEM();
	ERR_FAIL_NULL(obj);
	obj->max_states = p_max_states;
}

void NativeMenuMacOS::set_item_icon(const RID &p_rid, int p_idx, const Ref<Texture2D> &p_icon) {
	NM_CHANGE_ITEM();
	ERR_FAIL_NULL(obj);
	obj->img = _icon_image(p_icon);
	_show_icon(menu_item.get(), obj->img);
}

void NativeMenuMacOS::set_item_indentation_level(const RID &p_rid, int p_idx, int p_level) {
	NM_CHANGE_ITEM();
	menu_item->indentation_level = p_level;
}

void NativeMenuMacOS::remove_item(const RID &p_rid, int p_idx) {
	NM_CHANGE_ITEM();
	ERR_FAIL_COND_MSG(_is_menu_opened(menu_item->submenu), "Can't remove open menu!");
	md->menu->remove_item_at(p_idx);
}

/* life */

NativeMenuMacOS::NativeMenuMacOS() {
}

NativeMenuMacOS::~NativeMenuMacOS() {
	_release(main_menu_rid, main_menu);
	_release(application_menu_rid, application_menu);
	_release(window_menu_rid, window_menu);
	_release(help_menu_rid, help_menu);
	_release(dock_menu_rid, dock_menu);

	// Menus the engine never freed: the allocator reports them as leaked when
	// it goes; their records are deleted here all the same.
	List<RID> leaked;
	menus.get_owned_list(&leaked);
	for (const RID &rid : leaked) {
		if (MenuData *md = _menu_data(rid)) {
			memdelete(md);
		}
	}
	menu_by_handle.clear();
}
