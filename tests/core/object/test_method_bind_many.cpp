// Fifty bindings over every built-in value type, as a class's binding code
// would make them, each called through the three call paths.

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
#include "core/object/method_bind_families.h"
#include "core/templates/rid.h"
#include "core/variant/dictionary.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

#define ECHO(m_type, m_name) \
	m_type echo_##m_name(const m_type &p_value) const { return p_value; }

class ManyBound : public Object {
	OVCLASS(ManyBound, Object);

public:
	String stored;

	ECHO(bool, bool)
	ECHO(int64_t, int)
	ECHO(double, float)
	ECHO(String, string)
	ECHO(Vector2, vector2)
	ECHO(Vector2i, vector2i)
	ECHO(Rect2, rect2)
	ECHO(Rect2i, rect2i)
	ECHO(Vector3, vector3)
	ECHO(Vector3i, vector3i)
	ECHO(Transform2D, transform2d)
	ECHO(Vector4, vector4)
	ECHO(Vector4i, vector4i)
	ECHO(Plane, plane)
	ECHO(Quaternion, quaternion)
	ECHO(::AABB, aabb)
	ECHO(Basis, basis)
	ECHO(Transform3D, transform3d)
	ECHO(Projection, projection)
	ECHO(Color, color)
	ECHO(StringName, string_name)
	ECHO(NodePath, node_path)
	ECHO(::RID, rid)
	ECHO(Callable, callable)
	ECHO(Signal, signal)
	ECHO(Dictionary, dictionary)
	ECHO(Array, array)
	ECHO(PackedByteArray, packed_byte_array)
	ECHO(PackedInt32Array, packed_int32_array)
	ECHO(PackedInt64Array, packed_int64_array)
	ECHO(PackedFloat32Array, packed_float32_array)
	ECHO(PackedFloat64Array, packed_float64_array)
	ECHO(PackedStringArray, packed_string_array)
	ECHO(PackedVector2Array, packed_vector2_array)
	ECHO(PackedVector3Array, packed_vector3_array)
	ECHO(PackedColorArray, packed_color_array)
	ECHO(PackedVector4Array, packed_vector4_array)

	Vector2 add2(const Vector2 &p_a, const Vector2 &p_b) const { return p_a + p_b; }
	int64_t sum4(int p_a, int p_b, int p_c, int p_d) { return p_a + p_b + p_c + p_d; }
	String repeat(const String &p_text, int p_count) const { return p_text.repeat(p_count); }
	Array pair(const Variant &p_a, const Variant &p_b) const { return Array{ p_a, p_b }; }
	float lerp3(float p_from, float p_to, float p_weight) const { return p_from + (p_to - p_from) * p_weight; }
	Rect2 grow(const Rect2 &p_rect, float p_by) const { return p_rect.grow(p_by); }
	Color mix(const Color &p_a, const Color &p_b) const { return (p_a + p_b) * 0.5f; }
	PackedInt32Array range(int p_count) const {
		PackedInt32Array r;
		for (int i = 0; i < p_count; i++) {
			r.push_back(i);
		}
		return r;
	}
	Dictionary single(const StringName &p_key, const Variant &p_value) const {
		Dictionary d;
		d[p_key] = p_value;
		return d;
	}
	bool has(const Array &p_array, const Variant &p_value) const { return p_array.has(p_value); }
	Vector3 cross(const Vector3 &p_a, const Vector3 &p_b) const { return p_a.cross(p_b); }
	static int64_t twice(int64_t p_value) { return p_value * 2; }
	void store(const String &p_text, int p_number, float p_scale) { stored = p_text + String::num_int64(p_number) + "x" + String::num(p_scale); }
};

#undef ECHO

struct Case {
	MethodBind *bind;
	std::vector<Variant> args;
	Variant expected;
};

// What a class's binding code does: one binding per method.
std::vector<Case> bind_all() {
	ManyBound s;
	Transform2D t2;
	t2.columns[2] = Vector2(5, 6);
	::AABB aabb;
	aabb.position = Vector3(1, 2, 3);
	Basis basis;
	basis.rows[0] = Vector3(0, 1, 0);
	Transform3D t3;
	t3.origin = Vector3(7, 8, 9);
	Projection proj;
	proj.columns[3] = Vector4(1, 2, 3, 4);
	Plane plane;
	plane.normal = Vector3(0, 1, 0);
	plane.d = 2;
	Dictionary dict;
	dict["k"] = 1;
	PackedByteArray bytes;
	bytes.push_back(9);
	PackedInt32Array i32;
	i32.push_back(-3);
	PackedInt64Array i64;
	i64.push_back(int64_t(1) << 40);
	PackedFloat32Array f32;
	f32.push_back(0.5f);
	PackedFloat64Array f64;
	f64.push_back(0.25);
	PackedStringArray strings;
	strings.push_back("s");
	PackedVector2Array v2s;
	v2s.push_back(Vector2(1, 1));
	PackedVector3Array v3s;
	v3s.push_back(Vector3(1, 2, 3));
	PackedColorArray colors;
	colors.push_back(Color(1, 0, 0));
	PackedVector4Array v4s;
	v4s.push_back(Vector4(1, 2, 3, 4));

	std::vector<Variant> samples = {
		true, int64_t(1) << 40, 2.5, String("text"), Vector2(1, 2), Vector2i(3, 4), Rect2(1, 2, 3, 4), Rect2i(5, 6, 7, 8),
		Vector3(1, 2, 3), Vector3i(4, 5, 6), t2, Vector4(1, 2, 3, 4), Vector4i(5, 6, 7, 8), plane, Quaternion(0, 0, 1, 0),
		aabb, basis, t3, proj, Color(0.5, 0.25, 1, 1), StringName("name"), NodePath("a/b"), RID::from_uint64(42),
		Callable(&s, "store"), Signal(&s, "changed"), dict, Array{ 1, "two" }, bytes, i32, i64, f32, f64, strings, v2s, v3s, colors, v4s
	};
	MethodBind *echoes[] = {
		create_method_bind(&ManyBound::echo_bool),
		create_method_bind(&ManyBound::echo_int),
		create_method_bind(&ManyBound::echo_float),
		create_method_bind(&ManyBound::echo_string),
		create_method_bind(&ManyBound::echo_vector2),
		create_method_bind(&ManyBound::echo_vector2i),
		create_method_bind(&ManyBound::echo_rect2),
		create_method_bind(&ManyBound::echo_rect2i),
		create_method_bind(&ManyBound::echo_vector3),
		create_method_bind(&ManyBound::echo_vector3i),
		create_method_bind(&ManyBound::echo_transform2d),
		create_method_bind(&ManyBound::echo_vector4),
		create_method_bind(&ManyBound::echo_vector4i),
		create_method_bind(&ManyBound::echo_plane),
		create_method_bind(&ManyBound::echo_quaternion),
		create_method_bind(&ManyBound::echo_aabb),
		create_method_bind(&ManyBound::echo_basis),
		create_method_bind(&ManyBound::echo_transform3d),
		create_method_bind(&ManyBound::echo_projection),
		create_method_bind(&ManyBound::echo_color),
		create_method_bind(&ManyBound::echo_string_name),
		create_method_bind(&ManyBound::echo_node_path),
		create_method_bind(&ManyBound::echo_rid),
		create_method_bind(&ManyBound::echo_callable),
		create_method_bind(&ManyBound::echo_signal),
		create_method_bind(&ManyBound::echo_dictionary),
		create_method_bind(&ManyBound::echo_array),
		create_method_bind(&ManyBound::echo_packed_byte_array),
		create_method_bind(&ManyBound::echo_packed_int32_array),
		create_method_bind(&ManyBound::echo_packed_int64_array),
		create_method_bind(&ManyBound::echo_packed_float32_array),
		create_method_bind(&ManyBound::echo_packed_float64_array),
		create_method_bind(&ManyBound::echo_packed_string_array),
		create_method_bind(&ManyBound::echo_packed_vector2_array),
		create_method_bind(&ManyBound::echo_packed_vector3_array),
		create_method_bind(&ManyBound::echo_packed_color_array),
		create_method_bind(&ManyBound::echo_packed_vector4_array),
	};
	std::vector<Case> cases;
	for (size_t i = 0; i < std::size(echoes); i++) {
		cases.push_back({ echoes[i], { samples[i] }, samples[i] });
	}
	const Array arr = Array{ 1, 2 };
	cases.push_back({ create_method_bind(&ManyBound::add2), { Vector2(1, 2), Vector2(3, 4) }, Vector2(4, 6) });
	cases.push_back({ create_method_bind(&ManyBound::sum4), { 1, 2, 3, 4 }, 10 });
	cases.push_back({ create_method_bind(&ManyBound::repeat), { String("ab"), 3 }, String("ababab") });
	cases.push_back({ create_method_bind(&ManyBound::pair), { 1, String("x") }, Array{ 1, "x" } });
	cases.push_back({ create_method_bind(&ManyBound::lerp3), { 1.0, 3.0, 0.5 }, 2.0 });
	cases.push_back({ create_method_bind(&ManyBound::grow), { Rect2(1, 1, 2, 2), 1.0 }, Rect2(0, 0, 4, 4) });
	cases.push_back({ create_method_bind(&ManyBound::mix), { Color(1, 0, 0, 1), Color(0, 0, 1, 1) }, Color(0.5, 0, 0.5, 1) });
	cases.push_back({ create_method_bind(&ManyBound::range), { 3 }, s.range(3) });
	cases.push_back({ create_method_bind(&ManyBound::single), { StringName("k"), 1 }, dict });
	cases.push_back({ create_method_bind(&ManyBound::has), { arr, 2 }, true });
	cases.push_back({ create_method_bind(&ManyBound::cross), { Vector3(1, 0, 0), Vector3(0, 1, 0) }, Vector3(0, 0, 1) });
	cases.push_back({ create_static_method_bind(&ManyBound::twice, "ManyBound"), { 21 }, 42 });
	cases.push_back({ create_method_bind(&ManyBound::store), { String("v"), 3, 0.5 }, Variant() });
	return cases;
}

} // namespace

TEST(MethodBind, FiftyBindingsOverEveryValueType) {
	std::vector<Case> cases = bind_all();
	ASSERT_EQ(cases.size(), 50u);
	ManyBound *obj = memnew(ManyBound);
	for (Case &c : cases) {
		const int count = (int)c.args.size();
		SCOPED_TRACE(to_std(Variant::get_type_name(c.bind->get_argument_type(0))) + " x" + std::to_string(count));
		ASSERT_EQ(c.bind->get_argument_count(), count);
		std::vector<const Variant *> argptrs;
		std::vector<const void *> nativeptrs;
		for (int i = 0; i < count; i++) {
			const Variant::Type t = c.bind->get_argument_type(i);
			ASSERT_TRUE(t == Variant::NIL || t == c.args[i].get_type()) << i;
			argptrs.push_back(&c.args[i]);
			// Value types are passed as their payload; a Variant parameter as the value.
			nativeptrs.push_back(t == Variant::NIL ? (const void *)&c.args[i] : VariantInternal::get_opaque_pointer(&c.args[i]));
		}
		const Variant::Type ret_type = c.bind->get_argument_type(-1);
		EXPECT_EQ(ret_type, c.expected.get_type());

		Callable::CallError ce;
		const Variant checked = c.bind->call(obj, argptrs.data(), count, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_TRUE(checked.hash_compare(c.expected)) << to_std(checked.stringify());

		Variant validated;
		if (ret_type != Variant::NIL) {
			VariantInternal::initialize(&validated, ret_type);
		}
		c.bind->validated_call(obj, argptrs.data(), &validated);
		EXPECT_TRUE(validated.hash_compare(c.expected)) << to_std(validated.stringify());

		Variant pointer;
		if (ret_type != Variant::NIL) {
			VariantInternal::initialize(&pointer, ret_type);
		}
		c.bind->ptrcall(obj, nativeptrs.data(), ret_type == Variant::NIL ? nullptr : VariantInternal::get_opaque_pointer(&pointer));
		EXPECT_TRUE(pointer.hash_compare(c.expected)) << to_std(pointer.stringify());
		memdelete(c.bind);
	}
	EXPECT_EQ(obj->stored, "v3x0.5");
	memdelete(obj);
}
