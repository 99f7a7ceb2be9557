#pragma once

// Test side of the audio hardware model.

#include "platform/host/audio_hal.h"

#include <string>
#include <vector>

namespace host::testing::audio {

// Stops every I/O thread, disposes units and restores the default devices:
// "Built-in Output" (id 1, 2 channels out, 44100 Hz) and "Built-in
// Microphone" (id 2, 1 channel in, 44100 Hz).
void reset();
void clear_devices();
void add_device(const host::audio::Device &p_device);
void remove_device(uint32_t p_id);
// Changes a default and fires its listeners on a notification thread, then
// waits for them.
void set_default_device(bool p_input, uint32_t p_id);
void set_component_present(bool p_present);
// The next call of this name ("initialize", "start", "render", ...) returns p_status.
void fail_once(const std::string &p_call, host::audio::Status p_status);
// Frames per render request of output units; 0 means the buffer size.
void set_request_frames(uint32_t p_frames);
// In manual mode started output units run no thread; render_once serves one request.
void set_manual(bool p_manual);
host::audio::Status render_once();
// The most recent output unit and input unit created.
host::audio::Unit *output_unit();
host::audio::Unit *input_unit();
uint32_t current_device(host::audio::Unit *p_unit);
bool is_running(host::audio::Unit *p_unit);
// Every frame the output units rendered, in order (interleaved samples).
std::vector<int16_t> rendered();
size_t rendered_requests();
// Queues captured samples and calls the input callback for p_frames frames on
// a helper thread; returns the callback's status.
host::audio::Status deliver_input(const std::vector<int16_t> &p_samples, uint32_t p_frames);

} // namespace host::testing::audio
