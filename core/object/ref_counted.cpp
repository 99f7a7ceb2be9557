#include "core/object/ref_counted.h"

#include "core/extension/ov_extension_class.h"
#include "core/object/script_instance.h"

// The attached script instance and the native extension hear when the count
// passes between one and two references and when it reaches zero.
static void _script_instance_refcount_incremented(ScriptInstance *p_instance) {
	p_instance->refcount_incremented();
}
// Returns whether the object may die.
static bool _script_instance_refcount_decremented(ScriptInstance *p_instance) {
	return p_instance->refcount_decremented();
}
static void _extension_reference(OVExtensionClass *p_extension, void *p_instance, bool p_reference) {
	if (p_reference) {
		if (p_extension->reference) {
			p_extension->reference(p_instance);
		}
	} else if (p_extension->unreference) {
		p_extension->unreference(p_instance);
	}
}

RefCounted::RefCounted() :
		Object(true) {
	refcount.init(0);
	refcount_init.init(0);
	pending_unreferences.set(0);
	_add_known_base(KNOWN_BASE_REF_COUNTED);
	refcount.init(1);
	refcount_init.init(1);
	pending_unreferences.set(0);
}

bool RefCounted::init_ref() {
	if (!reference()) {
		return false;
	}
	// The first handle consumes the reference the object was created with.
	if (refcount_init.get() == 1 && refcount_init.unref()) {
		unreference();
	}
	return true;
}

bool RefCounted::reference() {
	const uint32_t count = refcount.refval();
	if (count == 0) {
		return false; // Dying (or wrapped): never revived.
	}
	if (count == 2) {
		if (_script_instance) {
			_script_instance_refcount_incremented(_script_instance);
		}
		if (_extension) {
			_extension_reference(_extension, _extension_instance, true);
		}
		_instance_binding_reference(true);
	}
	return true;
}

bool RefCounted::unreference() {
	pending_unreferences.increment();
	const uint32_t count = refcount.unrefval();
	bool die = count == 0;
	bool bindings_allow = true;

	if (count <= 1) {
		if (_script_instance) {
			die = _script_instance_refcount_decremented(_script_instance) && die;
		}
		if (_extension) {
			_extension_reference(_extension, _extension_instance, false);
		}
		bindings_allow = _instance_binding_reference(false);
	}

	pending_unreferences.decrement();
	if (die && bindings_allow) {
		// Let every other unreference() still notifying on this object finish first.
		while (pending_unreferences.get() != 0) {
#if defined(__x86_64__) || defined(__i386__)
			__builtin_ia32_pause();
#elif defined(__aarch64__)
			asm volatile("yield");
#endif
		}
		return true;
	}
	return false;
}

int RefCounted::get_reference_count() const {
	return (int)refcount.get();
}
