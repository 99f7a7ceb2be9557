#include "core/io/zip_io.h"

#include "core/io/file_access.h"
#include "core/os/memory.h"

void *zipio_alloc(void *p_opaque, unsigned int p_items, unsigned int p_size) {
	const uint64_t bytes = uint64_t(p_items) * uint64_t(p_size);
	return Memory::alloc_static_zeroed(bytes, false);
}

void zipio_free(void *p_opaque, void *p_address) {
	Memory::free_static(p_address, false);
}

void *zipio_open(void *p_opaque, const char *p_fname, int p_mode) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, nullptr);

	const String fname = String::utf8(p_fname);
	int file_access_mode = 0;
	if (p_mode & ZLIB_FILEFUNC_MODE_CREATE) {
		file_access_mode = FileAccess::WRITE_READ;
	} else {
		if (p_mode & ZLIB_FILEFUNC_MODE_READ) {
			file_access_mode |= FileAccess::READ;
		}
		if (p_mode & ZLIB_FILEFUNC_MODE_WRITE) {
			file_access_mode |= FileAccess::WRITE;
		}
	}
	*fa = FileAccess::open(fname, file_access_mode);
	if (fa->is_null()) {
		return nullptr;
	}
	return p_opaque;
}

uLong zipio_read(void *p_opaque, void *p_stream, void *p_buf, uLong p_size) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	const int64_t read = (*fa)->get_buffer((uint8_t *)p_buf, p_size);
	return read < 0 ? 0 : uLong(read);
}

uLong zipio_write(void *p_opaque, void *p_stream, const void *p_buf, uLong p_size) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	// A short write must reach minizip, which then fails the archive.
	if (!(*fa)->store_buffer((const uint8_t *)p_buf, p_size)) {
		return 0;
	}
	return p_size;
}

long zipio_tell(void *p_opaque, void *p_stream) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	return (long)(*fa)->get_position();
}

long zipio_seek(void *p_opaque, void *p_stream, uLong p_offset, int p_origin) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);

	uint64_t pos = p_offset;
	switch (p_origin) {
		case ZLIB_FILEFUNC_SEEK_CUR:
			pos = (*fa)->get_position() + p_offset;
			break;
		case ZLIB_FILEFUNC_SEEK_END:
			pos = (*fa)->get_length() + p_offset;
			break;
		default:
			break;
	}
	(*fa)->seek(pos);
	return 0;
}

int zipio_close(void *p_opaque, void *p_stream) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	// The file closes when its last reference goes.
	fa->unref();
	return 0;
}

int zipio_testerror(void *p_opaque, void *p_stream) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 1);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	return (*fa)->get_error() != OK ? 1 : 0;
}

zlib_filefunc_def zipio_create_io(Ref<FileAccess> *p_data) {
	zlib_filefunc_def io;
	io.opaque = (void *)p_data;
	io.zopen_file = zipio_open;
	io.zread_file = zipio_read;
	io.zwrite_file = zipio_write;
	io.ztell_file = zipio_tell;
	io.zseek_file = zipio_seek;
	io.zclose_file = zipio_close;
	io.zerror_file = zipio_testerror;
	return io;
}

int zipio_get_current_file_info(unzFile p_zip_file, unz_file_info64 &r_file_info, String &r_filepath) {
	// Most names fit the first buffer; a longer one is read again into a
	// buffer of its exact length (the stored length is 16 bits wide).
	const uLong short_size = 16384;
	char short_name[short_size];
	int err = unzGetCurrentFileInfo64(p_zip_file, &r_file_info, short_name, short_size, nullptr, 0, nullptr, 0);
	if (err == UNZ_OK && r_file_info.size_filename <= short_size) {
		r_filepath = String::utf8(short_name, (int64_t)r_file_info.size_filename);
		return err;
	}

	unz_file_info64 info;
	err = unzGetCurrentFileInfo64(p_zip_file, &info, nullptr, 0, nullptr, 0, nullptr, 0);
	if (err != UNZ_OK) {
		return err;
	}
	const uLong long_size = info.size_filename;
	char *long_name = (char *)memalloc(long_size > 0 ? long_size : 1);
	err = unzGetCurrentFileInfo64(p_zip_file, &r_file_info, long_name, long_size, nullptr, 0, nullptr, 0);
	if (err == UNZ_OK) {
		r_filepath = String::utf8(long_name, (int64_t)r_file_info.size_filename);
	}
	memfree(long_name);
	return err;
}

int zipio_locate_file(unzFile p_zip_file, const String &p_filepath, bool p_case_sensitive) {
	int err = unzGoToFirstFile(p_zip_file);
	while (err == UNZ_OK) {
		unz_file_info64 info;
		String name;
		err = zipio_get_current_file_info(p_zip_file, info, name);
		if (err != UNZ_OK) {
			return err;
		}
		if (p_case_sensitive ? name == p_filepath : name.nocasecmp_to(p_filepath) == 0) {
			return UNZ_OK;
		}
		err = unzGoToNextFile(p_zip_file);
	}
	return err;
}
