#pragma once

// A rectangular region of another 2D texture, the atlas, shown as a texture
// of its own with an optional margin of empty space around it. It owns no
// pixels: every answer and every draw is forwarded to the atlas.
//
// What exists so far: the fields with their setters and getters, the size,
// handle and pixel queries, the image and the three drawing operations. The
// script registration and the save extension are not built yet.

#include "scene/resources/texture.h"

class AtlasTexture : public Texture2D {
	OVCLASS(AtlasTexture, Texture2D);
	OVRES_BASE_EXTENSION("atlastex");

	Ref<Texture2D> atlas;
	Rect2 region;
	// The region with its width and height rounded down; the geometry uses it.
	Rect2 floored_region;
	Rect2 margin;
	bool filter_clip = false;

	// The longest chain of atlas textures under one atlas texture.
	static constexpr int MAX_ATLAS_DEPTH = 256;

	// True when p_atlas leads back to this texture through atlas textures,
	// or through more than MAX_ATLAS_DEPTH of them.
	bool _would_contain_self(const Ref<Texture2D> &p_atlas) const;
	// floored_region with a zero width or height taken from the atlas.
	Rect2 _get_effective_region() const;
	void _atlas_changed();

public:
	void set_atlas(const Ref<Texture2D> &p_atlas);
	Ref<Texture2D> get_atlas() const;
	void set_region(const Rect2 &p_region);
	Rect2 get_region() const;
	void set_margin(const Rect2 &p_margin);
	Rect2 get_margin() const;
	void set_filter_clip(bool p_enable);
	bool has_filter_clip() const;

	virtual RID get_rid() const override;
	virtual int get_width() const override;
	virtual int get_height() const override;
	virtual bool is_pixel_opaque(int p_x, int p_y) const override;
	virtual bool has_alpha() const override;
	virtual void draw(RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const override;
	virtual void draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const override;
	virtual void draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false, bool p_clip_uv = true) const override;
	// Maps a destination rectangle and a source rectangle in this texture's
	// coordinates onto the atlas, clipped to the region; false when nothing
	// remains to draw.
	virtual bool resolve_draw_region(const Rect2 &p_rect, const Rect2 &p_src_rect, Rect2 &r_rect, Rect2 &r_src_rect) const override;
	virtual Ref<Image> get_image() const override;
};
