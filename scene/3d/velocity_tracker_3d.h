#pragma once

// Estimates the linear velocity of something that moves in jumps from the
// last four timed positions. Ticks are physics frames or frame timestamps in
// microseconds; only Camera3D uses it, for doppler tracking.

#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class VelocityTracker3D : public RefCounted {
	OVCLASS(VelocityTracker3D, RefCounted);

	struct PositionSample {
		uint64_t tick = 0;
		Vector3 position;
	};

	bool uses_physics_steps = false;
	Vector<PositionSample> history;
	int32_t history_len = 0;

	uint64_t _current_tick() const;

public:
	void set_use_physics_steps(bool p_enable) { uses_physics_steps = p_enable; }
	bool is_using_physics_steps() const { return uses_physics_steps; }

	void push_position(const Vector3 &p_position);
	void reset_history(const Vector3 &p_position);
	Vector3 get_tracked_linear_velocity() const;

	VelocityTracker3D();
};
