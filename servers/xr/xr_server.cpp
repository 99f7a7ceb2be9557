#include "servers/xr/xr_server.h"

XRServer::XRMode XRServer::xr_mode = XRServer::XRMODE_DEFAULT;
XRServer *XRServer::singleton = nullptr;

XRServer::XRServer() {
	if (singleton == nullptr) {
		singleton = this;
	}
}

XRServer::~XRServer() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
