#include "core/io/marshalls.h"

#include "core/io/encoded_object_as_id.h"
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
#include "core/object/class_db_binding.h"
#include "core/object/ref_counted.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// Little-endian words and strings, written out as the layout tables give them.
struct Wire {
	Bytes bytes;

	Wire &u32(uint32_t p_value) {
		for (int i = 0; i < 4; i++) {
			bytes.push_back((uint8_t)(p_value >> (i * 8)));
		}
		return *this;
	}
	Wire &u64(uint64_t p_value) {
		u32((uint32_t)p_value);
		return u32((uint32_t)(p_value >> 32));
	}
	Wire &f32(float p_value) {
		uint32_t bits;
		memcpy(&bits, &p_value, 4);
		return u32(bits);
	}
	Wire &f64(double p_value) {
		uint64_t bits;
		memcpy(&bits, &p_value, 8);
		return u64(bits);
	}
	Wire &raw(const std::string &p_bytes) {
		bytes.insert(bytes.end(), p_bytes.begin(), p_bytes.end());
		return *this;
	}
	Wire &pad() {
		while (bytes.size() % 4) {
			bytes.push_back(0);
		}
		return *this;
	}
	// Byte count, UTF-8 bytes, padding.
	Wire &str(const std::string &p_text) {
		u32((uint32_t)p_text.size());
		return raw(p_text).pad();
	}
	Wire &append(const Bytes &p_other) {
		bytes.insert(bytes.end(), p_other.begin(), p_other.end());
		return *this;
	}
	operator Bytes() const { return bytes; }
};

Bytes encode(const Variant &p_value, bool p_full_objects = false) {
	int measured = -1;
	Error err = encode_variant(p_value, nullptr, measured, p_full_objects);
	EXPECT_EQ(err, OK);
	if (err != OK) {
		return Bytes();
	}
	Bytes out(measured > 0 ? measured : 0, 0xEE);
	int written = -1;
	EXPECT_EQ(encode_variant(p_value, out.data(), measured, written, p_full_objects), OK);
	EXPECT_EQ(written, measured);
	return out;
}

// Decodes from an exactly sized heap copy, so that a read past the end is a
// read past the allocation.
Error decode(const Bytes &p_bytes, Variant &r_value, int *r_used = nullptr, bool p_allow_objects = false) {
	std::vector<uint8_t> copy(p_bytes);
	return decode_variant(r_value, copy.empty() ? nullptr : copy.data(), (int)copy.size(), r_used, p_allow_objects);
}

std::string hex(const Bytes &p_bytes) {
	std::string out;
	char buf[4];
	for (uint8_t b : p_bytes) {
		snprintf(buf, sizeof(buf), "%02X ", b);
		out += buf;
	}
	return out;
}

Vector<uint8_t> bytes_of(std::initializer_list<uint8_t> p_list) {
	Vector<uint8_t> v;
	for (uint8_t b : p_list) {
		v.push_back(b);
	}
	return v;
}

template <typename T>
Vector<T> vec(std::initializer_list<T> p_list) {
	Vector<T> v;
	for (const T &e : p_list) {
		v.push_back(e);
	}
	return v;
}

/* Test classes */

class MarshallsTestObject : public RefCounted {
	OVCLASS(MarshallsTestObject, RefCounted);

	int64_t number = 0;
	String text;
	Variant child;
	int64_t transient = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_number", "number"), &MarshallsTestObject::set_number);
		ClassDB::bind_method(D_METHOD("get_number"), &MarshallsTestObject::get_number);
		ClassDB::bind_method(D_METHOD("set_text", "text"), &MarshallsTestObject::set_text);
		ClassDB::bind_method(D_METHOD("get_text"), &MarshallsTestObject::get_text);
		ClassDB::bind_method(D_METHOD("set_child", "child"), &MarshallsTestObject::set_child);
		ClassDB::bind_method(D_METHOD("get_child"), &MarshallsTestObject::get_child);
		ClassDB::bind_method(D_METHOD("set_transient", "transient"), &MarshallsTestObject::set_transient);
		ClassDB::bind_method(D_METHOD("get_transient"), &MarshallsTestObject::get_transient);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "number"), "set_number", "get_number");
		ADD_PROPERTY(PropertyInfo(Variant::STRING, "text"), "set_text", "get_text");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "child"), "set_child", "get_child");
		// Shown but not stored: never sent.
		ADD_PROPERTY(PropertyInfo(Variant::INT, "transient", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_transient", "get_transient");
	}

public:
	void set_number(int64_t p_value) { number = p_value; }
	int64_t get_number() const { return number; }
	void set_text(const String &p_value) { text = p_value; }
	String get_text() const { return text; }
	void set_child(const Variant &p_value) { child = p_value; }
	Variant get_child() const { return child; }
	void set_transient(int64_t p_value) { transient = p_value; }
	int64_t get_transient() const { return transient; }
};

// Not reference-counted: counts its live instances to show that a failed
// decode frees what it created.
class MarshallsPlainObject : public Object {
	OVCLASS(MarshallsPlainObject, Object);

	int64_t number = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_number", "number"), &MarshallsPlainObject::set_number);
		ClassDB::bind_method(D_METHOD("get_number"), &MarshallsPlainObject::get_number);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "number"), "set_number", "get_number");
	}

public:
	static inline int alive = 0;
	void set_number(int64_t p_value) { number = p_value; }
	int64_t get_number() const { return number; }
	MarshallsPlainObject() { alive++; }
	~MarshallsPlainObject() { alive--; }
};

// Registered as abstract: cannot be created by name.
class MarshallsAbstractObject : public RefCounted {
	OVCLASS(MarshallsAbstractObject, RefCounted);

protected:
	static void _bind_methods() {}
};

// Its stored "text" changes length by `step` characters on every read, as a
// script getter may: the value measured is not the value written.
class MarshallsShiftingObject : public RefCounted {
	OVCLASS(MarshallsShiftingObject, RefCounted);

	mutable int64_t length = 8;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_text", "text"), &MarshallsShiftingObject::set_text);
		ClassDB::bind_method(D_METHOD("get_text"), &MarshallsShiftingObject::get_text);
		ADD_PROPERTY(PropertyInfo(Variant::STRING, "text"), "set_text", "get_text");
	}

public:
	int64_t step = 0;
	void set_text(const String &p_value) { length = p_value.length(); }
	String get_text() const {
		const String text = String("x").repeat(length);
		length = MAX(length + step, int64_t(0));
		return text;
	}
};

class MarshallsTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<EncodedObjectAsID>();
		ClassDB::register_class<MarshallsTestObject>();
		ClassDB::register_class<MarshallsPlainObject>();
		ClassDB::register_class<MarshallsShiftingObject>();
		ClassDB::register_abstract_class<MarshallsAbstractObject>();
	}
};

/* Byte helpers */

TEST_F(MarshallsTest, ByteHelpersAreLittleEndianAtAnyAlignment) {
	uint8_t buf[11] = {};
	EXPECT_EQ(encode_uint32(0x11223344, buf + 1), 4u);
	EXPECT_EQ(Bytes(buf + 1, buf + 5), (Bytes{ 0x44, 0x33, 0x22, 0x11 }));
	EXPECT_EQ(decode_uint32(buf + 1), 0x11223344u);

	EXPECT_EQ(encode_uint64(0x0102030405060708ull, buf + 3), 8u);
	EXPECT_EQ(Bytes(buf + 3, buf + 11), (Bytes{ 8, 7, 6, 5, 4, 3, 2, 1 }));
	EXPECT_EQ(decode_uint64(buf + 3), 0x0102030405060708ull);

	EXPECT_EQ(encode_uint16(0xBEEF, buf + 1), 2u);
	EXPECT_EQ(decode_uint16(buf + 1), 0xBEEF);

	EXPECT_EQ(encode_float(1.0f, buf + 2), 4u);
	EXPECT_EQ(Bytes(buf + 2, buf + 6), (Bytes{ 0x00, 0x00, 0x80, 0x3F }));
	EXPECT_EQ(decode_float(buf + 2), 1.0f);

	EXPECT_EQ(encode_double(-2.5, buf + 1), 8u);
	EXPECT_EQ(Bytes(buf + 1, buf + 9), (Bytes{ 0, 0, 0, 0, 0, 0, 0x04, 0xC0 }));
	EXPECT_EQ(decode_double(buf + 1), -2.5);
}

/* Layouts */

struct LayoutCase {
	const char *name;
	Variant value;
	Bytes wire;
};

TEST_F(MarshallsTest, EveryTypeHasItsLayout) {
	const real_t R[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
	auto reals = [&](uint32_t p_type, int p_count) {
		Wire w;
		w.u32(p_type);
		for (int i = 0; i < p_count; i++) {
			w.f32(R[i]);
		}
		return Bytes(w);
	};

	Transform2D t2d;
	t2d.columns[0] = Vector2(1, 2);
	t2d.columns[1] = Vector2(3, 4);
	t2d.columns[2] = Vector2(5, 6);
	Basis basis;
	basis.rows[0] = Vector3(1, 2, 3);
	basis.rows[1] = Vector3(4, 5, 6);
	basis.rows[2] = Vector3(7, 8, 9);
	Transform3D t3d(basis, Vector3(10, 11, 12));
	Projection proj;
	for (int i = 0; i < 4; i++) {
		proj.columns[i] = Vector4(R[i * 4], R[i * 4 + 1], R[i * 4 + 2], R[i * 4 + 3]);
	}
	Quaternion quat;
	quat.x = 1;
	quat.y = 2;
	quat.z = 3;
	quat.w = 4;

	Dictionary dict;
	dict[1] = "a";
	dict["k"] = Variant();
	Array array;
	array.push_back(1);
	array.push_back("x");
	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	typed_ints.push_back(1);
	typed_ints.push_back(2);

	const LayoutCase cases[] = {
		{ "nil", Variant(), Wire().u32(0) },
		{ "true", true, Wire().u32(1).u32(1) },
		{ "false", false, Wire().u32(1).u32(0) },
		{ "int 1", 1, Wire().u32(2).u32(1) },
		{ "int -1", -1, Wire().u32(2).u32(0xFFFFFFFF) },
		{ "int max32", 2147483647, Wire().u32(2).u32(0x7FFFFFFF) },
		{ "int min32", (int64_t)-2147483648LL, Wire().u32(2).u32(0x80000000) },
		{ "int 2^31", (int64_t)2147483648LL, Wire().u32(0x10002).u64(0x80000000ull) },
		{ "int min64", std::numeric_limits<int64_t>::min(), Wire().u32(0x10002).u64(0x8000000000000000ull) },
		{ "float 0.5", 0.5, Wire().u32(3).f32(0.5f) },
		{ "float inf", std::numeric_limits<double>::infinity(), Wire().u32(3).u32(0x7F800000) },
		{ "float 0.1", 0.1, Wire().u32(0x10003).f64(0.1) },
		{ "empty string", String(), Wire().u32(4).u32(0) },
		{ "string abc", "abc", Wire().u32(4).u32(3).raw(std::string("abc\0", 4)) },
		{ "string utf8", String::utf8("h\xC3\xA9llo"), Wire().u32(4).str("h\xC3\xA9llo") },
		{ "vector2", Vector2(1, 2), reals(5, 2) },
		{ "vector2i", Vector2i(-1, 2), Wire().u32(6).u32(0xFFFFFFFF).u32(2) },
		{ "rect2", Rect2(1, 2, 3, 4), reals(7, 4) },
		{ "rect2i", Rect2i(1, 2, 3, 4), Wire().u32(8).u32(1).u32(2).u32(3).u32(4) },
		{ "vector3", Vector3(1, 2, 3), reals(9, 3) },
		{ "vector3i", Vector3i(1, 2, 3), Wire().u32(10).u32(1).u32(2).u32(3) },
		{ "transform2d", t2d, reals(11, 6) },
		{ "vector4", Vector4(1, 2, 3, 4), reals(12, 4) },
		{ "vector4i", Vector4i(1, 2, 3, 4), Wire().u32(13).u32(1).u32(2).u32(3).u32(4) },
		{ "plane", Plane(Vector3(1, 2, 3), 4), reals(14, 4) },
		{ "quaternion", quat, reals(15, 4) },
		{ "aabb", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), reals(16, 6) },
		{ "basis", basis, reals(17, 9) },
		{ "transform3d", t3d, reals(18, 12) },
		{ "projection", proj, reals(19, 16) },
		{ "color", Color(0.25, 0.5, 0.75, 1), Wire().u32(20).f32(0.25f).f32(0.5f).f32(0.75f).f32(1) },
		{ "string name", StringName("name"), Wire().u32(21).str("name") },
		{ "absolute node path", NodePath("/root/a:b"), Wire().u32(22).u32(0x80000002).u32(1).u32(1).str("root").str("a").str("b") },
		{ "relative node path", NodePath("x"), Wire().u32(22).u32(0x80000001).u32(0).u32(0).str("x") },
		{ "rid", RID::from_uint64(0x1122334455667788ull), Wire().u32(23).u64(0x1122334455667788ull) },
		{ "callable", Callable(), Wire().u32(25) },
		{ "signal", Signal(ObjectID((uint64_t)77), "changed"), Wire().u32(26).str("changed").u64(77) },
		{ "dictionary", dict, Wire().u32(27).u32(2).u32(2).u32(1).u32(4).str("a").u32(4).str("k").u32(0) },
		{ "array", array, Wire().u32(28).u32(2).u32(2).u32(1).u32(4).str("x") },
		// 1C 00 01 00: typed by a builtin type.
		{ "typed int array", typed_ints, Bytes{ 0x1C, 0x00, 0x01, 0x00, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0 } },
		{ "byte array", bytes_of({ 1, 2, 3, 4, 5 }), Wire().u32(29).u32(5).raw("\x01\x02\x03\x04\x05").pad() },
		{ "int32 array", vec<int32_t>({ 1, -2 }), Wire().u32(30).u32(2).u32(1).u32(0xFFFFFFFE) },
		{ "int64 array", vec<int64_t>({ 1, -2 }), Wire().u32(31).u32(2).u64(1).u64(0xFFFFFFFFFFFFFFFEull) },
		{ "float32 array", vec<float>({ 0.5f, -1 }), Wire().u32(32).u32(2).f32(0.5f).f32(-1) },
		{ "float64 array", vec<double>({ 0.1 }), Wire().u32(33).u32(1).f64(0.1) },
		// n counts the terminating zero byte; an empty element is n = 1, padded to 8 bytes.
		{ "string array", vec<String>({ "abc", "", "abcd" }), Wire().u32(34).u32(3).u32(4).raw(std::string("abc\0", 4)).u32(1).u32(0).u32(5).raw(std::string("abcd\0", 5)).pad() },
		{ "vector2 array", vec<Vector2>({ Vector2(1, 2) }), Wire().u32(35).u32(1).f32(1).f32(2) },
		{ "vector3 array", vec<Vector3>({ Vector3(1, 2, 3) }), Wire().u32(36).u32(1).f32(1).f32(2).f32(3) },
		{ "color array", vec<Color>({ Color(1, 0, 0, 1) }), Wire().u32(37).u32(1).f32(1).f32(0).f32(0).f32(1) },
		{ "vector4 array", vec<Vector4>({ Vector4(1, 2, 3, 4) }), Wire().u32(38).u32(1).f32(1).f32(2).f32(3).f32(4) },
	};

	for (const LayoutCase &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(hex(encode(c.value)), hex(c.wire));

		Variant decoded = "untouched";
		int used = -1;
		ASSERT_EQ(decode(c.wire, decoded, &used), OK);
		EXPECT_EQ(used, (int)c.wire.size());
		EXPECT_EQ(decoded.get_type(), c.value.get_type());
		EXPECT_TRUE(decoded == c.value) << to_std(decoded.operator String()) << " vs " << to_std(c.value.operator String());
	}
}

TEST_F(MarshallsTest, DecodedTypedArrayKeepsItsType) {
	Variant decoded;
	ASSERT_EQ(decode(Wire().u32(0x1001C).u32(2).u32(1).u32(2).u32(7), decoded), OK);
	Array array = decoded;
	EXPECT_TRUE(array.is_typed());
	EXPECT_EQ(array.get_typed_builtin(), (uint32_t)Variant::INT);
	EXPECT_EQ(array.size(), 1);
}

TEST_F(MarshallsTest, FloatsTakeDoublesOnlyWhenNeeded) {
	// A NaN never survives the round trip through a float, so it goes as a double.
	Bytes nan = encode(std::numeric_limits<double>::quiet_NaN());
	ASSERT_EQ(nan.size(), 12u);
	EXPECT_EQ(decode_uint32(nan.data()), 0x10003u);
	Variant decoded;
	ASSERT_EQ(decode(nan, decoded), OK);
	EXPECT_TRUE(std::isnan(decoded.operator double()));

	EXPECT_EQ(encode(-std::numeric_limits<double>::infinity()).size(), 8u);
	EXPECT_EQ(encode(1e300).size(), 12u);
	// -0.0 is exact in 32 bits and keeps its sign.
	Bytes neg_zero = encode(-0.0);
	ASSERT_EQ(neg_zero.size(), 8u);
	EXPECT_EQ(decode_uint32(neg_zero.data() + 4), 0x80000000u);
}

TEST_F(MarshallsTest, ReaderNarrowsDoublesAndIgnoresReservedBits) {
	Variant decoded;

	// Real-based values and vector arrays with 64-bit components.
	ASSERT_EQ(decode(Wire().u32(0x10005).f64(1.5).f64(-2.25), decoded), OK);
	EXPECT_EQ(decoded, Variant(Vector2(1.5, -2.25)));
	int used = 0;
	ASSERT_EQ(decode(Wire().u32(0x10009).f64(0.1).f64(2).f64(3), decoded, &used), OK);
	EXPECT_EQ(used, 28);
	EXPECT_EQ(decoded, Variant(Vector3(0.1f, 2, 3)));
	ASSERT_EQ(decode(Wire().u32(0x10023).u32(2).f64(1).f64(2).f64(3).f64(4), decoded, &used), OK);
	EXPECT_EQ(used, 40);
	EXPECT_EQ(decoded, Variant(vec<Vector2>({ Vector2(1, 2), Vector2(3, 4) })));
	ASSERT_EQ(decode(Wire().u32(0x10026).u32(1).f64(1).f64(2).f64(3).f64(4), decoded), OK);
	EXPECT_EQ(decoded, Variant(vec<Vector4>({ Vector4(1, 2, 3, 4) })));
	// Colours are always 32-bit.
	ASSERT_EQ(decode(Wire().u32(0x10014).f32(1).f32(0).f32(0).f32(1), decoded), OK);
	EXPECT_EQ(decoded, Variant(Color(1, 0, 0, 1)));

	// Only the type byte and the flag byte are read.
	ASSERT_EQ(decode(Wire().u32(0x00000100), decoded), OK);
	EXPECT_EQ(decoded.get_type(), Variant::NIL);
	ASSERT_EQ(decode(Wire().u32(0xFF00FF02).u32(5), decoded), OK);
	EXPECT_EQ(decoded, Variant(5));
	// Any non-zero word is true.
	ASSERT_EQ(decode(Wire().u32(1).u32(0x100), decoded), OK);
	EXPECT_EQ(decoded, Variant(true));
	// Bit 31 of a container count is dropped.
	ASSERT_EQ(decode(Wire().u32(28).u32(0x80000001).u32(2).u32(9), decoded), OK);
	EXPECT_EQ(Array(decoded).size(), 1);
	// Flag bit 1 of a node path reads one more subname.
	ASSERT_EQ(decode(Wire().u32(22).u32(0x80000001).u32(0).u32(2).str("a").str("b"), decoded), OK);
	EXPECT_EQ(decoded, Variant(NodePath("a:b")));
}

TEST_F(MarshallsTest, ByteArrayPaddingIsCountedEvenWhenMissing) {
	Bytes full = encode(bytes_of({ 1, 2, 3, 4, 5 }));
	ASSERT_EQ(full.size(), 16u);
	Variant decoded;
	int used = 0;
	ASSERT_EQ(decode(Bytes(full.begin(), full.begin() + 13), decoded, &used), OK);
	EXPECT_EQ(used, 16);
	EXPECT_EQ(decoded, Variant(bytes_of({ 1, 2, 3, 4, 5 })));
}

/* Containers */

TEST_F(MarshallsTest, NestedContainersRoundTrip) {
	Dictionary inner;
	inner["list"] = vec<int32_t>({ 1, 2, 3 });
	inner[Vector2i(1, 2)] = Array();
	Array arr;
	arr.push_back(inner);
	arr.push_back(String::utf8("\xE2\x9C\x93"));
	arr.push_back(NodePath("a/b:c"));
	Dictionary outer;
	outer["arr"] = arr;
	outer[3.25] = Dictionary();
	outer[StringName("sn")] = vec<String>({ "x", "" });

	Variant decoded;
	ASSERT_EQ(decode(encode(outer), decoded), OK);
	EXPECT_TRUE(decoded == Variant(outer));
	// Insertion order survives.
	Array keys = Dictionary(decoded).keys();
	ASSERT_EQ(keys.size(), 3);
	EXPECT_EQ(keys[0], Variant("arr"));
	EXPECT_EQ(keys[1], Variant(3.25));
	EXPECT_EQ(keys[2].get_type(), Variant::STRING_NAME);

	// A repeated key keeps its last value.
	ASSERT_EQ(decode(Wire().u32(27).u32(2).u32(2).u32(1).u32(2).u32(10).u32(2).u32(1).u32(2).u32(20), decoded), OK);
	EXPECT_EQ(Dictionary(decoded).size(), 1);
	EXPECT_EQ(Dictionary(decoded)[1], Variant(20));
}

// The byte form of the untyped value kinds below, written out plainly from
// the layout: the reference for the encoder's fast paths.
void marshalls_reference_encode(const Variant &p_value, Wire &r_wire) {
	const uint32_t type = (uint32_t)p_value.get_type();
	switch (p_value.get_type()) {
		case Variant::NIL:
			r_wire.u32(type);
			break;
		case Variant::BOOL:
			r_wire.u32(type).u32(p_value.operator bool() ? 1 : 0);
			break;
		case Variant::INT: {
			const int64_t v = p_value;
			if (v == (int64_t)(int32_t)v) {
				r_wire.u32(type).u32((uint32_t)v);
			} else {
				r_wire.u32(type | (1 << 16)).u64((uint64_t)v);
			}
		} break;
		case Variant::FLOAT: {
			const double v = p_value;
			if ((double)(float)v == v) {
				r_wire.u32(type).f32((float)v);
			} else {
				r_wire.u32(type | (1 << 16)).f64(v);
			}
		} break;
		case Variant::STRING: {
			const CharString utf8 = String(p_value).utf8();
			r_wire.u32(type).str(std::string(utf8.get_data(), utf8.length()));
		} break;
		case Variant::VECTOR2: {
			const Vector2 v = p_value;
			r_wire.u32(type).f32(v.x).f32(v.y);
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			const PackedByteArray a = p_value;
			r_wire.u32(type).u32(a.size());
			r_wire.raw(std::string((const char *)a.ptr(), a.size())).pad();
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			const PackedInt32Array a = p_value;
			r_wire.u32(type).u32(a.size());
			for (int32_t v : a) {
				r_wire.u32((uint32_t)v);
			}
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			const PackedFloat32Array a = p_value;
			r_wire.u32(type).u32(a.size());
			for (float v : a) {
				r_wire.f32(v);
			}
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			const PackedStringArray a = p_value;
			r_wire.u32(type).u32(a.size());
			for (const String &e : a) {
				const CharString utf8 = e.utf8();
				r_wire.u32(utf8.length() + 1).raw(std::string(utf8.get_data(), utf8.length() + 1)).pad();
			}
		} break;
		case Variant::ARRAY: {
			const Array a = p_value;
			r_wire.u32(type).u32(a.size());
			for (int i = 0; i < a.size(); i++) {
				marshalls_reference_encode(a[i], r_wire);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary d = p_value;
			r_wire.u32(type).u32(d.size());
			for (const KeyValue<Variant, Variant> &kv : d) {
				marshalls_reference_encode(kv.key, r_wire);
				marshalls_reference_encode(kv.value, r_wire);
			}
		} break;
		default:
			ADD_FAILURE() << "no reference layout for type " << type;
	}
}

// Short texts: mostly ASCII keys that repeat, sometimes Latin-1, CJK or emoji.
String marshalls_random_text(std::mt19937 &p_rng) {
	static const char32_t *const pool[] = { U"id", U"name", U"score", U"", U"k", U"caf\u00e9", U"\u65e5\u672c", U"\U0001F600x", U"a longer key that passes thirty-two bytes" };
	if (p_rng() % 3) {
		return String(pool[p_rng() % 9]);
	}
	String s;
	const int n = (int)(p_rng() % 12);
	for (int i = 0; i < n; i++) {
		const uint32_t kind = p_rng() % 10;
		s += kind < 7 ? (char32_t)(' ' + p_rng() % 95) : (kind < 9 ? (char32_t)(0xa0 + p_rng() % 0x700) : (char32_t)(0x10000 + p_rng() % 0x1000));
	}
	return s;
}

Variant marshalls_random_value(std::mt19937 &p_rng, int p_depth) {
	const uint32_t kind = p_rng() % (p_depth < 4 ? 12 : 10);
	switch (kind) {
		case 0:
			return Variant();
		case 1:
			return (bool)(p_rng() & 1);
		case 2:
			return (p_rng() & 1) ? (int64_t)(int32_t)p_rng() : (int64_t)(((uint64_t)p_rng() << 32) | p_rng());
		case 3:
			return (p_rng() & 1) ? (double)(p_rng() % 1000) * 0.25 : (double)p_rng() / 7.0;
		case 4:
		case 5:
			return marshalls_random_text(p_rng);
		case 6:
			return Vector2((float)(p_rng() % 100) * 0.5f, -1.25f);
		case 7: {
			PackedByteArray a;
			a.resize(p_rng() % 9);
			for (int64_t i = 0; i < a.size(); i++) {
				a.set(i, (uint8_t)p_rng());
			}
			return a;
		}
		case 8: {
			if (p_rng() & 1) {
				PackedInt32Array a;
				for (int i = (int)(p_rng() % 6); i > 0; i--) {
					a.push_back((int32_t)p_rng());
				}
				return a;
			}
			PackedFloat32Array a;
			for (int i = (int)(p_rng() % 6); i > 0; i--) {
				a.push_back((float)(p_rng() % 1000) / 8.0f);
			}
			return a;
		}
		case 9: {
			PackedStringArray a;
			for (int i = (int)(p_rng() % 5); i > 0; i--) {
				a.push_back(marshalls_random_text(p_rng));
			}
			return a;
		}
		case 10: {
			Array a;
			for (int i = (int)(p_rng() % 8); i > 0; i--) {
				a.push_back(marshalls_random_value(p_rng, p_depth + 1));
			}
			return a;
		}
		default: {
			Dictionary d;
			for (int i = (int)(p_rng() % 8); i > 0; i--) {
				d[marshalls_random_text(p_rng)] = marshalls_random_value(p_rng, p_depth + 1);
			}
			return d;
		}
	}
}

// Random trees: the encoder writes the reference bytes, and the decoder gives
// the tree back, insertion order and all, with every byte counted.
TEST_F(MarshallsTest, RandomTreesMatchTheReferenceLayout) {
	std::mt19937 rng(2024);
	for (int iter = 0; iter < 3000; iter++) {
		Array root;
		for (int i = (int)(rng() % 6); i > 0; i--) {
			root.push_back(marshalls_random_value(rng, 0));
		}
		const Variant tree = (iter & 1) ? Variant(root) : marshalls_random_value(rng, 0);
		Wire expected;
		marshalls_reference_encode(tree, expected);
		const Bytes wire = encode(tree);
		ASSERT_EQ(hex(wire), hex(expected.bytes)) << iter;

		Variant decoded;
		int used = -1;
		ASSERT_EQ(decode(wire, decoded, &used), OK) << iter;
		EXPECT_EQ(used, (int)wire.size());
		ASSERT_TRUE(decoded == tree) << iter;
		// Decoding again from the decoded tree's own bytes gives the same bytes.
		ASSERT_EQ(hex(encode(decoded)), hex(wire)) << iter;
	}
}

TEST_F(MarshallsTest, TypedDictionaryHeaderAndDescriptors) {
	Dictionary dict;
	dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::OBJECT, "MarshallsTestObject", Variant());
	Ref<MarshallsTestObject> obj;
	obj.instantiate();
	dict["a"] = Variant(obj.ptr());

	// Full objects: the class name travels, and the value in full.
	Bytes full = encode(dict, true);
	Bytes head = Wire().u32(0x0009001B).u32(4).str("MarshallsTestObject").u32(1).u32(4).str("a");
	ASSERT_GE(full.size(), head.size());
	EXPECT_EQ(hex(Bytes(full.begin(), full.begin() + head.size())), hex(head));

	Variant decoded;
	ASSERT_EQ(decode(full, decoded, nullptr, true), OK);
	Dictionary back = decoded;
	EXPECT_EQ(back.get_typed_key_builtin(), (uint32_t)Variant::STRING);
	EXPECT_EQ(back.get_typed_value_class_name(), StringName("MarshallsTestObject"));
	EXPECT_NE(Object::cast_to<MarshallsTestObject>(back["a"].get_validated_object()), nullptr);

	// Objects as ids: the class becomes EncodedObjectAsID on both sides.
	Bytes ids = encode(dict);
	Bytes ids_head = Wire().u32(0x0009001B).u32(4).str("EncodedObjectAsID").u32(1).u32(4).str("a").u32(0x10018).u64((uint64_t)obj->get_instance_id());
	EXPECT_EQ(hex(ids), hex(ids_head));
	ASSERT_EQ(decode(ids, decoded), OK);
	back = decoded;
	EXPECT_EQ(back.get_typed_value_class_name(), StringName("EncodedObjectAsID"));
	EncodedObjectAsID *as_id = Object::cast_to<EncodedObjectAsID>(back["a"].get_validated_object());
	ASSERT_NE(as_id, nullptr);
	EXPECT_EQ(as_id->get_object_id(), obj->get_instance_id());
}

TEST_F(MarshallsTest, ArraysTypedByClassReadBackAsIdsWithoutObjects) {
	Array typed;
	typed.set_typed(Variant::OBJECT, "MarshallsTestObject", Variant());
	Ref<MarshallsTestObject> obj;
	obj.instantiate();
	typed.push_back(Variant(obj.ptr()));

	Variant decoded;
	ASSERT_EQ(decode(encode(typed), decoded), OK);
	Array back = decoded;
	EXPECT_EQ(back.get_typed_class_name(), StringName("EncodedObjectAsID"));
	ASSERT_EQ(back.size(), 1);
	EXPECT_NE(Object::cast_to<EncodedObjectAsID>(back[0].get_validated_object()), nullptr);

	// A class-name descriptor read with objects allowed keeps the class.
	ASSERT_EQ(decode(Wire().u32(0x2001C).str("MarshallsTestObject").u32(0), decoded, nullptr, true), OK);
	EXPECT_EQ(Array(decoded).get_typed_class_name(), StringName("MarshallsTestObject"));
	// A builtin OBJECT descriptor read without objects becomes EncodedObjectAsID.
	ASSERT_EQ(decode(Wire().u32(0x1001C).u32(24).u32(0), decoded), OK);
	EXPECT_EQ(Array(decoded).get_typed_class_name(), StringName("EncodedObjectAsID"));
}

/* Objects */

TEST_F(MarshallsTest, ObjectsTravelAsIds) {
	Ref<MarshallsTestObject> obj;
	obj.instantiate();
	const uint64_t id = (uint64_t)obj->get_instance_id();

	Bytes wire = encode(Variant(obj.ptr()));
	EXPECT_EQ(hex(wire), hex(Wire().u32(0x10018).u64(id)));

	for (bool allow : { false, true }) {
		Variant decoded;
		ASSERT_EQ(decode(wire, decoded, nullptr, allow), OK);
		EncodedObjectAsID *as_id = Object::cast_to<EncodedObjectAsID>(decoded.get_validated_object());
		ASSERT_NE(as_id, nullptr);
		EXPECT_EQ((uint64_t)as_id->get_object_id(), id);
		EXPECT_EQ(as_id->get("object_id"), Variant((int64_t)id));
	}

	// Id 0 is no object.
	Variant decoded;
	ASSERT_EQ(decode(Wire().u32(0x10018).u64(0), decoded), OK);
	EXPECT_EQ(decoded.get_type(), Variant::OBJECT);
	EXPECT_EQ(decoded.get_validated_object(), nullptr);

	// A null or freed object goes as nil.
	EXPECT_EQ(hex(encode(Variant((Object *)nullptr))), hex(Wire().u32(0)));
	MarshallsPlainObject *plain = memnew(MarshallsPlainObject);
	Variant dangling = Variant(plain);
	memdelete(plain);
	EXPECT_EQ(hex(encode(dangling, true)), hex(Wire().u32(0)));
}

TEST_F(MarshallsTest, ObjectsTravelInFull) {
	Ref<MarshallsTestObject> obj;
	obj.instantiate();
	obj->set_number(7);
	obj->set_text("hi");
	obj->set_transient(99);
	Ref<MarshallsTestObject> child;
	child.instantiate();
	child->set_number(-3);
	obj->set_child(Variant(child.ptr()));

	Bytes child_wire = Wire().u32(24).str("MarshallsTestObject").u32(4).str("number").u32(2).u32((uint32_t)-3).str("text").u32(4).u32(0).str("child").u32(0).str("script").u32(0);
	Bytes wire = Wire().u32(24).str("MarshallsTestObject").u32(4).str("number").u32(2).u32(7).str("text").u32(4).str("hi").str("child").append(child_wire).str("script").u32(0);
	EXPECT_EQ(hex(encode(Variant(obj.ptr()), true)), hex(wire));

	Variant decoded;
	int used = 0;
	ASSERT_EQ(decode(wire, decoded, &used, true), OK);
	EXPECT_EQ(used, (int)wire.size());
	MarshallsTestObject *back = Object::cast_to<MarshallsTestObject>(decoded.get_validated_object());
	ASSERT_NE(back, nullptr);
	EXPECT_NE(back, obj.ptr());
	EXPECT_EQ(back->get_number(), 7);
	EXPECT_EQ(back->get_text(), "hi");
	EXPECT_EQ(back->get_transient(), 0);
	MarshallsTestObject *back_child = Object::cast_to<MarshallsTestObject>(back->get_child().get_validated_object());
	ASSERT_NE(back_child, nullptr);
	EXPECT_EQ(back_child->get_number(), -3);

	// An empty class name is no object.
	ASSERT_EQ(decode(Wire().u32(24).u32(0), decoded, nullptr, true), OK);
	EXPECT_EQ(decoded.get_type(), Variant::OBJECT);
	EXPECT_EQ(decoded.get_validated_object(), nullptr);
}

TEST_F(MarshallsTest, ObjectFailures) {
	ErrorCapture capture;
	// The resource loader looks for the script's files.
	UnixFileAccessScope file_access;
	Ref<MarshallsTestObject> obj;
	obj.instantiate();
	const Bytes full = encode(Variant(obj.ptr()), true);
	Variant decoded = "untouched";

	// Full objects only where the caller allows them.
	EXPECT_EQ(decode(full, decoded), ERR_UNAUTHORIZED);
	EXPECT_EQ(decoded, Variant("untouched"));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED");
	EXPECT_EQ(capture.errors[0].function, "decode_variant");
	EXPECT_EQ(capture.errors[0].file, "core/io/marshalls.cpp");

	struct Case {
		const char *name;
		Bytes wire;
		Error error;
		std::vector<std::string> shown;
	};
	const Case cases[] = {
		{ "unknown class", Wire().u32(24).str("NoSuchClass").u32(0), ERR_INVALID_DATA, { "Cannot get class 'NoSuchClass'.", "Condition \"!ClassDB::can_instantiate(str)\" is true. Returning: ERR_INVALID_DATA" } },
		{ "abstract class", Wire().u32(24).str("MarshallsAbstractObject").u32(0), ERR_INVALID_DATA, { "Condition \"!ClassDB::can_instantiate(str)\" is true. Returning: ERR_INVALID_DATA" } },
		{ "no property count", Wire().u32(24).str("MarshallsTestObject"), ERR_INVALID_DATA, { "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" } },
		{ "script not a string", Wire().u32(24).str("MarshallsTestObject").u32(1).str("script").u32(2).u32(1), ERR_INVALID_DATA, { "Invalid value for \"script\" property, expected script path as String." } },
		{ "script outside res", Wire().u32(24).str("MarshallsTestObject").u32(1).str("script").u32(4).str("user://x.gd"), ERR_INVALID_DATA, { "Invalid script path \"user://x.gd\"." } },
		{ "script missing", Wire().u32(24).str("MarshallsTestObject").u32(1).str("script").u32(4).str("res://missing.gd"), ERR_INVALID_DATA, { "Invalid script path \"res://missing.gd\"." } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		capture.clear();
		EXPECT_EQ(decode(c.wire, decoded, nullptr, true), c.error);
		EXPECT_EQ(capture.shown(), c.shown);
		EXPECT_EQ(decoded, Variant("untouched"));
	}

	// A class that cannot be created is not sent in full.
	Ref<MarshallsAbstractObject> abstract = memnew(MarshallsAbstractObject);
	capture.clear();
	int len = 0;
	EXPECT_EQ(encode_variant(Variant(abstract.ptr()), nullptr, len, true), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"!ClassDB::can_instantiate(obj->get_class())\" is true. Returning: ERR_INVALID_PARAMETER" });
	// As an id it goes.
	EXPECT_EQ(encode_variant(Variant(abstract.ptr()), nullptr, len, false), OK);
	EXPECT_EQ(len, 12);
}

// A value whose getters return more on the writing pass than they did when it
// was measured: nothing lands past the measured size and the call fails; a
// value that comes out shorter is cut to what was written.
TEST_F(MarshallsTest, ValueChangingBetweenMeasureAndWrite) {
	const std::string changed = "The value changed while it was encoded: it no longer fits the measured size.";
	Ref<MarshallsShiftingObject> obj;
	obj.instantiate();
	Array holder;
	holder.push_back(Variant(obj.ptr()));
	holder.push_back("after");

	for (const Variant &value : { Variant(obj.ptr()), Variant(holder) }) {
		SCOPED_TRACE(Variant::get_type_name(value.get_type()).utf8().get_data());
		ErrorCapture capture;
		obj->step = 64;
		int measured = 0;
		ASSERT_EQ(encode_variant(value, nullptr, measured, true), OK);
		// Exactly the measured size (an overflow is seen by the address
		// checker) and, in a second buffer, guard bytes after it.
		Bytes exact(measured, 0xEE);
		int written = -1;
		EXPECT_EQ(encode_variant(value, exact.data(), measured, written, true), ERR_OUT_OF_MEMORY);
		Bytes guarded(measured + 256, 0xEE);
		EXPECT_EQ(encode_variant(value, guarded.data(), measured, written, true), ERR_OUT_OF_MEMORY);
		EXPECT_TRUE(std::all_of(guarded.begin() + measured, guarded.end(), [](uint8_t b) { return b == 0xEE; }));
		EXPECT_EQ(capture.shown(), (std::vector<std::string>{ changed, changed }));

		// The callers that size a buffer by measuring give up cleanly.
		capture.clear();
		Variant ret;
		Callable::CallError ce;
		const Variant *args[] = { &value };
		Variant::call_utility_function("var_to_bytes_with_objects", &ret, args, 1, ce);
		EXPECT_EQ(ret, Variant(PackedByteArray()));
		EXPECT_EQ(capture.shown(), std::vector<std::string>{ changed });

		// PackedByteArray.encode_var into an array with room for the size it
		// measures, though not for what the getter returns next.
		PackedByteArray target;
		target.resize(measured + 64 * 8);
		Variant target_value = target;
		const Variant offset = 0;
		const Variant full = true;
		const Variant *encode_args[] = { &offset, &value, &full };
		capture.clear();
		target_value.callp("encode_var", encode_args, 3, ret, ce);
		EXPECT_EQ(ret, Variant(-1));
		EXPECT_EQ(capture.shown(), std::vector<std::string>{ changed });

		// Shrinking: the bytes are a whole value with nothing after it.
		obj->step = -4;
		obj->set_text("0123456789ab");
		capture.clear();
		const PackedByteArray bytes = [&] {
			Variant r;
			Variant::call_utility_function("var_to_bytes_with_objects", &r, args, 1, ce);
			return PackedByteArray(r);
		}();
		EXPECT_TRUE(capture.errors.empty());
		Variant decoded;
		int used = 0;
		ASSERT_EQ(decode_variant(decoded, bytes.ptr(), bytes.size(), &used, true), OK);
		EXPECT_EQ(used, bytes.size());
		obj->step = 0;
	}
}

TEST_F(MarshallsTest, FailedDecodeFreesTheObjectItCreated) {
	ErrorCapture capture;
	const int before = MarshallsPlainObject::alive;
	const Bytes bad_cases[] = {
		// The property value is cut short.
		Wire().u32(24).str("MarshallsPlainObject").u32(1).str("number").u32(2),
		// The script path does not resolve.
		Wire().u32(24).str("MarshallsPlainObject").u32(1).str("script").u32(4).str("res://s.gd"),
	};
	for (const Bytes &wire : bad_cases) {
		Variant decoded;
		EXPECT_NE(decode(wire, decoded, nullptr, true), OK);
		EXPECT_EQ(MarshallsPlainObject::alive, before);
	}

	Variant decoded;
	ASSERT_EQ(decode(Wire().u32(24).str("MarshallsPlainObject").u32(1).str("number").u32(2).u32(5), decoded, nullptr, true), OK);
	MarshallsPlainObject *obj = Object::cast_to<MarshallsPlainObject>(decoded.get_validated_object());
	ASSERT_NE(obj, nullptr);
	EXPECT_EQ(obj->get_number(), 5);
	memdelete(obj);
}

/* Refusals */

TEST_F(MarshallsTest, EveryCutOfTheInputIsRefused) {
	Dictionary dict;
	dict["name"] = String::utf8("n\xC3\xA4me");
	dict[7] = vec<double>({ 1.5, 2.5 });
	Array arr;
	arr.push_back(NodePath("/a/b:c"));
	arr.push_back(Transform3D());
	arr.push_back(vec<String>({ "s", "tt" }));
	arr.push_back(Signal(ObjectID((uint64_t)5), "sig"));
	arr.push_back((int64_t)1 << 40);
	arr.push_back(vec<Vector3>({ Vector3(1, 2, 3) }));
	arr.push_back(dict);
	arr.push_back(Color(1, 1, 1, 1));
	Array typed;
	typed.set_typed(Variant::STRING, StringName(), Variant());
	typed.push_back("t");
	arr.push_back(typed);

	const Bytes wire = encode(arr);
	ErrorCapture capture;
	for (size_t cut = 0; cut < wire.size(); cut++) {
		SCOPED_TRACE(cut);
		Variant decoded = "untouched";
		EXPECT_NE(decode(Bytes(wire.begin(), wire.begin() + cut), decoded), OK);
		EXPECT_EQ(decoded, Variant("untouched"));
	}
	Variant decoded;
	ASSERT_EQ(decode(wire, decoded), OK);
	EXPECT_TRUE(decoded == Variant(arr));
}

TEST_F(MarshallsTest, LyingLengthsAndBadValuesAreRefused) {
	struct Case {
		const char *name;
		Bytes wire;
		Error error;
		std::string first_report;
	};
	const Case cases[] = {
		{ "three bytes", Bytes{ 2, 0, 0 }, ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "type 39", Wire().u32(39), ERR_INVALID_DATA, "Condition \"(header & 0xFF) >= Variant::VARIANT_MAX\" is true. Returning: ERR_INVALID_DATA" },
		{ "short int64", Wire().u32(0x10002).u32(1), ERR_INVALID_DATA, "Condition \"len < 8\" is true. Returning: ERR_INVALID_DATA" },
		{ "short double", Wire().u32(0x10003).u32(1), ERR_INVALID_DATA, "Condition \"(size_t)len < sizeof(double)\" is true. Returning: ERR_INVALID_DATA" },
		{ "short vector2", Wire().u32(5).u32(1), ERR_INVALID_DATA, "Condition \"(size_t)len < sizeof(float) * 2\" is true. Returning: ERR_INVALID_DATA" },
		{ "short 64-bit projection", Wire().u32(0x10013).f64(1), ERR_INVALID_DATA, "Condition \"(size_t)len < sizeof(double) * 16\" is true. Returning: ERR_INVALID_DATA" },
		{ "short vector3i", Wire().u32(10).u32(1), ERR_INVALID_DATA, "Condition \"len < 4 * 3\" is true. Returning: ERR_INVALID_DATA" },
		{ "short color", Wire().u32(20).u32(1), ERR_INVALID_DATA, "Condition \"len < 4 * 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "string past the end", Wire().u32(4).u32(5).raw("abcd"), ERR_FILE_EOF, "Condition \"strlen < 0 || strlen + pad > len\" is true. Returning: ERR_FILE_EOF" },
		{ "string count bit 31", Wire().u32(4).u32(0x80000000), ERR_FILE_EOF, "Condition \"((int32_t)(pad)) < 0 || ((int32_t)(strlen)) < 0 || ((int32_t)(strlen)) > 2147483647 - ((int32_t)(pad))\" is true. Returning: ERR_FILE_EOF" },
		{ "string count overflows with padding", Wire().u32(4).u32(0x7FFFFFFF), ERR_FILE_EOF, "Condition \"((int32_t)(pad)) < 0 || ((int32_t)(strlen)) < 0 || ((int32_t)(strlen)) > 2147483647 - ((int32_t)(pad))\" is true. Returning: ERR_FILE_EOF" },
		{ "node path old form", Wire().u32(22).u32(1).u32(0).u32(0), ERR_INVALID_DATA, "Method/function failed. Returning: ERR_INVALID_DATA" },
		{ "node path short", Wire().u32(22).u32(0x80000000).u32(0), ERR_INVALID_DATA, "Condition \"len < 12\" is true. Returning: ERR_INVALID_DATA" },
		{ "node path names past the end", Wire().u32(22).u32(0xFFFFFFFF).u32(0x7FFFFFFF).u32(2).str("a"), ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "byte array negative", Wire().u32(29).u32(0xFFFFFFFF), ERR_INVALID_DATA, "Condition \"count < 0 || count > len\" is true. Returning: ERR_INVALID_DATA" },
		{ "byte array past the end", Wire().u32(29).u32(5).u32(0), ERR_INVALID_DATA, "Condition \"count < 0 || count > len\" is true. Returning: ERR_INVALID_DATA" },
		{ "int32 array overflowing count", Wire().u32(30).u32(0x40000000), ERR_INVALID_DATA, "Condition \"((int32_t)(count)) < 0 || ((int32_t)(4)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(4))\" is true. Returning: ERR_INVALID_DATA" },
		{ "int32 array past the end", Wire().u32(30).u32(2).u32(1), ERR_INVALID_DATA, "Condition \"count < 0 || count * 4 > len\" is true. Returning: ERR_INVALID_DATA" },
		{ "float64 array past the end", Wire().u32(33).u32(1).u32(0), ERR_INVALID_DATA, "Condition \"count < 0 || count * 8 > len\" is true. Returning: ERR_INVALID_DATA" },
		{ "vector2 array overflowing count", Wire().u32(35).u32(0x10000000), ERR_INVALID_DATA, "Condition \"((int32_t)(count)) < 0 || ((int32_t)(sizeof(float) * 2)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(sizeof(float) * 2))\" is true. Returning: ERR_INVALID_DATA" },
		{ "64-bit vector3 array past the end", Wire().u32(0x10024).u32(1).f64(1).f64(2), ERR_INVALID_DATA, "Condition \"count < 0 || count * sizeof(double) * 3 > (size_t)len\" is true. Returning: ERR_INVALID_DATA" },
		{ "color array negative", Wire().u32(37).u32(0xFFFFFFFF), ERR_INVALID_DATA, "Condition \"((int32_t)(count)) < 0 || ((int32_t)(4 * 4)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(4 * 4))\" is true. Returning: ERR_INVALID_DATA" },
		{ "array count past the end", Wire().u32(28).u32(0x7FFFFFFF).u32(0), ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "dictionary without its value", Wire().u32(27).u32(1).u32(0), ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "container type 39", Wire().u32(0x1001C).u32(39).u32(0), ERR_INVALID_DATA, "Index bt = 39 is out of bounds (Variant::VARIANT_MAX = 39)." },
		{ "string array element past the end", Wire().u32(34).u32(2).u32(1).u32(0), ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "signal without its id", Wire().u32(26).str("s").u32(1), ERR_INVALID_DATA, "Condition \"len < 8\" is true. Returning: ERR_INVALID_DATA" },
		{ "invalid utf8", Wire().u32(4).u32(2).raw("\xC3\x28").pad(), ERR_INVALID_DATA, "" },
	};

	ErrorCapture capture;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		capture.clear();
		Variant decoded = "untouched";
		EXPECT_EQ(decode(c.wire, decoded), c.error);
		EXPECT_EQ(decoded, Variant("untouched"));
		ASSERT_FALSE(capture.errors.empty());
		if (!c.first_report.empty()) {
			EXPECT_EQ(capture.errors[0].error, c.first_report);
		}
	}

	// A nested failure is reported again by the container.
	capture.clear();
	Variant decoded;
	EXPECT_EQ(decode(Wire().u32(28).u32(1).u32(4).u32(9), decoded), ERR_FILE_EOF);
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Condition \"strlen < 0 || strlen + pad > len\" is true. Returning: ERR_FILE_EOF", "Error when trying to decode Variant." }));
	// Invalid UTF-8 is refused after the reader's own reports.
	capture.clear();
	EXPECT_EQ(decode(Wire().u32(4).u32(2).raw("\xC3\x28").pad(), decoded), ERR_INVALID_DATA);
	ASSERT_FALSE(capture.errors.empty());
	EXPECT_EQ(capture.errors.back().error, "Condition \"str.append_utf8((const char *)buf, strlen) != OK\" is true. Returning: ERR_INVALID_DATA");
	EXPECT_EQ(capture.errors.back().function, "_decode_string");
}

/* Depth */

Variant nested_arrays(int p_levels) {
	Variant v = 1;
	for (int i = 0; i < p_levels; i++) {
		Array a;
		a.push_back(v);
		v = a;
	}
	return v;
}

// p_levels arrays, each holding the next, around one nil.
Bytes nested_wire(int p_levels) {
	Wire w;
	for (int i = 0; i < p_levels; i++) {
		w.u32(28).u32(1);
	}
	return w.u32(0);
}

// A worker thread's stack; sanitizers inflate every frame several times over.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t DECODE_WORKER_STACK_SIZE = 8 * 1024 * 1024;
#else
constexpr size_t DECODE_WORKER_STACK_SIZE = 1024 * 1024;
#endif

struct DeepDecode {
	Bytes wire;
	Error result = FAILED;
};

void *run_deep_decode(void *p_userdata) {
	DeepDecode *job = static_cast<DeepDecode *>(p_userdata);
	Variant decoded;
	job->result = decode(job->wire, decoded);
	return nullptr;
}

TEST_F(MarshallsTest, NestingIsBoundedBothWays) {
	ErrorCapture capture;

	// A value 1024 levels below the outermost one still goes.
	Variant deepest = nested_arrays(1024);
	Bytes wire = encode(deepest);
	Variant decoded;
	ASSERT_EQ(decode(wire, decoded), OK);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(encode(decoded), wire);

	// One more fails, with the depth report first.
	int len = 0;
	EXPECT_EQ(encode_variant(nested_arrays(1025), nullptr, len), ERR_OUT_OF_MEMORY);
	ASSERT_FALSE(capture.errors.empty());
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ERR_OUT_OF_MEMORY");
	EXPECT_EQ(capture.errors[0].message, "Potential infinite recursion detected. Bailing.");

	capture.clear();
	EXPECT_EQ(decode(nested_wire(1025), decoded), ERR_OUT_OF_MEMORY);
	ASSERT_FALSE(capture.errors.empty());
	EXPECT_EQ(capture.errors[0].message, "Variant is too deep. Bailing.");
	EXPECT_EQ(capture.errors.back().message, "Error when trying to decode Variant.");

	// An array that holds itself.
	Array self;
	self.push_back(1);
	self.push_back(self);
	EXPECT_EQ(encode_variant(self, nullptr, len), ERR_OUT_OF_MEMORY);
	self.clear();

	// The deepest value decodes within a worker thread's 1 MiB stack.
	DeepDecode job{ nested_wire(1024) };
	pthread_attr_t attr;
	pthread_attr_init(&attr);
	pthread_attr_setstacksize(&attr, DECODE_WORKER_STACK_SIZE);
	pthread_t thread;
	ASSERT_EQ(pthread_create(&thread, &attr, &run_deep_decode, &job), 0);
	pthread_join(thread, nullptr);
	pthread_attr_destroy(&attr);
	EXPECT_EQ(job.result, OK);
}

} // namespace
