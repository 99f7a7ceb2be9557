#pragma once

// Start-up shared by the OVScript benchmark programs: the classes scripts
// name, a project folder in /tmp that "res://" points at, the language with
// its globals, the script cache and the language's utility functions. Files
// the benchmark writes into the folder are its own to remove before the
// scope ends; the scope removes the empty folder.

#include "core/config/project_settings.h"
#include "core/io/resource.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_parser.h"
#include "modules/ovscript/ovscript_utility_functions.h"
#include "scene/2d/node_2d.h"
#include "scene/gui/control.h"
#include "scene/main/canvas_item.h"
#include "scene/main/node.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench_ovscript {

class LanguageScope {
	class Settings : public ProjectSettings {
	public:
		void set_resource_path(const String &p_path) { resource_path = p_path; }
	};

	std::string project_dir;
	Settings *settings = nullptr;
	OVScriptLanguage *language = nullptr;
	OVScriptCache *cache = nullptr;

public:
	// p_dir_template: a mkdtemp template, "/tmp/<name>-XXXXXX".
	explicit LanguageScope(const char *p_dir_template) {
		ClassDB::register_class<Resource>();
		ClassDB::register_abstract_class<Script>();
		ClassDB::register_class<Node>();
		ClassDB::register_abstract_class<CanvasItem>();
		ClassDB::register_class<Node2D>();
		ClassDB::register_class<Control>();
		ClassDB::register_class<OVScript>();
		ClassDB::register_class<OVScriptNativeClass>();
		std::vector<char> dir_template(p_dir_template, p_dir_template + strlen(p_dir_template) + 1);
		project_dir = mkdtemp(dir_template.data());
		settings = memnew(Settings);
		settings->set_resource_path(String::utf8(project_dir.c_str()));
		language = memnew(OVScriptLanguage);
		language->init();
		cache = memnew(OVScriptCache);
		OVScriptUtilityRegistry::register_functions();
	}

	~LanguageScope() {
		OVScriptCache::clear();
		OVScriptUtilityRegistry::unregister_functions();
		language->finish();
		memdelete(cache);
		memdelete(language);
		OVScriptParser::cleanup();
		memdelete(settings);
		rmdir(project_dir.c_str());
	}

	const std::string &get_project_dir() const { return project_dir; }
};

} // namespace bench_ovscript
