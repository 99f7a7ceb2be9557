// Named members of the value types: the member table, the six accessors of
// every member and their conversions and computed rules, the member queries
// and access by name.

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
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_setget.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct MemberListRow {
	Variant::Type type;
	std::vector<std::string> names;
	std::vector<Variant::Type> member_types;
};

const std::vector<MemberListRow> &setget_member_lists() {
	using V = Variant;
	static const std::vector<MemberListRow> rows = {
		{ V::VECTOR2, { "x", "y" }, { V::FLOAT, V::FLOAT } },
		{ V::VECTOR2I, { "x", "y" }, { V::INT, V::INT } },
		{ V::RECT2, { "position", "size", "end" }, { V::VECTOR2, V::VECTOR2, V::VECTOR2 } },
		{ V::RECT2I, { "position", "size", "end" }, { V::VECTOR2I, V::VECTOR2I, V::VECTOR2I } },
		{ V::VECTOR3, { "x", "y", "z" }, { V::FLOAT, V::FLOAT, V::FLOAT } },
		{ V::VECTOR3I, { "x", "y", "z" }, { V::INT, V::INT, V::INT } },
		{ V::TRANSFORM2D, { "x", "y", "origin" }, { V::VECTOR2, V::VECTOR2, V::VECTOR2 } },
		{ V::VECTOR4, { "x", "y", "z", "w" }, { V::FLOAT, V::FLOAT, V::FLOAT, V::FLOAT } },
		{ V::VECTOR4I, { "x", "y", "z", "w" }, { V::INT, V::INT, V::INT, V::INT } },
		{ V::PLANE, { "x", "y", "z", "d", "normal" }, { V::FLOAT, V::FLOAT, V::FLOAT, V::FLOAT, V::VECTOR3 } },
		{ V::QUATERNION, { "x", "y", "z", "w" }, { V::FLOAT, V::FLOAT, V::FLOAT, V::FLOAT } },
		{ V::AABB, { "position", "size", "end" }, { V::VECTOR3, V::VECTOR3, V::VECTOR3 } },
		{ V::BASIS, { "x", "y", "z" }, { V::VECTOR3, V::VECTOR3, V::VECTOR3 } },
		{ V::TRANSFORM3D, { "basis", "origin" }, { V::BASIS, V::VECTOR3 } },
		{ V::PROJECTION, { "x", "y", "z", "w" }, { V::VECTOR4, V::VECTOR4, V::VECTOR4, V::VECTOR4 } },
		{ V::COLOR,
				{ "r", "g", "b", "a", "r8", "g8", "b8", "a8", "h", "s", "v", "ok_hsl_h", "ok_hsl_s", "ok_hsl_l" },
				{ V::FLOAT, V::FLOAT, V::FLOAT, V::FLOAT, V::INT, V::INT, V::INT, V::INT, V::FLOAT, V::FLOAT, V::FLOAT, V::FLOAT, V::FLOAT, V::FLOAT } },
	};
	return rows;
}

// An owner of each type with distinct, non-grey contents.
Variant setget_sample_owner(Variant::Type p_type) {
	switch (p_type) {
		case Variant::VECTOR2:
			return Vector2(1.5f, -2.25f);
		case Variant::VECTOR2I:
			return Vector2i(-5, -7);
		case Variant::RECT2:
			return Rect2(1, 2, 3, 4);
		case Variant::RECT2I:
			return Rect2i(1, 2, 3, 4);
		case Variant::VECTOR3:
			return Vector3(1, 2, 3);
		case Variant::VECTOR3I:
			return Vector3i(1, -2, 3);
		case Variant::TRANSFORM2D:
			return Transform2D(1, 2, 3, 4, 5, 6);
		case Variant::VECTOR4:
			return Vector4(1, 2, 3, 4);
		case Variant::VECTOR4I:
			return Vector4i(1, 2, -3, 4);
		case Variant::PLANE:
			return Plane(1, 2, 3, 4);
		case Variant::QUATERNION:
			return Quaternion(1, 2, 3, 4);
		case Variant::AABB:
			return AABB(Vector3(1, 2, 3), Vector3(4, 5, 6));
		case Variant::BASIS:
			return Basis(1, 2, 3, 4, 5, 6, 7, 8, 9);
		case Variant::TRANSFORM3D:
			return Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
		case Variant::PROJECTION:
			return Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
		case Variant::COLOR:
			return Color(0.2f, 0.4f, 0.6f, 0.8f);
		default:
			return Variant();
	}
}

// A value of each member type, different from every member of the sample owners.
Variant setget_sample_value(Variant::Type p_type) {
	switch (p_type) {
		case Variant::FLOAT:
			return 0.75;
		case Variant::INT:
			return 100;
		case Variant::VECTOR2:
			return Vector2(9, -8);
		case Variant::VECTOR2I:
			return Vector2i(9, -8);
		case Variant::VECTOR3:
			return Vector3(9, 8, 7);
		case Variant::VECTOR4:
			return Vector4(9, 8, 7, 6);
		case Variant::BASIS:
			return Basis(2, 0, 0, 0, 3, 0, 0, 0, 4);
		default:
			return Variant();
	}
}

const VariantMemberAccessorInfo &setget_info(Variant::Type p_type, const char *p_name) {
	const int index = variant_find_member(p_type, StringName(p_name));
	EXPECT_GE(index, 0) << p_name;
	return variant_member_accessors[p_type][index < 0 ? 0 : index];
}

} // namespace

TEST(VariantSetGetMembers, EveryTypeListsItsMembersInOrderWithTheirTypes) {
	std::vector<bool> seen(Variant::VARIANT_MAX, false);
	int total = 0;
	for (const MemberListRow &row : setget_member_lists()) {
		SCOPED_TRACE(to_std(Variant::get_type_name(row.type)));
		seen[row.type] = true;
		ASSERT_EQ(variant_member_names[row.type].size(), row.names.size());
		ASSERT_EQ(variant_member_accessors[row.type].size(), row.names.size());
		for (size_t i = 0; i < row.names.size(); i++) {
			EXPECT_EQ(to_std(String(variant_member_names[row.type][i])), row.names[i]);
			EXPECT_EQ(variant_member_accessors[row.type][i].member_type, row.member_types[i]) << row.names[i];
			EXPECT_EQ(Variant::get_member_type(row.type, StringName(row.names[i].c_str())), row.member_types[i]) << row.names[i];
			const VariantMemberAccessorInfo &info = variant_member_accessors[row.type][i];
			EXPECT_TRUE(info.setter && info.getter && info.validated_setter && info.validated_getter && info.ptr_setter && info.ptr_getter);
		}
		total += (int)row.names.size();
	}
	EXPECT_EQ(total, 62);
	for (int t = 0; t < (int)Variant::VARIANT_MAX; t++) {
		if (!seen[t]) {
			EXPECT_TRUE(variant_member_names[t].is_empty()) << t;
			EXPECT_TRUE(variant_member_accessors[t].is_empty()) << t;
		}
	}
}

TEST(VariantSetGetMembers, QueriesFindMembersByExactNameAndStaySilentWhenAbsent) {
	ErrorCapture capture;
	struct Row {
		Variant::Type type;
		const char *name;
		bool found;
	};
	const Row rows[] = {
		{ Variant::VECTOR2, "x", true },
		{ Variant::VECTOR2, "z", false },
		{ Variant::VECTOR3, "z", true },
		{ Variant::VECTOR2, "X", false },
		{ Variant::VECTOR2, "", false },
		{ Variant::STRING, "x", false },
		{ Variant::QUATERNION, "w", true },
		{ Variant::QUATERNION, "end", false },
		{ Variant::COLOR, "ok_hsl_l", true },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(std::string(row.name) + " of " + to_std(Variant::get_type_name(row.type)));
		const StringName name(row.name);
		EXPECT_EQ(Variant::has_member(row.type, name), row.found);
		EXPECT_EQ(Variant::get_member_validated_setter(row.type, name) != nullptr, row.found);
		EXPECT_EQ(Variant::get_member_validated_getter(row.type, name) != nullptr, row.found);
		EXPECT_EQ(Variant::get_member_ptr_setter(row.type, name) != nullptr, row.found);
		EXPECT_EQ(Variant::get_member_ptr_getter(row.type, name) != nullptr, row.found);
		if (!row.found) {
			EXPECT_EQ(Variant::get_member_type(row.type, name), Variant::NIL);
		}
	}
	EXPECT_EQ(Variant::get_member_type(Variant::COLOR, "r8"), Variant::INT);
	EXPECT_EQ(Variant::get_member_type(Variant::COLOR, "h"), Variant::FLOAT);
	EXPECT_EQ(Variant::get_member_type(Variant::TRANSFORM3D, "basis"), Variant::BASIS);
	EXPECT_EQ(Variant::get_member_type(Variant::PLANE, "normal"), Variant::VECTOR3);
	EXPECT_TRUE(capture.errors.empty());
}

TEST(VariantSetGetMembers, QueriesRefuseATypeOutOfRangeWithAnIndexReport) {
	ErrorCapture capture;
	const Variant::Type past_end = (Variant::Type)39;
	const Variant::Type negative = (Variant::Type)-1;
	EXPECT_EQ(Variant::get_member_type(past_end, "x"), Variant::VARIANT_MAX);
	EXPECT_FALSE(Variant::has_member(negative, "x"));
	EXPECT_EQ(Variant::get_member_validated_setter((Variant::Type)40, "x"), nullptr);
	EXPECT_EQ(Variant::get_member_validated_getter(past_end, "x"), nullptr);
	EXPECT_EQ(Variant::get_member_ptr_setter(past_end, "x"), nullptr);
	EXPECT_EQ(Variant::get_member_ptr_getter(past_end, "x"), nullptr);
	ASSERT_EQ(capture.errors.size(), 6u);
	const char *functions[] = { "get_member_type", "has_member", "get_member_validated_setter", "get_member_validated_getter", "get_member_ptr_setter", "get_member_ptr_getter" };
	for (size_t i = 0; i < 6; i++) {
		EXPECT_EQ(capture.errors[i].function, functions[i]);
		EXPECT_EQ(capture.errors[i].file, "core/variant/variant_setget.cpp");
	}
	EXPECT_EQ(capture.errors[0].error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
	EXPECT_EQ(capture.errors[2].error, "Index p_type = 40 is out of bounds (Variant::VARIANT_MAX = 39).");
}

// For every member: the general, validated and pointer getters read the same
// value, and the three setters leave the same owner behind.
TEST(VariantSetGetMembers, TheThreeFormsOfEveryMemberAgree) {
	for (const MemberListRow &row : setget_member_lists()) {
		for (const std::string &name : row.names) {
			SCOPED_TRACE(name + " of " + to_std(Variant::get_type_name(row.type)));
			const VariantMemberAccessorInfo &info = setget_info(row.type, name.c_str());
			const Variant owner = setget_sample_owner(row.type);

			Variant general = "something else";
			info.getter(&owner, &general);
			ASSERT_EQ(general.get_type(), info.member_type);

			Variant validated;
			VariantInternal::initialize(&validated, info.member_type);
			info.validated_getter(&owner, &validated);
			EXPECT_TRUE(validated == general);

			Variant raw;
			VariantInternal::initialize(&raw, info.member_type);
			info.ptr_getter(VariantInternal::get_opaque_pointer(&owner), VariantInternal::get_opaque_pointer(&raw));
			EXPECT_TRUE(raw == general);

			const Variant value = setget_sample_value(info.member_type);
			Variant by_general = owner;
			Variant by_validated = owner;
			Variant by_pointer = owner;
			bool valid = false;
			info.setter(&by_general, &value, valid);
			EXPECT_TRUE(valid);
			info.validated_setter(&by_validated, &value);
			info.ptr_setter(VariantInternal::get_opaque_pointer(&by_pointer), VariantInternal::get_opaque_pointer(&value));
			EXPECT_FALSE(by_general == owner);
			EXPECT_TRUE(by_validated == by_general) << to_std(by_validated.stringify()) << " / " << to_std(by_general.stringify());
			EXPECT_TRUE(by_pointer == by_general) << to_std(by_pointer.stringify()) << " / " << to_std(by_general.stringify());
		}
	}
}

// The general setter: what each member accepts, how it converts, and the
// computed members' rules.
TEST(VariantSetGetMembers, GeneralSetterConvertsOrRefusesAndKeepsTheRestOfTheOwner) {
	struct Row {
		Variant owner;
		const char *member;
		Variant value;
		bool valid;
		Variant expected; // The owner afterwards.
	};
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const Variant v2(Vector2(1, 2));
	const Rect2 rect(1, 2, 3, 4);
	const Basis rows(1, 2, 3, 4, 5, 6, 7, 8, 9);
	const Row table[] = {
		{ v2, "x", 3, true, Vector2(3, 2) },
		{ v2, "x", "3", false, v2 },
		{ v2, "y", 0.1, true, Vector2(1, 0.1f) },
		{ v2, "x", (int64_t)16777217, true, Vector2(16777216.0f, 2) }, // 2^24 + 1 rounds once
		{ v2, "x", Vector2(), false, v2 },
		{ Vector2i(1, 2), "x", 3.9, true, Vector2i(3, 2) },
		{ Vector2i(1, 2), "x", -3.9, true, Vector2i(-3, 2) },
		{ Vector2i(1, 2), "y", (int64_t)4294967297LL, true, Vector2i(1, 1) },
		{ Vector2i(1, 2), "y", 1e20, true, Vector2i(1, 2147483647) },
		{ Vector2i(1, 2), "y", -1e20, true, Vector2i(1, -2147483647 - 1) },
		{ Vector2i(1, 2), "y", nan, true, Vector2i(1, 0) },
		{ Vector2i(1, 2), "x", true, false, Vector2i(1, 2) },
		{ Vector3i(1, 2, 3), "z", 7, true, Vector3i(1, 2, 7) },
		{ Vector4(1, 2, 3, 4), "w", 8, true, Vector4(1, 2, 3, 8) },
		{ Vector4i(1, 2, 3, 4), "w", 8.5, true, Vector4i(1, 2, 3, 8) },
		{ rect, "end", Vector2(10, 10), true, Rect2(1, 2, 9, 8) },
		{ rect, "size", Vector2i(5, 5), false, rect },
		{ rect, "position", Vector2(0, 0), true, Rect2(0, 0, 3, 4) },
		{ Rect2i(1, 2, 3, 4), "end", Vector2i(0, 0), true, Rect2i(1, 2, -1, -2) },
		{ Rect2i(1, 2, 3, 4), "end", Vector2(10, 10), false, Rect2i(1, 2, 3, 4) },
		// Integer rectangles wrap instead of overflowing.
		{ Rect2i(-2147483647 - 1, 0, 0, 0), "end", Vector2i(2147483647, 0), true, Rect2i(-2147483647 - 1, 0, -1, 0) },
		{ AABB(Vector3(1, 1, 1), Vector3(1, 1, 1)), "end", Vector3(5, 6, 7), true, AABB(Vector3(1, 1, 1), Vector3(4, 5, 6)) },
		{ Transform2D(), "origin", Vector2(5, 6), true, Transform2D(1, 0, 0, 1, 5, 6) },
		{ Transform2D(), "y", Vector2(5, 6), true, Transform2D(1, 0, 5, 6, 0, 0) },
		{ Plane(0, 1, 0, 1), "d", 2, true, Plane(0, 1, 0, 2) },
		{ Plane(0, 1, 0, 1), "normal", Vector3(0, 0, 5), true, Plane(0, 0, 5, 1) },
		{ Plane(0, 1, 0, 1), "normal", Vector3i(0, 0, 5), false, Plane(0, 1, 0, 1) },
		{ Plane(0, 1, 0, 1), "x", 3, true, Plane(3, 1, 0, 1) },
		{ Quaternion(), "y", 2, true, Quaternion(0, 2, 0, 1) },
		{ rows, "z", Vector3(0, 0, 0), true, Basis(1, 2, 0, 4, 5, 0, 7, 8, 0) },
		{ rows, "x", Vector3(-1, -4, -7), true, Basis(-1, 2, 3, -4, 5, 6, -7, 8, 9) },
		{ Transform3D(rows, Vector3(1, 2, 3)), "basis", Basis(), true, Transform3D(Basis(), Vector3(1, 2, 3)) },
		{ Transform3D(rows, Vector3(1, 2, 3)), "basis", Transform3D(), false, Transform3D(rows, Vector3(1, 2, 3)) },
		{ Transform3D(rows, Vector3(1, 2, 3)), "origin", Vector3(), true, Transform3D(rows, Vector3()) },
		{ Projection(), "w", Vector4(1, 2, 3, 4), true, Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(1, 2, 3, 4)) },
		{ Projection(), "x", Vector3(1, 2, 3), false, Projection() },
		{ Color(0, 0, 0, 1), "g", 1, true, Color(0, 1, 0, 1) },
		{ Color(0, 0, 0, 1), "r8", 300, true, Color(1, 0, 0, 1) },
		{ Color(0.5f, 0, 0, 1), "r8", -5, true, Color(0, 0, 0, 1) },
		{ Color(0, 0, 0, 1), "r8", 51, true, Color(51.0f / 255.0f, 0, 0, 1) },
		{ Color(0, 0, 0, 1), "b8", 127.9, true, Color(0, 0, 127.0f / 255.0f, 1) },
		{ Color(0, 0, 0, 1), "a8", (int64_t)4294967296LL + 17, true, Color(0, 0, 0, 17.0f / 255.0f) },
		{ Color(0, 0, 0, 1), "r8", "7", false, Color(0, 0, 0, 1) },
		{ Color(0.3f, 0.3f, 0.3f, 1), "h", 0.5, true, Color(0.3f, 0.3f, 0.3f, 1) },
		{ Color(1, 0, 0, 0.5f), "v", 0.5, true, Color(0.5f, 0, 0, 0.5f) },
		{ Color(1, 0, 0, 0.5f), "s", Vector2(), false, Color(1, 0, 0, 0.5f) },
	};
	for (const Row &row : table) {
		SCOPED_TRACE(std::string(row.member) + " of " + to_std(row.owner.stringify()) + " := " + to_std(row.value.stringify()));
		const VariantMemberAccessorInfo &info = setget_info(row.owner.get_type(), row.member);
		Variant owner = row.owner;
		bool valid = !row.valid;
		info.setter(&owner, &row.value, valid);
		EXPECT_EQ(valid, row.valid);
		EXPECT_TRUE(owner == row.expected) << to_std(owner.stringify());
	}
}

// The general getter, with the computed members' rules.
TEST(VariantSetGetMembers, GeneralGetterReadsStoredAndComputedMembers) {
	struct Row {
		Variant owner;
		const char *member;
		Variant expected;
	};
	const Row table[] = {
		{ Vector2(0.1f, 2), "x", (double)0.1f },
		{ Vector2i(-5, -7), "y", -7 },
		{ Vector4i(1, 2, 3, -2147483647 - 1), "w", (int64_t)(-2147483647 - 1) },
		{ Rect2(1, 2, 3, 4), "end", Vector2(4, 6) },
		{ Rect2i(2147483647, 0, 1, 0), "end", Vector2i(-2147483647 - 1, 0) },
		{ AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), "end", Vector3(5, 7, 9) },
		{ Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), "x", Vector3(1, 4, 7) },
		{ Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), "y", Vector3(2, 5, 8) },
		{ Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3)), "basis", Basis(1, 2, 3, 4, 5, 6, 7, 8, 9) },
		{ Plane(1, 2, 3, 4), "z", 3.0 },
		{ Color(0.5f, 0, 0, 1), "r8", 128 },
		{ Color(1.2f, 0, 0, 1), "r8", 255 },
		{ Color(-0.1f, 0, 0, 1), "r8", 0 },
		{ Color(0, (float)std::nan(""), 0, 1), "g8", 0 },
		{ Color(0.3f, 0.3f, 0.3f, 1), "h", 0.0 },
		{ Color(0.3f, 0.3f, 0.3f, 1), "s", 0.0 },
		{ Color(1, 0.5f, 0, 1), "v", 1.0 },
		{ Color(0, 0, 0, 1), "s", 0.0 },
		{ Color(1, 0, 0, 1), "ok_hsl_h", (double)Color(1, 0, 0, 1).get_ok_hsl_h() },
	};
	for (const Row &row : table) {
		SCOPED_TRACE(std::string(row.member) + " of " + to_std(row.owner.stringify()));
		const VariantMemberAccessorInfo &info = setget_info(row.owner.get_type(), row.member);
		Variant got = Array(); // A destination of another type is released and replaced.
		info.getter(&row.owner, &got);
		EXPECT_EQ(got.get_type(), row.expected.get_type());
		EXPECT_TRUE(got == row.expected) << to_std(got.stringify());
	}
}

TEST(VariantSetGetMembers, ComputedColourSettersKeepAlphaOrClampItAsTheirRuleSays) {
	bool valid = false;
	Variant color = Color(0.2f, 0.4f, 0.6f, 1.5f);
	const Variant lightness = 0.5;
	setget_info(Variant::COLOR, "ok_hsl_l").setter(&color, &lightness, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(((Color)color).a, 1.0f); // The OK HSL setter clamps alpha.
	EXPECT_NEAR(((Color)color).get_ok_hsl_l(), 0.5f, 1e-4f);

	Variant hsv = Color(1, 0, 0, 1.5f);
	const Variant hue = 1.0 / 3.0;
	setget_info(Variant::COLOR, "h").setter(&hsv, &hue, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(((Color)hsv).a, 1.5f); // The HSV setters keep it.
	EXPECT_NEAR(((Color)hsv).g, 1.0f, 1e-5f);
	EXPECT_NEAR(((Color)hsv).r, 0.0f, 1e-5f);
}

// A getter given a fresh destination gives a BASIS its own storage, and the
// validated and pointer forms write only the payload.
TEST(VariantSetGetMembers, BasisMemberGetsItsOwnStorage) {
	const Variant xform = Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3));
	const VariantMemberAccessorInfo &info = setget_info(Variant::TRANSFORM3D, "basis");
	Variant first = String("held");
	info.getter(&xform, &first);
	Variant second = first;
	ASSERT_EQ(second.get_type(), Variant::BASIS);
	const Variant value = Basis();
	Variant changed = xform;
	info.validated_setter(&changed, &value);
	info.validated_getter(&changed, &second);
	EXPECT_TRUE(second == Variant(Basis()));
	EXPECT_TRUE(first == Variant(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9))); // Not shared with second.
	EXPECT_TRUE(xform == Variant(Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3))));
}

TEST(VariantSetGetMembers, PointerFormsUseDoublesAndInt64s) {
	Vector2 vec(1, 2);
	const double three = 3.25;
	Variant::get_member_ptr_setter(Variant::VECTOR2, "y")(&vec, &three);
	EXPECT_EQ(vec, Vector2(1, 3.25f));
	double out = 0;
	Variant::get_member_ptr_getter(Variant::VECTOR2, "y")(&vec, &out);
	EXPECT_EQ(out, 3.25);

	Vector2i veci(1, 2);
	const int64_t big = 4294967297LL;
	Variant::get_member_ptr_setter(Variant::VECTOR2I, "x")(&veci, &big);
	EXPECT_EQ(veci, Vector2i(1, 2));
	int64_t outi = 0;
	veci.y = -9;
	Variant::get_member_ptr_getter(Variant::VECTOR2I, "y")(&veci, &outi);
	EXPECT_EQ(outi, -9);

	Color color(0, 0, 0, 1);
	const int64_t channel = 300;
	Variant::get_member_ptr_setter(Variant::COLOR, "g8")(&color, &channel);
	EXPECT_EQ(color, Color(0, 1, 0, 1));
}

/* Access by name */

TEST(VariantSetGetNamed, ReadsMembersEntriesPropertiesAndBoundMethods) {
	ErrorCapture capture;
	bool valid = false;

	const Variant vec = Vector2(1, 2);
	Variant x = vec.get_named("x", valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(x.get_type(), Variant::FLOAT);
	EXPECT_EQ((double)x, 1.0);

	Variant method = vec.get_named("length", valid);
	EXPECT_TRUE(valid);
	ASSERT_EQ(method.get_type(), Variant::CALLABLE);
	EXPECT_EQ(((Callable)method).get_method(), StringName("length"));
	Variant length;
	Callable::CallError error;
	((Callable)method).callp(nullptr, 0, length, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_NEAR((double)length, std::sqrt(5.0), 1e-6);

	valid = true;
	EXPECT_EQ(vec.get_named("nothing", valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	// A type without members still reads its methods by name.
	valid = false;
	EXPECT_EQ(Variant(String("abc")).get_named("length", valid).get_type(), Variant::CALLABLE);
	EXPECT_TRUE(valid);

	Dictionary dict;
	dict["foo"] = 5;
	const Variant dv = dict;
	valid = false;
	EXPECT_EQ((int)dv.get_named("foo", valid), 5);
	EXPECT_TRUE(valid);
	valid = true;
	EXPECT_EQ(dv.get_named("size", valid).get_type(), Variant::NIL); // No method look-up for dictionaries.
	EXPECT_FALSE(valid);

	const Variant null_object = (Object *)nullptr;
	valid = true;
	EXPECT_TRUE(null_object.get_named("anything", valid) == Variant("Instance base is null."));
	EXPECT_FALSE(valid);

	Object *object = memnew(Object);
	object->set_meta("tag", 42);
	const Variant ov = object;
	valid = false;
	EXPECT_EQ((int)ov.get_named("metadata/tag", valid), 42);
	EXPECT_TRUE(valid);
	memdelete(object);
	valid = true;
	EXPECT_TRUE(ov.get_named("metadata/tag", valid) == Variant("Instance base is null.")); // Freed.
	EXPECT_FALSE(valid);

	EXPECT_TRUE(capture.errors.empty());
}

TEST(VariantSetGetNamed, WritesMembersEntriesAndPropertiesAndRefusesTheRest) {
	ErrorCapture capture;
	bool valid = false;

	Variant vec = Vector2(1, 2);
	vec.set_named("y", 5, valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(vec == Variant(Vector2(1, 5)));
	vec.set_named("y", "5", valid);
	EXPECT_FALSE(valid);
	valid = true;
	vec.set_named("length", 5, valid); // Methods are not writable, and types with members go no further.
	EXPECT_FALSE(valid);
	EXPECT_TRUE(vec == Variant(Vector2(1, 5)));

	Dictionary dict;
	Variant dv = dict;
	dv.set_named("key", 7, valid);
	EXPECT_TRUE(valid);
	ASSERT_EQ(dict.size(), 1);
	EXPECT_EQ(dict.keys()[0].get_type(), Variant::STRING_NAME);
	EXPECT_EQ((int)dict["key"], 7);

	Dictionary locked;
	locked.make_read_only();
	Variant lv = locked;
	valid = true;
	lv.set_named("key", 7, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(locked.size(), 0);

	Object *object = memnew(Object);
	Variant ov = object;
	ov.set_named("metadata/tag", 9, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ((int)object->get_meta("tag"), 9);
	memdelete(object);
	valid = true;
	ov.set_named("metadata/tag", 9, valid);
	EXPECT_FALSE(valid);

	Variant text = String("abc");
	valid = true;
	text.set_named("x", 1, valid);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(text == Variant("abc"));

	EXPECT_EQ(count_text(capture, "Dictionary is in read-only state."), 1);
}

TEST(VariantSetGetMembers, UnregisteringEmptiesTheTablesAndRegisteringRefillsThem) {
	unregister_variant_setters_getters();
	EXPECT_FALSE(Variant::has_member(Variant::VECTOR2, "x"));
	EXPECT_EQ(Variant::get_member_ptr_getter(Variant::COLOR, "r"), nullptr);
	bool valid = true;
	Variant vec = Vector2(1, 2);
	vec.set_named("x", 3, valid);
	EXPECT_FALSE(valid);
	register_named_setters_getters();
	EXPECT_TRUE(Variant::has_member(Variant::VECTOR2, "x"));
	EXPECT_EQ(variant_member_names[Variant::COLOR].size(), 14u);
}
