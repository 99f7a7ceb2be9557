#include "drivers/unix/file_access_unix.h"

#include "platform/host/file_flags.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

void FileAccessUnix::check_errors(bool p_write) const {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");

	last_error = OK;
	if (ferror(f)) {
		last_error = p_write ? ERR_FILE_CANT_WRITE : ERR_FILE_CANT_READ;
	}
	if (!p_write && feof(f)) {
		last_error = ERR_FILE_EOF;
	}
}

// The target of a symbolic link, decoded from exactly the bytes the system
// gave; empty when it cannot be read.
static String _read_link(const CharString &p_path, off_t p_size_hint) {
	size_t size = p_size_hint > 0 ? (size_t)p_size_hint + 1 : 1024;
	// Links longer than any path the system accepts are not followed.
	constexpr size_t max_size = 1 << 20;
	Vector<char> buffer;
	while (size <= max_size && buffer.resize((int64_t)size) == OK) {
		const ssize_t len = readlink(p_path.get_data(), buffer.ptrw(), size);
		if (len <= 0) {
			return String();
		}
		if ((size_t)len < size) {
			return String::utf8(buffer.ptr(), len);
		}
		// The target may have been cut short: try again with more room.
		size *= 2;
	}
	return String();
}

// Creates a file beside p_path named p_path, "-" and six random characters,
// exclusively, so that nobody can predict or take over the name. The mode
// given is reduced by the umask, as for any new file. The name goes to
// r_name; -1 when no file could be made.
static int _create_exclusive_beside(const String &p_path, mode_t p_mode, CharString &r_name) {
	static const char characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
	for (int attempt = 0; attempt < 100; attempt++) {
		uint8_t random[6];
		if (getentropy(random, sizeof(random)) != 0) {
			return -1;
		}
		char suffix[8] = { '-' };
		for (int i = 0; i < 6; i++) {
			suffix[i + 1] = characters[random[i] % 62];
		}
		r_name = (p_path + suffix).utf8();
		const int fd = open(r_name.get_data(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, p_mode);
		if (fd != -1 || errno != EEXIST) {
			return fd;
		}
	}
	return -1;
}

Error FileAccessUnix::open_internal(const String &p_path, int p_mode_flags) {
	_close();

	requested_path = p_path;
	path = map_path(p_path);

	// "e" opens the descriptor close-on-exec at once, so that no child
	// process started by another thread in between inherits it.
	const char *mode_string;
	switch (p_mode_flags) {
		case READ:
			mode_string = "rbe";
			break;
		case WRITE:
			mode_string = "wbe";
			break;
		case READ_WRITE:
			mode_string = "rb+e";
			break;
		case WRITE_READ:
			mode_string = "wb+e";
			break;
		default:
			return ERR_INVALID_PARAMETER;
	}
	// A path that maps to nothing (an unknown id, a path leaving its root).
	if (path.is_empty()) {
		return ERR_FILE_BAD_PATH;
	}

	const CharString native = path.utf8();
	struct stat st;
	const bool exists = stat(native.get_data(), &st) == 0;
	if (exists && !S_ISREG(st.st_mode)) {
		return ERR_FILE_CANT_OPEN;
	}

	if (p_mode_flags == WRITE && FileAccess::backup_save) {
		// Safe save: write a temporary file beside the path and move it over
		// the target on close. A link stays a link: its target is replaced.
		String target = path;
		struct stat lst;
		if (lstat(native.get_data(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
			const String link = _read_link(native, lst.st_size);
			if (!link.is_empty()) {
				target = link.is_absolute_path() ? link : path.get_base_dir().path_join(link);
			}
		}
		save_target = target;

		// A new file gets the mode a plain write gives it; a replaced file
		// keeps its own. The temporary file is never more open than that.
		struct stat target_st;
		const bool replaces = stat(target.utf8().get_data(), &target_st) == 0;
		CharString temp_name;
		const int fd = _create_exclusive_beside(path, replaces ? (target_st.st_mode & 0777) : 0666, temp_name);
		if (fd == -1) {
			save_target = String();
			last_error = ERR_FILE_CANT_OPEN;
			return last_error;
		}
		if (replaces) {
			// The umask may have taken bits away at creation.
			fchmod(fd, target_st.st_mode & 07777);
		}
		path = String::utf8(temp_name.get_data());

		f = fdopen(fd, "wb");
		if (f == nullptr) {
			unlink(temp_name.get_data());
			::close(fd);
			save_target = String();
			last_error = ERR_FILE_CANT_OPEN;
			return last_error;
		}
	} else {
		f = fopen(native.get_data(), mode_string);
		if (f != nullptr && exists) {
			// Give the stream a buffer of the size it would pick itself (the
			// file's block size), so that it need not ask the system for that
			// size again before the first read or write.
			const size_t size = st.st_blksize > 0 ? (size_t)st.st_blksize : BUFSIZ;
			stream_buffer = (char *)memalloc(size);
			if (stream_buffer != nullptr && setvbuf(f, stream_buffer, _IOFBF, size) != 0) {
				memfree(stream_buffer);
				stream_buffer = nullptr;
			}
		}
	}

	if (f == nullptr) {
		switch (errno) {
			case ENOENT: {
				last_error = ERR_FILE_NOT_FOUND;
			} break;
			default: {
				last_error = ERR_FILE_CANT_OPEN;
			} break;
		}
		return last_error;
	}

	// Child processes never inherit open files: both ways of opening above
	// make the descriptor close-on-exec as it is created ("e", O_CLOEXEC), so
	// it needs no change afterwards.
	last_error = OK;
	return OK;
}

void FileAccessUnix::_close() {
	if (!f) {
		return;
	}

	// A safe save replaces the old file only with a complete copy on disk.
	bool write_failed = false;
	if (!save_target.is_empty()) {
		write_failed = fflush(f) != 0 || ferror(f) != 0 || fsync(fileno(f)) != 0;
	}
	const int close_error = fclose(f);
	f = nullptr;
	if (stream_buffer != nullptr) {
		memfree(stream_buffer);
		stream_buffer = nullptr;
	}

	// get_error() after close tells whether the data reached the file.
	if (save_target.is_empty()) {
		if (close_error != 0) {
			last_error = ERR_FILE_CANT_WRITE;
		}
		return;
	}
	const String target = save_target;
	save_target = String();
	const CharString temp_name = path.utf8();

	if (write_failed || close_error != 0) {
		last_error = ERR_FILE_CANT_WRITE;
		unlink(temp_name.get_data());
		if (close_fail_notify) {
			close_fail_notify(target);
		}
		ERR_FAIL_MSG(vformat("Failed to write the new content of '%s'; the file is left unchanged.", target));
	}

	const int rename_error = rename(temp_name.get_data(), target.utf8().get_data());
	if (rename_error != 0) {
		last_error = ERR_FILE_CANT_WRITE;
		if (close_fail_notify) {
			close_fail_notify(target);
		}
	}
	ERR_FAIL_COND(rename_error != 0);
}

bool FileAccessUnix::is_open() const {
	return f != nullptr;
}

String FileAccessUnix::get_path() const {
	return requested_path;
}

String FileAccessUnix::get_path_absolute() const {
	return path;
}

void FileAccessUnix::seek(uint64_t p_position) {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");

	if (fseeko(f, (off_t)p_position, SEEK_SET)) {
		check_errors();
	}
}

void FileAccessUnix::seek_end(int64_t p_position) {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");

	if (fseeko(f, (off_t)p_position, SEEK_END)) {
		check_errors();
	}
}

uint64_t FileAccessUnix::get_position() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");

	const int64_t pos = ftello(f);
	if (pos < 0) {
		check_errors();
		ERR_FAIL_V(0);
	}
	return pos;
}

uint64_t FileAccessUnix::get_length() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");

	// The checks name the whence values as numbers: 2 is SEEK_END, 0 is SEEK_SET.
	const int64_t pos = ftello(f);
	ERR_FAIL_COND_V(pos < 0, 0);
	ERR_FAIL_COND_V(fseeko(f, 0, 2), 0);
	const int64_t size = ftello(f);
	ERR_FAIL_COND_V(size < 0, 0);
	ERR_FAIL_COND_V(fseeko(f, pos, 0), 0);

	return size;
}

bool FileAccessUnix::eof_reached() const {
	return f != nullptr && feof(f);
}

int64_t FileAccessUnix::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_NULL_V_MSG(f, -1, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);

	const int64_t read = p_length > 0 ? (int64_t)fread(p_dst, 1, p_length, f) : 0;
	check_errors();
	return read;
}

Error FileAccessUnix::get_error() const {
	return last_error;
}

Error FileAccessUnix::resize(int64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, FAILED, "File must be opened before use.");

	if (ftruncate(fileno(f), (off_t)p_length) == 0) {
		return OK;
	}
	switch (errno) {
		case EBADF:
			return ERR_FILE_CANT_OPEN;
		case EINVAL:
			return ERR_INVALID_PARAMETER;
		case EFBIG:
			return ERR_OUT_OF_MEMORY;
		default:
			return FAILED;
	}
}

void FileAccessUnix::flush() {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
	if (fflush(f) != 0) {
		last_error = ERR_FILE_CANT_WRITE;
	}
}

bool FileAccessUnix::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, false, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);

	const uint64_t written = p_length > 0 ? fwrite(p_src, 1, p_length, f) : 0;
	check_errors(true);
	return written == p_length;
}

void FileAccessUnix::close() {
	_close();
}

bool FileAccessUnix::file_exists(const String &p_path) {
	const CharString filename = map_path(p_path).utf8();
	struct stat st;
	if (stat(filename.get_data(), &st) != 0) {
		return false;
	}
	if (access(filename.get_data(), F_OK) != 0) {
		return false;
	}
	return S_ISREG(st.st_mode);
}

uint64_t FileAccessUnix::do_get_modified_time(const String &p_file) {
	struct stat st;
	const int err = stat(map_path(p_file).utf8().get_data(), &st);
	// The directory bit admits directories, block devices and sockets too.
	if (!err && ((st.st_mode & S_IFMT) == S_IFREG || (st.st_mode & S_IFDIR))) {
		return st.st_mtime;
	}
	return 0;
}

uint64_t FileAccessUnix::do_get_access_time(const String &p_file) {
	struct stat st;
	const int err = stat(map_path(p_file).utf8().get_data(), &st);
	if (!err && ((st.st_mode & S_IFMT) == S_IFREG || (st.st_mode & S_IFDIR))) {
		return st.st_atime;
	}
	ERR_FAIL_V_MSG(0, "Failed to get access time for: " + p_file);
}

int64_t FileAccessUnix::do_get_size(const String &p_file) {
	struct stat st;
	const int err = stat(map_path(p_file).utf8().get_data(), &st);
	if (!err && S_ISREG(st.st_mode)) {
		return st.st_size;
	}
	ERR_FAIL_V_MSG(-1, "Failed to get size for: " + p_file);
}

BitField<FileAccess::UnixPermissionFlags> FileAccessUnix::do_get_unix_permissions(const String &p_file) {
	struct stat st;
	const int err = stat(map_path(p_file).utf8().get_data(), &st);
	if (!err) {
		return st.st_mode & 07777;
	}
	ERR_FAIL_V_MSG(0, "Failed to get unix permissions for: " + p_file + ".");
}

Error FileAccessUnix::do_set_unix_permissions(const String &p_file, BitField<FileAccess::UnixPermissionFlags> p_permissions) {
	const int err = chmod(map_path(p_file).utf8().get_data(), (uint16_t)(int64_t)p_permissions);
	return err == 0 ? OK : FAILED;
}

bool FileAccessUnix::do_get_hidden_attribute(const String &p_file) {
	uint32_t flags = 0;
	const bool err = host::get_file_flags(map_path(p_file).utf8().get_data(), &flags) != 0;
	ERR_FAIL_COND_V_MSG(err, false, "Failed to get attributes for: " + p_file);
	return flags & host::UF_HIDDEN;
}

Error FileAccessUnix::do_set_hidden_attribute(const String &p_file, bool p_hidden) {
	const CharString native = map_path(p_file).utf8();
	uint32_t flags = 0;
	bool err = host::get_file_flags(native.get_data(), &flags) != 0;
	ERR_FAIL_COND_V_MSG(err, FAILED, "Failed to get attributes for: " + p_file);

	flags = p_hidden ? (flags | host::UF_HIDDEN) : (flags & ~host::UF_HIDDEN);
	err = host::chflags(native.get_data(), flags) != 0;
	ERR_FAIL_COND_V_MSG(err, FAILED, "Failed to set attributes for: " + p_file);
	return OK;
}

bool FileAccessUnix::do_get_read_only_attribute(const String &p_file) {
	uint32_t flags = 0;
	const bool err = host::get_file_flags(map_path(p_file).utf8().get_data(), &flags) != 0;
	ERR_FAIL_COND_V_MSG(err, false, "Failed to get attributes for: " + p_file);
	return flags & host::UF_IMMUTABLE;
}

Error FileAccessUnix::do_set_read_only_attribute(const String &p_file, bool p_ro) {
	const CharString native = map_path(p_file).utf8();
	uint32_t flags = 0;
	bool err = host::get_file_flags(native.get_data(), &flags) != 0;
	ERR_FAIL_COND_V_MSG(err, FAILED, "Failed to get attributes for: " + p_file);

	flags = p_ro ? (flags | host::UF_IMMUTABLE) : (flags & ~host::UF_IMMUTABLE);
	err = host::chflags(native.get_data(), flags) != 0;
	ERR_FAIL_COND_V_MSG(err, FAILED, "Failed to set attributes for: " + p_file);
	return OK;
}

PackedByteArray FileAccessUnix::do_get_extended_attribute(const String &p_file, const String &p_attribute_name) {
	ERR_FAIL_COND_V(p_attribute_name.is_empty(), PackedByteArray());

	const CharString native = map_path(p_file).utf8();
	const CharString name = p_attribute_name.utf8();
	PackedByteArray data;
	int64_t attr_size = host::getxattr(native.get_data(), name.get_data(), nullptr, 0, 0, 0);
	if (attr_size <= 0) {
		return data;
	}
	ERR_FAIL_COND_V(data.resize(attr_size) != OK, PackedByteArray());
	attr_size = host::getxattr(native.get_data(), name.get_data(), data.ptrw(), data.size(), 0, 0);
	ERR_FAIL_COND_V_MSG(attr_size != data.size(), PackedByteArray(), "Failed to set extended attributes for: " + p_file);
	return data;
}

Error FileAccessUnix::do_set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data) {
	ERR_FAIL_COND_V(p_attribute_name.is_empty(), FAILED);

	const int err = host::setxattr(map_path(p_file).utf8().get_data(), p_attribute_name.utf8().get_data(), p_data.ptr(), p_data.size(), 0, 0);
	return err == 0 ? OK : FAILED;
}

Error FileAccessUnix::do_remove_extended_attribute(const String &p_file, const String &p_attribute_name) {
	ERR_FAIL_COND_V(p_attribute_name.is_empty(), FAILED);

	const int err = host::removexattr(map_path(p_file).utf8().get_data(), p_attribute_name.utf8().get_data(), 0);
	return err == 0 ? OK : FAILED;
}

PackedStringArray FileAccessUnix::do_get_extended_attributes_list(const String &p_file) {
	PackedStringArray ret;
	const CharString native = map_path(p_file).utf8();
	const int64_t size = host::listxattr(native.get_data(), nullptr, 0, 0);
	if (size <= 0) {
		return ret;
	}
	Vector<char> names;
	ERR_FAIL_COND_V(names.resize(size) != OK, ret);
	host::listxattr(native.get_data(), names.ptrw(), size, 0);

	// Names each ended by a zero byte; bytes after the last one are ignored.
	int64_t start = 0;
	for (int64_t i = 0; i < size; i++) {
		if (names[i] == 0) {
			if (i > start) {
				ret.push_back(String::utf8(names.ptr() + start, i - start));
			}
			start = i + 1;
		}
	}
	return ret;
}

FileAccessUnix::~FileAccessUnix() {
	_close();
}
