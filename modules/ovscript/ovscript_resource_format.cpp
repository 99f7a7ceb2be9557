#include "modules/ovscript/ovscript_resource_format.h"

#include "core/io/file_access.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_cache.h"

/* ResourceFormatLoaderOVScript */

Ref<Resource> ResourceFormatLoaderOVScript::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	const bool update_from_disk = p_cache_mode == CACHE_MODE_IGNORE || p_cache_mode == CACHE_MODE_IGNORE_DEEP;
	Error err = OK;
	// The cache remaps the requested path itself.
	Ref<OVScript> script = OVScriptCache::get_compiled_script(p_original_path, err, String(), update_from_disk);
	if (script.is_valid() && err != OK) {
		const String error_name = (err >= 0 && err < ERR_MAX) ? String(error_texts[err]) : String("(invalid error code)");
		ERR_PRINT(vformat("Failed to load script \"%s\" with error \"%s\".", p_original_path, error_name));
	}
	if (r_error) {
		// A script that did not compile is still returned, with its error.
		*r_error = err;
	}
	return script;
}

void ResourceFormatLoaderOVScript::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("ov");
	p_extensions->push_back("ovc");
}

bool ResourceFormatLoaderOVScript::handles_type(const String &p_type) const {
	return p_type == "Script" || p_type == "OVScript";
}

void ResourceFormatLoaderOVScript::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	// The classes a script uses come from the language's symbol look-up,
	// which this program does not offer: nothing to add.
}

String ResourceFormatLoaderOVScript::get_resource_type(const String &p_path) const {
	const String extension = p_path.get_extension().to_lower();
	if (extension == "ov" || extension == "ovc") {
		return "OVScript";
	}
	return "";
}

void ResourceFormatLoaderOVScript::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_MSG(file.is_null(), "Cannot open file '" + p_path + "'.");
}

/* ResourceFormatSaverOVScript */

Error ResourceFormatSaverOVScript::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	Ref<OVScript> sqscr = p_resource;
	ERR_FAIL_COND_V(sqscr.is_null(), ERR_INVALID_PARAMETER);

	const String source = sqscr->get_source_code();

	{
		Error err = OK;
		Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
		ERR_FAIL_COND_V_MSG(err, err, "Cannot save OVScript file '" + p_path + "'.");

		file->store_string(source);
		if (file->get_error() != OK && file->get_error() != ERR_FILE_EOF) {
			return ERR_CANT_CREATE;
		}
	}

	if (ScriptServer::is_reload_scripts_on_save_enabled() && OVScriptLanguage::get_singleton()) {
		OVScriptLanguage::get_singleton()->reload_tool_script(sqscr, true);
	}
	return OK;
}

bool ResourceFormatSaverOVScript::recognize(const Ref<Resource> &p_resource) const {
	return Object::cast_to<OVScript>(p_resource.ptr()) != nullptr;
}

void ResourceFormatSaverOVScript::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (Object::cast_to<OVScript>(p_resource.ptr()) != nullptr) {
		p_extensions->push_back("ov");
	}
}
