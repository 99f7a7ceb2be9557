#pragma once

// The base of the style boxes: a resource that draws a styled rectangle into
// a canvas item.
//
// What exists so far: draw, which asks the script's "_draw" hook (the base
// draws nothing of its own). Margins, the minimum size, the drawing
// rectangle, the mask test and the registration are not built yet.

#include "core/io/resource.h"
#include "core/math/rect2.h"

class StyleBox : public Resource {
	OVCLASS(StyleBox, Resource);
	OVRES_BASE_EXTENSION("stylebox");

protected:
	OVVIRTUAL_C_REQUIRED(_draw, RID, Rect2)

public:
	// Every style box is saved under the base class's name.
	String get_saved_class_name() const override { return "StyleBox"; }

	// Draws the style box over p_rect into the canvas item.
	virtual void draw(RID p_canvas_item, const Rect2 &p_rect) const;
};
