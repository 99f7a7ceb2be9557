#pragma once

// The directory access of the local file system over POSIX. Each object keeps
// its own current folder; `change_dir` checks a folder by entering it and
// returns the process to its working directory, under the engine's global
// lock so that no other directory operation sees the moved working directory.

#include "core/io/dir_access.h"

#include <dirent.h>

class DirAccessUnix : public DirAccess {
	OVCLASS(DirAccessUnix, DirAccess);

	DIR *dir_stream = nullptr;
	bool entry_is_dir = false;
	bool entry_is_hidden = false;

	// The drive list: "/", the home folder, the bookmarked folders and the
	// desktop, sorted; built afresh on each call.
	Vector<String> _get_drive_list();
	// A path made absolute against the current folder, then converted; ""
	// when a relative path would lead out of the object's root.
	String _resolve(const String &p_path) const;

protected:
	String current_dir;

	virtual String fix_path(const String &p_path) const override;
	// The name that the system returned for an entry, as text.
	virtual String decode_entry_name(const char *p_name) const;
	// Entries whose name begins with "." other than "." and "..".
	virtual bool is_hidden(const String &p_name);

public:
	virtual Error list_dir_begin() override;
	virtual String get_next() override;
	virtual bool current_is_dir() const override;
	virtual bool current_is_hidden() const override;
	virtual void list_dir_end() override;

	virtual int get_drive_count() override;
	virtual String get_drive(int p_drive) override;
	virtual int get_current_drive() override;
	virtual bool drives_are_shared() override;

	virtual Error change_dir(const String &p_dir) override;
	// The current folder in engine form; the drive flag is ignored.
	virtual String get_current_dir(bool p_include_drive = true) const override;
	virtual Error make_dir(const String &p_dir) override;

	virtual bool file_exists(const String &p_file) override;
	virtual bool dir_exists(const String &p_dir) override;
	virtual bool is_readable(const String &p_dir) override;
	virtual bool is_writable(const String &p_dir) override;

	virtual uint64_t get_modified_time(const String &p_file);

	virtual Error rename(const String &p_from, const String &p_to) override;
	virtual Error remove(const String &p_name) override;

	virtual bool is_link(const String &p_file) override;
	virtual String read_link(const String &p_file) override;
	virtual Error create_link(const String &p_source, const String &p_target) override;

	virtual uint64_t get_space_left() override;

	// The kernel's name of the current folder's file system ("ext4",
	// "tmpfs"), read with statfs; "" when it cannot be read or is not known.
	virtual String get_filesystem_type() const override;
	// False on the file systems that ignore case in names (FAT, exFAT, NTFS, HFS).
	virtual bool is_case_sensitive(const String &p_path) const override;
	// Two paths name the same entry (same device and inode, links followed).
	virtual bool is_equivalent(const String &p_path_a, const String &p_path_b) const override;

	DirAccessUnix();
	~DirAccessUnix() override;
};
