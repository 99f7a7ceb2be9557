/* The native extension interface: the C records, scalar conventions and
 * function types through which an extension library works with the engine.
 *
 * This header is plain C (C11) and C++. Every record has a fixed layout that
 * libraries compiled on their own rely on; the static assertions at the end
 * of each section pin it. Booleans are 8-bit, enumerations cross as 32-bit
 * integers, integers (counts, indices, sizes) as 64-bit signed values.
 *
 * Nothing in the interface checks the validity of the pointers a library
 * passes: a pointer argument must designate a live value of the stated type.
 * Library callbacks must not throw C++ exceptions into the engine. */

#ifndef OVEXTENSION_INTERFACE_H
#define OVEXTENSION_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define OVEXTENSION_STATIC_ASSERT(m_cond, m_msg) static_assert(m_cond, m_msg)
#else
#define OVEXTENSION_STATIC_ASSERT(m_cond, m_msg) _Static_assert(m_cond, m_msg)
#endif

/* ---- Scalars and opaque value pointers ---- */

typedef uint8_t OVExtensionBool;
typedef int64_t OVExtensionInt;
typedef int32_t OVExtensionVariantType; /* Variant::Type: 0 NIL ... 38 PACKED_VECTOR4_ARRAY. */
typedef int32_t OVExtensionVariantOperator;

typedef void *OVExtensionVariantPtr; /* Variant, 24 bytes. */
typedef const void *OVExtensionConstVariantPtr;
typedef void *OVExtensionUninitializedVariantPtr;
typedef void *OVExtensionStringNamePtr;
typedef const void *OVExtensionConstStringNamePtr;
typedef void *OVExtensionUninitializedStringNamePtr;
typedef void *OVExtensionStringPtr;
typedef const void *OVExtensionConstStringPtr;
typedef void *OVExtensionUninitializedStringPtr;
typedef void *OVExtensionObjectPtr;
typedef const void *OVExtensionConstObjectPtr;
typedef void *OVExtensionUninitializedObjectPtr;
typedef void *OVExtensionTypePtr; /* Any value in its own layout. */
typedef const void *OVExtensionConstTypePtr;
typedef void *OVExtensionUninitializedTypePtr;
typedef const void *OVExtensionMethodBindPtr;
typedef void *OVExtensionRefPtr;
typedef const void *OVExtensionConstRefPtr;
typedef void *OVExtensionClassLibraryPtr; /* The library handle: the engine's extension object. */
typedef uint64_t OVExtensionObjectID;

/* Every interface function is looked up through this untyped pointer. */
typedef void (*OVExtensionInterfaceFunctionPtr)(void);
typedef OVExtensionInterfaceFunctionPtr (*OVExtensionInterfaceGetProcAddress)(const char *p_function_name);

/* ---- Shared records ---- */

/* Written back after calls; the values of the engine's call error. */
typedef enum {
	OVEXTENSION_CALL_OK = 0,
	OVEXTENSION_CALL_ERROR_INVALID_METHOD = 1,
	OVEXTENSION_CALL_ERROR_INVALID_ARGUMENT = 2,
	OVEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS = 3,
	OVEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS = 4,
	OVEXTENSION_CALL_ERROR_INSTANCE_IS_NULL = 5,
	OVEXTENSION_CALL_ERROR_METHOD_NOT_CONST = 6,
} OVExtensionCallErrorType;

typedef struct {
	uint32_t error; /* An OVExtensionCallErrorType. */
	int32_t argument;
	int32_t expected; /* Expected type or expected argument count. */
} OVExtensionCallError;

typedef struct {
	OVExtensionVariantType type;
	OVExtensionStringNamePtr name;
	OVExtensionStringNamePtr class_name;
	uint32_t hint;
	OVExtensionStringPtr hint_string;
	uint32_t usage;
} OVExtensionPropertyInfo;

typedef struct {
	OVExtensionStringNamePtr name;
	OVExtensionPropertyInfo return_value;
	uint32_t flags;
	int32_t id;
	uint32_t argument_count;
	OVExtensionPropertyInfo *arguments;
	uint32_t default_argument_count;
	OVExtensionVariantPtr default_arguments; /* Contiguous Variant values, 24 bytes apart. */
} OVExtensionMethodInfo;

typedef struct {
	uint32_t major;
	uint32_t minor;
	uint32_t patch;
	const char *string;
} OrvexVersion;

typedef struct {
	uint32_t major;
	uint32_t minor;
	uint32_t patch;
	uint32_t hex; /* major, minor and patch in one byte each, major highest. */
	const char *status;
	const char *build;
	const char *hash;
	uint64_t timestamp;
	const char *string;
} OrvexVersion2;

OVEXTENSION_STATIC_ASSERT(sizeof(OVExtensionCallError) == 12, "OVExtensionCallError is 12 bytes");
OVEXTENSION_STATIC_ASSERT(sizeof(OVExtensionPropertyInfo) == 48, "OVExtensionPropertyInfo is 48 bytes");
OVEXTENSION_STATIC_ASSERT(sizeof(OVExtensionMethodInfo) == 96, "OVExtensionMethodInfo is 96 bytes");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionMethodInfo, flags) == 56, "OVExtensionMethodInfo.flags at 56");
OVEXTENSION_STATIC_ASSERT(sizeof(OrvexVersion) == 24, "OrvexVersion is 24 bytes");
OVEXTENSION_STATIC_ASSERT(sizeof(OrvexVersion2) == 56, "OrvexVersion2 is 56 bytes");

/* ---- Initialization and the entry function ---- */

typedef int32_t OVExtensionInitializationLevel; /* 0 core, 1 servers, 2 scene, 3 editor. */

typedef struct {
	OVExtensionInitializationLevel minimum_initialization_level;
	void *userdata;
	void (*initialize)(void *p_userdata, OVExtensionInitializationLevel p_level);
	void (*deinitialize)(void *p_userdata, OVExtensionInitializationLevel p_level);
} OVExtensionInitialization;

/* The entry function a library exports; its result is read as one byte
 * (non-zero: success). */
typedef OVExtensionBool (*OVExtensionInitializationFunction)(OVExtensionInterfaceGetProcAddress p_get_proc_address, OVExtensionClassLibraryPtr p_library, OVExtensionInitialization *r_initialization);

/* ---- Version, memory, printing, native structures, engine services, images ---- */

typedef void (*OVExtensionInterfaceGetOrvexVersion)(OrvexVersion *r_orvex_version);
typedef void (*OVExtensionInterfaceGetOrvexVersion2)(OrvexVersion2 *r_orvex_version);

/* With p_pad_align the block carries the engine's 16-byte size header in
 * front of the returned pointer; it must be freed with the same flag. */
typedef void *(*OVExtensionInterfaceMemAlloc)(size_t p_bytes);
typedef void *(*OVExtensionInterfaceMemRealloc)(void *p_ptr, size_t p_bytes);
typedef void (*OVExtensionInterfaceMemFree)(void *p_ptr);
typedef void *(*OVExtensionInterfaceMemAlloc2)(size_t p_bytes, OVExtensionBool p_pad_align);
typedef void *(*OVExtensionInterfaceMemRealloc2)(void *p_ptr, size_t p_bytes, OVExtensionBool p_pad_align);
typedef void (*OVExtensionInterfaceMemFree2)(void *p_ptr, OVExtensionBool p_pad_align);

typedef void (*OVExtensionInterfacePrintError)(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify);
typedef void (*OVExtensionInterfacePrintErrorWithMessage)(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify);
typedef void (*OVExtensionInterfacePrintWarning)(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify);
typedef void (*OVExtensionInterfacePrintWarningWithMessage)(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify);
typedef void (*OVExtensionInterfacePrintScriptError)(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify);
typedef void (*OVExtensionInterfacePrintScriptErrorWithMessage)(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify);

/* 0 (with a report) for a name that is not a registered native structure. */
typedef uint64_t (*OVExtensionInterfaceGetNativeStructSize)(OVExtensionConstStringNamePtr p_name);

/* The parser reads the caller's bytes in place: they must outlive the parsing.
 * Results of type OVExtensionInt holding an Error are the engine's codes. */
typedef OVExtensionInt (*OVExtensionInterfaceXmlParserOpenBuffer)(OVExtensionObjectPtr p_instance, const uint8_t *p_buffer, size_t p_size);
typedef OVExtensionBool (*OVExtensionInterfaceFileAccessStoreBuffer)(OVExtensionObjectPtr p_instance, const uint8_t *p_src, uint64_t p_length);
typedef OVExtensionInt (*OVExtensionInterfaceFileAccessGetBuffer)(OVExtensionConstObjectPtr p_instance, uint8_t *p_dst, uint64_t p_length);

/* p_func runs once per element index 0 .. p_elements - 1, spread over
 * p_tasks tasks (negative: the pool's thread count). */
typedef int64_t (*OVExtensionInterfaceWorkerThreadPoolAddNativeGroupTask)(OVExtensionObjectPtr p_instance, void (*p_func)(void *p_userdata, uint32_t p_index), void *p_userdata, int32_t p_elements, int32_t p_tasks, OVExtensionBool p_high_priority, OVExtensionConstStringPtr p_description);
typedef int64_t (*OVExtensionInterfaceWorkerThreadPoolAddNativeTask)(OVExtensionObjectPtr p_instance, void (*p_func)(void *p_userdata), void *p_userdata, OVExtensionBool p_high_priority, OVExtensionConstStringPtr p_description);

/* The run-time has no editor: these accept their arguments and do nothing. */
typedef void (*OVExtensionInterfaceEditorAddPlugin)(OVExtensionConstStringNamePtr p_class_name);
typedef void (*OVExtensionInterfaceEditorRemovePlugin)(OVExtensionConstStringNamePtr p_class_name);
typedef void (*OVExtensionInterfaceEditorHelpLoadXmlFromUtf8Chars)(const char *p_data);
typedef void (*OVExtensionInterfaceEditorHelpLoadXmlFromUtf8CharsAndLen)(const char *p_data, OVExtensionInt p_size);

/* The image's pixel bytes; the writable form makes them unique first. */
typedef uint8_t *(*OVExtensionInterfaceImagePtrw)(OVExtensionObjectPtr p_instance);
typedef const uint8_t *(*OVExtensionInterfaceImagePtr)(OVExtensionObjectPtr p_instance);

/* ---- Values ---- */

/* The raw-pointer functions handed out by the look-ups below. They test
 * nothing: the library resolves them once and calls them on values of the
 * types it asked for. A float travels as a double, an int as int64_t. */
typedef void (*OVExtensionVariantFromTypeConstructorFunc)(OVExtensionUninitializedVariantPtr r_variant, OVExtensionTypePtr p_value);
typedef void (*OVExtensionTypeFromVariantConstructorFunc)(OVExtensionUninitializedTypePtr r_value, OVExtensionVariantPtr p_variant);
typedef void *(*OVExtensionVariantGetInternalPtrFunc)(OVExtensionVariantPtr p_variant);
typedef void (*OVExtensionPtrOperatorEvaluator)(OVExtensionConstTypePtr p_left, OVExtensionConstTypePtr p_right, OVExtensionTypePtr r_result);
typedef void (*OVExtensionPtrBuiltInMethod)(OVExtensionTypePtr p_base, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_return, int p_argument_count);
typedef void (*OVExtensionPtrConstructor)(OVExtensionUninitializedTypePtr p_base, const OVExtensionConstTypePtr *p_args);
typedef void (*OVExtensionPtrDestructor)(OVExtensionTypePtr p_base);
typedef void (*OVExtensionPtrSetter)(OVExtensionTypePtr p_base, OVExtensionConstTypePtr p_value);
typedef void (*OVExtensionPtrGetter)(OVExtensionConstTypePtr p_base, OVExtensionTypePtr r_value);
typedef void (*OVExtensionPtrIndexedSetter)(OVExtensionTypePtr p_base, OVExtensionInt p_index, OVExtensionConstTypePtr p_value);
typedef void (*OVExtensionPtrIndexedGetter)(OVExtensionConstTypePtr p_base, OVExtensionInt p_index, OVExtensionTypePtr r_value);
typedef void (*OVExtensionPtrKeyedSetter)(OVExtensionTypePtr p_base, OVExtensionConstTypePtr p_key, OVExtensionConstTypePtr p_value);
typedef void (*OVExtensionPtrKeyedGetter)(OVExtensionConstTypePtr p_base, OVExtensionConstTypePtr p_key, OVExtensionTypePtr r_value);
typedef uint32_t (*OVExtensionPtrKeyedChecker)(OVExtensionConstTypePtr p_base, OVExtensionConstTypePtr p_key);
typedef void (*OVExtensionPtrUtilityFunction)(OVExtensionTypePtr r_return, const OVExtensionConstTypePtr *p_args, int p_argument_count);

/* Construction, destruction and calls. Argument lists are arrays of Variant
 * pointers; r_error, when not null, receives the call error. */
typedef void (*OVExtensionInterfaceVariantNewCopy)(OVExtensionUninitializedVariantPtr r_dest, OVExtensionConstVariantPtr p_src);
typedef void (*OVExtensionInterfaceVariantNewNil)(OVExtensionUninitializedVariantPtr r_dest);
/* Releases what the value holds; the storage is uninitialized afterwards. */
typedef void (*OVExtensionInterfaceVariantDestroy)(OVExtensionVariantPtr p_self);
typedef void (*OVExtensionInterfaceVariantCall)(OVExtensionVariantPtr p_self, OVExtensionConstStringNamePtr p_method, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionUninitializedVariantPtr r_return, OVExtensionCallError *r_error);
typedef void (*OVExtensionInterfaceVariantCallStatic)(OVExtensionVariantType p_type, OVExtensionConstStringNamePtr p_method, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionUninitializedVariantPtr r_return, OVExtensionCallError *r_error);
/* r_valid is always written (false for an unknown operator or type). */
typedef void (*OVExtensionInterfaceVariantEvaluate)(OVExtensionVariantOperator p_op, OVExtensionConstVariantPtr p_a, OVExtensionConstVariantPtr p_b, OVExtensionUninitializedVariantPtr r_return, OVExtensionBool *r_valid);
typedef void (*OVExtensionInterfaceVariantConstruct)(OVExtensionVariantType p_type, OVExtensionUninitializedVariantPtr r_base, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionCallError *r_error);

/* Access. r_valid and r_oob are always written and must not be null. */
typedef void (*OVExtensionInterfaceVariantSet)(OVExtensionVariantPtr p_self, OVExtensionConstVariantPtr p_key, OVExtensionConstVariantPtr p_value, OVExtensionBool *r_valid);
typedef void (*OVExtensionInterfaceVariantSetNamed)(OVExtensionVariantPtr p_self, OVExtensionConstStringNamePtr p_name, OVExtensionConstVariantPtr p_value, OVExtensionBool *r_valid);
typedef void (*OVExtensionInterfaceVariantSetKeyed)(OVExtensionVariantPtr p_self, OVExtensionConstVariantPtr p_key, OVExtensionConstVariantPtr p_value, OVExtensionBool *r_valid);
typedef void (*OVExtensionInterfaceVariantSetIndexed)(OVExtensionVariantPtr p_self, OVExtensionInt p_index, OVExtensionConstVariantPtr p_value, OVExtensionBool *r_valid, OVExtensionBool *r_oob);
typedef void (*OVExtensionInterfaceVariantGet)(OVExtensionConstVariantPtr p_self, OVExtensionConstVariantPtr p_key, OVExtensionUninitializedVariantPtr r_return, OVExtensionBool *r_valid);
typedef void (*OVExtensionInterfaceVariantGetNamed)(OVExtensionConstVariantPtr p_self, OVExtensionConstStringNamePtr p_name, OVExtensionUninitializedVariantPtr r_return, OVExtensionBool *r_valid);
typedef void (*OVExtensionInterfaceVariantGetKeyed)(OVExtensionConstVariantPtr p_self, OVExtensionConstVariantPtr p_key, OVExtensionUninitializedVariantPtr r_return, OVExtensionBool *r_valid);
typedef void (*OVExtensionInterfaceVariantGetIndexed)(OVExtensionConstVariantPtr p_self, OVExtensionInt p_index, OVExtensionUninitializedVariantPtr r_return, OVExtensionBool *r_valid, OVExtensionBool *r_oob);
typedef OVExtensionBool (*OVExtensionInterfaceVariantIterInit)(OVExtensionConstVariantPtr p_self, OVExtensionUninitializedVariantPtr r_iter, OVExtensionBool *r_valid);
typedef OVExtensionBool (*OVExtensionInterfaceVariantIterNext)(OVExtensionConstVariantPtr p_self, OVExtensionVariantPtr p_iter, OVExtensionBool *r_valid);
typedef void (*OVExtensionInterfaceVariantIterGet)(OVExtensionConstVariantPtr p_self, OVExtensionVariantPtr p_iter, OVExtensionUninitializedVariantPtr r_return, OVExtensionBool *r_valid);
typedef OVExtensionBool (*OVExtensionInterfaceVariantHasKey)(OVExtensionConstVariantPtr p_self, OVExtensionConstVariantPtr p_key, OVExtensionBool *r_valid);

/* Queries. Hashes are 32-bit values zero-extended to 64 bits. */
typedef OVExtensionInt (*OVExtensionInterfaceVariantHash)(OVExtensionConstVariantPtr p_self);
typedef OVExtensionInt (*OVExtensionInterfaceVariantRecursiveHash)(OVExtensionConstVariantPtr p_self, OVExtensionInt p_recursion_count);
typedef OVExtensionBool (*OVExtensionInterfaceVariantHashCompare)(OVExtensionConstVariantPtr p_self, OVExtensionConstVariantPtr p_other);
typedef OVExtensionBool (*OVExtensionInterfaceVariantBooleanize)(OVExtensionConstVariantPtr p_self);
typedef void (*OVExtensionInterfaceVariantDuplicate)(OVExtensionConstVariantPtr p_self, OVExtensionUninitializedVariantPtr r_return, OVExtensionBool p_deep);
typedef void (*OVExtensionInterfaceVariantStringify)(OVExtensionConstVariantPtr p_self, OVExtensionUninitializedStringPtr r_return);
typedef OVExtensionVariantType (*OVExtensionInterfaceVariantGetType)(OVExtensionConstVariantPtr p_self);
typedef OVExtensionBool (*OVExtensionInterfaceVariantHasMethod)(OVExtensionConstVariantPtr p_self, OVExtensionConstStringNamePtr p_method);
typedef OVExtensionBool (*OVExtensionInterfaceVariantHasMember)(OVExtensionVariantType p_type, OVExtensionConstStringNamePtr p_member);
typedef OVExtensionObjectID (*OVExtensionInterfaceVariantGetObjectInstanceId)(OVExtensionConstVariantPtr p_self);
typedef void (*OVExtensionInterfaceVariantGetTypeName)(OVExtensionVariantType p_type, OVExtensionUninitializedStringPtr r_name);
typedef OVExtensionBool (*OVExtensionInterfaceVariantCanConvert)(OVExtensionVariantType p_from, OVExtensionVariantType p_to);
typedef OVExtensionBool (*OVExtensionInterfaceVariantCanConvertStrict)(OVExtensionVariantType p_from, OVExtensionVariantType p_to);
/* A name the type does not have gives the INT value -1. */
typedef void (*OVExtensionInterfaceVariantGetConstantValue)(OVExtensionVariantType p_type, OVExtensionConstStringNamePtr p_constant, OVExtensionUninitializedVariantPtr r_return);

/* Pointer look-ups: null (with a report) for a type, operator, index, name or
 * hash that does not match. */
typedef OVExtensionVariantFromTypeConstructorFunc (*OVExtensionInterfaceGetVariantFromTypeConstructor)(OVExtensionVariantType p_type);
typedef OVExtensionTypeFromVariantConstructorFunc (*OVExtensionInterfaceGetVariantToTypeConstructor)(OVExtensionVariantType p_type);
typedef OVExtensionVariantGetInternalPtrFunc (*OVExtensionInterfaceVariantGetPtrInternalGetter)(OVExtensionVariantType p_type);
typedef OVExtensionPtrOperatorEvaluator (*OVExtensionInterfaceVariantGetPtrOperatorEvaluator)(OVExtensionVariantOperator p_operator, OVExtensionVariantType p_type_a, OVExtensionVariantType p_type_b);
/* Only the low 32 bits of the hash take part in the comparison. */
typedef OVExtensionPtrBuiltInMethod (*OVExtensionInterfaceVariantGetPtrBuiltinMethod)(OVExtensionVariantType p_type, OVExtensionConstStringNamePtr p_method, OVExtensionInt p_hash);
typedef OVExtensionPtrConstructor (*OVExtensionInterfaceVariantGetPtrConstructor)(OVExtensionVariantType p_type, int32_t p_constructor);
typedef OVExtensionPtrDestructor (*OVExtensionInterfaceVariantGetPtrDestructor)(OVExtensionVariantType p_type);
typedef OVExtensionPtrSetter (*OVExtensionInterfaceVariantGetPtrSetter)(OVExtensionVariantType p_type, OVExtensionConstStringNamePtr p_member);
typedef OVExtensionPtrGetter (*OVExtensionInterfaceVariantGetPtrGetter)(OVExtensionVariantType p_type, OVExtensionConstStringNamePtr p_member);
typedef OVExtensionPtrIndexedSetter (*OVExtensionInterfaceVariantGetPtrIndexedSetter)(OVExtensionVariantType p_type);
typedef OVExtensionPtrIndexedGetter (*OVExtensionInterfaceVariantGetPtrIndexedGetter)(OVExtensionVariantType p_type);
typedef OVExtensionPtrKeyedSetter (*OVExtensionInterfaceVariantGetPtrKeyedSetter)(OVExtensionVariantType p_type);
typedef OVExtensionPtrKeyedGetter (*OVExtensionInterfaceVariantGetPtrKeyedGetter)(OVExtensionVariantType p_type);
typedef OVExtensionPtrKeyedChecker (*OVExtensionInterfaceVariantGetPtrKeyedChecker)(OVExtensionVariantType p_type);
/* The whole 64-bit hash must equal the function's 32-bit hash. */
typedef OVExtensionPtrUtilityFunction (*OVExtensionInterfaceVariantGetPtrUtilityFunction)(OVExtensionConstStringNamePtr p_function, OVExtensionInt p_hash);

/* ---- Strings, string names, packed arrays, arrays and dictionaries ---- */

/* Text units: char16_t and char32_t come from <uchar.h> in C; wchar_t is
 * 32-bit on the supported platforms, so the wide forms equal the UTF-32 ones. */
#ifndef __cplusplus
#include <uchar.h>
#endif

OVEXTENSION_STATIC_ASSERT(sizeof(wchar_t) == 4, "wide characters are UTF-32 code points");

/* Constructors: r_dest is uninitialized storage; it becomes the empty text,
 * then the characters are appended. A negative length reads up to the
 * terminating zero unit. */
typedef void (*OVExtensionInterfaceStringNewWithLatin1Chars)(OVExtensionUninitializedStringPtr r_dest, const char *p_contents);
typedef void (*OVExtensionInterfaceStringNewWithUtf8Chars)(OVExtensionUninitializedStringPtr r_dest, const char *p_contents);
typedef void (*OVExtensionInterfaceStringNewWithUtf16Chars)(OVExtensionUninitializedStringPtr r_dest, const char16_t *p_contents);
typedef void (*OVExtensionInterfaceStringNewWithUtf32Chars)(OVExtensionUninitializedStringPtr r_dest, const char32_t *p_contents);
typedef void (*OVExtensionInterfaceStringNewWithWideChars)(OVExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents);
typedef void (*OVExtensionInterfaceStringNewWithLatin1CharsAndLen)(OVExtensionUninitializedStringPtr r_dest, const char *p_contents, OVExtensionInt p_size);
typedef void (*OVExtensionInterfaceStringNewWithUtf8CharsAndLen)(OVExtensionUninitializedStringPtr r_dest, const char *p_contents, OVExtensionInt p_size);
typedef OVExtensionInt (*OVExtensionInterfaceStringNewWithUtf8CharsAndLen2)(OVExtensionUninitializedStringPtr r_dest, const char *p_contents, OVExtensionInt p_size);
typedef void (*OVExtensionInterfaceStringNewWithUtf16CharsAndLen)(OVExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, OVExtensionInt p_char_count);
typedef OVExtensionInt (*OVExtensionInterfaceStringNewWithUtf16CharsAndLen2)(OVExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, OVExtensionInt p_char_count, OVExtensionBool p_default_little_endian);
typedef void (*OVExtensionInterfaceStringNewWithUtf32CharsAndLen)(OVExtensionUninitializedStringPtr r_dest, const char32_t *p_contents, OVExtensionInt p_char_count);
typedef void (*OVExtensionInterfaceStringNewWithWideCharsAndLen)(OVExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents, OVExtensionInt p_char_count);

/* Readers: return the length of the full conversion in units and copy at
 * most p_max_write_length units to r_text when it is given; no terminator. */
typedef OVExtensionInt (*OVExtensionInterfaceStringToLatin1Chars)(OVExtensionConstStringPtr p_self, char *r_text, OVExtensionInt p_max_write_length);
typedef OVExtensionInt (*OVExtensionInterfaceStringToUtf8Chars)(OVExtensionConstStringPtr p_self, char *r_text, OVExtensionInt p_max_write_length);
typedef OVExtensionInt (*OVExtensionInterfaceStringToUtf16Chars)(OVExtensionConstStringPtr p_self, char16_t *r_text, OVExtensionInt p_max_write_length);
typedef OVExtensionInt (*OVExtensionInterfaceStringToUtf32Chars)(OVExtensionConstStringPtr p_self, char32_t *r_text, OVExtensionInt p_max_write_length);
typedef OVExtensionInt (*OVExtensionInterfaceStringToWideChars)(OVExtensionConstStringPtr p_self, wchar_t *r_text, OVExtensionInt p_max_write_length);

/* Index 0 .. length (the terminating NUL included); null outside. */
typedef char32_t *(*OVExtensionInterfaceStringOperatorIndex)(OVExtensionStringPtr p_self, OVExtensionInt p_index);
typedef const char32_t *(*OVExtensionInterfaceStringOperatorIndexConst)(OVExtensionConstStringPtr p_self, OVExtensionInt p_index);

typedef void (*OVExtensionInterfaceStringOperatorPlusEqString)(OVExtensionStringPtr p_self, OVExtensionConstStringPtr p_b);
typedef void (*OVExtensionInterfaceStringOperatorPlusEqChar)(OVExtensionStringPtr p_self, char32_t p_b);
typedef void (*OVExtensionInterfaceStringOperatorPlusEqCstr)(OVExtensionStringPtr p_self, const char *p_b);
typedef void (*OVExtensionInterfaceStringOperatorPlusEqWcstr)(OVExtensionStringPtr p_self, const wchar_t *p_b);
typedef void (*OVExtensionInterfaceStringOperatorPlusEqC32str)(OVExtensionStringPtr p_self, const char32_t *p_b);

/* p_resize counts the terminating NUL; new units are not initialised. */
typedef OVExtensionInt (*OVExtensionInterfaceStringResize)(OVExtensionStringPtr p_self, OVExtensionInt p_resize);

typedef void (*OVExtensionInterfaceStringNameNewWithLatin1Chars)(OVExtensionUninitializedStringNamePtr r_dest, const char *p_contents, OVExtensionBool p_is_static);
typedef void (*OVExtensionInterfaceStringNameNewWithUtf8Chars)(OVExtensionUninitializedStringNamePtr r_dest, const char *p_contents);
typedef void (*OVExtensionInterfaceStringNameNewWithUtf8CharsAndLen)(OVExtensionUninitializedStringNamePtr r_dest, const char *p_contents, OVExtensionInt p_size);

/* Packed array elements: null for an index outside 0 .. size - 1. The
 * writable forms make the buffer unique (copy on write) first. */
typedef uint8_t *(*OVExtensionInterfacePackedByteArrayOperatorIndex)(OVExtensionTypePtr p_self, OVExtensionInt p_index);
typedef const uint8_t *(*OVExtensionInterfacePackedByteArrayOperatorIndexConst)(OVExtensionConstTypePtr p_self, OVExtensionInt p_index);
typedef OVExtensionTypePtr (*OVExtensionInterfacePackedColorArrayOperatorIndex)(OVExtensionTypePtr p_self, OVExtensionInt p_index);
typedef OVExtensionConstTypePtr (*OVExtensionInterfacePackedColorArrayOperatorIndexConst)(OVExtensionConstTypePtr p_self, OVExtensionInt p_index);
typedef float *(*OVExtensionInterfacePackedFloat32ArrayOperatorIndex)(OVExtensionTypePtr p_self, OVExtensionInt p_index);
typedef const float *(*OVExtensionInterfacePackedFloat32ArrayOperatorIndexConst)(OVExtensionConstTypePtr p_self, OVExtensionInt p_index);
typedef double *(*OVExtensionInterfacePackedFloat64ArrayOperatorIndex)(OVExtensionTypePtr p_self, OVExtensionInt p_index);
typedef const double *(*OVExtensionInterfacePackedFloat64ArrayOperatorIndexConst)(OVExtensionConstTypePtr p_self, OVExtensionInt p_index);
typedef int32_t *(*OVExtensionInterfacePackedInt32ArrayOperatorIndex)(OVExtensionTypePtr p_self, OVExtensionInt p_index);
typedef const int32_t *(*OVExtensionInterfacePackedInt32ArrayOperatorIndexConst)(OVExtensionConstTypePtr p_self, OVExtensionInt p_index);
typedef int64_t *(*OVExtensionInterfacePackedInt64ArrayOperatorIndex)(OVExtensionTypePtr p_self, OVExtensionInt p_index);
typedef const int64_t *(*OVExtensionInterfacePackedInt64ArrayOperatorIndexConst)(OVExtensionConstTypePtr p_self, OVExtensionInt p_index);
typedef OVExtensionStringPtr (*OVExtensionInterfacePackedStringArrayOperatorIndex)(OVExtensionTypePtr p_self, OVExtensionInt p_index);
typedef OVExtensionConstStringPtr (*OVExtensionInterfacePackedStringArrayOperatorIndexConst)(OVExtensionConstTypePtr p_self, OVExtensionInt p_index);
typedef OVExtensionTypePtr (*OVExtensionInterfacePackedVector2ArrayOperatorIndex)(OVExtensionTypePtr p_self, OVExtensionInt p_index);
typedef OVExtensionConstTypePtr (*OVExtensionInterfacePackedVector2ArrayOperatorIndexConst)(OVExtensionConstTypePtr p_self, OVExtensionInt p_index);
typedef OVExtensionTypePtr (*OVExtensionInterfacePackedVector3ArrayOperatorIndex)(OVExtensionTypePtr p_self, OVExtensionInt p_index);
typedef OVExtensionConstTypePtr (*OVExtensionInterfacePackedVector3ArrayOperatorIndexConst)(OVExtensionConstTypePtr p_self, OVExtensionInt p_index);
typedef OVExtensionTypePtr (*OVExtensionInterfacePackedVector4ArrayOperatorIndex)(OVExtensionTypePtr p_self, OVExtensionInt p_index);
typedef OVExtensionConstTypePtr (*OVExtensionInterfacePackedVector4ArrayOperatorIndexConst)(OVExtensionConstTypePtr p_self, OVExtensionInt p_index);

/* Array elements: null for an index outside 0 .. size - 1. */
typedef OVExtensionVariantPtr (*OVExtensionInterfaceArrayOperatorIndex)(OVExtensionTypePtr p_self, OVExtensionInt p_index);
typedef OVExtensionConstVariantPtr (*OVExtensionInterfaceArrayOperatorIndexConst)(OVExtensionConstTypePtr p_self, OVExtensionInt p_index);
typedef void (*OVExtensionInterfaceArrayRef)(OVExtensionTypePtr p_self, OVExtensionConstTypePtr p_from);
typedef void (*OVExtensionInterfaceArraySetTyped)(OVExtensionTypePtr p_self, OVExtensionVariantType p_type, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstVariantPtr p_script);

/* The writable form inserts an empty value for an absent key. */
typedef OVExtensionVariantPtr (*OVExtensionInterfaceDictionaryOperatorIndex)(OVExtensionTypePtr p_self, OVExtensionConstVariantPtr p_key);
typedef OVExtensionConstVariantPtr (*OVExtensionInterfaceDictionaryOperatorIndexConst)(OVExtensionConstTypePtr p_self, OVExtensionConstVariantPtr p_key);
typedef void (*OVExtensionInterfaceDictionarySetTyped)(OVExtensionTypePtr p_self, OVExtensionVariantType p_key_type, OVExtensionConstStringNamePtr p_key_class_name, OVExtensionConstVariantPtr p_key_script, OVExtensionVariantType p_value_type, OVExtensionConstStringNamePtr p_value_class_name, OVExtensionConstVariantPtr p_value_script);

/* ---- Objects, references and the class database ---- */

/* Per-object data of a library (an instance binding), created on demand for a
 * token. The create and free callbacks run under the object's binding mutex:
 * they must not ask the same object for a binding. */
typedef void *(*OVExtensionInstanceBindingCreateCallback)(void *p_token, void *p_instance);
typedef void (*OVExtensionInstanceBindingFreeCallback)(void *p_token, void *p_instance, void *p_binding);
/* Told when a reference is added (true) or dropped (false); on a drop it
 * answers whether the object may die. */
typedef OVExtensionBool (*OVExtensionInstanceBindingReferenceCallback)(void *p_token, void *p_binding, OVExtensionBool p_reference);

typedef struct {
	OVExtensionInstanceBindingCreateCallback create_callback;
	OVExtensionInstanceBindingFreeCallback free_callback;
	OVExtensionInstanceBindingReferenceCallback reference_callback;
} OVExtensionInstanceBindingCallbacks;

OVEXTENSION_STATIC_ASSERT(sizeof(OVExtensionInstanceBindingCallbacks) == 24, "OVExtensionInstanceBindingCallbacks is 24 bytes");

typedef void (*OVExtensionInterfaceObjectMethodBindCall)(OVExtensionMethodBindPtr p_method_bind, OVExtensionObjectPtr p_instance, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionUninitializedVariantPtr r_return, OVExtensionCallError *r_error);
/* Unchecked: arguments and result in the raw layout of the bound signature. */
typedef void (*OVExtensionInterfaceObjectMethodBindPtrcall)(OVExtensionMethodBindPtr p_method_bind, OVExtensionObjectPtr p_instance, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_return);
typedef void (*OVExtensionInterfaceObjectDestroy)(OVExtensionObjectPtr p_object);
typedef OVExtensionObjectPtr (*OVExtensionInterfaceGlobalGetSingleton)(OVExtensionConstStringNamePtr p_name);
typedef void *(*OVExtensionInterfaceObjectGetInstanceBinding)(OVExtensionObjectPtr p_object, void *p_token, const OVExtensionInstanceBindingCallbacks *p_callbacks);
typedef void (*OVExtensionInterfaceObjectSetInstanceBinding)(OVExtensionObjectPtr p_object, void *p_token, void *p_binding, const OVExtensionInstanceBindingCallbacks *p_callbacks);
typedef void (*OVExtensionInterfaceObjectFreeInstanceBinding)(OVExtensionObjectPtr p_object, void *p_token);
/* Attaches the library's instance of a registered extension class. */
typedef void (*OVExtensionInterfaceObjectSetInstance)(OVExtensionObjectPtr p_object, OVExtensionConstStringNamePtr p_classname, void *p_instance);
typedef OVExtensionBool (*OVExtensionInterfaceObjectGetClassName)(OVExtensionConstObjectPtr p_object, OVExtensionClassLibraryPtr p_library, OVExtensionUninitializedStringNamePtr r_class_name);
typedef OVExtensionObjectPtr (*OVExtensionInterfaceObjectCastTo)(OVExtensionConstObjectPtr p_object, void *p_class_tag);
typedef OVExtensionObjectPtr (*OVExtensionInterfaceObjectGetInstanceFromId)(OVExtensionObjectID p_instance_id);
typedef OVExtensionObjectID (*OVExtensionInterfaceObjectGetInstanceId)(OVExtensionConstObjectPtr p_object);
typedef OVExtensionBool (*OVExtensionInterfaceObjectHasScriptMethod)(OVExtensionConstObjectPtr p_object, OVExtensionConstStringNamePtr p_method);
typedef void (*OVExtensionInterfaceObjectCallScriptMethod)(OVExtensionObjectPtr p_object, OVExtensionConstStringNamePtr p_method, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionUninitializedVariantPtr r_return, OVExtensionCallError *r_error);

typedef OVExtensionObjectPtr (*OVExtensionInterfaceRefGetObject)(OVExtensionConstRefPtr p_ref);
typedef void (*OVExtensionInterfaceRefSetObject)(OVExtensionRefPtr p_ref, OVExtensionObjectPtr p_object);

typedef OVExtensionObjectPtr (*OVExtensionInterfaceClassdbConstructObject)(OVExtensionConstStringNamePtr p_classname);
/* Without the post-initialization notification: the library sends it after attaching its instance. */
typedef OVExtensionObjectPtr (*OVExtensionInterfaceClassdbConstructObject2)(OVExtensionConstStringNamePtr p_classname);
/* The hash, zero-extended, must equal the binding's 32-bit hash (or a
 * former hash of a compatibility binding). */
typedef OVExtensionMethodBindPtr (*OVExtensionInterfaceClassdbGetMethodBind)(OVExtensionConstStringNamePtr p_classname, OVExtensionConstStringNamePtr p_methodname, OVExtensionInt p_hash);
typedef void *(*OVExtensionInterfaceClassdbGetClassTag)(OVExtensionConstStringNamePtr p_classname);

/* ---- Extension classes and their members ---- */

typedef void *OVExtensionClassInstancePtr; /* The library's own per-object instance. */

/* Callbacks of an extension class. Names point to StringName values, values
 * to Variant values; every callback may be null. */
typedef OVExtensionBool (*OVExtensionClassSet)(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionConstVariantPtr p_value);
typedef OVExtensionBool (*OVExtensionClassGet)(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionVariantPtr r_ret);
typedef const OVExtensionPropertyInfo *(*OVExtensionClassGetPropertyList)(OVExtensionClassInstancePtr p_instance, uint32_t *r_count);
typedef void (*OVExtensionClassFreePropertyList)(OVExtensionClassInstancePtr p_instance, const OVExtensionPropertyInfo *p_list);
typedef void (*OVExtensionClassFreePropertyList2)(OVExtensionClassInstancePtr p_instance, const OVExtensionPropertyInfo *p_list, uint32_t p_count);
typedef OVExtensionBool (*OVExtensionClassPropertyCanRevert)(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name);
typedef OVExtensionBool (*OVExtensionClassPropertyGetRevert)(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionVariantPtr r_ret);
typedef OVExtensionBool (*OVExtensionClassValidateProperty)(OVExtensionClassInstancePtr p_instance, OVExtensionPropertyInfo *p_property);
typedef void (*OVExtensionClassNotification)(OVExtensionClassInstancePtr p_instance, int32_t p_what);
typedef void (*OVExtensionClassNotification2)(OVExtensionClassInstancePtr p_instance, int32_t p_what, OVExtensionBool p_reversed);
typedef void (*OVExtensionClassToString)(OVExtensionClassInstancePtr p_instance, OVExtensionBool *r_is_valid, OVExtensionStringPtr r_out);
typedef void (*OVExtensionClassReference)(OVExtensionClassInstancePtr p_instance);
typedef void (*OVExtensionClassUnreference)(OVExtensionClassInstancePtr p_instance);
typedef uint64_t (*OVExtensionClassGetRID)(OVExtensionClassInstancePtr p_instance);
typedef OVExtensionObjectPtr (*OVExtensionClassCreateInstance)(void *p_class_userdata);
typedef OVExtensionObjectPtr (*OVExtensionClassCreateInstance2)(void *p_class_userdata, OVExtensionBool p_notify_postinitialize);
typedef void (*OVExtensionClassFreeInstance)(void *p_class_userdata, OVExtensionClassInstancePtr p_instance);
typedef OVExtensionClassInstancePtr (*OVExtensionClassRecreateInstance)(void *p_class_userdata, OVExtensionObjectPtr p_object);
/* A resolved virtual method: arguments and result in their own layouts. */
typedef void (*OVExtensionClassCallVirtual)(OVExtensionClassInstancePtr p_instance, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret);
typedef OVExtensionClassCallVirtual (*OVExtensionClassGetVirtual)(void *p_class_userdata, OVExtensionConstStringNamePtr p_name);
typedef void *(*OVExtensionClassGetVirtualCallData)(void *p_class_userdata, OVExtensionConstStringNamePtr p_name);
typedef OVExtensionClassCallVirtual (*OVExtensionClassGetVirtual2)(void *p_class_userdata, OVExtensionConstStringNamePtr p_name, uint32_t p_hash);
typedef void *(*OVExtensionClassGetVirtualCallData2)(void *p_class_userdata, OVExtensionConstStringNamePtr p_name, uint32_t p_hash);
typedef void (*OVExtensionClassCallVirtualWithData)(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name, void *p_virtual_call_userdata, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret);

/* The class records, one per version of the registration function. */
typedef struct {
	OVExtensionBool is_virtual;
	OVExtensionBool is_abstract;
	OVExtensionClassSet set_func;
	OVExtensionClassGet get_func;
	OVExtensionClassGetPropertyList get_property_list_func;
	OVExtensionClassFreePropertyList free_property_list_func;
	OVExtensionClassPropertyCanRevert property_can_revert_func;
	OVExtensionClassPropertyGetRevert property_get_revert_func;
	OVExtensionClassNotification notification_func;
	OVExtensionClassToString to_string_func;
	OVExtensionClassReference reference_func;
	OVExtensionClassUnreference unreference_func;
	OVExtensionClassCreateInstance create_instance_func;
	OVExtensionClassFreeInstance free_instance_func;
	OVExtensionClassGetVirtual get_virtual_func;
	OVExtensionClassGetRID get_rid_func;
	void *class_userdata;
} OVExtensionClassCreationInfo;

typedef struct {
	OVExtensionBool is_virtual;
	OVExtensionBool is_abstract;
	OVExtensionBool is_exposed;
	OVExtensionClassSet set_func;
	OVExtensionClassGet get_func;
	OVExtensionClassGetPropertyList get_property_list_func;
	OVExtensionClassFreePropertyList free_property_list_func;
	OVExtensionClassPropertyCanRevert property_can_revert_func;
	OVExtensionClassPropertyGetRevert property_get_revert_func;
	OVExtensionClassValidateProperty validate_property_func;
	OVExtensionClassNotification2 notification_func;
	OVExtensionClassToString to_string_func;
	OVExtensionClassReference reference_func;
	OVExtensionClassUnreference unreference_func;
	OVExtensionClassCreateInstance create_instance_func;
	OVExtensionClassFreeInstance free_instance_func;
	OVExtensionClassRecreateInstance recreate_instance_func;
	OVExtensionClassGetVirtual get_virtual_func;
	OVExtensionClassGetVirtualCallData get_virtual_call_data_func;
	OVExtensionClassCallVirtualWithData call_virtual_with_data_func;
	OVExtensionClassGetRID get_rid_func;
	void *class_userdata;
} OVExtensionClassCreationInfo2;

typedef struct {
	OVExtensionBool is_virtual;
	OVExtensionBool is_abstract;
	OVExtensionBool is_exposed;
	OVExtensionBool is_runtime; /* Read and ignored. */
	OVExtensionClassSet set_func;
	OVExtensionClassGet get_func;
	OVExtensionClassGetPropertyList get_property_list_func;
	OVExtensionClassFreePropertyList2 free_property_list_func;
	OVExtensionClassPropertyCanRevert property_can_revert_func;
	OVExtensionClassPropertyGetRevert property_get_revert_func;
	OVExtensionClassValidateProperty validate_property_func;
	OVExtensionClassNotification2 notification_func;
	OVExtensionClassToString to_string_func;
	OVExtensionClassReference reference_func;
	OVExtensionClassUnreference unreference_func;
	OVExtensionClassCreateInstance create_instance_func;
	OVExtensionClassFreeInstance free_instance_func;
	OVExtensionClassRecreateInstance recreate_instance_func;
	OVExtensionClassGetVirtual get_virtual_func;
	OVExtensionClassGetVirtualCallData get_virtual_call_data_func;
	OVExtensionClassCallVirtualWithData call_virtual_with_data_func;
	OVExtensionClassGetRID get_rid_func;
	void *class_userdata;
} OVExtensionClassCreationInfo3;

/* Versions 4 and 5 share this layout. Through version 4 an unexposed class
 * can still be instantiated by name; through version 5 it cannot. */
typedef struct {
	OVExtensionBool is_virtual;
	OVExtensionBool is_abstract;
	OVExtensionBool is_exposed;
	OVExtensionBool is_runtime; /* Read and ignored. */
	OVExtensionConstStringPtr icon_path; /* May be null. */
	OVExtensionClassSet set_func;
	OVExtensionClassGet get_func;
	OVExtensionClassGetPropertyList get_property_list_func;
	OVExtensionClassFreePropertyList2 free_property_list_func;
	OVExtensionClassPropertyCanRevert property_can_revert_func;
	OVExtensionClassPropertyGetRevert property_get_revert_func;
	OVExtensionClassValidateProperty validate_property_func;
	OVExtensionClassNotification2 notification_func;
	OVExtensionClassToString to_string_func;
	OVExtensionClassReference reference_func;
	OVExtensionClassUnreference unreference_func;
	OVExtensionClassCreateInstance2 create_instance_func;
	OVExtensionClassFreeInstance free_instance_func;
	OVExtensionClassRecreateInstance recreate_instance_func;
	OVExtensionClassGetVirtual2 get_virtual_func;
	OVExtensionClassGetVirtualCallData2 get_virtual_call_data_func;
	OVExtensionClassCallVirtualWithData call_virtual_with_data_func;
	void *class_userdata;
} OVExtensionClassCreationInfo4;

typedef OVExtensionClassCreationInfo4 OVExtensionClassCreationInfo5;

/* Description of a virtual method that a class declares; the engine checks
 * only that the class exists and does not read the record. */
typedef struct OVExtensionClassVirtualMethodInfo {
	OVExtensionConstStringNamePtr name;
	uint32_t method_flags;
	OVExtensionPropertyInfo return_value;
	int32_t return_value_metadata;
	uint32_t argument_count;
	OVExtensionPropertyInfo *arguments;
	int32_t *arguments_metadata;
} OVExtensionClassVirtualMethodInfo;

typedef struct OVExtensionBoundMethodInfo OVExtensionBoundMethodInfo; /* See "Method binds". */

/* Registration of classes: library handle, class name, parent class name, record. */
typedef void (*OVExtensionInterfaceClassdbRegisterExtensionClass)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo *p_extension_funcs);
typedef void (*OVExtensionInterfaceClassdbRegisterExtensionClass2)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo2 *p_extension_funcs);
typedef void (*OVExtensionInterfaceClassdbRegisterExtensionClass3)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo3 *p_extension_funcs);
typedef void (*OVExtensionInterfaceClassdbRegisterExtensionClass4)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo4 *p_extension_funcs);
typedef void (*OVExtensionInterfaceClassdbRegisterExtensionClass5)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo5 *p_extension_funcs);
typedef void (*OVExtensionInterfaceClassdbUnregisterExtensionClass)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name);

/* Members of a class the same library registered. Group names and prefixes
 * point to String values. */
typedef void (*OVExtensionInterfaceClassdbRegisterExtensionClassMethod)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionBoundMethodInfo *p_method_info);
typedef void (*OVExtensionInterfaceClassdbRegisterExtensionClassVirtualMethod)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionClassVirtualMethodInfo *p_method_info);
typedef void (*OVExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_enum_name, OVExtensionConstStringNamePtr p_constant_name, OVExtensionInt p_constant_value, OVExtensionBool p_is_bitfield);
typedef void (*OVExtensionInterfaceClassdbRegisterExtensionClassProperty)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionPropertyInfo *p_info, OVExtensionConstStringNamePtr p_setter, OVExtensionConstStringNamePtr p_getter);
typedef void (*OVExtensionInterfaceClassdbRegisterExtensionClassPropertyIndexed)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionPropertyInfo *p_info, OVExtensionConstStringNamePtr p_setter, OVExtensionConstStringNamePtr p_getter, OVExtensionInt p_index);
typedef void (*OVExtensionInterfaceClassdbRegisterExtensionClassPropertyGroup)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringPtr p_group_name, OVExtensionConstStringPtr p_prefix);
typedef void (*OVExtensionInterfaceClassdbRegisterExtensionClassPropertySubgroup)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringPtr p_subgroup_name, OVExtensionConstStringPtr p_prefix);
typedef void (*OVExtensionInterfaceClassdbRegisterExtensionClassSignal)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_signal_name, const OVExtensionPropertyInfo *p_argument_info, OVExtensionInt p_argument_count);

OVEXTENSION_STATIC_ASSERT(sizeof(OVExtensionClassCreationInfo) == 128, "OVExtensionClassCreationInfo is 128 bytes");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo, set_func) == 8, "version 1 set at 8");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo, notification_func) == 56, "version 1 notification at 56");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo, get_rid_func) == 112, "version 1 get_rid at 112");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo, class_userdata) == 120, "version 1 class_userdata at 120");
OVEXTENSION_STATIC_ASSERT(sizeof(OVExtensionClassCreationInfo2) == 160, "OVExtensionClassCreationInfo2 is 160 bytes");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo2, validate_property_func) == 56, "version 2 validate_property at 56");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo2, create_instance_func) == 96, "version 2 create_instance at 96");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo2, get_virtual_func) == 120, "version 2 get_virtual at 120");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo2, get_rid_func) == 144, "version 2 get_rid at 144");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo2, class_userdata) == 152, "version 2 class_userdata at 152");
OVEXTENSION_STATIC_ASSERT(sizeof(OVExtensionClassCreationInfo3) == 160, "OVExtensionClassCreationInfo3 is 160 bytes");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo3, free_property_list_func) == 32, "version 3 free_property_list at 32");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo3, call_virtual_with_data_func) == 136, "version 3 call_virtual_with_data at 136");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo3, class_userdata) == 152, "version 3 class_userdata at 152");
OVEXTENSION_STATIC_ASSERT(sizeof(OVExtensionClassCreationInfo4) == 160, "OVExtensionClassCreationInfo4 is 160 bytes");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo4, icon_path) == 8, "version 4 icon_path at 8");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo4, set_func) == 16, "version 4 set at 16");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo4, create_instance_func) == 104, "version 4 create_instance at 104");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo4, get_virtual_func) == 128, "version 4 get_virtual at 128");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo4, call_virtual_with_data_func) == 144, "version 4 call_virtual_with_data at 144");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionClassCreationInfo4, class_userdata) == 152, "version 4 class_userdata at 152");

/* ---- Method binds ---- */

/* The method flags of a bound method (other bits are kept as given). */
#define OVEXTENSION_METHOD_FLAG_NORMAL 1
#define OVEXTENSION_METHOD_FLAG_CONST 4
#define OVEXTENSION_METHOD_FLAG_VARARG 16
#define OVEXTENSION_METHOD_FLAG_STATIC 32

/* General call: Variant arguments, a nil Variant to fill with the result and
 * a zeroed call error to fill. The instance is null for a static method. */
typedef void (*OVExtensionClassMethodCall)(void *p_method_userdata, OVExtensionClassInstancePtr p_instance, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionVariantPtr r_return, OVExtensionCallError *r_error);
/* Raw-pointer call: each argument and the result in its own layout; the
 * result pointer may be null. */
typedef void (*OVExtensionClassMethodPtrCall)(void *p_method_userdata, OVExtensionClassInstancePtr p_instance, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret);

struct OVExtensionBoundMethodInfo {
	OVExtensionStringNamePtr name;
	void *method_userdata;
	OVExtensionClassMethodCall call_func;
	OVExtensionClassMethodPtrCall ptrcall_func;
	uint32_t method_flags;
	OVExtensionBool has_return_value;
	OVExtensionPropertyInfo *return_value_info; /* Read only when has_return_value is set. */
	int32_t return_value_metadata;
	uint32_t argument_count;
	OVExtensionPropertyInfo *arguments_info;
	int32_t *arguments_metadata;
	uint32_t default_argument_count;
	OVExtensionVariantPtr *default_arguments; /* Values of the last arguments. */
};

OVEXTENSION_STATIC_ASSERT(sizeof(OVExtensionBoundMethodInfo) == 88, "OVExtensionBoundMethodInfo is 88 bytes");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionBoundMethodInfo, method_flags) == 32, "method_flags at 32");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionBoundMethodInfo, has_return_value) == 36, "has_return_value at 36");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionBoundMethodInfo, return_value_metadata) == 48, "return_value_metadata at 48");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionBoundMethodInfo, argument_count) == 52, "argument_count at 52");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionBoundMethodInfo, default_argument_count) == 72, "default_argument_count at 72");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionBoundMethodInfo, default_arguments) == 80, "default_arguments at 80");

/* ---- Script instances ---- */

/* A library that implements a script language describes each script instance
 * with a record of callbacks and an opaque instance-data pointer; the engine
 * forwards every operation of the instance to the matching callback and uses
 * a fixed answer when a callback is null. Records of versions 1 and 2 are
 * copied at creation; a version-3 record is used in place and must outlive
 * every instance made from it. */

typedef void *OVExtensionScriptInstanceDataPtr; /* The library's instance data. */
typedef void *OVExtensionScriptInstancePtr; /* The engine's script instance. */
typedef void *OVExtensionScriptLanguagePtr; /* The engine's script language object. */

typedef OVExtensionBool (*OVExtensionScriptInstanceSet)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionConstVariantPtr p_value);
typedef OVExtensionBool (*OVExtensionScriptInstanceGet)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionVariantPtr r_ret);
typedef const OVExtensionPropertyInfo *(*OVExtensionScriptInstanceGetPropertyList)(OVExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count);
typedef void (*OVExtensionScriptInstanceFreePropertyList)(OVExtensionScriptInstanceDataPtr p_instance, const OVExtensionPropertyInfo *p_list); /* Versions 1 and 2. */
typedef void (*OVExtensionScriptInstanceFreePropertyList2)(OVExtensionScriptInstanceDataPtr p_instance, const OVExtensionPropertyInfo *p_list, uint32_t p_count);
typedef OVExtensionBool (*OVExtensionScriptInstancePropertyCanRevert)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionConstStringNamePtr p_name);
typedef OVExtensionBool (*OVExtensionScriptInstancePropertyGetRevert)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionVariantPtr r_ret);
typedef OVExtensionObjectPtr (*OVExtensionScriptInstanceGetOwner)(OVExtensionScriptInstanceDataPtr p_instance);
/* Appends (name, value) to the list that p_userdata designates. */
typedef void (*OVExtensionScriptInstancePropertyStateAdd)(OVExtensionConstStringNamePtr p_name, OVExtensionConstVariantPtr p_value, void *p_userdata);
typedef void (*OVExtensionScriptInstanceGetPropertyState)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionScriptInstancePropertyStateAdd p_add_func, void *p_userdata);
typedef const OVExtensionMethodInfo *(*OVExtensionScriptInstanceGetMethodList)(OVExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count);
typedef void (*OVExtensionScriptInstanceFreeMethodList)(OVExtensionScriptInstanceDataPtr p_instance, const OVExtensionMethodInfo *p_list); /* Versions 1 and 2. */
typedef void (*OVExtensionScriptInstanceFreeMethodList2)(OVExtensionScriptInstanceDataPtr p_instance, const OVExtensionMethodInfo *p_list, uint32_t p_count);
typedef OVExtensionVariantType (*OVExtensionScriptInstanceGetPropertyType)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionBool *r_is_valid);
/* Returning true writes the record's fields back into the property. */
typedef OVExtensionBool (*OVExtensionScriptInstanceValidateProperty)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionPropertyInfo *p_property);
typedef OVExtensionBool (*OVExtensionScriptInstanceHasMethod)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionConstStringNamePtr p_name);
typedef OVExtensionInt (*OVExtensionScriptInstanceGetMethodArgumentCount)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionBool *r_is_valid);
/* r_return is an initialized NIL value; r_error must be filled. */
typedef void (*OVExtensionScriptInstanceCall)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionConstStringNamePtr p_method, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionVariantPtr r_return, OVExtensionCallError *r_error);
typedef void (*OVExtensionScriptInstanceNotification)(OVExtensionScriptInstanceDataPtr p_instance, int32_t p_what); /* Version 1. */
typedef void (*OVExtensionScriptInstanceNotification2)(OVExtensionScriptInstanceDataPtr p_instance, int32_t p_what, OVExtensionBool p_reversed);
/* r_out is an initialized empty String. */
typedef void (*OVExtensionScriptInstanceToString)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionBool *r_is_valid, OVExtensionStringPtr r_out);
typedef void (*OVExtensionScriptInstanceRefCountIncremented)(OVExtensionScriptInstanceDataPtr p_instance);
/* The answer says whether the object may be freed. */
typedef OVExtensionBool (*OVExtensionScriptInstanceRefCountDecremented)(OVExtensionScriptInstanceDataPtr p_instance);
typedef OVExtensionObjectPtr (*OVExtensionScriptInstanceGetScript)(OVExtensionScriptInstanceDataPtr p_instance);
typedef OVExtensionBool (*OVExtensionScriptInstanceIsPlaceholder)(OVExtensionScriptInstanceDataPtr p_instance);
typedef OVExtensionScriptInstanceSet OVExtensionScriptInstanceSetFallback;
typedef OVExtensionScriptInstanceGet OVExtensionScriptInstanceGetFallback;
typedef OVExtensionScriptLanguagePtr (*OVExtensionScriptInstanceGetLanguage)(OVExtensionScriptInstanceDataPtr p_instance);
typedef void (*OVExtensionScriptInstanceFree)(OVExtensionScriptInstanceDataPtr p_instance);

/* Version 1. */
typedef struct {
	OVExtensionScriptInstanceSet set_func;
	OVExtensionScriptInstanceGet get_func;
	OVExtensionScriptInstanceGetPropertyList get_property_list_func;
	OVExtensionScriptInstanceFreePropertyList free_property_list_func;
	OVExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	OVExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	OVExtensionScriptInstanceGetOwner get_owner_func;
	OVExtensionScriptInstanceGetPropertyState get_property_state_func;
	OVExtensionScriptInstanceGetMethodList get_method_list_func;
	OVExtensionScriptInstanceFreeMethodList free_method_list_func;
	OVExtensionScriptInstanceGetPropertyType get_property_type_func;
	OVExtensionScriptInstanceHasMethod has_method_func;
	OVExtensionScriptInstanceCall call_func;
	OVExtensionScriptInstanceNotification notification_func;
	OVExtensionScriptInstanceToString to_string_func;
	OVExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	OVExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	OVExtensionScriptInstanceGetScript get_script_func;
	OVExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	OVExtensionScriptInstanceSetFallback set_fallback_func;
	OVExtensionScriptInstanceGetFallback get_fallback_func;
	OVExtensionScriptInstanceGetLanguage get_language_func;
	OVExtensionScriptInstanceFree free_func;
} OVExtensionScriptInstanceInfo;

/* Version 2: the words at offsets 32 and 96 are never read. */
typedef struct {
	OVExtensionScriptInstanceSet set_func;
	OVExtensionScriptInstanceGet get_func;
	OVExtensionScriptInstanceGetPropertyList get_property_list_func;
	OVExtensionScriptInstanceFreePropertyList free_property_list_func;
	void *unused_word_32;
	OVExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	OVExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	OVExtensionScriptInstanceGetOwner get_owner_func;
	OVExtensionScriptInstanceGetPropertyState get_property_state_func;
	OVExtensionScriptInstanceGetMethodList get_method_list_func;
	OVExtensionScriptInstanceFreeMethodList free_method_list_func;
	OVExtensionScriptInstanceGetPropertyType get_property_type_func;
	void *unused_word_96;
	OVExtensionScriptInstanceHasMethod has_method_func;
	OVExtensionScriptInstanceCall call_func;
	OVExtensionScriptInstanceNotification2 notification_func;
	OVExtensionScriptInstanceToString to_string_func;
	OVExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	OVExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	OVExtensionScriptInstanceGetScript get_script_func;
	OVExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	OVExtensionScriptInstanceSetFallback set_fallback_func;
	OVExtensionScriptInstanceGetFallback get_fallback_func;
	OVExtensionScriptInstanceGetLanguage get_language_func;
	OVExtensionScriptInstanceFree free_func;
} OVExtensionScriptInstanceInfo2;

/* Version 3, the current record. */
typedef struct {
	OVExtensionScriptInstanceSet set_func;
	OVExtensionScriptInstanceGet get_func;
	OVExtensionScriptInstanceGetPropertyList get_property_list_func;
	OVExtensionScriptInstanceFreePropertyList2 free_property_list_func;
	void *reserved_func; /* Never called. */
	OVExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	OVExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	OVExtensionScriptInstanceGetOwner get_owner_func;
	OVExtensionScriptInstanceGetPropertyState get_property_state_func;
	OVExtensionScriptInstanceGetMethodList get_method_list_func;
	OVExtensionScriptInstanceFreeMethodList2 free_method_list_func;
	OVExtensionScriptInstanceGetPropertyType get_property_type_func;
	OVExtensionScriptInstanceValidateProperty validate_property_func;
	OVExtensionScriptInstanceHasMethod has_method_func;
	OVExtensionScriptInstanceGetMethodArgumentCount get_method_argument_count_func;
	OVExtensionScriptInstanceCall call_func;
	OVExtensionScriptInstanceNotification2 notification_func;
	OVExtensionScriptInstanceToString to_string_func;
	OVExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	OVExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	OVExtensionScriptInstanceGetScript get_script_func;
	OVExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	OVExtensionScriptInstanceSetFallback set_fallback_func;
	OVExtensionScriptInstanceGetFallback get_fallback_func;
	OVExtensionScriptInstanceGetLanguage get_language_func;
	OVExtensionScriptInstanceFree free_func;
} OVExtensionScriptInstanceInfo3;

OVEXTENSION_STATIC_ASSERT(sizeof(OVExtensionScriptInstanceInfo) == 184, "OVExtensionScriptInstanceInfo is 184 bytes");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionScriptInstanceInfo, notification_func) == 104, "OVExtensionScriptInstanceInfo.notification_func at 104");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionScriptInstanceInfo, free_func) == 176, "OVExtensionScriptInstanceInfo.free_func at 176");
OVEXTENSION_STATIC_ASSERT(sizeof(OVExtensionScriptInstanceInfo2) == 200, "OVExtensionScriptInstanceInfo2 is 200 bytes");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionScriptInstanceInfo2, unused_word_32) == 32, "OVExtensionScriptInstanceInfo2 word at 32");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionScriptInstanceInfo2, unused_word_96) == 96, "OVExtensionScriptInstanceInfo2 word at 96");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionScriptInstanceInfo2, free_func) == 192, "OVExtensionScriptInstanceInfo2.free_func at 192");
OVEXTENSION_STATIC_ASSERT(sizeof(OVExtensionScriptInstanceInfo3) == 208, "OVExtensionScriptInstanceInfo3 is 208 bytes");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionScriptInstanceInfo3, validate_property_func) == 96, "OVExtensionScriptInstanceInfo3.validate_property_func at 96");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionScriptInstanceInfo3, call_func) == 120, "OVExtensionScriptInstanceInfo3.call_func at 120");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionScriptInstanceInfo3, refcount_decremented_func) == 152, "OVExtensionScriptInstanceInfo3.refcount_decremented_func at 152");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionScriptInstanceInfo3, free_func) == 200, "OVExtensionScriptInstanceInfo3.free_func at 200");

/* Interface functions. */
typedef OVExtensionScriptInstancePtr (*OVExtensionInterfaceScriptInstanceCreate)(const OVExtensionScriptInstanceInfo *p_info, OVExtensionScriptInstanceDataPtr p_instance_data);
typedef OVExtensionScriptInstancePtr (*OVExtensionInterfaceScriptInstanceCreate2)(const OVExtensionScriptInstanceInfo2 *p_info, OVExtensionScriptInstanceDataPtr p_instance_data);
typedef OVExtensionScriptInstancePtr (*OVExtensionInterfaceScriptInstanceCreate3)(const OVExtensionScriptInstanceInfo3 *p_info, OVExtensionScriptInstanceDataPtr p_instance_data);
typedef OVExtensionScriptInstancePtr (*OVExtensionInterfacePlaceHolderScriptInstanceCreate)(OVExtensionScriptLanguagePtr p_language, OVExtensionObjectPtr p_script, OVExtensionObjectPtr p_owner);
/* p_properties: an Array of Dictionary property descriptions; p_values: a Dictionary of names to values. */
typedef void (*OVExtensionInterfacePlaceHolderScriptInstanceUpdate)(OVExtensionScriptInstancePtr p_placeholder, OVExtensionConstTypePtr p_properties, OVExtensionConstTypePtr p_values);
typedef OVExtensionScriptInstanceDataPtr (*OVExtensionInterfaceObjectGetScriptInstance)(OVExtensionConstObjectPtr p_object, OVExtensionScriptLanguagePtr p_language);
typedef void (*OVExtensionInterfaceObjectSetScriptInstance)(OVExtensionObjectPtr p_object, OVExtensionScriptInstancePtr p_script_instance);

/* ---- Custom callables ---- */

/* A library's own callable: the engine copies the record at creation and
 * calls its callbacks with the record's user data. Every callback except the
 * call callback may be null. */

typedef void (*OVExtensionCallableCustomCall)(void *p_callable_userdata, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionVariantPtr r_return, OVExtensionCallError *r_error);
typedef OVExtensionBool (*OVExtensionCallableCustomIsValid)(void *p_callable_userdata);
typedef void (*OVExtensionCallableCustomFree)(void *p_callable_userdata);
typedef uint32_t (*OVExtensionCallableCustomHash)(void *p_callable_userdata);
typedef OVExtensionBool (*OVExtensionCallableCustomEqual)(void *p_callable_userdata_a, void *p_callable_userdata_b);
typedef OVExtensionBool (*OVExtensionCallableCustomLessThan)(void *p_callable_userdata_a, void *p_callable_userdata_b);
/* r_out is an initialized empty String. */
typedef void (*OVExtensionCallableCustomToString)(void *p_callable_userdata, OVExtensionBool *r_is_valid, OVExtensionStringPtr r_out);
typedef OVExtensionInt (*OVExtensionCallableCustomGetArgumentCount)(void *p_callable_userdata, OVExtensionBool *r_is_valid);

/* Version 1. */
typedef struct {
	void *callable_userdata;
	void *token; /* Identifies the library; see callable_custom_get_userdata. */
	OVExtensionObjectID object_id;
	OVExtensionCallableCustomCall call_func;
	OVExtensionCallableCustomIsValid is_valid_func;
	OVExtensionCallableCustomFree free_func;
	OVExtensionCallableCustomHash hash_func;
	OVExtensionCallableCustomEqual equal_func;
	OVExtensionCallableCustomLessThan less_than_func;
	OVExtensionCallableCustomToString to_string_func;
} OVExtensionCallableCustomInfo;

/* Version 2. */
typedef struct {
	void *callable_userdata;
	void *token;
	OVExtensionObjectID object_id;
	OVExtensionCallableCustomCall call_func;
	OVExtensionCallableCustomIsValid is_valid_func;
	OVExtensionCallableCustomFree free_func;
	OVExtensionCallableCustomHash hash_func;
	OVExtensionCallableCustomEqual equal_func;
	OVExtensionCallableCustomLessThan less_than_func;
	OVExtensionCallableCustomToString to_string_func;
	OVExtensionCallableCustomGetArgumentCount get_argument_count_func;
} OVExtensionCallableCustomInfo2;

OVEXTENSION_STATIC_ASSERT(sizeof(OVExtensionCallableCustomInfo) == 80, "OVExtensionCallableCustomInfo is 80 bytes");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionCallableCustomInfo, call_func) == 24, "OVExtensionCallableCustomInfo.call_func at 24");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionCallableCustomInfo, to_string_func) == 72, "OVExtensionCallableCustomInfo.to_string_func at 72");
OVEXTENSION_STATIC_ASSERT(sizeof(OVExtensionCallableCustomInfo2) == 88, "OVExtensionCallableCustomInfo2 is 88 bytes");
OVEXTENSION_STATIC_ASSERT(offsetof(OVExtensionCallableCustomInfo2, get_argument_count_func) == 80, "OVExtensionCallableCustomInfo2.get_argument_count_func at 80");

/* Interface functions. r_callable is uninitialized storage for a Callable. */
typedef void (*OVExtensionInterfaceCallableCustomCreate)(OVExtensionUninitializedTypePtr r_callable, OVExtensionCallableCustomInfo *p_callable_custom_info);
typedef void (*OVExtensionInterfaceCallableCustomCreate2)(OVExtensionUninitializedTypePtr r_callable, OVExtensionCallableCustomInfo2 *p_callable_custom_info);
typedef void *(*OVExtensionInterfaceCallableCustomGetUserData)(OVExtensionConstTypePtr p_callable, void *p_token);

/* ---- Main-loop callbacks and the in-process loader ---- */

typedef void (*OVExtensionMainLoopStartupCallback)(void);
typedef void (*OVExtensionMainLoopShutdownCallback)(void);
typedef void (*OVExtensionMainLoopFrameCallback)(void);

typedef struct {
	OVExtensionMainLoopStartupCallback startup_func; /* Once the engine has started. */
	OVExtensionMainLoopShutdownCallback shutdown_func; /* At shut-down or before unloading. */
	OVExtensionMainLoopFrameCallback frame_func; /* Once per frame. */
} OVExtensionMainLoopCallbacks;

OVEXTENSION_STATIC_ASSERT(sizeof(OVExtensionMainLoopCallbacks) == 24, "OVExtensionMainLoopCallbacks is 24 bytes");

/* Constructs at r_path (storage for one String, not yet constructed) the path
 * of the library's file; empty for an entry function in the process. */
typedef void (*OVExtensionInterfaceGetLibraryPath)(OVExtensionClassLibraryPtr p_library, OVExtensionUninitializedStringPtr r_path);
/* Replaces the library's main-loop callbacks with the three of the record. */
typedef void (*OVExtensionInterfaceRegisterMainLoopCallbacks)(OVExtensionClassLibraryPtr p_library, const OVExtensionMainLoopCallbacks *p_callbacks);
/* Accepted and ignored: the run-time has no editor. */
typedef void (*OVExtensionEditorGetClassesUsedCallback)(OVExtensionTypePtr p_packed_string_array);
typedef void (*OVExtensionInterfaceEditorRegisterGetClassesUsedCallback)(OVExtensionClassLibraryPtr p_library, OVExtensionEditorGetClassesUsedCallback p_callback);

#ifdef __cplusplus
}
#endif

#endif /* OVEXTENSION_INTERFACE_H */
