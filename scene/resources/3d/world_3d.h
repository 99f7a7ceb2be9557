#pragma once

// The set of server objects in which the 3D nodes of one or more viewports are
// drawn together. Only the scenario and its environment and fallback
// environment and the physics space exist so far; the navigation map, the camera
// attributes, the compositor and the camera set come later.

#include "core/io/resource.h"
#include "core/templates/hash_set.h"
#include "core/templates/rid.h"

class Camera3D;
class Environment;

class World3D : public Resource {
	OVCLASS(World3D, Resource);

	RID scenario;
	RID space;
	Ref<Environment> environment;
	Ref<Environment> fallback_environment;
	// The cameras current in a viewport that shows this world.
	HashSet<Camera3D *> cameras;

protected:
	static void _bind_methods();

public:
	// The rendering scenario, made by the constructor.
	RID get_scenario() const { return scenario; }
	// The physics space, made by the constructor when a 3D physics server exists.
	RID get_space() const { return space; }

	void set_environment(const Ref<Environment> &p_environment);
	Ref<Environment> get_environment() const;
	void set_fallback_environment(const Ref<Environment> &p_environment);
	Ref<Environment> get_fallback_environment() const;

	// Called by a camera that becomes current, or stops being current, in a
	// viewport that shows this world.
	void _register_camera(Camera3D *p_camera) { cameras.insert(p_camera); }
	void _remove_camera(Camera3D *p_camera) { cameras.erase(p_camera); }
	const HashSet<Camera3D *> &get_cameras() const { return cameras; }

	World3D();
	~World3D() override;
};
