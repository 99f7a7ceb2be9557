#pragma once

// A 2D navigation server for tests, expanded from the operation list: every
// call is logged with its arguments as values, and each query answers the
// reply that the test set for its name, else the neutral value. Helpers reach
// the process-wide source geometry parser registry as an implementation does.

#include "core/variant/callable.h"
#include "scene/main/node.h"
#include "scene/resources/2d/navigation_mesh_source_geometry_data_2d.h"
#include "scene/resources/2d/navigation_polygon.h"
#include "servers/navigation_2d/navigation_path_query_parameters_2d.h"
#include "servers/navigation_2d/navigation_path_query_result_2d.h"
#include "servers/navigation_2d/navigation_server_2d.h"

#include "core/object/binder_common.h"
#include "core/templates/hash_map.h"

#include <string>
#include <vector>

class RecordingNavigationServer2D : public NavigationServer2D {
	OVCLASS(RecordingNavigationServer2D, NavigationServer2D);

public:
	struct Call {
		std::string name;
		std::vector<Variant> args;
	};
	std::vector<Call> calls;
	HashMap<String, Variant> replies;

	// The calls of one operation, in order.
	std::vector<Call> calls_of(const std::string &p_name) const {
		std::vector<Call> found;
		for (const Call &call : calls) {
			if (call.name == p_name) {
				found.push_back(call);
			}
		}
		return found;
	}

	// The registry of source geometry parsers, as an implementation fills it.
	static RID registry_create_parser(const Callable &p_callback = Callable()) {
		RWLockWrite write_lock(geometry_parser_rwlock);
		const RID rid = geometry_parser_owner.make_rid();
		NavMeshGeometryParser2D *parser = geometry_parser_owner.get_or_null(rid);
		parser->self = rid;
		parser->callback = p_callback;
		generator_parsers.push_back(parser);
		return rid;
	}
	static bool registry_owns_parser(const RID &p_parser) {
		RWLockRead read_lock(geometry_parser_rwlock);
		return geometry_parser_owner.owns(p_parser);
	}
	static uint32_t registry_parser_count() {
		RWLockRead read_lock(geometry_parser_rwlock);
		return generator_parsers.size();
	}

private:
	template <typename... Args>
	void _record(const char *p_name, const Args &...p_args) {
		calls.push_back(Call{ p_name, { VariantCaster<std::decay_t<Args>>::to_variant(p_args)... } });
	}

	template <typename R, typename F>
	R _answer(const char *p_name, F p_neutral) const {
		if constexpr (std::is_void_v<R>) {
			return;
		} else {
			const Variant *reply = replies.getptr(String(p_name));
			if (reply != nullptr) {
				return VariantCaster<R>::cast(*reply);
			}
			return p_neutral();
		}
	}

public:
#define _RECORDING_NAV2D_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
#define NAV2D_OP(m_result, m_name, m_params, m_args, m_qualifier, m_neutral, m_bind_rank, m_defaults)          \
	m_result m_name m_params m_qualifier override {                                                             \
		const_cast<RecordingNavigationServer2D *>(this)->_record(#m_name _RECORDING_NAV2D_ARGS m_args);         \
		return _answer<m_result>(#m_name, []() -> m_result { return m_neutral; });                              \
	}
#include "servers/navigation_2d/navigation_server_2d_ops.inc"
#undef _RECORDING_NAV2D_ARGS
};
