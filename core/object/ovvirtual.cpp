#include "core/object/ovvirtual.h"

#include "core/extension/ov_extension_class.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"

bool _ovvirtual_script_call(const Object *p_object, const StringName &p_name, const Variant **p_args, int p_argcount, Variant &r_ret) {
	Callable::CallError ce;
	Variant ret = p_object->get_script_instance()->callp(p_name, p_args, p_argcount, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		// The script does not have the method, or the call failed: someone else may answer.
		return false;
	}
	r_ret = ret;
	return true;
}

void *_ovvirtual_resolve(const Object *p_object, void *&r_word, const StringName &p_name, MethodInfo (*p_get_info)(), bool p_compat) {
	std::atomic_ref<void *> word(r_word);
	void *handle = word.load(std::memory_order_acquire);
	if (handle == nullptr) {
		// The signature record and its hash are built only for the lookup.
		const MethodInfo info = p_get_info();
		p_object->_ovvirtual_init_method_ptr(info.get_compatibility_hash(), r_word, p_name, p_compat);
		handle = word.load(std::memory_order_acquire);
	}
	return handle == OVVIRTUAL_NOT_FOUND ? nullptr : handle;
}

void _ovvirtual_extension_call(const Object *p_object, const StringName &p_name, void *p_handle, const void **p_args, void *r_ret) {
	const OVExtensionClass *extension = p_object->_get_extension();
	if (extension->call_virtual_with_data) {
		extension->call_virtual_with_data(p_object->_get_extension_instance(), &p_name, p_handle, p_args, r_ret);
	} else {
		reinterpret_cast<OVExtensionClassCallVirtualFunction>(p_handle)(p_object->_get_extension_instance(), p_args, r_ret);
	}
}

void _ovvirtual_report_missing(const Object *p_object, std::atomic<bool> &r_warning_shown, const char *p_name, const char *p_function, const char *p_file, int p_line) {
	if (r_warning_shown.exchange(true, std::memory_order_relaxed)) {
		return;
	}
	_err_print_error_string(p_function, p_file, p_line, "Required virtual method " + String(p_object->get_class_name()) + "::" + String(p_name) + " must be overridden before calling.");
}

Ref<RefCounted> _ovvirtual_take_reference(Object *p_object) {
	RefCounted *object = Object::cast_to<RefCounted>(p_object);
	if (object == nullptr) {
		return Ref<RefCounted>();
	}
	if (!object->is_referenced()) {
		// The carried reference is the one the object was created with: the
		// handle takes it over.
		return Ref<RefCounted>(object);
	}
	Ref<RefCounted> ref(object);
	// The handle holds the object, so this release never destroys it.
	object->unreference();
	return ref;
}

void Object::_ovvirtual_init_method_ptr(uint32_t p_compat_hash, void *&r_fn_ptr, const StringName &p_fn_name, bool p_compat) const {
	// Computed first and stored once, so that a thread reading the word while
	// another resolves it sees either 0 or the outcome.
	void *handle = nullptr;
	const OVExtensionClass *extension = _extension;
	if (extension != nullptr) {
		if (extension->get_virtual_call_data_by_hash && extension->call_virtual_with_data) {
			handle = extension->get_virtual_call_data_by_hash(extension->class_userdata, &p_fn_name, p_compat_hash);
		} else if (extension->get_virtual_by_hash) {
			handle = (void *)extension->get_virtual_by_hash(extension->class_userdata, &p_fn_name, p_compat_hash);
		} else if (!p_compat) {
			// An extension that looks up by name alone is given a virtual
			// only when no older signature of it is on record: it cannot tell
			// which of the signatures it implements.
			const Vector<uint32_t> hashes = ClassDB::get_virtual_method_compatibility_hashes(get_class_name(), p_fn_name);
			if (hashes.is_empty()) {
				if (extension->get_virtual_call_data && extension->call_virtual_with_data) {
					handle = extension->get_virtual_call_data(extension->class_userdata, &p_fn_name);
				} else if (extension->get_virtual) {
					handle = (void *)extension->get_virtual(extension->class_userdata, &p_fn_name);
				}
			}
		}
	}
	if (handle == nullptr) {
		handle = OVVIRTUAL_NOT_FOUND;
	}
	std::atomic_ref<void *>(r_fn_ptr).store(handle, std::memory_order_release);
}
