#pragma once

// ZIP archives (extensions "zip" and "pcz") mounted like resource packs:
// `ZipArchive` registers every entry of an archive under "res://", and
// `FileAccessZip` reads one entry straight out of its archive. Archives are
// not kept open; each opened entry opens its archive again, so entries can be
// read from several threads at once.

#include "core/io/file_access_pack.h"
#include "core/os/rw_lock.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

#include <minizip/unzip.h>

class ZipArchive : public PackSource {
public:
	struct File {
		// Index into the archive list; -1 when unset.
		int32_t package = -1;
		// The entry's place in the archive's central directory.
		unz64_file_pos file_pos = {};
	};

private:
	struct Package {
		String path;
		// The archive's size when it was mounted; no entry data lies beyond it.
		uint64_t length = 0;
	};

	static ZipArchive *instance;

	Vector<Package> packages;
	// Keyed by the simplified path, the way the pack registry keys it.
	HashMap<String, File> files;
	// Archives may be mounted while other threads open entries.
	mutable RWLock lock;

public:
	static ZipArchive *get_singleton();

	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	virtual Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFileEntry *p_file) override;

	// A new archive handle with the path's entry open for reading, or null.
	// The archive's mounted size goes to r_archive_length when given.
	unzFile get_file_handle(const String &p_file, uint64_t *r_archive_length = nullptr) const;
	// Closes the entry and the archive handle of `get_file_handle`.
	static void close_handle(unzFile p_file);

	ZipArchive();
	~ZipArchive();
};

// Reads one entry of a mounted archive. Read-only.
class FileAccessZip : public FileAccess {
	OVCLASS(FileAccessZip, FileAccess);

	unzFile zfile = nullptr;
	unz_file_info64 file_info = {};
	// Uncompressed bytes delivered since the entry was (re)opened.
	mutable uint64_t pos = 0;
	mutable bool at_eof = false;
	// minizip's entry was closed after its last byte, when the CRC is checked.
	mutable bool entry_finished = false;
	// The entry's data failed to decode or to match its CRC.
	mutable bool corrupt = false;

	// Reads from the current position; -1 once the entry proves corrupt.
	int64_t _read(uint8_t *p_dst, uint64_t p_length) const;
	// Closes minizip's entry at its end and checks its CRC.
	void _finish_entry() const;

public:
	// The attributes, times and size of a path are the defaults: none.

	virtual Error open_internal(const String &p_path, int p_mode_flags) override;

	virtual bool is_open() const override { return zfile != nullptr; }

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
	virtual bool file_exists(const String &p_name) override { return false; }

	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	~FileAccessZip() override;
};
