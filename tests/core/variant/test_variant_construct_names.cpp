// The name, signal and callable constructor entries called directly, and the
// release of what a built-in method callable holds.

#include "core/variant/variant_construct.h"

#include "core/object/ref_counted.h"
#include "core/variant/variant_callable.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

using CNCallError = Callable::CallError;

// A failed record, so that a success must overwrite it.
CNCallError cn_failed_error() {
	CNCallError error;
	error.error = CNCallError::CALL_ERROR_INVALID_ARGUMENT;
	error.argument = 3;
	error.expected = 7;
	return error;
}

} // namespace

// Each entry makes its result hold the target type (releasing what it held)
// and converts its one argument; any argument is accepted.
TEST(VariantConstructNames, NameAndSignalFromOneValue) {
	struct Case {
		const char *what;
		void (*construct)(Variant &, const Variant **, CNCallError &);
		Variant argument;
		Variant result;
	};
	Object *object = memnew(Object);
	const Signal signal(object, "changed");
	const Case cases[] = {
		{ "name from a name", VariantConstructor<StringName, StringName>::construct, StringName("a"), StringName("a") },
		{ "name from a text, as a name", VariantConstructor<StringName, StringName>::construct, "b", StringName("b") },
		{ "name from an int, as a name", VariantConstructor<StringName, StringName>::construct, 5, StringName() },
		{ "name from an int, as a text", VariantConstructor<StringName, String>::construct, 5, StringName("5") },
		{ "name from a vector, as a text", VariantConstructor<StringName, String>::construct, Vector2(1, 2), StringName(Variant(Vector2(1, 2)).stringify()) },
		{ "signal from a signal", VariantConstructor<Signal, Signal>::construct, signal, signal },
		{ "signal from an int", VariantConstructor<Signal, Signal>::construct, 3, Signal() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Variant result = Array({ 1 }); // Holds memory, released by the entry.
		const Variant *args[1] = { &c.argument };
		CNCallError error = cn_failed_error();
		c.construct(result, args, error);
		EXPECT_EQ(error.error, CNCallError::CALL_OK);
		EXPECT_EQ(result.get_type(), c.result.get_type());
		EXPECT_TRUE(result == c.result) << to_std(result.stringify());
	}

	// The validated forms copy or intern their typed argument.
	const Variant text = "c";
	const Variant *args[1] = { &text };
	Variant result = 1;
	VariantConstructor<StringName, String>::validated_construct(&result, args);
	EXPECT_EQ(result.get_type(), Variant::STRING_NAME);
	EXPECT_EQ(result.operator StringName(), StringName("c"));
	const Variant signal_value = signal;
	args[0] = &signal_value;
	VariantConstructor<Signal, Signal>::validated_construct(&result, args);
	EXPECT_TRUE(result.operator Signal() == signal);
	memdelete(object);
}

// The pointer forms pass null objects on: an object reference becomes null,
// a signal of no object is reported by the signal's own constructor.
TEST(VariantConstructNames, PointerFormsWithNullObjects) {
	Object *result_object = reinterpret_cast<Object *>(uintptr_t(0x10));
	const void *null_argument[1] = { nullptr };
	VariantConstructorObject::ptr_construct(&result_object, null_argument);
	EXPECT_EQ(result_object, nullptr);

	ErrorCapture capture;
	Object *null_object = nullptr;
	const StringName name("changed");
	const void *args[2] = { &null_object, &name };
	alignas(Signal) uint8_t mem[sizeof(Signal)];
	VariantConstructorSignalArgs::ptr_construct(mem, args);
	Signal *signal = reinterpret_cast<Signal *>(mem);
	EXPECT_TRUE(signal->is_null());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Object argument to Signal constructor must be non-null.");
	signal->~Signal();

	// With an object: its id and the name.
	Object *object = memnew(Object);
	args[0] = &object;
	VariantConstructorSignalArgs::ptr_construct(mem, args);
	EXPECT_EQ(signal->get_object_id(), object->get_instance_id());
	EXPECT_EQ(signal->get_name(), name);
	signal->~Signal();
	memdelete(object);
}

// Destroying a method callable releases the array it holds.
TEST(VariantConstructNames, MethodCallableReleasesItsValue) {
	Ref<RefCounted> counted;
	counted.instantiate();
	PackedInt32Array values = { 1, 2 };
	{
		// The only holder of an array that holds the object.
		const Callable on_array_of_object(memnew(VariantCallable(Variant(Array({ Variant(counted.ptr()) })), "size")));
		const Callable on_array(memnew(VariantCallable(Variant(values), "size")));
		EXPECT_EQ(counted->get_reference_count(), 2);
	}
	EXPECT_EQ(counted->get_reference_count(), 1);
	// The array's buffer is no longer shared: a write keeps it in place.
	const int32_t *before = values.ptr();
	values.set(0, 5);
	EXPECT_EQ(values.ptr(), before);
}
