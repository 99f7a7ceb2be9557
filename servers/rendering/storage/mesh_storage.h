#pragma once

// The mesh storage interface every renderer implements: meshes, mesh
// instances, multimeshes and skeletons. It also implements one layer itself:
// physics interpolation of multimesh instance data. While interpolation is on
// for a multimesh, the layer keeps the instance data of the latest physics
// tick and of the tick before, and on every drawn frame hands their blend to
// the concrete storage as the multimesh's whole buffer. Otherwise each public
// multimesh operation forwards to the concrete storage's internal operation
// of the same name with a leading underscore.

#include "core/templates/local_vector.h"
#include "servers/rendering/rendering_server.h"
#include "servers/rendering/storage/utilities.h"

class RendererMeshStorage {
public:
	// The interpolation record of one multimesh, kept inside the concrete
	// storage's multimesh record. Instance data is a flat float array, one
	// record of _stride floats per instance: the transform (12 floats for 3D,
	// a 3x4 matrix row by row; 8 for 2D), then the colour (4) when present,
	// then the custom data (4) when present.
	struct MultiMeshInterpolator {
		RenderingServer::MultimeshTransformFormat xform_format = RenderingServer::MULTIMESH_TRANSFORM_3D;
		bool uses_colors = false;
		bool uses_custom_data = false;

		int32_t _stride = 0;
		int32_t _vf_size_xform = 0;
		int32_t _vf_size_color = 0;
		int32_t _vf_size_data = 0;
		int32_t _num_instances = 0;

		int32_t quality = 0;
		bool interpolated = false;
		bool on_interpolate_update_list = false;
		bool on_transform_update_list = false;

		// The data at the end of the tick before, as written during the
		// latest tick, and the blend sent to the concrete storage.
		Vector<float> _data_prev;
		Vector<float> _data_curr;
		Vector<float> _data_interpolated;
	};

protected:
	struct MultiMeshInterpolationLists {
		// Multimeshes blended on every frame.
		LocalVector<RID> interpolate_update_list;
		// The multimeshes changed during a tick; the two lists take turns.
		LocalVector<RID> transform_update_lists[2];
		LocalVector<RID> *transform_update_list_curr = &transform_update_lists[0];
		LocalVector<RID> *transform_update_list_prev = &transform_update_lists[1];
	};

	MultiMeshInterpolationLists _interpolation_lists;

public:
	// Removes every occurrence of the RID from the interpolation lists; the
	// concrete storage calls it before it releases a multimesh record.
	void multimesh_interpolation_forget(RID p_multimesh);

	virtual ~RendererMeshStorage() {}

	// Meshes. mesh_allocate() reserves the RID on any thread;
	// mesh_initialize() builds the record.
	virtual RID mesh_allocate() = 0;
	virtual void mesh_initialize(RID p_rid) = 0;
	virtual void mesh_free(RID p_rid) = 0;

	// Refused once the mesh has surfaces.
	virtual void mesh_set_blend_shape_count(RID p_mesh, int p_blend_shape_count) = 0;

	virtual void mesh_add_surface(RID p_mesh, const RenderingServer::SurfaceData &p_surface) = 0;
	virtual int mesh_get_blend_shape_count(RID p_mesh) const = 0;
	virtual void mesh_set_blend_shape_mode(RID p_mesh, RenderingServer::BlendShapeMode p_mode) = 0;
	virtual RenderingServer::BlendShapeMode mesh_get_blend_shape_mode(RID p_mesh) const = 0;
	virtual void mesh_surface_update_vertex_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data) = 0;
	virtual void mesh_surface_update_attribute_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data) = 0;
	virtual void mesh_surface_update_skin_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data) = 0;
	virtual void mesh_surface_update_index_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data) = 0;
	virtual void mesh_surface_set_material(RID p_mesh, int p_surface, RID p_material) = 0;
	virtual RID mesh_surface_get_material(RID p_mesh, int p_surface) const = 0;
	virtual RenderingServer::SurfaceData mesh_get_surface(RID p_mesh, int p_surface) const = 0;
	virtual int mesh_get_surface_count(RID p_mesh) const = 0;
	virtual void mesh_set_custom_aabb(RID p_mesh, const AABB &p_aabb) = 0;
	virtual AABB mesh_get_custom_aabb(RID p_mesh) const = 0;
	virtual AABB mesh_get_aabb(RID p_mesh, RID p_skeleton = RID()) = 0;
	virtual void mesh_set_path(RID p_mesh, const String &p_path) = 0;
	virtual String mesh_get_path(RID p_mesh) const = 0;
	virtual void mesh_set_shadow_mesh(RID p_mesh, RID p_shadow_mesh) = 0;
	virtual void mesh_surface_remove(RID p_mesh, int p_surface) = 0;
	virtual void mesh_clear(RID p_mesh) = 0;

	// Appends one record per mesh.
	virtual void mesh_debug_usage(List<RenderingServer::MeshInfo> *r_info) = 0;

	// Mesh instances: the skinned or blend-shaped copy of a mesh that one
	// scene instance draws.
	virtual bool mesh_needs_instance(RID p_mesh, bool p_has_skeleton) = 0;
	virtual RID mesh_instance_create(RID p_base) = 0;
	virtual void mesh_instance_free(RID p_rid) = 0;
	virtual void mesh_instance_set_skeleton(RID p_mesh_instance, RID p_skeleton) = 0;
	virtual void mesh_instance_set_blend_shape_weight(RID p_mesh_instance, int p_shape, float p_weight) = 0;
	// Queues a mesh instance whose data changed, once.
	virtual void mesh_instance_mark_for_update(RID p_mesh_instance) = 0;
	virtual void mesh_instance_set_canvas_item_transform(RID p_mesh_instance, const Transform2D &p_transform) = 0;
	// Updates every queued mesh instance and empties the queue.
	virtual void update_dirty_mesh_instances() = 0;

	// Multimeshes: the public operations, implemented here.
	virtual RID multimesh_allocate();
	virtual void multimesh_initialize(RID p_rid);
	virtual void multimesh_free(RID p_rid);
	virtual void multimesh_allocate_data(RID p_multimesh, int p_instances, RenderingServer::MultimeshTransformFormat p_transform_format, bool p_use_colors, bool p_use_custom_data, bool p_use_indirect);
	virtual int multimesh_get_instance_count(RID p_multimesh) const;
	virtual void multimesh_set_mesh(RID p_multimesh, RID p_mesh);
	virtual void multimesh_instance_set_transform(RID p_multimesh, int p_index, const Transform3D &p_transform);
	virtual void multimesh_instance_set_transform_2d(RID p_multimesh, int p_index, const Transform2D &p_transform);
	virtual void multimesh_instance_set_color(RID p_multimesh, int p_index, const Color &p_color);
	virtual void multimesh_instance_set_custom_data(RID p_multimesh, int p_index, const Color &p_color);
	virtual void multimesh_set_custom_aabb(RID p_multimesh, const AABB &p_aabb);
	virtual AABB multimesh_get_custom_aabb(RID p_multimesh) const;
	virtual RID multimesh_get_mesh(RID p_multimesh) const;
	virtual Transform3D multimesh_instance_get_transform(RID p_multimesh, int p_index) const;
	virtual Transform2D multimesh_instance_get_transform_2d(RID p_multimesh, int p_index) const;
	virtual Color multimesh_instance_get_color(RID p_multimesh, int p_index) const;
	virtual Color multimesh_instance_get_custom_data(RID p_multimesh, int p_index) const;
	virtual void multimesh_set_buffer(RID p_multimesh, const Vector<float> &p_buffer);
	virtual RID multimesh_get_command_buffer_rd_rid(RID p_multimesh) const;
	virtual RID multimesh_get_buffer_rd_rid(RID p_multimesh) const;
	virtual Vector<float> multimesh_get_buffer(RID p_multimesh) const;
	virtual void multimesh_set_buffer_interpolated(RID p_multimesh, const Vector<float> &p_buffer, const Vector<float> &p_buffer_prev);
	virtual void multimesh_set_physics_interpolated(RID p_multimesh, bool p_interpolated);
	virtual void multimesh_set_physics_interpolation_quality(RID p_multimesh, RenderingServer::MultimeshPhysicsInterpolationQuality p_quality);
	virtual void multimesh_instance_reset_physics_interpolation(RID p_multimesh, int p_index);
	virtual void multimesh_instances_reset_physics_interpolation(RID p_multimesh);
	virtual void multimesh_set_visible_instances(RID p_multimesh, int p_visible);
	virtual int multimesh_get_visible_instances(RID p_multimesh) const;
	virtual AABB multimesh_get_aabb(RID p_multimesh);

	// Multimeshes: the internal operations of the concrete storage.
	virtual RID _multimesh_allocate() = 0;
	virtual void _multimesh_initialize(RID p_rid) = 0;
	virtual void _multimesh_free(RID p_rid) = 0;
	virtual void _multimesh_allocate_data(RID p_multimesh, int p_instances, RenderingServer::MultimeshTransformFormat p_transform_format, bool p_use_colors, bool p_use_custom_data, bool p_use_indirect) = 0;
	virtual int _multimesh_get_instance_count(RID p_multimesh) const = 0;
	virtual void _multimesh_set_mesh(RID p_multimesh, RID p_mesh) = 0;
	virtual void _multimesh_instance_set_transform(RID p_multimesh, int p_index, const Transform3D &p_transform) = 0;
	virtual void _multimesh_instance_set_transform_2d(RID p_multimesh, int p_index, const Transform2D &p_transform) = 0;
	virtual void _multimesh_instance_set_color(RID p_multimesh, int p_index, const Color &p_color) = 0;
	virtual void _multimesh_instance_set_custom_data(RID p_multimesh, int p_index, const Color &p_color) = 0;
	virtual void _multimesh_set_custom_aabb(RID p_multimesh, const AABB &p_aabb) = 0;
	virtual AABB _multimesh_get_custom_aabb(RID p_multimesh) const = 0;
	virtual RID _multimesh_get_mesh(RID p_multimesh) const = 0;
	virtual Transform3D _multimesh_instance_get_transform(RID p_multimesh, int p_index) const = 0;
	virtual Transform2D _multimesh_instance_get_transform_2d(RID p_multimesh, int p_index) const = 0;
	virtual Color _multimesh_instance_get_color(RID p_multimesh, int p_index) const = 0;
	virtual Color _multimesh_instance_get_custom_data(RID p_multimesh, int p_index) const = 0;
	virtual void _multimesh_set_buffer(RID p_multimesh, const Vector<float> &p_buffer) = 0;
	virtual RID _multimesh_get_command_buffer_rd_rid(RID p_multimesh) const = 0;
	virtual RID _multimesh_get_buffer_rd_rid(RID p_multimesh) const = 0;
	virtual Vector<float> _multimesh_get_buffer(RID p_multimesh) const = 0;
	virtual void _multimesh_set_visible_instances(RID p_multimesh, int p_visible) = 0;
	virtual int _multimesh_get_visible_instances(RID p_multimesh) const = 0;
	virtual AABB _multimesh_get_aabb(RID p_multimesh) = 0;
	virtual MultiMeshInterpolator *_multimesh_get_interpolator(RID p_multimesh) const = 0;

	// The per-tick step of the interpolation, called at the start of each
	// physics tick, and the per-frame step, called before each drawn frame.
	void multimesh_interpolation_tick(bool p_process = true);
	void multimesh_interpolation_frame(bool p_process = true);

	// Skeletons.
	virtual RID skeleton_allocate() = 0;
	virtual void skeleton_initialize(RID p_rid) = 0;
	virtual void skeleton_free(RID p_rid) = 0;

	virtual void skeleton_allocate_data(RID p_skeleton, int p_bones, bool p_is_2d_skeleton) = 0;
	virtual int skeleton_get_bone_count(RID p_skeleton) const = 0;
	virtual void skeleton_bone_set_transform(RID p_skeleton, int p_bone, const Transform3D &p_transform) = 0;
	virtual Transform3D skeleton_bone_get_transform(RID p_skeleton, int p_bone) const = 0;
	virtual void skeleton_bone_set_transform_2d(RID p_skeleton, int p_bone, const Transform2D &p_transform) = 0;
	virtual Transform2D skeleton_bone_get_transform_2d(RID p_skeleton, int p_bone) const = 0;
	virtual void skeleton_set_base_transform_2d(RID p_skeleton, const Transform2D &p_base_transform) = 0;
	virtual void skeleton_update_dependency(RID p_base, DependencyTracker *p_instance) = 0;

private:
	// Puts an interpolated multimesh on the lists of the current tick.
	void _multimesh_add_to_interpolation_lists(RID p_multimesh, MultiMeshInterpolator &r_mmi);
};
