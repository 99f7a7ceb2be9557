#pragma once

// The texture bases. Texture is the common root of every texture resource;
// Texture2D is the interface of two-dimensional textures: their size, two
// per-pixel queries, the three ways of drawing them onto a canvas item, and
// the image they hold. A script or an extension may answer the size queries
// and the drawing through hooks ("_get_width", "_draw", ...), asked before
// the base behaviour runs.
//
// What exists so far: the virtual operations with their base behaviour and
// hooks. The script registration, get_scaled_rid and create_placeholder are
// not built yet. Of Texture3D only the type exists so far.

#include "core/io/image.h"
#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/vector2.h"

class Texture : public Resource {
	OVCLASS(Texture, Resource);
};

class Texture2D : public Texture {
	OVCLASS(Texture2D, Texture);

protected:
	OVVIRTUAL_RC_REQUIRED(int, _get_width)
	OVVIRTUAL_RC_REQUIRED(int, _get_height)
	OVVIRTUAL_RC(bool, _is_pixel_opaque, int, int)
	OVVIRTUAL_RC(bool, _has_alpha)
	OVVIRTUAL_C(_draw, RID, Vector2, Color, bool)
	OVVIRTUAL_C(_draw_rect, RID, Rect2, bool, Color, bool)
	OVVIRTUAL_C(_draw_rect_region, RID, Rect2, Rect2, Color, bool, bool)

public:
	/* Virtual operations, in slot order. */

	// The size in pixels; 0 with an error when nothing answers.
	virtual int get_width() const;
	virtual int get_height() const;
	// (get_width(), get_height()) as floats, through the virtual queries.
	virtual Vector2 get_size() const;
	virtual bool is_pixel_opaque(int p_x, int p_y) const;
	virtual bool has_alpha() const;
	// Each adds one texture command for get_rid() to the canvas item.
	virtual void draw(RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const;
	virtual void draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const;
	virtual void draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false, bool p_clip_uv = true) const;
	// The rectangle and source region actually drawn for a pair; the base
	// hands both back and answers true.
	virtual bool resolve_draw_region(const Rect2 &p_rect, const Rect2 &p_src_rect, Rect2 &r_rect, Rect2 &r_src_rect) const;
	// The texture's pixels, or null when it has none to give.
	virtual Ref<Image> get_image() const;
};

class Texture3D : public Texture {
	OVCLASS(Texture3D, Texture);
};
