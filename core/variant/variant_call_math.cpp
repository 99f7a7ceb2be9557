// The methods of the math types, registered in a fixed type order; this file
// holds the vectors and rectangles.

#include "core/variant/builtin_method_binders.h"

void register_math_methods_vectors() {}

void register_builtin_methods_math() {
	register_math_methods_vectors();
	register_math_methods_vector4_to_color();
}
