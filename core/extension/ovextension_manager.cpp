#include "core/extension/ovextension_manager.h"

#include "core/extension/ovextension_function_loader.h"
#include "core/extension/ovextension_library_loader.h"
#include "core/io/file_access.h"
#include "core/object/class_db_binding.h"
#include "core/os/os.h"

#include "core/extension/ovextension_special_compat_hashes.h"

OVExtensionManager *OVExtensionManager::singleton = nullptr;

bool OVExtensionManager::is_path_allowed_for_scripts(const String &p_path) {
	ERR_FAIL_COND_V_MSG(p_path.begins_with("user://"), false, vformat("Native extensions are not loaded from user data: '%s'.", p_path));
	const Vector<String> parts = p_path.replace("\\", "/").split("/");
	for (const String &part : parts) {
		ERR_FAIL_COND_V_MSG(part == "..", false, vformat("Native extensions are not loaded from paths that leave the project: '%s'.", p_path));
	}
	ERR_FAIL_COND_V_MSG(!p_path.begins_with("res://"), false, vformat("Native extensions are loaded only from files of the project: '%s'.", p_path));
	return true;
}

// The loaded extensions in load order. Steps and callbacks walk this copy: a
// library may load or unload extensions from inside its callbacks.
LocalVector<Ref<OVExtension>> OVExtensionManager::_loaded_in_order() const {
	LocalVector<Ref<OVExtension>> loaded;
	loaded.reserve(extensions.size());
	for (const KeyValue<String, Ref<OVExtension>> &E : extensions) {
		loaded.push_back(E.value);
	}
	return loaded;
}

OVExtensionManager::LoadStatus OVExtensionManager::_load_extension_bind(const String &p_path) {
	if (!is_path_allowed_for_scripts(p_path)) {
		return LOAD_STATUS_FAILED;
	}
	return load_extension(p_path);
}

OVExtensionManager::LoadStatus OVExtensionManager::load_extension(const String &p_path) {
	Ref<OVExtensionLibraryLoader> loader;
	loader.instantiate();
	return load_extension_with_loader(p_path, loader);
}

OVExtensionManager::LoadStatus OVExtensionManager::load_extension_from_function(const String &p_path, OVExtensionConstPtr<const OVExtensionInitializationFunction> p_init_func) {
	ERR_FAIL_COND_V_MSG(p_init_func.data == nullptr, LOAD_STATUS_FAILED, "An entry function is required to load an extension from a function.");
	Ref<OVExtensionFunctionLoader> loader;
	loader.instantiate();
	loader->set_initialization_function(*p_init_func.data);
	return load_extension_with_loader(p_path, loader);
}

OVExtensionManager::LoadStatus OVExtensionManager::load_extension_with_loader(const String &p_path, const Ref<OVExtensionLoader> &p_loader) {
	MutexLock lock(mutex);
	if (extensions.has(p_path)) {
		return LOAD_STATUS_ALREADY_LOADED;
	}

	Ref<OVExtension> extension;
	extension.instantiate();
	if (extension->open_library(p_path, p_loader) != OK) {
		return LOAD_STATUS_FAILED;
	}

	for (int32_t i = OVExtension::INITIALIZATION_LEVEL_CORE; i <= level; i++) {
		extension->initialize_library(OVExtension::InitializationLevel(i));
	}

	for (const KeyValue<String, String> &icon : extension->get_class_icon_paths()) {
		class_icon_paths[icon.key] = icon.value;
	}

	if (startup_done && extension->get_startup_callback()) {
		extension->get_startup_callback()();
	}

	extension->set_path(p_path);
	extensions.insert(p_path, extension);
	return LOAD_STATUS_OK;
}

OVExtensionManager::LoadStatus OVExtensionManager::reload_extension(const String &p_path) {
	ERR_FAIL_V_MSG(LOAD_STATUS_FAILED, "OVExtensions can only be reloaded in an editor build.");
}

OVExtensionManager::LoadStatus OVExtensionManager::_unload_extension_bind(const String &p_path) {
	if (!is_path_allowed_for_scripts(p_path)) {
		return LOAD_STATUS_FAILED;
	}
	return unload_extension(p_path);
}

OVExtensionManager::LoadStatus OVExtensionManager::unload_extension(const String &p_path) {
	MutexLock lock(mutex);
	HashMap<String, Ref<OVExtension>>::Iterator E = extensions.find(p_path);
	if (!E) {
		return LOAD_STATUS_NOT_LOADED;
	}
	const Ref<OVExtension> extension = E->value;

	if (!shutdown_done && extension->get_shutdown_callback()) {
		extension->get_shutdown_callback()();
	}

	for (int32_t i = level; i >= OVExtension::INITIALIZATION_LEVEL_CORE; i--) {
		extension->deinitialize_library(OVExtension::InitializationLevel(i));
	}

	for (const KeyValue<String, String> &icon : extension->get_class_icon_paths()) {
		class_icon_paths.erase(icon.key);
	}

	extension->clear_main_loop_callbacks();
	extensions.erase(p_path);
	return LOAD_STATUS_OK;
}

bool OVExtensionManager::is_extension_loaded(const String &p_path) const {
	MutexLock lock(mutex);
	return extensions.has(p_path);
}

Vector<String> OVExtensionManager::get_loaded_extensions() const {
	MutexLock lock(mutex);
	Vector<String> paths;
	for (const KeyValue<String, Ref<OVExtension>> &E : extensions) {
		paths.push_back(E.key);
	}
	return paths;
}

Ref<OVExtension> OVExtensionManager::get_extension(const String &p_path) {
	MutexLock lock(mutex);
	HashMap<String, Ref<OVExtension>>::Iterator E = extensions.find(p_path);
	ERR_FAIL_COND_V(!E, Ref<OVExtension>());
	return E->value;
}

void OVExtensionManager::initialize_extensions(OVExtension::InitializationLevel p_level) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(int32_t(p_level) - 1 != level);
	for (const Ref<OVExtension> &extension : _loaded_in_order()) {
		extension->initialize_library(p_level);
		if (p_level == OVExtension::INITIALIZATION_LEVEL_EDITOR) {
			for (const KeyValue<String, String> &icon : extension->get_class_icon_paths()) {
				class_icon_paths[icon.key] = icon.value;
			}
		}
	}
	level = p_level;
}

void OVExtensionManager::deinitialize_extensions(OVExtension::InitializationLevel p_level) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(int32_t(p_level) != level);
	for (const Ref<OVExtension> &extension : _loaded_in_order()) {
		extension->deinitialize_library(p_level);
	}
	level = int32_t(p_level) - 1;
}

void OVExtensionManager::load_extensions() {
	Ref<FileAccess> f = FileAccess::open(OVExtension::get_extension_list_path(), FileAccess::READ);
	while (f.is_valid() && !f->eof_reached()) {
		const String path = f->get_line().strip_edges();
		if (path.is_empty()) {
			continue;
		}
		const LoadStatus err = load_extension(path);
		ERR_CONTINUE_MSG(err == LOAD_STATUS_FAILED, vformat("Error loading extension: '%s'.", path));
	}
	OS::get_singleton()->load_platform_extensions();
}

void OVExtensionManager::startup() {
	MutexLock lock(mutex);
	startup_done = true;
	for (const Ref<OVExtension> &extension : _loaded_in_order()) {
		if (extension->get_startup_callback()) {
			extension->get_startup_callback()();
		}
	}
}

void OVExtensionManager::shutdown() {
	MutexLock lock(mutex);
	shutdown_done = true;
	for (const Ref<OVExtension> &extension : _loaded_in_order()) {
		if (extension->get_shutdown_callback()) {
			extension->get_shutdown_callback()();
		}
	}
}

void OVExtensionManager::frame() {
	MutexLock lock(mutex);
	for (const Ref<OVExtension> &extension : _loaded_in_order()) {
		if (extension->get_frame_callback()) {
			extension->get_frame_callback()();
		}
	}
}

OVExtensionManager *OVExtensionManager::get_singleton() {
	return singleton;
}

void OVExtensionManager::_bind_methods() {
	// `load_extension_from_function` is not bound: its argument would let a
	// script make the engine call any address. Scripts load and unload only
	// configuration files of the project.
	ClassDB::bind_method(D_METHOD("load_extension"), &OVExtensionManager::_load_extension_bind);
	ClassDB::bind_method(D_METHOD("reload_extension"), &OVExtensionManager::reload_extension);
	ClassDB::bind_method(D_METHOD("unload_extension"), &OVExtensionManager::_unload_extension_bind);
	ClassDB::bind_method(D_METHOD("is_extension_loaded"), &OVExtensionManager::is_extension_loaded);
	ClassDB::bind_method(D_METHOD("get_loaded_extensions"), &OVExtensionManager::get_loaded_extensions);
	ClassDB::bind_method(D_METHOD("get_extension"), &OVExtensionManager::get_extension);

	BIND_ENUM_CONSTANT(LOAD_STATUS_OK);
	BIND_ENUM_CONSTANT(LOAD_STATUS_FAILED);
	BIND_ENUM_CONSTANT(LOAD_STATUS_ALREADY_LOADED);
	BIND_ENUM_CONSTANT(LOAD_STATUS_NOT_LOADED);
	BIND_ENUM_CONSTANT(LOAD_STATUS_NEEDS_RESTART);

	ADD_SIGNAL(MethodInfo("extensions_reloaded"));
	ADD_SIGNAL(MethodInfo("extension_loaded", PropertyInfo(Variant::OBJECT, "extension", PROPERTY_HINT_RESOURCE_TYPE, "OVExtension")));
	ADD_SIGNAL(MethodInfo("extension_unloading", PropertyInfo(Variant::OBJECT, "extension", PROPERTY_HINT_RESOURCE_TYPE, "OVExtension")));
}

OVExtensionManager::OVExtensionManager() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
	OVExtensionSpecialCompatHashes::initialize();
}

OVExtensionManager::~OVExtensionManager() {
	// A refused second manager owns neither the singleton nor the legacy
	// table, and leaves both to the first.
	if (singleton == this) {
		singleton = nullptr;
		OVExtensionSpecialCompatHashes::finalize();
	}
}
