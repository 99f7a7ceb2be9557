#include "platform/host/system_info.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace host {
namespace system_info {

static std::mutex info_mutex;
static std::optional<std::vector<std::string>> languages_override;
static std::map<std::string, std::optional<std::string>> sysctl_override;
static std::string serial_number;
static bool screen_capture_allowed = false;
static int screen_capture_requests = 0;
static std::map<std::string, std::vector<std::vector<uint8_t>>> defaults;
static std::map<std::string, std::string> string_defaults;
static std::set<std::string> stale_paths;
static std::set<std::string> refused_paths;
static std::multiset<std::string> accessing;

// Bookmark data: this magic, then the path.
static const char BOOKMARK_MAGIC[] = "orvex-bookmark:";

static std::string _home() {
	if (const char *home = getenv("HOME"); home && home[0]) {
		return home;
	}
	if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir) {
		return pw->pw_dir;
	}
	return std::string();
}

std::vector<std::string> search_path_for_directory(int p_directory) {
	const char *name = nullptr;
	switch (p_directory) {
		case DIRECTORY_DOCUMENTS:
			name = "Documents";
			break;
		case DIRECTORY_DESKTOP:
			name = "Desktop";
			break;
		case DIRECTORY_DOWNLOADS:
			name = "Downloads";
			break;
		case DIRECTORY_MOVIES:
			name = "Movies";
			break;
		case DIRECTORY_MUSIC:
			name = "Music";
			break;
		case DIRECTORY_PICTURES:
			name = "Pictures";
			break;
		default:
			return {};
	}
	const std::string home = _home();
	if (home.empty()) {
		return {};
	}
	return { (home.back() == '/' ? home : home + "/") + name };
}

std::string temporary_directory() {
	std::string dir;
	if (const char *tmp = getenv("TMPDIR"); tmp && tmp[0]) {
		dir = tmp;
	} else {
		dir = "/tmp";
	}
	if (dir.back() != '/') {
		dir += '/';
	}
	return dir;
}

std::vector<std::string> preferred_languages() {
	{
		std::lock_guard<std::mutex> lock(info_mutex);
		if (languages_override) {
			return *languages_override;
		}
	}
	std::vector<std::string> result;
	auto add = [&](std::string p_value) {
		const size_t cut = p_value.find_first_of(".@");
		if (cut != std::string::npos) {
			p_value.resize(cut);
		}
		if (p_value.empty() || p_value == "C" || p_value == "POSIX") {
			return;
		}
		for (char &c : p_value) {
			if (c == '_') {
				c = '-';
			}
		}
		for (const std::string &known : result) {
			if (known == p_value) {
				return;
			}
		}
		result.push_back(p_value);
	};
	if (const char *list = getenv("LANGUAGE"); list && list[0]) {
		std::string text = list;
		size_t start = 0;
		while (start <= text.size()) {
			const size_t colon = text.find(':', start);
			add(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
			if (colon == std::string::npos) {
				break;
			}
			start = colon + 1;
		}
	}
	for (const char *var : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
		if (const char *value = getenv(var); value && value[0]) {
			add(value);
			break;
		}
	}
	if (result.empty()) {
		result.push_back("en");
	}
	return result;
}

static std::string _read_first_line(const char *p_path) {
	std::ifstream file(p_path);
	std::string line;
	std::getline(file, line);
	while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) {
		line.pop_back();
	}
	return line;
}

int sysctl_string(const char *p_name, std::string &r_value) {
	{
		std::lock_guard<std::mutex> lock(info_mutex);
		auto it = sysctl_override.find(p_name);
		if (it != sysctl_override.end()) {
			if (!it->second) {
				return -1;
			}
			r_value = *it->second;
			return 0;
		}
	}
	if (strcmp(p_name, "hw.model") == 0) {
		r_value = _read_first_line("/sys/class/dmi/id/product_name");
		return 0;
	}
	if (strcmp(p_name, "machdep.cpu.brand_string") == 0) {
		std::ifstream file("/proc/cpuinfo");
		std::string line;
		while (std::getline(file, line)) {
			if (line.rfind("model name", 0) == 0) {
				const size_t colon = line.find(':');
				if (colon != std::string::npos) {
					r_value = line.substr(line.find_first_not_of(' ', colon + 1) == std::string::npos ? line.size() : line.find_first_not_of(' ', colon + 1));
					return 0;
				}
			}
		}
		return -1;
	}
	return -1;
}

std::string platform_serial_number() {
	std::lock_guard<std::mutex> lock(info_mutex);
	return serial_number;
}

bool screen_capture_preflight() {
	std::lock_guard<std::mutex> lock(info_mutex);
	return screen_capture_allowed;
}

bool screen_capture_request() {
	std::lock_guard<std::mutex> lock(info_mutex);
	screen_capture_requests++;
	return screen_capture_allowed;
}

bool defaults_get_data_array(const std::string &p_key, std::vector<std::vector<uint8_t>> &r_array) {
	std::lock_guard<std::mutex> lock(info_mutex);
	auto it = defaults.find(p_key);
	if (it == defaults.end()) {
		return false;
	}
	r_array = it->second;
	return true;
}

void defaults_set_data_array(const std::string &p_key, const std::vector<std::vector<uint8_t>> &p_array) {
	std::lock_guard<std::mutex> lock(info_mutex);
	defaults[p_key] = p_array;
}

void defaults_remove(const std::string &p_key) {
	std::lock_guard<std::mutex> lock(info_mutex);
	defaults.erase(p_key);
	string_defaults.erase(p_key);
}

bool defaults_has(const std::string &p_key) {
	std::lock_guard<std::mutex> lock(info_mutex);
	return defaults.count(p_key) != 0 || string_defaults.count(p_key) != 0;
}

bool defaults_get_string(const std::string &p_key, std::string &r_value) {
	std::lock_guard<std::mutex> lock(info_mutex);
	auto it = string_defaults.find(p_key);
	if (it == string_defaults.end()) {
		return false;
	}
	r_value = it->second;
	return true;
}

void defaults_set_string(const std::string &p_key, const std::string &p_value) {
	std::lock_guard<std::mutex> lock(info_mutex);
	string_defaults[p_key] = p_value;
}

std::vector<uint8_t> bookmark_create(const std::string &p_path) {
	std::vector<uint8_t> data(BOOKMARK_MAGIC, BOOKMARK_MAGIC + strlen(BOOKMARK_MAGIC));
	data.insert(data.end(), p_path.begin(), p_path.end());
	return data;
}

int bookmark_resolve(const std::vector<uint8_t> &p_data, std::string &r_path, bool &r_stale) {
	const size_t magic = strlen(BOOKMARK_MAGIC);
	if (p_data.size() <= magic || memcmp(p_data.data(), BOOKMARK_MAGIC, magic) != 0) {
		return -1;
	}
	r_path.assign(p_data.begin() + magic, p_data.end());
	std::lock_guard<std::mutex> lock(info_mutex);
	r_stale = stale_paths.count(r_path) != 0;
	return 0;
}

bool start_accessing(const std::string &p_path) {
	std::lock_guard<std::mutex> lock(info_mutex);
	if (refused_paths.count(p_path)) {
		return false;
	}
	accessing.insert(p_path);
	return true;
}

void stop_accessing(const std::string &p_path) {
	std::lock_guard<std::mutex> lock(info_mutex);
	auto it = accessing.find(p_path);
	if (it != accessing.end()) {
		accessing.erase(it);
	}
}

void _set_languages(const std::vector<std::string> *p_languages) {
	std::lock_guard<std::mutex> lock(info_mutex);
	if (p_languages) {
		languages_override = *p_languages;
	} else {
		languages_override.reset();
	}
}

void _set_sysctl(const std::string &p_name, const std::string *p_value) {
	std::lock_guard<std::mutex> lock(info_mutex);
	sysctl_override[p_name] = p_value ? std::optional<std::string>(*p_value) : std::nullopt;
}

void _set_serial_number(const std::string &p_serial) {
	std::lock_guard<std::mutex> lock(info_mutex);
	serial_number = p_serial;
}

void _set_screen_capture_allowed(bool p_allowed) {
	std::lock_guard<std::mutex> lock(info_mutex);
	screen_capture_allowed = p_allowed;
}

int _get_screen_capture_requests() {
	std::lock_guard<std::mutex> lock(info_mutex);
	return screen_capture_requests;
}

void _set_bookmark_stale(const std::string &p_path, bool p_stale) {
	std::lock_guard<std::mutex> lock(info_mutex);
	if (p_stale) {
		stale_paths.insert(p_path);
	} else {
		stale_paths.erase(p_path);
	}
}

void _set_access_refused(const std::string &p_path, bool p_refused) {
	std::lock_guard<std::mutex> lock(info_mutex);
	if (p_refused) {
		refused_paths.insert(p_path);
	} else {
		refused_paths.erase(p_path);
	}
}

std::vector<std::string> _get_accessing() {
	std::lock_guard<std::mutex> lock(info_mutex);
	return std::vector<std::string>(accessing.begin(), accessing.end());
}

void _reset() {
	std::lock_guard<std::mutex> lock(info_mutex);
	languages_override.reset();
	sysctl_override.clear();
	serial_number.clear();
	screen_capture_allowed = false;
	screen_capture_requests = 0;
	defaults.clear();
	string_defaults.clear();
	stale_paths.clear();
	refused_paths.clear();
	accessing.clear();
}

} // namespace system_info
} // namespace host
