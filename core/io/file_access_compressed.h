#pragma once

// A file stored as a block-compressed container inside another file. Written
// data stays in memory and is compressed block by block at close; reads
// decompress one block at a time, so seeking costs one block.
//
// Layout (little-endian): magic, mode, block size, content length (32 bits
// each), one 32-bit compressed size per block (length / block size + 1
// blocks), the blocks back to back, then the magic again.

#include "core/io/compression.h"
#include "core/io/file_access.h"

class FileAccessCompressed : public FileAccess {
	OVCLASS(FileAccessCompressed, FileAccess);

	Compression::Mode cmode = Compression::MODE_ZSTD;
	bool writing = false;
	uint64_t write_pos = 0;
	uint8_t *write_ptr = nullptr;
	uint32_t block_size = 0;
	uint64_t write_buffer_size = 0;
	uint64_t write_max = 0;

	struct ReadBlock {
		uint32_t csize = 0;
		uint64_t offset = 0;
	};

	mutable Vector<uint8_t> comp_buffer;
	mutable uint8_t *read_ptr = nullptr;
	mutable uint32_t read_block = 0;
	uint32_t read_block_count = 0;
	mutable uint32_t read_block_size = 0;
	mutable uint64_t read_pos = 0;
	Vector<ReadBlock> read_blocks;
	uint64_t read_total = 0;
	mutable bool at_end = false;
	mutable bool read_eof = false;
	// Whether the container written on close reached the file.
	Error close_error = OK;

	String magic = "OCMP";
	mutable Vector<uint8_t> buffer;

	Ref<FileAccess> f;

	void _close();
	// Capacity for decoding block `p_block`: the content length for a one-block
	// file, else the block size.
	uint64_t _block_capacity() const;
	// Reads and decodes block `p_block` from the inner file's position. False
	// when the block is corrupt.
	bool _load_block(uint32_t p_block) const;

public:
	void configure(const String &p_magic, Compression::Mode p_mode = Compression::MODE_ZSTD, uint32_t p_block_size = 4096);

	// Starts reading from an inner file positioned just after the magic.
	Error open_after_magic(Ref<FileAccess> p_base);

	virtual BitField<UnixPermissionFlags> do_get_unix_permissions(const String &p_file) override;
	virtual Error do_set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) override;
	virtual bool do_get_hidden_attribute(const String &p_file) override;
	virtual Error do_set_hidden_attribute(const String &p_file, bool p_hidden) override;
	virtual bool do_get_read_only_attribute(const String &p_file) override;
	virtual Error do_set_read_only_attribute(const String &p_file, bool p_ro) override;

	virtual Error open_internal(const String &p_path, int p_mode_flags) override;

	virtual uint64_t do_get_modified_time(const String &p_file) override;
	virtual uint64_t do_get_access_time(const String &p_file) override;
	virtual int64_t do_get_size(const String &p_file) override;

	virtual bool is_open() const override { return f.is_valid(); }
	virtual String get_path() const override;
	virtual String get_path_absolute() const override;

	virtual void seek(uint64_t p_position) override;
	virtual void seek_end(int64_t p_position = 0) override;
	virtual uint64_t get_position() const override;
	virtual uint64_t get_length() const override;
	virtual bool eof_reached() const override;

	virtual int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	virtual Error get_error() const override { return read_eof ? ERR_FILE_EOF : close_error; }
	virtual Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	virtual void flush() override;
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	virtual void close() override { _close(); }
	virtual bool file_exists(const String &p_name) override;

	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	FileAccessCompressed() {}
	~FileAccessCompressed() override;
};
