#pragma once

// The audio server fixture with the gain, pan, stereo width, distortion,
// compressor and limiter effects registered, and helpers that play frames on a
// bus through an effect and read the pulled output back as floats.

#include "../audio_server_fixture.h"

#include "servers/audio/effects/audio_effect_amplify.h"
#include "servers/audio/effects/audio_effect_compressor.h"
#include "servers/audio/effects/audio_effect_distortion.h"
#include "servers/audio/effects/audio_effect_hard_limiter.h"
#include "servers/audio/effects/audio_effect_limiter.h"
#include "servers/audio/effects/audio_effect_panner.h"
#include "servers/audio/effects/audio_effect_stereo_enhance.h"

#include <cmath>
#include <vector>

class DynamicsEffectTest : public AudioServerTest {
protected:
	// One mix step of silence comes first: the server fades a new playback in
	// over its first step, so the frames under test all play at full volume.
	// A playback reaches the buses AudioServer::LOOKAHEAD_FRAMES late, so the
	// silence in the stream is shorter by that much. Silence after the frames
	// keeps the fade at a stream's end away from them.
	static constexpr int LEAD_IN = 512;
	static constexpr int TAIL = 2 * 512;

	Ref<ListPlayback> dynamics_current;

	void SetUp() override {
		AudioServerTest::SetUp();
		ClassDB::register_class<AudioEffectAmplify>();
		ClassDB::register_class<AudioEffectAmplifyInstance>();
		ClassDB::register_class<AudioEffectPanner>();
		ClassDB::register_class<AudioEffectPannerInstance>();
		ClassDB::register_class<AudioEffectStereoEnhance>();
		ClassDB::register_class<AudioEffectStereoEnhanceInstance>();
		ClassDB::register_class<AudioEffectDistortion>();
		ClassDB::register_class<AudioEffectDistortionInstance>();
		ClassDB::register_class<AudioEffectCompressor>();
		ClassDB::register_class<AudioEffectCompressorInstance>();
		ClassDB::register_class<AudioEffectLimiter>();
		ClassDB::register_class<AudioEffectLimiterInstance>();
		ClassDB::register_class<AudioEffectHardLimiter>();
		ClassDB::register_class<AudioEffectHardLimiterInstance>();
	}

	// Starts p_frames, after the lead-in, on bus p_bus.
	Ref<ListPlayback> dynamics_play(const std::vector<AudioFrame> &p_frames, const StringName &p_bus = "Master") {
		std::vector<AudioFrame> frames(LEAD_IN - AudioServer::LOOKAHEAD_FRAMES, AudioFrame(0, 0));
		frames.insert(frames.end(), p_frames.begin(), p_frames.end());
		frames.insert(frames.end(), TAIL, AudioFrame(0, 0));
		Ref<ListPlayback> pb = make_playback(frames);
		server->start_playback_stream(pb, p_bus, audio_volumes(1.0f));
		return pb;
	}

	// Pulls p_frames frames and returns them as floats (20-bit precision).
	std::vector<AudioFrame> dynamics_pull(int p_frames) {
		const std::vector<int32_t> out = pull(p_frames);
		const int spf = samples_per_frame();
		std::vector<AudioFrame> frames;
		for (int i = 0; i < p_frames; i++) {
			frames.push_back(AudioFrame(float(out[spf * i] >> 11) / 1048575.0f, float(out[spf * i + 1] >> 11) / 1048575.0f));
		}
		return frames;
	}

	// Plays p_input through p_effect on the master bus and returns as many
	// output frames (rounded up to whole mix steps), the lead-in left out.
	// A run after another one first stops and drains the earlier playback and
	// takes its effect off the bus.
	std::vector<AudioFrame> dynamics_run(const Ref<AudioEffect> &p_effect, const std::vector<AudioFrame> &p_input) {
		if (dynamics_current.is_valid()) {
			server->stop_playback_stream(dynamics_current);
			dynamics_pull(2 * 512);
			while (server->get_bus_effect_count(0) > 0) {
				server->remove_bus_effect(0, 0);
			}
		}
		server->add_bus_effect(0, p_effect);
		dynamics_current = dynamics_play(p_input);
		dynamics_pull(LEAD_IN);
		const int steps = ((int)p_input.size() + 511) / 512;
		return dynamics_pull(steps * 512);
	}

	static std::vector<AudioFrame> dynamics_constant(int p_count, AudioFrame p_frame) {
		return std::vector<AudioFrame>(p_count, p_frame);
	}

	static std::vector<AudioFrame> dynamics_sine(int p_count, double p_hz, float p_amplitude, double p_rate = 44100.0) {
		std::vector<AudioFrame> f;
		for (int i = 0; i < p_count; i++) {
			const float v = p_amplitude * (float)sin(2.0 * M_PI * p_hz * i / p_rate);
			f.push_back(AudioFrame(v, v));
		}
		return f;
	}

	// The largest left magnitude over frames [p_from, p_to).
	static float dynamics_peak(const std::vector<AudioFrame> &p_frames, int p_from, int p_to) {
		float peak = 0.0f;
		for (int i = p_from; i < p_to; i++) {
			peak = std::max(peak, fabsf(p_frames[i].left));
		}
		return peak;
	}
};

// Output samples carry 20 bits; this is one step and a bit.
constexpr float DYNAMICS_EPS = 2e-6f;
