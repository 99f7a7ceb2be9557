#pragma once

// A scene culling server wired to the dummy renderer's storages, with a light
// storage that keeps lights and a scene renderer that records what each view
// hands it, for tests that check culling results.

#include "core/object/worker_thread_pool.h"
#include "servers/rendering/dummy/environment/gi.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/renderer_scene_cull.h"
#include "servers/rendering/rendering_light_culler.h"
#include "servers/rendering/rendering_server_globals.h"

#include <map>
#include <set>
#include <vector>

// Keeps lights and their instances, and records the shadow transforms and
// atlas requests it receives (the dummy light storage keeps no light).
class SceneCullTestLights : public RendererDummy::LightStorage {
public:
	struct Light {
		RenderingServer::LightType type = RenderingServer::LIGHT_OMNI;
		float params[RenderingServer::LIGHT_PARAM_MAX] = {};
		bool shadow = false;
		uint32_t cull_mask = 0xFFFFFFFF;
		uint32_t caster_mask = 0xFFFFFFFF;
		RenderingServer::LightDirectionalShadowMode directional_mode = RenderingServer::LIGHT_DIRECTIONAL_SHADOW_ORTHOGONAL;
		bool blend_splits = false;
		RenderingServer::LightDirectionalSkyMode sky_mode = RenderingServer::LIGHT_DIRECTIONAL_SKY_MODE_LIGHT_AND_SKY;
		RenderingServer::LightOmniShadowMode omni_mode = RenderingServer::LIGHT_OMNI_SHADOW_CUBE;
		RenderingServer::LightBakeMode bake_mode = RenderingServer::LIGHT_BAKE_DYNAMIC;
	};
	struct LightInstance {
		RID light;
	};
	struct ShadowTransform {
		RID light_instance;
		Projection projection;
		Transform3D transform;
		int pass = 0;
		float far = 0, split = 0, texel_size = 0, bias_scale = 0, range_begin = 0;
		Vector2 uv_scale;
	};

	struct Probe {
		RenderingServer::ReflectionProbeUpdateMode update_mode = RenderingServer::REFLECTION_PROBE_UPDATE_ONCE;
		Vector3 size = Vector3(10, 2, 10);
		Vector3 origin_offset;
		float max_distance = 0.0f;
	};
	struct ProbeInstance {
		RID probe;
	};
	mutable RID_Owner<Probe> probe_owner;
	mutable RID_Owner<ProbeInstance> probe_instance_owner;
	Ref<RenderSceneBuffers> probe_buffers;
	// Post-process steps a probe takes after its faces, the last one completing.
	int postprocess_steps = 1;
	std::map<RID, int> postprocess_done;

	RID make_probe(RenderingServer::ReflectionProbeUpdateMode p_mode) {
		Probe probe;
		probe.update_mode = p_mode;
		return probe_owner.make_rid(probe);
	}
	bool owns_probe(RID p_rid) const { return probe_owner.owns(p_rid); }

	AABB reflection_probe_get_aabb(RID p_probe) const override {
		const Vector3 size = probe_owner.get_or_null(p_probe)->size;
		return AABB(-size / 2, size);
	}
	RenderingServer::ReflectionProbeUpdateMode reflection_probe_get_update_mode(RID p_probe) const override { return probe_owner.get_or_null(p_probe)->update_mode; }
	uint32_t reflection_probe_get_cull_mask(RID p_probe) const override { return 0xFFFFFFFF; }
	Vector3 reflection_probe_get_size(RID p_probe) const override { return probe_owner.get_or_null(p_probe)->size; }
	Vector3 reflection_probe_get_origin_offset(RID p_probe) const override { return probe_owner.get_or_null(p_probe)->origin_offset; }
	float reflection_probe_get_origin_max_distance(RID p_probe) const override { return probe_owner.get_or_null(p_probe)->max_distance; }
	int reflection_atlas_get_size(RID p_ref_atlas) const override { return 256; }
	RID reflection_probe_instance_create(RID p_probe) override { return probe_instance_owner.make_rid(ProbeInstance{ p_probe }); }
	void reflection_probe_instance_free(RID p_instance) override {
		if (probe_instance_owner.owns(p_instance)) {
			probe_instance_owner.free(p_instance);
		}
	}
	bool reflection_probe_has_atlas_index(RID p_instance) override { return true; }
	bool reflection_probe_instance_has_reflection(RID p_instance) override { return true; }
	bool reflection_probe_instance_begin_render(RID p_instance, RID p_reflection_atlas) override { return true; }
	bool reflection_probe_instance_end_render(RID p_instance, RID p_reflection_atlas) override { return true; }
	Ref<RenderSceneBuffers> reflection_probe_atlas_get_render_buffers(RID p_reflection_atlas) override { return probe_buffers; }
	bool reflection_probe_instance_postprocess_step(RID p_instance) override { return ++postprocess_done[p_instance] >= postprocess_steps; }

	mutable RID_Owner<Light> light_owner;
	mutable RID_Owner<LightInstance> instance_owner;
	std::vector<ShadowTransform> shadow_transforms;
	int directional_shadow_size = 4096;
	int directional_shadow_count = -1;
	bool atlas_answer = true;
	std::vector<float> atlas_coverages;

	RID make_light(RenderingServer::LightType p_type) {
		Light light;
		light.type = p_type;
		light.params[RenderingServer::LIGHT_PARAM_ENERGY] = 1.0f;
		light.params[RenderingServer::LIGHT_PARAM_RANGE] = 5.0f;
		light.params[RenderingServer::LIGHT_PARAM_SPOT_ANGLE] = 45.0f;
		light.params[RenderingServer::LIGHT_PARAM_SHADOW_MAX_DISTANCE] = 100.0f;
		light.params[RenderingServer::LIGHT_PARAM_SHADOW_SPLIT_1_OFFSET] = 0.1f;
		light.params[RenderingServer::LIGHT_PARAM_SHADOW_SPLIT_2_OFFSET] = 0.2f;
		light.params[RenderingServer::LIGHT_PARAM_SHADOW_SPLIT_3_OFFSET] = 0.5f;
		light.params[RenderingServer::LIGHT_PARAM_SHADOW_PANCAKE_SIZE] = 20.0f;
		return light_owner.make_rid(light);
	}
	Light *light(RID p_light) { return light_owner.get_or_null(p_light); }
	RID light_of_instance(RID p_instance) const {
		const LightInstance *instance = instance_owner.get_or_null(p_instance);
		return instance ? instance->light : RID();
	}
	bool owns_light(RID p_rid) const { return light_owner.owns(p_rid); }

	bool free(RID p_rid) override {
		if (light_owner.owns(p_rid)) {
			light_owner.free(p_rid);
			return true;
		}
		return RendererDummy::LightStorage::free(p_rid);
	}

	void light_set_param(RID p_light, RenderingServer::LightParam p_param, float p_value) override { light(p_light)->params[p_param] = p_value; }
	void light_set_shadow(RID p_light, bool p_shadow) override { light(p_light)->shadow = p_shadow; }
	bool light_directional_get_blend_splits(RID p_light) const override { return light_owner.get_or_null(p_light)->blend_splits; }
	RenderingServer::LightDirectionalSkyMode light_directional_get_sky_mode(RID p_light) const override { return light_owner.get_or_null(p_light)->sky_mode; }
	RenderingServer::LightDirectionalShadowMode light_directional_get_shadow_mode(RID p_light) const override { return light_owner.get_or_null(p_light)->directional_mode; }
	RenderingServer::LightOmniShadowMode light_omni_get_shadow_mode(RID p_light) override { return light(p_light)->omni_mode; }
	bool light_has_shadow(RID p_light) const override { return light_owner.get_or_null(p_light)->shadow; }
	RenderingServer::LightType light_get_type(RID p_light) const override { return light_owner.get_or_null(p_light)->type; }
	float light_get_param(RID p_light, RenderingServer::LightParam p_param) override { return light(p_light)->params[p_param]; }
	AABB light_get_aabb(RID p_light) const override {
		const Light *l = light_owner.get_or_null(p_light);
		if (l->type == RenderingServer::LIGHT_DIRECTIONAL) {
			return AABB();
		}
		const float range = l->params[RenderingServer::LIGHT_PARAM_RANGE];
		return AABB(Vector3(-range, -range, -range), Vector3(range, range, range) * 2);
	}
	uint32_t light_get_cull_mask(RID p_light) const override { return light_owner.get_or_null(p_light)->cull_mask; }
	uint32_t light_get_shadow_caster_mask(RID p_light) const override { return light_owner.get_or_null(p_light)->caster_mask; }
	RenderingServer::LightBakeMode light_get_bake_mode(RID p_light) override { return light(p_light)->bake_mode; }
	uint32_t light_get_max_sdfgi_cascade(RID p_light) override { return 4; }

	RID light_instance_create(RID p_light) override { return instance_owner.make_rid(LightInstance{ p_light }); }
	void light_instance_free(RID p_light_instance) override {
		if (instance_owner.owns(p_light_instance)) {
			instance_owner.free(p_light_instance);
		}
	}
	void light_instance_set_shadow_transform(RID p_light_instance, const Projection &p_projection, const Transform3D &p_transform, int p_pass, float p_far, float p_split, float p_shadow_texel_size, float p_bias_scale, float p_range_begin, const Vector2 &p_uv_scale) override {
		shadow_transforms.push_back({ p_light_instance, p_projection, p_transform, p_pass, p_far, p_split, p_shadow_texel_size, p_bias_scale, p_range_begin, p_uv_scale });
	}
	bool light_instance_is_shadow_visible_at_position(RID p_light_instance, const Vector3 &p_position) const override {
		const Light *l = light_owner.get_or_null(light_of_instance(p_light_instance));
		return l && l->shadow;
	}
	bool shadow_atlas_update_light(RID p_atlas, RID p_light_instance, float p_coverage, uint64_t p_light_version) override {
		atlas_coverages.push_back(p_coverage);
		return atlas_answer;
	}
	int get_directional_light_shadow_size(RID p_light_instance) override { return directional_shadow_size; }
	void set_directional_shadow_count(int p_count) override { directional_shadow_count = p_count; }
	bool omni_shadow_cube_supported() const override { return true; }

	~SceneCullTestLights() override {
		LocalVector<RID> owned;
		probe_instance_owner.get_owned_list(&owned);
		for (const RID &rid : owned) {
			probe_instance_owner.free(rid);
		}
		owned.clear();
		probe_owner.get_owned_list(&owned);
		for (const RID &rid : owned) {
			probe_owner.free(rid);
		}
		owned.clear();
		instance_owner.get_owned_list(&owned);
		for (const RID &rid : owned) {
			instance_owner.free(rid);
		}
		owned.clear();
		light_owner.get_owned_list(&owned);
		for (const RID &rid : owned) {
			light_owner.free(rid);
		}
	}
};

// Every material casts shadows and none is animated (the dummy's cast none).
class SceneCullTestMaterials : public RendererDummy::MaterialStorage {
public:
	bool material_casts_shadows(RID p_material) override { return true; }
	bool material_is_animated(RID p_material) override { return false; }
};

// Keeps height-field particle colliders: a box and a layer mask each.
class SceneCullTestParticles : public RendererDummy::ParticlesStorage {
public:
	struct Collider {
		AABB box;
		uint32_t mask = 0xFFFFFFFF;
	};
	mutable RID_Owner<Collider> collider_owner;

	RID make_collider(const AABB &p_box, uint32_t p_mask) { return collider_owner.make_rid(Collider{ p_box, p_mask }); }
	bool owns_collider(RID p_rid) const { return collider_owner.owns(p_rid); }

	AABB particles_collision_get_aabb(RID p_particles_collision) const override { return collider_owner.get_or_null(p_particles_collision)->box; }
	bool particles_collision_is_heightfield(RID p_particles_collision) const override { return collider_owner.owns(p_particles_collision); }
	uint32_t particles_collision_get_height_field_mask(RID p_particles_collision) const override { return collider_owner.get_or_null(p_particles_collision)->mask; }

	~SceneCullTestParticles() override {
		LocalVector<RID> owned;
		collider_owner.get_owned_list(&owned);
		for (const RID &rid : owned) {
			collider_owner.free(rid);
		}
	}
};

// Keeps VoxelGI bounds (the dummy keeps no VoxelGI).
class SceneCullTestGI : public RendererDummy::GI {
public:
	mutable RID_Owner<AABB> bounds_owner;

	RID make_voxel_gi(const AABB &p_bounds) { return bounds_owner.make_rid(p_bounds); }
	bool owns_voxel_gi(RID p_rid) const { return bounds_owner.owns(p_rid); }
	AABB voxel_gi_get_bounds(RID p_voxel_gi) const override { return *bounds_owner.get_or_null(p_voxel_gi); }

	~SceneCullTestGI() override {
		LocalVector<RID> owned;
		bounds_owner.get_owned_list(&owned);
		for (const RID &rid : owned) {
			bounds_owner.free(rid);
		}
	}
};

// Knows the test lights besides the dummy's bases.
class SceneCullTestUtilities : public RendererDummy::Utilities {
public:
	SceneCullTestLights *lights = nullptr;
	SceneCullTestParticles *particles = nullptr;
	SceneCullTestGI *gi = nullptr;
	RenderingServer::InstanceType get_base_type(RID p_rid) const override {
		if (gi && gi->owns_voxel_gi(p_rid)) {
			return RenderingServer::INSTANCE_VOXEL_GI;
		}
		if (particles && particles->owns_collider(p_rid)) {
			return RenderingServer::INSTANCE_PARTICLES_COLLISION;
		}
		if (lights && lights->owns_light(p_rid)) {
			return RenderingServer::INSTANCE_LIGHT;
		}
		if (lights && lights->owns_probe(p_rid)) {
			return RenderingServer::INSTANCE_REFLECTION_PROBE;
		}
		return RendererDummy::Utilities::get_base_type(p_rid);
	}
	bool free(RID p_rid) override {
		if (lights && lights->owns_light(p_rid)) {
			lights->free(p_rid);
			return true;
		}
		return RendererDummy::Utilities::free(p_rid);
	}
};

// A geometry instance that keeps the lights paired with it, by type and slot.
class SceneCullTestGeometry : public RasterizerSceneDummy::GeometryInstanceDummy {
public:
	std::map<std::pair<uint32_t, uint32_t>, RID> paired_lights;
	int light_resets = 0;

	void reset_paired_lights() override {
		paired_lights.clear();
		light_resets++;
	}
	void set_paired_light(RID p_light_instance, uint32_t p_type, uint32_t p_slot) override { paired_lights[{ p_type, p_slot }] = p_light_instance; }
};

// Records what each view hands to the scene renderer.
class SceneCullTestRenderer : public RasterizerSceneDummy {
public:
	uint32_t max_lights_total = 0;
	uint32_t max_lights_per_instance = 0;
	uint32_t get_max_lights_total() override { return max_lights_total; }
	uint32_t get_max_lights_per_instance() override { return max_lights_per_instance; }
	RenderGeometryInstance *geometry_instance_create(RID p_base) override {
		ERR_FAIL_COND_V(!((1 << RSG::utilities->get_base_type(p_base)) & RenderingServer::INSTANCE_GEOMETRY_MASK), nullptr);
		return memnew(SceneCullTestGeometry);
	}

	struct ShadowPass {
		RID light_instance;
		int pass = 0;
		std::vector<RenderGeometryInstance *> instances;
	};
	struct View {
		RendererSceneRender::CameraData camera;
		std::vector<RenderGeometryInstance *> geometry;
		std::vector<RID> lights;
		std::vector<RID> probes;
		std::vector<ShadowPass> shadows;
		RID environment;
		RID compositor;
		RID reflection_atlas;
		RID reflection_probe;
		int reflection_probe_pass = -1;
		int sdfgi_region_count = 0;
		std::vector<std::vector<RenderGeometryInstance *>> sdfgi_geometry;
	};
	std::vector<View> views;
	struct VoxelGIUpdate {
		RID probe;
		bool update_lights = false;
		std::vector<RID> lights;
		std::vector<RenderGeometryInstance *> dynamic_geometry;
	};
	std::vector<VoxelGIUpdate> voxel_gi_updates;
	uint64_t voxel_gi_instances = 0;

	RID voxel_gi_instance_create(RID p_voxel_gi) override { return RID::from_uint64(0x100000000ull + ++voxel_gi_instances); }
	void voxel_gi_update(RID p_probe, bool p_update_light_instances, const Vector<RID> &p_light_instances, const PagedArray<RenderGeometryInstance *> &p_dynamic_objects) override {
		VoxelGIUpdate update{ p_probe, p_update_light_instances, {}, {} };
		for (int i = 0; i < p_light_instances.size(); i++) {
			update.lights.push_back(p_light_instances[i]);
		}
		for (uint64_t i = 0; i < p_dynamic_objects.size(); i++) {
			update.dynamic_geometry.push_back(p_dynamic_objects[i]);
		}
		voxel_gi_updates.push_back(update);
	}

	// Each height field drawn: the collider and its geometry.
	std::vector<std::pair<RID, std::vector<RenderGeometryInstance *>>> heightfields;
	uint32_t pair_mask = 0;

	void render_particle_collider_heightfield(RID p_collider, const Transform3D &p_transform, const PagedArray<RenderGeometryInstance *> &p_instances) override {
		std::vector<RenderGeometryInstance *> list;
		for (uint64_t i = 0; i < p_instances.size(); i++) {
			list.push_back(p_instances[i]);
		}
		heightfields.push_back({ p_collider, list });
	}
	// Pending SDFGI regions the renderer reports: bounds and cascade.
	std::vector<std::pair<AABB, uint32_t>> sdfgi_regions;

	uint32_t geometry_instance_get_pair_mask() override { return pair_mask; }
	int sdfgi_get_pending_region_count(const Ref<RenderSceneBuffers> &p_render_buffers) const override { return (int)sdfgi_regions.size(); }
	AABB sdfgi_get_pending_region_bounds(const Ref<RenderSceneBuffers> &p_render_buffers, int p_region) const override { return sdfgi_regions[p_region].first; }
	uint32_t sdfgi_get_pending_region_cascade(const Ref<RenderSceneBuffers> &p_render_buffers, int p_region) const override { return sdfgi_regions[p_region].second; }

	void render_scene(const Ref<RenderSceneBuffers> &p_render_buffers, const CameraData *p_camera_data, const CameraData *p_prev_camera_data, const PagedArray<RenderGeometryInstance *> &p_instances, const PagedArray<RID> &p_lights, const PagedArray<RID> &p_reflection_probes, const PagedArray<RID> &p_voxel_gi_instances, const PagedArray<RID> &p_decals, const PagedArray<RID> &p_lightmaps, const PagedArray<RID> &p_fog_volumes, RID p_environment, RID p_camera_attributes, RID p_compositor, RID p_shadow_atlas, RID p_occluder_debug_tex, RID p_reflection_atlas, RID p_reflection_probe, int p_reflection_probe_pass, float p_screen_mesh_lod_threshold, const RenderShadowPass *p_render_shadows, int p_render_shadow_count, const RenderSdfgiRegion *p_render_sdfgi_regions, int p_render_sdfgi_region_count, const SdfgiStaticLightUpdate *p_sdfgi_update_data, RenderInfo *r_render_info) override {
		View view;
		view.camera = *p_camera_data;
		for (uint64_t i = 0; i < p_instances.size(); i++) {
			view.geometry.push_back(p_instances[i]);
		}
		for (uint64_t i = 0; i < p_lights.size(); i++) {
			view.lights.push_back(p_lights[i]);
		}
		for (uint64_t i = 0; i < p_reflection_probes.size(); i++) {
			view.probes.push_back(p_reflection_probes[i]);
		}
		for (int i = 0; i < p_render_shadow_count; i++) {
			ShadowPass pass;
			pass.light_instance = p_render_shadows[i].light_instance_rid;
			pass.pass = p_render_shadows[i].pass;
			for (uint64_t j = 0; j < p_render_shadows[i].instances.size(); j++) {
				pass.instances.push_back(p_render_shadows[i].instances[j]);
			}
			view.shadows.push_back(pass);
		}
		view.environment = p_environment;
		view.compositor = p_compositor;
		view.reflection_atlas = p_reflection_atlas;
		view.reflection_probe = p_reflection_probe;
		view.reflection_probe_pass = p_reflection_probe_pass;
		view.sdfgi_region_count = p_render_sdfgi_region_count;
		for (int i = 0; i < p_render_sdfgi_region_count; i++) {
			std::vector<RenderGeometryInstance *> region;
			for (uint64_t j = 0; j < p_render_sdfgi_regions[i].instances.size(); j++) {
				region.push_back(p_render_sdfgi_regions[i].instances[j]);
			}
			view.sdfgi_geometry.push_back(region);
		}
		views.push_back(view);
	}
};

// The server and its storages. Restores the renderer globals it replaced.
class SceneCullTestRig {
	RendererUtilities *saved_utilities = RSG::utilities;
	RendererLightStorage *saved_light_storage = RSG::light_storage;
	RendererMaterialStorage *saved_material_storage = RSG::material_storage;
	RendererMeshStorage *saved_mesh_storage = RSG::mesh_storage;
	RendererParticlesStorage *saved_particles_storage = RSG::particles_storage;
	RendererTextureStorage *saved_texture_storage = RSG::texture_storage;
	RendererGI *saved_gi = RSG::gi;
	WorkerThreadPool *own_pool = nullptr;

public:
	RendererDummy::MeshStorage meshes;
	SceneCullTestMaterials materials;
	SceneCullTestParticles particles;
	SceneCullTestGI gi;
	RendererDummy::TextureStorage textures;
	SceneCullTestLights lights;
	SceneCullTestUtilities utilities;
	SceneCullTestRenderer renderer;
	RendererSceneCull *cull = nullptr;
	Ref<RenderSceneBuffers> buffers;
	RID scenario;
	RID camera;
	RID mesh;
	RID material;

	SceneCullTestRig() {
		if (WorkerThreadPool::get_singleton() == nullptr) {
			own_pool = memnew(WorkerThreadPool(true));
			own_pool->init(4);
		}
		RSG::utilities = &utilities;
		RSG::light_storage = &lights;
		RSG::material_storage = &materials;
		RSG::mesh_storage = &meshes;
		RSG::particles_storage = &particles;
		RSG::texture_storage = &textures;
		utilities.lights = &lights;
		utilities.particles = &particles;
		utilities.gi = &gi;
		RSG::gi = &gi;

		cull = memnew(RendererSceneCull);
		cull->set_scene_render(&renderer);
		buffers = renderer.render_buffers_create();
		lights.probe_buffers = buffers;

		scenario = cull->scenario_allocate();
		cull->scenario_initialize(scenario);
		camera = cull->camera_allocate();
		cull->camera_initialize(camera);
		mesh = meshes.mesh_allocate();
		meshes.mesh_initialize(mesh);
		material = materials.material_allocate();
		materials.material_initialize(material);
	}

	// A visible mesh instance with a custom world box.
	RID add_mesh(const AABB &p_box, uint32_t p_layers = 1) {
		RID instance = cull->instance_allocate();
		cull->instance_initialize(instance);
		cull->instance_set_base(instance, mesh);
		cull->instance_set_custom_aabb(instance, p_box);
		cull->instance_geometry_set_material_override(instance, material);
		cull->instance_set_layer_mask(instance, p_layers);
		cull->instance_set_scenario(instance, scenario);
		return instance;
	}

	// An instance of any base placed by a transform.
	RID add_instance(RID p_base, const Transform3D &p_transform) {
		return add_light(p_base, p_transform);
	}

	RID add_light(RID p_light, const Transform3D &p_transform) {
		RID instance = cull->instance_allocate();
		cull->instance_initialize(instance);
		cull->instance_set_base(instance, p_light);
		cull->instance_set_transform(instance, p_transform);
		cull->instance_set_scenario(instance, scenario);
		return instance;
	}

	RenderGeometryInstance *geometry_of(RID p_instance) {
		RendererSceneCull::Instance *instance = cull->instance_rids.get_or_null(p_instance);
		return static_cast<RendererSceneCull::InstanceGeometryData *>(instance->base_data)->geometry_instance;
	}

	RID probe_instance_of(RID p_instance) {
		RendererSceneCull::Instance *instance = cull->instance_rids.get_or_null(p_instance);
		return static_cast<RendererSceneCull::InstanceReflectionProbeData *>(instance->base_data)->instance;
	}

	RID light_instance_of(RID p_instance) {
		RendererSceneCull::Instance *instance = cull->instance_rids.get_or_null(p_instance);
		return static_cast<RendererSceneCull::InstanceLightData *>(instance->base_data)->instance;
	}

	// Runs the dirty batch and renders the camera once; the view it recorded.
	const SceneCullTestRenderer::View &render(RID p_shadow_atlas = RID(), const Vector2 &p_size = Vector2(160, 90)) {
		cull->update();
		Ref<XRInterface> no_xr;
		renderer.views.clear();
		cull->render_camera(buffers, camera, scenario, RID(), p_size, 0, 0.0f, p_shadow_atlas, no_xr, nullptr);
		static SceneCullTestRenderer::View empty;
		return renderer.views.empty() ? empty : renderer.views.back();
	}

	~SceneCullTestRig() {
		buffers.unref();
		lights.probe_buffers.unref();
		LocalVector<RID> owned;
		cull->instance_rids.get_owned_list(&owned);
		for (const RID &rid : owned) {
			cull->free(rid);
		}
		cull->free(camera);
		cull->free(scenario);
		memdelete(cull);
		meshes.mesh_free(mesh);
		materials.material_free(material);
		RSG::utilities = saved_utilities;
		RSG::light_storage = saved_light_storage;
		RSG::material_storage = saved_material_storage;
		RSG::mesh_storage = saved_mesh_storage;
		RSG::particles_storage = saved_particles_storage;
		RSG::texture_storage = saved_texture_storage;
		RSG::gi = saved_gi;
		if (own_pool) {
			memdelete(own_pool);
		}
	}
};
