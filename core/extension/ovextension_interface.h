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

/* ---- Method binds ---- */

/* ---- Script instances ---- */

/* ---- Custom callables ---- */

/* ---- Main-loop callbacks and the in-process loader ---- */

#ifdef __cplusplus
}
#endif

#endif /* OVEXTENSION_INTERFACE_H */
