// Concatenation rows: ARRAY + ARRAY and each packed array with itself.

#include "core/variant/variant_op.h"

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/variant/array.h"
#include "core/variant/variant_type_list.h"

// The sum of two arrays: a new array with the left elements, then the right
// ones, shared, not duplicated. It is typed like the left array only when both
// are typed alike.
static Array add_arrays(const Array &p_left, const Array &p_right) {
	Array sum;
	const int left_size = p_left.size();
	const int right_size = p_right.size();
	if (p_left.is_typed() && p_left.is_same_typed(p_right)) {
		sum.set_typed(p_left.get_typed_builtin(), p_left.get_typed_class_name(), p_left.get_typed_script());
	}
	sum.resize(left_size + right_size);
	for (int i = 0; i < left_size; i++) {
		sum[i] = p_left[i];
	}
	for (int i = 0; i < right_size; i++) {
		sum[i + left_size] = p_right[i];
	}
	return sum;
}

void OperatorEvaluatorAddArray::validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
	// Built apart, then stored: the result never changes an array that it held
	// and may be one of the operands.
	Array sum = add_arrays(op_arg<Array>(p_left), op_arg<Array>(p_right));
	op_ret<Array>(r_ret) = sum;
}

void OperatorEvaluatorAddArray::ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
	Array sum = add_arrays(*(const Array *)p_left, *(const Array *)p_right);
	*(Array *)r_ret = sum;
}

void variant_op_register_array() {
	register_op<OperatorEvaluatorAddArray>(Variant::OP_ADD, Variant::ARRAY, Variant::ARRAY);

#define REGISTER_APPEND(m_type, m_element) register_op<OperatorEvaluatorAppendArray<m_element>>(Variant::OP_ADD, Variant::m_type, Variant::m_type);
	ORVEX_VARIANT_PACKED_TYPES(REGISTER_APPEND)
#undef REGISTER_APPEND
}
