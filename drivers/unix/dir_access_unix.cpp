#include "drivers/unix/dir_access_unix.h"

#include "core/os/memory.h"
#include "core/os/os.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Holds the engine's global lock for a scope.
struct GlobalLockScope {
	GlobalLockScope() { lock_global_mutex(); }
	~GlobalLockScope() { unlock_global_mutex(); }
	GlobalLockScope(const GlobalLockScope &) = delete;
	GlobalLockScope &operator=(const GlobalLockScope &) = delete;
};

// Takes the process back to a working directory when a scope is left early.
struct WorkingDirRestore {
	CharString dir;
	bool active = true;
	explicit WorkingDirRestore(const String &p_dir) :
			dir(p_dir.utf8()) {}
	~WorkingDirRestore() {
		if (active) {
			(void)!chdir(dir.get_data());
		}
	}
};

} // namespace

// Paths from the system are UTF-8; bytes that are not are taken as Latin-1.
static String _decode_system_path(const char *p_path) {
	String path;
	if (path.append_utf8(p_path) != OK) {
		path = String::latin1(p_path);
	}
	return path;
}

// Whether an absolute path is the root folder or lies below it.
static bool _is_inside_root(const String &p_path, const String &p_root) {
	const String root = p_root.simplify_path();
	if (root == "/") {
		return p_path.begins_with("/");
	}
	return p_path == root || p_path.begins_with(root + "/");
}

static String _strip_trailing_slash(const String &p_path) {
	return p_path.ends_with("/") ? p_path.left(-1) : p_path;
}

String DirAccessUnix::fix_path(const String &p_path) const {
	return DirAccess::fix_path(p_path).simplify_path();
}

String DirAccessUnix::_resolve(const String &p_path) const {
	if (!p_path.is_relative_path()) {
		return fix_path(p_path);
	}
	const String path = fix_path(current_dir.path_join(p_path));
	// A relative name used inside a root stays inside it.
	const String root = _get_root_path();
	if (!root.is_empty() && _is_inside_root(current_dir, root) && !_is_inside_root(path, root)) {
		ERR_FAIL_V_MSG(String(), vformat("Path '%s' leads outside the root folder '%s'.", p_path, root));
	}
	return path;
}

String DirAccessUnix::decode_entry_name(const char *p_name) const {
	return String::utf8(p_name);
}

bool DirAccessUnix::is_hidden(const String &p_name) {
	return p_name != "." && p_name != ".." && p_name.begins_with(".");
}

Error DirAccessUnix::list_dir_begin() {
	list_dir_end();
	dir_stream = opendir(current_dir.utf8().get_data());
	if (!dir_stream) {
		return ERR_CANT_OPEN;
	}
	return OK;
}

String DirAccessUnix::get_next() {
	if (!dir_stream) {
		return "";
	}

	const dirent *entry = readdir(dir_stream);
	if (entry == nullptr) {
		list_dir_end();
		return "";
	}

	const String fname = decode_entry_name(entry->d_name);

	if (entry->d_type == DT_DIR) {
		entry_is_dir = true;
	} else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
		// The entry type is not in the listing, or it is a link: ask for the
		// target, so that a link to a folder lists as a folder.
		const String f = current_dir.path_join(fname);
		struct stat flags = {};
		entry_is_dir = stat(f.utf8().get_data(), &flags) == 0 && S_ISDIR(flags.st_mode);
	} else {
		entry_is_dir = false;
	}

	entry_is_hidden = is_hidden(fname);
	return fname;
}

bool DirAccessUnix::current_is_dir() const {
	return entry_is_dir;
}

bool DirAccessUnix::current_is_hidden() const {
	return entry_is_hidden;
}

void DirAccessUnix::list_dir_end() {
	if (dir_stream) {
		closedir(dir_stream);
	}
	dir_stream = nullptr;
	entry_is_dir = false;
}

Vector<String> DirAccessUnix::_get_drive_list() {
	Vector<String> list;
	list.push_back("/");

	const char *home = getenv("HOME");
	if (!home) {
		return list;
	}

	const String home_dir = String::utf8(home);
	if (!list.has(home_dir)) {
		list.push_back(home_dir);
	}

	char path[1024];
	snprintf(path, 1024, "%s/.config/gtk-3.0/bookmarks", home);
	FILE *fd = fopen(path, "r");
	if (fd) {
		char string[1024];
		while (fgets(string, 1024, fd)) {
			if (strncmp(string, "file://", 7) != 0) {
				continue;
			}
			// "file:///path/with%20escapes Label": the path ends at the first blank.
			String bookmark = String::utf8(string + 7).strip_edges();
			for (int i = 0; i < bookmark.length(); i++) {
				if (bookmark[i] <= 32) {
					bookmark = bookmark.left(i);
					break;
				}
			}
			const String fpath = bookmark.uri_decode();
			// A line with no path after the scheme names nothing.
			if (!fpath.is_empty() && !list.has(fpath)) {
				list.push_back(fpath);
			}
		}
		fclose(fd);
	}

	OS *os = OS::get_singleton();
	if (os) {
		const String desktop = os->get_system_dir(OS::SYSTEM_DIR_DESKTOP, true);
		if (!desktop.is_empty() && !list.has(desktop)) {
			list.push_back(desktop);
		}
	}

	if (list.size() >= 2) {
		list.sort();
	}
	return list;
}

int DirAccessUnix::get_drive_count() {
	return _get_drive_list().size();
}

String DirAccessUnix::get_drive(int p_drive) {
	const Vector<String> list = _get_drive_list();
	ERR_FAIL_INDEX_V(p_drive, list.size(), "");
	return list[p_drive];
}

int DirAccessUnix::get_current_drive() {
	int drive = 0;
	int max_length = -1;
	const String path = get_current_dir().to_lower();
	for (int i = 0; i < get_drive_count(); i++) {
		const String d = get_drive(i).to_lower();
		// The longest drive that holds the folder; the first of equal ones.
		if (max_length < d.length() && path.begins_with(d)) {
			max_length = d.length();
			drive = i;
		}
	}
	return drive;
}

bool DirAccessUnix::drives_are_shared() {
	return true;
}

Error DirAccessUnix::change_dir(const String &p_dir) {
	GlobalLockScope lock;

	const String p_dir_fixed = fix_path(p_dir);
	if (p_dir_fixed.is_empty() && _path_leaves_root(p_dir)) {
		// Refused (and reported) by the mapping.
		return ERR_INVALID_PARAMETER;
	}

	char real_current_dir_name[2048];
	ERR_FAIL_NULL_V(getcwd(real_current_dir_name, 2048), ERR_BUG);
	const String prev_dir = _decode_system_path(real_current_dir_name);

	String try_dir;
	if (p_dir_fixed.is_relative_path()) {
		try_dir = current_dir.path_join(p_dir_fixed).simplify_path();
	} else {
		try_dir = p_dir_fixed;
	}

	if (chdir(try_dir.utf8().get_data()) != 0) {
		return ERR_INVALID_PARAMETER;
	}
	// From here on every early return takes the process back first.
	WorkingDirRestore restore(prev_dir);

	const String base = _get_root_path();
	if (!base.is_empty() && !_is_inside_root(try_dir, base)) {
		// Written outside the root: accepted only when the system resolves it
		// to a place inside.
		ERR_FAIL_NULL_V(getcwd(real_current_dir_name, 2048), ERR_BUG);
		const String new_dir = _decode_system_path(real_current_dir_name);
		ERR_FAIL_COND_V_MSG(!_is_inside_root(new_dir, base), ERR_INVALID_PARAMETER, vformat("Cannot change to '%s': it lies outside the root folder '%s'.", p_dir, base));
	}

	current_dir = try_dir;
	restore.active = false;
	ERR_FAIL_COND_V(chdir(prev_dir.utf8().get_data()) != 0, ERR_BUG);
	return OK;
}

String DirAccessUnix::get_current_dir(bool p_include_drive) const {
	const String base = _get_root_path();
	if (!base.is_empty()) {
		const String bd = current_dir.replace_first(base, "");
		if (bd.begins_with("/")) {
			return _get_root_string() + bd.substr(1);
		}
		return _get_root_string() + bd;
	}
	return current_dir;
}

Error DirAccessUnix::make_dir(const String &p_dir) {
	GlobalLockScope lock;

	const String path = _resolve(p_dir);
	const bool success = mkdir(path.utf8().get_data(), S_IRWXU | S_IRWXG | S_IROTH | S_IXOTH) == 0;
	const int err = errno;
	if (success) {
		return OK;
	}
	if (err == EEXIST) {
		return ERR_ALREADY_EXISTS;
	}
	return ERR_CANT_CREATE;
}

bool DirAccessUnix::file_exists(const String &p_file) {
	GlobalLockScope lock;

	const String path = _resolve(p_file);
	struct stat flags = {};
	// Anything that is not a folder counts: devices, FIFOs and sockets too.
	return stat(path.utf8().get_data(), &flags) == 0 && !S_ISDIR(flags.st_mode);
}

bool DirAccessUnix::dir_exists(const String &p_dir) {
	GlobalLockScope lock;

	const String path = _resolve(p_dir);
	struct stat flags = {};
	return stat(path.utf8().get_data(), &flags) == 0 && S_ISDIR(flags.st_mode);
}

bool DirAccessUnix::is_readable(const String &p_dir) {
	GlobalLockScope lock;

	const String path = _resolve(p_dir);
	return access(path.utf8().get_data(), R_OK) == 0;
}

bool DirAccessUnix::is_writable(const String &p_dir) {
	GlobalLockScope lock;

	const String path = _resolve(p_dir);
	return access(path.utf8().get_data(), W_OK) == 0;
}

uint64_t DirAccessUnix::get_modified_time(const String &p_file) {
	const String path = _resolve(p_file);
	struct stat flags = {};
	if (stat(path.utf8().get_data(), &flags) == 0) {
		return (uint64_t)flags.st_mtime;
	}
	ERR_FAIL_V(0);
}

Error DirAccessUnix::rename(const String &p_from, const String &p_to) {
	const String from = _strip_trailing_slash(_resolve(p_from));
	const String to = _strip_trailing_slash(_resolve(p_to));

	if (::rename(from.utf8().get_data(), to.utf8().get_data()) == 0) {
		return OK;
	}
	if (errno == EXDEV) {
		// Another volume: copy, then remove the source.
		const Error err = copy(from, to);
		if (err == OK) {
			return remove(from);
		}
		return err;
	}
	return FAILED;
}

Error DirAccessUnix::remove(const String &p_name) {
	const String path = _strip_trailing_slash(_resolve(p_name));

	struct stat flags = {};
	if (lstat(path.utf8().get_data(), &flags) != 0) {
		return FAILED;
	}

	int err;
	if (S_ISDIR(flags.st_mode) && !S_ISLNK(flags.st_mode)) {
		err = rmdir(path.utf8().get_data());
	} else {
		// Files and links, links to folders included.
		err = unlink(path.utf8().get_data());
	}
	return err == 0 ? OK : FAILED;
}

bool DirAccessUnix::is_link(const String &p_file) {
	const String path = _strip_trailing_slash(_resolve(p_file));

	struct stat flags = {};
	return lstat(path.utf8().get_data(), &flags) == 0 && S_ISLNK(flags.st_mode);
}

String DirAccessUnix::read_link(const String &p_file) {
	const String path = _strip_trailing_slash(_resolve(p_file));
	const CharString cpath = path.utf8();

	// readlink neither terminates the text nor says whether it was cut:
	// decode exactly the bytes read, with a buffer that holds all of them.
	Vector<char> buf;
	for (int size = 1024; size <= 1024 * 1024; size *= 2) {
		buf.resize(size);
		const ssize_t len = readlink(cpath.get_data(), buf.ptrw(), size);
		if (len <= 0) {
			return "";
		}
		if (len < size) {
			return String::utf8(buf.ptr(), len);
		}
	}
	return "";
}

Error DirAccessUnix::create_link(const String &p_source, const String &p_target) {
	// The source is kept relative when given so: the link then points
	// relative to its own folder.
	const String source = fix_path(p_source);
	const String target = _resolve(p_target);

	if (symlink(source.utf8().get_data(), target.utf8().get_data()) == 0) {
		return OK;
	}
	return FAILED;
}

uint64_t DirAccessUnix::get_space_left() {
	struct statvfs vfs;
	if (statvfs(current_dir.utf8().get_data(), &vfs) != 0) {
		return 0;
	}
	return (uint64_t)vfs.f_bavail * (uint64_t)vfs.f_frsize;
}

namespace {

// A file system as statfs identifies it by its magic number.
struct FileSystemKind {
	uint32_t magic;
	const char *name; // The kernel's name for it, as the mount table shows it.
	bool case_sensitive;
};

// The common file systems. ext2, ext3 and ext4 share one magic number and one
// driver. Case-insensitive are the FAT, exFAT, NTFS and HFS families; folders
// that ext4 or f2fs fold case for are not looked at.
constexpr FileSystemKind FILE_SYSTEM_KINDS[] = {
	{ 0xEF53, "ext4", true },
	{ 0x01021994, "tmpfs", true },
	{ 0x858458F6, "ramfs", true },
	{ 0x9123683E, "btrfs", true },
	{ 0x58465342, "xfs", true },
	{ 0xF2F52010, "f2fs", true },
	{ 0x2FC12FC1, "zfs", true },
	{ 0xCA451A4E, "bcachefs", true },
	{ 0x794C7630, "overlay", true },
	{ 0x73717368, "squashfs", true },
	{ 0x65735546, "fuse", true },
	{ 0x01021997, "9p", true },
	{ 0x6969, "nfs", true },
	{ 0xFF534D42, "cifs", true },
	{ 0x9660, "iso9660", true },
	{ 0x15013346, "udf", true },
	{ 0x9FA0, "proc", true },
	{ 0x62656572, "sysfs", true },
	{ 0x1CD1, "devpts", true },
	{ 0x4D44, "vfat", false },
	{ 0x2011BAB0, "exfat", false },
	{ 0x5346544E, "ntfs", false },
	{ 0x7366746E, "ntfs3", false },
	{ 0x4244, "hfs", false },
	{ 0x482B, "hfsplus", false },
};

// The kind of the file system holding p_path; null when statfs fails or the
// magic number is not in the table.
const FileSystemKind *_file_system_kind(const String &p_path) {
	struct statfs fs;
	if (statfs(p_path.utf8().get_data(), &fs) != 0) {
		return nullptr;
	}
	for (const FileSystemKind &kind : FILE_SYSTEM_KINDS) {
		if ((uint32_t)fs.f_type == kind.magic) {
			return &kind;
		}
	}
	return nullptr;
}

} // namespace

String DirAccessUnix::get_filesystem_type() const {
	const FileSystemKind *kind = _file_system_kind(current_dir);
	return kind ? String(kind->name) : String();
}

bool DirAccessUnix::is_case_sensitive(const String &p_path) const {
	// A path that does not exist yet is answered for the folder that would hold it.
	String path = _resolve(p_path);
	if (path.is_empty()) {
		return true;
	}
	struct stat st;
	if (stat(path.utf8().get_data(), &st) != 0) {
		path = path.get_base_dir();
	}
	const FileSystemKind *kind = _file_system_kind(path);
	// Unknown and unreadable file systems are taken as the Unix default.
	return kind == nullptr || kind->case_sensitive;
}

bool DirAccessUnix::is_equivalent(const String &p_path_a, const String &p_path_b) const {
	const String f1 = fix_path(p_path_a);
	const String f2 = fix_path(p_path_b);
	struct stat st1 = {};
	struct stat st2 = {};
	if (stat(f1.utf8().get_data(), &st1) == 0 && stat(f2.utf8().get_data(), &st2) == 0) {
		return st1.st_dev == st2.st_dev && st1.st_ino == st2.st_ino;
	}
	return DirAccess::is_equivalent(p_path_a, p_path_b);
}

DirAccessUnix::DirAccessUnix() {
	char real_current_dir_name[2048];
	ERR_FAIL_NULL(getcwd(real_current_dir_name, 2048));
	current_dir = _decode_system_path(real_current_dir_name);
	change_dir(current_dir);
}

DirAccessUnix::~DirAccessUnix() {
	list_dir_end();
}
