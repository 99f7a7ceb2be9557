#include "scene/main/canvas_item.h"

#include "scene/resources/material.h"

thread_local CanvasItem *CanvasItem::current_item_drawn = nullptr;
thread_local double CanvasItem::current_draw_oversampling = 0.0;

void CanvasItem::_top_level_raise_self() {}
void CanvasItem::_propagate_visibility_changed(bool p_parent_visible_in_tree) {}
void CanvasItem::_window_visibility_changed() {}
void CanvasItem::_attach_to_canvas() {}
void CanvasItem::_detach_from_canvas() {}
void CanvasItem::_enter_canvas_notify_exit_reversed() {}
void CanvasItem::_redraw_callback() {}
void CanvasItem::_refresh_texture_filter_cache() const {}
void CanvasItem::_update_texture_filter_changed(bool p_propagate) {}
void CanvasItem::_refresh_texture_repeat_cache() const {}
void CanvasItem::_update_texture_repeat_changed(bool p_propagate) {}
void CanvasItem::_enlist_transform_change() {}
void CanvasItem::_propagate_transform_change_for(CanvasItem *p_item) {}
void CanvasItem::_link_transform_change_entry() {}
void CanvasItem::_unlink_transform_change_entry() {}
bool CanvasItem::_is_global_transform_dirty() const { return false; }
void CanvasItem::_set_global_transform_dirty(bool p_dirty) const {}
const StringName *CanvasItem::_instance_shader_parameter_get_remap(const StringName &p_name) const { return nullptr; }
void CanvasItem::_notify_transform_changed_internal() {}

void CanvasItem::_notification(int p_what) {}
bool CanvasItem::_set(const StringName &p_name, const Variant &p_value) { return false; }
bool CanvasItem::_get(const StringName &p_name, Variant &r_ret) const { return false; }
void CanvasItem::_get_property_list(List<PropertyInfo> *p_list) const {}
void CanvasItem::_validate_property(PropertyInfo &p_property) const {}
void CanvasItem::on_physics_interpolated_changed() {}
void CanvasItem::notify_top_level_changed() {}
void CanvasItem::on_parent_top_level_changed() {}
void CanvasItem::apply_texture_repeat(RenderingServer::CanvasItemTextureRepeat p_texture_repeat) {}
void CanvasItem::apply_texture_filter(RenderingServer::CanvasItemTextureFilter p_texture_filter) {}
void CanvasItem::update_texture_filter_inheritance(bool p_propagate) {}
void CanvasItem::update_texture_repeat_inheritance(bool p_propagate) {}

void CanvasItem::set_visible(bool p_visible) {}
void CanvasItem::show() {}
void CanvasItem::hide() {}
void CanvasItem::set_parent_visible(bool p_visible) {}
void CanvasItem::queue_redraw() {}
void CanvasItem::move_to_front() {}
void CanvasItem::set_as_top_level(bool p_top_level) {}
void CanvasItem::set_modulate(const Color &p_modulate) {}
void CanvasItem::set_self_modulate(const Color &p_self_modulate) {}
void CanvasItem::set_light_mask(int p_light_mask) {}
void CanvasItem::set_visibility_layer(uint32_t p_visibility_layer) {}
void CanvasItem::set_visibility_layer_bit(uint32_t p_visibility_layer, bool p_enable) {}
bool CanvasItem::get_visibility_layer_bit(uint32_t p_visibility_layer) const { return false; }
void CanvasItem::set_z_index(int p_z) {}
void CanvasItem::set_z_as_relative(bool p_enabled) {}
void CanvasItem::set_y_sort_enabled(bool p_enabled) {}
int CanvasItem::compute_effective_z_index() const { return 0; }
int CanvasItem::get_effective_canvas_layer() const { return 0; }
void CanvasItem::set_draw_behind_parent(bool p_enable) {}
void CanvasItem::set_material(const Ref<Material> &p_material) {}
Ref<Material> CanvasItem::get_material() const { return material; }
void CanvasItem::set_use_parent_material(bool p_use_parent_material) {}
void CanvasItem::set_instance_shader_parameter(const StringName &p_name, const Variant &p_value) {}
Variant CanvasItem::get_instance_shader_parameter(const StringName &p_name) const { return Variant(); }
void CanvasItem::set_texture_filter(TextureFilter p_texture_filter) {}
void CanvasItem::set_texture_repeat(TextureRepeat p_texture_repeat) {}
RenderingServer::CanvasItemTextureFilter CanvasItem::resolve_texture_filter() const { return effective_texture_filter; }
RenderingServer::CanvasItemTextureRepeat CanvasItem::resolve_texture_repeat() const { return effective_texture_repeat; }
void CanvasItem::set_clip_children_mode(ClipChildrenMode p_clip_mode) {}
CanvasItem *CanvasItem::get_parent_item() const { return nullptr; }
void CanvasItem::notify_item_rect_changed(bool p_size_changed) {}
void CanvasItem::update_draw_order() {}
CanvasItem *CanvasItem::get_current_item_drawn() { return current_item_drawn; }
double CanvasItem::get_current_draw_oversampling() { return current_draw_oversampling; }
void CanvasItem::set_use_identity_transform(bool p_enable) {}
PackedStringArray CanvasItem::get_configuration_warnings() const { return Node::get_configuration_warnings(); }

Transform2D CanvasItem::get_global_transform() const { return get_transform(); }
Transform2D CanvasItem::peek_global_transform() const { return get_transform(); }
Transform2D CanvasItem::get_global_transform_with_canvas() const { return get_global_transform(); }
Transform2D CanvasItem::get_screen_transform() const { return Transform2D(); }
Transform2D CanvasItem::get_canvas_transform() const { return Transform2D(); }
Transform2D CanvasItem::get_viewport_transform() const { return Transform2D(); }
Rect2 CanvasItem::get_viewport_rect() const { return Rect2(); }
RID CanvasItem::get_viewport_rid() const { return RID(); }
RID CanvasItem::get_canvas() const { return RID(); }
ObjectID CanvasItem::get_canvas_layer_id() const { return ObjectID(); }
CanvasLayer *CanvasItem::get_canvas_layer_node() const { return canvas_layer; }
Vector2 CanvasItem::make_canvas_position_local(const Vector2 &screen_point) const { return screen_point; }
Ref<InputEvent> CanvasItem::make_input_local(const Ref<InputEvent> &p_event) const { return p_event; }
Vector2 CanvasItem::get_global_mouse_position() const { return Vector2(); }
Vector2 CanvasItem::get_local_mouse_position() const { return Vector2(); }
void CanvasItem::set_notify_transform(bool p_enable) {}
void CanvasItem::set_notify_local_transform(bool p_enable) {}
void CanvasItem::force_update_transform() {}

CanvasItem::CanvasItem() :
		transform_change_entry(this) {
}

CanvasItem::~CanvasItem() {}
