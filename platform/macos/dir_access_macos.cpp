#include "platform/macos/dir_access_macos.h"

#include "platform/host/volumes.h"
#include "platform/host/workspace.h"

int DirAccessMacOS::get_drive_count() {
	return (int)host::volumes::mounted(true).size();
}

String DirAccessMacOS::get_drive(int p_drive) {
	const std::vector<std::string> volumes = host::volumes::mounted(true);
	const int count = (int)volumes.size();
	ERR_FAIL_INDEX_V(p_drive, count, "");
	return String::utf8(volumes[p_drive].c_str());
}

String DirAccessMacOS::get_filesystem_type() const {
	std::string name;
	if (host::volumes::filesystem_type_name(current_dir.utf8().get_data(), name) != 0) {
		return "";
	}
	return String::utf8(name.c_str());
}

String DirAccessMacOS::_resolve_for_query(const String &p_path) const {
	String path = p_path;
	if (!path.is_absolute_path()) {
		path = get_current_dir(true).path_join(path);
	}
	return fix_path(path);
}

bool DirAccessMacOS::is_case_sensitive(const String &p_path) const {
	bool sensitive = false;
	if (host::volumes::supports_case_sensitive_names(_resolve_for_query(p_path).utf8().get_data(), sensitive) != 0) {
		return false;
	}
	return sensitive;
}

bool DirAccessMacOS::is_bundle(const String &p_file) const {
	return host::Workspace::shared().is_file_package(_resolve_for_query(p_file).utf8().get_data());
}

String DirAccessMacOS::decode_entry_name(const char *p_name) const {
	if (!p_name) {
		return String();
	}
	return String::utf8(host::volumes::precomposed(p_name).c_str());
}

bool DirAccessMacOS::is_hidden(const String &p_name) {
	const String path = get_current_dir(true).path_join(p_name);
	bool hidden = false;
	if (host::volumes::is_hidden(path.utf8().get_data(), hidden) == 0) {
		return hidden;
	}
	return p_name != "." && p_name != ".." && p_name.begins_with(".");
}
