#include "core/io/resource_loader.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"

void ResourceFormatLoader::_bind_methods() {
	BIND_ENUM_CONSTANT(CACHE_MODE_IGNORE);
	BIND_ENUM_CONSTANT(CACHE_MODE_REUSE);
	BIND_ENUM_CONSTANT(CACHE_MODE_REPLACE);
	BIND_ENUM_CONSTANT(CACHE_MODE_IGNORE_DEEP);
	BIND_ENUM_CONSTANT(CACHE_MODE_REPLACE_DEEP);

	OVVIRTUAL_BIND(_get_recognized_extensions);
	OVVIRTUAL_BIND(_recognize_path, "path", "type");
	OVVIRTUAL_BIND(_handles_type, "type");
	OVVIRTUAL_BIND(_get_resource_type, "path");
	OVVIRTUAL_BIND(_get_resource_script_class, "path");
	OVVIRTUAL_BIND(_get_resource_uid, "path");
	OVVIRTUAL_BIND(_get_dependencies, "path", "add_types");
	OVVIRTUAL_BIND(_get_classes_used, "path");
	OVVIRTUAL_BIND(_rename_dependencies, "path", "renames");
	OVVIRTUAL_BIND(_exists, "path");
	OVVIRTUAL_BIND(_load, "path", "original_path", "use_sub_threads", "cache_mode");
}

Ref<Resource> ResourceFormatLoader::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	Variant res;
	if (!_ovvirtual__load_call(p_path, p_original_path, p_use_sub_threads, (int)p_cache_mode, res)) {
		return Ref<Resource>();
	}
	if (res.get_type() == Variant::INT) {
		// An error code.
		if (r_error) {
			*r_error = (Error)(int64_t)res;
		}
		return Ref<Resource>();
	}
	if (r_error) {
		*r_error = OK;
	}
	return Ref<Resource>(Object::cast_to<Resource>(res.get_validated_object()));
}

bool ResourceFormatLoader::exists(const String &p_path) const {
	bool ret = false;
	if (_ovvirtual__exists_call(p_path, ret)) {
		return ret;
	}
	// No file layer yet: nothing can be found.
	return false;
}

void ResourceFormatLoader::get_recognized_extensions(List<String> *p_extensions) const {
	PackedStringArray exts;
	if (_ovvirtual__get_recognized_extensions_call(exts)) {
		for (const String &ext : exts) {
			p_extensions->push_back(ext);
		}
	}
}

void ResourceFormatLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty() || handles_type(p_type)) {
		get_recognized_extensions(p_extensions);
	}
}

bool ResourceFormatLoader::recognize_path(const String &p_path, const String &p_for_type) const {
	bool ret = false;
	if (_ovvirtual__recognize_path_call(p_path, StringName(p_for_type), ret)) {
		return ret;
	}

	List<String> extensions;
	if (p_for_type.is_empty()) {
		get_recognized_extensions(&extensions);
	} else {
		get_recognized_extensions_for_type(p_for_type, &extensions);
	}
	for (const String &E : extensions) {
		const String ext = E.begins_with(".") ? E : "." + E;
		if (p_path.length() >= ext.length() && p_path.right(ext.length()).nocasecmp_to(ext) == 0) {
			return true;
		}
	}
	return false;
}

bool ResourceFormatLoader::handles_type(const String &p_type) const {
	bool ret = false;
	_ovvirtual__handles_type_call(StringName(p_type), ret);
	return ret;
}

void ResourceFormatLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	PackedStringArray classes;
	if (_ovvirtual__get_classes_used_call(p_path, classes)) {
		for (const String &c : classes) {
			r_classes->insert(StringName(c));
		}
		return;
	}
	const String type = get_resource_type(p_path);
	if (!type.is_empty()) {
		r_classes->insert(StringName(type));
	}
}

String ResourceFormatLoader::get_resource_type(const String &p_path) const {
	String ret;
	_ovvirtual__get_resource_type_call(p_path, ret);
	return ret;
}

String ResourceFormatLoader::get_resource_script_class(const String &p_path) const {
	String ret;
	_ovvirtual__get_resource_script_class_call(p_path, ret);
	return ret;
}

int64_t ResourceFormatLoader::get_resource_uid(const String &p_path) const {
	if (has_custom_uid_support()) {
		int64_t uid = -1;
		if (_ovvirtual__get_resource_uid_call(p_path, uid)) {
			return uid;
		}
		return -1;
	}
	// The id would come from the ".uid" side file; without the file layer it
	// cannot be read, which answers as a missing file does.
	return -1;
}

bool ResourceFormatLoader::has_custom_uid_support() const {
	static const StringName method_name("_get_resource_uid", true);
	ScriptInstance *si = get_script_instance();
	if (si != nullptr && si->has_method(method_name)) {
		return true;
	}
	if (_get_extension() == nullptr) {
		return false;
	}
	return _ovvirtual_resolve(this, _ovvirtual__get_resource_uid, method_name, &_ovvirtual__get_resource_uid_get_method_info, false) != nullptr;
}

void ResourceFormatLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	PackedStringArray deps;
	if (_ovvirtual__get_dependencies_call(p_path, p_add_types, deps)) {
		for (const String &dep : deps) {
			p_dependencies->push_back(dep);
		}
	}
}

Error ResourceFormatLoader::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	Dictionary deps_dict;
	for (const KeyValue<String, String> &E : p_map) {
		deps_dict[E.key] = E.value;
	}
	Error err = OK;
	_ovvirtual__rename_dependencies_call(p_path, deps_dict, err);
	return err;
}
