#include "core/io/file_access_zip.h"

#include "core/io/zip_io.h"

#include <climits>

ZipArchive *ZipArchive::instance = nullptr;

/* The file functions through which minizip reads mounted archives. */

// Owns the archive file that minizip reads.
struct ZipArchiveFile {
	Ref<FileAccess> f;
};

static void *orvex_open(void *p_opaque, const void *p_fname, int p_mode) {
	if (p_mode & ZLIB_FILEFUNC_MODE_WRITE) {
		return nullptr;
	}
	Ref<FileAccess> f = FileAccess::open(String::utf8((const char *)p_fname), FileAccess::READ);
	ERR_FAIL_COND_V(f.is_null(), nullptr);
	ZipArchiveFile *holder = memnew(ZipArchiveFile);
	holder->f = f;
	return holder;
}

static uLong orvex_read(void *p_opaque, void *p_stream, void *p_buf, uLong p_size) {
	ZipArchiveFile *holder = (ZipArchiveFile *)p_stream;
	const int64_t read = holder->f->get_buffer((uint8_t *)p_buf, p_size);
	return read < 0 ? 0 : uLong(read);
}

static uLong orvex_write(void *p_opaque, void *p_stream, const void *p_buf, uLong p_size) {
	return 0;
}

static ZPOS64_T orvex_tell(void *p_opaque, void *p_stream) {
	ZipArchiveFile *holder = (ZipArchiveFile *)p_stream;
	return holder->f->get_position();
}

static long orvex_seek(void *p_opaque, void *p_stream, ZPOS64_T p_offset, int p_origin) {
	ZipArchiveFile *holder = (ZipArchiveFile *)p_stream;
	uint64_t pos = p_offset;
	switch (p_origin) {
		case ZLIB_FILEFUNC_SEEK_CUR:
			pos = holder->f->get_position() + p_offset;
			break;
		case ZLIB_FILEFUNC_SEEK_END:
			pos = holder->f->get_length() + p_offset;
			break;
		default:
			break;
	}
	holder->f->seek(pos);
	return 0;
}

static int orvex_close(void *p_opaque, void *p_stream) {
	ZipArchiveFile *holder = (ZipArchiveFile *)p_stream;
	memdelete(holder);
	return 0;
}

static int orvex_testerror(void *p_opaque, void *p_stream) {
	ZipArchiveFile *holder = (ZipArchiveFile *)p_stream;
	return holder->f->get_error() != OK ? 1 : 0;
}

static zlib_filefunc64_def _mount_io() {
	zlib_filefunc64_def io;
	io.opaque = nullptr;
	io.zopen64_file = orvex_open;
	io.zread_file = orvex_read;
	io.zwrite_file = orvex_write;
	io.ztell64_file = orvex_tell;
	io.zseek64_file = orvex_seek;
	io.zclose_file = orvex_close;
	io.zerror_file = orvex_testerror;
	return io;
}

/* Checks on what an archive claims. */

// The registry's form of a packed path: "res://" and the simplified path below it.
static String _entry_key(const String &p_path) {
	String path = p_path.simplify_path();
	if (path.begins_with("res://")) {
		path = path.substr(6);
	}
	return "res://" + path;
}

// Whether an entry's name stays below "res://": not absolute, and no ".."
// among its components.
static bool _is_contained_name(const String &p_name) {
	if (p_name.is_absolute_path()) {
		return false;
	}
	for (const String &part : p_name.replace_char('\\', '/').split("/")) {
		if (part == "..") {
			return false;
		}
	}
	return true;
}

// Deflate expands at most 1032 times; a stored entry not at all.
static constexpr uint64_t MAX_DEFLATE_RATIO = 1032;

// Whether the sizes that an entry claims can be true: its compressed data
// lies within the archive, and the uncompressed size is what that data can
// give. Callers size buffers by the file length, so a claim beyond these is
// refused before anything is allocated for it.
static bool _entry_sizes_fit(const unz_file_info64 &p_info, uint64_t p_archive_length) {
	if (p_info.compressed_size > p_archive_length) {
		return false;
	}
	if (p_info.compression_method == 0) {
		return p_info.uncompressed_size <= p_info.compressed_size;
	}
	return p_info.uncompressed_size / MAX_DEFLATE_RATIO <= p_info.compressed_size;
}

/* ZipArchive */

ZipArchive *ZipArchive::get_singleton() {
	if (instance == nullptr) {
		memnew(ZipArchive);
	}
	return instance;
}

bool ZipArchive::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with ZIP archives.");

	const String ext = p_path.get_extension();
	if (ext.nocasecmp_to("zip") != 0 && ext.nocasecmp_to("pcz") != 0) {
		return false;
	}

	zlib_filefunc64_def io = _mount_io();
	unzFile zfile = unzOpen2_64(p_path.utf8().get_data(), &io);
	ERR_FAIL_COND_V(!zfile, false);

	unz_global_info64 gi;
	int err = unzGetGlobalInfo64(zfile, &gi);
	if (err != UNZ_OK) {
		unzClose(zfile);
	}
	ERR_FAIL_COND_V(err != UNZ_OK, false);

	const int64_t archive_size = FileAccess::get_size(p_path);
	Package pkg;
	pkg.path = p_path;
	// When the size cannot be learnt, only the expansion of entries is checked.
	pkg.length = archive_size >= 0 ? uint64_t(archive_size) : UINT64_MAX;
	int32_t pkg_num = 0;
	{
		RWLockWrite write(lock);
		packages.push_back(pkg);
		pkg_num = int32_t(packages.size() - 1);
	}

	PackedData *packs = PackedData::get_singleton();
	const uint8_t md5[16] = {};
	for (uint64_t i = 0; i < gi.number_entry; i++) {
		if (i > 0) {
			// Move on also after an entry that could not be read; stop where
			// the directory ends, whatever count the archive gave.
			err = unzGoToNextFile(zfile);
			ERR_BREAK(err != UNZ_OK);
		}

		unz_file_info64 info;
		String name;
		err = zipio_get_current_file_info(zfile, info, name);
		ERR_CONTINUE(err != UNZ_OK);

		// Folders are implied by the paths of their files.
		if (name.ends_with("/") || name.ends_with("\\")) {
			continue;
		}
		ERR_CONTINUE_MSG(!_is_contained_name(name), vformat("Refusing entry '%s' of ZIP archive '%s': its path leads outside \"res://\".", name, p_path));
		ERR_CONTINUE_MSG(!_entry_sizes_fit(info, pkg.length), vformat("Refusing entry '%s' of ZIP archive '%s': its sizes do not fit the archive.", name, p_path));

		const String path = _entry_key(name);
		if (path == "res://") {
			continue;
		}

		File f;
		f.package = pkg_num;
		err = unzGetFilePos64(zfile, &f.file_pos);
		ERR_CONTINUE(err != UNZ_OK);
		{
			// Without the replace flag an earlier archive keeps its entry,
			// as the registry keeps its file.
			RWLockWrite write(lock);
			if (p_replace_files || !files.has(path)) {
				files.insert(path, f);
			}
		}
		if (packs) {
			packs->add_path(p_path, path, 1, info.uncompressed_size, md5, this, p_replace_files, false);
		}
	}

	unzClose(zfile);
	return true;
}

Ref<FileAccess> ZipArchive::get_file(const String &p_path, PackedData::PackedFileEntry *p_file) {
	Ref<FileAccessZip> f = memnew(FileAccessZip);
	// An entry that will not open is no file: the open fails.
	if (f->open_internal(p_path, FileAccess::READ) != OK) {
		return Ref<FileAccess>();
	}
	return f;
}

unzFile ZipArchive::get_file_handle(const String &p_file, uint64_t *r_archive_length) const {
	File file;
	Package pkg;
	{
		RWLockRead read(lock);
		const File *found = files.getptr(_entry_key(p_file));
		ERR_FAIL_COND_V_MSG(!found, nullptr, vformat("File '%s' doesn't exist.", p_file));
		file = *found;
		pkg = packages[file.package];
	}

	zlib_filefunc64_def io = _mount_io();
	unzFile pkg_file = unzOpen2_64(pkg.path.utf8().get_data(), &io);
	ERR_FAIL_COND_V_MSG(!pkg_file, nullptr, vformat("Cannot open file '%s'.", pkg.path));

	if (unzGoToFilePos64(pkg_file, &file.file_pos) != UNZ_OK || unzOpenCurrentFile(pkg_file) != UNZ_OK) {
		unzClose(pkg_file);
		ERR_FAIL_V(nullptr);
	}
	if (r_archive_length) {
		*r_archive_length = pkg.length;
	}
	return pkg_file;
}

void ZipArchive::close_handle(unzFile p_file) {
	ERR_FAIL_NULL_MSG(p_file, "Cannot close a file if none is open.");
	unzCloseCurrentFile(p_file);
	unzClose(p_file);
}

ZipArchive::ZipArchive() {
	instance = this;
}

ZipArchive::~ZipArchive() {
	if (instance == this) {
		instance = nullptr;
	}
}

/* FileAccessZip */

Error FileAccessZip::open_internal(const String &p_path, int p_mode_flags) {
	close();

	ERR_FAIL_COND_V(p_mode_flags & FileAccess::WRITE, FAILED);
	ZipArchive *arch = ZipArchive::get_singleton();
	ERR_FAIL_NULL_V(arch, FAILED);
	uint64_t archive_length = 0;
	zfile = arch->get_file_handle(p_path, &archive_length);
	ERR_FAIL_NULL_V(zfile, FAILED);

	const int err = unzGetCurrentFileInfo64(zfile, &file_info, nullptr, 0, nullptr, 0, nullptr, 0);
	if (err != UNZ_OK) {
		close();
	}
	ERR_FAIL_COND_V(err != UNZ_OK, FAILED);
	// The archive may have changed since it was mounted.
	if (!_entry_sizes_fit(file_info, archive_length)) {
		close();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Cannot open '%s': its sizes do not fit its ZIP archive.", p_path));
	}

	pos = 0;
	at_eof = false;
	entry_finished = false;
	corrupt = false;
	return OK;
}

void FileAccessZip::_finish_entry() const {
	entry_finished = true;
	const int err = unzCloseCurrentFile(zfile);
	if (pos < file_info.uncompressed_size) {
		corrupt = true;
		ERR_FAIL_MSG("ZIP entry ends before its recorded size: the archive is truncated or corrupt.");
	}
	if (err == UNZ_CRCERROR) {
		corrupt = true;
		ERR_FAIL_MSG("ZIP entry does not match its CRC: the archive is corrupt.");
	}
}

int64_t FileAccessZip::_read(uint8_t *p_dst, uint64_t p_length) const {
	if (corrupt) {
		return -1;
	}
	uint64_t done = 0;
	while (done < p_length && !entry_finished) {
		const unsigned chunk = (unsigned)MIN(p_length - done, (uint64_t)INT_MAX);
		const int read = unzReadCurrentFile(zfile, p_dst + done, chunk);
		if (read < 0) {
			corrupt = true;
			at_eof = true;
		}
		ERR_FAIL_COND_V(read < 0, read);
		done += uint64_t(read);
		pos += uint64_t(read);
		// minizip gives 0 once the data ends, which must be at the recorded size.
		if (read == 0 || pos >= file_info.uncompressed_size) {
			_finish_entry();
		}
	}
	return corrupt ? -1 : int64_t(done);
}

void FileAccessZip::seek(uint64_t p_position) {
	ERR_FAIL_NULL(zfile);
	// minizip cannot move inside an entry: going back reopens the entry, and
	// going forward decodes and drops the bytes in between.
	const uint64_t target = MIN(p_position, (uint64_t)file_info.uncompressed_size);
	if (target < pos) {
		if (!entry_finished) {
			unzCloseCurrentFile(zfile);
		}
		pos = 0;
		entry_finished = false;
		corrupt = false;
		if (unzOpenCurrentFile(zfile) != UNZ_OK) {
			entry_finished = true;
			corrupt = true;
			ERR_FAIL_MSG("Cannot reopen the ZIP entry to seek in it.");
		}
	}
	uint8_t scratch[16384];
	while (pos < target && !entry_finished && !corrupt) {
		if (_read(scratch, MIN(target - pos, (uint64_t)sizeof(scratch))) <= 0) {
			break;
		}
	}
	at_eof = false;
}

void FileAccessZip::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(zfile);
	seek(file_info.uncompressed_size + p_position);
}

uint64_t FileAccessZip::get_position() const {
	ERR_FAIL_NULL_V(zfile, 0);
	return pos;
}

uint64_t FileAccessZip::get_length() const {
	ERR_FAIL_NULL_V(zfile, 0);
	return file_info.uncompressed_size;
}

bool FileAccessZip::eof_reached() const {
	ERR_FAIL_NULL_V(zfile, true);
	return at_eof;
}

int64_t FileAccessZip::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
	ERR_FAIL_NULL_V(zfile, -1);

	if (corrupt) {
		return -1;
	}
	at_eof = pos >= file_info.uncompressed_size;
	if (at_eof) {
		return 0;
	}
	const int64_t read = _read(p_dst, p_length);
	if (read >= 0 && uint64_t(read) < p_length) {
		at_eof = true;
	}
	return read;
}

Error FileAccessZip::get_error() const {
	if (!zfile) {
		return ERR_UNCONFIGURED;
	}
	if (corrupt) {
		return ERR_FILE_CORRUPT;
	}
	return at_eof ? ERR_FILE_EOF : OK;
}

void FileAccessZip::flush() {
	ERR_FAIL();
}

bool FileAccessZip::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_V(false);
}

void FileAccessZip::close() {
	if (!zfile) {
		return;
	}
	ZipArchive::close_handle(zfile);
	zfile = nullptr;
}

FileAccessZip::~FileAccessZip() {
	close();
}
