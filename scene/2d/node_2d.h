#pragma once

// The base of nodes placed in 2D space. Only the type exists so far: a node
// of it sits at the canvas origin with an identity transform.

#include "scene/main/canvas_item.h"

class Node2D : public CanvasItem {
	OVCLASS(Node2D, CanvasItem);

public:
	Transform2D get_transform() const override { return Transform2D(); }
};
