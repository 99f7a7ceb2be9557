#pragma once

// What can be played. An AudioStream is shareable data describing a sound; it
// hands out AudioStreamPlayback objects, each with a position of its own,
// from which the mixer pulls stereo frames on the audio thread. Every virtual
// operation dispatches to an underscore hook ("_mix", "_get_length") that a
// script or native extension may supply, with a fixed default otherwise.
//
// Also here: the resampling playback base, the microphone and randomizer
// streams, and the sample records handed to drivers that play whole sounds
// themselves.

#include "core/io/resource.h"
#include "core/object/ovvirtual.h"
#include "core/os/mutex.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "servers/audio/audio_frame_pointer.h"

class AudioSample;
class AudioSamplePlayback;
class AudioStream;

class AudioStreamPlayback : public RefCounted {
	OVCLASS(AudioStreamPlayback, RefCounted);

protected:
	static void _bind_methods();

	OVVIRTUAL_REQUIRED(_start, double)
	OVVIRTUAL_REQUIRED(_stop)
	OVVIRTUAL_RC_REQUIRED(bool, _is_playing)
	OVVIRTUAL_RC(int, _get_loop_count)
	OVVIRTUAL_RC_REQUIRED(double, _get_playback_position)
	OVVIRTUAL(_seek, double)
	OVVIRTUAL_R_REQUIRED(int, _mix, OVExtensionPtr<AudioFrame>, float, int)
	OVVIRTUAL(_tag_used_streams)
	OVVIRTUAL(_set_parameter, const StringName &, const Variant &)
	OVVIRTUAL_RC(Variant, _get_parameter, const StringName &)

	// The script-facing start, seek and stop: thin wrappers over the virtuals.
	void _bound_start(double p_from_pos) { start(p_from_pos); }
	void _bound_seek(double p_time) { seek(p_time); }
	void _bound_stop() { stop(); }

public:
	virtual void start(double p_from_pos = 0.0);
	virtual void stop();
	virtual bool is_playing() const;
	virtual int get_loop_count() const;
	virtual double get_playback_position() const;
	virtual void seek(double p_time);
	virtual void tag_used_streams();
	virtual void set_parameter(const StringName &p_name, const Variant &p_value);
	virtual Variant get_parameter(const StringName &p_name) const;
	// Writes exactly p_frames frames to p_buffer; returns how many of them
	// carry sound (fewer: the stream ended inside this block).
	virtual int mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames);

	// Sample mode (drivers that play whole sounds); the base never is in it.
	virtual void set_is_sample(bool p_is_sample) {}
	virtual bool get_is_sample() const { return false; }
	virtual Ref<AudioSamplePlayback> get_sample_playback() const;
	virtual void set_sample_playback(const Ref<AudioSamplePlayback> &p_playback) {}

	// Mixes p_frames frames and returns those that carry sound as (left, right) vectors.
	PackedVector2Array mix_audio(float p_rate_scale, int p_frames);

	AudioStreamPlayback();
	~AudioStreamPlayback() override;
};

class AudioStream : public Resource {
	OVCLASS(AudioStream, Resource);

public:
	// One entry of a stream's parameter list.
	struct StreamParameter {
		PropertyInfo info;
		Variant default_value;
	};

	static constexpr int MAX_TAGGED_OFFSETS = 8;

private:
	uint64_t tag_mix_frame = 0;
	uint64_t tag_count = 0;
	float tag_offsets[MAX_TAGGED_OFFSETS] = {};

protected:
	static void _bind_methods();

	OVVIRTUAL_R_REQUIRED(Ref<AudioStreamPlayback>, _instantiate_playback)
	OVVIRTUAL_RC(String, _get_stream_name)
	OVVIRTUAL_RC(double, _get_length)
	OVVIRTUAL_RC(bool, _is_monophonic)
	OVVIRTUAL_RC(double, _get_bpm)
	OVVIRTUAL_RC(bool, _has_loop)
	OVVIRTUAL_RC(int, _get_bar_beats)
	OVVIRTUAL_RC(int, _get_beat_count)
	OVVIRTUAL_RC(Dictionary, _get_tags)
	OVVIRTUAL_R(TypedArray<Dictionary>, _get_parameter_list)

public:
	virtual Ref<AudioStreamPlayback> instantiate_playback();
	virtual String get_stream_name() const;
	virtual double get_bpm() const;
	virtual bool has_loop() const;
	virtual int get_bar_beats() const;
	virtual int get_beat_count() const;
	virtual Dictionary get_tags() const;
	virtual double get_length() const;
	virtual bool is_monophonic() const;
	virtual void get_parameter_list(List<StreamParameter> *r_parameters);

	virtual bool can_be_sampled() const { return false; }
	virtual Ref<AudioSample> generate_sample() const;
	virtual bool is_meta_stream() const { return false; }

	// Records that the stream is audible at p_offset seconds in the current
	// mix step (at most eight offsets per step). Audio thread only.
	void mark_in_use(float p_offset);
	// The record kept by mark_in_use: the step it belongs to and its offsets.
	uint64_t get_tagged_mix_frame() const { return tag_mix_frame; }
	int get_tagged_offset_count() const { return (int)tag_count; }
	float get_tagged_offset(int p_index) const { return tag_offsets[p_index]; }

	AudioStream();
	~AudioStream() override;
};

// The base of playbacks whose source runs at a rate of its own: the source
// delivers blocks of 128 frames through mix_resampled(), and mix() turns them
// into frames at the server's mix rate with Catmull-Rom interpolation.
class AudioStreamPlaybackResampled : public AudioStreamPlayback {
	OVCLASS(AudioStreamPlaybackResampled, AudioStreamPlayback);

public:
	static constexpr int FP_BITS = 16;
	static constexpr int64_t FP_LEN = int64_t(1) << FP_BITS;
	static constexpr uint64_t FP_MASK = FP_LEN - 1;
	static constexpr int INTERNAL_BUFFER_LEN = 128;
	static constexpr int CUBIC_INTERP_HISTORY = 4;

private:
	AudioFrame source_frames[INTERNAL_BUFFER_LEN + CUBIC_INTERP_HISTORY];
	int32_t block_frames_valid = -1;
	uint64_t source_position = 0;

protected:
	static void _bind_methods();

	OVVIRTUAL_R_REQUIRED(int, _mix_resampled, OVExtensionPtr<AudioFrame>, int)
	OVVIRTUAL_RC_REQUIRED(float, _get_stream_sampling_rate)

	// Primes the resampler for playback from the source's current position;
	// subclasses call it from start() after positioning the source.
	void begin_resample();

public:
	// Writes p_frames frames at the source's own rate; returns how many carry sound.
	virtual int mix_resampled(AudioFrame *p_buffer, int p_frames);
	virtual float get_stream_sampling_rate() const;

	int mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) override;

	AudioStreamPlaybackResampled();
};

class AudioStreamPlaybackMicrophone;

// Plays the captured audio input.
class AudioStreamMicrophone : public AudioStream {
	OVCLASS(AudioStreamMicrophone, AudioStream);
	friend class AudioStreamPlaybackMicrophone;

	// Playbacks are made and freed on whichever threads hold them last.
	HashSet<AudioStreamPlaybackMicrophone *> live_playbacks;
	BinaryMutex live_playbacks_mutex;

protected:
	static void _bind_methods() {}

public:
	Ref<AudioStreamPlayback> instantiate_playback() override;
	String get_stream_name() const override;
	double get_length() const override;
	bool is_monophonic() const override;

	AudioStreamMicrophone();
	~AudioStreamMicrophone() override;
};

class AudioStreamPlaybackMicrophone : public AudioStreamPlaybackResampled {
	OVCLASS(AudioStreamPlaybackMicrophone, AudioStreamPlaybackResampled);
	friend class AudioStreamMicrophone;

	bool is_active = false;
	uint32_t read_index = 0;
	Ref<AudioStreamMicrophone> owner_stream;

protected:
	static void _bind_methods() {}

public:
	int mix_resampled(AudioFrame *p_buffer, int p_frames) override;
	float get_stream_sampling_rate() const override;

	void start(double p_from_pos = 0.0) override;
	void stop() override;
	bool is_playing() const override;
	int get_loop_count() const override;
	double get_playback_position() const override;
	void seek(double p_time) override;
	void tag_used_streams() override;

	// How many microphone playbacks hold the audio input switched on.
	static int get_active_count();

	~AudioStreamPlaybackMicrophone() override;
};

class AudioStreamPlaybackRandomizer;

// A pool of child streams with weights; each new playback plays one child,
// chosen at random (optionally never the previous one) or in pool order,
// with a random pitch and volume offset.
class AudioStreamRandomizer : public AudioStream {
	OVCLASS(AudioStreamRandomizer, AudioStream);
	friend class AudioStreamPlaybackRandomizer;

public:
	enum PlaybackMode : unsigned int {
		PLAYBACK_RANDOM_NO_REPEATS,
		PLAYBACK_RANDOM,
		PLAYBACK_SEQUENTIAL,
	};

private:
	struct RandomizerEntry {
		Ref<AudioStream> stream;
		float weight = 1.0;
	};

	Vector<RandomizerEntry> audio_stream_pool;
	float random_pitch = 1.0;
	float random_volume_offset_db = 0.0;
	Ref<AudioStream> last_chosen_stream;
	PlaybackMode playback_mode = PLAYBACK_RANDOM_NO_REPEATS;
	HashSet<AudioStreamPlaybackRandomizer *> live_playbacks;
	BinaryMutex live_playbacks_mutex;

	Ref<AudioStreamPlaybackRandomizer> _new_playback();
	Ref<AudioStreamPlayback> instance_playback_random();
	Ref<AudioStreamPlayback> instance_playback_no_repeats();
	Ref<AudioStreamPlayback> instance_playback_sequential();

	// "stream_<index>/stream" and "stream_<index>/weight": the index and
	// whether it names the weight; false for any other name.
	bool _parse_entry_property(const StringName &p_name, int &r_index, bool &r_weight) const;

protected:
	static void _bind_methods();

	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	bool _property_can_revert(const StringName &p_name) const;
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const;

public:
	void add_stream(int p_index, const Ref<AudioStream> &p_stream, float p_weight = 1.0);
	void move_stream(int p_index_from, int p_index_to);
	void remove_stream(int p_index);

	void set_stream(int p_index, const Ref<AudioStream> &p_stream);
	Ref<AudioStream> get_stream(int p_index) const;
	void set_stream_probability_weight(int p_index, float p_weight);
	float get_stream_probability_weight(int p_index) const;

	void set_streams_count(int p_count);
	int get_streams_count() const;

	void set_random_pitch(float p_pitch_scale);
	float get_random_pitch() const;
	void set_random_pitch_semitones(float p_semitones);
	float get_random_pitch_semitones() const;

	void set_random_volume_offset_db(float p_volume_offset_db);
	float get_random_volume_offset_db() const;

	void set_playback_mode(PlaybackMode p_playback_mode);
	PlaybackMode get_playback_mode() const;

	Ref<AudioStreamPlayback> instantiate_playback() override;
	String get_stream_name() const override;
	double get_length() const override;
	bool is_monophonic() const override;
	bool is_meta_stream() const override { return true; }

	AudioStreamRandomizer();
	~AudioStreamRandomizer() override;
};

VARIANT_ENUM_CAST(AudioStreamRandomizer::PlaybackMode);

class AudioStreamPlaybackRandomizer : public AudioStreamPlayback {
	OVCLASS(AudioStreamPlaybackRandomizer, AudioStreamPlayback);
	friend class AudioStreamRandomizer;

	Ref<AudioStreamRandomizer> owner_stream;
	Ref<AudioStreamPlayback> chosen_playback;
	Ref<AudioStreamPlayback> active_playback;
	float drawn_pitch = 1.0;
	float drawn_gain = 1.0;

protected:
	static void _bind_methods() {}

public:
	void start(double p_from_pos = 0.0) override;
	void stop() override;
	bool is_playing() const override;
	int get_loop_count() const override;
	double get_playback_position() const override;
	void seek(double p_time) override;
	void tag_used_streams() override;
	int mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) override;

	// The child playback chosen at instantiation (null: none could be chosen).
	Ref<AudioStreamPlayback> get_chosen_playback() const { return chosen_playback; }
	float get_drawn_pitch() const { return drawn_pitch; }
	float get_drawn_gain() const { return drawn_gain; }

	~AudioStreamPlaybackRandomizer() override;
};

// A stream handed to a driver as a whole sound.
class AudioSample : public RefCounted {
	OVCLASS(AudioSample, RefCounted);

protected:
	static void _bind_methods() {}

public:
	enum LoopMode : unsigned int {
		LOOP_DISABLED,
		LOOP_FORWARD,
		LOOP_PINGPONG,
		LOOP_BACKWARD,
	};

	Ref<AudioStream> stream;
	Vector<AudioFrame> frame_data;
	int channel_count = 1;
	int mix_rate = 44100;
	int loop_mode = LOOP_DISABLED;
	int loop_begin = 0;
	int loop_end = 0;
};

// One playback of a sample, as handed to the driver.
class AudioSamplePlayback : public RefCounted {
	OVCLASS(AudioSamplePlayback, RefCounted);

protected:
	static void _bind_methods() {}

public:
	Ref<AudioStream> stream;
	Ref<AudioStreamPlayback> source_playback;
	float start_offset = 0.0f;
	float pitch = 1.0f;
	Vector<AudioFrame> bus_volumes;
	StringName bus_name;
};
