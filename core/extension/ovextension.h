#pragma once

// One loaded native extension library (`OVExtension`), the loader interface
// through which it is opened (`OVExtensionLoader`), and the process-wide
// registry of the interface functions that libraries look up by name.

#include "core/extension/ov_extension_class.h"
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

public:
	enum InitializationLevel {
		INITIALIZATION_LEVEL_CORE = 0,
		INITIALIZATION_LEVEL_SERVERS = 1,
		INITIALIZATION_LEVEL_SCENE = 2,
		INITIALIZATION_LEVEL_EDITOR = 3,
	};

	// One class the library registered; owned by `extension_classes`.
	struct Extension {
		OVExtensionClass ovextension;
	};

private:
	friend class OVExtensionManager;

	static HashMap<StringName, OVExtensionInterfaceFunctionPtr> ovextension_interface_functions;

	Ref<OVExtensionLoader> loader;
	bool reloadable = false;
	// Records are allocated one by one so that their addresses stay fixed: the
	// class database, objects of the class and child records point to them.
	HashMap<StringName, Extension *> extension_classes;
	OVExtensionInitialization initialization = {};
	int32_t level_initialized = -1;
	OVExtensionMainLoopStartupCallback startup_callback = nullptr;
	OVExtensionMainLoopShutdownCallback shutdown_callback = nullptr;
	OVExtensionMainLoopFrameCallback frame_callback = nullptr;
	HashMap<String, String> class_icon_paths;

	// The seventeen functions registered after the interface table.
	static void _register_extension_class(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo *p_extension_funcs);
	static void _register_extension_class2(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo2 *p_extension_funcs);
	static void _register_extension_class3(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo3 *p_extension_funcs);
	static void _register_extension_class4(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo4 *p_extension_funcs);
	static void _register_extension_class5(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo5 *p_extension_funcs);

	// The callbacks of the older records that version 5 no longer has.
	struct ClassCreationDeprecatedInfo {
		OVExtensionClassNotification notification_func = nullptr;
		OVExtensionClassFreePropertyList free_property_list_func = nullptr;
		OVExtensionClassCreateInstance create_instance_func = nullptr;
		OVExtensionClassGetRID get_rid_func = nullptr;
		OVExtensionClassGetVirtual get_virtual_func = nullptr;
		OVExtensionClassGetVirtualCallData get_virtual_call_data_func = nullptr;
		bool instantiable_unexposed = false;
	};
	static void _register_extension_class_internal(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo5 *p_extension_funcs, const ClassCreationDeprecatedInfo *p_deprecated_funcs = nullptr);

	static void _register_extension_class_method(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionBoundMethodInfo *p_method_info);
	static void _register_extension_class_virtual_method(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionClassVirtualMethodInfo *p_method_info);
	static void _register_extension_class_integer_constant(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_enum_name, OVExtensionConstStringNamePtr p_constant_name, OVExtensionInt p_constant_value, OVExtensionBool p_is_bitfield);
	static void _register_extension_class_property(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionPropertyInfo *p_info, OVExtensionConstStringNamePtr p_setter, OVExtensionConstStringNamePtr p_getter);
	static void _register_extension_class_property_indexed(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionPropertyInfo *p_info, OVExtensionConstStringNamePtr p_setter, OVExtensionConstStringNamePtr p_getter, OVExtensionInt p_index);
	static void _register_extension_class_property_group(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringPtr p_group_name, OVExtensionConstStringPtr p_prefix);
	static void _register_extension_class_property_subgroup(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringPtr p_subgroup_name, OVExtensionConstStringPtr p_prefix);
	static void _register_extension_class_signal(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_signal_name, const OVExtensionPropertyInfo *p_argument_info, OVExtensionInt p_argument_count);
	static void _unregister_extension_class(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name);
	static void _get_library_path(OVExtensionClassLibraryPtr p_library, OVExtensionUninitializedStringPtr r_path);
	static void _register_get_classes_used_callback(OVExtensionClassLibraryPtr p_library, OVExtensionEditorGetClassesUsedCallback p_callback);
	static void _register_main_loop_callbacks(OVExtensionClassLibraryPtr p_library, const OVExtensionMainLoopCallbacks *p_callbacks);

	// Script-visible forms kept for older callers; they do nothing.
	Error _open_library_bind_compat(const String &p_path, const String &p_entry_symbol);
	void _close_library_bind_compat();
	void _initialize_library_bind_compat(InitializationLevel p_level);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	/* the interface function registry */
	static void register_interface_function(const StringName &p_function_name, OVExtensionInterfaceFunctionPtr p_function_pointer);
	static OVExtensionInterfaceFunctionPtr get_interface_function(const StringName &p_function_name);
	static void initialize_interface();
	static void finalize_interface();

	/* the library */
	Error open_library(const String &p_path, const Ref<OVExtensionLoader> &p_loader);
	void close_library();
	bool is_library_open() const;

	InitializationLevel get_minimum_library_initialization_level() const;
	void initialize_library(InitializationLevel p_level);
	void deinitialize_library(InitializationLevel p_level);

	static String get_extension_list_path();

	Ref<OVExtensionLoader> get_loader() const { return loader; }
	int32_t get_level_initialized() const { return level_initialized; }
	bool is_reloadable() const { return reloadable; }
	void set_reloadable(bool p_reloadable) { reloadable = p_reloadable; }
	// Whether a class of this name is registered by this library.
	bool has_extension_class(const StringName &p_class) const { return extension_classes.has(p_class); }
	int get_extension_class_count() const { return extension_classes.size(); }
	const OVExtensionClass *get_extension_class(const StringName &p_class) const;
	const HashMap<String, String> &get_class_icon_paths() const { return class_icon_paths; }
	void set_class_icon_path(const String &p_class, const String &p_path) { class_icon_paths[p_class] = p_path; }

	// The main-loop callbacks the library registered (null when none).
	OVExtensionMainLoopStartupCallback get_startup_callback() const { return startup_callback; }
	OVExtensionMainLoopShutdownCallback get_shutdown_callback() const { return shutdown_callback; }
	OVExtensionMainLoopFrameCallback get_frame_callback() const { return frame_callback; }
	void clear_main_loop_callbacks();

	OVExtension();
	~OVExtension() override;
};

VARIANT_ENUM_CAST(OVExtension::InitializationLevel);

// The lookup function handed to every library.
OVExtensionInterfaceFunctionPtr ovextension_get_proc_address(const char *p_name);
