#include "core/io/file_access_patched.h"

#include "core/io/delta_encoding.h"
#include "core/io/file_access_memory.h"
#include "core/io/file_access_pack.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

static uint64_t _ticks_usec() {
	const OS *os = OS::get_singleton();
	return os ? os->get_ticks_usec() : 0;
}

Error FileAccessPatched::_apply_patch() const {
	ERR_FAIL_COND_V(!is_open(), FAILED);

	const String path = old_file->get_path();
	PackedData *packs = PackedData::get_singleton();
	const Vector<PackedData::PackedFileEntry> patches = packs ? packs->get_delta_patches(path) : Vector<PackedData::PackedFileEntry>();

	Vector<uint8_t> current = old_file->get_buffer(int64_t(old_file->get_length()));

	for (int64_t i = 0; i < patches.size(); i++) {
		const PackedData::PackedFileEntry &patch = patches[i];
		ERR_FAIL_COND_V(patch.bundle, FAILED);

		const uint64_t start_time = _ticks_usec();
		const uint64_t io_start = start_time;

		Error err = OK;
		Ref<FileAccess> patch_file = FileAccess::open(patch.pack, FileAccess::READ, &err);
		ERR_FAIL_COND_V(err != OK, err);

		patch_file->seek(patch.offset);
		err = patch_file->get_error();
		ERR_FAIL_COND_V(err != OK, err);

		// The patch's size comes from the pack: it must lie inside the pack file.
		const uint64_t pack_length = patch_file->get_length();
		ERR_FAIL_COND_V(patch.offset > pack_length || patch.size > pack_length - patch.offset, ERR_FILE_CORRUPT);
		const Vector<uint8_t> patch_data = patch_file->get_buffer(int64_t(patch.size));
		ERR_FAIL_COND_V(patch_data.is_empty(), ERR_FILE_CANT_READ);

		const uint64_t io_end = _ticks_usec();
		const uint64_t decode_start = io_end;

		Vector<uint8_t> patched;
		err = decode_delta(current, patch_data, patched);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to apply delta patch (%d of %d) to \"%s\".", i + 1, patches.size(), path));

		const uint64_t decode_end = _ticks_usec();
		current = patched;
		const uint64_t end_time = _ticks_usec();

		print_verbose(vformat("Applied delta patch to \"%s\" from \"%s\" in %d μs (%d μs I/O, %d μs decoding).", path, patch.pack.get_file(), end_time - start_time, io_end - io_start, decode_end - decode_start));
	}

	patched_data = current;
	patched_file.instantiate();
	return patched_file->open_custom(patched_data.ptrw(), uint64_t(patched_data.size()));
}

bool FileAccessPatched::_try_apply_patch() const {
	if (last_error != OK) {
		return false;
	}
	if (patched_file.is_valid()) {
		return true;
	}
	last_error = _apply_patch();
	if (last_error != OK) {
		patched_file.unref();
		patched_data.clear();
		return false;
	}
	return true;
}

Error FileAccessPatched::open_custom(const Ref<FileAccess> &p_old_file) {
	close();
	if (p_old_file.is_null() || !p_old_file->is_open()) {
		last_error = ERR_FILE_CANT_OPEN;
		return last_error;
	}
	old_file = p_old_file;
	return OK;
}

bool FileAccessPatched::is_open() const {
	return old_file.is_valid() && old_file->is_open();
}

void FileAccessPatched::seek(uint64_t p_position) {
	if (_try_apply_patch()) {
		patched_file->seek(p_position);
	}
}

void FileAccessPatched::seek_end(int64_t p_position) {
	if (_try_apply_patch()) {
		patched_file->seek_end(p_position);
	}
}

uint64_t FileAccessPatched::get_position() const {
	return _try_apply_patch() ? patched_file->get_position() : 0;
}

uint64_t FileAccessPatched::get_length() const {
	return _try_apply_patch() ? patched_file->get_length() : 0;
}

bool FileAccessPatched::eof_reached() const {
	return _try_apply_patch() ? patched_file->eof_reached() : true;
}

int64_t FileAccessPatched::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	return _try_apply_patch() ? patched_file->get_buffer(p_dst, p_length) : 0;
}

Error FileAccessPatched::get_error() const {
	if (last_error != OK) {
		return last_error;
	}
	if (patched_file.is_null()) {
		return OK;
	}
	return patched_file->get_error();
}

void FileAccessPatched::flush() {
	if (_try_apply_patch()) {
		patched_file->flush();
	}
}

bool FileAccessPatched::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	return _try_apply_patch() ? patched_file->store_buffer(p_src, p_length) : false;
}

void FileAccessPatched::close() {
	old_file.unref();
	patched_file.unref();
	patched_data.clear();
	last_error = OK;
}

bool FileAccessPatched::file_exists(const String &p_name) {
	ERR_FAIL_COND_V(old_file.is_null(), false);
	return old_file->file_exists(p_name);
}
