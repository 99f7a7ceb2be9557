#include "core/io/translation_loader_po.h"

#include "core/string/translation.h"

namespace {

constexpr uint32_t MO_MAGIC = 0x950412DE;

enum Status {
	STATUS_NONE,
	STATUS_READING_ID,
	STATUS_READING_STRING,
	STATUS_READING_CONTEXT,
	STATUS_READING_PLURAL,
};

// Gives the header's "Plural-Forms" line, from the keyword to the end of its
// line, to the translation; false when the header has none.
bool apply_plural_rules(const Ref<Translation> &p_translation, const String &p_config) {
	const int start = p_config.find("Plural-Forms");
	if (start == -1) {
		return false;
	}
	const int end = p_config.find_char('\n', start);
	p_translation->set_plural_rules_override(end == -1 ? p_config.substr(start) : p_config.substr(start, end - start));
	return true;
}

// Reads string p_index of the MO table at p_table into r_data, followed by a
// zero byte. Every offset and length is checked against the file's length in
// 64 bits, so a corrupt descriptor can neither wrap nor reach past the end.
bool read_mo_string(const Ref<FileAccess> &p_file, uint64_t p_file_length, uint32_t p_table, uint32_t p_index, Vector<uint8_t> &r_data) {
	const uint64_t descriptor = (uint64_t)p_table + (uint64_t)p_index * 8;
	ERR_FAIL_COND_V_MSG(descriptor + 8 > p_file_length, false, vformat("Corrupt MO file %s: the descriptor of string %d lies outside the file.", p_file->get_path(), (int64_t)p_index));
	p_file->seek(descriptor);
	const uint64_t length = p_file->get_32();
	const uint64_t offset = p_file->get_32();
	ERR_FAIL_COND_V_MSG(offset + length > p_file_length, false, vformat("Corrupt MO file %s: string %d lies outside the file.", p_file->get_path(), (int64_t)p_index));

	r_data.resize(length + 1);
	p_file->seek(offset);
	const int64_t read = p_file->get_buffer(r_data.ptrw(), length);
	ERR_FAIL_COND_V_MSG(read != (int64_t)length, false, vformat("Corrupt MO file %s: cannot read string %d.", p_file->get_path(), (int64_t)p_index));
	r_data.write[length] = 0;
	return true;
}

String utf8_of(const uint8_t *p_data, int64_t p_from, int64_t p_to) {
	return String::utf8((const char *)p_data + p_from, p_to - p_from);
}

// Reads the string tables of an MO file, whose header has been read up to
// the version words, into the translation; the entry with an empty source
// text gives r_config. False when a string lies outside the file.
bool read_mo_tables(const Ref<FileAccess> &p_file, const Ref<Translation> &p_translation, String &r_config) {
	const uint32_t num_strings = p_file->get_32();
	const uint32_t id_table_offset = p_file->get_32();
	const uint32_t trans_table_offset = p_file->get_32();
	const uint64_t file_length = p_file->get_length();

	Vector<uint8_t> id_data;
	Vector<uint8_t> trans_data;
	for (uint32_t i = 0; i < num_strings; i++) {
		if (!read_mo_string(p_file, file_length, id_table_offset, i, id_data)) {
			return false;
		}

		// Source string: [context 0x04] source [0x00 plural source].
		String msg_id;
		String msg_id_plural;
		String msg_context;
		const uint8_t *id = id_data.ptr();
		const int64_t id_length = id_data.size() - 1;
		int64_t start = 0;
		bool has_msg_id = false;
		for (int64_t j = 0; j <= id_length; j++) {
			if (id[j] == 0x04) {
				msg_context = utf8_of(id, 0, j);
				start = j + 1;
			} else if (id[j] == 0x00) {
				if (has_msg_id) {
					msg_id_plural = utf8_of(id, start, j);
				} else {
					msg_id = utf8_of(id, start, j);
					has_msg_id = true;
				}
				start = j + 1;
			}
		}

		if (!read_mo_string(p_file, file_length, trans_table_offset, i, trans_data)) {
			return false;
		}
		const uint8_t *trans = trans_data.ptr();
		const int64_t trans_length = trans_data.size() - 1;

		if (msg_id.is_empty()) {
			r_config = utf8_of(trans, 0, trans_length);
			apply_plural_rules(p_translation, r_config);
			continue;
		}

		// Translated string: the forms in order, separated by zero bytes.
		Vector<String> forms;
		start = 0;
		for (int64_t j = 0; j <= trans_length; j++) {
			if (trans[j] != 0x00) {
				continue;
			}
			const String piece = utf8_of(trans, start, j);
			if (msg_id_plural.is_empty()) {
				p_translation->add_message(msg_id, piece, msg_context);
			} else {
				forms.push_back(piece);
			}
			start = j + 1;
		}
		if (!forms.is_empty()) {
			p_translation->add_plural_message(msg_id, forms, msg_context);
		}
	}
	return true;
}

// The position of the first double quote in p_text not escaped by a
// backslash, or -1.
int find_closing_quote(const String &p_text) {
	bool escape_next = false;
	for (int i = 0; i < p_text.length(); i++) {
		if (p_text[i] == '"' && !escape_next) {
			return i;
		}
		escape_next = p_text[i] == '\\' && !escape_next;
	}
	return -1;
}

// Sets the translation's locale from the header's "Language" or
// "X-Language" line; a later line overrides an earlier one.
void apply_locale(const Ref<Translation> &p_translation, const String &p_config) {
	for (const String &config_line : p_config.split("\n")) {
		const String stripped = config_line.strip_edges();
		const int colon = stripped.find_char(':');
		if (colon == -1) {
			continue;
		}
		const String name = stripped.substr(0, colon).strip_edges();
		if (name == "X-Language" || name == "Language") {
			p_translation->set_locale(stripped.substr(colon + 1).strip_edges());
		}
	}
}

} // namespace

Ref<Resource> TranslationLoaderPO::load_translation(const Ref<FileAccess> &p_file, Error *r_error) {
	if (r_error) {
		*r_error = ERR_FILE_CORRUPT;
	}

	const String path = p_file->get_path();
	Ref<Translation> translation;
	translation.instantiate();
	String config;

	const uint32_t magic = p_file->get_32();
	if (magic == MO_MAGIC) {
		const uint16_t version_maj = p_file->get_16();
		const uint16_t version_min = p_file->get_16();
		ERR_FAIL_COND_V_MSG(version_maj > 1, Ref<Resource>(), vformat("Unsupported MO file %s, version %d.%d.", path, version_maj, version_min));

		if (!read_mo_tables(p_file, translation, config)) {
			return Ref<Resource>();
		}
	} else {
		p_file->seek(0);

		Status status = STATUS_NONE;
		String msg_id;
		String msg_str;
		String msg_context;
		// One slot per "msgstr[" line read, so a header's huge form count
		// allocates nothing before the lines are there.
		Vector<String> msgs_plural;
		int plural_index = -1;
		int plural_forms = 0;
		bool entered_context = false;
		bool skip_this = false;
		bool skip_next = false;
		bool is_eof = false;
		int line = 1;

		while (!is_eof) {
			String l = p_file->get_line().strip_edges();
			is_eof = p_file->eof_reached();

			if (is_eof && l.is_empty()) {
				if (status == STATUS_READING_ID || status == STATUS_READING_CONTEXT || (status == STATUS_READING_PLURAL && plural_index != plural_forms - 1)) {
					ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Unexpected EOF while reading PO file at: %s:%d.", path, line));
				} else {
					break;
				}
			}

			if (l.begins_with("msgctxt")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_STRING && status != STATUS_READING_PLURAL, Ref<Resource>(), vformat("Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: %s:%d.", path, line));

				// Finish the entry read so far.
				if (!skip_this && !msg_id.is_empty()) {
					if (status == STATUS_READING_STRING) {
						translation->add_message(msg_id, msg_str, msg_context);
					} else if (status == STATUS_READING_PLURAL) {
						ERR_FAIL_COND_V_MSG(plural_index != plural_forms - 1, Ref<Resource>(), vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", path, line));
						translation->add_plural_message(msg_id, msgs_plural, msg_context);
					}
				}
				msg_context = "";
				l = l.substr(7).strip_edges();
				status = STATUS_READING_CONTEXT;
				entered_context = true;
			}

			if (l.begins_with("msgid_plural")) {
				if (plural_forms == 0) {
					ERR_FAIL_V_MSG(Ref<Resource>(), vformat("PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: %s:%d.", path, line));
				} else if (status != STATUS_READING_ID) {
					ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Unexpected 'msgid_plural', was expecting 'msgid' before 'msgid_plural' while parsing: %s:%d.", path, line));
				}
				// The plural source text that follows is read but not kept.
				l = l.substr(12).strip_edges();
				plural_index = -1;
				msgs_plural.clear();
				status = STATUS_READING_PLURAL;
			} else if (l.begins_with("msgid")) {
				ERR_FAIL_COND_V_MSG(status == STATUS_READING_ID, Ref<Resource>(), vformat("Unexpected 'msgid', was expecting 'msgstr' while parsing: %s:%d.", path, line));

				if (!msg_id.is_empty()) {
					if (!skip_this && !entered_context) {
						if (status == STATUS_READING_STRING) {
							translation->add_message(msg_id, msg_str, msg_context);
						} else if (status == STATUS_READING_PLURAL) {
							ERR_FAIL_COND_V_MSG(plural_index != plural_forms - 1, Ref<Resource>(), vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", path, line));
							translation->add_plural_message(msg_id, msgs_plural, msg_context);
						}
					}
				} else if (config.is_empty()) {
					// The entry with the empty source text is the header.
					config = msg_str;
					if (apply_plural_rules(translation, config)) {
						plural_forms = translation->get_plural_forms();
					}
				}

				l = l.substr(5).strip_edges();
				status = STATUS_READING_ID;
				// A context applies only to the entry that its "msgctxt" opened.
				if (!entered_context) {
					msg_context = "";
				}
				msg_id = "";
				msg_str = "";
				skip_this = skip_next;
				skip_next = false;
				entered_context = false;
			}

			if (l.begins_with("msgstr[")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_PLURAL, Ref<Resource>(), vformat("Unexpected 'msgstr[]', was expecting 'msgid_plural' before 'msgstr[]' while parsing: %s:%d.", path, line));
				plural_index++;
				if (plural_index < plural_forms) {
					msgs_plural.push_back(String());
				}
				l = l.substr(9).strip_edges();
			} else if (l.begins_with("msgstr")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_ID, Ref<Resource>(), vformat("Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: %s:%d.", path, line));
				l = l.substr(6).strip_edges();
				status = STATUS_READING_STRING;
			}

			if (l.is_empty() || l.begins_with("#")) {
				if (l.contains("fuzzy")) {
					skip_next = true;
				}
				line++;
				continue;
			}

			ERR_FAIL_COND_V_MSG(!l.begins_with("\"") || status == STATUS_NONE, Ref<Resource>(), vformat("Invalid line '%s' while parsing: %s:%d.", l, path, line));

			l = l.substr(1);
			// The first quote not escaped by a backslash closes the string.
			const int end_pos = find_closing_quote(l);
			ERR_FAIL_COND_V_MSG(end_pos == -1, Ref<Resource>(), vformat("Expected '\"' at end of message while parsing: %s:%d.", path, line));

			l = l.substr(0, end_pos).c_unescape();

			if (status == STATUS_READING_ID) {
				msg_id += l;
			} else if (status == STATUS_READING_STRING) {
				msg_str += l;
			} else if (status == STATUS_READING_CONTEXT) {
				msg_context += l;
			} else if (status == STATUS_READING_PLURAL && plural_index >= 0) {
				ERR_FAIL_COND_V_MSG(plural_index >= plural_forms, Ref<Resource>(), vformat("Unexpected plural form while parsing: %s:%d.", path, line));
				msgs_plural.write[plural_index] = msgs_plural[plural_index] + l;
			}

			line++;
		}

		// The last entry.
		if (status == STATUS_READING_STRING) {
			if (!msg_id.is_empty()) {
				if (!skip_this) {
					translation->add_message(msg_id, msg_str, msg_context);
				}
			} else if (config.is_empty()) {
				config = msg_str;
			}
		} else if (status == STATUS_READING_PLURAL) {
			if (!skip_this && !msg_id.is_empty()) {
				ERR_FAIL_COND_V_MSG(plural_index != plural_forms - 1, Ref<Resource>(), vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", path, line));
				translation->add_plural_message(msg_id, msgs_plural, msg_context);
			}
		}
	}

	ERR_FAIL_COND_V_MSG(config.is_empty(), Ref<Resource>(), vformat("No config found in file: '%s'.", path));

	apply_locale(translation, config);

	if (r_error) {
		*r_error = OK;
	}
	return translation;
}

Ref<Resource> TranslationLoaderPO::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_CANT_OPEN;
	}

	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));

	return load_translation(f, r_error);
}

void TranslationLoaderPO::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("po");
	p_extensions->push_back("mo");
}

bool TranslationLoaderPO::handles_type(const String &p_type) const {
	return p_type == "Translation";
}

String TranslationLoaderPO::get_resource_type(const String &p_path) const {
	const String ext = p_path.get_extension().to_lower();
	if (ext == "po" || ext == "mo") {
		return "Translation";
	}
	return "";
}
