// Viewport rendering settings, forwarded to the rendering server.
//
// Setters with a change test send nothing when the value is unchanged; the
// others send on every call. Enumeration values reach the server unchanged,
// except the variable-rate-shading modes, which are translated.

#include "scene/main/viewport.h"

#include "scene/main/window.h"
#include "scene/resources/texture.h"
#include "servers/display/display_server.h"
#include "servers/rendering/storage/texture_storage.h"
#include "servers/rendering/rendering_server.h"
#include "servers/rendering/rendering_server_globals.h"

void Viewport::set_snap_controls_to_pixels(bool p_enable) {
	snap_controls_to_pixels = p_enable;
}

bool Viewport::is_snap_controls_to_pixels_enabled() const {
	return snap_controls_to_pixels;
}

void Viewport::set_snap_2d_transforms_to_pixel(bool p_enable) {
	snap_2d_transforms_to_pixel = p_enable;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_snap_2d_transforms_to_pixel(viewport_rid, snap_2d_transforms_to_pixel);
	}
}

bool Viewport::is_snap_2d_transforms_to_pixel_enabled() const {
	return snap_2d_transforms_to_pixel;
}

void Viewport::set_snap_2d_vertices_to_pixel(bool p_enable) {
	snap_2d_vertices_to_pixel = p_enable;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_snap_2d_vertices_to_pixel(viewport_rid, snap_2d_vertices_to_pixel);
	}
}

bool Viewport::is_snap_2d_vertices_to_pixel_enabled() const {
	return snap_2d_vertices_to_pixel;
}

void Viewport::set_disable_3d(bool p_disable) {
	disable_3d = p_disable;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_disable_3d(viewport_rid, disable_3d);
	}
}

bool Viewport::is_3d_disabled() const {
	return disable_3d;
}

void Viewport::set_debug_draw(DebugDraw p_debug_draw) {
	debug_draw = p_debug_draw;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_debug_draw(viewport_rid, RenderingServer::ViewportDebugDraw(p_debug_draw));
	}
}

Viewport::DebugDraw Viewport::get_debug_draw() const {
	return debug_draw;
}

void Viewport::set_msaa_2d(MSAA p_msaa) {
	ERR_FAIL_INDEX(p_msaa, MSAA_MAX);
	if (msaa_2d == p_msaa) {
		return;
	}
	msaa_2d = p_msaa;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_msaa_2d(viewport_rid, RenderingServer::ViewportMSAA(p_msaa));
	}
}

Viewport::MSAA Viewport::get_msaa_2d() const {
	return msaa_2d;
}

void Viewport::set_msaa_3d(MSAA p_msaa) {
	ERR_FAIL_INDEX(p_msaa, MSAA_MAX);
	if (msaa_3d == p_msaa) {
		return;
	}
	msaa_3d = p_msaa;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_msaa_3d(viewport_rid, RenderingServer::ViewportMSAA(p_msaa));
	}
}

Viewport::MSAA Viewport::get_msaa_3d() const {
	return msaa_3d;
}

void Viewport::set_screen_space_aa(ScreenSpaceAA p_screen_space_aa) {
	ERR_FAIL_INDEX(p_screen_space_aa, SCREEN_SPACE_AA_MAX);
	if (screen_space_aa == p_screen_space_aa) {
		return;
	}
	screen_space_aa = p_screen_space_aa;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_screen_space_aa(viewport_rid, RenderingServer::ViewportScreenSpaceAA(p_screen_space_aa));
	}
}

Viewport::ScreenSpaceAA Viewport::get_screen_space_aa() const {
	return screen_space_aa;
}

void Viewport::set_use_taa(bool p_use_taa) {
	if (use_taa == p_use_taa) {
		return;
	}
	use_taa = p_use_taa;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_use_taa(viewport_rid, p_use_taa);
	}
}

bool Viewport::is_using_taa() const {
	return use_taa;
}

void Viewport::set_scaling_3d_mode(Scaling3DMode p_scaling_3d_mode) {
	if (scaling_3d_mode == p_scaling_3d_mode) {
		return;
	}
	scaling_3d_mode = p_scaling_3d_mode;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_scaling_3d_mode(viewport_rid, RenderingServer::ViewportScaling3DMode(p_scaling_3d_mode));
	}
}

Viewport::Scaling3DMode Viewport::get_scaling_3d_mode() const {
	return scaling_3d_mode;
}

void Viewport::set_scaling_3d_scale(float p_scaling_3d_scale) {
	// Clamped in double precision, then narrowed; sent also when unchanged.
	double scale = p_scaling_3d_scale;
	if (scale > 2.0) {
		scale = 2.0;
	}
	if (scale < 0.1) {
		scale = 0.1;
	}
	scaling_3d_scale = float(scale);
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_scaling_3d_scale(viewport_rid, scaling_3d_scale);
	}
}

float Viewport::get_scaling_3d_scale() const {
	return scaling_3d_scale;
}

void Viewport::set_fsr_sharpness(float p_fsr_sharpness) {
	// The change test looks at the value before clamping.
	if (fsr_sharpness == p_fsr_sharpness) {
		return;
	}
	fsr_sharpness = p_fsr_sharpness < 0.0f ? 0.0f : p_fsr_sharpness;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_fsr_sharpness(viewport_rid, fsr_sharpness);
	}
}

float Viewport::get_fsr_sharpness() const {
	return fsr_sharpness;
}

void Viewport::set_texture_mipmap_bias(float p_texture_mipmap_bias) {
	if (texture_mipmap_bias == p_texture_mipmap_bias) {
		return;
	}
	texture_mipmap_bias = p_texture_mipmap_bias;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_texture_mipmap_bias(viewport_rid, p_texture_mipmap_bias);
	}
}

float Viewport::get_texture_mipmap_bias() const {
	return texture_mipmap_bias;
}

void Viewport::set_anisotropic_filtering_level(AnisotropicFiltering p_anisotropic_filtering_level) {
	if (anisotropic_filtering_level == p_anisotropic_filtering_level) {
		return;
	}
	anisotropic_filtering_level = p_anisotropic_filtering_level;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_anisotropic_filtering_level(viewport_rid, RenderingServer::ViewportAnisotropicFiltering(p_anisotropic_filtering_level));
	}
}

Viewport::AnisotropicFiltering Viewport::get_anisotropic_filtering_level() const {
	return anisotropic_filtering_level;
}

void Viewport::set_use_debanding(bool p_use_debanding) {
	if (use_debanding == p_use_debanding) {
		return;
	}
	use_debanding = p_use_debanding;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_use_debanding(viewport_rid, p_use_debanding);
	}
}

bool Viewport::is_using_debanding() const {
	return use_debanding;
}

void Viewport::set_mesh_lod_threshold(float p_pixels) {
	mesh_lod_threshold = p_pixels;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_mesh_lod_threshold(viewport_rid, mesh_lod_threshold);
	}
}

float Viewport::get_mesh_lod_threshold() const {
	return mesh_lod_threshold;
}

void Viewport::set_use_occlusion_culling(bool p_use_occlusion_culling) {
	if (use_occlusion_culling == p_use_occlusion_culling) {
		return;
	}
	use_occlusion_culling = p_use_occlusion_culling;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_use_occlusion_culling(viewport_rid, p_use_occlusion_culling);
	}
	notify_property_list_changed();
}

bool Viewport::is_using_occlusion_culling() const {
	return use_occlusion_culling;
}

void Viewport::set_sdf_oversize(SDFOversize p_sdf_oversize) {
	ERR_FAIL_INDEX(p_sdf_oversize, SDF_OVERSIZE_MAX);
	sdf_oversize = p_sdf_oversize;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_sdf_oversize_and_scale(viewport_rid, RenderingServer::ViewportSDFOversize(sdf_oversize), RenderingServer::ViewportSDFScale(sdf_scale));
	}
}

Viewport::SDFOversize Viewport::get_sdf_oversize() const {
	return sdf_oversize;
}

void Viewport::set_sdf_scale(SDFScale p_sdf_scale) {
	ERR_FAIL_INDEX(p_sdf_scale, SDF_SCALE_MAX);
	sdf_scale = p_sdf_scale;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_sdf_oversize_and_scale(viewport_rid, RenderingServer::ViewportSDFOversize(sdf_oversize), RenderingServer::ViewportSDFScale(sdf_scale));
	}
}

Viewport::SDFScale Viewport::get_sdf_scale() const {
	return sdf_scale;
}

void Viewport::set_canvas_cull_mask(uint32_t p_canvas_cull_mask) {
	canvas_cull_mask = p_canvas_cull_mask;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_canvas_cull_mask(viewport_rid, canvas_cull_mask);
	}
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
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_canvas_cull_mask(viewport_rid, canvas_cull_mask);
	}
}

bool Viewport::get_canvas_cull_mask_bit(uint32_t p_layer) const {
	ERR_FAIL_INDEX_V(p_layer, 32, false);
	return (canvas_cull_mask & (1u << p_layer)) != 0;
}

namespace {

// The server's value for a stored variable-rate-shading mode: anything
// outside the known modes means disabled.
RenderingServer::ViewportVRSMode vrs_mode_to_server(int32_t p_mode) {
	switch (p_mode) {
		case Viewport::VRS_TEXTURE:
			return RenderingServer::VIEWPORT_VRS_TEXTURE;
		case Viewport::VRS_XR:
			return RenderingServer::VIEWPORT_VRS_XR;
		default:
			return RenderingServer::VIEWPORT_VRS_DISABLED;
	}
}

RenderingServer::ViewportVRSUpdateMode vrs_update_mode_to_server(int32_t p_mode) {
	switch (p_mode) {
		case Viewport::VRS_UPDATE_ONCE:
			return RenderingServer::VIEWPORT_VRS_UPDATE_ONCE;
		case Viewport::VRS_UPDATE_ALWAYS:
			return RenderingServer::VIEWPORT_VRS_UPDATE_ALWAYS;
		default:
			return RenderingServer::VIEWPORT_VRS_UPDATE_DISABLED;
	}
}

} // namespace

void Viewport::set_vrs_mode(VRSMode p_vrs_mode) {
	vrs_mode = p_vrs_mode;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_vrs_mode(viewport_rid, vrs_mode_to_server(p_vrs_mode));
	}
	notify_property_list_changed();
}

Viewport::VRSMode Viewport::get_vrs_mode() const {
	return vrs_mode;
}

void Viewport::set_vrs_update_mode(VRSUpdateMode p_vrs_update_mode) {
	vrs_update_mode = p_vrs_update_mode;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_vrs_update_mode(viewport_rid, vrs_update_mode_to_server(p_vrs_update_mode));
	}
}

Viewport::VRSUpdateMode Viewport::get_vrs_update_mode() const {
	return vrs_update_mode;
}

void Viewport::set_vrs_texture(const Ref<Texture2D> &p_texture) {
	if (vrs_texture != p_texture) {
		vrs_texture = p_texture;
	}
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_vrs_texture(viewport_rid, vrs_texture.is_valid() ? vrs_texture->get_rid() : RID());
	}
}

Ref<Texture2D> Viewport::get_vrs_texture() const {
	return vrs_texture;
}

void Viewport::set_use_xr(bool p_use_xr) {
	if (use_xr == p_use_xr) {
		return;
	}
	use_xr = p_use_xr;
	RenderingServer *rs = _server();
	if (rs == nullptr) {
		return;
	}
	rs->viewport_set_use_xr(viewport_rid, use_xr);
	if (!use_xr) {
		// The size comes from this viewport again, and the XR interface's
		// textures no longer stand in for the render target.
		if (storage_allocated) {
			rs->viewport_set_size(viewport_rid, size.x, size.y);
		} else {
			rs->viewport_set_size(viewport_rid, 0, 0);
		}
		const RID render_target = rs->viewport_get_render_target(viewport_rid);
		if (RSG::texture_storage) {
			RSG::texture_storage->render_target_set_override(render_target, RID(), RID(), RID(), RID());
		}
	}
}

bool Viewport::is_using_xr() {
	return use_xr;
}

int Viewport::get_render_info(RenderInfoType p_type, RenderInfo p_info) {
	RenderingServer *rs = _server();
	ERR_FAIL_NULL_V(rs, 0);
	return rs->viewport_get_render_info(viewport_rid, RenderingServer::ViewportRenderInfoType(p_type), RenderingServer::ViewportRenderInfo(p_info));
}

void Viewport::set_embedding_subwindows(bool p_embed) {
	if (gui.embed_subwindows == p_embed) {
		return;
	}
	if (!is_inside_tree()) {
		gui.embed_subwindows = p_embed;
		return;
	}
	bool refused = false;
	if (gui.embed_subwindows) {
		// Stopping: only while no sub-window is embedded here.
		refused = !gui.sub_windows.is_empty();
	} else {
		// Starting: refused while a window below this viewport is shown,
		// embedded in an enclosing viewport or as a native window. The walk
		// goes on to the outermost viewport.
		for (Viewport *vp = this; vp != nullptr;) {
			if (vp->gui.embed_subwindows) {
				for (const SubWindowEntry &entry : vp->gui.sub_windows) {
					if (entry.window && is_ancestor_of(entry.window)) {
						refused = true;
					}
				}
			}
			Node *parent_node = vp->get_parent();
			vp = parent_node ? parent_node->get_viewport() : nullptr;
		}
		if (!refused) {
			if (DisplayServer *ds = DisplayServer::get_singleton()) {
				for (const DisplayServer::WindowID id : ds->get_window_list()) {
					Window *window = Object::cast_to<Window>(ObjectDB::get_instance(ds->window_get_attached_instance_id(id)));
					if (window && is_ancestor_of(window)) {
						refused = true;
						break;
					}
				}
			}
		}
	}
	if (refused) {
		WARN_PRINT("Can't change \"gui_embed_subwindows\" while a child window is displayed. Consider hiding all child windows before changing this value.");
		return;
	}
	gui.embed_subwindows = p_embed;
}
