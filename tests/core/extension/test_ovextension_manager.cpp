// The extension manager over extensions whose entry functions live in this
// test: loading and unloading, level stepping, the main-loop callbacks, the
// function loader, the paths scripts may name and the resource loader's
// answers.

#include "core/extension/ovextension_function_loader.h"
#include "core/extension/ovextension_manager.h"
#include "core/extension/ovextension_resource_loader.h"
#include "core/object/class_db.h"

#include "support/bind_table.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the extensions below did, in order: "A:entry", "A+0", "A-2",
// "A:startup", "A:frame", "A:shutdown".
std::vector<std::string> manager_log;

template <char N>
void manager_note(const std::string &p_what) {
	manager_log.push_back(std::string(1, N) + p_what);
}

template <char N>
void manager_initialize(void *, OVExtensionInitializationLevel p_level) { manager_note<N>("+" + std::to_string(p_level)); }
template <char N>
void manager_deinitialize(void *, OVExtensionInitializationLevel p_level) { manager_note<N>("-" + std::to_string(p_level)); }
template <char N>
void manager_startup() { manager_note<N>(":startup"); }
template <char N>
void manager_shutdown() { manager_note<N>(":shutdown"); }
template <char N>
void manager_frame() { manager_note<N>(":frame"); }

template <char N>
OVExtensionBool manager_entry(OVExtensionInterfaceGetProcAddress p_get_proc_address, OVExtensionClassLibraryPtr p_library, OVExtensionInitialization *r_initialization) {
	manager_note<N>(":entry");
	const OVExtensionInterfaceRegisterMainLoopCallbacks register_callbacks = (OVExtensionInterfaceRegisterMainLoopCallbacks)p_get_proc_address("register_main_loop_callbacks");
	static const OVExtensionMainLoopCallbacks callbacks = { manager_startup<N>, manager_shutdown<N>, manager_frame<N> };
	register_callbacks(p_library, &callbacks);
	r_initialization->minimum_initialization_level = 0;
	r_initialization->userdata = nullptr;
	r_initialization->initialize = manager_initialize<N>;
	r_initialization->deinitialize = manager_deinitialize<N>;
	return 1;
}

// An extension whose startup callback unloads itself and loads another.
OVExtensionManager *reentrant_manager = nullptr;

void manager_reentrant_startup() {
	manager_log.push_back("R:startup");
	reentrant_manager->unload_extension("liborvex://R");
	OVExtensionInitializationFunction other = manager_entry<'D'>;
	reentrant_manager->load_extension_from_function("liborvex://D", &other);
}

OVExtensionBool manager_entry_reentrant(OVExtensionInterfaceGetProcAddress p_get_proc_address, OVExtensionClassLibraryPtr p_library, OVExtensionInitialization *r_initialization) {
	manager_entry<'R'>(p_get_proc_address, p_library, r_initialization);
	const OVExtensionInterfaceRegisterMainLoopCallbacks register_callbacks = (OVExtensionInterfaceRegisterMainLoopCallbacks)p_get_proc_address("register_main_loop_callbacks");
	static const OVExtensionMainLoopCallbacks callbacks = { manager_reentrant_startup, manager_shutdown<'R'>, manager_frame<'R'> };
	register_callbacks(p_library, &callbacks);
	return 1;
}

OVExtensionBool manager_entry_refuses(OVExtensionInterfaceGetProcAddress, OVExtensionClassLibraryPtr, OVExtensionInitialization *) {
	manager_log.push_back("refused");
	return 0;
}

class OVExtensionManagerTest : public ::testing::Test {
protected:
	ErrorCapture errors;
	OVExtensionManager *manager = nullptr;

	void SetUp() override {
		manager_log.clear();
		OVExtension::initialize_interface();
		manager = memnew(OVExtensionManager);
		errors.clear();
	}
	void TearDown() override {
		memdelete(manager);
		OVExtension::finalize_interface();
	}

	OVExtensionManager::LoadStatus load(const char *p_name, OVExtensionInitializationFunction p_entry) {
		return manager->load_extension_from_function(String("liborvex://") + p_name, &p_entry);
	}
	std::vector<std::string> loaded() const {
		std::vector<std::string> names;
		for (const String &path : manager->get_loaded_extensions()) {
			names.push_back(to_std(path.trim_prefix("liborvex://")));
		}
		return names;
	}
	std::vector<std::string> take_log() {
		std::vector<std::string> log;
		log.swap(manager_log);
		return log;
	}
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(OVExtensionManagerTest, LoadingKeepsOnePerPathInLoadOrder) {
	ASSERT_EQ(load("A", manager_entry<'A'>), OVExtensionManager::LOAD_STATUS_OK);
	ASSERT_EQ(load("B", manager_entry<'B'>), OVExtensionManager::LOAD_STATUS_OK);
	// A second load of a path runs nothing.
	EXPECT_EQ(load("A", manager_entry<'C'>), OVExtensionManager::LOAD_STATUS_ALREADY_LOADED);
	EXPECT_EQ(take_log(), (Log{ "A:entry", "B:entry" }));
	EXPECT_EQ(loaded(), (std::vector<std::string>{ "A", "B" }));
	EXPECT_TRUE(manager->is_extension_loaded("liborvex://A"));
	EXPECT_EQ(manager->get_extension("liborvex://A")->get_path(), "liborvex://A");

	// Unloaded paths disappear; loaded again, they go to the end.
	EXPECT_EQ(manager->unload_extension("liborvex://A"), OVExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(loaded(), (std::vector<std::string>{ "B" }));
	EXPECT_EQ(manager->unload_extension("liborvex://A"), OVExtensionManager::LOAD_STATUS_NOT_LOADED);
	ASSERT_EQ(load("A", manager_entry<'A'>), OVExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(loaded(), (std::vector<std::string>{ "B", "A" }));
	EXPECT_TRUE(errors.errors.empty());

	EXPECT_TRUE(manager->get_extension("liborvex://missing").is_null());
	EXPECT_EQ(manager->reload_extension("liborvex://A"), OVExtensionManager::LOAD_STATUS_FAILED);
	EXPECT_EQ(manager->reload_extension("liborvex://missing"), OVExtensionManager::LOAD_STATUS_FAILED);
	ASSERT_EQ(errors.errors.size(), 3u);
	EXPECT_EQ(errors.errors[0].error, "Condition \"!E\" is true. Returning: Ref<OVExtension>()");
	EXPECT_EQ(errors.errors[0].file, "core/extension/ovextension_manager.cpp");
	for (int i : { 1, 2 }) {
		EXPECT_EQ(errors.errors[i].error, "Method/function failed. Returning: LOAD_STATUS_FAILED");
		EXPECT_EQ(errors.errors[i].message, "OVExtensions can only be reloaded in an editor build.");
	}
}

TEST_F(OVExtensionManagerTest, ExtensionsFollowTheEngineLevelsWhenLoadedAndUnloaded) {
	// Before the core level nothing is initialized during a load.
	ASSERT_EQ(load("A", manager_entry<'A'>), OVExtensionManager::LOAD_STATUS_OK);
	manager->initialize_extensions(OVExtension::INITIALIZATION_LEVEL_CORE);
	manager->initialize_extensions(OVExtension::INITIALIZATION_LEVEL_SERVERS);
	// Out of order: reported, nothing changes.
	manager->initialize_extensions(OVExtension::INITIALIZATION_LEVEL_EDITOR);
	manager->deinitialize_extensions(OVExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_EQ(manager->get_current_level(), 1);
	manager->initialize_extensions(OVExtension::INITIALIZATION_LEVEL_SCENE);
	EXPECT_EQ(take_log(), (Log{ "A:entry", "A+0", "A+1", "A+2" }));
	ASSERT_EQ(errors.errors.size(), 2u);
	EXPECT_EQ(errors.errors[0].error, "Condition \"int32_t(p_level) - 1 != level\" is true.");
	EXPECT_EQ(errors.errors[0].function, "initialize_extensions");
	EXPECT_EQ(errors.errors[1].error, "Condition \"int32_t(p_level) != level\" is true.");
	EXPECT_EQ(errors.errors[1].function, "deinitialize_extensions");

	// A late load catches up level by level; an unload steps down from the top.
	ASSERT_EQ(load("B", manager_entry<'B'>), OVExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(take_log(), (Log{ "B:entry", "B+0", "B+1", "B+2" }));
	EXPECT_EQ(manager->unload_extension("liborvex://B"), OVExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(take_log(), (Log{ "B:shutdown", "B-2", "B-1", "B-0" }));

	manager->deinitialize_extensions(OVExtension::INITIALIZATION_LEVEL_SCENE);
	manager->deinitialize_extensions(OVExtension::INITIALIZATION_LEVEL_SERVERS);
	EXPECT_EQ(take_log(), (Log{ "A-2", "A-1" }));
	EXPECT_EQ(manager->get_current_level(), 0);
}

TEST_F(OVExtensionManagerTest, MainLoopCallbacksRunOnceEachAndInLoadOrder) {
	ASSERT_EQ(load("A", manager_entry<'A'>), OVExtensionManager::LOAD_STATUS_OK);
	ASSERT_EQ(load("B", manager_entry<'B'>), OVExtensionManager::LOAD_STATUS_OK);
	take_log();
	// Unloading before the shutdown calls the extension's shutdown callback.
	EXPECT_EQ(manager->unload_extension("liborvex://A"), OVExtensionManager::LOAD_STATUS_OK);
	manager->startup();
	// After the startup, a new extension starts during its load.
	ASSERT_EQ(load("C", manager_entry<'C'>), OVExtensionManager::LOAD_STATUS_OK);
	manager->frame();
	manager->shutdown();
	// After the shutdown, unloading does not call it again.
	EXPECT_EQ(manager->unload_extension("liborvex://B"), OVExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(take_log(), (Log{ "A:shutdown", "B:startup", "C:entry", "C:startup", "B:frame", "C:frame", "B:shutdown", "C:shutdown" }));
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(OVExtensionManagerTest, CallbacksMayLoadAndUnloadExtensions) {
	reentrant_manager = manager;
	ASSERT_EQ(load("R", manager_entry_reentrant), OVExtensionManager::LOAD_STATUS_OK);
	take_log();
	manager->startup();
	manager->frame();
	EXPECT_EQ(take_log(), (Log{ "R:startup", "R:shutdown", "D:entry", "D:startup", "D:frame" }));
	EXPECT_EQ(loaded(), (std::vector<std::string>{ "D" }));
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(OVExtensionManagerTest, AFailedLoadStoresNothing) {
	EXPECT_EQ(load("bad", manager_entry_refuses), OVExtensionManager::LOAD_STATUS_FAILED);
	EXPECT_EQ(take_log(), (Log{ "refused" }));
	EXPECT_TRUE(loaded().empty());
	ASSERT_FALSE(errors.errors.empty());
	EXPECT_EQ(errors.errors[0].message, "OVExtension initialization function for 'liborvex://bad' returned an error.");
	EXPECT_EQ(errors.errors[0].file, "core/extension/ovextension_function_loader.cpp");

	// Function loads need the "liborvex://" prefix.
	errors.clear();
	OVExtensionInitializationFunction entry = manager_entry<'A'>;
	EXPECT_EQ(manager->load_extension_from_function("res://a.ovextension", &entry), OVExtensionManager::LOAD_STATUS_FAILED);
	EXPECT_TRUE(loaded().empty());
	EXPECT_TRUE(take_log().empty());
}

TEST(OVExtensionFunctionLoader, OpenNeedsThePrefixAndAnEntryFunction) {
	ErrorCapture errors;
	struct Case {
		const char *path;
		bool with_function;
		Error expected;
		const char *condition;
	};
	const Case cases[] = {
		{ "liborvex://demo", false, ERR_DOES_NOT_EXIST, "Condition \"!initialization_function\" is true. Returning: ERR_DOES_NOT_EXIST" },
		{ "res://demo.ovextension", true, ERR_FILE_NOT_FOUND, "Condition \"!p_path.begins_with(\"liborvex://\")\" is true. Returning: ERR_FILE_NOT_FOUND" },
		{ "liborvex://", true, OK, "" },
	};
	for (const Case &c : cases) {
		errors.clear();
		Ref<OVExtensionFunctionLoader> loader;
		loader.instantiate();
		if (c.with_function) {
			loader->set_initialization_function(manager_entry<'A'>);
		}
		EXPECT_EQ(loader->open_library(c.path), c.expected) << c.path;
		EXPECT_EQ(loader->is_library_open(), c.expected == OK) << c.path;
		if (c.expected != OK) {
			ASSERT_EQ(errors.errors.size(), 1u) << c.path;
			EXPECT_EQ(errors.errors[0].error, c.condition);
		} else {
			loader->close_library();
			EXPECT_FALSE(loader->is_library_open());
			// Closed, it holds no function any more.
			EXPECT_EQ(loader->open_library(c.path), ERR_DOES_NOT_EXIST);
		}
	}
}

TEST(OVExtensionScriptPaths, ScriptsNameOnlyProjectFiles) {
	ErrorCapture errors;
	struct Case {
		const char *path;
		const char *refusal; // Null when allowed.
	};
	const Case cases[] = {
		{ "res://addons/demo/demo.ovextension", nullptr },
		{ "user://demo.ovextension", "Native extensions are not loaded from user data: 'user://demo.ovextension'." },
		{ "res://../outside/demo.ovextension", "Native extensions are not loaded from paths that leave the project: 'res://../outside/demo.ovextension'." },
		{ "res://addons/../../demo.ovextension", "Native extensions are not loaded from paths that leave the project: 'res://addons/../../demo.ovextension'." },
		{ "res://addons\\..\\..\\demo.ovextension", "Native extensions are not loaded from paths that leave the project: 'res://addons\\..\\..\\demo.ovextension'." },
		{ "/tmp/demo.ovextension", "Native extensions are loaded only from files of the project: '/tmp/demo.ovextension'." },
		{ "liborvex://demo", "Native extensions are loaded only from files of the project: 'liborvex://demo'." },
	};
	for (const Case &c : cases) {
		errors.clear();
		EXPECT_EQ(OVExtensionManager::is_path_allowed_for_scripts(c.path), c.refusal == nullptr) << c.path;
		if (c.refusal) {
			ASSERT_EQ(errors.errors.size(), 1u) << c.path;
			EXPECT_EQ(errors.errors[0].message, c.refusal);
		} else {
			EXPECT_TRUE(errors.errors.empty()) << c.path;
		}
	}
}

TEST_F(OVExtensionManagerTest, ScriptsCannotLoadFromFunctionsOrFromOutsideTheProject) {
	if (!ClassDB::class_exists("OVExtensionManager")) {
		ClassDB::register_abstract_class<OVExtensionManager>();
	}
	// Scripts see these methods only: not load_extension_from_function.
	const char *status = "OVExtensionManager.LoadStatus";
	bind_table::expect_methods("OVExtensionManager",
			{
					{ "load_extension", { Variant::STRING }, Variant::INT, false, {}, status },
					{ "reload_extension", { Variant::STRING }, Variant::INT, false, {}, status },
					{ "unload_extension", { Variant::STRING }, Variant::INT, false, {}, status },
					{ "is_extension_loaded", { Variant::STRING }, Variant::BOOL, true, {} },
					{ "get_loaded_extensions", {}, Variant::PACKED_STRING_ARRAY, true, {} },
					{ "get_extension", { Variant::STRING }, Variant::OBJECT, false, {}, "OVExtension" },
			});
	EXPECT_FALSE(ClassDB::has_method("OVExtensionManager", "load_extension_from_function"));
	const char *constants[] = { "LOAD_STATUS_OK", "LOAD_STATUS_FAILED", "LOAD_STATUS_ALREADY_LOADED", "LOAD_STATUS_NOT_LOADED", "LOAD_STATUS_NEEDS_RESTART" };
	for (int i = 0; i < 5; i++) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("OVExtensionManager", constants[i], &found), i);
		EXPECT_TRUE(found) << constants[i];
	}
	for (const char *signal : { "extensions_reloaded", "extension_loaded", "extension_unloading" }) {
		EXPECT_TRUE(ClassDB::has_signal("OVExtensionManager", signal)) << signal;
	}

	EXPECT_EQ(int(call_bound("OVExtensionManager", manager, "load_extension", { "user://evil.ovextension" })), OVExtensionManager::LOAD_STATUS_FAILED);
	// Engine code loaded this one; scripts still may not unload it by a
	// path outside the project.
	ASSERT_EQ(load("A", manager_entry<'A'>), OVExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(int(call_bound("OVExtensionManager", manager, "unload_extension", { "liborvex://A" })), OVExtensionManager::LOAD_STATUS_FAILED);
	EXPECT_TRUE(manager->is_extension_loaded("liborvex://A"));
	EXPECT_EQ(errors.errors.size(), 2u);
}

TEST_F(OVExtensionManagerTest, ASecondManagerIsRefusedAndLeavesTheFirst) {
	OVExtensionManager *second = memnew(OVExtensionManager);
	EXPECT_EQ(OVExtensionManager::get_singleton(), manager);
	ASSERT_EQ(errors.errors.size(), 1u);
	EXPECT_EQ(errors.errors[0].error, "Condition \"singleton != nullptr\" is true.");
	memdelete(second);
	EXPECT_EQ(OVExtensionManager::get_singleton(), manager);
}

TEST_F(OVExtensionManagerTest, TheResourceLoaderAnswersForConfigurationFiles) {
	Ref<OVExtensionResourceLoader> loader;
	loader.instantiate();
	struct Case {
		const char *path;
		const char *type;
	};
	const Case cases[] = {
		{ "res://demo.ovextension", "OVExtension" },
		{ "res://demo.OVEXTENSION", "OVExtension" },
		{ "res://demo.ovextension.bak", "" },
		{ "res://demo.tres", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(loader->get_resource_type(c.path)), c.type) << c.path;
	}
	EXPECT_TRUE(loader->handles_type("OVExtension"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	EXPECT_EQ(to_std_list(extensions), (std::vector<std::string>{ "ovextension" }));

	// A loaded path comes back as the same object; an error slot is set.
	ASSERT_EQ(load("A", manager_entry<'A'>), OVExtensionManager::LOAD_STATUS_OK);
	Error err = ERR_BUG;
	EXPECT_EQ(loader->load("liborvex://A", "", &err), manager->get_extension("liborvex://A"));
	EXPECT_EQ(err, OK);
	// Not loaded yet, outside the project: refused before anything is read.
	EXPECT_TRUE(loader->load("user://demo.ovextension", "", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);

	// A library that is open already is not loaded into.
	Ref<OVExtension> open = manager->get_extension("liborvex://A");
	errors.clear();
	EXPECT_EQ(OVExtensionResourceLoader::load_ovextension_resource("res://demo.ovextension", open), ERR_ALREADY_IN_USE);
	ASSERT_EQ(errors.errors.size(), 1u);
	EXPECT_EQ(errors.errors[0].error, "Condition \"p_extension.is_valid() && p_extension->is_library_open()\" is true. Returning: ERR_ALREADY_IN_USE");
	EXPECT_EQ(errors.errors[0].file, "core/extension/ovextension.cpp");
}
