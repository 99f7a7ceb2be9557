#pragma once

// The audio server fixture with the reverb, pitch shift and spectrum analyzer
// registered, and helpers that play a list of frames on a bus and read the
// pulled output back as floats.

#include "../audio_server_fixture.h"

#include "servers/audio/effects/audio_effect_pitch_shift.h"
#include "servers/audio/effects/audio_effect_reverb.h"
#include "servers/audio/effects/audio_effect_spectrum_analyzer.h"

#include <cmath>
#include <vector>

class SpectralEffectTest : public AudioServerTest {
protected:
	void SetUp() override {
		AudioServerTest::SetUp();
		ClassDB::register_class<AudioEffectReverb>();
		ClassDB::register_class<AudioEffectReverbInstance>();
		ClassDB::register_class<AudioEffectPitchShift>();
		ClassDB::register_class<AudioEffectPitchShiftInstance>();
		ClassDB::register_class<AudioEffectSpectrumAnalyzer>();
		ClassDB::register_class<AudioEffectSpectrumAnalyzerInstance>();
	}

	// Starts p_frames on the master bus; the server fades the first step in.
	Ref<ListPlayback> spectral_play(const std::vector<AudioFrame> &p_frames) {
		Ref<ListPlayback> pb = make_playback(p_frames);
		server->start_playback_stream(pb, "Master", audio_volumes(1.0f));
		return pb;
	}

	// Pulls p_frames frames and returns them as floats (20-bit precision).
	std::vector<AudioFrame> spectral_pull(int p_frames) {
		const std::vector<int32_t> out = pull(p_frames);
		std::vector<AudioFrame> frames;
		for (int i = 0; i < p_frames; i++) {
			frames.push_back(AudioFrame(float(out[2 * i] >> 11) / 1048575.0f, float(out[2 * i + 1] >> 11) / 1048575.0f));
		}
		return frames;
	}
};

// p_count frames of sines of p_hz, left at amplitude p_left, right at p_right.
inline std::vector<AudioFrame> spectral_sine(int p_count, double p_hz, float p_left, float p_right, double p_rate = 44100.0) {
	std::vector<AudioFrame> f;
	for (int i = 0; i < p_count; i++) {
		const float s = float(sin(6.283185307179586 * p_hz * i / p_rate));
		f.push_back(AudioFrame(s * p_left, s * p_right));
	}
	return f;
}

// The amplitude of the p_hz component of p_samples (Goertzel-style DFT term).
inline double spectral_tone_level(const std::vector<float> &p_samples, double p_hz, double p_rate = 44100.0) {
	double re = 0, im = 0;
	for (size_t i = 0; i < p_samples.size(); i++) {
		const double a = 6.283185307179586 * p_hz * double(i) / p_rate;
		re += p_samples[i] * cos(a);
		im -= p_samples[i] * sin(a);
	}
	return 2.0 * sqrt(re * re + im * im) / double(p_samples.size());
}
