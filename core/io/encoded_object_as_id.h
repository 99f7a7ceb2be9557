#pragma once

// Stands in for an object that travelled as a bare instance id: the reader of
// the value encoding makes one for every non-zero id it receives. Typed
// containers read without objects hold these in place of their objects.

#include "core/object/object_id.h"
#include "core/object/ref_counted.h"

class EncodedObjectAsID : public RefCounted {
	OVCLASS(EncodedObjectAsID, RefCounted);

	ObjectID id;

protected:
	static void _bind_methods();

public:
	void set_object_id(ObjectID p_id);
	ObjectID get_object_id() const;

	EncodedObjectAsID() {}
};
