#include "platform/macos/display_server_macos.h"

#include "core/os/os.h"
#include "platform/host/application.h"
#include "platform/host/view.h"
#include "platform/macos/native_menu_macos.h"
#include "platform/macos/orvex_content_view.h"
#include "platform/macos/orvex_window.h"
#include "servers/display/accessibility_driver.h"
#include "servers/rendering/rendering_context_driver.h"

DisplayServerMacOS::RenderingContextFactory DisplayServerMacOS::rendering_context_factory = nullptr;
DisplayServerMacOS::AccessibilityDriverFactory DisplayServerMacOS::accessibility_driver_factory = nullptr;

namespace {

// The system's window background colour of the light appearance.
const host::Rgba windows_system_background{ 0.93, 0.93, 0.93, 1.0 };

// The colour a window and its layer show before the first frame: the early
// clear colour when there is one, else the system window background.
host::Rgba windows_background_color() {
	Color color;
	if (DisplayServer::get_early_clear_color(color)) {
		return host::Rgba{ color.r, color.g, color.b, 1.0 };
	}
	return windows_system_background;
}

// The largest screen scale as the integer that point/pixel conversions use;
// never below 1, so that a server without screens still divides safely.
int windows_int_scale(float p_scale) {
	return MAX(1, int(p_scale));
}

} // namespace

bool DisplayServerMacOS::has_window(WindowID p_window) const {
	return windows.has(p_window);
}

DisplayServerMacOS::WindowData &DisplayServerMacOS::get_window(WindowID p_window) {
	return windows[p_window];
}

DisplayServer::WindowID DisplayServerMacOS::_create_window(WindowMode p_mode, VSyncMode p_vsync_mode, const Rect2i &p_rect) {
	const float scale = screen_get_max_scale();
	const float point_scale = scale > 0.0f ? scale : 1.0f;
	const int int_scale = windows_int_scale(scale);
	const WindowID id = next_window_id;

	// Until creation succeeds the record is removed again on every way out,
	// and the native window made for it is dropped without a close request.
	struct CreationGuard {
		DisplayServerMacOS *ds;
		WindowID id;
		bool done = false;
		~CreationGuard() {
			if (done || !ds->windows.has(id)) {
				return;
			}
			std::shared_ptr<OrvexWindow> window = ds->windows[id].window_object;
			ds->windows.erase(id);
			if (window) {
				window->set_delegate(nullptr);
				window->close();
			}
		}
	} guard{ this, id };

	WindowData &wd = windows[id];

	wd.window_delegate = std::make_shared<OrvexWindowDelegate>();
	ERR_FAIL_NULL_V_MSG(wd.window_delegate, INVALID_WINDOW_ID, "Can't create a window delegate");
	wd.window_delegate->set_window_id(id);

	int screen = get_screen_from_rect(Rect2(p_rect));
	if (screen < 0) {
		screen = get_primary_screen();
	}
	const Rect2i usable = screen_get_usable_rect(screen);

	// Keep at least a third of the window on the usable area, then turn the
	// content's top-left corner into window-system points.
	Point2i position = p_rect.position;
	if (usable != Rect2i()) {
		position.x = CLAMP(position.x, usable.position.x, usable.position.x + usable.size.width - p_rect.size.width / 3);
		position.y = CLAMP(position.y, usable.position.y, usable.position.y + usable.size.height - p_rect.size.height / 3);
	}
	position.y *= -1;
	position += get_screens_origin();
	position.x /= int_scale;
	position.y /= int_scale;

	const host::Rect content_rect(100, 100, MAX(1.0, double(p_rect.size.width / point_scale)), MAX(1.0, double(p_rect.size.height / point_scale)));
	const uint64_t style = host::Window::STYLE_TITLED | host::Window::STYLE_CLOSABLE | host::Window::STYLE_MINIATURIZABLE | host::Window::STYLE_RESIZABLE;
	wd.window_object = host::Window::create<OrvexWindow>(content_rect, style, host::Window::BACKING_BUFFERED, false);
	ERR_FAIL_NULL_V_MSG(wd.window_object, INVALID_WINDOW_ID, "Can't create a window");
	wd.window_object->set_window_id(id);
	wd.window_object->set_released_when_closed(false);

	wd.content_view = std::make_shared<OrvexContentView>();
	if (!wd.content_view) {
		ERR_FAIL_V_MSG(INVALID_WINDOW_ID, "Can't create a window view");
	}
	wd.content_view->init();
	wd.content_view->set_window_id(id);
	wd.content_view->set_wants_layer(true);

	wd.window_object->set_collection_behavior(host::Window::COLLECTION_FULL_SCREEN_PRIMARY);
	wd.window_object->set_content_view(wd.content_view);
	wd.window_object->set_delegate(wd.window_delegate.get());
	wd.window_object->set_accepts_mouse_moved_events(true);
	wd.window_object->set_restorable(false);
	wd.window_object->set_color_space(host::Window::COLOR_SPACE_SRGB);

	if (accessibility_driver && !accessibility_driver->window_create(id, wd.window_object.get())) {
		if (OS::get_singleton() && OS::get_singleton()->is_stdout_verbose()) {
			ERR_PRINT("Can't create an accessibility adapter for window, accessibility support disabled!");
		}
		memdelete(accessibility_driver);
		accessibility_driver = nullptr;
	}

	wd.window_object->set_tabbing_mode(host::Window::TABBING_DISALLOWED);

	std::shared_ptr<host::Layer> layer = wd.content_view->get_layer();
	if (layer) {
		layer->contents_scale = scale;
	}

	const host::Rgba background = windows_background_color();
	wd.window_object->set_background_color(background);
	if (layer) {
		layer->background_color = background;
	}

	if (rendering_context) {
		MetalWindowPlatformData platform_data;
		if (rendering_driver == "metal") {
			platform_data.layer = layer.get();
		}
		Error err = rendering_context->window_create(id, &platform_data);
		if (err != OK && accessibility_driver) {
			accessibility_driver->window_destroy(id);
		}
		ERR_FAIL_COND_V_MSG(err != OK, INVALID_WINDOW_ID, vformat("Can't create a %s context", rendering_driver));
		rendering_context->window_set_size(id, p_rect.size.width, p_rect.size.height);
		rendering_context->window_set_vsync_mode(id, p_vsync_mode);
	}

	wd.content_view->update_layer_delegate();

	// Put the content's top-left corner, not the frame's, at the position.
	const host::Rect content_on_screen = wd.window_object->convert_rect_to_screen(wd.content_view->frame());
	const host::Rect frame = wd.window_object->frame();
	const int offset_x = int(content_on_screen.origin.x - frame.origin.x);
	const int offset_y = int(int(content_on_screen.origin.y + content_on_screen.size.height) - (frame.origin.y + frame.size.height));
	wd.window_object->set_frame_top_left_point(host::Point{ double(position.x - offset_x), double(position.y - offset_y) });

	guard.done = true;
	next_window_id++;

	window_set_mode(p_mode, id);

	if (windows.has(id)) {
		WindowData &created = windows[id];
		const host::Rect view_frame = created.content_view->frame();
		created.size = Size2i(int(view_frame.size.width * scale), int(view_frame.size.height * scale));
		if (std::shared_ptr<host::Layer> created_layer = created.content_view->get_layer()) {
			created_layer->contents_scale = scale;
		}
	}
	return id;
}

void DisplayServerMacOS::window_destroy(WindowID p_window) {
	ERR_FAIL_COND(!windows.has(p_window));

	// The rendering device has no per-window screen resources to free yet.
	if (rendering_context) {
		rendering_context->window_destroy(p_window);
	}
	if (accessibility_driver) {
		accessibility_driver->window_destroy(p_window);
	}
	windows.erase(p_window);
	if (keyboard_focus_window == p_window) {
		keyboard_focus_window = INVALID_WINDOW_ID;
	}
	update_presentation_options();
}

void DisplayServerMacOS::update_window_style(WindowData &p_wd, WindowID p_window) {
	ERR_FAIL_NULL(p_wd.window_object);
	const host::Rect frame = p_wd.window_object->frame();
	host::Rect screen_frame;
	host::Rect visible_frame;
	bool covers_screen = p_wd.borderless && p_wd.window_object->get_screen_frames(screen_frame, visible_frame) &&
			frame.origin.x <= screen_frame.origin.x && frame.origin.y <= screen_frame.origin.y &&
			frame.size.width >= screen_frame.size.width && frame.size.height >= screen_frame.size.height;
	if (covers_screen) {
		// One above the menu bar, so that the menu bar does not show through.
		p_wd.window_object->set_level(host::Window::LEVEL_MAIN_MENU + 1);
		p_wd.window_object->set_hides_on_deactivate(true);
	} else {
		bool floating = is_always_on_top_recursive(p_window) && !p_wd.fullscreen;
		p_wd.window_object->set_level(floating ? host::Window::LEVEL_FLOATING : host::Window::LEVEL_NORMAL);
		p_wd.window_object->set_hides_on_deactivate(false);
	}
}

bool DisplayServerMacOS::is_always_on_top_recursive(WindowID p_window) const {
	ERR_FAIL_COND_V(!windows.has(p_window), false);

	// Walk up the transient parents; the bound keeps a parent cycle finite.
	WindowID current = p_window;
	for (uint32_t steps = 0; steps <= windows.size(); steps++) {
		const WindowData *wd = windows.getptr(current);
		if (!wd) {
			return false;
		}
		if (wd->on_top) {
			return true;
		}
		if (wd->transient_parent == INVALID_WINDOW_ID) {
			return false;
		}
		current = wd->transient_parent;
	}
	return false;
}

void DisplayServerMacOS::set_window_per_pixel_transparency_enabled(bool p_enabled, WindowID p_window) {
	ERR_FAIL_COND(!windows.has(p_window));
	if (!OS::get_singleton() || !OS::get_singleton()->is_layered_allowed()) {
		return;
	}
	WindowData &wd = windows[p_window];
	std::shared_ptr<host::Layer> layer = wd.content_view ? wd.content_view->get_layer() : nullptr;
	if (p_enabled) {
		wd.window_object->set_opaque(false);
		wd.window_object->set_background_color(wd.borderless ? host::Rgba{ 0, 0, 0, 0 } : host::Rgba{ 0, 0, 0, 0.004 });
		wd.window_object->set_has_shadow(!wd.borderless);
		if (layer) {
			layer->background_color = host::Rgba{ 0, 0, 0, 0 };
			layer->opaque = false;
		}
	} else {
		const host::Rgba background = windows_background_color();
		wd.window_object->set_background_color(background);
		wd.window_object->set_opaque(true);
		wd.window_object->set_has_shadow(!wd.borderless);
		if (layer) {
			layer->background_color = background;
			layer->opaque = true;
		}
	}
}

void DisplayServerMacOS::update_presentation_options() {
	bool any_fullscreen = false;
	for (const KeyValue<WindowID, WindowData> &E : windows) {
		if (E.value.fullscreen) {
			if (E.value.exclusive_fullscreen) {
				// The exclusive full screen manages the options itself.
				return;
			}
			any_fullscreen = true;
		}
	}
	host::Application *app = host::Application::shared();
	if (!app) {
		return;
	}
	app->set_presentation_options(any_fullscreen ? (host::Application::PRESENTATION_AUTO_HIDE_DOCK | host::Application::PRESENTATION_AUTO_HIDE_MENU_BAR | host::Application::PRESENTATION_FULL_SCREEN) : host::Application::PRESENTATION_DEFAULT);
}

void DisplayServerMacOS::resize_window_surface(WindowID p_window, int p_width, int p_height) {
	if (rendering_context) {
		rendering_context->window_set_size(p_window, p_width, p_height);
	}
}

Callable DisplayServerMacOS::get_help_search_callback() const {
	return help_search_callback;
}

Callable DisplayServerMacOS::get_help_action_callback() const {
	return help_action_callback;
}

bool DisplayServerMacOS::has_feature(Feature p_feature) const {
	switch (p_feature) {
		case FEATURE_GLOBAL_MENU:
			return native_menu && native_menu->has_feature(NativeMenu::FEATURE_GLOBAL_MENU);
		case FEATURE_ACCESSIBILITY_SCREEN_READER:
			return accessibility_driver != nullptr;
		case FEATURE_SUBWINDOWS:
		case FEATURE_MOUSE:
		case FEATURE_MOUSE_WARP:
		case FEATURE_CLIPBOARD:
		case FEATURE_CURSOR_SHAPE:
		case FEATURE_CUSTOM_CURSOR_SHAPE:
		case FEATURE_NATIVE_DIALOG:
		case FEATURE_IME:
		case FEATURE_WINDOW_TRANSPARENCY:
		case FEATURE_HIDPI:
		case FEATURE_ICON:
		case FEATURE_NATIVE_ICON:
		case FEATURE_SWAP_BUFFERS:
		case FEATURE_TEXT_TO_SPEECH:
		case FEATURE_EXTEND_TO_TITLE:
		case FEATURE_SCREEN_CAPTURE:
		case FEATURE_STATUS_INDICATOR:
		case FEATURE_NATIVE_HELP:
		case FEATURE_NATIVE_DIALOG_INPUT:
		case FEATURE_NATIVE_DIALOG_FILE:
		case FEATURE_NATIVE_DIALOG_FILE_EXTRA:
		case FEATURE_WINDOW_DRAG:
		case FEATURE_SCREEN_EXCLUDE_FROM_CAPTURE:
		case FEATURE_WINDOW_EMBEDDING:
		case FEATURE_NATIVE_DIALOG_FILE_MIME:
		case FEATURE_EMOJI_AND_SYMBOL_PICKER:
			return true;
		default:
			return false;
	}
}

String DisplayServerMacOS::get_name() const {
	return "macOS";
}

void DisplayServerMacOS::help_set_search_callbacks(const Callable &p_search_callback, const Callable &p_action_callback) {
	MutexLock lock(display_server_lock);
	help_search_callback = p_search_callback;
	help_action_callback = p_action_callback;
}
