#pragma once

// A display server for tests that records every operation called on it, with
// its arguments as values, and answers from replies the test scripts per
// operation name (the result type's empty value otherwise). Every operation
// of the table is overridden; a test reaches the base class's own answer
// with a qualified call (server.DisplayServer::clipboard_has()), whose inner
// calls still come back here.

#include "core/object/binder_common.h"
#include "servers/display/display_server.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class RecordingDisplayServer : public DisplayServer {
	OVCLASS(RecordingDisplayServer, DisplayServer);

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
	// The calls of one operation, in order.
	std::vector<Array> calls_of(const std::string &p_name) const {
		std::vector<Array> out;
		for (const Call &call : calls) {
			if (call.name == p_name) {
				out.push_back(call.args);
			}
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

#define RDS_OP(m_ret, m_name, m_const, m_params, m_base, m_headless, m_bind)      \
	m_ret m_name(OP_DECL_PARAMS(m_params)) OP_CONST_##m_const override {          \
		return _record<m_ret>(#m_name, { OP_MAP_PARAMS(OP_PARAM_VARIANT, m_params) }); \
	}
#define DS_OP RDS_OP
#include "servers/display/display_server_ops.inc"
#undef DS_OP
#undef RDS_OP

	// The base class's cursor conversion, for tests.
	static Ref<Image> cursor_image(const Ref<Resource> &p_cursor, const Vector2 &p_hotspot) {
		return _get_cursor_image_from_resource(p_cursor, p_hotspot);
	}
	void set_accessibility_driver(AccessibilityDriver *p_driver) { accessibility_driver = p_driver; }
};
