#pragma once

// The XR server. For now the XR mode chosen on the command line
// ("--xr-mode"), which the compositor reads when it decides whether shaders
// are built with XR support, and the placement of the tracked space that the
// camera entry of the renderer reads. The singleton is null until an XR
// server is created.

#include "core/math/transform_3d.h"
#include "servers/xr/xr_interface.h"

class XRServer {
public:
	enum XRMode {
		XRMODE_DEFAULT, // Follow the project setting.
		XRMODE_OFF,
		XRMODE_ON,
	};

	static XRMode get_xr_mode() { return xr_mode; }
	static void set_xr_mode(XRMode p_mode) { xr_mode = p_mode; }

	static XRServer *get_singleton() { return singleton; }

	// Where the tracked space lies in the world.
	Transform3D get_world_origin() const { return world_origin; }
	void set_world_origin(const Transform3D &p_origin) { world_origin = p_origin; }
	// The tracked space's reference frame (its recentred centre).
	Transform3D get_reference_frame() const { return reference_frame; }
	void set_reference_frame(const Transform3D &p_frame) { reference_frame = p_frame; }
	// The interface the renderer draws XR viewports through; null when none.
	Ref<XRInterface> get_primary_interface() const { return primary_interface; }
	void set_primary_interface(const Ref<XRInterface> &p_interface) { primary_interface = p_interface; }
	// Whether the camera follows the head only through the views' offsets.
	bool is_camera_locked_to_origin() const { return camera_locked_to_origin; }
	void set_camera_locked_to_origin(bool p_locked) { camera_locked_to_origin = p_locked; }

	XRServer();
	~XRServer();

private:
	static XRMode xr_mode;
	static XRServer *singleton;

	Transform3D world_origin;
	Transform3D reference_frame;
	bool camera_locked_to_origin = false;
	Ref<XRInterface> primary_interface;
};
