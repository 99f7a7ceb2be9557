#pragma once

// Stand-in for the general pasteboard: a list of items, each holding data
// under one or more type names. Strings are written and read as items of the
// plain-text type; other data (TIFF, PNG) is kept under its own type. Any
// thread may use it.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace host {

class Pasteboard {
public:
	// Type names, with the system's uniform type identifiers.
	static const char *const TYPE_STRING;
	static const char *const TYPE_TIFF;
	static const char *const TYPE_PNG;

private:
	typedef std::map<std::string, std::vector<uint8_t>> Item;

	mutable std::mutex mutex;
	std::vector<Item> items;
	int64_t change_count = 0;

public:
	// The process's general pasteboard.
	static Pasteboard &general();

	// Drops every item; answers the new change count.
	int64_t clear_contents();
	// Appends one item per string; false when nothing was written.
	bool write_strings(const std::vector<std::string> &p_strings);
	// Whether at least one item holds text.
	bool can_read_strings() const;
	// The text of every item that holds text, in item order; false when none.
	bool read_strings(std::vector<std::string> &r_strings) const;
	// Stores data under the type in the first item (made when there is none).
	bool set_data(const std::vector<uint8_t> &p_data, const std::string &p_type);
	// The data of the first item holding the type; false when none does.
	bool data_for_type(const std::string &p_type, std::vector<uint8_t> &r_data) const;
	// The first type of the list that an item holds; "" when none.
	std::string available_type(const std::vector<std::string> &p_types) const;
	int64_t get_change_count() const;

	// Test side.
	size_t _get_item_count() const;
	void _reset();
};

} // namespace host
