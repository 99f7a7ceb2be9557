// The OS services of the macOS OS object: folders, bundle data, system names
// and versions, permissions and bookmarks, the trash, alerts and opening
// things with the system.

#include "platform/macos/os_macos.h"

#include "core/os/mutex.h"
#include "core/variant/variant.h"
#include "platform/host/alert.h"
#include "platform/host/bundle.h"
#include "platform/host/process_info.h"
#include "platform/host/system_info.h"
#include "platform/host/url.h"
#include "platform/host/workspace.h"

#include <sys/stat.h>

static const char *const RECORD_SCREEN_PERMISSION = "macos.permission.RECORD_SCREEN";
static const char *const BOOKMARKS_KEY = "sec_bookmarks";

// Computed once and kept; recomputed while empty.
static Mutex cache_mutex;
static String cached_temp_dir;
static String cached_unique_id;

static String _from_std(const std::string &p_text) {
	return String::utf8(p_text.c_str(), (int64_t)p_text.size());
}

static std::string _to_std(const String &p_text) {
	const CharString utf8 = p_text.utf8();
	return std::string(utf8.get_data(), utf8.length());
}

/* System information */

String OS_MacOS::get_name() const {
	return "macOS";
}

String OS_MacOS::get_distribution_name() const {
	return get_name();
}

String OS_MacOS::get_version() const {
	const host::OperatingSystemVersion version = host::ProcessInfo::get_os_version();
	return vformat("%d.%d.%d", version.major, version.minor, version.patch);
}

String OS_MacOS::version_name(int p_major, int p_minor) {
	if (p_major == 10) {
		switch (p_minor) {
			case 13:
				return "High Sierra";
			case 14:
				return "Mojave";
			case 15:
				return "Catalina";
			case 16:
				return "Big Sur";
			default:
				return "Unknown";
		}
	}
	switch (p_major) {
		case 11:
			return "Big Sur";
		case 12:
			return "Monterey";
		case 13:
			return "Ventura";
		case 14:
			return "Sonoma";
		case 15:
			return "Sequoia";
		case 26:
			return "Tahoe";
		default:
			return "Unknown";
	}
}

String OS_MacOS::get_version_alias() const {
	const host::OperatingSystemVersion version = host::ProcessInfo::get_os_version();
	return vformat("%s (%s)", version_name(version.major, version.minor), get_version());
}

String OS_MacOS::get_model_name() const {
	std::string model;
	if (host::system_info::sysctl_string("hw.model", model) == 0 && !model.empty()) {
		return _from_std(model);
	}
	return OS_Unix::get_model_name();
}

String OS_MacOS::get_processor_name() const {
	std::string name;
	if (host::system_info::sysctl_string("machdep.cpu.brand_string", name) != 0) {
		ERR_PRINT("Couldn't get the CPU model name. Returning an empty string.");
		return String();
	}
	return _from_std(name);
}

String OS_MacOS::get_unique_id() const {
	MutexLock lock(cache_mutex);
	if (cached_unique_id.is_empty()) {
		cached_unique_id = _from_std(host::system_info::platform_serial_number());
	}
	return cached_unique_id;
}

String OS_MacOS::get_locale() const {
	const std::vector<std::string> languages = host::system_info::preferred_languages();
	if (languages.empty()) {
		return String();
	}
	return _from_std(languages[0]).replace("-", "_");
}

bool OS_MacOS::_check_internal_feature_support(const String &p_feature) {
	return p_feature == "system_fonts" || p_feature == "pc";
}

int OS_MacOS::get_preferred_texture_format() const {
	// Desktop block-compressed textures (S3TC and BPTC).
	return 0;
}

/* Folders */

String OS_MacOS::get_config_path() const {
	if (has_environment("HOME")) {
		return get_environment("HOME").path_join("Library/Application Support");
	}
	return ".";
}

String OS_MacOS::get_data_path() const {
	return get_config_path();
}

String OS_MacOS::get_cache_path() const {
	if (has_environment("HOME")) {
		return get_environment("HOME").path_join("Library/Caches");
	}
	return get_config_path();
}

String OS_MacOS::get_temp_path() const {
	MutexLock lock(cache_mutex);
	if (cached_temp_dir.is_empty()) {
		// The folder as a directory URL's path: no trailing "/".
		std::string dir = host::system_info::temporary_directory();
		while (dir.size() > 1 && dir.back() == '/') {
			dir.pop_back();
		}
		String path = _from_std(dir);
		if (path.begins_with("file://")) {
			path = path.substr(7);
		}
		cached_temp_dir = path;
	}
	return cached_temp_dir;
}

String OS_MacOS::get_engine_dir_name() const {
	return "Orvex";
}

String OS_MacOS::get_bundle_resources_dir() const {
	return _from_std(host::Bundle::get_main().resource_path);
}

String OS_MacOS::get_bundle_icon_file() const {
	const host::Bundle bundle = host::Bundle::get_main();
	const std::string *value = bundle.get_info("CFBundleIconFile");
	return value ? _from_std(*value) : String();
}

String OS_MacOS::get_bundle_icon_name() const {
	const host::Bundle bundle = host::Bundle::get_main();
	const std::string *value = bundle.get_info("CFBundleIconName");
	return value ? _from_std(*value) : String();
}

String OS_MacOS::get_system_dir(SystemDir p_dir, bool p_shared_storage) const {
	int directory = -1;
	switch (p_dir) {
		case SYSTEM_DIR_DESKTOP:
			directory = host::system_info::DIRECTORY_DESKTOP;
			break;
		case SYSTEM_DIR_DOCUMENTS:
			directory = host::system_info::DIRECTORY_DOCUMENTS;
			break;
		case SYSTEM_DIR_DOWNLOADS:
			directory = host::system_info::DIRECTORY_DOWNLOADS;
			break;
		case SYSTEM_DIR_MOVIES:
			directory = host::system_info::DIRECTORY_MOVIES;
			break;
		case SYSTEM_DIR_MUSIC:
			directory = host::system_info::DIRECTORY_MUSIC;
			break;
		case SYSTEM_DIR_PICTURES:
			directory = host::system_info::DIRECTORY_PICTURES;
			break;
		default:
			return String();
	}
	const std::vector<std::string> paths = host::system_info::search_path_for_directory(directory);
	return paths.empty() ? String() : _from_std(paths[0]);
}

/* Permissions and the sandbox */

bool OS_MacOS::is_sandboxed() const {
	return has_environment("APP_SANDBOX_CONTAINER_ID");
}

bool OS_MacOS::request_permission(const String &p_name) {
	if (p_name == RECORD_SCREEN_PERMISSION) {
		if (host::system_info::screen_capture_preflight()) {
			return true;
		}
		host::system_info::screen_capture_request();
		return false;
	}
	return false;
}

Vector<String> OS_MacOS::get_granted_permissions() const {
	Vector<String> granted;
	if (host::system_info::screen_capture_preflight()) {
		granted.push_back(RECORD_SCREEN_PERMISSION);
	}
	if (is_sandboxed()) {
		std::vector<std::vector<uint8_t>> bookmarks;
		host::system_info::defaults_get_data_array(BOOKMARKS_KEY, bookmarks);
		for (const std::vector<uint8_t> &data : bookmarks) {
			std::string path;
			bool stale = false;
			if (host::system_info::bookmark_resolve(data, path, stale) == 0 && !stale) {
				granted.push_back(_from_std(path));
			}
		}
	}
	return granted;
}

void OS_MacOS::revoke_granted_permissions() {
	if (is_sandboxed()) {
		host::system_info::defaults_remove(BOOKMARKS_KEY);
	}
}

void OS_MacOS::_restore_bookmarks() {
	std::vector<std::vector<uint8_t>> bookmarks;
	host::system_info::defaults_get_data_array(BOOKMARKS_KEY, bookmarks);
	std::vector<std::vector<uint8_t>> kept;
	for (const std::vector<uint8_t> &data : bookmarks) {
		std::string path;
		bool stale = false;
		if (host::system_info::bookmark_resolve(data, path, stale) == 0 && !stale && host::system_info::start_accessing(path)) {
			kept.push_back(data);
		}
	}
	host::system_info::defaults_set_data_array(BOOKMARKS_KEY, kept);
}

void OS_MacOS::_release_bookmarks() {
	std::vector<std::vector<uint8_t>> bookmarks;
	host::system_info::defaults_get_data_array(BOOKMARKS_KEY, bookmarks);
	for (const std::vector<uint8_t> &data : bookmarks) {
		std::string path;
		bool stale = false;
		if (host::system_info::bookmark_resolve(data, path, stale) == 0 && !stale) {
			host::system_info::stop_accessing(path);
		}
	}
}

/* Files and the desktop */

Error OS_MacOS::move_to_trash(const String &p_path) {
	std::string error;
	if (!host::Workspace::shared().trash_item(_to_std(p_path), error)) {
		ERR_PRINT("trashItemAtURL error: " + _from_std(error));
		return FAILED;
	}
	return OK;
}

void OS_MacOS::alert(const String &p_alert, const String &p_title) {
	host::Alert alert;
	alert.add_button("OK");
	alert.message_text = _to_std(p_title);
	alert.accessory_label = _to_std(p_alert);
	alert.style = host::Alert::STYLE_WARNING;
	alert.run_modal();
}

Error OS_MacOS::shell_open(const String &p_uri) {
	std::string url = _to_std(p_uri);
	const std::string scheme = host::url::scheme(url);
	if (scheme.empty() || scheme == "file") {
		if (url.rfind("file://", 0) != 0) {
			url = "file://" + url;
		}
		url = host::url::encode_fragment_allowed(url);
	}
	host::Workspace::shared().open_url(url);
	return OK;
}

Error OS_MacOS::shell_show_in_file_manager(String p_path, bool p_open_folder) {
	struct stat st;
	const bool is_dir = stat(p_path.utf8().get_data(), &st) == 0 && S_ISDIR(st.st_mode);
	std::string url = _to_std(p_path);
	if (url.rfind("file://", 0) != 0) {
		url = "file://" + url;
	}
	url = host::url::encode_fragment_allowed(url);
	if (p_open_folder && is_dir) {
		host::Workspace::shared().open_url(url);
	} else {
		host::Workspace::shared().activate_file_viewer_selecting({ url });
	}
	return OK;
}
