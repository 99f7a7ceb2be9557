#pragma once

// The base of every node that draws in 2D. A canvas item owns one canvas item
// of the rendering server and mirrors its state into it: where it hangs (under
// its parent item or directly under a canvas), visibility, colours, masks, z
// and draw order, texture sampling, child clipping, material and per-instance
// shader values. Drawing is retained: the item records commands during a
// deferred draw pass, and the server draws them until the next pass.
//
// Sources: canvas_item.cpp (state, tree life, visibility, ordering, the draw
// pass, transforms and coordinate queries, teardown), canvas_item_draw.cpp
// (the drawing commands), canvas_item_bind.cpp (the registration) and
// canvas_texture.cpp (CanvasTexture).

#include "core/math/color.h"
#include "core/math/math_defs.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/templates/self_list.h"
#include "scene/main/node.h"
#include "scene/resources/texture.h"
#include "servers/rendering/rendering_server.h"
#include "servers/text/text_server.h"

#include <atomic>

class CanvasLayer;
class Font;
class Material;
class Mesh;
class MultiMesh;
class StyleBox;
class World2D;

class CanvasItem : public Node {
	OVCLASS(CanvasItem, Node);

public:
	enum TextureFilter : int32_t {
		TEXTURE_FILTER_PARENT_NODE,
		TEXTURE_FILTER_NEAREST,
		TEXTURE_FILTER_LINEAR,
		TEXTURE_FILTER_NEAREST_WITH_MIPMAPS,
		TEXTURE_FILTER_LINEAR_WITH_MIPMAPS,
		TEXTURE_FILTER_NEAREST_WITH_MIPMAPS_ANISOTROPIC,
		TEXTURE_FILTER_LINEAR_WITH_MIPMAPS_ANISOTROPIC,
		TEXTURE_FILTER_MAX,
	};

	enum TextureRepeat : int32_t {
		TEXTURE_REPEAT_PARENT_NODE,
		TEXTURE_REPEAT_DISABLED,
		TEXTURE_REPEAT_ENABLED,
		TEXTURE_REPEAT_MIRROR,
		TEXTURE_REPEAT_MAX,
	};

	enum ClipChildrenMode : int32_t {
		CLIP_CHILDREN_DISABLED,
		CLIP_CHILDREN_ONLY,
		CLIP_CHILDREN_AND_DRAW,
		CLIP_CHILDREN_MAX,
	};

	enum {
		NOTIFICATION_TRANSFORM_CHANGED = 2000,
		NOTIFICATION_DRAW = 30,
		NOTIFICATION_VISIBILITY_CHANGED = 31,
		NOTIFICATION_ENTER_CANVAS = 32,
		NOTIFICATION_EXIT_CANVAS = 33,
		NOTIFICATION_LOCAL_TRANSFORM_CHANGED = 35,
		NOTIFICATION_WORLD_2D_CHANGED = 36,
	};

private:
	// The entry in the scene tree's list of nodes waiting for
	// NOTIFICATION_TRANSFORM_CHANGED; linked at most once.
	SelfList<Node> transform_change_entry;

	RID canvas_item_rid;
	StringName root_canvas_group; // Set while the item is a root of a canvas.
	CanvasLayer *canvas_layer = nullptr; // Null: the viewport's world canvas.

	Color modulate = Color(1, 1, 1, 1);
	Color self_modulate = Color(1, 1, 1, 1);

	LocalVector<CanvasItem *> child_items; // Canvas-item children inside the tree; unordered.
	int32_t index_in_parent = -1; // Slot in the parent item's child_items.

	int32_t light_mask = 1;
	uint32_t visibility_layer = 1;

	int32_t z_index = 0;
	bool z_as_relative = true;
	bool y_sort_enabled = false;

	Window *host_window = nullptr; // The window whose visibility the item follows.

	bool visible = true;
	bool parent_visible = false;

	bool redraw_queued = false;
	bool commands_recorded = false;
	bool top_level = false;
	bool drawing = false;
	bool transform_notify_blocked = false;
	bool show_behind_parent = false;
	bool use_parent_material = false;
	bool notify_local_transform = false;
	bool notify_transform = false;
	bool clip_children_hidden = false;
	// The server item ignores the item's transform (set by the 2D CPU
	// particles while they use global coordinates).
	bool use_identity_transform = false;

	ClipChildrenMode clip_children_mode = CLIP_CHILDREN_DISABLED;

	mutable RenderingServer::CanvasItemTextureFilter effective_texture_filter = RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_LINEAR;
	mutable RenderingServer::CanvasItemTextureRepeat effective_texture_repeat = RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DISABLED;
	TextureFilter texture_filter = TEXTURE_FILTER_PARENT_NODE;
	TextureRepeat texture_repeat = TEXTURE_REPEAT_PARENT_NODE;

	Ref<Material> material;

	HashMap<StringName, Variant> instance_shader_parameter_values;
	mutable HashMap<StringName, StringName> instance_shader_property_names;

	mutable Transform2D cached_global_transform;
	// Read and written with acquire/release ordering on threads that process a
	// thread group, relaxed elsewhere.
	mutable std::atomic<bool> global_transform_dirty{ false };

	// The draw pass: the item being drawn on this thread and its viewport's
	// oversampling factor (0 outside a pass).
	static thread_local CanvasItem *current_item_drawn;
	static thread_local double current_draw_oversampling;

	void _top_level_raise_self();

	void _propagate_visibility_changed(bool p_parent_visible_in_tree);
	void _window_visibility_changed();

	void _attach_to_canvas();
	void _detach_from_canvas();
	void _remove_from_parent_item();

	void _redraw_callback();

	void _refresh_texture_filter_cache() const;
	void _refresh_texture_repeat_cache() const;

	void _propagate_transform_change_for(CanvasItem *p_item);
	void _notify_local_transform_if_wanted();

	bool _is_global_transform_dirty() const;
	void _set_global_transform_dirty(bool p_dirty) const;

	const StringName *_instance_shader_parameter_get_remap(const StringName &p_name) const;

	friend class CanvasLayer;
	friend class Viewport;
	friend struct CanvasItemTestAccess;
	friend struct CanvasItemDrawTestAccess;

#ifndef DISABLE_DEPRECATED
	// Older signatures of drawing commands, kept so that callers built against
	// them still resolve (canvas_item_draw.cpp).
	void _draw_string_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, float p_width = -1, int p_font_size = 16, const Color &p_modulate = Color(1, 1, 1), BitField<TextServer::JustificationFlag> p_jst_flags = 3, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL) const;
	void _draw_multiline_string_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, float p_width = -1, int p_font_size = 16, int p_max_lines = -1, const Color &p_modulate = Color(1, 1, 1), BitField<TextServer::LineBreakFlag> p_brk_flags = 3, BitField<TextServer::JustificationFlag> p_jst_flags = 3, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL) const;
	void _draw_string_outline_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, float p_width = -1, int p_font_size = 16, int p_size = 1, const Color &p_modulate = Color(1, 1, 1), BitField<TextServer::JustificationFlag> p_jst_flags = 3, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL) const;
	void _draw_multiline_string_outline_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, float p_width = -1, int p_font_size = 16, int p_max_lines = -1, int p_size = 1, const Color &p_modulate = Color(1, 1, 1), BitField<TextServer::LineBreakFlag> p_brk_flags = 3, BitField<TextServer::JustificationFlag> p_jst_flags = 3, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL) const;
	void _draw_char_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_char, int p_font_size = 16, const Color &p_modulate = Color(1, 1, 1)) const;
	void _draw_char_outline_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_char, int p_font_size = 16, int p_size = -1, const Color &p_modulate = Color(1, 1, 1)) const;
	void _draw_circle_compat(const Vector2 &p_pos, real_t p_radius, const Color &p_color);
	void _draw_rect_compat(const Rect2 &p_rect, const Color &p_color, bool p_filled = true, real_t p_width = -1.0);
	void _draw_dashed_line_compat(const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, real_t p_width = -1.0, real_t p_dash = 2.0, bool p_aligned = true);
	void _draw_multiline_compat(const Vector<Vector2> &p_points, const Color &p_color, real_t p_width = -1.0);
	void _draw_multiline_colors_compat(const Vector<Vector2> &p_points, const Vector<Color> &p_colors, real_t p_width = -1.0);
#endif

protected:
	void _notification(int p_what);
	static void _bind_methods(); // canvas_item_bind.cpp
#ifndef DISABLE_DEPRECATED
	static void _bind_compatibility_methods(); // canvas_item_bind.cpp
#endif
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	void _validate_property(PropertyInfo &p_property) const;

	// Physics interpolation of the server item follows the node's flag.
	void on_physics_interpolated_changed() override;

	// Marks the global transform of this item and its non-top-level
	// descendant items dirty, enlisting those that want the notification.
	_FORCE_INLINE_ void propagate_transform_change() { _propagate_transform_change_for(this); }
	// Sends NOTIFICATION_LOCAL_TRANSFORM_CHANGED when the item is inside the
	// tree, wants it and does not block it (subclasses call it after a change).
	void notify_local_transform_changed() { _notify_local_transform_if_wanted(); }

	// Called on a top-level change; the defaults pass the news down through
	// every canvas-item child.
	virtual void notify_top_level_changed();
	virtual void on_parent_top_level_changed();

	// Send the resolved sampling modes to the server item and redraw.
	virtual void apply_texture_repeat(RenderingServer::CanvasItemTextureRepeat p_texture_repeat);
	virtual void apply_texture_filter(RenderingServer::CanvasItemTextureFilter p_texture_filter);

	void set_clip_children_hidden(bool p_hidden) { clip_children_hidden = p_hidden; }

	// Subclasses that manage the notification bookkeeping themselves set this.
	void set_transform_notify_blocked(bool p_blocked) { transform_notify_blocked = p_blocked; }
	bool is_transform_notify_blocked() const { return transform_notify_blocked; }

	// Re-resolves the effective sampling modes from the own setting and the
	// parent, and sends them on (with the children that inherit, when asked).
	void update_texture_filter_inheritance(bool p_propagate);
	void update_texture_repeat_inheritance(bool p_propagate);

	OVVIRTUAL(_draw)

public:
	/* State and tree life (canvas_item.cpp). */

	_FORCE_INLINE_ RID get_canvas_item() const { return canvas_item_rid; }

	void set_visible(bool p_visible);
	bool is_visible() const { return visible; }
	bool is_visible_in_tree() const { return visible && parent_visible; }
	void show();
	void hide();
	// Called by a canvas layer when its visibility changes.
	void set_parent_visible(bool p_visible);

	void queue_redraw();
	void move_to_front();

	void set_as_top_level(bool p_top_level);
	bool is_set_as_top_level() const { return top_level; }

	void set_modulate(const Color &p_modulate);
	Color get_modulate() const { return modulate; }
	virtual void set_self_modulate(const Color &p_self_modulate);
	Color get_self_modulate() const { return self_modulate; }

	virtual void set_light_mask(int p_light_mask);
	int get_light_mask() const { return light_mask; }

	void set_visibility_layer(uint32_t p_visibility_layer);
	uint32_t get_visibility_layer() const { return visibility_layer; }
	void set_visibility_layer_bit(uint32_t p_visibility_layer, bool p_enable);
	bool get_visibility_layer_bit(uint32_t p_visibility_layer) const;

	virtual void set_z_index(int p_z);
	int get_z_index() const { return z_index; }
	void set_z_as_relative(bool p_enabled);
	bool is_z_relative() const { return z_as_relative; }
	virtual void set_y_sort_enabled(bool p_enabled);
	virtual bool is_y_sort_enabled() const { return y_sort_enabled; }
	// The own z index plus those of the relative chain of parent items.
	int compute_effective_z_index() const;
	// The layer number of the item's canvas layer; 0 without one.
	int get_effective_canvas_layer() const;

	void set_draw_behind_parent(bool p_enable);
	bool is_draw_behind_parent_enabled() const { return show_behind_parent; }

	virtual void set_material(const Ref<Material> &p_material);
	Ref<Material> get_material() const;
	virtual void set_use_parent_material(bool p_use_parent_material);
	bool get_use_parent_material() const { return use_parent_material; }

	void set_instance_shader_parameter(const StringName &p_name, const Variant &p_value);
	Variant get_instance_shader_parameter(const StringName &p_name) const;

	virtual void set_texture_filter(TextureFilter p_texture_filter);
	TextureFilter get_texture_filter() const { return texture_filter; }
	virtual void set_texture_repeat(TextureRepeat p_texture_repeat);
	TextureRepeat get_texture_repeat() const { return texture_repeat; }
	RenderingServer::CanvasItemTextureFilter resolve_texture_filter() const;
	RenderingServer::CanvasItemTextureRepeat resolve_texture_repeat() const;

	void set_clip_children_mode(ClipChildrenMode p_clip_mode);
	ClipChildrenMode get_clip_children_mode() const { return clip_children_mode; }

	CanvasItem *get_parent_item() const;

	// Queues a redraw when the size changed, then emits "item_rect_changed".
	void notify_item_rect_changed(bool p_size_changed = true);
	// Called by the viewport when the parent's child order changed.
	void update_draw_order();

	// The item whose draw pass runs on this thread, or null.
	static CanvasItem *get_current_item_drawn();
	// The oversampling factor of the drawing item's viewport; 0 outside a pass.
	static double get_current_draw_oversampling();
	// Whether the item is inside its draw pass (draw commands are accepted).
	bool is_drawing() const { return drawing; }

	void set_use_identity_transform(bool p_enable);
	bool is_using_identity_transform() const { return use_identity_transform; }

	virtual Rect2 get_anchor_rect() const { return Rect2(); }

	PackedStringArray get_configuration_warnings() const override;

	/* Transforms and coordinate queries (canvas_item.cpp). */

	virtual Transform2D get_transform() const = 0;
	virtual Transform2D get_global_transform() const;
	virtual Transform2D peek_global_transform() const;
	virtual Transform2D get_global_transform_with_canvas() const;
	virtual Transform2D get_screen_transform() const;

	Transform2D get_canvas_transform() const;
	Transform2D get_viewport_transform() const;
	Rect2 get_viewport_rect() const;
	RID get_viewport_rid() const;
	RID get_canvas() const;
	ObjectID get_canvas_layer_id() const;
	CanvasLayer *get_canvas_layer_node() const;
	Ref<World2D> get_world_2d() const;

	Vector2 make_canvas_position_local(const Vector2 &screen_point) const;
	Ref<InputEvent> make_input_local(const Ref<InputEvent> &p_event) const;
	Vector2 get_global_mouse_position() const;
	Vector2 get_local_mouse_position() const;

	void set_notify_transform(bool p_enable);
	bool is_transform_notification_enabled() const { return notify_transform; }
	void set_notify_local_transform(bool p_enable);
	bool is_local_transform_notification_enabled() const { return notify_local_transform; }
	void force_update_transform();

	// Deferred enlisting, for changes made on a thread that may not touch the tree's list.
	void enlist_transform_change();

	/* Drawing commands (canvas_item_draw.cpp). */

	void draw_line(const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, real_t p_width = -1.0, bool p_antialiased = false);
	void draw_dashed_line(const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, real_t p_width = -1.0, real_t p_dash = 2.0, bool p_aligned = true, bool p_antialiased = false);
	void draw_polyline(const Vector<Vector2> &p_points, const Color &p_color, real_t p_width = -1.0, bool p_antialiased = false);
	void draw_polyline_colors(const Vector<Vector2> &p_points, const Vector<Color> &p_colors, real_t p_width = -1.0, bool p_antialiased = false);
	void draw_ellipse_arc(const Vector2 &p_center, real_t p_major, real_t p_minor, real_t p_start_angle, real_t p_end_angle, int p_point_count, const Color &p_color, real_t p_width = -1.0, bool p_antialiased = false);
	void draw_arc(const Vector2 &p_center, real_t p_radius, real_t p_start_angle, real_t p_end_angle, int p_point_count, const Color &p_color, real_t p_width = -1.0, bool p_antialiased = false);
	void draw_multiline(const Vector<Vector2> &p_points, const Color &p_color, real_t p_width = -1.0, bool p_antialiased = false);
	void draw_multiline_colors(const Vector<Vector2> &p_points, const Vector<Color> &p_colors, real_t p_width = -1.0, bool p_antialiased = false);
	void draw_rect(const Rect2 &p_rect, const Color &p_color, bool p_filled = true, real_t p_width = -1.0, bool p_antialiased = false);
	void draw_circle(const Vector2 &p_pos, real_t p_radius, const Color &p_color, bool p_filled = true, real_t p_width = -1.0, bool p_antialiased = false);
	void draw_ellipse(const Vector2 &p_pos, real_t p_major, real_t p_minor, const Color &p_color, bool p_filled = true, real_t p_width = -1.0, bool p_antialiased = false);
	void draw_texture(const Ref<Texture2D> &p_texture, const Vector2 &p_pos, const Color &p_modulate = Color(1, 1, 1, 1));
	void draw_texture_rect(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, bool p_tile = false, const Color &p_modulate = Color(1, 1, 1), bool p_transpose = false);
	void draw_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1), bool p_transpose = false, bool p_clip_uv = true);
	void draw_msdf_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1), double p_outline = 0.0, double p_pixel_range = 4.0, double p_scale = 1.0);
	void draw_lcd_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1));
	void draw_style_box(const Ref<StyleBox> &p_style_box, const Rect2 &p_rect);
	void draw_primitive(const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs, const Ref<Texture2D> &p_texture = Ref<Texture2D>());
	void draw_polygon(const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs = Vector<Vector2>(), const Ref<Texture2D> &p_texture = Ref<Texture2D>());
	void draw_colored_polygon(const Vector<Vector2> &p_points, const Color &p_color, const Vector<Vector2> &p_uvs = Vector<Vector2>(), const Ref<Texture2D> &p_texture = Ref<Texture2D>());
	void draw_string(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, float p_width = -1, int p_font_size = 16, const Color &p_modulate = Color(1, 1, 1), BitField<TextServer::JustificationFlag> p_jst_flags = 3, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL, float p_oversampling = 0.0) const;
	void draw_multiline_string(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, float p_width = -1, int p_font_size = 16, int p_max_lines = -1, const Color &p_modulate = Color(1, 1, 1), BitField<TextServer::LineBreakFlag> p_brk_flags = 3, BitField<TextServer::JustificationFlag> p_jst_flags = 3, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL, float p_oversampling = 0.0) const;
	void draw_string_outline(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, float p_width = -1, int p_font_size = 16, int p_size = 1, const Color &p_modulate = Color(1, 1, 1), BitField<TextServer::JustificationFlag> p_jst_flags = 3, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL, float p_oversampling = 0.0) const;
	void draw_multiline_string_outline(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, float p_width = -1, int p_font_size = 16, int p_max_lines = -1, int p_size = 1, const Color &p_modulate = Color(1, 1, 1), BitField<TextServer::LineBreakFlag> p_brk_flags = 3, BitField<TextServer::JustificationFlag> p_jst_flags = 3, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL, float p_oversampling = 0.0) const;
	void draw_char(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_char, int p_font_size = 16, const Color &p_modulate = Color(1, 1, 1), float p_oversampling = 0.0) const;
	void draw_char_outline(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_char, int p_font_size = 16, int p_size = -1, const Color &p_modulate = Color(1, 1, 1), float p_oversampling = 0.0) const;
	void draw_mesh(const Ref<Mesh> &p_mesh, const Ref<Texture2D> &p_texture, const Transform2D &p_transform = Transform2D(), const Color &p_modulate = Color(1, 1, 1));
	void draw_multimesh(const Ref<MultiMesh> &p_multimesh, const Ref<Texture2D> &p_texture);
	void draw_set_transform(const Vector2 &p_offset, real_t p_rot = 0.0, const Vector2 &p_scale = Vector2(1.0, 1.0));
	void draw_set_transform_matrix(const Transform2D &p_matrix);
	void draw_animation_slice(double p_animation_length, double p_slice_begin, double p_slice_end, double p_offset = 0);
	void draw_end_animation();

	CanvasItem();
	~CanvasItem() override;
};

VARIANT_ENUM_CAST(CanvasItem::TextureFilter);
VARIANT_ENUM_CAST(CanvasItem::TextureRepeat);
VARIANT_ENUM_CAST(CanvasItem::ClipChildrenMode);

// A 2D texture for lit drawing: a diffuse texture, a normal map and a specular
// map with a specular colour, shininess and sampling modes of its own, over
// one canvas texture of the rendering server. Its size, alpha and image are
// those of its diffuse texture. Bodies in canvas_texture.cpp.
class CanvasTexture : public Texture2D {
	OVCLASS(CanvasTexture, Texture2D);

	Ref<Texture2D> diffuse_texture;
	Ref<Texture2D> normal_texture;
	Ref<Texture2D> specular_texture;
	Color specular_color = Color(1, 1, 1, 1);
	real_t specular_shininess = 1.0;

	RID canvas_texture;

	CanvasItem::TextureFilter texture_filter = CanvasItem::TEXTURE_FILTER_PARENT_NODE;
	CanvasItem::TextureRepeat texture_repeat = CanvasItem::TEXTURE_REPEAT_PARENT_NODE;

protected:
	static void _bind_methods();

public:
	void set_diffuse_texture(const Ref<Texture2D> &p_diffuse);
	Ref<Texture2D> get_diffuse_texture() const;
	void set_normal_texture(const Ref<Texture2D> &p_normal);
	Ref<Texture2D> get_normal_texture() const;
	void set_specular_texture(const Ref<Texture2D> &p_specular);
	Ref<Texture2D> get_specular_texture() const;

	void set_specular_color(const Color &p_color);
	Color get_specular_color() const;
	void set_specular_shininess(real_t p_shininess);
	real_t get_specular_shininess() const;

	// Values outside the enumerations are refused with an index error.
	void set_texture_filter(CanvasItem::TextureFilter p_texture_filter);
	CanvasItem::TextureFilter get_texture_filter() const;
	void set_texture_repeat(CanvasItem::TextureRepeat p_texture_repeat);
	CanvasItem::TextureRepeat get_texture_repeat() const;

	RID get_rid() const override;

	// Asked of the diffuse texture each time; 1, 1, false, false and null without one.
	int get_width() const override;
	int get_height() const override;
	bool is_pixel_opaque(int p_x, int p_y) const override;
	bool has_alpha() const override;
	Ref<Image> get_image() const override;

	CanvasTexture();
	~CanvasTexture() override;
};
