#pragma once

// A 3D physics server for tests, expanded from the operation table: every
// operation appends its name and arguments to `calls` and answers from
// `replies` (by operation name), or with the table's neutral value when no
// reply is set. Arguments that are no Variant (records, output lists,
// pointers) are recorded as their address, so a test can reach them.

#include "servers/physics_3d/physics_server_3d.h"

#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

class RecordingPhysicsServer3D : public PhysicsServer3D {
	OVCLASS(RecordingPhysicsServer3D, PhysicsServer3D);

public:
	struct Call {
		std::string name;
		std::vector<Variant> args;
	};

	std::vector<Call> calls;
	// Answers by operation name: converted to the result type.
	std::map<std::string, Variant> replies;
	// Answers of operations that return a pointer (the direct states).
	std::map<std::string, void *> pointer_replies;
	// Runs after an operation is recorded and before it answers.
	std::function<void(const Call &)> on_call;

	template <typename T>
	static Variant record_arg(const T &p_value) {
		if constexpr (std::is_pointer_v<T>) {
			return Variant(int64_t(uintptr_t(p_value)));
		} else if constexpr (std::is_enum_v<T>) {
			return Variant(int64_t(p_value));
		} else if constexpr (std::is_same_v<T, ObjectID>) {
			return Variant(int64_t(uint64_t(p_value)));
		} else if constexpr (std::is_constructible_v<Variant, const T &>) {
			return Variant(p_value);
		} else {
			return Variant(int64_t(uintptr_t(&p_value)));
		}
	}

	template <typename R, typename F>
	R answer(const char *p_name, F p_neutral) const {
		if constexpr (std::is_void_v<R>) {
			return;
		} else if constexpr (std::is_pointer_v<R>) {
			auto it = pointer_replies.find(p_name);
			return it == pointer_replies.end() ? p_neutral() : static_cast<R>(it->second);
		} else {
			auto it = replies.find(p_name);
			if (it == replies.end()) {
				return p_neutral();
			}
			if constexpr (std::is_enum_v<R>) {
				return R(int64_t(it->second));
			} else if constexpr (std::is_same_v<R, ObjectID>) {
				return ObjectID(uint64_t(int64_t(it->second)));
			} else {
				return R(it->second);
			}
		}
	}

	void record(const char *p_name, std::vector<Variant> p_args) const {
		RecordingPhysicsServer3D *self = const_cast<RecordingPhysicsServer3D *>(this);
		self->calls.push_back(Call{ p_name, std::move(p_args) });
		if (on_call) {
			on_call(self->calls.back());
		}
	}

	// The names of the recorded calls, in order.
	std::vector<std::string> call_names() const {
		std::vector<std::string> names;
		for (const Call &c : calls) {
			names.push_back(c.name);
		}
		return names;
	}

#define RECORDING_PS3D_ROW(m_r, m_name, m_q, m_n, m_params, ...)                 \
	m_r m_name(m_params) m_q override {                                           \
		record(#m_name, { __VA_ARGS__ });                                         \
		return answer<m_r>(#m_name, [&]() -> m_r { return m_n; });                \
	}
#define PS3D_OP0(m_r, m_name, m_q, m_n) RECORDING_PS3D_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS0())
#define PS3D_OP1(m_r, m_name, m_q, m_n, m_1) RECORDING_PS3D_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS1(m_1), record_arg(p_1))
#define PS3D_OP2(m_r, m_name, m_q, m_n, m_1, m_2) RECORDING_PS3D_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS2(m_1, m_2), record_arg(p_1), record_arg(p_2))
#define PS3D_OP3(m_r, m_name, m_q, m_n, m_1, m_2, m_3) RECORDING_PS3D_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS3(m_1, m_2, m_3), record_arg(p_1), record_arg(p_2), record_arg(p_3))
#define PS3D_OP4(m_r, m_name, m_q, m_n, m_1, m_2, m_3, m_4) RECORDING_PS3D_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS4(m_1, m_2, m_3, m_4), record_arg(p_1), record_arg(p_2), record_arg(p_3), record_arg(p_4))
#define PS3D_OP5(m_r, m_name, m_q, m_n, m_1, m_2, m_3, m_4, m_5) RECORDING_PS3D_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS5(m_1, m_2, m_3, m_4, m_5), record_arg(p_1), record_arg(p_2), record_arg(p_3), record_arg(p_4), record_arg(p_5))
#define PS3D_OP6(m_r, m_name, m_q, m_n, m_1, m_2, m_3, m_4, m_5, m_6) RECORDING_PS3D_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS6(m_1, m_2, m_3, m_4, m_5, m_6), record_arg(p_1), record_arg(p_2), record_arg(p_3), record_arg(p_4), record_arg(p_5), record_arg(p_6))
#define PS3D_OP7(m_r, m_name, m_q, m_n, m_1, m_2, m_3, m_4, m_5, m_6, m_7) RECORDING_PS3D_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS7(m_1, m_2, m_3, m_4, m_5, m_6, m_7), record_arg(p_1), record_arg(p_2), record_arg(p_3), record_arg(p_4), record_arg(p_5), record_arg(p_6), record_arg(p_7))
#include "servers/physics_3d/physics_server_3d_ops.inc"
#undef RECORDING_PS3D_ROW
};
