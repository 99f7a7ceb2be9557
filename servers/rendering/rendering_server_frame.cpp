#include "servers/rendering/rendering_server.h"

#include "core/object/class_db_binding.h"
#include "core/os/os.h"

bool RenderingServer::is_render_loop_enabled() const {
	return render_loop_enabled;
}

void RenderingServer::set_render_loop_enabled(bool p_enabled) {
	render_loop_enabled = p_enabled;
}

void RenderingServer::set_boot_image(const Ref<Image> &p_image, const Color &p_color, bool p_scale, bool p_use_filter) {
	set_boot_image_with_stretch(p_image, p_color, p_scale ? SPLASH_STRETCH_MODE_KEEP : SPLASH_STRETCH_MODE_DISABLED, p_use_filter);
}

String RenderingServer::get_current_rendering_driver_name() const {
	const OS *os = OS::get_singleton();
	return os ? os->get_current_rendering_driver_name() : String();
}

String RenderingServer::get_current_rendering_method() const {
	const OS *os = OS::get_singleton();
	return os ? os->get_current_rendering_method() : String();
}

RenderingDevice *RenderingServer::get_rendering_device() const {
	return RenderingDevice::get_singleton();
}

RenderingDevice *RenderingServer::create_local_rendering_device() const {
	RenderingDevice *device = RenderingDevice::get_singleton();
	return device ? device->create_local_device() : nullptr;
}

// The property, the constants and the signals of the server-wide operations,
// bound at their places in the operation table.

void RenderingServer::_bind_constants_frame() {
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "render_loop_enabled"), "set_render_loop_enabled", "is_render_loop_enabled");

	BIND_ENUM_CONSTANT(RENDERING_INFO_TOTAL_OBJECTS_IN_FRAME);
	BIND_ENUM_CONSTANT(RENDERING_INFO_TOTAL_PRIMITIVES_IN_FRAME);
	BIND_ENUM_CONSTANT(RENDERING_INFO_TOTAL_DRAW_CALLS_IN_FRAME);
	BIND_ENUM_CONSTANT(RENDERING_INFO_TEXTURE_MEM_USED);
	BIND_ENUM_CONSTANT(RENDERING_INFO_BUFFER_MEM_USED);
	BIND_ENUM_CONSTANT(RENDERING_INFO_VIDEO_MEM_USED);
	BIND_ENUM_CONSTANT(RENDERING_INFO_PIPELINE_COMPILATIONS_CANVAS);
	BIND_ENUM_CONSTANT(RENDERING_INFO_PIPELINE_COMPILATIONS_MESH);
	BIND_ENUM_CONSTANT(RENDERING_INFO_PIPELINE_COMPILATIONS_SURFACE);
	BIND_ENUM_CONSTANT(RENDERING_INFO_PIPELINE_COMPILATIONS_DRAW);
	BIND_ENUM_CONSTANT(RENDERING_INFO_PIPELINE_COMPILATIONS_SPECIALIZATION);

	BIND_ENUM_CONSTANT(PIPELINE_SOURCE_CANVAS);
	BIND_ENUM_CONSTANT(PIPELINE_SOURCE_MESH);
	BIND_ENUM_CONSTANT(PIPELINE_SOURCE_SURFACE);
	BIND_ENUM_CONSTANT(PIPELINE_SOURCE_DRAW);
	BIND_ENUM_CONSTANT(PIPELINE_SOURCE_SPECIALIZATION);
	BIND_ENUM_CONSTANT(PIPELINE_SOURCE_MAX);

	BIND_ENUM_CONSTANT(SPLASH_STRETCH_MODE_DISABLED);
	BIND_ENUM_CONSTANT(SPLASH_STRETCH_MODE_KEEP);
	BIND_ENUM_CONSTANT(SPLASH_STRETCH_MODE_KEEP_WIDTH);
	BIND_ENUM_CONSTANT(SPLASH_STRETCH_MODE_KEEP_HEIGHT);
	BIND_ENUM_CONSTANT(SPLASH_STRETCH_MODE_COVER);
	BIND_ENUM_CONSTANT(SPLASH_STRETCH_MODE_IGNORE);

	ADD_SIGNAL(MethodInfo("frame_pre_draw"));
	ADD_SIGNAL(MethodInfo("frame_post_draw"));
}

void RenderingServer::_bind_constants_features() {
	BIND_ENUM_CONSTANT(FEATURE_SHADERS);
	BIND_ENUM_CONSTANT(FEATURE_MULTITHREADED);
}
