#include "core/io/config_file.h"

#include "core/io/config_text_reader.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/object/class_db_binding.h"
#include "core/variant/variant_parser.h"

#include <random>

namespace {

// Reads tags and assignments until the end of the text, storing each value
// in the current section. What was read before a failure stays.
Error _parse_config(ConfigFile *p_config, const String &p_path, VariantParser::Stream *p_stream, bool p_allow_objects) {
	ConfigTextReader reader(p_stream);
	String section;

	while (true) {
		const Error err = reader.next(p_allow_objects);
		if (err == ERR_FILE_EOF) {
			return OK;
		}
		if (err != OK) {
			ERR_PRINT(vformat("ConfigFile parse error at %s:%d: %s.", p_path, reader.lines, reader.error_text));
			return err;
		}

		if (!reader.assign.is_empty()) {
			p_config->set_value(section, reader.assign, reader.value);
		} else if (!reader.tag.name.is_empty()) {
			section = VariantParser::section_name_from_tag(reader.tag.name, true);
		}
	}
}

} // namespace

/* Content */

void ConfigFile::set_value(const String &p_section, const String &p_key, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		// A null value erases the key, and the section once it is empty.
		HashMap<String, HashMap<String, Variant>>::Iterator section = values.find(p_section);
		if (!section) {
			return;
		}
		section->value.erase(p_key);
		if (section->value.is_empty()) {
			values.erase(p_section);
		}
		return;
	}

	HashMap<String, HashMap<String, Variant>>::Iterator section = values.find(p_section);
	if (!section) {
		// The unnamed section goes first, so its keys are written without a header.
		section = values.insert(p_section, HashMap<String, Variant>(), p_section.is_empty());
	}
	section->value[p_key] = p_value;
}

Variant ConfigFile::get_value(const String &p_section, const String &p_key, const Variant &p_default) const {
	HashMap<String, HashMap<String, Variant>>::ConstIterator section = values.find(p_section);
	if (section) {
		HashMap<String, Variant>::ConstIterator key = section->value.find(p_key);
		if (key) {
			return key->value;
		}
	}
	ERR_FAIL_COND_V_MSG(p_default.get_type() == Variant::NIL, Variant(), vformat("Couldn't find the given section \"%s\" and key \"%s\", and no default was given.", p_section, p_key));
	return p_default;
}

bool ConfigFile::has_section(const String &p_section) const {
	return values.has(p_section);
}

bool ConfigFile::has_section_key(const String &p_section, const String &p_key) const {
	HashMap<String, HashMap<String, Variant>>::ConstIterator section = values.find(p_section);
	return section && section->value.has(p_key);
}

void ConfigFile::get_sections(List<String> *r_sections) const {
	for (const KeyValue<String, HashMap<String, Variant>> &E : values) {
		r_sections->push_back(E.key);
	}
}

void ConfigFile::get_section_keys(const String &p_section, List<String> *r_keys) const {
	HashMap<String, HashMap<String, Variant>>::ConstIterator section = values.find(p_section);
	ERR_FAIL_COND_MSG(!section, vformat("Cannot get keys from nonexistent section \"%s\".", p_section));
	for (const KeyValue<String, Variant> &E : section->value) {
		r_keys->push_back(E.key);
	}
}

PackedStringArray ConfigFile::_get_sections() const {
	PackedStringArray arr;
	arr.resize(values.size());
	int i = 0;
	for (const KeyValue<String, HashMap<String, Variant>> &E : values) {
		arr.set(i++, E.key);
	}
	return arr;
}

PackedStringArray ConfigFile::_get_section_keys(const String &p_section) const {
	HashMap<String, HashMap<String, Variant>>::ConstIterator section = values.find(p_section);
	ERR_FAIL_COND_V_MSG(!section, PackedStringArray(), vformat("Cannot get keys from nonexistent section \"%s\".", p_section));
	PackedStringArray arr;
	arr.resize(section->value.size());
	int i = 0;
	for (const KeyValue<String, Variant> &E : section->value) {
		arr.set(i++, E.key);
	}
	return arr;
}

void ConfigFile::erase_section(const String &p_section) {
	ERR_FAIL_COND_MSG(!values.has(p_section), vformat("Cannot erase nonexistent section \"%s\".", p_section));
	values.erase(p_section);
}

void ConfigFile::erase_section_key(const String &p_section, const String &p_key) {
	HashMap<String, HashMap<String, Variant>>::Iterator section = values.find(p_section);
	ERR_FAIL_COND_MSG(!section, vformat("Cannot erase key \"%s\" from nonexistent section \"%s\".", p_key, p_section));
	ERR_FAIL_COND_MSG(!section->value.has(p_key), vformat("Cannot erase nonexistent key \"%s\" from section \"%s\".", p_key, p_section));
	section->value.erase(p_key);
	if (section->value.is_empty()) {
		values.erase(p_section);
	}
}

void ConfigFile::clear() {
	values.clear();
}

/* Text */

Error ConfigFile::_encode(String &r_text) const {
	r_text = String();
	bool first = true;
	for (const KeyValue<String, HashMap<String, Variant>> &E : values) {
		if (first) {
			first = false;
		} else {
			r_text += "\n";
		}
		if (!E.key.is_empty()) {
			r_text += "[" + VariantWriter::section_name_to_tag(E.key, true) + "]\n\n";
		}
		for (const KeyValue<String, Variant> &F : E.value) {
			String value_text;
			const Error err = VariantWriter::write_to_string(F.value, value_text);
			if (err != OK) {
				r_text = String();
				return err;
			}
			r_text += F.key.quote_key_if_needed() + "=" + value_text + "\n";
		}
	}
	return OK;
}

String ConfigFile::encode_to_text() const {
	String text;
	_encode(text);
	return text;
}

Error ConfigFile::parse(const String &p_data) {
	VariantParser::StreamString stream;
	stream.s = p_data;
	return _parse_config(this, "<string>", &stream, allow_objects);
}

/* Files */

Error ConfigFile::_load_from(const String &p_path, Ref<FileAccess> p_file) {
	VariantParser::StreamFile stream;
	stream.f = p_file;
	return _parse_config(this, p_path, &stream, allow_objects);
}

Error ConfigFile::load(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		return err;
	}
	return _load_from(p_path, f);
}

// The encrypted file at p_path opened for reading with p_key, or else with
// p_password; null on failure, with the reason in r_err.
static Ref<FileAccess> _open_encrypted_for_reading(const String &p_path, const Vector<uint8_t> *p_key, const String *p_password, Error &r_err) {
	r_err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &r_err);
	if (f.is_null()) {
		return Ref<FileAccess>();
	}
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	if (p_key != nullptr) {
		r_err = fae->open_and_parse(f, *p_key, FileAccessEncrypted::MODE_READ);
	} else {
		r_err = fae->open_and_parse_password(f, *p_password, FileAccessEncrypted::MODE_READ);
	}
	if (r_err != OK) {
		return Ref<FileAccess>();
	}
	return fae;
}

Error ConfigFile::load_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	Error err = OK;
	Ref<FileAccess> fae = _open_encrypted_for_reading(p_path, &p_key, nullptr, err);
	if (fae.is_null()) {
		return err;
	}
	return _load_from(p_path, fae);
}

Error ConfigFile::load_encrypted_pass(const String &p_path, const String &p_password) {
	Error err = OK;
	Ref<FileAccess> fae = _open_encrypted_for_reading(p_path, nullptr, &p_password, err);
	if (fae.is_null()) {
		return err;
	}
	return _load_from(p_path, fae);
}

Error ConfigFile::_save_through_temp(const String &p_path, const String &p_text, const Vector<uint8_t> *p_key, const String *p_password) {
	// The new content goes to a file of its own beside the old one, with a
	// name nobody can guess, and replaces the old file only once complete.
	std::random_device random;
	const uint64_t suffix = ((uint64_t)random() << 32) ^ (uint64_t)random();
	const String temp_path = p_path + ".tmp-" + String::num_uint64(suffix, 16);
	ERR_FAIL_COND_V_MSG(FileAccess::exists(temp_path), ERR_ALREADY_EXISTS, vformat("Cannot save \"%s\": the temporary file \"%s\" exists.", p_path, temp_path));

	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(temp_path, FileAccess::WRITE, &err);
	if (file.is_null()) {
		return err;
	}

	Ref<FileAccess> target = file;
	if (p_key != nullptr || p_password != nullptr) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		if (p_key != nullptr) {
			err = fae->open_and_parse(file, *p_key, FileAccessEncrypted::MODE_WRITE_AES256);
		} else {
			err = fae->open_and_parse_password(file, *p_password, FileAccessEncrypted::MODE_WRITE_AES256);
		}
		if (err != OK) {
			file->close();
			DirAccess::remove_absolute(temp_path);
			return err;
		}
		target = fae;
	}

	bool written = target->store_string(p_text);
	if (target != file) {
		// Completes the encrypted file in its base.
		target->close();
		target.unref();
	}
	file->flush();
	written = written && file->get_error() == OK;
	file->close();
	file.unref();

	if (!written) {
		DirAccess::remove_absolute(temp_path);
		ERR_FAIL_V_MSG(ERR_FILE_CANT_WRITE, vformat("Failed to write \"%s\"; the old file is left unchanged.", p_path));
	}
	err = DirAccess::rename_absolute(temp_path, p_path);
	if (err != OK) {
		DirAccess::remove_absolute(temp_path);
		ERR_FAIL_V_MSG(err, vformat("Failed to replace \"%s\" with its new content; the old file is left unchanged.", p_path));
	}
	return OK;
}

Error ConfigFile::save(const String &p_path) {
	String text;
	const Error err = _encode(text);
	if (err != OK) {
		return err;
	}
	return _save_through_temp(p_path, text, nullptr, nullptr);
}

Error ConfigFile::save_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	String text;
	const Error err = _encode(text);
	if (err != OK) {
		return err;
	}
	return _save_through_temp(p_path, text, &p_key, nullptr);
}

Error ConfigFile::save_encrypted_pass(const String &p_path, const String &p_password) {
	String text;
	const Error err = _encode(text);
	if (err != OK) {
		return err;
	}
	return _save_through_temp(p_path, text, nullptr, &p_password);
}

/* Script interface */

void ConfigFile::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_value", "section", "key", "value"), &ConfigFile::set_value);
	ClassDB::bind_method(D_METHOD("get_value", "section", "key", "default"), &ConfigFile::get_value, DEFVAL(Variant()));

	ClassDB::bind_method(D_METHOD("has_section", "section"), &ConfigFile::has_section);
	ClassDB::bind_method(D_METHOD("has_section_key", "section", "key"), &ConfigFile::has_section_key);

	ClassDB::bind_method(D_METHOD("get_sections"), &ConfigFile::_get_sections);
	ClassDB::bind_method(D_METHOD("get_section_keys", "section"), &ConfigFile::_get_section_keys);

	ClassDB::bind_method(D_METHOD("erase_section", "section"), &ConfigFile::erase_section);
	ClassDB::bind_method(D_METHOD("erase_section_key", "section", "key"), &ConfigFile::erase_section_key);

	ClassDB::bind_method(D_METHOD("load", "path"), &ConfigFile::load);
	ClassDB::bind_method(D_METHOD("parse", "data"), &ConfigFile::parse);
	ClassDB::bind_method(D_METHOD("save", "path"), &ConfigFile::save);

	ClassDB::bind_method(D_METHOD("encode_to_text"), &ConfigFile::encode_to_text);

	ClassDB::bind_method(D_METHOD("load_encrypted", "path", "key"), &ConfigFile::load_encrypted);
	ClassDB::bind_method(D_METHOD("load_encrypted_pass", "path", "password"), &ConfigFile::load_encrypted_pass);

	ClassDB::bind_method(D_METHOD("save_encrypted", "path", "key"), &ConfigFile::save_encrypted);
	ClassDB::bind_method(D_METHOD("save_encrypted_pass", "path", "password"), &ConfigFile::save_encrypted_pass);

	ClassDB::bind_method(D_METHOD("clear"), &ConfigFile::clear);
}
