// Dependency listing, dependency renaming and the class scan of text files:
// they read tags only, load nothing and create no object.

#include "scene/resources/resource_format_text.h"

#include "core/config/project_settings.h"
#include "core/string/print_string.h"

namespace {

String _localize(const String &p_path) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->localize_path(p_path) : p_path;
}

ResourceUID::ID _text_to_uid(const String &p_text) {
	ResourceUID *uids = ResourceUID::get_singleton();
	return uids ? uids->text_to_id(p_text) : ResourceUID::INVALID_ID;
}

String _uid_to_text(ResourceUID::ID p_uid) {
	ResourceUID *uids = ResourceUID::get_singleton();
	return uids ? uids->id_to_text(p_uid) : String();
}

bool _uid_is_registered(ResourceUID::ID p_uid) {
	ResourceUID *uids = ResourceUID::get_singleton();
	return p_uid != ResourceUID::INVALID_ID && uids && uids->has_id(p_uid);
}

// A value written between double quotes in a rewritten tag. Paths in
// particular may hold quotes or backslashes, which would otherwise end the
// text early or add fields of their own.
String _quoted(const String &p_text) {
	return "\"" + p_text.c_escape() + "\"";
}

} // namespace

void ResourceLoaderText::get_dependencies(Ref<FileAccess> p_f, List<String> *p_dependencies, bool p_add_types) {
	read_header(p_f);
	// The tag after the last external one (an inherited scene's root node)
	// may name external resources that this reader never loads.
	ignore_resource_parsing = true;
	ERR_FAIL_COND(error != OK);

	while (next_tag.name == "ext_resource") {
		if (!next_tag.fields.has("type")) {
			error = ERR_FILE_CORRUPT;
			error_text = "Missing 'type' in external resource tag";
			_printerr();
			return;
		}
		if (!next_tag.fields.has("id")) {
			error = ERR_FILE_CORRUPT;
			error_text = "Missing 'id' in external resource tag";
			_printerr();
			return;
		}

		const String path = next_tag.fields.has("path") ? String(next_tag.fields["path"]) : String();
		const String type = next_tag.fields["type"];

		String ref;
		bool by_uid = false;
		if (next_tag.fields.has("uid")) {
			const ResourceUID::ID uid = _text_to_uid(next_tag.fields["uid"]);
			if (uid != ResourceUID::INVALID_ID) {
				ref = _uid_to_text(uid);
				by_uid = true;
			}
		}
		if (!by_uid) {
			ref = path;
			if (!ref.contains("://") && ref.is_relative_path()) {
				// The path is relative to the folder of this file.
				ref = _localize(local_path.get_base_dir().path_join(ref));
			}
		}

		String entry = ref;
		if (p_add_types) {
			entry += "::" + type;
		} else if (by_uid) {
			entry += "::";
		}
		if (by_uid) {
			entry += "::" + path;
		}
		p_dependencies->push_back(entry);

		const Error err = _parse_tag(next_tag, &rp);
		if (err) {
			print_line(error_text + " - " + String::num_int64(lines));
			error_text = "Unexpected end of file";
			_printerr();
			error = ERR_FILE_CORRUPT;
			return;
		}
	}
}

Error ResourceLoaderText::rename_dependencies(Ref<FileAccess> p_f, const String &p_path, const HashMap<String, String> &p_map) {
	read_header(p_f, true);
	ERR_FAIL_COND_V(error != OK, error);
	ignore_resource_parsing = true;

	const String base_path = local_path.get_base_dir();
	uint64_t tag_end = _tag_end_position();

	if (_parse_tag(next_tag, &rp) != OK) {
		error = ERR_FILE_CORRUPT;
		ERR_FAIL_V(error);
	}
	if (next_tag.name != "ext_resource") {
		return OK; // Nothing to rename: no copy is written.
	}

	Ref<FileAccess> fw;
	while (next_tag.name == "ext_resource") {
		if (fw.is_null()) {
			const String temp_path = p_path + ".depren";
			fw = FileAccess::open(temp_path, FileAccess::WRITE);
			ERR_FAIL_COND_V_MSG(fw.is_null(), ERR_CANT_CREATE, "Cannot create file '" + temp_path + "'.");

			ResourceUID::ID uid = res_uid;
			if (uid == ResourceUID::INVALID_ID) {
				uid = ResourceSaver::get_resource_id_for_path(p_path);
			}
			String header;
			if (is_scene) {
				header = "[ov_scene format=" + String::num_int64(format_version);
			} else {
				header = "[ov_resource type=" + _quoted(res_type) + " ";
				if (!script_class.is_empty()) {
					header += "script_class=" + _quoted(script_class) + " ";
				}
				header += "format=" + String::num_int64(format_version);
			}
			if (uid != ResourceUID::INVALID_ID) {
				header += " uid=" + _quoted(_uid_to_text(uid));
			}
			fw->store_line(header + "]\n");
		}

		if (!next_tag.fields.has("path") || !next_tag.fields.has("id") || !next_tag.fields.has("type")) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V(error);
		}

		String path = next_tag.fields["path"];
		const String id = next_tag.fields["id"];
		const String type = next_tag.fields["type"];

		if (next_tag.fields.has("uid")) {
			const ResourceUID::ID uid = _text_to_uid(next_tag.fields["uid"]);
			if (_uid_is_registered(uid)) {
				// The unique id wins over the path: the file may have moved.
				path = ResourceUID::get_singleton()->get_id_path(uid);
			}
		}
		const bool relative = !path.begins_with("res://");
		if (relative) {
			path = base_path.path_join(path).simplify_path();
		}
		if (const String *renamed = p_map.getptr(path)) {
			path = *renamed;
		}
		if (relative) {
			path = base_path.relative_path_to_file(path);
		}

		String line = "[ext_resource type=" + _quoted(type);
		const ResourceUID::ID new_uid = ResourceSaver::get_resource_id_for_path(path);
		if (new_uid != ResourceUID::INVALID_ID) {
			line += " uid=" + _quoted(_uid_to_text(new_uid));
		}
		line += " path=" + _quoted(path) + " id=" + _quoted(id) + "]";
		fw->store_line(line);

		tag_end = _tag_end_position();

		if (_parse_tag(next_tag, &rp) != OK) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V(error);
		}
	}

	// The rest of the file, byte for byte from the end of the last external tag.
	f->seek(tag_end);
	const uint32_t buffer_size = 2048;
	uint8_t buffer[buffer_size];
	const uint32_t num_read = uint32_t(f->get_buffer(buffer, buffer_size));
	ERR_FAIL_COND_V_MSG(num_read == 4294967295U, ERR_CANT_CREATE, "Failed to allocate memory for buffer.");
	ERR_FAIL_COND_V(num_read == 0, ERR_FILE_CORRUPT);
	if (buffer[0] == '\n') {
		// The last line written already ends the tag's line.
		fw->store_buffer(buffer + 1, num_read - 1);
	} else {
		fw->store_buffer(buffer, num_read);
	}
	while (!f->eof_reached()) {
		const int64_t n = f->get_buffer(buffer, buffer_size);
		if (n <= 0) {
			break;
		}
		fw->store_buffer(buffer, uint64_t(n));
	}

	fw->flush();
	if (fw->get_error() != OK && fw->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

/* Class scan */

Error ResourceLoaderText::_parse_resource_dummy(DummyReadData *p_data, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str, bool p_sub) {
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TK_NUMBER && token.type != VariantParser::TK_STRING) {
		r_err_str = p_sub ? "Expected number (old style) or string (sub-resource index)" : "Expected number (old style sub-resource index) or String (ext-resource ID)";
		return ERR_PARSE_ERROR;
	}
	// Every scan reads without placeholders: the reference reads as null.
	r_res = Ref<Resource>();

	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TK_PARENTHESIS_CLOSE) {
		r_err_str = "Expected ')'";
		return ERR_PARSE_ERROR;
	}
	return OK;
}

Error ResourceLoaderText::_parse_sub_resource_dummys(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) {
	return _parse_resource_dummy(static_cast<DummyReadData *>(p_self), p_stream, r_res, line, r_err_str, true);
}

Error ResourceLoaderText::_parse_ext_resource_dummys(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) {
	return _parse_resource_dummy(static_cast<DummyReadData *>(p_self), p_stream, r_res, line, r_err_str, false);
}

Error ResourceLoaderText::get_classes_used(HashSet<StringName> *r_classes) {
	if (error) {
		return error;
	}
	ignore_resource_parsing = true;

	DummyReadData dummy_read;
	dummy_read.no_placeholders = true;
	VariantParser::ResourceParser scan_parser;
	scan_parser.userdata = &dummy_read;
	scan_parser.ext_resource_func = _parse_ext_resource_dummys;
	scan_parser.sub_resource_func = _parse_sub_resource_dummys;

	while (next_tag.name == "ext_resource") {
		error = _parse_tag(next_tag, &scan_parser);
		if (error) {
			_printerr();
			return error;
		}
	}

	// The lines of one section, up to the tag that ends it; r_ended is false
	// when the file ended instead.
	auto read_section = [&](bool p_missing_dependencies_is_line, bool &r_ended) -> Error {
		r_ended = false;
		while (true) {
			String assign;
			Variant value;
			next_tag.name = String();
			error = VariantParser::parse_tag_assign_eof(&stream, lines, error_text, next_tag, assign, value, &scan_parser);
			if (error == ERR_FILE_MISSING_DEPENDENCIES && p_missing_dependencies_is_line) {
				error = OK;
				continue;
			}
			if (error) {
				if (error == ERR_FILE_EOF) {
					error = OK;
					return OK;
				}
				_printerr();
				return error;
			}
			if (!assign.is_empty()) {
				continue;
			}
			if (!next_tag.name.is_empty()) {
				error = OK;
				r_ended = true;
				return OK;
			}
			return _fail_corrupt("Premature end of file while parsing [sub_resource]");
		}
	};

	while (next_tag.name == "sub_resource" || next_tag.name == "resource") {
		if (next_tag.name == "sub_resource") {
			if (!next_tag.fields.has("type")) {
				return _fail_corrupt("Missing 'type' in external resource tag");
			}
			r_classes->insert(String(next_tag.fields["type"]));
		}
		// The main resource's class is the header's type, which the entry
		// point adds itself.

		bool ended = false;
		if (read_section(false, ended) != OK) {
			return error;
		}
		if (!ended) {
			return OK;
		}
	}

	if (next_tag.name == "node") {
		if (!is_scene) {
			return _fail_corrupt("Unexpected 'node' tag in a resource file");
		}
		while (next_tag.name == "node") {
			if (next_tag.fields.has("type")) {
				r_classes->insert(String(next_tag.fields["type"]));
			}
			bool ended = false;
			if (read_section(true, ended) != OK) {
				return error;
			}
			if (!ended) {
				return OK;
			}
		}
	}
	return OK;
}
