#pragma once

// Reads the entries of a text in the settings format ("[section]" tags and
// "key = value" assignments, the simple-tag form of VariantParser) one at a
// time. Shared by ConfigFile, the project settings, the ".import" and the
// ".remap" files.

#include "core/variant/variant_parser.h"

class ConfigTextReader {
	VariantParser::StreamFile file_stream;
	VariantParser::Stream *stream = nullptr;

public:
	// The last entry read: a tag (tag.name set) or an assignment (assign set).
	VariantParser::Tag tag;
	String assign;
	Variant value;
	// The line reached, and the text of the last error.
	int lines = 0;
	String error_text;

	// Reads the next entry: OK, ERR_FILE_EOF at the end of the text, or the
	// parse error, described by error_text at lines.
	Error next(bool p_allow_objects = false) {
		assign = String();
		tag.fields.clear();
		tag.name = String();
		return VariantParser::parse_tag_assign_eof(stream, lines, error_text, tag, assign, value, nullptr, true, p_allow_objects);
	}

	explicit ConfigTextReader(VariantParser::Stream *p_stream) :
			stream(p_stream) {}
	explicit ConfigTextReader(const Ref<FileAccess> &p_file) :
			stream(&file_stream) {
		file_stream.f = p_file;
	}
	ConfigTextReader(const ConfigTextReader &) = delete;
	ConfigTextReader &operator=(const ConfigTextReader &) = delete;
};
