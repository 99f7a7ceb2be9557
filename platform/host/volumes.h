#pragma once

// Stand-in for the file-system queries of the directory access: mounted
// volumes (from /proc/self/mounts, pseudo file systems skipped), the type
// name of a path's file system, whether its volume has case-sensitive names
// (true unless the test side says otherwise), whether an entry is hidden
// (the hidden file flag or a leading dot), and Unicode composition of names.

#include <string>
#include <vector>

namespace host {
namespace volumes {

// The mount points of the real file systems, in mount order, without
// duplicates; hidden volumes (under "/proc", "/sys", "/dev", "/run" and
// "/snap") are skipped when asked.
std::vector<std::string> mounted(bool p_skip_hidden);
// 0 with the type name of the file system holding the path ("ext4",
// "tmpfs", ...), or -1 with errno set.
int filesystem_type_name(const char *p_path, std::string &r_name);
// 0 with the answer, or -1 when the path cannot be examined.
int supports_case_sensitive_names(const char *p_path, bool &r_sensitive);
// 0 with the answer, or -1 when the entry cannot be examined.
int is_hidden(const char *p_path, bool &r_hidden);
// The canonical composed form (NFC) of UTF-8 text; bytes that are not UTF-8 come back as U+FFFD.
std::string precomposed(const std::string &p_text);

// Test side: the answer of `supports_case_sensitive_names` for paths under
// a folder (replaces any earlier one; an empty folder clears the setting).
void _set_case_sensitive(const std::string &p_folder, bool p_sensitive);
// Test side: the mount table file to read instead of /proc/self/mounts ("" for the real one).
void _set_mount_table(const std::string &p_path);
void _reset();

} // namespace volumes
} // namespace host
