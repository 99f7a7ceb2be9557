// Indexed access of values: the index rules of each family, the conversions
// on store, the general, validated and pointer forms, the size query and the
// table queries.

#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_setget_indexed_keyed.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

PackedInt32Array indexed_ints(std::initializer_list<int32_t> p_values) {
	PackedInt32Array out;
	for (int32_t v : p_values) {
		out.push_back(v);
	}
	return out;
}

PackedByteArray indexed_bytes(std::initializer_list<uint8_t> p_values) {
	PackedByteArray out;
	for (uint8_t v : p_values) {
		out.push_back(v);
	}
	return out;
}

Array indexed_array(std::initializer_list<Variant> p_values) {
	Array out;
	for (const Variant &v : p_values) {
		out.push_back(v);
	}
	return out;
}

Dictionary indexed_dictionary(std::initializer_list<std::pair<Variant, Variant>> p_entries) {
	Dictionary out;
	for (const std::pair<Variant, Variant> &e : p_entries) {
		out[e.first] = e.second;
	}
	return out;
}

// Same type and equal; NaN-free inputs only.
::testing::AssertionResult indexed_same(const Variant &p_actual, const Variant &p_expected) {
	if (p_actual.get_type() == p_expected.get_type() && p_actual == p_expected) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << Variant::get_type_name(p_actual.get_type()).utf8().get_data() << " " << p_actual.stringify().utf8().get_data()
										 << " instead of " << Variant::get_type_name(p_expected.get_type()).utf8().get_data() << " " << p_expected.stringify().utf8().get_data();
}

} // namespace

TEST(VariantIndexedGet, IndexRulesAndElementValuesPerFamily) {
	PackedFloat32Array floats;
	floats.push_back(0.1f);
	PackedStringArray strings;
	strings.push_back("a");
	strings.push_back("b");
	Projection projection;
	projection.columns[3] = Vector4(1, 2, 3, 4);

	struct Case {
		const char *what;
		Variant base;
		int64_t index;
		bool oob;
		Variant expected; // read when in bounds
	};
	const Case cases[] = {
		{ "vector2 x", Vector2(1, 2), 0, false, 1.0 },
		{ "vector2 y", Vector2(1, 2), 1, false, 2.0 },
		{ "vector2 -1", Vector2(1, 2), -1, true, Variant() },
		{ "vector2 2", Vector2(1, 2), 2, true, Variant() },
		{ "vector4i -1", Vector4i(1, 2, 3, 4), -1, true, Variant() },
		{ "vector4i w", Vector4i(1, 2, 3, -4), 3, false, (int64_t)-4 },
		{ "quaternion w", Quaternion(0, 0, 0, 1), 3, false, 1.0 },
		{ "color a", Color(0.5, 0.25, 0, 0.75), 3, false, 0.75 },
		{ "color 4", Color(), 4, true, Variant() },
		{ "transform2d origin", Transform2D(0, Vector2(5, 6)), 2, false, Vector2(5, 6) },
		{ "transform2d -1", Transform2D(), -1, true, Variant() },
		{ "basis column 1", Basis(), 1, false, Vector3(0, 1, 0) },
		{ "basis column of rows", Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), 2, false, Vector3(3, 6, 9) },
		{ "projection column 3", projection, 3, false, Vector4(1, 2, 3, 4) },
		{ "projection 4", projection, 4, true, Variant() },
		{ "int32 last", indexed_ints({ 10, 20, 30 }), -1, false, (int64_t)30 },
		{ "int32 -size", indexed_ints({ 10, 20, 30 }), -3, false, (int64_t)10 },
		{ "int32 -size-1", indexed_ints({ 10, 20, 30 }), -4, true, Variant() },
		{ "int32 size", indexed_ints({ 10, 20, 30 }), 3, true, Variant() },
		{ "int32 sign extended", indexed_ints({ -5 }), 0, false, (int64_t)-5 },
		{ "byte zero extended", indexed_bytes({ 255 }), 0, false, (int64_t)255 },
		{ "float32 widened", floats, 0, false, (double)0.1f },
		{ "string array", strings, -1, false, String("b") },
		{ "string char", String("hello"), 1, false, String("e") },
		{ "string last", String("hello"), -1, false, String("o") },
		{ "string -6", String("hello"), -6, true, Variant() },
		{ "empty string", String(), 0, true, Variant() },
		{ "array -2", indexed_array({ 1, "a" }), -2, false, 1 },
		{ "array 2", indexed_array({ 1, "a" }), 2, true, Variant() },
		{ "dictionary int key", indexed_dictionary({ { 1, "x" } }), 1, false, "x" },
		{ "dictionary negative key", indexed_dictionary({ { -1, "m" } }), -1, false, "m" },
		{ "dictionary missing", indexed_dictionary({ { 1, "x" } }), 0, true, Variant() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		bool valid = true;
		bool oob = !c.oob;
		const Variant got = c.base.get_indexed(c.index, valid, oob);
		EXPECT_EQ(oob, c.oob);
		EXPECT_EQ(valid, !c.oob);
		EXPECT_TRUE(indexed_same(got, c.expected));
	}

	// Types without indexed access: nil, neither valid nor out of bounds.
	for (const Variant &base : { Variant(true), Variant(3), Variant(Rect2()), Variant(StringName("ab")), Variant() }) {
		bool valid = true;
		bool oob = true;
		EXPECT_EQ(base.get_indexed(0, valid, oob).get_type(), Variant::NIL);
		EXPECT_FALSE(valid);
		EXPECT_FALSE(oob);
	}
}

TEST(VariantIndexedSet, ChecksConvertsAndStoresPerFamily) {
	Basis column_written;
	column_written.set_column(1, Vector3(1, 2, 3));
	Transform2D moved;
	moved.columns[2] = Vector2(7, 8);
	Projection projected;
	projected.columns[0] = Vector4(1, 2, 3, 4);
	PackedStringArray strings;
	strings.push_back("a");
	PackedStringArray strings_written;
	strings_written.push_back("z");
	PackedInt64Array wide;
	wide.push_back(0);
	PackedInt64Array wide_written;
	wide_written.push_back(-2);
	PackedFloat64Array doubles;
	doubles.push_back(0);
	PackedFloat64Array doubles_written;
	doubles_written.push_back(3);

	struct Case {
		const char *what;
		Variant base;
		int64_t index;
		Variant value;
		bool valid;
		bool oob;
		Variant after;
	};
	const Case cases[] = {
		// Strings: the type first, then the index; one character replaced or removed.
		{ "string replace", String("hello"), 1, String("ABC"), true, false, String("hAllo") },
		{ "string remove", String("hello"), 1, String(), true, false, String("hllo") },
		{ "string from end", String("hello"), -1, String("Z"), true, false, String("hellZ") },
		{ "string int value", String("hello"), 1, 5, false, false, String("hello") },
		{ "string int value out of range", String("hello"), 9, 5, false, false, String("hello") },
		{ "string out of range", String("hello"), 5, String("x"), false, true, String("hello") },
		{ "stringname value", String("hello"), 0, StringName("J"), false, false, String("hello") },
		// Numeric components: the index first, then the type.
		{ "vector2i truncates", Vector2i(1, 1), 0, -2.7, true, false, Vector2i(-2, 1) },
		{ "vector2i low bits", Vector2i(1, 1), 1, (int64_t)0x100000007, true, false, Vector2i(1, 7) },
		{ "vector2i saturates", Vector2i(1, 1), 1, 1e20, true, false, Vector2i(1, INT32_MAX) },
		{ "vector2i nan", Vector2i(1, 1), 1, NAN, true, false, Vector2i(1, 0) },
		{ "vector2 from int", Vector2(), 1, (int64_t)16777217, true, false, Vector2(0, 16777216.0f) },
		{ "vector2 rounds", Vector2(), 0, 0.1, true, false, Vector2(0.1f, 0) },
		{ "vector2 index 5 string", Vector2(), 5, String("s"), false, true, Vector2() },
		{ "vector2 index 0 string", Vector2(), 0, String("s"), false, false, Vector2() },
		{ "vector2 index -1", Vector2(), -1, 1.0, false, true, Vector2() },
		{ "color b", Color(), 2, 0.5, true, false, Color(0, 0, 0.5, 1) },
		{ "quaternion x", Quaternion(), 0, 2, true, false, Quaternion(2, 0, 0, 1) },
		// Columns: the type first.
		{ "transform2d float 5", Transform2D(), 5, 1.0, false, false, Transform2D() },
		{ "transform2d vector2 5", Transform2D(), 5, Vector2(), false, true, Transform2D() },
		{ "transform2d origin", Transform2D(), 2, Vector2(7, 8), true, false, moved },
		{ "transform2d vector2i", Transform2D(), 0, Vector2i(1, 1), false, false, Transform2D() },
		{ "basis column", Basis(), 1, Vector3(1, 2, 3), true, false, column_written },
		{ "projection column", Projection(), 0, Vector4(1, 2, 3, 4), true, false, projected },
		// Packed arrays.
		{ "byte from int", indexed_bytes({ 1 }), 0, 300, true, false, indexed_bytes({ 44 }) },
		{ "byte from float", indexed_bytes({ 1 }), 0, 300.9, true, false, indexed_bytes({ 44 }) },
		{ "byte from negative float", indexed_bytes({ 1 }), 0, -1.5, true, false, indexed_bytes({ 255 }) },
		{ "byte from end", indexed_bytes({ 1, 2 }), -2, 9, true, false, indexed_bytes({ 9, 2 }) },
		{ "byte string index first", indexed_bytes({ 1 }), 3, String("s"), false, true, indexed_bytes({ 1 }) },
		{ "int32 low bits", indexed_ints({ 0 }), 0, (int64_t)0x1FFFFFFFF, true, false, indexed_ints({ -1 }) },
		{ "int32 saturates", indexed_ints({ 0 }), 0, -1e20, true, false, indexed_ints({ INT32_MIN }) },
		{ "int32 -size-1", indexed_ints({ 0 }), -2, 1, false, true, indexed_ints({ 0 }) },
		{ "int64 truncates", wide, 0, -2.9, true, false, wide_written },
		{ "float64 from int", doubles, 0, 3, true, false, doubles_written },
		{ "string array", strings, 0, String("z"), true, false, strings_written },
		{ "string array int value", strings, 7, 1, false, false, strings },
		{ "string array out of range", strings, 1, String("z"), false, true, strings },
		// Containers.
		{ "array from end", indexed_array({ 1, 2 }), -1, "x", true, false, indexed_array({ 1, "x" }) },
		{ "array out of range", indexed_array({ 1 }), 1, 2, false, true, indexed_array({ 1 }) },
		{ "dictionary key", indexed_dictionary({ { 1, 1 } }), 7, "x", true, false, indexed_dictionary({ { 1, 1 }, { 7, "x" } }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Variant base = c.base.duplicate();
		bool valid = !c.valid;
		bool oob = !c.oob;
		base.set_indexed(c.index, c.value, valid, oob);
		EXPECT_EQ(valid, c.valid);
		EXPECT_EQ(oob, c.oob);
		EXPECT_TRUE(indexed_same(base, c.after));
	}

	// A read back of a converted element is the element type.
	Variant bytes = indexed_bytes({ 0 });
	bool valid = false;
	bool oob = true;
	bytes.set_indexed(0, 300, valid, oob);
	EXPECT_TRUE(indexed_same(bytes.get_indexed(0, valid, oob), (int64_t)44));

	// Types without indexed access change nothing.
	Variant flag(true);
	flag.set_indexed(0, false, valid, oob);
	EXPECT_FALSE(valid);
	EXPECT_FALSE(oob);
	EXPECT_TRUE(indexed_same(flag, true));
}

TEST(VariantIndexedSet, WritesDoNotReachOtherHoldersOfTheBuffer) {
	const String text = "abc";
	Variant text_value = text;
	const PackedInt32Array ints = indexed_ints({ 1, 2, 3 });
	Variant ints_value = ints;
	PackedFloat32Array floats;
	floats.push_back(1);
	Variant floats_value = floats;

	bool valid = false;
	bool oob = true;
	text_value.set_indexed(0, String("X"), valid, oob);
	ints_value.set_indexed(0, 9, valid, oob);
	const Variant two = 2.0;
	Variant::get_member_validated_indexed_setter(Variant::PACKED_FLOAT32_ARRAY)(&floats_value, 0, &two, &oob);

	EXPECT_EQ(text, "abc");
	EXPECT_EQ(ints[0], 1);
	EXPECT_EQ(floats[0], 1.0f);
	EXPECT_TRUE(indexed_same(text_value, String("Xbc")));
	EXPECT_EQ(ints_value.operator PackedInt32Array()[0], 9);
	EXPECT_EQ(floats_value.operator PackedFloat32Array()[0], 2.0f);
}

TEST(VariantIndexedSet, ReadOnlyAndTypedContainers) {
	ErrorCapture capture;
	Array array = indexed_array({ 1, 2 });
	array.make_read_only();
	Variant array_value = array;
	bool valid = true;
	bool oob = false;
	array_value.set_indexed(0, 5, valid, oob);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(oob);
	oob = false;
	Variant five = 5;
	Variant::get_member_validated_indexed_setter(Variant::ARRAY)(&array_value, 0, &five, &oob);
	EXPECT_TRUE(oob);
	EXPECT_EQ(array[0], Variant(1));
	// Reads still work.
	EXPECT_TRUE(indexed_same(array_value.get_indexed(-1, valid, oob), 2));
	EXPECT_TRUE(valid);

	Dictionary dictionary = indexed_dictionary({ { 1, "a" } });
	dictionary.make_read_only();
	Variant dictionary_value = dictionary;
	valid = true;
	oob = false;
	dictionary_value.set_indexed(1, "b", valid, oob);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(oob);
	EXPECT_EQ(dictionary[1], Variant("a"));
	EXPECT_EQ(count_text(capture, "Dictionary is in read-only state."), 1);

	// A typed array converts what it can and refuses the rest with its own
	// report; the accessor answers for the index only.
	capture.clear();
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(1);
	Variant typed_value = typed;
	typed_value.set_indexed(0, 2.0, valid, oob);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(indexed_same(typed[0], 2));
	EXPECT_TRUE(capture.errors.empty());
	typed_value.set_indexed(0, "text", valid, oob);
	EXPECT_TRUE(valid);
	EXPECT_FALSE(oob);
	EXPECT_TRUE(indexed_same(typed[0], 2));
	EXPECT_FALSE(capture.errors.empty());
}

TEST(VariantIndexedAccessors, PointerFormsUseBareValues) {
	ErrorCapture capture;
	Vector2 vector(1, 2);
	double component = 0;
	Variant::get_member_ptr_indexed_getter(Variant::VECTOR2)(&vector, 1, &component);
	EXPECT_EQ(component, 2.0);
	const double written = 0.1;
	Variant::get_member_ptr_indexed_setter(Variant::VECTOR2)(&vector, 0, &written);
	EXPECT_EQ(vector.x, 0.1f);

	PackedByteArray bytes = indexed_bytes({ 1, 2 });
	const int64_t big = 300;
	Variant::get_member_ptr_indexed_setter(Variant::PACKED_BYTE_ARRAY)(&bytes, -1, &big);
	int64_t byte = 0;
	Variant::get_member_ptr_indexed_getter(Variant::PACKED_BYTE_ARRAY)(&bytes, -1, &byte);
	EXPECT_EQ(byte, 44);

	String text = "hello";
	const String empty;
	Variant::get_member_ptr_indexed_setter(Variant::STRING)(&text, -5, &empty);
	EXPECT_EQ(text, "ello");
	String character;
	Variant::get_member_ptr_indexed_getter(Variant::STRING)(&text, 0, &character);
	EXPECT_EQ(character, "e");

	Basis basis;
	const Vector3 column(4, 5, 6);
	Variant::get_member_ptr_indexed_setter(Variant::BASIS)(&basis, 0, &column);
	EXPECT_EQ(basis.rows[2].x, 6);

	Dictionary dictionary;
	const Variant entry = "e";
	Variant::get_member_ptr_indexed_setter(Variant::DICTIONARY)(&dictionary, 3, &entry);
	Variant read;
	Variant::get_member_ptr_indexed_getter(Variant::DICTIONARY)(&dictionary, 3, &read);
	EXPECT_TRUE(indexed_same(read, "e"));
	EXPECT_TRUE(capture.errors.empty());

	// Outside the contract: a report, and nothing changes.
	const struct {
		const char *what;
		Variant::Type type;
		void *base;
		int64_t index;
	} outside[] = {
		{ "vector2 -1", Variant::VECTOR2, &vector, -1 },
		{ "vector2 2", Variant::VECTOR2, &vector, 2 },
		{ "bytes -3", Variant::PACKED_BYTE_ARRAY, &bytes, -3 },
		{ "string 4", Variant::STRING, &text, 4 },
		{ "basis 3", Variant::BASIS, &basis, 3 },
	};
	for (const auto &c : outside) {
		SCOPED_TRACE(c.what);
		capture.clear();
		uint8_t scratch[64] = {};
		Variant::get_member_ptr_indexed_getter(c.type)(c.base, c.index, scratch);
		EXPECT_EQ(capture.errors.size(), 1u);
	}
	EXPECT_EQ(vector, Vector2(0.1f, 2));
	capture.clear();
	Variant::get_member_ptr_indexed_getter(Variant::DICTIONARY)(&dictionary, 4, &read);
	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_TRUE(indexed_same(read, "e"));
}

TEST(VariantIndexedAccessors, ValidatedFormsTakeThePayload) {
	Variant bytes = indexed_bytes({ 0 });
	const Variant big = 300;
	bool oob = true;
	Variant::get_member_validated_indexed_setter(Variant::PACKED_BYTE_ARRAY)(&bytes, 0, &big, &oob);
	EXPECT_FALSE(oob);
	Variant read;
	Variant::get_member_validated_indexed_getter(Variant::PACKED_BYTE_ARRAY)(&bytes, 0, &read, &oob);
	EXPECT_TRUE(indexed_same(read, 44));

	// The result slot changes type to the element's.
	Variant vector = Vector3i(1, 2, 3);
	Variant slot = String("old");
	Variant::get_member_validated_indexed_getter(Variant::VECTOR3I)(&vector, 2, &slot, &oob);
	EXPECT_TRUE(indexed_same(slot, 3));
	Variant::get_member_validated_indexed_getter(Variant::VECTOR3I)(&vector, 3, &slot, &oob);
	EXPECT_TRUE(oob);
	EXPECT_TRUE(indexed_same(slot, 3));

	const Variant seven = 7;
	Variant::get_member_validated_indexed_setter(Variant::VECTOR3I)(&vector, -1, &seven, &oob);
	EXPECT_TRUE(oob);
	EXPECT_TRUE(indexed_same(vector, Vector3i(1, 2, 3)));
}

TEST(VariantIndexedAccessors, TableQueriesAndSizes) {
	struct Row {
		Variant::Type type;
		Variant::Type element;
	};
	const Row rows[] = {
		{ Variant::STRING, Variant::STRING },
		{ Variant::VECTOR2, Variant::FLOAT },
		{ Variant::VECTOR2I, Variant::INT },
		{ Variant::VECTOR3, Variant::FLOAT },
		{ Variant::VECTOR3I, Variant::INT },
		{ Variant::VECTOR4, Variant::FLOAT },
		{ Variant::VECTOR4I, Variant::INT },
		{ Variant::QUATERNION, Variant::FLOAT },
		{ Variant::COLOR, Variant::FLOAT },
		{ Variant::TRANSFORM2D, Variant::VECTOR2 },
		{ Variant::BASIS, Variant::VECTOR3 },
		{ Variant::PROJECTION, Variant::VECTOR4 },
		{ Variant::PACKED_BYTE_ARRAY, Variant::INT },
		{ Variant::PACKED_INT32_ARRAY, Variant::INT },
		{ Variant::PACKED_INT64_ARRAY, Variant::INT },
		{ Variant::PACKED_FLOAT32_ARRAY, Variant::FLOAT },
		{ Variant::PACKED_FLOAT64_ARRAY, Variant::FLOAT },
		{ Variant::PACKED_VECTOR2_ARRAY, Variant::VECTOR2 },
		{ Variant::PACKED_VECTOR3_ARRAY, Variant::VECTOR3 },
		{ Variant::PACKED_STRING_ARRAY, Variant::STRING },
		{ Variant::PACKED_COLOR_ARRAY, Variant::COLOR },
		{ Variant::PACKED_VECTOR4_ARRAY, Variant::VECTOR4 },
		{ Variant::ARRAY, Variant::NIL },
		{ Variant::DICTIONARY, Variant::NIL },
	};
	bool registered[Variant::VARIANT_MAX] = {};
	for (const Row &r : rows) {
		SCOPED_TRACE(Variant::get_type_name(r.type).utf8().get_data());
		registered[r.type] = true;
		EXPECT_EQ(Variant::get_indexed_element_type(r.type), r.element);
		EXPECT_TRUE(variant_indexed_accessors[r.type].valid);
		EXPECT_EQ(variant_indexed_accessors[r.type].index_usage, r.type == Variant::ARRAY ? (uint32_t)PROPERTY_USAGE_NIL_IS_VARIANT : (uint32_t)PROPERTY_USAGE_DEFAULT);
		EXPECT_NE(Variant::get_member_validated_indexed_setter(r.type), nullptr);
		EXPECT_NE(Variant::get_member_ptr_indexed_getter(r.type), nullptr);
		// Every family reads the same way in the general and validated forms.
		EXPECT_EQ(variant_indexed_accessors[r.type].validated_getter, variant_indexed_accessors[r.type].getter);
	}
	for (int t = 0; t < (int)Variant::VARIANT_MAX; t++) {
		if (registered[t]) {
			continue;
		}
		SCOPED_TRACE(t);
		const VariantIndexedAccessorInfo &info = variant_indexed_accessors[t];
		EXPECT_FALSE(info.valid);
		EXPECT_EQ(info.index_type, Variant::NIL);
		EXPECT_EQ(info.index_usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
		EXPECT_EQ(Variant::get_member_validated_indexed_getter((Variant::Type)t), nullptr);
		EXPECT_EQ(Variant::get_member_ptr_indexed_setter((Variant::Type)t), nullptr);
	}

	const struct {
		Variant value;
		uint64_t size;
	} sizes[] = {
		{ String(), 0 },
		{ String("abc"), 3 },
		{ Vector3(), 3 },
		{ Projection(), 4 },
		{ indexed_bytes({ 1, 2 }), 2 },
		{ indexed_array({ 1, 2, 3 }), 0 },
		{ indexed_dictionary({ { 1, 1 }, { "a", 2 } }), 2 },
	};
	for (const auto &s : sizes) {
		EXPECT_EQ(variant_indexed_accessors[s.value.get_type()].get_indexed_size(&s.value), s.size) << s.value.stringify().utf8().get_data();
	}

	ErrorCapture capture;
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::VARIANT_MAX), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_member_ptr_indexed_getter((Variant::Type)40), nullptr);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].function, "get_indexed_element_type");
	EXPECT_EQ(capture.errors[0].file, "core/variant/variant_setget.cpp");
	EXPECT_EQ(capture.errors[1].function, "get_member_ptr_indexed_getter");
	EXPECT_EQ(capture.errors[1].error, "Index p_type = 40 is out of bounds (Variant::VARIANT_MAX = 39).");
}
