#pragma once

// What the 2D and 3D navigation server interfaces share: the process counters,
// the debug flag, the singleton, the process-wide registry of source geometry
// parsers and the older script forms of two operations. TTypes
// names the dimension's types:
//   Server: the interface class deriving from this base (it declares the
//     operations, from its own list);
//   Vector: the vector type of its positions;
//   GeometryParser: a registered parser (its own RID and its callback);
//   QueryParameters, QueryResult: its path query request and answer.
// The base is not registered itself: each interface registers under its own
// name and binds through navigation_common_binding.h.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/rw_lock.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/templates/rid_owner.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

// One row of an interface's operation list as bound for scripts: its position
// in the binding order (-1 when not bound) and the call that binds it.
struct NavigationOpBinding {
	int rank;
	void (*bind)();
};

template <typename TTypes>
class NavigationServerCommon : public Object {
	using Server = typename TTypes::Server;
	using Vec = typename TTypes::Vector;
	using QueryParameters = typename TTypes::QueryParameters;
	using QueryResult = typename TTypes::QueryResult;

	bool debug_enabled = false;

public:
	enum ProcessInfo : int32_t {
		INFO_ACTIVE_MAPS,
		INFO_REGION_COUNT,
		INFO_AGENT_COUNT,
		INFO_LINK_COUNT,
		INFO_POLYGON_COUNT,
		INFO_EDGE_COUNT,
		INFO_EDGE_MERGE_COUNT,
		INFO_EDGE_CONNECTION_COUNT,
		INFO_EDGE_FREE_COUNT,
		INFO_OBSTACLE_COUNT,
		INFO_MAX,
	};

protected:
	using GeometryParser = typename TTypes::GeometryParser;

	static inline Server *singleton = nullptr;

	// The registry of source geometry parsers, one per process. An
	// implementation creates parsers and sets their callbacks under the write
	// lock and copies the list for its baking under the read lock; the
	// singleton's destruction frees them all.
	static inline RWLock geometry_parser_rwlock;
	static inline RID_Owner<GeometryParser> geometry_parser_owner;
	static inline LocalVector<GeometryParser *> generator_parsers;

	// The older script forms of two operations.
	Vector<Vec> _map_get_path_bind_compat(RID p_map, Vec p_origin, Vec p_destination, bool p_optimize, uint32_t p_navigation_layers = 1) const {
		return _server()->map_get_path(p_map, p_origin, p_destination, p_optimize, p_navigation_layers);
	}
	void _query_path_bind_compat(const Ref<QueryParameters> &p_query_parameters, Ref<QueryResult> p_query_result) const {
		_server()->query_path(p_query_parameters, p_query_result, Callable());
	}

	// Binds the operations of p_bindings in their rank order, then what every
	// interface adds: the debug flag, the signals, get_process_info (through
	// p_process_info_bind, the interface's range-checking wrapper) and the
	// counters. Defined in navigation_common_binding.h.
	static void _bind_common_methods(const NavigationOpBinding *p_bindings, uint32_t p_count, int (Server::*p_process_info_bind)(ProcessInfo) const);
	static void _bind_common_compatibility_methods();

	// For the interface's destructor: only the engine's server owns the
	// singleton and the parsers, so an extra one that was refused at
	// construction leaves both alone.
	void _release_singleton() {
		if (singleton != this) {
			return;
		}
		singleton = nullptr;

		RWLockWrite write_lock(geometry_parser_rwlock);
		for (GeometryParser *parser : generator_parsers) {
			geometry_parser_owner.free(parser->self);
		}
		generator_parsers.clear();
	}

private:
	// The operations are the interface's: reach them through it.
	Server *_server() const { return const_cast<Server *>(static_cast<const Server *>(this)); }

public:
	static Server *get_singleton() { return singleton; }

	// Accepted and ignored: the debug flag stays false.
	void set_debug_enabled(bool p_enabled) {}
	bool get_debug_enabled() const { return debug_enabled; }
};
