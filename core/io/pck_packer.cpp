#include "core/io/pck_packer.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/object/class_db_binding.h"
#include "core/string/print_string.h"
#include "core/version.h"

namespace {

const char *const ZERO_KEY = "0000000000000000000000000000000000000000000000000000000000000000";

int _hex_value(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return int(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return int(p_char - 'a') + 10;
	}
	return -1;
}

// Every character a hexadecimal digit: no sign, no prefix.
bool _is_hex_key(const String &p_key) {
	const String lower = p_key.to_lower();
	for (int64_t i = 0; i < lower.length(); i++) {
		if (_hex_value(lower[i]) < 0) {
			return false;
		}
	}
	return true;
}

String _pack_relative_path(const String &p_path) {
	String path = p_path.simplify_path();
	if (path.begins_with("res://")) {
		path = path.substr(6);
	}
	return path;
}

} // namespace

void PCKPacker::_bind_methods() {
	ClassDB::bind_method(D_METHOD("pck_start", "pck_path", "alignment", "key", "encrypt_directory"), &PCKPacker::pck_start, DEFVAL(32), DEFVAL(String(ZERO_KEY)), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("add_file", "target_path", "source_path", "encrypt"), &PCKPacker::add_file, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("add_file_removal", "target_path"), &PCKPacker::add_file_removal);
	ClassDB::bind_method(D_METHOD("flush", "verbose"), &PCKPacker::flush, DEFVAL(false));
}

void PCKPacker::_pad() {
	const uint64_t pos = file->get_position();
	const uint64_t pad = (uint64_t(alignment) - pos % uint64_t(alignment)) % uint64_t(alignment);
	for (uint64_t i = 0; i < pad; i++) {
		file->store_8(0);
	}
}

Error PCKPacker::pck_start(const String &p_pck_path, int p_alignment, const String &p_key, bool p_encrypt_directory) {
	ERR_FAIL_COND_V_MSG(p_key.is_empty() || !p_key.is_valid_hex_number(false) || p_key.length() != 64 || !_is_hex_key(p_key), ERR_CANT_CREATE, "Invalid Encryption Key (must be 64 characters long).");
	ERR_FAIL_COND_V_MSG(p_alignment <= 0, ERR_CANT_CREATE, "Invalid alignment, must be greater then 0.");

	const String key_text = p_key.to_lower();
	key.resize(32);
	for (int i = 0; i < 32; i++) {
		key.write[i] = uint8_t(_hex_value(key_text[i * 2]) * 16 + _hex_value(key_text[i * 2 + 1]));
	}
	encrypt_directory = p_encrypt_directory;

	Ref<FileAccess> f = FileAccess::open(p_pck_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_CANT_CREATE, vformat("Can't open file to write: '%s'.", p_pck_path));
	file = f;
	alignment = p_alignment;

	file->store_32(PackFormat::HEADER_MAGIC);
	file->store_32(PackFormat::FORMAT_VERSION_V3);
	file->store_32(ORVEX_VERSION_MAJOR);
	file->store_32(ORVEX_VERSION_MINOR);
	file->store_32(ORVEX_VERSION_PATCH);
	file->store_32(PackFormat::REL_FILEBASE | (encrypt_directory ? PackFormat::DIR_ENCRYPTED : 0));

	file_base_position = file->get_position();
	file->store_64(0); // File base, written below.
	directory_offset_position = file->get_position();
	file->store_64(0); // Directory offset, written by flush.
	for (int i = 0; i < 16; i++) {
		file->store_32(0); // Reserved.
	}
	_pad();

	file_base = file->get_position();
	file->seek(file_base_position);
	file->store_64(file_base);
	file->seek(file_base);

	entries.clear();
	return OK;
}

Error PCKPacker::add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(!PackedData::is_pack_path(p_target_path), ERR_INVALID_PARAMETER, vformat("Refusing target path '%s': a pack holds only paths inside \"res://\".", p_target_path));

	Ref<FileAccess> f = FileAccess::open(p_source_path, FileAccess::READ);
	if (f.is_null()) {
		return ERR_FILE_CANT_OPEN;
	}

	PackerEntry pf;
	pf.path = _pack_relative_path(p_target_path);
	pf.source_path = p_source_path;
	pf.offset = file->get_position();
	pf.size = f->get_length();

	const Vector<uint8_t> data = f->get_buffer(int64_t(pf.size));
	ERR_FAIL_COND_V(uint64_t(data.size()) != pf.size, ERR_FILE_CANT_READ);
	pf.md5.resize(16);
	CryptoCore::md5(data.ptr(), uint64_t(data.size()), pf.md5.ptrw());
	pf.encrypted = p_encrypt;

	if (p_encrypt) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		ERR_FAIL_COND_V(fae.is_null(), ERR_CANT_CREATE);
		const Error err = fae->open_and_parse(file, key, FileAccessEncrypted::MODE_WRITE_AES256, false);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
		fae->store_buffer(data);
		fae->close();
	} else {
		file->store_buffer(data);
	}
	_pad();

	entries.push_back(pf);
	return OK;
}

Error PCKPacker::add_file_removal(const String &p_target_path) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(!PackedData::is_pack_path(p_target_path), ERR_INVALID_PARAMETER, vformat("Refusing target path '%s': a pack holds only paths inside \"res://\".", p_target_path));

	PackerEntry pf;
	pf.path = _pack_relative_path(p_target_path);
	pf.offset = file->get_position();
	pf.removal = true;
	pf.md5.resize(16);
	pf.md5.fill(0);
	entries.push_back(pf);
	return OK;
}

Error PCKPacker::flush(bool p_verbose) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");

	_pad();
	const uint64_t dir_offset = file->get_position();
	// The pack starts at byte 0 of its file, so the position is its own offset.
	file->seek(directory_offset_position);
	file->store_64(dir_offset);
	file->seek(dir_offset);

	file->store_32(uint32_t(entries.size()));

	Ref<FileAccess> fhead = file;
	Ref<FileAccessEncrypted> fae;
	if (encrypt_directory) {
		fae.instantiate();
		ERR_FAIL_COND_V(fae.is_null(), ERR_CANT_CREATE);
		const Error err = fae->open_and_parse(file, key, FileAccessEncrypted::MODE_WRITE_AES256, false);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
		fhead = fae;
	}

	const int64_t count = entries.size();
	for (int64_t i = 0; i < count; i++) {
		const PackerEntry &e = entries[i];
		const CharString utf8 = e.path.utf8();
		const uint32_t string_len = uint32_t(utf8.length());
		const uint32_t pad = (4 - string_len % 4) % 4;

		fhead->store_32(string_len + pad);
		fhead->store_buffer((const uint8_t *)utf8.get_data(), string_len);
		for (uint32_t j = 0; j < pad; j++) {
			fhead->store_8(0);
		}

		fhead->store_64(e.offset - file_base);
		fhead->store_64(e.size);
		fhead->store_buffer(e.md5.ptr(), 16);
		fhead->store_32((e.encrypted ? PackFormat::FILE_ENCRYPTED : 0) | (e.removal ? PackFormat::FILE_REMOVAL : 0));

		if (p_verbose) {
			print_line(vformat("[%d/%d - %d%%] PCKPacker flush: %s -> %s", i, count, i * 100 / count, e.source_path, e.path));
		}
	}

	if (fae.is_valid()) {
		fae->close();
		fae.unref();
	}
	fhead.unref();
	file->close();
	file.unref();
	return OK;
}

PCKPacker::~PCKPacker() {
	if (file.is_valid()) {
		flush(false);
	}
}
