// The text format's reader: header, external and sub-resources, the main
// resource or the scene.

#include "scene/resources/resource_format_text.h"

ResourceLoaderText::ResourceLoaderText() :
		stream(false) {
}

void ResourceLoaderText::read_header(Ref<FileAccess> p_f, bool p_skip_first_tag) {
	error = ERR_UNAVAILABLE;
}

Error ResourceLoaderText::load() {
	return error != OK ? error : ERR_UNAVAILABLE;
}

String ResourceLoaderText::read_resource_type(Ref<FileAccess> p_f) {
	return String();
}

String ResourceLoaderText::read_script_class(Ref<FileAccess> p_f) {
	return String();
}

ResourceUID::ID ResourceLoaderText::read_uid(Ref<FileAccess> p_f) {
	return ResourceUID::INVALID_ID;
}
