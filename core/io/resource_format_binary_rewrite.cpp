// Rewriting binary resource files without building their resources: the
// paths of the files they reference, and the unique id in the header. Each
// rewrite copies the file field by field into a temporary file beside it and
// renames the copy over the original only when the whole copy was written;
// a source that is short or corrupt is refused and left as it was.

#include "core/io/resource_format_binary.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_compressed.h"
#include "core/version.h"

#include <cstring>

typedef ResourceFormatBinary RFB;

namespace {

String _engine_version_text() {
	return vformat("%d.%d", ORVEX_VERSION_MAJOR, ORVEX_VERSION_MINOR);
}

// The reading and writing halves of one copy. A length or count that the rest
// of the source cannot hold marks the copy bad; nothing is sized by it.
struct BinaryCopy {
	Ref<FileAccess> f;
	Ref<FileAccess> fw;
	// Taken once: asking a file for its length may clear its end-of-file state.
	uint64_t length = 0;
	bool bad = false;
	Vector<char> buf;

	bool fits(uint64_t p_count, uint64_t p_item_size) {
		const uint64_t pos = f->get_position();
		const uint64_t left = pos < length ? length - pos : 0;
		if (p_item_size != 0 && p_count > left / p_item_size) {
			bad = true;
		}
		return !bad;
	}

	// The raw bytes of one stored string; false when they run past the end.
	bool read_raw(uint32_t &r_len) {
		r_len = f->get_32();
		if ((r_len & 0x80000000) || !fits(r_len, 1)) {
			bad = true;
			r_len = 0;
			return false;
		}
		if ((uint32_t)buf.size() < r_len) {
			buf.resize(r_len);
		}
		if (r_len > 0 && f->get_buffer(reinterpret_cast<uint8_t *>(buf.ptrw()), r_len) != (int64_t)r_len) {
			bad = true;
			return false;
		}
		return true;
	}

	String read_file_string() {
		uint32_t len = 0;
		if (!read_raw(len) || len == 0) {
			return String();
		}
		String s;
		s.append_utf8(buf.ptr(), (int64_t)strnlen(buf.ptr(), len));
		return s;
	}

	void save_string(const String &p_string) {
		const CharString utf8 = p_string.utf8();
		fw->store_32(uint32_t(utf8.length() + 1));
		fw->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length() + 1);
	}

	void copy_string() {
		save_string(read_file_string());
	}

	// Copies a string byte for byte, so that its size does not change.
	void copy_raw_string() {
		uint32_t len = 0;
		read_raw(len);
		fw->store_32(len);
		fw->store_buffer(reinterpret_cast<const uint8_t *>(buf.ptr()), len);
	}

	// Copies everything up to the end of the source; it must end with the trailing magic.
	void copy_rest() {
		uint8_t chunk[16384];
		uint8_t tail[4] = {};
		uint64_t total = 0;
		while (true) {
			const int64_t got = f->get_buffer(chunk, sizeof(chunk));
			if (got <= 0) {
				break;
			}
			fw->store_buffer(chunk, got);
			for (int64_t i = MAX(got - 4, (int64_t)0); i < got; i++) {
				memmove(tail, tail + 1, 3);
				tail[3] = chunk[i];
			}
			total += got;
			if (got < (int64_t)sizeof(chunk)) {
				break;
			}
		}
		if (total < 4 || memcmp(tail, "RSRC", 4) != 0) {
			bad = true;
		}
	}

	bool write_failed() const {
		const Error err = fw->get_error();
		return err != OK && err != ERR_FILE_EOF;
	}
};

bool _is_magic(const uint8_t *p_header, const char *p_magic) {
	return memcmp(p_header, p_magic, 4) == 0;
}

// Opens the copy beside the source: compressed when the source is.
Error _open_copy(const String &p_path, bool p_compressed, Ref<FileAccess> &r_fw) {
	if (p_compressed) {
		Ref<FileAccessCompressed> facw;
		facw.instantiate();
		facw->configure("RSCC", Compression::MODE_ZSTD, 4096);
		const Error err = facw->open_internal(p_path, FileAccess::WRITE);
		if (err == OK) {
			r_fw = facw;
		}
		return err;
	}
	Error err = OK;
	r_fw = FileAccess::open(p_path, FileAccess::WRITE, &err);
	if (r_fw.is_valid()) {
		r_fw->store_buffer(reinterpret_cast<const uint8_t *>("RSRC"), 4);
	}
	return err;
}

// What the start of a copy read from the source.
struct CopyStart {
	bool compressed = false;
	bool big_endian = false;
	uint32_t ver_major = 0;
	uint32_t ver_minor = 0;
	uint32_t ver_format = 0;
	// The format predates copying field by field; nothing was copied and the
	// copy file is gone.
	bool too_old = false;
};

// Opens the source and begins its copy at p_temp_path: checks the magic,
// creates the copy (compressed when the source is), copies the byte-order and
// real-size words and reads the version words. A source of neither magic
// answers ERR_FILE_UNRECOGNIZED, reported when p_report_unrecognized.
Error _start_copy(const String &p_path, const String &p_temp_path, bool p_report_unrecognized, BinaryCopy &r_copy, CopyStart &r_start) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));

	uint8_t header[4] = {};
	f->get_buffer(header, 4);
	r_start.compressed = _is_magic(header, "RSCC");
	if (r_start.compressed) {
		Ref<FileAccessCompressed> facr;
		facr.instantiate();
		facr->configure("RSCC");
		Error err = facr->open_after_magic(f);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", p_path));
		f = facr;

		err = _open_copy(p_temp_path, true, r_copy.fw);
		ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, vformat("Cannot create file '%s'.", p_temp_path));
	} else if (_is_magic(header, "RSRC")) {
		Ref<FileAccess> fw;
		_open_copy(p_temp_path, false, fw);
		ERR_FAIL_COND_V_MSG(fw.is_null(), ERR_CANT_CREATE, vformat("Cannot create file '%s'.", p_temp_path));
		r_copy.fw = fw;
	} else if (p_report_unrecognized) {
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unrecognized binary resource file '%s'.", p_path));
	} else {
		return ERR_FILE_UNRECOGNIZED;
	}
	r_copy.f = f;
	r_copy.length = f->get_length();

	r_start.big_endian = f->get_32();
	const bool use_real64 = f->get_32();
	f->set_big_endian(r_start.big_endian);
	r_copy.fw->store_32(r_start.big_endian ? 1 : 0);
	r_copy.fw->store_32(use_real64 ? 1 : 0);
	r_copy.fw->set_big_endian(r_start.big_endian);

	r_start.ver_major = f->get_32();
	r_start.ver_minor = f->get_32();
	r_start.ver_format = f->get_32();

	if (r_start.ver_format < RFB::FORMAT_VERSION_CAN_RENAME_DEPS) {
		r_copy.fw.unref();
		r_copy.f.unref();
		DirAccess::remove_absolute(p_temp_path);
		r_start.too_old = true;
		return OK;
	}
	return OK;
}

// Closes the copy and renames it over the source in one step.
Error _replace_with_copy(BinaryCopy &p_copy, const String &p_path, const String &p_temp_path, bool p_compressed) {
	p_copy.fw->seek_end();
	const int64_t written = (int64_t)p_copy.fw->get_position();
	p_copy.fw->flush();
	if (p_copy.write_failed()) {
		return ERR_CANT_CREATE; // The copy stays behind; the source is untouched.
	}
	p_copy.fw.unref();
	p_copy.f.unref();
	// Closing may fail to write the last bytes without saying so: a plain
	// copy must hold every byte before it replaces the source.
	if (!p_compressed && FileAccess::get_size(p_temp_path) != written) {
		DirAccess::remove_absolute(p_temp_path);
		ERR_FAIL_V_MSG(ERR_CANT_CREATE, vformat("Failed to write the rewritten copy of '%s'; the file is left unchanged.", p_path));
	}
	const Error err = DirAccess::rename_absolute(p_temp_path, p_path);
	if (err != OK) {
		DirAccess::remove_absolute(p_temp_path);
		ERR_FAIL_V_MSG(ERR_CANT_CREATE, vformat("Cannot replace '%s' with its rewritten copy; the file is left unchanged.", p_path));
	}
	return OK;
}

// Drops a copy made from a source that turned out short or corrupt.
Error _refuse_corrupt_source(BinaryCopy &p_copy, const String &p_path, const String &p_temp_path) {
	p_copy.fw.unref();
	p_copy.f.unref();
	DirAccess::remove_absolute(p_temp_path);
	ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Binary resource file '%s' is truncated or corrupt; it is left unchanged.", p_path));
}

} // namespace

Error ResourceFormatLoaderBinary::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	const String temp_path = p_path + ".depren";
	const String base = p_path.get_base_dir();
	BinaryCopy copy;
	CopyStart start;
	const Error start_err = _start_copy(p_path, temp_path, true, copy, start);
	if (start_err != OK) {
		return start_err;
	}
	if (start.too_old) {
		// Too old to copy field by field: load with the new paths and save again.
		WARN_PRINT(vformat("This file is old, so it can't refactor dependencies, opening and resaving '%s'.", p_path));

		Error err = OK;
		Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));

		Ref<Resource> res;
		{
			ResourceLoaderBinary loader;
			ProjectSettings *settings = ProjectSettings::get_singleton();
			loader.set_local_path(settings ? settings->localize_path(p_path) : p_path);
			loader.set_remaps(p_map);
			loader.open(f);
			err = loader.load();
			ERR_FAIL_COND_V(err != OK, ERR_FILE_CORRUPT);
			res = loader.get_resource();
		}
		ERR_FAIL_COND_V(res.is_null(), ERR_FILE_CORRUPT);
		ERR_FAIL_NULL_V(ResourceFormatSaverBinary::singleton, ERR_UNAVAILABLE);
		return ResourceFormatSaverBinary::singleton->save(res, p_path);
	}
	Ref<FileAccess> f = copy.f;
	Ref<FileAccess> &fw = copy.fw;
	const bool compressed = start.compressed;

	if (start.ver_format > RFB::FORMAT_VERSION || start.ver_major > RFB::ENGINE_VERSION_MAJOR) {
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which are not supported by your engine version (%s).", p_path, start.ver_format, start.ver_major, start.ver_minor, _engine_version_text()));
	}
	fw->store_32(start.ver_major);
	fw->store_32(start.ver_minor);
	fw->store_32(start.ver_format);

	copy.copy_string(); // Class name.

	// Patched at the end, when the size difference is known.
	const uint64_t md_at = fw->get_position();
	const uint64_t importmd_ofs = f->get_64();
	fw->store_64(0);

	const uint32_t flags = f->get_32();
	const bool using_uids = flags & RFB::HEADER_FLAG_UIDS;
	fw->store_32(flags);
	fw->store_64(f->get_64()); // Unique id.

	if (flags & RFB::HEADER_FLAG_SCRIPT_CLASS) {
		copy.copy_string();
	}

	for (uint32_t i = 0; i < RFB::RESERVED_FIELDS; i++) {
		fw->store_32(0);
		f->get_32();
	}

	// String table.
	const uint32_t string_table_size = f->get_32();
	fw->store_32(string_table_size);
	if (copy.fits(string_table_size, 4)) {
		for (uint32_t i = 0; i < string_table_size && !copy.bad; i++) {
			copy.copy_string();
		}
	}

	// External table: the entries this rewrite is for.
	const uint32_t ext_resources_size = copy.bad ? 0 : f->get_32();
	fw->store_32(ext_resources_size);
	ResourceUID *uids = ResourceUID::get_singleton();
	if (copy.fits(ext_resources_size, using_uids ? 16 : 8)) {
		for (uint32_t i = 0; i < ext_resources_size && !copy.bad; i++) {
			const String type = copy.read_file_string();
			String path = copy.read_file_string();

			if (using_uids) {
				const ResourceUID::ID uid = f->get_64();
				if (uid != ResourceUID::INVALID_ID && uids && uids->has_id(uid)) {
					// The registered path is the one that the map names.
					path = uids->get_id_path(uid);
				}
			}

			bool relative = false;
			if (!path.contains("://") && path.is_relative_path()) {
				path = base.path_join(path).simplify_path();
				relative = true;
			}

			if (p_map.has(path)) {
				path = p_map[path];
			}

			const String full_path = path;
			if (relative) {
				// Written back in the form it was stored in.
				path = base.relative_path_to_file(path);
			}

			copy.save_string(type);
			copy.save_string(path);

			if (using_uids) {
				fw->store_64(uint64_t(ResourceSaver::get_resource_id_for_path(full_path, false)));
			}
		}
	}

	const int64_t size_diff = (int64_t)fw->get_position() - (int64_t)f->get_position();

	// Internal table: offsets move with the size difference.
	const uint32_t int_resources_size = copy.bad ? 0 : f->get_32();
	fw->store_32(int_resources_size);
	if (copy.fits(int_resources_size, 12)) {
		for (uint32_t i = 0; i < int_resources_size && !copy.bad; i++) {
			copy.copy_raw_string();
			const uint64_t offset = f->get_64();
			fw->store_64(offset + size_diff);
		}
	}

	if (copy.bad || f->eof_reached()) {
		return _refuse_corrupt_source(copy, p_path, temp_path);
	}

	copy.copy_rest();
	if (copy.bad) {
		return _refuse_corrupt_source(copy, p_path, temp_path);
	}

	// A file without import metadata keeps the offset 0.
	fw->seek(md_at);
	fw->store_64(importmd_ofs != 0 ? importmd_ofs + size_diff : 0);

	return _replace_with_copy(copy, p_path, temp_path, compressed);
}

Error ResourceWriterBinary::set_uid(const String &p_path, ResourceUID::ID p_uid) {
	const String temp_path = p_path + ".uidren";
	base_dir = p_path.get_base_dir();
	BinaryCopy copy;
	CopyStart start;
	const Error start_err = _start_copy(p_path, temp_path, false, copy, start);
	if (start_err != OK) {
		return start_err;
	}
	if (start.too_old) {
		WARN_PRINT(vformat("This file is old, so it does not support UIDs, opening and resaving '%s'.", p_path));
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> f = copy.f;
	Ref<FileAccess> &fw = copy.fw;
	const bool compressed = start.compressed;
	big_endian = start.big_endian;

	if (start.ver_format > RFB::FORMAT_VERSION || start.ver_major > RFB::ENGINE_VERSION_MAJOR) {
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which are not supported by your engine version (%s).", p_path, start.ver_format, start.ver_major, start.ver_minor, _engine_version_text()));
	}
	fw->store_32(start.ver_major);
	fw->store_32(start.ver_minor);
	fw->store_32(start.ver_format);

	copy.copy_string(); // Class name.
	fw->store_64(f->get_64()); // Import metadata offset.

	const uint32_t flags = f->get_32();
	f->get_64(); // The old id.
	fw->store_32(flags | RFB::HEADER_FLAG_UIDS);
	fw->store_64(uint64_t(p_uid));

	if (flags & RFB::HEADER_FLAG_SCRIPT_CLASS) {
		copy.copy_string();
	}

	if (!(flags & RFB::HEADER_FLAG_UIDS)) {
		// With the flag on, every external entry must carry an id: the tables
		// are copied with an invalid id added to each entry, and the bodies
		// move by the size of those ids.
		for (uint32_t i = 0; i < RFB::RESERVED_FIELDS; i++) {
			fw->store_32(f->get_32());
		}
		const uint32_t string_table_size = f->get_32();
		fw->store_32(string_table_size);
		if (copy.fits(string_table_size, 4)) {
			for (uint32_t i = 0; i < string_table_size && !copy.bad; i++) {
				copy.copy_raw_string();
			}
		}
		const uint32_t ext_resources_size = copy.bad ? 0 : f->get_32();
		fw->store_32(ext_resources_size);
		if (copy.fits(ext_resources_size, 8)) {
			for (uint32_t i = 0; i < ext_resources_size && !copy.bad; i++) {
				copy.copy_raw_string(); // Class name.
				copy.copy_raw_string(); // Path.
				fw->store_64(uint64_t(ResourceUID::INVALID_ID));
			}
		}
		const int64_t size_diff = int64_t(ext_resources_size) * 8;
		const uint32_t int_resources_size = copy.bad ? 0 : f->get_32();
		fw->store_32(int_resources_size);
		if (copy.fits(int_resources_size, 12)) {
			for (uint32_t i = 0; i < int_resources_size && !copy.bad; i++) {
				copy.copy_raw_string();
				fw->store_64(f->get_64() + size_diff);
			}
		}
	}

	if (copy.bad || f->eof_reached()) {
		return _refuse_corrupt_source(copy, p_path, temp_path);
	}

	copy.copy_rest();
	if (copy.bad) {
		return _refuse_corrupt_source(copy, p_path, temp_path);
	}

	return _replace_with_copy(copy, p_path, temp_path, compressed);
}
