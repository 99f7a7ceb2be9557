#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

/* Duplication of values */

Variant Variant::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, DEEP_DUPLICATE_NONE, 0);
}

Variant Variant::recursive_duplicate(bool p_deep, ResourceDeepDuplicateMode p_deep_subresources_mode, int recursion_count) const {
	switch (type) {
		case OBJECT:
			// A resource held here is duplicated once resources exist; every
			// other object is shared.
			return *this;
		case DICTIONARY:
			return operator Dictionary().recursive_duplicate(p_deep, p_deep_subresources_mode, recursion_count);
		case ARRAY:
			return operator Array().recursive_duplicate(p_deep, p_deep_subresources_mode, recursion_count);
		// A holder of its own, whose buffer stays shared until either side writes.
		case PACKED_BYTE_ARRAY:
			return operator PackedByteArray();
		case PACKED_INT32_ARRAY:
			return operator PackedInt32Array();
		case PACKED_INT64_ARRAY:
			return operator PackedInt64Array();
		case PACKED_FLOAT32_ARRAY:
			return operator PackedFloat32Array();
		case PACKED_FLOAT64_ARRAY:
			return operator PackedFloat64Array();
		case PACKED_STRING_ARRAY:
			return operator PackedStringArray();
		case PACKED_VECTOR2_ARRAY:
			return operator PackedVector2Array();
		case PACKED_VECTOR3_ARRAY:
			return operator PackedVector3Array();
		case PACKED_COLOR_ARRAY:
			return operator PackedColorArray();
		case PACKED_VECTOR4_ARRAY:
			return operator PackedVector4Array();
		default:
			return *this;
	}
}
