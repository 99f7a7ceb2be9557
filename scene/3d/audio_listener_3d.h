#pragma once

// A 3D audio listener. Only the type exists so far, as the class a viewport
// reports for its current 3D listener.

#include "scene/3d/node_3d.h"

class AudioListener3D : public Node3D {
	OVCLASS(AudioListener3D, Node3D);
};
