// The text scene and resource reader ("ovscn"/"ovres"): a full load as the
// resource loader runs it, the header-only queries, dependency listing, the
// class scan and a dependency rename of the same bytes, as a scene file and
// as a resource file.

#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "fuzz_harness.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"
#include "scene/resources/scene_state.h"

namespace {

void fuzz_text_file(const Ref<ResourceFormatLoaderText> &p_loader, const char *p_name, const uint8_t *p_data, size_t p_size) {
	fuzz::write_scratch(p_name, p_data, p_size);
	const String path = String("res://") + p_name;

	Error err = OK;
	Ref<Resource> res = p_loader->load(path, "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP);
	res.unref();

	List<String> dependencies;
	p_loader->get_dependencies(path, &dependencies, true);
	HashSet<StringName> classes;
	p_loader->get_classes_used(path, &classes);
	(void)p_loader->get_resource_type(path);
	(void)p_loader->get_resource_script_class(path);
	(void)p_loader->get_resource_uid(path);

	HashMap<String, String> renames;
	renames["res://a.png"] = "res://renamed/b.png";
	(void)p_loader->rename_dependencies(path, renames);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start_with_files();
	static const bool registered = [] {
		ClassDB::register_class<SceneState>();
		ClassDB::register_class<PackedScene>();
		return true;
	}();
	(void)registered;

	Ref<ResourceFormatLoaderText> loader;
	loader.instantiate();
	fuzz_text_file(loader, "input.ovscn", p_data, p_size);
	fuzz_text_file(loader, "input.ovres", p_data, p_size);
	return 0;
}
