/* A small native extension, built from C against the interface header alone,
 * for the extension tests. It registers the class "OvxTestTools" (static
 * methods only, so it needs no objects of its own) at the core level:
 *
 *   add(a: int, b: int) -> int      computed here
 *   greet(name: String) -> String   "Hello, " + name, built by the engine's
 *                                   string functions
 *   frames() -> int                 frame callbacks seen so far
 *   levels() -> String              the levels stepped, e.g. "+0 +1 -1 -0"
 *
 * Values cross in the engine's fixed layouts: a Variant is 24 bytes with its
 * type at offset 0 and its payload at 8; a String is one pointer. */

#include "core/extension/ovextension_interface.h"

#include <stdio.h>
#include <string.h>

#define VARIANT_TYPE_INT 2
#define VARIANT_TYPE_STRING 4
#define VARIANT_SIZE 24
#define VARIANT_PAYLOAD 8

/* Engine values that live in this library: a StringName or String is one
 * pointer, kept here 8-byte aligned. */
typedef struct {
	uint64_t opaque;
} EngineName;

static OVExtensionClassLibraryPtr library;

static OVExtensionInterfaceClassdbRegisterExtensionClass5 classdb_register_extension_class5;
static OVExtensionInterfaceClassdbRegisterExtensionClassMethod classdb_register_extension_class_method;
static OVExtensionInterfaceClassdbUnregisterExtensionClass classdb_unregister_extension_class;
static OVExtensionInterfaceRegisterMainLoopCallbacks register_main_loop_callbacks;
static OVExtensionInterfaceStringNameNewWithLatin1Chars string_name_new_with_latin1_chars;
static OVExtensionInterfaceStringNewWithUtf8Chars string_new_with_utf8_chars;
static OVExtensionInterfaceStringOperatorPlusEqString string_operator_plus_eq_string;

static EngineName class_name;
static EngineName parent_name;

static int startups;
static int frames;
static int shutdowns;
static char level_log[128];

/* ---- Values ---- */

static int32_t variant_type(OVExtensionConstVariantPtr p_variant) {
	int32_t type;
	memcpy(&type, p_variant, sizeof(type));
	return type;
}

static int64_t variant_int(OVExtensionConstVariantPtr p_variant) {
	int64_t value;
	memcpy(&value, (const char *)p_variant + VARIANT_PAYLOAD, sizeof(value));
	return value;
}

/* The result Variant arrives nil: nothing to release before writing it. */
static void return_int(OVExtensionVariantPtr r_return, int64_t p_value) {
	const int32_t type = VARIANT_TYPE_INT;
	memset(r_return, 0, VARIANT_SIZE);
	memcpy(r_return, &type, sizeof(type));
	memcpy((char *)r_return + VARIANT_PAYLOAD, &p_value, sizeof(p_value));
}

/* Makes the nil result a String holding p_text; the String is built by the
 * engine in the payload. */
static OVExtensionStringPtr return_string(OVExtensionVariantPtr r_return, const char *p_text) {
	const int32_t type = VARIANT_TYPE_STRING;
	memset(r_return, 0, VARIANT_SIZE);
	memcpy(r_return, &type, sizeof(type));
	OVExtensionStringPtr string = (char *)r_return + VARIANT_PAYLOAD;
	string_new_with_utf8_chars(string, p_text);
	return string;
}

static int check_arguments(OVExtensionInt p_argument_count, int p_expected_count, const OVExtensionConstVariantPtr *p_args, const int32_t *p_types, OVExtensionCallError *r_error) {
	if (p_argument_count < p_expected_count) {
		r_error->error = OVEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error->expected = p_expected_count;
		return 0;
	}
	if (p_argument_count > p_expected_count) {
		r_error->error = OVEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_error->expected = p_expected_count;
		return 0;
	}
	for (int i = 0; i < p_expected_count; i++) {
		if (variant_type(p_args[i]) != p_types[i]) {
			r_error->error = OVEXTENSION_CALL_ERROR_INVALID_ARGUMENT;
			r_error->argument = i;
			r_error->expected = p_types[i];
			return 0;
		}
	}
	return 1;
}

/* ---- The methods ---- */

static void call_add(void *p_method_userdata, OVExtensionClassInstancePtr p_instance, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionVariantPtr r_return, OVExtensionCallError *r_error) {
	(void)p_method_userdata;
	(void)p_instance;
	static const int32_t types[2] = { VARIANT_TYPE_INT, VARIANT_TYPE_INT };
	if (check_arguments(p_argument_count, 2, p_args, types, r_error)) {
		return_int(r_return, variant_int(p_args[0]) + variant_int(p_args[1]));
	}
}

static void call_greet(void *p_method_userdata, OVExtensionClassInstancePtr p_instance, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionVariantPtr r_return, OVExtensionCallError *r_error) {
	(void)p_method_userdata;
	(void)p_instance;
	static const int32_t types[1] = { VARIANT_TYPE_STRING };
	if (check_arguments(p_argument_count, 1, p_args, types, r_error)) {
		OVExtensionStringPtr greeting = return_string(r_return, "Hello, ");
		string_operator_plus_eq_string(greeting, (const char *)p_args[0] + VARIANT_PAYLOAD);
	}
}

static void call_frames(void *p_method_userdata, OVExtensionClassInstancePtr p_instance, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionVariantPtr r_return, OVExtensionCallError *r_error) {
	(void)p_method_userdata;
	(void)p_instance;
	if (check_arguments(p_argument_count, 0, p_args, NULL, r_error)) {
		return_int(r_return, frames);
	}
}

static void call_levels(void *p_method_userdata, OVExtensionClassInstancePtr p_instance, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionVariantPtr r_return, OVExtensionCallError *r_error) {
	(void)p_method_userdata;
	(void)p_instance;
	if (check_arguments(p_argument_count, 0, p_args, NULL, r_error)) {
		return_string(r_return, level_log);
	}
}

/* Method names live as long as the class: static StringNames are never
 * freed. */
static EngineName method_names[4];
static int method_names_used;
static EngineName empty_name;
static EngineName empty_string;

static void register_method(const char *p_name, OVExtensionClassMethodCall p_call, uint32_t p_argument_count, const int32_t *p_argument_types, int32_t p_return_type) {
	EngineName *name = &method_names[method_names_used++];
	string_name_new_with_latin1_chars(name, p_name, 1);

	OVExtensionPropertyInfo return_info;
	memset(&return_info, 0, sizeof(return_info));
	return_info.type = p_return_type;
	return_info.name = &empty_name;
	return_info.class_name = &empty_name;
	return_info.hint_string = &empty_string;
	return_info.usage = 6; /* Stored and shown in the editor. */

	OVExtensionPropertyInfo arguments[2];
	int32_t metadata[2] = { 0, 0 };
	for (uint32_t i = 0; i < p_argument_count; i++) {
		arguments[i] = return_info;
		arguments[i].type = p_argument_types[i];
	}

	OVExtensionBoundMethodInfo info;
	memset(&info, 0, sizeof(info));
	info.name = name;
	info.call_func = p_call;
	info.method_flags = OVEXTENSION_METHOD_FLAG_NORMAL | OVEXTENSION_METHOD_FLAG_STATIC;
	info.has_return_value = 1;
	info.return_value_info = &return_info;
	info.argument_count = p_argument_count;
	info.arguments_info = arguments;
	info.arguments_metadata = metadata;
	classdb_register_extension_class_method(library, &class_name, &info);
}

/* ---- Levels and main-loop callbacks ---- */

static void log_level(char p_sign, OVExtensionInitializationLevel p_level) {
	char step[8];
	snprintf(step, sizeof(step), "%s%c%d", level_log[0] ? " " : "", p_sign, (int)p_level);
	strncat(level_log, step, sizeof(level_log) - strlen(level_log) - 1);
}

static void initialize(void *p_userdata, OVExtensionInitializationLevel p_level) {
	(void)p_userdata;
	log_level('+', p_level);
	if (p_level != 0) {
		return;
	}
	method_names_used = 0;
	string_name_new_with_latin1_chars(&empty_name, "", 1);
	string_new_with_utf8_chars(&empty_string, "");

	OVExtensionClassCreationInfo5 info;
	memset(&info, 0, sizeof(info));
	info.is_exposed = 1;
	info.is_abstract = 1;
	classdb_register_extension_class5(library, &class_name, &parent_name, &info);

	static const int32_t two_ints[2] = { VARIANT_TYPE_INT, VARIANT_TYPE_INT };
	static const int32_t one_string[1] = { VARIANT_TYPE_STRING };
	register_method("add", call_add, 2, two_ints, VARIANT_TYPE_INT);
	register_method("greet", call_greet, 1, one_string, VARIANT_TYPE_STRING);
	register_method("frames", call_frames, 0, NULL, VARIANT_TYPE_INT);
	register_method("levels", call_levels, 0, NULL, VARIANT_TYPE_STRING);
}

static void deinitialize(void *p_userdata, OVExtensionInitializationLevel p_level) {
	(void)p_userdata;
	log_level('-', p_level);
	if (p_level == 0) {
		classdb_unregister_extension_class(library, &class_name);
	}
}

static void on_startup(void) {
	startups++;
}

static void on_frame(void) {
	frames++;
}

static void on_shutdown(void) {
	shutdowns++;
}

/* ---- Entry functions ---- */

#define LOOK_UP(m_name, m_type)                                      \
	m_name = (m_type)p_get_proc_address(#m_name);                    \
	if (m_name == NULL) {                                            \
		return 0;                                                    \
	}

OVExtensionBool ovx_test_ext_init(OVExtensionInterfaceGetProcAddress p_get_proc_address, OVExtensionClassLibraryPtr p_library, OVExtensionInitialization *r_initialization) {
	library = p_library;
	LOOK_UP(classdb_register_extension_class5, OVExtensionInterfaceClassdbRegisterExtensionClass5);
	LOOK_UP(classdb_register_extension_class_method, OVExtensionInterfaceClassdbRegisterExtensionClassMethod);
	LOOK_UP(classdb_unregister_extension_class, OVExtensionInterfaceClassdbUnregisterExtensionClass);
	LOOK_UP(register_main_loop_callbacks, OVExtensionInterfaceRegisterMainLoopCallbacks);
	LOOK_UP(string_name_new_with_latin1_chars, OVExtensionInterfaceStringNameNewWithLatin1Chars);
	LOOK_UP(string_new_with_utf8_chars, OVExtensionInterfaceStringNewWithUtf8Chars);
	LOOK_UP(string_operator_plus_eq_string, OVExtensionInterfaceStringOperatorPlusEqString);

	string_name_new_with_latin1_chars(&class_name, "OvxTestTools", 1);
	string_name_new_with_latin1_chars(&parent_name, "Object", 1);

	static const OVExtensionMainLoopCallbacks callbacks = { on_startup, on_shutdown, on_frame };
	register_main_loop_callbacks(p_library, &callbacks);

	level_log[0] = '\0';
	r_initialization->minimum_initialization_level = 0;
	r_initialization->userdata = NULL;
	r_initialization->initialize = initialize;
	r_initialization->deinitialize = deinitialize;
	/* Any non-zero byte is success. */
	return 0x80;
}

/* An entry function that refuses: the engine closes the library again. */
OVExtensionBool ovx_test_ext_init_refuses(OVExtensionInterfaceGetProcAddress p_get_proc_address, OVExtensionClassLibraryPtr p_library, OVExtensionInitialization *r_initialization) {
	(void)p_get_proc_address;
	(void)p_library;
	(void)r_initialization;
	return 0;
}

/* Read by the tests while the library is loaded. */
void ovx_test_ext_counts(int *r_startups, int *r_frames, int *r_shutdowns) {
	*r_startups = startups;
	*r_frames = frames;
	*r_shutdowns = shutdowns;
}
