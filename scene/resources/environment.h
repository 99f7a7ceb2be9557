#pragma once

// The scene-wide rendering environment. Only the type exists so far: the
// scene tree loads the project's default environment and gives it to the
// root's 3D world as its fallback.

#include "core/io/resource.h"

class Environment : public Resource {
	OVCLASS(Environment, Resource);
};
