#include "servers/rendering/renderer_compositor.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "servers/xr/xr_server.h"

RendererCompositor *RendererCompositor::singleton = nullptr;
RendererCompositor *(*RendererCompositor::_create_func)() = nullptr;
bool RendererCompositor::low_end = false;

RendererCompositor *RendererCompositor::create() {
	ERR_FAIL_NULL_V_MSG(_create_func, nullptr, "No renderer was registered to create the compositor.");
	return _create_func();
}

void RendererCompositor::set_boot_image(const Ref<Image> &p_image, const Color &p_color, bool p_scale, bool p_use_filter) {
	set_boot_image_with_stretch(p_image, p_color, p_scale ? RenderingServer::SPLASH_STRETCH_MODE_KEEP : RenderingServer::SPLASH_STRETCH_MODE_DISABLED, p_use_filter);
}

bool RendererCompositor::is_xr_enabled() const {
	return xr_enabled;
}

RendererCompositor::RendererCompositor() {
	xr_enabled = false;
	ERR_FAIL_COND_MSG(singleton != nullptr, "A RendererCompositor singleton already exists.");
	singleton = this;

	const XRServer::XRMode xr_mode = XRServer::get_xr_mode();
	if (xr_mode == XRServer::XRMODE_DEFAULT) {
		ProjectSettings *settings = ProjectSettings::get_singleton();
		xr_enabled = settings != nullptr && bool(settings->get_setting_with_override("xr/shaders/enabled"));
	} else {
		xr_enabled = xr_mode == XRServer::XRMODE_ON;
	}
}

RendererCompositor::~RendererCompositor() {
	// A second compositor, refused at construction, never held the singleton.
	if (singleton == this) {
		singleton = nullptr;
	}
}
