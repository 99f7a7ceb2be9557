// The composite operations of DirAccess built on its virtual ones: recursive
// removal, temporary folders, the one-call `_absolute` forms, and the script
// interface.

#include "core/io/dir_access.h"

#include "core/io/file_access.h"
#include "core/object/class_db_binding.h"
#include "core/os/os.h"

#include <cstdio>

/* Recursive removal */

Error DirAccess::erase_contents_recursive() {
	List<String> dirs;
	List<String> files;

	list_dir_begin();
	String n = get_next();
	while (!n.is_empty()) {
		if (n != "." && n != "..") {
			// A link to a folder is removed as a link: its target is never entered.
			if (current_is_dir() && !is_link(n)) {
				dirs.push_back(n);
			} else {
				files.push_back(n);
			}
		}
		n = get_next();
	}
	list_dir_end();

	for (const String &E : dirs) {
		Error err = change_dir(E);
		if (err != OK) {
			return err;
		}
		err = erase_contents_recursive();
		if (err != OK) {
			change_dir("..");
			return err;
		}
		err = change_dir("..");
		if (err != OK) {
			return err;
		}
		err = remove(get_current_dir().path_join(E));
		if (err != OK) {
			return err;
		}
	}

	for (const String &E : files) {
		const Error err = remove(get_current_dir().path_join(E));
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

/* Temporary folders */

String DirAccess::_make_temp_name(const String &p_prefix, int p_counter, const String &p_extension) {
	OS *os = OS::get_singleton();
	ERR_FAIL_NULL_V(os, String());

	const OS::DateTime dt = os->get_datetime(false);
	char stamp[64];
	snprintf(stamp, sizeof(stamp), "%04lld%02u%02u%02u%02u%02u", (long long)dt.year, (unsigned)dt.month, (unsigned)dt.day, (unsigned)dt.hour, (unsigned)dt.minute, (unsigned)dt.second);

	// Random characters make the name unpredictable, so that nobody can
	// prepare a file or link under it in a shared folder.
	uint8_t random[6];
	ERR_FAIL_COND_V_MSG(os->get_entropy(random, sizeof(random)) != OK, String(), "No random bytes for a temporary name.");

	String name = String(stamp) + String::num_uint64(os->get_ticks_usec());
	if (p_counter > 0) {
		name += String::num_int64(p_counter);
	}
	name += "-" + String::hex_encode_buffer(random, sizeof(random));
	if (!p_prefix.is_empty()) {
		name = p_prefix + "-" + name;
	}
	if (!p_extension.is_empty()) {
		name += "." + p_extension;
	}
	return name;
}

Ref<DirAccess> DirAccess::create_temp(const String &p_prefix, bool p_keep, Error *r_error) {
	const String ERROR_COMMON_PREFIX = "Error while creating temporary directory";

	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		if (r_error) {
			*r_error = ERR_FILE_BAD_PATH;
		}
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat(R"(%s: "%s" is not a valid prefix.)", ERROR_COMMON_PREFIX, p_prefix));
	}

	OS *os = OS::get_singleton();
	Error err = ERR_UNCONFIGURED;
	Ref<DirAccess> dir_access = os ? DirAccess::open(os->get_temp_path(), &err) : Ref<DirAccess>();
	if (dir_access.is_null()) {
		if (r_error) {
			*r_error = err != OK ? err : ERR_CANT_OPEN;
		}
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat("%s: the temporary folder cannot be opened.", ERROR_COMMON_PREFIX));
	}

	// make_dir creates the folder exclusively: a name taken between the test
	// and the creation is tried again with the next counter.
	constexpr int MAX_TRIES = 100;
	String name;
	err = ERR_ALREADY_EXISTS;
	for (int counter = 0; counter < MAX_TRIES && err == ERR_ALREADY_EXISTS; counter++) {
		name = _make_temp_name(p_prefix, counter);
		if (name.is_empty() || !name.is_valid_filename()) {
			if (r_error) {
				*r_error = ERR_FILE_BAD_PATH;
			}
			return Ref<DirAccess>();
		}
		if (dir_access->dir_exists(name)) {
			continue;
		}
		err = dir_access->make_dir(name);
	}
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat(R"(%s: "%s" couldn't create directory "%s".)", ERROR_COMMON_PREFIX, dir_access->get_current_dir(), name));
	}

	err = dir_access->change_dir(name);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		return Ref<DirAccess>();
	}

	dir_access->_is_temp = true;
	dir_access->_temp_keep_after_free = p_keep;
	dir_access->_temp_path = dir_access->get_current_dir();
	if (r_error) {
		*r_error = OK;
	}
	return dir_access;
}

Ref<DirAccess> DirAccess::_create_temp(const String &p_prefix, bool p_keep) {
	return create_temp(p_prefix, p_keep, &last_dir_open_error);
}

void DirAccess::_delete_temp() {
	if (!_is_temp || _temp_keep_after_free) {
		return;
	}
	if (!DirAccess::exists(_temp_path)) {
		return;
	}
	Error err;
	{
		Ref<DirAccess> da = DirAccess::open(_temp_path, &err);
		if (err != OK) {
			return;
		}
		err = da->erase_contents_recursive();
	}
	if (err == OK) {
		DirAccess::remove_absolute(_temp_path);
	}
}

DirAccess::~DirAccess() {
	_delete_temp();
}

/* One-call forms */

Error DirAccess::make_dir_absolute(const String &p_dir) {
	Ref<DirAccess> d = DirAccess::create_for_path(p_dir);
	ERR_FAIL_COND_V_MSG(d.is_null(), ERR_UNAVAILABLE, vformat("Cannot create DirAccess for path '%s'.", p_dir));
	return d->make_dir(p_dir);
}

Error DirAccess::make_dir_recursive_absolute(const String &p_dir) {
	Ref<DirAccess> d = DirAccess::create_for_path(p_dir);
	ERR_FAIL_COND_V_MSG(d.is_null(), ERR_UNAVAILABLE, vformat("Cannot create DirAccess for path '%s'.", p_dir));
	return d->make_dir_recursive(p_dir);
}

bool DirAccess::dir_exists_absolute(const String &p_dir) {
	Ref<DirAccess> d = DirAccess::create_for_path(p_dir);
	ERR_FAIL_COND_V_MSG(d.is_null(), false, vformat("Cannot create DirAccess for path '%s'.", p_dir));
	return d->dir_exists(p_dir);
}

Error DirAccess::remove_absolute(const String &p_path) {
	Ref<DirAccess> d = DirAccess::create_for_path(p_path);
	ERR_FAIL_COND_V_MSG(d.is_null(), ERR_UNAVAILABLE, vformat("Cannot create DirAccess for path '%s'.", p_path));
	return d->remove(p_path);
}

// The operating-system path of a "res://", "uid://" or "user://" path, as the
// file layer maps it (a path that would leave its root maps to ""); other
// paths are returned unchanged.
static String _globalize_path(const String &p_path) {
	if (!p_path.begins_with("res://") && !p_path.begins_with("uid://") && !p_path.begins_with("user://")) {
		return p_path;
	}
	Ref<FileAccess> f = FileAccess::create_for_path(p_path);
	return f.is_valid() ? f->map_path(p_path) : p_path;
}

Error DirAccess::copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags) {
	Ref<DirAccess> d = DirAccess::create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V_MSG(d.is_null(), ERR_UNAVAILABLE, "No directory class is registered for the file system.");
	const String from = _globalize_path(p_from);
	const String to = _globalize_path(p_to);
	// A path refused by the mapping (one that leaves its root) is not used.
	if ((from.is_empty() && !p_from.is_empty()) || (to.is_empty() && !p_to.is_empty())) {
		return ERR_FILE_BAD_PATH;
	}
	return d->copy(from, to, p_chmod_flags);
}

Error DirAccess::rename_absolute(const String &p_from, const String &p_to) {
	Ref<DirAccess> d = DirAccess::create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V_MSG(d.is_null(), ERR_UNAVAILABLE, "No directory class is registered for the file system.");
	const String from = _globalize_path(p_from);
	const String to = _globalize_path(p_to);
	if ((from.is_empty() && !p_from.is_empty()) || (to.is_empty() && !p_to.is_empty())) {
		return ERR_FILE_BAD_PATH;
	}
	return d->rename(from, to);
}

/* Script interface */

void DirAccess::_bind_methods() {
	const StringName cls = get_class_static();

	ClassDB::bind_static_method(cls, D_METHOD("open", "path"), &DirAccess::_open);
	ClassDB::bind_static_method(cls, D_METHOD("get_open_error"), &DirAccess::get_open_error);
	ClassDB::bind_static_method(cls, D_METHOD("create_temp", "prefix", "keep"), &DirAccess::_create_temp, DEFVAL(""), DEFVAL(false));

	ClassDB::bind_method(D_METHOD("list_dir_begin"), &DirAccess::list_dir_begin);
	ClassDB::bind_method(D_METHOD("get_next"), &DirAccess::_get_next);
	ClassDB::bind_method(D_METHOD("current_is_dir"), &DirAccess::current_is_dir);
	ClassDB::bind_method(D_METHOD("list_dir_end"), &DirAccess::list_dir_end);
	ClassDB::bind_method(D_METHOD("get_files"), &DirAccess::get_files);
	ClassDB::bind_static_method(cls, D_METHOD("get_files_at", "path"), &DirAccess::get_files_at);
	ClassDB::bind_method(D_METHOD("get_directories"), &DirAccess::get_directories);
	ClassDB::bind_static_method(cls, D_METHOD("get_directories_at", "path"), &DirAccess::get_directories_at);
	ClassDB::bind_static_method(cls, D_METHOD("get_drive_count"), &DirAccess::_get_drive_count);
	ClassDB::bind_static_method(cls, D_METHOD("get_drive_name", "idx"), &DirAccess::get_drive_name);
	ClassDB::bind_method(D_METHOD("get_current_drive"), &DirAccess::get_current_drive);
	ClassDB::bind_method(D_METHOD("change_dir", "to_dir"), &DirAccess::change_dir);
	ClassDB::bind_method(D_METHOD("get_current_dir", "include_drive"), &DirAccess::get_current_dir, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("make_dir", "path"), &DirAccess::make_dir);
	ClassDB::bind_static_method(cls, D_METHOD("make_dir_absolute", "path"), &DirAccess::make_dir_absolute);
	ClassDB::bind_method(D_METHOD("make_dir_recursive", "path"), &DirAccess::make_dir_recursive);
	ClassDB::bind_static_method(cls, D_METHOD("make_dir_recursive_absolute", "path"), &DirAccess::make_dir_recursive_absolute);
	ClassDB::bind_method(D_METHOD("file_exists", "path"), &DirAccess::file_exists);
	ClassDB::bind_method(D_METHOD("dir_exists", "path"), &DirAccess::dir_exists);
	ClassDB::bind_static_method(cls, D_METHOD("dir_exists_absolute", "path"), &DirAccess::dir_exists_absolute);
	ClassDB::bind_method(D_METHOD("get_space_left"), &DirAccess::get_space_left);
	ClassDB::bind_method(D_METHOD("copy", "from", "to", "chmod_flags"), &DirAccess::copy, DEFVAL(-1));
	ClassDB::bind_static_method(cls, D_METHOD("copy_absolute", "from", "to", "chmod_flags"), &DirAccess::copy_absolute, DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("rename", "from", "to"), &DirAccess::rename);
	ClassDB::bind_static_method(cls, D_METHOD("rename_absolute", "from", "to"), &DirAccess::rename_absolute);
	ClassDB::bind_method(D_METHOD("remove", "path"), &DirAccess::remove);
	ClassDB::bind_static_method(cls, D_METHOD("remove_absolute", "path"), &DirAccess::remove_absolute);
	ClassDB::bind_method(D_METHOD("is_link", "path"), &DirAccess::is_link);
	ClassDB::bind_method(D_METHOD("read_link", "path"), &DirAccess::read_link);
	ClassDB::bind_method(D_METHOD("create_link", "source", "target"), &DirAccess::create_link);
	ClassDB::bind_method(D_METHOD("is_bundle", "path"), &DirAccess::is_bundle);

	ClassDB::bind_method(D_METHOD("set_include_navigational", "enable"), &DirAccess::set_include_navigational);
	ClassDB::bind_method(D_METHOD("get_include_navigational"), &DirAccess::get_include_navigational);
	ClassDB::bind_method(D_METHOD("set_include_hidden", "enable"), &DirAccess::set_include_hidden);
	ClassDB::bind_method(D_METHOD("get_include_hidden"), &DirAccess::get_include_hidden);

	ClassDB::bind_method(D_METHOD("get_filesystem_type"), &DirAccess::get_filesystem_type);
	ClassDB::bind_method(D_METHOD("is_case_sensitive", "path"), &DirAccess::is_case_sensitive);
	ClassDB::bind_method(D_METHOD("is_equivalent", "path_a", "path_b"), &DirAccess::is_equivalent);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "include_navigational"), "set_include_navigational", "get_include_navigational");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "include_hidden"), "set_include_hidden", "get_include_hidden");
}
