#pragma once

// A FileAccess over a pipe: a named FIFO under "/tmp/" for "pipe://" paths,
// or two descriptors already open (the pipes of a child process). A pipe has
// no position, length, times or attributes; those give neutral answers.

#include "core/io/file_access.h"

class FileAccessUnixPipe : public FileAccess {
	OVCLASS(FileAccessUnixPipe, FileAccess);

	bool remove_on_close = false;
	// fd[0] is read from, fd[1] written to; -1 for none. A FIFO opened by
	// path uses one descriptor in both places.
	int fd[2] = { -1, -1 };
	mutable Error last_error = OK;
	String path;
	String requested_path;

	void _close();

public:
	// The byte-array forms of the base stay visible beside the overrides.
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	BitField<FileAccess::UnixPermissionFlags> do_get_unix_permissions(const String &p_file) override { return 0; }
	Error do_set_unix_permissions(const String &p_file, BitField<FileAccess::UnixPermissionFlags> p_permissions) override { return ERR_UNAVAILABLE; }
	bool do_get_hidden_attribute(const String &p_file) override { return false; }
	Error do_set_hidden_attribute(const String &p_file, bool p_hidden) override { return ERR_UNAVAILABLE; }
	bool do_get_read_only_attribute(const String &p_file) override { return false; }
	Error do_set_read_only_attribute(const String &p_file, bool p_ro) override { return ERR_UNAVAILABLE; }

	Error open_internal(const String &p_path, int p_mode_flags) override;

	uint64_t do_get_modified_time(const String &p_file) override { return 0; }
	uint64_t do_get_access_time(const String &p_file) override { return 0; }
	int64_t do_get_size(const String &p_file) override { return -1; }

	// Adopts two open descriptors (either may be -1); unless p_blocking,
	// both are switched to non-blocking mode.
	Error open_existing(int p_rfd, int p_wfd, bool p_blocking);

	bool is_open() const override;
	String get_path() const override;
	String get_path_absolute() const override;

	void seek(uint64_t p_position) override {}
	void seek_end(int64_t p_position = 0) override {}
	uint64_t get_position() const override { return 0; }
	// The bytes ready to be read now.
	uint64_t get_length() const override;
	bool eof_reached() const override { return false; }

	int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	Error get_error() const override;
	Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	void flush() override {}
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override;
	bool file_exists(const String &p_path) override { return false; }

	FileAccessUnixPipe() {}
	~FileAccessUnixPipe() override;
};
