#include "core/extension/ovextension_function_loader.h"

void OVExtensionFunctionLoader::set_initialization_function(OVExtensionInitializationFunction p_initialization_function) {
	initialization_function = p_initialization_function;
}

Error OVExtensionFunctionLoader::open_library(const String &p_path) {
	ERR_FAIL_COND_V_MSG(!p_path.begins_with("liborvex://"), ERR_FILE_NOT_FOUND, "Function based OVExtensions should have a path starting with liborvex://");
	ERR_FAIL_COND_V_MSG(!initialization_function, ERR_DOES_NOT_EXIST, "Initialization function is required for function based OVExtensions.");
	library_path = p_path;
	return OK;
}

Error OVExtensionFunctionLoader::initialize(OVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<OVExtension> &p_extension, OVExtensionInitialization *r_initialization) {
	ERR_FAIL_COND_V_MSG(!initialization_function, ERR_DOES_NOT_EXIST, "Initialization function is required for function based OVExtensions.");
	const OVExtensionBool ok = initialization_function(p_get_proc_address, p_extension.ptr(), r_initialization);
	if (ok) {
		return OK;
	}
	ERR_FAIL_V_MSG(FAILED, "OVExtension initialization function for '" + library_path + "' returned an error.");
}

void OVExtensionFunctionLoader::close_library() {
	initialization_function = nullptr;
	library_path = String();
}

bool OVExtensionFunctionLoader::is_library_open() const {
	return !library_path.is_empty();
}

bool OVExtensionFunctionLoader::has_library_changed() const {
	return false;
}

bool OVExtensionFunctionLoader::library_exists() const {
	return true;
}
