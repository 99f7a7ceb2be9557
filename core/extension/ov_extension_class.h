#pragma once

// The engine-side record of one class that a native extension library
// supplies: its identity, its flags and the C callbacks through which the
// library implements the class. The extension interface creates and fills it
// when the library registers the class; the class database and every object
// of the class keep a pointer to it.
//
// The C callback types are the interface's (ovextension_interface.h).

#include "core/extension/ovextension_interface.h"
#include "core/object/object.h"
#include "core/templates/list.h"

class OVExtension;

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
