#include "scene/resources/style_box.h"

void StyleBox::draw(RID p_canvas_item, const Rect2 &p_rect) const {
	_ovvirtual__draw_call(p_canvas_item, p_rect);
}
