#pragma once

// The process-wide registry of loaded native extensions: loads them from
// their configuration files (or from entry functions already in the process),
// steps them through the initialization levels together with the engine,
// runs their main-loop callbacks and unloads them.

#include "core/extension/ov_extension_ptr.h"
#include "core/extension/ovextension.h"
#include "core/os/mutex.h"
#include "core/templates/local_vector.h"

class OVExtensionManager : public Object {
	OVCLASS(OVExtensionManager, Object);

public:
	enum LoadStatus {
		LOAD_STATUS_OK,
		LOAD_STATUS_FAILED,
		LOAD_STATUS_ALREADY_LOADED,
		LOAD_STATUS_NOT_LOADED,
		LOAD_STATUS_NEEDS_RESTART,
	};

private:
	int32_t level = -1;
	HashMap<String, Ref<OVExtension>> extensions;
	HashMap<String, String> class_icon_paths;
	bool startup_done = false;
	bool shutdown_done = false;
	// Loads may come from a resource-loading thread while the main thread
	// steps or calls the extensions; the lock is recursive, so a library may
	// call back into the manager from its callbacks.
	mutable Mutex mutex;

	static OVExtensionManager *singleton;

	LocalVector<Ref<OVExtension>> _loaded_in_order() const;
	LoadStatus _load_extension_bind(const String &p_path);
	LoadStatus _unload_extension_bind(const String &p_path);

protected:
	static void _bind_methods();

public:
	// Whether scripts may name this configuration path: a project file, not
	// user data, and no ".." that could climb out of the project. Reports why
	// a path is refused.
	static bool is_path_allowed_for_scripts(const String &p_path);

	LoadStatus load_extension(const String &p_path);
	// Engine-internal: never reachable from scripts, which could otherwise
	// make the engine jump to any address.
	LoadStatus load_extension_from_function(const String &p_path, OVExtensionConstPtr<const OVExtensionInitializationFunction> p_init_func);
	LoadStatus load_extension_with_loader(const String &p_path, const Ref<OVExtensionLoader> &p_loader);
	LoadStatus reload_extension(const String &p_path);
	LoadStatus unload_extension(const String &p_path);
	bool is_extension_loaded(const String &p_path) const;
	Vector<String> get_loaded_extensions() const;
	Ref<OVExtension> get_extension(const String &p_path);

	// Icon path by class name, from every loaded extension.
	const HashMap<String, String> &get_class_icon_paths() const { return class_icon_paths; }

	int32_t get_current_level() const { return level; }
	void initialize_extensions(OVExtension::InitializationLevel p_level);
	void deinitialize_extensions(OVExtension::InitializationLevel p_level);

	void load_extensions();

	void startup();
	void shutdown();
	void frame();

	static OVExtensionManager *get_singleton();

	OVExtensionManager();
	~OVExtensionManager() override;
};

VARIANT_ENUM_CAST(OVExtensionManager::LoadStatus);
