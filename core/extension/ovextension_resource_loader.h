#pragma once

// Loads an ".ovextension" configuration file as a resource: the result is the
// `OVExtension` of that library, loaded through the extension manager and
// shared with every other user of the same path.

#include "core/extension/ovextension.h"
#include "core/io/resource_loader.h"

class OVExtensionResourceLoader : public ResourceFormatLoader {
	OVCLASS(OVExtensionResourceLoader, ResourceFormatLoader);

public:
	static Error load_ovextension_resource(const String &p_path, Ref<OVExtension> &p_extension);

	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
};
