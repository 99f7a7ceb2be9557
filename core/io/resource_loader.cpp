#include "core/io/resource_loader.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/thread.h"
#include "core/templates/rb_set.h"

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
	return FileAccess::exists(p_path);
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
	// A format that cannot store the id keeps it in a side file.
	Ref<FileAccess> file = FileAccess::open(p_path + ".uid", FileAccess::READ);
	if (file.is_null()) {
		return ResourceUID::INVALID_ID;
	}
	ResourceUID *uids = ResourceUID::get_singleton();
	return uids ? uids->text_to_id(file->get_line()) : ResourceUID::INVALID_ID;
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

/* ResourceLoader: registry and queries */

Ref<ResourceFormatLoader> ResourceLoader::loader[ResourceLoader::MAX_LOADERS];
int ResourceLoader::loader_count = 0;
bool ResourceLoader::abort_on_missing_resource = true;
bool ResourceLoader::create_missing_resources_if_class_unavailable = false;
ResourceLoadErrorNotify ResourceLoader::dep_err_notify = nullptr;

String ResourceLoader::_validate_local_path(const String &p_path) {
	ResourceUID *uids = ResourceUID::get_singleton();
	if (uids) {
		const ResourceUID::ID uid = uids->text_to_id(p_path);
		if (uid != ResourceUID::INVALID_ID) {
			return uids->get_id_path(uid);
		}
	}
	if (p_path.is_relative_path()) {
		return ("res://" + p_path).simplify_path();
	}
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->localize_path(p_path) : p_path;
}

void ResourceLoader::add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front) {
	ERR_FAIL_COND(p_format_loader.is_null());
	ERR_FAIL_COND(loader_count >= MAX_LOADERS);

	if (p_at_front) {
		for (int i = loader_count; i > 0; i--) {
			loader[i] = loader[i - 1];
		}
		loader[0] = p_format_loader;
		loader_count++;
	} else {
		loader[loader_count++] = p_format_loader;
	}
}

void ResourceLoader::remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader) {
	ERR_FAIL_COND(p_format_loader.is_null());

	int i = 0;
	for (; i < loader_count; ++i) {
		if (loader[i] == p_format_loader) {
			break;
		}
	}
	ERR_FAIL_COND(i >= loader_count);

	for (; i < loader_count - 1; ++i) {
		loader[i] = loader[i + 1];
	}
	loader[loader_count - 1].unref();
	--loader_count;
}

void ResourceLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) {
	for (int i = 0; i < loader_count; i++) {
		loader[i]->get_recognized_extensions_for_type(p_type, p_extensions);
	}
}

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
	const String local_path = _validate_local_path(p_path);
	if (ResourceCache::has(local_path)) {
		return true; // Loaded already, whether or not its file is still there.
	}
	const String path = _path_remap(local_path);
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(path, p_type_hint) && loader[i]->exists(path)) {
			return true;
		}
	}
	return false;
}

void ResourceLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	const String path = _path_remap(_validate_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(path)) {
			loader[i]->get_dependencies(path, p_dependencies, p_add_types);
		}
	}
}

void ResourceLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	const String local_path = _validate_local_path(p_path);
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(local_path)) {
			loader[i]->get_classes_used(p_path, r_classes);
			return;
		}
	}
}

String ResourceLoader::get_resource_type(const String &p_path) {
	const String local_path = _validate_local_path(p_path);
	for (int i = 0; i < loader_count; i++) {
		const String result = loader[i]->get_resource_type(local_path);
		if (!result.is_empty()) {
			return result;
		}
	}
	return "";
}

ResourceUID::ID ResourceLoader::get_resource_uid(const String &p_path) {
	ResourceUID *uids = ResourceUID::get_singleton();
	if (!uids) {
		return ResourceUID::INVALID_ID;
	}
	return uids->find_path_id(_validate_local_path(p_path));
}

Vector<String> ResourceLoader::list_directory(const String &p_directory) {
	RBSet<String> files_found;
	Ref<DirAccess> dir = DirAccess::open(p_directory);
	if (dir.is_null()) {
		return Vector<String>();
	}
	if (dir->list_dir_begin() != OK) {
		return Vector<String>();
	}

	String d = dir->get_next();
	while (!d.is_empty()) {
		if (dir->current_is_dir()) {
			if (d != "." && d != "..") {
				files_found.insert(d + "/");
			}
		} else {
			// Side files stand for the resource beside them; compiled scripts for their source.
			if (d.ends_with(".import") || d.ends_with(".remap") || d.ends_with(".uid")) {
				d = d.substr(0, d.rfind_char('.'));
			}
			if (d.ends_with(".ovc")) {
				d = d.get_basename() + ".ov";
			}
			const String full_path = p_directory.path_join(d);
			for (int i = 0; i < loader_count; i++) {
				if (loader[i]->recognize_path(full_path)) {
					files_found.insert(d);
					break;
				}
			}
		}
		d = dir->get_next();
	}
	dir->list_dir_end();

	Vector<String> result;
	for (const String &f : files_found) {
		result.push_back(f);
	}
	return result;
}

/* Format loaders written as scripts */

bool ResourceLoader::add_custom_resource_format_loader(const String &p_script_path) {
	for (int i = 0; i < loader_count; ++i) {
		const Ref<ResourceFormatLoader> &rfl = loader[i];
		if (rfl->get_script_instance() && rfl->get_script_instance()->get_script()->get_path() == p_script_path) {
			return false;
		}
	}

	Ref<Resource> res = ResourceLoader::load(p_script_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
	ERR_FAIL_COND_V(res.is_null(), false);
	ERR_FAIL_COND_V(!res->is_class("Script"), false);

	Ref<Script> s = res;
	const StringName ibt = s->get_instance_base_type();
	const bool valid_type = ClassDB::is_parent_class(ibt, "ResourceFormatLoader");
	ERR_FAIL_COND_V_MSG(!valid_type, false, vformat("Failed to add a custom resource loader, script '%s' does not inherit 'ResourceFormatLoader'.", p_script_path));

	Object *obj = ClassDB::instantiate(ibt);
	ERR_FAIL_NULL_V_MSG(obj, false, vformat("Failed to add a custom resource loader, cannot instantiate '%s'.", ibt));

	Ref<ResourceFormatLoader> crl = Object::cast_to<ResourceFormatLoader>(obj);
	crl->set_script(Variant(s.ptr()));
	ResourceLoader::add_resource_format_loader(crl);

	return true;
}

void ResourceLoader::add_custom_loaders() {
	static const StringName custom_loader_base_class = StringName("ResourceFormatLoader");

	LocalVector<StringName> global_classes;
	ScriptServer::get_global_class_list(global_classes);
	for (const StringName &class_name : global_classes) {
		if (ScriptServer::get_global_class_native_base(class_name) == custom_loader_base_class) {
			add_custom_resource_format_loader(ScriptServer::get_global_class_path(class_name));
		}
	}
}

void ResourceLoader::remove_custom_loaders() {
	Vector<Ref<ResourceFormatLoader>> custom_loaders;
	for (int i = 0; i < loader_count; ++i) {
		if (loader[i]->get_script_instance()) {
			custom_loaders.push_back(loader[i]);
		}
	}
	for (int i = 0; i < custom_loaders.size(); ++i) {
		remove_resource_format_loader(custom_loaders[i]);
	}
}

void ResourceLoader::report_dependency_error(const String &p_path, const String &p_dependency, const String &p_type) {
	if (!dep_err_notify) {
		return;
	}
	if (Thread::is_main_thread()) {
		dep_err_notify(p_path, p_dependency, p_type);
	} else if (MessageQueue::get_main_singleton()) {
		MessageQueue::get_main_singleton()->push_callable(callable_mp_static(dep_err_notify), p_path, p_dependency, p_type);
	}
}

// A stored array or dictionary takes the element types of the property it
// is set on, when those differ.
void ResourceLoader::match_property_container_type(const Ref<Resource> &p_res, const StringName &p_name, Variant &r_value) {
	if (r_value.get_type() == Variant::ARRAY) {
		const Array set_array = r_value;
		bool is_get_valid = false;
		const Variant get_value = p_res->get(p_name, &is_get_valid);
		if (is_get_valid && get_value.get_type() == Variant::ARRAY) {
			const Array get_array = get_value;
			if (!set_array.is_same_typed(get_array)) {
				r_value = Array(set_array, get_array.get_typed_builtin(), get_array.get_typed_class_name(), get_array.get_typed_script());
			}
		}
	} else if (r_value.get_type() == Variant::DICTIONARY) {
		const Dictionary set_dict = r_value;
		bool is_get_valid = false;
		const Variant get_value = p_res->get(p_name, &is_get_valid);
		if (is_get_valid && get_value.get_type() == Variant::DICTIONARY) {
			const Dictionary get_dict = get_value;
			if (!set_dict.is_same_typed(get_dict)) {
				r_value = Dictionary(set_dict, get_dict.get_typed_key_builtin(), get_dict.get_typed_key_class_name(), get_dict.get_typed_key_script(),
						get_dict.get_typed_value_builtin(), get_dict.get_typed_value_class_name(), get_dict.get_typed_value_script());
			}
		}
	}
}
