#pragma once

// The base of the mesh resources.
//
// What exists so far: the class, whose Resource::get_rid is the rendering
// server's mesh handle that a mesh class supplies. Surfaces, arrays, AABBs
// and the mesh classes come with the mesh subsystem.

#include "core/io/resource.h"

class Mesh : public Resource {
	OVCLASS(Mesh, Resource);
};
