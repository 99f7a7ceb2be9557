// Values: construction from native values, payload storage and sharing, copy,
// assignment, move and release, predicates and type names.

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
#include "core/math/triangle_face.h"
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

#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

class Tracked3D : public RefCounted {
	OVCLASS(Tracked3D, RefCounted);

public:
	static inline int destroyed = 0;
	~Tracked3D() override { destroyed++; }
};

// The 24 bytes of a value: tag at 0, payload at 8.
struct RawVariant {
	uint32_t type;
	uint32_t pad;
	uint64_t words[2];
};

RawVariant raw(const Variant &p_value) {
	static_assert(sizeof(RawVariant) == sizeof(Variant));
	RawVariant r;
	memcpy(&r, (const void *)&p_value, sizeof(r));
	return r;
}

TEST(Variant, ConstructsFromScalars) {
	const struct {
		Variant value;
		Variant::Type type;
		int64_t int_value;
	} cases[] = {
		{ Variant(true), Variant::BOOL, 1 },
		{ Variant(false), Variant::BOOL, 0 },
		{ Variant((signed char)-1), Variant::INT, -1 },
		{ Variant((unsigned char)255), Variant::INT, 255 },
		{ Variant((short)-32768), Variant::INT, -32768 },
		{ Variant((unsigned short)65535), Variant::INT, 65535 },
		{ Variant(-7), Variant::INT, -7 },
		{ Variant(4294967295u), Variant::INT, 4294967295LL },
		{ Variant((long)-5), Variant::INT, -5 },
		{ Variant((unsigned long)7), Variant::INT, 7 },
		{ Variant(18446744073709551615ULL), Variant::INT, -1 },
		{ Variant(9223372036854775807LL), Variant::INT, INT64_MAX },
		{ Variant(ObjectID((uint64_t)0x8000000000000005ULL)), Variant::INT, (int64_t)0x8000000000000005ULL },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(to_std(c.value.stringify()));
		EXPECT_EQ(c.value.get_type(), c.type);
		// The payload word, with the bytes the type does not use zero.
		const RawVariant r = raw(c.value);
		EXPECT_EQ(r.words[0], (uint64_t)c.int_value);
		EXPECT_EQ(r.words[1], 0u);
		EXPECT_EQ(r.type, (uint32_t)c.type);
	}

	// An id is a plain integer, not an object reference.
	EXPECT_TRUE(Variant(ObjectID((uint64_t)5)).is_null());

	const Variant f(0.1f);
	ASSERT_EQ(f.get_type(), Variant::FLOAT);
	EXPECT_EQ(*VariantInternal::get_float(&f), (double)0.1f);
	EXPECT_NE(*VariantInternal::get_float(&f), 0.1);
	const Variant d(2.5);
	EXPECT_EQ(*VariantInternal::get_float(&d), 2.5);
}

TEST(Variant, ConstructsFromStringsAndMathTypes) {
	const char *null_text = nullptr;
	const Variant empty(null_text);
	EXPECT_EQ(empty.get_type(), Variant::STRING);
	EXPECT_TRUE(VariantInternal::get_string(&empty)->is_empty());

	// C strings are Latin-1.
	const Variant latin("caf\xe9");
	ASSERT_EQ(latin.get_type(), Variant::STRING);
	EXPECT_EQ(VariantInternal::get_string(&latin)->length(), 4);
	EXPECT_EQ((*VariantInternal::get_string(&latin))[3], U'\u00e9');

	EXPECT_EQ(Variant(StringName("name")).get_type(), Variant::STRING_NAME);
	EXPECT_EQ(Variant(NodePath("a/b")).get_type(), Variant::NODE_PATH);
	EXPECT_EQ(Variant(::RID::from_uint64(12)).get_type(), Variant::RID);

	const Variant v3(Vector3(1, 2, 3));
	EXPECT_EQ(v3.get_type(), Variant::VECTOR3);
	EXPECT_EQ(raw(v3).words[1] >> 32, 0u); // The fourth float slot stays zero.

	const Transform3D t(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12));
	const Variant vt(t);
	EXPECT_EQ(vt.get_type(), Variant::TRANSFORM3D);
	EXPECT_EQ(*VariantInternal::get_transform(&vt), t);
	EXPECT_EQ(raw(vt).words[1], 0u);

	const Projection p(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
	EXPECT_EQ(Variant(p).operator Projection(), p);
	EXPECT_EQ(Variant(::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))).operator ::AABB(), ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)));
	EXPECT_EQ(Variant(Color(0.5, 0.25, 0, 1)).operator Color(), Color(0.5, 0.25, 0, 1));
}

TEST(Variant, ConstructsContainersFromVectors) {
	Vector<Plane> planes;
	planes.push_back(Plane(Vector3(0, 1, 0), 2));
	planes.push_back(Plane(Vector3(1, 0, 0), -1));
	const Variant plane_array(planes);
	ASSERT_EQ(plane_array.get_type(), Variant::ARRAY);
	const Array &pa = *VariantInternal::get_array(&plane_array);
	ASSERT_EQ(pa.size(), 2);
	EXPECT_EQ(pa[1].get_type(), Variant::PLANE);
	EXPECT_EQ(*VariantInternal::get_plane(&pa[1]), Plane(Vector3(1, 0, 0), -1));

	Vector<TriangleFace> faces;
	faces.push_back(TriangleFace(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)));
	faces.push_back(TriangleFace(Vector3(2, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 2)));
	const Variant vertices(faces);
	ASSERT_EQ(vertices.get_type(), Variant::PACKED_VECTOR3_ARRAY);
	const PackedVector3Array &vs = *VariantInternal::get_vector3_array(&vertices);
	ASSERT_EQ(vs.size(), 6);
	EXPECT_EQ(vs[0], Vector3(1, 0, 0));
	EXPECT_EQ(vs[4], Vector3(0, 2, 0));
	// And back, three vertices a face.
	const Vector<TriangleFace> back = vertices;
	ASSERT_EQ(back.size(), 2);
	EXPECT_EQ(back[1].vertex[2], Vector3(0, 0, 2));

	Vector<Variant> values;
	values.push_back(Variant(1));
	values.push_back(Variant("x"));
	const Variant value_array(values);
	ASSERT_EQ(value_array.get_type(), Variant::ARRAY);
	EXPECT_EQ(VariantInternal::get_array(&value_array)->size(), 2);
	EXPECT_EQ((*VariantInternal::get_array(&value_array))[1].get_type(), Variant::STRING);

	Vector<StringName> names;
	names.push_back(StringName("a"));
	names.push_back(StringName());
	const Variant name_strings(names);
	ASSERT_EQ(name_strings.get_type(), Variant::PACKED_STRING_ARRAY);
	const PackedStringArray &ns = *VariantInternal::get_string_array(&name_strings);
	ASSERT_EQ(ns.size(), 2);
	EXPECT_EQ(ns[0], String("a"));
	EXPECT_TRUE(ns[1].is_empty());

	const Variant address(IPAddress(192, 168, 0, 1));
	ASSERT_EQ(address.get_type(), Variant::STRING);
	EXPECT_EQ(to_std(*VariantInternal::get_string(&address)), "192.168.0.1");
	EXPECT_EQ(to_std(Variant(IPAddress(String("::1")))), "0:0:0:0:0:0:0:1");
	EXPECT_EQ(to_std(Variant(IPAddress(0x20010db8, 0, 0, 0xff, true))), "2001:db8:0:0:0:0:0:ff");
}

TEST(Variant, PackedHoldersAreSharedByCopies) {
	PackedInt32Array numbers;
	numbers.push_back(1);
	numbers.push_back(2);
	Variant a(numbers);
	Variant::PackedArrayRefBase *holder = VariantInternal::get_packed_holder(&a);
	EXPECT_EQ(holder->refcount.get(), 1u);
	{
		Variant b = a;
		EXPECT_EQ(VariantInternal::get_packed_holder(&b), holder);
		EXPECT_EQ(holder->refcount.get(), 2u);
		// A write through one value's holder is seen through the other.
		VariantInternal::get_int32_array(&a)->set(0, 5);
		EXPECT_EQ((*VariantInternal::get_int32_array(&b))[0], 5);
		EXPECT_TRUE(a.identity_compare(b));
	}
	EXPECT_EQ(holder->refcount.get(), 1u);

	// A vector taken out shares the buffer only, and separates on its first write.
	PackedInt32Array out = a;
	out.set(1, 9);
	EXPECT_EQ((*VariantInternal::get_int32_array(&a))[1], 2);
	// The value's own holder was not touched by the conversion.
	EXPECT_EQ(numbers[0], 1);

	// Same-type assignment shares the source's holder and releases the old one.
	Variant c(PackedInt32Array{});
	c = a;
	EXPECT_EQ(VariantInternal::get_packed_holder(&c), holder);
	EXPECT_EQ(holder->refcount.get(), 2u);

	EXPECT_FALSE(Variant::is_type_shared(Variant::PACKED_INT32_ARRAY));
}

TEST(Variant, PooledBlocksAreReusedByAssignment) {
	const uint32_t medium_before = Variant::Pools::_bucket_medium.get_used_count();
	const uint32_t small_before = Variant::Pools::_bucket_small.get_used_count();
	const uint32_t large_before = Variant::Pools::_bucket_large.get_used_count();
	{
		Variant a{ Transform3D() };
		const Variant b{ Transform3D(Basis(), Vector3(1, 2, 3)) };
		EXPECT_EQ(Variant::Pools::_bucket_medium.get_used_count(), medium_before + 2);

		// Same type: the block stays, the components are copied in.
		const Transform3D *block = VariantInternal::get_transform(&a);
		a = b;
		EXPECT_EQ(VariantInternal::get_transform(&a), block);
		EXPECT_EQ(a.operator Transform3D().origin, Vector3(1, 2, 3));
		EXPECT_EQ(Variant::Pools::_bucket_medium.get_used_count(), medium_before + 2);

		// Another type of the same pool: one block back, one block out.
		Variant c{ Basis() };
		EXPECT_EQ(Variant::Pools::_bucket_medium.get_used_count(), medium_before + 3);
		c = b;
		EXPECT_EQ(c.get_type(), Variant::TRANSFORM3D);
		EXPECT_EQ(Variant::Pools::_bucket_medium.get_used_count(), medium_before + 3);
		EXPECT_NE(VariantInternal::get_transform(&c), VariantInternal::get_transform(&b));

		// Copies never share blocks.
		const Variant d = b;
		EXPECT_NE(VariantInternal::get_transform(&d), VariantInternal::get_transform(&b));

		Variant e{ Transform2D() };
		Variant f{ ::AABB() };
		Variant g{ Projection() };
		EXPECT_EQ(Variant::Pools::_bucket_small.get_used_count(), small_before + 2);
		EXPECT_EQ(Variant::Pools::_bucket_large.get_used_count(), large_before + 1);
		// Across pools.
		g = e;
		EXPECT_EQ(Variant::Pools::_bucket_small.get_used_count(), small_before + 3);
		EXPECT_EQ(Variant::Pools::_bucket_large.get_used_count(), large_before);
		f = Variant();
		EXPECT_EQ(Variant::Pools::_bucket_small.get_used_count(), small_before + 2);
	}
	EXPECT_EQ(Variant::Pools::_bucket_small.get_used_count(), small_before);
	EXPECT_EQ(Variant::Pools::_bucket_medium.get_used_count(), medium_before);
	EXPECT_EQ(Variant::Pools::_bucket_large.get_used_count(), large_before);
}

TEST(Variant, MoveLeavesTheSourceNil) {
	Variant source(PackedFloat32Array{ 1.0f, 2.0f });
	Variant::PackedArrayRefBase *holder = VariantInternal::get_packed_holder(&source);
	Variant target(std::move(source));
	EXPECT_EQ(source.get_type(), Variant::NIL);
	EXPECT_EQ(target.get_type(), Variant::PACKED_FLOAT32_ARRAY);
	EXPECT_EQ(holder->refcount.get(), 1u);

	Variant other(String("text"));
	other = std::move(target);
	EXPECT_EQ(target.get_type(), Variant::NIL);
	EXPECT_EQ(VariantInternal::get_packed_holder(&other), holder);
	EXPECT_EQ(holder->refcount.get(), 1u);

	// Onto itself: unchanged.
	Variant &self = other;
	other = std::move(self);
	EXPECT_EQ(other.get_type(), Variant::PACKED_FLOAT32_ARRAY);
	EXPECT_EQ(holder->refcount.get(), 1u);
}

TEST(Variant, CopiesShareStringsAndContainers) {
	const String text = "shared text";
	Variant a(text);
	Variant b = a;
	EXPECT_EQ(VariantInternal::get_string(&a)->ptr(), VariantInternal::get_string(&b)->ptr());
	EXPECT_EQ(VariantInternal::get_string(&a)->ptr(), text.ptr());

	Array array;
	array.push_back(1);
	Variant c(array);
	Variant d;
	d = c;
	VariantInternal::get_array(&d)->push_back(2);
	EXPECT_EQ(array.size(), 2);
	EXPECT_TRUE(c.identity_compare(d));

	// Assigning a value to itself does nothing.
	Variant &self = c;
	c = self;
	EXPECT_EQ(VariantInternal::get_array(&c)->size(), 2);

	// Assignment across types releases first.
	d = Variant(3);
	EXPECT_EQ(d.get_type(), Variant::INT);
	EXPECT_EQ(*VariantInternal::get_int(&d), 3);
}

TEST(Variant, HoldsReferenceCountedObjects) {
	Tracked3D::destroyed = 0;
	Tracked3D *object = memnew(Tracked3D);
	{
		Variant a(object);
		ASSERT_EQ(a.get_type(), Variant::OBJECT);
		EXPECT_TRUE(a.is_ref_counted());
		EXPECT_FALSE(a.is_null());
		EXPECT_EQ(object->get_reference_count(), 1);
		{
			Variant b = a;
			Variant c;
			c = b;
			Variant d(Variant(3));
			d = a;
			EXPECT_EQ(object->get_reference_count(), 4);
			EXPECT_EQ(a.get_validated_object(), object);
		}
		EXPECT_EQ(object->get_reference_count(), 1);
		EXPECT_EQ(Tracked3D::destroyed, 0);
	}
	// The last reference deletes it.
	EXPECT_EQ(Tracked3D::destroyed, 1);

	Tracked3D *other = memnew(Tracked3D);
	Variant holder(other);
	holder = Variant((Object *)nullptr);
	EXPECT_EQ(holder.get_type(), Variant::OBJECT);
	EXPECT_EQ(Tracked3D::destroyed, 2);
}

TEST(Variant, ObjectsThatAreNotCountedMayBeFreed) {
	Object *object = memnew(Object);
	Variant value(object);
	EXPECT_FALSE(value.is_ref_counted());
	EXPECT_EQ(value.get_validated_object(), object);
	EXPECT_FALSE(value.is_zero());
	memdelete(object);

	// The stored pointer dangles; the id proves it gone.
	EXPECT_FALSE(value.is_null());
	EXPECT_EQ(value.get_validated_object(), nullptr);
	EXPECT_TRUE(value.is_zero());

	const Variant null_object((Object *)nullptr);
	EXPECT_EQ(null_object.get_type(), Variant::OBJECT);
	EXPECT_EQ(raw(null_object).words[0], 0u);
	EXPECT_EQ(raw(null_object).words[1], 0u);
	EXPECT_TRUE(null_object.is_null());
	EXPECT_TRUE(null_object.is_zero());
	EXPECT_EQ(null_object.get_validated_object(), nullptr);
}

TEST(Variant, SlotTakesANewObjectAtAFreedObjectsAddress) {
	// A slot still naming a freed object whose address a new object now uses.
	Object *object = memnew(Object);
	Variant::ObjData slot;
	slot.id = ObjectID((uint64_t)0x123456789);
	slot.obj = object;
	slot.ref_pointer(object);
	EXPECT_EQ(slot.id, object->get_instance_id());
	slot.unref();
	EXPECT_EQ(slot.obj, nullptr);
	memdelete(object);

	// A counted object there gets the slot's reference, and the slot's release frees it.
	Tracked3D::destroyed = 0;
	Tracked3D *counted = memnew(Tracked3D);
	slot.id = ObjectID((uint64_t)0x123456789);
	slot.obj = counted;
	slot.ref_pointer(counted);
	EXPECT_EQ(slot.id, counted->get_instance_id());
	EXPECT_EQ(counted->get_reference_count(), 1);
	slot.ref_pointer(counted); // The same object again: nothing changes.
	EXPECT_EQ(counted->get_reference_count(), 1);
	slot.unref();
	EXPECT_EQ(Tracked3D::destroyed, 1);
}

TEST(Variant, TypeNames) {
	const char *names[Variant::VARIANT_MAX] = {
		"Nil", "bool", "int", "float", "String", "Vector2", "Vector2i", "Rect2", "Rect2i", "Vector3",
		"Vector3i", "Transform2D", "Vector4", "Vector4i", "Plane", "Quaternion", "AABB", "Basis", "Transform3D", "Projection",
		"Color", "StringName", "NodePath", "RID", "Object", "Callable", "Signal", "Dictionary", "Array", "PackedByteArray",
		"PackedInt32Array", "PackedInt64Array", "PackedFloat32Array", "PackedFloat64Array", "PackedStringArray", "PackedVector2Array", "PackedVector3Array", "PackedColorArray", "PackedVector4Array"
	};
	for (int i = 0; i < int(Variant::VARIANT_MAX); i++) {
		EXPECT_EQ(to_std(Variant::get_type_name((Variant::Type)i)), names[i]);
		EXPECT_EQ(Variant::get_type_by_name(names[i]), (Variant::Type)i);
	}
	EXPECT_TRUE(Variant::get_type_name(Variant::VARIANT_MAX).is_empty());
	EXPECT_EQ(Variant::get_type_by_name("nil"), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_type_by_name("Int"), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_type_by_name(""), Variant::VARIANT_MAX);

	// The name map is built once even when threads race for it.
	std::vector<std::thread> threads;
	std::atomic<int> found = 0;
	for (int i = 0; i < 4; i++) {
		threads.emplace_back([&found] {
			if (Variant::get_type_by_name("PackedColorArray") == Variant::PACKED_COLOR_ARRAY) {
				found++;
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(found, 4);
}

TEST(Variant, IsZero) {
	const float nan = NAN;
	const struct {
		Variant value;
		bool zero;
	} cases[] = {
		{ Variant(), true },
		{ Variant(false), true },
		{ Variant(true), false },
		{ Variant(0), true },
		{ Variant(-1), false },
		{ Variant(0.0), true },
		{ Variant(-0.0), true },
		{ Variant((double)NAN), false },
		{ Variant(String()), true },
		{ Variant("a"), false },
		{ Variant(Vector2()), true },
		{ Variant(Vector2(-0.0f, 0)), true },
		{ Variant(Vector2(nan, 0)), false },
		{ Variant(Vector2i(0, 1)), false },
		{ Variant(Rect2()), true },
		{ Variant(Rect2i(0, 0, 0, 1)), false },
		{ Variant(Vector3()), true },
		{ Variant(Vector3i()), true },
		{ Variant(Transform2D()), true },
		{ Variant(Transform2D(0, 0, 0, 0, 0, 0)), false },
		{ Variant(Vector4()), true },
		{ Variant(Vector4i(0, 0, 0, 1)), false },
		{ Variant(Plane()), true },
		{ Variant(Quaternion()), true },
		{ Variant(Quaternion(0, 0, 0, 0)), false },
		{ Variant(::AABB()), true },
		{ Variant(Basis()), true },
		{ Variant(Basis(2, 0, 0, 0, 1, 0, 0, 0, 1)), false },
		{ Variant(Transform3D()), true },
		{ Variant(Transform3D(Basis(), Vector3(0, 0, 1))), false },
		{ Variant(Projection()), true },
		{ Variant(Color(0, 0, 0, 1)), true },
		{ Variant(Color(0, 0, 0, 0)), false },
		{ Variant(StringName()), true },
		{ Variant(StringName("n")), false },
		{ Variant(NodePath()), true },
		{ Variant(NodePath("a")), false },
		{ Variant(::RID()), true },
		{ Variant(::RID::from_uint64(3)), false },
		{ Variant(Callable()), true },
		{ Variant(Signal()), true },
		{ Variant(Dictionary()), true },
		{ Variant(Array()), true },
		{ Variant(PackedByteArray()), true },
		{ Variant(PackedByteArray{ 0 }), false },
		{ Variant(PackedVector4Array()), true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(to_std(Variant::get_type_name(c.value.get_type()) + " " + c.value.stringify()));
		EXPECT_EQ(c.value.is_zero(), c.zero);
		EXPECT_EQ(c.value.booleanize(), !c.zero);
	}
}

TEST(Variant, SharedTypes) {
	for (int i = 0; i <= int(Variant::VARIANT_MAX); i++) {
		const Variant::Type t = (Variant::Type)i;
		EXPECT_EQ(Variant::is_type_shared(t), t == Variant::OBJECT || t == Variant::ARRAY || t == Variant::DICTIONARY) << i;
	}
	EXPECT_TRUE(Variant(Array()).is_shared());
	EXPECT_FALSE(Variant(String("s")).is_shared());
}

TEST(Variant, BuiltinMethodQueryChecksTheType) {
	ErrorCapture capture;
	EXPECT_FALSE(Variant::has_builtin_method(Variant::VARIANT_MAX, StringName("size")));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "has_builtin_method");
	EXPECT_EQ(capture.errors[0].error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
}

TEST(Variant, InitializeGivesEachTypesDefault) {
	for (int i = 0; i < int(Variant::VARIANT_MAX); i++) {
		const Variant::Type t = (Variant::Type)i;
		Variant v("previous payload");
		VariantInternal::initialize(&v, t);
		ASSERT_EQ(v.get_type(), t);
		SCOPED_TRACE(to_std(Variant::get_type_name(t)));
		// Every default value is its type's zero.
		EXPECT_TRUE(v.is_zero());
		// And copies like any other value.
		const Variant copy = v;
		EXPECT_EQ(copy.get_type(), t);
	}
}

TEST(Variant, CopiesAcrossThreadsKeepCountsExact) {
	Variant shared(PackedStringArray{ String("a"), String("b") });
	Variant::PackedArrayRefBase *holder = VariantInternal::get_packed_holder(&shared);
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&shared] {
			for (int i = 0; i < 2000; i++) {
				Variant copy = shared;
				Variant pooled{ Basis() };
				Variant other = copy;
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(holder->refcount.get(), 1u);
}

} // namespace
