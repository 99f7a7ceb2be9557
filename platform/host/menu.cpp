#include "platform/host/menu.h"

#include "platform/host/application.h"
#include "platform/host/event.h"
#include "platform/host/run_loop.h"

#include <algorithm>
#include <deque>

namespace host {

std::shared_ptr<MenuItem> MenuItem::create(const std::string &p_title, const std::string &p_action, const std::string &p_key_equivalent) {
	std::shared_ptr<MenuItem> item = std::make_shared<MenuItem>();
	item->title = p_title;
	item->action = p_action;
	item->key_equivalent = p_key_equivalent;
	return item;
}

std::shared_ptr<MenuItem> MenuItem::separator_item() {
	std::shared_ptr<MenuItem> item = std::make_shared<MenuItem>();
	item->separator = true;
	item->enabled = false;
	return item;
}

std::shared_ptr<Menu> Menu::create(const std::string &p_title) {
	std::shared_ptr<Menu> menu = std::make_shared<Menu>();
	menu->title = p_title;
	return menu;
}

std::shared_ptr<MenuItem> Menu::item_at(int p_index) const {
	if (p_index < 0 || p_index >= int(items.size())) {
		return nullptr;
	}
	return items[p_index];
}

std::shared_ptr<MenuItem> Menu::add_item(const std::string &p_title, const std::string &p_action, const std::string &p_key_equivalent) {
	std::shared_ptr<MenuItem> item = MenuItem::create(p_title, p_action, p_key_equivalent);
	add_item(item);
	return item;
}

void Menu::add_item(const std::shared_ptr<MenuItem> &p_item) {
	insert_item(p_item, int(items.size()));
}

std::shared_ptr<MenuItem> Menu::insert_item(const std::string &p_title, const std::string &p_action, const std::string &p_key_equivalent, int p_index) {
	std::shared_ptr<MenuItem> item = MenuItem::create(p_title, p_action, p_key_equivalent);
	insert_item(item, p_index);
	return item;
}

void Menu::insert_item(const std::shared_ptr<MenuItem> &p_item, int p_index) {
	if (!p_item) {
		return;
	}
	p_index = std::clamp(p_index, 0, int(items.size()));
	p_item->menu = this;
	if (p_item->submenu) {
		p_item->submenu->supermenu = this;
	}
	items.insert(items.begin() + p_index, p_item);
}

void Menu::remove_item_at(int p_index) {
	if (p_index < 0 || p_index >= int(items.size())) {
		return;
	}
	items[p_index]->menu = nullptr;
	if (items[p_index]->submenu && items[p_index]->submenu->supermenu == this) {
		items[p_index]->submenu->supermenu = nullptr;
	}
	items.erase(items.begin() + p_index);
}

void Menu::remove_all_items() {
	while (!items.empty()) {
		remove_item_at(int(items.size()) - 1);
	}
}

int Menu::index_of_item_with_title(const std::string &p_title) const {
	for (size_t i = 0; i < items.size(); i++) {
		if (items[i]->title == p_title) {
			return int(i);
		}
	}
	return -1;
}

int Menu::index_of_item(const MenuItem *p_item) const {
	for (size_t i = 0; i < items.size(); i++) {
		if (items[i].get() == p_item) {
			return int(i);
		}
	}
	return -1;
}

int Menu::index_of_item_with_tag(int64_t p_tag) const {
	for (size_t i = 0; i < items.size(); i++) {
		if (items[i]->tag == p_tag) {
			return int(i);
		}
	}
	return -1;
}

void Menu::set_submenu(const std::shared_ptr<Menu> &p_submenu, MenuItem *p_item) {
	if (!p_item) {
		return;
	}
	if (p_item->submenu && p_item->submenu->supermenu == this) {
		p_item->submenu->supermenu = nullptr;
	}
	p_item->submenu = p_submenu;
	if (p_submenu) {
		p_submenu->supermenu = this;
	}
}

Size Menu::size() const {
	size_t widest = 0;
	int visible = 0;
	for (const std::shared_ptr<MenuItem> &item : items) {
		if (item->hidden) {
			continue;
		}
		visible++;
		widest = std::max(widest, item->title.size());
	}
	const double width = std::max(double(widest) * 7.0 + 20.0, minimum_width);
	return Size{ width, 22.0 * visible };
}

} // namespace host

namespace host {

bool send_action(const std::string &p_action, ActionTarget *p_target, MenuItem *p_sender) {
	if (p_action.empty()) {
		return false;
	}
	if (p_target) {
		p_target->perform_action(p_action, p_sender);
		return true;
	}
	Application *app = Application::shared();
	if (!app) {
		return false;
	}
	if (ActionTarget *target = dynamic_cast<ActionTarget *>(app)) {
		target->perform_action(p_action, p_sender);
		return true;
	}
	if (ActionTarget *target = dynamic_cast<ActionTarget *>(app->get_delegate())) {
		target->perform_action(p_action, p_sender);
		return true;
	}
	return false;
}

namespace {

std::deque<std::vector<Menu::TrackingStep>> menu_tracking_scripts;
int menu_popup_count = 0;
Point menu_last_popup_location;
Menu *menu_last_popup = nullptr;

void menu_open(Menu *p_menu, std::vector<Menu *> &r_open) {
	if (p_menu->delegate) {
		p_menu->delegate->menu_needs_update(p_menu);
		p_menu->delegate->menu_will_open(p_menu);
	}
	r_open.push_back(p_menu);
}

std::string menu_lowercase(const std::string &p_text) {
	std::string lower = p_text;
	for (char &c : lower) {
		if (c >= 'A' && c <= 'Z') {
			c = char(c - 'A' + 'a');
		}
	}
	return lower;
}

// Runs one tracking run of the menu with the next script.
bool menu_run_tracking(const std::shared_ptr<Menu> &p_menu) {
	std::vector<Menu::TrackingStep> steps;
	if (!menu_tracking_scripts.empty()) {
		steps = std::move(menu_tracking_scripts.front());
		menu_tracking_scripts.pop_front();
	}
	// The menus stay alive while they are shown, whatever the steps do.
	std::vector<std::shared_ptr<Menu>> held{ p_menu };
	std::vector<Menu *> open;
	menu_open(p_menu.get(), open);
	std::shared_ptr<MenuItem> chosen;
	for (const Menu::TrackingStep &step : steps) {
		RunLoop::get_main()->run_in_mode(RunLoop::MODE_TRACKING, 0.0, false);
		Menu *inner = open.back();
		if (step.kind == Menu::TrackingStep::HIGHLIGHT) {
			std::shared_ptr<MenuItem> item = inner->item_at(step.index);
			if (inner->delegate) {
				inner->delegate->menu_will_highlight_item(inner, item.get());
			}
		} else if (step.kind == Menu::TrackingStep::OPEN_SUBMENU) {
			std::shared_ptr<MenuItem> item = inner->item_at(step.index);
			if (item && item->submenu) {
				held.push_back(item->submenu);
				menu_open(item->submenu.get(), open);
			}
		} else if (step.kind == Menu::TrackingStep::CHOOSE) {
			std::shared_ptr<MenuItem> item = inner->item_at(step.index);
			if (item && item->enabled && !item->hidden && !item->is_separator() && !item->submenu) {
				chosen = item;
			}
			break;
		} else if (step.kind == Menu::TrackingStep::DISMISS) {
			break;
		} else if (step.block) {
			step.block();
		}
	}
	if (chosen) {
		send_action(chosen->action, chosen->target, chosen.get());
	}
	while (!open.empty()) {
		Menu *menu = open.back();
		open.pop_back();
		if (menu->delegate) {
			menu->delegate->menu_did_close(menu);
		}
	}
	return chosen != nullptr;
}

} // namespace

bool Menu::pop_up(MenuItem *p_positioning_item, const Point &p_location, View *p_view) {
	menu_popup_count++;
	menu_last_popup_location = p_location;
	menu_last_popup = this;
	return menu_run_tracking(shared_from_this());
}

bool Menu::perform_key_equivalent(const Event &p_event) {
	// Submenus and items stay alive while the event is handled.
	std::vector<std::shared_ptr<MenuItem>> held = items;
	if (delegate) {
		ActionTarget *target = nullptr;
		std::string action;
		if (delegate->menu_has_key_equivalent(this, p_event, target, action)) {
			send_action(action, target, nullptr);
			return true;
		}
	} else {
		const std::string key = menu_lowercase(p_event.characters_ignoring_modifiers);
		const uint64_t flags = p_event.modifier_flags & Event::DEVICE_INDEPENDENT_MASK;
		for (const std::shared_ptr<MenuItem> &item : held) {
			if (item->enabled && !item->submenu && !item->key_equivalent.empty() && item->key_equivalent == key && item->key_equivalent_modifier_mask == flags) {
				send_action(item->action, item->target, item.get());
				return true;
			}
		}
	}
	for (const std::shared_ptr<MenuItem> &item : held) {
		if (item->submenu && item->submenu->perform_key_equivalent(p_event)) {
			return true;
		}
	}
	return false;
}

void Menu::_script_tracking(const std::vector<TrackingStep> &p_steps) {
	menu_tracking_scripts.push_back(p_steps);
}

bool Menu::_track(const std::shared_ptr<Menu> &p_menu) {
	return p_menu ? menu_run_tracking(p_menu) : false;
}

int Menu::_get_popup_count() {
	return menu_popup_count;
}

Point Menu::_get_last_popup_location() {
	return menu_last_popup_location;
}

Menu *Menu::_get_last_popup_menu() {
	return menu_last_popup;
}

void Menu::_reset() {
	menu_tracking_scripts.clear();
	menu_popup_count = 0;
	menu_last_popup_location = Point();
	menu_last_popup = nullptr;
}

} // namespace host
