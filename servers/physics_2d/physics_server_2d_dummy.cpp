// The do-nothing 2D physics server and its direct states.

#include "servers/physics_2d/physics_server_2d_dummy.h"

PhysicsDirectSpaceState2D *PhysicsDirectBodyState2DDummy::get_space_state() {
	return space_state;
}

PhysicsDirectSpaceState2D *PhysicsServer2DDummy::space_get_direct_state(RID p_space) {
	return space_state_dummy;
}

PhysicsDirectBodyState2D *PhysicsServer2DDummy::body_get_direct_state(RID p_body) {
	return body_state_dummy;
}

void PhysicsServer2DDummy::init() {
	// A second init keeps the states it made the first time.
	if (space_state_dummy == nullptr) {
		space_state_dummy = memnew(PhysicsDirectSpaceState2DDummy);
		body_state_dummy = memnew(PhysicsDirectBodyState2DDummy(space_state_dummy));
	}
}

void PhysicsServer2DDummy::finish() {
	// The queries answer none from here on, rather than freed states.
	if (body_state_dummy != nullptr) {
		memdelete(body_state_dummy);
		body_state_dummy = nullptr;
	}
	if (space_state_dummy != nullptr) {
		memdelete(space_state_dummy);
		space_state_dummy = nullptr;
	}
}

PhysicsServer2DDummy::~PhysicsServer2DDummy() {
	// A server deleted without finish frees its states all the same.
	finish();
}
