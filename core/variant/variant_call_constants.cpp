// The constants and enumerations of the built-in types: the vector constants
// and the Axis enumeration of each vector type, the transforms', Basis's and
// Quaternion's identities and mirrors, the Plane constants, Projection's
// constants and its Planes enumeration, and the named colours. Types come in
// the order of the math library (vectors, 2D transform, 3D transform, Basis,
// Quaternion, Plane, Projection, Color); within a type, the order in which the
// math library lists them.

#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/variant/variant_call.h"

namespace {

// Every vector type numbers its axes the same way: the component index.
static_assert(Vector2::AXIS_Y == 1 && Vector2i::AXIS_Y == 1);
static_assert(Vector3::AXIS_Z == 2 && Vector3i::AXIS_Z == 2);
static_assert(Vector4::AXIS_W == 3 && Vector4i::AXIS_W == 3);

// The enumeration `Axis` of a vector type: AXIS_X .. one member per component.
void register_axis_enum(Variant::Type p_type, int p_components) {
	static const char *const axis_names[] = { "AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W" };
	const StringName axis_enum("Axis");
	for (int i = 0; i < p_components; i++) {
		register_builtin_enum_constant(p_type, axis_enum, axis_names[i], i);
	}
}

#define VALUE_CONSTANT(m_type, m_class, m_name) register_builtin_value_constant(Variant::m_type, #m_name, m_class::m_name)

void register_vector_constants() {
	register_axis_enum(Variant::VECTOR2, 2);
	VALUE_CONSTANT(VECTOR2, Vector2, ZERO);
	VALUE_CONSTANT(VECTOR2, Vector2, ONE);
	VALUE_CONSTANT(VECTOR2, Vector2, INF);
	VALUE_CONSTANT(VECTOR2, Vector2, LEFT);
	VALUE_CONSTANT(VECTOR2, Vector2, RIGHT);
	VALUE_CONSTANT(VECTOR2, Vector2, UP);
	VALUE_CONSTANT(VECTOR2, Vector2, DOWN);

	register_axis_enum(Variant::VECTOR2I, 2);
	VALUE_CONSTANT(VECTOR2I, Vector2i, ZERO);
	VALUE_CONSTANT(VECTOR2I, Vector2i, ONE);
	VALUE_CONSTANT(VECTOR2I, Vector2i, MIN);
	VALUE_CONSTANT(VECTOR2I, Vector2i, MAX);
	VALUE_CONSTANT(VECTOR2I, Vector2i, LEFT);
	VALUE_CONSTANT(VECTOR2I, Vector2i, RIGHT);
	VALUE_CONSTANT(VECTOR2I, Vector2i, UP);
	VALUE_CONSTANT(VECTOR2I, Vector2i, DOWN);

	register_axis_enum(Variant::VECTOR3, 3);
	VALUE_CONSTANT(VECTOR3, Vector3, ZERO);
	VALUE_CONSTANT(VECTOR3, Vector3, ONE);
	VALUE_CONSTANT(VECTOR3, Vector3, INF);
	VALUE_CONSTANT(VECTOR3, Vector3, LEFT);
	VALUE_CONSTANT(VECTOR3, Vector3, RIGHT);
	VALUE_CONSTANT(VECTOR3, Vector3, UP);
	VALUE_CONSTANT(VECTOR3, Vector3, DOWN);
	VALUE_CONSTANT(VECTOR3, Vector3, FORWARD);
	VALUE_CONSTANT(VECTOR3, Vector3, BACK);
	VALUE_CONSTANT(VECTOR3, Vector3, MODEL_LEFT);
	VALUE_CONSTANT(VECTOR3, Vector3, MODEL_RIGHT);
	VALUE_CONSTANT(VECTOR3, Vector3, MODEL_TOP);
	VALUE_CONSTANT(VECTOR3, Vector3, MODEL_BOTTOM);
	VALUE_CONSTANT(VECTOR3, Vector3, MODEL_FRONT);
	VALUE_CONSTANT(VECTOR3, Vector3, MODEL_REAR);

	register_axis_enum(Variant::VECTOR3I, 3);
	VALUE_CONSTANT(VECTOR3I, Vector3i, ZERO);
	VALUE_CONSTANT(VECTOR3I, Vector3i, ONE);
	VALUE_CONSTANT(VECTOR3I, Vector3i, MIN);
	VALUE_CONSTANT(VECTOR3I, Vector3i, MAX);
	VALUE_CONSTANT(VECTOR3I, Vector3i, LEFT);
	VALUE_CONSTANT(VECTOR3I, Vector3i, RIGHT);
	VALUE_CONSTANT(VECTOR3I, Vector3i, UP);
	VALUE_CONSTANT(VECTOR3I, Vector3i, DOWN);
	VALUE_CONSTANT(VECTOR3I, Vector3i, FORWARD);
	VALUE_CONSTANT(VECTOR3I, Vector3i, BACK);

	register_axis_enum(Variant::VECTOR4, 4);
	VALUE_CONSTANT(VECTOR4, Vector4, ZERO);
	VALUE_CONSTANT(VECTOR4, Vector4, ONE);
	VALUE_CONSTANT(VECTOR4, Vector4, INF);

	register_axis_enum(Variant::VECTOR4I, 4);
	VALUE_CONSTANT(VECTOR4I, Vector4i, ZERO);
	VALUE_CONSTANT(VECTOR4I, Vector4i, ONE);
	VALUE_CONSTANT(VECTOR4I, Vector4i, MIN);
	VALUE_CONSTANT(VECTOR4I, Vector4i, MAX);
}

void register_transform_constants() {
	VALUE_CONSTANT(TRANSFORM2D, Transform2D, IDENTITY);
	VALUE_CONSTANT(TRANSFORM2D, Transform2D, FLIP_X);
	VALUE_CONSTANT(TRANSFORM2D, Transform2D, FLIP_Y);

	VALUE_CONSTANT(TRANSFORM3D, Transform3D, IDENTITY);
	VALUE_CONSTANT(TRANSFORM3D, Transform3D, FLIP_X);
	VALUE_CONSTANT(TRANSFORM3D, Transform3D, FLIP_Y);
	VALUE_CONSTANT(TRANSFORM3D, Transform3D, FLIP_Z);

	VALUE_CONSTANT(BASIS, Basis, IDENTITY);
	VALUE_CONSTANT(BASIS, Basis, FLIP_X);
	VALUE_CONSTANT(BASIS, Basis, FLIP_Y);
	VALUE_CONSTANT(BASIS, Basis, FLIP_Z);

	VALUE_CONSTANT(QUATERNION, Quaternion, IDENTITY);
}

void register_plane_and_projection_constants() {
	VALUE_CONSTANT(PLANE, Plane, PLANE_YZ);
	VALUE_CONSTANT(PLANE, Plane, PLANE_XZ);
	VALUE_CONSTANT(PLANE, Plane, PLANE_XY);

	VALUE_CONSTANT(PROJECTION, Projection, IDENTITY);
	VALUE_CONSTANT(PROJECTION, Projection, ZERO);
	const StringName planes_enum("Planes");
	register_builtin_enum_constant(Variant::PROJECTION, planes_enum, "PLANE_NEAR", Projection::PLANE_NEAR);
	register_builtin_enum_constant(Variant::PROJECTION, planes_enum, "PLANE_FAR", Projection::PLANE_FAR);
	register_builtin_enum_constant(Variant::PROJECTION, planes_enum, "PLANE_LEFT", Projection::PLANE_LEFT);
	register_builtin_enum_constant(Variant::PROJECTION, planes_enum, "PLANE_TOP", Projection::PLANE_TOP);
	register_builtin_enum_constant(Variant::PROJECTION, planes_enum, "PLANE_RIGHT", Projection::PLANE_RIGHT);
	register_builtin_enum_constant(Variant::PROJECTION, planes_enum, "PLANE_BOTTOM", Projection::PLANE_BOTTOM);
}

#undef VALUE_CONSTANT

// The named colours, in the order of the colour table (ALICE_BLUE first).
void register_color_constants() {
	const int count = Color::get_named_color_count();
	for (int i = 0; i < count; i++) {
		register_builtin_value_constant(Variant::COLOR, Color::get_named_color_name(i), Color::get_named_color(i));
	}
}

} // namespace

void register_builtin_constants() {
	register_vector_constants();
	register_transform_constants();
	register_plane_and_projection_constants();
	register_color_constants();
}
