#pragma once

// The light storage interface every renderer implements: lights and their
// per-instance halves, reflection probes with their atlases and instances,
// lightmaps, and the shadow atlases.

#include "core/math/projection.h"
#include "core/object/ref_counted.h"
#include "servers/rendering/rendering_server.h"
#include "servers/rendering/storage/utilities.h"

class RenderSceneBuffers;

class RendererLightStorage {
public:
	virtual ~RendererLightStorage() {}

	// Lights. Each kind is created in two halves: the allocate operation
	// reserves the RID on any thread, the initialize operation builds it.
	virtual RID directional_light_allocate() = 0;
	virtual void directional_light_initialize(RID p_rid) = 0;

	virtual RID omni_light_allocate() = 0;
	virtual void omni_light_initialize(RID p_rid) = 0;

	virtual RID spot_light_allocate() = 0;
	virtual void spot_light_initialize(RID p_rid) = 0;

	virtual void light_free(RID p_rid) = 0;

	virtual void light_set_color(RID p_light, const Color &p_color) = 0;
	virtual void light_set_param(RID p_light, RenderingServer::LightParam p_param, float p_value) = 0;
	virtual void light_set_shadow(RID p_light, bool p_shadow) = 0;
	virtual void light_set_projector(RID p_light, RID p_texture) = 0;
	virtual void light_set_negative(RID p_light, bool p_negative) = 0;
	virtual void light_set_cull_mask(RID p_light, uint32_t p_cull_mask) = 0;
	virtual void light_set_distance_fade(RID p_light, bool p_enabled, float p_begin, float p_shadow, float p_length) = 0;
	virtual void light_set_reverse_cull_face_mode(RID p_light, bool p_reverse_cull_face_mode) = 0;
	virtual void light_set_shadow_caster_mask(RID p_light, uint32_t p_shadow_caster_mask) = 0;
	virtual void light_set_bake_mode(RID p_light, RenderingServer::LightBakeMode p_bake_mode) = 0;
	virtual void light_set_max_sdfgi_cascade(RID p_light, uint32_t p_max_sdfgi_cascade) = 0;
	virtual void light_omni_set_shadow_mode(RID p_light, RenderingServer::LightOmniShadowMode p_shadow_mode) = 0;
	virtual void light_directional_set_shadow_mode(RID p_light, RenderingServer::LightDirectionalShadowMode p_shadow_mode) = 0;
	virtual void light_directional_set_blend_splits(RID p_light, bool p_blend_splits) = 0;
	virtual void light_directional_set_sky_mode(RID p_light, RenderingServer::LightDirectionalSkyMode p_sky_mode) = 0;
	virtual void directional_shadow_atlas_set_size(int p_size, bool p_is_16bits) = 0;

	virtual bool light_directional_get_blend_splits(RID p_light) const = 0;
	virtual RenderingServer::LightDirectionalSkyMode light_directional_get_sky_mode(RID p_light) const = 0;
	virtual RenderingServer::LightDirectionalShadowMode light_directional_get_shadow_mode(RID p_light) const = 0;
	virtual RenderingServer::LightOmniShadowMode light_omni_get_shadow_mode(RID p_light) = 0;

	virtual bool light_has_shadow(RID p_light) const = 0;
	virtual bool light_has_projector(RID p_light) const = 0;
	virtual bool light_get_reverse_cull_face_mode(RID p_light) const = 0;

	virtual RenderingServer::LightType light_get_type(RID p_light) const = 0;
	virtual AABB light_get_aabb(RID p_light) const = 0;
	virtual float light_get_param(RID p_light, RenderingServer::LightParam p_param) = 0;
	virtual Color light_get_color(RID p_light) = 0;
	virtual uint32_t light_get_cull_mask(RID p_light) const = 0;
	virtual uint32_t light_get_shadow_caster_mask(RID p_light) const = 0;
	virtual RenderingServer::LightBakeMode light_get_bake_mode(RID p_light) = 0;
	virtual uint32_t light_get_max_sdfgi_cascade(RID p_light) = 0;
	virtual uint64_t light_get_version(RID p_light) const = 0;

	// Light instances: the per-scene-instance half of a light.
	virtual RID light_instance_create(RID p_light) = 0;
	virtual void light_instance_free(RID p_light_instance) = 0;
	virtual void light_instance_set_transform(RID p_light_instance, const Transform3D &p_transform) = 0;
	virtual void light_instance_set_aabb(RID p_light_instance, const AABB &p_aabb) = 0;
	// Stores the camera of one shadow pass (0 to 5).
	virtual void light_instance_set_shadow_transform(RID p_light_instance, const Projection &p_projection, const Transform3D &p_transform, int p_pass, float p_far, float p_split, float p_shadow_texel_size, float p_bias_scale = 1.0, float p_range_begin = 0, const Vector2 &p_uv_scale = Vector2()) = 0;
	virtual void light_instance_mark_visible(RID p_light_instance) = 0;
	virtual bool light_instance_is_shadow_visible_at_position(RID p_light_instance, const Vector3 &p_position) const = 0;

	// Reflection probes.
	virtual RID reflection_probe_allocate() = 0;
	virtual void reflection_probe_initialize(RID p_rid) = 0;
	virtual void reflection_probe_free(RID p_rid) = 0;

	virtual void reflection_probe_set_update_mode(RID p_probe, RenderingServer::ReflectionProbeUpdateMode p_update_mode) = 0;
	virtual void reflection_probe_set_intensity(RID p_probe, float p_intensity) = 0;
	virtual void reflection_probe_set_blend_distance(RID p_probe, float p_blend_distance) = 0;
	virtual void reflection_probe_set_ambient_mode(RID p_probe, RenderingServer::ReflectionProbeAmbientMode p_ambient_mode) = 0;
	virtual void reflection_probe_set_ambient_color(RID p_probe, const Color &p_ambient_color) = 0;
	virtual void reflection_probe_set_ambient_energy(RID p_probe, float p_ambient_energy) = 0;
	virtual void reflection_probe_set_max_distance(RID p_probe, float p_max_distance) = 0;
	virtual void reflection_probe_set_size(RID p_probe, const Vector3 &p_size) = 0;
	virtual void reflection_probe_set_origin_offset(RID p_probe, const Vector3 &p_origin_offset) = 0;
	virtual void reflection_probe_set_as_interior(RID p_probe, bool p_as_interior) = 0;
	virtual void reflection_probe_set_enable_box_projection(RID p_probe, bool p_enable_box_projection) = 0;
	virtual void reflection_probe_set_enable_shadows(RID p_probe, bool p_enable_shadows) = 0;
	virtual void reflection_probe_set_cull_mask(RID p_probe, uint32_t p_cull_mask) = 0;
	virtual void reflection_probe_set_reflection_mask(RID p_probe, uint32_t p_reflection_mask) = 0;
	virtual void reflection_probe_set_resolution(RID p_probe, int p_resolution) = 0;
	virtual void reflection_probe_set_mesh_lod_threshold(RID p_probe, float p_mesh_lod_threshold) = 0;

	virtual AABB reflection_probe_get_aabb(RID p_probe) const = 0;
	virtual RenderingServer::ReflectionProbeUpdateMode reflection_probe_get_update_mode(RID p_probe) const = 0;
	virtual uint32_t reflection_probe_get_cull_mask(RID p_probe) const = 0;
	virtual uint32_t reflection_probe_get_reflection_mask(RID p_probe) const = 0;
	virtual Vector3 reflection_probe_get_size(RID p_probe) const = 0;
	virtual Vector3 reflection_probe_get_origin_offset(RID p_probe) const = 0;
	virtual float reflection_probe_get_origin_max_distance(RID p_probe) const = 0;
	virtual bool reflection_probe_renders_shadows(RID p_probe) const = 0;
	virtual float reflection_probe_get_mesh_lod_threshold(RID p_probe) const = 0;

	// Reflection atlases.
	virtual RID reflection_atlas_create() = 0;
	virtual void reflection_atlas_free(RID p_ref_atlas) = 0;
	virtual int reflection_atlas_get_size(RID p_ref_atlas) const = 0;
	virtual void reflection_atlas_set_size(RID p_ref_atlas, int p_reflection_size, int p_reflection_count) = 0;

	// Reflection probe instances.
	virtual RID reflection_probe_instance_create(RID p_probe) = 0;
	virtual void reflection_probe_instance_free(RID p_instance) = 0;
	virtual void reflection_probe_instance_set_transform(RID p_instance, const Transform3D &p_transform) = 0;
	virtual bool reflection_probe_has_atlas_index(RID p_instance) = 0;
	virtual void reflection_probe_release_atlas_index(RID p_instance) = 0;
	virtual bool reflection_probe_instance_needs_redraw(RID p_instance) = 0;
	virtual bool reflection_probe_instance_has_reflection(RID p_instance) = 0;
	// False when the atlas has no free slot.
	virtual bool reflection_probe_instance_begin_render(RID p_instance, RID p_reflection_atlas) = 0;
	virtual bool reflection_probe_instance_end_render(RID p_instance, RID p_reflection_atlas) = 0;
	virtual Ref<RenderSceneBuffers> reflection_probe_atlas_get_render_buffers(RID p_reflection_atlas) = 0;
	// True when post-processing is complete.
	virtual bool reflection_probe_instance_postprocess_step(RID p_instance) = 0;

	// Lightmaps.
	virtual RID lightmap_allocate() = 0;
	virtual void lightmap_initialize(RID p_rid) = 0;
	virtual void lightmap_free(RID p_rid) = 0;

	virtual void lightmap_set_textures(RID p_lightmap, RID p_light, bool p_uses_spherical_harmonics) = 0;
	virtual void lightmap_set_probe_bounds(RID p_lightmap, const AABB &p_probe_bounds) = 0;
	virtual void lightmap_set_probe_interior(RID p_lightmap, bool p_probe_interior) = 0;
	virtual void lightmap_set_probe_capture_data(RID p_lightmap, const Vector<Vector3> &p_points, const Vector<Color> &p_point_sh, const Vector<int> &p_tetrahedra, const Vector<int> &p_bsp_tree) = 0;
	virtual void lightmap_set_baked_exposure_normalization(RID p_lightmap, float p_baked_exposure_normalization) = 0;
	virtual Vector<Vector3> lightmap_get_probe_capture_points(RID p_lightmap) const = 0;
	virtual Vector<Color> lightmap_get_probe_capture_sh(RID p_lightmap) const = 0;
	virtual Vector<int> lightmap_get_probe_capture_tetrahedra(RID p_lightmap) const = 0;
	virtual Vector<int> lightmap_get_probe_capture_bsp_tree(RID p_lightmap) const = 0;
	virtual void lightmap_set_probe_capture_update_speed(float p_speed) = 0;
	virtual void lightmap_set_shadowmask_textures(RID p_lightmap, RID p_shadow) = 0;
	virtual RenderingServer::ShadowmaskMode lightmap_get_shadowmask_mode(RID p_lightmap) = 0;
	virtual void lightmap_set_shadowmask_mode(RID p_lightmap, RenderingServer::ShadowmaskMode p_mode) = 0;
	virtual float lightmap_get_probe_capture_update_speed() const = 0;
	virtual AABB lightmap_get_aabb(RID p_lightmap) const = 0;
	virtual bool lightmap_is_interior(RID p_lightmap) const = 0;
	// Samples the lightmap's probes at a point into nine spherical-harmonics
	// colours.
	virtual void lightmap_tap_sh_light(RID p_lightmap, const Vector3 &p_point, Color *r_sh) = 0;

	// Lightmap instances: the per-scene-instance half of a lightmap.
	virtual RID lightmap_instance_create(RID p_lightmap) = 0;
	virtual void lightmap_instance_free(RID p_lightmap) = 0;
	virtual void lightmap_instance_set_transform(RID p_lightmap, const Transform3D &p_transform) = 0;

	// Shadow atlases.
	virtual RID shadow_atlas_create() = 0;
	virtual void shadow_atlas_free(RID p_atlas) = 0;
	virtual void shadow_atlas_set_size(RID p_atlas, int p_size, bool p_16_bits = true) = 0;
	virtual void shadow_atlas_set_quadrant_subdivision(RID p_atlas, int p_quadrant, int p_subdivision) = 0;
	// Keeps, moves or allocates the light instance's slot; true when its
	// shadow must be drawn now.
	virtual bool shadow_atlas_update_light(RID p_atlas, RID p_light_instance, float p_coverage, uint64_t p_light_version) = 0;

	virtual void shadow_atlas_update(RID p_atlas) = 0;

	// The directional shadow texture.
	virtual int get_directional_light_shadow_size(RID p_light_instance) = 0;
	virtual void set_directional_shadow_count(int p_count) = 0;

	virtual bool omni_shadow_cube_supported() const = 0;

	// Whether the storage owns the RID and freed it.
	virtual bool free(RID p_rid) = 0;
};
