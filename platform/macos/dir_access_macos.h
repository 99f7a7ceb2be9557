#pragma once

// The directory access of the macOS build: the Unix one, with entry names in
// composed Unicode form, the Finder's hidden files, the mounted volumes as
// drives, and case sensitivity and packages asked of the file system.

#include "drivers/unix/dir_access_unix.h"

class DirAccessMacOS : public DirAccessUnix {
	OVCLASS(DirAccessMacOS, DirAccessUnix);

	// A path made absolute against the current folder and mapped for the access type.
	String _resolve_for_query(const String &p_path) const;

protected:
	virtual String decode_entry_name(const char *p_name) const override;
	virtual bool is_hidden(const String &p_name) override;

public:
	virtual int get_drive_count() override;
	virtual String get_drive(int p_drive) override;

	virtual String get_filesystem_type() const override;
	virtual bool is_case_sensitive(const String &p_path) const override;
	virtual bool is_bundle(const String &p_file) const override;
};
