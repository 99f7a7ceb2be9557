// The text format's loader entry: it recognizes "ovscn" and "ovres" paths and
// drives one ResourceLoaderText per call.

#include "scene/resources/resource_format_text.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/object/class_db.h"

namespace {

String _localize(const String &p_path) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->localize_path(p_path) : p_path;
}

// A reader for a query on p_path: its paths are the localized path.
void _set_up_reader(ResourceLoaderText &r_loader, const String &p_path) {
	const String local = _localize(p_path);
	r_loader.set_local_path(local);
	r_loader.set_res_path(local);
}

} // namespace

Ref<Resource> ResourceFormatLoaderText::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_CANT_OPEN;
	}

	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Resource>(), "Cannot open file '" + p_path + "'.");

	ResourceLoaderText loader;
	switch (p_cache_mode) {
		case CACHE_MODE_IGNORE:
		case CACHE_MODE_REUSE:
		case CACHE_MODE_REPLACE:
			loader.cache_mode = p_cache_mode;
			loader.cache_mode_for_external = CACHE_MODE_REUSE;
			break;
		case CACHE_MODE_IGNORE_DEEP:
			loader.cache_mode = CACHE_MODE_IGNORE;
			loader.cache_mode_for_external = p_cache_mode;
			break;
		case CACHE_MODE_REPLACE_DEEP:
			loader.cache_mode = CACHE_MODE_REPLACE;
			loader.cache_mode_for_external = p_cache_mode;
			break;
	}
	loader.use_sub_threads = p_use_sub_threads;
	loader.local_path = _localize(!p_original_path.is_empty() ? p_original_path : p_path);
	loader.progress = r_progress;
	loader.res_path = loader.local_path;
	loader.read_header(f);
	err = loader.load();
	if (r_error) {
		*r_error = err;
	}
	if (err == OK) {
		return loader.get_resource();
	}
	return Ref<Resource>();
}

void ResourceFormatLoaderText::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}
	if (ClassDB::is_parent_class("PackedScene", p_type)) {
		p_extensions->push_back("ovscn");
	}
	// Extensions are loaded by their own loader, scenes only from "ovscn".
	if (p_type != "PackedScene" && p_type != "OVExtension") {
		p_extensions->push_back("ovres");
	}
}

void ResourceFormatLoaderText::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("ovscn");
	p_extensions->push_back("ovres");
}

bool ResourceFormatLoaderText::handles_type(const String &p_type) const {
	return true; // Any resource class can be stored.
}

void ResourceFormatLoaderText::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	const String type = get_resource_type(p_path);
	if (!type.is_empty()) {
		r_classes->insert(type);
	}

	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return;
	}

	ResourceLoaderText loader;
	_set_up_reader(loader, p_path);
	loader.read_header(f);
	loader.get_classes_used(r_classes);
}

String ResourceFormatLoaderText::get_resource_type(const String &p_path) const {
	const String ext = p_path.get_extension().to_lower();
	if (ext == "ovscn") {
		return "PackedScene";
	}
	if (ext != "ovres") {
		return "";
	}

	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return ""; // Could not read.
	}

	ResourceLoaderText loader;
	_set_up_reader(loader, p_path);
	const String type = loader.read_resource_type(f);
	if (type.is_empty()) {
		return type;
	}
	return ClassDB::resolve_class_alias(type);
}

String ResourceFormatLoaderText::get_resource_script_class(const String &p_path) const {
	if (p_path.get_extension().to_lower() != "ovres") {
		return "";
	}

	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return ""; // Could not read.
	}

	ResourceLoaderText loader;
	_set_up_reader(loader, p_path);
	return loader.read_script_class(f);
}

int64_t ResourceFormatLoaderText::get_resource_uid(const String &p_path) const {
	const String ext = p_path.get_extension().to_lower();
	if (ext != "ovscn" && ext != "ovres") {
		return ResourceUID::INVALID_ID;
	}

	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return ResourceUID::INVALID_ID; // Could not read.
	}

	ResourceLoaderText loader;
	_set_up_reader(loader, p_path);
	return loader.read_uid(f);
}

bool ResourceFormatLoaderText::has_custom_uid_support() const {
	return true;
}

void ResourceFormatLoaderText::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		ERR_FAIL();
	}

	ResourceLoaderText loader;
	_set_up_reader(loader, p_path);
	loader.get_dependencies(f, p_dependencies, p_add_types);
}

Error ResourceFormatLoaderText::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	const String temp_path = p_path + ".depren";
	Error err = OK;
	{
		Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
		if (f.is_null()) {
			ERR_FAIL_V(ERR_CANT_OPEN);
		}

		ResourceLoaderText loader;
		_set_up_reader(loader, p_path);
		err = loader.rename_dependencies(f, p_path, p_map);
		// The reader closes the file it read before the copy takes its place.
	}

	if (err != OK || !FileAccess::exists(temp_path)) {
		return err;
	}
	// One rename replaces the file, so it is never missing: a failure leaves
	// the old file whole and is reported.
	const Error rename_err = DirAccess::rename_absolute(temp_path, p_path);
	if (rename_err != OK) {
		DirAccess::remove_absolute(temp_path);
		ERR_FAIL_V_MSG(ERR_CANT_CREATE, "Cannot replace '" + p_path + "' with its rewritten copy; the file is left unchanged.");
	}
	return OK;
}
