#pragma once

// An in-memory sound sample: encoded sample data (signed 8-bit or 16-bit PCM,
// IMA ADPCM or QOA) with its mix rate, channel layout and loop settings,
// plus the encoders that turn float samples into those layouts.

#include "core/variant/dictionary.h"
#include "servers/audio/audio_stream.h"

class AudioStreamWAV : public AudioStream {
	OVCLASS(AudioStreamWAV, AudioStream);

public:
	enum Format {
		FORMAT_8_BITS,
		FORMAT_16_BITS,
		FORMAT_IMA_ADPCM,
		FORMAT_QOA,
	};

	enum LoopMode {
		LOOP_DISABLED,
		LOOP_FORWARD,
		LOOP_PINGPONG,
		LOOP_BACKWARD,
	};

private:
	Format format = FORMAT_8_BITS;
	LoopMode loop_mode = LOOP_DISABLED;
	bool stereo = false;
	int64_t loop_begin = 0;
	int64_t loop_end = 0;
	int mix_rate = 44100;
	Vector<uint8_t> data;
	uint32_t data_bytes = 0;
	Dictionary tags;

protected:
	static void _bind_methods();

public:
	void set_data(const Vector<uint8_t> &p_data);
	Vector<uint8_t> get_data() const;
	void set_format(Format p_format);
	Format get_format() const;
	void set_loop_mode(LoopMode p_loop_mode);
	LoopMode get_loop_mode() const;
	void set_loop_begin(int p_frame);
	int get_loop_begin() const;
	void set_loop_end(int p_frame);
	int get_loop_end() const;
	void set_mix_rate(int p_hz);
	int get_mix_rate() const;
	void set_stereo(bool p_enable);
	bool is_stereo() const;
	void set_tags(const Dictionary &p_tags);
	Dictionary get_tags() const override;

	// Frames of the data in its format and layout.
	uint64_t get_frame_count() const;
	double get_length() const override;
	String get_stream_name() const override { return String(); }
	bool is_monophonic() const override { return false; }

	// IMA ADPCM of one channel: four zero bytes, then one 4-bit code per
	// sample (earlier sample in the low nibble), padded to an even count.
	static void _compress_ima_adpcm(const Vector<float> &p_data, Vector<uint8_t> &r_dst_data);
	// Both channels of interleaved stereo samples, their bytes alternating.
	static void _compress_ima_adpcm_stereo(const Vector<float> &p_data, Vector<uint8_t> &r_dst_data);
	// A whole QOA stream of p_frames frames of p_channels interleaved samples.
	static void _compress_qoa(const Vector<float> &p_data, Vector<uint8_t> &r_dst_data, uint32_t p_channels, uint32_t p_rate, uint32_t p_frames);
};

VARIANT_ENUM_CAST(AudioStreamWAV::Format);
VARIANT_ENUM_CAST(AudioStreamWAV::LoopMode);
