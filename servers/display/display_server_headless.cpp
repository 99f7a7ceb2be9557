#include "servers/display/display_server_headless.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/object/binder_common.h"
#include "servers/display/native_menu.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"

DisplayServer *DisplayServerHeadless::create_func(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error) {
	r_error = OK;
	return memnew(DisplayServerHeadless);
}

Vector<String> DisplayServerHeadless::get_rendering_drivers_func() {
	Vector<String> drivers;
	drivers.push_back("dummy");
	return drivers;
}

void DisplayServerHeadless::_dispatch_input_events(const Ref<InputEvent> &p_event) {
	DisplayServerHeadless *server = Object::cast_to<DisplayServerHeadless>(DisplayServer::get_singleton());
	if (server == nullptr || !server->input_event_callback.is_valid()) {
		return;
	}
	// At once, on the dispatching thread; the result and call errors are
	// of no interest here.
	const Variant event = VariantCaster<Ref<InputEvent>>::to_variant(p_event);
	const Variant *args[1] = { &event };
	Variant ret;
	Callable::CallError ce;
	server->input_event_callback.callp(args, 1, ret, ce);
}

void DisplayServerHeadless::window_set_input_event_callback(const Callable &p_callable, WindowID p_window) {
	input_event_callback = p_callable;
}

void DisplayServerHeadless::process_events() {
	if (Input *input = Input::get_singleton()) {
		input->flush_buffered_events();
	}
}

DisplayServerHeadless::DisplayServerHeadless() {
	// Without a window there is no GPU to draw with: the rendering server runs
	// on the dummy renderer.
	RasterizerDummy::make_current();
	native_menu = memnew(NativeMenu);
	if (Input *input = Input::get_singleton()) {
		input->set_event_dispatcher(_dispatch_input_events);
	}
}

DisplayServerHeadless::~DisplayServerHeadless() {
	if (native_menu) {
		memdelete(native_menu);
		native_menu = nullptr;
	}
	if (Input *input = Input::get_singleton()) {
		input->set_event_dispatcher(nullptr);
	}
}
