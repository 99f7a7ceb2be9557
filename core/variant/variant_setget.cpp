#include "core/io/resource.h"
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
		case OBJECT: {
			// A resource is copied when it is the value being duplicated, or
			// inside containers when a deep mode asks for its sub-resources;
			// every other object is shared.
			if (p_deep_subresources_mode == DEEP_DUPLICATE_NONE && recursion_count > 0) {
				return *this;
			}
			const Resource *res = Object::cast_to<Resource>(get_validated_object());
			if (!res) {
				return *this;
			}
			return Variant(res->duplicate_from_value(p_deep, (Resource::DeepDuplicateMode)p_deep_subresources_mode, recursion_count).ptr());
		}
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
