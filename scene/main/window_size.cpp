// The window's size limits, the size it pushes to the display server or the
// embedder, and content scaling: the render size, the 2D layout size and the
// screen rectangle the content is drawn into.

#include "scene/main/window.h"

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "scene/gui/control.h"
#include "servers/rendering/rendering_server.h"

#include <cmath>
#include <limits>

namespace {

// Float to int truncating toward zero; NaN counts as 0 and values beyond the
// range of int saturate, so no extreme scale setting converts out of range.
int32_t trunc_to_int(double p_value) {
	if (std::isnan(p_value)) {
		return 0;
	}
	if (p_value >= double(std::numeric_limits<int32_t>::max())) {
		return std::numeric_limits<int32_t>::max();
	}
	if (p_value <= double(std::numeric_limits<int32_t>::min())) {
		return std::numeric_limits<int32_t>::min();
	}
	return int32_t(p_value);
}

Vector2i trunc_to_int(const Vector2 &p_value) {
	return Vector2i(trunc_to_int(p_value.x), trunc_to_int(p_value.y));
}

} // namespace

Vector2i Window::_viewport_size_limit() {
	// The rendering server does not report a limit of its own yet: no limit.
	return Vector2i();
}

/*************************************************************************/
/* Limits                                                                */
/*************************************************************************/

namespace {

Vector2i clamp_to_limit(const Vector2i &p_size, const Vector2i &p_limit) {
	if (p_limit != Vector2i()) {
		return p_size.clamp(Vector2i(), p_limit);
	}
	return p_size.max(Vector2i());
}

bool uses_limit(const Vector2i &p_min_size, const Vector2i &p_max_size) {
	return (p_max_size.x <= 0 && p_max_size.y <= 0) || p_min_size.x > p_max_size.x || p_min_size.y > p_max_size.y;
}

} // namespace

void Window::set_max_size(const Vector2i &p_max_size) {
	const Vector2i limit = _viewport_size_limit();
	const Vector2i max = clamp_to_limit(p_max_size, limit);
	if (max == max_size) {
		return;
	}
	max_size = max;
	effective_max_size = uses_limit(min_size, max_size) ? limit : max_size;
	_update_window_size();
}

void Window::set_min_size(const Vector2i &p_min_size) {
	const Vector2i limit = _viewport_size_limit();
	const Vector2i min = clamp_to_limit(p_min_size, limit);
	if (min == min_size) {
		return;
	}
	min_size = min;
	effective_max_size = uses_limit(min_size, max_size) ? limit : max_size;
	_update_window_size();
}

Vector2 Window::get_clamped_minimum_size() const {
	if (!wrap_controls) {
		return Vector2(min_size);
	}
	const Vector2i contents = trunc_to_int(get_contents_minimum_size() * content_scale_factor);
	return Vector2(contents.max(min_size));
}

Vector2i Window::_clamp_window_size(const Vector2i &p_size) const {
	Vector2i s = p_size.max(Vector2i(get_clamped_minimum_size()));
	if (effective_max_size != Vector2i()) {
		s = s.min(effective_max_size);
	}
	return s;
}

Vector2 Window::_get_contents_minimum_size() const {
	Vector2i max;
	for (int i = 0; i < get_child_count(true); i++) {
		const Control *c = Object::cast_to<Control>(get_child(i, true));
		if (!c) {
			continue;
		}
		const Vector2i pos = trunc_to_int(c->get_position());
		const Vector2i min = trunc_to_int(c->get_combined_minimum_size());
		max = max.max(pos + min);
	}
	return Vector2(max);
}

Vector2 Window::get_contents_minimum_size() const {
	Vector2 ms;
	if (_ovvirtual__get_contents_minimum_size_call(ms)) {
		return ms;
	}
	return _get_contents_minimum_size();
}

void Window::_update_window_size() {
	Vector2i min = Vector2i(get_clamped_minimum_size());

	DisplayServer *ds = DisplayServer::get_singleton();
	if (!embedder && window_id != DisplayServer::INVALID_WINDOW_ID && keep_title_visible && ds) {
		min = min.max(ds->window_get_title_size(displayed_title, window_id));
	}

	size = size.max(min);

	bool reset_min_first = false;
	if (effective_max_size != Vector2i()) {
		size = size.min(effective_max_size);
		reset_min_first = min.x > effective_max_size.x || min.y > effective_max_size.y;
		min = min.min(effective_max_size);
	}

	if (embedder) {
		size = size.max(Vector2i(1, 1));
		embedder->_sub_window_update(this);
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID && ds) {
		if (window_id == DisplayServer::MAIN_WINDOW_ID && Engine::get_singleton() && Engine::get_singleton()->is_embedded_in_editor()) {
			size = ds->window_get_size(DisplayServer::MAIN_WINDOW_ID);
		} else {
			if (reset_min_first && wrap_controls) {
				ds->window_set_min_size(Size2i(), window_id);
			}
			ds->window_set_max_size(effective_max_size, window_id);
			ds->window_set_min_size(min, window_id);
			ds->window_set_size(size, window_id);
		}
	}

	_update_viewport_size();
}

/*************************************************************************/
/* Child controls                                                        */
/*************************************************************************/

void Window::child_controls_changed() {
	if (!is_inside_tree() || !visible || child_controls_update_pending) {
		return;
	}
	child_controls_update_pending = true;
	callable_mp(this, &Window::_update_child_controls).call_deferred();
}

void Window::_update_child_controls() {
	if (!child_controls_update_pending) {
		return;
	}
	_update_window_size();
	child_controls_update_pending = false;
}

void Window::set_wrap_controls(bool p_enable) {
	wrap_controls = p_enable;
	if (is_inside_tree()) {
		child_controls_update_pending = false;
		_update_window_size();
	}
}

void Window::set_keep_title_visible(bool p_title_visible) {
	if (keep_title_visible == p_title_visible) {
		return;
	}
	keep_title_visible = p_title_visible;
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		_update_window_size();
	}
}

/*************************************************************************/
/* Content scaling                                                       */
/*************************************************************************/

void Window::set_content_scale_size(const Vector2i &p_size) {
	ERR_FAIL_COND(p_size.x < 0);
	ERR_FAIL_COND(p_size.y < 0);
	content_scale_size = p_size;
	_update_viewport_size();
}

void Window::set_content_scale_mode(ContentScaleMode p_mode) {
	content_scale_mode = p_mode;
	_update_viewport_size();
}

void Window::set_content_scale_aspect(ContentScaleAspect p_aspect) {
	content_scale_aspect = p_aspect;
	_update_viewport_size();
}

void Window::set_content_scale_stretch(ContentScaleStretch p_stretch) {
	content_scale_stretch = p_stretch;
	_update_viewport_size();
}

void Window::set_content_scale_factor(float p_factor) {
	ERR_FAIL_COND(p_factor <= 0);
	content_scale_factor = p_factor;
	_update_viewport_size();
}

Window::ContentScale Window::compute_content_scale(const Vector2i &p_window_size, const Vector2i &p_content_size, ContentScaleMode p_mode, ContentScaleAspect p_aspect, ContentScaleStretch p_stretch, float p_factor) {
	ContentScale r;
	r.attach_rect = Rect2i(Vector2i(), p_window_size);

	float factor = p_factor;
	if (p_stretch == CONTENT_SCALE_STRETCH_INTEGER) {
		factor = std::floor(factor);
		if (factor < 1.0f) {
			factor = 1.0f;
		}
	}
	r.factor = factor;

	if (p_mode == CONTENT_SCALE_MODE_DISABLED || p_content_size.x == 0 || p_content_size.y == 0) {
		r.final_size = p_window_size;
		r.size_2d_override = Vector2(p_window_size) / factor;
		return r;
	}

	const Vector2 window_size = Vector2(p_window_size);
	Vector2 desired = Vector2(p_content_size);
	Vector2 screen = window_size;

	if (p_aspect != CONTENT_SCALE_ASPECT_IGNORE) {
		const float content_aspect = desired.x / desired.y;
		const float window_aspect = window_size.x / window_size.y;
		const float tolerance = std::fmax(std::fabs(content_aspect) * 0.00001f, 0.00001f);
		if (content_aspect != window_aspect && !(std::fabs(content_aspect - window_aspect) < tolerance)) {
			if (content_aspect < window_aspect) {
				// The window is wider than the content.
				if (p_aspect == CONTENT_SCALE_ASPECT_KEEP || p_aspect == CONTENT_SCALE_ASPECT_KEEP_WIDTH) {
					screen = Vector2(window_size.y * content_aspect, window_size.y);
				} else if (p_aspect == CONTENT_SCALE_ASPECT_KEEP_HEIGHT || p_aspect == CONTENT_SCALE_ASPECT_EXPAND) {
					desired.x = desired.y * window_aspect;
				}
			} else if (content_aspect > window_aspect) {
				// The window is taller than the content.
				if (p_aspect == CONTENT_SCALE_ASPECT_KEEP || p_aspect == CONTENT_SCALE_ASPECT_KEEP_HEIGHT) {
					screen = Vector2(window_size.x, window_size.x / content_aspect);
				} else if (p_aspect == CONTENT_SCALE_ASPECT_KEEP_WIDTH || p_aspect == CONTENT_SCALE_ASPECT_EXPAND) {
					desired.y = desired.x / window_aspect;
				}
			}
		}
	}

	screen = screen.floor();
	desired = desired.floor();

	if (p_stretch == CONTENT_SCALE_STRETCH_INTEGER) {
		int32_t k = MIN(trunc_to_int(std::floor(screen.x / desired.x)), trunc_to_int(std::floor(screen.y / desired.y)));
		if (k < 1) {
			k = 1;
		}
		screen = desired * float(k);
	}

	Vector2 margin;
	if (screen.x < window_size.x) {
		margin.x = float(std::round((double(window_size.x) - double(screen.x)) * 0.5));
	}
	if (screen.y < window_size.y) {
		margin.y = float(std::round((double(window_size.y) - double(screen.y)) * 0.5));
	}

	switch (p_mode) {
		case CONTENT_SCALE_MODE_VIEWPORT: {
			r.final_size = trunc_to_int((desired / factor).floor());
			r.attach_rect = Rect2i(trunc_to_int(margin), trunc_to_int(screen));
			r.transform = Transform2D().translated_local(margin);
			if (r.final_size.x != 0 && r.final_size.y != 0) {
				r.transform = r.transform * Transform2D().scaled_local(Vector2(r.attach_rect.size) / Vector2(r.final_size));
			}
		} break;
		case CONTENT_SCALE_MODE_CANVAS_ITEMS: {
			r.final_size = trunc_to_int(screen);
			r.size_2d_override = desired / factor;
			r.attach_rect = Rect2i(trunc_to_int(margin), trunc_to_int(screen));
			r.transform = Transform2D().translated_local(margin);
		} break;
		default:
			r.attach_rect = Rect2i(Vector2i(), p_window_size);
			break;
	}
	return r;
}

void Window::_update_viewport_size() {
	const ContentScale cs = compute_content_scale(size, content_scale_size, content_scale_mode, content_scale_aspect, content_scale_stretch, content_scale_factor);
	content_scale_factor = cs.factor;
	content_scale_transform = cs.transform;

	const bool allocated = is_inside_tree() && visible && (window_id != DisplayServer::INVALID_WINDOW_ID || embedder != nullptr);
	_set_size(cs.final_size, cs.size_2d_override, allocated);

	RenderingServer *rs = get_viewport_rid().is_valid() ? RenderingServer::get_singleton() : nullptr;
	if (rs) {
		if (window_id != DisplayServer::INVALID_WINDOW_ID) {
			rs->viewport_attach_to_screen(get_viewport_rid(), Rect2(cs.attach_rect), window_id);
		} else if (!is_embedded()) {
			rs->viewport_attach_to_screen(get_viewport_rid(), Rect2(), DisplayServer::INVALID_WINDOW_ID);
		}
	}

	notification(NOTIFICATION_WM_SIZE_CHANGED);

	if (embedder) {
		const Vector2 embedder_scale = embedder->get_stretch_transform().get_scale();
		const float s = MIN(embedder_scale.x, embedder_scale.y);
		set_oversampling_override(s);
		if (rs) {
			Transform2D g = get_global_canvas_transform();
			const float k = s * content_scale_factor;
			g.columns[0] *= k;
			g.columns[1] *= k;
			g.columns[2] *= k;
			rs->viewport_set_global_canvas_transform(get_viewport_rid(), g);
			rs->viewport_set_size(get_viewport_rid(), trunc_to_int(std::ceil(float(cs.final_size.x) * s)), trunc_to_int(std::ceil(float(cs.final_size.y) * s)));
		}
		embedder->_sub_window_update(this);
	}
}
