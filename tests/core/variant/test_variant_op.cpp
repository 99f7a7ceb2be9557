#include "core/variant/variant_op.h"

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
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_destruct.h"

#include "core/object/test_classes.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <set>

namespace {

typedef Variant::Type VT;
typedef Variant::Operator VO;

// The operator matrix written out from its rules, apart from the registration:
// the return type of each row, NIL where there is none.
bool is_number(VT t) {
	return t == Variant::INT || t == Variant::FLOAT;
}
bool is_text(VT t) {
	return t == Variant::STRING || t == Variant::STRING_NAME;
}
bool is_float_vector(VT t) {
	return t == Variant::VECTOR2 || t == Variant::VECTOR3 || t == Variant::VECTOR4;
}
bool is_int_vector(VT t) {
	return t == Variant::VECTOR2I || t == Variant::VECTOR3I || t == Variant::VECTOR4I;
}
bool is_vector(VT t) {
	return is_float_vector(t) || is_int_vector(t);
}
bool is_packed(VT t) {
	return t >= Variant::PACKED_BYTE_ARRAY && t < Variant::VARIANT_MAX;
}
bool is_logic_operand(VT t) {
	return t == Variant::NIL || t == Variant::BOOL || t == Variant::INT || t == Variant::FLOAT || t == Variant::OBJECT;
}
VT float_of(VT t) {
	switch (t) {
		case Variant::VECTOR2I:
			return Variant::VECTOR2;
		case Variant::VECTOR3I:
			return Variant::VECTOR3;
		case Variant::VECTOR4I:
			return Variant::VECTOR4;
		default:
			return t;
	}
}
VT number_result(VT a, VT b) {
	return (a == Variant::INT && b == Variant::INT) ? Variant::INT : Variant::FLOAT;
}

VT expected_return(VO op, VT a, VT b) {
	const VT nil = Variant::NIL;
	const bool scalable = is_vector(a) || a == Variant::QUATERNION || a == Variant::COLOR;
	const bool scalable_b = is_vector(b) || b == Variant::QUATERNION || b == Variant::COLOR;
	static const VT xform_pairs[][2] = {
		{ Variant::TRANSFORM2D, Variant::VECTOR2 },
		{ Variant::TRANSFORM2D, Variant::RECT2 },
		{ Variant::TRANSFORM2D, Variant::PACKED_VECTOR2_ARRAY },
		{ Variant::TRANSFORM3D, Variant::VECTOR3 },
		{ Variant::TRANSFORM3D, Variant::PLANE },
		{ Variant::TRANSFORM3D, Variant::AABB },
		{ Variant::TRANSFORM3D, Variant::PACKED_VECTOR3_ARRAY },
		{ Variant::BASIS, Variant::VECTOR3 },
		{ Variant::QUATERNION, Variant::VECTOR3 },
		{ Variant::PROJECTION, Variant::VECTOR4 },
	};

	switch (op) {
		case Variant::OP_EQUAL:
		case Variant::OP_NOT_EQUAL:
			if (a == nil || b == nil || a == b || (is_number(a) && is_number(b)) || (is_text(a) && is_text(b))) {
				return Variant::BOOL;
			}
			return nil;
		case Variant::OP_LESS:
		case Variant::OP_GREATER:
		case Variant::OP_LESS_EQUAL:
		case Variant::OP_GREATER_EQUAL:
			if (is_number(a) && is_number(b)) {
				return Variant::BOOL;
			}
			if (a == b && (a == Variant::STRING || is_vector(a) || a == Variant::STRING_NAME || a == Variant::RID || a == Variant::ARRAY)) {
				return Variant::BOOL;
			}
			if (a == Variant::BOOL && b == Variant::BOOL && (op == Variant::OP_LESS || op == Variant::OP_GREATER)) {
				return Variant::BOOL;
			}
			return nil;
		case Variant::OP_ADD:
			if (is_text(a) && is_text(b)) {
				return Variant::STRING;
			}
			if (a == b && (a == Variant::ARRAY || is_packed(a))) {
				return a;
			}
			[[fallthrough]];
		case Variant::OP_SUBTRACT:
			if (is_number(a) && is_number(b)) {
				return number_result(a, b);
			}
			if (a == b && scalable) {
				return a;
			}
			return nil;
		case Variant::OP_MULTIPLY:
			if (is_number(a) && is_number(b)) {
				return number_result(a, b);
			}
			if (scalable && b == Variant::INT) {
				return a;
			}
			if (scalable && b == Variant::FLOAT) {
				return float_of(a);
			}
			if (a == Variant::INT && scalable_b) {
				return b;
			}
			if (a == Variant::FLOAT && scalable_b) {
				return float_of(b);
			}
			if ((a == Variant::TRANSFORM2D || a == Variant::BASIS || a == Variant::TRANSFORM3D) && is_number(b)) {
				return a;
			}
			if (a == b && (scalable || a == Variant::TRANSFORM2D || a == Variant::BASIS || a == Variant::TRANSFORM3D || a == Variant::PROJECTION)) {
				return a;
			}
			for (const auto &pair : xform_pairs) {
				if (a == pair[0] && b == pair[1]) {
					return b;
				}
				if (a == pair[1] && b == pair[0]) {
					return a;
				}
			}
			return nil;
		case Variant::OP_DIVIDE:
			if (is_number(a) && is_number(b)) {
				return number_result(a, b);
			}
			if (is_float_vector(a) && (is_number(b) || b == a)) {
				return a;
			}
			if (is_int_vector(a) && (b == Variant::INT || b == a)) {
				return a;
			}
			if (is_int_vector(a) && b == Variant::FLOAT) {
				return float_of(a);
			}
			if ((a == Variant::TRANSFORM2D || a == Variant::QUATERNION || a == Variant::BASIS || a == Variant::TRANSFORM3D || a == Variant::COLOR) && is_number(b)) {
				return a;
			}
			if (a == Variant::COLOR && b == Variant::COLOR) {
				return a;
			}
			return nil;
		case Variant::OP_NEGATE:
		case Variant::OP_POSITIVE:
			if (b == nil && (is_number(a) || scalable || a == Variant::PLANE)) {
				return a;
			}
			return nil;
		case Variant::OP_MODULE:
			if (is_text(a)) {
				return Variant::STRING;
			}
			if (a == Variant::INT && b == Variant::INT) {
				return a;
			}
			if (is_int_vector(a) && (b == Variant::INT || b == a)) {
				return a;
			}
			return nil;
		case Variant::OP_POWER:
			return (is_number(a) && is_number(b)) ? number_result(a, b) : nil;
		case Variant::OP_SHIFT_LEFT:
		case Variant::OP_SHIFT_RIGHT:
		case Variant::OP_BIT_AND:
		case Variant::OP_BIT_OR:
		case Variant::OP_BIT_XOR:
			return (a == Variant::INT && b == Variant::INT) ? Variant::INT : nil;
		case Variant::OP_BIT_NEGATE:
			return (a == Variant::INT && b == nil) ? Variant::INT : nil;
		case Variant::OP_AND:
		case Variant::OP_XOR:
			if (a == nil && b == nil) {
				return nil;
			}
			[[fallthrough]];
		case Variant::OP_OR:
			return (is_logic_operand(a) && is_logic_operand(b)) ? Variant::BOOL : nil;
		case Variant::OP_NOT:
			return b == nil ? Variant::BOOL : nil;
		case Variant::OP_IN:
			if (b == Variant::DICTIONARY || b == Variant::ARRAY || (is_text(a) && (is_text(b) || b == Variant::OBJECT))) {
				return Variant::BOOL;
			}
			if (is_number(a) && b >= Variant::PACKED_BYTE_ARRAY && b <= Variant::PACKED_FLOAT64_ARRAY) {
				return Variant::BOOL;
			}
			if ((is_text(a) && b == Variant::PACKED_STRING_ARRAY) || (a == Variant::VECTOR2 && b == Variant::PACKED_VECTOR2_ARRAY) ||
					(a == Variant::VECTOR3 && b == Variant::PACKED_VECTOR3_ARRAY) || (a == Variant::COLOR && b == Variant::PACKED_COLOR_ARRAY) ||
					(a == Variant::VECTOR4 && b == Variant::PACKED_VECTOR4_ARRAY)) {
				return Variant::BOOL;
			}
			return nil;
		default:
			return nil;
	}
}

// The payload address the pointer forms take: an object pointer for OBJECT, none for NIL.
const void *ptr_payload(const Variant &p_value) {
	if (p_value.get_type() == Variant::OBJECT) {
		return &VariantInternal::get_obj_data(&p_value)->obj;
	}
	return VariantInternal::get_opaque_pointer(&p_value);
}

Variant default_of(VT p_type) {
	Variant v;
	VariantInternal::initialize(&v, p_type);
	return v;
}

// One operation in all three forms.
struct Forms {
	Variant checked;
	bool valid = false;
	Variant validated;
	Variant ptr;
};

Forms evaluate_forms(VO p_op, const Variant &p_a, const Variant &p_b) {
	Forms f;
	Variant::evaluate(p_op, p_a, p_b, f.checked, f.valid);
	const VT ret = Variant::get_operator_return_type(p_op, p_a.get_type(), p_b.get_type());
	Variant::ValidatedOperatorEvaluator validated = Variant::get_validated_operator_evaluator(p_op, p_a.get_type(), p_b.get_type());
	Variant::PtrOperatorEvaluator ptr = Variant::get_ptr_operator_evaluator(p_op, p_a.get_type(), p_b.get_type());
	if (validated && ptr) {
		f.validated = default_of(ret);
		validated(&p_a, &p_b, &f.validated);
		f.ptr = default_of(ret);
		ptr(ptr_payload(p_a), ptr_payload(p_b), VariantInternal::get_opaque_pointer(&f.ptr));
	}
	return f;
}

// Same type and same value, NaN matching NaN.
bool same(const Variant &p_a, const Variant &p_b) {
	return p_a.get_type() == p_b.get_type() && p_a.hash_compare(p_b);
}

std::string describe(const Variant &p_value) {
	return to_std(Variant::get_type_name(p_value.get_type()) + "(" + p_value.stringify() + ")");
}

class VariantOpTest : public ::testing::Test {
protected:
	static inline Object *object = nullptr;

	static void SetUpTestSuite() {
		register_variant_operators();
		register_variant_destructors();
		object = memnew(Object);
	}
	static void TearDownTestSuite() {
		memdelete(object);
		object = nullptr;
	}

	// A value of each type, not the type's default, with no zero component.
	static Variant sample(VT p_type) {
		switch (p_type) {
			case Variant::NIL:
				return Variant();
			case Variant::BOOL:
				return true;
			case Variant::INT:
				return 3;
			case Variant::FLOAT:
				return 1.5;
			case Variant::STRING:
				return "%s";
			case Variant::VECTOR2:
				return Vector2(1.5, -2);
			case Variant::VECTOR2I:
				return Vector2i(3, -4);
			case Variant::RECT2:
				return Rect2(1, 2, 3, 4);
			case Variant::RECT2I:
				return Rect2i(1, 2, 3, 4);
			case Variant::VECTOR3:
				return Vector3(1, -2, 3);
			case Variant::VECTOR3I:
				return Vector3i(2, -3, 5);
			case Variant::TRANSFORM2D:
				return Transform2D(0, 1, -1, 0, 5, 6);
			case Variant::VECTOR4:
				return Vector4(1, 2, -3, 4);
			case Variant::VECTOR4I:
				return Vector4i(1, -2, 3, 7);
			case Variant::PLANE:
				return Plane(Vector3(0, 1, 0), 3);
			case Variant::QUATERNION:
				return Quaternion(0, 0, 1, 0);
			case Variant::AABB:
				return ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6));
			case Variant::BASIS:
				return Basis(1, 2, 0, 0, 1, 0, 0, 0, 1);
			case Variant::TRANSFORM3D:
				return Transform3D(Basis(0, -1, 0, 1, 0, 0, 0, 0, 1), Vector3(1, 2, 3));
			case Variant::PROJECTION:
				return Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 1), Vector4(0, 0, 0, 2));
			case Variant::COLOR:
				return Color(0.25, 0.5, 0.75, 1);
			case Variant::STRING_NAME:
				return StringName("%s");
			case Variant::NODE_PATH:
				return NodePath("a/b");
			case Variant::RID:
				return ::RID::from_uint64(7);
			case Variant::OBJECT:
				return object;
			case Variant::CALLABLE:
				return Callable(object, "method");
			case Variant::SIGNAL:
				return Signal(object, "signal");
			case Variant::DICTIONARY: {
				Dictionary d;
				d[1] = 2;
				return d;
			}
			case Variant::ARRAY:
				return Array{ 7 };
			case Variant::PACKED_BYTE_ARRAY:
				return PackedByteArray{ 1, 2 };
			case Variant::PACKED_INT32_ARRAY:
				return PackedInt32Array{ 1, 2 };
			case Variant::PACKED_INT64_ARRAY:
				return PackedInt64Array{ 1, 2 };
			case Variant::PACKED_FLOAT32_ARRAY:
				return PackedFloat32Array{ 1, 2.5 };
			case Variant::PACKED_FLOAT64_ARRAY:
				return PackedFloat64Array{ 1, 2.5 };
			case Variant::PACKED_STRING_ARRAY:
				return PackedStringArray{ "a", "%s" };
			case Variant::PACKED_VECTOR2_ARRAY:
				return PackedVector2Array{ Vector2(1, 2), Vector2(1.5, -2) };
			case Variant::PACKED_VECTOR3_ARRAY:
				return PackedVector3Array{ Vector3(1, 2, 3), Vector3(1, -2, 3) };
			case Variant::PACKED_COLOR_ARRAY:
				return PackedColorArray{ Color(0.25, 0.5, 0.75, 1) };
			case Variant::PACKED_VECTOR4_ARRAY:
				return PackedVector4Array{ Vector4(1, 2, -3, 4) };
			default:
				return Variant();
		}
	}
};

/* Tables and dispatch. */

TEST_F(VariantOpTest, MatrixMatchesTheRules) {
	static const int rows_per_operator[Variant::OP_MAX] = { 119, 119, 15, 14, 15, 14, 27, 12, 74, 33, 11, 11, 85, 4, 1, 1, 1, 1, 1, 1, 24, 25, 24, 39, 100 };
	int total = 0;
	std::set<Variant::ValidatedOperatorEvaluator> instances;
	for (int op = 0; op < Variant::OP_MAX; op++) {
		int rows = 0;
		for (int a = 0; a < int(Variant::VARIANT_MAX); a++) {
			for (int b = 0; b < int(Variant::VARIANT_MAX); b++) {
				const VT expected = expected_return((VO)op, (VT)a, (VT)b);
				const VT ret = Variant::get_operator_return_type((VO)op, (VT)a, (VT)b);
				Variant::ValidatedOperatorEvaluator validated = Variant::get_validated_operator_evaluator((VO)op, (VT)a, (VT)b);
				Variant::PtrOperatorEvaluator ptr = Variant::get_ptr_operator_evaluator((VO)op, (VT)a, (VT)b);
				EXPECT_EQ(ret, expected) << to_std(Variant::get_operator_name((VO)op)) << " " << a << " " << b;
				EXPECT_EQ(validated != nullptr, ret != Variant::NIL);
				EXPECT_EQ(ptr != nullptr, ret != Variant::NIL);
				if (ret != Variant::NIL) {
					rows++;
					instances.insert(validated);
				}
			}
		}
		EXPECT_EQ(rows, rows_per_operator[op]) << to_std(Variant::get_operator_name((VO)op));
		total += rows;
	}
	EXPECT_EQ(total, 771);
	// Every instance serves one row, apart from the two constant answers (76 rows each).
	EXPECT_EQ(instances.size(), 621u);
}

// Every registered row evaluates in all three forms, and the forms agree; every
// other combination is invalid, gives NIL and prints nothing. (The property
// tests on objects run the object's getters, which may report on their own.)
TEST_F(VariantOpTest, EveryRowInAllThreeForms) {
	for (int op = 0; op < Variant::OP_MAX; op++) {
		for (int a = 0; a < int(Variant::VARIANT_MAX); a++) {
			for (int b = 0; b < int(Variant::VARIANT_MAX); b++) {
				ErrorCapture capture;
				const bool property_test = op == Variant::OP_IN && b == Variant::OBJECT;
				const Variant left = sample((VT)a);
				const Variant right = sample((VT)b);
				const VT ret = Variant::get_operator_return_type((VO)op, (VT)a, (VT)b);
				SCOPED_TRACE(to_std(Variant::get_operator_name((VO)op)) + " " + describe(left) + " " + describe(right));
				if (ret == Variant::NIL) {
					Variant result = "previous";
					bool valid = true;
					Variant::evaluate((VO)op, left, right, result, valid);
					EXPECT_FALSE(valid);
					EXPECT_EQ(result.get_type(), Variant::NIL);
					EXPECT_TRUE(capture.errors.empty());
					continue;
				}
				const Forms f = evaluate_forms((VO)op, left, right);
				EXPECT_TRUE(f.valid) << describe(f.checked);
				EXPECT_EQ(f.checked.get_type(), ret);
				EXPECT_TRUE(same(f.checked, f.validated)) << describe(f.checked) << " vs " << describe(f.validated);
				EXPECT_TRUE(same(f.checked, f.ptr)) << describe(f.checked) << " vs " << describe(f.ptr);
				if (!property_test) {
					EXPECT_TRUE(capture.errors.empty()) << capture.errors[0].error << " " << capture.errors[0].message;
				}
			}
		}
	}
}

TEST_F(VariantOpTest, DispatchRefusesOutOfRangeOperatorsAndTypes) {
	ErrorCapture capture;
	Variant result = "kept";
	bool valid = true;
	Variant::evaluate((VO)25, 1, 2, result, valid);
	EXPECT_FALSE(valid); // Always written, even when the call is refused.
	EXPECT_EQ(String(result), "kept");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "evaluate");
	EXPECT_EQ(capture.errors[0].error, "Index p_op = 25 is out of bounds (Variant::OP_MAX = 25).");

	capture.clear();
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_ADD, (VT)39, Variant::INT), Variant::NIL);
	EXPECT_EQ(Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::INT, (VT)-1), nullptr);
	EXPECT_EQ(Variant::get_ptr_operator_evaluator((VO)-1, Variant::INT, Variant::INT), nullptr);
	ASSERT_EQ(capture.errors.size(), 3u);
	EXPECT_EQ(capture.errors[0].error, "Index p_type_a = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
	// A negative enumerator reads as a large unsigned index.
	EXPECT_EQ(capture.errors[1].error, "Index p_type_b = 4294967295 is out of bounds (Variant::VARIANT_MAX = 39).");
	EXPECT_EQ(capture.errors[2].error, "Index p_operator = 4294967295 is out of bounds (Variant::OP_MAX = 25).");

	capture.clear();
	EXPECT_EQ(Variant::get_operator_name(Variant::OP_NEGATE), "unary-");
	EXPECT_EQ(Variant::get_operator_name(Variant::OP_POWER), "**");
	EXPECT_EQ(Variant::get_operator_name(Variant::OP_AND), "and");
	EXPECT_EQ(Variant::get_operator_name(Variant::OP_IN), "in");
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(Variant::get_operator_name((VO)25), "");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Index p_op = 25 is out of bounds (OP_MAX = 25).");
}

TEST_F(VariantOpTest, CheckedFormPreparesItsResult) {
	bool valid = false;
	// A result of another type is released and takes the row's type.
	Variant result = "text";
	Variant::evaluate(Variant::OP_ADD, 2, 3, result, valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(same(result, 5));

	// A packed result always gets a holder of its own.
	Variant shared = PackedByteArray{ 9 };
	result = shared;
	Variant::evaluate(Variant::OP_ADD, PackedByteArray{ 1 }, PackedByteArray{ 2 }, result, valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(same(result, PackedByteArray{ 1, 2 }));
	EXPECT_TRUE(same(shared, PackedByteArray{ 9 }));

	// The result may be an operand of the row's own type.
	Variant acc = 10;
	Variant::evaluate(Variant::OP_MULTIPLY, acc, 4, acc, valid);
	EXPECT_TRUE(same(acc, 40));
}

/* Arithmetic. */

struct ArithmeticCase {
	VO op;
	Variant left;
	Variant right;
	Variant expected;
	// Where the checked form refuses a zero divisor: its message, and what the
	// validated and pointer forms give instead.
	const char *error = nullptr;
	Variant unchecked;
};

TEST_F(VariantOpTest, ArithmeticInAllThreeForms) {
	const int64_t max = INT64_MAX;
	const int64_t min = INT64_MIN;
	const int64_t two53 = int64_t(1) << 53;
	const ArithmeticCase cases[] = {
		{ Variant::OP_ADD, max, 1, min },
		{ Variant::OP_SUBTRACT, min, 1, max },
		{ Variant::OP_MULTIPLY, max, 2, -2 },
		{ Variant::OP_NEGATE, min, Variant(), min },
		{ Variant::OP_ADD, 1, 0.5, 1.5 },
		{ Variant::OP_ADD, two53 + 1, 0.0, 9007199254740992.0 },
		{ Variant::OP_DIVIDE, 7, 2, 3 },
		{ Variant::OP_DIVIDE, -7, 2, -3 },
		{ Variant::OP_MODULE, -7, 3, -1 },
		{ Variant::OP_MODULE, 7, -3, 1 },
		{ Variant::OP_DIVIDE, min, -1, min },
		{ Variant::OP_MODULE, min, -1, 0 },
		{ Variant::OP_DIVIDE, 5, 0, Variant(), "Division by zero error", 0 },
		{ Variant::OP_MODULE, 5, 0, Variant(), "Modulo by zero error", 5 },
		{ Variant::OP_DIVIDE, 1.0, 0, INFINITY },
		{ Variant::OP_DIVIDE, 5, 0.0, INFINITY },
		{ Variant::OP_DIVIDE, 1.0, -0.0, -INFINITY },
		{ Variant::OP_DIVIDE, 0.0, 0.0, NAN },
		{ Variant::OP_POWER, 2, 10, 1024 },
		{ Variant::OP_POWER, 2, -1, 0 },
		{ Variant::OP_POWER, -2, -1, 0 },
		{ Variant::OP_POWER, 2, 62, int64_t(1) << 62 },
		{ Variant::OP_POWER, 2, 63, max },
		{ Variant::OP_POWER, -2, 63, min },
		{ Variant::OP_POWER, 0, -1, max },
		{ Variant::OP_POWER, 0, 0, 1 },
		{ Variant::OP_POWER, 2, 0.5, std::sqrt(2.0) },
		{ Variant::OP_SHIFT_LEFT, 1, 64, 1 },
		{ Variant::OP_SHIFT_LEFT, 1, 65, 2 },
		{ Variant::OP_SHIFT_LEFT, 1, -1, min },
		{ Variant::OP_SHIFT_LEFT, 1, 63, min },
		{ Variant::OP_SHIFT_RIGHT, -8, 1, -4 },
		{ Variant::OP_SHIFT_RIGHT, -1, 64, -1 },
		{ Variant::OP_SHIFT_RIGHT, -1, 100, -1 },
		{ Variant::OP_BIT_NEGATE, 0, Variant(), -1 },
		{ Variant::OP_BIT_XOR, 6, 3, 5 },
		// Integer vectors: 32-bit wrap, truncation, narrowed INT operands.
		{ Variant::OP_MODULE, Vector2i(7, -7), 3, Vector2i(1, -1) },
		{ Variant::OP_DIVIDE, Vector2i(7, -7), 2, Vector2i(3, -3) },
		{ Variant::OP_ADD, Vector2i(INT32_MAX, 0), Vector2i(1, 0), Vector2i(INT32_MIN, 0) },
		{ Variant::OP_NEGATE, Vector2i(INT32_MIN, 1), Variant(), Vector2i(INT32_MIN, -1) },
		{ Variant::OP_DIVIDE, Vector2i(INT32_MIN, 4), Vector2i(-1, -1), Vector2i(INT32_MIN, -4) },
		{ Variant::OP_MODULE, Vector2i(INT32_MIN, 4), Vector2i(-1, 3), Vector2i(0, 1) },
		{ Variant::OP_MULTIPLY, Vector2i(1, 2), (int64_t(1) << 32) + 3, Vector2i(3, 6) },
		{ Variant::OP_MULTIPLY, Vector2i(3, 5), 0.5, Vector2(1.5, 2.5) },
		{ Variant::OP_MULTIPLY, Vector2i(3, 5), 0.0, Vector2(0, 0) },
		{ Variant::OP_DIVIDE, Vector2i(3, 5), 2.0, Vector2(1.5, 2.5) },
		{ Variant::OP_DIVIDE, Vector3i(1, 2, 3), Vector3i(1, 0, 1), Variant(), "Division by zero error", Vector3i(1, 0, 3) },
		{ Variant::OP_MODULE, Vector3i(1, 2, 3), Vector3i(2, 2, 0), Variant(), "Modulo by zero error", Vector3i(1, 0, 3) },
		{ Variant::OP_DIVIDE, Vector2i(3, 5), 0.0, Variant(), "Division by zero error", Vector2(INFINITY, INFINITY) },
		// The divisor an integer vector uses is the INT's low 32 bits: zero there is a zero divisor.
		{ Variant::OP_DIVIDE, Vector2i(4, 6), int64_t(1) << 32, Variant(), "Division by zero error", Vector2i(0, 0) },
		{ Variant::OP_MODULE, Vector2i(4, 6), int64_t(1) << 32, Variant(), "Modulo by zero error", Vector2i(4, 6) },
		// Float vectors, quaternions, colours and matrices.
		{ Variant::OP_DIVIDE, Vector2(1, 2), 0, Vector2(INFINITY, INFINITY) },
		{ Variant::OP_MULTIPLY, Vector2(1, 1), (int64_t(1) << 24) + 1, Vector2(16777216, 16777216) },
		{ Variant::OP_MULTIPLY, Quaternion(0, 0, 0, 1), Quaternion(1, 0, 0, 0), Quaternion(1, 0, 0, 0) },
		{ Variant::OP_MULTIPLY, Quaternion(1, 0, 0, 0), Quaternion(0, 1, 0, 0), Quaternion(0, 0, 1, 0) },
		{ Variant::OP_DIVIDE, Quaternion(2, 4, 6, 8), 2, Quaternion(1, 2, 3, 4) },
		{ Variant::OP_NEGATE, Color(0.25, 0.5, 0.75, 1.0), Variant(), Color(0.75, 0.5, 0.25, 0.0) },
		{ Variant::OP_MULTIPLY, Color(1, 1, 1, 1), 2, Color(2, 2, 2, 2) },
		{ Variant::OP_MULTIPLY, 2, Color(0.5, 0.25, 1, 1), Color(1, 0.5, 2, 2) },
		{ Variant::OP_NEGATE, Plane(Vector3(0, 1, 0), 5), Variant(), Plane(Vector3(0, -1, 0), -5) },
		{ Variant::OP_DIVIDE, Transform2D(2, 0, 0, 2, 4, 6), 2, Transform2D(1, 0, 0, 1, 2, 3) },
		{ Variant::OP_MULTIPLY, Transform2D(2, 0, 0, 2, 1, 2), 3, Transform2D(6, 0, 0, 6, 3, 6) },
	};
	for (const ArithmeticCase &c : cases) {
		SCOPED_TRACE(to_std(Variant::get_operator_name(c.op)) + " " + describe(c.left) + " " + describe(c.right));
		const Forms f = evaluate_forms(c.op, c.left, c.right);
		if (c.error) {
			EXPECT_FALSE(f.valid);
			EXPECT_TRUE(same(f.checked, c.error)) << describe(f.checked);
			EXPECT_TRUE(same(f.validated, c.unchecked)) << describe(f.validated);
			EXPECT_TRUE(same(f.ptr, c.unchecked)) << describe(f.ptr);
		} else {
			EXPECT_TRUE(f.valid);
			EXPECT_TRUE(same(f.checked, c.expected)) << describe(f.checked);
			EXPECT_TRUE(same(f.validated, c.expected)) << describe(f.validated);
			EXPECT_TRUE(same(f.ptr, c.expected)) << describe(f.ptr);
		}
	}
}

TEST_F(VariantOpTest, FloatSignsSurvive) {
	const Forms neg = evaluate_forms(Variant::OP_NEGATE, 0.0, Variant());
	EXPECT_TRUE(std::signbit((double)neg.checked));
	const Forms pos = evaluate_forms(Variant::OP_POSITIVE, -0.0, Variant());
	EXPECT_TRUE(std::signbit((double)pos.validated));
	// Comparisons are exact IEEE: NaN is unequal to itself, 0.0 equals -0.0.
	EXPECT_FALSE((bool)Variant::evaluate(Variant::OP_EQUAL, NAN, NAN));
	EXPECT_TRUE((bool)Variant::evaluate(Variant::OP_NOT_EQUAL, NAN, NAN));
	EXPECT_TRUE((bool)Variant::evaluate(Variant::OP_EQUAL, 0.0, -0.0));
	EXPECT_FALSE((bool)Variant::evaluate(Variant::OP_GREATER_EQUAL, NAN, NAN));
	EXPECT_FALSE((bool)Variant::evaluate(Variant::OP_EQUAL, Vector2(NAN, 0), Vector2(NAN, 0)));
	// Byte-wise equality of packed floats: the same NaN matches, -0.0 does not match 0.0.
	EXPECT_TRUE((bool)Variant::evaluate(Variant::OP_EQUAL, PackedFloat32Array{ NAN }, PackedFloat32Array{ NAN }));
	EXPECT_FALSE((bool)Variant::evaluate(Variant::OP_EQUAL, PackedFloat64Array{ 0.0 }, PackedFloat64Array{ -0.0 }));
	EXPECT_FALSE((bool)Variant::evaluate(Variant::OP_EQUAL, PackedVector2Array{ Vector2(NAN, 0) }, PackedVector2Array{ Vector2(NAN, 0) }));
}

/* Comparison and logic. */

TEST_F(VariantOpTest, OrderingAndTruth) {
	struct Case {
		VO op;
		Variant left;
		Variant right;
		bool expected;
	};
	const int64_t two53 = int64_t(1) << 53;
	const Case cases[] = {
		{ Variant::OP_LESS, false, true, true },
		{ Variant::OP_LESS, true, true, false },
		{ Variant::OP_LESS, two53 + 1, 9007199254740992.0, false },
		{ Variant::OP_LESS_EQUAL, two53 + 1, 9007199254740992.0, true },
		{ Variant::OP_LESS, -0.0, 0.0, false },
		{ Variant::OP_LESS, "ab", "abc", true },
		{ Variant::OP_LESS, "a", "B", false },
		{ Variant::OP_LESS, Vector2(1, 5), Vector2(2, 0), true },
		{ Variant::OP_LESS, Vector2(NAN, 0), Vector2(1, 0), false },
		{ Variant::OP_GREATER_EQUAL, Vector2(1, NAN), Vector2(1, 0), false },
		{ Variant::OP_GREATER, Vector3i(1, 2, 3), Vector3i(1, 2, -3), true },
		{ Variant::OP_LESS, Array{ 1, 2 }, Array{ 1, 2, 0 }, true },
		{ Variant::OP_LESS, Array{ 2 }, Array{ 1.5 }, true },
		{ Variant::OP_EQUAL, 1, 1.0, true },
		{ Variant::OP_EQUAL, "", StringName(), true },
		{ Variant::OP_EQUAL, Variant(), 0, false },
		{ Variant::OP_AND, int64_t(1) << 32, true, true },
		{ Variant::OP_OR, Variant(), NAN, true },
		{ Variant::OP_OR, Variant(), Variant(), false },
		{ Variant::OP_XOR, 2, 3.5, false },
		{ Variant::OP_XOR, 0, 3.5, true },
		{ Variant::OP_NOT, NAN, Variant(), false },
		{ Variant::OP_NOT, -0.0, Variant(), true },
		{ Variant::OP_NOT, Transform2D(), Variant(), true },
		{ Variant::OP_NOT, Transform2D(0, 0, 0, 0, 0, 0), Variant(), false },
		{ Variant::OP_NOT, Color(0, 0, 0, 1), Variant(), true },
		{ Variant::OP_NOT, Vector2(-0.0, 0.0), Variant(), true },
		{ Variant::OP_NOT, Vector2(NAN, 0.0), Variant(), false },
		{ Variant::OP_NOT, PackedInt32Array(), Variant(), true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(to_std(Variant::get_operator_name(c.op)) + " " + describe(c.left) + " " + describe(c.right));
		const Forms f = evaluate_forms(c.op, c.left, c.right);
		EXPECT_TRUE(f.valid);
		EXPECT_TRUE(same(f.checked, c.expected));
		EXPECT_TRUE(same(f.validated, c.expected));
		EXPECT_TRUE(same(f.ptr, c.expected));
	}
}

// Freed objects count as no object in the checked and validated forms; the
// pointer forms see only the raw pointer.
TEST_F(VariantOpTest, FreedObjects) {
	Object *doomed = memnew(Object);
	const Variant stale = doomed;
	memdelete(doomed);
	const Variant none = (Object *)nullptr;

	const Forms eq = evaluate_forms(Variant::OP_EQUAL, stale, none);
	EXPECT_TRUE(same(eq.checked, true));
	EXPECT_TRUE(same(eq.validated, true));
	EXPECT_TRUE(same(eq.ptr, false));

	const Forms is_nil = evaluate_forms(Variant::OP_EQUAL, stale, Variant());
	EXPECT_TRUE(same(is_nil.checked, true));
	EXPECT_TRUE(same(is_nil.ptr, false));

	const Forms truth = evaluate_forms(Variant::OP_NOT, stale, Variant());
	EXPECT_TRUE(same(truth.validated, true));
	EXPECT_TRUE(same(truth.ptr, false));

	bool result = true;
	Variant::get_ptr_operator_evaluator(Variant::OP_NOT, Variant::OBJECT, Variant::NIL)(nullptr, nullptr, &result);
	EXPECT_TRUE(result);
	const bool yes = true;
	Variant::get_ptr_operator_evaluator(Variant::OP_OR, Variant::OBJECT, Variant::BOOL)(nullptr, &yes, &result);
	EXPECT_TRUE(result);
}

/* Membership. */

TEST_F(VariantOpTest, MembershipFindsOnlyHeldValues) {
	struct Case {
		Variant sought;
		Variant container;
		bool expected;
	};
	const Case cases[] = {
		{ "b", "abc", true },
		{ "B", "abc", false },
		{ "", "abc", false },
		{ "", "", false },
		{ StringName("ab"), "cab", true },
		{ Variant(), Array{ Variant() }, true },
		{ Variant(), Array(), false },
		{ 1, Array{ 1.0 }, false },
		{ NAN, Array{ NAN }, true },
		// Packed arrays hold only what they hold: no wrap, truncation or saturation finds an element.
		{ 256, PackedByteArray{ 0 }, false },
		{ -1, PackedByteArray{ 255 }, false },
		{ 255, PackedByteArray{ 255 }, true },
		{ 1.9, PackedByteArray{ 1 }, false },
		{ 1.0, PackedByteArray{ 1 }, true },
		{ 256.0, PackedByteArray{ 0 }, false },
		{ (int64_t(1) << 32) + 1, PackedInt32Array{ 1 }, false },
		{ 10000000000.0, PackedInt32Array{ INT32_MAX }, false },
		{ 1.5, PackedInt32Array{ 1 }, false },
		{ -7, PackedInt32Array{ -7 }, true },
		{ NAN, PackedInt64Array{ 0 }, false },
		{ 9223372036854775807.0, PackedInt64Array{ INT64_MAX }, false },
		{ -9223372036854775808.0, PackedInt64Array{ INT64_MIN }, true },
		{ NAN, PackedFloat64Array{ NAN }, false },
		{ 16777217, PackedFloat32Array{ 16777216.0f }, false },
		{ 16777216, PackedFloat32Array{ 16777216.0f }, true },
		{ 0.1, PackedFloat32Array{ 0.1f }, true },
		{ 1e300, PackedFloat32Array{ INFINITY }, false },
		{ 1, PackedFloat64Array{ 1.0 }, true },
		{ INT64_MAX, PackedFloat64Array{ 9223372036854775808.0 }, false },
		{ StringName("x"), PackedStringArray{ "x" }, true },
		{ Vector2(NAN, 0), PackedVector2Array{ Vector2(NAN, 0) }, false },
		{ Color(1, 0, 0), PackedColorArray{ Color(1, 0, 0) }, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(describe(c.sought) + " in " + describe(c.container));
		const Forms f = evaluate_forms(Variant::OP_IN, c.sought, c.container);
		EXPECT_TRUE(f.valid);
		EXPECT_TRUE(same(f.checked, c.expected));
		EXPECT_TRUE(same(f.validated, c.expected));
		EXPECT_TRUE(same(f.ptr, c.expected));
	}

	Dictionary d;
	d[Variant()] = 1;
	EXPECT_TRUE((bool)Variant::evaluate(Variant::OP_IN, Variant(), d));
}

TEST_F(VariantOpTest, MembershipInAFreedObjectFails) {
	ErrorCapture capture;
	Object *doomed = memnew(Object);
	const Variant stale = doomed;
	memdelete(doomed);

	// The pointer form is never handed a freed object (its callers pass a live
	// object or null), so only the checked and validated forms see this one.
	bool valid = true;
	Variant result = 1;
	Variant::evaluate(Variant::OP_IN, "name", stale, result, valid);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(same(result, "Invalid base object for 'in'"));
	EXPECT_TRUE(capture.errors.empty());

	Variant validated_result = false;
	const Variant name_value = "name";
	Variant::get_validated_operator_evaluator(Variant::OP_IN, Variant::STRING, Variant::OBJECT)(&name_value, &stale, &validated_result);
	EXPECT_TRUE(same(validated_result, false));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "validated_evaluate");
	EXPECT_EQ(capture.errors[0].message, "Invalid base object for 'in'.");

	capture.clear();
	bool ptr_result = true;
	const String name = "name";
	Variant::get_ptr_operator_evaluator(Variant::OP_IN, Variant::STRING, Variant::OBJECT)(&name, nullptr, &ptr_result);
	EXPECT_FALSE(ptr_result);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "ptr_evaluate");
	EXPECT_EQ(capture.errors[0].error, "Method/function failed.");
	EXPECT_EQ(capture.errors[0].message, "Invalid base object for 'in'.");
}

TEST_F(VariantOpTest, MembershipOfObjectProperties) {
	register_object_behaviour_test_classes();
	ObBase *obj = memnew(ObBase);
	const Variant holder = obj;
	struct Case {
		Variant name;
		bool expected;
	};
	// Registered properties, properties of the class's own handlers (even when
	// nil), "script", metadata; nothing else.
	obj->set_meta("tag", 1);
	const Case cases[] = {
		{ "number", true },
		{ StringName("number"), true },
		{ "dynamic", true },
		{ "script", true },
		{ "metadata/tag", true },
		{ "missing", false },
		{ StringName("missing"), false },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		SCOPED_TRACE(describe(c.name));
		const Forms f = evaluate_forms(Variant::OP_IN, c.name, holder);
		EXPECT_TRUE(f.valid);
		EXPECT_TRUE(same(f.checked, c.expected));
		EXPECT_TRUE(same(f.validated, c.expected));
		EXPECT_TRUE(same(f.ptr, c.expected));
	}
	EXPECT_TRUE(capture.errors.empty());
	memdelete(obj);
}

/* Text. */

TEST_F(VariantOpTest, StringConcatenationAndFormatting) {
	EXPECT_TRUE(same(Variant::evaluate(Variant::OP_ADD, StringName("a"), StringName("b")), "ab"));
	EXPECT_TRUE(same(Variant::evaluate(Variant::OP_ADD, StringName(), "x"), "x"));
	EXPECT_TRUE(same(Variant::evaluate(Variant::OP_MODULE, StringName("%d"), 5), "5"));
	EXPECT_TRUE(same(Variant::evaluate(Variant::OP_MODULE, "%s-%s", Array{ "a", "b" }), "a-b"));
	EXPECT_TRUE(same(Variant::evaluate(Variant::OP_MODULE, "%s", Array{ Variant(Array{ 1, 2 }) }), "[1, 2]"));
	EXPECT_TRUE(same(Variant::evaluate(Variant::OP_MODULE, "%s", PackedInt32Array{ 1, 2 }), "[1, 2]"));
	EXPECT_TRUE(same(Variant::evaluate(Variant::OP_MODULE, "%s", Variant()), "<null>"));
	EXPECT_TRUE(same(Variant::evaluate(Variant::OP_MODULE, "", Array()), ""));
}

/* Arrays. */

TEST_F(VariantOpTest, ArrayConcatenation) {
	Array left = { 1, 2 };
	Array right = { 3 };
	Variant sum = Variant::evaluate(Variant::OP_ADD, left, right);
	EXPECT_TRUE(same(sum, Array{ 1, 2, 3 }));
	((Array)sum).push_back(4);
	EXPECT_EQ(left.size(), 2);
	EXPECT_EQ(right.size(), 1);

	Array typed_a;
	typed_a.set_typed(Variant::INT, StringName(), Variant());
	typed_a.push_back(1);
	Array typed_b;
	typed_b.set_typed(Variant::INT, StringName(), Variant());
	Array float_typed;
	float_typed.set_typed(Variant::FLOAT, StringName(), Variant());
	EXPECT_EQ(((Array)Variant::evaluate(Variant::OP_ADD, typed_a, typed_b)).get_typed_builtin(), (uint32_t)Variant::INT);
	EXPECT_FALSE(((Array)Variant::evaluate(Variant::OP_ADD, typed_a, Array{ 2 })).is_typed());
	EXPECT_FALSE(((Array)Variant::evaluate(Variant::OP_ADD, Array{ 2 }, typed_a)).is_typed());
	EXPECT_FALSE(((Array)Variant::evaluate(Variant::OP_ADD, typed_a, float_typed)).is_typed());

	left.make_read_only();
	Array from_read_only = Variant::evaluate(Variant::OP_ADD, left, left);
	EXPECT_FALSE(from_read_only.is_read_only());
	EXPECT_TRUE(same(from_read_only, Array{ 1, 2, 1, 2 }));
}

// A validated form writes a packed result into the result's holder; a holder
// that other values share is replaced first, so they keep their contents.
TEST_F(VariantOpTest, ValidatedFormsLeaveSharedHoldersAlone) {
	struct Case {
		VO op;
		Variant left;
		Variant right;
		Variant expected;
	};
	const Transform2D shift(1, 0, 0, 1, 10, 0);
	const Case cases[] = {
		{ Variant::OP_ADD, PackedInt32Array{ 1, 2 }, PackedInt32Array{ 3 }, PackedInt32Array{ 1, 2, 3 } },
		{ Variant::OP_ADD, PackedStringArray{ "a" }, PackedStringArray{ "b", "c" }, PackedStringArray{ "a", "b", "c" } },
		{ Variant::OP_MULTIPLY, shift, PackedVector2Array{ Vector2(1, 2) }, PackedVector2Array{ Vector2(11, 2) } },
		{ Variant::OP_MULTIPLY, PackedVector2Array{ Vector2(11, 2) }, shift, PackedVector2Array{ Vector2(1, 2) } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(to_std(Variant::get_operator_name(c.op)) + " " + describe(c.left) + " " + describe(c.right));
		Variant::ValidatedOperatorEvaluator validated = Variant::get_validated_operator_evaluator(c.op, c.left.get_type(), c.right.get_type());
		ASSERT_NE(validated, nullptr);

		// A result that shares its holder with another value.
		Variant result = default_of(c.expected.get_type());
		const Variant other = result;
		const Variant before = other.duplicate();
		validated(&c.left, &c.right, &result);
		EXPECT_TRUE(same(result, c.expected));
		EXPECT_TRUE(same(other, before));

		// The result may be the packed operand itself, also when its holder is shared.
		Variant operand = c.left.get_type() == c.expected.get_type() ? c.left : c.right;
		const Variant keeper = operand;
		const Variant keeper_before = keeper.duplicate();
		if (c.left.get_type() == c.expected.get_type()) {
			validated(&operand, &c.right, &operand);
		} else {
			validated(&c.left, &operand, &operand);
		}
		EXPECT_TRUE(same(operand, c.expected));
		EXPECT_TRUE(same(keeper, keeper_before));
	}
}

/* Destructors. */

TEST_F(VariantOpTest, DestructorTable) {
	for (int t = 0; t < int(Variant::VARIANT_MAX); t++) {
		const VT type = (VT)t;
		const bool owns = type == Variant::STRING || type == Variant::STRING_NAME || type == Variant::NODE_PATH || type == Variant::CALLABLE ||
				type == Variant::SIGNAL || type == Variant::DICTIONARY || type == Variant::ARRAY || is_packed(type);
		EXPECT_EQ(Variant::get_ptr_destructor(type) != nullptr, owns) << t;
	}

	ErrorCapture capture;
	EXPECT_EQ(Variant::get_ptr_destructor((VT)39), nullptr);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "get_ptr_destructor");
	EXPECT_EQ(capture.errors[0].error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");

	// Destroying one of two strings that share a buffer leaves the other intact.
	const String kept = String("shared text") + "!";
	alignas(String) uint8_t raw[sizeof(String)];
	String *copy = new (raw) String(kept);
	Variant::get_ptr_destructor(Variant::STRING)(copy);
	EXPECT_EQ(*(void **)raw, nullptr);
	EXPECT_EQ(kept, "shared text!");

	// A packed string array whose buffer is shared releases none of its strings.
	const PackedStringArray strings = { kept, "b" };
	alignas(PackedStringArray) uint8_t raw_array[sizeof(PackedStringArray)];
	PackedStringArray *array_copy = new (raw_array) PackedStringArray(strings);
	Variant::get_ptr_destructor(Variant::PACKED_STRING_ARRAY)(array_copy);
	for (uint8_t byte : raw_array) {
		EXPECT_EQ(byte, 0);
	}
	ASSERT_EQ(strings.size(), 2);
	EXPECT_EQ(strings[0], "shared text!");
}

} // namespace
