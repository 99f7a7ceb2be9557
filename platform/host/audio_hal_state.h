#pragma once

// Shared state of the audio hardware model, for the model and its test side.

#include "platform/host/audio_hal.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace host::audio {

struct Unit::State {
	std::map<std::pair<int, uint32_t>, StreamFormat> formats;
	uint32_t buffer_frames = 0;
	uint32_t current_device = 0;
	bool input_enabled = false;
	RenderCallback render_callback = nullptr;
	void *render_context = nullptr;
	RenderCallback input_callback = nullptr;
	void *input_context = nullptr;
	bool initialized = false;
	std::atomic<bool> running{ false };
	std::atomic<bool> stop_requested{ false };
	std::thread io_thread;
	std::vector<int16_t> own_buffer;
	Unit *previous_output = nullptr;
};

namespace detail {

struct ListenerEntry {
	bool input;
	DeviceListener listener;
	void *context;
};

struct HalState {
	std::recursive_mutex mutex;
	std::vector<Device> devices;
	uint32_t default_output = 0;
	uint32_t default_input = 0;
	std::vector<ListenerEntry> listeners;
	bool component_present = true;
	std::map<std::string, Status> failures;
	uint32_t request_frames = 0;
	bool manual = false;
	std::vector<Unit *> units;
	Unit *last_output = nullptr;
	Unit *last_input = nullptr;
	std::vector<int16_t> rendered;
	size_t rendered_requests = 0;
	std::vector<int16_t> pending_input;
};

HalState &hal_state();
const Device *hal_find_device(uint32_t p_id);
void hal_restore_devices(HalState &s);
// Serves one render request of an output unit and records what it produced.
Status hal_render_request(Unit *p_unit);
void hal_stop_thread(Unit *p_unit);

} // namespace detail

} // namespace host::audio
