#pragma once

// The audio server: owns the buses and their effect chains, the list of
// playing streams, and mixes them in fixed steps of 512 frames whenever the
// current driver's thread pulls output. The driver interface and the driver
// registry live here too, since the server and its drivers call each other.

#include "core/math/vector2.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/safe_list.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"
#include "servers/audio/audio_biquad_filter.h"
#include "servers/audio/audio_frame.h"

#include <atomic>

class AudioDriver;
class AudioEffect;
class AudioEffectInstance;
class AudioStream;
class AudioStreamPlayback;
class AudioSample;
class AudioSamplePlayback;
class AudioBusLayout;

class AudioServer : public Object {
	OVCLASS(AudioServer, Object);

	friend struct AudioServerTestAccess;

public:
	enum SpeakerMode : unsigned int {
		SPEAKER_MODE_STEREO,
		SPEAKER_SURROUND_31,
		SPEAKER_SURROUND_51,
		SPEAKER_SURROUND_71,
	};

	enum PlaybackType : unsigned int {
		PLAYBACK_TYPE_DEFAULT,
		PLAYBACK_TYPE_STREAM,
		PLAYBACK_TYPE_SAMPLE,
		PLAYBACK_TYPE_MAX,
	};

	enum {
		AUDIO_DATA_INVALID_ID = -1,
		MAX_CHANNELS_PER_BUS = 4,
		MAX_BUSES_PER_PLAYBACK = 6,
		LOOKAHEAD_FRAMES = 64,
	};

	typedef void (*AudioCallback)(void *p_userdata);

	struct CallbackItem {
		AudioCallback callback = nullptr;
		void *user_data = nullptr;
	};

	struct Bus {
		StringName name;
		bool solo = false;
		bool mute = false;
		bool bypass_effects = false;
		bool in_solo_chain = false;

		struct Channel {
			bool written_this_step = false;
			bool active = false;
			AudioFrame peak_volume_db = AudioFrame(-200, -200);
			Vector<AudioFrame> buffer;
			Vector<Ref<AudioEffectInstance>> effect_instances;
			uint64_t last_mix_with_audio = 0;
			Channel();
			~Channel();
		};

		Vector<Channel> channels;

		struct EffectSlot {
			Ref<AudioEffect> effect;
			bool enabled = false;
			EffectSlot();
			~EffectSlot();
		};

		Vector<EffectSlot> effects;
		float volume_db = 0.0f;
		StringName send;
		int index_cache = 0;
	};

	struct AudioStreamPlaybackBusDetails {
		bool bus_active[MAX_BUSES_PER_PLAYBACK] = {};
		StringName bus_names[MAX_BUSES_PER_PLAYBACK];
		AudioFrame volumes[MAX_BUSES_PER_PLAYBACK][MAX_CHANNELS_PER_BUS];
	};

	enum PlaybackNodeState {
		STATE_PAUSED,
		STATE_PLAYING,
		STATE_FADING_TO_PAUSE,
		STATE_FADING_TO_STOP,
		STATE_ENDED,
	};

	// One stream being mixed. Defined in audio_server_playback_node.h, which
	// only the server's own sources (and tests of the mixer) include.
	struct AudioStreamPlaybackListNode;

private:
	static AudioServer *singleton;

	// Mixing state.
	uint32_t mix_step_frames = 0;
	uint64_t driver_call_count = 0;
	uint64_t mixed_frames_total = 0;
	float channel_disable_threshold_db = 0.0f;
	uint32_t channel_disable_frames = 0;
	int channel_count = 0;
	int frames_left_in_step = 0;
	bool tagging_enabled = false;
	// Whether a bus is soloed in the current step (phase 1 sets it).
	bool solo_mode = false;

	Vector<AudioFrame> playback_mix_buffer;
	Vector<Vector<AudioFrame>> effect_scratch_buffers;
	Vector<Bus *> buses;
	HashMap<StringName, Bus *> bus_by_name;

	SafeList<AudioStreamPlaybackListNode *> playbacks;
	SafeList<CallbackItem *> mix_callbacks;
	SafeList<CallbackItem *> update_callbacks;
	SafeList<CallbackItem *> listener_changed_callbacks;
	SafeList<AudioStreamPlaybackBusDetails *> retired_bus_details;
	SafeList<AudioStreamPlaybackBusDetails *> retired_bus_details_previous;

	// Sample playbacks started on the driver and not yet stopped, with a lock
	// of its own: the operations that use it may come from any thread.
	Vector<Ref<AudioSamplePlayback>> sample_playbacks;
	BinaryMutex sample_playbacks_mutex;

	float playback_speed_scale = 1.0f;
	bool input_capture_active = false;
	int input_read_offset = 0;

	void _mix_step();
	void _mix_playbacks();
	void _mix_buses();
	Bus *_make_bus(const StringName &p_name) const;
	AudioStreamPlaybackListNode *_find_playback_list_node(const Ref<AudioStreamPlayback> &p_playback);
	// Fills a zeroed record from a map; false when a volume vector is not
	// MAX_CHANNELS_PER_BUS frames long or the map has more than six buses.
	static bool _fill_bus_details(AudioStreamPlaybackBusDetails *r_details, const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes);
	static void _delete_playback_list_node_fn(AudioStreamPlaybackListNode *p_node);
	// Hands a generated sample to the driver, after checking it.
	void register_sample(const Ref<AudioSample> &p_sample);


protected:
	static void _bind_methods();

public:
	static AudioServer *get_singleton() { return singleton; }

	// Mixing (driver thread).
	void _driver_process(int p_frames, int32_t *p_buffer);
	int get_channel_count() const;
	void resize_mix_buffers();
	AudioFrame *thread_get_channel_mix_buffer(int p_bus, int p_buffer);
	int thread_get_mix_step_frames() const { return mix_step_frames; }
	int thread_bus_index_by_name(const StringName &p_name);
	uint64_t get_driver_call_count() const { return driver_call_count; }
	uint64_t get_mixed_frame_total() const { return mixed_frames_total; }
	void add_mix_callback(AudioCallback p_callback, void *p_userdata);
	void remove_mix_callback(AudioCallback p_callback, void *p_userdata);
	void _mix_step_for_channel(AudioFrame *p_out_buf, AudioFrame *p_source_buf, AudioFrame p_vol_start, AudioFrame p_vol_final, float p_attenuation_filter_cutoff_hz, float p_highshelf_gain, AudioBiquadFilter::Processor *p_processor_l, AudioBiquadFilter::Processor *p_processor_r);

	// Playback control (any thread).
	void start_playback_stream(const Ref<AudioStreamPlayback> &p_playback, const StringName &p_bus, Vector<AudioFrame> p_volume_db_vector, float p_start_time = 0, float p_pitch_scale = 1);
	void start_playback_stream(const Ref<AudioStreamPlayback> &p_playback, const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes, float p_start_time = 0, float p_pitch_scale = 1, float p_highshelf_gain = 0, float p_attenuation_cutoff_hz = 0);
	void stop_playback_stream(const Ref<AudioStreamPlayback> &p_playback);
	void set_playback_bus_exclusive(const Ref<AudioStreamPlayback> &p_playback, const StringName &p_bus, Vector<AudioFrame> p_volumes);
	void set_playback_bus_volumes_linear(const Ref<AudioStreamPlayback> &p_playback, const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes);
	void set_playback_all_bus_volumes_linear(const Ref<AudioStreamPlayback> &p_playback, Vector<AudioFrame> p_volumes);
	void set_playback_pitch_scale(const Ref<AudioStreamPlayback> &p_playback, float p_pitch_scale);
	void set_playback_paused(const Ref<AudioStreamPlayback> &p_playback, bool p_paused);
	void set_playback_highshelf_params(const Ref<AudioStreamPlayback> &p_playback, float p_gain, float p_attenuation_cutoff_hz);
	bool is_playback_active(const Ref<AudioStreamPlayback> &p_playback);
	float get_playback_position(const Ref<AudioStreamPlayback> &p_playback);
	bool is_playback_paused(const Ref<AudioStreamPlayback> &p_playback);
	void _delete_stream_playback(const Ref<AudioStreamPlayback> &p_playback);
	void _delete_stream_playback_list_node(AudioStreamPlaybackListNode *p_node);

	// Samples played by the driver itself.
	void start_sample_playback(const Ref<AudioSamplePlayback> &p_playback);
	void stop_sample_playback(const Ref<AudioSamplePlayback> &p_playback);
	void set_sample_playback_pause(const Ref<AudioSamplePlayback> &p_playback, bool p_paused);
	bool is_sample_playback_active(const Ref<AudioSamplePlayback> &p_playback);
	double get_sample_playback_position(const Ref<AudioSamplePlayback> &p_playback);
	void update_sample_playback_pitch_scale(const Ref<AudioSamplePlayback> &p_playback, float p_pitch_scale = 0.0f);
	bool is_stream_registered_as_sample(const Ref<AudioStream> &p_stream);
	void register_stream_as_sample(const Ref<AudioStream> &p_stream);
	PlaybackType get_default_playback_type() const;

	// Lifecycle and the driver.
	virtual void init();
	virtual void finish();
	virtual void update();
	virtual void load_default_bus_layout();
	virtual void lock();
	virtual void unlock();
	virtual SpeakerMode get_speaker_mode() const;
	virtual float get_mix_rate() const;
	virtual float get_input_mix_rate() const;
	virtual float get_output_peak_db() const;
	virtual double get_output_latency() const;
	virtual double get_time_to_next_mix() const;
	virtual double get_time_since_last_mix() const;

	String get_driver_name() const;
	PackedStringArray get_output_device_list();
	String get_output_device();
	void set_output_device(const String &p_name);
	PackedStringArray get_input_device_list();
	String get_input_device();
	void set_input_device(const String &p_name);

	void set_enable_tagging_used_audio_streams(bool p_enable);

	Error set_input_device_active(bool p_is_active);
	int get_input_frames_available();
	int get_input_buffer_length_frames();
	PackedVector2Array get_input_frames(int p_frames);

	void add_listener_changed_callback(AudioCallback p_callback, void *p_userdata);
	void remove_listener_changed_callback(AudioCallback p_callback, void *p_userdata);
	void call_listener_changed_callbacks();
	void _cleanup_lists();

	// Buses.
	void set_bus_count(int p_count);
	int get_bus_count() const;
	void remove_bus(int p_index);
	void add_bus(int p_at_pos = -1);
	void move_bus(int p_bus, int p_to_pos);
	void set_bus_name(int p_bus, const String &p_name);
	String get_bus_name(int p_bus) const;
	int get_bus_index(const StringName &p_bus_name) const;
	int get_bus_channels(int p_bus) const;
	void set_bus_volume_db(int p_bus, float p_volume_db);
	float get_bus_volume_db(int p_bus) const;
	void set_bus_volume_linear(int p_bus, float p_volume_linear);
	float get_bus_volume_linear(int p_bus) const;
	void set_bus_send(int p_bus, const StringName &p_send);
	StringName get_bus_send(int p_bus) const;
	void set_bus_solo(int p_bus, bool p_enable);
	bool is_bus_solo(int p_bus) const;
	void set_bus_mute(int p_bus, bool p_enable);
	bool is_bus_mute(int p_bus) const;
	void set_bus_bypass_effects(int p_bus, bool p_enable);
	bool is_bus_bypassing_effects(int p_bus) const;
	void add_bus_effect(int p_bus, const Ref<AudioEffect> &p_effect, int p_at_pos = -1);
	void remove_bus_effect(int p_bus, int p_effect);
	int get_bus_effect_count(int p_bus);
	Ref<AudioEffect> get_bus_effect(int p_bus, int p_effect);
	Ref<AudioEffectInstance> get_bus_effect_instance(int p_bus, int p_effect, int p_channel = 0);
	void swap_bus_effects(int p_bus, int p_effect, int p_by_effect);
	void set_bus_effect_enabled(int p_bus, int p_effect, bool p_enabled);
	bool is_bus_effect_enabled(int p_bus, int p_effect) const;
	float get_bus_peak_volume_left_db(int p_bus, int p_channel) const;
	float get_bus_peak_volume_right_db(int p_bus, int p_channel) const;
	void rebuild_bus_effect_instances(int p_bus);

	void set_playback_speed_scale(float p_scale);
	float get_playback_speed_scale() const;

	// Bus layouts.
	void set_bus_layout(const Ref<AudioBusLayout> &p_bus_layout);
	Ref<AudioBusLayout> generate_bus_layout() const;

	AudioServer();
	virtual ~AudioServer();
};

VARIANT_ENUM_CAST(AudioServer::SpeakerMode);
VARIANT_ENUM_CAST(AudioServer::PlaybackType);

// The interface of a sound device. The driver owns the device, a lock and a
// thread; from that thread, holding its lock, it has the server mix frames
// through pull_from_server and hands them to the device.
class AudioDriver {
	static AudioDriver *singleton;
	uint64_t last_mix_time_usec = 0;
	int64_t last_mix_frames = 0;

protected:
	// The capture ring: two samples per frame, left then right, each holding
	// 16-bit audio in its upper half. Read and written under the driver's lock.
	Vector<int32_t> input_buffer;
	unsigned int input_position = 0;
	unsigned int input_fill_count = 0;

	int _get_configured_mix_rate();

	friend class AudioServer;

public:
	// Has the server mix p_frames frames into p_buffer; the caller holds the lock.
	void pull_from_server(int p_frames, int32_t *p_buffer, bool p_update_mix_time = true);
	// A capturing driver sizes the ring when it opens its input device, then
	// stores each captured sample under its lock.
	void init_input_buffer(int p_driver_buffer_frames);
	void input_buffer_write(int32_t p_sample);

	// The capture ring, for readers that hold the driver's lock.
	Vector<int32_t> &get_input_buffer() { return input_buffer; }
	unsigned int get_input_position() const { return input_position; }
	unsigned int get_input_size() const { return input_fill_count; }

	static AudioDriver *get_singleton();
	void set_singleton();

	virtual const char *get_name() const = 0;
	virtual Error init() = 0;
	virtual void start() = 0;
	virtual int get_mix_rate() const = 0;
	virtual int get_input_mix_rate() const { return get_mix_rate(); }
	virtual AudioServer::SpeakerMode get_speaker_mode() const = 0;
	virtual float get_output_latency() { return 0; }
	virtual void lock() = 0;
	virtual void unlock() = 0;
	virtual void finish() = 0;

	virtual PackedStringArray get_output_device_list();
	virtual String get_output_device();
	virtual void set_output_device(const String &p_name) {}

	virtual Error input_start() { return FAILED; }
	virtual Error input_stop() { return FAILED; }

	virtual PackedStringArray get_input_device_list();
	virtual String get_input_device();
	virtual void set_input_device(const String &p_name) {}

	virtual bool is_stream_registered_as_sample(const Ref<AudioStream> &p_stream) const { return false; }
	virtual void register_sample(const Ref<AudioSample> &p_sample) {}
	virtual void unregister_sample(const Ref<AudioSample> &p_sample) {}
	virtual void start_sample_playback(const Ref<AudioSamplePlayback> &p_playback);
	virtual void stop_sample_playback(const Ref<AudioSamplePlayback> &p_playback) {}
	virtual void set_sample_playback_pause(const Ref<AudioSamplePlayback> &p_playback, bool p_paused) {}
	virtual bool is_sample_playback_active(const Ref<AudioSamplePlayback> &p_playback) { return false; }
	virtual double get_sample_playback_position(const Ref<AudioSamplePlayback> &p_playback) { return 0; }
	virtual void update_sample_playback_pitch_scale(const Ref<AudioSamplePlayback> &p_playback, float p_pitch_scale = 0.0f) {}
	virtual void set_sample_playback_bus_volumes_linear(const Ref<AudioSamplePlayback> &p_playback, const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes) {}

	virtual void set_sample_bus_count(int p_count) {}
	virtual void remove_sample_bus(int p_bus) {}
	virtual void add_sample_bus(int p_at_pos = -1) {}
	virtual void move_sample_bus(int p_bus, int p_position) {}
	virtual void set_sample_bus_send(int p_bus, const StringName &p_send) {}
	virtual void set_sample_bus_volume_db(int p_bus, float p_volume_db) {}
	virtual void set_sample_bus_solo(int p_bus, bool p_enable) {}
	virtual void set_sample_bus_mute(int p_bus, bool p_enable) {}

	static AudioServer::SpeakerMode speaker_mode_for_channel_total(int p_channels);

	double get_time_since_last_mix();
	double get_time_to_next_mix();

	AudioDriver() {}
	virtual ~AudioDriver() {}
};

class AudioDriverDummy;

// The registry of drivers; the dummy driver is always the last entry.
class AudioDriverManager {
	enum {
		MAX_DRIVERS = 10
	};

	static AudioDriver *drivers[MAX_DRIVERS];
	static int driver_count;
	static AudioDriverDummy dummy_driver;

public:
	static void add_driver(AudioDriver *p_driver);
	// Takes a driver out again (its owner is going away); the others keep
	// their order and the dummy stays last.
	static void remove_driver(AudioDriver *p_driver);
	static void initialize(int p_driver);
	static int get_driver_count();
	static AudioDriver *get_driver(int p_driver);
};
