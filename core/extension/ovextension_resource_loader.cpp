#include "core/extension/ovextension_resource_loader.h"

#include "core/extension/ovextension_manager.h"

// The resource loader belongs with the extension object: its reports name
// that unit.
#define OVEXTENSION_SOURCE "core/extension/ovextension.cpp"

Error OVExtensionResourceLoader::load_ovextension_resource(const String &p_path, Ref<OVExtension> &p_extension) {
	if (p_extension.is_valid() && p_extension->is_library_open()) [[unlikely]] {
		_err_print_msg(FUNCTION_STR, OVEXTENSION_SOURCE, __LINE__, _ERR_COND_RET_TEXT(p_extension.is_valid() && p_extension->is_library_open(), ERR_ALREADY_IN_USE), "Cannot load OVExtension resource into already opened library.");
		return ERR_ALREADY_IN_USE;
	}

	OVExtensionManager *manager = OVExtensionManager::get_singleton();
	ERR_FAIL_NULL_V(manager, ERR_UNAVAILABLE);
	const OVExtensionManager::LoadStatus status = manager->load_extension(p_path);
	if (status != OVExtensionManager::LOAD_STATUS_OK && status != OVExtensionManager::LOAD_STATUS_ALREADY_LOADED) {
		// The manager has reported why.
		return FAILED;
	}
	p_extension = manager->get_extension(p_path);
	return OK;
}

Ref<Resource> OVExtensionResourceLoader::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	OVExtensionManager *manager = OVExtensionManager::get_singleton();
	if (manager == nullptr) {
		if (r_error) {
			*r_error = ERR_UNAVAILABLE;
		}
		ERR_FAIL_V_MSG(Ref<Resource>(), "Native extensions cannot be loaded without the extension manager.");
	}
	if (manager->is_extension_loaded(p_path)) {
		if (r_error) {
			*r_error = OK;
		}
		return manager->get_extension(p_path);
	}

	// Resource loads are reachable from scripts and from project data: native
	// code is opened only from the project's own files.
	if (!OVExtensionManager::is_path_allowed_for_scripts(p_path)) {
		if (r_error) {
			*r_error = ERR_FILE_NOT_FOUND;
		}
		return Ref<Resource>();
	}

	Ref<OVExtension> extension;
	const Error err = load_ovextension_resource(p_path, extension);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<Resource>();
	}
	return extension;
}

void OVExtensionResourceLoader::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("ovextension");
}

bool OVExtensionResourceLoader::handles_type(const String &p_type) const {
	return p_type == "OVExtension";
}

String OVExtensionResourceLoader::get_resource_type(const String &p_path) const {
	if (p_path.get_extension().to_lower() == "ovextension") {
		return "OVExtension";
	}
	return "";
}
