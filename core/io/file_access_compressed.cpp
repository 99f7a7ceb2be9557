#include "core/io/file_access_compressed.h"

#include <cstring>

void FileAccessCompressed::configure(const String &p_magic, Compression::Mode p_mode, uint32_t p_block_size) {
	magic = p_magic.ascii().get_data();
	magic = (magic + "    ").substr(0, 4);
	cmode = p_mode;
	block_size = p_block_size;
}

uint64_t FileAccessCompressed::_block_capacity() const {
	return read_block_count == 1 ? read_total : block_size;
}

bool FileAccessCompressed::_load_block(uint32_t p_block) const {
	const ReadBlock &block = read_blocks[p_block];
	if (f->get_buffer(comp_buffer.ptrw(), block.csize) != int64_t(block.csize)) {
		return false;
	}
	// The last block holds the remainder; every other one a full block.
	const uint64_t expected = (p_block == read_block_count - 1) ? read_total % block_size : block_size;
	if (expected == 0) {
		// The empty block that ends every container holds nothing to decode.
		return true;
	}
	const int64_t ret = Compression::decompress(buffer.ptrw(), _block_capacity(), comp_buffer.ptr(), block.csize, cmode);
	// Less than the block's length (an error value included) is a corrupt
	// block, whatever the codec's own way of saying so. FastLZ may give more:
	// it pads short blocks to 16 bytes.
	return ret >= int64_t(expected);
}

// The most output that one byte of compressed data can give in each mode,
// rounded up: FastLZ extends a match by at most 255 bytes per byte; Deflate
// (and GZIP around it) gives at most 1032 bytes per byte; a Zstandard RLE
// block turns 4 bytes into at most 128 KiB; a Brotli meta-block gives at
// most 16 MiB and takes more than 8 bytes (some 100 bits of header, codes
// and lengths).
static uint64_t _max_expansion(Compression::Mode p_mode) {
	switch (p_mode) {
		case Compression::MODE_FASTLZ:
			return 256;
		case Compression::MODE_DEFLATE:
		case Compression::MODE_GZIP:
			return 1032;
		case Compression::MODE_ZSTD:
			return 32768;
		case Compression::MODE_BROTLI:
			return uint64_t(1) << 21;
	}
	return 0;
}

Error FileAccessCompressed::open_after_magic(Ref<FileAccess> p_base) {
	f = p_base;
	cmode = Compression::Mode(f->get_32());
	block_size = f->get_32();
	if (block_size == 0) {
		const String path = f->get_path();
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s' with block size 0, it is corrupted.", path));
	}
	if (uint32_t(cmode) > Compression::MODE_BROTLI) {
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Compressed file uses an unknown compression mode.");
	}
	read_total = f->get_32();
	const uint64_t bc = read_total / block_size + 1;

	// Every count from the header must fit in what the file holds before anything is sized by it.
	const uint64_t data_start = f->get_position() + 4 * bc;
	if (f->get_error() != OK || data_start > f->get_length()) {
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Compressed file is corrupt: its block table runs past the end of the file.");
	}
	uint64_t acc_ofs = data_start;
	uint32_t max_bs = 0;
	read_blocks.resize(bc);
	ReadBlock *blocks = read_blocks.ptrw();
	for (uint64_t i = 0; i < bc; i++) {
		blocks[i].csize = f->get_32();
		blocks[i].offset = acc_ofs;
		acc_ofs += blocks[i].csize;
		if (blocks[i].csize > max_bs) {
			max_bs = blocks[i].csize;
		}
	}
	if (acc_ofs > f->get_length()) {
		read_blocks.clear();
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Compressed file is corrupt: its blocks run past the end of the file.");
	}
	// The buffer is sized by the declared lengths: each block's (the block
	// size, the remainder for the last) must be what its compressed bytes can give.
	const uint64_t expansion = _max_expansion(cmode);
	for (uint64_t i = 0; i < bc; i++) {
		const uint64_t expected = (i == bc - 1) ? read_total % block_size : block_size;
		const uint32_t csize = blocks[i].csize; // read before the table is freed
		if (expected > uint64_t(csize) * expansion) {
			read_blocks.clear();
			f.unref();
			ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Compressed file is corrupt: block %d declares %d bytes, more than its %d compressed bytes can hold.", int64_t(i), int64_t(expected), int64_t(csize)));
		}
	}

	if (comp_buffer.resize(max_bs) != OK || buffer.resize(bc == 1 ? read_total : block_size) != OK) {
		read_blocks.clear();
		f.unref();
		ERR_FAIL_V_MSG(ERR_OUT_OF_MEMORY, "Not enough memory to read the compressed file.");
	}
	read_block_count = uint32_t(bc);
	read_block = 0;
	read_pos = 0;
	at_end = false;
	read_eof = false;
	read_block_size = read_block_count == 1 ? uint32_t(read_total) : block_size;
	read_ptr = buffer.ptrw();

	if (!_load_block(0)) {
		read_blocks.clear();
		buffer.clear();
		comp_buffer.clear();
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Compressed file is corrupt.");
	}
	return OK;
}

Error FileAccessCompressed::open_internal(const String &p_path, int p_mode_flags) {
	ERR_FAIL_COND_V(p_mode_flags == READ_WRITE, ERR_UNAVAILABLE);
	_close();
	close_error = OK;

	Error err;
	f = FileAccess::open(p_path, p_mode_flags, &err);
	if (err != OK) {
		f.unref();
		return err;
	}

	if (p_mode_flags & WRITE) {
		buffer.clear();
		writing = true;
		write_pos = 0;
		write_buffer_size = 256;
		buffer.resize(256);
		write_max = 0;
		write_ptr = buffer.ptrw();
		return OK;
	}

	char rmagic[5] = {};
	f->get_buffer(reinterpret_cast<uint8_t *>(rmagic), 4);
	rmagic[4] = 0;
	if (magic != String(rmagic)) {
		f.unref();
		return ERR_FILE_UNRECOGNIZED;
	}
	// open_after_magic reports its own failures and drops the inner file.
	return open_after_magic(f);
}

void FileAccessCompressed::_close() {
	if (f.is_null()) {
		return;
	}

	if (writing) {
		// Writes the whole container now; get_error() afterwards tells whether it reached the file.
		bool stored = f->store_buffer(reinterpret_cast<const uint8_t *>(magic.utf8().get_data()), 4);
		stored = f->store_32(cmode) && stored;
		stored = f->store_32(block_size) && stored;
		stored = f->store_32(uint32_t(write_max)) && stored;
		const uint64_t bc = write_max / block_size + 1;
		for (uint64_t i = 0; i < bc; i++) {
			stored = f->store_32(0) && stored;
		}

		Vector<uint32_t> block_sizes;
		block_sizes.resize(bc);
		Vector<uint8_t> cblock;
		cblock.resize(Compression::get_max_compressed_buffer_size(bc == 1 ? write_max : block_size, cmode));
		uint8_t *cbw = cblock.ptrw();
		const uint8_t *data = buffer.ptr();
		for (uint64_t i = 0; i < bc; i++) {
			const uint64_t bl = (i == bc - 1) ? write_max % block_size : block_size;
			const int64_t s = Compression::compress(cbw, data + block_size * i, bl, cmode);
			if (s < 0) {
				close_error = ERR_FILE_CANT_WRITE;
				buffer.clear();
				write_ptr = nullptr;
				writing = false;
				f.unref();
				ERR_FAIL_MSG("FileAccessCompressed: Error compressing data.");
			}
			stored = f->store_buffer(cbw, s) && stored;
			block_sizes.write[i] = uint32_t(s);
		}
		f->seek(16);
		for (uint64_t i = 0; i < bc; i++) {
			stored = f->store_32(block_sizes[i]) && stored;
		}
		f->seek_end();
		stored = f->store_buffer(reinterpret_cast<const uint8_t *>(magic.utf8().get_data()), 4) && stored;
		buffer.clear();
		write_ptr = nullptr;
		writing = false;
		f->close();
		if (!stored || f->get_error() != OK) {
			close_error = ERR_FILE_CANT_WRITE;
		}
	} else {
		comp_buffer.clear();
		buffer.clear();
		read_blocks.clear();
		read_ptr = nullptr;
	}
	f.unref();
}

bool FileAccessCompressed::file_exists(const String &p_name) {
	return FileAccess::open(p_name, READ).is_valid();
}

String FileAccessCompressed::get_path() const {
	return f.is_valid() ? f->get_path() : String();
}

String FileAccessCompressed::get_path_absolute() const {
	return f.is_valid() ? f->get_path_absolute() : String();
}

void FileAccessCompressed::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");

	if (writing) {
		ERR_FAIL_COND(p_position > write_max);
		write_pos = p_position;
		return;
	}
	ERR_FAIL_COND(p_position > read_total);
	if (p_position == read_total) {
		at_end = true;
		return;
	}
	at_end = false;
	read_eof = false;
	const uint32_t block_idx = uint32_t(p_position / block_size);
	if (block_idx != read_block) {
		read_block = block_idx;
		f->seek(read_blocks[read_block].offset);
		if (!_load_block(read_block)) {
			ERR_FAIL_MSG("Compressed file is corrupt.");
		}
		read_block_size = read_block == read_block_count - 1 ? uint32_t(read_total % block_size) : block_size;
	}
	read_pos = p_position % block_size;
}

void FileAccessCompressed::seek_end(int64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	if (writing) {
		seek(write_max + p_position);
	} else {
		seek(read_total + p_position);
	}
}

uint64_t FileAccessCompressed::get_position() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	if (writing) {
		return write_pos;
	}
	return uint64_t(read_block) * block_size + read_pos;
}

uint64_t FileAccessCompressed::get_length() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	return writing ? write_max : read_total;
}

bool FileAccessCompressed::eof_reached() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	return writing ? false : read_eof;
}

int64_t FileAccessCompressed::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	if (p_length == 0) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);
	ERR_FAIL_COND_V_MSG(f.is_null(), -1, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");

	if (at_end) {
		read_eof = true;
		return 0;
	}

	uint64_t copied = 0;
	while (true) {
		const uint64_t available = read_block_size > read_pos ? read_block_size - read_pos : 0;
		const uint64_t n = (p_length - copied) < available ? (p_length - copied) : available;
		if (n > 0) {
			memcpy(p_dst + copied, read_ptr + read_pos, n);
		}
		copied += n;
		read_pos += n;
		if (copied == p_length) {
			return int64_t(p_length);
		}

		// The current block is used up: move on to the next one.
		if (read_block + 1 >= read_block_count) {
			at_end = true;
			read_eof = true;
			return int64_t(copied);
		}
		read_block++;
		// Blocks lie back to back, so the inner file already stands at the next one.
		if (!_load_block(read_block)) {
			ERR_FAIL_V_MSG(-1, "Compressed file is corrupt.");
		}
		read_block_size = read_block == read_block_count - 1 ? uint32_t(read_total % block_size) : block_size;
		read_pos = 0;
	}
}

void FileAccessCompressed::flush() {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
	// All output happens at close.
}

bool FileAccessCompressed::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
	// The container's length field is 32 bits wide.
	ERR_FAIL_COND_V_MSG(write_pos + p_length > UINT32_MAX, false, "Compressed files hold less than 4 GiB of content.");

	if (write_pos + p_length > write_max) {
		write_max = write_pos + p_length;
	}
	if (write_max > write_buffer_size) {
		uint64_t size = 256;
		while (size < write_max) {
			size <<= 1;
		}
		write_buffer_size = size;
		ERR_FAIL_COND_V(buffer.resize(write_buffer_size) != OK, false);
		write_ptr = buffer.ptrw();
	}
	if (p_length > 0) {
		memcpy(write_ptr + write_pos, p_src, p_length);
	}
	write_pos += p_length;
	return true;
}

BitField<FileAccess::UnixPermissionFlags> FileAccessCompressed::do_get_unix_permissions(const String &p_file) {
	return f.is_valid() ? f->do_get_unix_permissions(p_file) : BitField<UnixPermissionFlags>(0);
}

Error FileAccessCompressed::do_set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) {
	return f.is_valid() ? f->do_set_unix_permissions(p_file, p_permissions) : FAILED;
}

bool FileAccessCompressed::do_get_hidden_attribute(const String &p_file) {
	return f.is_valid() ? f->do_get_hidden_attribute(p_file) : false;
}

Error FileAccessCompressed::do_set_hidden_attribute(const String &p_file, bool p_hidden) {
	return f.is_valid() ? f->do_set_hidden_attribute(p_file, p_hidden) : FAILED;
}

bool FileAccessCompressed::do_get_read_only_attribute(const String &p_file) {
	return f.is_valid() ? f->do_get_read_only_attribute(p_file) : false;
}

Error FileAccessCompressed::do_set_read_only_attribute(const String &p_file, bool p_ro) {
	return f.is_valid() ? f->do_set_read_only_attribute(p_file, p_ro) : FAILED;
}

uint64_t FileAccessCompressed::do_get_modified_time(const String &p_file) {
	return f.is_valid() ? FileAccess::get_modified_time(p_file) : 0;
}

uint64_t FileAccessCompressed::do_get_access_time(const String &p_file) {
	return f.is_valid() ? FileAccess::get_access_time(p_file) : 0;
}

int64_t FileAccessCompressed::do_get_size(const String &p_file) {
	return f.is_valid() ? FileAccess::get_size(p_file) : -1;
}

FileAccessCompressed::~FileAccessCompressed() {
	_close();
}
