// Arithmetic rows: numbers, vectors, integer vectors, quaternions, colours and
// planes; division of the matrix types by a number.

#include "core/variant/variant_op.h"

#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/quaternion.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"

namespace {

template <typename T>
constexpr Variant::Type vt = VariantGetInternalPtr<T>::type;

// The float vector of an integer vector; every other type is its own.
template <typename T>
struct FloatOf {
	using type = T;
};
template <>
struct FloatOf<Vector2i> {
	using type = Vector2;
};
template <>
struct FloatOf<Vector3i> {
	using type = Vector3;
};
template <>
struct FloatOf<Vector4i> {
	using type = Vector4;
};

// INT with INT, INT with FLOAT, FLOAT with INT, FLOAT with FLOAT; FII serves INT with INT.
template <template <typename, typename, typename> class F, template <typename, typename, typename> class FII = F>
void register_numbers(Variant::Operator p_op) {
	register_op<FII<int64_t, int64_t, int64_t>>(p_op, Variant::INT, Variant::INT);
	register_op<F<double, int64_t, double>>(p_op, Variant::INT, Variant::FLOAT);
	register_op<F<double, double, int64_t>>(p_op, Variant::FLOAT, Variant::INT);
	register_op<F<double, double, double>>(p_op, Variant::FLOAT, Variant::FLOAT);
}

template <template <typename, typename, typename> class F, typename T>
void register_self(Variant::Operator p_op) {
	register_op<F<T, T, T>>(p_op, vt<T>, vt<T>);
}

// A scalable type times a number and a number times it: with INT the type
// itself, with FLOAT its float counterpart.
template <typename T>
void register_scaling() {
	using TF = typename FloatOf<T>::type;
	register_op<OperatorEvaluatorMul<T, T, int64_t>>(Variant::OP_MULTIPLY, vt<T>, Variant::INT);
	register_op<OperatorEvaluatorMul<TF, T, double>>(Variant::OP_MULTIPLY, vt<T>, Variant::FLOAT);
	register_op<OperatorEvaluatorMul<T, int64_t, T>>(Variant::OP_MULTIPLY, Variant::INT, vt<T>);
	register_op<OperatorEvaluatorMul<TF, double, T>>(Variant::OP_MULTIPLY, Variant::FLOAT, vt<T>);
}

template <typename T>
void register_sign(Variant::Type p_type) {
	register_op<OperatorEvaluatorNeg<T, T>>(Variant::OP_NEGATE, p_type, Variant::NIL);
	register_op<OperatorEvaluatorPos<T, T>>(Variant::OP_POSITIVE, p_type, Variant::NIL);
}

// The rows every vector, quaternion and colour shares: sums, differences, products with itself and scaling.
template <typename T>
void register_component_wise() {
	register_self<OperatorEvaluatorAdd, T>(Variant::OP_ADD);
	register_self<OperatorEvaluatorSub, T>(Variant::OP_SUBTRACT);
	register_self<OperatorEvaluatorMul, T>(Variant::OP_MULTIPLY);
	register_scaling<T>();
	register_sign<T>(vt<T>);
}

template <typename V>
void register_float_vector() {
	register_component_wise<V>();
	register_op<OperatorEvaluatorDiv<V, V, int64_t>>(Variant::OP_DIVIDE, vt<V>, Variant::INT);
	register_op<OperatorEvaluatorDiv<V, V, double>>(Variant::OP_DIVIDE, vt<V>, Variant::FLOAT);
	register_op<OperatorEvaluatorDiv<V, V, V>>(Variant::OP_DIVIDE, vt<V>, vt<V>);
}

template <typename VI>
void register_int_vector() {
	using V = typename FloatOf<VI>::type;
	register_component_wise<VI>();
	register_op<OperatorEvaluatorDivNZ<VI, VI, int64_t>>(Variant::OP_DIVIDE, vt<VI>, Variant::INT);
	register_op<OperatorEvaluatorDivNZ<V, VI, double>>(Variant::OP_DIVIDE, vt<VI>, Variant::FLOAT);
	register_op<OperatorEvaluatorDivNZ<VI, VI, VI>>(Variant::OP_DIVIDE, vt<VI>, vt<VI>);
	register_op<OperatorEvaluatorModNZ<VI, VI, int64_t>>(Variant::OP_MODULE, vt<VI>, Variant::INT);
	register_op<OperatorEvaluatorModNZ<VI, VI, VI>>(Variant::OP_MODULE, vt<VI>, vt<VI>);
}

// Division of every component by a number.
template <typename T>
void register_divide_by_number() {
	register_op<OperatorEvaluatorDiv<T, T, int64_t>>(Variant::OP_DIVIDE, vt<T>, Variant::INT);
	register_op<OperatorEvaluatorDiv<T, T, double>>(Variant::OP_DIVIDE, vt<T>, Variant::FLOAT);
}

} // namespace

void variant_op_register_arithmetic() {
	register_numbers<OperatorEvaluatorAdd>(Variant::OP_ADD);
	register_numbers<OperatorEvaluatorSub>(Variant::OP_SUBTRACT);
	register_numbers<OperatorEvaluatorMul>(Variant::OP_MULTIPLY);
	register_numbers<OperatorEvaluatorDiv, OperatorEvaluatorDivNZ>(Variant::OP_DIVIDE);
	register_numbers<OperatorEvaluatorPow>(Variant::OP_POWER);
	register_op<OperatorEvaluatorModNZ<int64_t, int64_t, int64_t>>(Variant::OP_MODULE, Variant::INT, Variant::INT);
	register_sign<int64_t>(Variant::INT);
	register_sign<double>(Variant::FLOAT);

	register_float_vector<Vector2>();
	register_float_vector<Vector3>();
	register_float_vector<Vector4>();
	register_int_vector<Vector2i>();
	register_int_vector<Vector3i>();
	register_int_vector<Vector4i>();

	register_component_wise<Quaternion>();
	register_divide_by_number<Quaternion>();

	register_component_wise<Color>();
	register_divide_by_number<Color>();
	register_self<OperatorEvaluatorDiv, Color>(Variant::OP_DIVIDE);

	register_sign<Plane>(Variant::PLANE);

	register_divide_by_number<Transform2D>();
	register_divide_by_number<Basis>();
	register_divide_by_number<Transform3D>();
}
