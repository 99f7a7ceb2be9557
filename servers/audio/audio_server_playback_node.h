#pragma once

// The record of one stream being mixed. Only the server's sources (and the
// tests of the mixer) include this header.

#include "servers/audio/audio_biquad_filter.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/audio_stream.h"

struct AudioServer::AudioStreamPlaybackListNode {
	// Published to the mixer with release stores; the mixer reads them with
	// acquire loads once per step.
	std::atomic<float> pitch_scale{ 0.0f };
	std::atomic<float> highshelf_gain{ 0.0f };
	std::atomic<float> highshelf_cutoff_hz{ 0.0f };
	// Two per channel pair, left then right; the mixer's own.
	AudioBiquadFilter::Processor filter_processors[8];

	Ref<AudioStreamPlayback> stream_playback;

	// Control threads change it only by compare-and-exchange.
	std::atomic<PlaybackNodeState> state{ STATE_ENDED };

	// Replaced whole; never edited once published.
	std::atomic<AudioStreamPlaybackBusDetails *> bus_details{ nullptr };
	// What the last step used; the mixer's own.
	AudioStreamPlaybackBusDetails *previous_bus_details = nullptr;

	AudioFrame lookahead[LOOKAHEAD_FRAMES];
};
