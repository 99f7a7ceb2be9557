#include "core/io/resource_importer.h"

#include "core/io/config_file.h"
#include "core/io/config_text_reader.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/hash_set.h"

/* ResourceImporter */

void ResourceImporter::_bind_methods() {
	BIND_ENUM_CONSTANT(IMPORT_ORDER_DEFAULT);
	BIND_ENUM_CONSTANT(IMPORT_ORDER_SCENE);
}

/* ResourceFormatImporter */

ResourceFormatImporter *ResourceFormatImporter::singleton = nullptr;
ResourceFormatImporter::CanDecompressFunc ResourceFormatImporter::can_decompress_func = nullptr;

Error ResourceFormatImporter::_get_path_and_type(const String &p_path, ImportRemapInfo &r_path_and_type, bool p_for_load, bool *r_valid) const {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path + ".import", FileAccess::READ, &err);
	if (f.is_null()) {
		if (r_valid) {
			*r_valid = false;
		}
		return err;
	}
	if (r_valid) {
		*r_valid = true;
	}

	ConfigTextReader reader(f);
	const String &assign = reader.assign;
	const Variant &value = reader.value;
	bool path_found = false;
	// A path for a texture family this build has no support for but can decompress.
	String decomp_path;
	bool decomp_path_found = false;

	bool at_eof = false;
	while (true) {
		err = reader.next();
		if (err == ERR_FILE_EOF) {
			at_eof = true;
			break;
		} else if (err != OK) {
			ERR_PRINT(vformat("ResourceFormatImporter::load - %s.import:%d error: %s.", p_path, reader.lines, reader.error_text));
			return err;
		}

		if (!assign.is_empty()) {
			if (!path_found && assign.begins_with("path.") && r_path_and_type.path.is_empty()) {
				const String feature = assign.get_slicec('.', 1);
				OS *os = OS::get_singleton();
				if (os && os->has_feature(feature)) {
					r_path_and_type.path = value;
					path_found = true;
				} else if (p_for_load && !decomp_path_found && _can_decompress(feature)) {
					decomp_path = value;
					decomp_path_found = true;
				}
			} else if (!path_found && assign == "path") {
				r_path_and_type.path = value;
				path_found = true;
			} else if (assign == "type") {
				r_path_and_type.type = ClassDB::resolve_class_alias(String(value));
			} else if (assign == "importer") {
				r_path_and_type.importer = value;
			} else if (assign == "uid") {
				const ResourceUID *uids = ResourceUID::get_singleton();
				r_path_and_type.uid = uids ? uids->text_to_id(value) : ResourceUID::INVALID_ID;
			} else if (assign == "group_file") {
				r_path_and_type.group_file = value;
			} else if (assign == "metadata") {
				r_path_and_type.metadata = value;
			} else if (assign == "valid") {
				if (r_valid) {
					*r_valid = value;
				}
			}
		} else if (reader.tag.name != "remap") {
			break;
		}
	}

	if (p_for_load && !path_found && decomp_path_found) {
		print_verbose(vformat("No natively supported texture format found for %s, using decompressable format %s.", p_path, decomp_path));
		r_path_and_type.path = decomp_path;
		return OK;
	}

	if (at_eof) {
		return OK;
	}

	if (r_path_and_type.type.is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	if (!r_path_and_type.path.is_empty()) {
		return OK;
	}
	// Without a converted file the asset is valid only when its importer writes none.
	if (r_path_and_type.importer.is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	const Ref<ResourceImporter> importer = get_importer_by_name(r_path_and_type.importer);
	if (importer.is_null() || !importer->get_save_extension().is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	return OK;
}

Ref<Resource> ResourceFormatImporter::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	ImportRemapInfo pat;
	const Error err = _get_path_and_type(p_path, pat, true);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		return Ref<Resource>();
	}
	return ResourceLoader::_load(pat.path, p_path, pat.type, p_cache_mode, r_error, p_use_sub_threads, r_progress);
}

bool ResourceFormatImporter::exists(const String &p_path) const {
	return FileAccess::exists(p_path + ".import");
}

void ResourceFormatImporter::get_recognized_extensions(List<String> *p_extensions) const {
	get_recognized_extensions_for_type(String(), p_extensions);
}

void ResourceFormatImporter::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	HashSet<String> found;
	for (const Ref<ResourceImporter> &importer : importers) {
		if (!p_type.is_empty()) {
			const String res_type = importer->get_resource_type();
			if (res_type.is_empty() || !ClassDB::is_parent_class(res_type, p_type)) {
				continue;
			}
		}
		List<String> local_exts;
		importer->get_recognized_extensions(&local_exts);
		for (const String &ext : local_exts) {
			if (!found.has(ext)) {
				p_extensions->push_back(ext);
				found.insert(ext);
			}
		}
	}
}

bool ResourceFormatImporter::recognize_path(const String &p_path, const String &p_for_type) const {
	return FileAccess::exists(p_path + ".import");
}

bool ResourceFormatImporter::handles_type(const String &p_type) const {
	return true;
}

void ResourceFormatImporter::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	ImportRemapInfo pat;
	if (_get_path_and_type(p_path, pat, false) != OK) {
		return;
	}
	ResourceLoader::get_classes_used(pat.path, r_classes);
}

String ResourceFormatImporter::get_resource_type(const String &p_path) const {
	ImportRemapInfo pat;
	if (_get_path_and_type(p_path, pat, false) != OK) {
		return String();
	}
	return pat.type;
}

int64_t ResourceFormatImporter::get_resource_uid(const String &p_path) const {
	ImportRemapInfo pat;
	if (_get_path_and_type(p_path, pat, false) != OK) {
		return ResourceUID::INVALID_ID;
	}
	return pat.uid;
}

bool ResourceFormatImporter::has_custom_uid_support() const {
	return true;
}

void ResourceFormatImporter::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	ImportRemapInfo pat;
	if (_get_path_and_type(p_path, pat, false) != OK) {
		return;
	}
	ResourceLoader::get_dependencies(pat.path, p_dependencies, p_add_types);
}

bool ResourceFormatImporter::is_import_valid(const String &p_path) const {
	bool valid = true;
	ImportRemapInfo pat;
	_get_path_and_type(p_path, pat, false, &valid);
	return valid;
}

bool ResourceFormatImporter::is_imported(const String &p_path) const {
	return recognize_path(p_path);
}

int ResourceFormatImporter::get_import_order(const String &p_path) const {
	Ref<ResourceImporter> importer;
	if (FileAccess::exists(p_path + ".import")) {
		ImportRemapInfo pat;
		if (_get_path_and_type(p_path, pat, false) == OK) {
			importer = get_importer_by_name(pat.importer);
		}
	} else {
		importer = get_importer_by_file(p_path);
	}
	return importer.is_valid() ? importer->get_import_order() : 0;
}

String ResourceFormatImporter::get_import_group_file(const String &p_path) const {
	bool valid = true;
	ImportRemapInfo pat;
	_get_path_and_type(p_path, pat, false, &valid);
	return valid ? pat.group_file : String();
}

Variant ResourceFormatImporter::get_resource_metadata(const String &p_path) const {
	ImportRemapInfo pat;
	if (_get_path_and_type(p_path, pat, false) != OK) {
		return Variant();
	}
	return pat.metadata;
}

String ResourceFormatImporter::get_internal_resource_path(const String &p_path) const {
	ImportRemapInfo pat;
	if (_get_path_and_type(p_path, pat, false) != OK) {
		return String();
	}
	return pat.path;
}

Ref<ResourceImporter> ResourceFormatImporter::get_importer_by_name(const String &p_name) const {
	for (const Ref<ResourceImporter> &importer : importers) {
		if (importer->get_importer_name() == p_name) {
			return importer;
		}
	}
	return Ref<ResourceImporter>();
}

Ref<ResourceImporter> ResourceFormatImporter::get_importer_by_file(const String &p_file) const {
	const String file_name = p_file.get_file();
	Ref<ResourceImporter> importer;
	float priority = 0;

	for (const Ref<ResourceImporter> &candidate : importers) {
		List<String> local_exts;
		candidate->get_recognized_extensions(&local_exts);
		for (const String &ext : local_exts) {
			if (file_name.right(ext.length()).nocasecmp_to(ext) == 0) {
				if (candidate->get_priority() > priority) {
					importer = candidate;
					priority = candidate->get_priority();
				}
				break;
			}
		}
	}
	return importer;
}

ResourceFormatImporter::ResourceFormatImporter() {
	singleton = this;
}

ResourceFormatImporter::~ResourceFormatImporter() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

/* ResourceFormatImporterSaver */

Error ResourceFormatImporterSaver::set_uid(const String &p_path, int64_t p_uid) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	const String import_path = p_path + ".import";
	const Error err = cf->load(import_path);
	if (err != OK) {
		return err;
	}
	const ResourceUID *uids = ResourceUID::get_singleton();
	ERR_FAIL_NULL_V(uids, ERR_UNCONFIGURED);
	cf->set_value("remap", "uid", uids->id_to_text(p_uid));
	// A file that could not be written back is reported, not taken as updated.
	return cf->save(import_path);
}
