#pragma once

// Stand-in for the system queries of the OS services: standard user folders,
// the temporary folder, preferred languages, the named system control values,
// the platform serial number, the screen-capture permission, the user
// defaults' data arrays and security-scoped bookmarks.

#include <cstdint>
#include <string>
#include <vector>

namespace host {
namespace system_info {

// Search-path directory codes, with the system's values.
enum SearchPathDirectory {
	DIRECTORY_DOCUMENTS = 9,
	DIRECTORY_DESKTOP = 12,
	DIRECTORY_DOWNLOADS = 15,
	DIRECTORY_MOVIES = 17,
	DIRECTORY_MUSIC = 18,
	DIRECTORY_PICTURES = 19,
};

// The user-domain folders of the directory, tilde expanded: "$HOME/Desktop"
// and so on; empty for an unknown code or when there is no home folder.
std::vector<std::string> search_path_for_directory(int p_directory);
// The temporary folder, ending in "/": $TMPDIR or "/tmp/".
std::string temporary_directory();
// The user's languages as language tags, most preferred first, from
// LANGUAGE, LC_ALL, LC_MESSAGES or LANG ("de_DE.UTF-8" gives "de-DE").
std::vector<std::string> preferred_languages();

// A named control value ("hw.model", "machdep.cpu.brand_string"): 0 with the
// value, or -1 when the name is unknown or the machine does not tell it.
int sysctl_string(const char *p_name, std::string &r_value);
// The serial number, or "" (Linux keeps none readable).
std::string platform_serial_number();

bool screen_capture_preflight();
// Asks the user; the stand-in only counts the requests.
bool screen_capture_request();

// The user defaults: arrays of data under a key.
bool defaults_get_data_array(const std::string &p_key, std::vector<std::vector<uint8_t>> &r_array);
void defaults_set_data_array(const std::string &p_key, const std::vector<std::vector<uint8_t>> &p_array);
void defaults_remove(const std::string &p_key);
bool defaults_has(const std::string &p_key);
// The user defaults: strings under a key.
bool defaults_get_string(const std::string &p_key, std::string &r_value);
void defaults_set_string(const std::string &p_key, const std::string &p_value);

// Bookmarks: opaque data that resolves back to a path. 0 on success with the
// path and the stale flag, -1 when the data does not resolve.
std::vector<uint8_t> bookmark_create(const std::string &p_path);
int bookmark_resolve(const std::vector<uint8_t> &p_data, std::string &r_path, bool &r_stale);
bool start_accessing(const std::string &p_path);
void stop_accessing(const std::string &p_path);

// Test side.
void _set_languages(const std::vector<std::string> *p_languages);
void _set_sysctl(const std::string &p_name, const std::string *p_value);
void _set_serial_number(const std::string &p_serial);
void _set_screen_capture_allowed(bool p_allowed);
int _get_screen_capture_requests();
void _set_bookmark_stale(const std::string &p_path, bool p_stale);
void _set_access_refused(const std::string &p_path, bool p_refused);
std::vector<std::string> _get_accessing();
void _reset();

} // namespace system_info
} // namespace host
