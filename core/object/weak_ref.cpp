#include "core/object/weak_ref.h"

Variant WeakRef::get_ref() const {
	if (ref.is_null()) {
		return Variant();
	}
	Object *obj = ObjectDB::get_instance(ref);
	if (!obj) {
		return Variant();
	}
	RefCounted *rc = Object::cast_to<RefCounted>(obj);
	if (!rc) {
		return Variant(obj);
	}
	// A temporary handle keeps the object alive while the value takes its own
	// reference; a dying object gives an OBJECT value holding null.
	Ref<RefCounted> handle(rc);
	return Variant(handle.ptr());
}

void WeakRef::set_obj(Object *p_object) {
	ref = p_object ? p_object->get_instance_id() : ObjectID();
}

void WeakRef::set_ref(const Ref<RefCounted> &p_ref) {
	ref = p_ref.is_valid() ? p_ref->get_instance_id() : ObjectID();
}
