#include "core/io/file_access_encrypted.h"

#include "core/crypto/crypto_core.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"

#include <cstring>

namespace {

constexpr uint32_t ENCRYPTED_HEADER_MAGIC = 0x4345564f; // "OVEC"

// One generator for the initialisation vectors of every encrypted file,
// created by the first write; the lock covers its creation and its use.
Mutex random_mutex;
CryptoCore::RandomGenerator *random_generator = nullptr;

} // namespace

void FileAccessEncrypted::release_random_generator() {
	MutexLock lock(random_mutex);
	if (random_generator) {
		memdelete(random_generator);
		random_generator = nullptr;
	}
}

Error FileAccessEncrypted::open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic, const Vector<uint8_t> &p_iv) {
	ERR_FAIL_COND_V_MSG(file.is_valid(), ERR_ALREADY_IN_USE, vformat("Can't open file while another file from path '%s' is open.", file->get_path_absolute()));
	ERR_FAIL_COND_V(p_key.size() != 32, ERR_INVALID_PARAMETER);

	pos = 0;
	at_end = false;
	with_magic = p_with_magic;

	if (p_mode == MODE_WRITE_AES256) {
		data.clear();
		writing = true;
		file = p_base;
		key = p_key;
		if (p_iv.is_empty()) {
			iv.resize(16);
			MutexLock lock(random_mutex);
			if (!random_generator) {
				random_generator = memnew(CryptoCore::RandomGenerator);
				if (random_generator->init() != OK) {
					memdelete(random_generator);
					random_generator = nullptr;
					ERR_FAIL_V_MSG(FAILED, "Failed to initialize random number generator.");
				}
			}
			const Error err = random_generator->get_random_bytes(iv.ptrw(), 16);
			ERR_FAIL_COND_V(err != OK, err);
		} else {
			ERR_FAIL_COND_V(p_iv.size() != 16, ERR_INVALID_PARAMETER);
			iv = p_iv;
		}
	} else if (p_mode == MODE_READ) {
		writing = false;
		key = p_key;

		if (p_with_magic) {
			const uint32_t magic = p_base->get_32();
			ERR_FAIL_COND_V(magic != ENCRYPTED_HEADER_MAGIC, ERR_FILE_UNRECOGNIZED);
		}

		unsigned char md5d[16];
		p_base->get_buffer(md5d, 16);
		length = p_base->get_64();
		iv.resize(16);
		p_base->get_buffer(iv.ptrw(), 16);
		base = p_base->get_position();

		// The stated length must fit in what the base file holds before
		// anything is allocated for it.
		const uint64_t file_length = p_base->get_length();
		ERR_FAIL_COND_V(base > file_length || length > file_length - base, ERR_FILE_CORRUPT);
		uint64_t ds = length;
		if (ds % 16) {
			ds += 16 - (ds % 16);
		}
		ERR_FAIL_COND_V(data.resize(ds) != OK, ERR_OUT_OF_MEMORY);

		const int64_t blen = p_base->get_buffer(data.ptrw(), ds);
		ERR_FAIL_COND_V(blen < 0 || uint64_t(blen) != ds, ERR_FILE_CORRUPT);

		{
			CryptoCore::AESContext ctx;
			ctx.set_encode_key(key.ptr(), 256);
			// The cipher moves the vector on; `iv` keeps the file's.
			Vector<uint8_t> feedback = iv;
			ctx.decrypt_cfb(ds, feedback.ptrw(), data.ptr(), data.ptrw());
		}

		data.resize(length);

		unsigned char hash[16];
		ERR_FAIL_COND_V(CryptoCore::md5(data.ptr(), data.size(), hash) != OK, ERR_BUG);
		ERR_FAIL_COND_V_MSG(String::hex_encode_16(hash) != String::hex_encode_16(md5d), ERR_FILE_CORRUPT, "The MD5 sum of the decrypted file does not match the expected value. It could be that the file is corrupt, or that the provided decryption key is invalid.");

		file = p_base;
	}
	return OK;
}

Error FileAccessEncrypted::open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode) {
	const String cs = p_key.md5_text();
	ERR_FAIL_COND_V(cs.length() != 32, ERR_INVALID_PARAMETER);
	Vector<uint8_t> key_md5;
	key_md5.resize(32);
	for (int i = 0; i < 32; i++) {
		key_md5.write[i] = uint8_t(cs[i]);
	}
	return open_and_parse(p_base, key_md5, p_mode);
}

void FileAccessEncrypted::_close() {
	if (file.is_null()) {
		return;
	}

	if (writing) {
		Vector<uint8_t> compressed;
		uint64_t len = data.size();
		if (len % 16) {
			len += 16 - (len % 16);
		}

		unsigned char hash[16];
		ERR_FAIL_COND(CryptoCore::md5(data.ptr(), data.size(), hash) != OK);

		compressed.resize(len);
		if (len > 0) {
			memset(compressed.ptrw(), 0, len);
			if (data.size() > 0) {
				memcpy(compressed.ptrw(), data.ptr(), data.size());
			}
		}

		CryptoCore::AESContext ctx;
		ctx.set_encode_key(key.ptr(), 256);

		if (with_magic) {
			file->store_32(ENCRYPTED_HEADER_MAGIC);
		}
		file->store_buffer(hash, 16);
		file->store_64(data.size());
		file->store_buffer(iv.ptr(), 16);

		Vector<uint8_t> feedback = iv;
		ctx.encrypt_cfb(len, feedback.ptrw(), compressed.ptr(), compressed.ptrw());
		file->store_buffer(compressed.ptr(), compressed.size());
		data.clear();
	}

	file.unref();
}

String FileAccessEncrypted::get_path() const {
	return file.is_valid() ? file->get_path() : String();
}

String FileAccessEncrypted::get_path_absolute() const {
	return file.is_valid() ? file->get_path_absolute() : String();
}

void FileAccessEncrypted::seek(uint64_t p_position) {
	if (p_position > get_length()) {
		p_position = get_length();
	}
	pos = p_position;
	at_end = false;
}

void FileAccessEncrypted::seek_end(int64_t p_position) {
	seek(uint64_t(int64_t(get_length()) + p_position));
}

int64_t FileAccessEncrypted::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");
	if (p_length == 0) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);

	const uint64_t left = get_length() - pos;
	const uint64_t to_copy = p_length < left ? p_length : left;
	if (to_copy > 0) {
		memcpy(p_dst, data.ptr() + pos, to_copy);
	}
	pos += to_copy;
	if (to_copy < p_length) {
		at_end = true;
	}
	return int64_t(to_copy);
}

bool FileAccessEncrypted::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
	if (p_length == 0) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);

	if (pos + p_length >= get_length()) {
		ERR_FAIL_COND_V(data.resize(pos + p_length) != OK, false);
	}
	memcpy(data.ptrw() + pos, p_src, p_length);
	pos += p_length;
	return true;
}

void FileAccessEncrypted::flush() {
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
	// The content is written at close.
}

bool FileAccessEncrypted::file_exists(const String &p_name) {
	return FileAccess::open(p_name, READ).is_valid();
}

uint64_t FileAccessEncrypted::do_get_modified_time(const String &p_file) {
	return file.is_valid() ? FileAccess::get_modified_time(p_file) : 0;
}

uint64_t FileAccessEncrypted::do_get_access_time(const String &p_file) {
	return file.is_valid() ? FileAccess::get_access_time(p_file) : 0;
}

int64_t FileAccessEncrypted::do_get_size(const String &p_file) {
	return file.is_valid() ? FileAccess::get_size(p_file) : -1;
}

BitField<FileAccess::UnixPermissionFlags> FileAccessEncrypted::do_get_unix_permissions(const String &p_file) {
	return file.is_valid() ? file->do_get_unix_permissions(p_file) : BitField<UnixPermissionFlags>(0);
}

Error FileAccessEncrypted::do_set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) {
	return file.is_valid() ? file->do_set_unix_permissions(p_file, p_permissions) : FAILED;
}

bool FileAccessEncrypted::do_get_hidden_attribute(const String &p_file) {
	return file.is_valid() ? file->do_get_hidden_attribute(p_file) : false;
}

Error FileAccessEncrypted::do_set_hidden_attribute(const String &p_file, bool p_hidden) {
	return file.is_valid() ? file->do_set_hidden_attribute(p_file, p_hidden) : FAILED;
}

bool FileAccessEncrypted::do_get_read_only_attribute(const String &p_file) {
	return file.is_valid() ? file->do_get_read_only_attribute(p_file) : false;
}

Error FileAccessEncrypted::do_set_read_only_attribute(const String &p_file, bool p_ro) {
	return file.is_valid() ? file->do_set_read_only_attribute(p_file, p_ro) : FAILED;
}

FileAccessEncrypted::~FileAccessEncrypted() {
	_close();
}
