#pragma once

// One loaded native extension library (`OVExtension`), the loader interface
// through which it is opened (`OVExtensionLoader`), and the process-wide
// registry of the interface functions that libraries look up by name.

#include "core/extension/ovextension_interface.h"
#include "core/io/resource.h"
#include "core/templates/hash_map.h"

class OVExtension;

// Opens a library and runs its entry function; a dynamic library described by
// a configuration file, or an entry function already in the process.
class OVExtensionLoader : public RefCounted {
	OVCLASS(OVExtensionLoader, RefCounted);

public:
	virtual Error open_library(const String &p_path) = 0;
	virtual Error initialize(OVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<OVExtension> &p_extension, OVExtensionInitialization *r_initialization) = 0;
	virtual void close_library() = 0;
	virtual bool is_library_open() const = 0;
	virtual bool has_library_changed() const = 0;
	virtual bool library_exists() const = 0;
};

class OVExtension : public Resource {
	OVCLASS(OVExtension, Resource);

	static HashMap<StringName, OVExtensionInterfaceFunctionPtr> ovextension_interface_functions;

public:
	enum InitializationLevel {
		INITIALIZATION_LEVEL_CORE = 0,
		INITIALIZATION_LEVEL_SERVERS = 1,
		INITIALIZATION_LEVEL_SCENE = 2,
		INITIALIZATION_LEVEL_EDITOR = 3,
	};

	/* the interface function registry */
	static void register_interface_function(const StringName &p_function_name, OVExtensionInterfaceFunctionPtr p_function_pointer);
	static OVExtensionInterfaceFunctionPtr get_interface_function(const StringName &p_function_name);
	static void initialize_interface();
	static void finalize_interface();

	/* the library */
};

// The lookup function handed to every library.
OVExtensionInterfaceFunctionPtr ovextension_get_proc_address(const char *p_name);
