// The settings files: "project.orvex" and "override.cfg" in text form,
// "project.binary" in binary form (magic "ECFG"), their loaders, the
// conversions of older text files, and the savers.
//
// A file is saved by writing a new file beside the old one and renaming it
// over the old one, so that a failure leaves the old file whole.

#include "core/config/project_settings.h"

#include "core/io/config_text_reader.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/marshalls.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_parser.h"

#include <algorithm>
#include <random>
#include <vector>

struct ProjectSettings::SaveSection {
	String name;
	Vector<String> keys; // Full setting names, in file order.
};

namespace {

// Opens a new file beside p_path, under a name nobody can guess, for the
// content that will replace p_path.
Ref<FileAccess> open_replacement(const String &p_path, String &r_temp_path, Error &r_error) {
	std::random_device random;
	const uint64_t suffix = ((uint64_t)random() << 32) ^ (uint64_t)random();
	r_temp_path = p_path + ".tmp-" + String::num_uint64(suffix, 16);
	if (FileAccess::exists(r_temp_path)) {
		r_error = ERR_ALREADY_EXISTS;
		return Ref<FileAccess>();
	}
	return FileAccess::open(r_temp_path, FileAccess::WRITE, &r_error);
}

// Writes the content to the new file and renames it over p_path; on any
// failure the new file is removed and p_path is left as it was.
Error finish_replacement(Ref<FileAccess> &p_file, const String &p_temp_path, const String &p_path, const uint8_t *p_data, uint64_t p_size) {
	bool written = p_file->store_buffer(p_data, p_size);
	p_file->flush();
	written = written && p_file->get_error() == OK;
	p_file->close();
	p_file.unref();
	if (!written) {
		DirAccess::remove_absolute(p_temp_path);
		ERR_FAIL_V_MSG(ERR_FILE_CANT_WRITE, vformat("Failed to write '%s'; the old file is left unchanged.", p_path));
	}
	const Error err = DirAccess::rename_absolute(p_temp_path, p_path);
	if (err != OK) {
		DirAccess::remove_absolute(p_temp_path);
		ERR_FAIL_V_MSG(err, vformat("Failed to replace '%s' with its new content; the old file is left unchanged.", p_path));
	}
	return OK;
}

void append_uint32(Vector<uint8_t> &r_data, uint32_t p_value) {
	uint8_t bytes[4];
	encode_uint32(p_value, bytes);
	for (uint8_t byte : bytes) {
		r_data.push_back(byte);
	}
}

} // namespace

/*************************************************************************/
/*  Loading                                                              */
/*************************************************************************/

Error ProjectSettings::_load_settings_text(const String &p_path) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		return ERR_FILE_NOT_FOUND;
	}

	ConfigTextReader reader(f);
	const String &assign = reader.assign;
	const Variant &value = reader.value;
	String section;
	int config_version = 0;

	while (true) {
		// Objects are allowed, as in the binary form: input actions hold events.
		err = reader.next(true);
		if (err == ERR_FILE_EOF) {
			_convert_old_settings(config_version);
			const uint64_t modified = FileAccess::get_modified_time(get_resource_path().path_join("project.orvex"));
			MutexLock lock(mutex);
			last_save_time = modified;
			return OK;
		}
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Error parsing '%s' at line %d: %s File might be corrupted.", p_path, reader.lines, reader.error_text));

		if (!assign.is_empty()) {
			if (section.is_empty() && assign == "config_version") {
				config_version = value;
				ERR_FAIL_COND_V_MSG(config_version > CONFIG_VERSION, ERR_FILE_CANT_OPEN, vformat("Can't open project at '%s', its `config_version` (%d) is from a more recent and incompatible version of the engine. Expected config version: %d.", p_path, config_version, CONFIG_VERSION));
			} else if (section.is_empty() && assign == "custom_features") {
				// The features line that the text writer puts at the top
				// declares feature tags, as the binary form's entry does.
				set("_custom_features", value);
			} else if (section.is_empty()) {
				set(assign, value);
			} else {
				set(section + "/" + assign, value);
			}
		} else if (!reader.tag.name.is_empty()) {
			section = VariantParser::section_name_from_tag(reader.tag.name);
		}
	}
}

Error ProjectSettings::_load_settings_binary(const String &p_path) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (err != OK) {
		return err;
	}

	uint8_t hdr[4] = {};
	f->get_buffer(hdr, 4);
	ERR_FAIL_COND_V_MSG((hdr[0] != 'E' || hdr[1] != 'C' || hdr[2] != 'F' || hdr[3] != 'G'), ERR_FILE_CORRUPT, "Corrupted header in binary project.binary (not ECFG).");

	// Every length is checked against what the file still holds before
	// anything is read or allocated.
	const uint64_t file_length = f->get_length();
	ERR_FAIL_COND_V_MSG(file_length - f->get_position() < 4, ERR_FILE_CORRUPT, vformat("Truncated binary project file '%s'.", p_path));
	const uint32_t count = f->get_32();

	for (uint32_t i = 0; i < count; i++) {
		uint64_t remaining = file_length - f->get_position();
		ERR_FAIL_COND_V_MSG(remaining < 4, ERR_FILE_CORRUPT, vformat("Truncated binary project file '%s'.", p_path));
		const uint32_t key_length = f->get_32();
		remaining -= 4;
		ERR_FAIL_COND_V_MSG(key_length > remaining, ERR_FILE_CORRUPT, vformat("Truncated binary project file '%s'.", p_path));
		Vector<uint8_t> key_bytes;
		key_bytes.resize(key_length);
		f->get_buffer(key_bytes.ptrw(), key_length);
		const String key = String::utf8((const char *)key_bytes.ptr(), key_length);
		remaining -= key_length;

		ERR_FAIL_COND_V_MSG(remaining < 4, ERR_FILE_CORRUPT, vformat("Truncated binary project file '%s'.", p_path));
		const uint32_t value_length = f->get_32();
		remaining -= 4;
		ERR_FAIL_COND_V_MSG(value_length > remaining, ERR_FILE_CORRUPT, vformat("Truncated binary project file '%s'.", p_path));
		Vector<uint8_t> value_bytes;
		value_bytes.resize(value_length);
		f->get_buffer(value_bytes.ptrw(), value_length);

		// Values may hold objects: the input map's actions keep their events
		// here, and the project's files are as trusted as its scripts.
		Variant value;
		err = decode_variant(value, value_bytes.ptr(), value_length, nullptr, true);
		ERR_CONTINUE_MSG(err != OK, vformat("Error decoding property: '%s'.", key));
		set(key, value);
	}
	return OK;
}

Error ProjectSettings::_load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path) {
	Error err = _load_settings_binary(p_bin_path);
	if (err == OK) {
		return OK;
	}
	if (err != ERR_FILE_NOT_FOUND) {
		ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_bin_path, err));
	}

	err = _load_settings_text(p_text_path);
	if (err == OK) {
		// Projects made by engine versions up to 4.5 keep the skeleton
		// default that they were made with.
		const PackedStringArray features = get_setting("application/config/features", PackedStringArray());
		for (const String &feature : features) {
			if (feature.contains_char('.') && feature.get_slice_count(".") == 2) {
				if (feature.get_slicec('.', 0).to_int() == 4 && feature.get_slicec('.', 1).to_int() <= 5) {
					set_setting("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", true);
				}
				break;
			}
		}
		return OK;
	}
	if (err != ERR_FILE_NOT_FOUND) {
		ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_text_path, err));
	}
	return err;
}

void ProjectSettings::_convert_old_settings(int p_config_version) {
	if (p_config_version <= 3) {
		// Actions were arrays of events; they gained a dead zone.
		MutexLock lock(mutex);
		WriteLock props_write(props_lock);
		for (KeyValue<StringName, SettingRecord> &E : props) {
			if (String(E.key).begins_with("input/") && E.value.value.get_type() == Variant::ARRAY) {
				Dictionary action;
				action["deadzone"] = Variant(0.5);
				action["events"] = E.value.value;
				E.value.value = action;
			}
		}
	} else if (p_config_version <= 6) {
		if (has_setting("application/boot_splash/fullsize")) {
			const bool fullsize = get_setting("application/boot_splash/fullsize");
			set_setting("application/boot_splash/stretch_mode", fullsize ? 1 : 0);
			set_setting("application/boot_splash/fullsize", Variant());
		}
	}
}

/*************************************************************************/
/*  Saving                                                               */
/*************************************************************************/

Error ProjectSettings::save() {
	const String path = get_resource_path().path_join("project.orvex");
	const Error err = save_custom(path);
	if (err == OK) {
		MutexLock lock(mutex);
		last_save_time = FileAccess::get_modified_time(path);
	}
	return err;
}

uint64_t ProjectSettings::get_last_saved_time() const {
	MutexLock lock(mutex);
	return last_save_time;
}

Error ProjectSettings::save_custom(const String &p_path, const HashMap<String, Variant> &p_custom, const Vector<String> &p_custom_features, bool p_merge_with_current) {
	ERR_FAIL_COND_V_MSG(p_path.is_empty(), ERR_INVALID_PARAMETER, "Project settings save path cannot be empty.");

	struct Entry {
		String name;
		int32_t order = 0;
	};
	std::vector<Entry> entries;
	// The values to write, taken under the store lock so that writers on
	// other threads see a consistent store; the files are written without it.
	HashMap<String, Variant> values = p_custom;
	{
		MutexLock lock(mutex);
		if (p_merge_with_current) {
			for (const KeyValue<StringName, SettingRecord> &E : props) {
				const String name = E.key;
				if (p_custom.has(name) || E.value.value.hash_compare(E.value.initial_value)) {
					continue;
				}
				entries.push_back({ name, E.value.order });
				values[name] = E.value.value;
			}
		}
		for (const KeyValue<String, Variant> &E : p_custom) {
			HashMap<StringName, SettingRecord>::ConstIterator record = props.find(E.key);
			entries.push_back({ E.key, record ? record->value.order : NO_BUILTIN_ORDER_BASE });
		}
	}

	std::sort(entries.begin(), entries.end(), [](const Entry &p_a, const Entry &p_b) {
		if (p_a.order != p_b.order) {
			return p_a.order < p_b.order;
		}
		return p_a.name < p_b.name;
	});

	// Sections in code-point order of their names, the unnamed one first.
	HashMap<String, int> section_index;
	Vector<SaveSection> sections;
	for (const Entry &entry : entries) {
		const int slash = entry.name.find_char('/');
		const String section = slash == -1 ? String() : entry.name.substr(0, slash);
		HashMap<String, int>::Iterator E = section_index.find(section);
		if (!E) {
			E = section_index.insert(section, sections.size());
			sections.push_back(SaveSection{ section, Vector<String>() });
		}
		sections.write[E->value].keys.push_back(entry.name);
	}
	std::stable_sort(sections.ptrw(), sections.ptrw() + sections.size(), [](const SaveSection &p_a, const SaveSection &p_b) {
		return p_a.name < p_b.name;
	});

	String features;
	for (int i = 0; i < p_custom_features.size(); i++) {
		if (i > 0) {
			features += ",";
		}
		features += p_custom_features[i].strip_edges().remove_char('"');
	}

	if (p_path.ends_with(".orvex") || p_path.ends_with("override.cfg")) {
		return _save_settings_text(p_path, sections, values, features);
	}
	if (p_path.ends_with(".binary")) {
		return _save_settings_binary(p_path, sections, values, features);
	}
	ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unknown config file format: '%s'.", p_path));
}

Error ProjectSettings::_save_settings_text(const String &p_file, const Vector<SaveSection> &p_sections, const HashMap<String, Variant> &p_custom, const String &p_custom_features) {
	Error err;
	String temp_path;
	Ref<FileAccess> file = open_replacement(p_file, temp_path, err);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Couldn't save project.orvex - %s.", p_file));

	String text = "; Engine configuration file.\n"
				  "; It's best edited using the editor UI and not directly,\n"
				  "; since the parameters that go here are not all obvious.\n"
				  ";\n"
				  "; Format:\n"
				  ";   [section] ; section goes between []\n"
				  ";   param=value ; assign values to parameters\n"
				  "\n";
	text += "config_version=" + String::num_int64(CONFIG_VERSION) + "\n";
	if (!p_custom_features.is_empty()) {
		String features;
		VariantWriter::write_to_string(p_custom_features, features, nullptr, nullptr, true);
		text += "custom_features=" + features + "\n";
	}
	text += "\n";

	bool first = true;
	for (const SaveSection &section : p_sections) {
		if (!first) {
			text += "\n";
		}
		first = false;
		if (!section.name.is_empty()) {
			text += "[" + VariantWriter::section_name_to_tag(section.name) + "]\n\n";
		}
		for (const String &name : section.keys) {
			const String key = section.name.is_empty() ? name : name.substr(section.name.length() + 1);
			String value;
			err = VariantWriter::write_to_string(p_custom[name], value, nullptr, nullptr, true);
			if (err != OK) {
				file->close();
				file.unref();
				DirAccess::remove_absolute(temp_path);
				ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Error when trying to encode Variant.");
			}
			text += key.quote_key_if_needed() + "=" + value + "\n";
		}
	}

	const CharString utf8 = text.utf8();
	return finish_replacement(file, temp_path, p_file, (const uint8_t *)utf8.get_data(), utf8.length());
}

Error ProjectSettings::_save_settings_binary(const String &p_file, const Vector<SaveSection> &p_sections, const HashMap<String, Variant> &p_custom, const String &p_custom_features) {
	Error err;
	String temp_path;
	Ref<FileAccess> file = open_replacement(p_file, temp_path, err);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Couldn't save project.binary at '%s'.", p_file));

	// The whole file is built first: a value that cannot be encoded leaves
	// the old file as it was.
	const auto fail = [&]() {
		file->close();
		file.unref();
		DirAccess::remove_absolute(temp_path);
	};

	Vector<uint8_t> data;
	for (char c : { 'E', 'C', 'F', 'G' }) {
		data.push_back((uint8_t)c);
	}
	uint32_t count = 0;
	for (const SaveSection &section : p_sections) {
		count += section.keys.size();
	}
	append_uint32(data, p_custom_features.is_empty() ? count : count + 1);

	const auto append_entry = [&](const String &p_key, const Variant &p_value, bool p_full_objects) -> Error {
		const CharString key = p_key.utf8();
		int len = 0;
		Error encode_err = encode_variant(p_value, nullptr, len, p_full_objects);
		if (encode_err != OK) {
			return encode_err;
		}
		Vector<uint8_t> buffer;
		buffer.resize(len);
		encode_err = encode_variant(p_value, buffer.ptrw(), buffer.size(), len, p_full_objects);
		if (encode_err != OK) {
			return encode_err;
		}
		// The value may have come out shorter than measured.
		buffer.resize(len);
		append_uint32(data, key.length());
		for (int i = 0; i < key.length(); i++) {
			data.push_back((uint8_t)key[i]);
		}
		append_uint32(data, len);
		data.append_array(buffer);
		return OK;
	};

	if (!p_custom_features.is_empty()) {
		err = append_entry("_custom_features", p_custom_features, false);
		if (err != OK) {
			fail();
			ERR_FAIL_COND_V(err != OK, err);
		}
	}
	for (const SaveSection &section : p_sections) {
		for (const String &name : section.keys) {
			err = append_entry(name, p_custom[name], true);
			if (err != OK) {
				fail();
				ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Error when trying to encode Variant.");
			}
		}
	}

	return finish_replacement(file, temp_path, p_file, data.ptr(), data.size());
}
