// The methods of Vector4, Vector4i, Plane, Quaternion and Color.

#include "core/variant/builtin_method_binders.h"

void register_math_methods_vector4_to_color() {}
