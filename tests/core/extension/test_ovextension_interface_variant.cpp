// The interface functions for values, called as a library calls them: looked
// up by name and cast to the types of the C header.

#include "core/extension/ovextension.h"
#include "core/extension/ovextension_interface.h"
#include "core/math/transform_3d.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

Array values_array(std::initializer_list<Variant> p_elements) {
	Array array;
	for (const Variant &element : p_elements) {
		array.push_back(element);
	}
	return array;
}

template <typename T>
T values_proc(const char *p_name) {
	return reinterpret_cast<T>(ovextension_get_proc_address(p_name));
}

// Raw storage as a library hands it over: not a value yet, filled with a
// pattern that is neither a valid value nor zero.
struct alignas(16) ValuesRawStorage {
	uint8_t bytes[64];
	ValuesRawStorage() { memset(bytes, 0xAB, sizeof(bytes)); }
	Variant *variant() { return reinterpret_cast<Variant *>(bytes); }
	template <typename T>
	T *as() { return reinterpret_cast<T *>(bytes); }
};

class OVExtensionValues : public ::testing::Test {
protected:
	void SetUp() override { OVExtension::initialize_interface(); }
	void TearDown() override { OVExtension::finalize_interface(); }
};

} // namespace

TEST_F(OVExtensionValues, ConversionLookupsRefuseTypesWithoutFunctions) {
	auto from_type = values_proc<OVExtensionInterfaceGetVariantFromTypeConstructor>("get_variant_from_type_constructor");
	auto to_type = values_proc<OVExtensionInterfaceGetVariantToTypeConstructor>("get_variant_to_type_constructor");
	auto internal_getter = values_proc<OVExtensionInterfaceVariantGetPtrInternalGetter>("variant_get_ptr_internal_getter");

	for (int32_t type = 1; type < Variant::VARIANT_MAX; type++) {
		EXPECT_NE(from_type(type), nullptr) << type;
		EXPECT_NE(to_type(type), nullptr) << type;
		EXPECT_NE(internal_getter(type), nullptr) << type;
	}
	for (int32_t type : { 0, (int32_t)Variant::VARIANT_MAX, -1, 1000, INT32_MIN }) {
		ErrorCapture capture;
		EXPECT_EQ(from_type(type), nullptr) << type;
		EXPECT_EQ(to_type(type), nullptr) << type;
		EXPECT_EQ(internal_getter(type), nullptr) << type;
		ASSERT_EQ(capture.errors.size(), 3u) << type;
		EXPECT_EQ(capture.errors[0].function, "ovextension_get_variant_from_type_constructor");
		EXPECT_EQ(capture.errors[0].file, "core/extension/ovextension_interface.cpp");
		EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: nullptr");
		EXPECT_EQ(capture.errors[0].message, "Getting Variant conversion function with invalid type");
		EXPECT_EQ(capture.errors[1].message, "Getting Variant conversion function with invalid type");
		EXPECT_EQ(capture.errors[2].message, "Getting Variant get internal pointer function with invalid type.");
	}
}

// Each value goes into raw storage through its type's conversion and comes
// back out through the other one; the native value must survive both ways.
TEST_F(OVExtensionValues, ConversionFunctionsRoundTripThroughRawStorage) {
	auto from_type = values_proc<OVExtensionInterfaceGetVariantFromTypeConstructor>("get_variant_from_type_constructor");
	auto to_type = values_proc<OVExtensionInterfaceGetVariantToTypeConstructor>("get_variant_to_type_constructor");

	PackedByteArray bytes;
	bytes.push_back(7);
	bytes.push_back(9);
	const Variant values[] = { Variant(true), Variant(int64_t(-5) << 40), Variant(2.5), Variant("text"), Variant(Vector3(1, 2, 3)),
		Variant(Transform3D(Basis(), Vector3(4, 5, 6))), Variant(StringName("name")), Variant(bytes), Variant(values_array({ 1, "a" })) };
	for (const Variant &value : values) {
		const int32_t type = (int32_t)value.get_type();
		ValuesRawStorage native;
		to_type(type)(native.bytes, const_cast<Variant *>(&value));
		ValuesRawStorage back;
		from_type(type)(back.bytes, native.bytes);
		EXPECT_EQ(back.variant()->get_type(), value.get_type());
		EXPECT_TRUE(back.variant()->hash_compare(value)) << value.stringify().utf8().get_data();
		back.variant()->~Variant();
		// The native value is destroyed as the library would, through the type's destructor.
		Variant::PtrDestructor destructor = Variant::get_ptr_destructor(value.get_type());
		if (destructor) {
			destructor(native.bytes);
		}
	}
}

TEST_F(OVExtensionValues, ConversionToNativeWritesIntoRawStorage) {
	auto to_type = values_proc<OVExtensionInterfaceGetVariantToTypeConstructor>("get_variant_to_type_constructor");

	// A bool is the value's truth value, written as one byte 0 or 1.
	struct BoolCase {
		Variant value;
		uint8_t expected;
	};
	const BoolCase bool_cases[] = { { Variant(5), 1 }, { Variant(0), 0 }, { Variant(""), 0 }, { Variant("a"), 1 }, { Variant(), 0 } };
	for (const BoolCase &c : bool_cases) {
		ValuesRawStorage native;
		to_type(Variant::BOOL)(native.bytes, const_cast<Variant *>(&c.value));
		EXPECT_EQ(native.bytes[0], c.expected) << c.value.stringify().utf8().get_data();
	}

	// A String built over garbage: the garbage is not released first.
	Variant five(5);
	ValuesRawStorage text;
	to_type(Variant::STRING)(text.bytes, &five);
	EXPECT_EQ(*text.as<String>(), String("5"));
	text.as<String>()->~String();

	// An object pointer is written unchecked, null for every other type.
	RefCounted *object = memnew(RefCounted);
	Variant holder(object);
	ValuesRawStorage pointer;
	to_type(Variant::OBJECT)(pointer.bytes, &holder);
	EXPECT_EQ(*pointer.as<Object *>(), object);
	to_type(Variant::OBJECT)(pointer.bytes, &five);
	EXPECT_EQ(*pointer.as<Object *>(), nullptr);
}

TEST_F(OVExtensionValues, InternalGettersPointIntoThePayload) {
	auto internal_getter = values_proc<OVExtensionInterfaceVariantGetPtrInternalGetter>("variant_get_ptr_internal_getter");

	Variant number(int64_t(42));
	EXPECT_EQ(internal_getter(Variant::INT)(&number), reinterpret_cast<uint8_t *>(&number) + 8);

	RefCounted *object = memnew(RefCounted);
	Variant holder(object);
	EXPECT_EQ(internal_getter(Variant::OBJECT)(&holder), reinterpret_cast<uint8_t *>(&holder) + 16);
	EXPECT_EQ(*reinterpret_cast<Object **>(internal_getter(Variant::OBJECT)(&holder)), object);

	// A packed array is reached inside its shared holder: a write is seen by every copy.
	PackedByteArray bytes;
	bytes.push_back(1);
	Variant first(bytes);
	Variant second = first;
	PackedByteArray *array = reinterpret_cast<PackedByteArray *>(internal_getter(Variant::PACKED_BYTE_ARRAY)(&first));
	array->set(0, 200);
	bool valid = false;
	bool oob = false;
	EXPECT_EQ(int(second.get_indexed(0, valid, oob)), 200);

	Transform3D xform(Basis(), Vector3(1, 2, 3));
	Variant pooled(xform);
	EXPECT_EQ(*reinterpret_cast<Transform3D *>(internal_getter(Variant::TRANSFORM3D)(&pooled)), xform);
}

TEST_F(OVExtensionValues, CopyAndDestroyBalanceReferences) {
	auto new_copy = values_proc<OVExtensionInterfaceVariantNewCopy>("variant_new_copy");
	auto new_nil = values_proc<OVExtensionInterfaceVariantNewNil>("variant_new_nil");
	auto destroy = values_proc<OVExtensionInterfaceVariantDestroy>("variant_destroy");

	Variant packed(PackedInt32Array({ 1, 2, 3 }));
	const Variant::PackedArrayRefBase *holder = VariantInternal::get_packed_holder(&packed);
	ValuesRawStorage copy;
	new_copy(copy.bytes, &packed);
	EXPECT_EQ(holder->refcount.get(), 2u);
	EXPECT_TRUE(copy.variant()->hash_compare(packed));
	destroy(copy.bytes);
	EXPECT_EQ(holder->refcount.get(), 1u);

	ValuesRawStorage nil;
	new_nil(nil.bytes);
	const uint8_t zeros[24] = {};
	EXPECT_EQ(memcmp(nil.bytes, zeros, sizeof(zeros)), 0);
}

// The validity flag is written whatever happens, also for an operator that
// does not exist (the library's flag starts out as "valid" here).
TEST_F(OVExtensionValues, EvaluateAlwaysWritesItsValidFlag) {
	auto evaluate = values_proc<OVExtensionInterfaceVariantEvaluate>("variant_evaluate");

	struct Case {
		int32_t op;
		Variant a;
		Variant b;
		bool valid;
		Variant result;
		int reports;
	};
	const Case cases[] = {
		{ Variant::OP_ADD, Variant(2), Variant(3), true, Variant(5), 0 },
		{ Variant::OP_ADD, Variant(2), Variant(Dictionary()), false, Variant(), 0 },
		{ -1, Variant(2), Variant(3), false, Variant(), 1 },
		{ Variant::OP_MAX, Variant(2), Variant(3), false, Variant(), 1 },
		{ INT32_MAX, Variant(2), Variant(3), false, Variant(), 1 },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		ValuesRawStorage result;
		OVExtensionBool valid = 0x5A;
		evaluate(c.op, &c.a, &c.b, result.bytes, &valid);
		EXPECT_EQ(valid, c.valid ? 1 : 0) << c.op;
		EXPECT_EQ(result.variant()->get_type(), c.result.get_type()) << c.op;
		EXPECT_TRUE(result.variant()->hash_compare(c.result)) << c.op;
		EXPECT_EQ((int)capture.errors.size(), c.reports) << c.op;
		result.variant()->~Variant();
	}
}

// Types, operators and counts from a library are checked before they reach a
// table or are narrowed: each bad one is refused with a report.
TEST_F(OVExtensionValues, OutOfRangeTypesOperatorsAndCountsAreRefused) {
	auto evaluator = values_proc<OVExtensionInterfaceVariantGetPtrOperatorEvaluator>("variant_get_ptr_operator_evaluator");
	auto can_convert = values_proc<OVExtensionInterfaceVariantCanConvert>("variant_can_convert");
	auto can_convert_strict = values_proc<OVExtensionInterfaceVariantCanConvertStrict>("variant_can_convert_strict");
	auto recursive_hash = values_proc<OVExtensionInterfaceVariantRecursiveHash>("variant_recursive_hash");
	auto destructor = values_proc<OVExtensionInterfaceVariantGetPtrDestructor>("variant_get_ptr_destructor");
	auto constructor = values_proc<OVExtensionInterfaceVariantGetPtrConstructor>("variant_get_ptr_constructor");
	auto indexed_getter = values_proc<OVExtensionInterfaceVariantGetPtrIndexedGetter>("variant_get_ptr_indexed_getter");
	auto keyed_checker = values_proc<OVExtensionInterfaceVariantGetPtrKeyedChecker>("variant_get_ptr_keyed_checker");
	auto setter = values_proc<OVExtensionInterfaceVariantGetPtrSetter>("variant_get_ptr_setter");
	auto has_member = values_proc<OVExtensionInterfaceVariantHasMember>("variant_has_member");

	// Sanity: the same functions answer for types that exist.
	EXPECT_NE(evaluator(Variant::OP_ADD, Variant::INT, Variant::INT), nullptr);
	EXPECT_TRUE(can_convert(Variant::INT, Variant::FLOAT));
	EXPECT_NE(constructor(Variant::VECTOR3, 0), nullptr);

	const StringName x("x");
	Array self_holding;
	self_holding.push_back(1);
	Variant array_value(self_holding);
	struct Case {
		const char *name;
		std::function<bool()> refused;
	};
	const Case cases[] = {
		{ "operator -1", [&] { return evaluator(-1, Variant::INT, Variant::INT) == nullptr; } },
		{ "operator OP_MAX", [&] { return evaluator(Variant::OP_MAX, Variant::INT, Variant::INT) == nullptr; } },
		{ "evaluator type 39", [&] { return evaluator(Variant::OP_ADD, Variant::VARIANT_MAX, Variant::INT) == nullptr; } },
		{ "evaluator type -1", [&] { return evaluator(Variant::OP_ADD, Variant::INT, -1) == nullptr; } },
		// Without the check, a type converts to itself and to NIL even when it does not exist.
		{ "can_convert 39 to 39", [&] { return !can_convert(Variant::VARIANT_MAX, Variant::VARIANT_MAX); } },
		{ "can_convert 1000 to NIL", [&] { return !can_convert(1000, Variant::NIL); } },
		{ "can_convert_strict -1 to -1", [&] { return !can_convert_strict(-1, -1); } },
		{ "recursive_hash depth -1", [&] { return recursive_hash(&array_value, -1) == 0; } },
		{ "recursive_hash depth 2^32", [&] { return recursive_hash(&array_value, int64_t(1) << 32) == 0; } },
		{ "destructor type 39", [&] { return destructor(Variant::VARIANT_MAX) == nullptr; } },
		{ "constructor type -1", [&] { return constructor(-1, 0) == nullptr; } },
		{ "constructor index -1", [&] { return constructor(Variant::VECTOR3, -1) == nullptr; } },
		{ "constructor index 1000", [&] { return constructor(Variant::VECTOR3, 1000) == nullptr; } },
		{ "indexed getter type 39", [&] { return indexed_getter(Variant::VARIANT_MAX) == nullptr; } },
		{ "keyed checker type -5", [&] { return keyed_checker(-5) == nullptr; } },
		{ "member setter type 1000", [&] { return setter(1000, &x) == nullptr; } },
		{ "has_member type 39", [&] { return !has_member(Variant::VARIANT_MAX, &x); } },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_TRUE(c.refused()) << c.name;
		EXPECT_EQ(capture.errors.size(), 1u) << c.name;
	}
}

// A count that is negative or does not fit the engine's int calls nothing and
// says so in the call error.
TEST_F(OVExtensionValues, CallsRefuseArgumentCountsTheEngineCannotHold) {
	auto call = values_proc<OVExtensionInterfaceVariantCall>("variant_call");
	auto call_static = values_proc<OVExtensionInterfaceVariantCallStatic>("variant_call_static");
	auto construct = values_proc<OVExtensionInterfaceVariantConstruct>("variant_construct");

	Array array;
	Variant self(array);
	const StringName push_back("push_back");
	const Variant element(7);
	const OVExtensionConstVariantPtr args[] = { &element };

	struct Case {
		int64_t count;
		uint32_t error;
		int32_t expected;
	};
	const Case cases[] = {
		{ -1, OVEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS, 0 },
		{ INT64_MIN, OVEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS, 0 },
		// Narrowed to an int this would be a count of 1.
		{ (int64_t(1) << 32) + 1, OVEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS, INT32_MAX },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		OVExtensionCallError error = { 0xFFFF, -9, -9 };
		ValuesRawStorage result;
		call(&self, &push_back, args, c.count, result.bytes, &error);
		EXPECT_EQ(error.error, c.error) << c.count;
		EXPECT_EQ(error.expected, c.expected) << c.count;
		EXPECT_EQ(result.variant()->get_type(), Variant::NIL);
		EXPECT_EQ(array.size(), 0) << c.count;

		error = {};
		call_static(Variant::VECTOR3, &push_back, args, c.count, result.bytes, &error);
		EXPECT_EQ(error.error, c.error) << c.count;

		error = {};
		construct(Variant::VECTOR3, result.bytes, args, c.count, &error);
		EXPECT_EQ(error.error, c.error) << c.count;
		EXPECT_EQ(result.variant()->get_type(), Variant::NIL);
		EXPECT_EQ(capture.errors.size(), 3u) << c.count;
	}

	// The same call with a sound count goes through and clears the record.
	OVExtensionCallError error = { 0xFFFF, -9, -9 };
	ValuesRawStorage result;
	call(&self, &push_back, args, 1, result.bytes, &error);
	EXPECT_EQ(error.error, (uint32_t)OVEXTENSION_CALL_OK);
	EXPECT_EQ(array.size(), 1);
	call(&self, &push_back, args, 1, result.bytes, nullptr);
	EXPECT_EQ(array.size(), 2);

	// Unknown methods and types come back through the call error.
	const StringName missing("no_such_method");
	call(&self, &missing, nullptr, 0, result.bytes, &error);
	EXPECT_EQ(error.error, (uint32_t)OVEXTENSION_CALL_ERROR_INVALID_METHOD);
	error = {};
	call_static(1000, &push_back, nullptr, 0, result.bytes, &error);
	EXPECT_EQ(error.error, (uint32_t)OVEXTENSION_CALL_ERROR_INVALID_METHOD);

	const Variant coords[] = { Variant(1.0), Variant(2.0), Variant(3.0) };
	const OVExtensionConstVariantPtr coord_args[] = { &coords[0], &coords[1], &coords[2] };
	construct(Variant::VECTOR3, result.bytes, coord_args, 3, &error);
	EXPECT_EQ(error.error, (uint32_t)OVEXTENSION_CALL_OK);
	EXPECT_EQ(Vector3(*result.variant()), Vector3(1, 2, 3));
}

// The built-in method look-up compares the low 32 bits of the hash only, and
// reports every failure.
TEST_F(OVExtensionValues, BuiltinMethodLookupComparesTheLowHashBits) {
	auto lookup = values_proc<OVExtensionInterfaceVariantGetPtrBuiltinMethod>("variant_get_ptr_builtin_method");
	const StringName size("size");
	const uint32_t hash = Variant::get_builtin_method_hash(Variant::ARRAY, size);

	OVExtensionPtrBuiltInMethod method = lookup(Variant::ARRAY, &size, hash);
	ASSERT_NE(method, nullptr);
	Array array = values_array({ 1, 2, 3 });
	int64_t count = 0;
	method(&array, nullptr, &count, 0);
	EXPECT_EQ(count, 3);
	EXPECT_EQ(lookup(Variant::ARRAY, &size, (int64_t)(0xFFFFFFFF00000000ull | hash)), method);

	for (int attempt = 0; attempt < 2; attempt++) {
		ErrorCapture capture;
		EXPECT_EQ(lookup(Variant::ARRAY, &size, hash ^ 1u), nullptr);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Error getting method size, missing or hash mismatch.");
		EXPECT_EQ(capture.errors[0].function, "ovextension_variant_get_ptr_builtin_method");
	}
	ErrorCapture capture;
	EXPECT_EQ(lookup(Variant::VARIANT_MAX, &size, hash), nullptr);
	EXPECT_FALSE(capture.errors.empty());
}

// The utility look-up compares the whole 64-bit hash and reports only the
// first mismatch of the process; run in a child process of its own, so that
// the first mismatch is this test's.
TEST_F(OVExtensionValues, UtilityLookupReportsTheFirstMismatchOnly) {
	auto check = [] {
		auto lookup = values_proc<OVExtensionInterfaceVariantGetPtrUtilityFunction>("variant_get_ptr_utility_function");
		const StringName sqrt_name("sqrt");
		const uint32_t hash = Variant::get_utility_function_hash(sqrt_name);
		int failures = 0;
		OVExtensionPtrUtilityFunction sqrt_function = lookup(&sqrt_name, hash);
		failures += sqrt_function == nullptr;
		if (sqrt_function) {
			const double in = 9.0;
			const void *args[] = { &in };
			double out = 0;
			sqrt_function(&out, args, 1);
			failures += out != 3.0;
		}
		{
			ErrorCapture capture;
			// Upper bits set: no match, also with the right low bits.
			failures += lookup(&sqrt_name, (int64_t)((1ull << 32) | hash)) != nullptr;
			failures += count_text(capture, "Error getting utility function sqrt, hash mismatch.") != 1;
			failures += lookup(&sqrt_name, hash ^ 1u) != nullptr;
			failures += capture.errors.size() != 1;
		}
		failures += lookup(&sqrt_name, hash) != sqrt_function;
		exit(failures);
	};
	EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}

TEST_F(OVExtensionValues, AccessWritesItsFlagsAndBuildsResults) {
	auto set_indexed = values_proc<OVExtensionInterfaceVariantSetIndexed>("variant_set_indexed");
	auto get_indexed = values_proc<OVExtensionInterfaceVariantGetIndexed>("variant_get_indexed");
	auto get_named = values_proc<OVExtensionInterfaceVariantGetNamed>("variant_get_named");
	auto set_keyed = values_proc<OVExtensionInterfaceVariantSetKeyed>("variant_set_keyed");
	auto has_key = values_proc<OVExtensionInterfaceVariantHasKey>("variant_has_key");
	auto get = values_proc<OVExtensionInterfaceVariantGet>("variant_get");

	Variant array(values_array({ 10, 20 }));
	const Variant value(30);
	OVExtensionBool valid = 0x5A;
	OVExtensionBool oob = 0x5A;
	set_indexed(&array, 5, &value, &valid, &oob);
	EXPECT_EQ(valid, 0);
	EXPECT_EQ(oob, 1);
	set_indexed(&array, -1, &value, &valid, &oob);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(oob, 0);

	ValuesRawStorage result;
	get_indexed(&array, 1, result.bytes, &valid, &oob);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(int(*result.variant()), 30);
	result.variant()->~Variant();

	Variant vector(Vector3(1, 2, 3));
	const StringName z("z");
	const StringName w("w");
	get_named(&vector, &z, result.bytes, &valid);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(double(*result.variant()), 3.0);
	get_named(&vector, &w, result.bytes, &valid);
	EXPECT_EQ(valid, 0);

	Variant dictionary(Dictionary{});
	const Variant key("k");
	set_keyed(&dictionary, &key, &value, &valid);
	EXPECT_EQ(valid, 1);
	EXPECT_TRUE(has_key(&dictionary, &key, &valid));
	EXPECT_EQ(valid, 1);
	get(&dictionary, &key, result.bytes, &valid);
	EXPECT_EQ(int(*result.variant()), 30);
	result.variant()->~Variant();
	// Keyed access on a type without keys.
	has_key(&vector, &key, &valid);
	EXPECT_EQ(valid, 0);
}

TEST_F(OVExtensionValues, IterationVisitsEveryElement) {
	auto iter_init = values_proc<OVExtensionInterfaceVariantIterInit>("variant_iter_init");
	auto iter_next = values_proc<OVExtensionInterfaceVariantIterNext>("variant_iter_next");
	auto iter_get = values_proc<OVExtensionInterfaceVariantIterGet>("variant_iter_get");

	Variant array(values_array({ "a", "b", "c" }));
	ValuesRawStorage iter;
	OVExtensionBool valid = 0;
	std::vector<std::string> seen;
	for (bool more = iter_init(&array, iter.bytes, &valid); more; more = iter_next(&array, iter.bytes, &valid)) {
		ValuesRawStorage element;
		iter_get(&array, iter.bytes, element.bytes, &valid);
		seen.push_back(String(*element.variant()).utf8().get_data());
		element.variant()->~Variant();
	}
	iter.variant()->~Variant();
	EXPECT_EQ(seen, (std::vector<std::string>{ "a", "b", "c" }));

	Variant nothing;
	valid = 0x5A;
	EXPECT_FALSE(iter_init(&nothing, iter.bytes, &valid));
	EXPECT_EQ(valid, 0);
}

TEST_F(OVExtensionValues, QueriesAnswerFromTheValue) {
	auto instance_id = values_proc<OVExtensionInterfaceVariantGetObjectInstanceId>("variant_get_object_instance_id");
	auto type_name = values_proc<OVExtensionInterfaceVariantGetTypeName>("variant_get_type_name");
	auto constant = values_proc<OVExtensionInterfaceVariantGetConstantValue>("variant_get_constant_value");
	auto hash_compare = values_proc<OVExtensionInterfaceVariantHashCompare>("variant_hash_compare");
	auto hash = values_proc<OVExtensionInterfaceVariantHash>("variant_hash");

	Object *object = memnew(Object);
	const uint64_t id = (uint64_t)object->get_instance_id();
	Variant holder(object);
	Variant id_as_int((int64_t)id);
	EXPECT_EQ(instance_id(&holder), id);
	EXPECT_EQ(instance_id(&id_as_int), 0u);
	memdelete(object);
	// The stored id, also once the object is gone.
	EXPECT_EQ(instance_id(&holder), id);

	ValuesRawStorage name;
	type_name(Variant::VECTOR3, name.bytes);
	EXPECT_EQ(*name.as<String>(), String("Vector3"));
	name.as<String>()->~String();
	type_name(1000, name.bytes);
	EXPECT_TRUE(name.as<String>()->is_empty());
	name.as<String>()->~String();

	const StringName axis_z("AXIS_Z");
	const StringName missing("NO_SUCH_CONSTANT");
	ValuesRawStorage value;
	constant(Variant::VECTOR3, &axis_z, value.bytes);
	EXPECT_EQ(int(*value.variant()), 2);
	constant(Variant::VECTOR3, &missing, value.bytes);
	EXPECT_EQ(value.variant()->get_type(), Variant::INT);
	EXPECT_EQ(int(*value.variant()), -1);

	// Two NaN floats compare equal; the hash is a 32-bit value.
	Variant nan_a(NAN);
	Variant nan_b(NAN);
	EXPECT_TRUE(hash_compare(&nan_a, &nan_b));
	Variant text("abc");
	EXPECT_EQ((uint64_t)hash(&text), (uint64_t)text.hash());
}
