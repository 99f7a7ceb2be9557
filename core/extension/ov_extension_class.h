#pragma once

// The engine-side record of one class that a native extension library
// supplies: its identity, its flags and the C callbacks through which the
// library implements the class. The extension interface creates and fills it
// when the library registers the class; the class database and every object
// of the class keep a pointer to it.
//
// Only the record is declared here; the C records of the interface (property
// records and the like) are declared by the interface itself.

#include "core/object/object.h"
#include "core/templates/list.h"

class OVExtension;
#include "core/extension/ovextension_interface.h" // The 48-byte property record and the other C records.

// Opaque pointers of the native interface.
typedef void *OVExtensionClassInstancePtr; // The library's per-object instance.
typedef void *OVExtensionObjectPtr; // An engine object.
typedef void *OVExtensionClassCallVirtual; // A resolved virtual method (function pointer).

typedef uint8_t (*OVExtensionClassSet)(OVExtensionClassInstancePtr p_instance, const StringName *p_name, const Variant *p_value);
typedef uint8_t (*OVExtensionClassGet)(OVExtensionClassInstancePtr p_instance, const StringName *p_name, Variant *r_ret);
typedef const OVExtensionPropertyInfo *(*OVExtensionClassGetPropertyList)(OVExtensionClassInstancePtr p_instance, uint32_t *r_count);
typedef void (*OVExtensionClassFreePropertyList)(OVExtensionClassInstancePtr p_instance, const OVExtensionPropertyInfo *p_list);
typedef void (*OVExtensionClassFreePropertyList2)(OVExtensionClassInstancePtr p_instance, const OVExtensionPropertyInfo *p_list, uint32_t p_count);
typedef uint8_t (*OVExtensionClassPropertyCanRevert)(OVExtensionClassInstancePtr p_instance, const StringName *p_name);
typedef uint8_t (*OVExtensionClassPropertyGetRevert)(OVExtensionClassInstancePtr p_instance, const StringName *p_name, Variant *r_ret);
typedef uint8_t (*OVExtensionClassValidateProperty)(OVExtensionClassInstancePtr p_instance, OVExtensionPropertyInfo *p_property);
typedef void (*OVExtensionClassNotification)(OVExtensionClassInstancePtr p_instance, int32_t p_what);
typedef void (*OVExtensionClassNotification2)(OVExtensionClassInstancePtr p_instance, int32_t p_what, uint8_t p_reversed);
typedef void (*OVExtensionClassToString)(OVExtensionClassInstancePtr p_instance, uint8_t *r_is_valid, String *r_out);
typedef void (*OVExtensionClassReference)(OVExtensionClassInstancePtr p_instance);
typedef void (*OVExtensionClassUnreference)(OVExtensionClassInstancePtr p_instance);
typedef uint64_t (*OVExtensionClassGetRID)(OVExtensionClassInstancePtr p_instance);
typedef OVExtensionObjectPtr (*OVExtensionClassCreateInstance)(void *p_class_userdata);
typedef OVExtensionObjectPtr (*OVExtensionClassCreateInstance2)(void *p_class_userdata, uint8_t p_notify_postinitialize);
typedef void (*OVExtensionClassFreeInstance)(void *p_class_userdata, OVExtensionClassInstancePtr p_instance);
typedef OVExtensionClassInstancePtr (*OVExtensionClassRecreateInstance)(void *p_class_userdata, OVExtensionObjectPtr p_object);
typedef OVExtensionClassCallVirtual (*OVExtensionClassGetVirtual)(void *p_class_userdata, const StringName *p_name);
typedef void *(*OVExtensionClassGetVirtualCallData)(void *p_class_userdata, const StringName *p_name);
typedef OVExtensionClassCallVirtual (*OVExtensionClassGetVirtual2)(void *p_class_userdata, const StringName *p_name, uint32_t p_hash);
typedef void *(*OVExtensionClassGetVirtualCallData2)(void *p_class_userdata, const StringName *p_name, uint32_t p_hash);
typedef void (*OVExtensionClassCallVirtualWithData)(OVExtensionClassInstancePtr p_instance, const StringName *p_name, void *p_virtual_call_userdata, const void **p_args, void *r_ret);

struct OVExtensionClass {
	OVExtension *library = nullptr; // Not owned.
	OVExtensionClass *parent = nullptr; // The parent's record when it belongs to the same library.
	List<OVExtensionClass *> children;
	StringName parent_class_name;
	StringName class_name;
	bool editor_class = false;
	bool reloadable = false;
	bool is_virtual = false;
	bool is_abstract = false;
	bool is_exposed = true;
	// Registered through the older forms with the exposed flag false: still instantiable by name.
	bool instantiable_unexposed = false;

	OVExtensionClassSet set = nullptr;
	OVExtensionClassGet get = nullptr;
	OVExtensionClassGetPropertyList get_property_list = nullptr;
	OVExtensionClassFreePropertyList2 free_property_list2 = nullptr;
	OVExtensionClassPropertyCanRevert property_can_revert = nullptr;
	OVExtensionClassPropertyGetRevert property_get_revert = nullptr;
	OVExtensionClassValidateProperty validate_property = nullptr;
	OVExtensionClassNotification notification = nullptr;
	OVExtensionClassFreePropertyList free_property_list = nullptr;
	OVExtensionClassNotification2 notification2 = nullptr;
	OVExtensionClassToString to_string = nullptr;
	OVExtensionClassReference reference = nullptr;
	OVExtensionClassUnreference unreference = nullptr;
	OVExtensionClassGetRID get_rid = nullptr;

	void *class_userdata = nullptr;

	OVExtensionClassCreateInstance create_instance = nullptr;
	OVExtensionClassCreateInstance2 create_instance2 = nullptr;
	OVExtensionClassFreeInstance free_instance = nullptr;
	OVExtensionClassGetVirtual get_virtual = nullptr;
	OVExtensionClassGetVirtualCallData get_virtual_call_data = nullptr;
	OVExtensionClassGetVirtual2 get_virtual_by_hash = nullptr;
	OVExtensionClassGetVirtualCallData2 get_virtual_call_data_by_hash = nullptr;
	OVExtensionClassCallVirtualWithData call_virtual_with_data = nullptr;
	OVExtensionClassRecreateInstance recreate_instance = nullptr;

	OVType *ovtype = nullptr; // Owned.

	OVExtensionClass() {}
	~OVExtensionClass() {
		if (ovtype) {
			memdelete(ovtype);
			ovtype = nullptr;
		}
	}
	OVExtensionClass(const OVExtensionClass &) = delete;
	OVExtensionClass &operator=(const OVExtensionClass &) = delete;
};
