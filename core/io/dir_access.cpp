#include "core/io/dir_access.h"

#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/os/os.h"

DirAccess::CreateFunc DirAccess::create_func[ACCESS_MAX] = {};
thread_local Error DirAccess::last_dir_open_error = OK;

// The project's resource folder, or "" while there are no project settings.
static String _resource_folder() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->get_resource_path() : String();
}

static String _user_data_folder() {
	OS *os = OS::get_singleton();
	return os ? os->get_user_data_dir() : String();
}

String DirAccess::_get_root_path() const {
	switch (_access_type) {
		case ACCESS_RESOURCES:
			return _resource_folder();
		case ACCESS_USERDATA:
			return _user_data_folder();
		default:
			return "";
	}
}

String DirAccess::_get_root_string() const {
	switch (_access_type) {
		case ACCESS_RESOURCES:
			return "res://";
		case ACCESS_USERDATA:
			return "user://";
		default:
			return "";
	}
}

bool DirAccess::_path_leaves_root(const String &p_path) const {
	if (_access_type == ACCESS_USERDATA && p_path.begins_with("user://")) {
		return !FileAccess::path_stays_inside_root(p_path, "user://");
	}
	if (_access_type == ACCESS_RESOURCES && ProjectSettings::get_singleton() && p_path.begins_with("res://")) {
		return !FileAccess::path_stays_inside_root(p_path, "res://");
	}
	return false;
}

String DirAccess::fix_path(const String &p_path) const {
	switch (_access_type) {
		case ACCESS_RESOURCES: {
			if (ProjectSettings::get_singleton() && p_path.begins_with("res://")) {
				ERR_FAIL_COND_V_MSG(_path_leaves_root(p_path), String(), vformat("Path '%s' leads outside the project folder.", p_path));
				const String resource_path = _resource_folder();
				if (!resource_path.is_empty()) {
					return p_path.replace_first("res:/", resource_path);
				}
				return p_path.replace_first("res://", "");
			}
		} break;
		case ACCESS_USERDATA: {
			if (p_path.begins_with("user://")) {
				ERR_FAIL_COND_V_MSG(_path_leaves_root(p_path), String(), vformat("Path '%s' leads outside the user data folder.", p_path));
				const String data_dir = _user_data_folder();
				if (!data_dir.is_empty()) {
					return p_path.replace_first("user:/", data_dir);
				}
				return p_path.replace_first("user://", "");
			}
		} break;
		default:
			break;
	}
	return p_path;
}

int DirAccess::get_current_drive() {
	const String cur = get_current_dir(true).to_lower();
	for (int i = 0; i < get_drive_count(); i++) {
		if (cur.begins_with(get_drive(i).to_lower())) {
			return i;
		}
	}
	return 0;
}

Error DirAccess::make_dir_recursive(const String &p_dir) {
	if (p_dir.is_empty()) {
		return OK;
	}

	String full_dir;
	if (p_dir.is_relative_path()) {
		full_dir = get_current_dir(true).path_join(p_dir);
	} else {
		full_dir = p_dir;
	}
	full_dir = full_dir.replace_char('\\', '/');

	String base;
	if (full_dir.begins_with("res://")) {
		base = "res://";
	} else if (full_dir.begins_with("user://")) {
		base = "user://";
	} else if (full_dir.begins_with("//")) {
		// A network share: the base is //server/share/.
		int pos = full_dir.find("/", 2);
		ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
		pos = full_dir.find("/", pos + 1);
		ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
		base = full_dir.substr(0, pos + 1);
	} else if (full_dir.begins_with("/")) {
		base = "/";
	} else if (full_dir.contains(":/")) {
		base = full_dir.substr(0, full_dir.find(":/") + 2);
	} else {
		ERR_FAIL_V(ERR_INVALID_PARAMETER);
	}

	const Vector<String> subdirs = full_dir.replace_first(base, "").simplify_path().split("/");

	String curpath = base;
	for (const String &dir : subdirs) {
		curpath = curpath.path_join(dir);
		const Error err = make_dir(curpath);
		if (err != OK && err != ERR_ALREADY_EXISTS) {
			ERR_FAIL_V_MSG(err, vformat("Could not create directory: '%s'.", curpath));
		}
	}
	return OK;
}

Error DirAccess::copy(const String &p_from, const String &p_to, int p_chmod_flags) {
	ERR_FAIL_COND_V_MSG(p_from == p_to, ERR_INVALID_PARAMETER, "Source and destination path are equal.");

	Error err;
	{
		Ref<FileAccess> fsrc = FileAccess::open(p_from, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to open '%s'.", p_from));

		Ref<FileAccess> fdst = FileAccess::open(p_to, FileAccess::WRITE, &err);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to open '%s'.", p_to));

		fsrc->seek_end(0);
		uint64_t size = fsrc->get_position();
		fsrc->seek(0);
		err = OK;
		if (size > 0) {
			// At most 64 KiB in memory at a time, whatever the file's size.
			const uint64_t buffer_size = MIN(size, (uint64_t)65536);
			Vector<uint8_t> buffer;
			buffer.resize(buffer_size);
			uint8_t *data = buffer.ptrw();
			while (true) {
				if (fsrc->get_error() != OK) {
					err = fsrc->get_error();
					break;
				}
				if (fdst->get_error() != OK) {
					err = fdst->get_error();
					break;
				}
				const int64_t bytes_read = fsrc->get_buffer(data, buffer_size);
				if (bytes_read < 1) {
					err = FAILED;
					break;
				}
				fdst->store_buffer(data, bytes_read);
				size -= (uint64_t)bytes_read;
				if (size == 0) {
					break;
				}
			}
		}
		// The destination is closed first, then the source.
		fdst.unref();
		fsrc.unref();
	}

	if (err == OK && p_chmod_flags != -1) {
		err = FileAccess::set_unix_permissions(p_to, BitField<FileAccess::UnixPermissionFlags>(p_chmod_flags));
		// A platform without Unix permissions still copies the file.
		if (err == ERR_UNAVAILABLE) {
			return OK;
		}
	}
	return err;
}

String DirAccess::_get_next() {
	String next = get_next();
	while (!next.is_empty() && ((!include_navigational && (next == "." || next == "..")) || (!include_hidden && current_is_hidden()))) {
		next = get_next();
	}
	return next;
}

PackedStringArray DirAccess::_get_contents(bool p_directories) {
	PackedStringArray ret;
	list_dir_begin();
	String s = _get_next();
	while (!s.is_empty()) {
		if (current_is_dir() == p_directories) {
			ret.append(s);
		}
		s = _get_next();
	}
	ret.sort();
	return ret;
}

PackedStringArray DirAccess::get_files() {
	return _get_contents(false);
}

PackedStringArray DirAccess::get_directories() {
	return _get_contents(true);
}

Ref<DirAccess> DirAccess::create(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, Ref<DirAccess>());
	if (!create_func[p_access]) {
		return Ref<DirAccess>();
	}
	Ref<DirAccess> da = create_func[p_access]();
	da->_access_type = p_access;

	// The result is ignored: an object whose root cannot be entered stays
	// where its class started it.
	if (p_access == ACCESS_USERDATA) {
		da->change_dir("user://");
	} else if (p_access == ACCESS_RESOURCES) {
		da->change_dir("res://");
	}
	return da;
}

Ref<DirAccess> DirAccess::create_for_path(const String &p_path) {
	if (p_path.begins_with("res://")) {
		return create(ACCESS_RESOURCES);
	} else if (p_path.begins_with("user://")) {
		return create(ACCESS_USERDATA);
	}
	return create(ACCESS_FILESYSTEM);
}

Ref<DirAccess> DirAccess::open(const String &p_path, Error *r_error) {
	Ref<DirAccess> da = create_for_path(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), Ref<DirAccess>(), vformat("Cannot create DirAccess for path '%s'.", p_path));
	const Error err = da->change_dir(p_path);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<DirAccess>();
	}
	return da;
}

bool DirAccess::exists(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	if (da.is_null()) {
		return false;
	}
	return da->change_dir(p_dir) == OK;
}

Ref<DirAccess> DirAccess::_open(const String &p_path) {
	Error err = OK;
	Ref<DirAccess> da = open(p_path, &err);
	last_dir_open_error = err;
	if (err != OK) {
		return Ref<DirAccess>();
	}
	return da;
}

Error DirAccess::get_open_error() {
	return last_dir_open_error;
}

int DirAccess::_get_drive_count() {
	Ref<DirAccess> d = create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(d.is_null(), 0);
	return d->get_drive_count();
}

String DirAccess::get_drive_name(int p_idx) {
	Ref<DirAccess> d = create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(d.is_null(), String());
	return d->get_drive(p_idx);
}

PackedStringArray DirAccess::get_files_at(const String &p_path) {
	Ref<DirAccess> da = open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), PackedStringArray(), vformat("Couldn't open directory at path \"%s\".", p_path));
	return da->get_files();
}

PackedStringArray DirAccess::get_directories_at(const String &p_path) {
	Ref<DirAccess> da = open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), PackedStringArray(), vformat("Couldn't open directory at path \"%s\".", p_path));
	return da->get_directories();
}
