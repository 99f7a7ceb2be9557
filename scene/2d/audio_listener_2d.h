#pragma once

// A 2D audio listener. Only the type exists so far, as the class a viewport
// reports for its current 2D listener.

#include "scene/2d/node_2d.h"

class AudioListener2D : public Node2D {
	OVCLASS(AudioListener2D, Node2D);
};
