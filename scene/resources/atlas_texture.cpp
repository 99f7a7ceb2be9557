#include "scene/resources/atlas_texture.h"

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/math/rect2i.h"
#include "core/object/callable_method_pointer.h"

Rect2 AtlasTexture::_get_effective_region() const {
	Rect2 effective = floored_region;
	if (effective.size.x == 0) {
		effective.size.x = atlas->get_width();
	}
	if (effective.size.y == 0) {
		effective.size.y = atlas->get_height();
	}
	return effective;
}

void AtlasTexture::_atlas_changed() {
	emit_changed();
}

void AtlasTexture::set_atlas(const Ref<Texture2D> &p_atlas) {
	ERR_FAIL_COND(p_atlas == this);
	if (atlas == p_atlas) {
		return;
	}
	// An atlas texture used as atlas forwards its changes to this one.
	Ref<AtlasTexture> old_atlas = atlas;
	if (old_atlas.is_valid()) {
		old_atlas->disconnect_changed(callable_mp(this, &AtlasTexture::_atlas_changed));
	}
	atlas = p_atlas;
	Ref<AtlasTexture> new_atlas = atlas;
	if (new_atlas.is_valid()) {
		new_atlas->connect_changed(callable_mp(this, &AtlasTexture::_atlas_changed));
	}
	emit_changed();
}

Ref<Texture2D> AtlasTexture::get_atlas() const {
	return atlas;
}

void AtlasTexture::set_region(const Rect2 &p_region) {
	if (region == p_region) {
		return;
	}
	region = p_region;
	floored_region = Rect2(p_region.position, Vector2(Math::floor(p_region.size.x), Math::floor(p_region.size.y)));
	emit_changed();
}

Rect2 AtlasTexture::get_region() const {
	return region;
}

void AtlasTexture::set_margin(const Rect2 &p_margin) {
	if (margin == p_margin) {
		return;
	}
	margin = p_margin;
	emit_changed();
}

Rect2 AtlasTexture::get_margin() const {
	return margin;
}

void AtlasTexture::set_filter_clip(bool p_enable) {
	filter_clip = p_enable;
	emit_changed();
}

bool AtlasTexture::has_filter_clip() const {
	return filter_clip;
}

RID AtlasTexture::get_rid() const {
	return atlas.is_valid() ? atlas->get_rid() : RID();
}

int AtlasTexture::get_width() const {
	if (floored_region.size.x == 0) {
		return atlas.is_valid() ? atlas->get_width() : 1;
	}
	return Math::to_int32_saturated(floored_region.size.x + margin.size.x);
}

int AtlasTexture::get_height() const {
	if (floored_region.size.y == 0) {
		return atlas.is_valid() ? atlas->get_height() : 1;
	}
	return Math::to_int32_saturated(floored_region.size.y + margin.size.y);
}

bool AtlasTexture::is_pixel_opaque(int p_x, int p_y) const {
	if (atlas.is_null()) {
		return true;
	}
	const int x = Math::to_int32_saturated(floored_region.position.x + p_x - margin.position.x);
	const int y = Math::to_int32_saturated(floored_region.position.y + p_y - margin.position.y);
	if (x < 0 || x >= atlas->get_width()) {
		return false;
	}
	if (y < 0 || y >= atlas->get_height()) {
		return false;
	}
	return atlas->is_pixel_opaque(x, y);
}

bool AtlasTexture::has_alpha() const {
	return atlas.is_valid() ? atlas->has_alpha() : false;
}

void AtlasTexture::draw(RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate, bool p_transpose) const {
	if (atlas.is_null()) {
		return;
	}
	const Rect2 effective = _get_effective_region();
	atlas->draw_rect_region(p_canvas_item, Rect2(p_pos + margin.position, effective.size), effective, p_modulate, p_transpose, filter_clip);
}

void AtlasTexture::draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile, const Color &p_modulate, bool p_transpose) const {
	if (atlas.is_null()) {
		return;
	}
	Rect2 rect;
	Rect2 src;
	if (resolve_draw_region(p_rect, Rect2(0, 0, get_width(), get_height()), rect, src)) {
		atlas->draw_rect_region(p_canvas_item, rect, src, p_modulate, p_transpose, filter_clip);
	}
}

void AtlasTexture::draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) const {
	if (atlas.is_null()) {
		return;
	}
	Rect2 rect;
	Rect2 src;
	if (resolve_draw_region(p_rect, p_src_rect, rect, src)) {
		atlas->draw_rect_region(p_canvas_item, rect, src, p_modulate, p_transpose, filter_clip);
	}
}

bool AtlasTexture::resolve_draw_region(const Rect2 &p_rect, const Rect2 &p_src_rect, Rect2 &r_rect, Rect2 &r_src_rect) const {
	if (atlas.is_null()) {
		return false;
	}
	Rect2 src = p_src_rect;
	if (src.size == Vector2()) {
		src.size = floored_region.size;
		if (src.size == Vector2()) {
			src.size = atlas->get_size();
		}
	}
	const Vector2 scale = p_rect.size / src.size;
	src.position += floored_region.position - margin.position;

	const Rect2 effective = _get_effective_region();
	if (effective.position.x >= src.position.x + src.size.x || effective.position.x + effective.size.x <= src.position.x ||
			effective.position.y >= src.position.y + src.size.y || effective.position.y + effective.size.y <= src.position.y) {
		return false;
	}
	Rect2 clipped;
	clipped.position = Vector2(MAX(src.position.x, effective.position.x), MAX(src.position.y, effective.position.y));
	const Vector2 end(MIN(src.position.x + src.size.x, effective.position.x + effective.size.x), MIN(src.position.y + src.size.y, effective.position.y + effective.size.y));
	clipped.size = end - clipped.position;
	if (clipped.size == Vector2()) {
		return false;
	}

	Vector2 offset = clipped.position - src.position;
	if (scale.x < 0) {
		offset.x += clipped.size.x - src.size.x;
	}
	if (scale.y < 0) {
		offset.y += clipped.size.y - src.size.y;
	}
	r_rect = Rect2(p_rect.position + offset * scale, clipped.size * scale);
	r_src_rect = clipped;
	return true;
}

Ref<Image> AtlasTexture::get_image() const {
	if (atlas.is_null()) {
		return Ref<Image>();
	}
	const Ref<Image> image = atlas->get_image();
	if (image.is_null()) {
		return Ref<Image>();
	}
	const Rect2 effective = _get_effective_region();
	const Rect2i area(Math::to_int32_saturated(effective.position.x), Math::to_int32_saturated(effective.position.y), Math::to_int32_saturated(effective.size.x), Math::to_int32_saturated(effective.size.y));
	return image->get_region(area);
}
