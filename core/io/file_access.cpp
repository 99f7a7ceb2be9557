#include "core/io/file_access.h"

#include "core/config/project_settings.h"
#include "core/io/file_access_pack.h"
#include "core/io/resource_uid.h"
#include "core/io/dir_access.h"
#include "core/os/os.h"

#include <cstring>

thread_local Error FileAccess::last_file_open_error = OK;

/* Creation */

FileAccess::AccessType FileAccess::_access_type_for_path(const String &p_path) {
	if (p_path.begins_with("res://") || p_path.begins_with("uid://")) {
		return ACCESS_RESOURCES;
	}
	if (p_path.begins_with("user://")) {
		return ACCESS_USERDATA;
	}
	if (p_path.begins_with("pipe://")) {
		return ACCESS_NAMED_PIPE;
	}
	return ACCESS_FILESYSTEM;
}

Ref<FileAccess> FileAccess::_create_for_type(AccessType p_access) {
	ERR_FAIL_NULL_V(create_func[p_access], Ref<FileAccess>());
	Ref<FileAccess> ret = create_func[p_access]();
	ret->set_access_type(p_access);
	return ret;
}

Ref<FileAccess> FileAccess::create(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, Ref<FileAccess>());
	return _create_for_type(p_access);
}

Ref<FileAccess> FileAccess::create_for_path(const String &p_path) {
	return _create_for_type(_access_type_for_path(p_path));
}

FileAccess::CreateFunc FileAccess::get_creator(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
	return create_func[p_access];
}

// The pack registry counts only when it exists and is enabled.
static PackedData *_enabled_packs() {
	PackedData *packs = PackedData::get_singleton();
	return (packs && !packs->is_disabled()) ? packs : nullptr;
}

Ref<FileAccess> FileAccess::open(const String &p_path, int p_mode_flags, Error *r_error) {
	// Reads look in the mounted packs first; writes never reach a pack.
	if (!(p_mode_flags & WRITE) && !(p_mode_flags & BYPASS_PACKS)) {
		if (PackedData *packs = _enabled_packs()) {
			Ref<FileAccess> packed = packs->try_open_path(p_path);
			if (packed.is_valid()) {
				if (r_error) {
					*r_error = OK;
				}
				return packed;
			}
		}
	}

	Ref<FileAccess> ret = create_for_path(p_path);
	if (ret.is_null()) {
		// No file class serves this kind of path.
		if (r_error) {
			*r_error = ERR_UNAVAILABLE;
		}
		return Ref<FileAccess>();
	}
	const Error err = ret->open_internal(p_path, p_mode_flags & ~BYPASS_PACKS);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<FileAccess>();
	}
	return ret;
}

bool FileAccess::exists(const String &p_path) {
	PackedData *packs = _enabled_packs();
	if (packs && packs->has_path(p_path)) {
		return true;
	}
	Ref<FileAccess> f = create_for_path(p_path);
	if (f.is_null()) {
		return false;
	}
	return f->file_exists(p_path);
}

Ref<FileAccess> FileAccess::_open(const String &p_path, ModeFlags p_mode_flags) {
	Error err = OK;
	Ref<FileAccess> f = open(p_path, p_mode_flags, &err);
	last_file_open_error = err;
	if (err != OK) {
		return Ref<FileAccess>();
	}
	return f;
}

Error FileAccess::get_open_error() {
	return last_file_open_error;
}

FileAccess::~FileAccess() {
	if (temp_file && !keep_temp_file && exists(temp_file_path)) {
		DirAccess::remove_absolute(temp_file_path);
	}
}

Error FileAccess::reopen_path(const String &p_path, int p_mode_flags) {
	return open_internal(p_path, p_mode_flags);
}

void FileAccess::set_access_type(AccessType p_access) {
	access_type = p_access;
}

void FileAccess::set_big_endian(bool p_big_endian) {
	big_endian = p_big_endian;
}

/* Path mapping */

bool FileAccess::path_stays_inside_root(const String &p_mapped, const String &p_root) {
	String rest;
	if (p_root.is_empty()) {
		if (p_mapped.begins_with("/")) {
			return false;
		}
		rest = p_mapped;
	} else {
		rest = p_mapped.substr(p_root.length());
	}
	int64_t depth = 0;
	for (const String &part : rest.replace_char('\\', '/').split("/")) {
		if (part.is_empty() || part == ".") {
			continue;
		}
		if (part == "..") {
			if (--depth < 0) {
				return false;
			}
		} else {
			depth++;
		}
	}
	return true;
}

// Puts the root folder in place of a virtual prefix ("res:/" or "user:/"),
// or removes the prefix when there is no root folder.
static String _map_root(const String &p_path, const String &p_root, const char *p_prefix, const char *p_prefix_slash) {
	const String mapped = p_root.is_empty() ? p_path.replace(p_prefix_slash, "") : p_path.replace(p_prefix, p_root);
	ERR_FAIL_COND_V_MSG(!FileAccess::path_stays_inside_root(mapped, p_root), String(), vformat("Path '%s' leads outside its root folder.", p_path));
	return mapped;
}

String FileAccess::map_path(const String &p_path) const {
	String path = p_path.replace_char('\\', '/');

	switch (access_type) {
		case ACCESS_RESOURCES: {
			ProjectSettings *settings = ProjectSettings::get_singleton();
			if (!settings) {
				break;
			}
			if (path.begins_with("uid://")) {
				// An id that the registry does not hold maps to no path at all.
				ResourceUID *uids = ResourceUID::get_singleton();
				const ResourceUID::ID uid = uids ? uids->text_to_id(path) : ResourceUID::INVALID_ID;
				if (uids && uids->has_id(uid)) {
					path = uids->get_id_path(uid);
				} else {
					path = String();
				}
			}
			if (path.begins_with("res://")) {
				return _map_root(path, settings->get_resource_path(), "res:/", "res://");
			}
		} break;
		case ACCESS_USERDATA: {
			if (path.begins_with("user://")) {
				OS *os = OS::get_singleton();
				const String data_dir = os ? os->get_user_data_dir() : String();
				return _map_root(path, data_dir, "user:/", "user://");
			}
		} break;
		default:
			break;
	}
	return path;
}

/* Per-path queries */

// Whether a mounted, enabled pack holds the path as a file or as a
// directory. The size of a packed file goes to r_size; a directory leaves it.
static bool _is_packed(const String &p_file, int64_t *r_size = nullptr) {
	PackedData *packs = _enabled_packs();
	if (!packs) {
		return false;
	}
	PackedData::PackedFileEntry entry;
	if (packs->get_file_entry(p_file, &entry)) {
		if (r_size) {
			*r_size = (int64_t)entry.size;
		}
		return true;
	}
	return packs->has_directory(p_file);
}

uint64_t FileAccess::get_modified_time(const String &p_file) {
	if (_is_packed(p_file)) {
		return 0;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), 0, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->do_get_modified_time(p_file);
}

uint64_t FileAccess::get_access_time(const String &p_file) {
	if (_is_packed(p_file)) {
		return 0;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), 0, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->do_get_access_time(p_file);
}

int64_t FileAccess::get_size(const String &p_file) {
	int64_t packed_size = -1;
	if (_is_packed(p_file, &packed_size)) {
		return packed_size;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), -1, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->do_get_size(p_file);
}

BitField<FileAccess::UnixPermissionFlags> FileAccess::get_unix_permissions(const String &p_file) {
	if (_is_packed(p_file)) {
		return 0;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), 0, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->do_get_unix_permissions(p_file);
}

Error FileAccess::set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) {
	if (_is_packed(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->do_set_unix_permissions(p_file, p_permissions);
}

bool FileAccess::get_hidden_attribute(const String &p_file) {
	if (_is_packed(p_file)) {
		return false;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), false, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->do_get_hidden_attribute(p_file);
}

Error FileAccess::set_hidden_attribute(const String &p_file, bool p_hidden) {
	if (_is_packed(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->do_set_hidden_attribute(p_file, p_hidden);
}

bool FileAccess::get_read_only_attribute(const String &p_file) {
	if (_is_packed(p_file)) {
		return false;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), false, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->do_get_read_only_attribute(p_file);
}

Error FileAccess::set_read_only_attribute(const String &p_file, bool p_ro) {
	if (_is_packed(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->do_set_read_only_attribute(p_file, p_ro);
}

PackedByteArray FileAccess::get_extended_attribute(const String &p_file, const String &p_attribute_name) {
	if (_is_packed(p_file)) {
		return PackedByteArray();
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), PackedByteArray(), vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->do_get_extended_attribute(p_file, p_attribute_name);
}

String FileAccess::get_extended_attribute_string(const String &p_file, const String &p_attribute_name) {
	if (_is_packed(p_file)) {
		return String();
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), String(), vformat("Cannot create FileAccess for path '%s'.", p_file));
	const PackedByteArray data = fa->do_get_extended_attribute(p_file, p_attribute_name);
	if (data.is_empty()) {
		return String();
	}
	return String::utf8((const char *)data.ptr(), data.size());
}

Error FileAccess::set_extended_attribute_string(const String &p_file, const String &p_attribute_name, const String &p_data) {
	if (_is_packed(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	const CharString cs = p_data.utf8();
	PackedByteArray data;
	data.resize(cs.length() + 1);
	memcpy(data.ptrw(), cs.get_data(), cs.length() + 1);
	return fa->do_set_extended_attribute(p_file, p_attribute_name, data);
}

Error FileAccess::set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data) {
	if (_is_packed(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->do_set_extended_attribute(p_file, p_attribute_name, p_data);
}

Error FileAccess::remove_extended_attribute(const String &p_file, const String &p_attribute_name) {
	if (_is_packed(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->do_remove_extended_attribute(p_file, p_attribute_name);
}

PackedStringArray FileAccess::get_extended_attributes_list(const String &p_file) {
	if (_is_packed(p_file)) {
		return PackedStringArray();
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), PackedStringArray(), vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->do_get_extended_attributes_list(p_file);
}
