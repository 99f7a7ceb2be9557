#pragma once

// The calls a window makes into the viewport's embedded-window manager,
// input pipeline and size update, gathered in one place. The viewport does
// not have these operations yet: sub-window embedding is never on, input and
// size updates go nowhere. Each call keeps the name of the viewport
// operation it stands for.

#include "core/input/input_event.h"
#include "core/object/object_id.h"
#include "scene/main/viewport.h"

class Window;

namespace window_viewport_calls {

inline bool is_embedding_subwindows(const Viewport *p_viewport) {
	return false;
}
inline void set_embedding_subwindows(Viewport *p_viewport, bool p_embed) {}
inline void sub_window_register(Viewport *p_embedder, Window *p_window) {}
inline void sub_window_remove(Viewport *p_embedder, Window *p_window) {}
inline void sub_window_update(Viewport *p_embedder, Window *p_window) {}
inline void sub_window_grab_focus(Viewport *p_embedder, Window *p_window) {}

inline void push_input(Viewport *p_viewport, const Ref<InputEvent> &p_event, bool p_local_coords) {}
inline void push_text_input(Viewport *p_viewport, const String &p_text) {}

// The viewport's size update; answers whether the size changed.
inline bool set_size(Viewport *p_viewport, const Vector2i &p_size, const Vector2 &p_size_2d_override, bool p_allocated) {
	return false;
}
inline void set_oversampling_override(Viewport *p_viewport, float p_oversampling) {}

// Whether the mouse is inside the viewport as far as its GUI knows.
inline bool mouse_in_area(const Viewport *p_viewport) {
	return false;
}
inline void viewport_update_mouse_over(Viewport *p_viewport, Vector2 p_pos) {}
inline void viewport_mouse_leave(Viewport *p_viewport) {}

// The root window's record of the native window last under the mouse.
ObjectID &window_under_mouse(Viewport *p_root);

} // namespace window_viewport_calls
