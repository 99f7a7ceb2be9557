#include "platform/host/volumes.h"

#include "platform/host/file_flags.h"

#include <sys/stat.h>
#include <sys/vfs.h>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>

namespace host {
namespace volumes {

static std::mutex volumes_mutex;
static std::string case_folder;
static bool case_sensitive = true;
static std::string mount_table;

// File systems that hold files rather than kernel interfaces.
static bool _is_real_fs(const std::string &p_type, const std::string &p_device) {
	static const char *pseudo[] = { "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs", "pstore", "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "bpf", "autofs", "binfmt_misc", "rpc_pipefs", "nsfs", "efivarfs", "ramfs", "selinuxfs" };
	for (const char *name : pseudo) {
		if (p_type == name) {
			return false;
		}
	}
	return true;
}

// Undoes the octal escapes of the mount table ("\040" for a space).
static std::string _unescape(const std::string &p_text) {
	std::string out;
	for (size_t i = 0; i < p_text.size(); i++) {
		if (p_text[i] == '\\' && i + 3 < p_text.size() && isdigit((unsigned char)p_text[i + 1]) && isdigit((unsigned char)p_text[i + 2]) && isdigit((unsigned char)p_text[i + 3])) {
			out += (char)(((p_text[i + 1] - '0') << 6) | ((p_text[i + 2] - '0') << 3) | (p_text[i + 3] - '0'));
			i += 3;
		} else {
			out += p_text[i];
		}
	}
	return out;
}

static bool _is_hidden_mount(const std::string &p_dir) {
	for (const char *prefix : { "/proc", "/sys", "/dev", "/run", "/snap" }) {
		const std::string p = prefix;
		if (p_dir == p || p_dir.rfind(p + "/", 0) == 0) {
			return true;
		}
	}
	return false;
}

std::vector<std::string> mounted(bool p_skip_hidden) {
	std::string table;
	{
		std::lock_guard<std::mutex> lock(volumes_mutex);
		table = mount_table.empty() ? std::string("/proc/self/mounts") : mount_table;
	}
	std::ifstream file(table);
	std::vector<std::string> result;
	std::string line;
	while (std::getline(file, line)) {
		std::istringstream fields(line);
		std::string device, dir, type;
		if (!(fields >> device >> dir >> type)) {
			continue;
		}
		dir = _unescape(dir);
		if (!_is_real_fs(type, device) || (p_skip_hidden && _is_hidden_mount(dir))) {
			continue;
		}
		bool seen = false;
		for (const std::string &known : result) {
			seen = seen || known == dir;
		}
		if (!seen) {
			result.push_back(dir);
		}
	}
	return result;
}

int filesystem_type_name(const char *p_path, std::string &r_name) {
	struct statfs st;
	if (statfs(p_path, &st) != 0) {
		return -1;
	}
	switch ((unsigned long)st.f_type) {
		case 0xEF53:
			r_name = "ext4";
			break;
		case 0x01021994:
			r_name = "tmpfs";
			break;
		case 0x9123683E:
			r_name = "btrfs";
			break;
		case 0x58465342:
			r_name = "xfs";
			break;
		case 0x794C7630:
			r_name = "overlay";
			break;
		case 0x4D44:
			r_name = "msdos";
			break;
		case 0x2011BAB0:
			r_name = "exfat";
			break;
		case 0x5346544E:
			r_name = "ntfs";
			break;
		case 0x6969:
			r_name = "nfs";
			break;
		case 0xFF534D42:
			r_name = "cifs";
			break;
		case 0x65735546:
			r_name = "fuse";
			break;
		case 0x9660:
			r_name = "cd9660";
			break;
		case 0x2FC12FC1:
			r_name = "zfs";
			break;
		case 0xF2F52010:
			r_name = "f2fs";
			break;
		default: {
			char hex[32];
			snprintf(hex, sizeof(hex), "0x%lx", (unsigned long)st.f_type);
			r_name = hex;
		}
	}
	return 0;
}

int supports_case_sensitive_names(const char *p_path, bool &r_sensitive) {
	struct stat st;
	std::string path = p_path;
	// A path that does not exist yet is answered for its nearest existing folder.
	while (stat(path.c_str(), &st) != 0) {
		const size_t slash = path.rfind('/');
		if (slash == std::string::npos || path == "/") {
			return -1;
		}
		path = slash == 0 ? std::string("/") : path.substr(0, slash);
	}
	std::lock_guard<std::mutex> lock(volumes_mutex);
	r_sensitive = true;
	if (!case_folder.empty() && (path == case_folder || path.rfind(case_folder + "/", 0) == 0)) {
		r_sensitive = case_sensitive;
	}
	return 0;
}

int is_hidden(const char *p_path, bool &r_hidden) {
	uint32_t flags = 0;
	if (get_file_flags(p_path, &flags) != 0) {
		return -1;
	}
	// As the system's file manager: the hidden flag, or a name with a leading dot.
	std::string name = p_path;
	while (name.size() > 1 && name.back() == '/') {
		name.pop_back();
	}
	const size_t slash = name.rfind('/');
	if (slash != std::string::npos) {
		name = name.substr(slash + 1);
	}
	r_hidden = (flags & UF_HIDDEN) != 0 || (name.size() > 1 && name[0] == '.' && name != "..");
	return 0;
}

std::string precomposed(const std::string &p_text) {
	UErrorCode status = U_ZERO_ERROR;
	const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
	if (U_FAILURE(status)) {
		return p_text;
	}
	const icu::UnicodeString source = icu::UnicodeString::fromUTF8(p_text);
	icu::UnicodeString result = nfc->normalize(source, status);
	if (U_FAILURE(status)) {
		return p_text;
	}
	std::string out;
	result.toUTF8String(out);
	return out;
}

void _set_case_sensitive(const std::string &p_folder, bool p_sensitive) {
	std::lock_guard<std::mutex> lock(volumes_mutex);
	case_folder = p_folder;
	while (case_folder.size() > 1 && case_folder.back() == '/') {
		case_folder.pop_back();
	}
	case_sensitive = p_sensitive;
}

void _set_mount_table(const std::string &p_path) {
	std::lock_guard<std::mutex> lock(volumes_mutex);
	mount_table = p_path;
}

void _reset() {
	std::lock_guard<std::mutex> lock(volumes_mutex);
	case_folder.clear();
	case_sensitive = true;
	mount_table.clear();
}

} // namespace volumes
} // namespace host
