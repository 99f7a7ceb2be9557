// A real native extension: the C library built beside the tests
// (test_library/ovx_test_ext.c) is loaded through its configuration file by
// the extension manager, registers a class whose methods the engine calls,
// and calls back into the engine's string functions and main loop.

#include "core/config/project_settings.h"
#include "core/extension/ovextension_library_loader.h"
#include "core/extension/ovextension_manager.h"
#include "core/extension/ovextension_resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "drivers/unix/os_unix.h"

#include "core/config/project_settings_fixture.h"
#include "ovx_test_ext_path.gen.h"
#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class OVExtensionLibraryTest : public ::testing::Test {
protected:
	OS_Unix *os = nullptr;
	ErrorCapture *errors = nullptr;
	UnixFileAccessScope *files = nullptr;
	OVExtensionManager *manager = nullptr;
	TempDir dir{ "orvex-ovx-library" };

	void SetUp() override {
		ASSERT_EQ(OS::get_singleton(), nullptr);
		os = memnew(OS_Unix);
		os->initialize_core();
		errors = new ErrorCapture;
		files = new UnixFileAccessScope;
		OVExtension::initialize_interface();
		manager = memnew(OVExtensionManager);
		errors->clear();
	}
	void TearDown() override {
		memdelete(manager);
		OVExtension::finalize_interface();
		delete files;
		delete errors;
		os->finalize_core();
		memdelete(os);
	}

	// The library calls back through the string functions of the interface;
	// a build without them cannot run it.
	bool has_string_functions() {
		const bool found = OVExtension::get_interface_function("string_name_new_with_latin1_chars") != nullptr;
		errors->clear();
		return found;
	}

	String write_config(const std::string &p_name, const std::string &p_entry_symbol, const std::string &p_library = OVX_TEST_EXT_PATH) {
		write_file(dir.file(p_name), "[configuration]\nentry_symbol=\"" + p_entry_symbol + "\"\ncompatibility_minimum=\"4.1\"\n[libraries]\ntemplate=\"" + p_library + "\"\n[icons]\nOvxTestTools=\"tools.svg\"\n");
		return String::utf8(dir.file(p_name).c_str());
	}

	static Variant call_tool(const char *p_method, std::initializer_list<Variant> p_args = {}) {
		return call_bound("OvxTestTools", nullptr, p_method, p_args);
	}
};

} // namespace

TEST_F(OVExtensionLibraryTest, TheLibraryRegistersAClassThatTheEngineCallsAndThatCallsBack) {
	ASSERT_TRUE(has_string_functions());
	const String config = write_config("tools.ovextension", "ovx_test_ext_init");
	ASSERT_EQ(manager->load_extension(config), OVExtensionManager::LOAD_STATUS_OK);
	EXPECT_FALSE(ClassDB::class_exists("OvxTestTools"));
	manager->initialize_extensions(OVExtension::INITIALIZATION_LEVEL_CORE);
	ASSERT_TRUE(ClassDB::class_exists("OvxTestTools"));
	EXPECT_EQ(manager->get_class_icon_paths()["OvxTestTools"], String::utf8(dir.file("tools.svg").c_str()));

	EXPECT_EQ(call_tool("add", { 2, 40 }), Variant(42));
	EXPECT_EQ(call_tool("greet", { "Orvex" }), Variant("Hello, Orvex"));
	EXPECT_EQ(call_tool("levels"), Variant("+0"));

	// The library's own argument checks reach the caller as call errors.
	MethodBind *add = ClassDB::get_method("OvxTestTools", "add");
	ASSERT_NE(add, nullptr);
	const Variant text = "2";
	const Variant two = 2;
	const Variant *args[2] = { &two, &text };
	Callable::CallError ce;
	add->call(nullptr, args, 2, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 1);
	EXPECT_EQ(ce.expected, Variant::INT);

	// The engine's steps and frames reach the library.
	manager->initialize_extensions(OVExtension::INITIALIZATION_LEVEL_SERVERS);
	const int64_t frames_before = call_tool("frames");
	manager->startup();
	manager->frame();
	manager->frame();
	EXPECT_EQ(int64_t(call_tool("frames")), frames_before + 2);
	EXPECT_EQ(call_tool("levels"), Variant("+0 +1"));
	EXPECT_TRUE(errors->errors.empty());

	// A library asks for the path of the file it was opened from.
	const Ref<OVExtension> extension = manager->get_extension(config);
	ASSERT_TRUE(extension.is_valid());
	const OVExtensionInterfaceGetLibraryPath get_library_path = reinterpret_cast<OVExtensionInterfaceGetLibraryPath>(ovextension_get_proc_address("get_library_path"));
	ASSERT_NE(get_library_path, nullptr);
	alignas(String) unsigned char path_storage[sizeof(String)];
	get_library_path(extension.ptr(), path_storage);
	String *library_path = reinterpret_cast<String *>(path_storage);
	EXPECT_EQ(library_path->get_file(), String(OVX_TEST_EXT_PATH).get_file());
	library_path->~String();

	// Unloading steps the library down; it unregisters its class at the core level.
	EXPECT_EQ(manager->unload_extension(config), OVExtensionManager::LOAD_STATUS_OK);
	EXPECT_FALSE(ClassDB::class_exists("OvxTestTools"));
	EXPECT_TRUE(manager->get_class_icon_paths().is_empty());
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(OVExtensionLibraryTest, LibraryFailuresReportTheFirstErrorAndLoadNothing) {
	struct Case {
		std::string name;
		std::string entry_symbol;
		std::string library;
		std::string last_report;
	};
	const std::string missing_library = dir.file("libmissing.so");
	const Case cases[] = {
		{ "missing.ovextension", "ovx_test_ext_init", missing_library, "OVExtension dynamic library not found: '" + dir.file("missing.ovextension") + "'." },
		{ "no_entry.ovextension", "ovx_no_such_entry", OVX_TEST_EXT_PATH, std::string("OVExtension entry point 'ovx_no_such_entry' not found in library ") + OVX_TEST_EXT_PATH + "." },
		{ "refuses.ovextension", "ovx_test_ext_init_refuses", OVX_TEST_EXT_PATH, "OVExtension initialization function 'ovx_test_ext_init_refuses' returned an error." },
	};
	for (const Case &c : cases) {
		const String config = write_config(c.name, c.entry_symbol, c.library);
		errors->clear();
		EXPECT_EQ(manager->load_extension(config), OVExtensionManager::LOAD_STATUS_FAILED) << c.name;
		EXPECT_FALSE(manager->is_extension_loaded(config));
		const std::vector<std::string> shown = errors->shown();
		ASSERT_FALSE(shown.empty()) << c.name;
		EXPECT_EQ(shown.back(), c.last_report) << c.name;
	}
	// A missing library is not opened again under an empty path, which would
	// open this program itself and look the entry symbol up there.
	write_config("missing.ovextension", "ovx_test_ext_init", missing_library);
	errors->clear();
	EXPECT_EQ(manager->load_extension(String::utf8(dir.file("missing.ovextension").c_str())), OVExtensionManager::LOAD_STATUS_FAILED);
	for (const std::string &report : errors->shown()) {
		EXPECT_EQ(report.find("symbol"), std::string::npos) << report;
		EXPECT_EQ(report.find("entry point"), std::string::npos) << report;
	}
	EXPECT_TRUE(manager->get_loaded_extensions().is_empty());
}

TEST_F(OVExtensionLibraryTest, TheLoaderAnswersForItsConfigurationFile) {
	const String config = write_config("tools.ovextension", "ovx_test_ext_init_refuses");
	Ref<OVExtensionLibraryLoader> loader;
	loader.instantiate();
	ASSERT_EQ(loader->open_library(config), OK);
	EXPECT_TRUE(loader->is_library_open());
	EXPECT_TRUE(loader->library_exists());
	EXPECT_FALSE(loader->has_library_changed());
	// The answer is the configuration file's, not the library's.
	ASSERT_EQ(remove(dir.file("tools.ovextension").c_str()), 0);
	EXPECT_FALSE(loader->library_exists());
	loader->close_library();
	EXPECT_FALSE(loader->is_library_open());
	EXPECT_TRUE(errors->errors.empty());
}

// Project files: the resource loader and the project's extension list.
TEST_F(OVExtensionLibraryTest, ProjectFilesLoadThroughTheResourceLoaderAndTheExtensionList) {
	ASSERT_TRUE(has_string_functions());
	TestSettings *settings = memnew(TestSettings);
	settings->set_resource_path(String::utf8(dir.path().c_str()));
	write_config("tools.ovextension", "ovx_test_ext_init");

	// The same configuration path yields the same object.
	Ref<OVExtensionResourceLoader> resource_loader;
	resource_loader.instantiate();
	{
		Error err = ERR_BUG;
		const Ref<Resource> first = resource_loader->load("res://tools.ovextension", "", &err);
		EXPECT_EQ(err, OK);
		ASSERT_TRUE(first.is_valid());
		EXPECT_EQ(resource_loader->load("res://tools.ovextension", "", &err), first);
		EXPECT_EQ(manager->get_loaded_extensions(), Vector<String>{ "res://tools.ovextension" });
	}
	EXPECT_EQ(manager->unload_extension("res://tools.ovextension"), OVExtensionManager::LOAD_STATUS_OK);
	EXPECT_TRUE(errors->errors.empty());

	// The list: blank lines are skipped, a failing line does not stop the rest.
	const String list_path = settings->globalize_path(OVExtension::get_extension_list_path());
	mkdir(to_std(list_path.get_base_dir()).c_str(), 0755);
	write_file(to_std(list_path), "   \nres://missing.ovextension\n\n  res://tools.ovextension  \n");
	manager->load_extensions();
	EXPECT_EQ(manager->get_loaded_extensions(), Vector<String>{ "res://tools.ovextension" });
	ASSERT_FALSE(errors->errors.empty());
	EXPECT_EQ(errors->errors.back().error, "Condition \"err == LOAD_STATUS_FAILED\" is true. Continuing.");
	EXPECT_EQ(errors->errors.back().message, "Error loading extension: 'res://missing.ovextension'.");
	EXPECT_EQ(manager->unload_extension("res://tools.ovextension"), OVExtensionManager::LOAD_STATUS_OK);

	// Without a list nothing is loaded and nothing reported.
	ASSERT_EQ(remove(to_std(list_path).c_str()), 0);
	errors->clear();
	manager->load_extensions();
	EXPECT_TRUE(manager->get_loaded_extensions().is_empty());
	EXPECT_TRUE(errors->errors.empty());
	memdelete(settings);
}
