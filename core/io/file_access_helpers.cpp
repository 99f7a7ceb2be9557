// The whole-file helpers of FileAccess: reading a file in one call, digests,
// temporary files, and opening through the encrypted and block-compressed
// formats.

#include "core/io/file_access.h"

#include "core/crypto/crypto_core.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/file_access_encrypted.h"
#include "core/os/os.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

/* Whole files */

Vector<uint8_t> FileAccess::get_file_as_bytes(const String &p_path, Error *r_error) {
	Ref<FileAccess> f = FileAccess::open(p_path, READ, r_error);
	if (f.is_null()) {
		if (r_error) {
			return Vector<uint8_t>();
		}
		ERR_FAIL_V_MSG(Vector<uint8_t>(), vformat("Can't open file from path '%s'.", p_path));
	}
	Vector<uint8_t> data;
	data.resize((int64_t)f->get_length());
	const int64_t read = f->get_buffer(data.ptrw(), (uint64_t)data.size());
	// A file that shrank since its length was taken gives only what was read.
	if (read < data.size()) {
		data.resize(read < 0 ? 0 : read);
	}
	return data;
}

String FileAccess::get_file_as_string(const String &p_path, Error *r_error) {
	Error err = OK;
	const Vector<uint8_t> data = get_file_as_bytes(p_path, &err);
	if (r_error) {
		*r_error = err;
		if (err != OK) {
			return String();
		}
	}
	ERR_FAIL_COND_V_MSG(err != OK, String(), vformat("Can't get file as string from path '%s'.", p_path));
	return String::utf8((const char *)data.ptr(), data.size());
}

PackedByteArray FileAccess::_get_file_as_bytes(const String &p_path) {
	return get_file_as_bytes(p_path, &last_file_open_error);
}

String FileAccess::_get_file_as_string(const String &p_path) {
	Error err = OK;
	const String text = get_file_as_string(p_path, &err);
	last_file_open_error = err;
	return text;
}

/* Digests */

// Streams the file through a digest context in 32 KiB steps.
template <typename Context, int Size>
static String _file_digest(const String &p_path) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return String();
	}
	Context ctx;
	ctx.start();

	constexpr int64_t CHUNK = 32768;
	uint8_t *step = (uint8_t *)memalloc(CHUNK);
	ERR_FAIL_NULL_V(step, String());
	while (true) {
		const int64_t r = f->get_buffer(step, CHUNK);
		if (r <= 0) {
			break;
		}
		ctx.update(step, (uint64_t)r);
		if (r < 4096) {
			break;
		}
	}
	memfree(step);

	unsigned char hash[Size];
	ctx.finish(hash);
	return String::hex_encode_buffer(hash, Size);
}

String FileAccess::get_md5(const String &p_path) {
	return _file_digest<CryptoCore::MD5Context, 16>(p_path);
}

String FileAccess::get_sha256(const String &p_path) {
	return _file_digest<CryptoCore::SHA256Context, 32>(p_path);
}

/* Temporary files */

Ref<FileAccess> FileAccess::create_temp(ModeFlags p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep) {
	const String ERROR_COMMON_PREFIX = "Error while creating temporary file";

	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		last_file_open_error = ERR_FILE_BAD_PATH;
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: "%s" is not a valid prefix.)", ERROR_COMMON_PREFIX, p_prefix));
	}
	if (!p_extension.is_empty() && !p_extension.is_valid_filename()) {
		last_file_open_error = ERR_FILE_BAD_PATH;
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: "%s" is not a valid extension.)", ERROR_COMMON_PREFIX, p_extension));
	}

	OS *os = OS::get_singleton();
	if (os == nullptr) {
		last_file_open_error = ERR_UNCONFIGURED;
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat("%s: there is no OS to give a temporary folder.", ERROR_COMMON_PREFIX));
	}
	const String temp_dir = os->get_temp_path();
	const String extension = p_extension.trim_prefix(".");

	// The file is created exclusively (never through an existing file or
	// link), readable by its owner only; a name that is taken meanwhile is
	// tried again with the next counter and fresh random characters.
	constexpr int MAX_TRIES = 100;
	String path;
	int fd = -1;
	int sys_error = 0;
	for (int counter = 0; counter < MAX_TRIES && fd < 0; counter++) {
		const String name = DirAccess::_make_temp_name(p_prefix, counter, extension);
		if (name.is_empty()) {
			sys_error = EIO;
			break;
		}
		path = temp_dir.path_join(name);
		fd = ::open(path.utf8().get_data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
		sys_error = fd < 0 ? errno : 0;
		if (fd < 0 && sys_error != EEXIST) {
			break;
		}
	}
	if (fd < 0) {
		last_file_open_error = sys_error == ENOENT ? ERR_FILE_NOT_FOUND : ERR_FILE_CANT_OPEN;
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: could not create "%s".)", ERROR_COMMON_PREFIX, path));
	}
	::close(fd);

	Error err = OK;
	Ref<FileAccess> ret = FileAccess::open(path, p_mode_flags, &err);
	last_file_open_error = err;
	if (err != OK) {
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: could not open "%s".)", ERROR_COMMON_PREFIX, path));
	}

	ret->temp_file = true;
	ret->keep_temp_file = p_keep;
	// The path created above: with safe saving, the handle's own absolute
	// path may name its intermediate file instead.
	ret->temp_file_path = path;
	return ret;
}

/* Encrypted and compressed files */

Ref<FileAccess> FileAccess::open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv) {
	Ref<FileAccess> f = open(p_path, p_mode_flags, &last_file_open_error);
	if (last_file_open_error != OK) {
		return Ref<FileAccess>();
	}

	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	last_file_open_error = fae->open_and_parse(f, p_key, (p_mode_flags == WRITE) ? FileAccessEncrypted::MODE_WRITE_AES256 : FileAccessEncrypted::MODE_READ, true, p_iv);
	if (last_file_open_error != OK) {
		return Ref<FileAccess>();
	}
	return fae;
}

Ref<FileAccess> FileAccess::open_encrypted_with_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass) {
	Ref<FileAccess> f = open(p_path, p_mode_flags, &last_file_open_error);
	if (last_file_open_error != OK) {
		return Ref<FileAccess>();
	}

	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	last_file_open_error = fae->open_and_parse_password(f, p_pass, (p_mode_flags == WRITE) ? FileAccessEncrypted::MODE_WRITE_AES256 : FileAccessEncrypted::MODE_READ);
	if (last_file_open_error != OK) {
		return Ref<FileAccess>();
	}
	return fae;
}

Ref<FileAccess> FileAccess::open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode) {
	// The mode comes from scripts: only the modes of the compression layer.
	if ((uint32_t)p_compress_mode > (uint32_t)COMPRESSION_BROTLI) {
		last_file_open_error = ERR_INVALID_PARAMETER;
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat("Unknown compression mode %d.", (int)p_compress_mode));
	}

	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	fac->configure("OCPF", (Compression::Mode)p_compress_mode, 4096);
	last_file_open_error = fac->open_internal(p_path, p_mode_flags);
	if (last_file_open_error != OK) {
		return Ref<FileAccess>();
	}
	return fac;
}
