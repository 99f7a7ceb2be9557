// The native interface functions for objects, counted references and the
// class database: calling bound methods, creating and destroying objects,
// finding singletons and objects by id, instance bindings and extension
// instances, casts, the class name a library should use, `Ref` handles, and
// the look-up of classes and bound methods (with the legacy hash fallback).

#include "core/extension/ovextension_interface_families.h"

#include "core/config/engine.h"
#include "core/extension/ov_extension_class.h"
#include "core/extension/ovextension.h"
#include "core/extension/ovextension_interface_checks.h"
#include "core/extension/ovextension_special_compat_hashes.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"

namespace {

_FORCE_INLINE_ Object *as_object(OVExtensionObjectPtr p_ptr) {
	return reinterpret_cast<Object *>(p_ptr);
}
_FORCE_INLINE_ const Object *as_object(OVExtensionConstObjectPtr p_ptr) {
	return reinterpret_cast<const Object *>(p_ptr);
}
_FORCE_INLINE_ const StringName &as_string_name(OVExtensionConstStringNamePtr p_ptr) {
	return *reinterpret_cast<const StringName *>(p_ptr);
}
_FORCE_INLINE_ const Variant **as_arguments(const OVExtensionConstVariantPtr *p_args) {
	return reinterpret_cast<const Variant **>(const_cast<OVExtensionConstVariantPtr *>(p_args));
}
_FORCE_INLINE_ const MethodBind *as_method_bind(OVExtensionMethodBindPtr p_ptr) {
	return reinterpret_cast<const MethodBind *>(p_ptr);
}
// Raw storage becomes an empty value (24 zero bytes) before anything is assigned to it.
// (Zeroed after construction: the compiler may drop stores made before it.)
_FORCE_INLINE_ Variant *new_nil(OVExtensionUninitializedVariantPtr p_storage) {
	Variant *value = memnew_placement(p_storage, Variant);
	memset(p_storage, 0, sizeof(Variant));
	return value;
}

// The name under which a library should know an object's class: its own
// extension class's name, else the object's class when scripts see it, else
// the nearest ancestor that they see, else "Object".
StringName class_name_for_extension(const Object *p_object, const OVExtension *p_library) {
	const OVExtensionClass *extension = p_object->_get_extension();
	if (extension && extension->library == p_library) {
		return extension->class_name;
	}
	StringName name = p_object->get_class_name();
	// Bounded by the depth of the class tree; stops at a name the registry does not know.
	while (name != StringName() && ClassDB::class_exists(name)) {
		if (ClassDB::is_class_exposed(name)) {
			return name;
		}
		name = ClassDB::get_parent_class(name);
	}
	return StringName("Object");
}

} // namespace

/* objects */

static void ovextension_object_method_bind_call(OVExtensionMethodBindPtr p_method_bind, OVExtensionObjectPtr p_instance, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionUninitializedVariantPtr r_return, OVExtensionCallError *r_error) {
	Variant *ret = new_nil(r_return);
	Callable::CallError error;
	if (!OVX_ARGUMENT_COUNT_REFUSED(p_argument_count, error)) {
		*ret = as_method_bind(p_method_bind)->call(as_object(p_instance), as_arguments(p_args), (int)p_argument_count, error);
	}
	ovextension_copy_call_error(error, r_error);
}

static void ovextension_object_method_bind_ptrcall(OVExtensionMethodBindPtr p_method_bind, OVExtensionObjectPtr p_instance, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_return) {
	as_method_bind(p_method_bind)->ptrcall(as_object(p_instance), const_cast<const void **>(p_args), r_return);
}

static void ovextension_object_destroy(OVExtensionObjectPtr p_object) {
	// The pre-delete handler may keep the object.
	memdelete(as_object(p_object));
}

static OVExtensionObjectPtr ovextension_global_get_singleton(OVExtensionConstStringNamePtr p_name) {
	return Engine::get_singleton()->get_singleton_object(as_string_name(p_name));
}

static void *ovextension_object_get_instance_binding(OVExtensionObjectPtr p_object, void *p_token, const OVExtensionInstanceBindingCallbacks *p_callbacks) {
	return as_object(p_object)->get_instance_binding(p_token, p_callbacks);
}

static void ovextension_object_set_instance_binding(OVExtensionObjectPtr p_object, void *p_token, void *p_binding, const OVExtensionInstanceBindingCallbacks *p_callbacks) {
	as_object(p_object)->set_instance_binding(p_token, p_binding, p_callbacks);
}

static void ovextension_object_free_instance_binding(OVExtensionObjectPtr p_object, void *p_token) {
	as_object(p_object)->free_instance_binding(p_token);
}

static void ovextension_object_set_instance(OVExtensionObjectPtr p_object, OVExtensionConstStringNamePtr p_classname, void *p_instance) {
	ClassDB::set_object_extension_instance(as_object(p_object), as_string_name(p_classname), p_instance);
}

static OVExtensionBool ovextension_object_get_class_name(OVExtensionConstObjectPtr p_object, OVExtensionClassLibraryPtr p_library, OVExtensionUninitializedStringNamePtr r_class_name) {
	if (p_object == nullptr) {
		return false;
	}
	memnew_placement(r_class_name, StringName(class_name_for_extension(as_object(p_object), reinterpret_cast<const OVExtension *>(p_library))));
	return true;
}

static OVExtensionObjectPtr ovextension_object_cast_to(OVExtensionConstObjectPtr p_object, void *p_class_tag) {
	if (p_object == nullptr) {
		return nullptr;
	}
	const Object *object = as_object(p_object);
	return object->is_class_ptr(p_class_tag) ? const_cast<Object *>(object) : nullptr;
}

static OVExtensionObjectPtr ovextension_object_get_instance_from_id(OVExtensionObjectID p_instance_id) {
	return ObjectDB::get_instance(ObjectID(p_instance_id));
}

static OVExtensionObjectID ovextension_object_get_instance_id(OVExtensionConstObjectPtr p_object) {
	return (uint64_t)as_object(p_object)->get_instance_id();
}

static OVExtensionBool ovextension_object_has_script_method(OVExtensionConstObjectPtr p_object, OVExtensionConstStringNamePtr p_method) {
	const ScriptInstance *script_instance = as_object(p_object)->get_script_instance();
	return script_instance != nullptr && script_instance->has_method(as_string_name(p_method));
}

static void ovextension_object_call_script_method(OVExtensionObjectPtr p_object, OVExtensionConstStringNamePtr p_method, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionUninitializedVariantPtr r_return, OVExtensionCallError *r_error) {
	Variant *ret = new_nil(r_return);
	Callable::CallError error;
	if (!OVX_ARGUMENT_COUNT_REFUSED(p_argument_count, error)) {
		*ret = as_object(p_object)->callp(as_string_name(p_method), as_arguments(p_args), (int)p_argument_count, error);
	}
	ovextension_copy_call_error(error, r_error);
}

/* references */

static OVExtensionObjectPtr ovextension_ref_get_object(OVExtensionConstRefPtr p_ref) {
	if (p_ref == nullptr) {
		return nullptr;
	}
	return reinterpret_cast<const Ref<RefCounted> *>(p_ref)->ptr();
}

static void ovextension_ref_set_object(OVExtensionRefPtr ref, OVExtensionObjectPtr p_object) {
	OVX_FAIL_NULL(ref);
	Ref<RefCounted> &handle = *reinterpret_cast<Ref<RefCounted> *>(ref);
	if (as_object(p_object) == handle.ptr()) {
		return;
	}
	// Anything but a counted object counts as null.
	RefCounted *object = Object::cast_to<RefCounted>(as_object(p_object));
	if (object == handle.ptr()) {
		return;
	}
	// The new object's reference is taken first (its first reference consumes
	// the initial count), then the old object's is dropped, which frees it when
	// it was the last.
	handle = Ref<RefCounted>(object);
}

/* the class database */

static OVExtensionObjectPtr ovextension_classdb_construct_object(OVExtensionConstStringNamePtr p_classname) {
	return ClassDB::instantiate(as_string_name(p_classname));
}

static OVExtensionObjectPtr ovextension_classdb_construct_object2(OVExtensionConstStringNamePtr p_classname) {
	return ClassDB::instantiate_no_postinit(as_string_name(p_classname));
}

static OVExtensionMethodBindPtr ovextension_classdb_get_method_bind(OVExtensionConstStringNamePtr p_classname, OVExtensionConstStringNamePtr p_methodname, OVExtensionInt p_hash) {
	const StringName &classname = as_string_name(p_classname);
	const StringName &methodname = as_string_name(p_methodname);
	// The whole 64-bit hash is compared with the binding's 32-bit hash
	// zero-extended: a hash with upper bits set never matches directly.
	bool exists = false;
	MethodBind *mb = ClassDB::get_method_with_compatibility(classname, methodname, (uint64_t)p_hash, &exists);
	if (mb == nullptr && exists) {
		// A former hash of a changed signature; the table compares the low 32 bits.
		uint32_t current_hash = 0;
		if (OVExtensionSpecialCompatHashes::find_current_hash(classname, methodname, (uint32_t)(uint64_t)p_hash, &current_hash)) {
			mb = ClassDB::get_method_with_compatibility(classname, methodname, current_hash, &exists);
		}
	}
	if (mb == nullptr && exists) {
		OVX_PRINT(vformat("Method '%s.%s' has changed and no compatibility fallback has been provided. Please open an issue.", classname, methodname));
		return nullptr;
	}
	OVX_FAIL_NULL_V(mb, nullptr);
	return mb;
}

static void *ovextension_classdb_get_class_tag(OVExtensionConstStringNamePtr p_classname) {
	// Read under the registry's lock: a library may look tags up while
	// another thread registers classes.
	ClassDB::Locker::Lock lock(ClassDB::Locker::STATE_READ);
	const ClassDB::ClassRecord *record = ClassDB::classes.getptr(as_string_name(p_classname));
	return record ? record->class_ptr : nullptr;
}

/* registration */

void ovextension_register_object_functions() {
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_method_bind_call, ObjectMethodBindCall);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_method_bind_ptrcall, ObjectMethodBindPtrcall);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_destroy, ObjectDestroy);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(global_get_singleton, GlobalGetSingleton);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_get_instance_binding, ObjectGetInstanceBinding);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_set_instance_binding, ObjectSetInstanceBinding);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_free_instance_binding, ObjectFreeInstanceBinding);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_set_instance, ObjectSetInstance);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_get_class_name, ObjectGetClassName);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_cast_to, ObjectCastTo);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_get_instance_from_id, ObjectGetInstanceFromId);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_get_instance_id, ObjectGetInstanceId);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_has_script_method, ObjectHasScriptMethod);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_call_script_method, ObjectCallScriptMethod);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(ref_get_object, RefGetObject);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(ref_set_object, RefSetObject);
}

void ovextension_register_classdb_functions() {
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_construct_object, ClassdbConstructObject);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_construct_object2, ClassdbConstructObject2);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_get_method_bind, ClassdbGetMethodBind);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_get_class_tag, ClassdbGetClassTag);
}
