#pragma once

// The mesh storage of the dummy renderer. Without a GPU, meshes are still
// data: it keeps every mesh's surfaces and blend-shape settings and every
// multimesh's instance buffer on the CPU, and tells dependent instances when
// a mesh changes or is freed. It keeps no interpolation records, so the
// multimesh interpolation layer always forwards for its multimeshes.

#include "core/templates/rid_owner.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/utilities.h"

namespace RendererDummy {

class MeshStorage : public RendererMeshStorage {
	static MeshStorage *singleton;

	struct DummyMesh {
		Vector<RenderingServer::SurfaceData> surfaces;
		int blend_shape_count = 0;
		RenderingServer::BlendShapeMode blend_shape_mode = RenderingServer::BLEND_SHAPE_MODE_NORMALIZED;
		AABB custom_aabb;
		Dependency dependency;
	};

	// Meshes are reserved on any thread that creates one.
	mutable RID_Owner<DummyMesh, true> mesh_owner;

	// The array of a surface that a region update writes, or null (reported)
	// when the mesh or surface does not exist.
	Vector<uint8_t> *_surface_array(RID p_mesh, int p_surface, Vector<uint8_t> RenderingServer::SurfaceData::*p_array);
	void _update_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data, Vector<uint8_t> RenderingServer::SurfaceData::*p_array);

	struct DummyMultiMesh {
		Vector<float> buffer;
		// Set by allocate_data: the buffer a later set_buffer must match.
		bool allocated = false;
		int64_t buffer_floats = 0;
	};

	mutable RID_Owner<DummyMultiMesh, true> multimesh_owner;

public:
	static MeshStorage *get_singleton() { return singleton; }

	MeshStorage();
	~MeshStorage();

	// Meshes.
	bool owns_mesh(RID p_rid) const { return mesh_owner.owns(p_rid); }

	virtual RID mesh_allocate() override;
	virtual void mesh_initialize(RID p_rid) override;
	virtual void mesh_free(RID p_rid) override;

	virtual void mesh_set_blend_shape_count(RID p_mesh, int p_blend_shape_count) override;
	virtual void mesh_add_surface(RID p_mesh, const RenderingServer::SurfaceData &p_surface) override;
	virtual int mesh_get_blend_shape_count(RID p_mesh) const override;
	virtual void mesh_set_blend_shape_mode(RID p_mesh, RenderingServer::BlendShapeMode p_mode) override;
	virtual RenderingServer::BlendShapeMode mesh_get_blend_shape_mode(RID p_mesh) const override;
	// Region updates overwrite the kept surface arrays, so a later
	// mesh_get_surface reads them back; a region outside the array is refused.
	virtual void mesh_surface_update_vertex_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data) override;
	virtual void mesh_surface_update_attribute_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data) override;
	virtual void mesh_surface_update_skin_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data) override;
	virtual void mesh_surface_update_index_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data) override;
	virtual void mesh_surface_set_material(RID p_mesh, int p_surface, RID p_material) override;
	virtual RID mesh_surface_get_material(RID p_mesh, int p_surface) const override;
	virtual RenderingServer::SurfaceData mesh_get_surface(RID p_mesh, int p_surface) const override;
	virtual int mesh_get_surface_count(RID p_mesh) const override;
	virtual void mesh_set_custom_aabb(RID p_mesh, const AABB &p_aabb) override;
	virtual AABB mesh_get_custom_aabb(RID p_mesh) const override;
	virtual void mesh_set_shadow_mesh(RID p_mesh, RID p_shadow_mesh) override {}
	virtual void mesh_surface_remove(RID p_mesh, int p_surface) override;
	virtual void mesh_clear(RID p_mesh) override;
	virtual AABB mesh_get_aabb(RID p_mesh, RID p_skeleton = RID()) override;
	virtual void mesh_set_path(RID p_mesh, const String &p_path) override {}
	virtual String mesh_get_path(RID p_mesh) const override { return String(); }
	virtual void mesh_debug_usage(List<RenderingServer::MeshInfo> *r_info) override {}

	// The dependency that tells instances about changes of the mesh, or null.
	Dependency *mesh_get_dependency(RID p_mesh) const;

	// Mesh instances: the dummy draws nothing, so it needs none.
	virtual bool mesh_needs_instance(RID p_mesh, bool p_has_skeleton) override { return false; }
	virtual RID mesh_instance_create(RID p_base) override { return RID(); }
	virtual void mesh_instance_free(RID p_rid) override {}
	virtual void mesh_instance_set_skeleton(RID p_mesh_instance, RID p_skeleton) override {}
	virtual void mesh_instance_set_blend_shape_weight(RID p_mesh_instance, int p_shape, float p_weight) override {}
	virtual void mesh_instance_mark_for_update(RID p_mesh_instance) override {}
	virtual void mesh_instance_set_canvas_item_transform(RID p_mesh_instance, const Transform2D &p_transform) override {}
	virtual void update_dirty_mesh_instances() override {}

	// Multimeshes: only the buffer and its expected size are kept.
	bool owns_multimesh(RID p_rid) const { return multimesh_owner.owns(p_rid); }

	virtual RID _multimesh_allocate() override;
	virtual void _multimesh_initialize(RID p_rid) override;
	virtual void _multimesh_free(RID p_rid) override;
	// Keeps the instance layout (not the instances) so that a buffer of the
	// wrong size is refused.
	virtual void _multimesh_allocate_data(RID p_multimesh, int p_instances, RenderingServer::MultimeshTransformFormat p_transform_format, bool p_use_colors, bool p_use_custom_data, bool p_use_indirect) override;
	virtual int _multimesh_get_instance_count(RID p_multimesh) const override { return 0; }
	virtual void _multimesh_set_mesh(RID p_multimesh, RID p_mesh) override {}
	virtual void _multimesh_instance_set_transform(RID p_multimesh, int p_index, const Transform3D &p_transform) override {}
	virtual void _multimesh_instance_set_transform_2d(RID p_multimesh, int p_index, const Transform2D &p_transform) override {}
	virtual void _multimesh_instance_set_color(RID p_multimesh, int p_index, const Color &p_color) override {}
	virtual void _multimesh_instance_set_custom_data(RID p_multimesh, int p_index, const Color &p_color) override {}
	virtual void _multimesh_set_custom_aabb(RID p_multimesh, const AABB &p_aabb) override {}
	virtual AABB _multimesh_get_custom_aabb(RID p_multimesh) const override { return AABB(); }
	virtual RID _multimesh_get_mesh(RID p_multimesh) const override { return RID(); }
	virtual Transform3D _multimesh_instance_get_transform(RID p_multimesh, int p_index) const override { return Transform3D(); }
	virtual Transform2D _multimesh_instance_get_transform_2d(RID p_multimesh, int p_index) const override { return Transform2D(); }
	virtual Color _multimesh_instance_get_color(RID p_multimesh, int p_index) const override { return Color(0, 0, 0, 1); }
	virtual Color _multimesh_instance_get_custom_data(RID p_multimesh, int p_index) const override { return Color(0, 0, 0, 1); }
	virtual void _multimesh_set_buffer(RID p_multimesh, const Vector<float> &p_buffer) override;
	virtual RID _multimesh_get_command_buffer_rd_rid(RID p_multimesh) const override { return RID(); }
	virtual RID _multimesh_get_buffer_rd_rid(RID p_multimesh) const override { return RID(); }
	virtual Vector<float> _multimesh_get_buffer(RID p_multimesh) const override;
	virtual void _multimesh_set_visible_instances(RID p_multimesh, int p_visible) override {}
	virtual int _multimesh_get_visible_instances(RID p_multimesh) const override { return 0; }
	virtual AABB _multimesh_get_aabb(RID p_multimesh) override { return AABB(); }
	virtual MultiMeshInterpolator *_multimesh_get_interpolator(RID p_multimesh) const override { return nullptr; }

	// Skeletons: none are kept.
	virtual RID skeleton_allocate() override { return RID(); }
	virtual void skeleton_initialize(RID p_rid) override {}
	virtual void skeleton_free(RID p_rid) override {}
	virtual void skeleton_allocate_data(RID p_skeleton, int p_bones, bool p_is_2d_skeleton) override {}
	virtual int skeleton_get_bone_count(RID p_skeleton) const override { return 0; }
	virtual void skeleton_bone_set_transform(RID p_skeleton, int p_bone, const Transform3D &p_transform) override {}
	virtual Transform3D skeleton_bone_get_transform(RID p_skeleton, int p_bone) const override { return Transform3D(); }
	virtual void skeleton_bone_set_transform_2d(RID p_skeleton, int p_bone, const Transform2D &p_transform) override {}
	virtual Transform2D skeleton_bone_get_transform_2d(RID p_skeleton, int p_bone) const override { return Transform2D(); }
	virtual void skeleton_set_base_transform_2d(RID p_skeleton, const Transform2D &p_base_transform) override {}
	virtual void skeleton_update_dependency(RID p_base, DependencyTracker *p_instance) override {}
};

} // namespace RendererDummy
