#pragma once

// A packed file with pending delta patches. On first use it reads the whole
// base file, applies every patch registered for its path in order, and then
// serves the result from memory. A failure is kept until `close`.

#include "core/io/file_access_memory.h"

class FileAccessPatched : public FileAccess {
	OVCLASS(FileAccessPatched, FileAccess);

	mutable Ref<FileAccess> old_file;
	mutable Vector<uint8_t> patched_data;
	mutable Ref<FileAccessMemory> patched_file;
	mutable Error last_error = OK;

	Error _apply_patch() const;
	// Applies the patches once; false when they failed, now or before.
	bool _try_apply_patch() const;

public:
	Error open_custom(const Ref<FileAccess> &p_old_file);

	// The attributes, times and size of a path are the defaults: none.

	virtual Error open_internal(const String &p_path, int p_mode_flags) override { return ERR_UNAVAILABLE; }

	virtual bool is_open() const override;

	virtual void seek(uint64_t p_position) override;
	virtual void seek_end(int64_t p_position = 0) override;
	virtual uint64_t get_position() const override;
	virtual uint64_t get_length() const override;
	virtual bool eof_reached() const override;

	virtual int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	virtual Error get_error() const override;
	virtual Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	virtual void flush() override;
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	virtual void close() override;
	virtual bool file_exists(const String &p_name) override;

	using FileAccess::get_buffer;
	using FileAccess::store_buffer;
};
