#pragma once

// The set of server objects in which the 2D nodes of one or more viewports are
// drawn and simulated together: a canvas of the rendering server, made with
// the world, and a 2D physics space and navigation map, made on first request.
// Nodes ask the world for these RIDs and attach their own objects to them.

#include "core/io/resource.h"
#include "core/os/mutex.h"
#include "core/templates/hash_set.h"
#include "core/templates/rid.h"

class PhysicsDirectSpaceState2D;
class Viewport;

class World2D : public Resource {
	OVCLASS(World2D, Resource);

	RID canvas;
	mutable RID navigation_map;
	mutable RID space;
	// Guards the first creation of the space and the navigation map, which
	// nodes on several threads may ask for at once.
	mutable Mutex lazy_lock;
	// The viewports that draw into this world; holds no reference.
	HashSet<Viewport *> viewports;

protected:
	static void _bind_methods();

public:
	// The canvas of the rendering server, made by the constructor.
	RID get_canvas() const;
	// The physics space, made with the "physics/2d/" defaults on the first call.
	RID get_space() const;
	// The navigation map, made with the "navigation/2d/" defaults on the first call.
	RID get_navigation_map() const;
	// The space's query object, owned by the physics server; makes the space.
	PhysicsDirectSpaceState2D *get_direct_space_state();

	void insert_viewport(Viewport *p_viewport);
	void erase_viewport(Viewport *p_viewport);
	const HashSet<Viewport *> &get_viewports() const { return viewports; }

	World2D();
	~World2D() override;
};
