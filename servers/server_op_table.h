#pragma once

// Helpers for the operation tables of the servers (display_server_ops.inc and
// its kin). A table row names an operation once: its result, name, constness,
// parameters and, per expansion, a behaviour tuple. Each file that expands a
// table defines the row macro for its own purpose and reads the columns with
// these helpers.
//
// Parameters are a tuple of parameter tuples: ((Type, name), (Type, name,
// default), ...). A behaviour is a tuple whose first element is a kind and
// whose rest are the kind's values, as (RET, false) or (WARN, "text").

#include "core/object/binder_common.h"
#include "core/variant/variant.h"

#define OP_CAT(m_a, m_b) OP_CAT_I(m_a, m_b)
#define OP_CAT_I(m_a, m_b) m_a##m_b
#define OP_UNPAREN(...) __VA_ARGS__
#define OP_HEAD(m_a, ...) m_a
#define OP_TAIL(m_a, ...) __VA_ARGS__
#define OP_TAIL_COMMA(m_a, ...) __VA_OPT__(, __VA_ARGS__)

// Calls m_prefix##KIND(op columns..., kind values...) for a behaviour tuple.
#define OP_INVOKE(m_prefix, m_tuple, ...) OP_INVOKE_I(OP_CAT(m_prefix, OP_HEAD m_tuple), __VA_ARGS__ OP_TAIL_COMMA m_tuple)
#define OP_INVOKE_I(m_macro, ...) m_macro(__VA_ARGS__)

// m_macro applied to each parameter tuple, separated by commas (up to 16).
#define OP_EACH(m_macro, ...) OP_EACH_N(__VA_ARGS__ __VA_OPT__(, ) 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)(m_macro __VA_OPT__(, ) __VA_ARGS__)
#define OP_EACH_N(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, m_n, ...) OP_EACH_##m_n
#define OP_EACH_0(m)
#define OP_EACH_1(m, a) m a
#define OP_EACH_2(m, a, ...) m a, OP_EACH_1(m, __VA_ARGS__)
#define OP_EACH_3(m, a, ...) m a, OP_EACH_2(m, __VA_ARGS__)
#define OP_EACH_4(m, a, ...) m a, OP_EACH_3(m, __VA_ARGS__)
#define OP_EACH_5(m, a, ...) m a, OP_EACH_4(m, __VA_ARGS__)
#define OP_EACH_6(m, a, ...) m a, OP_EACH_5(m, __VA_ARGS__)
#define OP_EACH_7(m, a, ...) m a, OP_EACH_6(m, __VA_ARGS__)
#define OP_EACH_8(m, a, ...) m a, OP_EACH_7(m, __VA_ARGS__)
#define OP_EACH_9(m, a, ...) m a, OP_EACH_8(m, __VA_ARGS__)
#define OP_EACH_10(m, a, ...) m a, OP_EACH_9(m, __VA_ARGS__)
#define OP_EACH_11(m, a, ...) m a, OP_EACH_10(m, __VA_ARGS__)
#define OP_EACH_12(m, a, ...) m a, OP_EACH_11(m, __VA_ARGS__)
#define OP_EACH_13(m, a, ...) m a, OP_EACH_12(m, __VA_ARGS__)
#define OP_EACH_14(m, a, ...) m a, OP_EACH_13(m, __VA_ARGS__)
#define OP_EACH_15(m, a, ...) m a, OP_EACH_14(m, __VA_ARGS__)
#define OP_EACH_16(m, a, ...) m a, OP_EACH_15(m, __VA_ARGS__)

// The forms of a parameter list.
#define OP_PARAM_DECL(m_type, m_name, ...) m_type m_name __VA_OPT__(= __VA_ARGS__)
#define OP_PARAM_DEF(m_type, m_name, ...) m_type m_name
#define OP_PARAM_NAME(m_type, m_name, ...) m_name
#define OP_PARAM_VARIANT(m_type, m_name, ...) ::VariantCaster<std::remove_cvref_t<m_type>>::to_variant(m_name)
#define OP_PARAM_BIND_DEFAULT(m_type, m_name, ...) ::OpDefault(__VA_OPT__(::VariantCaster<std::remove_cvref_t<m_type>>::to_variant(__VA_ARGS__)))

// Declaration parameters (with defaults), definition parameters, argument names.
// (The extra step expands the list before OP_EACH counts it.)
#define OP_EACH_EXPANDED(m_macro, ...) OP_EACH(m_macro, __VA_ARGS__)
#define OP_MAP_PARAMS(m_macro, m_params) OP_EACH_EXPANDED(m_macro, OP_UNPAREN m_params)
#define OP_DECL_PARAMS(m_params) OP_MAP_PARAMS(OP_PARAM_DECL, m_params)
#define OP_DEF_PARAMS(m_params) OP_MAP_PARAMS(OP_PARAM_DEF, m_params)
#define OP_ARG_NAMES(m_params) OP_MAP_PARAMS(OP_PARAM_NAME, m_params)
// The arguments after the first, each preceded by a comma.
#define OP_REST_ARG_NAMES(m_params) OP_REST_ARG_NAMES_I(OP_TAIL m_params)
#define OP_REST_ARG_NAMES_I(...) OP_REST_ARG_NAMES_J(__VA_ARGS__)
#define OP_REST_ARG_NAMES_J(...) __VA_OPT__(, OP_EACH(OP_PARAM_NAME, __VA_ARGS__))
#define OP_FIRST_ARG_NAME(m_params) OP_APPLY(OP_PARAM_NAME, OP_HEAD m_params)
#define OP_APPLY(m_macro, m_tuple) m_macro m_tuple

#define OP_CONST_CONST const
#define OP_CONST_MUT

// A parameter's default value for a binding, or its absence.
struct OpDefault {
	Variant value;
	bool present = false;
	OpDefault() {}
	OpDefault(const Variant &p_value) :
			value(p_value), present(true) {}
};
