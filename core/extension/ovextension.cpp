#include "core/extension/ovextension.h"

#include "core/config/project_settings.h"
#include "core/extension/ovextension_interface_families.h"
#include "core/extension/ovextension_method_bind.h"
#include "core/object/class_db_binding.h"
#include "core/templates/local_vector.h"

#include "core/extension/ovextension_library_loader.h"

HashMap<StringName, OVExtensionInterfaceFunctionPtr> OVExtension::ovextension_interface_functions;

/*************************************************************************/
/*  The interface function registry                                      */
/*************************************************************************/

void OVExtension::register_interface_function(const StringName &p_function_name, OVExtensionInterfaceFunctionPtr p_function_pointer) {
	ERR_FAIL_COND_MSG(ovextension_interface_functions.has(p_function_name), vformat("Attempt to register interface function '%s', which appears to be already registered.", p_function_name));
	ovextension_interface_functions.insert(p_function_name, p_function_pointer);
}

OVExtensionInterfaceFunctionPtr OVExtension::get_interface_function(const StringName &p_function_name) {
	OVExtensionInterfaceFunctionPtr *function = ovextension_interface_functions.getptr(p_function_name);
	ERR_FAIL_NULL_V_MSG(function, nullptr, vformat("Attempt to get non-existent interface function: '%s'.", String(p_function_name)));
	return *function;
}

#define REGISTER_OWN_FUNCTION(m_name, m_function) register_interface_function(m_name, reinterpret_cast<OVExtensionInterfaceFunctionPtr>(&OVExtension::m_function))

void OVExtension::initialize_interface() {
	ovextension_setup_interface();

	REGISTER_OWN_FUNCTION("classdb_register_extension_class", _register_extension_class);
	REGISTER_OWN_FUNCTION("classdb_register_extension_class2", _register_extension_class2);
	REGISTER_OWN_FUNCTION("classdb_register_extension_class3", _register_extension_class3);
	REGISTER_OWN_FUNCTION("classdb_register_extension_class4", _register_extension_class4);
	REGISTER_OWN_FUNCTION("classdb_register_extension_class5", _register_extension_class5);
	REGISTER_OWN_FUNCTION("classdb_register_extension_class_method", _register_extension_class_method);
	REGISTER_OWN_FUNCTION("classdb_register_extension_class_virtual_method", _register_extension_class_virtual_method);
	REGISTER_OWN_FUNCTION("classdb_register_extension_class_integer_constant", _register_extension_class_integer_constant);
	REGISTER_OWN_FUNCTION("classdb_register_extension_class_property", _register_extension_class_property);
	REGISTER_OWN_FUNCTION("classdb_register_extension_class_property_indexed", _register_extension_class_property_indexed);
	REGISTER_OWN_FUNCTION("classdb_register_extension_class_property_group", _register_extension_class_property_group);
	REGISTER_OWN_FUNCTION("classdb_register_extension_class_property_subgroup", _register_extension_class_property_subgroup);
	REGISTER_OWN_FUNCTION("classdb_register_extension_class_signal", _register_extension_class_signal);
	REGISTER_OWN_FUNCTION("classdb_unregister_extension_class", _unregister_extension_class);
	REGISTER_OWN_FUNCTION("get_library_path", _get_library_path);
	REGISTER_OWN_FUNCTION("editor_register_get_classes_used_callback", _register_get_classes_used_callback);
	REGISTER_OWN_FUNCTION("register_main_loop_callbacks", _register_main_loop_callbacks);
}

#undef REGISTER_OWN_FUNCTION

void OVExtension::finalize_interface() {
	ovextension_interface_functions.clear();
}

OVExtensionInterfaceFunctionPtr ovextension_get_proc_address(const char *p_name) {
	return OVExtension::get_interface_function(StringName(p_name));
}

/*************************************************************************/
/*  Class registration                                                   */
/*************************************************************************/

static inline const StringName &_name_arg(OVExtensionConstStringNamePtr p_name) {
	return *reinterpret_cast<const StringName *>(p_name);
}

void OVExtension::_register_extension_class(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo *p_extension_funcs) {
	const OVExtensionClassCreationInfo5 class_info5 = {
		p_extension_funcs->is_virtual, // is_virtual
		p_extension_funcs->is_abstract, // is_abstract
		true, // is_exposed
		false, // is_runtime
		nullptr, // icon_path
		p_extension_funcs->set_func, // set_func
		p_extension_funcs->get_func, // get_func
		p_extension_funcs->get_property_list_func, // get_property_list_func
		nullptr, // free_property_list_func
		p_extension_funcs->property_can_revert_func, // property_can_revert_func
		p_extension_funcs->property_get_revert_func, // property_get_revert_func
		nullptr, // validate_property_func
		nullptr, // notification_func
		p_extension_funcs->to_string_func, // to_string_func
		p_extension_funcs->reference_func, // reference_func
		p_extension_funcs->unreference_func, // unreference_func
		nullptr, // create_instance_func
		p_extension_funcs->free_instance_func, // free_instance_func
		nullptr, // recreate_instance_func
		nullptr, // get_virtual_func
		nullptr, // get_virtual_call_data_func
		nullptr, // call_virtual_with_data_func
		p_extension_funcs->class_userdata, // class_userdata
	};
	ClassCreationDeprecatedInfo deprecated;
	deprecated.notification_func = p_extension_funcs->notification_func;
	deprecated.free_property_list_func = p_extension_funcs->free_property_list_func;
	deprecated.create_instance_func = p_extension_funcs->create_instance_func;
	deprecated.get_rid_func = p_extension_funcs->get_rid_func;
	deprecated.get_virtual_func = p_extension_funcs->get_virtual_func;
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, &class_info5, &deprecated);
}

void OVExtension::_register_extension_class2(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo2 *p_extension_funcs) {
	const OVExtensionClassCreationInfo5 class_info5 = {
		p_extension_funcs->is_virtual, // is_virtual
		p_extension_funcs->is_abstract, // is_abstract
		p_extension_funcs->is_exposed, // is_exposed
		false, // is_runtime
		nullptr, // icon_path
		p_extension_funcs->set_func, // set_func
		p_extension_funcs->get_func, // get_func
		p_extension_funcs->get_property_list_func, // get_property_list_func
		nullptr, // free_property_list_func
		p_extension_funcs->property_can_revert_func, // property_can_revert_func
		p_extension_funcs->property_get_revert_func, // property_get_revert_func
		p_extension_funcs->validate_property_func, // validate_property_func
		p_extension_funcs->notification_func, // notification_func
		p_extension_funcs->to_string_func, // to_string_func
		p_extension_funcs->reference_func, // reference_func
		p_extension_funcs->unreference_func, // unreference_func
		nullptr, // create_instance_func
		p_extension_funcs->free_instance_func, // free_instance_func
		p_extension_funcs->recreate_instance_func, // recreate_instance_func
		nullptr, // get_virtual_func
		nullptr, // get_virtual_call_data_func
		p_extension_funcs->call_virtual_with_data_func, // call_virtual_with_data_func
		p_extension_funcs->class_userdata, // class_userdata
	};
	ClassCreationDeprecatedInfo deprecated;
	deprecated.free_property_list_func = p_extension_funcs->free_property_list_func;
	deprecated.create_instance_func = p_extension_funcs->create_instance_func;
	deprecated.get_rid_func = p_extension_funcs->get_rid_func;
	deprecated.get_virtual_func = p_extension_funcs->get_virtual_func;
	deprecated.get_virtual_call_data_func = p_extension_funcs->get_virtual_call_data_func;
	deprecated.instantiable_unexposed = !p_extension_funcs->is_exposed;
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, &class_info5, &deprecated);
}

void OVExtension::_register_extension_class3(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo3 *p_extension_funcs) {
	const OVExtensionClassCreationInfo5 class_info5 = {
		p_extension_funcs->is_virtual, // is_virtual
		p_extension_funcs->is_abstract, // is_abstract
		p_extension_funcs->is_exposed, // is_exposed
		p_extension_funcs->is_runtime, // is_runtime
		nullptr, // icon_path
		p_extension_funcs->set_func, // set_func
		p_extension_funcs->get_func, // get_func
		p_extension_funcs->get_property_list_func, // get_property_list_func
		p_extension_funcs->free_property_list_func, // free_property_list_func
		p_extension_funcs->property_can_revert_func, // property_can_revert_func
		p_extension_funcs->property_get_revert_func, // property_get_revert_func
		p_extension_funcs->validate_property_func, // validate_property_func
		p_extension_funcs->notification_func, // notification_func
		p_extension_funcs->to_string_func, // to_string_func
		p_extension_funcs->reference_func, // reference_func
		p_extension_funcs->unreference_func, // unreference_func
		nullptr, // create_instance_func
		p_extension_funcs->free_instance_func, // free_instance_func
		p_extension_funcs->recreate_instance_func, // recreate_instance_func
		nullptr, // get_virtual_func
		nullptr, // get_virtual_call_data_func
		p_extension_funcs->call_virtual_with_data_func, // call_virtual_with_data_func
		p_extension_funcs->class_userdata, // class_userdata
	};
	ClassCreationDeprecatedInfo deprecated;
	deprecated.create_instance_func = p_extension_funcs->create_instance_func;
	deprecated.get_rid_func = p_extension_funcs->get_rid_func;
	deprecated.get_virtual_func = p_extension_funcs->get_virtual_func;
	deprecated.get_virtual_call_data_func = p_extension_funcs->get_virtual_call_data_func;
	deprecated.instantiable_unexposed = !p_extension_funcs->is_exposed;
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, &class_info5, &deprecated);
}

void OVExtension::_register_extension_class4(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo4 *p_extension_funcs) {
	// Version 5 has the same layout; only an unexposed class differs.
	ClassCreationDeprecatedInfo deprecated;
	deprecated.instantiable_unexposed = !p_extension_funcs->is_exposed;
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, p_extension_funcs, &deprecated);
}

void OVExtension::_register_extension_class5(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo5 *p_extension_funcs) {
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, p_extension_funcs);
}

static void _erase_child(OVExtensionClass *p_parent, OVExtensionClass *p_child) {
	for (List<OVExtensionClass *>::Element *E = p_parent->children.front(); E; E = E->next()) {
		if (E->get() == p_child) {
			p_parent->children.erase(E);
			return;
		}
	}
}

// Unlinks a record from its parent's children and its children from it.
static void _unlink_extension_class(OVExtensionClass *p_class) {
	if (p_class->parent) {
		_erase_child(p_class->parent, p_class);
		p_class->parent = nullptr;
	}
	for (OVExtensionClass *child : p_class->children) {
		child->parent = nullptr;
	}
	p_class->children.clear();
}

void OVExtension::_register_extension_class_internal(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo5 *p_extension_funcs, const ClassCreationDeprecatedInfo *p_deprecated_funcs) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);

	const StringName class_name = _name_arg(p_class_name);
	ERR_FAIL_COND_MSG(!String(class_name).is_valid_unicode_identifier(), vformat("Attempt to register extension class '%s', which is not a valid class identifier.", class_name));
	ERR_FAIL_COND_MSG(ClassDB::class_exists(class_name), vformat("Attempt to register extension class '%s', which appears to be already registered.", class_name));

	const StringName parent_class_name = _name_arg(p_parent_class_name);
	Extension *parent_extension = nullptr;
	if (Extension **found = self->extension_classes.getptr(parent_class_name)) {
		parent_extension = *found;
	} else if (ClassDB::class_exists(parent_class_name)) {
		const ClassDB::APIType api = ClassDB::get_api_type(parent_class_name);
		if (api == ClassDB::API_EXTENSION || api == ClassDB::API_EDITOR_EXTENSION) {
			// A class of another library: registered without a parent record.
			ERR_PRINT("Unimplemented yet");
		}
	} else {
		ERR_FAIL_MSG(vformat("Attempt to register an extension class '%s' using non-existing parent class '%s'.", String(class_name), String(parent_class_name)));
	}

	if (Extension **stale = self->extension_classes.getptr(class_name)) {
		// A record the class database does not know: unlinked before it goes,
		// so that no parent keeps a pointer to it.
		_unlink_extension_class(&(*stale)->ovextension);
		memdelete(*stale);
		self->extension_classes.erase(class_name);
	}
	Extension *extension = memnew(Extension);
	self->extension_classes.insert(class_name, extension);
	OVExtensionClass &record = extension->ovextension;

	if (parent_extension) {
		record.parent = &parent_extension->ovextension;
		parent_extension->ovextension.children.push_back(&record);
	}

	if (self->reloadable && p_extension_funcs->recreate_instance_func == nullptr) {
		const bool can_create = p_extension_funcs->create_instance_func != nullptr || (p_deprecated_funcs != nullptr && p_deprecated_funcs->create_instance_func != nullptr);
		if (can_create) {
			ERR_PRINT(vformat("Extension marked as reloadable, but attempted to register class '%s' which doesn't support reloading. Perhaps your language binding don't support it? Reloading disabled for this extension.", class_name));
			self->reloadable = false;
		}
	}

	record.library = self;
	record.parent_class_name = parent_class_name;
	record.class_name = class_name;
	record.editor_class = self->level_initialized == INITIALIZATION_LEVEL_EDITOR;
	record.is_virtual = p_extension_funcs->is_virtual;
	record.is_abstract = p_extension_funcs->is_abstract;
	record.is_exposed = p_extension_funcs->is_exposed;
	record.set = p_extension_funcs->set_func;
	record.get = p_extension_funcs->get_func;
	record.get_property_list = p_extension_funcs->get_property_list_func;
	record.free_property_list2 = p_extension_funcs->free_property_list_func;
	record.property_can_revert = p_extension_funcs->property_can_revert_func;
	record.property_get_revert = p_extension_funcs->property_get_revert_func;
	record.validate_property = p_extension_funcs->validate_property_func;
	record.notification2 = p_extension_funcs->notification_func;
	record.to_string = p_extension_funcs->to_string_func;
	record.reference = p_extension_funcs->reference_func;
	record.unreference = p_extension_funcs->unreference_func;
	record.class_userdata = p_extension_funcs->class_userdata;
	record.create_instance2 = p_extension_funcs->create_instance_func;
	record.free_instance = p_extension_funcs->free_instance_func;
	record.recreate_instance = p_extension_funcs->recreate_instance_func;
	record.get_virtual_by_hash = p_extension_funcs->get_virtual_func;
	record.get_virtual_call_data_by_hash = p_extension_funcs->get_virtual_call_data_func;
	record.call_virtual_with_data = p_extension_funcs->call_virtual_with_data_func;
	if (p_deprecated_funcs) {
		record.instantiable_unexposed = p_deprecated_funcs->instantiable_unexposed;
		record.notification = p_deprecated_funcs->notification_func;
		record.free_property_list = p_deprecated_funcs->free_property_list_func;
		record.create_instance = p_deprecated_funcs->create_instance_func;
		record.get_rid = p_deprecated_funcs->get_rid_func;
		record.get_virtual = p_deprecated_funcs->get_virtual_func;
		record.get_virtual_call_data = p_deprecated_funcs->get_virtual_call_data_func;
	}
	record.reloadable = self->reloadable;

	record.ovtype = memnew(OVType(ClassDB::get_ovtype(parent_class_name), class_name));

	ClassDB::register_extension_class(&record);
	if (!ClassDB::class_exists(class_name)) {
		// Refused by the class database (which reported why): the record goes
		// again, so that no parent lists a class that does not exist.
		_unlink_extension_class(&record);
		self->extension_classes.erase(class_name);
		memdelete(extension);
		return;
	}

	if (p_extension_funcs->icon_path != nullptr) {
		const String &icon_path = *reinterpret_cast<const String *>(p_extension_funcs->icon_path);
		if (!icon_path.is_empty()) {
			self->class_icon_paths[String(class_name)] = icon_path;
		}
	}
}

void OVExtension::_unregister_extension_class(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);
	const StringName class_name = _name_arg(p_class_name);

	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to unregister unexisting extension class '%s'.", class_name));
	Extension *ext = self->extension_classes[class_name];
	ERR_FAIL_COND_MSG(ext->ovextension.children.size(), vformat("Attempt to unregister class '%s' while other extension classes inherit from it.", class_name));
	{
		// Classes of other libraries that inherit from it are not its
		// children, yet their class records point to its own.
		LocalVector<StringName> inheriters;
		ClassDB::get_inheriters_from_class(class_name, inheriters);
		ERR_FAIL_COND_MSG(!inheriters.is_empty(), vformat("Attempt to unregister class '%s' while other extension classes inherit from it.", class_name));
	}
	// Living objects of the class point to its record and call into the library.
	ERR_FAIL_COND_MSG(ext->ovextension.live_objects.load() != 0, vformat("Attempt to unregister class '%s' while %d of its objects are alive.", class_name, ext->ovextension.live_objects.load()));

	ClassDB::unregister_extension_class(class_name);
	if (ext->ovextension.parent != nullptr) {
		_erase_child(ext->ovextension.parent, &ext->ovextension);
	}
	self->extension_classes.erase(class_name);
	memdelete(ext);
}

/*************************************************************************/
/*  Class members                                                        */
/*************************************************************************/

void OVExtension::_register_extension_class_method(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionBoundMethodInfo *p_method_info) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);
	const StringName class_name = _name_arg(p_class_name);
	const StringName method_name = *reinterpret_cast<const StringName *>(p_method_info->name);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension method '%s' for unexisting class '%s'.", String(method_name), class_name));
	// Defaults belong to the last arguments: more of them than arguments is a broken record.
	ERR_FAIL_COND_MSG(p_method_info->default_argument_count > p_method_info->argument_count, vformat("Extension method '%s' of class '%s' has %d default arguments for %d arguments.", String(method_name), class_name, p_method_info->default_argument_count, p_method_info->argument_count));

	OVExtensionMethodBind *method = memnew(OVExtensionMethodBind(p_method_info));
	method->set_instance_class(class_name);
	ClassDB::bind_method_custom(class_name, method);
}

void OVExtension::_register_extension_class_virtual_method(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionClassVirtualMethodInfo *p_method_info) {
	ClassDB::add_extension_class_virtual_method(_name_arg(p_class_name), p_method_info);
}

void OVExtension::_register_extension_class_integer_constant(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_enum_name, OVExtensionConstStringNamePtr p_constant_name, OVExtensionInt p_constant_value, OVExtensionBool p_is_bitfield) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);
	const StringName class_name = _name_arg(p_class_name);
	const StringName constant_name = _name_arg(p_constant_name);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension constant '%s' for unexisting class '%s'.", constant_name, class_name));
	ClassDB::bind_integer_constant(class_name, _name_arg(p_enum_name), constant_name, p_constant_value, p_is_bitfield != 0);
}

void OVExtension::_register_extension_class_property(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionPropertyInfo *p_info, OVExtensionConstStringNamePtr p_setter, OVExtensionConstStringNamePtr p_getter) {
	_register_extension_class_property_indexed(p_library, p_class_name, p_info, p_setter, p_getter, -1);
}

void OVExtension::_register_extension_class_property_indexed(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionPropertyInfo *p_info, OVExtensionConstStringNamePtr p_setter, OVExtensionConstStringNamePtr p_getter, OVExtensionInt p_index) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);
	const StringName class_name = _name_arg(p_class_name);
	const PropertyInfo pinfo = ovextension_property_info_from_record(*p_info);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension class property '%s' for unexisting class '%s'.", pinfo.name, class_name));
	ClassDB::add_property(class_name, pinfo, _name_arg(p_setter), _name_arg(p_getter), int(p_index));
}

void OVExtension::_register_extension_class_property_group(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringPtr p_group_name, OVExtensionConstStringPtr p_prefix) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);
	const StringName class_name = _name_arg(p_class_name);
	const String &group_name = *reinterpret_cast<const String *>(p_group_name);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension class property group '%s' for unexisting class '%s'.", group_name, class_name));
	ClassDB::add_property_group(class_name, group_name, *reinterpret_cast<const String *>(p_prefix), 0);
}

void OVExtension::_register_extension_class_property_subgroup(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringPtr p_subgroup_name, OVExtensionConstStringPtr p_prefix) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);
	const StringName class_name = _name_arg(p_class_name);
	const String &subgroup_name = *reinterpret_cast<const String *>(p_subgroup_name);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension class property subgroup '%s' for unexisting class '%s'.", subgroup_name, class_name));
	ClassDB::add_property_subgroup(class_name, subgroup_name, *reinterpret_cast<const String *>(p_prefix), 0);
}

void OVExtension::_register_extension_class_signal(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_signal_name, const OVExtensionPropertyInfo *p_argument_info, OVExtensionInt p_argument_count) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);
	const StringName class_name = _name_arg(p_class_name);
	const StringName signal_name = _name_arg(p_signal_name);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension class signal '%s' for unexisting class '%s'.", signal_name, class_name));

	MethodInfo s;
	s.name = String(signal_name);
	for (OVExtensionInt i = 0; i < p_argument_count; i++) {
		s.arguments.push_back(ovextension_property_info_from_record(p_argument_info[i]));
	}
	ClassDB::add_signal(class_name, s);
}

/*************************************************************************/
/*  Library services                                                     */
/*************************************************************************/

void OVExtension::_get_library_path(OVExtensionClassLibraryPtr p_library, OVExtensionUninitializedStringPtr r_path) {
	String path;
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);
	if (const OVExtensionLibraryLoader *library_loader = Object::cast_to<OVExtensionLibraryLoader>(self->loader.ptr())) {
		path = library_loader->get_library_path();
	}
	memnew_placement(r_path, String(path));
}

void OVExtension::_register_get_classes_used_callback(OVExtensionClassLibraryPtr p_library, OVExtensionEditorGetClassesUsedCallback p_callback) {
	// This run-time has no editor to call it.
}

void OVExtension::_register_main_loop_callbacks(OVExtensionClassLibraryPtr p_library, const OVExtensionMainLoopCallbacks *p_callbacks) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);
	self->startup_callback = p_callbacks->startup_func;
	self->shutdown_callback = p_callbacks->shutdown_func;
	self->frame_callback = p_callbacks->frame_func;
}

void OVExtension::clear_main_loop_callbacks() {
	startup_callback = nullptr;
	shutdown_callback = nullptr;
	frame_callback = nullptr;
}

/*************************************************************************/
/*  The library                                                          */
/*************************************************************************/

Error OVExtension::open_library(const String &p_path, const Ref<OVExtensionLoader> &p_loader) {
	ERR_FAIL_COND_V_MSG(p_loader.is_null(), FAILED, "Can't open OVExtension without a loader.");
	loader = p_loader;

	Error err = loader->open_library(p_path);
	ERR_FAIL_COND_V_MSG(err == ERR_FILE_NOT_FOUND, err, vformat("OVExtension dynamic library not found: '%s'.", p_path));
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Can't open OVExtension dynamic library: '%s'.", p_path));

	err = loader->initialize(&ovextension_get_proc_address, Ref<OVExtension>(this), &initialization);
	if (err != OK) {
		loader->close_library();
	} else {
		level_initialized = -1;
	}
	return err;
}

void OVExtension::close_library() {
	ERR_FAIL_COND(!is_library_open());
	// Objects, the class database and child records point into the library's
	// classes and code: it stays open until it has unregistered them.
	ERR_FAIL_COND_MSG(!extension_classes.is_empty(), vformat("Can't close an OVExtension library while %d of its classes are registered.", extension_classes.size()));
	loader->close_library();
	class_icon_paths.clear();
}

bool OVExtension::is_library_open() const {
	return loader.is_valid() && loader->is_library_open();
}

OVExtension::InitializationLevel OVExtension::get_minimum_library_initialization_level() const {
	ERR_FAIL_COND_V(!is_library_open(), INITIALIZATION_LEVEL_CORE);
	const int32_t level = initialization.minimum_initialization_level;
	ERR_FAIL_COND_V_MSG(level < INITIALIZATION_LEVEL_CORE || level > INITIALIZATION_LEVEL_EDITOR, INITIALIZATION_LEVEL_CORE, vformat("Invalid minimum initialization level %d of the library.", level));
	return InitializationLevel(level);
}

void OVExtension::initialize_library(InitializationLevel p_level) {
	ERR_FAIL_COND(!is_library_open());
	ERR_FAIL_COND_MSG(p_level <= int32_t(level_initialized), vformat("Level '%d' must be higher than the current level '%d'", p_level, level_initialized));

	level_initialized = int32_t(p_level);
	ERR_FAIL_NULL(initialization.initialize);
	initialization.initialize(initialization.userdata, OVExtensionInitializationLevel(p_level));
}

void OVExtension::deinitialize_library(InitializationLevel p_level) {
	ERR_FAIL_COND(!is_library_open());
	ERR_FAIL_COND(p_level > int32_t(level_initialized));

	// Every level above the requested one is deinitialized too, highest first:
	// what the library set up there (classes among it) is taken down as well.
	while (level_initialized >= int32_t(p_level)) {
		const int32_t level = level_initialized;
		level_initialized = level - 1;
		ERR_FAIL_NULL(initialization.deinitialize);
		initialization.deinitialize(initialization.userdata, OVExtensionInitializationLevel(level));
	}
}

String OVExtension::get_extension_list_path() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL_V(settings, String());
	return settings->get_project_data_path().path_join("extension_list.cfg");
}

const OVExtensionClass *OVExtension::get_extension_class(const StringName &p_class) const {
	Extension *const *found = extension_classes.getptr(p_class);
	return found ? &(*found)->ovextension : nullptr;
}

/*************************************************************************/
/*  Script bindings                                                      */
/*************************************************************************/

Error OVExtension::_open_library_bind_compat(const String &p_path, const String &p_entry_symbol) {
	return ERR_UNAVAILABLE;
}

void OVExtension::_close_library_bind_compat() {
}

void OVExtension::_initialize_library_bind_compat(InitializationLevel p_level) {
}

void OVExtension::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_library_open"), &OVExtension::is_library_open);
	ClassDB::bind_method(D_METHOD("get_minimum_library_initialization_level"), &OVExtension::get_minimum_library_initialization_level);

	BIND_ENUM_CONSTANT(INITIALIZATION_LEVEL_CORE);
	BIND_ENUM_CONSTANT(INITIALIZATION_LEVEL_SERVERS);
	BIND_ENUM_CONSTANT(INITIALIZATION_LEVEL_SCENE);
	BIND_ENUM_CONSTANT(INITIALIZATION_LEVEL_EDITOR);
}

void OVExtension::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("open_library", "path", "entry_symbol"), &OVExtension::_open_library_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("close_library"), &OVExtension::_close_library_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("initialize_library", "level"), &OVExtension::_initialize_library_bind_compat);
}

OVExtension::OVExtension() {
}

OVExtension::~OVExtension() {
	if (!extension_classes.is_empty()) {
		// Classes still registered: the class database and objects of those
		// classes keep pointers to their records and call into the library.
		// The records stay alive and the library stays open, so that nothing
		// points to freed memory or unmapped code.
		ERR_PRINT(vformat("OVExtension released while %d of its classes are registered; their records and the library are kept.", extension_classes.size()));
		for (KeyValue<StringName, Extension *> &E : extension_classes) {
			E.value->ovextension.library = nullptr;
		}
		extension_classes.clear();
		if (loader.is_valid()) {
			// Never released: the loader keeps the library mapped.
			loader->reference();
		}
		return;
	}
	if (is_library_open()) {
		close_library();
	}
}
