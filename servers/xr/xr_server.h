#pragma once

// The XR server. For now only the XR mode chosen on the command line
// ("--xr-mode"), which the compositor reads when it decides whether shaders
// are built with XR support.

class XRServer {
public:
	enum XRMode {
		XRMODE_DEFAULT, // Follow the project setting.
		XRMODE_OFF,
		XRMODE_ON,
	};

	static XRMode get_xr_mode() { return xr_mode; }
	static void set_xr_mode(XRMode p_mode) { xr_mode = p_mode; }

private:
	static XRMode xr_mode;
};
