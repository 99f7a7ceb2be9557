#include "servers/xr/xr_server.h"

XRServer::XRMode XRServer::xr_mode = XRServer::XRMODE_DEFAULT;
