#pragma once

// The particles storage of the dummy renderer: particle systems and
// collision shapes are not simulated, so nothing is kept; creations give the
// null RID and queries neutral answers (an inactive system, empty bounds).

#include "servers/rendering/storage/particles_storage.h"

namespace RendererDummy {

class ParticlesStorage : public RendererParticlesStorage {
public:
	virtual RID particles_allocate() override { return RID(); }
	virtual void particles_initialize(RID p_rid) override {}
	virtual void particles_free(RID p_rid) override {}
	virtual void particles_set_mode(RID p_particles, RenderingServer::ParticlesMode p_mode) override {}
	virtual void particles_set_emitting(RID p_particles, bool p_emitting) override {}
	virtual bool particles_get_emitting(RID p_particles) override { return false; }
	virtual void particles_set_amount(RID p_particles, int p_amount) override {}
	virtual void particles_set_amount_ratio(RID p_particles, float p_amount_ratio) override {}
	virtual void particles_set_lifetime(RID p_particles, double p_lifetime) override {}
	virtual void particles_set_one_shot(RID p_particles, bool p_one_shot) override {}
	virtual void particles_set_pre_process_time(RID p_particles, double p_pre_process_time) override {}
	virtual void particles_request_process_time(RID p_particles, float p_time) override {}
	virtual void particles_set_explosiveness_ratio(RID p_particles, float p_explosiveness_ratio) override {}
	virtual void particles_set_randomness_ratio(RID p_particles, float p_randomness_ratio) override {}
	virtual void particles_set_custom_aabb(RID p_particles, const AABB &p_custom_aabb) override {}
	virtual void particles_set_speed_scale(RID p_particles, double p_speed_scale) override {}
	virtual void particles_set_use_local_coordinates(RID p_particles, bool p_use_local_coordinates) override {}
	virtual void particles_set_process_material(RID p_particles, RID p_material) override {}
	virtual void particles_set_fixed_fps(RID p_particles, int p_fixed_fps) override {}
	virtual void particles_set_interpolate(RID p_particles, bool p_interpolate) override {}
	virtual void particles_set_fractional_delta(RID p_particles, bool p_fractional_delta) override {}
	virtual void particles_set_collision_base_size(RID p_particles, float p_collision_base_size) override {}
	virtual void particles_set_seed(RID p_particles, uint32_t p_seed) override {}
	virtual void particles_set_transform_align(RID p_particles, RenderingServer::ParticlesTransformAlign p_transform_align) override {}
	virtual void particles_set_trails(RID p_particles, bool p_enable, double p_length_sec) override {}
	virtual void particles_set_trail_bind_poses(RID p_particles, const Vector<Transform3D> &p_bind_poses) override {}
	virtual bool particles_is_inactive(RID p_particles) const override { return true; }
	virtual void particles_request_process(RID p_particles) override {}
	virtual void particles_restart(RID p_particles) override {}
	virtual void particles_set_subemitter(RID p_particles, RID p_subemitter_particles) override {}
	virtual void particles_emit(RID p_particles, const Transform3D &p_transform, const Vector3 &p_velocity, const Color &p_color, const Color &p_custom, uint32_t p_emit_flags) override {}
	virtual void particles_set_draw_order(RID p_particles, RenderingServer::ParticlesDrawOrder p_draw_order) override {}
	virtual void particles_set_draw_passes(RID p_particles, int p_draw_passes) override {}
	virtual void particles_set_draw_pass_mesh(RID p_particles, int p_pass, RID p_mesh) override {}
	virtual AABB particles_get_current_aabb(RID p_particles) override { return AABB(); }
	virtual void particles_set_emission_transform(RID p_particles, const Transform3D &p_emission_transform) override {}
	virtual void particles_set_emitter_velocity(RID p_particles, const Vector3 &p_emitter_velocity) override {}
	virtual void particles_set_interp_to_end(RID p_particles, float p_interp_to_end) override {}
	virtual void particles_set_view_axis(RID p_particles, const Vector3 &p_axis, const Vector3 &p_up_axis) override {}
	virtual AABB particles_get_aabb(RID p_particles) const override { return AABB(); }
	virtual RID particles_get_process_material(RID p_particles) const override { return RID(); }
	virtual int particles_get_draw_passes(RID p_particles) const override { return 0; }
	virtual RID particles_get_draw_pass_mesh(RID p_particles, int p_pass) const override { return RID(); }
	virtual void particles_add_collision(RID p_particles, RID p_particles_collision_instance) override {}
	virtual void particles_remove_collision(RID p_particles, RID p_particles_collision_instance) override {}
	virtual void update_particles() override {}
	virtual RID particles_collision_allocate() override { return RID(); }
	virtual void particles_collision_initialize(RID p_rid) override {}
	virtual void particles_collision_free(RID p_rid) override {}
	virtual void particles_collision_set_collision_type(RID p_particles_collision, RenderingServer::ParticlesCollisionType p_collision_type) override {}
	virtual void particles_collision_set_cull_mask(RID p_particles_collision, uint32_t p_cull_mask) override {}
	virtual void particles_collision_set_sphere_radius(RID p_particles_collision, float p_sphere_radius) override {}
	virtual void particles_collision_set_box_extents(RID p_particles_collision, const Vector3 &p_box_extents) override {}
	virtual void particles_collision_set_attractor_strength(RID p_particles_collision, float p_attractor_strength) override {}
	virtual void particles_collision_set_attractor_directionality(RID p_particles_collision, float p_attractor_directionality) override {}
	virtual void particles_collision_set_attractor_attenuation(RID p_particles_collision, float p_attractor_attenuation) override {}
	virtual void particles_collision_set_field_texture(RID p_particles_collision, RID p_texture) override {}
	virtual void particles_collision_height_field_update(RID p_particles_collision) override {}
	virtual void particles_collision_set_height_field_resolution(RID p_particles_collision, RenderingServer::ParticlesCollisionHeightfieldResolution p_height_field_resolution) override {}
	virtual void particles_collision_set_height_field_mask(RID p_particles_collision, uint32_t p_height_field_mask) override {}
	virtual AABB particles_collision_get_aabb(RID p_particles_collision) const override { return AABB(); }
	virtual bool particles_collision_is_heightfield(RID p_particles_collision) const override { return false; }
	virtual uint32_t particles_collision_get_height_field_mask(RID p_particles_collision) const override { return 0; }
	virtual uint32_t particles_collision_get_cull_mask(RID p_particles_collision) const override { return 0; }
	virtual RID particles_collision_instance_create(RID p_collision) override { return RID(); }
	virtual void particles_collision_instance_free(RID p_rid) override {}
	virtual void particles_collision_instance_set_transform(RID p_collision_instance, const Transform3D &p_transform) override {}
	virtual void particles_collision_instance_set_active(RID p_collision_instance, bool p_active) override {}
	// Owns nothing, so frees nothing.
	virtual bool free(RID p_rid) override { return false; }
};

} // namespace RendererDummy
