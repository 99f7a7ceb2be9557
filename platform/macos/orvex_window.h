#pragma once

// The native window of an engine window and its delegate. Both know their
// engine window only by its id; every handler looks the record up and does
// nothing when the record or the display server is gone.

#include "platform/host/window.h"
#include "servers/display/display_server.h"

class DisplayServerMacOS;

class OrvexWindow : public host::Window {
	DisplayServer::WindowID window_id = DisplayServer::INVALID_WINDOW_ID;
	// Resize animation time in seconds; 0 or below: the system's own.
	double anim_duration = -1.0;

public:
	void set_window_id(DisplayServer::WindowID p_id) { window_id = p_id; }
	DisplayServer::WindowID get_window_id() const { return window_id; }
	void set_anim_duration(double p_duration) { anim_duration = p_duration; }

	double animation_resize_time(const host::Rect &p_new_frame) const override;
	bool can_become_key_window() const override;
	bool can_become_main_window() const override;
};

// Turns the window's notifications into changes of its record and into
// window events for the engine.
class OrvexWindowDelegate : public host::WindowDelegate {
	DisplayServer::WindowID window_id = DisplayServer::INVALID_WINDOW_ID;
	// The display server whose record is updated; not owned. Without one the
	// delegate serves the current display server.
	DisplayServerMacOS *ds = nullptr;

	// The display server while it is alive, else null.
	DisplayServerMacOS *_get_ds() const;
	// Calls the record's rect-changed callback with the window's rectangle.
	void _rect_changed(DisplayServerMacOS *p_ds);
	// The display server while it is alive and still has this window, else null.
	DisplayServerMacOS *_get_ds_with_window() const;
	// Sends the event to the window's record unless a callback removed it.
	void _send_event_if_alive(DisplayServerMacOS *p_ds, DisplayServer::WindowEvent p_event);
	// Shows or hides the custom title buttons of a full-size content view and
	// reports the title bar change.
	void _titlebar_changed(DisplayServerMacOS *p_ds, host::Window *p_window, bool p_custom_buttons);
	// The window gains or loses the keyboard focus.
	void _focus_in(DisplayServerMacOS *p_ds);
	void _focus_out(DisplayServerMacOS *p_ds);
	// Leaving full screen starts (true) or fails (false): the title bar is
	// custom while the window is in transition.
	void _set_exit_transition(host::Window *p_window, bool p_in_transition);

public:
	explicit OrvexWindowDelegate(DisplayServerMacOS *p_ds = nullptr) :
			ds(p_ds) {}

	void set_window_id(DisplayServer::WindowID p_id) { window_id = p_id; }
	DisplayServer::WindowID get_window_id() const { return window_id; }

	bool window_should_close(host::Window *p_window) override;
	void window_will_close(host::Window *p_window) override;
	void window_will_enter_full_screen(host::Window *p_window) override;
	void window_did_fail_to_enter_full_screen(host::Window *p_window) override;
	void window_did_enter_full_screen(host::Window *p_window) override;
	void window_will_exit_full_screen(host::Window *p_window) override;
	void window_did_fail_to_exit_full_screen(host::Window *p_window) override;
	void window_did_exit_full_screen(host::Window *p_window) override;
	bool window_should_zoom(host::Window *p_window, const host::Rect &p_new_frame) override;
	void window_did_change_backing_properties(host::Window *p_window, double p_old_scale) override;
	void window_will_start_live_resize(host::Window *p_window) override;
	void window_did_end_live_resize(host::Window *p_window) override;
	void window_did_resize(host::Window *p_window) override;
	void window_did_move(host::Window *p_window) override;
	void window_did_change_screen(host::Window *p_window) override;
	void window_did_become_key(host::Window *p_window) override;
	void window_did_resign_key(host::Window *p_window) override;
	void window_did_miniaturize(host::Window *p_window) override;
	void window_did_deminiaturize(host::Window *p_window) override;
	void window_did_change_occlusion_state(host::Window *p_window) override;
};
