#include "platform/host/testing/audio_hal_control.h"

#include "platform/host/audio_hal_state.h"

#include <algorithm>

namespace host::testing::audio {

using namespace host::audio;
using namespace host::audio::detail;

void reset() {
	HalState &s = hal_state();
	std::vector<Unit *> units;
	{
		std::lock_guard lock(s.mutex);
		units = s.units;
	}
	for (Unit *u : units) {
		hal_stop_thread(u);
	}
	std::lock_guard lock(s.mutex);
	for (Unit *u : s.units) {
		delete u->state;
		delete u;
	}
	s.units.clear();
	s.last_output = nullptr;
	s.last_input = nullptr;
	hal_restore_devices(s);
	s.listeners.clear();
	s.component_present = true;
	s.failures.clear();
	s.request_frames = 0;
	s.manual = false;
	s.rendered.clear();
	s.rendered_requests = 0;
	s.pending_input.clear();
}

void clear_devices() {
	std::lock_guard lock(hal_state().mutex);
	hal_state().devices.clear();
}

void add_device(const Device &p_device) {
	std::lock_guard lock(hal_state().mutex);
	hal_state().devices.push_back(p_device);
}

void remove_device(uint32_t p_id) {
	HalState &s = hal_state();
	std::lock_guard lock(s.mutex);
	s.devices.erase(std::remove_if(s.devices.begin(), s.devices.end(), [&](const Device &d) { return d.id == p_id; }), s.devices.end());
}

void set_default_device(bool p_input, uint32_t p_id) {
	HalState &s = hal_state();
	std::vector<ListenerEntry> to_call;
	{
		std::lock_guard lock(s.mutex);
		(p_input ? s.default_input : s.default_output) = p_id;
		for (const ListenerEntry &e : s.listeners) {
			if (e.input == p_input) {
				to_call.push_back(e);
			}
		}
	}
	std::thread notifier([to_call]() {
		for (const ListenerEntry &e : to_call) {
			e.listener(e.context);
		}
	});
	notifier.join();
}

void set_component_present(bool p_present) {
	std::lock_guard lock(hal_state().mutex);
	hal_state().component_present = p_present;
}

void fail_once(const std::string &p_call, Status p_status) {
	std::lock_guard lock(hal_state().mutex);
	hal_state().failures[p_call] = p_status;
}

void set_request_frames(uint32_t p_frames) {
	std::lock_guard lock(hal_state().mutex);
	hal_state().request_frames = p_frames;
}

void set_manual(bool p_manual) {
	std::lock_guard lock(hal_state().mutex);
	hal_state().manual = p_manual;
}

Status render_once() {
	Unit *unit = output_unit();
	if (!unit) {
		return kErrBadState;
	}
	Status status = kNoErr;
	std::thread io([&]() { status = hal_render_request(unit); });
	io.join();
	return status;
}

Unit *output_unit() {
	std::lock_guard lock(hal_state().mutex);
	return hal_state().last_output;
}

Unit *input_unit() {
	std::lock_guard lock(hal_state().mutex);
	return hal_state().last_input;
}

uint32_t current_device(Unit *p_unit) {
	std::lock_guard lock(hal_state().mutex);
	return p_unit ? p_unit->state->current_device : 0;
}

bool is_running(Unit *p_unit) {
	return p_unit && p_unit->state->running.load();
}

std::vector<int16_t> rendered() {
	std::lock_guard lock(hal_state().mutex);
	return hal_state().rendered;
}

size_t rendered_requests() {
	std::lock_guard lock(hal_state().mutex);
	return hal_state().rendered_requests;
}

Status deliver_input(const std::vector<int16_t> &p_samples, uint32_t p_frames) {
	HalState &s = hal_state();
	Unit *unit;
	RenderCallback callback;
	void *context;
	{
		std::lock_guard lock(s.mutex);
		unit = s.last_input;
		if (!unit || !unit->state->input_callback) {
			return kErrBadState;
		}
		s.pending_input = p_samples;
		callback = unit->state->input_callback;
		context = unit->state->input_context;
	}
	Status status = kNoErr;
	std::thread io([&]() { status = callback(context, 1, p_frames, nullptr); });
	io.join();
	return status;
}

} // namespace host::testing::audio
