#pragma once

// A rendering context: the presentation surfaces of the windows on one
// graphics API. The display server makes one per window, sizes it and sets
// its V-Sync mode, and frees it with the window.

#include "core/error/error_list.h"
#include "servers/display/display_server.h"

class RenderingContextDriver {
public:
	virtual Error initialize() = 0;
	// p_platform_data: the platform's record of the window's surface.
	virtual Error window_create(DisplayServer::WindowID p_window, const void *p_platform_data) = 0;
	virtual void window_set_size(DisplayServer::WindowID p_window, uint32_t p_width, uint32_t p_height) = 0;
	virtual void window_set_vsync_mode(DisplayServer::WindowID p_window, DisplayServer::VSyncMode p_vsync_mode) = 0;
	virtual DisplayServer::VSyncMode window_get_vsync_mode(DisplayServer::WindowID p_window) const = 0;
	virtual void window_destroy(DisplayServer::WindowID p_window) = 0;
	virtual ~RenderingContextDriver() {}
};
