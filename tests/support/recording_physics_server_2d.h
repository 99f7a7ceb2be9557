#pragma once

// A 2D physics server for tests: it records every operation called on it
// (name and arguments) and answers each from a table of replies by name,
// or with the result type's default when none is set. It is expanded from
// the server's operation table, so it never falls behind the interface.
//
// Arguments are recorded as Variants; pointers and lists are recorded as
// their address (an integer), so a test can see which buffer it was given.

#include "servers/physics_2d/physics_server_2d.h"

#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"

#include <cstdint>
#include <type_traits>

class RecordingPhysicsServer2D : public PhysicsServer2D {
	OVCLASS(RecordingPhysicsServer2D, PhysicsServer2D);

public:
	struct Call {
		String name;
		Vector<Variant> args;
	};

	LocalVector<Call> calls;
	HashMap<String, Variant> replies;
	// Called with each call as it is recorded, when set.
	void (*on_call)(RecordingPhysicsServer2D *p_server, const Call &p_call) = nullptr;
	// Written into the result structure of body_test_motion when one is given.
	MotionResult motion_result_reply;

	template <typename T>
	static Variant record_arg(const T &p_value) {
		using D = std::remove_cvref_t<T>;
		if constexpr (std::is_pointer_v<D>) {
			return Variant((int64_t)(uintptr_t)p_value);
		} else if constexpr (std::is_same_v<D, List<RID>>) {
			return Variant((int64_t)(uintptr_t)&p_value);
		} else if constexpr (std::is_same_v<D, MotionParameters>) {
			return Variant((int64_t)(uintptr_t)&p_value);
		} else if constexpr (std::is_enum_v<D>) {
			return Variant((int64_t)p_value);
		} else {
			return Variant(p_value);
		}
	}

	template <typename R>
	static R reply_as(const Variant &p_value) {
		if constexpr (std::is_enum_v<R>) {
			return (R)(int64_t)p_value;
		} else if constexpr (std::is_pointer_v<R>) {
			return Object::cast_to<std::remove_pointer_t<R>>((Object *)p_value);
		} else if constexpr (std::is_same_v<R, Variant>) {
			return p_value;
		} else {
			return (R)p_value;
		}
	}

	// The number of recorded calls of an operation.
	int count(const String &p_name) const {
		int n = 0;
		for (const Call &call : calls) {
			n += call.name == p_name ? 1 : 0;
		}
		return n;
	}
	// The names of the recorded calls, in order.
	Vector<String> names() const {
		Vector<String> ret;
		for (const Call &call : calls) {
			ret.push_back(call.name);
		}
		return ret;
	}

private:
	template <typename... A>
	void _record(const char *p_name, const A &...p_args) const {
		RecordingPhysicsServer2D *self = const_cast<RecordingPhysicsServer2D *>(this);
		Call call;
		call.name = p_name;
		(call.args.push_back(record_arg(p_args)), ...);
		self->calls.push_back(call);
		if (on_call) {
			on_call(self, call);
		}
	}

	template <typename R>
	R _reply(const char *p_name) const {
		if constexpr (!std::is_void_v<R>) {
			const Variant *reply = replies.getptr(String(p_name));
			if (reply == nullptr) {
				return R();
			}
			return reply_as<R>(*reply);
		}
	}

	template <typename R, typename... A>
	R _answer(const char *p_name, const A &...p_args) const {
		(_write_motion_result(p_args), ...);
		return _reply<R>(p_name);
	}

	template <typename T>
	void _write_motion_result(const T &p_value) const {
		if constexpr (std::is_same_v<std::remove_cvref_t<T>, MotionResult *>) {
			if (p_value != nullptr) {
				*p_value = motion_result_reply;
			}
		}
	}

public:
#define PHYSICS_SERVER_2D_OP(m_ret, m_name, m_const, m_params, m_types, m_args, m_bind, m_defaults, m_dummy, m_neutral) \
	m_ret m_name m_params PHYSICS_SERVER_2D_QUAL_##m_const override {                                                    \
		_record(#m_name PHYSICS_SERVER_2D_RECORDING_ARGS m_args);                                                        \
		return _answer<m_ret>(#m_name PHYSICS_SERVER_2D_RECORDING_ARGS m_args);                                         \
	}
#define PHYSICS_SERVER_2D_RECORDING_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
#include "servers/physics_2d/physics_server_2d_ops.inc"
#undef PHYSICS_SERVER_2D_RECORDING_ARGS
};
