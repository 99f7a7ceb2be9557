#pragma once

// The set of server objects in which the 2D nodes of one or more viewports are
// drawn together. Only the canvas and the set of viewports that use the world
// exist so far, with the physics space; the navigation map comes later.

#include "core/io/resource.h"
#include "core/templates/hash_set.h"
#include "core/templates/rid.h"

class Viewport;

class World2D : public Resource {
	OVCLASS(World2D, Resource);

	RID canvas;
	RID space;
	HashSet<Viewport *> viewports;

protected:
	static void _bind_methods();

public:
	// The canvas of the rendering server, made by the constructor.
	RID get_canvas() const { return canvas; }
	// The physics space, made by the constructor when a 2D physics server exists.
	RID get_space() const { return space; }

	void insert_viewport(Viewport *p_viewport) { viewports.insert(p_viewport); }
	void erase_viewport(Viewport *p_viewport) { viewports.erase(p_viewport); }

	World2D();
	~World2D() override;
};
