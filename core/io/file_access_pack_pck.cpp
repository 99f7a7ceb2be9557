// The pack file reader: `PackedSourcePCK` mounts "OVPC" packs, and
// `FileAccessPack` serves one of their files.
//
// Layout (little-endian, positions from the pack's own magic):
//   0 "OVPC", 4 format version (2 or 3), 8/12/16 engine major/minor/patch,
//   20 pack flags (1 encrypted directory, 2 relative file base, 4 sparse),
//   24 file base (64 bits); version 3: 32 directory offset (64 bits) and 64
//   reserved bytes; version 2: 64 reserved bytes and the directory at 96.
// Directory: file count (32 bits, always plain), then per entry: path length
// (32 bits, a multiple of 4), the path padded with zeros, offset from the file
// base, size, MD5 (16 bytes), file flags (1 encrypted, 2 removal, 4 delta).
// A pack appended to another file is followed by its length (64 bits) and
// the magic again, so that it is found from the end of the file.

#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/io/file_access_patched.h"
#include "core/io/pack_key.gen.h"
#include "core/os/os.h"
#include "core/version.h"

#include <cstring>

namespace {

// Path length, offset, size, MD5 and flags of a directory entry with an empty path.
constexpr uint64_t PACK_ENTRY_MIN_SIZE = 4 + 8 + 8 + 16 + 4;

// The key of encrypted directories and entries, fixed when the program is built.
Vector<uint8_t> _pack_key() {
	Vector<uint8_t> key;
	key.resize(32);
	memcpy(key.ptrw(), ORVEX_PACK_KEY_BYTES, 32);
	return key;
}

struct ParsedEntry {
	String path;
	uint64_t offset = 0;
	uint64_t size = 0;
	uint8_t md5[16] = {};
	uint32_t flags = 0;
};

} // namespace

bool PackedSourcePCK::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return false;
	}
	const uint64_t file_length = f->get_length();

	f->seek(p_offset);
	uint32_t magic = f->get_32();

	if (magic != PackFormat::HEADER_MAGIC) {
		if (p_offset != 0) {
			ERR_FAIL_V_MSG(false, "Loading self-contained executable with offset not supported.");
		}

		bool found = false;
		const OS *os = OS::get_singleton();
		const int64_t embedded_offset = os ? os->get_embedded_pack_offset() : 0;
		if (embedded_offset > 0) {
			for (int i = 0; i < 8; i++) {
				f->seek(uint64_t(embedded_offset) + i);
				if (f->get_32() == PackFormat::HEADER_MAGIC) {
					found = true;
					break;
				}
			}
		}

		if (!found) {
			// A pack appended to another file: its length and the magic end the file.
			if (file_length < 12) {
				return false;
			}
			f->seek(file_length - 4);
			if (f->get_32() != PackFormat::HEADER_MAGIC) {
				return false;
			}
			f->seek(file_length - 12);
			const uint64_t ds = f->get_64();
			if (ds < 4 || ds > file_length - 12) {
				return false;
			}
			f->seek(f->get_position() - ds - 8);
			if (f->get_32() != PackFormat::HEADER_MAGIC) {
				return false;
			}
		}
	}

	const uint64_t pck_start_pos = f->get_position() - 4;

	const uint32_t version = f->get_32();
	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	const uint32_t ver_patch = f->get_32();

	ERR_FAIL_COND_V_MSG(version != PackFormat::FORMAT_VERSION_V2 && version != PackFormat::FORMAT_VERSION_V3, false, vformat("Pack version unsupported: %d.", version));
	ERR_FAIL_COND_V_MSG(ver_major > ORVEX_VERSION_MAJOR || (ver_major == ORVEX_VERSION_MAJOR && ver_minor > ORVEX_VERSION_MINOR), false, vformat("Pack created with a newer version of the engine: %d.%d.%d.", ver_major, ver_minor, ver_patch));

	const uint32_t pack_flags = f->get_32();
	const uint64_t file_base = f->get_64();

	const bool enc_directory = (pack_flags & PackFormat::DIR_ENCRYPTED);
	bool rel_filebase = (pack_flags & PackFormat::REL_FILEBASE);
	const bool sparse_bundle = (pack_flags & PackFormat::SPARSE_BUNDLE);

	if (version == PackFormat::FORMAT_VERSION_V3) {
		const uint64_t dir_offset = f->get_64();
		ERR_FAIL_COND_V_MSG(f->eof_reached() || dir_offset > file_length - pck_start_pos || file_length - pck_start_pos - dir_offset < 4, false, vformat("Pack '%s' is damaged: its directory lies outside the file.", p_path));
		f->seek(pck_start_pos + dir_offset);
		rel_filebase = true;
	} else {
		for (int i = 0; i < 16; i++) {
			f->get_32(); // Reserved.
		}
	}

	const uint32_t file_count = f->get_32();
	ERR_FAIL_COND_V_MSG(f->eof_reached(), false, vformat("Pack '%s' is damaged: it ends inside its header.", p_path));

	Ref<FileAccess> dir = f;
	if (enc_directory) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		ERR_FAIL_COND_V_MSG(fae.is_null(), false, "Can't open encrypted pack directory.");

		const Error err = fae->open_and_parse(f, _pack_key(), FileAccessEncrypted::MODE_READ, false);
		ERR_FAIL_COND_V_MSG(err, false, "Can't open encrypted pack directory.");
		dir = fae;
	}

	// Every count and length below is checked against the bytes that are
	// left before anything is allocated or read, and the whole directory is
	// read before anything is registered, so that a damaged pack mounts nothing.
	const uint64_t dir_end = dir->get_length();
	ERR_FAIL_COND_V_MSG(dir->get_position() > dir_end || uint64_t(file_count) > (dir_end - dir->get_position()) / PACK_ENTRY_MIN_SIZE, false, vformat("Pack '%s' is damaged: its directory is shorter than its file count.", p_path));

	const uint64_t base = (rel_filebase ? pck_start_pos : 0);
	Vector<ParsedEntry> entries;
	entries.resize(file_count);
	for (uint32_t i = 0; i < file_count; i++) {
		ParsedEntry &e = entries.write[i];
		const uint32_t sl = dir->get_32();
		const uint64_t left = dir_end - dir->get_position();
		ERR_FAIL_COND_V_MSG(left < PACK_ENTRY_MIN_SIZE - 4 || sl > left - (PACK_ENTRY_MIN_SIZE - 4), false, vformat("Pack '%s' is damaged: a path is longer than its directory.", p_path));

		Vector<uint8_t> cs;
		cs.resize(uint64_t(sl) + 1);
		dir->get_buffer(cs.ptrw(), sl);
		cs.write[sl] = 0;
		e.path = String::utf8((const char *)cs.ptr());

		e.offset = dir->get_64();
		e.size = dir->get_64();
		dir->get_buffer(e.md5, 16);
		e.flags = dir->get_32();
		ERR_FAIL_COND_V_MSG(dir->eof_reached(), false, vformat("Pack '%s' is damaged: its directory ends early.", p_path));

		if ((e.flags & PackFormat::FILE_REMOVAL) || sparse_bundle) {
			continue;
		}
		// The data of a file in the pack lies inside the file that holds it.
		const uint64_t start = base + file_base;
		ERR_FAIL_COND_V_MSG(start < base || start + e.offset < start || start + e.offset > file_length || e.size > file_length - (start + e.offset), false, vformat("Pack '%s' is damaged: the data of '%s' lies outside the file.", p_path, e.path));
	}
	dir.unref();
	f.unref();

	PackedData *packs = PackedData::get_singleton();
	ERR_FAIL_NULL_V(packs, false);
	for (const ParsedEntry &e : entries) {
		if (e.flags & PackFormat::FILE_REMOVAL) {
			packs->remove_path(e.path);
		} else {
			packs->add_path(p_path, e.path, base + file_base + e.offset, e.size, e.md5, this, p_replace_files, (e.flags & PackFormat::FILE_ENCRYPTED), sparse_bundle, (e.flags & PackFormat::FILE_DELTA));
		}
	}
	return true;
}

Ref<FileAccess> PackedSourcePCK::get_file(const String &p_path, PackedData::PackedFileEntry *p_file) {
	Ref<FileAccessPack> file = memnew(FileAccessPack(p_path, *p_file));

	PackedData *packs = PackedData::get_singleton();
	if (packs && packs->has_delta_patches(p_path)) {
		Ref<FileAccessPatched> patched;
		patched.instantiate();
		ERR_FAIL_COND_V(patched->open_custom(file) != OK, Ref<FileAccess>());
		return patched;
	}
	// A packed file whose data cannot be reached is not served: the open fails.
	if (!file->is_open()) {
		return Ref<FileAccess>();
	}
	return file;
}

/* FileAccessPack */

FileAccessPack::FileAccessPack(const String &p_path, const PackedData::PackedFileEntry &p_file) :
		entry(p_file), path(p_path) {
	if (entry.bundle) {
		// Sparse pack: the data is the loose file at the entry's own path.
		const String simplified_path = path.simplify_path();
		f = FileAccess::open(simplified_path, FileAccess::READ | FileAccess::BYPASS_PACKS);
		ERR_FAIL_COND_MSG(f.is_null(), vformat("Can't open pack-referenced file \"%s\" from sparse pack \"%s\".", simplified_path, entry.pack));
		data_offset = 0;
	} else {
		f = FileAccess::open(entry.pack, FileAccess::READ);
		ERR_FAIL_COND_MSG(f.is_null(), vformat("Can't open pack-referenced file \"%s\" from pack \"%s\".", path, entry.pack));
		f->seek(entry.offset);
		data_offset = entry.offset;
	}

	if (entry.encrypted) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		if (fae.is_null()) {
			f.unref();
			ERR_FAIL_MSG(vformat("Can't open encrypted pack-referenced file \"%s\" from pack \"%s\".", path, entry.pack));
		}
		const Error err = fae->open_and_parse(f, _pack_key(), FileAccessEncrypted::MODE_READ, false);
		if (err != OK) {
			// Never serve the ciphertext as the file's content.
			f.unref();
			ERR_FAIL_MSG(vformat("Can't open encrypted pack-referenced file \"%s\" from pack \"%s\".", path, entry.pack));
		}
		f = fae;
		data_offset = 0;
	}

	pos = 0;
	eof = false;
}

Error FileAccessPack::open_internal(const String &p_path, int p_mode_flags) {
	ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Can't open pack-referenced file.");
}

bool FileAccessPack::is_open() const {
	return f.is_valid() && f->is_open();
}

void FileAccessPack::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	eof = p_position > entry.size;
	f->seek(data_offset + p_position);
	pos = p_position;
}

void FileAccessPack::seek_end(int64_t p_position) {
	seek(entry.size + p_position);
}

int64_t FileAccessPack::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(f.is_null(), -1, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);

	if (eof) {
		return 0;
	}
	uint64_t to_read = p_length;
	if (pos > entry.size || to_read > entry.size - pos) {
		eof = true;
		to_read = pos > entry.size ? 0 : entry.size - pos;
	}
	if (to_read == 0) {
		return 0;
	}

	// What the pack file really gives is what was read: a truncated pack
	// ends the file early instead of passing off unread bytes as data.
	int64_t got = f->get_buffer(p_dst, to_read);
	if (got < 0) {
		got = 0;
	}
	if (uint64_t(got) < to_read) {
		eof = true;
	}
	pos += uint64_t(got);
	return got;
}

void FileAccessPack::set_big_endian(bool p_big_endian) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	FileAccess::set_big_endian(p_big_endian);
	f->set_big_endian(p_big_endian);
}

void FileAccessPack::flush() {
	ERR_FAIL();
}

bool FileAccessPack::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_V(false);
}

void FileAccessPack::close() {
	f.unref();
}
