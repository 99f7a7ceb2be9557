#pragma once

// The loader of an extension whose entry function is already in the process:
// its path is a name under "liborvex://" rather than a file.

#include "core/extension/ovextension.h"

class OVExtensionFunctionLoader : public OVExtensionLoader {
	OVCLASS(OVExtensionFunctionLoader, OVExtensionLoader);

	String library_path;
	OVExtensionInitializationFunction initialization_function = nullptr;

public:
	void set_initialization_function(OVExtensionInitializationFunction p_initialization_function);

	Error open_library(const String &p_path) override;
	Error initialize(OVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<OVExtension> &p_extension, OVExtensionInitialization *r_initialization) override;
	void close_library() override;
	bool is_library_open() const override;
	bool has_library_changed() const override;
	bool library_exists() const override;
};
