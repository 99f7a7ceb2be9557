// Text rows: concatenation of STRING and STRING_NAME, and formatting with `%`.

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
#include "core/variant/variant_type_list.h"

namespace VariantOp {

String string_format(const String &p_format, const Variant &p_values, bool &r_error) {
	if (p_values.get_type() == Variant::ARRAY) {
		// The array's own elements, in place.
		return p_format.sprintf(*VariantInternal::get_array(&p_values), &r_error);
	}
	const Array values = { p_values };
	return p_format.sprintf(values, &r_error);
}

String string_format_one(const String &p_format, const Variant &p_value) {
	const Array values = { p_value };
	return p_format.sprintf(values, nullptr);
}

Variant object_from_ptr(const void *p_slot) {
	const Object *obj = p_slot ? *(const Object *const *)p_slot : nullptr;
	return Variant(obj);
}

Variant object_validated(const Variant &p_value) {
	return Variant(p_value.get_validated_object());
}

} // namespace VariantOp

namespace {

template <Variant::Type T, typename P>
void register_format() {
	if constexpr (T == Variant::NIL) {
		register_op<OperatorEvaluatorStringFormat<String, void>>(Variant::OP_MODULE, Variant::STRING, T);
		register_op<OperatorEvaluatorStringFormat<StringName, void>>(Variant::OP_MODULE, Variant::STRING_NAME, T);
	} else {
		register_op<OperatorEvaluatorStringFormat<String, P>>(Variant::OP_MODULE, Variant::STRING, T);
		register_op<OperatorEvaluatorStringFormat<StringName, P>>(Variant::OP_MODULE, Variant::STRING_NAME, T);
	}
}

} // namespace

void variant_op_register_string() {
	register_op<OperatorEvaluatorStringConcat<String, String>>(Variant::OP_ADD, Variant::STRING, Variant::STRING);
	register_op<OperatorEvaluatorStringConcat<String, StringName>>(Variant::OP_ADD, Variant::STRING, Variant::STRING_NAME);
	register_op<OperatorEvaluatorStringConcat<StringName, String>>(Variant::OP_ADD, Variant::STRING_NAME, Variant::STRING);
	register_op<OperatorEvaluatorStringConcat<StringName, StringName>>(Variant::OP_ADD, Variant::STRING_NAME, Variant::STRING_NAME);

#define REGISTER_FORMAT(m_type, m_payload) register_format<Variant::m_type, m_payload>();
	ORVEX_VARIANT_TYPES(REGISTER_FORMAT)
#undef REGISTER_FORMAT
}
