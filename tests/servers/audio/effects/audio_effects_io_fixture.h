#pragma once

// The pull-mode audio server of the audio tests with the capture, generator
// and record classes registered, plus helpers that play known frames on the
// master bus.

#include "../audio_server_fixture.h"

#include "scene/resources/audio_stream_wav.h"
#include "servers/audio/effects/audio_effect_capture.h"
#include "servers/audio/effects/audio_effect_record.h"
#include "servers/audio/effects/audio_stream_generator.h"

class AudioEffectsIOTest : public AudioServerTest {
protected:
	void SetUp() override {
		AudioServerTest::SetUp();
		ClassDB::register_class<AudioStream>();
		ClassDB::register_class<AudioStreamPlaybackResampled>();
		ClassDB::register_class<AudioEffectCaptureInstance>();
		ClassDB::register_class<AudioEffectCapture>();
		ClassDB::register_class<AudioStreamGenerator>();
		ClassDB::register_class<AudioStreamGeneratorPlayback>();
		ClassDB::register_class<AudioEffectRecordInstance>();
		ClassDB::register_class<AudioEffectRecord>();
		ClassDB::register_class<AudioStreamWAV>();
	}

	// Plays p_frames at full volume on the master bus.
	Ref<ListPlayback> io_play(const std::vector<AudioFrame> &p_frames) {
		Ref<ListPlayback> pb = make_playback(p_frames);
		server->start_playback_stream(pb, "Master", audio_volumes(1.0f));
		return pb;
	}

	// The frames the master bus carries at output frame p_i while io_play's
	// frames play: the server's 64-frame lookahead delays them.
	static AudioFrame io_heard(const std::vector<AudioFrame> &p_frames, int p_i) {
		const int k = p_i - 64;
		return k >= 0 && k < (int)p_frames.size() ? p_frames[k] : AudioFrame(0, 0);
	}
};
