#pragma once

// The answer of one 3D path query: the path points from the start end to the
// target end, optional per-point metadata (segment type, region or link RID,
// owner id) and the path's length. A query replaces what it writes; the same
// object may serve many queries.

#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

class NavigationPathQueryResult3D : public RefCounted {
	OVCLASS(NavigationPathQueryResult3D, RefCounted);

	PackedVector3Array path;
	PackedInt32Array path_types;
	TypedArray<RID> path_rids;
	PackedInt64Array path_owner_ids;
	real_t path_length = 0.0;

protected:
	static void _bind_methods();

public:
	enum PathSegmentType : int32_t {
		PATH_SEGMENT_TYPE_REGION = 0,
		PATH_SEGMENT_TYPE_LINK = 1,
	};

	void set_path(const PackedVector3Array &p_path);
	const PackedVector3Array &get_path() const;

	void set_path_types(const PackedInt32Array &p_path_types);
	const PackedInt32Array &get_path_types() const;

	void set_path_rids(const TypedArray<RID> &p_path_rids);
	TypedArray<RID> get_path_rids() const;

	void set_path_owner_ids(const PackedInt64Array &p_path_owner_ids);
	const PackedInt64Array &get_path_owner_ids() const;

	void set_path_length(real_t p_length);
	real_t get_path_length() const;

	void reset();

	// How a navigation server fills the four lists in one step; the length is
	// set apart. Not bound for scripts.
	void assign_path_data(const LocalVector<Vector3> &p_path, const LocalVector<int32_t> &p_path_types, const LocalVector<RID> &p_path_rids, const LocalVector<int64_t> &p_path_owner_ids);
};

VARIANT_ENUM_CAST(NavigationPathQueryResult3D::PathSegmentType);
