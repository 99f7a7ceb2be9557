#pragma once

// The global illumination interface every renderer implements: VoxelGI
// resources and the signed-distance-field GI state.

#include "servers/rendering/rendering_server.h"
#include "servers/rendering/storage/utilities.h"

class RendererGI {
public:
	virtual ~RendererGI() {}

	// VoxelGI. voxel_gi_allocate() reserves the RID on any thread;
	// voxel_gi_initialize() builds the record.
	virtual RID voxel_gi_allocate() = 0;
	virtual void voxel_gi_initialize(RID p_rid) = 0;
	virtual void voxel_gi_free(RID p_rid) = 0;

	virtual void voxel_gi_allocate_data(RID p_voxel_gi, const Transform3D &p_to_cell_xform, const AABB &p_aabb, const Vector3i &p_octree_size, const Vector<uint8_t> &p_octree_cells, const Vector<uint8_t> &p_data_cells, const Vector<uint8_t> &p_distance_field, const Vector<int> &p_level_counts) = 0;
	virtual Vector3i voxel_gi_get_octree_size(RID p_voxel_gi) const = 0;
	virtual Vector<uint8_t> voxel_gi_get_octree_cells(RID p_voxel_gi) const = 0;
	virtual Vector<uint8_t> voxel_gi_get_data_cells(RID p_voxel_gi) const = 0;
	virtual Vector<uint8_t> voxel_gi_get_distance_field(RID p_voxel_gi) const = 0;
	virtual Vector<int> voxel_gi_get_level_counts(RID p_voxel_gi) const = 0;
	virtual Transform3D voxel_gi_get_to_cell_xform(RID p_voxel_gi) const = 0;
	virtual void voxel_gi_set_dynamic_range(RID p_voxel_gi, float p_dynamic_range) = 0;
	virtual void voxel_gi_set_propagation(RID p_voxel_gi, float p_propagation) = 0;
	virtual void voxel_gi_set_energy(RID p_voxel_gi, float p_energy) = 0;
	virtual void voxel_gi_set_baked_exposure_normalization(RID p_voxel_gi, float p_baked_exposure_normalization) = 0;
	virtual void voxel_gi_set_bias(RID p_voxel_gi, float p_bias) = 0;
	virtual void voxel_gi_set_normal_bias(RID p_voxel_gi, float p_normal_bias) = 0;
	virtual void voxel_gi_set_interior(RID p_voxel_gi, bool p_interior) = 0;
	virtual void voxel_gi_set_use_two_bounces(RID p_voxel_gi, bool p_use_two_bounces) = 0;

	// The bounds of a VoxelGI resource.
	virtual AABB voxel_gi_get_bounds(RID p_voxel_gi) const = 0;
	virtual uint32_t voxel_gi_get_version(RID p_voxel_gi) const = 0;

	// Drops every signed-distance-field GI state built so far, so that each is
	// built again at its next update.
	virtual void sdfgi_invalidate() = 0;
};
