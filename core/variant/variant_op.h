#pragma once

// Operators on Variant values: the evaluator families behind the operator
// tables. Every registered (operator, left type, right type) row has three
// forms of one family:
//   - checked (`evaluate`): any values of the row's types; prepares the result
//     and reports success in `valid`;
//   - validated (`validated_evaluate`): operands of the row's types and a result
//     that already holds the row's return type; writes only the payload;
//   - pointer (`ptr_evaluate`): raw payloads.
// Families that do not write their own checked form get it from CommonEvaluate.
//
// The families are templates over payload types; each source file
// variant_op_<family>.cpp instantiates the ones it registers, so every
// instantiation is compiled once. The math types, containers and objects stay
// forward-declared here: the instantiating files include what they use.

#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <cmath>
#include <type_traits>

typedef void (*OperatorEvaluator)(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid);
typedef Variant::ValidatedOperatorEvaluator ValidatedOperatorEvaluator;
typedef Variant::PtrOperatorEvaluator PtrOperatorEvaluator;

// Fills the operator tables; called once at start-up by the type registration.
void register_variant_operators();
// Shutdown counterpart; the tables keep their contents.
void unregister_variant_operators();

/* Registration. */

// Stores one row in the four tables.
void variant_op_set_row(Variant::Operator p_op, Variant::Type p_left, Variant::Type p_right, Variant::Type p_return, OperatorEvaluator p_evaluate, ValidatedOperatorEvaluator p_validated, PtrOperatorEvaluator p_ptr);

// The rows of each family group, one function per source file.
void variant_op_register_arithmetic();
void variant_op_register_xform();
void variant_op_register_bitwise();
void variant_op_register_comparison();
void variant_op_register_logic();
void variant_op_register_containment();
void variant_op_register_string();
void variant_op_register_array();

// Makes the result a fresh default value of p_type (new holder for packed arrays).
void variant_op_prepare_result(Variant *r_ret, Variant::Type p_type);

// Payload access by native type.
template <typename T>
_FORCE_INLINE_ const T &op_arg(const Variant *v) {
	return *VariantGetInternalPtr<T>::get_ptr(v);
}
template <typename T>
_FORCE_INLINE_ T &op_ret(Variant *v) {
	return *VariantGetInternalPtr<T>::get_ptr(v);
}

// The checked form of a family that has only validated and pointer forms: the
// result takes the row's return type (a packed array always gets a holder of
// its own, so values sharing the old holder keep their contents), then the
// validated form writes it.
template <typename F>
class CommonEvaluate {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		constexpr Variant::Type ret_type = F::get_return_type();
		if (VariantInternal::get_type(r_ret) != ret_type || ret_type >= Variant::PACKED_BYTE_ARRAY) {
			variant_op_prepare_result(r_ret, ret_type);
		}
		F::validated_evaluate(&p_left, &p_right, r_ret);
		r_valid = true;
	}
};

template <typename F>
concept OperatorFamilyWithOwnEvaluate = requires(const Variant &l, const Variant &r, Variant *ret, bool &valid) { F::evaluate(l, r, ret, valid); };

// Registers the three forms of family F for one row.
template <typename F>
void register_op(Variant::Operator p_op, Variant::Type p_left, Variant::Type p_right) {
	OperatorEvaluator checked;
	if constexpr (OperatorFamilyWithOwnEvaluate<F>) {
		checked = &F::evaluate;
	} else {
		checked = &CommonEvaluate<F>::evaluate;
	}
	variant_op_set_row(p_op, p_left, p_right, F::get_return_type(), checked, &F::validated_evaluate, &F::ptr_evaluate);
}

/* Number rules shared by the arithmetic families. */

namespace VariantOp {

template <typename T>
inline constexpr bool is_int = std::is_same_v<T, int64_t>;
template <typename T>
inline constexpr bool is_float = std::is_same_v<T, double>;
template <typename T>
inline constexpr bool is_number = is_int<T> || is_float<T>;

// Component count of the integer vectors; 0 for every other type.
template <typename T>
inline constexpr int ivec_size = 0;
template <>
inline constexpr int ivec_size<Vector2i> = 2;
template <>
inline constexpr int ivec_size<Vector3i> = 3;
template <>
inline constexpr int ivec_size<Vector4i> = 4;

// Component count of the float vectors; 0 for every other type.
template <typename T>
inline constexpr int fvec_size = 0;
template <>
inline constexpr int fvec_size<Vector2> = 2;
template <>
inline constexpr int fvec_size<Vector3> = 3;
template <>
inline constexpr int fvec_size<Vector4> = 4;

// Two's-complement arithmetic without undefined behaviour.
_FORCE_INLINE_ int64_t wrap_add(int64_t a, int64_t b) { return (int64_t)((uint64_t)a + (uint64_t)b); }
_FORCE_INLINE_ int64_t wrap_sub(int64_t a, int64_t b) { return (int64_t)((uint64_t)a - (uint64_t)b); }
_FORCE_INLINE_ int64_t wrap_mul(int64_t a, int64_t b) { return (int64_t)((uint64_t)a * (uint64_t)b); }
_FORCE_INLINE_ int32_t wrap_add32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
_FORCE_INLINE_ int32_t wrap_sub32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
_FORCE_INLINE_ int32_t wrap_mul32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }

// Truncating division and remainder that never trap: a zero divisor gives the
// quotient 0 and the remainder a; the smallest value divided by -1 wraps to itself.
_FORCE_INLINE_ int64_t div(int64_t a, int64_t b) {
	if (b == 0) {
		return 0;
	}
	return b == -1 ? wrap_sub(0, a) : a / b;
}
_FORCE_INLINE_ int64_t mod(int64_t a, int64_t b) {
	if (b == 0) {
		return a;
	}
	return b == -1 ? 0 : a % b;
}
_FORCE_INLINE_ int32_t div32(int32_t a, int32_t b) {
	if (b == 0) {
		return 0;
	}
	return b == -1 ? wrap_sub32(0, a) : a / b;
}
_FORCE_INLINE_ int32_t mod32(int32_t a, int32_t b) {
	if (b == 0) {
		return a;
	}
	return b == -1 ? 0 : a % b;
}

// An INT meeting an integer vector: its low 32 bits, read as signed.
_FORCE_INLINE_ int32_t narrow32(int64_t p_value) { return (int32_t)(uint32_t)(uint64_t)p_value; }

// Truncation toward zero that saturates at the 64-bit range; NaN gives 0.
_FORCE_INLINE_ int64_t to_int64_saturated(double p_value) {
	if (p_value != p_value) {
		return 0;
	}
	if (p_value >= 9223372036854775808.0) {
		return INT64_MAX;
	}
	if (p_value < -9223372036854775808.0) {
		return INT64_MIN;
	}
	return (int64_t)p_value;
}

// Component-wise integer vector operations.
template <typename V, typename Op>
_FORCE_INLINE_ V ivec_map(const V &a, const V &b, Op p_op) {
	V r;
	for (int i = 0; i < ivec_size<V>; i++) {
		r[i] = p_op(a[i], b[i]);
	}
	return r;
}
template <typename V, typename Op>
_FORCE_INLINE_ V ivec_map_scalar(const V &a, int32_t b, Op p_op) {
	V r;
	for (int i = 0; i < ivec_size<V>; i++) {
		r[i] = p_op(a[i], b);
	}
	return r;
}

template <typename R, typename A, typename B>
_FORCE_INLINE_ R add(const A &a, const B &b) {
	if constexpr (is_int<A> && is_int<B>) {
		return wrap_add(a, b);
	} else if constexpr (is_number<A> && is_number<B>) {
		return (double)a + (double)b;
	} else if constexpr (ivec_size<A> > 0) {
		return ivec_map(a, b, wrap_add32);
	} else {
		return a + b;
	}
}

template <typename R, typename A, typename B>
_FORCE_INLINE_ R sub(const A &a, const B &b) {
	if constexpr (is_int<A> && is_int<B>) {
		return wrap_sub(a, b);
	} else if constexpr (is_number<A> && is_number<B>) {
		return (double)a - (double)b;
	} else if constexpr (ivec_size<A> > 0) {
		return ivec_map(a, b, wrap_sub32);
	} else {
		return a - b;
	}
}

template <typename R, typename A, typename B>
_FORCE_INLINE_ R mul(const A &a, const B &b) {
	if constexpr (is_int<A> && is_int<B>) {
		return wrap_mul(a, b);
	} else if constexpr (is_number<A> && is_number<B>) {
		return (double)a * (double)b;
	} else if constexpr (ivec_size<A> > 0 && ivec_size<B> > 0) {
		return ivec_map(a, b, wrap_mul32);
	} else if constexpr (ivec_size<A> > 0 && is_int<B>) {
		return ivec_map_scalar(a, narrow32(b), wrap_mul32);
	} else if constexpr (is_int<A> && ivec_size<B> > 0) {
		return ivec_map_scalar(b, narrow32(a), wrap_mul32);
	} else if constexpr (ivec_size<A> > 0 && is_float<B>) {
		return R(a) * (float)b;
	} else if constexpr (is_float<A> && ivec_size<B> > 0) {
		return R(b) * (float)a;
	} else if constexpr (is_number<B>) {
		return a * (float)b;
	} else if constexpr (is_number<A>) {
		// Multiplication of floats commutes exactly.
		return b * (float)a;
	} else {
		return a * b;
	}
}

template <typename R, typename A, typename B>
_FORCE_INLINE_ R divide(const A &a, const B &b) {
	if constexpr (is_int<A> && is_int<B>) {
		return div(a, b);
	} else if constexpr (is_number<A> && is_number<B>) {
		return (double)a / (double)b;
	} else if constexpr (ivec_size<A> > 0 && ivec_size<B> > 0) {
		return ivec_map(a, b, div32);
	} else if constexpr (ivec_size<A> > 0 && is_int<B>) {
		return ivec_map_scalar(a, narrow32(b), div32);
	} else if constexpr (ivec_size<A> > 0 && is_float<B>) {
		return R(a) / (float)b;
	} else if constexpr (is_number<B>) {
		return a / (float)b;
	} else {
		return a / b;
	}
}

template <typename R, typename A, typename B>
_FORCE_INLINE_ R modulo(const A &a, const B &b) {
	if constexpr (is_int<A> && is_int<B>) {
		return mod(a, b);
	} else if constexpr (ivec_size<A> > 0 && ivec_size<B> > 0) {
		return ivec_map(a, b, mod32);
	} else {
		static_assert(ivec_size<A> > 0 && is_int<B>);
		return ivec_map_scalar(a, narrow32(b), mod32);
	}
}

template <typename R, typename A>
_FORCE_INLINE_ R negate(const A &a) {
	if constexpr (is_int<A>) {
		return wrap_sub(0, a);
	} else if constexpr (ivec_size<A> > 0) {
		return ivec_map_scalar(a, 0, [](int32_t x, int32_t) { return wrap_sub32(0, x); });
	} else {
		return -a;
	}
}

// A divisor that the checked forms refuse: an INT or FLOAT zero, an integer
// vector with a zero component, or an INT meeting an integer vector whose low
// 32 bits (the divisor actually used) are zero.
template <typename A, typename B>
_FORCE_INLINE_ bool is_zero_divisor(const B &b) {
	if constexpr (ivec_size<A> > 0 && is_int<B>) {
		return narrow32(b) == 0;
	} else if constexpr (is_number<B>) {
		return b == 0;
	} else {
		for (int i = 0; i < ivec_size<B>; i++) {
			if (b[i] == 0) {
				return true;
			}
		}
		return false;
	}
}

} // namespace VariantOp

/* Arithmetic: result, left and right payload types. */

#define VARIANT_OP_ARITH_FAMILY(m_name, m_func)                                                  \
	template <typename R, typename A, typename B>                                                \
	class m_name {                                                                               \
	public:                                                                                      \
		static constexpr Variant::Type get_return_type() { return VariantGetInternalPtr<R>::type; } \
		static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) { \
			op_ret<R>(r_ret) = VariantOp::m_func<R>(op_arg<A>(p_left), op_arg<B>(p_right));      \
		}                                                                                        \
		static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {         \
			*(R *)r_ret = VariantOp::m_func<R>(*(const A *)p_left, *(const B *)p_right);          \
		}                                                                                        \
	};

VARIANT_OP_ARITH_FAMILY(OperatorEvaluatorAdd, add)
VARIANT_OP_ARITH_FAMILY(OperatorEvaluatorSub, sub)
VARIANT_OP_ARITH_FAMILY(OperatorEvaluatorMul, mul)
VARIANT_OP_ARITH_FAMILY(OperatorEvaluatorDiv, divide)

#undef VARIANT_OP_ARITH_FAMILY

// Stores a result of type R, computed before the store so that the result may
// be an operand. The six rows that divide an integer vector by one of its own
// type first give the result that type (zeroed) themselves.
template <typename R, typename A, typename B>
_FORCE_INLINE_ void variant_op_store_nz(Variant *r_ret, const R &p_value) {
	if constexpr (VariantOp::ivec_size<R> > 0 && std::is_same_v<R, A> && std::is_same_v<R, B>) {
		if (VariantInternal::get_type(r_ret) != VariantGetInternalPtr<R>::type) {
			VariantInternal::initialize(r_ret, VariantGetInternalPtr<R>::type);
		}
	}
	op_ret<R>(r_ret) = p_value;
}

// Division (MOD false) or remainder (MOD true) with the zero-divisor test in
// the checked form. The validated and pointer forms test nothing: a zero
// divisor gives 0 as quotient and the dividend as remainder.
template <typename R, typename A, typename B, bool MOD>
class OperatorEvaluatorDivModNZ {
	static _FORCE_INLINE_ R compute(const A &a, const B &b) {
		if constexpr (MOD) {
			return VariantOp::modulo<R>(a, b);
		} else {
			return VariantOp::divide<R>(a, b);
		}
	}

public:
	static constexpr Variant::Type get_return_type() { return VariantGetInternalPtr<R>::type; }
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const B &b = op_arg<B>(&p_right);
		if (VariantOp::is_zero_divisor<A>(b)) {
			*r_ret = MOD ? "Modulo by zero error" : "Division by zero error";
			r_valid = false;
			return;
		}
		*r_ret = Variant(compute(op_arg<A>(&p_left), b));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const R value = compute(op_arg<A>(p_left), op_arg<B>(p_right));
		variant_op_store_nz<R, A, B>(r_ret, value);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*(R *)r_ret = compute(*(const A *)p_left, *(const B *)p_right);
	}
};

template <typename R, typename A, typename B>
using OperatorEvaluatorDivNZ = OperatorEvaluatorDivModNZ<R, A, B, false>;
template <typename R, typename A, typename B>
using OperatorEvaluatorModNZ = OperatorEvaluatorDivModNZ<R, A, B, true>;

// Power through the C library's pow; INT ** INT converts back by saturating truncation.
template <typename R, typename A, typename B>
class OperatorEvaluatorPow {
	static _FORCE_INLINE_ R compute(const A &a, const B &b) {
		const double p = std::pow((double)a, (double)b);
		if constexpr (VariantOp::is_int<R>) {
			return VariantOp::to_int64_saturated(p);
		} else {
			return p;
		}
	}

public:
	static constexpr Variant::Type get_return_type() { return VariantGetInternalPtr<R>::type; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		op_ret<R>(r_ret) = compute(op_arg<A>(p_left), op_arg<B>(p_right));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*(R *)r_ret = compute(*(const A *)p_left, *(const B *)p_right);
	}
};

// Unary minus: two's-complement wrap for integers, sign flip for floats,
// inversion (1 - value) for colours.
template <typename R, typename A>
class OperatorEvaluatorNeg {
public:
	static constexpr Variant::Type get_return_type() { return VariantGetInternalPtr<R>::type; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		op_ret<R>(r_ret) = VariantOp::negate<R>(op_arg<A>(p_left));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*(R *)r_ret = VariantOp::negate<R>(*(const A *)p_left);
	}
};

// Unary plus: a copy.
template <typename R, typename A>
class OperatorEvaluatorPos {
public:
	static constexpr Variant::Type get_return_type() { return VariantGetInternalPtr<R>::type; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		op_ret<R>(r_ret) = op_arg<A>(p_left);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*(R *)r_ret = *(const A *)p_left;
	}
};

/* Bit operators on INT. Shift amounts count modulo 64. */

#define VARIANT_OP_BIT_FAMILY(m_name, m_expr)                                                    \
	template <typename R, typename A, typename B>                                                \
	class m_name {                                                                               \
		static _FORCE_INLINE_ R compute(A a, B b) { return m_expr; }                             \
                                                                                                 \
	public:                                                                                      \
		static constexpr Variant::Type get_return_type() { return VariantGetInternalPtr<R>::type; } \
		static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) { \
			op_ret<R>(r_ret) = compute(op_arg<A>(p_left), op_arg<B>(p_right));                   \
		}                                                                                        \
		static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {         \
			*(R *)r_ret = compute(*(const A *)p_left, *(const B *)p_right);                       \
		}                                                                                        \
	};

VARIANT_OP_BIT_FAMILY(OperatorEvaluatorBitAnd, a &b)
VARIANT_OP_BIT_FAMILY(OperatorEvaluatorBitOr, a | b)
VARIANT_OP_BIT_FAMILY(OperatorEvaluatorBitXor, a ^ b)

#undef VARIANT_OP_BIT_FAMILY

// Shifts have their own checked form: the value is built and moved into the result.
#define VARIANT_OP_SHIFT_FAMILY(m_name, m_expr)                                                  \
	template <typename R, typename A, typename B>                                                \
	class m_name {                                                                               \
		static _FORCE_INLINE_ R compute(A a, B b) { return m_expr; }                             \
                                                                                                 \
	public:                                                                                      \
		static constexpr Variant::Type get_return_type() { return VariantGetInternalPtr<R>::type; } \
		static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) { \
			*r_ret = Variant(compute(op_arg<A>(&p_left), op_arg<B>(&p_right)));                   \
			r_valid = true;                                                                      \
		}                                                                                        \
		static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) { \
			op_ret<R>(r_ret) = compute(op_arg<A>(p_left), op_arg<B>(p_right));                   \
		}                                                                                        \
		static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {         \
			*(R *)r_ret = compute(*(const A *)p_left, *(const B *)p_right);                       \
		}                                                                                        \
	};

// The bit pattern shifted left; zeros enter.
VARIANT_OP_SHIFT_FAMILY(OperatorEvaluatorShiftLeft, (int64_t)((uint64_t)a << ((uint64_t)b & 63)))
// Arithmetic shift right: the sign bit is copied.
VARIANT_OP_SHIFT_FAMILY(OperatorEvaluatorShiftRight, a >> ((uint64_t)b & 63))

#undef VARIANT_OP_SHIFT_FAMILY

template <typename R, typename A>
class OperatorEvaluatorBitNeg {
public:
	static constexpr Variant::Type get_return_type() { return VariantGetInternalPtr<R>::type; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		op_ret<R>(r_ret) = ~op_arg<A>(p_left);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*(R *)r_ret = ~*(const A *)p_left;
	}
};

/* Transforms applied to values: the transform on the left maps the value on the
   right; a value on the left is mapped back by the transform on the right. */

namespace VariantOp {

template <typename T>
inline constexpr bool is_packed = false;
template <typename E>
inline constexpr bool is_packed<Vector<E>> = true;

// Maps every element into a new array; the operand is only read.
template <typename E, typename Op>
_FORCE_INLINE_ Vector<E> map_array(const Vector<E> &p_from, Op p_op) {
	Vector<E> result;
	const int64_t size = p_from.size();
	if (size == 0) {
		return result;
	}
	if (result.resize(size) != OK) {
		return Vector<E>();
	}
	const E *src = p_from.ptr();
	E *dst = result.ptrw();
	for (int64_t i = 0; i < size; i++) {
		dst[i] = p_op(src[i]);
	}
	return result;
}

template <typename R, typename M, typename V>
_FORCE_INLINE_ R xform(const M &m, const V &v) {
	if constexpr (is_packed<V>) {
		return map_array(v, [&m](const auto &e) { return m.xform(e); });
	} else {
		return m.xform(v);
	}
}

template <typename R, typename V, typename M>
_FORCE_INLINE_ R xform_inv(const V &v, const M &m) {
	if constexpr (is_packed<V>) {
		return map_array(v, [&m](const auto &e) { return m.xform_inverse(e); });
	} else {
		return m.xform_inverse(v);
	}
}

} // namespace VariantOp

// Writes a packed array result into the result's holder. A holder that other
// values share is replaced by one of the result's own first, so that those
// values keep their contents.
template <typename E>
void variant_op_store_packed(Variant *r_ret, Vector<E> &&p_array) {
	Variant::PackedArrayRefBase *holder = VariantInternal::get_packed_holder(r_ret);
	if (holder->refcount.get() > 1) {
		VariantInternal::initialize(r_ret, VariantGetInternalPtr<Vector<E>>::type);
	}
	op_ret<Vector<E>>(r_ret) = std::move(p_array);
}

template <typename R, typename A, typename B>
class OperatorEvaluatorXForm {
public:
	static constexpr Variant::Type get_return_type() { return VariantGetInternalPtr<R>::type; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		if constexpr (VariantOp::is_packed<R>) {
			variant_op_store_packed(r_ret, VariantOp::xform<R>(op_arg<A>(p_left), op_arg<B>(p_right)));
		} else {
			op_ret<R>(r_ret) = VariantOp::xform<R>(op_arg<A>(p_left), op_arg<B>(p_right));
		}
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*(R *)r_ret = VariantOp::xform<R>(*(const A *)p_left, *(const B *)p_right);
	}
};

template <typename R, typename A, typename B>
class OperatorEvaluatorXFormInv {
public:
	static constexpr Variant::Type get_return_type() { return VariantGetInternalPtr<R>::type; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		if constexpr (VariantOp::is_packed<R>) {
			variant_op_store_packed(r_ret, VariantOp::xform_inv<R>(op_arg<A>(p_left), op_arg<B>(p_right)));
		} else {
			op_ret<R>(r_ret) = VariantOp::xform_inv<R>(op_arg<A>(p_left), op_arg<B>(p_right));
		}
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*(R *)r_ret = VariantOp::xform_inv<R>(*(const A *)p_left, *(const B *)p_right);
	}
};

/* Comparison. Every row returns BOOL. */

namespace VariantOp {

// Equality of two payloads: exact IEEE comparison of floats (NaN unequal,
// 0.0 equal to -0.0); packed arrays of plain numbers compare their bytes.
template <typename A, typename B>
_FORCE_INLINE_ bool equal(const A &a, const B &b) {
	if constexpr (is_number<A> && is_number<B>) {
		if constexpr (is_int<A> && is_int<B>) {
			return a == b;
		} else {
			return (double)a == (double)b;
		}
	} else if constexpr (is_packed<A>) {
		using E = std::remove_cvref_t<decltype(*a.ptr())>;
		const int64_t size = a.size();
		if (size != b.size()) {
			return false;
		}
		if (size == 0) {
			return true;
		}
		if constexpr (std::is_arithmetic_v<E>) {
			return memcmp(a.ptr(), b.ptr(), size * sizeof(E)) == 0;
		} else {
			const E *pa = a.ptr();
			const E *pb = b.ptr();
			for (int64_t i = 0; i < size; i++) {
				if (pa[i] != pb[i]) {
					return false;
				}
			}
			return true;
		}
	} else {
		return a == b;
	}
}

enum class Order {
	LESS,
	LESS_EQUAL,
	GREATER,
	GREATER_EQUAL,
};

template <Order O, typename T>
_FORCE_INLINE_ bool order_scalar(const T &a, const T &b) {
	if constexpr (O == Order::LESS) {
		return a < b;
	} else if constexpr (O == Order::LESS_EQUAL) {
		return a <= b;
	} else if constexpr (O == Order::GREATER) {
		return a > b;
	} else {
		return a >= b;
	}
}

// The ordering of two payloads. Vectors order lexicographically: the first
// unequal component pair before the last decides strictly in the operator's
// direction (a NaN pair counts as unequal and so decides false), else the last
// pair decides with the operator itself.
template <Order O, typename A, typename B>
_FORCE_INLINE_ bool order(const A &a, const B &b) {
	if constexpr (is_number<A> && is_number<B>) {
		if constexpr (is_int<A> && is_int<B>) {
			return order_scalar<O>(a, b);
		} else {
			return order_scalar<O>((double)a, (double)b);
		}
	} else if constexpr (std::is_same_v<A, bool>) {
		return order_scalar<O>((int)a, (int)b);
	} else if constexpr (ivec_size<A> > 0 || fvec_size<A> > 0) {
		constexpr int n = ivec_size<A> > 0 ? ivec_size<A> : fvec_size<A>;
		constexpr Order strict = (O == Order::LESS || O == Order::LESS_EQUAL) ? Order::LESS : Order::GREATER;
		for (int i = 0; i < n - 1; i++) {
			if (!(a[i] == b[i])) {
				return order_scalar<strict>(a[i], b[i]);
			}
		}
		return order_scalar<O>(a[n - 1], b[n - 1]);
	} else if constexpr (std::is_same_v<A, ::RID>) {
		return order_scalar<O>(a.get_id(), b.get_id());
	} else {
		return order_scalar<O>(a, b);
	}
}

} // namespace VariantOp

#define VARIANT_OP_COMPARE_FAMILY(m_name, m_expr)                                                \
	template <typename A, typename B>                                                            \
	class m_name {                                                                               \
		static _FORCE_INLINE_ bool compute(const A &a, const B &b) { return m_expr; }            \
                                                                                                 \
	public:                                                                                      \
		static constexpr Variant::Type get_return_type() { return Variant::BOOL; }               \
		static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) { \
			*VariantInternal::get_bool(r_ret) = compute(op_arg<A>(p_left), op_arg<B>(p_right));  \
		}                                                                                        \
		static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {         \
			*(bool *)r_ret = compute(*(const A *)p_left, *(const B *)p_right);                    \
		}                                                                                        \
	};

VARIANT_OP_COMPARE_FAMILY(OperatorEvaluatorEqual, VariantOp::equal(a, b))
VARIANT_OP_COMPARE_FAMILY(OperatorEvaluatorNotEqual, !VariantOp::equal(a, b))
VARIANT_OP_COMPARE_FAMILY(OperatorEvaluatorLess, VariantOp::order<VariantOp::Order::LESS>(a, b))
VARIANT_OP_COMPARE_FAMILY(OperatorEvaluatorLessEqual, VariantOp::order<VariantOp::Order::LESS_EQUAL>(a, b))
VARIANT_OP_COMPARE_FAMILY(OperatorEvaluatorGreater, VariantOp::order<VariantOp::Order::GREATER>(a, b))
VARIANT_OP_COMPARE_FAMILY(OperatorEvaluatorGreaterEqual, VariantOp::order<VariantOp::Order::GREATER_EQUAL>(a, b))

#undef VARIANT_OP_COMPARE_FAMILY

// Constant answers, without reading either operand.
template <bool V>
class OperatorEvaluatorConstant {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		*VariantInternal::get_bool(r_ret) = V;
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*(bool *)r_ret = V;
	}
};

typedef OperatorEvaluatorConstant<true> OperatorEvaluatorAlwaysTrue;
typedef OperatorEvaluatorConstant<false> OperatorEvaluatorAlwaysFalse;

// Object equality. The checked and validated forms compare the live objects
// that the ids designate (a freed object counts as none); the pointer forms
// compare the raw object pointers at the given addresses (a null address is no object).
enum class VariantOpObjectSide {
	BOTH,
	LEFT, // OBJECT == NIL
	RIGHT, // NIL == OBJECT
};

template <VariantOpObjectSide S, bool EQUAL>
class OperatorEvaluatorObjectCompare {
	static _FORCE_INLINE_ Object *ptr_object(const void *p_slot) { return p_slot ? *(Object *const *)p_slot : nullptr; }

public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		bool equal;
		if constexpr (S == VariantOpObjectSide::BOTH) {
			Object *a = p_left->get_validated_object();
			Object *b = p_right->get_validated_object();
			equal = a == b;
		} else if constexpr (S == VariantOpObjectSide::LEFT) {
			equal = p_left->get_validated_object() == nullptr;
		} else {
			equal = p_right->get_validated_object() == nullptr;
		}
		*VariantInternal::get_bool(r_ret) = EQUAL ? equal : !equal;
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		bool equal;
		if constexpr (S == VariantOpObjectSide::BOTH) {
			equal = ptr_object(p_left) == ptr_object(p_right);
		} else if constexpr (S == VariantOpObjectSide::LEFT) {
			equal = ptr_object(p_left) == nullptr;
		} else {
			equal = ptr_object(p_right) == nullptr;
		}
		*(bool *)r_ret = EQUAL ? equal : !equal;
	}
};

typedef OperatorEvaluatorObjectCompare<VariantOpObjectSide::BOTH, true> OperatorEvaluatorEqualObject;
typedef OperatorEvaluatorObjectCompare<VariantOpObjectSide::BOTH, false> OperatorEvaluatorNotEqualObject;
typedef OperatorEvaluatorObjectCompare<VariantOpObjectSide::LEFT, true> OperatorEvaluatorEqualObjectNil;
typedef OperatorEvaluatorObjectCompare<VariantOpObjectSide::LEFT, false> OperatorEvaluatorNotEqualObjectNil;
typedef OperatorEvaluatorObjectCompare<VariantOpObjectSide::RIGHT, true> OperatorEvaluatorEqualNilObject;
typedef OperatorEvaluatorObjectCompare<VariantOpObjectSide::RIGHT, false> OperatorEvaluatorNotEqualNilObject;

/* Logic. Operands are reduced to truth values; both are always examined. */

namespace VariantOp {

// The truth value of an operand of a logical row. NIL is never read.
template <Variant::Type T>
_FORCE_INLINE_ bool truth(const Variant *v) {
	if constexpr (T == Variant::NIL) {
		return false;
	} else if constexpr (T == Variant::BOOL) {
		return *VariantInternal::get_bool(v);
	} else if constexpr (T == Variant::INT) {
		return *VariantInternal::get_int(v) != 0;
	} else if constexpr (T == Variant::FLOAT) {
		return *VariantInternal::get_float(v) != 0.0;
	} else {
		static_assert(T == Variant::OBJECT);
		return v->get_validated_object() != nullptr;
	}
}

// The pointer-form truth value: an object counts while its pointer is set.
template <Variant::Type T>
_FORCE_INLINE_ bool ptr_truth(const void *p) {
	if constexpr (T == Variant::NIL) {
		return false;
	} else if constexpr (T == Variant::BOOL) {
		return *(const bool *)p;
	} else if constexpr (T == Variant::INT) {
		return *(const int64_t *)p != 0;
	} else if constexpr (T == Variant::FLOAT) {
		return *(const double *)p != 0.0;
	} else {
		static_assert(T == Variant::OBJECT);
		return p != nullptr && *(Object *const *)p != nullptr;
	}
}

enum class Logic {
	AND,
	OR,
	XOR,
};

template <Logic L>
_FORCE_INLINE_ bool combine(bool a, bool b) {
	if constexpr (L == Logic::AND) {
		return a && b;
	} else if constexpr (L == Logic::OR) {
		return a || b;
	} else {
		return a != b;
	}
}

} // namespace VariantOp

template <Variant::Type A, Variant::Type B, VariantOp::Logic L>
class OperatorEvaluatorLogic {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const bool a = VariantOp::truth<A>(p_left);
		const bool b = VariantOp::truth<B>(p_right);
		*VariantInternal::get_bool(r_ret) = VariantOp::combine<L>(a, b);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		const bool a = VariantOp::ptr_truth<A>(p_left);
		const bool b = VariantOp::ptr_truth<B>(p_right);
		*(bool *)r_ret = VariantOp::combine<L>(a, b);
	}
};

// The 72 binary rows under their own names: OperatorEvaluator<Left>X<Right><Op>.
#define VARIANT_OP_LOGIC_NAMES_FOR(m_left, m_left_type, m_right, m_right_type)                                                                 \
	typedef OperatorEvaluatorLogic<Variant::m_left_type, Variant::m_right_type, VariantOp::Logic::AND> OperatorEvaluator##m_left##X##m_right##And; \
	typedef OperatorEvaluatorLogic<Variant::m_left_type, Variant::m_right_type, VariantOp::Logic::OR> OperatorEvaluator##m_left##X##m_right##Or;   \
	typedef OperatorEvaluatorLogic<Variant::m_left_type, Variant::m_right_type, VariantOp::Logic::XOR> OperatorEvaluator##m_left##X##m_right##Xor;

#define VARIANT_OP_LOGIC_NAMES(m_left, m_left_type)                   \
	VARIANT_OP_LOGIC_NAMES_FOR(m_left, m_left_type, Nil, NIL)         \
	VARIANT_OP_LOGIC_NAMES_FOR(m_left, m_left_type, Bool, BOOL)       \
	VARIANT_OP_LOGIC_NAMES_FOR(m_left, m_left_type, Int, INT)         \
	VARIANT_OP_LOGIC_NAMES_FOR(m_left, m_left_type, Float, FLOAT)     \
	VARIANT_OP_LOGIC_NAMES_FOR(m_left, m_left_type, Object, OBJECT)

VARIANT_OP_LOGIC_NAMES(Nil, NIL)
VARIANT_OP_LOGIC_NAMES(Bool, BOOL)
VARIANT_OP_LOGIC_NAMES(Int, INT)
VARIANT_OP_LOGIC_NAMES(Float, FLOAT)
VARIANT_OP_LOGIC_NAMES(Object, OBJECT)

#undef VARIANT_OP_LOGIC_NAMES
#undef VARIANT_OP_LOGIC_NAMES_FOR

// Negation of the truth value of BOOL, INT, FLOAT and OBJECT.
template <Variant::Type T>
class OperatorEvaluatorNotTruth {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		*VariantInternal::get_bool(r_ret) = !VariantOp::truth<T>(p_left);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*(bool *)r_ret = !VariantOp::ptr_truth<T>(p_left);
	}
};

typedef OperatorEvaluatorNotTruth<Variant::BOOL> OperatorEvaluatorNotBool;
typedef OperatorEvaluatorNotTruth<Variant::INT> OperatorEvaluatorNotInt;
typedef OperatorEvaluatorNotTruth<Variant::FLOAT> OperatorEvaluatorNotFloat;
typedef OperatorEvaluatorNotTruth<Variant::OBJECT> OperatorEvaluatorNotObject;

namespace VariantOp {

// Whether a payload is its type's default value (zero, empty, identity).
template <typename T>
_FORCE_INLINE_ bool is_default(const T &a) {
	if constexpr (is_packed<T>) {
		return a.size() == 0;
	} else if constexpr (std::is_same_v<T, String>) {
		return a.is_empty();
	} else if constexpr (std::is_same_v<T, StringName>) {
		return a._get_data() == nullptr;
	} else if constexpr (std::is_same_v<T, ::RID>) {
		return a.get_id() == 0;
	} else {
		return a == T();
	}
}

} // namespace VariantOp

// Negation of every other type: true exactly for the type's default value.
template <typename T>
class OperatorEvaluatorNot {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		*VariantInternal::get_bool(r_ret) = VariantOp::is_default(op_arg<T>(p_left));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*(bool *)r_ret = VariantOp::is_default(*(const T *)p_left);
	}
};

/* Membership: the left value is sought in the right one. */

namespace VariantOp {

// Out of line: the container searches.
bool dictionary_has(const Dictionary &p_dictionary, const Variant &p_key);
bool array_has(const Array &p_array, const Variant &p_value);
bool string_has(const String &p_text, const String &p_sought);
// A text operand: a String itself, a StringName's interned text.
String text_of(const StringName &p_name);
_FORCE_INLINE_ const String &text_of(const String &p_text) { return p_text; }

// Packed array search: finds only values the array really holds. A number is
// converted to the element type only when the conversion keeps its value (a
// FLOAT meeting 32-bit floats is rounded to the nearest float, the array's own
// precision, unless it leaves the float range); NaN is never found.
bool packed_has(const PackedByteArray &p_array, int64_t p_value);
bool packed_has(const PackedByteArray &p_array, double p_value);
bool packed_has(const PackedInt32Array &p_array, int64_t p_value);
bool packed_has(const PackedInt32Array &p_array, double p_value);
bool packed_has(const PackedInt64Array &p_array, int64_t p_value);
bool packed_has(const PackedInt64Array &p_array, double p_value);
bool packed_has(const PackedFloat32Array &p_array, int64_t p_value);
bool packed_has(const PackedFloat32Array &p_array, double p_value);
bool packed_has(const PackedFloat64Array &p_array, int64_t p_value);
bool packed_has(const PackedFloat64Array &p_array, double p_value);
bool packed_has(const PackedStringArray &p_array, const String &p_value);
bool packed_has(const PackedStringArray &p_array, const StringName &p_value);
bool packed_has(const PackedVector2Array &p_array, const Vector2 &p_value);
bool packed_has(const PackedVector3Array &p_array, const Vector3 &p_value);
bool packed_has(const PackedColorArray &p_array, const Color &p_value);
bool packed_has(const PackedVector4Array &p_array, const Vector4 &p_value);

} // namespace VariantOp

template <typename A, typename B>
class OperatorEvaluatorInStringFind {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		*VariantInternal::get_bool(r_ret) = VariantOp::string_has(VariantOp::text_of(op_arg<B>(p_right)), VariantOp::text_of(op_arg<A>(p_left)));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*(bool *)r_ret = VariantOp::string_has(VariantOp::text_of(*(const B *)p_right), VariantOp::text_of(*(const A *)p_left));
	}
};

// A key sought in a dictionary. The checked and validated forms search for the
// left value itself; the pointer form builds a value from the left payload.
template <typename T>
class OperatorEvaluatorInDictionaryHas {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		*VariantInternal::get_bool(r_ret) = VariantOp::dictionary_has(op_arg<Dictionary>(p_right), *p_left);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		const Variant key(*(const T *)p_left);
		*(bool *)r_ret = VariantOp::dictionary_has(*(const Dictionary *)p_right, key);
	}
};

class OperatorEvaluatorInDictionaryHasNil {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret);
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret);
};

class OperatorEvaluatorInDictionaryHasObject {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret);
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret);
};

// A value sought in an Array (C = Array) or a packed array (C = its Vector).
template <typename T, typename C>
class OperatorEvaluatorInArrayFind {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		if constexpr (VariantOp::is_packed<C>) {
			*VariantInternal::get_bool(r_ret) = VariantOp::packed_has(op_arg<C>(p_right), op_arg<T>(p_left));
		} else {
			*VariantInternal::get_bool(r_ret) = VariantOp::array_has(op_arg<Array>(p_right), *p_left);
		}
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		if constexpr (VariantOp::is_packed<C>) {
			*(bool *)r_ret = VariantOp::packed_has(*(const C *)p_right, *(const T *)p_left);
		} else {
			const Variant value(*(const T *)p_left);
			*(bool *)r_ret = VariantOp::array_has(*(const Array *)p_right, value);
		}
	}
};

class OperatorEvaluatorInArrayFindNil {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret);
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret);
};

class OperatorEvaluatorInArrayFindObject {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret);
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret);
};

namespace VariantOp {

// Asks the object (which must exist) whether it yields a value for the property.
bool object_has_property(Object *p_object, const StringName &p_name);
bool object_has_property(Object *p_object, const String &p_name);

} // namespace VariantOp

// A property name sought in an object: true when the object yields a value for
// it. Fails when there is no object to ask.
template <typename N>
class OperatorEvaluatorObjectHasProperty {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		Object *obj = p_right.get_validated_object();
		if (!obj) {
			*r_ret = "Invalid base object for 'in'";
			r_valid = false;
			return;
		}
		*r_ret = Variant(VariantOp::object_has_property(obj, op_arg<N>(&p_left)));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		Object *obj = p_right->get_validated_object();
		bool *ret = VariantInternal::get_bool(r_ret);
		if (!obj) {
			*ret = false;
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", "Invalid base object for 'in'.", false, ERROR_TYPE_ERROR);
			return;
		}
		*ret = VariantOp::object_has_property(obj, op_arg<N>(p_left));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		Object *obj = p_right ? *(Object *const *)p_right : nullptr;
		bool *ret = (bool *)r_ret;
		if (!obj) {
			*ret = false;
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", "Invalid base object for 'in'.", false, ERROR_TYPE_ERROR);
			return;
		}
		*ret = VariantOp::object_has_property(obj, *(const N *)p_left);
	}
};

typedef OperatorEvaluatorObjectHasProperty<String> OperatorEvaluatorObjectHasPropertyString;
typedef OperatorEvaluatorObjectHasProperty<StringName> OperatorEvaluatorObjectHasPropertyStringName;

/* Text: concatenation and formatting. Both always give a STRING. */

template <typename A, typename B>
class OperatorEvaluatorStringConcat {
public:
	static constexpr Variant::Type get_return_type() { return Variant::STRING; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		// Both texts are taken before the result is written: the result may be an operand.
		String joined = VariantOp::text_of(op_arg<A>(p_left)) + VariantOp::text_of(op_arg<B>(p_right));
		op_ret<String>(r_ret) = std::move(joined);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		String joined = VariantOp::text_of(*(const A *)p_left) + VariantOp::text_of(*(const B *)p_right);
		*(String *)r_ret = std::move(joined);
	}
};

namespace VariantOp {

// Formats p_format with the values: the elements of an ARRAY value, or the one
// value itself. Returns the formatted text, or the failure description with
// r_error set.
String string_format(const String &p_format, const Variant &p_values, bool &r_error);
// Formats with one value made from a raw payload (pointer form); reports nothing.
String string_format_one(const String &p_format, const Variant &p_value);
// The pointer-form value of an OBJECT payload: the pointer at the address, unchecked.
Variant object_from_ptr(const void *p_slot);
// The value of a checked or validated OBJECT operand: the live object or none.
Variant object_validated(const Variant &p_value);

} // namespace VariantOp

// The format on the left, the values on the right (T = void for NIL, Object
// for OBJECT, Array to spread the array's elements over the directives).
template <typename S, typename T>
class OperatorEvaluatorStringFormat {
	static _FORCE_INLINE_ String format(const String &p_format, const Variant &p_right, bool &r_error) {
		if constexpr (std::is_same_v<T, Object>) {
			return VariantOp::string_format(p_format, VariantOp::object_validated(p_right), r_error);
		} else {
			return VariantOp::string_format(p_format, p_right, r_error);
		}
	}

public:
	static constexpr Variant::Type get_return_type() { return Variant::STRING; }
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		bool error = true;
		String text = format(VariantOp::text_of(op_arg<S>(&p_left)), p_right, error);
		*r_ret = Variant(text);
		r_valid = !error;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		bool error = true;
		const String fmt = VariantOp::text_of(op_arg<S>(p_left));
		String text = format(fmt, *p_right, error);
		if (error) {
			op_ret<String>(r_ret) = fmt;
			_err_print_error_with_detail(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", vformat("String formatting error: %s.", text), false, ERROR_TYPE_ERROR);
			return;
		}
		op_ret<String>(r_ret) = std::move(text);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		const String fmt = VariantOp::text_of(*(const S *)p_left);
		String text;
		if constexpr (std::is_void_v<T>) {
			text = VariantOp::string_format_one(fmt, Variant());
		} else if constexpr (std::is_same_v<T, Object>) {
			text = VariantOp::string_format_one(fmt, VariantOp::object_from_ptr(p_right));
		} else if constexpr (std::is_same_v<T, Array>) {
			bool error = true;
			text = VariantOp::string_format(fmt, Variant(*(const Array *)p_right), error);
		} else {
			text = VariantOp::string_format_one(fmt, Variant(*(const T *)p_right));
		}
		*(String *)r_ret = std::move(text);
	}
};

/* Concatenation of arrays. */

class OperatorEvaluatorAddArray {
public:
	static constexpr Variant::Type get_return_type() { return Variant::ARRAY; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret);
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret);
};

// The left array's elements, then the right one's; neither operand changes.
template <typename E>
class OperatorEvaluatorAppendArray {
	static _FORCE_INLINE_ Vector<E> concat(const Vector<E> &p_left, const Vector<E> &p_right) {
		Vector<E> sum = p_left;
		sum.append_array(p_right);
		return sum;
	}

public:
	static constexpr Variant::Type get_return_type() { return VariantGetInternalPtr<Vector<E>>::type; }
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		variant_op_store_packed(r_ret, concat(op_arg<Vector<E>>(p_left), op_arg<Vector<E>>(p_right)));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*(Vector<E> *)r_ret = concat(*(const Vector<E> *)p_left, *(const Vector<E> *)p_right);
	}
};
