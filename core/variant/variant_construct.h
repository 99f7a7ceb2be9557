#pragma once

// The constructor kinds of the built-in value types. Each kind is a class
// without data whose four static operations build one value in three call
// forms:
// - construct: from Variant arguments, with a call-error record;
// - validated_construct: from Variant arguments whose types are exactly the
//   declared ones (nothing is checked);
// - ptr_construct: from plain values in raw memory into uninitialised storage;
// and answer the declared type of each argument (get_argument_type).
//
// The result given to construct and validated_construct is never one of the
// arguments: the result is prepared before the arguments are read.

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
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

#include <utility>

// One constructor as the constructor table stores it.
struct VariantConstructData {
	void (*construct)(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) = nullptr;
	Variant::ValidatedConstructor validated_construct = nullptr;
	Variant::PTRConstructor ptr_construct = nullptr;
	Variant::Type (*get_argument_type)(int) = nullptr;
	int argument_count = 0;
	Vector<String> arg_names;
};

// Appends a constructor to the list of its type (registration only).
void variant_construct_append(Variant::Type p_type, const VariantConstructData &p_data);

/* Helpers shared by the kinds. */

// A plain value of the pointer form: read from an argument, constructed into
// uninitialised storage. A bool is one byte; any non-zero byte reads as true.
template <typename T>
struct VariantConstructPtrArg {
	static _FORCE_INLINE_ const T &read(const void *p_ptr) { return *reinterpret_cast<const T *>(p_ptr); }
	static _FORCE_INLINE_ void construct(void *p_ptr, const T &p_value) { memnew_placement(p_ptr, T(p_value)); }
};

template <>
struct VariantConstructPtrArg<bool> {
	static _FORCE_INLINE_ bool read(const void *p_ptr) { return *reinterpret_cast<const uint8_t *>(p_ptr) != 0; }
	static _FORCE_INLINE_ void construct(void *p_ptr, bool p_value) { *reinterpret_cast<uint8_t *>(p_ptr) = p_value ? 1 : 0; }
};

// The conversion of a general argument to a declared type.
template <typename T>
struct VariantConstructCast {
	static _FORCE_INLINE_ T cast(const Variant &p_value) { return p_value.operator T(); }
};

template <>
struct VariantConstructCast<bool> {
	static _FORCE_INLINE_ bool cast(const Variant &p_value) { return p_value.booleanize(); }
};

// The default value of a type, as the no-argument constructors store it.
template <typename T>
struct VariantConstructDefault {
	static _FORCE_INLINE_ T value() { return T(); }
};

template <>
struct VariantConstructDefault<Color> {
	static _FORCE_INLINE_ Color value() { return Color(0, 0, 0, 1); } // Opaque black.
};

// Makes the result hold T's type: a result of that type keeps its payload
// (and pooled block) to be overwritten; anything else is released and
// replaced by T's default.
template <typename T>
struct VariantConstructPrepare {
	static _FORCE_INLINE_ void prepare(Variant *r_ret) { VariantTypeChanger<T>::change(r_ret); }
};

// A packed array result always gets a new holder: the old one may be shared
// with other values, which keep their elements.
template <typename E>
struct VariantConstructPrepare<Vector<E>> {
	static _FORCE_INLINE_ void prepare(Variant *r_ret) { VariantInternal::initialize(r_ret, VariantGetInternalPtr<Vector<E>>::type); }
};

// Builds T from the converted arguments. The plain constructor of T serves
// most rows; the rows that need more are specialised below.
template <typename T, typename... P>
struct VariantConstructValue {
	static _FORCE_INLINE_ T make(const P &...p_args) { return T(p_args...); }
};

template <>
struct VariantConstructValue<int64_t, double> {
	// Truncated toward zero, saturating at the 64-bit range; NaN gives 0.
	static _FORCE_INLINE_ int64_t make(double p_value) { return Math::to_int64_saturated(p_value); }
};

template <>
struct VariantConstructValue<Quaternion, Basis> {
	static _FORCE_INLINE_ Quaternion make(const Basis &p_basis) { return p_basis.get_quaternion(); }
};

template <>
struct VariantConstructValue<Basis, Quaternion> {
	static _FORCE_INLINE_ Basis make(const Quaternion &p_quaternion) {
		Basis b;
		b.set_quaternion(p_quaternion);
		return b;
	}
};

template <>
struct VariantConstructValue<Basis, Vector3, double> {
	static _FORCE_INLINE_ Basis make(const Vector3 &p_axis, double p_angle) {
		Basis b;
		b.set_axis_angle(p_axis, (real_t)p_angle);
		return b;
	}
};

// The colour of a text code: an HTML code when valid, else a colour name
// (an unknown name is reported and gives opaque black).
Color variant_construct_color_from_code(const String &p_code);

template <>
struct VariantConstructValue<Color, String> {
	static _FORCE_INLINE_ Color make(const String &p_code) { return variant_construct_color_from_code(p_code); }
};

template <>
struct VariantConstructValue<Color, String, double> {
	static _FORCE_INLINE_ Color make(const String &p_code, double p_alpha) {
		Color c = variant_construct_color_from_code(p_code);
		c.a = (float)p_alpha;
		return c;
	}
};

// Records that argument p_argument should have been of type p_expected.
_FORCE_INLINE_ void variant_construct_argument_error(Callable::CallError &r_error, int p_argument, Variant::Type p_expected) {
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
}

// What a kind without arguments declares: the type it builds.
template <Variant::Type BASE>
struct VariantConstructNoArgsSignature {
	static int get_argument_count() { return 0; }
	static Variant::Type get_argument_type(int p_arg) { return Variant::NIL; }
	static Variant::Type get_base_type() { return BASE; }
};

// What a kind with one argument declares: the argument's type (the answer for
// any index) and the type it builds.
template <Variant::Type ARG, Variant::Type BASE>
struct VariantConstructOneArgSignature {
	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int p_arg) { return ARG; }
	static Variant::Type get_base_type() { return BASE; }
};

// The three call forms of a kind whose bodies are in variant_construct.cpp.
#define VARIANT_CONSTRUCT_OUT_OF_LINE                                                            \
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error); \
	static void validated_construct(Variant *r_ret, const Variant **p_args);                     \
	static void ptr_construct(void *base, const void **p_args);

/* The shared kinds. */

// The default value of T, no arguments.
template <typename T>
class VariantConstructNoArgs : public VariantConstructNoArgsSignature<VariantGetInternalPtr<T>::type> {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		VariantConstructPrepare<T>::prepare(&r_ret);
		*VariantGetInternalPtr<T>::get_ptr(&r_ret) = VariantConstructDefault<T>::value();
		r_error.error = Callable::CallError::CALL_OK;
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		VariantConstructPrepare<T>::prepare(r_ret);
		*VariantGetInternalPtr<T>::get_ptr(r_ret) = VariantConstructDefault<T>::value();
	}

	static void ptr_construct(void *base, const void **p_args) {
		VariantConstructPtrArg<T>::construct(base, VariantConstructDefault<T>::value());
	}
};

template <typename Indices, typename T, typename... P>
class VariantConstructorImpl;

template <size_t... I, typename T, typename... P>
class VariantConstructorImpl<std::index_sequence<I...>, T, P...> {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		VariantConstructPrepare<T>::prepare(&r_ret);
		*VariantGetInternalPtr<T>::get_ptr(&r_ret) = VariantConstructValue<T, P...>::make(VariantConstructCast<P>::cast(*p_args[I])...);
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		VariantConstructPrepare<T>::prepare(r_ret);
		*VariantGetInternalPtr<T>::get_ptr(r_ret) = VariantConstructValue<T, P...>::make(*VariantGetInternalPtr<P>::get_ptr(p_args[I])...);
	}

	static void ptr_construct(void *base, const void **p_args) {
		VariantConstructPtrArg<T>::construct(base, VariantConstructValue<T, P...>::make(VariantConstructPtrArg<P>::read(p_args[I])...));
	}

	static int get_argument_count() { return (int)sizeof...(P); }
	static Variant::Type get_argument_type(int p_arg) {
		static constexpr Variant::Type types[] = { VariantGetInternalPtr<P>::type... };
		if (p_arg < 0 || p_arg >= (int)sizeof...(P)) {
			return Variant::NIL;
		}
		return types[p_arg];
	}
	static Variant::Type get_base_type() { return VariantGetInternalPtr<T>::type; }
};

// T from arguments of the declared types P (1 to 4): the copy constructor,
// the converting constructors and the component constructors.
template <typename T, typename... P>
class VariantConstructor : public VariantConstructorImpl<std::index_sequence_for<P...>, T, P...> {
	static_assert(sizeof...(P) >= 1 && sizeof...(P) <= 4);
};

/* Nil. */

// Nil, no arguments.
class VariantConstructNoArgsNil : public VariantConstructNoArgsSignature<Variant::NIL> {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		VariantInternal::clear(&r_ret);
		r_error.error = Callable::CallError::CALL_OK;
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		VariantInternal::clear(r_ret);
	}

	static void ptr_construct(void *base, const void **p_args) {
		ERR_FAIL_MSG("Cannot ptrcall nil constructor");
	}
};

// Nil from one argument, which must be nil.
class VariantConstructorNil : public VariantConstructOneArgSignature<Variant::NIL, Variant::NIL> {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			variant_construct_argument_error(r_error, 0, Variant::NIL);
			return;
		}
		r_error.error = Callable::CallError::CALL_OK;
		VariantInternal::clear(&r_ret);
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		VariantInternal::clear(r_ret);
	}

	static void ptr_construct(void *base, const void **p_args) {
		memnew_placement(base, Variant());
	}
};

/* Numbers from text. */

template <typename T>
struct VariantConstructParse;

template <>
struct VariantConstructParse<int64_t> {
	static _FORCE_INLINE_ int64_t parse(const String &p_text) { return p_text.to_int(); }
};

template <>
struct VariantConstructParse<double> {
	static _FORCE_INLINE_ double parse(const String &p_text) { return p_text.to_float(); }
};

// An int or float parsed from a String (or a StringName).
template <typename T>
class VariantConstructorFromString : public VariantConstructOneArgSignature<Variant::STRING, VariantGetInternalPtr<T>::type> {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (!p_args[0]->is_string()) {
			variant_construct_argument_error(r_error, 0, Variant::STRING);
			return;
		}
		VariantConstructPrepare<T>::prepare(&r_ret);
		const String text = p_args[0]->operator String();
		*VariantGetInternalPtr<T>::get_ptr(&r_ret) = VariantConstructParse<T>::parse(text);
		// A success never leaves a failure code from an earlier call behind.
		r_error.error = Callable::CallError::CALL_OK;
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		VariantConstructPrepare<T>::prepare(r_ret);
		*VariantGetInternalPtr<T>::get_ptr(r_ret) = VariantConstructParse<T>::parse(*VariantGetInternalPtr<String>::get_ptr(p_args[0]));
	}

	static void ptr_construct(void *base, const void **p_args) {
		VariantConstructPtrArg<T>::construct(base, VariantConstructParse<T>::parse(VariantConstructPtrArg<String>::read(p_args[0])));
	}
};

/* Object references. The bodies are in variant_construct.cpp. */

// The null object reference, no arguments.
class VariantConstructNoArgsObject : public VariantConstructNoArgsSignature<Variant::OBJECT> {
public:
	VARIANT_CONSTRUCT_OUT_OF_LINE
};

// A reference to the argument's object; nil gives the null reference.
class VariantConstructorObject : public VariantConstructOneArgSignature<Variant::OBJECT, Variant::OBJECT> {
public:
	VARIANT_CONSTRUCT_OUT_OF_LINE
};

// The null object reference from one argument, which must be nil.
class VariantConstructorNilObject : public VariantConstructOneArgSignature<Variant::NIL, Variant::OBJECT> {
public:
	VARIANT_CONSTRUCT_OUT_OF_LINE
};

/* Callables and signals of an object. */

// A standard Callable or a Signal (T): a method or signal (argument 1) of an
// object (argument 0).
template <typename T>
class VariantConstructorObjectMember {
public:
	VARIANT_CONSTRUCT_OUT_OF_LINE

	static int get_argument_count() { return 2; }
	static Variant::Type get_argument_type(int p_arg) { return p_arg == 0 ? Variant::OBJECT : Variant::STRING_NAME; }
	static Variant::Type get_base_type() { return VariantGetInternalPtr<T>::type; }
};

using VariantConstructorCallableArgs = VariantConstructorObjectMember<Callable>;
using VariantConstructorSignalArgs = VariantConstructorObjectMember<Signal>;

/* Typed containers. */

// A new typed Dictionary filled from a base dictionary: base, key type, key
// class name, key script, value type, value class name, value script.
class VariantConstructorTypedDictionary {
public:
	VARIANT_CONSTRUCT_OUT_OF_LINE

	static int get_argument_count() { return 7; }
	static Variant::Type get_argument_type(int p_arg) {
		static constexpr Variant::Type types[6] = { Variant::DICTIONARY, Variant::INT, Variant::STRING_NAME, Variant::NIL, Variant::INT, Variant::STRING_NAME };
		return (uint32_t)p_arg < 6 ? types[p_arg] : Variant::NIL;
	}
	static Variant::Type get_base_type() { return Variant::DICTIONARY; }
};

// A new typed Array filled from a base array: base, element type, class name, script.
class VariantConstructorTypedArray {
public:
	VARIANT_CONSTRUCT_OUT_OF_LINE

	static int get_argument_count() { return 4; }
	static Variant::Type get_argument_type(int p_arg) {
		static constexpr Variant::Type types[3] = { Variant::ARRAY, Variant::INT, Variant::STRING_NAME };
		return (uint32_t)p_arg < 3 ? types[p_arg] : Variant::NIL;
	}
	static Variant::Type get_base_type() { return Variant::ARRAY; }
};

/* Arrays and packed arrays, element by element. */

// A new untyped Array of a packed array's elements.
template <typename P>
class VariantConstructorToArray : public VariantConstructOneArgSignature<VariantGetInternalPtr<P>::type, Variant::ARRAY> {
	static constexpr Variant::Type packed_type = VariantGetInternalPtr<P>::type;

	static void _fill(Array &r_array, const P &p_from) {
		const int size = (int)p_from.size();
		r_array.resize(size);
		for (int i = 0; i < size; i++) {
			r_array[i] = Variant(p_from[i]);
		}
	}

	static void _set_new_array(Variant *r_ret, const P &p_from) {
		Array array;
		_fill(array, p_from);
		*r_ret = Variant(array);
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != packed_type) {
			variant_construct_argument_error(r_error, 0, packed_type);
			return;
		}
		_set_new_array(&r_ret, *VariantGetInternalPtr<P>::get_ptr(p_args[0]));
		r_error.error = Callable::CallError::CALL_OK;
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		_set_new_array(r_ret, *VariantGetInternalPtr<P>::get_ptr(p_args[0]));
	}

	static void ptr_construct(void *base, const void **p_args) {
		const P from = VariantConstructPtrArg<P>::read(p_args[0]); // Shared until the loop ends.
		Array array;
		_fill(array, from);
		memnew_placement(base, Array(array));
	}
};

// A new packed array of an Array's elements, each converted to the element type.
template <typename P>
class VariantConstructorFromArray : public VariantConstructOneArgSignature<Variant::ARRAY, VariantGetInternalPtr<P>::type> {
	static constexpr Variant::Type packed_type = VariantGetInternalPtr<P>::type;

	template <typename E>
	static void _fill(Vector<E> &r_to, const Array &p_from) {
		const int size = p_from.size();
		r_to.resize(size);
		E *w = r_to.ptrw();
		for (int i = 0; i < size; i++) {
			w[i] = p_from[i].operator E();
		}
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::ARRAY) {
			variant_construct_argument_error(r_error, 0, Variant::ARRAY);
			return;
		}
		VariantConstructPrepare<P>::prepare(&r_ret);
		_fill(*VariantGetInternalPtr<P>::get_ptr(&r_ret), *VariantGetInternalPtr<Array>::get_ptr(p_args[0]));
		r_error.error = Callable::CallError::CALL_OK;
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		VariantConstructPrepare<P>::prepare(r_ret);
		_fill(*VariantGetInternalPtr<P>::get_ptr(r_ret), *VariantGetInternalPtr<Array>::get_ptr(p_args[0]));
	}

	static void ptr_construct(void *base, const void **p_args) {
		const Array from = VariantConstructPtrArg<Array>::read(p_args[0]);
		P to;
		_fill(to, from);
		memnew_placement(base, P(to));
	}
};
