#pragma once

// Remembers an object by its id only, so that the object can still be freed;
// asking for it afterwards gives nothing.

#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

class WeakRef : public RefCounted {
	OVCLASS(WeakRef, RefCounted);

	ObjectID ref;

public:
	// The object while it lives (a reference-counted one is returned with a
	// reference of its own), else nil.
	Variant get_ref() const;
	void set_obj(Object *p_object);
	void set_ref(const Ref<RefCounted> &p_ref);

	WeakRef() {}
};
