#pragma once

// What the 2D and 3D path query answers share: the path over the vector type
// of its points, the per-point metadata and the length, with their accessors,
// reset and one-step fill. Each dimension's class derives from it under its
// own registered name and binds the accessors through
// navigation_common_binding.h; this base is not registered itself.

#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

template <typename TVector>
class NavigationPathQueryResultCommon : public RefCounted {
public:
	using PackedVectorArray = Vector<TVector>;

private:
	PackedVectorArray path;
	PackedInt32Array path_types;
	TypedArray<RID> path_rids;
	PackedInt64Array path_owner_ids;
	real_t path_length = 0.0;

public:
	enum PathSegmentType : int32_t {
		PATH_SEGMENT_TYPE_REGION = 0,
		PATH_SEGMENT_TYPE_LINK = 1,
	};

	void set_path(const PackedVectorArray &p_path) { path = p_path; }
	const PackedVectorArray &get_path() const { return path; }

	void set_path_types(const PackedInt32Array &p_path_types) { path_types = p_path_types; }
	const PackedInt32Array &get_path_types() const { return path_types; }

	void set_path_rids(const TypedArray<RID> &p_path_rids) { path_rids = p_path_rids; }
	TypedArray<RID> get_path_rids() const { return path_rids; }

	void set_path_owner_ids(const PackedInt64Array &p_path_owner_ids) { path_owner_ids = p_path_owner_ids; }
	const PackedInt64Array &get_path_owner_ids() const { return path_owner_ids; }

	void set_path_length(real_t p_length) { path_length = p_length; }
	real_t get_path_length() const { return path_length; }

	void reset() {
		path.clear();
		path_types.clear();
		if (path_rids.is_read_only()) {
			// A script made the shared array read-only: it keeps its elements, and
			// this result takes a fresh array so that no later fill pairs the old
			// RIDs with new points.
			path_rids = TypedArray<RID>();
		} else {
			path_rids.clear();
		}
		path_owner_ids.clear();
	}

	// How a navigation server fills the four lists in one step; the length is
	// set apart. Not bound for scripts.
	void assign_path_data(const LocalVector<TVector> &p_path, const LocalVector<int32_t> &p_path_types, const LocalVector<RID> &p_path_rids, const LocalVector<int64_t> &p_path_owner_ids) {
		reset();

		path.resize(p_path.size());
		TVector *path_w = path.ptrw();
		for (uint32_t i = 0; i < p_path.size(); i++) {
			path_w[i] = p_path[i];
		}

		path_types.resize(p_path_types.size());
		int32_t *types_w = path_types.ptrw();
		for (uint32_t i = 0; i < p_path_types.size(); i++) {
			types_w[i] = p_path_types[i];
		}

		path_rids.resize(p_path_rids.size());
		for (uint32_t i = 0; i < p_path_rids.size(); i++) {
			path_rids[i] = p_path_rids[i];
		}

		path_owner_ids.resize(p_path_owner_ids.size());
		int64_t *owners_w = path_owner_ids.ptrw();
		for (uint32_t i = 0; i < p_path_owner_ids.size(); i++) {
			owners_w[i] = p_path_owner_ids[i];
		}
	}
};
