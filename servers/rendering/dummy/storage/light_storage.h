#pragma once

// The light storage of the dummy renderer. It keeps lightmaps and lightmap
// instances as RIDs, so that lightmap nodes can be created, recognised as
// lightmaps by the scene culling server and freed; everything else about
// lights, reflection probes and shadow atlases is accepted and forgotten.

#include "core/templates/rid_owner.h"
#include "servers/rendering/storage/light_storage.h"

namespace RendererDummy {

class LightStorage : public RendererLightStorage {
	static LightStorage *singleton;

	struct Lightmap {
		RID shadowmask_texture;
		RenderingServer::ShadowmaskMode shadowmask_mode = RenderingServer::SHADOWMASK_MODE_NONE;
	};

	mutable RID_Owner<Lightmap, true> lightmap_owner;

	struct LightmapInstance {
		RID lightmap;
	};

	mutable RID_Owner<LightmapInstance> lightmap_instance_owner;

public:
	static LightStorage *get_singleton() { return singleton; }

	LightStorage();
	virtual ~LightStorage();

	bool owns_lightmap(RID p_rid) const { return lightmap_owner.owns(p_rid); }
	bool owns_lightmap_instance(RID p_rid) const { return lightmap_instance_owner.owns(p_rid); }

	// Lights: none are kept.
	virtual RID directional_light_allocate() override { return RID(); }
	virtual void directional_light_initialize(RID p_rid) override {}
	virtual RID omni_light_allocate() override { return RID(); }
	virtual void omni_light_initialize(RID p_rid) override {}
	virtual RID spot_light_allocate() override { return RID(); }
	virtual void spot_light_initialize(RID p_rid) override {}
	virtual void light_free(RID p_rid) override {}

	virtual void light_set_color(RID p_light, const Color &p_color) override {}
	virtual void light_set_param(RID p_light, RenderingServer::LightParam p_param, float p_value) override {}
	virtual void light_set_shadow(RID p_light, bool p_shadow) override {}
	virtual void light_set_projector(RID p_light, RID p_texture) override {}
	virtual void light_set_negative(RID p_light, bool p_negative) override {}
	virtual void light_set_cull_mask(RID p_light, uint32_t p_cull_mask) override {}
	virtual void light_set_distance_fade(RID p_light, bool p_enabled, float p_begin, float p_shadow, float p_length) override {}
	virtual void light_set_reverse_cull_face_mode(RID p_light, bool p_reverse_cull_face_mode) override {}
	virtual void light_set_shadow_caster_mask(RID p_light, uint32_t p_shadow_caster_mask) override {}
	virtual void light_set_bake_mode(RID p_light, RenderingServer::LightBakeMode p_bake_mode) override {}
	virtual void light_set_max_sdfgi_cascade(RID p_light, uint32_t p_max_sdfgi_cascade) override {}
	virtual void light_omni_set_shadow_mode(RID p_light, RenderingServer::LightOmniShadowMode p_shadow_mode) override {}
	virtual void light_directional_set_shadow_mode(RID p_light, RenderingServer::LightDirectionalShadowMode p_shadow_mode) override {}
	virtual void light_directional_set_blend_splits(RID p_light, bool p_blend_splits) override {}
	virtual void light_directional_set_sky_mode(RID p_light, RenderingServer::LightDirectionalSkyMode p_sky_mode) override {}
	virtual void directional_shadow_atlas_set_size(int p_size, bool p_is_16bits) override {}

	virtual bool light_directional_get_blend_splits(RID p_light) const override { return false; }
	virtual RenderingServer::LightDirectionalSkyMode light_directional_get_sky_mode(RID p_light) const override { return RenderingServer::LightDirectionalSkyMode(0); }
	virtual RenderingServer::LightDirectionalShadowMode light_directional_get_shadow_mode(RID p_light) const override { return RenderingServer::LightDirectionalShadowMode(0); }
	virtual RenderingServer::LightOmniShadowMode light_omni_get_shadow_mode(RID p_light) override { return RenderingServer::LightOmniShadowMode(0); }
	virtual bool light_has_shadow(RID p_light) const override { return false; }
	virtual bool light_has_projector(RID p_light) const override { return false; }
	virtual bool light_get_reverse_cull_face_mode(RID p_light) const override { return false; }
	virtual RenderingServer::LightType light_get_type(RID p_light) const override { return RenderingServer::LIGHT_OMNI; }
	virtual AABB light_get_aabb(RID p_light) const override { return AABB(); }
	virtual float light_get_param(RID p_light, RenderingServer::LightParam p_param) override { return 0.0; }
	virtual Color light_get_color(RID p_light) override { return Color(0, 0, 0, 1); }
	virtual uint32_t light_get_cull_mask(RID p_light) const override { return 0; }
	virtual uint32_t light_get_shadow_caster_mask(RID p_light) const override { return 0xFFFFFFFF; }
	virtual RenderingServer::LightBakeMode light_get_bake_mode(RID p_light) override { return RenderingServer::LightBakeMode(0); }
	virtual uint32_t light_get_max_sdfgi_cascade(RID p_light) override { return 0; }
	virtual uint64_t light_get_version(RID p_light) const override { return 0; }

	virtual RID light_instance_create(RID p_light) override { return RID(); }
	virtual void light_instance_free(RID p_light_instance) override {}
	virtual void light_instance_set_transform(RID p_light_instance, const Transform3D &p_transform) override {}
	virtual void light_instance_set_aabb(RID p_light_instance, const AABB &p_aabb) override {}
	virtual void light_instance_set_shadow_transform(RID p_light_instance, const Projection &p_projection, const Transform3D &p_transform, int p_pass, float p_far, float p_split, float p_shadow_texel_size, float p_bias_scale = 1.0, float p_range_begin = 0, const Vector2 &p_uv_scale = Vector2()) override {}
	virtual void light_instance_mark_visible(RID p_light_instance) override {}
	virtual bool light_instance_is_shadow_visible_at_position(RID p_light_instance, const Vector3 &p_position) const override { return false; }

	// Reflection probes: none are kept.
	virtual RID reflection_probe_allocate() override { return RID(); }
	virtual void reflection_probe_initialize(RID p_rid) override {}
	virtual void reflection_probe_free(RID p_rid) override {}
	virtual void reflection_probe_set_update_mode(RID p_probe, RenderingServer::ReflectionProbeUpdateMode p_update_mode) override {}
	virtual void reflection_probe_set_intensity(RID p_probe, float p_intensity) override {}
	virtual void reflection_probe_set_blend_distance(RID p_probe, float p_blend_distance) override {}
	virtual void reflection_probe_set_ambient_mode(RID p_probe, RenderingServer::ReflectionProbeAmbientMode p_ambient_mode) override {}
	virtual void reflection_probe_set_ambient_color(RID p_probe, const Color &p_ambient_color) override {}
	virtual void reflection_probe_set_ambient_energy(RID p_probe, float p_ambient_energy) override {}
	virtual void reflection_probe_set_max_distance(RID p_probe, float p_max_distance) override {}
	virtual void reflection_probe_set_size(RID p_probe, const Vector3 &p_size) override {}
	virtual void reflection_probe_set_origin_offset(RID p_probe, const Vector3 &p_origin_offset) override {}
	virtual void reflection_probe_set_as_interior(RID p_probe, bool p_as_interior) override {}
	virtual void reflection_probe_set_enable_box_projection(RID p_probe, bool p_enable_box_projection) override {}
	virtual void reflection_probe_set_enable_shadows(RID p_probe, bool p_enable_shadows) override {}
	virtual void reflection_probe_set_cull_mask(RID p_probe, uint32_t p_cull_mask) override {}
	virtual void reflection_probe_set_reflection_mask(RID p_probe, uint32_t p_reflection_mask) override {}
	virtual void reflection_probe_set_resolution(RID p_probe, int p_resolution) override {}
	virtual void reflection_probe_set_mesh_lod_threshold(RID p_probe, float p_mesh_lod_threshold) override {}

	virtual AABB reflection_probe_get_aabb(RID p_probe) const override { return AABB(); }
	virtual RenderingServer::ReflectionProbeUpdateMode reflection_probe_get_update_mode(RID p_probe) const override { return RenderingServer::ReflectionProbeUpdateMode(0); }
	virtual uint32_t reflection_probe_get_cull_mask(RID p_probe) const override { return 0; }
	virtual uint32_t reflection_probe_get_reflection_mask(RID p_probe) const override { return 0; }
	virtual Vector3 reflection_probe_get_size(RID p_probe) const override { return Vector3(); }
	virtual Vector3 reflection_probe_get_origin_offset(RID p_probe) const override { return Vector3(); }
	virtual float reflection_probe_get_origin_max_distance(RID p_probe) const override { return 0.0; }
	virtual bool reflection_probe_renders_shadows(RID p_probe) const override { return false; }
	virtual float reflection_probe_get_mesh_lod_threshold(RID p_probe) const override { return 0.0; }

	virtual RID reflection_atlas_create() override { return RID(); }
	virtual void reflection_atlas_free(RID p_ref_atlas) override {}
	virtual int reflection_atlas_get_size(RID p_ref_atlas) const override { return 0; }
	virtual void reflection_atlas_set_size(RID p_ref_atlas, int p_reflection_size, int p_reflection_count) override {}

	virtual RID reflection_probe_instance_create(RID p_probe) override { return RID(); }
	virtual void reflection_probe_instance_free(RID p_instance) override {}
	virtual void reflection_probe_instance_set_transform(RID p_instance, const Transform3D &p_transform) override {}
	virtual bool reflection_probe_has_atlas_index(RID p_instance) override { return false; }
	virtual void reflection_probe_release_atlas_index(RID p_instance) override {}
	virtual bool reflection_probe_instance_needs_redraw(RID p_instance) override { return false; }
	virtual bool reflection_probe_instance_has_reflection(RID p_instance) override { return false; }
	virtual bool reflection_probe_instance_begin_render(RID p_instance, RID p_reflection_atlas) override { return false; }
	virtual bool reflection_probe_instance_end_render(RID p_instance, RID p_reflection_atlas) override { return false; }
	virtual Ref<RenderSceneBuffers> reflection_probe_atlas_get_render_buffers(RID p_reflection_atlas) override;
	virtual bool reflection_probe_instance_postprocess_step(RID p_instance) override { return true; }

	// Lightmaps: kept as RIDs with their shadowmask settings.
	virtual RID lightmap_allocate() override;
	virtual void lightmap_initialize(RID p_rid) override;
	virtual void lightmap_free(RID p_rid) override;

	virtual void lightmap_set_textures(RID p_lightmap, RID p_light, bool p_uses_spherical_harmonics) override {}
	virtual void lightmap_set_probe_bounds(RID p_lightmap, const AABB &p_probe_bounds) override {}
	virtual void lightmap_set_probe_interior(RID p_lightmap, bool p_probe_interior) override {}
	virtual void lightmap_set_probe_capture_data(RID p_lightmap, const Vector<Vector3> &p_points, const Vector<Color> &p_point_sh, const Vector<int> &p_tetrahedra, const Vector<int> &p_bsp_tree) override {}
	virtual void lightmap_set_baked_exposure_normalization(RID p_lightmap, float p_baked_exposure_normalization) override {}
	virtual Vector<Vector3> lightmap_get_probe_capture_points(RID p_lightmap) const override { return Vector<Vector3>(); }
	virtual Vector<Color> lightmap_get_probe_capture_sh(RID p_lightmap) const override { return Vector<Color>(); }
	virtual Vector<int> lightmap_get_probe_capture_tetrahedra(RID p_lightmap) const override { return Vector<int>(); }
	virtual Vector<int> lightmap_get_probe_capture_bsp_tree(RID p_lightmap) const override { return Vector<int>(); }
	virtual void lightmap_set_probe_capture_update_speed(float p_speed) override {}
	// The shadowmask texture and mode are kept so that they read back.
	virtual void lightmap_set_shadowmask_textures(RID p_lightmap, RID p_shadow) override;
	virtual RenderingServer::ShadowmaskMode lightmap_get_shadowmask_mode(RID p_lightmap) override;
	virtual void lightmap_set_shadowmask_mode(RID p_lightmap, RenderingServer::ShadowmaskMode p_mode) override;
	virtual float lightmap_get_probe_capture_update_speed() const override { return 0.0; }
	virtual AABB lightmap_get_aabb(RID p_lightmap) const override { return AABB(); }
	virtual bool lightmap_is_interior(RID p_lightmap) const override { return false; }
	// Leaves the caller's nine colours untouched.
	virtual void lightmap_tap_sh_light(RID p_lightmap, const Vector3 &p_point, Color *r_sh) override {}

	virtual RID lightmap_instance_create(RID p_lightmap) override;
	virtual void lightmap_instance_free(RID p_lightmap) override;
	virtual void lightmap_instance_set_transform(RID p_lightmap, const Transform3D &p_transform) override {}

	// Shadow atlases: none are kept.
	virtual RID shadow_atlas_create() override { return RID(); }
	virtual void shadow_atlas_free(RID p_atlas) override {}
	virtual void shadow_atlas_set_size(RID p_atlas, int p_size, bool p_16_bits = true) override {}
	virtual void shadow_atlas_set_quadrant_subdivision(RID p_atlas, int p_quadrant, int p_subdivision) override {}
	virtual bool shadow_atlas_update_light(RID p_atlas, RID p_light_instance, float p_coverage, uint64_t p_light_version) override { return false; }
	virtual void shadow_atlas_update(RID p_atlas) override {}

	virtual int get_directional_light_shadow_size(RID p_light_instance) override { return 0; }
	virtual void set_directional_shadow_count(int p_count) override {}

	virtual bool omni_shadow_cube_supported() const override { return true; }

	virtual bool free(RID p_rid) override;
};

} // namespace RendererDummy
