#include "servers/rendering/dummy/rasterizer_scene_dummy.h"

#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/camera_attributes_storage.h"
#include "servers/rendering/storage/utilities.h"

void RasterizerSceneDummy::RenderSceneBuffersDummy::configure(const RenderSceneBuffersConfiguration *p_config) {
	ERR_FAIL_NULL(p_config);
	render_target = p_config->get_render_target();
	internal_size = p_config->get_internal_size();
	target_size = p_config->get_target_size();
	view_count = p_config->get_view_count();
	scaling_3d_mode = p_config->get_scaling_3d_mode();
	msaa_3d = p_config->get_msaa_3d();
	screen_space_aa = p_config->get_screen_space_aa();
	anisotropic_filtering_level = p_config->get_anisotropic_filtering_level();
	fsr_sharpness = p_config->get_fsr_sharpness();
	texture_mipmap_bias = p_config->get_texture_mipmap_bias();
	use_taa = p_config->get_use_taa();
	use_debanding = p_config->get_use_debanding();
	configure_count++;
}

RenderGeometryInstance *RasterizerSceneDummy::geometry_instance_create(RID p_base) {
	ERR_FAIL_NULL_V(RSG::utilities, nullptr);
	const RenderingServer::InstanceType type = RSG::utilities->get_base_type(p_base);
	ERR_FAIL_COND_V(!((1 << type) & RenderingServer::INSTANCE_GEOMETRY_MASK), nullptr);
	return memnew(GeometryInstanceDummy);
}

void RasterizerSceneDummy::geometry_instance_free(RenderGeometryInstance *p_geometry_instance) {
	GeometryInstanceDummy *instance = static_cast<GeometryInstanceDummy *>(p_geometry_instance);
	ERR_FAIL_NULL(instance);
	memdelete(instance);
}

Ref<RenderSceneBuffers> RasterizerSceneDummy::render_buffers_create() {
	Ref<RenderSceneBuffersDummy> rb;
	rb.instantiate();
	return rb;
}

bool RasterizerSceneDummy::free(RID p_rid) {
	if (is_environment(p_rid)) {
		environment_free(p_rid);
		return true;
	}
	if (is_compositor(p_rid)) {
		compositor_free(p_rid);
		return true;
	}
	if (is_compositor_effect(p_rid)) {
		compositor_effect_free(p_rid);
		return true;
	}
	if (RSG::camera_attributes != nullptr && RSG::camera_attributes->owns_camera_attributes(p_rid)) {
		RSG::camera_attributes->camera_attributes_free(p_rid);
		return true;
	}
	return false;
}
