#include "core/extension/ovextension.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/templates/local_vector.h"
#include "ovextension_test_support.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovx_object_tests {

using ovx_test::expect_single_report;
using ovx_test::FakeLoader;

// What the stand-in library was asked: +level for initialize, -(level + 1)
// for deinitialize.
struct LibraryLog {
	std::vector<int> steps;
	bool fill_initialize = true;
	bool fill_deinitialize = true;
	int32_t minimum_level = 0;
	OVExtensionInterfaceGetProcAddress get_proc_address = nullptr;
	OVExtensionClassLibraryPtr library = nullptr;
};

LibraryLog *current_log = nullptr;

void log_initialize(void *p_userdata, OVExtensionInitializationLevel p_level) {
	static_cast<LibraryLog *>(p_userdata)->steps.push_back(p_level);
}

void log_deinitialize(void *p_userdata, OVExtensionInitializationLevel p_level) {
	static_cast<LibraryLog *>(p_userdata)->steps.push_back(-(p_level + 1));
}

OVExtensionBool entry_point(OVExtensionInterfaceGetProcAddress p_get_proc_address, OVExtensionClassLibraryPtr p_library, OVExtensionInitialization *r_initialization) {
	current_log->get_proc_address = p_get_proc_address;
	current_log->library = p_library;
	r_initialization->minimum_initialization_level = current_log->minimum_level;
	r_initialization->userdata = current_log;
	r_initialization->initialize = current_log->fill_initialize ? &log_initialize : nullptr;
	r_initialization->deinitialize = current_log->fill_deinitialize ? &log_deinitialize : nullptr;
	return 1;
}

OVExtensionBool failing_entry_point(OVExtensionInterfaceGetProcAddress, OVExtensionClassLibraryPtr, OVExtensionInitialization *) {
	return 0;
}

class OVExtensionTest : public ::testing::Test {
protected:
	LibraryLog log;

	void SetUp() override {
		ovx_test::register_extension_test_classes();
		current_log = &log;
		OVExtension::initialize_interface();
	}
	void TearDown() override {
		OVExtension::finalize_interface();
		current_log = nullptr;
	}

	Ref<FakeLoader> new_loader(OVExtensionInitializationFunction p_entry = &entry_point) {
		Ref<FakeLoader> loader;
		loader.instantiate();
		loader->entry = p_entry;
		return loader;
	}

	// An extension whose library is open, no level initialized.
	Ref<OVExtension> open_extension() {
		Ref<OVExtension> extension;
		extension.instantiate();
		EXPECT_EQ(extension->open_library("res://fake.ovextension", new_loader()), OK);
		return extension;
	}
};

TEST_F(OVExtensionTest, OpenLibraryFailures) {
	Ref<FakeLoader> first = new_loader();
	Ref<OVExtension> extension;
	extension.instantiate();
	ASSERT_EQ(extension->open_library("res://a", first), OK);
	EXPECT_TRUE(extension->is_library_open());
	EXPECT_EQ(log.library, extension.ptr());
	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);

	struct Case {
		const char *name;
		bool null_loader;
		Error open_error;
		bool entry_fails;
		Error result;
		std::string error;
		std::string message;
	};
	const Case cases[] = {
		{ "no loader", true, OK, false, FAILED, "Condition \"p_loader.is_null()\" is true. Returning: FAILED", "Can't open OVExtension without a loader." },
		{ "missing file", false, ERR_FILE_NOT_FOUND, false, ERR_FILE_NOT_FOUND, "Condition \"err == ERR_FILE_NOT_FOUND\" is true. Returning: err", "OVExtension dynamic library not found: 'res://b'." },
		{ "unopenable file", false, ERR_CANT_OPEN, false, ERR_CANT_OPEN, "Condition \"err != OK\" is true. Returning: err", "Can't open OVExtension dynamic library: 'res://b'." },
		{ "entry function fails", false, OK, true, ERR_CANT_RESOLVE, "", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<FakeLoader> loader = new_loader(c.entry_fails ? &failing_entry_point : &entry_point);
		loader->open_error = c.open_error;
		ErrorCapture capture;
		EXPECT_EQ(extension->open_library("res://b", c.null_loader ? Ref<FakeLoader>() : loader), c.result);
		if (c.error.empty()) {
			EXPECT_TRUE(capture.errors.empty());
		} else {
			expect_single_report(capture, "open_library", c.error, c.message);
		}
		if (c.null_loader) {
			// The earlier loader stays.
			EXPECT_EQ(extension->get_loader(), Ref<OVExtensionLoader>(first));
			EXPECT_TRUE(extension->is_library_open());
		} else {
			EXPECT_EQ(extension->get_loader(), Ref<OVExtensionLoader>(loader));
			EXPECT_FALSE(extension->is_library_open());
			// A library whose entry failed is closed again.
			EXPECT_EQ(loader->close_count, c.entry_fails ? 1 : 0);
		}
		// The level stays as it was.
		EXPECT_EQ(extension->get_level_initialized(), 0);
	}
}

TEST_F(OVExtensionTest, InitializationLevels) {
	Ref<OVExtension> extension = open_extension();
	EXPECT_EQ(extension->get_level_initialized(), -1);

	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_EQ(log.steps, std::vector<int>({ 0 }));
	{
		ErrorCapture capture;
		extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
		expect_single_report(capture, "initialize_library", "Condition \"p_level <= int32_t(level_initialized)\" is true.", "Level '0' must be higher than the current level '0'");
		EXPECT_EQ(log.steps.size(), 1u);
	}
	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_SERVERS);
	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_SCENE);
	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_EDITOR);
	EXPECT_EQ(extension->get_level_initialized(), 3);
	{
		ErrorCapture capture;
		extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_SCENE);
		expect_single_report(capture, "initialize_library", "Condition \"p_level <= int32_t(level_initialized)\" is true.", "Level '2' must be higher than the current level '3'");
	}

	// Deinitializing below the current level takes every level above it down
	// too, highest first.
	log.steps.clear();
	extension->deinitialize_library(OVExtension::INITIALIZATION_LEVEL_SCENE);
	EXPECT_EQ(log.steps, std::vector<int>({ -4, -3 }));
	EXPECT_EQ(extension->get_level_initialized(), 1);
	{
		ErrorCapture capture;
		extension->deinitialize_library(OVExtension::INITIALIZATION_LEVEL_SCENE);
		expect_single_report(capture, "deinitialize_library", "Condition \"p_level > int32_t(level_initialized)\" is true.");
	}
	extension->deinitialize_library(OVExtension::INITIALIZATION_LEVEL_SERVERS);
	extension->deinitialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_EQ(log.steps, std::vector<int>({ -4, -3, -2, -1 }));
	EXPECT_EQ(extension->get_level_initialized(), -1);
}

TEST_F(OVExtensionTest, MissingCallbacksAndClosedLibrary) {
	log.fill_initialize = false;
	log.fill_deinitialize = false;
	Ref<OVExtension> extension = open_extension();
	{
		// The level is recorded even without a callback to call.
		ErrorCapture capture;
		extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
		expect_single_report(capture, "initialize_library", "Parameter \"initialization.initialize\" is null.");
		EXPECT_EQ(extension->get_level_initialized(), 0);
	}
	{
		ErrorCapture capture;
		extension->deinitialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
		expect_single_report(capture, "deinitialize_library", "Parameter \"initialization.deinitialize\" is null.");
		EXPECT_EQ(extension->get_level_initialized(), -1);
	}

	extension->close_library();
	EXPECT_FALSE(extension->is_library_open());
	struct Case {
		const char *function;
		std::string error;
	};
	const Case cases[] = {
		{ "initialize_library", "Condition \"!is_library_open()\" is true." },
		{ "deinitialize_library", "Condition \"!is_library_open()\" is true." },
		{ "close_library", "Condition \"!is_library_open()\" is true." },
		{ "get_minimum_library_initialization_level", "Condition \"!is_library_open()\" is true. Returning: INITIALIZATION_LEVEL_CORE" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		const std::string f = c.function;
		if (f == "initialize_library") {
			extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
		} else if (f == "deinitialize_library") {
			extension->deinitialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
		} else if (f == "close_library") {
			extension->close_library();
		} else {
			EXPECT_EQ(extension->get_minimum_library_initialization_level(), OVExtension::INITIALIZATION_LEVEL_CORE);
		}
		expect_single_report(capture, c.function, c.error);
	}
	EXPECT_TRUE(log.steps.empty());
}

TEST_F(OVExtensionTest, MinimumLevelComesFromTheLibrary) {
	const int32_t levels[] = { 0, 2, 3 };
	for (int32_t level : levels) {
		log.minimum_level = level;
		Ref<OVExtension> extension = open_extension();
		EXPECT_EQ(extension->get_minimum_library_initialization_level(), level);
	}
	// A level outside the enumeration is refused.
	log.minimum_level = 9;
	Ref<OVExtension> extension = open_extension();
	ErrorCapture capture;
	EXPECT_EQ(extension->get_minimum_library_initialization_level(), OVExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(OVExtensionTest, InterfaceRegistry) {
	// The functions of the extension object are registered after the table.
	const char *own[] = {
		"classdb_register_extension_class",
		"classdb_register_extension_class2",
		"classdb_register_extension_class3",
		"classdb_register_extension_class4",
		"classdb_register_extension_class5",
		"classdb_register_extension_class_method",
		"classdb_register_extension_class_virtual_method",
		"classdb_register_extension_class_integer_constant",
		"classdb_register_extension_class_property",
		"classdb_register_extension_class_property_indexed",
		"classdb_register_extension_class_property_group",
		"classdb_register_extension_class_property_subgroup",
		"classdb_register_extension_class_signal",
		"classdb_unregister_extension_class",
		"get_library_path",
		"editor_register_get_classes_used_callback",
		"register_main_loop_callbacks",
	};
	for (const char *name : own) {
		EXPECT_NE(ovextension_get_proc_address(name), nullptr) << name;
	}

	{
		ErrorCapture capture;
		EXPECT_EQ(ovextension_get_proc_address("no_such_function"), nullptr);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "get_interface_function");
		EXPECT_EQ(capture.errors[0].error, "Parameter \"function\" is null.");
		EXPECT_EQ(capture.errors[0].message, "Attempt to get non-existent interface function: 'no_such_function'.");
	}
	{
		// A second registration keeps the first function.
		const OVExtensionInterfaceFunctionPtr first = ovextension_get_proc_address("get_library_path");
		ErrorCapture capture;
		OVExtension::register_interface_function("get_library_path", reinterpret_cast<OVExtensionInterfaceFunctionPtr>(&failing_entry_point));
		expect_single_report(capture, "register_interface_function", "Condition \"ovextension_interface_functions.has(p_function_name)\" is true.", "Attempt to register interface function 'get_library_path', which appears to be already registered.");
		EXPECT_EQ(ovextension_get_proc_address("get_library_path"), first);
	}

	OVExtension::finalize_interface();
	ErrorCapture capture;
	EXPECT_EQ(ovextension_get_proc_address("get_library_path"), nullptr);
	OVExtension::initialize_interface();
}

void startup_a() {}
void shutdown_a() {}
void frame_a() {}
void frame_b() {}

TEST_F(OVExtensionTest, LibraryServices) {
	Ref<OVExtension> extension = open_extension();
	EXPECT_EQ(extension->get_startup_callback(), nullptr);

	auto register_callbacks = reinterpret_cast<OVExtensionInterfaceRegisterMainLoopCallbacks>(log.get_proc_address("register_main_loop_callbacks"));
	const OVExtensionMainLoopCallbacks first = { &startup_a, &shutdown_a, &frame_a };
	register_callbacks(log.library, &first);
	EXPECT_EQ(extension->get_startup_callback(), &startup_a);
	EXPECT_EQ(extension->get_shutdown_callback(), &shutdown_a);
	EXPECT_EQ(extension->get_frame_callback(), &frame_a);
	// A later record replaces all three, nulls included.
	const OVExtensionMainLoopCallbacks second = { nullptr, nullptr, &frame_b };
	register_callbacks(log.library, &second);
	EXPECT_EQ(extension->get_startup_callback(), nullptr);
	EXPECT_EQ(extension->get_shutdown_callback(), nullptr);
	EXPECT_EQ(extension->get_frame_callback(), &frame_b);
	extension->clear_main_loop_callbacks();
	EXPECT_EQ(extension->get_frame_callback(), nullptr);

	// A loader that is not a library loader has no path; the string is
	// constructed in the library's storage.
	auto get_library_path = reinterpret_cast<OVExtensionInterfaceGetLibraryPath>(log.get_proc_address("get_library_path"));
	alignas(String) unsigned char storage[sizeof(String)];
	memset(storage, 0xAB, sizeof(storage));
	get_library_path(log.library, storage);
	String *path = reinterpret_cast<String *>(storage);
	EXPECT_TRUE(path->is_empty());
	path->~String();

	ErrorCapture capture;
	auto register_classes_used = reinterpret_cast<OVExtensionInterfaceEditorRegisterGetClassesUsedCallback>(log.get_proc_address("editor_register_get_classes_used_callback"));
	register_classes_used(log.library, nullptr);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(OVExtensionTest, ScriptBindings) {
	Ref<OVExtension> extension = open_extension();
	log.minimum_level = 0;

	struct Row {
		const char *name;
		Variant::Type result;
	};
	const Row rows[] = {
		{ "is_library_open", Variant::BOOL },
		{ "get_minimum_library_initialization_level", Variant::INT },
	};
	List<MethodInfo> methods;
	ClassDB::get_method_list("OVExtension", &methods, true);
	ASSERT_EQ(methods.size(), 2);
	int i = 0;
	for (const MethodInfo &info : methods) {
		EXPECT_EQ(String(info.name), String(rows[i].name));
		EXPECT_EQ(info.return_val.type, rows[i].result);
		EXPECT_TRUE(info.arguments.is_empty());
		EXPECT_NE(info.flags & METHOD_FLAG_CONST, 0u);
		i++;
	}
	MethodBind *level = ClassDB::get_method("OVExtension", "get_minimum_library_initialization_level");
	ASSERT_NE(level, nullptr);
	EXPECT_EQ(String(level->get_return_info().class_name), "OVExtension.InitializationLevel");
	EXPECT_NE(level->get_return_info().usage & PROPERTY_USAGE_CLASS_IS_ENUM, 0u);

	const char *constants[] = { "INITIALIZATION_LEVEL_CORE", "INITIALIZATION_LEVEL_SERVERS", "INITIALIZATION_LEVEL_SCENE", "INITIALIZATION_LEVEL_EDITOR" };
	for (int value = 0; value < 4; value++) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("OVExtension", constants[value], &found), value);
		EXPECT_TRUE(found);
		EXPECT_EQ(ClassDB::get_integer_constant_enum("OVExtension", constants[value], true), StringName("InitializationLevel"));
	}

	Callable::CallError ce;
	EXPECT_EQ(extension->callp("is_library_open", nullptr, 0, ce), Variant(true));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	// The former methods are reached through their hashes only, and do nothing.
	EXPECT_EQ(ClassDB::get_method("OVExtension", "open_library"), nullptr);
	struct Compat {
		const char *name;
		int arguments;
	};
	const Compat compat[] = { { "open_library", 2 }, { "close_library", 0 }, { "initialize_library", 1 } };
	for (const Compat &c : compat) {
		SCOPED_TRACE(c.name);
		// The compatibility record of the name, found by its own hash.
		const LocalVector<MethodBind *> *binds = ClassDB::classes["OVExtension"].compat_method_map.getptr(c.name);
		ASSERT_NE(binds, nullptr);
		ASSERT_EQ(binds->size(), 1u);
		bool exists = false;
		bool deprecated = false;
		MethodBind *found = ClassDB::get_method_with_compatibility("OVExtension", c.name, (*binds)[0]->get_hash(), &exists, &deprecated);
		ASSERT_NE(found, nullptr);
		EXPECT_TRUE(deprecated);
		EXPECT_EQ(found->get_argument_count(), c.arguments);
		const Variant a = "res://x";
		const Variant b = 2;
		const Variant *args[2] = { &a, &b };
		Callable::CallError call_error;
		const Variant result = found->call(extension.ptr(), args, c.arguments, call_error);
		EXPECT_EQ(call_error.error, Callable::CallError::CALL_OK);
		if (String(c.name) == "open_library") {
			EXPECT_EQ(result, Variant(ERR_UNAVAILABLE));
		}
	}
	// Nothing changed.
	EXPECT_TRUE(extension->is_library_open());
	EXPECT_EQ(extension->get_level_initialized(), -1);
	EXPECT_TRUE(log.steps.empty());
}

TEST_F(OVExtensionTest, ExtensionListPath) {
	ASSERT_EQ(ProjectSettings::get_singleton(), nullptr);
	ProjectSettings *settings = memnew(ProjectSettings);
	EXPECT_EQ(OVExtension::get_extension_list_path(), ProjectSettings::get_singleton()->get_project_data_path().path_join("extension_list.cfg"));
	EXPECT_TRUE(OVExtension::get_extension_list_path().ends_with("/extension_list.cfg"));
	EXPECT_TRUE(OVExtension::get_extension_list_path().begins_with("res://"));
	memdelete(settings);
}

} // namespace ovx_object_tests
