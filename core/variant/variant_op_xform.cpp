// Products of the matrix types and transforms applied to values, in both
// operand orders: OP_MULTIPLY with TRANSFORM2D, TRANSFORM3D, BASIS,
// QUATERNION (on vectors) and PROJECTION.

#include "core/variant/variant_op.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"

namespace {

template <typename T>
constexpr Variant::Type vt = VariantGetInternalPtr<T>::type;

// The matrix on the left maps the value; the value on the left is mapped back.
template <typename M, typename V>
void register_xform() {
	register_op<OperatorEvaluatorXForm<V, M, V>>(Variant::OP_MULTIPLY, vt<M>, vt<V>);
	register_op<OperatorEvaluatorXFormInv<V, V, M>>(Variant::OP_MULTIPLY, vt<V>, vt<M>);
}

// A matrix type times itself and times a number (the number on the right only).
template <typename M, bool SCALED>
void register_products() {
	register_op<OperatorEvaluatorMul<M, M, M>>(Variant::OP_MULTIPLY, vt<M>, vt<M>);
	if constexpr (SCALED) {
		register_op<OperatorEvaluatorMul<M, M, int64_t>>(Variant::OP_MULTIPLY, vt<M>, Variant::INT);
		register_op<OperatorEvaluatorMul<M, M, double>>(Variant::OP_MULTIPLY, vt<M>, Variant::FLOAT);
	}
}

} // namespace

void variant_op_register_xform() {
	register_products<Transform2D, true>();
	register_products<Transform3D, true>();
	register_products<Basis, true>();
	register_products<Projection, false>();

	register_xform<Transform2D, Vector2>();
	register_xform<Transform2D, Rect2>();
	register_xform<Transform2D, PackedVector2Array>();
	register_xform<Transform3D, Vector3>();
	register_xform<Transform3D, Plane>();
	register_xform<Transform3D, ::AABB>();
	register_xform<Transform3D, PackedVector3Array>();
	register_xform<Basis, Vector3>();
	register_xform<Quaternion, Vector3>();
	register_xform<Projection, Vector4>();
}
