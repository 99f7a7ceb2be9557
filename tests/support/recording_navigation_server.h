#pragma once

// What the 2D and 3D recording navigation servers share, over the interface
// they derive from: the call log, the replies, and helpers that reach the
// process-wide source geometry parser registry as an implementation does. Each
// dimension's double expands its own operation list on top of it.

#include "core/object/binder_common.h"
#include "core/templates/hash_map.h"
#include "core/variant/callable.h"

#include <string>
#include <vector>

template <typename TServer>
class RecordingNavigationServerCommon : public TServer {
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
		RWLockWrite write_lock(TServer::geometry_parser_rwlock);
		const RID rid = TServer::geometry_parser_owner.make_rid();
		typename TServer::GeometryParser *parser = TServer::geometry_parser_owner.get_or_null(rid);
		parser->self = rid;
		parser->callback = p_callback;
		TServer::generator_parsers.push_back(parser);
		return rid;
	}
	static bool registry_owns_parser(const RID &p_parser) {
		RWLockRead read_lock(TServer::geometry_parser_rwlock);
		return TServer::geometry_parser_owner.owns(p_parser);
	}
	static uint32_t registry_parser_count() {
		RWLockRead read_lock(TServer::geometry_parser_rwlock);
		return TServer::generator_parsers.size();
	}

protected:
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
};
