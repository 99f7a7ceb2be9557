#pragma once

// The registry of mounted resource packs: the files that packs hold look like
// ordinary files under "res://". Opening a file for reading asks it first,
// and "res://" directory listings walk the directory tree it keeps.
//
// Also here: the pack kinds (`PackedSourcePCK` for pack files, whose format
// is described with its reader, and `PackedSourceDirectory` for the project
// folder itself), `FileAccessPack`, the read-only file that serves one packed
// file, and `DirAccessPack`, the directory view over the tree.
//
// Packs may be mounted while loader threads open files: the tables and the
// tree are guarded by a reader-writer lock, taken for each lookup and for
// each registration, never while a pack source or a file is called.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/mutex.h"
#include "core/os/rw_lock.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

class PackSource;
class DirAccessPack;

// The pack file format shared by the reader and the writer.
namespace PackFormat {
constexpr uint32_t HEADER_MAGIC = 0x4350564f; // "OVPC"
constexpr uint32_t FORMAT_VERSION_V2 = 2;
constexpr uint32_t FORMAT_VERSION_V3 = 3;

// Pack flags.
constexpr uint32_t DIR_ENCRYPTED = 1;
constexpr uint32_t REL_FILEBASE = 2;
constexpr uint32_t SPARSE_BUNDLE = 4;

// File flags.
constexpr uint32_t FILE_ENCRYPTED = 1;
constexpr uint32_t FILE_REMOVAL = 2;
constexpr uint32_t FILE_DELTA = 4;
} // namespace PackFormat

class PackedData {
	friend class DirAccessPack;

public:
	// The key of a packed path: the MD5 of the simplified path without "res://".
	struct PathDigest {
		uint64_t a = 0;
		uint64_t b = 0;

		bool operator==(const PathDigest &p_other) const { return a == p_other.a && b == p_other.b; }
		bool operator!=(const PathDigest &p_other) const { return !(*this == p_other); }
		uint32_t hash() const;

		PathDigest() {}
		explicit PathDigest(const String &p_path);
	};

	struct PackedFileEntry {
		String pack;
		uint64_t offset = 0;
		uint64_t size = 0;
		uint8_t md5[16] = {};
		PackSource *src = nullptr;
		bool encrypted = false;
		bool bundle = false;
		bool delta = false;
	};

	// One directory of the tree implied by the registered paths.
	struct PackedDirNode {
		PackedDirNode *parent = nullptr;
		String name;
		HashMap<String, PackedDirNode *> subdirs;
		HashSet<String> files;
	};

private:
	static PackedData *singleton;

	HashMap<PathDigest, PackedFileEntry> files;
	HashMap<PathDigest, Vector<PackedFileEntry>> delta_patches;
	Vector<PackSource *> sources;
	PackedDirNode *root = nullptr;
	bool disabled = false;

	// Guards the tables, the tree and the source list.
	RWLock lock;

	// The keys of the last paths looked up. Each packed file opened also
	// looks up its pack's own path, and a key costs a path simplification
	// and an MD5: the same texts give the same keys, so a few are kept.
	static constexpr int DIGEST_CACHE_SIZE = 4;
	struct CachedDigest {
		String path;
		PathDigest digest;
	};
	mutable CachedDigest digest_cache[DIGEST_CACHE_SIZE];
	mutable int digest_cache_next = 0;
	mutable BinaryMutex digest_cache_mutex;

	PathDigest _digest(const String &p_path) const;
	void _free_tree();

public:
	static PackedData *get_singleton() { return singleton; }

	// Takes over a source made with memnew; sources are asked in the order added.
	void add_pack_source(PackSource *p_source);
	Error add_pack(const String &p_path, bool p_replace_files, uint64_t p_offset);
	// Whether a pack may name the path: packs serve "res://" paths only, so
	// the path is one below "res://" or relative to it, never absolute, with
	// another scheme, or climbing above "res://" through "..".
	static bool is_pack_path(const String &p_path);
	// A path that is not a pack path is refused with an error.
	void add_path(const String &p_pack_path, const String &p_path, uint64_t p_ofs, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted = false, bool p_bundle = false, bool p_delta = false);
	void remove_path(const String &p_path);

	bool is_disabled() const { return disabled; }
	bool has_path(const String &p_path) const;
	// Copies the registered file entry of the path; false when there is none.
	bool get_file_entry(const String &p_path, PackedFileEntry *r_entry) const;
	Ref<FileAccess> try_open_path(const String &p_path);

	Ref<DirAccess> try_open_directory(const String &p_path);
	bool has_directory(const String &p_path);

	Vector<PackedFileEntry> get_delta_patches(const String &p_path) const;
	bool has_delta_patches(const String &p_path) const;

	PackedData();
	~PackedData();
};

// One kind of pack: recognises and mounts packs of its kind, and opens their files.
class PackSource {
public:
	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) = 0;
	virtual Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFileEntry *p_file) = 0;
	virtual ~PackSource() {}
};

// Pack files ("OVPC"), on their own or appended to another file.
class PackedSourcePCK : public PackSource {
public:
	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	virtual Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFileEntry *p_file) override;
};

// The project folder itself, registered file by file as if it were a pack.
class PackedSourceDirectory : public PackSource {
	void add_directory(const String &p_path, bool p_replace_files, int p_depth = 0);

public:
	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	virtual Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFileEntry *p_file) override;
};

// Reads one packed file: a window of the pack file, a loose file of a sparse
// pack, or the decrypted content of an encrypted entry.
class FileAccessPack : public FileAccess {
	OVCLASS(FileAccessPack, FileAccess);

	PackedData::PackedFileEntry entry;
	String path;
	mutable uint64_t pos = 0;
	mutable bool eof = false;
	uint64_t data_offset = 0;
	Ref<FileAccess> f;

public:
	virtual BitField<UnixPermissionFlags> do_get_unix_permissions(const String &p_file) override { return 0; }
	virtual Error do_set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) override { return FAILED; }
	virtual bool do_get_hidden_attribute(const String &p_file) override { return false; }
	virtual Error do_set_hidden_attribute(const String &p_file, bool p_hidden) override { return ERR_UNAVAILABLE; }
	virtual bool do_get_read_only_attribute(const String &p_file) override { return false; }
	virtual Error do_set_read_only_attribute(const String &p_file, bool p_ro) override { return ERR_UNAVAILABLE; }

	virtual Error open_internal(const String &p_path, int p_mode_flags) override;

	virtual uint64_t do_get_modified_time(const String &p_file) override { return 0; }
	virtual uint64_t do_get_access_time(const String &p_file) override { return 0; }
	virtual int64_t do_get_size(const String &p_file) override { return -1; }

	virtual bool is_open() const override;
	virtual String get_path() const override { return path; }
	virtual String get_path_absolute() const override { return path; }

	virtual void seek(uint64_t p_position) override;
	virtual void seek_end(int64_t p_position = 0) override;
	virtual uint64_t get_position() const override { return pos; }
	virtual uint64_t get_length() const override { return entry.size; }
	virtual bool eof_reached() const override { return eof; }

	virtual int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	virtual void set_big_endian(bool p_big_endian) override;

	virtual Error get_error() const override { return eof ? ERR_FILE_EOF : OK; }
	virtual Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	virtual void flush() override;
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	virtual void close() override;
	virtual bool file_exists(const String &p_name) override { return false; }

	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	FileAccessPack(const String &p_path, const PackedData::PackedFileEntry &p_file);
};

// Lists and walks the registry's directory tree under "res://". Read-only.
class DirAccessPack : public DirAccess {
	OVCLASS(DirAccessPack, DirAccess);

	PackedData::PackedDirNode *current_dir = nullptr;
	List<String> pending_dirs;
	List<String> pending_files;
	bool current_is_directory = false;

	// The node a path leads to, or null; the registry's lock must be held.
	PackedData::PackedDirNode *_find_dir(const String &p_dir) const;

public:
	virtual Error list_dir_begin() override;
	virtual String get_next() override;
	virtual bool current_is_dir() const override { return current_is_directory; }
	virtual bool current_is_hidden() const override { return false; }
	virtual void list_dir_end() override;

	virtual int get_drive_count() override { return 0; }
	virtual String get_drive(int p_drive) override { return String(); }

	virtual Error change_dir(const String &p_dir) override;
	virtual String get_current_dir(bool p_include_drive = true) const override;

	virtual bool file_exists(const String &p_file) override;
	virtual bool dir_exists(const String &p_dir) override;

	virtual Error make_dir(const String &p_dir) override { return ERR_UNAVAILABLE; }
	virtual Error rename(const String &p_from, const String &p_to) override { return ERR_UNAVAILABLE; }
	virtual Error remove(const String &p_name) override { return ERR_UNAVAILABLE; }

	virtual uint64_t get_space_left() override { return 0; }

	virtual bool is_link(const String &p_file) override { return false; }
	virtual String read_link(const String &p_file) override { return p_file; }
	virtual Error create_link(const String &p_source, const String &p_target) override { return FAILED; }

	virtual String get_filesystem_type() const override { return "PCK"; }
	virtual bool is_bundle(const String &p_file) const override { return false; }

	DirAccessPack();
};
