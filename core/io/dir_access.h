#pragma once

// The engine's directory interface: list, enter, create, rename and delete
// folders, ask for drives and free space, and map the two virtual roots
// "res://" (the project's resources) and "user://" (the user data folder) to
// operating-system folders. Concrete classes do the system work; which class
// serves which root is decided by a creator table that the platform fills at
// start-up.

#include "core/object/ref_counted.h"

class DirAccess : public RefCounted {
	OVCLASS(DirAccess, RefCounted);

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES,
		ACCESS_USERDATA,
		ACCESS_FILESYSTEM,
		ACCESS_MAX
	};

	typedef Ref<DirAccess> (*CreateFunc)();

private:
	AccessType _access_type = ACCESS_FILESYSTEM;
	bool include_navigational = false;
	bool include_hidden = false;
	bool _is_temp = false;
	bool _temp_keep_after_free = false;
	String _temp_path;

	static CreateFunc create_func[ACCESS_MAX];
	static thread_local Error last_dir_open_error;

	PackedStringArray _get_contents(bool p_directories);
	// Empties and removes the temporary folder this object made, unless kept.
	void _delete_temp();

	template <typename T>
	static Ref<DirAccess> _create_builtin() {
		return memnew(T);
	}

protected:
	// The operating-system folder of this object's root; "" for plain paths.
	String _get_root_path() const;
	// "res://", "user://" or "" by access type.
	virtual String _get_root_string() const;

	AccessType get_access_type() const { return _access_type; }

	// Maps a path beginning with this object's root to an operating-system
	// path. A rooted path whose ".." parts climb above the root is refused
	// with an error and maps to "".
	virtual String fix_path(const String &p_path) const;
	// Whether a rooted path of this object's kind climbs above its root.
	bool _path_leaves_root(const String &p_path) const;

	static void _bind_methods();

public:
	// The listing protocol: list_dir_begin, then get_next until it returns "".
	virtual Error list_dir_begin() = 0;
	virtual String get_next() = 0;
	virtual bool current_is_dir() const = 0;
	virtual bool current_is_hidden() const = 0;
	virtual void list_dir_end() = 0;

	virtual int get_drive_count() = 0;
	virtual String get_drive(int p_drive) = 0;
	virtual int get_current_drive();
	// True when every listed drive lies in one shared file tree.
	virtual bool drives_are_shared() { return false; }

	// Accepts relative paths and paths beginning with the object's own root.
	virtual Error change_dir(const String &p_dir) = 0;
	virtual String get_current_dir(bool p_include_drive = true) const = 0;
	virtual Error make_dir(const String &p_dir) = 0;
	virtual Error make_dir_recursive(const String &p_dir);
	// Deletes everything inside the current directory, depth first; links
	// are removed as links, never followed. The directory itself stays.
	virtual Error erase_contents_recursive();

	virtual bool file_exists(const String &p_file) = 0;
	virtual bool dir_exists(const String &p_dir) = 0;
	virtual bool is_readable(const String &p_dir) { return true; }
	virtual bool is_writable(const String &p_dir) { return true; }
	// Free bytes on the current directory's volume; 0 when it cannot be queried.
	virtual uint64_t get_space_left() = 0;

	// Copies a file's bytes; -1 leaves the copy's permissions alone.
	virtual Error copy(const String &p_from, const String &p_to, int p_chmod_flags = -1);
	virtual Error rename(const String &p_from, const String &p_to) = 0;
	// Deletes a file or an empty directory.
	virtual Error remove(const String &p_name) = 0;

	virtual bool is_link(const String &p_file) = 0;
	virtual String read_link(const String &p_file) = 0;
	virtual Error create_link(const String &p_source, const String &p_target) = 0;

	virtual String get_filesystem_type() const = 0;
	virtual bool is_case_sensitive(const String &p_path) const { return true; }
	virtual bool is_bundle(const String &p_file) const { return false; }
	// Plain string equality; platforms may also recognise two paths to one entry.
	virtual bool is_equivalent(const String &p_path_a, const String &p_path_b) const { return p_path_a == p_path_b; }

	// The listing with "." and ".." and hidden entries left out unless the
	// include flags ask for them.
	String _get_next();
	// Sorted names in the current directory.
	PackedStringArray get_files();
	PackedStringArray get_directories();

	void set_include_navigational(bool p_enable) { include_navigational = p_enable; }
	bool get_include_navigational() const { return include_navigational; }
	void set_include_hidden(bool p_enable) { include_hidden = p_enable; }
	bool get_include_hidden() const { return include_hidden; }

	// A new object of the class registered for the type, or null; the two
	// roots start inside their root folder.
	static Ref<DirAccess> create(AccessType p_access);
	// create() for the type that the path's root names.
	static Ref<DirAccess> create_for_path(const String &p_path);
	// An object already inside p_path, or null.
	static Ref<DirAccess> open(const String &p_path, Error *r_error = nullptr);
	// Whether p_dir can be entered.
	static bool exists(const String &p_dir);

	// open() that records its error for get_open_error on this thread.
	static Ref<DirAccess> _open(const String &p_path);
	static Error get_open_error();

	static int _get_drive_count();
	static String get_drive_name(int p_idx);

	static PackedStringArray get_files_at(const String &p_path);
	static PackedStringArray get_directories_at(const String &p_path);

	// The one-call forms: an object for the path's root runs the operation.
	static Error make_dir_absolute(const String &p_dir);
	static Error make_dir_recursive_absolute(const String &p_dir);
	static bool dir_exists_absolute(const String &p_dir);
	static Error remove_absolute(const String &p_path);
	// Both paths are first turned into operating-system paths.
	static Error copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags = -1);
	static Error rename_absolute(const String &p_from, const String &p_to);

	// A new folder in the OS temporary folder, made exclusively under a name
	// nobody can predict; the object returned stands inside it. The folder is
	// emptied and removed when the object goes, unless p_keep is set.
	static Ref<DirAccess> create_temp(const String &p_prefix = "", bool p_keep = false, Error *r_error = nullptr);
	// Script form: the outcome is kept for `get_open_error`.
	static Ref<DirAccess> _create_temp(const String &p_prefix = "", bool p_keep = false);

	// A temporary name: the prefix and a hyphen (when given), the local date
	// and time as 14 digits, the microsecond tick count, the try counter
	// (from 1), a hyphen and random characters, then a point and the
	// extension (when given). "" when no random bytes can be had.
	static String _make_temp_name(const String &p_prefix, int p_counter, const String &p_extension = String());

	template <typename T>
	static void make_default(AccessType p_access) {
		create_func[p_access] = _create_builtin<T>;
	}

	DirAccess() {}
	~DirAccess() override;
};
