#pragma once

// The set of server objects in which the 3D nodes of one or more viewports are
// drawn and simulated together: a rendering scenario, made with the world,
// and a 3D physics space and navigation map, made on first request. The world
// also holds the scene-wide environment, fallback environment, camera
// attributes and compositor, and forwards each to its scenario.

#include "core/io/resource.h"
#include "core/os/mutex.h"
#include "core/templates/hash_set.h"
#include "core/templates/rid.h"

class Camera3D;
class CameraAttributes;
class Compositor;
class Environment;
class PhysicsDirectSpaceState3D;

class World3D : public Resource {
	OVCLASS(World3D, Resource);

	RID scenario;
	mutable RID space;
	mutable RID navigation_map;
	// Guards the first creation of the space and the navigation map, which
	// nodes on several threads may ask for at once.
	mutable Mutex lazy_lock;

	Ref<Environment> environment;
	Ref<Environment> fallback_environment;
	Ref<CameraAttributes> camera_attributes;
	Ref<Compositor> compositor;

	// The cameras current in a viewport that shows this world; holds no reference.
	HashSet<Camera3D *> cameras;

protected:
	static void _bind_methods();

public:
	// The rendering scenario, made by the constructor.
	RID get_scenario() const;
	// The physics space, made with the "physics/3d/" defaults on the first call.
	RID get_space() const;
	// The navigation map, made with the "navigation/3d/" defaults on the first call.
	RID get_navigation_map() const;
	// The space's query object, owned by the physics server; makes the space.
	PhysicsDirectSpaceState3D *get_direct_space_state();

	// Both send and emit "changed" only when the environment is another one.
	void set_environment(const Ref<Environment> &p_environment);
	Ref<Environment> get_environment() const;
	void set_fallback_environment(const Ref<Environment> &p_environment);
	Ref<Environment> get_fallback_environment() const;

	// Both send every time and never emit "changed".
	void set_camera_attributes(const Ref<CameraAttributes> &p_camera_attributes);
	Ref<CameraAttributes> get_camera_attributes() const;
	void set_compositor(const Ref<Compositor> &p_compositor);
	Ref<Compositor> get_compositor() const;

	// Called by a camera that becomes current, or stops being current, in a
	// viewport that shows this world.
	void insert_camera(Camera3D *p_camera);
	void erase_camera(Camera3D *p_camera);
	const HashSet<Camera3D *> &get_cameras() const { return cameras; }

	World3D();
	~World3D() override;
};
