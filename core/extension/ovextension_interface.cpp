#include "core/extension/ovextension_interface_families.h"

#include "core/extension/ovextension.h"
#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/xml_parser.h"
#include "core/object/class_db.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/memory.h"
#include "core/version.h"

// The thin interface families (version, memory, printing, native structures,
// engine services, editor, images) and the setup that registers every name.
// Object arguments arrive as the engine's `Object *` in an untyped pointer.

/* version */

#define OVEXTENSION_VERSION_NUMBER _MKSTR(ORVEX_VERSION_MAJOR) "." _MKSTR(ORVEX_VERSION_MINOR) "." _MKSTR(ORVEX_VERSION_PATCH)
static constexpr const char *OVEXTENSION_VERSION_TEXT = "Orvex Engine v" OVEXTENSION_VERSION_NUMBER "." ORVEX_VERSION_STATUS "." ORVEX_VERSION_BUILD;

static void ovextension_get_orvex_version(OrvexVersion *r_orvex_version) {
	r_orvex_version->major = ORVEX_VERSION_MAJOR;
	r_orvex_version->minor = ORVEX_VERSION_MINOR;
	r_orvex_version->patch = ORVEX_VERSION_PATCH;
	r_orvex_version->string = OVEXTENSION_VERSION_TEXT;
}

static void ovextension_get_orvex_version2(OrvexVersion2 *r_orvex_version) {
	r_orvex_version->major = ORVEX_VERSION_MAJOR;
	r_orvex_version->minor = ORVEX_VERSION_MINOR;
	r_orvex_version->patch = ORVEX_VERSION_PATCH;
	r_orvex_version->hex = (ORVEX_VERSION_MAJOR << 16) | (ORVEX_VERSION_MINOR << 8) | ORVEX_VERSION_PATCH;
	r_orvex_version->status = ORVEX_VERSION_STATUS;
	r_orvex_version->build = ORVEX_VERSION_BUILD;
	r_orvex_version->hash = ORVEX_VERSION_HASH;
	r_orvex_version->timestamp = ORVEX_VERSION_TIMESTAMP;
	r_orvex_version->string = OVEXTENSION_VERSION_TEXT;
}

/* memory */

static void *ovextension_mem_alloc(size_t p_bytes) {
	return Memory::alloc_static(p_bytes, false);
}

static void *ovextension_mem_realloc(void *p_ptr, size_t p_bytes) {
	return Memory::realloc_static(p_ptr, p_bytes, false);
}

static void ovextension_mem_free(void *p_ptr) {
	Memory::free_static(p_ptr, false);
}

static void *ovextension_mem_alloc2(size_t p_bytes, OVExtensionBool p_pad_align) {
	return Memory::alloc_static(p_bytes, p_pad_align != 0);
}

static void *ovextension_mem_realloc2(void *p_ptr, size_t p_bytes, OVExtensionBool p_pad_align) {
	return Memory::realloc_static(p_ptr, p_bytes, p_pad_align != 0);
}

static void ovextension_mem_free2(void *p_ptr, OVExtensionBool p_pad_align) {
	Memory::free_static(p_ptr, p_pad_align != 0);
}

/* printing */

static void ovextension_print_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, "", p_editor_notify != 0, ERROR_TYPE_ERROR);
}

static void ovextension_print_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify != 0, ERROR_TYPE_ERROR);
}

static void ovextension_print_warning(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, "", p_editor_notify != 0, ERROR_TYPE_WARNING);
}

static void ovextension_print_warning_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify != 0, ERROR_TYPE_WARNING);
}

static void ovextension_print_script_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, "", p_editor_notify != 0, ERROR_TYPE_SCRIPT);
}

static void ovextension_print_script_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify != 0, ERROR_TYPE_SCRIPT);
}

/* native structures */

static uint64_t ovextension_get_native_struct_size(OVExtensionConstStringNamePtr p_name) {
	return ClassDB::get_native_struct_size(*reinterpret_cast<const StringName *>(p_name));
}

/* engine services */

static OVExtensionInt ovextension_xml_parser_open_buffer(OVExtensionObjectPtr p_instance, const uint8_t *p_buffer, size_t p_size) {
	XMLParser *xml = static_cast<XMLParser *>(reinterpret_cast<Object *>(p_instance));
	return (OVExtensionInt)xml->_open_buffer(p_buffer, p_size);
}

static OVExtensionBool ovextension_file_access_store_buffer(OVExtensionObjectPtr p_instance, const uint8_t *p_src, uint64_t p_length) {
	FileAccess *fa = static_cast<FileAccess *>(reinterpret_cast<Object *>(p_instance));
	return fa->store_buffer(p_src, p_length) ? 1 : 0;
}

static OVExtensionInt ovextension_file_access_get_buffer(OVExtensionConstObjectPtr p_instance, uint8_t *p_dst, uint64_t p_length) {
	const FileAccess *fa = static_cast<const FileAccess *>(reinterpret_cast<const Object *>(p_instance));
	return fa->get_buffer(p_dst, p_length);
}

static int64_t ovextension_worker_thread_pool_add_native_group_task(OVExtensionObjectPtr p_instance, void (*p_func)(void *, uint32_t), void *p_userdata, int32_t p_elements, int32_t p_tasks, OVExtensionBool p_high_priority, OVExtensionConstStringPtr p_description) {
	WorkerThreadPool *pool = static_cast<WorkerThreadPool *>(reinterpret_cast<Object *>(p_instance));
	const String *description = reinterpret_cast<const String *>(p_description);
	return pool->add_function_group_task(p_func, p_userdata, p_elements, p_tasks, p_high_priority != 0, *description);
}

static int64_t ovextension_worker_thread_pool_add_native_task(OVExtensionObjectPtr p_instance, void (*p_func)(void *), void *p_userdata, OVExtensionBool p_high_priority, OVExtensionConstStringPtr p_description) {
	WorkerThreadPool *pool = static_cast<WorkerThreadPool *>(reinterpret_cast<Object *>(p_instance));
	const String *description = reinterpret_cast<const String *>(p_description);
	return pool->add_function_task(p_func, p_userdata, p_high_priority != 0, *description);
}

/* editor: this run-time has none, so the calls are accepted and ignored */

static void ovextension_editor_add_plugin(OVExtensionConstStringNamePtr p_class_name) {
}

static void ovextension_editor_remove_plugin(OVExtensionConstStringNamePtr p_class_name) {
}

static void ovextension_editor_help_load_xml_from_utf8_chars(const char *p_data) {
}

static void ovextension_editor_help_load_xml_from_utf8_chars_and_len(const char *p_data, OVExtensionInt p_size) {
}

/* images */

static uint8_t *ovextension_image_ptrw(OVExtensionObjectPtr p_instance) {
	Image *image = static_cast<Image *>(reinterpret_cast<Object *>(p_instance));
	return image->ptrw();
}

static const uint8_t *ovextension_image_ptr(OVExtensionObjectPtr p_instance) {
	const Image *image = static_cast<const Image *>(reinterpret_cast<const Object *>(p_instance));
	return image->ptr();
}

/* setup */

void ovextension_setup_interface() {
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(get_orvex_version, GetOrvexVersion);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(get_orvex_version2, GetOrvexVersion2);

	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(mem_alloc, MemAlloc);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(mem_realloc, MemRealloc);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(mem_free, MemFree);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(mem_alloc2, MemAlloc2);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(mem_realloc2, MemRealloc2);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(mem_free2, MemFree2);

	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(print_error, PrintError);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(print_error_with_message, PrintErrorWithMessage);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(print_warning, PrintWarning);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(print_warning_with_message, PrintWarningWithMessage);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(print_script_error, PrintScriptError);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(print_script_error_with_message, PrintScriptErrorWithMessage);

	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(get_native_struct_size, GetNativeStructSize);

	ovextension_register_variant_functions();

	ovextension_register_string_functions();
	ovextension_register_string_name_functions();

	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(xml_parser_open_buffer, XmlParserOpenBuffer);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(file_access_store_buffer, FileAccessStoreBuffer);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(file_access_get_buffer, FileAccessGetBuffer);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(worker_thread_pool_add_native_group_task, WorkerThreadPoolAddNativeGroupTask);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(worker_thread_pool_add_native_task, WorkerThreadPoolAddNativeTask);

	ovextension_register_packed_array_functions();
	ovextension_register_array_functions();
	ovextension_register_dictionary_functions();

	ovextension_register_object_functions(); // objects, then references
	ovextension_register_script_instance_functions();
	ovextension_register_callable_functions();
	ovextension_register_classdb_functions();

	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(editor_add_plugin, EditorAddPlugin);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(editor_remove_plugin, EditorRemovePlugin);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(editor_help_load_xml_from_utf8_chars, EditorHelpLoadXmlFromUtf8Chars);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(editor_help_load_xml_from_utf8_chars_and_len, EditorHelpLoadXmlFromUtf8CharsAndLen);

	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(image_ptrw, ImagePtrw);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(image_ptr, ImagePtr);
}
