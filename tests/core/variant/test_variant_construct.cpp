// Construction of values by type: the constructor table and its queries, the
// choice of a constructor for an argument list, the three call forms of every
// built-in constructor, and their call-error records.

#include "core/variant/variant_construct.h"

#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/list.h"
#include "core/variant/variant_type_list.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

typedef Callable::CallError CE;

class VariantConstruct : public ::testing::Test {};

// A record that a previous call left failed.
CE stale_record() {
	CE ce;
	ce.error = CE::CALL_ERROR_TOO_MANY_ARGUMENTS;
	ce.argument = 9;
	ce.expected = 9;
	return ce;
}

std::string type_name(Variant::Type p_type) {
	return to_std(Variant::get_type_name(p_type));
}

// "name: Type, name: Type" of one registered constructor, from the queries.
std::string signature(Variant::Type p_type, int p_constructor) {
	std::string s;
	const int count = Variant::get_constructor_argument_count(p_type, p_constructor);
	for (int i = 0; i < count; i++) {
		if (i > 0) {
			s += ", ";
		}
		s += to_std(Variant::get_constructor_argument_name(p_type, p_constructor, i)) + ": " + type_name(Variant::get_constructor_argument_type(p_type, p_constructor, i));
	}
	return s;
}

Variant construct(Variant::Type p_type, const std::vector<Variant> &p_args, CE &r_error, const Variant &p_initial = Variant()) {
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : p_args) {
		ptrs.push_back(&arg);
	}
	Variant result = p_initial;
	Variant::construct(p_type, result, ptrs.data(), (int)ptrs.size(), r_error);
	return result;
}

Variant validated(Variant::Type p_type, int p_constructor, const std::vector<Variant> &p_args, const Variant &p_initial = Variant()) {
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : p_args) {
		ptrs.push_back(&arg);
	}
	Variant result = p_initial;
	Variant::get_validated_constructor(p_type, p_constructor)(&result, ptrs.data());
	return result;
}

// The plain value that the pointer form reads for an argument of a declared type.
const void *plain_arg(Variant::Type p_declared, const Variant &p_value) {
	if (p_declared == Variant::NIL) {
		return &p_value; // Arguments that accept any value are Variants.
	}
	if (p_declared == Variant::OBJECT) {
		return &VariantInternal::get_obj_data(&p_value)->obj;
	}
	return VariantInternal::get_opaque_pointer(&p_value);
}

template <typename T>
Variant take_plain(void *p_mem) {
	T *value = reinterpret_cast<T *>(p_mem);
	Variant v(*value);
	value->~T();
	return v;
}

// The nil constructors construct a Variant.
template <>
Variant take_plain<void>(void *p_mem) {
	return take_plain<Variant>(p_mem);
}

// The plain value of an object is its pointer.
template <>
Variant take_plain<Object>(void *p_mem) {
	return Variant(*reinterpret_cast<Object **>(p_mem));
}

// The value that a pointer form constructed into raw storage, as a Variant.
Variant plain_to_variant(Variant::Type p_type, void *p_mem) {
	switch (p_type) {
#define TAKE_PLAIN(m_type, m_payload) \
	case Variant::m_type:             \
		return take_plain<m_payload>(p_mem);
		ORVEX_VARIANT_TYPES(TAKE_PLAIN)
#undef TAKE_PLAIN
		default:
			return Variant();
	}
}

Variant pointer_form(Variant::Type p_type, int p_constructor, const std::vector<Variant> &p_args) {
	std::vector<const void *> ptrs;
	for (int i = 0; i < (int)p_args.size(); i++) {
		ptrs.push_back(plain_arg(Variant::get_constructor_argument_type(p_type, p_constructor, i), p_args[i]));
	}
	alignas(16) uint8_t mem[64] = {};
	Variant::get_ptr_constructor(p_type, p_constructor)(mem, ptrs.data());
	return plain_to_variant(p_type, mem);
}

// Same type and same value (NaN equal to NaN; objects by id).
::testing::AssertionResult same_value(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() != p_b.get_type()) {
		return ::testing::AssertionFailure() << type_name(p_a.get_type()) << " vs " << type_name(p_b.get_type());
	}
	if (p_a.get_type() == Variant::OBJECT) {
		if (ObjectID(p_a) == ObjectID(p_b)) {
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << "different objects";
	}
	if (p_a.hash_compare(p_b)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << to_std(p_a.stringify()) << " vs " << to_std(p_b.stringify());
}

} // namespace

// The registered constructors of every type in index order, with their
// argument names and declared types. "Nil" declares an argument of any type.
TEST_F(VariantConstruct, RegistrationTable) {
	struct Row {
		Variant::Type type;
		std::vector<std::string> constructors;
	};
	const Row rows[] = {
		{ Variant::NIL, { "", "from: Nil" } },
		{ Variant::BOOL, { "", "from: bool", "from: int", "from: float" } },
		{ Variant::INT, { "", "from: int", "from: float", "from: bool", "from: String" } },
		{ Variant::FLOAT, { "", "from: float", "from: int", "from: bool", "from: String" } },
		{ Variant::STRING, { "", "from: String", "from: StringName", "from: NodePath" } },
		{ Variant::VECTOR2, { "", "from: Vector2", "from: Vector2i", "x: float, y: float" } },
		{ Variant::VECTOR2I, { "", "from: Vector2i", "from: Vector2", "x: int, y: int" } },
		{ Variant::RECT2, { "", "from: Rect2", "from: Rect2i", "position: Vector2, size: Vector2", "x: float, y: float, width: float, height: float" } },
		{ Variant::RECT2I, { "", "from: Rect2i", "from: Rect2", "position: Vector2i, size: Vector2i", "x: int, y: int, width: int, height: int" } },
		{ Variant::VECTOR3, { "", "from: Vector3", "from: Vector3i", "x: float, y: float, z: float" } },
		{ Variant::VECTOR3I, { "", "from: Vector3i", "from: Vector3", "x: int, y: int, z: int" } },
		{ Variant::TRANSFORM2D, { "", "from: Transform2D", "rotation: float, position: Vector2", "rotation: float, scale: Vector2, skew: float, position: Vector2", "x_axis: Vector2, y_axis: Vector2, origin: Vector2" } },
		{ Variant::VECTOR4, { "", "from: Vector4", "from: Vector4i", "x: float, y: float, z: float, w: float" } },
		{ Variant::VECTOR4I, { "", "from: Vector4i", "from: Vector4", "x: int, y: int, z: int, w: int" } },
		{ Variant::PLANE, { "", "from: Plane", "normal: Vector3", "normal: Vector3, d: float", "normal: Vector3, point: Vector3", "point1: Vector3, point2: Vector3, point3: Vector3", "a: float, b: float, c: float, d: float" } },
		{ Variant::QUATERNION, { "", "from: Quaternion", "from: Basis", "axis: Vector3, angle: float", "arc_from: Vector3, arc_to: Vector3", "x: float, y: float, z: float, w: float" } },
		{ Variant::AABB, { "", "from: AABB", "position: Vector3, size: Vector3" } },
		{ Variant::BASIS, { "", "from: Basis", "from: Quaternion", "axis: Vector3, angle: float", "x_axis: Vector3, y_axis: Vector3, z_axis: Vector3" } },
		{ Variant::TRANSFORM3D, { "", "from: Transform3D", "basis: Basis, origin: Vector3", "x_axis: Vector3, y_axis: Vector3, z_axis: Vector3, origin: Vector3", "from: Projection" } },
		{ Variant::PROJECTION, { "", "from: Projection", "from: Transform3D", "x_axis: Vector4, y_axis: Vector4, z_axis: Vector4, w_axis: Vector4" } },
		{ Variant::COLOR, { "", "from: Color", "from: Color, alpha: float", "r: float, g: float, b: float", "r: float, g: float, b: float, a: float", "code: String", "code: String, alpha: float" } },
		{ Variant::STRING_NAME, { "", "from: StringName", "from: String" } },
		{ Variant::NODE_PATH, { "", "from: NodePath", "from: String" } },
		{ Variant::RID, { "", "from: RID" } },
		{ Variant::OBJECT, { "", "from: Object", "from: Nil" } },
		{ Variant::CALLABLE, { "", "from: Callable", "object: Object, method: StringName" } },
		{ Variant::SIGNAL, { "", "from: Signal", "object: Object, signal: StringName" } },
		{ Variant::DICTIONARY, { "", "from: Dictionary", "base: Dictionary, key_type: int, key_class_name: StringName, key_script: Nil, value_type: int, value_class_name: StringName, value_script: Nil" } },
		{ Variant::ARRAY, { "", "from: Array", "base: Array, type: int, class_name: StringName, script: Nil", "from: PackedByteArray", "from: PackedInt32Array", "from: PackedInt64Array", "from: PackedFloat32Array", "from: PackedFloat64Array", "from: PackedStringArray", "from: PackedVector2Array", "from: PackedVector3Array", "from: PackedColorArray", "from: PackedVector4Array" } },
	};

	int total = 0;
	for (const Row &row : rows) {
		ASSERT_EQ(Variant::get_constructor_count(row.type), (int)row.constructors.size()) << type_name(row.type);
		for (int i = 0; i < (int)row.constructors.size(); i++) {
			EXPECT_EQ(signature(row.type, i), row.constructors[i]) << type_name(row.type) << " #" << i;
		}
		total += (int)row.constructors.size();
	}
	// Each packed array type: empty, copy, from an Array.
	for (int t = Variant::PACKED_BYTE_ARRAY; t < int(Variant::VARIANT_MAX); t++) {
		const Variant::Type type = (Variant::Type)t;
		ASSERT_EQ(Variant::get_constructor_count(type), 3) << type_name(type);
		EXPECT_EQ(signature(type, 0), "");
		EXPECT_EQ(signature(type, 1), "from: " + type_name(type));
		EXPECT_EQ(signature(type, 2), "from: Array");
		total += 3;
	}
	EXPECT_EQ(total, 159);
}

TEST_F(VariantConstruct, ConstructorList) {
	List<MethodInfo> list;
	list.push_back(MethodInfo("already there"));
	Variant::get_constructor_list(Variant::ARRAY, &list);
	ASSERT_EQ(list.size(), 14);
	EXPECT_EQ(list.front()->get().name, String("already there"));
	int index = -1;
	for (const MethodInfo &mi : list) {
		if (index >= 0) {
			EXPECT_EQ(mi.name, String("Array"));
			EXPECT_EQ(mi.return_val.type, Variant::ARRAY);
			EXPECT_EQ(mi.return_val.name, String());
			EXPECT_EQ(mi.return_val.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
			EXPECT_EQ(mi.flags, (uint32_t)METHOD_FLAGS_DEFAULT);
			EXPECT_EQ(mi.id, 0);
			EXPECT_TRUE(mi.default_arguments.is_empty());
			ASSERT_EQ(mi.arguments.size(), Variant::get_constructor_argument_count(Variant::ARRAY, index));
			for (int i = 0; i < mi.arguments.size(); i++) {
				EXPECT_EQ(mi.arguments[i].type, Variant::get_constructor_argument_type(Variant::ARRAY, index, i));
				EXPECT_EQ(mi.arguments[i].name, Variant::get_constructor_argument_name(Variant::ARRAY, index, i));
				EXPECT_EQ(mi.arguments[i].hint, PROPERTY_HINT_NONE);
				EXPECT_EQ(mi.arguments[i].usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
			}
		}
		index++;
	}
	const MethodInfo &typed = list.get(3);
	ASSERT_EQ(typed.arguments.size(), 4);
	EXPECT_EQ(typed.arguments[3].name, String("script"));
	EXPECT_EQ(typed.arguments[3].type, Variant::NIL);

	ErrorCapture capture;
	Variant::get_constructor_list(Variant::VARIANT_MAX, &list);
	EXPECT_EQ(list.size(), 14);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "get_constructor_list");
}

TEST_F(VariantConstruct, QueriesRefuseBadTypesAndIndices) {
	ErrorCapture capture;
	for (int bad_type : { -1, (int)Variant::VARIANT_MAX }) {
		const Variant::Type type = (Variant::Type)bad_type;
		capture.clear();
		EXPECT_EQ(Variant::get_constructor_count(type), -1);
		EXPECT_EQ(Variant::get_validated_constructor(type, 0), nullptr);
		EXPECT_EQ(Variant::get_ptr_constructor(type, 0), nullptr);
		EXPECT_EQ(Variant::get_constructor_argument_count(type, 0), -1);
		EXPECT_EQ(Variant::get_constructor_argument_type(type, 0, 0), Variant::VARIANT_MAX);
		EXPECT_EQ(Variant::get_constructor_argument_name(type, 0, 0), String());
		ASSERT_EQ(capture.errors.size(), 6u);
		for (const CapturedError &e : capture.errors) {
			EXPECT_EQ(e.error, "Index p_type = " + std::to_string((int64_t)type) + " is out of bounds (Variant::VARIANT_MAX = 39).");
			EXPECT_EQ(e.file, "core/variant/variant_construct.cpp");
		}
		EXPECT_EQ(capture.errors[0].function, "get_constructor_count");
	}

	for (int bad_index : { -1, 4 }) {
		capture.clear();
		EXPECT_EQ(Variant::get_validated_constructor(Variant::VECTOR2, bad_index), nullptr);
		EXPECT_EQ(Variant::get_ptr_constructor(Variant::VECTOR2, bad_index), nullptr);
		EXPECT_EQ(Variant::get_constructor_argument_count(Variant::VECTOR2, bad_index), -1);
		EXPECT_EQ(Variant::get_constructor_argument_type(Variant::VECTOR2, bad_index, 0), Variant::VARIANT_MAX);
		EXPECT_EQ(Variant::get_constructor_argument_name(Variant::VECTOR2, bad_index, 0), String());
		ASSERT_EQ(capture.errors.size(), 5u);
		for (const CapturedError &e : capture.errors) {
			EXPECT_EQ(e.error, "Index p_constructor = " + std::to_string(bad_index) + " is out of bounds ((int)construct_data[p_type].size() = 4).");
		}
	}

	// An argument index outside the names list.
	capture.clear();
	EXPECT_EQ(Variant::get_constructor_argument_name(Variant::VECTOR2, 3, 2), String());
	EXPECT_EQ(capture.errors.size(), 1u);
	capture.clear();
	EXPECT_EQ(Variant::get_constructor_argument_name(Variant::VECTOR2, 3, 1), String("y"));
	EXPECT_TRUE(capture.errors.empty());
}

// The argument-type query passes any argument index through to the kind.
TEST_F(VariantConstruct, ArgumentTypesOutsideTheArgumentList) {
	struct Case {
		Variant::Type type;
		int constructor;
		int argument;
		Variant::Type expected;
	};
	const Case cases[] = {
		{ Variant::VECTOR2, 3, 0, Variant::FLOAT },
		{ Variant::VECTOR2, 3, 2, Variant::NIL },
		{ Variant::VECTOR2, 3, -1, Variant::NIL },
		{ Variant::VECTOR2, 0, 0, Variant::NIL },
		{ Variant::INT, 4, 1, Variant::STRING },
		{ Variant::INT, 4, -1, Variant::STRING },
		{ Variant::NIL, 0, 0, Variant::NIL },
		{ Variant::NIL, 1, 3, Variant::NIL },
		{ Variant::OBJECT, 0, 0, Variant::NIL },
		{ Variant::OBJECT, 1, 5, Variant::OBJECT },
		{ Variant::OBJECT, 2, 0, Variant::NIL },
		{ Variant::CALLABLE, 2, 7, Variant::STRING_NAME },
		{ Variant::CALLABLE, 2, -1, Variant::STRING_NAME },
		{ Variant::SIGNAL, 2, 0, Variant::OBJECT },
		{ Variant::DICTIONARY, 2, 3, Variant::NIL },
		{ Variant::DICTIONARY, 2, 5, Variant::STRING_NAME },
		{ Variant::DICTIONARY, 2, 6, Variant::NIL },
		{ Variant::DICTIONARY, 2, -1, Variant::NIL },
		{ Variant::ARRAY, 2, 3, Variant::NIL },
		{ Variant::ARRAY, 2, -1, Variant::NIL },
		{ Variant::ARRAY, 3, 4, Variant::PACKED_BYTE_ARRAY },
		{ Variant::ARRAY, 12, -1, Variant::PACKED_VECTOR4_ARRAY },
		{ Variant::PACKED_COLOR_ARRAY, 2, 9, Variant::ARRAY },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Variant::get_constructor_argument_type(c.type, c.constructor, c.argument), c.expected)
				<< type_name(c.type) << " #" << c.constructor << " argument " << c.argument;
	}
}

// Construction by type picks the first constructor with the argument count
// whose declared types the arguments convert to strictly.
TEST_F(VariantConstruct, ConstructionByTypeChoosesAConstructor) {
	Object *object = memnew(Object);
	ErrorCapture capture;

	struct Case {
		const char *what;
		Variant::Type type;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ "no arguments: the default", Variant::TRANSFORM2D, {}, Transform2D() },
		{ "int arguments for float parameters", Variant::VECTOR2, { 1, 2 }, Vector2(1, 2) },
		{ "bool and float for int parameters", Variant::VECTOR2I, { true, 2.9 }, Vector2i(1, 2) },
		{ "int from a float", Variant::INT, { -3.99 }, -3 },
		{ "int from text", Variant::INT, { "12.7" }, 12 },
		{ "int from a StringName", Variant::INT, { StringName("-8") }, -8 },
		{ "float from text", Variant::FLOAT, { "2.5" }, 2.5 },
		{ "bool from a float", Variant::BOOL, { 0.5 }, true },
		{ "String from a StringName", Variant::STRING, { StringName("name") }, "name" },
		{ "String from a NodePath", Variant::STRING, { NodePath("/a/b:c") }, "/a/b:c" },
		{ "StringName from a NodePath", Variant::STRING_NAME, { NodePath("a/b") }, StringName("a/b") },
		{ "NodePath from a StringName", Variant::NODE_PATH, { StringName("a/b") }, NodePath("a/b") },
		{ "Nil from anything", Variant::NIL, { Variant() }, Variant() },
		{ "Object from nil", Variant::OBJECT, { Variant() }, Variant((Object *)nullptr) },
		{ "Object from an object", Variant::OBJECT, { object }, object },
		{ "Callable from nil and a String", Variant::CALLABLE, { Variant(), "m" }, Callable(ObjectID(), "m") },
		{ "Signal from an object and a name", Variant::SIGNAL, { object, StringName("s") }, Signal(object, "s") },
		{ "Color from RGB", Variant::COLOR, { 1, 0, 0 }, Color(1, 0, 0, 1) },
		{ "Color from an int", Variant::COLOR, { 0xff0000ff }, Variant(0xff0000ff).operator Color() },
		{ "Transform2D from a Transform3D", Variant::TRANSFORM2D, { Transform3D() }, Transform2D() },
		{ "Plane from a normal", Variant::PLANE, { Vector3(0, 0, 2) }, Plane(0, 0, 2, 0) },
		{ "Array from a packed array", Variant::ARRAY, { PackedByteArray({ 1, 255 }) }, Array({ 1, 255 }) },
		{ "packed array from an Array", Variant::PACKED_BYTE_ARRAY, { Array({ 300, -1 }) }, PackedByteArray({ 44, 255 }) },
	};
	for (const Case &c : cases) {
		CE ce = stale_record();
		const Variant result = construct(c.type, c.args, ce, Variant("previous"));
		EXPECT_EQ(ce.error, CE::CALL_OK) << c.what;
		EXPECT_TRUE(same_value(result, c.expected)) << c.what;
	}

	// A String becomes a Color through the copy constructor, which reads a
	// colour code or a colour name.
	CE ce;
	EXPECT_TRUE(same_value(construct(Variant::COLOR, { "red" }, ce), Color::named("red")));
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());

	memdelete(object);
}

TEST_F(VariantConstruct, ConstructionByTypeFailures) {
	ErrorCapture capture;
	struct Case {
		const char *what;
		Variant::Type type;
		std::vector<Variant> args;
		CE::Error error;
		int argument;
		int expected;
		bool result_kept;
	};
	const Case cases[] = {
		// No constructor takes the arguments: only the code changes.
		{ "too many arguments", Variant::VECTOR2, { 1, 2, 3 }, CE::CALL_ERROR_INVALID_METHOD, 9, 9, true },
		{ "int for a method name", Variant::CALLABLE, { Variant(), 5 }, CE::CALL_ERROR_INVALID_METHOD, 9, 9, true },
		{ "Vector2 for a Plane", Variant::PLANE, { Vector2() }, CE::CALL_ERROR_INVALID_METHOD, 9, 9, true },
		// A constructor is chosen and refuses the argument.
		{ "Nil from an int", Variant::NIL, { 5 }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::NIL, true },
		{ "int from a NodePath", Variant::INT, { NodePath("a") }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::STRING, true },
		{ "Object from an int", Variant::OBJECT, { 5 }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::NIL, false },
		{ "packed array from another", Variant::PACKED_BYTE_ARRAY, { PackedInt32Array() }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::ARRAY, true },
		{ "typed Array from a packed base", Variant::ARRAY, { PackedByteArray(), 2, "", Variant() }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::ARRAY, true },
		{ "typed Array with a float type", Variant::ARRAY, { Array(), 2.0, "", Variant() }, CE::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::INT, true },
		{ "typed Dictionary with String class names", Variant::DICTIONARY, { Dictionary(), 2, "", Variant(), 2, "", Variant() }, CE::CALL_ERROR_INVALID_ARGUMENT, 2, Variant::STRING_NAME, true },
		{ "typed Dictionary with a bool value type", Variant::DICTIONARY, { Dictionary(), 2, StringName(), Variant(), true, StringName(), Variant() }, CE::CALL_ERROR_INVALID_ARGUMENT, 4, Variant::INT, true },
	};
	for (const Case &c : cases) {
		CE ce = stale_record();
		const Variant result = construct(c.type, c.args, ce, Variant("previous"));
		EXPECT_EQ(ce.error, c.error) << c.what;
		EXPECT_EQ(ce.argument, c.argument) << c.what;
		EXPECT_EQ(ce.expected, c.expected) << c.what;
		if (c.result_kept) {
			EXPECT_TRUE(same_value(result, Variant("previous"))) << c.what;
		}
	}
	// Object from a non-nil value is reported, and the result is the null object all the same.
	CE ce;
	const Variant object = construct(Variant::OBJECT, { 5 }, ce, Variant("previous"));
	EXPECT_EQ(object.get_type(), Variant::OBJECT);
	EXPECT_TRUE(object.is_null());
	// Refusals are told through the record only.
	EXPECT_TRUE(capture.errors.empty());
}

// A type outside the table is reported, leaves the destination alone and is
// a failure in the record as well, so no caller takes the destination as built.
TEST_F(VariantConstruct, BadTypeIsAFailure) {
	ErrorCapture capture;
	for (int bad_type : { -1, (int)Variant::VARIANT_MAX, 1000 }) {
		capture.clear();
		CE ce;
		const Variant result = construct((Variant::Type)bad_type, { 1 }, ce, Variant(7));
		EXPECT_EQ(ce.error, CE::CALL_ERROR_INVALID_METHOD);
		EXPECT_TRUE(same_value(result, Variant(7)));
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "construct");
		EXPECT_EQ(capture.errors[0].error, "Index p_type = " + std::to_string((int64_t)(Variant::Type)bad_type) + " is out of bounds (Variant::VARIANT_MAX = 39).");
	}
}

// Every constructor in its three forms, given arguments of exactly its
// declared types: construction by type, the validated form and the pointer
// form build the same value.
TEST_F(VariantConstruct, ThreeFormsAgree) {
	Object *object = memnew(Object);

	auto sample = [&](Variant::Type p_type) -> Variant {
		switch (p_type) {
			case Variant::NIL:
				return Variant();
			case Variant::BOOL:
				return true;
			case Variant::INT:
				return -7;
			case Variant::FLOAT:
				return 2.75;
			case Variant::STRING:
				return "ff8000";
			case Variant::VECTOR2:
				return Vector2(1.5, -2.25);
			case Variant::VECTOR2I:
				return Vector2i(3, -4);
			case Variant::RECT2:
				return Rect2(1, 2, -3, 4);
			case Variant::RECT2I:
				return Rect2i(-1, 2, 3, 4);
			case Variant::VECTOR3:
				return Vector3(0.5, -1, 2);
			case Variant::VECTOR3I:
				return Vector3i(1, -2, 3);
			case Variant::TRANSFORM2D:
				return Transform2D(Vector2(0, 1), Vector2(-1, 0), Vector2(5, 6));
			case Variant::VECTOR4:
				return Vector4(1, 2, 3, 4.5);
			case Variant::VECTOR4I:
				return Vector4i(1, -2, 3, -4);
			case Variant::PLANE:
				return Plane(0, 1, 0, 2);
			case Variant::QUATERNION:
				return Quaternion(0, 0.6, 0, 0.8);
			case Variant::AABB:
				return ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6));
			case Variant::BASIS:
				return Basis(Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(0, -1, 0));
			case Variant::TRANSFORM3D:
				return Transform3D(Basis(Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(0, -1, 0)), Vector3(1, 2, 3));
			case Variant::PROJECTION:
				return Projection(Vector4(1, 0, 0, 0), Vector4(0, 2, 0, 0), Vector4(0, 0, 3, 0), Vector4(4, 5, 6, 1));
			case Variant::COLOR:
				return Color(0.25, 0.5, 0.75, 1);
			case Variant::STRING_NAME:
				return StringName("node");
			case Variant::NODE_PATH:
				return NodePath("a/b:c");
			case Variant::RID:
				return ::RID::from_uint64(42);
			case Variant::OBJECT:
				return object;
			case Variant::CALLABLE:
				return Callable(ObjectID(uint64_t(77)), "method");
			case Variant::SIGNAL:
				return Signal(ObjectID(uint64_t(77)), "changed");
			case Variant::DICTIONARY: {
				Dictionary d;
				d[1] = "one";
				return d;
			}
			case Variant::ARRAY:
				return Array({ 1, 2.5, "fff", true });
			case Variant::PACKED_BYTE_ARRAY:
				return PackedByteArray({ 1, 255 });
			case Variant::PACKED_INT32_ARRAY:
				return PackedInt32Array({ -1, 5 });
			case Variant::PACKED_INT64_ARRAY:
				return PackedInt64Array({ int64_t(1) << 40, -3 });
			case Variant::PACKED_FLOAT32_ARRAY:
				return PackedFloat32Array({ 0.1f, 2 });
			case Variant::PACKED_FLOAT64_ARRAY:
				return PackedFloat64Array({ 0.1, -2 });
			case Variant::PACKED_STRING_ARRAY:
				return PackedStringArray({ "a", "b" });
			case Variant::PACKED_VECTOR2_ARRAY:
				return PackedVector2Array({ Vector2(1, 2) });
			case Variant::PACKED_VECTOR3_ARRAY:
				return PackedVector3Array({ Vector3(1, 2, 3) });
			case Variant::PACKED_COLOR_ARRAY:
				return PackedColorArray({ Color(1, 0, 0, 0.5) });
			case Variant::PACKED_VECTOR4_ARRAY:
				return PackedVector4Array({ Vector4(1, 2, 3, 4) });
			default:
				return Variant();
		}
	};

	ErrorCapture capture;
	for (int t = 0; t < int(Variant::VARIANT_MAX); t++) {
		const Variant::Type type = (Variant::Type)t;
		for (int c = 0; c < Variant::get_constructor_count(type); c++) {
			std::vector<Variant> args;
			for (int i = 0; i < Variant::get_constructor_argument_count(type, c); i++) {
				args.push_back(sample(Variant::get_constructor_argument_type(type, c, i)));
			}
			// The typed containers get element types that fit their bases.
			if (type == Variant::ARRAY && c == 2) {
				args = { Array({ 1, 2.5 }), Variant::INT, StringName(), Variant() };
			} else if (type == Variant::DICTIONARY && c == 2) {
				Dictionary base;
				base[1] = 2.5;
				args = { base, Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant() };
			}
			const std::string what = type_name(type) + " #" + std::to_string(c);

			CE ce;
			const Variant checked = construct(type, args, ce, Variant("previous"));
			EXPECT_EQ(ce.error, CE::CALL_OK) << what;
			const Variant direct = validated(type, c, args, Variant("previous"));
			EXPECT_TRUE(same_value(checked, direct)) << what << ": checked vs validated";
			if (type != Variant::NIL || c != 0) { // The nil constructor has no pointer form.
				EXPECT_TRUE(same_value(checked, pointer_form(type, c, args))) << what << ": checked vs pointer";
			}
		}
	}
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());
	memdelete(object);
}

// Rows of the scalar, string and math types, through their validated forms.
TEST_F(VariantConstruct, ScalarAndMathRows) {
	struct Case {
		const char *what;
		Variant::Type type;
		int constructor;
		std::vector<Variant> args;
		Variant expected;
	};
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const Case cases[] = {
		{ "int from 3.99", Variant::INT, 2, { 3.99 }, 3 },
		{ "int from -3.99", Variant::INT, 2, { -3.99 }, -3 },
		{ "int from 1e300", Variant::INT, 2, { 1e300 }, INT64_MAX },
		{ "int from -1e300", Variant::INT, 2, { -1e300 }, INT64_MIN },
		{ "int from NaN", Variant::INT, 2, { nan }, 0 },
		{ "int from true", Variant::INT, 3, { true }, 1 },
		{ "bool from NaN", Variant::BOOL, 3, { nan }, true },
		{ "bool from -0.0", Variant::BOOL, 3, { -0.0 }, false },
		{ "bool from -5", Variant::BOOL, 2, { -5 }, true },
		{ "float from int", Variant::FLOAT, 2, { INT64_MAX }, 9223372036854775807.0 },
		{ "Vector2i wraps", Variant::VECTOR2I, 3, { int64_t(4294967301), -1 }, Vector2i(5, -1) },
		{ "Vector2i wraps to negative", Variant::VECTOR2I, 3, { int64_t(2147483648), 0 }, Vector2i(INT32_MIN, 0) },
		{ "Rect2i wraps", Variant::RECT2I, 4, { int64_t(4294967296), 1, 2, int64_t(-4294967297) }, Rect2i(0, 1, 2, -1) },
		{ "Vector2 rounds to 32 bits", Variant::VECTOR2, 3, { 0.1, 0.0 }, Vector2(0.1f, 0) },
		{ "Vector2i truncates", Variant::VECTOR2I, 2, { Vector2(-2.9, 2.9) }, Vector2i(-2, 2) },
		{ "Rect2 keeps a negative size", Variant::RECT2, 3, { Vector2(1, 2), Vector2(-3, -4) }, Rect2(1, 2, -3, -4) },
		{ "Plane through three points", Variant::PLANE, 5, { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) }, Plane(0, 0, -1, 0) },
		{ "Plane through three raised points", Variant::PLANE, 5, { Vector3(0, 0, 1), Vector3(0, 1, 1), Vector3(1, 0, 1) }, Plane(0, 0, 1, 1) },
		{ "Plane through points on a line", Variant::PLANE, 5, { Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2) }, Plane(0, 0, 0, 0) },
		{ "Plane from normal and point", Variant::PLANE, 4, { Vector3(0, 0, 2), Vector3(0, 0, 3) }, Plane(0, 0, 2, 6) },
		{ "Plane from four numbers", Variant::PLANE, 6, { 0.0, 0.0, 3.0, 1.0 }, Plane(0, 0, 3, 1) },
		{ "Quaternion from a zero axis", Variant::QUATERNION, 3, { Vector3(), 1.0 }, Quaternion(0, 0, 0, 0) },
		{ "Quaternion kept unnormalised", Variant::QUATERNION, 5, { 1.0, 2.0, 3.0, 4.0 }, Quaternion(1, 2, 3, 4) },
		{ "Basis from columns", Variant::BASIS, 4, { Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9) }, Basis(1, 4, 7, 2, 5, 8, 3, 6, 9) },
		{ "Transform3D from columns", Variant::TRANSFORM3D, 3, { Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9), Vector3(1, 1, 1) }, Transform3D(Basis(1, 4, 7, 2, 5, 8, 3, 6, 9), Vector3(1, 1, 1)) },
		{ "Transform2D from columns", Variant::TRANSFORM2D, 4, { Vector2(1, 2), Vector2(3, 4), Vector2(5, 6) }, Transform2D(1, 2, 3, 4, 5, 6) },
		{ "Color from RGB", Variant::COLOR, 3, { 1.0, 0.0, 0.0 }, Color(1, 0, 0, 1) },
		{ "Color unclamped", Variant::COLOR, 4, { 2.0, -1.0, 0.0, 5.0 }, Color(2, -1, 0, 5) },
		{ "Color with alpha", Variant::COLOR, 2, { Color(0.5, 0.5, 0.5, 0.5), 1.0 }, Color(0.5, 0.5, 0.5, 1) },
		{ "Color from #f00", Variant::COLOR, 5, { "#f00" }, Color(1, 0, 0, 1) },
		{ "Color from f00", Variant::COLOR, 5, { "f00" }, Color(1, 0, 0, 1) },
		{ "Color from #ff000080", Variant::COLOR, 5, { "#ff000080" }, Color::html("#ff000080") },
		{ "Color from a code with alpha", Variant::COLOR, 6, { "#ff000080", 1.0 }, Color(1, 0, 0, 1) },
		{ "String from an empty StringName", Variant::STRING, 2, { StringName() }, String() },
		{ "int from 12.7", Variant::INT, 4, { "12.7" }, 12 },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(same_value(validated(c.type, c.constructor, c.args, Variant("previous")), c.expected)) << c.what;
	}

	// A code that is neither HTML nor a colour name is reported and gives opaque black.
	ErrorCapture capture;
	EXPECT_TRUE(same_value(validated(Variant::COLOR, 5, { "#12345" }), Color(0, 0, 0, 1)));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_NE(capture.shown()[0].find("Invalid color name"), std::string::npos);
}

TEST_F(VariantConstruct, NilConstructors) {
	ErrorCapture capture;
	CE ce = stale_record();
	Variant result = construct(Variant::NIL, {}, ce, Variant("previous"));
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(ce.error, CE::CALL_OK);

	// The nil constructor has no pointer form: the destination stays as it was.
	uint8_t mem[24];
	memset(mem, 0xAB, sizeof(mem));
	Variant::get_ptr_constructor(Variant::NIL, 0)(mem, nullptr);
	for (uint8_t byte : mem) {
		EXPECT_EQ(byte, 0xAB);
	}
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Cannot ptrcall nil constructor");
	EXPECT_EQ(capture.errors[0].error, "Method/function failed.");
	EXPECT_EQ(capture.errors[0].function, "ptr_construct");
	EXPECT_EQ(capture.errors[0].file, "core/variant/variant_construct.h");
}

// Constructors that write the record only on failure still leave an OK
// record after a success, whatever an earlier call left in it.
TEST_F(VariantConstruct, SuccessLeavesAnOkRecord) {
	Object *object = memnew(Object);
	struct Case {
		Variant::Type type;
		int constructor;
		std::vector<Variant> args;
	};
	const Case cases[] = {
		{ Variant::INT, 4, { "12" } },
		{ Variant::FLOAT, 4, { StringName("1.5") } },
		{ Variant::OBJECT, 2, { Variant() } },
		{ Variant::CALLABLE, 2, { object, StringName("m") } },
		{ Variant::SIGNAL, 2, { object, "s" } },
		{ Variant::ARRAY, 2, { Array(), 2, "", Variant() } },
		{ Variant::DICTIONARY, 2, { Dictionary(), 2, StringName(), Variant(), 4, StringName(), Variant() } },
		{ Variant::ARRAY, 3, { PackedByteArray({ 1 }) } },
		{ Variant::PACKED_INT32_ARRAY, 2, { Array({ 1 }) } },
	};
	for (const Case &c : cases) {
		std::vector<const Variant *> ptrs;
		for (const Variant &arg : c.args) {
			ptrs.push_back(&arg);
		}
		// Through construction by type and through the kind's own checked form.
		CE ce = stale_record();
		Variant result;
		Variant::construct(c.type, result, ptrs.data(), (int)ptrs.size(), ce);
		EXPECT_EQ(ce.error, CE::CALL_OK) << type_name(c.type) << " #" << c.constructor;
		EXPECT_EQ(result.get_type(), c.type);
	}

	CE ce = stale_record();
	const Variant text("7");
	const Variant *args[1] = { &text };
	Variant result;
	VariantConstructorFromString<int64_t>::construct(result, args, ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_TRUE(same_value(result, 7));
	memdelete(object);
}

// The checked forms of the kinds that test their own arguments, called
// directly (as a caller that bypasses the matching would).
TEST_F(VariantConstruct, KindsRefuseArguments) {
	struct Case {
		const char *what;
		void (*construct)(Variant &, const Variant **, CE &);
		std::vector<Variant> args;
		int argument;
		int expected;
		Variant result; // What the result holds afterwards ("previous" when untouched).
	};
	const Variant previous("previous");
	const Case cases[] = {
		{ "Nil from an int", VariantConstructorNil::construct, { 5 }, 0, Variant::NIL, previous },
		{ "int from a NodePath", VariantConstructorFromString<int64_t>::construct, { NodePath("a") }, 0, Variant::STRING, previous },
		{ "Object from a String", VariantConstructorObject::construct, { "x" }, 0, Variant::OBJECT, Variant() },
		{ "Object from nil that is not", VariantConstructorNilObject::construct, { 1 }, 0, Variant::NIL, Variant((Object *)nullptr) },
		{ "Callable with an int object", VariantConstructorCallableArgs::construct, { 1, "m" }, 0, Variant::OBJECT, previous },
		{ "Callable with an int method", VariantConstructorCallableArgs::construct, { Variant(), 1 }, 1, Variant::STRING_NAME, previous },
		{ "Signal with an int name", VariantConstructorSignalArgs::construct, { Variant(), 1 }, 1, Variant::STRING_NAME, previous },
		{ "typed Array with a Dictionary base", VariantConstructorTypedArray::construct, { Dictionary(), 2, "", Variant() }, 0, Variant::ARRAY, previous },
		{ "typed Array with a bool type", VariantConstructorTypedArray::construct, { Array(), true, "", Variant() }, 1, Variant::INT, previous },
		{ "typed Array with an int class name", VariantConstructorTypedArray::construct, { Array(), 2, 1, Variant() }, 2, Variant::STRING_NAME, previous },
		{ "typed Dictionary with an Array base", VariantConstructorTypedDictionary::construct, { Array(), 2, StringName(), Variant(), 2, StringName(), Variant() }, 0, Variant::DICTIONARY, previous },
		{ "typed Dictionary with a float key type", VariantConstructorTypedDictionary::construct, { Dictionary(), 2.0, StringName(), Variant(), 2, StringName(), Variant() }, 1, Variant::INT, previous },
		{ "typed Dictionary with a String value class", VariantConstructorTypedDictionary::construct, { Dictionary(), 2, StringName(), Variant(), 2, "", Variant() }, 5, Variant::STRING_NAME, previous },
		{ "Array from another packed type", VariantConstructorToArray<PackedByteArray>::construct, { PackedInt32Array() }, 0, Variant::PACKED_BYTE_ARRAY, previous },
		{ "packed array from a packed array", VariantConstructorFromArray<PackedFloat32Array>::construct, { PackedFloat32Array() }, 0, Variant::ARRAY, previous },
	};
	for (const Case &c : cases) {
		std::vector<const Variant *> ptrs;
		for (const Variant &arg : c.args) {
			ptrs.push_back(&arg);
		}
		CE ce;
		Variant result = previous;
		c.construct(result, ptrs.data(), ce);
		EXPECT_EQ(ce.error, CE::CALL_ERROR_INVALID_ARGUMENT) << c.what;
		EXPECT_EQ(ce.argument, c.argument) << c.what;
		EXPECT_EQ(ce.expected, c.expected) << c.what;
		EXPECT_TRUE(same_value(result, c.result)) << c.what;
	}
}

// Element type numbers that name no type are refused before a container is
// typed with them.
TEST_F(VariantConstruct, TypedContainersRefuseUnknownTypeNumbers) {
	ErrorCapture capture;
	const Variant previous("previous");
	for (int64_t bad : { int64_t(Variant::VARIANT_MAX), int64_t(1000), int64_t(-1) }) {
		CE ce;
		Variant result = construct(Variant::ARRAY, { Array({ 1 }), bad, StringName(), Variant() }, ce, previous);
		EXPECT_EQ(ce.error, CE::CALL_ERROR_INVALID_ARGUMENT);
		EXPECT_EQ(ce.argument, 1);
		EXPECT_EQ(ce.expected, Variant::INT);
		EXPECT_TRUE(same_value(result, previous));

		ce = CE();
		result = construct(Variant::DICTIONARY, { Dictionary(), 2, StringName(), Variant(), bad, StringName(), Variant() }, ce, previous);
		EXPECT_EQ(ce.error, CE::CALL_ERROR_INVALID_ARGUMENT);
		EXPECT_EQ(ce.argument, 4);
		EXPECT_EQ(ce.expected, Variant::INT);
		EXPECT_TRUE(same_value(result, previous));
	}
	EXPECT_TRUE(capture.errors.empty());

	// The forms without a record build an untyped array and report.
	const Array untyped = validated(Variant::ARRAY, 2, { Array({ 1 }), 1000, StringName(), Variant() });
	EXPECT_FALSE(untyped.is_typed());
	EXPECT_EQ(untyped.size(), 1);
	EXPECT_FALSE(capture.errors.empty());
}

TEST_F(VariantConstruct, TypedContainers) {
	ErrorCapture capture;
	CE ce;
	const Array base({ 1, 2.9, "x" });
	const Array typed = construct(Variant::ARRAY, { base, Variant::INT, "", Variant() }, ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_TRUE(typed.is_typed());
	EXPECT_EQ(typed.get_typed_builtin(), (uint32_t)Variant::INT);
	// A new array: changes to either side stay on that side.
	Array changed = typed;
	changed.push_back(5);
	EXPECT_EQ(base.size(), 3);
	EXPECT_NE(typed.size(), base.size());

	// A class name for a type other than OBJECT is refused by the array itself:
	// the result is untyped and holds the base's elements; the record stays OK.
	capture.clear();
	const Array untyped = construct(Variant::ARRAY, { base, Variant::INT, "Node", Variant() }, ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_FALSE(untyped.is_typed());
	EXPECT_EQ(untyped.size(), 3);
	ASSERT_FALSE(capture.errors.empty());
	EXPECT_EQ(capture.shown()[0], "Class names can only be set for type OBJECT");

	Dictionary dict_base;
	dict_base[1] = 2;
	const Dictionary typed_dict = construct(Variant::DICTIONARY, { dict_base, Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant() }, ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_TRUE(typed_dict.is_typed());
	EXPECT_EQ(typed_dict.size(), 1);
	EXPECT_NE(typed_dict.id(), dict_base.id());
}

// Copies share; the containers and packed arrays built anew do not.
TEST_F(VariantConstruct, SharingAndStorage) {
	CE ce;
	// The copy constructor of Array shares the block.
	const Array original({ 1 });
	Array copy = construct(Variant::ARRAY, { original }, ce);
	copy.push_back(2);
	EXPECT_EQ(original.size(), 2);

	// The no-argument constructor gives a new dictionary; other holders keep the old one.
	Dictionary dict;
	dict[1] = 1;
	Variant holder = dict;
	const Variant shared = holder;
	const Variant empty = validated(Variant::DICTIONARY, 0, {}, holder);
	EXPECT_EQ(empty.operator Dictionary().size(), 0);
	EXPECT_EQ(shared.operator Dictionary().size(), 1);

	// A packed array result always gets a new holder.
	Variant packed = PackedInt32Array({ 1, 2 });
	const Variant packed_shared = packed;
	const Variant rebuilt = validated(Variant::PACKED_INT32_ARRAY, 0, {}, packed);
	EXPECT_NE(VariantInternal::get_packed_holder(&rebuilt), VariantInternal::get_packed_holder(&packed_shared));
	EXPECT_EQ(VariantInternal::get_int32_array(&packed_shared)->size(), 2);

	// A pooled result of the built type keeps its block.
	Variant transform = Transform2D();
	const void *block = VariantInternal::get_opaque_pointer(&transform);
	const Variant rotated = Transform2D(1.0, Vector2(1, 2));
	const Variant *args[1] = { &rotated };
	Variant::get_validated_constructor(Variant::TRANSFORM2D, 1)(&transform, args);
	EXPECT_EQ(VariantInternal::get_opaque_pointer(&transform), block);
	EXPECT_TRUE(same_value(transform, rotated));
	Variant::construct(Variant::TRANSFORM2D, transform, nullptr, 0, ce);
	EXPECT_EQ(VariantInternal::get_opaque_pointer(&transform), block);
	EXPECT_TRUE(same_value(transform, Transform2D()));

	// The String copy constructor shares the buffer.
	const String text = "shared text";
	const Variant text_value = text;
	const Variant text_copy = validated(Variant::STRING, 1, { text_value });
	EXPECT_EQ(VariantInternal::get_string(&text_copy)->get_data(), text.get_data());
}

TEST_F(VariantConstruct, ObjectReferencesAreCounted) {
	RefCounted *first = memnew(RefCounted);
	RefCounted *second = memnew(RefCounted);
	{
		const Variant first_holder(first);
		const Variant second_holder(second);
		EXPECT_EQ(first->get_reference_count(), 1);

		CE ce;
		Variant result = construct(Variant::OBJECT, { first_holder }, ce);
		EXPECT_EQ(ce.error, CE::CALL_OK);
		EXPECT_EQ(first->get_reference_count(), 2);

		const Variant *args[1] = { &second_holder };
		Variant::construct(Variant::OBJECT, result, args, 1, ce);
		EXPECT_EQ(first->get_reference_count(), 1);
		EXPECT_EQ(second->get_reference_count(), 2);
		EXPECT_EQ(result.get_validated_object(), second);
	}
}

TEST_F(VariantConstruct, CallablesAndSignals) {
	ErrorCapture capture;
	Object *object = memnew(Object);
	CE ce;

	// A missing object gives a method of object id 0 here, and the null
	// callable in the pointer form, which reports it.
	const Callable unbound = construct(Variant::CALLABLE, { Variant(), "run" }, ce);
	EXPECT_EQ(unbound.get_object_id(), ObjectID());
	EXPECT_EQ(unbound.get_method(), StringName("run"));
	EXPECT_TRUE(capture.errors.empty());

	const StringName run("run");
	Object *null_object = nullptr;
	const void *ptr_args[2] = { &null_object, &run };
	alignas(16) uint8_t mem[16];
	Variant::get_ptr_constructor(Variant::CALLABLE, 2)(mem, ptr_args);
	const Variant pointer_result = plain_to_variant(Variant::CALLABLE, mem);
	EXPECT_TRUE(pointer_result.operator Callable().is_null());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Object argument to Callable constructor must be non-null.");

	// An empty method name is reported; the result is the null callable and the record is OK.
	capture.clear();
	const Variant empty_method = construct(Variant::CALLABLE, { object, StringName() }, ce, Variant(1));
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(empty_method.get_type(), Variant::CALLABLE);
	EXPECT_TRUE(empty_method.operator Callable().is_null());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Method argument to Callable constructor must be a non-empty string.");

	// A signal checks nothing.
	capture.clear();
	const Signal empty_signal = construct(Variant::SIGNAL, { object, StringName() }, ce);
	EXPECT_EQ(empty_signal.get_object_id(), object->get_instance_id());
	EXPECT_EQ(empty_signal.get_name(), StringName());
	const Signal no_object = construct(Variant::SIGNAL, { Variant(), "s" }, ce);
	EXPECT_EQ(no_object.get_object_id(), ObjectID());
	EXPECT_TRUE(capture.errors.empty());

	// A freed object's id is taken unchanged.
	const Variant freed = object;
	const ObjectID id = object->get_instance_id();
	memdelete(object);
	const Callable stale = construct(Variant::CALLABLE, { freed, "run" }, ce);
	EXPECT_EQ(stale.get_object_id(), id);
}

// Conversions between Array and the packed arrays, element by element.
TEST_F(VariantConstruct, ArraysAndPackedArrays) {
	CE ce;
	const PackedByteArray bytes = construct(Variant::PACKED_BYTE_ARRAY, { Array({ 300, -1, 2.9, "7", Variant(), true }) }, ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(bytes, PackedByteArray({ 44, 255, 2, 7, 0, 1 }));
	EXPECT_EQ(validated(Variant::PACKED_BYTE_ARRAY, 2, { Array({ 300, -1, 2.9, "7", Variant(), true }) }).operator PackedByteArray(), bytes);

	const PackedStringArray texts = validated(Variant::PACKED_STRING_ARRAY, 2, { Array({ 1, "a", Vector2(1, 2) }) });
	EXPECT_EQ(texts, PackedStringArray({ "1", "a", Variant(Vector2(1, 2)).stringify() }));
	const PackedColorArray colors = validated(Variant::PACKED_COLOR_ARRAY, 2, { Array({ 5 }) });
	EXPECT_EQ(colors.size(), 1);

	const Array from_bytes = validated(Variant::ARRAY, 3, { PackedByteArray({ 1, 255 }) });
	EXPECT_TRUE(same_value(from_bytes, Array({ 1, 255 })));
	EXPECT_EQ(validated(Variant::ARRAY, 3, { PackedByteArray() }).operator Array().size(), 0);
	const Array from_int32 = validated(Variant::ARRAY, 4, { PackedInt32Array({ -1 }) });
	EXPECT_TRUE(same_value(from_int32[0], -1));
	const Array from_float32 = validated(Variant::ARRAY, 6, { PackedFloat32Array({ 0.1f }) });
	EXPECT_EQ(from_float32[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(from_float32[0].operator double(), 0.10000000149011612);
	EXPECT_FALSE(from_float32.is_typed());
}
