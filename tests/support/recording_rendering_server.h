#pragma once

// A rendering server for tests that records every abstract operation of the
// table called on it, with its arguments as values, and answers from replies
// the test scripts per operation name (the result type's empty value
// otherwise). Arguments that have no script form (vectors of images, lists
// to fill, surface records) are recorded as null. Operations the interface
// implements itself are not overridden, so a test sees the abstract calls
// they make.

#include "core/object/binder_common.h"
#include "servers/rendering/rendering_server.h"

#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

template <typename T>
struct RecordingRenderingServerIsRef : std::false_type {};
template <typename T>
struct RecordingRenderingServerIsRef<Ref<T>> : std::true_type {};

class RecordingRenderingServer : public RenderingServer {
public:
	struct Call {
		std::string name;
		Array args;
	};
	// Any thread may call a rendering server.
	mutable std::recursive_mutex op_lock;
	mutable std::vector<Call> op_calls;
	HashMap<String, std::function<Variant(const Array &)>> replies;

	void reply(const String &p_name, const Variant &p_value) {
		replies[p_name] = [p_value](const Array &) { return p_value; };
	}
	// The calls of one operation, in order.
	std::vector<Array> calls_of(const std::string &p_name) const {
		std::lock_guard<std::recursive_mutex> guard(op_lock);
		std::vector<Array> out;
		for (const Call &call : op_calls) {
			if (call.name == p_name) {
				out.push_back(call.args);
			}
		}
		return out;
	}
	// The names of all calls, in order.
	std::vector<std::string> op_names() const {
		std::lock_guard<std::recursive_mutex> guard(op_lock);
		std::vector<std::string> out;
		for (const Call &call : op_calls) {
			out.push_back(call.name);
		}
		return out;
	}
	// The arguments of the last call of one operation; empty when none.
	Array last_call_of(const std::string &p_name) const {
		const std::vector<Array> calls = calls_of(p_name);
		return calls.empty() ? Array() : calls.back();
	}

	template <typename T>
	static Variant _arg(const T &p_value) {
		using U = std::remove_cvref_t<T>;
		if constexpr (std::is_enum_v<U>) {
			return Variant((int64_t)p_value);
		} else if constexpr (RecordingRenderingServerIsRef<U>::value) {
			return VariantCaster<U>::to_variant(p_value);
		} else if constexpr (std::is_pointer_v<U>) {
			return Variant();
		} else if constexpr (std::is_constructible_v<Variant, const U &>) {
			return Variant(p_value);
		} else {
			return Variant();
		}
	}

	template <typename R>
	R _record(const char *p_name, std::initializer_list<Variant> p_args) const {
		std::lock_guard<std::recursive_mutex> guard(op_lock);
		Array args;
		for (const Variant &arg : p_args) {
			args.push_back(arg);
		}
		op_calls.push_back({ p_name, args });
		if constexpr (std::is_void_v<R>) {
			// A reply to an operation without a result runs as a hook.
			if (const std::function<Variant(const Array &)> *hook = replies.getptr(p_name)) {
				(*hook)(args);
			}
		} else {
			if (const std::function<Variant(const Array &)> *answer = replies.getptr(p_name)) {
				if constexpr (std::is_constructible_v<Variant, const R &> || std::is_enum_v<R> || RecordingRenderingServerIsRef<R>::value) {
					return VariantCaster<R>::cast((*answer)(args));
				}
			}
			return R();
		}
	}

#define RRS_PARAM_ARG(m_type, m_name, ...) _arg(m_name)
#define RRS_KIND_VIRTUAL(m_ret, m_name, m_const, m_params, ...)                    \
	m_ret m_name(OP_DECL_PARAMS(m_params)) OP_CONST_##m_const override {             \
		return _record<m_ret>(#m_name, { OP_MAP_PARAMS(RRS_PARAM_ARG, m_params) }); \
	}
#define RRS_KIND_IMPL(...)
#define RRS_KIND_WRAP(...)
#define RS_OP(m_ret, m_name, m_const, m_params, m_kind, m_bind) OP_INVOKE(RRS_KIND_, m_kind, m_ret, m_name, m_const, m_params)
#define RS_CONSTANTS(m_group)
#include "servers/rendering/rendering_server_ops.inc"
#undef RS_OP
#undef RS_CONSTANTS
#undef RRS_KIND_VIRTUAL
#undef RRS_KIND_IMPL
#undef RRS_KIND_WRAP
#undef RRS_PARAM_ARG
};
