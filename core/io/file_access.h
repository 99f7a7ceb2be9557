#pragma once

// The one interface through which the engine reads and writes files. Callers
// open a path with `FileAccess::open` and get a counted handle whose concrete
// class depends on where the file lives: a mounted pack, the project folder
// ("res://", "uid://"), the user data folder ("user://"), a named pipe
// ("pipe://") or any other file-system path. The platform registers one
// creation function per access type at start-up.
//
// The typed reads and writes are built once here on top of the two byte
// operations that every concrete class supplies, `get_buffer` and
// `store_buffer`; multi-byte values follow the handle's byte order.

#include "core/object/ref_counted.h"
#include "core/object/type_info.h"
#include "core/variant/variant.h"

class FileAccess : public RefCounted {
	OVCLASS(FileAccess, RefCounted);

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES,
		ACCESS_USERDATA,
		ACCESS_FILESYSTEM,
		ACCESS_NAMED_PIPE,
		ACCESS_MAX
	};

	enum ModeFlags : int32_t {
		READ = 1,
		WRITE = 2,
		READ_WRITE = 3,
		WRITE_READ = 7,
		// Internal: open from the operating system's files even for reading.
		BYPASS_PACKS = 16,
	};

	enum UnixPermissionFlags {
		UNIX_EXECUTE_OTHER = 0x001,
		UNIX_WRITE_OTHER = 0x002,
		UNIX_READ_OTHER = 0x004,
		UNIX_EXECUTE_GROUP = 0x008,
		UNIX_WRITE_GROUP = 0x010,
		UNIX_READ_GROUP = 0x020,
		UNIX_EXECUTE_OWNER = 0x040,
		UNIX_WRITE_OWNER = 0x080,
		UNIX_READ_OWNER = 0x100,
		UNIX_RESTRICTED_DELETE = 0x200,
		UNIX_SET_GROUP_ID = 0x400,
		UNIX_SET_USER_ID = 0x800,
	};

	// The same numbers as the compression layer's modes.
	enum CompressionMode : int32_t {
		COMPRESSION_FASTLZ = 0,
		COMPRESSION_DEFLATE = 1,
		COMPRESSION_ZSTD = 2,
		COMPRESSION_GZIP = 3,
		COMPRESSION_BROTLI = 4,
	};

	typedef Ref<FileAccess> (*CreateFunc)();
	typedef void (*FileCloseFailNotify)(const String &);

	// Safe-save switch: the platform's file class writes a file opened with
	// exactly WRITE under a temporary name and moves it over the target on close.
	static inline bool backup_save = false;
	// Called by the platform's file class when the final move of a safe save fails.
	static inline FileCloseFailNotify close_fail_notify = nullptr;

private:
	bool big_endian = false;
	bool reads_double_reals = false;
	AccessType access_type = ACCESS_FILESYSTEM;
	bool temp_file = false;
	bool keep_temp_file = false;
	String temp_file_path;

	static thread_local Error last_file_open_error;

	static AccessType _access_type_for_path(const String &p_path);
	static Ref<FileAccess> _create_for_type(AccessType p_access);

	// Older script signatures, kept beside the current ones.
	void _store_8_compat(uint8_t p_dest);
	void _store_16_compat(uint16_t p_dest);
	void _store_32_compat(uint32_t p_dest);
	void _store_64_compat(uint64_t p_dest);
	void _store_half_compat(float p_dest);
	void _store_float_compat(float p_dest);
	void _store_double_compat(double p_dest);
	void _store_real_compat(float p_real);
	void _store_buffer_compat(const PackedByteArray &p_buffer);
	void _store_line_compat(const String &p_line);
	void _store_csv_line_compat(const Vector<String> &p_values, const String &p_delim);
	void _store_string_compat(const String &p_string);
	void _store_var_compat(const Variant &p_var, bool p_full_objects);
	void _store_pascal_string_compat(const String &p_string);
	String _get_as_text_compat(bool p_skip_cr) const;
	static Ref<FileAccess> _open_encrypted_compat(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key);
	static Ref<FileAccess> _create_temp_compat(int p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep);

protected:
	AccessType get_access_type() const { return access_type; }

	static void _bind_methods();
	static void _bind_compatibility_methods();

	FileAccess() {}

public:
	// Per access type, the platform's creation function; filled once at start-up.
	static inline CreateFunc create_func[ACCESS_MAX] = {};

	// Creation function for one concrete class, stored in `create_func`.
	template <typename T>
	static Ref<FileAccess> _create_builtin() {
		return memnew(T);
	}

	/* Per-path operations (reached through the static queries). */

	// The defaults answer for files that have no attributes of their own
	// (in memory, in a pack or an archive): none, and none can be set.
	virtual BitField<UnixPermissionFlags> do_get_unix_permissions(const String &p_file) { return 0; }
	virtual Error do_set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) { return FAILED; }
	virtual bool do_get_hidden_attribute(const String &p_file) { return false; }
	virtual Error do_set_hidden_attribute(const String &p_file, bool p_hidden) { return ERR_UNAVAILABLE; }
	virtual bool do_get_read_only_attribute(const String &p_file) { return false; }
	virtual Error do_set_read_only_attribute(const String &p_file, bool p_ro) { return ERR_UNAVAILABLE; }
	virtual PackedByteArray do_get_extended_attribute(const String &p_file, const String &p_attribute_name) { return PackedByteArray(); }
	virtual Error do_set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data) { return ERR_UNAVAILABLE; }
	virtual Error do_remove_extended_attribute(const String &p_file, const String &p_attribute_name) { return ERR_UNAVAILABLE; }
	virtual PackedStringArray do_get_extended_attributes_list(const String &p_file) { return PackedStringArray(); }

	// Whether a path whose root prefix ("res:/", "user:/") was replaced by
	// p_root stays inside that root: the part after the root never climbs
	// above it through "..". "/" and "\\" both separate parts; empty parts and
	// "." are skipped. An empty root stands for the working directory, which
	// an absolute path leaves too. Every mapping of "res://" and "user://"
	// paths to native ones refuses what this refuses.
	static bool path_stays_inside_root(const String &p_mapped, const String &p_root);

	// Turns a virtual path into a native one for this handle's access type.
	// A "res://" or "user://" path that would leave its root maps to an
	// empty path, with an error report.
	virtual String map_path(const String &p_path) const;
	virtual Error open_internal(const String &p_path, int p_mode_flags) = 0;

	// Defaults for files without attributes, as above: no times, no size.
	virtual uint64_t do_get_modified_time(const String &p_file) { return 0; }
	virtual uint64_t do_get_access_time(const String &p_file) { return 0; }
	virtual int64_t do_get_size(const String &p_file) { return -1; }

	virtual void set_access_type(AccessType p_access);

	/* Handle operations. */

	virtual bool is_open() const = 0;
	virtual String get_path() const { return String(); }
	virtual String get_path_absolute() const { return String(); }

	virtual void seek(uint64_t p_position) = 0;
	virtual void seek_end(int64_t p_position = 0) = 0;
	virtual uint64_t get_position() const = 0;
	virtual uint64_t get_length() const = 0;
	virtual bool eof_reached() const = 0;

	virtual uint8_t get_8() const;
	virtual uint16_t get_16() const;
	virtual uint32_t get_32() const;
	virtual uint64_t get_64() const;
	virtual float get_half() const;
	virtual float get_float() const;
	virtual double get_double() const;
	virtual float get_real() const;

	// Reads up to p_length bytes; the count read, or -1 for a refused call.
	virtual int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const = 0;
	virtual String get_line() const;
	virtual String get_next_word() const;
	virtual Vector<String> get_csv_line(const String &p_delim = ",") const;
	virtual String get_as_utf8_string() const;

	virtual void set_big_endian(bool p_big_endian);
	bool is_big_endian() const { return big_endian; }
	// Set by the binary resource reader from its file header.
	void set_reads_double_reals(bool p_enabled) { reads_double_reals = p_enabled; }

	virtual Error get_error() const = 0;
	virtual Error resize(int64_t p_length) = 0;
	virtual void flush() = 0;

	virtual bool store_8(uint8_t p_dest);
	virtual bool store_16(uint16_t p_dest);
	virtual bool store_32(uint32_t p_dest);
	virtual bool store_64(uint64_t p_dest);
	virtual bool store_half(float p_dest);
	virtual bool store_float(float p_dest);
	virtual bool store_double(double p_dest);
	virtual bool store_real(float p_real);

	virtual bool store_string(const String &p_string);
	virtual bool store_line(const String &p_line);
	virtual bool store_csv_line(const Vector<String> &p_values, const String &p_delim = ",");
	virtual bool store_pascal_string(const String &p_string);
	virtual String get_pascal_string();

	// Writes p_length bytes; true when all were written.
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) = 0;

	virtual void close() = 0;
	virtual bool file_exists(const String &p_name) = 0;
	virtual Error reopen_path(const String &p_path, int p_mode_flags);

	/* Plain members over the virtual ones. */

	// A byte array of up to p_length bytes read from the current position.
	PackedByteArray get_buffer(int64_t p_length) const;
	bool store_buffer(const PackedByteArray &p_buffer);
	// The whole file as text, whatever the position, which is kept.
	String get_as_text() const;
	// One value stored as a 32-bit byte count and its encoded bytes.
	Variant get_var(bool p_allow_objects = false) const;
	bool store_var(const Variant &p_var, bool p_full_objects = false);

	/* Creation and opening. */

	static Ref<FileAccess> create(AccessType p_access);
	static Ref<FileAccess> create_for_path(const String &p_path);
	static CreateFunc get_creator(AccessType p_access);

	static Ref<FileAccess> open(const String &p_path, int p_mode_flags, Error *r_error = nullptr);
	static bool exists(const String &p_path);

	// Script-facing open: keeps the outcome for `get_open_error` on this thread.
	static Ref<FileAccess> _open(const String &p_path, ModeFlags p_mode_flags);
	static Error get_open_error();

	/* Whole-file helpers; they see mounted packs. */

	// The readers print their failure only when no error out-parameter is given.
	static Vector<uint8_t> get_file_as_bytes(const String &p_path, Error *r_error = nullptr);
	static String get_file_as_string(const String &p_path, Error *r_error = nullptr);
	// Script forms: the outcome is kept for `get_open_error`.
	static PackedByteArray _get_file_as_bytes(const String &p_path);
	static String _get_file_as_string(const String &p_path);

	// Lower-case hexadecimal digests of a file's bytes; "" when it cannot be opened.
	static String get_md5(const String &p_path);
	static String get_sha256(const String &p_path);

	// A new file in the OS temporary folder, created exclusively under a name
	// nobody can predict, then opened with the mode. It is removed when the
	// handle goes unless p_keep is set. The outcome is kept for `get_open_error`.
	static Ref<FileAccess> create_temp(ModeFlags p_mode_flags, const String &p_prefix = "", const String &p_extension = "", bool p_keep = false);

	// Open through the encrypted or block-compressed formats; the outcome is
	// kept for `get_open_error`.
	static Ref<FileAccess> open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv = Vector<uint8_t>());
	static Ref<FileAccess> open_encrypted_with_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass);
	static Ref<FileAccess> open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode = COMPRESSION_FASTLZ);

	/* Per-path queries: a handle of the path's access type answers them. */

	static uint64_t get_modified_time(const String &p_file);
	static uint64_t get_access_time(const String &p_file);
	static int64_t get_size(const String &p_file);
	static BitField<UnixPermissionFlags> get_unix_permissions(const String &p_file);
	static Error set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions);
	static bool get_hidden_attribute(const String &p_file);
	static Error set_hidden_attribute(const String &p_file, bool p_hidden);
	static bool get_read_only_attribute(const String &p_file);
	static Error set_read_only_attribute(const String &p_file, bool p_ro);
	static PackedByteArray get_extended_attribute(const String &p_file, const String &p_attribute_name);
	// The attribute's bytes as UTF-8 text, up to a zero byte.
	static String get_extended_attribute_string(const String &p_file, const String &p_attribute_name);
	static Error set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data);
	// Stores the text's UTF-8 bytes and one zero byte.
	static Error set_extended_attribute_string(const String &p_file, const String &p_attribute_name, const String &p_data);
	static Error remove_extended_attribute(const String &p_file, const String &p_attribute_name);
	static PackedStringArray get_extended_attributes_list(const String &p_file);

	// A temporary file that is not kept is removed here, after the derived
	// class has closed it.
	~FileAccess() override;
};

VARIANT_ENUM_CAST(FileAccess::ModeFlags);
VARIANT_ENUM_CAST(FileAccess::CompressionMode);
VARIANT_BITFIELD_CAST(FileAccess::UnixPermissionFlags);
