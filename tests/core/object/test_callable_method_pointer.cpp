#include "core/object/callable_method_pointer.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MpTarget : public Object {
	OVCLASS(MpTarget, Object);

public:
	enum Mode {
		MODE_A,
		MODE_B,
	};

	int value = 0;
	int calls = 0;
	Object *last_object = reinterpret_cast<Object *>(uintptr_t(1)); // Not called yet.

	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }
	void poke() { calls++; }
	Mode next_mode(Mode p_mode) const { return Mode((p_mode + 1) % 2); }
	MpTarget *as_target(MpTarget *p_target) {
		last_object = p_target;
		return p_target;
	}
	static int static_sum(int p_a, int p_b) { return p_a + p_b; }
	static void static_poke() {}
};

class MpChild : public MpTarget {
	OVCLASS(MpChild, MpTarget);
};

class MpStranger : public Object {
	OVCLASS(MpStranger, Object);
};

} // namespace

VARIANT_ENUM_CAST(MpTarget::Mode)

TEST(CallableMethodPointer, EqualityAndHash) {
	MpTarget *obj = memnew(MpTarget);
	MpTarget *other = memnew(MpTarget);

	const Callable a = callable_mp(obj, &MpTarget::set_value);
	const Callable b = callable_mp(obj, &MpTarget::set_value);
	const Callable getter = callable_mp(obj, &MpTarget::get_value);
	const Callable poke = callable_mp(obj, &MpTarget::poke);
	const Callable on_other = callable_mp(other, &MpTarget::set_value);
	EXPECT_TRUE(a == b);
	EXPECT_EQ(a.hash(), b.hash());
	// An instance of a derived class binds the base class's method.
	MpChild *child = memnew(MpChild);
	EXPECT_TRUE(callable_mp(child, &MpTarget::set_value) == callable_mp(static_cast<MpTarget *>(child), &MpTarget::set_value));
	EXPECT_FALSE(callable_mp(child, &MpTarget::set_value) == a);
	memdelete(child);
	EXPECT_FALSE(a == poke);
	EXPECT_NE(a.hash(), poke.hash());
	EXPECT_FALSE(a == on_other);
	EXPECT_FALSE(a == getter);
	// A strict order: exactly one of two different callables sorts first.
	EXPECT_NE(a < poke, poke < a);
	EXPECT_FALSE(a < b);

	EXPECT_EQ(a.get_object(), obj);
	EXPECT_EQ(a.get_object_id(), obj->get_instance_id());
	EXPECT_TRUE(a.get_method() == StringName());
	EXPECT_TRUE(a.is_valid());
	EXPECT_EQ(a.get_custom()->get_as_text(), String());

	const Callable s1 = callable_mp_static(&MpTarget::static_sum);
	const Callable s2 = callable_mp_static(&MpTarget::static_sum);
	const Callable s3 = callable_mp_static(&MpTarget::static_poke);
	EXPECT_TRUE(s1 == s2);
	EXPECT_EQ(s1.hash(), s2.hash());
	EXPECT_FALSE(s1 == s3);
	EXPECT_TRUE(s1.is_valid());

	memdelete(other);
	memdelete(obj);
}

TEST(CallableMethodPointer, Calls) {
	MpTarget *obj = memnew(MpTarget);
	Variant ret;
	Callable::CallError ce;

	const Callable setter = callable_mp(obj, &MpTarget::set_value);
	Variant v = String("12"), extra = 5;
	const Variant *args[] = { &v, &extra };
	setter.callp(args, 2, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(obj->value, 12);

	setter.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	EXPECT_EQ(obj->value, 12);

	EXPECT_EQ(callable_mp(obj, &MpTarget::get_value).call(), Variant(12));
	EXPECT_EQ(callable_mp(obj, &MpTarget::next_mode).call(MpTarget::MODE_A), Variant((int64_t)MpTarget::MODE_B));
	EXPECT_EQ(callable_mp_static(&MpTarget::static_sum).call(1, 2), Variant(3));

	// Object arguments of another class arrive as null.
	MpStranger *stranger = memnew(MpStranger);
	callable_mp(obj, &MpTarget::as_target).call(stranger);
	EXPECT_EQ(obj->last_object, nullptr);
	memdelete(stranger);

	// After the object is freed: reported, nothing called.
	const ObjectID id = obj->get_instance_id();
	const Callable poke = callable_mp(obj, &MpTarget::poke);
	memdelete(obj);
	EXPECT_FALSE(poke.is_valid());
	ErrorCapture capture;
	ret = 1;
	ce = Callable::CallError();
	poke.get_custom()->call(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"ObjectDB::get_instance(ObjectID(data.object_id))\" is null.");
	EXPECT_EQ(capture.errors[0].message, "Invalid Object id '" + std::to_string((uint64_t)id) + "', can't call method.");
}

TEST(CallableMethodPointer, CallsThroughCallableCheckTheObjectSilently) {
	MpTarget *obj = memnew(MpTarget);
	const Callable poke = callable_mp(obj, &MpTarget::poke);
	const Callable bound = callable_mp(obj, &MpTarget::set_value).bind(7);
	Variant ret;
	Callable::CallError ce;
	poke.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(obj->calls, 1);
	bound.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(obj->value, 7);

	// A callable whose object is gone is not valid: the call reports nothing of
	// its own and leaves a null-instance error and a nil result.
	memdelete(obj);
	ErrorCapture capture;
	for (const Callable &c : { poke, bound }) {
		ret = 1;
		ce.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		ce.argument = 3;
		ce.expected = 4;
		c.callp(nullptr, 0, ret, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
		EXPECT_EQ(ce.argument, 0);
		EXPECT_EQ(ce.expected, 0);
		EXPECT_EQ(ret.get_type(), Variant::NIL);
	}
	EXPECT_TRUE(capture.errors.empty());

	// A plain function needs no object.
	ce = Callable::CallError();
	callable_mp_static(&MpTarget::static_sum).callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
}
