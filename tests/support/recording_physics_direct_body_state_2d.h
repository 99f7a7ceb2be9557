#pragma once

// A 2D direct body state for tests: it records every call of its pure
// operations (name and arguments) and answers each from a table of replies
// by name, or with the result type's default. The two operations that the
// interface implements itself (integrate_forces, get_contact_collider_object)
// are left to the interface, so tests see the calls they make. Expanded from
// the state's operation table.

#include "servers/physics_2d/physics_direct_body_state_2d.h"
#include "servers/physics_2d/physics_direct_space_state_2d.h"

#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

#include <type_traits>

class RecordingPhysicsDirectBodyState2D : public PhysicsDirectBodyState2D {
	OVCLASS(RecordingPhysicsDirectBodyState2D, PhysicsDirectBodyState2D);

public:
	struct Call {
		String name;
		Vector<Variant> args;
	};

	LocalVector<Call> calls;
	HashMap<String, Variant> replies;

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
		Call call;
		call.name = p_name;
		(call.args.push_back(Variant(p_args)), ...);
		const_cast<RecordingPhysicsDirectBodyState2D *>(this)->calls.push_back(call);
	}

	template <typename R>
	R _reply(const char *p_name) const {
		if constexpr (!std::is_void_v<R>) {
			const Variant *reply = replies.getptr(String(p_name));
			if (reply == nullptr) {
				return R();
			}
			if constexpr (std::is_pointer_v<R>) {
				return Object::cast_to<std::remove_pointer_t<R>>((Object *)*reply);
			} else {
				return (R)*reply;
			}
		}
	}

public:
#define PHYSICS_DIRECT_BODY_STATE_2D_OP(m_ret, m_name, m_const, m_params, m_types, m_args, m_defaults, m_base, m_dummy, m_neutral) \
	RECORDING_PDBS2D_##m_base(m_ret, m_name, m_const, m_params, m_args)
#define RECORDING_PDBS2D_BASE(m_ret, m_name, m_const, m_params, m_args)
#define RECORDING_PDBS2D_PURE(m_ret, m_name, m_const, m_params, m_args)                  \
	m_ret m_name m_params PHYSICS_DIRECT_BODY_STATE_2D_QUAL_##m_const override {           \
		_record(#m_name RECORDING_PDBS2D_ARGS m_args);                                    \
		return _reply<m_ret>(#m_name);                                                    \
	}
#define RECORDING_PDBS2D_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
#include "servers/physics_2d/physics_direct_body_state_2d_ops.inc"
#undef RECORDING_PDBS2D_BASE
#undef RECORDING_PDBS2D_PURE
#undef RECORDING_PDBS2D_ARGS
};
