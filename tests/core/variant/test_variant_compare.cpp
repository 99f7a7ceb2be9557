// Equality, ordering, hashing and the text form of values.

#include "core/variant/variant.h"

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
#include "core/string/print_string.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

class VariantCompare : public ::testing::Test {};

/* A reference of the hash chains, written from the published algorithms. */

constexpr uint32_t SEED = 0x07F07C65;

uint32_t rotl(uint32_t p_x, int p_r) {
	return (p_x << p_r) | (p_x >> (32 - p_r));
}

uint32_t step(uint32_t p_h, uint32_t p_k) {
	p_k *= 0xCC9E2D51u;
	p_k = rotl(p_k, 15);
	p_k *= 0x1B873593u;
	p_h ^= p_k;
	p_h = rotl(p_h, 13);
	return p_h * 5 + 0xE6546B64u;
}

uint32_t step64(uint32_t p_h, uint64_t p_k) {
	return step(step(p_h, (uint32_t)p_k), (uint32_t)(p_k >> 32));
}

uint32_t fmix(uint32_t p_h) {
	p_h ^= p_h >> 16;
	p_h *= 0x85EBCA6Bu;
	p_h ^= p_h >> 13;
	p_h *= 0xC2B2AE35u;
	p_h ^= p_h >> 16;
	return p_h;
}

uint32_t step_float(uint32_t p_h, float p_f) {
	uint32_t bits = std::bit_cast<uint32_t>(p_f);
	if (p_f == 0.0f) {
		bits = 0;
	} else if (std::isnan(p_f)) {
		bits = 0x7FC00000u;
	}
	return step(p_h, bits);
}

uint32_t step_double(uint32_t p_h, double p_d) {
	uint64_t bits = std::bit_cast<uint64_t>(p_d);
	if (p_d == 0.0) {
		bits = 0;
	} else if (std::isnan(p_d)) {
		bits = 0x7FF8000000000000ull;
	}
	return step64(p_h, bits);
}

uint32_t wang(uint64_t p_v) {
	p_v = (~p_v) + (p_v << 18);
	p_v ^= p_v >> 31;
	p_v *= 21;
	p_v ^= p_v >> 11;
	p_v += p_v << 6;
	p_v ^= p_v >> 22;
	return (uint32_t)p_v;
}

uint32_t murmur_buffer(const void *p_data, size_t p_len) {
	const uint8_t *d = (const uint8_t *)p_data;
	uint32_t h = SEED;
	size_t i = 0;
	for (; i + 4 <= p_len; i += 4) {
		h = step(h, (uint32_t)d[i] | ((uint32_t)d[i + 1] << 8) | ((uint32_t)d[i + 2] << 16) | ((uint32_t)d[i + 3] << 24));
	}
	uint32_t k = 0;
	switch (p_len & 3) {
		case 3:
			k ^= (uint32_t)d[i + 2] << 16;
			[[fallthrough]];
		case 2:
			k ^= (uint32_t)d[i + 1] << 8;
			[[fallthrough]];
		case 1:
			k ^= d[i];
			k *= 0xCC9E2D51u;
			k = rotl(k, 15);
			k *= 0x1B873593u;
			h ^= k;
	}
	return fmix(h ^ (uint32_t)p_len);
}

uint32_t djb2(const char *p_text) {
	uint32_t h = 5381;
	for (const unsigned char *c = (const unsigned char *)p_text; *c; c++) {
		h = h * 33 + *c;
	}
	return h;
}

uint32_t floats(std::initializer_list<float> p_values, uint32_t p_h = SEED) {
	for (float f : p_values) {
		p_h = step_float(p_h, f);
	}
	return p_h;
}

uint32_t ints(std::initializer_list<int32_t> p_values) {
	uint32_t h = SEED;
	for (int32_t v : p_values) {
		h = step(h, (uint32_t)v);
	}
	return fmix(h);
}

TEST_F(VariantCompare, HashVectors) {
	const struct {
		Variant value;
		uint32_t hash;
	} cases[] = {
		{ Variant(), 0 },
		{ Variant(true), 1 },
		{ Variant(false), 0 },
		{ Variant(0), 0x2AEAA2ABu },
		{ Variant(1), 0x15515FBCu },
		{ Variant(Vector2(0, 0)), 0x1ECF8848u },
		{ Variant(Vector2i(1, 2)), 0x425C9796u },
		{ Variant(0.0), 0x208CCBEEu },
		{ Variant(-0.0), 0x208CCBEEu },
		{ Variant(PackedByteArray()), 0x208CCBEEu },
		{ Variant(PackedInt32Array()), 0x208CCBEEu },
		{ Variant(PackedInt64Array()), 0x208CCBEEu },
		{ Variant(PackedFloat32Array()), 0x3413905Au },
		{ Variant(PackedFloat64Array()), 0x208CCBEEu },
		{ Variant(PackedStringArray()), 0x07F07C65u },
		{ Variant(PackedVector2Array()), 0x07F07C65u },
		{ Variant(PackedColorArray()), 0x07F07C65u },
		{ Variant(String()), 5381 },
		{ Variant(StringName()), 5381 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(to_std(Variant::get_type_name(c.value.get_type()) + " " + c.value.stringify()));
		EXPECT_EQ(c.value.hash(), c.hash);
	}
}

TEST_F(VariantCompare, HashChainsOfEveryType) {
	const Transform3D t3(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12));
	const Projection proj(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
	const PackedByteArray bytes{ 1, 2, 3, 4, 5 };
	const PackedInt32Array int32s{ -1, 7 };
	const PackedInt64Array int64s{ 1, -2, 3 };
	Object *object = memnew(Object);
	const Signal signal(ObjectID((uint64_t)77), StringName("changed"));
	ErrorCapture capture; // The texts of the signal and callable look their (absent) objects up.

	const struct {
		Variant value;
		uint32_t hash;
	} cases[] = {
		{ Variant(-5), wang((uint64_t)-5) },
		{ Variant(::RID::from_uint64(123456789)), wang(123456789) },
		{ Variant(1.5), step_double(SEED, 1.5) },
		{ Variant("abc"), djb2("abc") },
		{ Variant(StringName("abc")), djb2("abc") },
		{ Variant(object), wang((uint64_t)(uintptr_t)object) },
		{ Variant(signal), step64(djb2("changed"), 77) },
		{ Variant(Vector2(1, -2)), fmix(floats({ 1, -2 })) },
		{ Variant(Rect2(1, 2, 3, 4)), fmix(floats({ 1, 2, 3, 4 })) },
		{ Variant(Rect2i(1, 2, 3, 4)), ints({ 1, 2, 3, 4 }) },
		{ Variant(Vector3(1, 2, 3)), fmix(floats({ 1, 2, 3 })) },
		{ Variant(Vector3i(-1, 2, 3)), ints({ -1, 2, 3 }) },
		{ Variant(Transform2D(1, 2, 3, 4, 5, 6)), fmix(floats({ 1, 2, 3, 4, 5, 6 })) },
		{ Variant(Vector4(1, 2, 3, 4)), fmix(floats({ 1, 2, 3, 4 })) },
		{ Variant(Vector4i(1, 2, 3, 4)), ints({ 1, 2, 3, 4 }) },
		{ Variant(Plane(Vector3(0, 1, 0), 5)), fmix(floats({ 0, 1, 0, 5 })) },
		{ Variant(Quaternion(0.5, 0.5, 0.5, 0.5)), fmix(floats({ 0.5, 0.5, 0.5, 0.5 })) },
		{ Variant(::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))), fmix(floats({ 1, 2, 3, 4, 5, 6 })) },
		{ Variant(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)), fmix(floats({ 1, 2, 3, 4, 5, 6, 7, 8, 9 })) },
		{ Variant(t3), fmix(floats({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 })) },
		{ Variant(proj), fmix(floats({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 })) },
		{ Variant(Color(0.25, 0.5, 0.75, 1)), fmix(floats({ 0.25, 0.5, 0.75, 1 })) },
		{ Variant(bytes), murmur_buffer(bytes.ptr(), 5) },
		{ Variant(int32s), murmur_buffer(int32s.ptr(), 8) },
		{ Variant(int64s), murmur_buffer(int64s.ptr(), 24) },
		{ Variant(PackedFloat32Array{ 1.0f, -0.0f }), fmix(floats({ 1.0f, 0.0f })) },
		{ Variant(PackedFloat64Array{ 2.0, 3.0 }), fmix(step_double(step_double(SEED, 2.0), 3.0)) },
		{ Variant(PackedStringArray{ String("a"), String("bc") }), fmix(step(step(SEED, djb2("a")), djb2("bc"))) },
		{ Variant(PackedVector2Array{ Vector2(1, 2), Vector2(3, 4) }), fmix(floats({ 1, 2, 3, 4 })) },
		{ Variant(PackedVector3Array{ Vector3(1, 2, 3) }), fmix(floats({ 1, 2, 3 })) },
		{ Variant(PackedColorArray{ Color(0, 0, 0, 1) }), fmix(floats({ 0, 0, 0, 1 })) },
		{ Variant(PackedVector4Array{ Vector4(1, 2, 3, 4) }), fmix(floats({ 1, 2, 3, 4 })) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(to_std(Variant::get_type_name(c.value.get_type()) + " " + c.value.stringify()));
		EXPECT_EQ(c.value.hash(), c.hash);
	}

	// The types with hashes of their own pass them through.
	const NodePath path("a/b:c");
	EXPECT_EQ(Variant(path).hash(), path.hash());
	EXPECT_EQ(Variant(NodePath()).hash(), 0u);
	const Callable callable(ObjectID((uint64_t)5), StringName("method"));
	EXPECT_EQ(Variant(callable).hash(), callable.hash());
	Array array;
	array.push_back(1);
	EXPECT_EQ(Variant(array).hash(), array.recursive_hash(0));
	Dictionary dictionary;
	dictionary[1] = 2;
	EXPECT_EQ(Variant(dictionary).hash(), dictionary.recursive_hash(0));

	memdelete(object);
}

TEST_F(VariantCompare, EqualValuesHashAlike) {
	const double nan_a = std::bit_cast<double>(0x7FF8000000000001ull);
	const double nan_b = std::bit_cast<double>(0xFFF0000000000002ull);
	const float fnan_a = std::bit_cast<float>(0x7FC00001u);
	const float fnan_b = std::bit_cast<float>(0xFF800002u);
	const std::pair<Variant, Variant> pairs[] = {
		{ Variant(0.0), Variant(-0.0) },
		{ Variant(nan_a), Variant(nan_b) },
		{ Variant(Vector2(fnan_a, 1)), Variant(Vector2(fnan_b, 1)) },
		{ Variant(Vector3(0.0f, 1, 2)), Variant(Vector3(-0.0f, 1, 2)) },
		{ Variant(Color(fnan_a, 0, 0, 1)), Variant(Color(fnan_b, 0, 0, 1)) },
		{ Variant(PackedFloat32Array{ fnan_a, 0.0f }), Variant(PackedFloat32Array{ fnan_b, -0.0f }) },
		{ Variant(PackedFloat64Array{ nan_a }), Variant(PackedFloat64Array{ nan_b }) },
		{ Variant(PackedVector2Array{ Vector2(fnan_a, 0.0f) }), Variant(PackedVector2Array{ Vector2(fnan_b, -0.0f) }) },
		{ Variant("abc"), Variant(StringName("abc")) },
	};
	for (const auto &p : pairs) {
		SCOPED_TRACE(to_std(p.first.stringify()));
		EXPECT_EQ(p.first.hash(), p.second.hash());
	}
}

TEST_F(VariantCompare, Equality) {
	const double nan = NAN;
	const float fnan = NAN;
	Object *object = memnew(Object);
	const struct {
		Variant a;
		Variant b;
		bool equal; // operator== (semantic)
		bool strict; // hash_compare without the semantic flag
	} cases[] = {
		{ Variant(nan), Variant(nan), true, false },
		{ Variant(0.0), Variant(-0.0), true, true },
		{ Variant(1), Variant(1.0), false, false },
		{ Variant(1), Variant(true), false, false },
		{ Variant(Vector2(fnan, 1)), Variant(Vector2(fnan, 1)), true, true },
		{ Variant(Rect2(fnan, 1, 2, 3)), Variant(Rect2(fnan, 1, 2, 3)), true, true },
		{ Variant(Transform3D(Basis(fnan, 0, 0, 0, 1, 0, 0, 0, 1), Vector3())), Variant(Transform3D(Basis(fnan, 0, 0, 0, 1, 0, 0, 0, 1), Vector3())), true, true },
		{ Variant(Color(fnan, 0, 0, 1)), Variant(Color(fnan, 0, 0, 1)), true, true },
		{ Variant(Vector2i(1, 2)), Variant(Vector2i(1, 3)), false, false },
		{ Variant("abc"), Variant(StringName("abc")), false, false },
		{ Variant("abc"), Variant(String("abc")), true, true },
		{ Variant(StringName("n")), Variant(StringName("n")), true, true },
		{ Variant(PackedFloat64Array{ nan }), Variant(PackedFloat64Array{ nan }), true, true },
		{ Variant(PackedFloat32Array()), Variant(PackedFloat32Array()), true, true },
		{ Variant(PackedFloat32Array{ 1 }), Variant(PackedFloat32Array{ 1, 2 }), false, false },
		{ Variant(PackedVector3Array{ Vector3(fnan, 0, 0) }), Variant(PackedVector3Array{ Vector3(fnan, 0, 0) }), true, true },
		{ Variant(PackedColorArray{ Color(1, 0, 0, 1) }), Variant(PackedColorArray{ Color(1, 0, 0, 0.5) }), false, false },
		// Through the operator table.
		{ Variant(), Variant(), true, true },
		{ Variant(true), Variant(true), true, true },
		{ Variant(true), Variant(false), false, false },
		{ Variant(NodePath("a/b")), Variant(NodePath("a/b")), true, true },
		{ Variant(::RID::from_uint64(4)), Variant(::RID::from_uint64(5)), false, false },
		{ Variant(object), Variant(object), true, true },
		{ Variant(PackedByteArray{ 1, 2 }), Variant(PackedByteArray{ 1, 2 }), true, true },
		{ Variant(PackedStringArray{ String("x") }), Variant(PackedStringArray{ String("y") }), false, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(to_std(Variant::get_type_name(c.a.get_type()) + " " + c.a.stringify() + " / " + c.b.stringify()));
		EXPECT_EQ(c.a == c.b, c.equal);
		EXPECT_EQ(c.a.hash_compare(c.b, 0, false), c.strict);
		EXPECT_EQ(c.b == c.a, c.equal);
	}
	memdelete(object);
}

TEST_F(VariantCompare, ContainerElementsCompareWithoutTheSemanticFlag) {
	Array a;
	a.push_back(NAN);
	Array b;
	b.push_back(NAN);
	EXPECT_FALSE(Variant(a) == Variant(b));
	EXPECT_TRUE(Variant(a[0]) == Variant(b[0]));

	Array c;
	c.push_back(1);
	c.push_back("x");
	Array d = c.duplicate();
	EXPECT_TRUE(Variant(c) == Variant(d));
	d.push_back(2);
	EXPECT_FALSE(Variant(c) == Variant(d));
}

TEST_F(VariantCompare, OrderAndInequality) {
	// Different types order by their type numbers.
	EXPECT_TRUE(Variant(5) < Variant("a"));
	EXPECT_FALSE(Variant("a") < Variant(5));
	EXPECT_TRUE(Variant(true) < Variant(0));
	EXPECT_TRUE(Variant(1) < Variant(2));
	EXPECT_FALSE(Variant(2) < Variant(1));

	EXPECT_TRUE(Variant(1) != Variant(1.0));
	EXPECT_FALSE(Variant(1) != Variant(1));
	EXPECT_TRUE(Variant("a") != Variant("b"));
}

TEST_F(VariantCompare, StringLikeComparatorAndOrder) {
	EXPECT_TRUE(StringLikeVariantComparator::compare(Variant("abc"), Variant(StringName("abc"))));
	EXPECT_TRUE(StringLikeVariantComparator::compare(Variant(StringName("abc")), Variant("abc")));
	EXPECT_FALSE(StringLikeVariantComparator::compare(Variant("abc"), Variant(StringName("abd"))));
	EXPECT_TRUE(StringLikeVariantComparator::compare(Variant(StringName()), Variant(String())));
	EXPECT_TRUE(StringLikeVariantComparator::compare(Variant(2), Variant(2)));
	EXPECT_FALSE(StringLikeVariantComparator::compare(Variant(2), Variant(2.0)));

	const struct {
		Variant a;
		Variant b;
		bool less;
	} cases[] = {
		{ Variant("ab"), Variant("abc"), true },
		{ Variant("abc"), Variant("ab"), false },
		{ Variant("abc"), Variant("abc"), false },
		{ Variant(StringName("ab")), Variant("abc"), true },
		{ Variant("abd"), Variant(StringName("abc")), false },
		{ Variant(StringName()), Variant(StringName("a")), true },
		{ Variant(StringName("a")), Variant(StringName()), false },
		// Code points compare as unsigned numbers.
		{ Variant(String::chr(0x10FFFF)), Variant(String::chr(0x41)), false },
		{ Variant("Z"), Variant("a"), true },
		{ Variant("abc"), Variant(0), false },
		{ Variant(0), Variant("abc"), true },
		{ Variant(1), Variant(2), true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(to_std(c.a.stringify() + " < " + c.b.stringify()));
		EXPECT_EQ(StringLikeVariantOrder::compare(c.a, c.b), c.less);
	}
}

TEST_F(VariantCompare, IdentityCompare) {
	Array a;
	a.push_back(1);
	Array b;
	b.push_back(1);
	EXPECT_FALSE(Variant(a).identity_compare(Variant(b)));
	EXPECT_TRUE(Variant(a).identity_compare(Variant(Array(a))));

	Dictionary d;
	EXPECT_TRUE(Variant(d).identity_compare(Variant(d)));
	EXPECT_FALSE(Variant(d).identity_compare(Variant(Dictionary())));

	const Variant p(PackedInt32Array{ 1 });
	const Variant p_copy = p;
	EXPECT_TRUE(p.identity_compare(p_copy));
	EXPECT_FALSE(p.identity_compare(Variant(PackedInt32Array{ 1 })));

	EXPECT_TRUE(Variant(5).identity_compare(Variant(5)));
	EXPECT_FALSE(Variant(5).identity_compare(Variant(5.0)));
	EXPECT_TRUE(Variant((double)NAN).identity_compare(Variant((double)NAN)));

	Object *object = memnew(Object);
	EXPECT_TRUE(Variant(object).identity_compare(Variant(object)));
	EXPECT_FALSE(Variant(object).identity_compare(Variant((Object *)nullptr)));
	memdelete(object);
}

TEST_F(VariantCompare, Stringify) {
	Dictionary dictionary;
	dictionary["a"] = StringName("b");
	dictionary[NodePath("x/y")] = 2.5;
	Array array;
	array.push_back(1);
	array.push_back("x\"y");
	array.push_back(Vector2(1, 2));

	const struct {
		Variant value;
		const char *text;
	} cases[] = {
		{ Variant(), "<null>" },
		{ Variant(false), "false" },
		{ Variant(true), "true" },
		{ Variant(-42), "-42" },
		{ Variant(2.0), "2.0" },
		{ Variant(0.5), "0.5" },
		{ Variant("plain \"text\""), "plain \"text\"" },
		{ Variant(StringName("name")), "name" },
		{ Variant(NodePath("/root/a:b")), "/root/a:b" },
		{ Variant(::RID::from_uint64(12)), "RID(12)" },
		{ Variant((Object *)nullptr), "<Object#null>" },
		{ Variant(Vector2i(1, -2)), "(1, -2)" },
		{ Variant(Dictionary()), "{  }" },
		{ Variant(dictionary), "{ \"a\": &\"b\", ^\"x/y\": 2.5 }" },
		{ Variant(Array()), "[]" },
		{ Variant(array), "[1, \"x\\\"y\", (1.0, 2.0)]" },
		{ Variant(PackedInt32Array()), "[]" },
		{ Variant(PackedInt32Array{ 1, 2 }), "[1, 2]" },
		{ Variant(PackedByteArray{ 255 }), "[255]" },
		{ Variant(PackedFloat32Array{ 1.0f, 0.5f }), "[1.0, 0.5]" },
		{ Variant(PackedStringArray{ String("a\nb"), String() }), "[\"a\\nb\", \"\"]" },
		{ Variant(PackedVector2Array{ Vector2(3, 4) }), "[(3.0, 4.0)]" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(to_std(c.value.stringify()), c.text);
		EXPECT_EQ(to_std(c.value.operator String()), c.text);
	}

	// The math types print their own text forms.
	const Variant math[] = {
		Variant(Vector2(1.5, 2)), Variant(Rect2(1, 2, 3, 4)), Variant(Rect2i(1, 2, 3, 4)), Variant(Vector3(1, 2, 3)),
		Variant(Vector3i(1, 2, 3)), Variant(Transform2D(1, 2, 3, 4, 5, 6)), Variant(Vector4(1, 2, 3, 4)), Variant(Vector4i(1, 2, 3, 4)),
		Variant(Plane(Vector3(0, 1, 0), 2)), Variant(Quaternion(0, 0, 0, 1)), Variant(::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))),
		Variant(Basis()), Variant(Transform3D()), Variant(Projection()), Variant(Color(1, 0.5, 0, 1))
	};
	const String own[] = {
		String(Vector2(1.5, 2)), String(Rect2(1, 2, 3, 4)), String(Rect2i(1, 2, 3, 4)), String(Vector3(1, 2, 3)),
		String(Vector3i(1, 2, 3)), String(Transform2D(1, 2, 3, 4, 5, 6)), String(Vector4(1, 2, 3, 4)), String(Vector4i(1, 2, 3, 4)),
		String(Plane(Vector3(0, 1, 0), 2)), String(Quaternion(0, 0, 0, 1)), String(::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))),
		String(Basis()), String(Transform3D()), String(Projection()), String(Color(1, 0.5, 0, 1))
	};
	for (int i = 0; i < (int)std::size(math); i++) {
		EXPECT_EQ(to_std(math[i].stringify()), to_std(own[i]));
	}
	EXPECT_EQ(to_std(Variant(Vector2(1.5, 2)).stringify()), "(1.5, 2.0)");
	EXPECT_EQ(to_std(Variant(Rect2i(1, 2, 3, 4)).stringify()), "[P: (1, 2), S: (3, 4)]");

	// Objects print their own text; freed ones say so.
	RefCounted *counted = memnew(RefCounted);
	const Variant counted_value(counted);
	EXPECT_EQ(to_std(counted_value.stringify()), to_std(counted->to_string()));
	Object *object = memnew(Object);
	Variant object_value(object);
	EXPECT_EQ(to_std(object_value.stringify()), to_std(object->to_string()));
	memdelete(object);
	EXPECT_EQ(to_std(object_value.stringify()), "<Freed Object>");
}

TEST_F(VariantCompare, StringifyVariants) {
	const Variant values[] = { Variant(1), Variant("a"), Variant(2.5) };
	EXPECT_EQ(to_std(stringify_variants(values, 3)), "1 a 2.5");
	EXPECT_EQ(to_std(stringify_variants(values, 1)), "1");
	EXPECT_TRUE(stringify_variants(values, 0).is_empty());
	EXPECT_TRUE(stringify_variants(nullptr, 0).is_empty());
}

TEST_F(VariantCompare, SelfContainingArrayStopsAtTheLimit) {
	Array a;
	a.push_back(a);
	{
		ErrorCapture capture;
		const std::string text = to_std(Variant(a).stringify());
		EXPECT_EQ(text, std::string(101, '[') + "[...]" + std::string(101, ']'));
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "stringify");
		EXPECT_EQ(capture.errors[0].file, "core/variant/variant.cpp");
		EXPECT_EQ(capture.errors[0].error, "Condition \"recursion_count > 100\" is true. Returning: \"[...]\"");
		EXPECT_EQ(capture.errors[0].message, "Maximum array recursion reached!");
	}
	{
		ErrorCapture capture;
		Variant(a).hash();
		EXPECT_EQ(capture.errors.size(), 1u);
	}
	{
		// Two distinct self-containing arrays are never reported equal, and
		// ordering them stops too.
		Array b;
		b.push_back(b);
		ErrorCapture capture;
		EXPECT_FALSE(Variant(a) == Variant(b));
		EXPECT_FALSE(capture.errors.empty());
		capture.clear();
		(void)(Variant(a) < Variant(b));
		(void)StringLikeVariantOrder::compare(Variant(b), Variant(a));
		EXPECT_FALSE(capture.errors.empty());
		b.clear();
	}
	a.clear(); // Break the cycle.
}

TEST_F(VariantCompare, DeepNestingBeyondTheLimitIsNotEqual) {
	// Two separately built arrays nested 60 deep: equality counts two levels per nesting.
	auto nest = [](int p_depth) {
		Array inner;
		inner.push_back(1);
		for (int i = 0; i < p_depth; i++) {
			Array outer;
			outer.push_back(inner);
			inner = outer;
		}
		return inner;
	};
	{
		ErrorCapture capture;
		EXPECT_TRUE(Variant(nest(40)) == Variant(nest(40)));
		EXPECT_TRUE(capture.errors.empty());
	}
	{
		ErrorCapture capture;
		EXPECT_FALSE(Variant(nest(60)) == Variant(nest(60)));
		EXPECT_FALSE(capture.errors.empty());
	}
}

TEST_F(VariantCompare, SelfContainingDictionaryStopsAtTheLimit) {
	Dictionary d;
	d["self"] = d;
	ErrorCapture capture;
	const std::string text = to_std(Variant(d).stringify());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"recursion_count > 100\" is true. Returning: \"{ ... }\"");
	EXPECT_EQ(capture.errors[0].message, "Maximum dictionary recursion reached!");
	// Each level adds one to the count: 101 openings before the cut.
	std::string expected;
	for (int i = 0; i < 101; i++) {
		expected += "{ \"self\": ";
	}
	expected += "{ ... }";
	for (int i = 0; i < 101; i++) {
		expected += " }";
	}
	EXPECT_EQ(text, expected);
	d.clear();
}

} // namespace
