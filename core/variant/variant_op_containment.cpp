// Membership rows (OP_IN): the left value sought in the right one.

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

bool dictionary_has(const Dictionary &p_dictionary, const Variant &p_key) {
	return p_dictionary.has(p_key);
}

bool array_has(const Array &p_array, const Variant &p_value) {
	return p_array.find(p_value, 0) != -1;
}

bool string_has(const String &p_text, const String &p_sought) {
	return p_text.find(p_sought, 0) != -1;
}

String text_of(const StringName &p_name) {
	return p_name;
}

bool object_has_property(Object *p_object, const StringName &p_name) {
	// The getter runs; only whether the object answered counts.
	bool found = false;
	p_object->get(p_name, &found);
	return found;
}

bool object_has_property(Object *p_object, const String &p_name) {
	const StringName name(p_name, false);
	return object_has_property(p_object, name);
}

} // namespace VariantOp

namespace {

template <typename E, typename V>
_FORCE_INLINE_ bool packed_contains(const Vector<E> &p_array, const V &p_value) {
	const int64_t size = p_array.size();
	const E *elements = p_array.ptr();
	for (int64_t i = 0; i < size; i++) {
		if (elements[i] == p_value) {
			return true;
		}
	}
	return false;
}

// The integer a FLOAT stands for exactly: finite, integral and in the 64-bit range.
bool exact_int64(double p_value, int64_t &r_int) {
	if (!(p_value >= -9223372036854775808.0 && p_value < 9223372036854775808.0)) {
		return false;
	}
	const int64_t i = (int64_t)p_value;
	if ((double)i != p_value) {
		return false;
	}
	r_int = i;
	return true;
}

template <typename E>
bool packed_has_int(const Vector<E> &p_array, int64_t p_value) {
	static_assert(std::is_integral_v<E>);
	if (p_value < (int64_t)std::numeric_limits<E>::min() || p_value > (int64_t)std::numeric_limits<E>::max()) {
		return false;
	}
	return packed_contains(p_array, (E)p_value);
}

template <typename E>
bool packed_has_int_from_float(const Vector<E> &p_array, double p_value) {
	int64_t i;
	if (!exact_int64(p_value, i)) {
		return false;
	}
	return packed_has_int(p_array, i);
}

} // namespace

namespace VariantOp {

bool packed_has(const PackedByteArray &p_array, int64_t p_value) {
	return packed_has_int(p_array, p_value);
}

bool packed_has(const PackedByteArray &p_array, double p_value) {
	return packed_has_int_from_float(p_array, p_value);
}

bool packed_has(const PackedInt32Array &p_array, int64_t p_value) {
	return packed_has_int(p_array, p_value);
}

bool packed_has(const PackedInt32Array &p_array, double p_value) {
	return packed_has_int_from_float(p_array, p_value);
}

bool packed_has(const PackedInt64Array &p_array, int64_t p_value) {
	return packed_contains(p_array, p_value);
}

bool packed_has(const PackedInt64Array &p_array, double p_value) {
	return packed_has_int_from_float(p_array, p_value);
}

bool packed_has(const PackedFloat32Array &p_array, int64_t p_value) {
	// Only an integer that a float holds exactly can be an element.
	const float f = (float)p_value;
	if (!(f >= -9223372036854775808.0f && f < 9223372036854775808.0f) || (int64_t)f != p_value) {
		return false;
	}
	return packed_contains(p_array, f);
}

bool packed_has(const PackedFloat32Array &p_array, double p_value) {
	// Rounded to the array's precision; a finite value beyond the float range is not held.
	const float f = (float)p_value;
	if (std::isinf(f) && !std::isinf(p_value)) {
		return false;
	}
	return packed_contains(p_array, f);
}

bool packed_has(const PackedFloat64Array &p_array, int64_t p_value) {
	const double d = (double)p_value;
	if (!(d < 9223372036854775808.0) || (int64_t)d != p_value) {
		return false;
	}
	return packed_contains(p_array, d);
}

bool packed_has(const PackedFloat64Array &p_array, double p_value) {
	return packed_contains(p_array, p_value);
}

bool packed_has(const PackedStringArray &p_array, const String &p_value) {
	return packed_contains(p_array, p_value);
}

bool packed_has(const PackedStringArray &p_array, const StringName &p_value) {
	return packed_contains(p_array, String(p_value));
}

bool packed_has(const PackedVector2Array &p_array, const Vector2 &p_value) {
	return packed_contains(p_array, p_value);
}

bool packed_has(const PackedVector3Array &p_array, const Vector3 &p_value) {
	return packed_contains(p_array, p_value);
}

bool packed_has(const PackedColorArray &p_array, const Color &p_value) {
	return packed_contains(p_array, p_value);
}

bool packed_has(const PackedVector4Array &p_array, const Vector4 &p_value) {
	return packed_contains(p_array, p_value);
}

} // namespace VariantOp

void OperatorEvaluatorInDictionaryHasNil::validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
	*VariantInternal::get_bool(r_ret) = op_arg<Dictionary>(p_right).has(Variant());
}

void OperatorEvaluatorInDictionaryHasNil::ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
	*(bool *)r_ret = ((const Dictionary *)p_right)->has(Variant());
}

void OperatorEvaluatorInDictionaryHasObject::validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
	*VariantInternal::get_bool(r_ret) = op_arg<Dictionary>(p_right).has(*p_left);
}

void OperatorEvaluatorInDictionaryHasObject::ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
	const Variant key = VariantOp::object_from_ptr(p_left);
	*(bool *)r_ret = ((const Dictionary *)p_right)->has(key);
}

void OperatorEvaluatorInArrayFindNil::validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
	*VariantInternal::get_bool(r_ret) = op_arg<Array>(p_right).find(Variant(), 0) != -1;
}

void OperatorEvaluatorInArrayFindNil::ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
	*(bool *)r_ret = ((const Array *)p_right)->find(Variant(), 0) != -1;
}

void OperatorEvaluatorInArrayFindObject::validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
	*VariantInternal::get_bool(r_ret) = op_arg<Array>(p_right).find(*p_left, 0) != -1;
}

void OperatorEvaluatorInArrayFindObject::ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
	const Variant value = VariantOp::object_from_ptr(p_left);
	*(bool *)r_ret = ((const Array *)p_right)->find(value, 0) != -1;
}

namespace {

template <Variant::Type T, typename P>
void register_in_containers() {
	if constexpr (T == Variant::NIL) {
		register_op<OperatorEvaluatorInDictionaryHasNil>(Variant::OP_IN, T, Variant::DICTIONARY);
		register_op<OperatorEvaluatorInArrayFindNil>(Variant::OP_IN, T, Variant::ARRAY);
	} else if constexpr (T == Variant::OBJECT) {
		register_op<OperatorEvaluatorInDictionaryHasObject>(Variant::OP_IN, T, Variant::DICTIONARY);
		register_op<OperatorEvaluatorInArrayFindObject>(Variant::OP_IN, T, Variant::ARRAY);
	} else {
		register_op<OperatorEvaluatorInDictionaryHas<P>>(Variant::OP_IN, T, Variant::DICTIONARY);
		register_op<OperatorEvaluatorInArrayFind<P, Array>>(Variant::OP_IN, T, Variant::ARRAY);
	}
}

template <typename T, typename C>
void register_in_packed() {
	register_op<OperatorEvaluatorInArrayFind<T, C>>(Variant::OP_IN, VariantGetInternalPtr<T>::type, VariantGetInternalPtr<C>::type);
}

template <typename C>
void register_numbers_in_packed() {
	register_in_packed<int64_t, C>();
	register_in_packed<double, C>();
}

} // namespace

void variant_op_register_containment() {
#define REGISTER_IN(m_type, m_payload) register_in_containers<Variant::m_type, m_payload>();
	ORVEX_VARIANT_TYPES(REGISTER_IN)
#undef REGISTER_IN

	register_op<OperatorEvaluatorInStringFind<String, String>>(Variant::OP_IN, Variant::STRING, Variant::STRING);
	register_op<OperatorEvaluatorInStringFind<String, StringName>>(Variant::OP_IN, Variant::STRING, Variant::STRING_NAME);
	register_op<OperatorEvaluatorInStringFind<StringName, String>>(Variant::OP_IN, Variant::STRING_NAME, Variant::STRING);
	register_op<OperatorEvaluatorInStringFind<StringName, StringName>>(Variant::OP_IN, Variant::STRING_NAME, Variant::STRING_NAME);

	register_op<OperatorEvaluatorObjectHasPropertyString>(Variant::OP_IN, Variant::STRING, Variant::OBJECT);
	register_op<OperatorEvaluatorObjectHasPropertyStringName>(Variant::OP_IN, Variant::STRING_NAME, Variant::OBJECT);

	register_numbers_in_packed<PackedByteArray>();
	register_numbers_in_packed<PackedInt32Array>();
	register_numbers_in_packed<PackedInt64Array>();
	register_numbers_in_packed<PackedFloat32Array>();
	register_numbers_in_packed<PackedFloat64Array>();
	register_in_packed<String, PackedStringArray>();
	register_in_packed<StringName, PackedStringArray>();
	register_in_packed<Vector2, PackedVector2Array>();
	register_in_packed<Vector3, PackedVector3Array>();
	register_in_packed<Color, PackedColorArray>();
	register_in_packed<Vector4, PackedVector4Array>();
}
