#pragma once

// Loads ".ov" files as the script cache's outline scripts (parsed, with their
// inner-class scripts, not compiled), so that analyzer tests can preload
// scripts of the test project. Registered in front of the other loaders for
// as long as the scope lives.

#include "core/io/resource_loader.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_cache.h"

class OVScriptAnalyzerFrameOutlineLoader : public ResourceFormatLoader {
public:
	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		Error error = OK;
		Ref<OVScript> script = OVScriptCache::get_outline_script(p_original_path.is_empty() ? p_path : p_original_path, error);
		if (r_error) {
			*r_error = error;
		}
		return script;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("ov"); }
	bool handles_type(const String &p_type) const override { return p_type == "Script" || p_type == "OVScript"; }
	String get_resource_type(const String &p_path) const override { return p_path.get_extension() == "ov" ? "OVScript" : ""; }
};

class OVScriptAnalyzerFrameOutlineLoaderScope {
	Ref<OVScriptAnalyzerFrameOutlineLoader> loader;

public:
	OVScriptAnalyzerFrameOutlineLoaderScope() {
		loader.instantiate();
		ResourceLoader::add_resource_format_loader(loader, true);
	}
	~OVScriptAnalyzerFrameOutlineLoaderScope() { ResourceLoader::remove_resource_format_loader(loader); }
};
