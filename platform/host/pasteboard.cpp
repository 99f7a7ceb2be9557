#include "platform/host/pasteboard.h"

namespace host {

const char *const Pasteboard::TYPE_STRING = "public.utf8-plain-text";
const char *const Pasteboard::TYPE_TIFF = "public.tiff";
const char *const Pasteboard::TYPE_PNG = "public.png";

Pasteboard &Pasteboard::general() {
	static Pasteboard pasteboard;
	return pasteboard;
}

int64_t Pasteboard::clear_contents() {
	std::lock_guard<std::mutex> lock(mutex);
	items.clear();
	return ++change_count;
}

bool Pasteboard::write_strings(const std::vector<std::string> &p_strings) {
	if (p_strings.empty()) {
		return false;
	}
	std::lock_guard<std::mutex> lock(mutex);
	for (const std::string &s : p_strings) {
		Item item;
		item[TYPE_STRING] = std::vector<uint8_t>(s.begin(), s.end());
		items.push_back(std::move(item));
	}
	return true;
}

bool Pasteboard::can_read_strings() const {
	std::lock_guard<std::mutex> lock(mutex);
	for (const Item &item : items) {
		if (item.count(TYPE_STRING)) {
			return true;
		}
	}
	return false;
}

bool Pasteboard::read_strings(std::vector<std::string> &r_strings) const {
	std::lock_guard<std::mutex> lock(mutex);
	r_strings.clear();
	for (const Item &item : items) {
		Item::const_iterator it = item.find(TYPE_STRING);
		if (it != item.end()) {
			r_strings.emplace_back(it->second.begin(), it->second.end());
		}
	}
	return !r_strings.empty();
}

bool Pasteboard::set_data(const std::vector<uint8_t> &p_data, const std::string &p_type) {
	if (p_type.empty()) {
		return false;
	}
	std::lock_guard<std::mutex> lock(mutex);
	if (items.empty()) {
		items.emplace_back();
	}
	items.front()[p_type] = p_data;
	return true;
}

bool Pasteboard::data_for_type(const std::string &p_type, std::vector<uint8_t> &r_data) const {
	std::lock_guard<std::mutex> lock(mutex);
	for (const Item &item : items) {
		Item::const_iterator it = item.find(p_type);
		if (it != item.end()) {
			r_data = it->second;
			return true;
		}
	}
	return false;
}

std::string Pasteboard::available_type(const std::vector<std::string> &p_types) const {
	std::lock_guard<std::mutex> lock(mutex);
	for (const std::string &type : p_types) {
		for (const Item &item : items) {
			if (item.count(type)) {
				return type;
			}
		}
	}
	return std::string();
}

int64_t Pasteboard::get_change_count() const {
	std::lock_guard<std::mutex> lock(mutex);
	return change_count;
}

size_t Pasteboard::_get_item_count() const {
	std::lock_guard<std::mutex> lock(mutex);
	return items.size();
}

void Pasteboard::_reset() {
	std::lock_guard<std::mutex> lock(mutex);
	items.clear();
	change_count = 0;
}

} // namespace host
