// Virtual-method hashes, extension classes, resource file extensions, native
// structures and the teardown of the class registry.

#include "core/object/class_db.h"

#include "core/extension/ov_extension_class.h"
#include "core/templates/local_vector.h"

/*************************************************************************/
/*  Virtual methods                                                      */
/*************************************************************************/

void ClassDB::add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual, const Vector<String> &p_arg_names, bool p_object_core) {
	// Only the class is checked: no list of virtual methods is kept.
	Locker::Lock lock(Locker::STATE_READ);
	ERR_FAIL_COND_MSG(!classes.has(p_class), vformat("Request for nonexistent class '%s'.", String(p_class)));
}

void ClassDB::add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual, const Vector<String> &p_arg_names, bool p_object_core) {
	Locker::Lock lock(Locker::STATE_WRITE);
	ERR_FAIL_COND_MSG(!classes.has(p_class), vformat("Request for nonexistent class '%s'.", String(p_class)));

	HashMap<StringName, Vector<uint32_t>> &hashes = classes[p_class].compat_virtual_hashes;
	const StringName name = p_method.name;
	Vector<uint32_t> *list = hashes.getptr(name);
	if (list == nullptr) {
		list = &hashes.insert(name, Vector<uint32_t>())->value;
	}
	list->push_back(p_method.get_compatibility_hash());
}

Vector<uint32_t> ClassDB::get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		const Vector<uint32_t> *hashes = type->compat_virtual_hashes.getptr(p_name);
		if (hashes) {
			return *hashes;
		}
	}
	return Vector<uint32_t>();
}

void ClassDB::add_extension_class_virtual_method(const StringName &p_class, const OVExtensionClassVirtualMethodInfo *p_method_info) {
	Locker::Lock lock(Locker::STATE_READ);
	ERR_FAIL_COND_MSG(!classes.has(p_class), vformat("Request for nonexistent class '%s'.", String(p_class)));
}

/*************************************************************************/
/*  Exposure                                                             */
/*************************************************************************/

bool ClassDB::is_class_exposed(const StringName &p_class) {
	Locker::Lock lock(Locker::STATE_READ);
	const ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, vformat("Cannot get class '%s'.", String(p_class)));
	return ti->exposed;
}

bool ClassDB::is_class_enabled(const StringName &p_class) {
	Locker::Lock lock(Locker::STATE_READ);
	const ClassRecord *ti = classes.getptr(p_class);
	if (ti == nullptr || ti->creation_func == nullptr) {
		const StringName *alias = class_aliases.getptr(p_class);
		if (alias) {
			ti = classes.getptr(*alias);
		}
	}
	ERR_FAIL_NULL_V_MSG(ti, false, vformat("Cannot get class '%s'.", String(p_class)));
	return !ti->disabled;
}

/*************************************************************************/
/*  Extension classes                                                    */
/*************************************************************************/

void ClassDB::register_extension_class(OVExtensionClass *p_extension) {
	// Under the registry's write lock, like every other change of its tables:
	// readers on other threads never see the table change under them.
	Locker::Lock lock(Locker::STATE_WRITE);

	ERR_FAIL_COND_MSG(classes.has(p_extension->class_name), vformat("Class already registered: '%s'.", String(p_extension->class_name)));
	ERR_FAIL_COND_MSG(!classes.has(p_extension->parent_class_name), vformat("Parent class name for extension class not found: '%s'.", String(p_extension->parent_class_name)));

	ClassRecord *parent = classes.getptr(p_extension->parent_class_name);

	ClassRecord c;
	c.api = p_extension->editor_class ? API_EDITOR_EXTENSION : API_EXTENSION;
	c.ovextension = p_extension;
	c.name = p_extension->class_name;
	c.is_virtual = p_extension->is_virtual;

	if (!p_extension->is_abstract) {
		// The nearest ancestor that can create objects; the climb passes
		// extension classes only.
		ClassRecord *concrete_ancestor = parent;
		while (concrete_ancestor->creation_func == nullptr && concrete_ancestor->parent_record != nullptr && concrete_ancestor->ovextension != nullptr) {
			concrete_ancestor = concrete_ancestor->parent_record;
		}
		ERR_FAIL_NULL_MSG(concrete_ancestor->creation_func, vformat("Extension class '%s' cannot extend native abstract class '%s'.", String(p_extension->class_name), String(concrete_ancestor->name)));
		c.creation_func = concrete_ancestor->creation_func;
	}

	c.inherits = parent->name;
	c.class_ptr = parent->class_ptr;
	c.parent_record = parent;
	c.exposed = p_extension->is_exposed;
	if (c.exposed) {
		// An exposed class makes its ancestors visible too.
		for (ClassRecord *ancestor = parent; ancestor && !ancestor->exposed; ancestor = ancestor->parent_record) {
			ancestor->exposed = true;
		}
	}
	c.reloadable = p_extension->reloadable;
	c.ovtype = p_extension->ovtype;

	classes.insert(c.name, c);
}

void ClassDB::unregister_extension_class(const StringName &p_class, bool p_free_method_binds) {
	{
		// Removed under the write lock, so that no reader walks the record as it goes.
		Locker::Lock lock(Locker::STATE_WRITE);
		ClassRecord *c = classes.getptr(p_class);
		ERR_FAIL_NULL_MSG(c, vformat("Class '%s' does not exist.", String(p_class)));
		if (p_free_method_binds) {
			for (KeyValue<StringName, MethodBind *> &F : c->method_map) {
				memdelete(F.value);
			}
		}
		classes.erase(p_class);
	}
	MutexLock lock(_get_default_values_mutex());
	default_values_filled.erase(p_class);
	default_values.erase(p_class);
}

/*************************************************************************/
/*  Resource file extensions                                             */
/*************************************************************************/

void ClassDB::add_resource_base_extension(const StringName &p_extension, const StringName &p_class) {
	Locker::Lock lock(Locker::STATE_WRITE);
	if (resource_base_extensions.has(p_extension)) {
		return;
	}
	resource_base_extensions[p_extension] = p_class;
}

void ClassDB::get_resource_base_extensions(List<String> *p_extensions) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const KeyValue<StringName, StringName> &E : resource_base_extensions) {
		p_extensions->push_back(E.key);
	}
}

bool ClassDB::is_resource_extension(const StringName &p_extension) {
	Locker::Lock lock(Locker::STATE_READ);
	return resource_base_extensions.has(p_extension);
}

void ClassDB::get_extensions_for_type(const StringName &p_class, List<String> *p_extensions) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const KeyValue<StringName, StringName> &E : resource_base_extensions) {
		if (is_parent_class(p_class, E.value) || is_parent_class(E.value, p_class)) {
			p_extensions->push_back(E.key);
		}
	}
}

/*************************************************************************/
/*  Native structures                                                    */
/*************************************************************************/

void ClassDB::register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size) {
	Locker::Lock lock(Locker::STATE_WRITE);
	NativeStructInfo nsi;
	nsi.code = p_code;
	nsi.size = p_current_size;
	native_structs[p_name] = nsi;
}

uint64_t ClassDB::get_native_struct_size(const StringName &p_name) {
	Locker::Lock lock(Locker::STATE_READ);
	ERR_FAIL_COND_V(!native_structs.has(p_name), 0);
	return native_structs[p_name].size;
}

/*************************************************************************/
/*  Teardown                                                             */
/*************************************************************************/

// The type-record cells created on first use of each class (kept by the object core).
LocalVector<OVType **> &_ovtype_autorelease_pool();

void ClassDB::cleanup() {
	Locker::Lock lock(Locker::STATE_WRITE);

	for (KeyValue<StringName, ClassRecord> &E : classes) {
		ClassRecord &ti = E.value;
		for (KeyValue<StringName, MethodBind *> &F : ti.method_map) {
			memdelete(F.value);
		}
		for (KeyValue<StringName, LocalVector<MethodBind *>> &F : ti.compat_method_map) {
			for (MethodBind *bind : F.value) {
				memdelete(bind);
			}
		}
	}

	classes.clear();
	resource_base_extensions.clear();
	class_aliases.clear();
	native_structs.clear();

	LocalVector<OVType **> &pool = _ovtype_autorelease_pool();
	for (OVType **cell : pool) {
		if (*cell == nullptr) {
			WARN_PRINT("OVType in autorelease pool was cleaned up before being auto-released. Ignoring.");
			continue;
		}
		memdelete(*cell);
		*cell = nullptr;
	}
	pool.clear();
}
