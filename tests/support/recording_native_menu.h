#pragma once

// A native menu for tests that records every operation called on it with its
// arguments as values, and answers from replies scripted per operation name
// (the result type's empty value otherwise). Constructing it makes it the
// current native menu.

#include "core/object/binder_common.h"
#include "servers/display/native_menu.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class RecordingNativeMenu : public NativeMenu {
	OVCLASS(RecordingNativeMenu, NativeMenu);

public:
	struct Call {
		std::string name;
		Array args;
	};
	mutable std::vector<Call> calls;
	HashMap<String, std::function<Variant(const Array &)>> replies;

	void reply(const String &p_name, const Variant &p_value) {
		replies[p_name] = [p_value](const Array &) { return p_value; };
	}
	std::vector<Array> calls_of(const std::string &p_name) const {
		std::vector<Array> out;
		for (const Call &call : calls) {
			if (call.name == p_name) {
				out.push_back(call.args);
			}
		}
		return out;
	}
	std::vector<std::string> call_names() const {
		std::vector<std::string> out;
		for (const Call &call : calls) {
			out.push_back(call.name);
		}
		return out;
	}

	template <typename R>
	R _record(const char *p_name, std::initializer_list<Variant> p_args) const {
		Array args;
		for (const Variant &arg : p_args) {
			args.push_back(arg);
		}
		calls.push_back({ p_name, args });
		if constexpr (!std::is_void_v<R>) {
			if (const std::function<Variant(const Array &)> *answer = replies.getptr(p_name)) {
				return VariantCaster<R>::cast((*answer)(args));
			}
			return R();
		}
	}

#define RNM_OP(m_ret, m_name, m_const, m_params, m_base)                             \
	m_ret m_name(OP_DECL_PARAMS(m_params)) OP_CONST_##m_const override {             \
		return _record<m_ret>(#m_name, { OP_MAP_PARAMS(OP_PARAM_VARIANT, m_params) }); \
	}
#define NM_OP RNM_OP
#include "servers/display/native_menu_ops.inc"
#undef NM_OP
#undef RNM_OP
};
