#pragma once

// A complete display server without any window, chosen with the driver name
// "headless": it answers the window and screen operations neutrally, owns a
// plain native menu, and hands every dispatched input event to the callable
// given last to window_set_input_event_callback. Its answers are the
// headless column of display_server_ops.inc.

#include "servers/display/display_server.h"

class DisplayServerHeadless : public DisplayServer {
	OVCLASS(DisplayServerHeadless, DisplayServer);

	NativeMenu *native_menu = nullptr;
	Callable input_event_callback;

	static void _dispatch_input_events(const Ref<InputEvent> &p_event);

public:
#define DSH_DECL_INHERIT(...)
#define DSH_DECL_HAND(m_ret, m_name, m_const, m_params) m_ret m_name(OP_DECL_PARAMS(m_params)) OP_CONST_##m_const override;
#define DSH_DECL_NOTHING(m_ret, m_name, m_const, m_params) \
	m_ret m_name(OP_DECL_PARAMS(m_params)) OP_CONST_##m_const override {}
#define DSH_DECL_RET(m_ret, m_name, m_const, m_params, m_value) \
	m_ret m_name(OP_DECL_PARAMS(m_params)) OP_CONST_##m_const override { return m_value; }
#define DS_OP(m_ret, m_name, m_const, m_params, m_base, m_headless, m_bind) OP_INVOKE(DSH_DECL_, m_headless, m_ret, m_name, m_const, m_params)
#include "servers/display/display_server_ops.inc"
#undef DS_OP
#undef DSH_DECL_HAND
#undef DSH_DECL_INHERIT
#undef DSH_DECL_NOTHING
#undef DSH_DECL_RET

	static DisplayServer *create_func(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error);
	static Vector<String> get_rendering_drivers_func();

	DisplayServerHeadless();
	~DisplayServerHeadless();
};
