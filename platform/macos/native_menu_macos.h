#pragma once

// The native menus of macOS: the menu bar with the application, Window and
// Help menus, the dock menu and pop-up menus, each addressed by the engine
// through an RID and backed by a window-system menu.
//
// In every menu the engine manages one contiguous run of items, the item
// region; item indexes count from its start. On the menu bar the application
// menu's entry (first) and the Window and Help entries (last two) lie outside
// it; in the application, Window and Help menus it is the run between two
// hidden marker items tagged 0x4447 and 0xFFFF4447 that the display server
// puts there. Every other menu is all region.

#include "core/templates/hash_map.h"
#include "core/templates/rid_owner.h"
#include "servers/display/native_menu.h"

#include <memory>

namespace host {
class Menu;
class MenuItem;
} // namespace host

class NativeMenuMacOS : public NativeMenu {
	OVCLASS(NativeMenuMacOS, NativeMenu);

public:
	// The tags of the hidden items that bound the region in the application,
	// Window and Help menus.
	static constexpr int64_t ITEM_REGION_START_TAG = 0x4447;
	static constexpr int64_t ITEM_REGION_END_TAG = 0xFFFF4447;

	struct MenuData {
		std::shared_ptr<host::Menu> menu;
		Callable open_callback;
		Callable close_callback;
		bool opened = false;
		bool system = false;
	};

private:
	mutable RID_Alloc<MenuData *, false> menus;
	HashMap<const host::Menu *, RID> menu_by_handle;

	std::shared_ptr<host::Menu> main_menu;
	std::shared_ptr<host::Menu> application_menu;
	std::shared_ptr<host::Menu> window_menu;
	std::shared_ptr<host::Menu> help_menu;
	std::shared_ptr<host::Menu> dock_menu;

	RID main_menu_rid;
	RID application_menu_rid;
	RID window_menu_rid;
	RID help_menu_rid;
	RID dock_menu_rid;

	MenuData *_menu_data(const RID &p_rid) const {
		MenuData **md = menus.get_or_null(p_rid);
		return md ? *md : nullptr;
	}
	RID _adopt(const std::shared_ptr<host::Menu> &p_menu);
	void _release(RID &r_rid, std::shared_ptr<host::Menu> &r_menu);
	// Inserts an item of the add operations into the region; the menu's
	// record has been checked.
	int _add_item(MenuData *p_md, const Ref<Texture2D> *p_icon, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index, int p_checkable_type, int p_max_states, int p_state);
	// Whether p_menu is p_submenu or lies below it, so that attaching
	// p_submenu to an item of p_menu would close a loop.
	static bool _is_menu_within(const host::Menu *p_menu, const host::Menu *p_submenu);

public:
	// Gives the system menus their records: the main menu, the application
	// menu, the Window menu, the Help menu and the dock menu.
	void _adopt_system_menus(const std::shared_ptr<host::Menu> &p_main, const std::shared_ptr<host::Menu> &p_application, const std::shared_ptr<host::Menu> &p_window, const std::shared_ptr<host::Menu> &p_help, const std::shared_ptr<host::Menu> &p_dock);

	// The window-system menu of a record; null when the RID names none.
	std::shared_ptr<host::Menu> get_native_menu_handle(const RID &p_rid);
	// The dock menu while its record exists.
	std::shared_ptr<host::Menu> _get_dock_menu_handle();

	// The menu delegate's entry points.
	void _menu_need_update(host::Menu *p_menu);
	void _menu_will_open(host::Menu *p_menu);
	void _menu_did_close(host::Menu *p_menu);
	// The deferred half of `_menu_did_close`.
	void _menu_close_cb(const RID &p_rid);

	// Whether the menu or any menu below it is open.
	bool _is_menu_opened(const host::Menu *p_menu) const;
	bool _is_menu_opened(const std::shared_ptr<host::Menu> &p_menu) const { return _is_menu_opened(p_menu.get()); }
	int _item_start_of(const host::Menu *p_menu) const;
	int _item_count_of(const host::Menu *p_menu) const;

	bool has_feature(Feature p_feature) const override;
	bool has_system_menu(SystemMenus p_menu_id) const override;
	RID get_system_menu(SystemMenus p_menu_id) const override;
	String get_system_menu_text(SystemMenus p_menu_id) const override;
	void set_system_menu_text(SystemMenus p_menu_id, const String &p_name) override;
	RID create_menu() override;
	bool has_menu(const RID &p_rid) const override;
	void free_menu(const RID &p_rid) override;
	Size2 get_size(const RID &p_rid) const override;
	void popup(const RID &p_rid, const Vector2i &p_position) override;
	void set_interface_direction(const RID &p_rid, bool p_is_rtl) override;
	void set_popup_open_callback(const RID &p_rid, const Callable &p_callback) override;
	Callable get_popup_open_callback(const RID &p_rid) const override;
	void set_popup_close_callback(const RID &p_rid, const Callable &p_callback) override;
	Callable get_popup_close_callback(const RID &p_rid) const override;
	void set_minimum_width(const RID &p_rid, float p_width) override;
	float get_minimum_width(const RID &p_rid) const override;
	bool is_opened(const RID &p_rid) const override;
	int add_submenu_item(const RID &p_rid, const String &p_label, const RID &p_submenu_rid, const Variant &p_tag = Variant(), int p_index = -1) override;
	int add_item(const RID &p_rid, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = Key::NONE, int p_index = -1) override;
	int add_check_item(const RID &p_rid, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = Key::NONE, int p_index = -1) override;
	int add_icon_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = Key::NONE, int p_index = -1) override;
	int add_icon_check_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = Key::NONE, int p_index = -1) override;
	int add_radio_check_item(const RID &p_rid, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = Key::NONE, int p_index = -1) override;
	int add_icon_radio_check_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = Key::NONE, int p_index = -1) override;
	int add_multistate_item(const RID &p_rid, const String &p_label, int p_max_states, int p_default_state, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = Key::NONE, int p_index = -1) override;
	int add_separator(const RID &p_rid, int p_index = -1) override;
	int find_item_index_with_text(const RID &p_rid, const String &p_text) const override;
	int find_item_index_with_tag(const RID &p_rid, const Variant &p_tag) const override;
	bool is_item_checked(const RID &p_rid, int p_idx) const override;
	bool is_item_checkable(const RID &p_rid, int p_idx) const override;
	bool is_item_radio_checkable(const RID &p_rid, int p_idx) const override;
	Callable get_item_callback(const RID &p_rid, int p_idx) const override;
	Callable get_item_key_callback(const RID &p_rid, int p_idx) const override;
	Variant get_item_tag(const RID &p_rid, int p_idx) const override;
	String get_item_text(const RID &p_rid, int p_idx) const override;
	RID get_item_submenu(const RID &p_rid, int p_idx) const override;
	Key get_item_accelerator(const RID &p_rid, int p_idx) const override;
	bool is_item_disabled(const RID &p_rid, int p_idx) const override;
	bool is_item_hidden(const RID &p_rid, int p_idx) const override;
	String get_item_tooltip(const RID &p_rid, int p_idx) const override;
	int get_item_state(const RID &p_rid, int p_idx) const override;
	int get_item_max_states(const RID &p_rid, int p_idx) const override;
	Ref<Texture2D> get_item_icon(const RID &p_rid, int p_idx) const override;
	int get_item_indentation_level(const RID &p_rid, int p_idx) const override;
	void set_item_checked(const RID &p_rid, int p_idx, bool p_checked) override;
	void set_item_checkable(const RID &p_rid, int p_idx, bool p_checkable) override;
	void set_item_radio_checkable(const RID &p_rid, int p_idx, bool p_checkable) override;
	void set_item_callback(const RID &p_rid, int p_idx, const Callable &p_callback) override;
	void set_item_key_callback(const RID &p_rid, int p_idx, const Callable &p_key_callback) override;
	void set_item_hover_callbacks(const RID &p_rid, int p_idx, const Callable &p_callback) override;
	void set_item_tag(const RID &p_rid, int p_idx, const Variant &p_tag) override;
	void set_item_text(const RID &p_rid, int p_idx, const String &p_text) override;
	void set_item_submenu(const RID &p_rid, int p_idx, const RID &p_submenu_rid) override;
	void set_item_accelerator(const RID &p_rid, int p_idx, Key p_keycode) override;
	void set_item_disabled(const RID &p_rid, int p_idx, bool p_disabled) override;
	void set_item_hidden(const RID &p_rid, int p_idx, bool p_hidden) override;
	void set_item_tooltip(const RID &p_rid, int p_idx, const String &p_tooltip) override;
	void set_item_state(const RID &p_rid, int p_idx, int p_state) override;
	void set_item_max_states(const RID &p_rid, int p_idx, int p_max_states) override;
	void set_item_icon(const RID &p_rid, int p_idx, const Ref<Texture2D> &p_icon) override;
	void set_item_indentation_level(const RID &p_rid, int p_idx, int p_level) override;
	int get_item_count(const RID &p_rid) const override;
	bool is_system_menu(const RID &p_rid) const override;
	void remove_item(const RID &p_rid, int p_idx) override;
	void clear(const RID &p_rid) override;

	NativeMenuMacOS();
	~NativeMenuMacOS();
};
