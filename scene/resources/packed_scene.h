#pragma once

// The recorded state of a packed scene. Only the type exists so far: a node
// instanced from a scene keeps a reference to its scene's state.

#include "core/object/ref_counted.h"

class SceneState : public RefCounted {
	OVCLASS(SceneState, RefCounted);
};
