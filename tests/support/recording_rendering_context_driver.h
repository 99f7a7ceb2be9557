#pragma once

// A rendering context that draws nothing: it keeps one record per window
// (size and V-Sync mode) and counts the calls, so that tests see what the
// display server asked of its windows' surfaces.

#include "core/templates/hash_map.h"
#include "servers/rendering/rendering_context_driver.h"

class RecordingRenderingContextDriver : public RenderingContextDriver {
public:
	struct Surface {
		uint32_t width = 0;
		uint32_t height = 0;
		DisplayServer::VSyncMode vsync_mode = DisplayServer::VSYNC_ENABLED;
		int resizes = 0;
	};
	HashMap<DisplayServer::WindowID, Surface> surfaces;
	int vsync_sets = 0;

	Error initialize() override { return OK; }
	Error window_create(DisplayServer::WindowID p_window, const void *p_platform_data) override {
		surfaces[p_window] = Surface();
		return OK;
	}
	void window_set_size(DisplayServer::WindowID p_window, uint32_t p_width, uint32_t p_height) override {
		if (Surface *surface = surfaces.getptr(p_window)) {
			surface->width = p_width;
			surface->height = p_height;
			surface->resizes++;
		}
	}
	void window_set_vsync_mode(DisplayServer::WindowID p_window, DisplayServer::VSyncMode p_vsync_mode) override {
		vsync_sets++;
		if (Surface *surface = surfaces.getptr(p_window)) {
			surface->vsync_mode = p_vsync_mode;
		}
	}
	DisplayServer::VSyncMode window_get_vsync_mode(DisplayServer::WindowID p_window) const override {
		const Surface *surface = surfaces.getptr(p_window);
		return surface ? surface->vsync_mode : DisplayServer::VSYNC_DISABLED;
	}
	void window_destroy(DisplayServer::WindowID p_window) override { surfaces.erase(p_window); }
};
