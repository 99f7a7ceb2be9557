#pragma once

// A model of the system's audio hardware layer: devices with a name, channels
// per direction and a nominal rate, the default output and input devices with
// change listeners, and I/O units that play or capture through callbacks.
// Every call returns a status; 0 means success.

#include <cstdint>
#include <string>
#include <vector>

namespace host::audio {

using Status = int32_t;
constexpr Status kNoErr = 0;
constexpr Status kErrNotFound = -10;
constexpr Status kErrBadState = -11;

struct Device {
	uint32_t id = 0;
	std::string name;
	uint32_t output_channels = 0;
	uint32_t input_channels = 0;
	double nominal_rate = 44100.0;
	bool name_unreadable = false;
};

// Interleaved signed 16-bit linear PCM.
struct StreamFormat {
	double sample_rate = 0.0;
	uint32_t channels = 0;
	uint32_t bits_per_channel = 16;
};

struct Buffer {
	uint32_t channels = 0;
	uint32_t byte_size = 0;
	void *data = nullptr;
};

struct BufferList {
	uint32_t count = 1;
	Buffer buffers[1];
};

enum class Scope { kGlobal, kInput, kOutput };

using RenderCallback = Status (*)(void *p_context, uint32_t p_bus, uint32_t p_frames, BufferList *p_data);
using DeviceListener = Status (*)(void *p_context);

// The system's device table and defaults.
class Hal {
public:
	static Status get_devices(std::vector<uint32_t> &r_ids);
	// Channels the device offers in one direction; false when the id is unknown.
	static Status get_channels(uint32_t p_id, bool p_input, uint32_t &r_channels);
	static Status get_name(uint32_t p_id, std::string &r_name);
	static Status get_nominal_rate(uint32_t p_id, double &r_rate);
	static Status get_default_device(bool p_input, uint32_t &r_id);
	static Status add_default_listener(bool p_input, DeviceListener p_listener, void *p_context);
	static Status remove_default_listener(bool p_input, DeviceListener p_listener, void *p_context);
};

class Unit;

// Finds the HAL I/O unit component and creates units from it.
Unit *find_component();
Status new_unit(Unit *p_component, Unit *&r_unit);
Status dispose_unit(Unit *p_unit);

class Unit {
public:
	Status get_stream_format(Scope p_scope, uint32_t p_element, StreamFormat &r_format);
	Status set_stream_format(Scope p_scope, uint32_t p_element, const StreamFormat &p_format);
	Status set_buffer_frames(uint32_t p_frames);
	Status set_current_device(uint32_t p_id);
	Status set_enable_io(Scope p_scope, uint32_t p_element, bool p_enable);
	Status set_render_callback(RenderCallback p_callback, void *p_context);
	Status set_input_callback(RenderCallback p_callback, void *p_context);
	Status initialize();
	Status uninitialize();
	Status start();
	Status stop();
	// Input units copy captured frames into p_data; the buffer's data pointer
	// may be null, in which case the unit supplies its own.
	Status render(uint32_t p_bus, uint32_t p_frames, BufferList *p_data);

	struct State;
	State *state = nullptr;
};

} // namespace host::audio
