#include "modules/ovscript/register_types.h"

#include "core/object/class_db.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_parser.h"
#include "modules/ovscript/ovscript_resource_format.h"
#include "modules/ovscript/ovscript_utility_functions.h"

static OVScriptLanguage *script_language_ovscript = nullptr;
static OVScriptCache *ovscript_cache = nullptr;
static Ref<ResourceFormatLoaderOVScript> resource_loader_ovscript;
static Ref<ResourceFormatSaverOVScript> resource_saver_ovscript;

void initialize_ovscript_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SERVERS) {
		return;
	}
	ClassDB::register_class<OVScript>();

	script_language_ovscript = memnew(OVScriptLanguage);
	ScriptServer::register_language(script_language_ovscript);

	resource_loader_ovscript.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader_ovscript);

	resource_saver_ovscript.instantiate();
	ResourceSaver::add_resource_format_saver(resource_saver_ovscript);

	ovscript_cache = memnew(OVScriptCache);

	OVScriptUtilityRegistry::register_functions();
}

void uninitialize_ovscript_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SERVERS) {
		return;
	}
	if (script_language_ovscript) {
		ScriptServer::unregister_language(script_language_ovscript);
	}
	if (ovscript_cache) {
		memdelete(ovscript_cache);
		ovscript_cache = nullptr;
	}
	if (script_language_ovscript) {
		memdelete(script_language_ovscript);
		script_language_ovscript = nullptr;
	}
	if (resource_loader_ovscript.is_valid()) {
		ResourceLoader::remove_resource_format_loader(resource_loader_ovscript);
		resource_loader_ovscript.unref();
	}
	if (resource_saver_ovscript.is_valid()) {
		ResourceSaver::remove_resource_format_saver(resource_saver_ovscript);
		resource_saver_ovscript.unref();
	}
	OVScriptParser::cleanup();
	OVScriptUtilityRegistry::unregister_functions();
}
