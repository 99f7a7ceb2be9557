// The registries kept beside the settings: autoloads and global groups
// (declared through settings keys, see _set), the global script class list
// and the scene groups cache (read from the project data folder).

#include "core/config/project_settings.h"

#include "core/io/config_file.h"
#include "core/io/resource_uid.h"
#include "core/object/script_language.h"

void ProjectSettings::add_autoload(const AutoloadInfo &p_autoload, bool p_front_insert) {
	ERR_FAIL_COND_MSG(p_autoload.name == StringName(), "Trying to add autoload with no name.");
	if (p_front_insert) {
		autoloads.erase(p_autoload.name);
		autoloads.insert(p_autoload.name, p_autoload, true);
	} else {
		autoloads[p_autoload.name] = p_autoload;
	}
}

void ProjectSettings::remove_autoload(const StringName &p_autoload) {
	ERR_FAIL_COND_MSG(!autoloads.has(p_autoload), "Trying to remove non-existent autoload.");
	autoloads.erase(p_autoload);
}

bool ProjectSettings::has_autoload(const StringName &p_autoload) const {
	return autoloads.has(p_autoload);
}

ProjectSettings::AutoloadInfo ProjectSettings::get_autoload(const StringName &p_name) const {
	ERR_FAIL_COND_V_MSG(!autoloads.has(p_name), AutoloadInfo(), "Trying to get non-existent autoload.");
	return autoloads[p_name];
}

void ProjectSettings::resolve_autoload_uids() {
	for (KeyValue<StringName, AutoloadInfo> &E : autoloads) {
		E.value.path = ResourceUID::ensure_path(E.value.path);
	}
}

void ProjectSettings::add_global_group(const StringName &p_name, const String &p_description) {
	ERR_FAIL_COND_MSG(p_name == StringName(), "Trying to add global group with no name.");
	global_groups[p_name] = p_description;
}

void ProjectSettings::remove_global_group(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!global_groups.has(p_name), "Trying to remove non-existent global group.");
	global_groups.erase(p_name);
}

String ProjectSettings::global_class_cache_path() const {
	return get_project_data_path().path_join("global_script_class_cache.cfg");
}

String ProjectSettings::scene_groups_cache_path() const {
	return get_project_data_path().path_join("scene_groups_cache.cfg");
}

TypedArray<Dictionary> ProjectSettings::get_global_class_list() {
	if (!global_class_list_loaded) {
		Ref<ConfigFile> cf;
		cf.instantiate();
		if (cf->load(global_class_cache_path()) == OK) {
			global_class_list = cf->get_value("", "list", Array());
		} else {
			ERR_PRINT("Could not load global script cache.");
		}
		// Also after a failure: a missing cache is reported once per reload.
		global_class_list_loaded = true;
	}
	return global_class_list;
}

void ProjectSettings::reload_global_class_list() {
	global_class_list_loaded = false;
	const Array classes = get_global_class_list();
	for (int i = 0; i < classes.size(); i++) {
		const Dictionary c = classes[i];
		if (!c.has("class") || !c.has("language") || !c.has("path") || !c.has("base") || !c.has("is_abstract") || !c.has("is_tool")) {
			continue;
		}
		ScriptServer::add_global_class(c["class"], c["base"], c["language"], c["path"], c["is_abstract"], c["is_tool"]);
	}
}

void ProjectSettings::read_scene_groups_cache() {
	Ref<ConfigFile> cf;
	cf.instantiate();
	if (cf->load(scene_groups_cache_path()) != OK) {
		return;
	}
	List<String> scenes;
	cf->get_sections(&scenes);
	for (const String &scene : scenes) {
		const Array groups = cf->get_value(scene, "groups", Array());
		HashSet<StringName> set;
		for (int i = 0; i < groups.size(); i++) {
			set.insert(groups[i]);
		}
		scene_groups_cache[scene] = set;
	}
}
