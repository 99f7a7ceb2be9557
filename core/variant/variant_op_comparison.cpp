// Equality and ordering rows. Every row returns BOOL.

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
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_type_list.h"

namespace {

// Every type but NIL and OBJECT equals and differs from its own type, and
// against NIL is always unequal, in both orders.
template <Variant::Type T, typename P>
void register_equality_of_type() {
	if constexpr (T != Variant::NIL && T != Variant::OBJECT) {
		register_op<OperatorEvaluatorEqual<P, P>>(Variant::OP_EQUAL, T, T);
		register_op<OperatorEvaluatorNotEqual<P, P>>(Variant::OP_NOT_EQUAL, T, T);
		register_op<OperatorEvaluatorAlwaysFalse>(Variant::OP_EQUAL, Variant::NIL, T);
		register_op<OperatorEvaluatorAlwaysFalse>(Variant::OP_EQUAL, T, Variant::NIL);
		register_op<OperatorEvaluatorAlwaysTrue>(Variant::OP_NOT_EQUAL, Variant::NIL, T);
		register_op<OperatorEvaluatorAlwaysTrue>(Variant::OP_NOT_EQUAL, T, Variant::NIL);
	}
}

template <typename A, typename B>
void register_cross_equality(Variant::Type p_left, Variant::Type p_right) {
	register_op<OperatorEvaluatorEqual<A, B>>(Variant::OP_EQUAL, p_left, p_right);
	register_op<OperatorEvaluatorNotEqual<A, B>>(Variant::OP_NOT_EQUAL, p_left, p_right);
}

template <typename A, typename B>
void register_ordering(Variant::Type p_left, Variant::Type p_right, bool p_with_equal = true) {
	register_op<OperatorEvaluatorLess<A, B>>(Variant::OP_LESS, p_left, p_right);
	register_op<OperatorEvaluatorGreater<A, B>>(Variant::OP_GREATER, p_left, p_right);
	if (p_with_equal) {
		register_op<OperatorEvaluatorLessEqual<A, B>>(Variant::OP_LESS_EQUAL, p_left, p_right);
		register_op<OperatorEvaluatorGreaterEqual<A, B>>(Variant::OP_GREATER_EQUAL, p_left, p_right);
	}
}

} // namespace

void variant_op_register_comparison() {
	register_op<OperatorEvaluatorAlwaysTrue>(Variant::OP_EQUAL, Variant::NIL, Variant::NIL);
	register_op<OperatorEvaluatorAlwaysFalse>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::NIL);

#define REGISTER_EQUALITY(m_type, m_payload) register_equality_of_type<Variant::m_type, m_payload>();
	ORVEX_VARIANT_TYPES(REGISTER_EQUALITY)
#undef REGISTER_EQUALITY

	register_op<OperatorEvaluatorEqualObject>(Variant::OP_EQUAL, Variant::OBJECT, Variant::OBJECT);
	register_op<OperatorEvaluatorNotEqualObject>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::OBJECT);
	register_op<OperatorEvaluatorEqualObjectNil>(Variant::OP_EQUAL, Variant::OBJECT, Variant::NIL);
	register_op<OperatorEvaluatorNotEqualObjectNil>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::NIL);
	register_op<OperatorEvaluatorEqualNilObject>(Variant::OP_EQUAL, Variant::NIL, Variant::OBJECT);
	register_op<OperatorEvaluatorNotEqualNilObject>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::OBJECT);

	register_cross_equality<int64_t, double>(Variant::INT, Variant::FLOAT);
	register_cross_equality<double, int64_t>(Variant::FLOAT, Variant::INT);
	register_cross_equality<String, StringName>(Variant::STRING, Variant::STRING_NAME);
	register_cross_equality<StringName, String>(Variant::STRING_NAME, Variant::STRING);

	register_ordering<bool, bool>(Variant::BOOL, Variant::BOOL, false);
	register_ordering<int64_t, int64_t>(Variant::INT, Variant::INT);
	register_ordering<int64_t, double>(Variant::INT, Variant::FLOAT);
	register_ordering<double, int64_t>(Variant::FLOAT, Variant::INT);
	register_ordering<double, double>(Variant::FLOAT, Variant::FLOAT);
	register_ordering<String, String>(Variant::STRING, Variant::STRING);
	register_ordering<StringName, StringName>(Variant::STRING_NAME, Variant::STRING_NAME);
	register_ordering<Vector2, Vector2>(Variant::VECTOR2, Variant::VECTOR2);
	register_ordering<Vector2i, Vector2i>(Variant::VECTOR2I, Variant::VECTOR2I);
	register_ordering<Vector3, Vector3>(Variant::VECTOR3, Variant::VECTOR3);
	register_ordering<Vector3i, Vector3i>(Variant::VECTOR3I, Variant::VECTOR3I);
	register_ordering<Vector4, Vector4>(Variant::VECTOR4, Variant::VECTOR4);
	register_ordering<Vector4i, Vector4i>(Variant::VECTOR4I, Variant::VECTOR4I);
	register_ordering<::RID, ::RID>(Variant::RID, Variant::RID);
	register_ordering<Array, Array>(Variant::ARRAY, Variant::ARRAY);
}
