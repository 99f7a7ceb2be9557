#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/variant/variant_call.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct BuiltinConstantCase {
	const char *name;
	Variant value;
};

struct BuiltinTypeConstants {
	Variant::Type type;
	// The value constants in registration order.
	std::vector<BuiltinConstantCase> values;
};

Color builtin_constant_rgba8(uint32_t p_rgba) {
	return Color(((p_rgba >> 24) & 0xFF) / 255.0f, ((p_rgba >> 16) & 0xFF) / 255.0f, ((p_rgba >> 8) & 0xFF) / 255.0f, (p_rgba & 0xFF) / 255.0f);
}

// The value constants of every type that has some, written out from their
// definitions: vectors, transforms, Basis, Quaternion, Plane, Projection
// (the colours are checked on their own).
std::vector<BuiltinTypeConstants> builtin_value_constant_table() {
	const float inf = INFINITY;
	const int32_t lo = INT32_MIN;
	const int32_t hi = INT32_MAX;
	const Basis identity3(1, 0, 0, 0, 1, 0, 0, 0, 1);
	return {
		{ Variant::VECTOR2,
				{ { "ZERO", Vector2(0, 0) }, { "ONE", Vector2(1, 1) }, { "INF", Vector2(inf, inf) }, { "LEFT", Vector2(-1, 0) }, { "RIGHT", Vector2(1, 0) },
						{ "UP", Vector2(0, -1) }, { "DOWN", Vector2(0, 1) } } },
		{ Variant::VECTOR2I,
				{ { "ZERO", Vector2i(0, 0) }, { "ONE", Vector2i(1, 1) }, { "MIN", Vector2i(lo, lo) }, { "MAX", Vector2i(hi, hi) }, { "LEFT", Vector2i(-1, 0) },
						{ "RIGHT", Vector2i(1, 0) }, { "UP", Vector2i(0, -1) }, { "DOWN", Vector2i(0, 1) } } },
		{ Variant::VECTOR3,
				{ { "ZERO", Vector3(0, 0, 0) }, { "ONE", Vector3(1, 1, 1) }, { "INF", Vector3(inf, inf, inf) }, { "LEFT", Vector3(-1, 0, 0) },
						{ "RIGHT", Vector3(1, 0, 0) }, { "UP", Vector3(0, 1, 0) }, { "DOWN", Vector3(0, -1, 0) }, { "FORWARD", Vector3(0, 0, -1) },
						{ "BACK", Vector3(0, 0, 1) }, { "MODEL_LEFT", Vector3(1, 0, 0) }, { "MODEL_RIGHT", Vector3(-1, 0, 0) }, { "MODEL_TOP", Vector3(0, 1, 0) },
						{ "MODEL_BOTTOM", Vector3(0, -1, 0) }, { "MODEL_FRONT", Vector3(0, 0, 1) }, { "MODEL_REAR", Vector3(0, 0, -1) } } },
		{ Variant::VECTOR3I,
				{ { "ZERO", Vector3i(0, 0, 0) }, { "ONE", Vector3i(1, 1, 1) }, { "MIN", Vector3i(lo, lo, lo) }, { "MAX", Vector3i(hi, hi, hi) },
						{ "LEFT", Vector3i(-1, 0, 0) }, { "RIGHT", Vector3i(1, 0, 0) }, { "UP", Vector3i(0, 1, 0) }, { "DOWN", Vector3i(0, -1, 0) },
						{ "FORWARD", Vector3i(0, 0, -1) }, { "BACK", Vector3i(0, 0, 1) } } },
		{ Variant::VECTOR4, { { "ZERO", Vector4(0, 0, 0, 0) }, { "ONE", Vector4(1, 1, 1, 1) }, { "INF", Vector4(inf, inf, inf, inf) } } },
		{ Variant::VECTOR4I,
				{ { "ZERO", Vector4i(0, 0, 0, 0) }, { "ONE", Vector4i(1, 1, 1, 1) }, { "MIN", Vector4i(lo, lo, lo, lo) }, { "MAX", Vector4i(hi, hi, hi, hi) } } },
		{ Variant::TRANSFORM2D,
				{ { "IDENTITY", Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2(0, 0)) },
						{ "FLIP_X", Transform2D(Vector2(-1, 0), Vector2(0, 1), Vector2(0, 0)) },
						{ "FLIP_Y", Transform2D(Vector2(1, 0), Vector2(0, -1), Vector2(0, 0)) } } },
		{ Variant::TRANSFORM3D,
				{ { "IDENTITY", Transform3D(identity3, Vector3()) }, { "FLIP_X", Transform3D(Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1), Vector3()) },
						{ "FLIP_Y", Transform3D(Basis(1, 0, 0, 0, -1, 0, 0, 0, 1), Vector3()) },
						{ "FLIP_Z", Transform3D(Basis(1, 0, 0, 0, 1, 0, 0, 0, -1), Vector3()) } } },
		{ Variant::BASIS,
				{ { "IDENTITY", identity3 }, { "FLIP_X", Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1) }, { "FLIP_Y", Basis(1, 0, 0, 0, -1, 0, 0, 0, 1) },
						{ "FLIP_Z", Basis(1, 0, 0, 0, 1, 0, 0, 0, -1) } } },
		{ Variant::QUATERNION, { { "IDENTITY", Quaternion(0, 0, 0, 1) } } },
		{ Variant::PLANE,
				{ { "PLANE_YZ", Plane(Vector3(1, 0, 0), 0) }, { "PLANE_XZ", Plane(Vector3(0, 1, 0), 0) }, { "PLANE_XY", Plane(Vector3(0, 0, 1), 0) } } },
		{ Variant::PROJECTION,
				{ { "IDENTITY", Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)) },
						{ "ZERO", Projection(Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0)) } } },
	};
}

struct BuiltinEnumCase {
	Variant::Type type;
	const char *enum_name;
	std::vector<std::string> members; // Valued 0, 1, 2, ... in this order.
};

const std::vector<BuiltinEnumCase> &builtin_enum_table() {
	static const std::vector<BuiltinEnumCase> table = {
		{ Variant::VECTOR2, "Axis", { "AXIS_X", "AXIS_Y" } },
		{ Variant::VECTOR2I, "Axis", { "AXIS_X", "AXIS_Y" } },
		{ Variant::VECTOR3, "Axis", { "AXIS_X", "AXIS_Y", "AXIS_Z" } },
		{ Variant::VECTOR3I, "Axis", { "AXIS_X", "AXIS_Y", "AXIS_Z" } },
		{ Variant::VECTOR4, "Axis", { "AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W" } },
		{ Variant::VECTOR4I, "Axis", { "AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W" } },
		{ Variant::PROJECTION, "Planes", { "PLANE_NEAR", "PLANE_FAR", "PLANE_LEFT", "PLANE_TOP", "PLANE_RIGHT", "PLANE_BOTTOM" } },
	};
	return table;
}

template <typename M>
std::vector<std::string> builtin_constant_keys(const M &p_map) {
	std::vector<std::string> keys;
	for (const auto &kv : p_map) {
		keys.push_back(String(kv.key).utf8().get_data());
	}
	return keys;
}

} // namespace

TEST(VariantBuiltinConstants, ValueConstantsOfEachTypeInOrder) {
	ASSERT_NE(builtin_constants, nullptr);
	for (const BuiltinTypeConstants &t : builtin_value_constant_table()) {
		SCOPED_TRACE(Variant::get_type_name(t.type).utf8().get_data());
		std::vector<std::string> expected_names;
		for (const BuiltinConstantCase &c : t.values) {
			SCOPED_TRACE(c.name);
			expected_names.push_back(c.name);
			EXPECT_TRUE(Variant::has_constant(t.type, c.name));
			bool valid = false;
			const Variant value = Variant::get_constant_value(t.type, c.name, &valid);
			EXPECT_TRUE(valid);
			EXPECT_EQ(value.get_type(), t.type);
			EXPECT_EQ(value, c.value) << value.stringify().utf8().get_data();
		}
		EXPECT_EQ(builtin_constant_keys(builtin_constants[t.type].variant_value), expected_names);
	}
}

TEST(VariantBuiltinConstants, EnumerationsOfEachType) {
	for (const BuiltinEnumCase &e : builtin_enum_table()) {
		SCOPED_TRACE(std::string(Variant::get_type_name(e.type).utf8().get_data()) + "." + e.enum_name);
		EXPECT_TRUE(Variant::has_enum(e.type, e.enum_name));
		List<StringName> listed;
		Variant::get_enumerations_for_enum(e.type, e.enum_name, &listed);
		std::vector<std::string> listed_names;
		for (const StringName &name : listed) {
			listed_names.push_back(String(name).utf8().get_data());
		}
		EXPECT_EQ(listed_names, e.members);
		for (size_t i = 0; i < e.members.size(); i++) {
			const StringName member(e.members[i].c_str());
			bool valid = false;
			EXPECT_EQ(Variant::get_enum_value(e.type, e.enum_name, member, &valid), (int)i) << e.members[i];
			EXPECT_TRUE(valid);
			EXPECT_EQ(Variant::get_enum_for_enumeration(e.type, member), StringName(e.enum_name));
			// Each member is also an integer constant of the type.
			const Variant value = Variant::get_constant_value(e.type, member, &valid);
			EXPECT_TRUE(valid);
			EXPECT_EQ(value.get_type(), Variant::INT);
			EXPECT_EQ((int64_t)value, (int64_t)i);
		}
		// The integer constants of the type are exactly the members.
		EXPECT_EQ(builtin_constant_keys(builtin_constants[e.type].value), e.members);
		EXPECT_EQ(builtin_enums[e.type].enums.size(), 1u);
	}

	// A member that only a larger type has, and enumerations a type lacks.
	bool valid = true;
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR2, "Axis", "AXIS_Z", &valid), -1);
	EXPECT_FALSE(valid);
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::VECTOR3I, "AXIS_W"), StringName());
	EXPECT_FALSE(Variant::has_enum(Variant::PLANE, "Planes"));
	EXPECT_FALSE(Variant::has_enum(Variant::COLOR, "Axis"));
	EXPECT_FALSE(Variant::has_enum(Variant::PROJECTION, "Axis"));
}

TEST(VariantBuiltinConstants, ConstantsThatATypeDoesNotHave) {
	struct Missing {
		Variant::Type type;
		const char *name;
	};
	const Missing cases[] = {
		{ Variant::VECTOR2, "MODEL_LEFT" },
		{ Variant::VECTOR2, "FORWARD" },
		{ Variant::VECTOR2, "MIN" },
		{ Variant::VECTOR2I, "INF" },
		{ Variant::VECTOR3I, "MODEL_FRONT" },
		{ Variant::VECTOR4, "LEFT" },
		{ Variant::VECTOR4I, "UP" },
		{ Variant::TRANSFORM2D, "FLIP_Z" },
		{ Variant::PLANE, "PLANE_NEAR" },
		{ Variant::PROJECTION, "PLANE_XY" },
		{ Variant::COLOR, "GREY" },
		{ Variant::COLOR, "alice_blue" },
	};
	for (const Missing &m : cases) {
		SCOPED_TRACE(m.name);
		EXPECT_FALSE(Variant::has_constant(m.type, m.name));
		bool valid = true;
		EXPECT_EQ(Variant::get_constant_value(m.type, m.name, &valid), Variant(-1));
		EXPECT_FALSE(valid);
	}

	// Only the math types listed above and Color have constants.
	std::vector<std::string> types_with_constants;
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		if (!builtin_constants[t].value.is_empty() || !builtin_constants[t].variant_value.is_empty() || !builtin_enums[t].enums.is_empty()) {
			types_with_constants.push_back(Variant::get_type_name(Variant::Type(t)).utf8().get_data());
		}
	}
	EXPECT_EQ(types_with_constants, (std::vector<std::string>{ "Vector2", "Vector2i", "Vector3", "Vector3i", "Transform2D", "Vector4", "Vector4i", "Plane",
											"Quaternion", "Basis", "Transform3D", "Projection", "Color" }));
}

TEST(VariantBuiltinConstants, NamedColoursInTableOrder) {
	const HashMap<StringName, Variant> &colours = builtin_constants[Variant::COLOR].variant_value;
	ASSERT_EQ(colours.size(), 146u);
	EXPECT_TRUE(builtin_constants[Variant::COLOR].value.is_empty());
	int index = 0;
	for (const KeyValue<StringName, Variant> &kv : colours) {
		EXPECT_EQ(String(kv.key), Color::get_named_color_name(index)) << index;
		index++;
	}
	struct Case {
		const char *name;
		uint32_t rgba;
	};
	const Case cases[] = {
		{ "ALICE_BLUE", 0xF0F8FFFF },
		{ "GRAY", 0xBEBEBEFF },
		{ "WEB_GRAY", 0x808080FF },
		{ "MAROON", 0xB03060FF },
		{ "REBECCA_PURPLE", 0x663399FF },
		{ "TRANSPARENT", 0xFFFFFF00 },
		{ "YELLOW_GREEN", 0x9ACD32FF },
	};
	for (const Case &c : cases) {
		bool valid = false;
		const Variant value = Variant::get_constant_value(Variant::COLOR, c.name, &valid);
		EXPECT_TRUE(valid) << c.name;
		EXPECT_EQ(value, Variant(builtin_constant_rgba8(c.rgba))) << c.name;
	}
	EXPECT_EQ(String(colours.begin()->key), "ALICE_BLUE");
	EXPECT_EQ(String(colours.last()->key), "YELLOW_GREEN");
}
