#include "core/io/resource.h"

String Resource::_class_to_string() const {
	String text;
	if (!name.is_empty()) {
		text = name + " ";
	}
	return text + "(" + path_cache + "):" + RefCounted::_class_to_string();
}

String Resource::get_base_extension() const {
	return "res";
}

void Resource::_resource_path_changed() {
}

bool Resource::editor_can_reload_from_file() {
	return true;
}

void Resource::reload_from_file() {
	// Loading a file needs the resource loader, which does not exist yet.
}

void Resource::set_path(const String &p_path, bool p_take_over) {
	if (path_cache == p_path) {
		return;
	}
	path_cache = p_path;
	_resource_path_changed();
}

void Resource::set_path_cache(const String &p_path) {
	path_cache = p_path;
}

void Resource::set_name(const String &p_name) {
	name = p_name;
}

bool Resource::is_built_in() const {
	return path_cache.is_empty() || path_cache.contains("::") || path_cache.begins_with("local://");
}

Resource::Resource() {
	_add_known_base(KNOWN_BASE_RESOURCE);
}

Resource::~Resource() {
}
