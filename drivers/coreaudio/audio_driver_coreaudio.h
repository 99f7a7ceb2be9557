#pragma once

// The audio driver over the system's HAL I/O units: one output unit pulls the
// mix from the audio server in its render callback and plays it as
// interleaved signed 16-bit samples; with capture enabled, a second unit
// records the default (or a chosen) input device into the input ring.

#include "core/os/mutex.h"
#include "servers/audio/audio_server.h"

#include <atomic>

namespace host::audio {
class Unit;
struct BufferList;
} // namespace host::audio

class AudioDriverCoreAudio : public AudioDriver {
	host::audio::Unit *output_unit = nullptr;
	host::audio::Unit *input_unit = nullptr;

	// Read by the I/O threads without the lock.
	std::atomic<bool> started{ false };

	Mutex driver_lock;

	String selected_output_device = "Default";
	String selected_input_device = "Default";

	int mix_rate = 0;
	int input_mix_rate = 0;
	int output_channels = 2;
	int input_channels = 2;
	uint32_t output_buffer_frames = 0;
	uint32_t input_buffer_frames = 0;

	Vector<int32_t> mix_buffer;
	uint32_t input_render_samples = 0;

	static int32_t output_render_callback(void *p_context, uint32_t p_bus, uint32_t p_frames, host::audio::BufferList *p_data);
	static int32_t input_callback(void *p_context, uint32_t p_bus, uint32_t p_frames, host::audio::BufferList *p_data);
	static int32_t output_device_listener(void *p_context);
	static int32_t input_device_listener(void *p_context);

	PackedStringArray _get_device_list(bool p_input);
	void _set_device(const String &p_label, bool p_input);

	Error init_input_device();
	void finish_input_device();

protected:
	// The mix source and the two settings; tests substitute them.
	virtual void _mix(int p_frames, int32_t *p_buffer) { pull_from_server(p_frames, p_buffer, true); }
	virtual bool _is_input_enabled() const;
	virtual uint32_t _latency_ms() const;

public:
	// Frames of a buffer for a latency at a rate: the power of two nearest the
	// target, the larger one at the midpoint; at least 1 for any positive rate.
	static uint32_t buffer_frames_for(uint32_t p_latency_ms, uint32_t p_rate);

	const char *get_name() const override { return "CoreAudio"; }

	Error init() override;
	void start() override;
	int get_mix_rate() const override { return mix_rate; }
	int get_input_mix_rate() const override { return input_mix_rate; }
	AudioServer::SpeakerMode get_speaker_mode() const override;

	void lock() override;
	void unlock() override;
	void finish() override;

	PackedStringArray get_output_device_list() override;
	String get_output_device() override;
	void set_output_device(const String &p_name) override;

	Error input_start() override;
	Error input_stop() override;

	PackedStringArray get_input_device_list() override;
	String get_input_device() override;
	void set_input_device(const String &p_name) override;

	bool is_started() const { return started.load(); }
	uint32_t get_output_buffer_frames() const { return output_buffer_frames; }
	uint32_t get_input_buffer_frames() const { return input_buffer_frames; }
	int get_output_channels() const { return output_channels; }
	int get_input_channels() const { return input_channels; }

	AudioDriverCoreAudio() = default;
	~AudioDriverCoreAudio() override = default;
};
