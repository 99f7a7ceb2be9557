#pragma once

// The set of server objects in which the 3D nodes of one or more viewports are
// drawn together. Only the scenario and its environment and fallback
// environment exist so far; the physics space, the navigation map, the camera
// attributes, the compositor and the camera set come later.

#include "core/io/resource.h"
#include "core/templates/rid.h"

class Environment;

class World3D : public Resource {
	OVCLASS(World3D, Resource);

	RID scenario;
	Ref<Environment> environment;
	Ref<Environment> fallback_environment;

protected:
	static void _bind_methods();

public:
	// The rendering scenario, made by the constructor.
	RID get_scenario() const { return scenario; }

	void set_environment(const Ref<Environment> &p_environment);
	Ref<Environment> get_environment() const;
	void set_fallback_environment(const Ref<Environment> &p_environment);
	Ref<Environment> get_fallback_environment() const;

	World3D();
	~World3D() override;
};
