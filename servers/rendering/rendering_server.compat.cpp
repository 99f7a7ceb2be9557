// The older script-facing signatures of RenderingServer.

#include "servers/rendering/rendering_server.h"

#include "core/error/error_macros.h"
#include "servers/server_op_bind.h"

#include <atomic>

namespace {

// Set by the first call of each deprecated operation; never cleared. Atomic,
// so that two threads calling at once still print one warning.
std::atomic<bool> instance_set_interpolated_warned{ false };
std::atomic<bool> instance_reset_physics_interpolation_warned{ false };

} // namespace

void RenderingServer::_multimesh_allocate_data_bind_compat(RID p_multimesh, int p_instances, MultimeshTransformFormat p_transform_format, bool p_use_colors, bool p_use_custom_data) {
	multimesh_allocate_data(p_multimesh, p_instances, p_transform_format, p_use_colors, p_use_custom_data, false);
}

void RenderingServer::_environment_set_fog_bind_compat(RID p_env, bool p_enable, const Color &p_light_color, float p_light_energy, float p_sun_scatter, float p_density, float p_height, float p_height_density, float p_aerial_perspective, float p_sky_affect) {
	environment_set_fog(p_env, p_enable, p_light_color, p_light_energy, p_sun_scatter, p_density, p_height, p_height_density, p_aerial_perspective, p_sky_affect, ENV_FOG_MODE_EXPONENTIAL);
}

void RenderingServer::_canvas_item_add_multiline_bind_compat(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, float p_width) {
	canvas_item_add_multiline(p_item, p_points, p_colors, p_width, false);
}

void RenderingServer::_canvas_item_add_rect_bind_compat(RID p_item, const Rect2 &p_rect, const Color &p_color) {
	canvas_item_add_rect(p_item, p_rect, p_color, false);
}

void RenderingServer::_canvas_item_add_circle_bind_compat(RID p_item, const Vector2 &p_pos, float p_radius, const Color &p_color) {
	canvas_item_add_circle(p_item, p_pos, p_radius, p_color, false);
}

void RenderingServer::_instance_set_interpolated_bind_compat_104269(RID p_instance, bool p_interpolated) {
	if (instance_set_interpolated_warned.exchange(true)) {
		return;
	}
	WARN_PRINT("instance_set_interpolated() is deprecated.");
}

void RenderingServer::_instance_reset_physics_interpolation_bind_compat_104269(RID p_instance) {
	if (instance_reset_physics_interpolation_warned.exchange(true)) {
		return;
	}
	WARN_PRINT("instance_reset_physics_interpolation() is deprecated.");
}

void RenderingServer::_bind_compatibility_methods() {
	_op_bind_method("multimesh_allocate_data", &RenderingServer::_multimesh_allocate_data_bind_compat, { OpDefault(), OpDefault(), OpDefault(), OpDefault(false), OpDefault(false) }, true);
	_op_bind_method("environment_set_fog", &RenderingServer::_environment_set_fog_bind_compat, {}, true);
	_op_bind_method("canvas_item_add_multiline", &RenderingServer::_canvas_item_add_multiline_bind_compat, { OpDefault(), OpDefault(), OpDefault(), OpDefault(-1.0) }, true);
	_op_bind_method("canvas_item_add_rect", &RenderingServer::_canvas_item_add_rect_bind_compat, {}, true);
	_op_bind_method("canvas_item_add_circle", &RenderingServer::_canvas_item_add_circle_bind_compat, {}, true);
	_op_bind_method("instance_set_interpolated", &RenderingServer::_instance_set_interpolated_bind_compat_104269, {}, true);
	_op_bind_method("instance_reset_physics_interpolation", &RenderingServer::_instance_reset_physics_interpolation_bind_compat_104269, {}, true);
}
