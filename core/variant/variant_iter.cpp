// Iteration over values: ranges of numbers and vectors, strings, containers,
// packed arrays and objects that iterate through their script. The iterator is
// a value the caller keeps and passes back; the iterated value never changes.
//
// A loop body may change the container it walks, and native code may pass any
// iterator: positions are checked against the current size before an element
// is read, and every range ends when a step no longer advances the iterator.

#include "core/core_string_names.h"
#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

namespace {

// Calls "_iter_init" or "_iter_next" on an object with a one-element array
// holding the iterator; the method stores the new iterator in that array.
bool object_iter_step(const Variant &p_self, const StringName &p_method, Variant &r_iter, bool &r_valid) {
	Object *obj = p_self.get_validated_object();
	if (obj == nullptr) {
		r_valid = false;
		return false;
	}
	Array ref;
	ref.push_back(r_iter);
	const Variant ref_value = ref;
	const Variant *args[1] = { &ref_value };
	Callable::CallError ce;
	const Variant ret = obj->callp(p_method, args, 1, ce);
	if (ce.error != Callable::CallError::CALL_OK || ref.size() != 1) {
		r_valid = false;
		return false;
	}
	r_iter = ref[0];
	return ret.booleanize();
}

// Next position of a walk over p_size elements, or false at the end.
bool next_position(int64_t p_pos, int64_t p_size, Variant &r_iter) {
	const int64_t next = p_pos + 1;
	if (next >= p_size) {
		return false;
	}
	r_iter = next;
	return true;
}

template <typename T>
bool packed_iter_init(const Vector<T> &p_array, Variant &r_iter) {
	if (p_array.is_empty()) {
		return false;
	}
	r_iter = (int64_t)0;
	return true;
}

// The element at p_pos, or nil with r_valid false when p_pos is no element
// of the container as it is now.
template <typename T>
Variant packed_iter_get(const Vector<T> &p_array, int64_t p_pos, bool &r_valid) {
	if (p_pos < 0 || p_pos >= p_array.size()) {
		r_valid = false;
		return Variant();
	}
	return Variant(p_array[p_pos]);
}

// A float range step: the next value, or false at the end. A step that does
// not move the value (too small for its magnitude, zero or NaN) ends the range.
bool float_step(double p_iter, double p_step, double p_to, Variant &r_iter) {
	const double next = p_iter + p_step;
	if (p_step > 0) {
		if (!(next > p_iter) || next >= p_to) {
			return false;
		}
	} else if (p_step < 0) {
		if (!(next < p_iter) || next <= p_to) {
			return false;
		}
	} else {
		return false;
	}
	r_iter = next;
	return true;
}

} // namespace

bool Variant::iter_init(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT: {
			r_iter = (int64_t)0;
			return _data._int > 0;
		}
		case FLOAT: {
			r_iter = 0.0;
			return _data._float > 0;
		}
		case VECTOR2: {
			const Vector2 &range = *VariantInternal::get_vector2(this);
			r_iter = (double)range.x;
			return range.x < range.y;
		}
		case VECTOR2I: {
			const Vector2i &range = *VariantInternal::get_vector2i(this);
			r_iter = (int64_t)range.x;
			return range.x < range.y;
		}
		case VECTOR3: {
			const Vector3 &range = *VariantInternal::get_vector3(this);
			r_iter = (double)range.x;
			if (range.x == range.y) {
				return false;
			}
			if (range.x < range.y) {
				return range.z > 0;
			}
			if (range.x > range.y) {
				return range.z < 0;
			}
			return false;
		}
		case VECTOR3I: {
			const Vector3i &range = *VariantInternal::get_vector3i(this);
			r_iter = (int64_t)range.x;
			if (range.x < range.y) {
				return range.z > 0;
			}
			if (range.x > range.y) {
				return range.z < 0;
			}
			return false;
		}
		case OBJECT:
			return object_iter_step(*this, CoreStringName(_iter_init), r_iter, r_valid);
		case STRING: {
			if (VariantInternal::get_string(this)->is_empty()) {
				return false;
			}
			r_iter = (int64_t)0;
			return true;
		}
		case DICTIONARY: {
			const Variant *first = VariantInternal::get_dictionary(this)->next(nullptr);
			if (first == nullptr) {
				return false;
			}
			r_iter = *first;
			return true;
		}
		case ARRAY: {
			if (VariantInternal::get_array(this)->is_empty()) {
				return false;
			}
			r_iter = (int64_t)0;
			return true;
		}
		case PACKED_BYTE_ARRAY:
			return packed_iter_init(*VariantInternal::get_byte_array(this), r_iter);
		case PACKED_INT32_ARRAY:
			return packed_iter_init(*VariantInternal::get_int32_array(this), r_iter);
		case PACKED_INT64_ARRAY:
			return packed_iter_init(*VariantInternal::get_int64_array(this), r_iter);
		case PACKED_FLOAT32_ARRAY:
			return packed_iter_init(*VariantInternal::get_float32_array(this), r_iter);
		case PACKED_FLOAT64_ARRAY:
			return packed_iter_init(*VariantInternal::get_float64_array(this), r_iter);
		case PACKED_STRING_ARRAY:
			return packed_iter_init(*VariantInternal::get_string_array(this), r_iter);
		case PACKED_VECTOR2_ARRAY:
			return packed_iter_init(*VariantInternal::get_vector2_array(this), r_iter);
		case PACKED_VECTOR3_ARRAY:
			return packed_iter_init(*VariantInternal::get_vector3_array(this), r_iter);
		case PACKED_COLOR_ARRAY:
			return packed_iter_init(*VariantInternal::get_color_array(this), r_iter);
		case PACKED_VECTOR4_ARRAY:
			return packed_iter_init(*VariantInternal::get_vector4_array(this), r_iter);
		default:
			break;
	}
	r_valid = false;
	return false;
}

bool Variant::iter_next(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT: {
			const int64_t i = r_iter;
			const int64_t n = _data._int;
			// i < n first, so that i + 1 cannot overflow.
			if (i >= n || i + 1 >= n) {
				return false;
			}
			r_iter = i + 1;
			return true;
		}
		case FLOAT:
			return float_step((double)r_iter, 1.0, _data._float, r_iter);
		case VECTOR2: {
			const Vector2 &range = *VariantInternal::get_vector2(this);
			return float_step((double)r_iter, 1.0, range.y, r_iter);
		}
		case VECTOR2I: {
			const int64_t i = r_iter;
			const int64_t to = VariantInternal::get_vector2i(this)->y;
			if (i >= to - 1) {
				return false;
			}
			r_iter = i + 1;
			return true;
		}
		case VECTOR3: {
			const Vector3 &range = *VariantInternal::get_vector3(this);
			return float_step((double)r_iter, range.z, range.y, r_iter);
		}
		case VECTOR3I: {
			const Vector3i &range = *VariantInternal::get_vector3i(this);
			const int64_t i = r_iter;
			const int64_t step = range.z;
			// Wrapping sum: an iterator from outside may lie anywhere; a sum
			// that wrapped does not move in the step's direction and ends the range.
			const int64_t next = (int64_t)((uint64_t)i + (uint64_t)step);
			if (step > 0) {
				if (next <= i || next >= range.y) {
					return false;
				}
			} else if (step < 0) {
				if (next >= i || next <= range.y) {
					return false;
				}
			} else {
				return false;
			}
			r_iter = next;
			return true;
		}
		case OBJECT:
			return object_iter_step(*this, CoreStringName(_iter_next), r_iter, r_valid);
		case STRING:
			return next_position((int)r_iter, VariantInternal::get_string(this)->length(), r_iter);
		case DICTIONARY: {
			const Variant *next = VariantInternal::get_dictionary(this)->next(&r_iter);
			if (next == nullptr) {
				return false;
			}
			r_iter = *next;
			return true;
		}
		case ARRAY:
			return next_position((int)r_iter, VariantInternal::get_array(this)->size(), r_iter);
		case PACKED_BYTE_ARRAY:
			return next_position((int)r_iter, VariantInternal::get_byte_array(this)->size(), r_iter);
		case PACKED_INT32_ARRAY:
			return next_position((int)r_iter, VariantInternal::get_int32_array(this)->size(), r_iter);
		case PACKED_INT64_ARRAY: {
			const int64_t i = r_iter;
			// Checked first: i + 1 cannot overflow below the size.
			if (i >= VariantInternal::get_int64_array(this)->size()) {
				return false;
			}
			return next_position(i, VariantInternal::get_int64_array(this)->size(), r_iter);
		}
		case PACKED_FLOAT32_ARRAY:
			return next_position((int)r_iter, VariantInternal::get_float32_array(this)->size(), r_iter);
		case PACKED_FLOAT64_ARRAY:
			return next_position((int)r_iter, VariantInternal::get_float64_array(this)->size(), r_iter);
		case PACKED_STRING_ARRAY:
			return next_position((int)r_iter, VariantInternal::get_string_array(this)->size(), r_iter);
		case PACKED_VECTOR2_ARRAY:
			return next_position((int)r_iter, VariantInternal::get_vector2_array(this)->size(), r_iter);
		case PACKED_VECTOR3_ARRAY:
			return next_position((int)r_iter, VariantInternal::get_vector3_array(this)->size(), r_iter);
		case PACKED_COLOR_ARRAY:
			return next_position((int)r_iter, VariantInternal::get_color_array(this)->size(), r_iter);
		case PACKED_VECTOR4_ARRAY:
			return next_position((int)r_iter, VariantInternal::get_vector4_array(this)->size(), r_iter);
		default:
			break;
	}
	r_valid = false;
	return false;
}

Variant Variant::iter_get(const Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case VECTOR3:
		case VECTOR3I:
		case DICTIONARY:
			return r_iter;
		case OBJECT: {
			Object *obj = get_validated_object();
			if (obj == nullptr) {
				r_valid = false;
				return Variant();
			}
			const Variant *args[1] = { &r_iter };
			Callable::CallError ce;
			const Variant ret = obj->callp(CoreStringName(_iter_get), args, 1, ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				r_valid = false;
				return Variant();
			}
			return ret;
		}
		case STRING:
			return VariantInternal::get_string(this)->substr((int)r_iter, 1);
		case ARRAY: {
			const Array &array = *VariantInternal::get_array(this);
			const int pos = r_iter;
			if (pos < 0 || pos >= array.size()) {
				r_valid = false;
				return Variant();
			}
			return array.get(pos);
		}
		case PACKED_BYTE_ARRAY:
			return packed_iter_get(*VariantInternal::get_byte_array(this), (int)r_iter, r_valid);
		case PACKED_INT32_ARRAY:
			return packed_iter_get(*VariantInternal::get_int32_array(this), (int)r_iter, r_valid);
		case PACKED_INT64_ARRAY:
			return packed_iter_get(*VariantInternal::get_int64_array(this), (int64_t)r_iter, r_valid);
		case PACKED_FLOAT32_ARRAY:
			return packed_iter_get(*VariantInternal::get_float32_array(this), (int)r_iter, r_valid);
		case PACKED_FLOAT64_ARRAY:
			return packed_iter_get(*VariantInternal::get_float64_array(this), (int)r_iter, r_valid);
		case PACKED_STRING_ARRAY:
			return packed_iter_get(*VariantInternal::get_string_array(this), (int)r_iter, r_valid);
		case PACKED_VECTOR2_ARRAY:
			return packed_iter_get(*VariantInternal::get_vector2_array(this), (int)r_iter, r_valid);
		case PACKED_VECTOR3_ARRAY:
			return packed_iter_get(*VariantInternal::get_vector3_array(this), (int)r_iter, r_valid);
		case PACKED_COLOR_ARRAY:
			return packed_iter_get(*VariantInternal::get_color_array(this), (int)r_iter, r_valid);
		case PACKED_VECTOR4_ARRAY:
			return packed_iter_get(*VariantInternal::get_vector4_array(this), (int)r_iter, r_valid);
		default:
			break;
	}
	r_valid = false;
	return Variant();
}

/* Method look-ups */

bool Variant::has_method(const StringName &p_method) const {
	if (type == OBJECT) {
		Object *obj = get_validated_object();
		return obj != nullptr && obj->has_method(p_method);
	}
	return has_builtin_method(type, p_method);
}
