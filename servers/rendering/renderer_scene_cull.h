#pragma once

// The scene culling server: owns every 3D world (scenario), placed object
// (instance) and camera of the rendering server, keeps per-world spatial
// trees and flat arrays that the threaded culler walks, pairs instances that
// influence each other, and hands each view's visible lists to the scene
// renderer.
//
// Sources: renderer_scene_cull.cpp (construction, forwarding, per-frame
// update, free), renderer_scene_cull_instances.cpp (camera, scenario and
// instance operations), renderer_scene_cull_update.cpp (the dirty-instance
// batch), renderer_scene_cull_pairing.cpp (pairing and removal from the
// arrays), renderer_scene_cull_visibility.cpp (visibility ranges and
// parents), renderer_scene_cull_queries.cpp (spatial queries), and the view
// culling sources renderer_scene_cull_render*.cpp.

#include "core/math/dynamic_bvh.h"
#include "core/math/projection.h"
#include "core/os/spin_lock.h"
#include "core/templates/bin_sorted_array.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/paged_array.h"
#include "core/templates/paged_array_pool.h"
#include "core/templates/rid_owner.h"
#include "core/templates/self_list.h"
#include "servers/rendering/instance_uniforms.h"
#include "servers/rendering/renderer_scene_cull_types.h"
#include "servers/rendering/renderer_scene_occlusion_cull.h"
#include "servers/rendering/renderer_scene_render.h"
#include "servers/rendering/rendering_method.h"
#include "servers/rendering/storage/utilities.h"

class RenderGeometryInstance;
class RenderingLightCuller;

class RendererSceneCull : public RenderingMethod {
public:
	static RendererSceneCull *singleton;

	RendererSceneRender *scene_render = nullptr;

	// Page sizes of the pools and of the pair allocator.
	static constexpr uint32_t PAGE_SIZE = 4096;

	/* CAMERAS */

	struct Camera {
		enum Type : uint32_t {
			PERSPECTIVE = 0,
			ORTHOGONAL = 1,
			FRUSTUM = 2,
		};
		Type type = PERSPECTIVE;
		float fov = 75.0f;
		float znear = 0.05f;
		float zfar = 4000.0f;
		float size = 1.0f;
		Vector2 offset;
		uint32_t visible_layers = 0xFFFFFFFF;
		bool vaspect = false;
		RID env;
		RID attributes;
		RID compositor;
		Transform3D transform;
	};


	/* INSTANCE RECORDS */

	struct Instance;
	struct Scenario;
	struct InstanceVisibilityNotifierData;

	// The six floats of an instance's exact world box: minimum x, y, z then
	// maximum x, y, z.
	struct InstanceCullBounds {
		float bounds[6] = {};

		InstanceCullBounds() {}
		explicit InstanceCullBounds(const AABB &p_aabb) { set(p_aabb); }

		_FORCE_INLINE_ void set(const AABB &p_aabb) {
			bounds[0] = p_aabb.position.x;
			bounds[1] = p_aabb.position.y;
			bounds[2] = p_aabb.position.z;
			bounds[3] = p_aabb.position.x + p_aabb.size.x;
			bounds[4] = p_aabb.position.y + p_aabb.size.y;
			bounds[5] = p_aabb.position.z + p_aabb.size.z;
		}
	};

	// One element of a scenario's instance_data, parallel to instance_aabbs.
	struct InstanceCullRecord {
		enum Flags : uint32_t {
			FLAG_BASE_TYPE_MASK = 0xFF,
			FLAG_CAST_SHADOWS = 0x100,
			FLAG_CAST_SHADOWS_ONLY = 0x200,
			FLAG_REDRAW_IF_VISIBLE = 0x400,
			FLAG_GEOM_LIGHTING_DIRTY = 0x800,
			FLAG_GEOM_REFLECTION_DIRTY = 0x1000,
			FLAG_GEOM_DECAL_DIRTY = 0x2000,
			FLAG_GEOM_VOXEL_GI_DIRTY = 0x4000,
			FLAG_LIGHTMAP_CAPTURE = 0x8000,
			FLAG_USES_BAKED_LIGHT = 0x10000,
			FLAG_USES_MESH_INSTANCE = 0x20000,
			FLAG_REFLECTION_PROBE_DIRTY = 0x40000,
			FLAG_IGNORE_OCCLUSION_CULLING = 0x80000,
			FLAG_VISIBILITY_DEPENDENCY_MASK = 0x300000,
			FLAG_VISIBILITY_DEPENDENCY_HIDDEN_CLOSE_RANGE = 0x100000,
			FLAG_VISIBILITY_DEPENDENCY_HIDDEN = 0x200000,
			FLAG_VISIBILITY_DEPENDENCY_NEEDS_CHECK = 0x300000,
			FLAG_VISIBILITY_DEPENDENCY_FADE_CHILDREN = 0x400000,
			FLAG_GEOM_PROJECTOR_SOFTSHADOW_DIRTY = 0x800000,
			FLAG_IGNORE_ALL_CULLING = 0x1000000,
		};

		uint32_t flags = 0;
		uint32_t layer_mask = 0;
		RID base_rid;
		// By kind: the geometry instance for the geometry kinds, the
		// notifier data for visibility notifiers, else the kind's instance
		// RID (light, probe, decal, VoxelGI, lightmap, fog volume).
		union {
			uint64_t instance_data_rid;
			RenderGeometryInstance *instance_geometry;
			InstanceVisibilityNotifierData *visibility_notifier;
		};
		Instance *instance = nullptr;
		int32_t parent_array_index = -1;
		int32_t visibility_index = -1;
		uint64_t occlusion_keep_until = 0;

		InstanceCullRecord() { instance_data_rid = 0; }
	};

	// One element of a scenario's instance_visibility.
	struct InstanceVisibilityData {
		uint64_t viewport_state = 0;
		int32_t array_index = -1;
		RenderingServer::VisibilityRangeFadeMode fade_mode = RenderingServer::VISIBILITY_RANGE_FADE_DISABLED;
		Vector3 position;
		Instance *instance = nullptr;
		float range_begin = 0.0f;
		float range_end = 0.0f;
		float range_begin_margin = 0.0f;
		float range_end_margin = 0.0f;
		float children_fade_alpha = 1.0f;
	};

	// Binned by visibility depth; every change of an element's index is
	// written back into the instance and its cull record.
	class VisibilityArray : public BinSortedArray<InstanceVisibilityData> {
		virtual void _update_idx(InstanceVisibilityData &r_element, uint64_t p_idx) override;
	};

	struct InstancePairLink {
		Instance *a = nullptr;
		Instance *b = nullptr;
		SelfList<InstancePairLink> list_a;
		SelfList<InstancePairLink> list_b;

		InstancePairLink() :
				list_a(this), list_b(this) {}
	};

	/* PER-KIND BASE DATA */

	struct InstanceBaseData {
		virtual ~InstanceBaseData() {}
	};

	struct InstanceGeometryData : public InstanceBaseData {
		RenderGeometryInstance *geometry_instance = nullptr;
		HashSet<Instance *> lights;
		bool can_cast_shadows = true;
		bool material_is_animated = true;
		uint32_t projector_count = 0;
		uint32_t softshadow_count = 0;
		HashSet<Instance *> decals;
		HashSet<Instance *> reflection_probes;
		HashSet<Instance *> voxel_gi_instances;
		HashSet<Instance *> lightmap_captures;
	};

	struct InstanceLightData : public InstanceBaseData {
		RID instance;
		uint64_t shadow_version = 0;
		List<Instance *>::Element *directional_element = nullptr;
		bool uses_projector = false;
		bool uses_softshadow = false;
		HashSet<Instance *> geometries;
		RenderingServer::LightBakeMode bake_mode = RenderingServer::LIGHT_BAKE_DISABLED;
		uint32_t max_sdfgi_cascade = 2;
		uint32_t cull_mask = 0xFFFFFFFF;
		uint32_t shadow_dirty_passes = 1;
		uint32_t last_seen_frame = 0xFFFFFFFF;
		bool seen_in_several_views = false;
		uint32_t several_views_until = 0xFFFFFFFF;
	};

	struct InstanceReflectionProbeData : public InstanceBaseData {
		Instance *owner = nullptr;
		HashSet<Instance *> geometries;
		RID instance;
		SelfList<InstanceReflectionProbeData> update_list;
		int32_t render_step = -1;

		InstanceReflectionProbeData() :
				update_list(this) {}
		~InstanceReflectionProbeData() override;
	};

	struct InstanceDecalData : public InstanceBaseData {
		Instance *owner = nullptr;
		RID instance;
		uint32_t cull_mask = 0xFFFFFFFF;
		HashSet<Instance *> geometries;
	};

	// One light as the VoxelGI update sees it.
	struct VoxelGILightCache {
		RenderingServer::LightType type = RenderingServer::LIGHT_DIRECTIONAL;
		Transform3D transform;
		Color color;
		float energy = 0.0f;
		float intensity = 0.0f;
		float indirect_energy = 0.0f;
		float range = 0.0f;
		float attenuation = 0.0f;
		float spot_angle = 0.0f;
		float spot_attenuation = 0.0f;
		bool has_shadow = false;
		RenderingServer::LightDirectionalSkyMode sky_mode = RenderingServer::LIGHT_DIRECTIONAL_SKY_MODE_LIGHT_AND_SKY;
	};

	struct InstanceVoxelGIData : public InstanceBaseData {
		Instance *owner = nullptr;
		HashSet<Instance *> geometries;
		HashSet<Instance *> dynamic_geometries;
		HashSet<Instance *> lights;
		Vector<VoxelGILightCache> light_cache;
		Vector<RID> light_instances;
		RID probe_instance;
		SelfList<InstanceVoxelGIData> update_element;

		InstanceVoxelGIData() :
				update_element(this) {}
		~InstanceVoxelGIData() override;
	};

	struct InstanceLightmapData : public InstanceBaseData {
		RID instance;
		HashSet<Instance *> geometries;
		HashSet<Instance *> users;
	};

	struct InstanceParticlesCollisionData : public InstanceBaseData {
		RID instance;
		uint32_t cull_mask = 0xFFFFFFFF;
	};

	struct InstanceFogVolumeData : public InstanceBaseData {
		RID instance;
	};

	struct InstanceVisibilityNotifierData : public InstanceBaseData {
		bool just_visible = false;
		uint64_t visible_in_frame = 0;
		RID base;
		SelfList<InstanceVisibilityNotifierData> list_element;

		InstanceVisibilityNotifierData() :
				list_element(this) {}
		~InstanceVisibilityNotifierData() override;
	};

	/* SCENARIOS */

	struct Scenario {
		DynamicBVH indexers[2];
		RID self;
		List<Instance *> *directional_lights = nullptr;
		RID environment;
		RID fallback_environment;
		RID camera_attributes;
		RID compositor;
		RID reflection_probe_shadow_atlas;
		RID reflection_atlas;
		uint64_t used_viewport_visibility_bits = 0;
		HashMap<RID, uint64_t> viewport_visibility_masks;
		SelfList<Instance>::List instances;
		LocalVector<RID> dynamic_lights;
		PagedArray<InstanceCullBounds> instance_aabbs;
		PagedArray<InstanceCullRecord> instance_data;
		VisibilityArray instance_visibility;

		Scenario() {
			indexers[0].set_index(0);
			indexers[1].set_index(1);
		}
		~Scenario();
	};


	/* INSTANCES */

	struct Instance {
		// Bits of flags.
		enum : uint8_t {
			FLAG_VISIBLE = 1 << 2,
			FLAG_USE_BAKED_LIGHT = 1 << 3,
			FLAG_USE_DYNAMIC_GI = 1 << 4,
			FLAG_REDRAW_IF_VISIBLE = 1 << 5,
		};

		RenderingServer::InstanceType base_type = RenderingServer::INSTANCE_NONE;
		RID base;
		RID skeleton;
		RID material_override;
		RID material_overlay;
		RID mesh_instance;
		Transform3D transform;
		bool teleported = false;
		float lod_bias = 1.0f;
		bool ignore_occlusion_culling = false;
		bool ignore_all_culling = false;
		Vector<RID> materials;
		RenderingServer::ShadowCastingSetting cast_shadows = RenderingServer::SHADOW_CASTING_SETTING_ON;
		uint32_t layer_mask = 1;
		uint8_t flags = FLAG_VISIBLE | FLAG_USE_BAKED_LIGHT;
		Instance *lightmap = nullptr;
		Rect2 lightmap_uv_scale;
		int32_t lightmap_slice_index = 0;
		Vector<Color> lightmap_sh;
		AABB aabb;
		AABB transformed_aabb;
		AABB prev_transformed_aabb;
		InstanceUniforms uniforms;
		RID self;
		DynamicBVH::ID indexer_id;
		int32_t array_index = -1;
		int32_t visibility_index = -1;
		float visibility_range_begin = 0.0f;
		float visibility_range_end = 0.0f;
		float visibility_range_begin_margin = 0.0f;
		float visibility_range_end_margin = 0.0f;
		RenderingServer::VisibilityRangeFadeMode visibility_range_fade_mode = RenderingServer::VISIBILITY_RANGE_FADE_DISABLED;
		Instance *visibility_parent = nullptr;
		HashSet<Instance *> visibility_dependencies;
		uint32_t visibility_depth = 0;
		float transparency = 0.0f;
		Scenario *scenario = nullptr;
		SelfList<Instance> scenario_item;
		bool update_aabb = false;
		bool update_dependencies = false;
		SelfList<Instance> update_item;
		AABB *custom_aabb = nullptr;
		float extra_margin = 0.0f;
		ObjectID object_id;
		float sorting_offset = 0.0f;
		bool use_aabb_center = true;
		Vector<Color> lightmap_target_sh;
		uint64_t lightmap_sh_frame = 0;
		uint64_t version = 1;
		InstanceBaseData *base_data = nullptr;
		SelfList<InstancePairLink>::List pairs;
		uint64_t pair_check = 0;
		DependencyTracker dependency_tracker;

		_FORCE_INLINE_ bool is_visible() const { return flags & FLAG_VISIBLE; }
		_FORCE_INLINE_ bool is_geometry() const { return ((1 << base_type) & RenderingServer::INSTANCE_GEOMETRY_MASK) != 0; }

		static void dependency_changed(Dependency::DependencyChangedNotification p_notification, DependencyTracker *p_tracker);
		static void dependency_deleted(const RID &p_dependency, DependencyTracker *p_tracker);

		Instance();
		~Instance();
		Instance(const Instance &) = delete;
		Instance &operator=(const Instance &) = delete;
	};


	PagedArrayPool<InstanceCullBounds> instance_bounds_page_pool;
	PagedArrayPool<InstanceCullRecord> instance_record_page_pool;
	PagedArrayPool<InstanceVisibilityData> visibility_page_pool;
	PagedAllocator<InstancePairLink> pair_allocator;
	PagedArrayPool<Instance *> instance_list_pool;
	PagedArrayPool<RenderGeometryInstance *> geometry_list_pool;
	PagedArrayPool<RID> rid_list_pool;

	// Declared after the pools and the pair allocator, so that records an
	// owner destroys at exit still give their pages back to live pools.
	mutable RID_Alloc<Camera, true> camera_rids;
	mutable RID_Alloc<Scenario, true> scenario_rids;
	mutable RID_Alloc<Instance, true> instance_rids;

	SelfList<Instance>::List dirty_instances;
	SelfList<InstanceReflectionProbeData>::List probe_render_list;
	SelfList<InstanceVoxelGIData>::List voxel_gi_update_list;
	HashSet<Instance *> heightfield_colliders;

	uint64_t pair_pass = 1;
	uint32_t geometry_pair_mask = 0;
	bool interpolation_enabled = false;

	/* VIEW CULLING RECORDS */

	// The view records that need no record of this class (CullFrustum,
	// ViewCullState, DirectionalShadowCull, RenderShadowPass,
	// RenderSdfgiRegion, SdfgiStaticLightUpdate) are in
	// renderer_scene_cull_types.h, so the scene renderer can name them.
	static constexpr uint32_t MAX_DIRECTIONAL_LIGHTS = ViewCullState::MAX_DIRECTIONAL_SHADOWS;
	static constexpr uint32_t MAX_DIRECTIONAL_LIGHT_CASCADES = DirectionalShadowCull::MAX_CASCADES;
	static constexpr uint32_t MAX_SDFGI_REGIONS = ViewCullState::MAX_SDFGI_REGIONS;
	static constexpr uint32_t MAX_SDFGI_CASCADES = ViewCullState::MAX_SDFGI_CASCADES;
	static constexpr uint32_t MAX_SHADOW_PASSES = 512;

	struct CullData {
		ViewCullState *view_state = nullptr;
		Scenario *scenario = nullptr;
		RID shadow_atlas;
		Transform3D camera_transform;
		uint32_t visible_layers = 0;
		Instance *probe_being_rendered = nullptr;
		RendererSceneOcclusionCull::HZBuffer *hz_buffer = nullptr;
		const Projection *camera_projection = nullptr;
		uint64_t viewport_visibility_bit = 0;
	};

	// The output of culling one view (or one share of it on a worker).
	struct SceneCullResult {
		PagedArray<RenderGeometryInstance *> visible_geometry;
		PagedArray<Instance *> visible_lights;
		PagedArray<RID> visible_light_instances;
		PagedArray<RID> visible_lightmaps;
		PagedArray<RID> visible_reflection_probes;
		PagedArray<RID> visible_decals;
		PagedArray<RID> visible_voxel_gi;
		PagedArray<RID> visible_mesh_instances;
		PagedArray<RID> visible_fog_volumes;
		PagedArray<RenderGeometryInstance *> shadow_casters[MAX_DIRECTIONAL_LIGHTS][MAX_DIRECTIONAL_LIGHT_CASCADES];
		PagedArray<RenderGeometryInstance *> sdfgi_region_geometry[MAX_SDFGI_REGIONS];
		PagedArray<RID> sdfgi_cascade_lights[MAX_SDFGI_CASCADES];

		// Binds every list to its pool.
		void init(PagedArrayPool<RID> *p_rid_pool, PagedArrayPool<RenderGeometryInstance *> *p_geometry_pool, PagedArrayPool<Instance *> *p_instance_pool);
		// Empties every list and gives its pages back to their pools.
		void clear();
		// Moves every element of p_other into this result.
		void append_from(SceneCullResult &p_other);
	};

	SceneCullResult main_cull_result;
	// One per worker thread of the pool.
	SceneCullResult *per_thread_cull_results = nullptr;
	uint32_t per_thread_cull_result_count = 0;

	struct VisibilityCullData {
		uint64_t viewport_visibility_bit = 0;
		Scenario *scenario = nullptr;
		Vector3 camera_position;
		uint32_t first_index = 0;
		uint32_t count = 0;
	};

	uint64_t render_pass = 1;
	ViewCullState view_cull_state;
	RenderShadowPass render_shadows[MAX_SHADOW_PASSES];
	uint32_t render_shadow_count = 0;
	RenderSdfgiRegion render_sdfgi_regions[MAX_SDFGI_REGIONS];
	SdfgiStaticLightUpdate sdfgi_update_data;
	PagedArray<Instance *> shadow_caster_candidates;
	PagedArray<Instance *> collider_query_list;
	LocalVector<Vector2> taa_jitter_table;

	// Notifiers seen by the cull, linked under visible_notifier_lock.
	SelfList<InstanceVisibilityNotifierData>::List visible_notifiers;
	SpinLock visible_notifier_lock;

	RenderingLightCuller *light_culler = nullptr;
	RendererSceneOcclusionCull *default_occlusion_culler = nullptr;

	// Scratch list of scenario RIDs for update(), kept between frames.
	LocalVector<RID> scenario_update_list;

	int32_t indexer_update_iterations = 0;
	uint32_t threaded_cull_minimum_instances = 1000;

	/* INTERNAL OPERATIONS */

	// Queues an instance for the next dirty batch (most recent first).
	void _instance_queue_update(Instance *p_instance, bool p_update_aabb, bool p_update_dependencies = false);
	// Runs the whole update of one instance and takes it off the queue.
	void _update_dirty_instance(Instance *p_instance);
	void _update_instance(Instance *p_instance);
	void _update_instance_aabb(Instance *p_instance);
	void _update_instance_lightmap_captures(Instance *p_instance);
	void _instance_update_mesh_instance(Instance *p_instance);
	void _place_instance(Instance *p_instance);
	void process_dirty_instances();

	void _instance_pair(Instance *p_a, Instance *p_b);
	void _instance_unpair(Instance *p_a, Instance *p_b);
	void _instance_pairing_pass(Instance *p_instance, uint32_t p_mask, bool p_tree_geometry, bool p_tree_other);
	void _unpair_instance(Instance *p_instance);

	// Keeps instance_visibility and the cull record's range data in step.
	void _update_instance_visibility_dependencies(Instance *p_instance);
	// Recomputes depths from p_instance up its parents; true on a cycle.
	bool _update_instance_visibility_depth(Instance *p_instance);

	void _release_instance_base(Instance *p_instance);
	void _remove_light_from_scenario_lists(Instance *p_instance);
	void _mark_light_shadows_dirty(InstanceGeometryData *p_geom);

	RID resolve_render_environment(RID p_camera, RID p_scenario);

	/* VIEW CULLING */

	void _render_scene(const RendererSceneRender::CameraData *p_camera_data, const Ref<RenderSceneBuffers> &p_render_buffers, RID p_environment, RID p_force_camera_attributes, RID p_compositor, uint32_t p_visible_layers, RID p_scenario, RID p_viewport, RID p_shadow_atlas, RID p_reflection_probe, int p_reflection_probe_pass, float p_screen_mesh_lod_threshold, bool p_using_shadows = true, RenderInfo *r_render_info = nullptr);
	void _light_instance_setup_directional_shadow(int p_shadow_index, Instance *p_instance, const Transform3D &p_cam_transform, const Projection &p_cam_projection, bool p_cam_orthogonal);
	void _scene_cull(CullData &p_cull_data, SceneCullResult &r_result, uint64_t p_from, uint64_t p_to);
	void scene_cull_task(uint32_t p_index, CullData *p_cull_data);
	void visibility_range_cull(VisibilityCullData &p_data, uint64_t p_from, uint64_t p_to);
	void visibility_range_cull_task(uint32_t p_index, VisibilityCullData *p_data);
	bool _render_reflection_probe_step(Instance *p_instance, int p_step);
	void render_particle_colliders();

	/* RenderingMethod */

	// Cameras.
	RID camera_allocate() override;
	void camera_initialize(RID p_rid) override;
	void camera_set_perspective(RID p_camera, float p_fovy_degrees, float p_z_near, float p_z_far) override;
	void camera_set_orthogonal(RID p_camera, float p_size, float p_z_near, float p_z_far) override;
	void camera_set_frustum(RID p_camera, float p_size, Vector2 p_offset, float p_z_near, float p_z_far) override;
	void camera_set_transform(RID p_camera, const Transform3D &p_transform) override;
	void camera_set_cull_mask(RID p_camera, uint32_t p_layers) override;
	void camera_set_environment(RID p_camera, RID p_env) override;
	void camera_set_camera_attributes(RID p_camera, RID p_attributes) override;
	void camera_set_compositor(RID p_camera, RID p_compositor) override;
	void camera_set_use_vertical_aspect(RID p_camera, bool p_enable) override;
	bool is_camera(RID p_camera) const override;

	// Occluders.
	RID occluder_allocate() override;
	void occluder_initialize(RID p_occluder) override;
	void occluder_set_mesh(RID p_occluder, const Vector<Vector3> &p_vertices, const Vector<int> &p_indices) override;

	// Scenarios.
	RID scenario_allocate() override;
	void scenario_initialize(RID p_rid) override;
	void scenario_set_environment(RID p_scenario, RID p_environment) override;
	void scenario_set_camera_attributes(RID p_scenario, RID p_camera_attributes) override;
	void scenario_set_fallback_environment(RID p_scenario, RID p_environment) override;
	void scenario_set_compositor(RID p_scenario, RID p_compositor) override;
	void scenario_set_reflection_atlas_size(RID p_scenario, int p_reflection_size, int p_reflection_count) override;
	bool is_scenario(RID p_scenario) const override;
	RID scenario_get_environment(RID p_scenario) override;
	void scenario_add_viewport_visibility_mask(RID p_scenario, RID p_viewport) override;
	void scenario_remove_viewport_visibility_mask(RID p_scenario, RID p_viewport) override;

	// Instances and spatial queries.
	RID instance_allocate() override;
	void instance_initialize(RID p_rid) override;
	void instance_set_base(RID p_instance, RID p_base) override;
	void instance_set_scenario(RID p_instance, RID p_scenario) override;
	void instance_set_layer_mask(RID p_instance, uint32_t p_mask) override;
	void instance_set_pivot_data(RID p_instance, float p_sorting_offset, bool p_use_aabb_center) override;
	void instance_set_transform(RID p_instance, const Transform3D &p_transform) override;
	void instance_attach_object_instance_id(RID p_instance, ObjectID p_id) override;
	void instance_set_blend_shape_weight(RID p_instance, int p_shape, float p_weight) override;
	void instance_set_surface_override_material(RID p_instance, int p_surface, RID p_material) override;
	void instance_set_visible(RID p_instance, bool p_visible) override;
	void instance_geometry_set_transparency(RID p_instance, float p_transparency) override;
	void instance_teleport(RID p_instance) override;
	void instance_set_custom_aabb(RID p_instance, AABB p_aabb) override;
	void instance_attach_skeleton(RID p_instance, RID p_skeleton) override;
	void instance_set_extra_visibility_margin(RID p_instance, float p_margin) override;
	void instance_set_visibility_parent(RID p_instance, RID p_parent_instance) override;
	void instance_set_ignore_culling(RID p_instance, bool p_enabled) override;

	Vector<ObjectID> instances_cull_aabb(const AABB &p_aabb, RID p_scenario = RID()) override;
	Vector<ObjectID> instances_cull_ray(const Vector3 &p_from, const Vector3 &p_to, RID p_scenario = RID()) override;
	Vector<ObjectID> instances_cull_convex(const Vector<Plane> &p_convex, RID p_scenario = RID()) override;

	void instance_geometry_set_flag(RID p_instance, RenderingServer::InstanceFlags p_flags, bool p_enabled) override;
	void instance_geometry_set_cast_shadows_setting(RID p_instance, RenderingServer::ShadowCastingSetting p_shadow_casting_setting) override;
	void instance_geometry_set_material_override(RID p_instance, RID p_material) override;
	void instance_geometry_set_material_overlay(RID p_instance, RID p_material) override;
	void instance_geometry_set_visibility_range(RID p_instance, float p_min, float p_max, float p_min_margin, float p_max_margin, RenderingServer::VisibilityRangeFadeMode p_fade_mode) override;
	void instance_geometry_set_lightmap(RID p_instance, RID p_lightmap, const Rect2 &p_lightmap_uv_scale, int p_lightmap_slice_index) override;
	void instance_geometry_set_lod_bias(RID p_instance, float p_lod_bias) override;
	void instance_geometry_set_shader_parameter(RID p_instance, const StringName &p_parameter, const Variant &p_value) override;
	void instance_geometry_get_shader_parameter_list(RID p_instance, List<PropertyInfo> *p_parameters) override;
	Variant instance_geometry_get_shader_parameter(RID p_instance, const StringName &p_parameter) override;
	Variant instance_geometry_get_shader_parameter_default_value(RID p_instance, const StringName &p_parameter) override;

	// Pipelines.
	void mesh_generate_pipelines(RID p_mesh, bool p_background_compilation) override;
	uint32_t get_pipeline_compilations(RenderingServer::PipelineSource p_source) override;

	// Skies.
	RID sky_allocate() override;
	void sky_initialize(RID p_rid) override;
	void sky_set_radiance_size(RID p_sky, int p_radiance_size) override;
	void sky_set_mode(RID p_sky, RenderingServer::SkyMode p_samples) override;
	void sky_set_material(RID p_sky, RID p_material) override;
	Ref<Image> sky_bake_panorama(RID p_sky, float p_energy, bool p_bake_irradiance, const Vector2i &p_size) override;

	// Compositor effects and compositors.
	RID compositor_effect_allocate() override;
	void compositor_effect_initialize(RID p_rid) override;
	bool is_compositor_effect(RID p_compositor) const override;
	void compositor_effect_set_enabled(RID p_compositor, bool p_enabled) override;
	void compositor_effect_set_callback(RID p_compositor, RenderingServer::CompositorEffectCallbackType p_callback_type, const Callable &p_callback) override;
	void compositor_effect_set_flag(RID p_compositor, RenderingServer::CompositorEffectFlags p_flag, bool p_set) override;
	RID compositor_allocate() override;
	void compositor_initialize(RID p_rid) override;
	bool is_compositor(RID p_compositor) const override;
	void compositor_set_compositor_effects(RID p_compositor, const TypedArray<RID> &p_effects) override;

	// Environments: forwarded to the scene renderer's environment storage.
	RID environment_allocate() override;
	void environment_initialize(RID p_rid) override;
	void environment_set_background(RID p_env, RenderingServer::EnvironmentBG p_bg) override;
	void environment_set_sky(RID p_env, RID p_sky) override;
	void environment_set_sky_custom_fov(RID p_env, float p_scale) override;
	void environment_set_sky_orientation(RID p_env, const Basis &p_orientation) override;
	void environment_set_bg_color(RID p_env, const Color &p_color) override;
	void environment_set_bg_energy(RID p_env, float p_multiplier, float p_exposure_value) override;
	void environment_set_canvas_max_layer(RID p_env, int p_max_layer) override;
	void environment_set_ambient_light(RID p_env, const Color &p_color, RenderingServer::EnvironmentAmbientSource p_ambient = RenderingServer::ENV_AMBIENT_SOURCE_BG, float p_energy = 1.0, float p_sky_contribution = 0.0, RenderingServer::EnvironmentReflectionSource p_reflection_source = RenderingServer::ENV_REFLECTION_SOURCE_BG) override;
	void environment_set_camera_feed_id(RID p_env, int p_camera_feed_id) override;
	RenderingServer::EnvironmentBG environment_get_background(RID p_env) const override;
	RID environment_get_sky(RID p_env) const override;
	float environment_get_sky_custom_fov(RID p_env) const override;
	Basis environment_get_sky_orientation(RID p_env) const override;
	Color environment_get_bg_color(RID p_env) const override;
	float environment_get_bg_energy_multiplier(RID p_env) const override;
	float environment_get_bg_intensity(RID p_env) const override;
	int environment_get_canvas_max_layer(RID p_env) const override;
	RenderingServer::EnvironmentAmbientSource environment_get_ambient_source(RID p_env) const override;
	Color environment_get_ambient_light(RID p_env) const override;
	float environment_get_ambient_light_energy(RID p_env) const override;
	float environment_get_ambient_sky_contribution(RID p_env) const override;
	RenderingServer::EnvironmentReflectionSource environment_get_reflection_source(RID p_env) const override;
	void environment_set_tonemap(RID p_env, RenderingServer::EnvironmentToneMapper p_tone_mapper, float p_exposure, float p_white) override;
	void environment_set_tonemap_agx_contrast(RID p_env, float p_agx_contrast) override;
	RenderingServer::EnvironmentToneMapper environment_get_tone_mapper(RID p_env) const override;
	float environment_get_exposure(RID p_env) const override;
	float environment_get_white(RID p_env, bool p_limit_agx_white) const override;
	void environment_set_fog(RID p_env, bool p_enable, const Color &p_light_color, float p_light_energy, float p_sun_scatter, float p_density, float p_height, float p_height_density, float p_aerial_perspective, float p_sky_affect, RenderingServer::EnvironmentFogMode p_mode) override;
	bool environment_get_fog_enabled(RID p_env) const override;
	RenderingServer::EnvironmentFogMode environment_get_fog_mode(RID p_env) const override;
	Color environment_get_fog_light_color(RID p_env) const override;
	float environment_get_fog_light_energy(RID p_env) const override;
	float environment_get_fog_sun_scatter(RID p_env) const override;
	float environment_get_fog_density(RID p_env) const override;
	float environment_get_fog_height(RID p_env) const override;
	float environment_get_fog_height_density(RID p_env) const override;
	float environment_get_fog_aerial_perspective(RID p_env) const override;
	float environment_get_fog_sky_affect(RID p_env) const override;
	void environment_set_fog_depth(RID p_env, float p_curve, float p_begin, float p_end) override;
	float environment_get_fog_depth_curve(RID p_env) const override;
	float environment_get_fog_depth_begin(RID p_env) const override;
	float environment_get_fog_depth_end(RID p_env) const override;
	void environment_set_volumetric_fog(RID p_env, bool p_enable, float p_density, const Color &p_albedo, const Color &p_emission, float p_emission_energy, float p_anisotropy, float p_length, float p_detail_spread, float p_gi_inject, bool p_temporal_reprojection, float p_temporal_reprojection_amount, float p_ambient_inject, float p_sky_affect) override;
	bool environment_get_volumetric_fog_enabled(RID p_env) const override;
	float environment_get_volumetric_fog_density(RID p_env) const override;
	Color environment_get_volumetric_fog_scattering(RID p_env) const override;
	Color environment_get_volumetric_fog_emission(RID p_env) const override;
	float environment_get_volumetric_fog_emission_energy(RID p_env) const override;
	float environment_get_volumetric_fog_anisotropy(RID p_env) const override;
	float environment_get_volumetric_fog_length(RID p_env) const override;
	float environment_get_volumetric_fog_detail_spread(RID p_env) const override;
	float environment_get_volumetric_fog_gi_inject(RID p_env) const override;
	float environment_get_volumetric_fog_sky_affect(RID p_env) const override;
	bool environment_get_volumetric_fog_temporal_reprojection(RID p_env) const override;
	float environment_get_volumetric_fog_temporal_reprojection_amount(RID p_env) const override;
	float environment_get_volumetric_fog_ambient_inject(RID p_env) const override;
	void environment_set_volumetric_fog_volume_size(int p_size, int p_depth) override;
	void environment_set_volumetric_fog_filter_active(bool p_enable) override;
	void environment_set_glow(RID p_env, bool p_enable, Vector<float> p_levels, float p_intensity, float p_strength, float p_mix, float p_bloom_threshold, RenderingServer::EnvironmentGlowBlendMode p_blend_mode, float p_hdr_bleed_threshold, float p_hdr_bleed_scale, float p_hdr_luminance_cap, float p_glow_map_strength, RID p_glow_map) override;
	bool environment_get_glow_enabled(RID p_env) const override;
	Vector<float> environment_get_glow_levels(RID p_env) const override;
	float environment_get_glow_intensity(RID p_env) const override;
	float environment_get_glow_strength(RID p_env) const override;
	float environment_get_glow_bloom(RID p_env) const override;
	float environment_get_glow_mix(RID p_env) const override;
	RenderingServer::EnvironmentGlowBlendMode environment_get_glow_blend_mode(RID p_env) const override;
	float environment_get_glow_hdr_bleed_threshold(RID p_env) const override;
	float environment_get_glow_hdr_luminance_cap(RID p_env) const override;
	float environment_get_glow_hdr_bleed_scale(RID p_env) const override;
	float environment_get_glow_map_strength(RID p_env) const override;
	RID environment_get_glow_map(RID p_env) const override;
	void environment_glow_set_use_bicubic_upscale(bool p_enable) override;
	void environment_set_ssr(RID p_env, bool p_enable, int p_max_steps, float p_fade_in, float p_fade_out, float p_depth_tolerance) override;
	bool environment_get_ssr_enabled(RID p_env) const override;
	int environment_get_ssr_max_steps(RID p_env) const override;
	float environment_get_ssr_fade_in(RID p_env) const override;
	float environment_get_ssr_fade_out(RID p_env) const override;
	float environment_get_ssr_depth_tolerance(RID p_env) const override;
	void environment_set_ssr_half_size(bool p_half_size) override;
	void environment_set_ssr_roughness_quality(RenderingServer::EnvironmentSSRRoughnessQuality p_quality) override;
	void environment_set_ssao(RID p_env, bool p_enable, float p_radius, float p_intensity, float p_power, float p_detail, float p_horizon, float p_sharpness, float p_light_affect, float p_ao_channel_affect) override;
	bool environment_get_ssao_enabled(RID p_env) const override;
	float environment_get_ssao_radius(RID p_env) const override;
	float environment_get_ssao_intensity(RID p_env) const override;
	float environment_get_ssao_power(RID p_env) const override;
	float environment_get_ssao_detail(RID p_env) const override;
	float environment_get_ssao_horizon(RID p_env) const override;
	float environment_get_ssao_sharpness(RID p_env) const override;
	float environment_get_ssao_direct_light_affect(RID p_env) const override;
	float environment_get_ssao_ao_channel_affect(RID p_env) const override;
	void environment_set_ssao_quality(RenderingServer::EnvironmentSSAOQuality p_quality, bool p_half_size, float p_adaptive_target, int p_blur_passes, float p_fadeout_from, float p_fadeout_to) override;
	void environment_set_ssil(RID p_env, bool p_enable, float p_radius, float p_intensity, float p_sharpness, float p_normal_rejection) override;
	bool environment_get_ssil_enabled(RID p_env) const override;
	float environment_get_ssil_radius(RID p_env) const override;
	float environment_get_ssil_intensity(RID p_env) const override;
	float environment_get_ssil_sharpness(RID p_env) const override;
	float environment_get_ssil_normal_rejection(RID p_env) const override;
	void environment_set_ssil_quality(RenderingServer::EnvironmentSSILQuality p_quality, bool p_half_size, float p_adaptive_target, int p_blur_passes, float p_fadeout_from, float p_fadeout_to) override;
	void environment_set_sdfgi(RID p_env, bool p_enable, int p_cascades, float p_min_cell_size, RenderingServer::EnvironmentSDFGIYScale p_y_scale, bool p_use_occlusion, float p_bounce_feedback, bool p_read_sky, float p_energy, float p_normal_bias, float p_probe_bias) override;
	bool environment_get_sdfgi_enabled(RID p_env) const override;
	int environment_get_sdfgi_cascades(RID p_env) const override;
	float environment_get_sdfgi_min_cell_size(RID p_env) const override;
	bool environment_get_sdfgi_use_occlusion(RID p_env) const override;
	float environment_get_sdfgi_bounce_feedback(RID p_env) const override;
	bool environment_get_sdfgi_read_sky_light(RID p_env) const override;
	float environment_get_sdfgi_energy(RID p_env) const override;
	float environment_get_sdfgi_normal_bias(RID p_env) const override;
	float environment_get_sdfgi_probe_bias(RID p_env) const override;
	RenderingServer::EnvironmentSDFGIYScale environment_get_sdfgi_y_scale(RID p_env) const override;
	void environment_set_sdfgi_ray_count(RenderingServer::EnvironmentSDFGIRayCount p_ray_count) override;
	void environment_set_sdfgi_frames_to_converge(RenderingServer::EnvironmentSDFGIFramesToConverge p_frames) override;
	void environment_set_sdfgi_frames_to_update_light(RenderingServer::EnvironmentSDFGIFramesToUpdateLight p_update) override;
	void environment_set_adjustment(RID p_env, bool p_enable, float p_brightness, float p_contrast, float p_saturation, bool p_use_1d_color_correction, RID p_color_correction) override;
	bool environment_get_adjustments_enabled(RID p_env) const override;
	float environment_get_adjustments_brightness(RID p_env) const override;
	float environment_get_adjustments_contrast(RID p_env) const override;
	float environment_get_adjustments_saturation(RID p_env) const override;
	bool environment_get_use_1d_color_correction(RID p_env) const override;
	RID environment_get_color_correction(RID p_env) const override;
	Ref<Image> environment_bake_panorama(RID p_env, bool p_bake_irradiance, const Vector2i &p_size) override;
	bool is_environment(RID p_environment) const override;

	// Global rendering settings and tools.
	void screen_space_roughness_limiter_set_active(bool p_enable, float p_amount, float p_limit) override;
	void sub_surface_scattering_set_quality(RenderingServer::SubSurfaceScatteringQuality p_quality) override;
	void sub_surface_scattering_set_scale(float p_scale, float p_depth_scale) override;
	void positional_soft_shadow_filter_set_quality(RenderingServer::ShadowQuality p_quality) override;
	void directional_soft_shadow_filter_set_quality(RenderingServer::ShadowQuality p_quality) override;
	Ref<RenderSceneBuffers> render_buffers_create() override;
	void gi_set_use_half_resolution(bool p_enable) override;
	void set_debug_draw_mode(RenderingServer::ViewportDebugDraw p_debug_draw) override;
	TypedArray<Image> bake_render_uv2(RID p_base, const TypedArray<RID> &p_material_overrides, const Vector2i &p_image_size) override;
	void voxel_gi_set_quality(RenderingServer::VoxelGIQuality p_quality) override;
	void set_debug_probe_selection(const Vector3 &p_position, const Vector3 &p_direction) override;

	// Frame entry points and filters.
	void render_empty_scene(const Ref<RenderSceneBuffers> &p_render_buffers, RID p_scenario, RID p_shadow_atlas) override;
	void render_camera(const Ref<RenderSceneBuffers> &p_render_buffers, RID p_camera, RID p_scenario, RID p_viewport, Vector2 p_viewport_size, uint32_t p_jitter_phase_count, float p_screen_mesh_lod_threshold, RID p_shadow_atlas, Ref<XRInterface> &p_xr_interface, RenderInfo *r_render_info = nullptr) override;
	void update() override;
	void render_probes() override;
	void update_visibility_notifiers() override;
	void decals_set_filter(RenderingServer::DecalFilter p_filter) override;
	void light_projectors_set_filter(RenderingServer::LightProjectorFilter p_filter) override;
	void lightmaps_set_bicubic_filter(bool p_enable) override;
	void material_set_use_debanding(bool p_enable) override;
	bool free(RID p_rid) override;

	// Interpolation.
	void update_interpolation_tick(bool p_process = true) override;
	void set_physics_interpolation_enabled(bool p_enabled) override;
	void tick() override;
	void update_interpolation_frame(bool p_process = true) override;

	// Installs the scene renderer and reads its geometry pairing mask.
	void set_scene_render(RendererSceneRender *p_scene_render);

	RendererSceneCull();
	~RendererSceneCull() override;
};
