// Logical rows: and, or, xor among NIL, BOOL, INT, FLOAT and OBJECT; not of every type.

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

template <Variant::Type A, Variant::Type B>
void register_logic_pair() {
	// NIL with NIL has no and/xor row; its or row is the constant false.
	if constexpr (A == Variant::NIL && B == Variant::NIL) {
		register_op<OperatorEvaluatorAlwaysFalse>(Variant::OP_OR, A, B);
	} else {
		register_op<OperatorEvaluatorLogic<A, B, VariantOp::Logic::AND>>(Variant::OP_AND, A, B);
		register_op<OperatorEvaluatorLogic<A, B, VariantOp::Logic::OR>>(Variant::OP_OR, A, B);
		register_op<OperatorEvaluatorLogic<A, B, VariantOp::Logic::XOR>>(Variant::OP_XOR, A, B);
	}
}

template <Variant::Type A>
void register_logic_left() {
	register_logic_pair<A, Variant::NIL>();
	register_logic_pair<A, Variant::BOOL>();
	register_logic_pair<A, Variant::INT>();
	register_logic_pair<A, Variant::FLOAT>();
	register_logic_pair<A, Variant::OBJECT>();
}

template <Variant::Type T, typename P>
void register_not() {
	if constexpr (T == Variant::NIL) {
		register_op<OperatorEvaluatorAlwaysTrue>(Variant::OP_NOT, T, Variant::NIL);
	} else if constexpr (T == Variant::BOOL || T == Variant::INT || T == Variant::FLOAT || T == Variant::OBJECT) {
		register_op<OperatorEvaluatorNotTruth<T>>(Variant::OP_NOT, T, Variant::NIL);
	} else {
		register_op<OperatorEvaluatorNot<P>>(Variant::OP_NOT, T, Variant::NIL);
	}
}

} // namespace

void variant_op_register_logic() {
	register_logic_left<Variant::NIL>();
	register_logic_left<Variant::BOOL>();
	register_logic_left<Variant::INT>();
	register_logic_left<Variant::FLOAT>();
	register_logic_left<Variant::OBJECT>();

#define REGISTER_NOT(m_type, m_payload) register_not<Variant::m_type, m_payload>();
	ORVEX_VARIANT_TYPES(REGISTER_NOT)
#undef REGISTER_NOT
}
