#include "scene/main/sub_viewport.h"

#include "core/object/class_db_binding.h"
#include "scene/main/canvas_item.h"
#include "servers/display/display_server.h"
#include "servers/rendering/rendering_server.h"

namespace {
// The screen-transform warning is printed once per run.
std::atomic<bool> screen_transform_warned{ false };
} // namespace

void SubViewport::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_size", "size"), &SubViewport::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &SubViewport::get_size);
	ClassDB::bind_method(D_METHOD("set_size_2d_override", "size"), &SubViewport::set_size_2d_override);
	ClassDB::bind_method(D_METHOD("get_size_2d_override"), &SubViewport::get_size_2d_override);
	ClassDB::bind_method(D_METHOD("set_size_2d_override_stretch", "enable"), &SubViewport::set_size_2d_override_stretch);
	ClassDB::bind_method(D_METHOD("is_size_2d_override_stretch_enabled"), &SubViewport::is_size_2d_override_stretch_enabled);
	ClassDB::bind_method(D_METHOD("set_update_mode", "mode"), &SubViewport::set_update_mode);
	ClassDB::bind_method(D_METHOD("get_update_mode"), &SubViewport::get_update_mode);
	ClassDB::bind_method(D_METHOD("set_clear_mode", "mode"), &SubViewport::set_clear_mode);
	ClassDB::bind_method(D_METHOD("get_clear_mode"), &SubViewport::get_clear_mode);

	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2I, "size", PROPERTY_HINT_NONE, "suffix:px"), "set_size", "get_size");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2I, "size_2d_override", PROPERTY_HINT_NONE, "suffix:px"), "set_size_2d_override", "get_size_2d_override");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "size_2d_override_stretch"), "set_size_2d_override_stretch", "is_size_2d_override_stretch_enabled");
	ADD_GROUP("Render Target", "render_target_");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "render_target_clear_mode", PROPERTY_HINT_ENUM, "Always,Never,Next Frame"), "set_clear_mode", "get_clear_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "render_target_update_mode", PROPERTY_HINT_ENUM, "Disabled,Once,When Visible,When Parent Visible,Always"), "set_update_mode", "get_update_mode");

	BIND_ENUM_CONSTANT(CLEAR_MODE_ALWAYS);
	BIND_ENUM_CONSTANT(CLEAR_MODE_NEVER);
	BIND_ENUM_CONSTANT(CLEAR_MODE_ONCE);

	BIND_ENUM_CONSTANT(UPDATE_DISABLED);
	BIND_ENUM_CONSTANT(UPDATE_ONCE);
	BIND_ENUM_CONSTANT(UPDATE_WHEN_VISIBLE);
	BIND_ENUM_CONSTANT(UPDATE_WHEN_PARENT_VISIBLE);
	BIND_ENUM_CONSTANT(UPDATE_ALWAYS);
}

void SubViewport::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (RenderingServer *rs = RenderingServer::get_singleton(); rs && get_viewport_rid().is_valid()) {
				rs->viewport_set_active(get_viewport_rid(), true);
			}
			if (CanvasItem *container = _get_container(); container && container->has_method(StringName("recalc_force_viewport_sizes"))) {
				container->call(StringName("recalc_force_viewport_sizes"));
			}
		} break;
		case NOTIFICATION_EXIT_TREE: {
			if (RenderingServer *rs = RenderingServer::get_singleton(); rs && get_viewport_rid().is_valid()) {
				rs->viewport_set_active(get_viewport_rid(), false);
			}
		} break;
		default:
			break;
	}
}

CanvasItem *SubViewport::_get_container() const {
	Node *parent_node = get_parent();
	if (parent_node && parent_node->is_class("SubViewportContainer")) {
		return Object::cast_to<CanvasItem>(parent_node);
	}
	return nullptr;
}

bool SubViewport::_is_container_stretching(CanvasItem *p_container) {
	return p_container && bool(p_container->call(StringName("is_stretch_enabled")));
}

void SubViewport::_internal_set_size(const Vector2i &p_size, bool p_force) {
	CanvasItem *container = _get_container();
	if (!p_force && _is_container_stretching(container)) {
		return; // The container owns the size.
	}
	_set_size(p_size, _get_size_2d_override(), true);
	if (container) {
		container->call(StringName("update_minimum_size"));
		container->queue_redraw();
	}
}

void SubViewport::set_size(const Vector2i &p_size) {
	_internal_set_size(p_size, false);
}

Vector2i SubViewport::get_size() const {
	return _get_size();
}

void SubViewport::apply_container_size(const Vector2i &p_size) {
	_internal_set_size(p_size, true);
}

void SubViewport::set_size_2d_override(const Vector2i &p_size) {
	_set_size(_get_size(), Vector2(p_size.x, p_size.y), true);
}

Vector2i SubViewport::get_size_2d_override() const {
	const Vector2 override_size = _get_size_2d_override();
	return Vector2i(int(Math::floor(override_size.x + 0.5f)), int(Math::floor(override_size.y + 0.5f)));
}

void SubViewport::set_size_2d_override_stretch(bool p_enable) {
	if (p_enable == size_2d_override_stretch) {
		return;
	}
	size_2d_override_stretch = p_enable;
	_set_size(_get_size(), _get_size_2d_override(), true);
}

void SubViewport::set_update_mode(UpdateMode p_mode) {
	update_mode = p_mode;
	if (RenderingServer *rs = RenderingServer::get_singleton(); rs && get_viewport_rid().is_valid()) {
		rs->viewport_set_update_mode(get_viewport_rid(), RenderingServer::ViewportUpdateMode(p_mode));
	}
}

void SubViewport::set_clear_mode(ClearMode p_mode) {
	clear_mode = p_mode;
	if (RenderingServer *rs = RenderingServer::get_singleton(); rs && get_viewport_rid().is_valid()) {
		rs->viewport_set_clear_mode(get_viewport_rid(), RenderingServer::ViewportClearMode(p_mode));
	}
}

int32_t SubViewport::get_window_id() const {
	return DisplayServer::INVALID_WINDOW_ID;
}

Transform2D SubViewport::get_screen_transform_internal(bool p_absolute_position) const {
	Transform2D container_transform;
	if (CanvasItem *container = _get_container()) {
		if (_is_container_stretching(container)) {
			const real_t s = real_t(int(container->call(StringName("get_stretch_shrink"))));
			container_transform.scale(Vector2(s, s));
		}
		Viewport *outer = container->get_viewport();
		const Transform2D outer_transform = outer ? outer->get_screen_transform_internal(p_absolute_position) : Transform2D();
		container_transform = outer_transform * container->get_global_transform_with_canvas() * container_transform;
	} else if (!screen_transform_warned.exchange(true)) {
		WARN_PRINT("SubViewport is not a child of a SubViewportContainer. get_screen_transform doesn't return the actual screen position.");
	}
	return container_transform * get_final_transform();
}

Transform2D SubViewport::get_popup_base_transform() const {
	if (is_embedding_subwindows()) {
		return Transform2D();
	}
	CanvasItem *container = _get_container();
	if (!container) {
		return get_final_transform();
	}
	Transform2D container_transform;
	if (_is_container_stretching(container)) {
		const real_t s = real_t(int(container->call(StringName("get_stretch_shrink"))));
		container_transform.scale(Vector2(s, s));
	}
	return container->get_screen_transform() * container_transform * get_final_transform();
}

Viewport *SubViewport::get_section_root_viewport() const {
	if (CanvasItem *container = _get_container()) {
		if (Viewport *outer = container->get_viewport()) {
			return outer->get_section_root_viewport();
		}
	}
	return const_cast<SubViewport *>(this);
}

bool SubViewport::is_attached_in_viewport() const {
	return _get_container() != nullptr;
}

SubViewport::SubViewport() {
	if (RenderingServer *rs = RenderingServer::get_singleton(); rs && get_viewport_rid().is_valid()) {
		const Vector2i current = get_size();
		rs->viewport_set_size(get_viewport_rid(), current.x, current.y);
	}
}

SubViewport::~SubViewport() = default;
