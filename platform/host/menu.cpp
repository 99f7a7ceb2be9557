#include "platform/host/menu.h"

#include <algorithm>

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
