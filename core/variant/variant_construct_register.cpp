#include "core/variant/variant_construct.h"

#include <initializer_list>

// The argument names of one constructor, in argument order.
static Vector<String> sarray(std::initializer_list<const char *> p_names) {
	Vector<String> names;
	names.resize((int64_t)p_names.size());
	String *w = names.ptrw();
	for (const char *name : p_names) {
		*w++ = String(name);
	}
	return names;
}

// Appends the constructor kind T to the list of the type it builds.
template <typename T>
static void add_constructor(const Vector<String> &arg_names) {
	ERR_FAIL_COND_MSG(arg_names.size() != T::get_argument_count(), vformat("Argument names size mismatch for '%s'.", Variant::get_type_name(T::get_base_type())));

	VariantConstructData cd;
	cd.construct = T::construct;
	cd.validated_construct = T::validated_construct;
	cd.ptr_construct = T::ptr_construct;
	cd.get_argument_type = T::get_argument_type;
	cd.argument_count = T::get_argument_count();
	cd.arg_names = arg_names;
	variant_construct_append(T::get_base_type(), cd);
}

// The constructors of every built-in type; within a type the order of the
// calls is the constructor index, which compiled scripts and extensions use.
void Variant::_register_variant_constructors() {
	add_constructor<VariantConstructNoArgsNil>(sarray({}));
	add_constructor<VariantConstructorNil>(sarray({ "from" }));

	add_constructor<VariantConstructNoArgs<bool>>(sarray({}));
	add_constructor<VariantConstructor<bool, bool>>(sarray({ "from" }));
	add_constructor<VariantConstructor<bool, int64_t>>(sarray({ "from" }));
	add_constructor<VariantConstructor<bool, double>>(sarray({ "from" }));

	add_constructor<VariantConstructNoArgs<int64_t>>(sarray({}));
	add_constructor<VariantConstructor<int64_t, int64_t>>(sarray({ "from" }));
	add_constructor<VariantConstructor<int64_t, double>>(sarray({ "from" }));
	add_constructor<VariantConstructor<int64_t, bool>>(sarray({ "from" }));
	add_constructor<VariantConstructorFromString<int64_t>>(sarray({ "from" }));

	add_constructor<VariantConstructNoArgs<double>>(sarray({}));
	add_constructor<VariantConstructor<double, double>>(sarray({ "from" }));
	add_constructor<VariantConstructor<double, int64_t>>(sarray({ "from" }));
	add_constructor<VariantConstructor<double, bool>>(sarray({ "from" }));
	add_constructor<VariantConstructorFromString<double>>(sarray({ "from" }));

	add_constructor<VariantConstructNoArgs<String>>(sarray({}));
	add_constructor<VariantConstructor<String, String>>(sarray({ "from" }));
	add_constructor<VariantConstructor<String, StringName>>(sarray({ "from" }));
	add_constructor<VariantConstructor<String, NodePath>>(sarray({ "from" }));

	add_constructor<VariantConstructNoArgs<Vector2>>(sarray({}));
	add_constructor<VariantConstructor<Vector2, Vector2>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Vector2, Vector2i>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Vector2, double, double>>(sarray({ "x", "y" }));

	add_constructor<VariantConstructNoArgs<Vector2i>>(sarray({}));
	add_constructor<VariantConstructor<Vector2i, Vector2i>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Vector2i, Vector2>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Vector2i, int64_t, int64_t>>(sarray({ "x", "y" }));

	add_constructor<VariantConstructNoArgs<Rect2>>(sarray({}));
	add_constructor<VariantConstructor<Rect2, Rect2>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Rect2, Rect2i>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Rect2, Vector2, Vector2>>(sarray({ "position", "size" }));
	add_constructor<VariantConstructor<Rect2, double, double, double, double>>(sarray({ "x", "y", "width", "height" }));

	add_constructor<VariantConstructNoArgs<Rect2i>>(sarray({}));
	add_constructor<VariantConstructor<Rect2i, Rect2i>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Rect2i, Rect2>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Rect2i, Vector2i, Vector2i>>(sarray({ "position", "size" }));
	add_constructor<VariantConstructor<Rect2i, int64_t, int64_t, int64_t, int64_t>>(sarray({ "x", "y", "width", "height" }));

	add_constructor<VariantConstructNoArgs<Vector3>>(sarray({}));
	add_constructor<VariantConstructor<Vector3, Vector3>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Vector3, Vector3i>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Vector3, double, double, double>>(sarray({ "x", "y", "z" }));

	add_constructor<VariantConstructNoArgs<Vector3i>>(sarray({}));
	add_constructor<VariantConstructor<Vector3i, Vector3i>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Vector3i, Vector3>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Vector3i, int64_t, int64_t, int64_t>>(sarray({ "x", "y", "z" }));

	add_constructor<VariantConstructNoArgs<Vector4>>(sarray({}));
	add_constructor<VariantConstructor<Vector4, Vector4>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Vector4, Vector4i>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Vector4, double, double, double, double>>(sarray({ "x", "y", "z", "w" }));

	add_constructor<VariantConstructNoArgs<Vector4i>>(sarray({}));
	add_constructor<VariantConstructor<Vector4i, Vector4i>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Vector4i, Vector4>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Vector4i, int64_t, int64_t, int64_t, int64_t>>(sarray({ "x", "y", "z", "w" }));

	add_constructor<VariantConstructNoArgs<Transform2D>>(sarray({}));
	add_constructor<VariantConstructor<Transform2D, Transform2D>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Transform2D, double, Vector2>>(sarray({ "rotation", "position" }));
	add_constructor<VariantConstructor<Transform2D, double, Vector2, double, Vector2>>(sarray({ "rotation", "scale", "skew", "position" }));
	add_constructor<VariantConstructor<Transform2D, Vector2, Vector2, Vector2>>(sarray({ "x_axis", "y_axis", "origin" }));

	add_constructor<VariantConstructNoArgs<Plane>>(sarray({}));
	add_constructor<VariantConstructor<Plane, Plane>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Plane, Vector3>>(sarray({ "normal" }));
	add_constructor<VariantConstructor<Plane, Vector3, double>>(sarray({ "normal", "d" }));
	add_constructor<VariantConstructor<Plane, Vector3, Vector3>>(sarray({ "normal", "point" }));
	add_constructor<VariantConstructor<Plane, Vector3, Vector3, Vector3>>(sarray({ "point1", "point2", "point3" }));
	add_constructor<VariantConstructor<Plane, double, double, double, double>>(sarray({ "a", "b", "c", "d" }));

	add_constructor<VariantConstructNoArgs<Quaternion>>(sarray({}));
	add_constructor<VariantConstructor<Quaternion, Quaternion>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Quaternion, Basis>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Quaternion, Vector3, double>>(sarray({ "axis", "angle" }));
	add_constructor<VariantConstructor<Quaternion, Vector3, Vector3>>(sarray({ "arc_from", "arc_to" }));
	add_constructor<VariantConstructor<Quaternion, double, double, double, double>>(sarray({ "x", "y", "z", "w" }));

	add_constructor<VariantConstructNoArgs<::AABB>>(sarray({}));
	add_constructor<VariantConstructor<::AABB, ::AABB>>(sarray({ "from" }));
	add_constructor<VariantConstructor<::AABB, Vector3, Vector3>>(sarray({ "position", "size" }));

	add_constructor<VariantConstructNoArgs<Basis>>(sarray({}));
	add_constructor<VariantConstructor<Basis, Basis>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Basis, Quaternion>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Basis, Vector3, double>>(sarray({ "axis", "angle" }));
	add_constructor<VariantConstructor<Basis, Vector3, Vector3, Vector3>>(sarray({ "x_axis", "y_axis", "z_axis" }));

	add_constructor<VariantConstructNoArgs<Transform3D>>(sarray({}));
	add_constructor<VariantConstructor<Transform3D, Transform3D>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Transform3D, Basis, Vector3>>(sarray({ "basis", "origin" }));
	add_constructor<VariantConstructor<Transform3D, Vector3, Vector3, Vector3, Vector3>>(sarray({ "x_axis", "y_axis", "z_axis", "origin" }));
	add_constructor<VariantConstructor<Transform3D, Projection>>(sarray({ "from" }));

	add_constructor<VariantConstructNoArgs<Projection>>(sarray({}));
	add_constructor<VariantConstructor<Projection, Projection>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Projection, Transform3D>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Projection, Vector4, Vector4, Vector4, Vector4>>(sarray({ "x_axis", "y_axis", "z_axis", "w_axis" }));

	add_constructor<VariantConstructNoArgs<Color>>(sarray({}));
	add_constructor<VariantConstructor<Color, Color>>(sarray({ "from" }));
	add_constructor<VariantConstructor<Color, Color, double>>(sarray({ "from", "alpha" }));
	add_constructor<VariantConstructor<Color, double, double, double>>(sarray({ "r", "g", "b" }));
	add_constructor<VariantConstructor<Color, double, double, double, double>>(sarray({ "r", "g", "b", "a" }));
	add_constructor<VariantConstructor<Color, String>>(sarray({ "code" }));
	add_constructor<VariantConstructor<Color, String, double>>(sarray({ "code", "alpha" }));

	add_constructor<VariantConstructNoArgs<StringName>>(sarray({}));
	add_constructor<VariantConstructor<StringName, StringName>>(sarray({ "from" }));
	add_constructor<VariantConstructor<StringName, String>>(sarray({ "from" }));

	add_constructor<VariantConstructNoArgs<NodePath>>(sarray({}));
	add_constructor<VariantConstructor<NodePath, NodePath>>(sarray({ "from" }));
	add_constructor<VariantConstructor<NodePath, String>>(sarray({ "from" }));

	add_constructor<VariantConstructNoArgs<::RID>>(sarray({}));
	add_constructor<VariantConstructor<::RID, ::RID>>(sarray({ "from" }));

	add_constructor<VariantConstructNoArgsObject>(sarray({}));
	add_constructor<VariantConstructorObject>(sarray({ "from" }));
	add_constructor<VariantConstructorNilObject>(sarray({ "from" }));

	add_constructor<VariantConstructNoArgs<Callable>>(sarray({}));
	add_constructor<VariantConstructor<Callable, Callable>>(sarray({ "from" }));
	add_constructor<VariantConstructorCallableArgs>(sarray({ "object", "method" }));

	add_constructor<VariantConstructNoArgs<Signal>>(sarray({}));
	add_constructor<VariantConstructor<Signal, Signal>>(sarray({ "from" }));
	add_constructor<VariantConstructorSignalArgs>(sarray({ "object", "signal" }));

	add_constructor<VariantConstructNoArgs<Dictionary>>(sarray({}));
	add_constructor<VariantConstructor<Dictionary, Dictionary>>(sarray({ "from" }));
	add_constructor<VariantConstructorTypedDictionary>(sarray({ "base", "key_type", "key_class_name", "key_script", "value_type", "value_class_name", "value_script" }));

	add_constructor<VariantConstructNoArgs<Array>>(sarray({}));
	add_constructor<VariantConstructor<Array, Array>>(sarray({ "from" }));
	add_constructor<VariantConstructorTypedArray>(sarray({ "base", "type", "class_name", "script" }));
	add_constructor<VariantConstructorToArray<PackedByteArray>>(sarray({ "from" }));
	add_constructor<VariantConstructorToArray<PackedInt32Array>>(sarray({ "from" }));
	add_constructor<VariantConstructorToArray<PackedInt64Array>>(sarray({ "from" }));
	add_constructor<VariantConstructorToArray<PackedFloat32Array>>(sarray({ "from" }));
	add_constructor<VariantConstructorToArray<PackedFloat64Array>>(sarray({ "from" }));
	add_constructor<VariantConstructorToArray<PackedStringArray>>(sarray({ "from" }));
	add_constructor<VariantConstructorToArray<PackedVector2Array>>(sarray({ "from" }));
	add_constructor<VariantConstructorToArray<PackedVector3Array>>(sarray({ "from" }));
	add_constructor<VariantConstructorToArray<PackedColorArray>>(sarray({ "from" }));
	add_constructor<VariantConstructorToArray<PackedVector4Array>>(sarray({ "from" }));

	// Each packed array type: empty, copy, and from an Array.
#define PACKED_CONSTRUCTORS(m_type)                                                \
	add_constructor<VariantConstructNoArgs<m_type>>(sarray({}));                   \
	add_constructor<VariantConstructor<m_type, m_type>>(sarray({ "from" }));       \
	add_constructor<VariantConstructorFromArray<m_type>>(sarray({ "from" }));

	PACKED_CONSTRUCTORS(PackedByteArray)
	PACKED_CONSTRUCTORS(PackedInt32Array)
	PACKED_CONSTRUCTORS(PackedInt64Array)
	PACKED_CONSTRUCTORS(PackedFloat32Array)
	PACKED_CONSTRUCTORS(PackedFloat64Array)
	PACKED_CONSTRUCTORS(PackedStringArray)
	PACKED_CONSTRUCTORS(PackedVector2Array)
	PACKED_CONSTRUCTORS(PackedVector3Array)
	PACKED_CONSTRUCTORS(PackedColorArray)
	PACKED_CONSTRUCTORS(PackedVector4Array)

#undef PACKED_CONSTRUCTORS
}
