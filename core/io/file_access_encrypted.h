#pragma once

// A file whose content is stored AES-256-CFB encrypted inside another open
// file, with the MD5 of the plain content so that a wrong key or damaged data
// is detected. The whole plain content lives in memory: reading decrypts it at
// open, writing encrypts it at close.
//
// Block layout (little-endian): ["OVEC" magic, optional], MD5 (16 bytes),
// plain length (64 bits), IV (16 bytes), ciphertext padded to 16 bytes.

#include "core/io/file_access.h"

class FileAccessEncrypted : public FileAccess {
	OVCLASS(FileAccessEncrypted, FileAccess);

public:
	enum Mode : int32_t {
		MODE_READ,
		MODE_WRITE_AES256,
		MODE_MAX
	};

private:
	Vector<uint8_t> iv;
	Vector<uint8_t> key;
	bool writing = false;
	Ref<FileAccess> file;
	uint64_t base = 0;
	uint64_t length = 0;
	Vector<uint8_t> data;
	mutable uint64_t pos = 0;
	mutable bool at_end = false;
	bool with_magic = true;

	void _close();

public:
	Error open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic = true, const Vector<uint8_t> &p_iv = Vector<uint8_t>());
	// The key is the 32 ASCII characters of the password's hexadecimal MD5.
	Error open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode);

	Vector<uint8_t> get_iv() const { return iv; }

	virtual BitField<UnixPermissionFlags> do_get_unix_permissions(const String &p_file) override;
	virtual Error do_set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) override;
	virtual bool do_get_hidden_attribute(const String &p_file) override;
	virtual Error do_set_hidden_attribute(const String &p_file, bool p_hidden) override;
	virtual bool do_get_read_only_attribute(const String &p_file) override;
	virtual Error do_set_read_only_attribute(const String &p_file, bool p_ro) override;

	// Opened only through `open_and_parse`: opening (or reopening) by path is refused.
	virtual Error open_internal(const String &p_path, int p_mode_flags) override { return ERR_UNAVAILABLE; }

	virtual uint64_t do_get_modified_time(const String &p_file) override;
	virtual uint64_t do_get_access_time(const String &p_file) override;
	virtual int64_t do_get_size(const String &p_file) override;

	virtual bool is_open() const override { return file.is_valid(); }
	virtual String get_path() const override;
	virtual String get_path_absolute() const override;

	virtual void seek(uint64_t p_position) override;
	virtual void seek_end(int64_t p_position = 0) override;
	virtual uint64_t get_position() const override { return pos; }
	virtual uint64_t get_length() const override { return data.size(); }
	virtual bool eof_reached() const override { return at_end; }

	virtual int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	virtual Error get_error() const override { return at_end ? ERR_FILE_EOF : OK; }
	virtual Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	virtual void flush() override;
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	virtual void close() override { _close(); }
	virtual bool file_exists(const String &p_name) override;

	// Frees the random generator shared by every encrypted file; at shutdown.
	static void release_random_generator();

	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	FileAccessEncrypted() {}
	~FileAccessEncrypted() override;
};
