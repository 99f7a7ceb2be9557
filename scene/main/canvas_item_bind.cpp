#include "scene/main/canvas_item.h"

#include "core/object/class_db_binding.h"

// Placeholder registration until it is written.

void CanvasItem::_bind_methods() {}

#ifndef DISABLE_DEPRECATED
void CanvasItem::_bind_compatibility_methods() {}
#endif
