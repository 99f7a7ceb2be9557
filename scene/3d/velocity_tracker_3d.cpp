#include "scene/3d/velocity_tracker_3d.h"

#include "core/config/engine.h"

namespace {
constexpr int32_t HISTORY_SIZE = 4;
} // namespace

VelocityTracker3D::VelocityTracker3D() {
	history.resize(HISTORY_SIZE);
}

uint64_t VelocityTracker3D::_current_tick() const {
	Engine *engine = Engine::get_singleton();
	if (engine == nullptr) {
		return 0;
	}
	return uses_physics_steps ? engine->physics_frames.get() : engine->frame_ticks.get();
}

void VelocityTracker3D::push_position(const Vector3 &p_position) {
	PositionSample sample;
	sample.tick = _current_tick();
	sample.position = p_position;
	PositionSample *entries = history.ptrw();
	if (history_len == 0 || entries[0].tick != sample.tick) {
		history_len = MIN(HISTORY_SIZE, history_len + 1);
		for (int32_t i = history_len - 1; i > 0; i--) {
			entries[i] = entries[i - 1];
		}
	}
	entries[0] = sample;
}

void VelocityTracker3D::reset_history(const Vector3 &p_position) {
	PositionSample *entries = history.ptrw();
	entries[0].tick = _current_tick();
	entries[0].position = p_position;
	history_len = 1;
}

Vector3 VelocityTracker3D::get_tracked_linear_velocity() const {
	if (history_len == 0) {
		return Vector3();
	}
	Engine *engine = Engine::get_singleton();
	const double rate = (uses_physics_steps && engine) ? double(engine->get_physics_ticks_in_effect()) : 1000000.0;
	const PositionSample *entries = history.ptr();
	const double base = double(_current_tick() - entries[0].tick) / rate;
	Vector3 distance;
	double time = 0.0;
	for (int32_t i = 0; i < history_len - 1; i++) {
		const double delta = double(entries[i].tick - entries[i + 1].tick) / rate;
		if (base + time + delta > 0.2) {
			break;
		}
		distance += entries[i].position - entries[i + 1].position;
		time += delta;
	}
	if (time == 0.0) {
		return Vector3();
	}
	return distance / float(time);
}
