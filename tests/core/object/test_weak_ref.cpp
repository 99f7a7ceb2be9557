#include "core/object/weak_ref.h"

#include <gtest/gtest.h>

TEST(WeakRef, FollowsThePlainObjectUntilFreed) {
	Ref<WeakRef> weak;
	weak.instantiate();
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL); // Never set.

	Object *obj = memnew(Object);
	weak->set_obj(obj);
	const Variant value = weak->get_ref();
	EXPECT_EQ(value.get_type(), Variant::OBJECT);
	EXPECT_EQ((Object *)value, obj);

	memdelete(obj);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
	weak->set_obj(nullptr);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
}

TEST(WeakRef, ValueKeepsACountedObjectAlive) {
	Ref<WeakRef> weak;
	weak.instantiate();
	Ref<RefCounted> target;
	target.instantiate();
	weak->set_ref(target);
	RefCounted *raw = target.ptr();
	const ObjectID id = raw->get_instance_id();
	{
		Variant value = weak->get_ref();
		EXPECT_EQ((Object *)value, raw);
		EXPECT_EQ(raw->get_reference_count(), 2);
		target.unref(); // The value's reference keeps the object.
		EXPECT_EQ(ObjectDB::get_instance(id), raw);
	}
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	weak->set_ref(Ref<RefCounted>());
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
}
