#include "core/io/file_access_memory.h"

#include <cstring>

Error FileAccessMemory::open_internal(const String &p_path, int p_mode_flags) {
	ERR_FAIL_NULL_V(files, ERR_FILE_NOT_FOUND);

	const String name = map_path(p_path);
	Vector<uint8_t> *buffer = files->getptr(name);
	ERR_FAIL_NULL_V_MSG(buffer, ERR_FILE_NOT_FOUND, vformat("Can't find file '%s'.", p_path));

	data = buffer->ptrw();
	length = buffer->size();
	pos = 0;
	return OK;
}

Error FileAccessMemory::open_custom(const uint8_t *p_data, uint64_t p_len) {
	data = const_cast<uint8_t *>(p_data);
	length = p_len;
	pos = 0;
	return OK;
}

bool FileAccessMemory::file_exists(const String &p_name) {
	return files && files->has(map_path(p_name));
}

void FileAccessMemory::seek(uint64_t p_position) {
	ERR_FAIL_NULL(data);
	ERR_FAIL_COND(p_position > length);
	pos = p_position;
}

void FileAccessMemory::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(data);
	ERR_FAIL_COND(int64_t(length) + p_position < 0);
	seek(uint64_t(int64_t(length) + p_position));
}

uint64_t FileAccessMemory::get_position() const {
	ERR_FAIL_NULL_V(data, 0);
	return pos;
}

uint64_t FileAccessMemory::get_length() const {
	ERR_FAIL_NULL_V(data, 0);
	return length;
}

int64_t FileAccessMemory::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	if (p_length == 0) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);
	ERR_FAIL_NULL_V(data, -1);

	const uint64_t left = length - pos;
	if (left < p_length) {
		WARN_PRINT("Reading less data than requested");
	}
	const uint64_t read = left < p_length ? left : p_length;
	memcpy(p_dst, &data[pos], read);
	pos += read;
	return int64_t(read);
}

void FileAccessMemory::flush() {
	ERR_FAIL_NULL(data);
}

bool FileAccessMemory::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	if (p_length == 0) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);

	const uint64_t left = length - pos;
	const uint64_t write = left < p_length ? left : p_length;
	if (write > 0) {
		memcpy(&data[pos], p_src, write);
	}
	pos += write;
	ERR_FAIL_COND_V_MSG(write < p_length, false, "Writing less data than requested.");
	return true;
}
