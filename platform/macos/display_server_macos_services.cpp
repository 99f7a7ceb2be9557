#include "platform/macos/display_server_macos.h"

#include "core/config/project_settings.h"
#include "platform/host/application.h"
#include "platform/host/power.h"
#include "platform/macos/orvex_application_delegate.h"
#include "platform/macos/orvex_content_view.h"
#include "servers/rendering/rendering_context_driver.h"

/* keeping the display awake */

void DisplayServerMacOS::screen_set_keep_on(bool p_enable) {
	if (keep_on_assertion) {
		host::power::assertion_release(keep_on_assertion);
		keep_on_assertion = 0;
	}

	if (p_enable) {
		String app_name_string;
		if (ProjectSettings::get_singleton()) {
			const Variant name = GLOBAL_GET("application/config/name");
			if (name.get_type() == Variant::STRING) {
				app_name_string = name;
			}
		}
		const String assertion_name = app_name_string.is_empty() ? String("Orvex Engine") : app_name_string;
		const std::string reason = "Orvex Engine running with display/window/energy_saving/keep_screen_on = true";
		host::power::AssertionID id = 0;
		// The result is not examined: a failed assertion leaves 0, "not kept on".
		host::power::assertion_create_with_description(host::power::ASSERTION_TYPE_PREVENT_USER_IDLE_DISPLAY_SLEEP, assertion_name.utf8().get_data(), reason, reason, std::string(), 0.0, std::string(), &id);
		keep_on_assertion = id;
	}
}

bool DisplayServerMacOS::screen_is_kept_on() const {
	return keep_on_assertion != 0;
}

/* V-Sync */

void DisplayServerMacOS::window_set_vsync_mode(VSyncMode p_vsync_mode, WindowID p_window) {
	MutexLock lock(display_server_lock);
	if (rendering_context) {
		rendering_context->window_set_vsync_mode(p_window, p_vsync_mode);
	}
}

DisplayServer::VSyncMode DisplayServerMacOS::window_get_vsync_mode(WindowID p_window) const {
	MutexLock lock(display_server_lock);
	if (rendering_context) {
		return rendering_context->window_get_vsync_mode(p_window);
	}
	return DisplayServer::VSYNC_ENABLED;
}

/* input method */

void DisplayServerMacOS::window_set_ime_active(const bool p_active, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];

	wd.ime_active = p_active;
	if (!p_active && wd.content_view) {
		wd.content_view->cancel_composition();
	}
}

void DisplayServerMacOS::window_set_ime_position(const Point2i &p_pos, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].ime_position = p_pos;
}

Point2i DisplayServerMacOS::ime_get_selection() const {
	return ime_selection;
}

String DisplayServerMacOS::ime_get_text() const {
	return ime_text;
}

/* accessibility preferences, as the application delegate keeps them */

namespace {

const OrvexApplicationDelegate *ds_services_app_delegate() {
	host::Application *app = host::Application::shared();
	return app ? dynamic_cast<const OrvexApplicationDelegate *>(app->get_delegate()) : nullptr;
}

} // namespace

int DisplayServerMacOS::accessibility_should_increase_contrast() const {
	const OrvexApplicationDelegate *delegate = ds_services_app_delegate();
	return delegate && delegate->get_high_contrast() ? 1 : 0;
}

int DisplayServerMacOS::accessibility_should_reduce_animation() const {
	const OrvexApplicationDelegate *delegate = ds_services_app_delegate();
	return delegate && delegate->get_reduce_motion() ? 1 : 0;
}

int DisplayServerMacOS::accessibility_should_reduce_transparency() const {
	const OrvexApplicationDelegate *delegate = ds_services_app_delegate();
	return delegate && delegate->get_reduce_transparency() ? 1 : 0;
}

int DisplayServerMacOS::accessibility_screen_reader_active() const {
	const OrvexApplicationDelegate *delegate = ds_services_app_delegate();
	return delegate && delegate->get_voice_over() ? 1 : 0;
}

/* drawing */

bool DisplayServerMacOS::window_can_draw(WindowID p_window) const {
	// A window that does not exist cannot draw; the lookup inserts nothing.
	const WindowData *wd = windows.getptr(p_window);
	return wd && wd->visible;
}

bool DisplayServerMacOS::can_any_window_draw() const {
	MutexLock lock(display_server_lock);
	for (const KeyValue<WindowID, WindowData> &E : windows) {
		if (E.value.visible) {
			return true;
		}
	}
	return false;
}

void DisplayServerMacOS::window_make_context_current(WindowID p_window_id) {
	// The rendering contexts here need no thread-current context.
}
