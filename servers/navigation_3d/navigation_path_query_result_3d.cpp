// The answer of one 3D path query.

#include "servers/navigation_3d/navigation_path_query_result_3d.h"

#include "core/object/class_db_binding.h"

void NavigationPathQueryResult3D::set_path(const PackedVector3Array &p_path) {
	path = p_path;
}

const PackedVector3Array &NavigationPathQueryResult3D::get_path() const {
	return path;
}

void NavigationPathQueryResult3D::set_path_types(const PackedInt32Array &p_path_types) {
	path_types = p_path_types;
}

const PackedInt32Array &NavigationPathQueryResult3D::get_path_types() const {
	return path_types;
}

void NavigationPathQueryResult3D::set_path_rids(const TypedArray<RID> &p_path_rids) {
	path_rids = p_path_rids;
}

TypedArray<RID> NavigationPathQueryResult3D::get_path_rids() const {
	return path_rids;
}

void NavigationPathQueryResult3D::set_path_owner_ids(const PackedInt64Array &p_path_owner_ids) {
	path_owner_ids = p_path_owner_ids;
}

const PackedInt64Array &NavigationPathQueryResult3D::get_path_owner_ids() const {
	return path_owner_ids;
}

void NavigationPathQueryResult3D::set_path_length(real_t p_length) {
	path_length = p_length;
}

real_t NavigationPathQueryResult3D::get_path_length() const {
	return path_length;
}

void NavigationPathQueryResult3D::reset() {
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

void NavigationPathQueryResult3D::assign_path_data(const LocalVector<Vector3> &p_path, const LocalVector<int32_t> &p_path_types, const LocalVector<RID> &p_path_rids, const LocalVector<int64_t> &p_path_owner_ids) {
	reset();

	path.resize(p_path.size());
	Vector3 *path_w = path.ptrw();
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

void NavigationPathQueryResult3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_path"), &NavigationPathQueryResult3D::set_path);
	ClassDB::bind_method(D_METHOD("get_path"), &NavigationPathQueryResult3D::get_path);
	ClassDB::bind_method(D_METHOD("set_path_types"), &NavigationPathQueryResult3D::set_path_types);
	ClassDB::bind_method(D_METHOD("get_path_types"), &NavigationPathQueryResult3D::get_path_types);
	ClassDB::bind_method(D_METHOD("set_path_rids"), &NavigationPathQueryResult3D::set_path_rids);
	ClassDB::bind_method(D_METHOD("get_path_rids"), &NavigationPathQueryResult3D::get_path_rids);
	ClassDB::bind_method(D_METHOD("set_path_owner_ids"), &NavigationPathQueryResult3D::set_path_owner_ids);
	ClassDB::bind_method(D_METHOD("get_path_owner_ids"), &NavigationPathQueryResult3D::get_path_owner_ids);
	ClassDB::bind_method(D_METHOD("set_path_length"), &NavigationPathQueryResult3D::set_path_length);
	ClassDB::bind_method(D_METHOD("get_path_length"), &NavigationPathQueryResult3D::get_path_length);
	ClassDB::bind_method(D_METHOD("reset"), &NavigationPathQueryResult3D::reset);

	ADD_PROPERTY(PropertyInfo(Variant::PACKED_VECTOR3_ARRAY, "path"), "set_path", "get_path");
	ADD_PROPERTY(PropertyInfo(Variant::PACKED_INT32_ARRAY, "path_types"), "set_path_types", "get_path_types");
	ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "path_rids", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_path_rids", "get_path_rids");
	ADD_PROPERTY(PropertyInfo(Variant::PACKED_INT64_ARRAY, "path_owner_ids"), "set_path_owner_ids", "get_path_owner_ids");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "path_length"), "set_path_length", "get_path_length");

	BIND_ENUM_CONSTANT(PATH_SEGMENT_TYPE_REGION);
	BIND_ENUM_CONSTANT(PATH_SEGMENT_TYPE_LINK);
}
