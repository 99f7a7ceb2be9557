#include "scene/resources/texture.h"

#include "servers/rendering/rendering_server.h"

int Texture2D::get_width() const {
	int ret = 0;
	_ovvirtual__get_width_call(ret);
	return ret;
}

int Texture2D::get_height() const {
	int ret = 0;
	_ovvirtual__get_height_call(ret);
	return ret;
}

Vector2 Texture2D::get_size() const {
	const int width = get_width();
	const int height = get_height();
	return Vector2(width, height);
}

bool Texture2D::is_pixel_opaque(int p_x, int p_y) const {
	bool ret = true;
	_ovvirtual__is_pixel_opaque_call(p_x, p_y, ret);
	return ret;
}

bool Texture2D::has_alpha() const {
	bool ret = true;
	_ovvirtual__has_alpha_call(ret);
	return ret;
}

void Texture2D::draw(RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate, bool p_transpose) const {
	if (_ovvirtual__draw_call(p_canvas_item, p_pos, p_modulate, p_transpose)) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_add_texture_rect(p_canvas_item, Rect2(p_pos, get_size()), get_rid(), false, p_modulate, p_transpose);
}

void Texture2D::draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile, const Color &p_modulate, bool p_transpose) const {
	if (_ovvirtual__draw_rect_call(p_canvas_item, p_rect, p_tile, p_modulate, p_transpose)) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_add_texture_rect(p_canvas_item, p_rect, get_rid(), p_tile, p_modulate, p_transpose);
}

void Texture2D::draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) const {
	if (_ovvirtual__draw_rect_region_call(p_canvas_item, p_rect, p_src_rect, p_modulate, p_transpose, p_clip_uv)) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_add_texture_rect_region(p_canvas_item, p_rect, get_rid(), p_src_rect, p_modulate, p_transpose, p_clip_uv);
}

bool Texture2D::resolve_draw_region(const Rect2 &p_rect, const Rect2 &p_src_rect, Rect2 &r_rect, Rect2 &r_src_rect) const {
	r_rect = p_rect;
	r_src_rect = p_src_rect;
	return true;
}

Ref<Image> Texture2D::get_image() const {
	return Ref<Image>();
}
