#pragma once

// A caller's byte buffer read and written in place as a file. The buffer is
// never owned and never grows.

#include "core/io/file_access.h"
#include "core/templates/hash_map.h"

class FileAccessMemory : public FileAccess {
	OVCLASS(FileAccessMemory, FileAccess);

	uint8_t *data = nullptr;
	uint64_t length = 0;
	mutable uint64_t pos = 0;

	// Named buffers that `open_internal` can open by native path; nothing
	// creates or fills it, so opening by name fails.
	static inline HashMap<String, Vector<uint8_t>> *files = nullptr;

public:
	// The attributes, times and size of a path are the defaults: none.

	virtual Error open_internal(const String &p_path, int p_mode_flags) override;

	virtual bool is_open() const override { return data != nullptr; }

	virtual void seek(uint64_t p_position) override;
	virtual void seek_end(int64_t p_position = 0) override;
	virtual uint64_t get_position() const override;
	virtual uint64_t get_length() const override;
	virtual bool eof_reached() const override { return pos >= length; }

	virtual int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	virtual Error get_error() const override { return pos >= length ? ERR_FILE_EOF : OK; }
	virtual Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	virtual void flush() override;
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	// The buffer stays attached: a closed memory file still reads it.
	virtual void close() override {}
	virtual bool file_exists(const String &p_name) override;

	// Attaches the caller's buffer, which must outlive its use here.
	virtual Error open_custom(const uint8_t *p_data, uint64_t p_len);

	using FileAccess::get_buffer;
	using FileAccess::store_buffer;
};
