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

/* ---- Custom callables ---- */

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
