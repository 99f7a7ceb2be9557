// The method tables of the ten packed arrays: the get and set block that
// follows Array's rows, then one section per packed type with the methods
// every packed array has, their earlier signatures and, for PackedByteArray,
// its own rows.

#include "core/variant/builtin_method_binders.h"
#include "core/variant/packed_array_byte_view.h"

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"

#include <cstring>

// The method rows are split over several files, but their reports name the
// one method-call unit as their source.
#define PACKED_CALL_SOURCE "core/variant/variant_call.cpp"

#define PACKED_CALL_FAIL_INDEX_V(m_index, m_size, m_retval)                                                                \
	if (_err_index_out_of_range(m_index, m_size)) [[unlikely]] {                                                           \
		_err_print_index_error(FUNCTION_STR, PACKED_CALL_SOURCE, __LINE__, (int64_t)(m_index), (int64_t)(m_size), _STR(m_index), _STR(m_size)); \
		return m_retval;                                                                                                   \
	} else                                                                                                                 \
		((void)0)

namespace {

// Element access by position, one pair per type so that each report names its
// own accessor: no counting from the end, an index report and the element
// type's default value (opaque black for a colour) outside the array.
#define PACKED_ELEMENT_ACCESS(m_type, m_elem)                                                  \
	m_elem func_##m_type##_get(const Vector<m_elem> &p_self, int64_t p_index) {                \
		const Vector<m_elem> *p_instance = &p_self;                                            \
		PACKED_CALL_FAIL_INDEX_V(p_index, p_instance->size(), m_elem());                       \
		return p_instance->get(p_index);                                                       \
	}                                                                                          \
	void func_##m_type##_set(Vector<m_elem> *p_instance, int64_t p_index, const m_elem &p_value) { \
		PACKED_CALL_FAIL_INDEX_V(p_index, p_instance->size(), );                               \
		p_instance->set(p_index, p_value);                                                     \
	}

PACKED_ELEMENT_ACCESS(PackedByteArray, uint8_t)
PACKED_ELEMENT_ACCESS(PackedInt32Array, int32_t)
PACKED_ELEMENT_ACCESS(PackedInt64Array, int64_t)
PACKED_ELEMENT_ACCESS(PackedFloat32Array, float)
PACKED_ELEMENT_ACCESS(PackedFloat64Array, double)
PACKED_ELEMENT_ACCESS(PackedStringArray, String)
PACKED_ELEMENT_ACCESS(PackedVector2Array, Vector2)
PACKED_ELEMENT_ACCESS(PackedVector3Array, Vector3)
PACKED_ELEMENT_ACCESS(PackedColorArray, Color)
PACKED_ELEMENT_ACCESS(PackedVector4Array, Vector4)

#undef PACKED_ELEMENT_ACCESS

// The elements as bytes (see packed_array_byte_view.h); strings take the
// overload of their own.
template <typename T>
PackedByteArray packed_to_byte_array(const Vector<T> &p_self) {
	return packed_array_to_byte_array(p_self);
}

// The earlier signatures of duplicate and bsearch, which were not const:
// same results as the current methods.
template <typename T>
Vector<T> packed_duplicate_compat(Vector<T> *p_self) {
	return p_self->duplicate();
}

template <typename T>
int64_t packed_bsearch_compat(Vector<T> *p_self, const T &p_value, bool p_before) {
	return p_self->bsearch(p_value, p_before);
}

// An earlier signature of a method the type already has; found only by hash.
template <auto F>
void bind_builtin_compat_method(const StringName &p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	using Sig = builtin_bind::MethodSig<decltype(F)>;
	using W = typename builtin_bind::WrapperOf<F, false, decltype(F)>::type;
	register_builtin_compat_method(builtin_bind::type_of<typename Sig::Receiver>(), p_name, W::make_info(p_defaults, Sig::IS_CONST, false));
}

// The section of one packed type: the common methods in their order, the
// earlier signatures after the current duplicate, the searches, and then the
// type's own rows (PackedByteArray, which also has no byte view).
template <typename T>
void register_packed_section(void (*p_own_rows)() = nullptr) {
	using V = Vector<T>;
	constexpr bool IS_BYTES = std::is_same_v<T, uint8_t>;

	bind_builtin_method<&V::size>("size");
	bind_builtin_method<&V::is_empty>("is_empty");
	bind_builtin_method<static_cast<bool (V::*)(const T &)>(&V::push_back)>("push_back");
	bind_builtin_method<static_cast<bool (V::*)(const T &)>(&V::append)>("append");
	bind_builtin_method<&V::append_array>("append_array");
	bind_builtin_method<&V::remove_at>("remove_at");
	bind_builtin_method<static_cast<Error (V::*)(typename V::Size, const T &)>(&V::insert)>("insert");
	bind_builtin_method<&V::fill>("fill");
	bind_builtin_method<&V::resize>("resize");
	bind_builtin_method<&V::clear>("clear");
	bind_builtin_method<&V::has>("has");
	bind_builtin_method<&V::reverse>("reverse");
	bind_builtin_method<&V::slice>("slice", make_default_arguments(INT32_MAX));
	if constexpr (!IS_BYTES) {
		bind_builtin_method<&packed_to_byte_array<T>>("to_byte_array");
	}
	bind_builtin_method<static_cast<void (V::*)()>(&V::sort)>("sort");
	bind_builtin_method<&V::bsearch>("bsearch", make_default_arguments(true));
	bind_builtin_method<&V::duplicate>("duplicate");

	bind_builtin_compat_method<&packed_duplicate_compat<T>>("duplicate");
	bind_builtin_compat_method<&packed_bsearch_compat<T>>("bsearch", make_default_arguments(true));

	bind_builtin_method<&V::find>("find", make_default_arguments(0));
	bind_builtin_method<&V::rfind>("rfind", make_default_arguments(-1));
	bind_builtin_method<&V::count>("count");
	bind_builtin_method<&V::erase>("erase");

	if (p_own_rows) {
		p_own_rows();
	}
}

} // namespace

void register_builtin_methods_packed_arrays() {
	// get, then set, for the ten types in the alphabetical order of their names.
	bind_builtin_method<&func_PackedByteArray_get>("get");
	bind_builtin_method<&func_PackedColorArray_get>("get");
	bind_builtin_method<&func_PackedFloat32Array_get>("get");
	bind_builtin_method<&func_PackedFloat64Array_get>("get");
	bind_builtin_method<&func_PackedInt32Array_get>("get");
	bind_builtin_method<&func_PackedInt64Array_get>("get");
	bind_builtin_method<&func_PackedStringArray_get>("get");
	bind_builtin_method<&func_PackedVector2Array_get>("get");
	bind_builtin_method<&func_PackedVector3Array_get>("get");
	bind_builtin_method<&func_PackedVector4Array_get>("get");

	bind_builtin_method<&func_PackedByteArray_set>("set");
	bind_builtin_method<&func_PackedColorArray_set>("set");
	bind_builtin_method<&func_PackedFloat32Array_set>("set");
	bind_builtin_method<&func_PackedFloat64Array_set>("set");
	bind_builtin_method<&func_PackedInt32Array_set>("set");
	bind_builtin_method<&func_PackedInt64Array_set>("set");
	bind_builtin_method<&func_PackedStringArray_set>("set");
	bind_builtin_method<&func_PackedVector2Array_set>("set");
	bind_builtin_method<&func_PackedVector3Array_set>("set");
	bind_builtin_method<&func_PackedVector4Array_set>("set");

	// One section per type, in type-number order.
	register_packed_section<uint8_t>(&register_builtin_methods_packed_byte_array);
	register_packed_section<int32_t>();
	register_packed_section<int64_t>();
	register_packed_section<float>();
	register_packed_section<double>();
	register_packed_section<String>();
	register_packed_section<Vector2>();
	register_packed_section<Vector3>();
	register_packed_section<Color>();
	register_packed_section<Vector4>();
}
