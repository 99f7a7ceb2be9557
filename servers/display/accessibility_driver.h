#pragma once

// The display server's accessibility driver: the server forwards each of its
// element and update operations to the driver operation of the same name,
// with the same arguments. The operations are the forwarded rows of
// display_server_ops.inc; a driver also keeps the adapters of the windows,
// which its platform server drives directly.

#include "servers/display/display_server.h"

class AccessibilityDriver {
public:
	using WindowID = DisplayServer::WindowID;
	using AccessibilityRole = DisplayServer::AccessibilityRole;
	using AccessibilityPopupType = DisplayServer::AccessibilityPopupType;
	using AccessibilityFlags = DisplayServer::AccessibilityFlags;
	using AccessibilityAction = DisplayServer::AccessibilityAction;
	using AccessibilityLiveMode = DisplayServer::AccessibilityLiveMode;

#define AD_DECL_ACC(m_ret, m_name, m_const, m_params) virtual m_ret m_name(OP_DEF_PARAMS(m_params)) OP_CONST_##m_const = 0;
#define AD_DECL_ABSTRACT(...)
#define AD_DECL_HAND(...)
#define AD_DECL_NOTHING(...)
#define AD_DECL_RET(...)
#define AD_DECL_WARN(...)
#define AD_DECL_WARN_RET(...)
#define AD_DECL_FAIL(...)
#define AD_DECL_FAIL_RET(...)
#define AD_DECL_GMENU(...)
#define DS_OP(m_ret, m_name, m_const, m_params, m_base, m_headless, m_bind) OP_INVOKE(AD_DECL_, m_base, m_ret, m_name, m_const, m_params)
#include "servers/display/display_server_ops.inc"
#undef DS_OP
#undef AD_DECL_ABSTRACT
#undef AD_DECL_ACC
#undef AD_DECL_FAIL
#undef AD_DECL_FAIL_RET
#undef AD_DECL_GMENU
#undef AD_DECL_HAND
#undef AD_DECL_NOTHING
#undef AD_DECL_RET
#undef AD_DECL_WARN
#undef AD_DECL_WARN_RET

	// The per-window adapters: made when a window is created (false when the
	// adapter cannot be made) and dropped when it is destroyed. The handle is
	// the platform's window object.
	virtual bool window_create(WindowID p_window_id, void *p_handle) { return true; }
	virtual void window_destroy(WindowID p_window_id) {}

	virtual ~AccessibilityDriver() {}
};
