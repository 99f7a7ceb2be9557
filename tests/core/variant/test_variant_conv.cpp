// Conversions out of values: the conversion tables, scalars, text, math types,
// object handles, arrays and packed arrays.

#include "core/variant/variant.h"

#include "core/io/ip_address.h"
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
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

#include "core/object/test_classes.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

typedef Variant V;

/* The conversion tables, restated from their definition. */

std::set<V::Type> listed_sources(V::Type p_to, bool p_strict) {
	switch (p_to) {
		case V::BOOL:
			return p_strict ? std::set<V::Type>{ V::INT, V::FLOAT } : std::set<V::Type>{ V::INT, V::FLOAT, V::STRING };
		case V::INT:
			return p_strict ? std::set<V::Type>{ V::BOOL, V::FLOAT } : std::set<V::Type>{ V::BOOL, V::FLOAT, V::STRING };
		case V::FLOAT:
			return p_strict ? std::set<V::Type>{ V::BOOL, V::INT } : std::set<V::Type>{ V::BOOL, V::INT, V::STRING };
		case V::STRING: {
			if (p_strict) {
				return { V::STRING_NAME, V::NODE_PATH };
			}
			std::set<V::Type> all;
			for (int i = V::BOOL; i < int(V::VARIANT_MAX); i++) {
				if (i != V::OBJECT) {
					all.insert((V::Type)i);
				}
			}
			return all;
		}
		case V::VECTOR2:
			return { V::VECTOR2I };
		case V::VECTOR2I:
			return { V::VECTOR2 };
		case V::RECT2:
			return { V::RECT2I };
		case V::RECT2I:
			return { V::RECT2 };
		case V::VECTOR3:
			return { V::VECTOR3I };
		case V::VECTOR3I:
			return { V::VECTOR3 };
		case V::TRANSFORM2D:
			return { V::TRANSFORM3D };
		case V::VECTOR4:
			return { V::VECTOR4I };
		case V::VECTOR4I:
			return { V::VECTOR4 };
		case V::QUATERNION:
			return { V::BASIS };
		case V::BASIS:
			return { V::QUATERNION };
		case V::TRANSFORM3D:
			return { V::TRANSFORM2D, V::QUATERNION, V::BASIS, V::PROJECTION };
		case V::PROJECTION:
			return { V::TRANSFORM3D };
		case V::COLOR:
			return { V::STRING, V::INT };
		case V::STRING_NAME:
		case V::NODE_PATH:
			return { V::STRING };
		case V::RID:
			return { V::OBJECT };
		case V::ARRAY: {
			std::set<V::Type> packed;
			for (int i = V::PACKED_BYTE_ARRAY; i < int(V::VARIANT_MAX); i++) {
				packed.insert((V::Type)i);
			}
			return packed;
		}
		default:
			if (p_to >= V::PACKED_BYTE_ARRAY && p_to < V::VARIANT_MAX) {
				return { V::ARRAY };
			}
			return {};
	}
}

bool expected_convert(V::Type p_from, V::Type p_to, bool p_strict) {
	if (p_from == p_to || p_to == V::NIL) {
		return true;
	}
	if (p_from == V::NIL) {
		return p_to == V::OBJECT;
	}
	if (p_to >= V::VARIANT_MAX) {
		return false;
	}
	return listed_sources(p_to, p_strict).count(p_from) > 0;
}

TEST(VariantConv, ConversionTables) {
	for (int from = 0; from <= int(V::VARIANT_MAX); from++) {
		for (int to = 0; to <= int(V::VARIANT_MAX) + 1; to++) {
			SCOPED_TRACE(to_std(V::get_type_name((V::Type)from) + " -> " + V::get_type_name((V::Type)to)) + " " + std::to_string(from) + " " + std::to_string(to));
			EXPECT_EQ(V::can_convert((V::Type)from, (V::Type)to), expected_convert((V::Type)from, (V::Type)to, false));
			EXPECT_EQ(V::can_convert_strict((V::Type)from, (V::Type)to), expected_convert((V::Type)from, (V::Type)to, true));
		}
	}
	// Spot checks of the rules that matter most to callers.
	EXPECT_TRUE(V::can_convert(V::NIL, V::OBJECT));
	EXPECT_FALSE(V::can_convert(V::NIL, V::STRING));
	EXPECT_FALSE(V::can_convert(V::OBJECT, V::STRING));
	EXPECT_TRUE(V::can_convert(V::OBJECT, V::RID));
	EXPECT_TRUE(V::can_convert(V::STRING, V::INT));
	EXPECT_FALSE(V::can_convert_strict(V::STRING, V::INT));
	EXPECT_TRUE(V::can_convert_strict(V::STRING_NAME, V::STRING));
	EXPECT_FALSE(V::can_convert_strict(V::INT, V::STRING));
	EXPECT_FALSE(V::can_convert(V::PACKED_INT32_ARRAY, V::PACKED_FLOAT32_ARRAY));
	EXPECT_FALSE(V::can_convert_strict(V::PACKED_INT32_ARRAY, V::PACKED_FLOAT32_ARRAY));
}

TEST(VariantConv, Integers) {
	const struct {
		V value;
		int64_t ll;
		int32_t i;
		int16_t s;
		int8_t c;
		uint64_t ull;
		uint32_t ui;
		uint16_t us;
		uint8_t uc;
	} cases[] = {
		{ V(true), 1, 1, 1, 1, 1, 1, 1, 1 },
		{ V(300), 300, 300, 300, 44, 300, 300, 300, 44 },
		{ V(-1), -1, -1, -1, -1, UINT64_MAX, 4294967295u, 65535, 255 },
		{ V(4294967301LL), 4294967301LL, 5, 5, 5, 4294967301ULL, 5, 5, 5 },
		{ V(3.9), 3, 3, 3, 3, 3, 3, 3, 3 },
		{ V(-3.9), -3, -3, -3, -3, 0, 0, 65533, 253 },
		{ V(1e30), INT64_MAX, INT32_MAX, -1, -1, UINT64_MAX, UINT32_MAX, 65535, 255 },
		{ V(-1e30), INT64_MIN, INT32_MIN, 0, 0, 0, 0, 0, 0 },
		{ V(-1.0), -1, -1, -1, -1, 0, 0, 65535, 255 },
		{ V(70000.0), 70000, 70000, 4464, 112, 70000, 70000, 4464, 112 },
		{ V(1e10), 10000000000LL, INT32_MAX, -1, -1, 10000000000ULL, 4294967295u, 65535, 255 },
		{ V((double)NAN), 0, 0, 0, 0, 0, 0, 0, 0 },
		{ V("42"), 42, 42, 42, 42, 42, 42, 42, 42 },
		{ V("-7"), -7, -7, -7, -7, (uint64_t)-7, 4294967289u, 65529, 249 },
		{ V("99999999999"), 99999999999LL, (int32_t)(uint32_t)99999999999ULL, (int16_t)(uint16_t)99999999999ULL, (int8_t)(uint8_t)99999999999ULL, 99999999999ULL, (uint32_t)99999999999ULL, (uint16_t)99999999999ULL, (uint8_t)99999999999ULL },
		{ V(Vector2(5, 5)), 0, 0, 0, 0, 0, 0, 0, 0 },
		{ V(), 0, 0, 0, 0, 0, 0, 0, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(to_std(V::get_type_name(c.value.get_type()) + " " + c.value.stringify()));
		EXPECT_EQ(c.value.operator long long(), c.ll);
		EXPECT_EQ(c.value.operator long(), c.ll);
		EXPECT_EQ(c.value.operator int(), c.i);
		EXPECT_EQ(c.value.operator short(), c.s);
		EXPECT_EQ(c.value.operator signed char(), c.c);
		EXPECT_EQ(c.value.operator unsigned long long(), c.ull);
		EXPECT_EQ(c.value.operator unsigned long(), c.ull);
		EXPECT_EQ(c.value.operator unsigned int(), c.ui);
		EXPECT_EQ((uint32_t)c.value.operator char32_t(), c.ui);
		EXPECT_EQ(c.value.operator unsigned short(), c.us);
		EXPECT_EQ(c.value.operator unsigned char(), c.uc);
	}

	// Out of the 64-bit range, the text is reported and clamped.
	ErrorCapture capture;
	EXPECT_EQ(V("99999999999999999999").operator long long(), INT64_MAX);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST(VariantConv, Floats) {
	const struct {
		V value;
		double d;
		float f;
	} cases[] = {
		{ V(true), 1.0, 1.0f },
		{ V(false), 0.0, 0.0f },
		{ V(16777217), 16777217.0, 16777216.0f },
		{ V(9007199254740993LL), 9007199254740992.0, 9007199254740992.0f },
		{ V(0.1), 0.1, 0.1f },
		{ V("2.5"), 2.5, 2.5f },
		{ V(""), 0.0, 0.0f },
		{ V(Vector2(1, 1)), 0.0, 0.0f },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(to_std(c.value.stringify()));
		EXPECT_EQ(c.value.operator double(), c.d);
		EXPECT_EQ(c.value.operator float(), c.f);
	}
}

TEST(VariantConv, TextNamesAndPaths) {
	EXPECT_EQ(to_std(V(12).operator String()), "12");
	EXPECT_EQ(to_std(V(Vector2i(1, 2)).operator String()), "(1, 2)");

	EXPECT_EQ(V("abc").operator StringName(), StringName("abc"));
	EXPECT_EQ(V(StringName("n")).operator StringName(), StringName("n"));
	EXPECT_EQ(V(NodePath("a/b")).operator StringName(), StringName());
	EXPECT_EQ(V(5).operator StringName(), StringName());

	const NodePath parsed = V("/root/a:b").operator NodePath();
	EXPECT_TRUE(parsed.is_absolute());
	EXPECT_EQ(to_std(String(parsed)), "/root/a:b");
	EXPECT_EQ(V(NodePath("x")).operator NodePath(), NodePath("x"));
	EXPECT_TRUE(V(StringName("x")).operator NodePath().is_empty());
}

TEST(VariantConv, Vectors) {
	const V v3(Vector3(1.5, 2.5, 3.5));
	EXPECT_EQ(v3.operator Vector2(), Vector2(1.5, 2.5));
	EXPECT_EQ(v3.operator Vector3i(), Vector3i(1, 2, 3));
	EXPECT_EQ(v3.operator Vector4(), Vector4(1.5, 2.5, 3.5, 0));
	EXPECT_EQ(v3.operator Vector4i(), Vector4i(1, 2, 3, 0));
	EXPECT_EQ(v3.operator Vector2i(), Vector2i(1, 2));

	const V v2i(Vector2i(1, 2));
	EXPECT_EQ(v2i.operator Vector4(), Vector4(1, 2, 0, 0));
	EXPECT_EQ(v2i.operator Vector3i(), Vector3i(1, 2, 0));
	EXPECT_EQ(v2i.operator Vector2(), Vector2(1, 2));

	const V v2(Vector2(-1.9f, 2.9f));
	EXPECT_EQ(v2.operator Vector2i(), Vector2i(-1, 2));
	EXPECT_EQ(v2.operator Vector3(), Vector3(-1.9f, 2.9f, 0));
	EXPECT_EQ(v2.operator Vector4i(), Vector4i(-1, 2, 0, 0));

	// Float components saturate; NaN gives 0.
	EXPECT_EQ(V(Vector2(NAN, 3e9f)).operator Vector2i(), Vector2i(0, INT32_MAX));
	EXPECT_EQ(V(Vector4(-3e9f, 0, 0, NAN)).operator Vector4i(), Vector4i(INT32_MIN, 0, 0, 0));

	// Vector2i from wider integer vectors goes through 32-bit floats; the others copy.
	const V big3i(Vector3i(16777217, -16777219, 5));
	EXPECT_EQ(big3i.operator Vector2i(), Vector2i(16777216, -16777220));
	EXPECT_EQ(V(Vector4i(16777217, 1, 2, 3)).operator Vector2i(), Vector2i(16777216, 1));
	EXPECT_EQ(V(Vector4i(16777217, 1, 2, 3)).operator Vector3i(), Vector3i(16777217, 1, 2));
	EXPECT_EQ(V(Vector4i(1, 2, 3, 4)).operator Vector4(), Vector4(1, 2, 3, 4));
	EXPECT_EQ(V(Vector4(1, 2, 3, 4)).operator Vector3(), Vector3(1, 2, 3));
	EXPECT_EQ(V(Vector3i(1, 2, 3)).operator Vector3(), Vector3(1, 2, 3));

	// Other sources give zero vectors.
	EXPECT_EQ(V(5).operator Vector2(), Vector2());
	EXPECT_EQ(V("1, 2").operator Vector3(), Vector3());
	EXPECT_EQ(V(Color(1, 1, 1, 1)).operator Vector4(), Vector4());
	EXPECT_EQ(V(Rect2(1, 2, 3, 4)).operator Vector4i(), Vector4i());
}

TEST(VariantConv, OtherMathTypes) {
	EXPECT_EQ(V(Rect2i(1, 2, 3, 4)).operator Rect2(), Rect2(1, 2, 3, 4));
	EXPECT_EQ(V(Rect2(1.9f, -2.9f, 3.5f, 4)).operator Rect2i(), Rect2i(1, -2, 3, 4));
	EXPECT_EQ(V(5).operator Rect2(), Rect2());
	EXPECT_EQ(V(Plane(Vector3(0, 1, 0), 3)).operator Plane(), Plane(Vector3(0, 1, 0), 3));
	EXPECT_EQ(V(Vector3()).operator Plane(), Plane());
	EXPECT_EQ(V(5).operator ::AABB(), ::AABB());

	// Transform2D through Transform3D and back.
	const Transform2D t2(1, 2, 3, 4, 5, 6);
	const Transform3D t3 = V(t2);
	EXPECT_EQ(t3.basis.rows[0][0], 1);
	EXPECT_EQ(t3.basis.rows[1][0], 2);
	EXPECT_EQ(t3.basis.rows[0][1], 3);
	EXPECT_EQ(t3.basis.rows[1][1], 4);
	EXPECT_EQ(t3.basis.rows[2][2], 1);
	EXPECT_EQ(t3.origin, Vector3(5, 6, 0));
	EXPECT_EQ(V(t3).operator Transform2D(), t2);
	EXPECT_EQ(V(Basis()).operator Transform2D(), Transform2D());

	const Basis rotation = Basis(Vector3(0, 0, 1), 0.5f);
	const Quaternion q = V(rotation);
	EXPECT_EQ(q, rotation.get_quaternion());
	EXPECT_EQ(V(Transform3D(rotation, Vector3(1, 2, 3))).operator Quaternion(), rotation.get_quaternion());
	EXPECT_EQ(V(5).operator Quaternion(), Quaternion());

	Basis from_q;
	from_q.set_quaternion(q);
	EXPECT_EQ(V(q).operator Basis(), from_q);
	EXPECT_EQ(V(Transform3D(rotation, Vector3(1, 2, 3))).operator Basis(), rotation);
	EXPECT_EQ(V(Vector3()).operator Basis(), Basis());

	EXPECT_EQ(V(rotation).operator Transform3D(), Transform3D(rotation, Vector3()));
	EXPECT_EQ(V(q).operator Transform3D(), Transform3D(from_q, Vector3()));
	const Projection p(Transform3D(rotation, Vector3(1, 2, 3)));
	EXPECT_EQ(V(p).operator Transform3D(), Transform3D(p));
	EXPECT_EQ(V(5).operator Transform3D(), Transform3D());

	EXPECT_EQ(V(Transform3D(rotation, Vector3(1, 2, 3))).operator Projection(), p);
	EXPECT_EQ(V(rotation).operator Projection(), Projection(Transform3D(rotation, Vector3())));
	EXPECT_EQ(V(t2).operator Projection(), Projection(t3));
	EXPECT_EQ(V(5).operator Projection(), Projection());
}

TEST(VariantConv, Colors) {
	EXPECT_EQ(V(0xFF0000FFLL).operator Color(), Color(1, 0, 0, 1));
	EXPECT_EQ(V(255).operator Color(), Color(0, 0, 0, 1));
	EXPECT_EQ(V("ff0000").operator Color(), Color(1, 0, 0, 1));
	EXPECT_EQ(V("#ff0000").operator Color(), Color(1, 0, 0, 1));
	EXPECT_EQ(V("red").operator Color(), Color::named("red"));
	EXPECT_EQ(V(Color(0.5, 0.5, 0.5, 0.5)).operator Color(), Color(0.5, 0.5, 0.5, 0.5));
	EXPECT_EQ(V(1.0).operator Color(), Color(0, 0, 0, 1));
	// A name spelled as a code is read as the code.
	EXPECT_EQ(V("bad").operator Color(), Color::html("bad"));

	ErrorCapture capture;
	EXPECT_EQ(V("no such colour").operator Color(), Color(0, 0, 0, 1));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Invalid color name: no such colour.");
}

TEST(VariantConv, ObjectHandles) {
	Object *object = memnew(Object);
	V value(object);
	bool freed = true;
	EXPECT_EQ(value.get_validated_object_with_check(freed), object);
	EXPECT_FALSE(freed);
	EXPECT_EQ(value.operator ObjectID(), object->get_instance_id());
	EXPECT_EQ(value.operator Object *(), object);
	// A plain Object has no "get_rid" method.
	EXPECT_EQ(value.operator ::RID(), ::RID());

	memdelete(object);
	EXPECT_EQ(value.get_validated_object_with_check(freed), nullptr);
	EXPECT_TRUE(freed);
	// The stored pointer and id are handed out unchanged.
	EXPECT_EQ(value.operator Object *(), object);
	EXPECT_TRUE(value.operator ObjectID().is_valid());
	EXPECT_EQ(value.operator ::RID(), ::RID());

	const V null_object((Object *)nullptr);
	EXPECT_EQ(null_object.get_validated_object_with_check(freed), nullptr);
	EXPECT_FALSE(freed);
	EXPECT_EQ(null_object.operator ::RID(), ::RID());

	freed = true;
	EXPECT_EQ(V(5).get_validated_object_with_check(freed), nullptr);
	EXPECT_FALSE(freed);
	EXPECT_EQ(V(5).operator ObjectID(), ObjectID((uint64_t)5));
	EXPECT_TRUE(V(5.0).operator ObjectID().is_null());
	EXPECT_EQ(V(5).operator Object *(), nullptr);

	EXPECT_EQ(V(::RID::from_uint64(9)).operator ::RID(), ::RID::from_uint64(9));
	EXPECT_EQ(V(9).operator ::RID(), ::RID());
}

TEST(VariantConv, ObjectsGiveTheirRidThroughGetRid) {
	register_object_behaviour_test_classes();
	ObBase *object = memnew(ObBase);
	object->rid = ::RID::from_uint64(77);
	EXPECT_EQ(V(object).operator ::RID(), ::RID::from_uint64(77));
	memdelete(object);
}

TEST(VariantConv, CallablesAndSignals) {
	const Callable callable(ObjectID((uint64_t)3), StringName("m"));
	EXPECT_EQ(V(callable).operator Callable(), callable);
	EXPECT_TRUE(V(5).operator Callable().is_null());
	const Signal signal(ObjectID((uint64_t)3), StringName("s"));
	EXPECT_EQ(V(signal).operator Signal(), signal);
	EXPECT_TRUE(V("s").operator Signal().is_null());
}

TEST(VariantConv, Zero) {
	const struct {
		V value;
		V zero;
	} cases[] = {
		{ V(), V() },
		{ V(true), V(false) },
		{ V(7), V(0) },
		{ V(2.5), V(0.0) },
		{ V("text"), V(String()) },
		{ V(Vector3(1, 2, 3)), V(Vector3()) },
		{ V(Rect2i(1, 2, 3, 4)), V(Rect2i()) },
		{ V(Plane(Vector3(0, 1, 0), 2)), V(Plane()) },
		{ V(Quaternion(0.5, 0.5, 0.5, 0.5)), V(Quaternion()) },
		{ V(Color(1, 1, 1, 0)), V(Color(0, 0, 0, 1)) },
		{ V(Transform3D(Basis(), Vector3(1, 2, 3))), V(Transform3D()) },
		{ V(Projection(Vector4(2, 0, 0, 0), Vector4(), Vector4(), Vector4())), V(Projection()) },
		{ V(StringName("n")), V(StringName()) },
		{ V(::RID::from_uint64(3)), V(::RID()) },
		{ V(PackedInt32Array{ 1, 2 }), V(PackedInt32Array()) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(to_std(V::get_type_name(c.value.get_type())));
		V v = c.value;
		v.zero();
		EXPECT_EQ(v.get_type(), c.value.get_type());
		EXPECT_TRUE(v.is_zero());
		EXPECT_TRUE(v.hash_compare(c.zero, 0, true));
	}

	// A container gets a new empty one; the one it shared is untouched.
	Array array;
	array.push_back(1);
	V holder(array);
	holder.zero();
	EXPECT_EQ(holder.get_type(), V::ARRAY);
	EXPECT_TRUE(VariantInternal::get_array(&holder)->is_empty());
	EXPECT_EQ(array.size(), 1);

	const uint32_t medium = V::Pools::_bucket_medium.get_used_count();
	V basis(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2));
	basis.zero();
	EXPECT_EQ(basis.operator Basis(), Basis());
	EXPECT_EQ(V::Pools::_bucket_medium.get_used_count(), medium + 1);
}

TEST(VariantConv, PackedArraysShareOrConvert) {
	const V ints(PackedInt32Array{ 1, 2, 3 });
	PackedInt32Array same = ints;
	EXPECT_EQ(same.ptr(), VariantInternal::get_int32_array(&ints)->ptr());
	same.set(0, 10);
	EXPECT_EQ((*VariantInternal::get_int32_array(&ints))[0], 1);

	const PackedInt32Array from_floats = V(PackedFloat32Array{ 1.9f, -1.9f, NAN });
	EXPECT_EQ(from_floats, (PackedInt32Array{ 1, -1, 0 }));

	const PackedByteArray from_int64 = V(PackedInt64Array{ 300, -1 });
	EXPECT_EQ(from_int64, (PackedByteArray{ 44, 255 }));

	const PackedInt32Array from_strings = V(PackedStringArray{ String("12"), String("x3"), String("-4") });
	EXPECT_EQ(from_strings, (PackedInt32Array{ 12, 3, -4 }));
	const PackedVector2Array vectors_from_strings = V(PackedStringArray{ String("1"), String("2") });
	EXPECT_EQ(vectors_from_strings, (PackedVector2Array{ Vector2(), Vector2() }));

	const V v3s(PackedVector3Array{ Vector3(1, 2, 3), Vector3(4, 5, 6) });
	EXPECT_EQ(v3s.operator PackedVector2Array(), (PackedVector2Array{ Vector2(1, 2), Vector2(4, 5) }));
	EXPECT_EQ(v3s.operator PackedVector4Array(), (PackedVector4Array{ Vector4(1, 2, 3, 0), Vector4(4, 5, 6, 0) }));
	EXPECT_EQ(v3s.operator PackedFloat64Array(), (PackedFloat64Array{ 0, 0 }));
	EXPECT_EQ(v3s.operator PackedStringArray(), (PackedStringArray{ String(Vector3(1, 2, 3)), String(Vector3(4, 5, 6)) }));

	const PackedColorArray colors = V(PackedInt32Array{ (int32_t)0xFF0000FF });
	EXPECT_EQ(colors, (PackedColorArray{ Color(1, 0, 0, 1) }));
	const PackedColorArray byte_colors = V(PackedByteArray{ 255 });
	EXPECT_EQ(byte_colors, (PackedColorArray{ Color(0, 0, 0, 1) }));

	Array mixed;
	mixed.push_back(1);
	mixed.push_back("2");
	mixed.push_back(3.5);
	mixed.push_back(Dictionary());
	mixed.push_back(Vector2(1, 1));
	EXPECT_EQ(V(mixed).operator PackedInt32Array(), (PackedInt32Array{ 1, 2, 3, 0, 0 }));
	const PackedStringArray texts = V(mixed);
	ASSERT_EQ(texts.size(), 5);
	EXPECT_EQ(to_std(texts[1]), "2");
	EXPECT_EQ(to_std(texts[3]), "{  }");
	const PackedVector2Array from_mixed = V(mixed);
	EXPECT_EQ(from_mixed[4], Vector2(1, 1));
	Array with_vector2i;
	with_vector2i.push_back(Vector2i(3, 4));
	with_vector2i.push_back(true);
	EXPECT_EQ(V(with_vector2i).operator PackedVector2Array(), (PackedVector2Array{ Vector2(3, 4), Vector2() }));
	EXPECT_EQ(V(with_vector2i).operator PackedFloat64Array(), (PackedFloat64Array{ 0, 1 }));

	// Values that are no arrays give empty containers.
	EXPECT_TRUE(V(5).operator PackedByteArray().is_empty());
	EXPECT_TRUE(V("abc").operator PackedStringArray().is_empty());
	const Array empty = V(5);
	EXPECT_TRUE(empty.is_empty());
	const Dictionary d1 = V(5);
	const Dictionary d2 = V(5);
	EXPECT_TRUE(d1.is_empty());
	EXPECT_NE(d1.id(), d2.id());
}

TEST(VariantConv, ArraysAndDictionaries) {
	Array array;
	array.push_back(1);
	const Array shared = V(array);
	EXPECT_EQ(shared.id(), array.id());

	Dictionary dictionary;
	dictionary[1] = 2;
	const Dictionary shared_dictionary = V(dictionary);
	EXPECT_EQ(shared_dictionary.id(), dictionary.id());

	PackedByteArray all_bytes;
	for (int i = 0; i < 256; i++) {
		all_bytes.push_back((uint8_t)i);
	}
	const Array from_bytes = V(all_bytes);
	ASSERT_EQ(from_bytes.size(), 256);
	EXPECT_EQ(from_bytes[255].get_type(), V::INT);
	EXPECT_EQ(from_bytes[255].operator int(), 255);

	const Array from_floats = V(PackedFloat32Array{ 0.1f });
	ASSERT_EQ(from_floats.size(), 1);
	EXPECT_EQ(from_floats[0].get_type(), V::FLOAT);
	EXPECT_EQ(from_floats[0].operator double(), (double)0.1f);

	const Array from_int32 = V(PackedInt32Array{ -5 });
	EXPECT_EQ(from_int32[0].operator long long(), -5);
	const Array from_strings = V(PackedStringArray{ String("s") });
	EXPECT_EQ(from_strings[0].get_type(), V::STRING);

	Array elements;
	elements.push_back(Plane(Vector3(0, 1, 0), 1));
	elements.push_back(5);
	elements.push_back(::RID::from_uint64(7));
	const Vector<Plane> planes = V(elements);
	ASSERT_EQ(planes.size(), 3);
	EXPECT_EQ(planes[0], Plane(Vector3(0, 1, 0), 1));
	EXPECT_EQ(planes[1], Plane());
	const Vector<::RID> rids = V(elements);
	ASSERT_EQ(rids.size(), 3);
	EXPECT_EQ(rids[2], ::RID::from_uint64(7));
	EXPECT_EQ(rids[1], ::RID());
	const Vector<Variant> values = V(elements);
	ASSERT_EQ(values.size(), 3);
	EXPECT_EQ(values[1], V(5));
	EXPECT_TRUE(V(3).operator Vector<Variant>().is_empty());
	const Vector<StringName> names = V(PackedStringArray{ String("a"), String("b") });
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(names[1], StringName("b"));
}

TEST(VariantConv, IPAddresses) {
	const IPAddress from_bytes = V(PackedByteArray{ 192, 168, 0, 1 });
	EXPECT_TRUE(from_bytes.is_valid());
	EXPECT_EQ(to_std(String(from_bytes)), "192.168.0.1");
	const IPAddress from_floats = V(PackedFloat64Array{ 10, 0, 0, 1 });
	EXPECT_EQ(to_std(String(from_floats)), "10.0.0.1");
	const IPAddress from_text = V("::ffff:10.0.0.2");
	EXPECT_EQ(to_std(String(from_text)), "10.0.0.2");

	ErrorCapture capture;
	const IPAddress three = V(PackedByteArray{ 1, 2, 3 });
	EXPECT_FALSE(three.is_valid());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Invalid IPv4 address: [1, 2, 3]");
}

} // namespace
