// The value writer: the exact text of every type, dictionary key order, the
// recursion limit, the store-string pieces, objects and resources, and round
// trips through the reader.

#include "core/variant/variant_parser.h"

#include "core/io/resource.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/script_extension.h"
#include "core/string/node_path.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

std::string text_of(const Variant &p_value, bool p_compat = true, Error *r_err = nullptr) {
	String text = "old text";
	const Error err = VariantWriter::write_to_string(p_value, text, nullptr, nullptr, p_compat);
	if (r_err) {
		*r_err = err;
	} else {
		EXPECT_EQ(err, OK);
	}
	return to_std(text);
}

struct Case {
	const char *name;
	Variant value;
	std::string expected;
	bool compat = true;
};

template <typename T>
Vector<T> vec(std::initializer_list<T> p_items) {
	Vector<T> v;
	for (const T &item : p_items) {
		v.push_back(item);
	}
	return v;
}

double from_bits(uint64_t p_bits) {
	double d;
	memcpy(&d, &p_bits, sizeof(d));
	return d;
}

float from_bits32(uint32_t p_bits) {
	float f;
	memcpy(&f, &p_bits, sizeof(f));
	return f;
}

void run_cases(const std::vector<Case> &p_cases) {
	for (const Case &c : p_cases) {
		EXPECT_EQ(text_of(c.value, c.compat), c.expected) << c.name;
	}
}

TEST(VariantWriter, ScalarsAndFloats) {
	const double inf = std::numeric_limits<double>::infinity();
	run_cases({
			{ "nil", Variant(), "null" },
			{ "true", true, "true" },
			{ "false", false, "false" },
			{ "int 0", 0, "0" },
			{ "int -1", -1, "-1" },
			{ "int min", std::numeric_limits<int64_t>::min(), "-9223372036854775808" },
			{ "int max", std::numeric_limits<int64_t>::max(), "9223372036854775807" },
			{ "1.0", 1.0, "1.0" },
			{ "100.0", 100.0, "100.0" },
			{ "-1.0", -1.0, "-1.0" },
			{ "-2.5", -2.5, "-2.5" },
			{ "0.0", 0.0, "0.0" },
			{ "-0.0 keeps its sign", -0.0, "-0.0" },
			{ "0.1", 0.1, "0.1" },
			{ "0.1 + 0.2", 0.1 + 0.2, "0.30000000000000004" },
			{ "0.0001", 0.0001, "0.0001" },
			{ "0.00001", 0.00001, "1e-05" },
			{ "1.25e-07", 0.000000125, "1.25e-07" },
			{ "15 digits", 123456789012345.0, "123456789012345.0" },
			{ "15 digits and a fraction", 123456789012345.6, "123456789012345.6" },
			{ "1e15", 1e15, "1e+15" },
			{ "16 digits", 1234567890123456.0, "1.234567890123456e+15" },
			{ "1e300", 1e300, "1e+300" },
			{ "1e-300", 1e-300, "1e-300" },
			{ "1e10, float-exact", 1e10, "10000000000.0" },
			{ "2^24 + 1", 16777217.0, "16777217.0" },
			{ "least denormal", from_bits(1), "5e-324" },
			{ "a denormal", 1e-310, "1e-310" },
			{ "largest", DBL_MAX, "1.7976931348623157e+308" },
			{ "inf", inf, "inf" },
			{ "nan", std::nan(""), "nan" },
			{ "-inf compat", -inf, "inf_neg", true },
			{ "-inf", -inf, "-inf", false },
			{ "inf not compat", inf, "inf", false },
			// Float-exact doubles keep every bit: the 32-bit digits only where
			// they read back as the same double.
			{ "0.5", 0.5, "0.5" },
			{ "2^70", std::ldexp(1.0, 70), "1.1805916207174113e+21" },
			{ "float 0.1 widened", (double)0.1f, "0.10000000149011612" },
			{ "float 3.14 widened", (double)3.14f, "3.140000104904175" },
	});
}

TEST(VariantWriter, MathTypes) {
	const float inf = std::numeric_limits<float>::infinity();
	Transform2D t2;
	t2.columns[0] = Vector2(1, 2);
	t2.columns[1] = Vector2(3, 4);
	t2.columns[2] = Vector2(5, 6);
	Basis b;
	b.rows[0] = Vector3(1, 4, 7); // Axes x = (1, 2, 3), y = (4, 5, 6), z = (7, 8, 9).
	b.rows[1] = Vector3(2, 5, 8);
	b.rows[2] = Vector3(3, 6, 9);
	Transform3D t3;
	t3.basis = b;
	t3.origin = Vector3(10, 11, 12);
	Projection p;
	for (int c = 0; c < 4; c++) {
		p.columns[c] = Vector4(c * 4 + 1, c * 4 + 2, c * 4 + 3, c * 4 + 4);
	}
	::AABB aabb;
	aabb.position = Vector3(1, 2, 3);
	aabb.size = Vector3(4, 5, 6);

	run_cases({
			{ "Vector2 0.1 and -0", Vector2(0.1f, -0.0f), "Vector2(0.1, -0)" },
			{ "Vector2 whole", Vector2(1, 2), "Vector2(1, 2)" },
			{ "components", Vector4(1e10f, 0.00001f, FLT_MAX, 123456.789f), "Vector4(10000000000, 1e-05, 3.4028235e+38, 123456.79)" },
			{ "float denormals", Vector2(from_bits32(1), from_bits32(0x007fffff)), "Vector2(1e-45, 1.1754942e-38)" },
			{ "float read back through a double", Vector2(from_bits32(0x15AE43FD), 0), "Vector2(7.0385307e-26, 0)" },
			{ "non-finite", Vector3(-inf, inf, NAN), "Vector3(-inf, inf, nan)", false },
			{ "non-finite compat", Vector3(-inf, inf, NAN), "Vector3(inf_neg, inf, nan)", true },
			{ "Vector2i", Vector2i(-2147483647 - 1, 2147483647), "Vector2i(-2147483648, 2147483647)" },
			{ "Vector3i", Vector3i(-1, 0, 1), "Vector3i(-1, 0, 1)" },
			{ "Vector4i", Vector4i(1, 2, 3, -4), "Vector4i(1, 2, 3, -4)" },
			{ "Rect2", Rect2(0.5, 1, 2, 3), "Rect2(0.5, 1, 2, 3)" },
			{ "Rect2i", Rect2i(1, 2, 3, 4), "Rect2i(1, 2, 3, 4)" },
			{ "AABB", aabb, "AABB(1, 2, 3, 4, 5, 6)" },
			{ "Plane", Plane(0, 1, 0, 5), "Plane(0, 1, 0, 5)" },
			{ "Quaternion", Quaternion(), "Quaternion(0, 0, 0, 1)" },
			{ "Color", Color(1, 0.5, 0, 1), "Color(1, 0.5, 0, 1)" },
			{ "Transform2D", t2, "Transform2D(1, 2, 3, 4, 5, 6)" },
			{ "Basis", b, "Basis(1, 4, 7, 2, 5, 8, 3, 6, 9)" },
			{ "identity Basis", Basis(), "Basis(1, 0, 0, 0, 1, 0, 0, 0, 1)" },
			{ "Transform3D", t3, "Transform3D(1, 4, 7, 2, 5, 8, 3, 6, 9, 10, 11, 12)" },
			{ "Projection", p, "Projection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)" },
	});
}

// The 32-bit text of floats picked across the whole range reads back to the
// same bits through a correctly rounded 32-bit reader.
TEST(VariantWriter, FloatComponentsReadBack) {
	uint32_t state = 12345;
	for (int i = 0; i < 20000; i++) {
		state = state * 1664525u + 1013904223u;
		const float f = from_bits32(state & 0x7f7fffffu);
		const std::string text = text_of(Vector2(f, 0));
		const std::string number = text.substr(8, text.find(',') - 8);
		float back = -1.0f;
		std::from_chars(number.data(), number.data() + number.size(), back);
		ASSERT_EQ(back, f) << text;
	}
}

TEST(VariantWriter, TextNamesPathsAndHandles) {
	run_cases({
			{ "empty String", String(), "\"\"" },
			{ "backslash and quote", String("\\\""), "\"\\\\\\\"\"" },
			{ "raw control characters", String("a\nb\tc\rd'e"), "\"a\nb\tc\rd'e\"" },
			{ "non-ASCII", String::utf8("\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"), "\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\"" },
			{ "null StringName", StringName(), "&\"\"" },
			{ "StringName escapes", StringName(String("a\nb\tc'd\"e\\f\ag\vh")), "&\"a\\nb\\tc\\'d\\\"e\\\\f\\ag\\vh\"" },
			{ "empty NodePath", NodePath(), "NodePath(\"\")" },
			{ "NodePath", NodePath("/a/b:c:d"), "NodePath(\"/a/b:c:d\")" },
			{ "NodePath line feed", NodePath(String("a\nb")), "NodePath(\"a\\nb\")" },
			{ "RID 0", ::RID(), "RID()" },
			{ "RID 1", ::RID::from_uint64(1), "RID(1)" },
			{ "RID high bit", ::RID::from_uint64(1ULL << 63), "RID(-9223372036854775808)" },
			{ "RID all bits", ::RID::from_uint64(~0ULL), "RID(-1)" },
			{ "Callable", Callable(), "Callable()" },
			{ "Signal", Signal(), "Signal()" },
	});
}

TEST(VariantWriter, PackedArrays) {
	const double inf = std::numeric_limits<double>::infinity();
	run_cases({
			{ "empty bytes compat", PackedByteArray(), "PackedByteArray()", true },
			{ "empty bytes", PackedByteArray(), "PackedByteArray()", false },
			{ "bytes compat", vec<uint8_t>({ 0, 255, 16 }), "PackedByteArray(0, 255, 16)", true },
			{ "bytes base64", vec<uint8_t>({ 0, 255, 16 }), "PackedByteArray(\"AP8Q\")", false },
			{ "one byte", vec<uint8_t>({ 1 }), "PackedByteArray(\"AQ==\")", false },
			{ "two bytes", vec<uint8_t>({ 1, 2 }), "PackedByteArray(\"AQI=\")", false },
			{ "int32", vec<int32_t>({ -1 }), "PackedInt32Array(-1)" },
			{ "int64", vec<int64_t>({ std::numeric_limits<int64_t>::min(), 5 }), "PackedInt64Array(-9223372036854775808, 5)" },
			{ "empty vector3", PackedVector3Array(), "PackedVector3Array()" },
			{ "float32", vec<float>({ 1, -0.0f, 0.5f, 0.1f }), "PackedFloat32Array(1, -0, 0.5, 0.1)" },
			{ "float32 -inf", vec<float>({ -INFINITY, INFINITY, NAN }), "PackedFloat32Array(inf_neg, inf, nan)", true },
			{ "float32 -inf plain", vec<float>({ -INFINITY }), "PackedFloat32Array(-inf)", false },
			// A float-exact double takes the 32-bit digits only when they read back.
			{ "float64", vec<double>({ 0.1, (double)0.1f, 0.5, -inf }), "PackedFloat64Array(0.1, 0.10000000149011612, 0.5, inf_neg)" },
			{ "strings", vec<String>({ String(), "a\\b", "q\"", "l\nf" }), "PackedStringArray(\"\", \"a\\\\b\", \"q\\\"\", \"l\\nf\")" },
			{ "vector2", vec<Vector2>({ Vector2(1, 2), Vector2(3, 4) }), "PackedVector2Array(1, 2, 3, 4)" },
			{ "vector3", vec<Vector3>({ Vector3(1, 2, 3) }), "PackedVector3Array(1, 2, 3)" },
			{ "color", vec<Color>({ Color(1, 0.5, 0, 1) }), "PackedColorArray(1, 0.5, 0, 1)" },
			{ "vector4", vec<Vector4>({ Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8) }), "PackedVector4Array(1, 2, 3, 4, 5, 6, 7, 8)" },
	});
}

Array array_of(std::initializer_list<Variant> p_items) {
	Array a;
	for (const Variant &item : p_items) {
		a.push_back(item);
	}
	return a;
}

TEST(VariantWriter, ArraysAndDictionaries) {
	Dictionary one;
	one[1] = 2;
	Dictionary two;
	two[3] = 4;
	two[1] = 2;
	Dictionary empties;
	empties["a"] = Array();
	empties["b"] = Dictionary();
	Dictionary holds_array;
	holds_array[1] = array_of({ 2, 3 });
	Dictionary outer;
	outer["in"] = one;
	Dictionary bytes;
	bytes[1] = vec<uint8_t>({ 1, 2 });

	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	Array typed_ints_full = typed_ints.duplicate();
	typed_ints_full.push_back(1);
	typed_ints_full.push_back(2);
	Array typed_nodes;
	typed_nodes.set_typed(Variant::OBJECT, "Node", Variant());
	Dictionary typed_values;
	typed_values.set_typed(Variant::NIL, StringName(), Variant(), Variant::STRING, StringName(), Variant());
	Dictionary typed_keys;
	typed_keys.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	typed_keys[1] = "x";

	run_cases({
			{ "empty array", Array(), "[]" },
			{ "array", array_of({ 1, 2, 3 }), "[1, 2, 3]" },
			{ "one element", array_of({ "a" }), "[\"a\"]" },
			{ "empty dictionary", Dictionary(), "{}" },
			{ "one entry", one, "{\n1: 2\n}" },
			{ "sorted entries", two, "{\n1: 2,\n3: 4\n}" },
			{ "empty values", empties, "{\n\"a\": [],\n\"b\": {}\n}" },
			{ "dictionary in array", array_of({ one }), "[{\n1: 2\n}]" },
			{ "array in dictionary", holds_array, "{\n1: [2, 3]\n}" },
			{ "no indentation", outer, "{\n\"in\": {\n1: 2\n}\n}" },
			{ "flag reaches nested", array_of({ -INFINITY }), "[inf_neg]", true },
			{ "bytes nested compat", bytes, "{\n1: PackedByteArray(1, 2)\n}", true },
			{ "bytes nested", bytes, "{\n1: PackedByteArray(\"AQI=\")\n}", false },
			{ "typed empty", typed_ints, "Array[int]([])" },
			{ "typed", typed_ints_full, "Array[int]([1, 2])" },
			{ "typed class", typed_nodes, "Array[Node]([])" },
			{ "typed values", typed_values, "Dictionary[Variant, String]({})" },
			{ "typed keys", typed_keys, "Dictionary[int, Variant]({\n1: \"x\"\n})" },
	});
}

// Expected order: type rank (text types together), then value; NaN last
// among floats. More than 16 keys, so the sort partitions.
TEST(VariantWriter, DictionaryKeyOrder) {
	Dictionary d;
	const std::vector<Variant> inserted = {
		"b", StringName("ab"), Vector2(1, NAN), 2.5, NAN, 7, Variant(), true, "Z", Vector2(1, 2),
		-INFINITY, 3, "a", false, Vector2(0, 5), 0.25, -3, StringName("B"), 1,
		array_of({ 2 }), array_of({ 1, NAN }), array_of({ 1, 2 }), 1.5, 2,
	};
	for (const Variant &key : inserted) {
		d[key] = 0;
	}
	const char *expected_keys[] = {
		"null", "false", "true", "-3", "1", "2", "3", "7", "-inf", "0.25", "1.5", "2.5", "nan",
		"&\"B\"", "\"Z\"", "\"a\"", "&\"ab\"", "\"b\"",
		"Vector2(0, 5)", "Vector2(1, 2)", "Vector2(1, nan)", "[1, 2]", "[1, nan]", "[2]",
	};
	std::string expected = "{\n";
	for (const char *key : expected_keys) {
		expected += std::string(expected.size() > 2 ? ",\n" : "") + key + ": 0";
	}
	expected += "\n}";
	EXPECT_EQ(text_of(d, false), expected);

	// Keys that do not order (objects) keep insertion order among themselves.
	Object *a = memnew(Object);
	Object *b = memnew(Object);
	Dictionary objects;
	objects[b] = 1;
	objects[a] = 2;
	const std::string objects_text = text_of(objects);
	EXPECT_LT(objects_text.find(": 1"), objects_text.find(": 2"));
	memdelete(a);
	memdelete(b);
}

// A sink that records every piece, and fails every call.
struct Pieces {
	std::vector<std::string> pieces;
	static Error store(void *p_ud, const String &p_string) {
		static_cast<Pieces *>(p_ud)->pieces.push_back(to_std(p_string));
		return ERR_FILE_CANT_WRITE;
	}
};

TEST(VariantWriter, PiecesAndFailingSink) {
	Pieces sink;
	Dictionary d;
	d["k"] = array_of({ Vector2(1, 2), 3 });
	EXPECT_EQ(VariantWriter::write(d, Pieces::store, &sink, nullptr, nullptr), OK);
	const std::vector<std::string> expected = { "{\n", "\"k\"", ": ", "[", "Vector2(1, 2)", ", ", "3", "]", "\n", "}" };
	EXPECT_EQ(sink.pieces, expected);
}

TEST(VariantWriter, UnknownType) {
	ErrorCapture capture;
	Variant bad;
	const int tag = 99;
	memcpy((void *)&bad, &tag, sizeof(tag)); // The type tag is the first field.
	String text = "old";
	EXPECT_EQ(VariantWriter::write_to_string(bad, text), ERR_BUG);
	EXPECT_TRUE(text.is_empty());
	const int nil = 0;
	memcpy((void *)&bad, &nil, sizeof(nil));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "write");
	EXPECT_EQ(capture.errors[0].error, "Unknown variant type");
}

// Nested n levels deep: n arrays, the innermost holding p_inner.
Array nested_arrays(int p_levels, const Variant &p_inner) {
	Array outer = array_of({ p_inner });
	for (int i = 1; i < p_levels; i++) {
		outer = array_of({ outer });
	}
	return outer;
}

TEST(VariantWriter, RecursionLimit) {
	{
		// 101 levels (counts 0 to 100) are written in full.
		ErrorCapture capture;
		Array deepest;
		Array a = deepest;
		for (int i = 1; i < 101; i++) {
			a = array_of({ a });
		}
		const std::string text = text_of(a);
		EXPECT_EQ(text, std::string(101, '[') + std::string(101, ']'));
		EXPECT_TRUE(capture.errors.empty());
	}
	{
		// A value of any other type is written at any depth.
		ErrorCapture capture;
		EXPECT_EQ(text_of(nested_arrays(101, 5)), std::string(101, '[') + "5" + std::string(101, ']'));
		EXPECT_EQ(text_of(nested_arrays(101, vec<int32_t>({ 1 }))), std::string(101, '[') + "PackedInt32Array(1)" + std::string(101, ']'));
		EXPECT_TRUE(capture.errors.empty());
	}

	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	Object *obj = memnew(Object);
	struct Deep {
		const char *name;
		Variant innermost;
	};
	const Deep deep_cases[] = {
		{ "array", Array() },
		{ "typed array", typed_ints },
		{ "dictionary", Dictionary() },
		{ "object", obj },
	};
	for (const Deep &c : deep_cases) {
		// At count 101 the write fails instead of dropping the value.
		ErrorCapture capture;
		Error err = OK;
		EXPECT_EQ(text_of(nested_arrays(101, c.innermost), true, &err), "") << c.name;
		EXPECT_EQ(err, ERR_OUT_OF_MEMORY) << c.name;
		ASSERT_EQ(capture.errors.size(), 1u) << c.name;
		EXPECT_EQ(capture.errors[0].function, "write");
		EXPECT_EQ(capture.errors[0].error, "Max recursion reached");

		// Called directly with count 101 the value itself is refused.
		capture.clear();
		Pieces sink;
		EXPECT_EQ(VariantWriter::write(c.innermost, Pieces::store, &sink, nullptr, nullptr, 101, true), ERR_OUT_OF_MEMORY) << c.name;
		EXPECT_TRUE(sink.pieces.empty()) << c.name;
		EXPECT_EQ(VariantWriter::write(c.innermost, Pieces::store, &sink, nullptr, nullptr, 100, true), OK) << c.name;
	}
	memdelete(obj);

	{
		// A container that holds itself, twice: one report, and the write
		// stops at once instead of walking 2^101 paths.
		ErrorCapture capture;
		Array self;
		self.push_back(self);
		self.push_back(self);
		Error err = OK;
		EXPECT_EQ(text_of(self, true, &err), "");
		EXPECT_EQ(err, ERR_OUT_OF_MEMORY);
		EXPECT_EQ(capture.errors.size(), 1u);
		self.clear();
	}
}

// An object whose property names need escaping.
class WriterProps : public Object {
	OVCLASS(WriterProps, Object);

public:
	Variant values[2];

protected:
	static void _bind_methods() {}
	static const char *_name(int p_index) { return p_index == 0 ? "we\"ird\\" : "plain"; }
	bool _set(const StringName &p_name, const Variant &p_value) {
		for (int i = 0; i < 2; i++) {
			if (String(p_name) == _name(i)) {
				values[i] = p_value;
				return true;
			}
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		for (int i = 0; i < 2; i++) {
			if (String(p_name) == _name(i)) {
				r_ret = values[i];
				return true;
			}
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::INT, "editor_only", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR));
		p_list->push_back(PropertyInfo(Variant::INT, _name(0), PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
		p_list->push_back(PropertyInfo(Variant::STRING, _name(1), PROPERTY_HINT_NONE, "", PROPERTY_USAGE_SCRIPT_VARIABLE));
	}
};

struct Encoder {
	int calls = 0;
	String text;
	static String encode(void *p_ud, const Ref<Resource> &p_resource) {
		Encoder *self = static_cast<Encoder *>(p_ud);
		self->calls++;
		return self->text;
	}
};

TEST(VariantWriter, ObjectsAndResources) {
	{
		EXPECT_EQ(text_of(Variant((Object *)nullptr)), "null");
		Object *freed = memnew(Object);
		Variant v = freed;
		memdelete(freed);
		EXPECT_EQ(text_of(v), "null");
	}

	Object *obj = memnew(Object);
	EXPECT_EQ(text_of(obj), "Object(Object,\"script\":null)\n");
	obj->set_meta("inner", Variant(memnew(Object)));
	Object *inner = obj->get_meta("inner");
	EXPECT_EQ(text_of(obj), "Object(Object,\"script\":null,\"metadata/inner\":Object(Object,\"script\":null)\n)\n");
	memdelete(inner);
	memdelete(obj);

	// Properties without a storage flag are skipped (no leading comma); a
	// name that holds quotes and backslashes is escaped, so that it reads
	// back as written instead of ending early.
	if (!ClassDB::class_exists("WriterProps")) {
		ClassDB::register_class<WriterProps>();
	}
	WriterProps *props = memnew(WriterProps);
	props->values[0] = 7;
	props->values[1] = "v";
	const std::string props_text = text_of(props);
	EXPECT_EQ(props_text, "Object(WriterProps,\"we\\\"ird\\\\\":7,\"plain\":\"v\",\"script\":null)\n");
	VariantParser::StreamString stream;
	stream.s = String::utf8(props_text.c_str());
	Variant back;
	String error;
	int line = 1;
	ASSERT_EQ(VariantParser::parse(&stream, back, error, line, nullptr, true), OK) << to_std(error);
	WriterProps *read = Object::cast_to<WriterProps>(back.get_validated_object());
	ASSERT_NE(read, nullptr);
	EXPECT_EQ((int)read->values[0], 7);
	EXPECT_EQ(to_std(read->values[1]), "v");
	memdelete(read);
	memdelete(props);

	// A resource without a file of its own is written inline with its stored properties.
	const std::string kInlineResource = "Object(Resource,\"resource_local_to_scene\":false,\"resource_name\":\"\",\"script\":null)\n";
	Ref<Resource> res;
	res.instantiate();
	struct ResCase {
		const char *path;
		const char *encoded;
		std::string expected;
	};
	const ResCase cases[] = {
		{ "res://a.tres", "", "Resource(\"res://a.tres\")" },
		{ "res://q\"b\\.tres", "", "Resource(\"res://q\\\"b\\\\.tres\")" },
		{ "res://a.tres", "SubResource(\"1\")", "SubResource(\"1\")" },
		{ "user://a.tres", "", kInlineResource },
		{ "res://a.tscn::1", "", kInlineResource },
		{ "", "", kInlineResource },
	};
	for (const ResCase &c : cases) {
		res->set_path_cache(c.path);
		Encoder encoder;
		encoder.text = c.encoded;
		String text;
		EXPECT_EQ(VariantWriter::write_to_string(Variant(res.ptr()), text, Encoder::encode, &encoder), OK);
		EXPECT_EQ(to_std(text), c.expected) << c.path;
		EXPECT_EQ(encoder.calls, 1);
		EXPECT_EQ(text_of(res.ptr(), false), text_of(res.ptr(), true));
	}
}

// The type of a typed container with a script: the callback's text, else a
// reference to the script's file, else the class name with a report.
TEST(VariantWriter, TypedContainerScripts) {
	Ref<ScriptExtension> script;
	script.instantiate();
	Array typed;
	typed.set_typed(Variant::OBJECT, "RefCounted", Variant(script.ptr()));
	Dictionary typed_dict;
	typed_dict.set_typed(Variant::INT, StringName(), Variant(), Variant::OBJECT, "RefCounted", Variant(script.ptr()));

	struct Case {
		const char *path;
		const char *encoded;
		std::string array_text;
		std::string dict_text;
		bool reported;
	};
	const Case cases[] = {
		{ "res://s.gd", "", "Array[Resource(\"res://s.gd\")]([])", "Dictionary[int, Resource(\"res://s.gd\")]({})", false },
		{ "res://s.gd", "ExtResource(\"1\")", "Array[ExtResource(\"1\")]([])", "Dictionary[int, ExtResource(\"1\")]({})", false },
		{ "res://a.tscn::2", "", "Array[RefCounted]([])", "Dictionary[int, RefCounted]({})", true },
		{ "", "", "Array[RefCounted]([])", "Dictionary[int, RefCounted]({})", true },
	};
	for (const Case &c : cases) {
		script->set_path_cache(c.path);
		Encoder encoder;
		encoder.text = c.encoded;
		ErrorCapture capture;
		String text;
		EXPECT_EQ(VariantWriter::write_to_string(typed, text, Encoder::encode, &encoder), OK);
		EXPECT_EQ(to_std(text), c.array_text) << c.path;
		EXPECT_EQ(VariantWriter::write_to_string(typed_dict, text, Encoder::encode, &encoder), OK);
		EXPECT_EQ(to_std(text), c.dict_text) << c.path;
		EXPECT_EQ(encoder.calls, 2);
		if (c.reported) {
			ASSERT_EQ(capture.errors.size(), 2u) << c.path;
			EXPECT_EQ(capture.errors[0].error, "Failed to encode a path to a custom script for an array type.");
			EXPECT_EQ(capture.errors[1].error, "Failed to encode a path to a custom script for a dictionary value type.");
			EXPECT_EQ(capture.errors[1].function, "write");
		} else {
			EXPECT_TRUE(capture.errors.empty()) << c.path;
		}
	}
}

TEST(VariantWriter, ConstructString) {
	EXPECT_EQ(to_std(Variant(Vector2(1, 2)).get_construct_string()), "Vector2(1, 2)");
	EXPECT_EQ(to_std(Variant(vec<uint8_t>({ 7 })).get_construct_string()), "PackedByteArray(7)");
	EXPECT_EQ(to_std(Variant(-INFINITY).get_construct_string()), "inf_neg");
}

// Every type written and read back gives the same value.
TEST(VariantWriter, RoundTrip) {
	Dictionary d;
	d["key"] = array_of({ 1, 2.5, "x" });
	d[StringName("name")] = Vector3(1, 2, 3);
	d[Vector2i(1, 2)] = Dictionary();
	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	typed_ints.push_back(4);
	Dictionary typed_dict;
	typed_dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::FLOAT, StringName(), Variant());
	typed_dict["a"] = 1.5;
	Basis b;
	b.rows[0] = Vector3(1, 4, 7);
	b.rows[1] = Vector3(2, 5, 8);
	b.rows[2] = Vector3(3, 6, 9);
	Transform3D t3;
	t3.basis = b;
	t3.origin = Vector3(0.1f, 1e-20f, 3e30f);
	Projection p;
	p.columns[3] = Vector4(1, 2, 3, 4);

	const std::vector<Variant> values = {
		Variant(), true, false, 0, -1, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
		1.0, -0.0, 0.1, 0.1 + 0.2, 1e-300, 1e300, from_bits(1), DBL_MAX, (double)3.14f, std::ldexp(1.0, 70), 123456789012345.6, INFINITY, -INFINITY,
		Vector2(0.1f, 2.5f), Vector2(-0.0f, 1), Vector2i(-5, 6), Rect2(0.5, 1, 2, 3), Rect2i(1, 2, 3, 4), Vector3(from_bits32(1), FLT_MAX, 7.038531e-26f), Vector3i(1, 2, 3),
		Transform2D(), Vector4(1, 2, 3, 4), Vector4i(-1, -2, -3, -4), Plane(0, 1, 0, 5), Quaternion(0.5f, 0.5f, 0.5f, 0.5f),
		::AABB(), b, t3, p, Color(0.1f, 0.2f, 0.3f, 0.4f),
		String(), String("multi\nline \"quoted\" \\ back\tslash"), String::utf8("\xC3\xA9\xF0\x9F\x98\x80"),
		StringName("name with 'quotes' and \n\t"), NodePath("/root/a:b:c"), ::RID::from_uint64(77),
		d, array_of({ 1, array_of({ 2, Dictionary() }) }), typed_ints, typed_dict,
		vec<uint8_t>({ 0, 1, 255 }), vec<int32_t>({ -2147483647 - 1, 7 }), vec<int64_t>({ std::numeric_limits<int64_t>::min() }),
		vec<float>({ 0.1f, -1.5f, FLT_MAX }), vec<double>({ 0.1, (double)0.1f, 1e-310 }), vec<String>({ "a", "b\"c", "d\ne" }),
		vec<Vector2>({ Vector2(1, 2) }), vec<Vector3>({ Vector3(1, 2, 3) }), vec<Color>({ Color(0.1f, 0.2f, 0.3f) }), vec<Vector4>({ Vector4(1, 2, 3, 4) }),
	};
	for (bool compat : { true, false }) {
		for (const Variant &value : values) {
			const std::string text = text_of(value, compat);
			VariantParser::StreamString stream;
			stream.s = String::utf8(text.c_str());
			Variant back;
			String error;
			int line = 1;
			ASSERT_EQ(VariantParser::parse(&stream, back, error, line), OK) << text << ": " << to_std(error);
			EXPECT_TRUE(back.get_type() == value.get_type() && (back == value || text_of(back, compat) == text)) << text;
			EXPECT_EQ(text_of(back, compat), text);
		}
	}
	// NaN reads back as NaN, and floats keep their bits.
	const double nan_value = std::nan("");
	VariantParser::StreamString stream;
	stream.s = String::utf8(text_of(nan_value).c_str());
	Variant back;
	String error;
	int line = 1;
	ASSERT_EQ(VariantParser::parse(&stream, back, error, line), OK);
	EXPECT_TRUE(std::isnan((double)back));
}

} // namespace
