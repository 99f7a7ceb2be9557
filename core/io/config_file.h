#pragma once

// Sectioned settings (section, key, value) read from and written to a small
// INI-like text whose values are in the engine's text notation, plain or
// through an encrypted file. Sections and keys keep their insertion order;
// the unnamed section always comes first and is written without a header.

#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"

class FileAccess;

class ConfigFile : public RefCounted {
	OVCLASS(ConfigFile, RefCounted);

	HashMap<String, HashMap<String, Variant>> values;
	// Whether loading may create objects and load resources named in the
	// values. Off by default: settings files and save games come from outside.
	bool allow_objects = false;

	PackedStringArray _get_sections() const;
	PackedStringArray _get_section_keys(const String &p_section) const;

	Error _load_from(const String &p_path, Ref<FileAccess> p_file);
	Error _encode(String &r_text) const;
	// Writes the text to a new file beside p_path and moves it over p_path,
	// through an encrypted file when a key or password is given.
	Error _save_through_temp(const String &p_path, const String &p_text, const Vector<uint8_t> *p_key, const String *p_password);

protected:
	static void _bind_methods();

public:
	void set_value(const String &p_section, const String &p_key, const Variant &p_value);
	Variant get_value(const String &p_section, const String &p_key, const Variant &p_default = Variant()) const;

	bool has_section(const String &p_section) const;
	bool has_section_key(const String &p_section, const String &p_key) const;

	void get_sections(List<String> *r_sections) const;
	void get_section_keys(const String &p_section, List<String> *r_keys) const;

	void erase_section(const String &p_section);
	void erase_section_key(const String &p_section, const String &p_key);

	Error save(const String &p_path);
	Error load(const String &p_path);
	Error parse(const String &p_data);
	String encode_to_text() const;

	Error load_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error load_encrypted_pass(const String &p_path, const String &p_password);

	Error save_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error save_encrypted_pass(const String &p_path, const String &p_password);

	void clear();

	// For trusted files only: lets the values create objects and load resources.
	void set_allow_objects(bool p_allow) { allow_objects = p_allow; }
	bool is_allowing_objects() const { return allow_objects; }
};
