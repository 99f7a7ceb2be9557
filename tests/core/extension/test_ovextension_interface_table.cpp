// The table of interface functions: every name and its registration order,
// the lookup's refusals, and the thin families (version, memory, printing,
// native structures, engine services, editor, images) called as a library
// calls them.

#include "core/extension/ovextension_interface_families.h"
#include "core/io/file_access_memory.h"
#include "core/io/image.h"
#include "core/io/xml_parser.h"
#include "core/object/class_db.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/memory.h"
#include "tests/core/extension/interface_table_fixture.h"
#include "tests/test_utils.h"

#include <atomic>
#include <cstring>
#include <regex>
#include <set>

namespace {

struct InterfaceNameFamily {
	const char *family;
	std::vector<std::string> names;
	bool built_here; // Registered by the setup's own files.
};

// The 159 names, family by family, in their registration order.
const std::vector<InterfaceNameFamily> &interface_name_families() {
	static const std::vector<InterfaceNameFamily> families = {
		{ "version", { "get_orvex_version", "get_orvex_version2" }, true },
		{ "memory", { "mem_alloc", "mem_realloc", "mem_free", "mem_alloc2", "mem_realloc2", "mem_free2" }, true },
		{ "printing", { "print_error", "print_error_with_message", "print_warning", "print_warning_with_message", "print_script_error", "print_script_error_with_message" }, true },
		{ "native structures", { "get_native_struct_size" }, true },
		{ "values", { "variant_new_copy", "variant_new_nil", "variant_destroy", "variant_call", "variant_call_static", "variant_evaluate", "variant_set", "variant_set_named", "variant_set_keyed", "variant_set_indexed", "variant_get", "variant_get_named", "variant_get_keyed", "variant_get_indexed", "variant_iter_init", "variant_iter_next", "variant_iter_get", "variant_hash", "variant_recursive_hash", "variant_hash_compare", "variant_booleanize", "variant_duplicate", "variant_stringify", "variant_get_type", "variant_has_method", "variant_has_member", "variant_has_key", "variant_get_object_instance_id", "variant_get_type_name", "variant_can_convert", "variant_can_convert_strict", "get_variant_from_type_constructor", "get_variant_to_type_constructor", "variant_get_ptr_internal_getter", "variant_get_ptr_operator_evaluator", "variant_get_ptr_builtin_method", "variant_get_ptr_constructor", "variant_get_ptr_destructor", "variant_construct", "variant_get_ptr_setter", "variant_get_ptr_getter", "variant_get_ptr_indexed_setter", "variant_get_ptr_indexed_getter", "variant_get_ptr_keyed_setter", "variant_get_ptr_keyed_getter", "variant_get_ptr_keyed_checker", "variant_get_constant_value", "variant_get_ptr_utility_function" }, false },
		{ "strings", { "string_new_with_latin1_chars", "string_new_with_utf8_chars", "string_new_with_utf16_chars", "string_new_with_utf32_chars", "string_new_with_wide_chars", "string_new_with_latin1_chars_and_len", "string_new_with_utf8_chars_and_len", "string_new_with_utf8_chars_and_len2", "string_new_with_utf16_chars_and_len", "string_new_with_utf16_chars_and_len2", "string_new_with_utf32_chars_and_len", "string_new_with_wide_chars_and_len", "string_to_latin1_chars", "string_to_utf8_chars", "string_to_utf16_chars", "string_to_utf32_chars", "string_to_wide_chars", "string_operator_index", "string_operator_index_const", "string_operator_plus_eq_string", "string_operator_plus_eq_char", "string_operator_plus_eq_cstr", "string_operator_plus_eq_wcstr", "string_operator_plus_eq_c32str", "string_resize" }, true },
		{ "string names", { "string_name_new_with_latin1_chars", "string_name_new_with_utf8_chars", "string_name_new_with_utf8_chars_and_len" }, true },
		{ "engine services", { "xml_parser_open_buffer", "file_access_store_buffer", "file_access_get_buffer", "worker_thread_pool_add_native_group_task", "worker_thread_pool_add_native_task" }, true },
		{ "packed arrays", { "packed_byte_array_operator_index", "packed_byte_array_operator_index_const", "packed_color_array_operator_index", "packed_color_array_operator_index_const", "packed_float32_array_operator_index", "packed_float32_array_operator_index_const", "packed_float64_array_operator_index", "packed_float64_array_operator_index_const", "packed_int32_array_operator_index", "packed_int32_array_operator_index_const", "packed_int64_array_operator_index", "packed_int64_array_operator_index_const", "packed_string_array_operator_index", "packed_string_array_operator_index_const", "packed_vector2_array_operator_index", "packed_vector2_array_operator_index_const", "packed_vector3_array_operator_index", "packed_vector3_array_operator_index_const", "packed_vector4_array_operator_index", "packed_vector4_array_operator_index_const" }, true },
		{ "arrays", { "array_operator_index", "array_operator_index_const", "array_ref", "array_set_typed" }, true },
		{ "dictionaries", { "dictionary_operator_index", "dictionary_operator_index_const", "dictionary_set_typed" }, true },
		{ "objects", { "object_method_bind_call", "object_method_bind_ptrcall", "object_destroy", "global_get_singleton", "object_get_instance_binding", "object_set_instance_binding", "object_free_instance_binding", "object_set_instance", "object_get_class_name", "object_cast_to", "object_get_instance_from_id", "object_get_instance_id", "object_has_script_method", "object_call_script_method" }, false },
		{ "references", { "ref_get_object", "ref_set_object" }, false },
		{ "script instances", { "script_instance_create", "script_instance_create2", "script_instance_create3", "placeholder_script_instance_create", "placeholder_script_instance_update", "object_get_script_instance", "object_set_script_instance" }, false },
		{ "custom callables", { "callable_custom_create", "callable_custom_create2", "callable_custom_get_userdata" }, false },
		{ "class database", { "classdb_construct_object", "classdb_construct_object2", "classdb_get_method_bind", "classdb_get_class_tag" }, false },
		{ "editor", { "editor_add_plugin", "editor_remove_plugin", "editor_help_load_xml_from_utf8_chars", "editor_help_load_xml_from_utf8_chars_and_len" }, true },
		{ "images", { "image_ptrw", "image_ptr" }, true },
	};
	return families;
}

// The names that a second setup finds already registered, in its order.
std::vector<std::string> names_in_registration_order() {
	ErrorCapture capture;
	ovextension_setup_interface();
	std::vector<std::string> names;
	const std::regex registered_twice("Attempt to register interface function '([^']*)', which appears to be already registered\\.");
	for (const std::string &message : capture.shown()) {
		std::smatch match;
		if (std::regex_match(message, match, registered_twice)) {
			names.push_back(match[1]);
		}
	}
	return names;
}

} // namespace

using InterfaceTableNames = InterfaceTableTest;

TEST_F(InterfaceTableNames, EveryNameIsRegisteredOnceInTheInterfaceOrder) {
	std::vector<std::string> expected;
	for (const InterfaceNameFamily &family : interface_name_families()) {
		expected.insert(expected.end(), family.names.begin(), family.names.end());
	}
	ASSERT_EQ(expected.size(), 159u);
	ASSERT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), 159u) << "a name is listed twice";

	// A family is registered whole or, while its files are empty, not at all.
	std::vector<std::string> expected_registered;
	std::vector<std::string> missing_families;
	for (const InterfaceNameFamily &family : interface_name_families()) {
		size_t found = 0;
		{
			ErrorCapture missing_names; // Each missing name is reported.
			for (const std::string &name : family.names) {
				found += OVExtension::get_interface_function(StringName(name.c_str())) != nullptr ? 1 : 0;
			}
		}
		if (family.built_here) {
			EXPECT_EQ(found, family.names.size()) << family.family;
		} else {
			EXPECT_TRUE(found == 0 || found == family.names.size()) << family.family << ": " << found << " of " << family.names.size();
		}
		if (found == 0) {
			missing_families.push_back(family.family);
		} else {
			expected_registered.insert(expected_registered.end(), family.names.begin(), family.names.end());
		}
	}
	EXPECT_EQ(names_in_registration_order(), expected_registered);

	if (!missing_families.empty()) {
		std::string list;
		for (const std::string &family : missing_families) {
			list += " " + family;
		}
		ADD_FAILURE() << "families not registered:" << list;
	}
}

TEST_F(InterfaceTableNames, AnUnknownNameIsReportedAndGivesNull) {
	const char *unknown[] = { "no_such_function", "", "String_new_with_utf8_chars", "mem_alloc ", "register_extension_class_method_typo" };
	for (const char *name : unknown) {
		ErrorCapture capture;
		EXPECT_EQ(ovextension_get_proc_address(name), nullptr) << name;
		EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Attempt to get non-existent interface function: '" + std::string(name) + "'." }) << name;
	}
}

TEST_F(InterfaceTableNames, ASecondRegistrationIsRefusedAndKeepsTheFirst) {
	const OVExtensionInterfaceFunctionPtr first = ovextension_get_proc_address("get_orvex_version");
	ASSERT_NE(first, nullptr);
	static bool replacement_called = false;
	OVExtensionInterfaceGetOrvexVersion replacement = [](OrvexVersion *) { replacement_called = true; };
	ErrorCapture capture;
	OVExtension::register_interface_function("get_orvex_version", reinterpret_cast<OVExtensionInterfaceFunctionPtr>(replacement));
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Attempt to register interface function 'get_orvex_version', which appears to be already registered." });
	EXPECT_EQ(ovextension_get_proc_address("get_orvex_version"), first);
	OrvexVersion version = {};
	fn<OVExtensionInterfaceGetOrvexVersion>("get_orvex_version")(&version);
	EXPECT_FALSE(replacement_called);
	EXPECT_EQ(version.major, 4u);
}

TEST_F(InterfaceTableNames, TheRegistryIsEmptyAfterFinalizeAndRefilledByInitialize) {
	OVExtension::finalize_interface();
	{
		ErrorCapture capture;
		EXPECT_EQ(ovextension_get_proc_address("mem_alloc"), nullptr);
	}
	OVExtension::initialize_interface();
	EXPECT_NE(ovextension_get_proc_address("mem_alloc"), nullptr);
}

/* version */

using InterfaceThinFamilies = InterfaceTableTest;

TEST_F(InterfaceThinFamilies, VersionRecordsCarryTheBuildsValues) {
	OrvexVersion version;
	memset(&version, 0xab, sizeof(version)); // Uninitialized storage.
	fn<OVExtensionInterfaceGetOrvexVersion>("get_orvex_version")(&version);
	EXPECT_EQ(version.major, 4u);
	EXPECT_EQ(version.minor, 6u);
	EXPECT_EQ(version.patch, 3u);
	EXPECT_STREQ(version.string, "Orvex Engine v4.6.3.stable.custom_build");

	OrvexVersion2 version2;
	memset(&version2, 0xab, sizeof(version2));
	fn<OVExtensionInterfaceGetOrvexVersion2>("get_orvex_version2")(&version2);
	EXPECT_EQ(version2.major, 4u);
	EXPECT_EQ(version2.minor, 6u);
	EXPECT_EQ(version2.patch, 3u);
	EXPECT_EQ(version2.hex, 0x040603u);
	EXPECT_STREQ(version2.status, "stable");
	EXPECT_STREQ(version2.build, "custom_build");
	EXPECT_STREQ(version2.hash, "");
	EXPECT_EQ(version2.timestamp, 0u);
	EXPECT_STREQ(version2.string, "Orvex Engine v4.6.3.stable.custom_build");
}

/* memory */

TEST_F(InterfaceThinFamilies, PaddedBlocksCarryTheirSizeAndKeepContentsOnRealloc) {
	auto alloc2 = fn<OVExtensionInterfaceMemAlloc2>("mem_alloc2");
	auto realloc2 = fn<OVExtensionInterfaceMemRealloc2>("mem_realloc2");
	auto free2 = fn<OVExtensionInterfaceMemFree2>("mem_free2");
	auto size_of = [](void *p_block) {
		return *reinterpret_cast<uint64_t *>(static_cast<uint8_t *>(p_block) - Memory::DATA_OFFSET + Memory::SIZE_OFFSET);
	};

	uint8_t *padded = static_cast<uint8_t *>(alloc2(40, 1));
	ASSERT_NE(padded, nullptr);
	EXPECT_EQ(size_of(padded), 40u);
	for (int i = 0; i < 40; i++) {
		padded[i] = (uint8_t)i;
	}
	padded = static_cast<uint8_t *>(realloc2(padded, 4000, 1));
	ASSERT_NE(padded, nullptr);
	EXPECT_EQ(size_of(padded), 4000u);
	for (int i = 0; i < 40; i++) {
		ASSERT_EQ(padded[i], i);
	}
	free2(padded, 1);

	// Unpadded blocks, through both forms of the interface.
	uint8_t *plain = static_cast<uint8_t *>(fn<OVExtensionInterfaceMemAlloc>("mem_alloc")(16));
	ASSERT_NE(plain, nullptr);
	memcpy(plain, "0123456789abcdef", 16);
	plain = static_cast<uint8_t *>(fn<OVExtensionInterfaceMemRealloc>("mem_realloc")(plain, 1 << 16));
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(memcmp(plain, "0123456789abcdef", 16), 0);
	plain = static_cast<uint8_t *>(realloc2(plain, 32, 0));
	EXPECT_EQ(memcmp(plain, "0123456789abcdef", 16), 0);
	fn<OVExtensionInterfaceMemFree>("mem_free")(plain);
	free2(alloc2(8, 0), 0);
}

/* printing */

TEST_F(InterfaceThinFamilies, PrintersReportTheLibrarysPlaceWithTheirKind) {
	using Plain = OVExtensionInterfacePrintError;
	using WithMessage = OVExtensionInterfacePrintErrorWithMessage;
	struct Case {
		const char *name;
		bool with_message;
		ErrorHandlerType type;
	};
	const Case cases[] = {
		{ "print_error", false, ERROR_TYPE_ERROR },
		{ "print_error_with_message", true, ERROR_TYPE_ERROR },
		{ "print_warning", false, ERROR_TYPE_WARNING },
		{ "print_warning_with_message", true, ERROR_TYPE_WARNING },
		{ "print_script_error", false, ERROR_TYPE_SCRIPT },
		{ "print_script_error_with_message", true, ERROR_TYPE_SCRIPT },
	};
	for (const Case &c : cases) {
		for (const int notify : { 0, 2 }) { // Any non-zero byte is true.
			ErrorCapture capture;
			if (c.with_message) {
				fn<WithMessage>(c.name)("the description", "the message", "lib_function", "lib/file.c", 77, (OVExtensionBool)notify);
			} else {
				fn<Plain>(c.name)("the description", "lib_function", "lib/file.c", 0, (OVExtensionBool)notify);
			}
			ASSERT_EQ(capture.errors.size(), 1u) << c.name;
			const CapturedError &e = capture.errors[0];
			EXPECT_EQ(e.error, "the description") << c.name;
			EXPECT_EQ(e.message, c.with_message ? "the message" : "") << c.name;
			EXPECT_EQ(e.function, "lib_function") << c.name;
			EXPECT_EQ(e.file, "lib/file.c") << c.name;
			EXPECT_EQ(e.line, c.with_message ? 77 : 0) << c.name;
			EXPECT_EQ(e.type, c.type) << c.name;
			EXPECT_EQ(e.editor_notify, notify != 0) << c.name;
		}
	}
}

/* native structures */

TEST_F(InterfaceThinFamilies, NativeStructSizeOfRegisteredAndUnknownNames) {
	ClassDB::register_native_struct("OvxTableStruct", "float left;float right;float extra", 12);
	auto size_of = fn<OVExtensionInterfaceGetNativeStructSize>("get_native_struct_size");
	const StringName known("OvxTableStruct");
	EXPECT_EQ(size_of(&known), 12u);

	const StringName unknown("OvxNoSuchStruct");
	ErrorCapture capture;
	EXPECT_EQ(size_of(&unknown), 0u);
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"!native_structs.has(p_name)\" is true. Returning: 0" });
}

/* engine services */

TEST_F(InterfaceThinFamilies, XmlParserReadsTheCallersBufferInPlaceAndRefusesEmptyOnes) {
	auto open_buffer = fn<OVExtensionInterfaceXmlParserOpenBuffer>("xml_parser_open_buffer");
	Ref<XMLParser> parser;
	parser.instantiate();
	const char first[] = "<first/>";
	ASSERT_EQ(open_buffer(parser.ptr(), (const uint8_t *)first, strlen(first)), (OVExtensionInt)OK);

	{
		ErrorCapture capture;
		const char other[] = "<other/>";
		EXPECT_EQ(open_buffer(parser.ptr(), (const uint8_t *)other, 0), (OVExtensionInt)ERR_INVALID_DATA);
		EXPECT_EQ(open_buffer(parser.ptr(), nullptr, 8), (OVExtensionInt)ERR_INVALID_DATA);
		EXPECT_EQ(capture.errors.size(), 2u);
	}
	// The refused calls left the first document in place.
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_ELEMENT);
	EXPECT_EQ(to_std(parser->get_node_name()), "first");
}

TEST_F(InterfaceThinFamilies, FileAccessRawBuffersWriteAndReadThrough) {
	auto store = fn<OVExtensionInterfaceFileAccessStoreBuffer>("file_access_store_buffer");
	auto get = fn<OVExtensionInterfaceFileAccessGetBuffer>("file_access_get_buffer");
	uint8_t storage[6] = {};
	Ref<FileAccessMemory> file;
	file.instantiate();
	ASSERT_EQ(file->open_custom(storage, sizeof(storage)), OK);

	const uint8_t data[4] = { 1, 2, 3, 4 };
	EXPECT_EQ(store(file.ptr(), data, 4), 1);
	EXPECT_EQ(memcmp(storage, data, 4), 0);
	ErrorCapture capture;
	EXPECT_EQ(store(file.ptr(), data, 4), 0); // Only two bytes fit.

	file->seek(2);
	uint8_t read[8] = {};
	EXPECT_EQ(get(file.ptr(), read, 8), 4); // The bytes left, not the bytes asked.
	EXPECT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(read[0], 3);
	EXPECT_EQ(read[1], 4);
}

TEST_F(InterfaceThinFamilies, WorkerPoolRunsNativeTasksAndRefusesNegativeCounts) {
	auto add_group = fn<OVExtensionInterfaceWorkerThreadPoolAddNativeGroupTask>("worker_thread_pool_add_native_group_task");
	auto add_task = fn<OVExtensionInterfaceWorkerThreadPoolAddNativeTask>("worker_thread_pool_add_native_task");
	WorkerThreadPool *pool = memnew(WorkerThreadPool(false));
	pool->init(3);
	const String description = "ovx";

	struct Hits {
		std::atomic<int> per_index[50] = {};
		std::atomic<int> single = 0;
	} hits;
	auto on_element = [](void *p_userdata, uint32_t p_index) {
		static_cast<Hits *>(p_userdata)->per_index[p_index]++;
	};
	auto on_task = [](void *p_userdata) { static_cast<Hits *>(p_userdata)->single++; };

	for (const int32_t tasks : { -1, 1, 4 }) {
		for (std::atomic<int> &h : hits.per_index) {
			h = 0;
		}
		const int64_t group = add_group(pool, on_element, &hits, 50, tasks, 0, &description);
		ASSERT_GE(group, 0);
		pool->wait_for_group_task_completion(group);
		for (int i = 0; i < 50; i++) {
			ASSERT_EQ(hits.per_index[i].load(), 1) << "element " << i << " with " << tasks << " tasks";
		}
	}

	const int64_t task = add_task(pool, on_task, &hits, 1, &description);
	ASSERT_GE(task, 0);
	pool->wait_for_task_completion(task);
	EXPECT_EQ(hits.single.load(), 1);

	{
		ErrorCapture capture;
		EXPECT_EQ(add_group(pool, on_element, &hits, -1, 2, 0, &description), -1);
		EXPECT_EQ(capture.errors.size(), 1u);
	}
	memdelete(pool);
}

/* editor */

TEST_F(InterfaceThinFamilies, EditorFunctionsAreAcceptedAndIgnored) {
	const StringName plugin("OvxNoSuchPlugin");
	ErrorCapture capture;
	fn<OVExtensionInterfaceEditorAddPlugin>("editor_add_plugin")(&plugin);
	fn<OVExtensionInterfaceEditorRemovePlugin>("editor_remove_plugin")(&plugin);
	fn<OVExtensionInterfaceEditorHelpLoadXmlFromUtf8Chars>("editor_help_load_xml_from_utf8_chars")("<class name=\"X\"/>");
	fn<OVExtensionInterfaceEditorHelpLoadXmlFromUtf8CharsAndLen>("editor_help_load_xml_from_utf8_chars_and_len")("<class", -1);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_FALSE(ClassDB::class_exists(plugin));
}

/* images */

TEST_F(InterfaceThinFamilies, ImagePtrwCopiesSharedPixelsAndPtrDoesNot) {
	Vector<uint8_t> pixels;
	pixels.resize(4 * 4);
	for (int i = 0; i < pixels.size(); i++) {
		pixels.write[i] = (uint8_t)i;
	}
	Ref<Image> image = Image::create_from_data(4, 4, false, Image::FORMAT_L8, pixels);
	ASSERT_TRUE(image.is_valid());

	const uint8_t *read = fn<OVExtensionInterfaceImagePtr>("image_ptr")(image.ptr());
	EXPECT_EQ(read, pixels.ptr()); // Shared, not copied.

	uint8_t *write = fn<OVExtensionInterfaceImagePtrw>("image_ptrw")(image.ptr());
	ASSERT_NE(write, nullptr);
	EXPECT_NE(write, pixels.ptr());
	write[5] = 200;
	EXPECT_EQ(pixels[5], 5); // The other holder keeps its bytes.
	EXPECT_EQ(image->get_data()[5], 200);
	EXPECT_EQ(fn<OVExtensionInterfaceImagePtr>("image_ptr")(image.ptr()), write);
}
