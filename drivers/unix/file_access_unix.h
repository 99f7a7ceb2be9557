#pragma once

// The file handle on the local file system: a buffered standard I/O stream,
// with a safe-save mode in which a written file replaces the old one only
// when it is closed, and the per-path queries (times, size, permissions, file
// flags, extended attributes).

#include "core/io/file_access.h"

#include <cstdio>

class FileAccessUnix : public FileAccess {
	OVCLASS(FileAccessUnix, FileAccess);

	FILE *f = nullptr;
	mutable Error last_error = OK;
	// During a safe save: the path the temporary file replaces on close.
	String save_target;
	// The native path in use (the temporary file's during a safe save).
	String path;
	// The path as the caller passed it.
	String requested_path;
	// The memory of the stream's buffer when this object supplied it (see
	// open_internal); freed once the stream is closed.
	char *stream_buffer = nullptr;

	void check_errors(bool p_write = false) const;
	void _close();

public:
	// The byte-array forms of the base stay visible beside the overrides.
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	BitField<FileAccess::UnixPermissionFlags> do_get_unix_permissions(const String &p_file) override;
	Error do_set_unix_permissions(const String &p_file, BitField<FileAccess::UnixPermissionFlags> p_permissions) override;
	bool do_get_hidden_attribute(const String &p_file) override;
	Error do_set_hidden_attribute(const String &p_file, bool p_hidden) override;
	bool do_get_read_only_attribute(const String &p_file) override;
	Error do_set_read_only_attribute(const String &p_file, bool p_ro) override;
	PackedByteArray do_get_extended_attribute(const String &p_file, const String &p_attribute_name) override;
	Error do_set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data) override;
	Error do_remove_extended_attribute(const String &p_file, const String &p_attribute_name) override;
	PackedStringArray do_get_extended_attributes_list(const String &p_file) override;

	Error open_internal(const String &p_path, int p_mode_flags) override;

	uint64_t do_get_modified_time(const String &p_file) override;
	uint64_t do_get_access_time(const String &p_file) override;
	int64_t do_get_size(const String &p_file) override;

	bool is_open() const override;
	String get_path() const override;
	String get_path_absolute() const override;

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;

	int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	Error get_error() const override;
	Error resize(int64_t p_length) override;
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override;
	bool file_exists(const String &p_path) override;

	FileAccessUnix() {}
	~FileAccessUnix() override;
};
