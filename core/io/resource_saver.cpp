#include "core/io/resource_saver.h"

#include "core/object/class_db.h"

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
