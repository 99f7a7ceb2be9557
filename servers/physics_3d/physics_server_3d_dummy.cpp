#include "servers/physics_3d/physics_server_3d_dummy.h"

void PhysicsServer3DDummy::init() {
	if (space_state_dummy == nullptr) {
		space_state_dummy = memnew(PhysicsDirectSpaceState3DDummy);
	}
	if (body_state_dummy == nullptr) {
		body_state_dummy = memnew(PhysicsDirectBodyState3DDummy(space_state_dummy));
	}
}

void PhysicsServer3DDummy::finish() {
	if (body_state_dummy != nullptr) {
		memdelete(body_state_dummy);
		body_state_dummy = nullptr;
	}
	if (space_state_dummy != nullptr) {
		memdelete(space_state_dummy);
		space_state_dummy = nullptr;
	}
}

PhysicsServer3DDummy::~PhysicsServer3DDummy() {
	// A server destroyed without finish still leaves nothing behind.
	finish();
}
