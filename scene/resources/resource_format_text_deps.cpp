// Dependency listing, dependency renaming and the class scan of text files.

#include "scene/resources/resource_format_text.h"

void ResourceLoaderText::get_dependencies(Ref<FileAccess> p_f, List<String> *p_dependencies, bool p_add_types) {
}

Error ResourceLoaderText::rename_dependencies(Ref<FileAccess> p_f, const String &p_path, const HashMap<String, String> &p_map) {
	return ERR_UNAVAILABLE;
}

Error ResourceLoaderText::get_classes_used(HashSet<StringName> *r_classes) {
	return ERR_UNAVAILABLE;
}
