#pragma once

// The dummy renderer's global illumination: VoxelGI resources are not kept,
// so creations give the null RID and queries neutral answers.

#include "servers/rendering/environment/renderer_gi.h"

namespace RendererDummy {

class GI : public RendererGI {
public:
	virtual RID voxel_gi_allocate() override { return RID(); }
	virtual void voxel_gi_initialize(RID p_rid) override {}
	virtual void voxel_gi_free(RID p_rid) override {}
	virtual void voxel_gi_allocate_data(RID p_voxel_gi, const Transform3D &p_to_cell_xform, const AABB &p_aabb, const Vector3i &p_octree_size, const Vector<uint8_t> &p_octree_cells, const Vector<uint8_t> &p_data_cells, const Vector<uint8_t> &p_distance_field, const Vector<int> &p_level_counts) override {}
	virtual Vector3i voxel_gi_get_octree_size(RID p_voxel_gi) const override { return Vector3i(); }
	virtual Vector<uint8_t> voxel_gi_get_octree_cells(RID p_voxel_gi) const override { return Vector<uint8_t>(); }
	virtual Vector<uint8_t> voxel_gi_get_data_cells(RID p_voxel_gi) const override { return Vector<uint8_t>(); }
	virtual Vector<uint8_t> voxel_gi_get_distance_field(RID p_voxel_gi) const override { return Vector<uint8_t>(); }
	virtual Vector<int> voxel_gi_get_level_counts(RID p_voxel_gi) const override { return Vector<int>(); }
	virtual Transform3D voxel_gi_get_to_cell_xform(RID p_voxel_gi) const override { return Transform3D(); }
	virtual void voxel_gi_set_dynamic_range(RID p_voxel_gi, float p_dynamic_range) override {}
	virtual void voxel_gi_set_propagation(RID p_voxel_gi, float p_propagation) override {}
	virtual void voxel_gi_set_energy(RID p_voxel_gi, float p_energy) override {}
	virtual void voxel_gi_set_baked_exposure_normalization(RID p_voxel_gi, float p_baked_exposure_normalization) override {}
	virtual void voxel_gi_set_bias(RID p_voxel_gi, float p_bias) override {}
	virtual void voxel_gi_set_normal_bias(RID p_voxel_gi, float p_normal_bias) override {}
	virtual void voxel_gi_set_interior(RID p_voxel_gi, bool p_interior) override {}
	virtual void voxel_gi_set_use_two_bounces(RID p_voxel_gi, bool p_use_two_bounces) override {}
	virtual AABB voxel_gi_get_bounds(RID p_voxel_gi) const override { return AABB(); }
	virtual uint32_t voxel_gi_get_version(RID p_voxel_gi) const override { return 0; }
	virtual void sdfgi_invalidate() override {}
};

} // namespace RendererDummy
