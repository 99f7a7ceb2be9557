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

/* ---- Values ---- */

/* ---- Strings, string names, packed arrays, arrays and dictionaries ---- */

/* ---- Objects, references and the class database ---- */

/* ---- Extension classes and their members ---- */

/* ---- Method binds ---- */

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

#ifdef __cplusplus
}
#endif

#endif /* OVEXTENSION_INTERFACE_H */
