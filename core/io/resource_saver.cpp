#include "core/io/resource_saver.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/templates/local_vector.h"

void ResourceFormatSaver::_bind_methods() {
	OVVIRTUAL_BIND(_save, "resource", "path", "flags");
	OVVIRTUAL_BIND(_set_uid, "path", "uid");
	OVVIRTUAL_BIND(_recognize, "resource");
	OVVIRTUAL_BIND(_get_recognized_extensions, "resource");
	OVVIRTUAL_BIND(_recognize_path, "resource", "path");
}

Error ResourceFormatSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	Error err = ERR_METHOD_NOT_FOUND;
	_ovvirtual__save_call(p_resource, p_path, p_flags, err);
	return err;
}

Error ResourceFormatSaver::set_uid(const String &p_path, int64_t p_uid) {
	Error err = ERR_FILE_UNRECOGNIZED;
	_ovvirtual__set_uid_call(p_path, p_uid, err);
	return err;
}

bool ResourceFormatSaver::recognize(const Ref<Resource> &p_resource) const {
	bool ret = false;
	_ovvirtual__recognize_call(p_resource, ret);
	return ret;
}

void ResourceFormatSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	PackedStringArray exts;
	if (_ovvirtual__get_recognized_extensions_call(p_resource, exts)) {
		for (const String &ext : exts) {
			p_extensions->push_back(ext);
		}
	}
}

bool ResourceFormatSaver::recognize_path(const Ref<Resource> &p_resource, const String &p_path) const {
	bool ret = false;
	if (_ovvirtual__recognize_path_call(p_resource, p_path, ret)) {
		return ret;
	}

	const String extension = p_path.get_extension();
	List<String> extensions;
	get_recognized_extensions(p_resource, &extensions);
	for (const String &E : extensions) {
		if (E.nocasecmp_to(extension) == 0) {
			return true;
		}
	}
	return false;
}

/* ResourceSaver */

Ref<ResourceFormatSaver> ResourceSaver::saver[MAX_SAVERS];
int ResourceSaver::saver_count = 0;
ResourceSavedCallback ResourceSaver::save_callback = nullptr;
ResourceSaverGetResourceIDForPath ResourceSaver::save_get_id_for_path = nullptr;

Error ResourceSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	if (p_resource.is_null()) [[unlikely]] {
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_resource\" is null.", vformat("Can't save empty resource to path '%s'.", p_path));
		return ERR_INVALID_PARAMETER;
	}

	String path = p_path;
	if (path.is_empty()) {
		path = p_resource->get_path();
	}
	ERR_FAIL_COND_V_MSG(path.is_empty(), ERR_INVALID_PARAMETER, "Can't save resource to empty path. Provide non-empty path or a Resource with non-empty resource_path.");

	const ProjectSettings *settings = ProjectSettings::get_singleton();
	Error err = ERR_FILE_UNRECOGNIZED;
	for (int i = 0; i < saver_count; i++) {
		if (!saver[i]->recognize(p_resource)) {
			continue;
		}
		if (!saver[i]->recognize_path(p_resource, path)) {
			continue;
		}

		const String old_path = p_resource->get_path();
		const String local_path = settings ? settings->localize_path(path) : path;

		// The format saver sees the resource under its new path.
		const bool change_path = (p_flags & FLAG_CHANGE_PATH) != 0;
		if (change_path) {
			p_resource->set_path(local_path);
		}

		err = saver[i]->save(p_resource, path, p_flags);

		if (err == OK) {
			// The new path stays: that is what the flag asks for.
			if (save_callback && path.begins_with("res://")) {
				save_callback(p_resource, path);
			}
			return OK;
		}

		// A failed attempt leaves the resource as it was.
		if (change_path) {
			p_resource->set_path(old_path);
		}
	}

	return err;
}

Error ResourceSaver::set_uid(const String &p_path, ResourceUID::ID p_uid) {
	const String &path = p_path;
	ERR_FAIL_COND_V_MSG(path.is_empty(), ERR_INVALID_PARAMETER, "Can't update UID to empty path. Provide non-empty path.");

	Error err = ERR_FILE_UNRECOGNIZED;
	for (int i = 0; i < saver_count; i++) {
		err = saver[i]->set_uid(path, p_uid);
		if (err == OK) {
			break;
		}
	}
	return err;
}

void ResourceSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) {
	ERR_FAIL_COND_MSG(p_resource.is_null(), "It's not a reference to a valid Resource object.");
	for (int i = 0; i < saver_count; i++) {
		saver[i]->get_recognized_extensions(p_resource, p_extensions);
	}
}

void ResourceSaver::add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front) {
	ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");
	ERR_FAIL_COND(saver_count >= MAX_SAVERS);

	if (p_at_front) {
		for (int i = saver_count; i > 0; i--) {
			saver[i] = saver[i - 1];
		}
		saver[0] = p_format_saver;
	} else {
		saver[saver_count] = p_format_saver;
	}
	saver_count++;
}

void ResourceSaver::remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver) {
	ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");

	int i = 0;
	for (; i < saver_count; ++i) {
		if (saver[i] == p_format_saver) {
			break;
		}
	}
	ERR_FAIL_COND(i >= saver_count);

	for (int j = i; j < saver_count - 1; j++) {
		saver[j] = saver[j + 1];
	}
	saver[saver_count - 1].unref();
	saver_count--;
}

bool ResourceSaver::add_custom_resource_format_saver(const String &p_script_path) {
	for (int i = 0; i < saver_count; ++i) {
		const ScriptInstance *instance = saver[i]->get_script_instance();
		if (instance && instance->get_script()->get_path() == p_script_path) {
			return false;
		}
	}

	Ref<Resource> res = ResourceLoader::load(p_script_path);
	ERR_FAIL_COND_V(res.is_null(), false);
	ERR_FAIL_COND_V(!res->is_class("Script"), false);

	Ref<Script> s = res;
	const StringName ibt = s->get_instance_base_type();
	const bool valid_type = ClassDB::is_parent_class(ibt, "ResourceFormatSaver");
	ERR_FAIL_COND_V_MSG(!valid_type, false, vformat("Failed to add a custom resource saver, script '%s' does not inherit 'ResourceFormatSaver'.", p_script_path));

	Object *obj = ClassDB::instantiate(ibt);
	ERR_FAIL_NULL_V_MSG(obj, false, vformat("Failed to add a custom resource saver, cannot instantiate '%s'.", ibt));

	Ref<ResourceFormatSaver> crs = Object::cast_to<ResourceFormatSaver>(obj);
	crs->set_script(Variant(s.ptr()));
	add_resource_format_saver(crs);
	return true;
}

void ResourceSaver::add_custom_savers() {
	static const StringName custom_saver_base_class = StringName("ResourceFormatSaver");

	LocalVector<StringName> global_classes;
	ScriptServer::get_global_class_list(global_classes);
	for (const StringName &class_name : global_classes) {
		if (ScriptServer::get_global_class_native_base(class_name) == custom_saver_base_class) {
			add_custom_resource_format_saver(ScriptServer::get_global_class_path(class_name));
		}
	}
}

void ResourceSaver::remove_custom_savers() {
	Vector<Ref<ResourceFormatSaver>> custom_savers;
	for (int i = 0; i < saver_count; ++i) {
		if (saver[i]->get_script_instance()) {
			custom_savers.push_back(saver[i]);
		}
	}
	for (const Ref<ResourceFormatSaver> &custom_saver : custom_savers) {
		remove_resource_format_saver(custom_saver);
	}
}

ResourceUID::ID ResourceSaver::get_resource_id_for_path(const String &p_path, bool p_generate) {
	if (save_get_id_for_path) {
		return save_get_id_for_path(p_path, p_generate);
	}
	return ResourceUID::INVALID_ID;
}
