#pragma once

// A 2D camera. Only the type exists so far, as the class a viewport reports
// for its current 2D camera.

#include "scene/2d/node_2d.h"

class Camera2D : public Node2D {
	OVCLASS(Camera2D, Node2D);
};
