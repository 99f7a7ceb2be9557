#include "platform/host/audio_hal.h"

#include "platform/host/audio_hal_state.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace host::audio {

using namespace detail;

namespace {

// The component is a token; units are created from it.
Unit component_token;

} // namespace

namespace detail {

HalState &hal_state() {
	static HalState state;
	return state;
}

Status hal_failure(const char *p_call) {
	HalState &s = hal_state();
	std::lock_guard lock(s.mutex);
	auto it = s.failures.find(p_call);
	if (it == s.failures.end()) {
		return kNoErr;
	}
	Status status = it->second;
	s.failures.erase(it);
	return status;
}

const Device *hal_find_device(uint32_t p_id) {
	for (const Device &d : hal_state().devices) {
		if (d.id == p_id) {
			return &d;
		}
	}
	return nullptr;
}

void hal_restore_devices(HalState &s) {
	s.devices.clear();
	s.devices.push_back(Device{ 1, "Built-in Output", 2, 0, 44100.0, false });
	s.devices.push_back(Device{ 2, "Built-in Microphone", 0, 1, 44100.0, false });
	s.default_output = 1;
	s.default_input = 2;
}

uint32_t hal_output_channels(Unit *p_unit) {
	HalState &s = hal_state();
	std::lock_guard lock(s.mutex);
	auto it = p_unit->state->formats.find({ int(Scope::kInput), 0 });
	if (it != p_unit->state->formats.end() && it->second.channels > 0) {
		return it->second.channels;
	}
	return 2;
}

// Serves one render request of an output unit and records what it produced.
Status hal_render_request(Unit *p_unit) {
	HalState &s = hal_state();
	RenderCallback callback;
	void *context;
	uint32_t frames;
	uint32_t channels = hal_output_channels(p_unit);
	{
		std::lock_guard lock(s.mutex);
		callback = p_unit->state->render_callback;
		context = p_unit->state->render_context;
		frames = s.request_frames ? s.request_frames : p_unit->state->buffer_frames;
		if (frames == 0) {
			frames = 512;
		}
	}
	if (!callback) {
		return kErrBadState;
	}
	std::vector<int16_t> out(size_t(frames) * channels, int16_t(0x5555));
	BufferList list;
	list.buffers[0].channels = channels;
	list.buffers[0].byte_size = uint32_t(out.size() * sizeof(int16_t));
	list.buffers[0].data = out.data();
	Status status = callback(context, 0, frames, &list);
	std::lock_guard lock(s.mutex);
	// Long runs keep only the most recent frames.
	if (s.rendered.size() > (size_t(1) << 22)) {
		s.rendered.clear();
	}
	s.rendered.insert(s.rendered.end(), out.begin(), out.end());
	s.rendered_requests++;
	return status;
}

void hal_io_loop(Unit *p_unit) {
	while (!p_unit->state->stop_requested.load()) {
		hal_render_request(p_unit);
		double rate = 44100.0;
		uint32_t frames = 512;
		{
			HalState &s = hal_state();
			std::lock_guard lock(s.mutex);
			auto it = p_unit->state->formats.find({ int(Scope::kInput), 0 });
			if (it != p_unit->state->formats.end() && it->second.sample_rate > 0) {
				rate = it->second.sample_rate;
			}
			frames = s.request_frames ? s.request_frames : (p_unit->state->buffer_frames ? p_unit->state->buffer_frames : 512);
		}
		std::this_thread::sleep_for(std::chrono::duration<double>(frames / rate));
	}
}

void hal_stop_thread(Unit *p_unit) {
	p_unit->state->stop_requested = true;
	if (p_unit->state->io_thread.joinable()) {
		p_unit->state->io_thread.join();
	}
	p_unit->state->stop_requested = false;
}

} // namespace detail

Status Hal::get_devices(std::vector<uint32_t> &r_ids) {
	if (Status f = hal_failure("get_devices")) {
		return f;
	}
	HalState &s = hal_state();
	std::lock_guard lock(s.mutex);
	r_ids.clear();
	for (const Device &d : s.devices) {
		r_ids.push_back(d.id);
	}
	return kNoErr;
}

Status Hal::get_channels(uint32_t p_id, bool p_input, uint32_t &r_channels) {
	if (Status f = hal_failure("get_channels")) {
		return f;
	}
	std::lock_guard lock(hal_state().mutex);
	const Device *d = hal_find_device(p_id);
	if (!d) {
		return kErrNotFound;
	}
	r_channels = p_input ? d->input_channels : d->output_channels;
	return kNoErr;
}

Status Hal::get_name(uint32_t p_id, std::string &r_name) {
	if (Status f = hal_failure("get_name")) {
		return f;
	}
	std::lock_guard lock(hal_state().mutex);
	const Device *d = hal_find_device(p_id);
	if (!d || d->name_unreadable) {
		return kErrNotFound;
	}
	r_name = d->name;
	return kNoErr;
}

Status Hal::get_nominal_rate(uint32_t p_id, double &r_rate) {
	if (Status f = hal_failure("get_nominal_rate")) {
		return f;
	}
	std::lock_guard lock(hal_state().mutex);
	const Device *d = hal_find_device(p_id);
	if (!d) {
		return kErrNotFound;
	}
	r_rate = d->nominal_rate;
	return kNoErr;
}

Status Hal::get_default_device(bool p_input, uint32_t &r_id) {
	if (Status f = hal_failure("get_default_device")) {
		return f;
	}
	HalState &s = hal_state();
	std::lock_guard lock(s.mutex);
	r_id = p_input ? s.default_input : s.default_output;
	return kNoErr;
}

Status Hal::add_default_listener(bool p_input, DeviceListener p_listener, void *p_context) {
	if (Status f = hal_failure("add_default_listener")) {
		return f;
	}
	HalState &s = hal_state();
	std::lock_guard lock(s.mutex);
	s.listeners.push_back(ListenerEntry{ p_input, p_listener, p_context });
	return kNoErr;
}

Status Hal::remove_default_listener(bool p_input, DeviceListener p_listener, void *p_context) {
	if (Status f = hal_failure("remove_default_listener")) {
		return f;
	}
	HalState &s = hal_state();
	std::lock_guard lock(s.mutex);
	for (auto it = s.listeners.begin(); it != s.listeners.end(); ++it) {
		if (it->input == p_input && it->listener == p_listener && it->context == p_context) {
			s.listeners.erase(it);
			return kNoErr;
		}
	}
	return kErrNotFound;
}

Unit *find_component() {
	HalState &s = hal_state();
	std::lock_guard lock(s.mutex);
	return s.component_present ? &component_token : nullptr;
}

Status new_unit(Unit *p_component, Unit *&r_unit) {
	if (Status f = hal_failure("new_unit")) {
		return f;
	}
	if (p_component != &component_token) {
		return kErrBadState;
	}
	HalState &s = hal_state();
	std::lock_guard lock(s.mutex);
	r_unit = new Unit;
	r_unit->state = new Unit::State;
	r_unit->state->current_device = s.default_output;
	r_unit->state->previous_output = s.last_output;
	s.units.push_back(r_unit);
	s.last_output = r_unit;
	return kNoErr;
}

Status dispose_unit(Unit *p_unit) {
	Status f = hal_failure("dispose");
	HalState &s = hal_state();
	hal_stop_thread(p_unit);
	std::lock_guard lock(s.mutex);
	auto it = std::find(s.units.begin(), s.units.end(), p_unit);
	if (it == s.units.end()) {
		return kErrNotFound;
	}
	s.units.erase(it);
	if (s.last_output == p_unit) {
		s.last_output = nullptr;
	}
	if (s.last_input == p_unit) {
		s.last_input = nullptr;
	}
	delete p_unit->state;
	delete p_unit;
	return f;
}

Status Unit::get_stream_format(Scope p_scope, uint32_t p_element, StreamFormat &r_format) {
	if (Status f = hal_failure("get_stream_format")) {
		return f;
	}
	HalState &s = hal_state();
	std::lock_guard lock(s.mutex);
	if (p_scope == Scope::kOutput) {
		// The device side reports the device's own channels and rate.
		bool input_side = p_element == 1;
		const Device *d = hal_find_device(state->current_device);
		r_format.channels = d ? (input_side ? d->input_channels : d->output_channels) : 0;
		r_format.sample_rate = d ? d->nominal_rate : 0.0;
		auto it = state->formats.find({ int(p_scope), p_element });
		if (input_side && it != state->formats.end()) {
			r_format = it->second;
		}
		return kNoErr;
	}
	auto it = state->formats.find({ int(p_scope), p_element });
	if (it == state->formats.end()) {
		r_format = StreamFormat{ 44100.0, 2, 16 };
	} else {
		r_format = it->second;
	}
	return kNoErr;
}

Status Unit::set_stream_format(Scope p_scope, uint32_t p_element, const StreamFormat &p_format) {
	if (Status f = hal_failure("set_stream_format")) {
		return f;
	}
	if (p_format.channels == 0 || p_format.bits_per_channel != 16) {
		return kErrBadState;
	}
	std::lock_guard lock(hal_state().mutex);
	state->formats[{ int(p_scope), p_element }] = p_format;
	return kNoErr;
}

Status Unit::set_buffer_frames(uint32_t p_frames) {
	if (Status f = hal_failure("set_buffer_frames")) {
		return f;
	}
	std::lock_guard lock(hal_state().mutex);
	state->buffer_frames = p_frames;
	return kNoErr;
}

Status Unit::set_current_device(uint32_t p_id) {
	if (Status f = hal_failure("set_current_device")) {
		return f;
	}
	std::lock_guard lock(hal_state().mutex);
	if (!hal_find_device(p_id)) {
		return kErrNotFound;
	}
	state->current_device = p_id;
	return kNoErr;
}

Status Unit::set_enable_io(Scope p_scope, uint32_t p_element, bool p_enable) {
	if (Status f = hal_failure("set_enable_io")) {
		return f;
	}
	HalState &s = hal_state();
	std::lock_guard lock(s.mutex);
	if (p_scope == Scope::kInput && p_element == 1) {
		state->input_enabled = p_enable;
		if (p_enable) {
			s.last_input = this;
			if (s.last_output == this) {
				s.last_output = state->previous_output;
			}
		}
	}
	return kNoErr;
}

Status Unit::set_render_callback(RenderCallback p_callback, void *p_context) {
	if (Status f = hal_failure("set_render_callback")) {
		return f;
	}
	std::lock_guard lock(hal_state().mutex);
	state->render_callback = p_callback;
	state->render_context = p_context;
	return kNoErr;
}

Status Unit::set_input_callback(RenderCallback p_callback, void *p_context) {
	if (Status f = hal_failure("set_input_callback")) {
		return f;
	}
	std::lock_guard lock(hal_state().mutex);
	state->input_callback = p_callback;
	state->input_context = p_context;
	return kNoErr;
}

Status Unit::initialize() {
	if (Status f = hal_failure("initialize")) {
		return f;
	}
	state->initialized = true;
	return kNoErr;
}

Status Unit::uninitialize() {
	if (Status f = hal_failure("uninitialize")) {
		return f;
	}
	state->initialized = false;
	return kNoErr;
}

Status Unit::start() {
	if (Status f = hal_failure("start")) {
		return f;
	}
	if (!state->initialized) {
		return kErrBadState;
	}
	if (state->running.exchange(true)) {
		return kNoErr;
	}
	bool manual;
	{
		std::lock_guard lock(hal_state().mutex);
		manual = hal_state().manual;
	}
	if (!state->input_enabled && !manual) {
		state->io_thread = std::thread(hal_io_loop, this);
	}
	return kNoErr;
}

Status Unit::stop() {
	if (Status f = hal_failure("stop")) {
		return f;
	}
	hal_stop_thread(this);
	state->running = false;
	return kNoErr;
}

Status Unit::render(uint32_t p_bus, uint32_t p_frames, BufferList *p_data) {
	if (Status f = hal_failure("render")) {
		return f;
	}
	HalState &s = hal_state();
	std::lock_guard lock(s.mutex);
	if (!state->input_enabled || p_bus != 1 || !p_data || p_data->count != 1) {
		return kErrBadState;
	}
	Buffer &b = p_data->buffers[0];
	size_t samples = size_t(p_frames) * b.channels;
	if (!b.data) {
		state->own_buffer.assign(samples, 0);
		b.data = state->own_buffer.data();
		b.byte_size = uint32_t(samples * sizeof(int16_t));
	}
	if (samples * sizeof(int16_t) > b.byte_size) {
		return kErrBadState;
	}
	int16_t *out = static_cast<int16_t *>(b.data);
	for (size_t i = 0; i < samples; i++) {
		out[i] = i < s.pending_input.size() ? s.pending_input[i] : 0;
	}
	s.pending_input.erase(s.pending_input.begin(), s.pending_input.begin() + std::min(samples, s.pending_input.size()));
	return kNoErr;
}

} // namespace host::audio
