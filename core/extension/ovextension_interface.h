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

/* ---- Custom callables ---- */

/* ---- Main-loop callbacks and the in-process loader ---- */

#ifdef __cplusplus
}
#endif

#endif /* OVEXTENSION_INTERFACE_H */
