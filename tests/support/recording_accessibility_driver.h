#pragma once

// An accessibility driver for tests that records every operation called on
// it with its arguments as values, and answers from replies scripted per
// operation name (the result type's empty value otherwise).

#include "core/object/binder_common.h"
#include "servers/display/accessibility_driver.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class RecordingAccessibilityDriver : public AccessibilityDriver {
public:
	struct Call {
		std::string name;
		Array args;
	};
	mutable std::vector<Call> calls;
	HashMap<String, Variant> replies;

	template <typename R>
	R _record(const char *p_name, std::initializer_list<Variant> p_args) const {
		Array args;
		for (const Variant &arg : p_args) {
			args.push_back(arg);
		}
		calls.push_back({ p_name, args });
		if constexpr (!std::is_void_v<R>) {
			if (const Variant *answer = replies.getptr(p_name)) {
				return VariantCaster<R>::cast(*answer);
			}
			return R();
		}
	}

#define RAD_ACC(m_ret, m_name, m_const, m_params)                                          \
	m_ret m_name(OP_DEF_PARAMS(m_params)) OP_CONST_##m_const override {                    \
		return _record<m_ret>(#m_name, { OP_MAP_PARAMS(OP_PARAM_VARIANT, m_params) });       \
	}
#define RAD_ABSTRACT(...)
#define RAD_HAND(...)
#define RAD_NOTHING(...)
#define RAD_RET(...)
#define RAD_WARN(...)
#define RAD_WARN_RET(...)
#define RAD_FAIL(...)
#define RAD_FAIL_RET(...)
#define RAD_GMENU(...)
#define DS_OP(m_ret, m_name, m_const, m_params, m_base, m_headless, m_bind) OP_INVOKE(RAD_, m_base, m_ret, m_name, m_const, m_params)
#include "servers/display/display_server_ops.inc"
#undef DS_OP
};
