#include "scene/main/canvas_item.h"

// Placeholder bodies of the drawing commands until they are written.

void CanvasItem::draw_line(const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, real_t p_width, bool p_antialiased) {}
void CanvasItem::draw_dashed_line(const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, real_t p_width, real_t p_dash, bool p_aligned, bool p_antialiased) {}
void CanvasItem::draw_polyline(const Vector<Vector2> &p_points, const Color &p_color, real_t p_width, bool p_antialiased) {}
void CanvasItem::draw_polyline_colors(const Vector<Vector2> &p_points, const Vector<Color> &p_colors, real_t p_width, bool p_antialiased) {}
void CanvasItem::draw_ellipse_arc(const Vector2 &p_center, real_t p_major, real_t p_minor, real_t p_start_angle, real_t p_end_angle, int p_point_count, const Color &p_color, real_t p_width, bool p_antialiased) {}
void CanvasItem::draw_arc(const Vector2 &p_center, real_t p_radius, real_t p_start_angle, real_t p_end_angle, int p_point_count, const Color &p_color, real_t p_width, bool p_antialiased) {}
void CanvasItem::draw_multiline(const Vector<Vector2> &p_points, const Color &p_color, real_t p_width, bool p_antialiased) {}
void CanvasItem::draw_multiline_colors(const Vector<Vector2> &p_points, const Vector<Color> &p_colors, real_t p_width, bool p_antialiased) {}
void CanvasItem::draw_rect(const Rect2 &p_rect, const Color &p_color, bool p_filled, real_t p_width, bool p_antialiased) {}
void CanvasItem::draw_circle(const Vector2 &p_pos, real_t p_radius, const Color &p_color, bool p_filled, real_t p_width, bool p_antialiased) {}
void CanvasItem::draw_ellipse(const Vector2 &p_pos, real_t p_major, real_t p_minor, const Color &p_color, bool p_filled, real_t p_width, bool p_antialiased) {}
void CanvasItem::draw_texture(const Ref<Texture2D> &p_texture, const Vector2 &p_pos, const Color &p_modulate) {}
void CanvasItem::draw_texture_rect(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, bool p_tile, const Color &p_modulate, bool p_transpose) {}
void CanvasItem::draw_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) {}
void CanvasItem::draw_msdf_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, double p_outline, double p_pixel_range, double p_scale) {}
void CanvasItem::draw_lcd_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate) {}
void CanvasItem::draw_style_box(const Ref<StyleBox> &p_style_box, const Rect2 &p_rect) {}
void CanvasItem::draw_primitive(const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs, const Ref<Texture2D> &p_texture) {}
void CanvasItem::draw_polygon(const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs, const Ref<Texture2D> &p_texture) {}
void CanvasItem::draw_colored_polygon(const Vector<Vector2> &p_points, const Color &p_color, const Vector<Vector2> &p_uvs, const Ref<Texture2D> &p_texture) {}
void CanvasItem::draw_string(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, const Color &p_modulate, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation, float p_oversampling) const {}
void CanvasItem::draw_multiline_string(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_max_lines, const Color &p_modulate, BitField<TextServer::LineBreakFlag> p_brk_flags, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation, float p_oversampling) const {}
void CanvasItem::draw_string_outline(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_size, const Color &p_modulate, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation, float p_oversampling) const {}
void CanvasItem::draw_multiline_string_outline(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_max_lines, int p_size, const Color &p_modulate, BitField<TextServer::LineBreakFlag> p_brk_flags, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation, float p_oversampling) const {}
void CanvasItem::draw_char(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_char, int p_font_size, const Color &p_modulate, float p_oversampling) const {}
void CanvasItem::draw_char_outline(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_char, int p_font_size, int p_size, const Color &p_modulate, float p_oversampling) const {}
void CanvasItem::draw_mesh(const Ref<Mesh> &p_mesh, const Ref<Texture2D> &p_texture, const Transform2D &p_transform, const Color &p_modulate) {}
void CanvasItem::draw_multimesh(const Ref<MultiMesh> &p_multimesh, const Ref<Texture2D> &p_texture) {}
void CanvasItem::draw_set_transform(const Vector2 &p_offset, real_t p_rot, const Vector2 &p_scale) {}
void CanvasItem::draw_set_transform_matrix(const Transform2D &p_matrix) {}
void CanvasItem::draw_animation_slice(double p_animation_length, double p_slice_begin, double p_slice_end, double p_offset) {}
void CanvasItem::draw_end_animation() {}

#ifndef DISABLE_DEPRECATED
void CanvasItem::_draw_string_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, const Color &p_modulate, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation) const {}
void CanvasItem::_draw_multiline_string_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_max_lines, const Color &p_modulate, BitField<TextServer::LineBreakFlag> p_brk_flags, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation) const {}
void CanvasItem::_draw_string_outline_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_size, const Color &p_modulate, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation) const {}
void CanvasItem::_draw_multiline_string_outline_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_max_lines, int p_size, const Color &p_modulate, BitField<TextServer::LineBreakFlag> p_brk_flags, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation) const {}
void CanvasItem::_draw_char_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_char, int p_font_size, const Color &p_modulate) const {}
void CanvasItem::_draw_char_outline_compat(const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_char, int p_font_size, int p_size, const Color &p_modulate) const {}
void CanvasItem::_draw_circle_compat(const Vector2 &p_pos, real_t p_radius, const Color &p_color) {}
void CanvasItem::_draw_rect_compat(const Rect2 &p_rect, const Color &p_color, bool p_filled, real_t p_width) {}
void CanvasItem::_draw_dashed_line_compat(const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, real_t p_width, real_t p_dash, bool p_aligned) {}
void CanvasItem::_draw_multiline_compat(const Vector<Vector2> &p_points, const Color &p_color, real_t p_width) {}
void CanvasItem::_draw_multiline_colors_compat(const Vector<Vector2> &p_points, const Vector<Color> &p_colors, real_t p_width) {}
#endif
