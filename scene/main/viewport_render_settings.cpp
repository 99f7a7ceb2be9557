// Viewport rendering settings, forwarded to the rendering server.

#include "scene/main/viewport.h"

#include "scene/resources/texture.h"
#include "servers/rendering/rendering_server.h"

void Viewport::set_snap_controls_to_pixels(bool p_enable) {
	snap_controls_to_pixels = p_enable;
}

bool Viewport::is_snap_controls_to_pixels_enabled() const {
	return snap_controls_to_pixels;
}

void Viewport::set_snap_2d_transforms_to_pixel(bool p_enable) {
	snap_2d_transforms_to_pixel = p_enable;
}

bool Viewport::is_snap_2d_transforms_to_pixel_enabled() const {
	return snap_2d_transforms_to_pixel;
}

void Viewport::set_snap_2d_vertices_to_pixel(bool p_enable) {
	snap_2d_vertices_to_pixel = p_enable;
}

bool Viewport::is_snap_2d_vertices_to_pixel_enabled() const {
	return snap_2d_vertices_to_pixel;
}

void Viewport::set_disable_3d(bool p_disable) {
	disable_3d = p_disable;
}

bool Viewport::is_3d_disabled() const {
	return disable_3d;
}

void Viewport::set_debug_draw(DebugDraw p_debug_draw) {
	debug_draw = p_debug_draw;
}

Viewport::DebugDraw Viewport::get_debug_draw() const {
	return debug_draw;
}

void Viewport::set_msaa_2d(MSAA p_msaa) {
	ERR_FAIL_INDEX(p_msaa, MSAA_MAX);
	msaa_2d = p_msaa;
}

Viewport::MSAA Viewport::get_msaa_2d() const {
	return msaa_2d;
}

void Viewport::set_msaa_3d(MSAA p_msaa) {
	ERR_FAIL_INDEX(p_msaa, MSAA_MAX);
	msaa_3d = p_msaa;
}

Viewport::MSAA Viewport::get_msaa_3d() const {
	return msaa_3d;
}

void Viewport::set_screen_space_aa(ScreenSpaceAA p_screen_space_aa) {
	ERR_FAIL_INDEX(p_screen_space_aa, SCREEN_SPACE_AA_MAX);
	screen_space_aa = p_screen_space_aa;
}

Viewport::ScreenSpaceAA Viewport::get_screen_space_aa() const {
	return screen_space_aa;
}

void Viewport::set_use_taa(bool p_use_taa) {
	use_taa = p_use_taa;
}

bool Viewport::is_using_taa() const {
	return use_taa;
}

void Viewport::set_scaling_3d_mode(Scaling3DMode p_scaling_3d_mode) {
	scaling_3d_mode = p_scaling_3d_mode;
}

Viewport::Scaling3DMode Viewport::get_scaling_3d_mode() const {
	return scaling_3d_mode;
}

void Viewport::set_scaling_3d_scale(float p_scaling_3d_scale) {
	scaling_3d_scale = CLAMP(p_scaling_3d_scale, 0.1f, 2.0f);
}

float Viewport::get_scaling_3d_scale() const {
	return scaling_3d_scale;
}

void Viewport::set_fsr_sharpness(float p_fsr_sharpness) {
	fsr_sharpness = p_fsr_sharpness < 0.0f ? 0.0f : p_fsr_sharpness;
}

float Viewport::get_fsr_sharpness() const {
	return fsr_sharpness;
}

void Viewport::set_texture_mipmap_bias(float p_texture_mipmap_bias) {
	texture_mipmap_bias = p_texture_mipmap_bias;
}

float Viewport::get_texture_mipmap_bias() const {
	return texture_mipmap_bias;
}

void Viewport::set_anisotropic_filtering_level(AnisotropicFiltering p_anisotropic_filtering_level) {
	anisotropic_filtering_level = p_anisotropic_filtering_level;
}

Viewport::AnisotropicFiltering Viewport::get_anisotropic_filtering_level() const {
	return anisotropic_filtering_level;
}

void Viewport::set_use_debanding(bool p_use_debanding) {
	use_debanding = p_use_debanding;
}

bool Viewport::is_using_debanding() const {
	return use_debanding;
}

void Viewport::set_mesh_lod_threshold(float p_pixels) {
	mesh_lod_threshold = p_pixels;
}

float Viewport::get_mesh_lod_threshold() const {
	return mesh_lod_threshold;
}

void Viewport::set_use_occlusion_culling(bool p_use_occlusion_culling) {
	use_occlusion_culling = p_use_occlusion_culling;
}

bool Viewport::is_using_occlusion_culling() const {
	return use_occlusion_culling;
}

void Viewport::set_sdf_oversize(SDFOversize p_sdf_oversize) {
	ERR_FAIL_INDEX(p_sdf_oversize, SDF_OVERSIZE_MAX);
	sdf_oversize = p_sdf_oversize;
}

Viewport::SDFOversize Viewport::get_sdf_oversize() const {
	return sdf_oversize;
}

void Viewport::set_sdf_scale(SDFScale p_sdf_scale) {
	ERR_FAIL_INDEX(p_sdf_scale, SDF_SCALE_MAX);
	sdf_scale = p_sdf_scale;
}

Viewport::SDFScale Viewport::get_sdf_scale() const {
	return sdf_scale;
}

void Viewport::set_canvas_cull_mask(uint32_t p_canvas_cull_mask) {
	canvas_cull_mask = p_canvas_cull_mask;
}

uint32_t Viewport::get_canvas_cull_mask() const {
	return canvas_cull_mask;
}

void Viewport::set_canvas_cull_mask_bit(uint32_t p_layer, bool p_enable) {
	ERR_FAIL_INDEX(p_layer, 32);
	if (p_enable) {
		canvas_cull_mask |= (1u << p_layer);
	} else {
		canvas_cull_mask &= ~(1u << p_layer);
	}
}

bool Viewport::get_canvas_cull_mask_bit(uint32_t p_layer) const {
	ERR_FAIL_INDEX_V(p_layer, 32, false);
	return (canvas_cull_mask & (1u << p_layer)) != 0;
}

void Viewport::set_vrs_mode(VRSMode p_vrs_mode) {
	ERR_FAIL_INDEX(p_vrs_mode, VRS_MAX);
	vrs_mode = p_vrs_mode;
}

Viewport::VRSMode Viewport::get_vrs_mode() const {
	return vrs_mode;
}

void Viewport::set_vrs_update_mode(VRSUpdateMode p_vrs_update_mode) {
	vrs_update_mode = p_vrs_update_mode;
}

Viewport::VRSUpdateMode Viewport::get_vrs_update_mode() const {
	return vrs_update_mode;
}

void Viewport::set_vrs_texture(const Ref<Texture2D> &p_texture) {
	vrs_texture = p_texture;
}

Ref<Texture2D> Viewport::get_vrs_texture() const {
	return vrs_texture;
}

void Viewport::set_use_xr(bool p_use_xr) {
	use_xr = p_use_xr;
}

bool Viewport::is_using_xr() {
	return use_xr;
}

int Viewport::get_render_info(RenderInfoType p_type, RenderInfo p_info) {
	RenderingServer *rs = _server();
	ERR_FAIL_NULL_V(rs, 0);
	return rs->viewport_get_render_info(viewport_rid, RenderingServer::ViewportRenderInfoType(p_type), RenderingServer::ViewportRenderInfo(p_info));
}
