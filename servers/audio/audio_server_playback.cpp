// Playback control: operations that any thread may call without the server
// lock. They publish to the mixer through atomics and whole-record
// replacement, never by editing what the mixer reads.

#include "servers/audio/audio_server.h"

#include "servers/audio/audio_server_playback_node.h"
#include "servers/audio/audio_stream.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"

bool AudioServer::_fill_bus_details(AudioStreamPlaybackBusDetails *r_details, const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes) {
	// The record holds six entries; a larger map would write past it.
	if (p_bus_volumes.size() > MAX_BUSES_PER_PLAYBACK) {
		return false;
	}
	int idx = 0;
	for (const KeyValue<StringName, Vector<AudioFrame>> &pair : p_bus_volumes) {
		if (pair.value.size() != MAX_CHANNELS_PER_BUS) {
			return false;
		}
		r_details->bus_active[idx] = true;
		r_details->bus_names[idx] = pair.key;
		for (int channel_idx = 0; channel_idx < MAX_CHANNELS_PER_BUS; channel_idx++) {
			r_details->volumes[idx][channel_idx] = pair.value[channel_idx];
		}
		idx++;
	}
	return true;
}

void AudioServer::_delete_playback_list_node_fn(AudioStreamPlaybackListNode *p_node) {
	memdelete_notnull(p_node->previous_bus_details);
	memdelete_notnull(p_node->bus_details.load());
	p_node->stream_playback.unref();
	memdelete(p_node);
}

AudioServer::AudioStreamPlaybackListNode *AudioServer::_find_playback_list_node(const Ref<AudioStreamPlayback> &p_playback) {
	for (AudioStreamPlaybackListNode *playback_list_node : playbacks) {
		if (playback_list_node->stream_playback == p_playback) {
			return playback_list_node;
		}
	}
	return nullptr;
}

void AudioServer::start_playback_stream(const Ref<AudioStreamPlayback> &p_playback, const StringName &p_bus, Vector<AudioFrame> p_volume_db_vector, float p_start_time, float p_pitch_scale) {
	ERR_FAIL_COND(p_playback.is_null());

	HashMap<StringName, Vector<AudioFrame>> map;
	map[p_bus] = p_volume_db_vector;

	start_playback_stream(p_playback, map, p_start_time, p_pitch_scale);
}

void AudioServer::start_playback_stream(const Ref<AudioStreamPlayback> &p_playback, const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes, float p_start_time, float p_pitch_scale, float p_highshelf_gain, float p_attenuation_cutoff_hz) {
	ERR_FAIL_COND(p_playback.is_null());
	// The record holds six buses: a larger map is refused before anything starts.
	ERR_FAIL_COND(p_bus_volumes.size() > MAX_BUSES_PER_PLAYBACK);

	AudioStreamPlaybackListNode *playback_node = memnew(AudioStreamPlaybackListNode);

	// The stream starts at once, before the volumes are checked.
	playback_node->stream_playback = p_playback;
	playback_node->stream_playback->start(p_start_time);

	AudioStreamPlaybackBusDetails *new_bus_details = memnew(AudioStreamPlaybackBusDetails);
	if (!_fill_bus_details(new_bus_details, p_bus_volumes)) {
		memdelete(new_bus_details);
		memdelete(playback_node);
		ERR_FAIL();
	}

	playback_node->bus_details.store(new_bus_details, std::memory_order_release);
	playback_node->previous_bus_details = memnew(AudioStreamPlaybackBusDetails);

	playback_node->pitch_scale.store(p_pitch_scale, std::memory_order_release);
	playback_node->highshelf_gain.store(p_highshelf_gain, std::memory_order_release);
	playback_node->highshelf_cutoff_hz.store(p_attenuation_cutoff_hz, std::memory_order_release);

	for (int i = 0; i < LOOKAHEAD_FRAMES; i++) {
		playback_node->lookahead[i] = AudioFrame(0, 0);
	}

	playback_node->state.store(STATE_PLAYING, std::memory_order_release);

	playbacks.insert(playback_node);
}

void AudioServer::stop_playback_stream(const Ref<AudioStreamPlayback> &p_playback) {
	ERR_FAIL_COND(p_playback.is_null());

	if (p_playback->get_is_sample()) {
		const Ref<AudioSamplePlayback> sample_playback = p_playback->get_sample_playback();
		if (sample_playback.is_valid()) {
			AudioServer::get_singleton()->stop_sample_playback(sample_playback);
		} else {
			_delete_stream_playback(p_playback);
		}
		return;
	}

	if (!p_playback->is_playing()) {
		p_playback->stop();
	}

	AudioStreamPlaybackListNode *playback_node = _find_playback_list_node(p_playback);
	if (!playback_node) {
		return;
	}

	PlaybackNodeState new_state, old_state;
	do {
		old_state = playback_node->state.load(std::memory_order_acquire);
		if (old_state == STATE_ENDED) {
			break;
		}
		new_state = STATE_FADING_TO_STOP;
	} while (!playback_node->state.compare_exchange_strong(old_state, new_state, std::memory_order_acq_rel));
}

void AudioServer::set_playback_bus_exclusive(const Ref<AudioStreamPlayback> &p_playback, const StringName &p_bus, Vector<AudioFrame> p_volumes) {
	ERR_FAIL_COND(p_volumes.size() != MAX_CHANNELS_PER_BUS);

	HashMap<StringName, Vector<AudioFrame>> map;
	map[p_bus] = p_volumes;

	set_playback_bus_volumes_linear(p_playback, map);
}

void AudioServer::set_playback_bus_volumes_linear(const Ref<AudioStreamPlayback> &p_playback, const HashMap<StringName, Vector<AudioFrame>> &p_bus_volumes) {
	ERR_FAIL_COND(p_playback.is_null());
	ERR_FAIL_COND(p_bus_volumes.size() > MAX_BUSES_PER_PLAYBACK);

	if (p_playback->get_is_sample()) {
		const Ref<AudioSamplePlayback> sample_playback = p_playback->get_sample_playback();
		if (sample_playback.is_valid()) {
			AudioDriver::get_singleton()->set_sample_playback_bus_volumes_linear(sample_playback, p_bus_volumes);
			return;
		}
	}

	AudioStreamPlaybackListNode *playback_node = _find_playback_list_node(p_playback);
	if (!playback_node) {
		return;
	}
	AudioStreamPlaybackBusDetails *new_bus_details = memnew(AudioStreamPlaybackBusDetails);
	if (!_fill_bus_details(new_bus_details, p_bus_volumes)) {
		memdelete(new_bus_details);
		ERR_FAIL();
	}

	AudioStreamPlaybackBusDetails *old_bus_details = playback_node->bus_details.load(std::memory_order_acquire);
	while (!playback_node->bus_details.compare_exchange_strong(old_bus_details, new_bus_details, std::memory_order_acq_rel)) {
	}

	// The mixer may still hold the old record during this step: it is freed
	// two updates later.
	retired_bus_details.insert(old_bus_details);
}

void AudioServer::set_playback_all_bus_volumes_linear(const Ref<AudioStreamPlayback> &p_playback, Vector<AudioFrame> p_volumes) {
	ERR_FAIL_COND(p_playback.is_null());
	ERR_FAIL_COND(p_volumes.size() != MAX_CHANNELS_PER_BUS);

	HashMap<StringName, Vector<AudioFrame>> map;

	AudioStreamPlaybackListNode *playback_node = _find_playback_list_node(p_playback);
	if (!playback_node) {
		return;
	}
	AudioStreamPlaybackBusDetails *bus_details = playback_node->bus_details.load(std::memory_order_acquire);
	for (int bus_idx = 0; bus_idx < MAX_BUSES_PER_PLAYBACK; bus_idx++) {
		if (bus_details->bus_active[bus_idx]) {
			map[bus_details->bus_names[bus_idx]] = p_volumes;
		}
	}

	set_playback_bus_volumes_linear(p_playback, map);
}

void AudioServer::set_playback_pitch_scale(const Ref<AudioStreamPlayback> &p_playback, float p_pitch_scale) {
	ERR_FAIL_COND(p_playback.is_null());

	// Samples can be played as streams too.
	if (p_playback->get_is_sample() && p_playback->get_sample_playback().is_valid()) {
		update_sample_playback_pitch_scale(p_playback->get_sample_playback(), p_pitch_scale);
		return;
	}

	AudioStreamPlaybackListNode *playback_node = _find_playback_list_node(p_playback);
	if (!playback_node) {
		return;
	}

	playback_node->pitch_scale.store(p_pitch_scale, std::memory_order_release);
}

void AudioServer::set_playback_paused(const Ref<AudioStreamPlayback> &p_playback, bool p_paused) {
	ERR_FAIL_COND(p_playback.is_null());

	AudioStreamPlaybackListNode *playback_node = _find_playback_list_node(p_playback);
	if (!playback_node) {
		return;
	}

	PlaybackNodeState new_state, old_state;
	do {
		old_state = playback_node->state.load(std::memory_order_acquire);
		new_state = p_paused ? STATE_FADING_TO_PAUSE : STATE_PLAYING;
		if (!p_paused && old_state == STATE_PLAYING) {
			return; // No reason to resume a playing playback.
		}
		if (p_paused && (old_state == STATE_PAUSED || old_state == STATE_FADING_TO_PAUSE)) {
			return; // Already paused or pausing.
		}
	} while (!playback_node->state.compare_exchange_strong(old_state, new_state, std::memory_order_acq_rel));
}

void AudioServer::set_playback_highshelf_params(const Ref<AudioStreamPlayback> &p_playback, float p_gain, float p_attenuation_cutoff_hz) {
	ERR_FAIL_COND(p_playback.is_null());

	AudioStreamPlaybackListNode *playback_node = _find_playback_list_node(p_playback);
	if (!playback_node) {
		return;
	}

	playback_node->highshelf_cutoff_hz.store(p_attenuation_cutoff_hz, std::memory_order_release);
	playback_node->highshelf_gain.store(p_gain, std::memory_order_release);
}

bool AudioServer::is_playback_active(const Ref<AudioStreamPlayback> &p_playback) {
	ERR_FAIL_COND_V(p_playback.is_null(), false);

	if (p_playback->get_is_sample()) {
		const Ref<AudioSamplePlayback> sample_playback = p_playback->get_sample_playback();
		if (sample_playback.is_null()) {
			return false;
		}
		MutexLock guard(sample_playbacks_mutex);
		return sample_playbacks.find(sample_playback) >= 0;
	}

	AudioStreamPlaybackListNode *playback_node = _find_playback_list_node(p_playback);
	if (!playback_node) {
		return false;
	}

	return playback_node->state.load(std::memory_order_acquire) == STATE_PLAYING;
}

float AudioServer::get_playback_position(const Ref<AudioStreamPlayback> &p_playback) {
	ERR_FAIL_COND_V(p_playback.is_null(), 0);

	// Samples can be played as streams too.
	if (p_playback->get_is_sample() && p_playback->get_sample_playback().is_valid()) {
		return get_sample_playback_position(p_playback->get_sample_playback());
	}

	AudioStreamPlaybackListNode *playback_node = _find_playback_list_node(p_playback);
	if (!playback_node) {
		return 0;
	}

	return playback_node->stream_playback->get_playback_position();
}

bool AudioServer::is_playback_paused(const Ref<AudioStreamPlayback> &p_playback) {
	ERR_FAIL_COND_V(p_playback.is_null(), false);

	AudioStreamPlaybackListNode *playback_node = _find_playback_list_node(p_playback);
	if (!playback_node) {
		return false;
	}

	const PlaybackNodeState state = playback_node->state.load(std::memory_order_acquire);
	return state == STATE_PAUSED || state == STATE_FADING_TO_PAUSE;
}

void AudioServer::_delete_stream_playback(const Ref<AudioStreamPlayback> &p_playback) {
	ERR_FAIL_COND(p_playback.is_null());

	AudioStreamPlaybackListNode *playback_node = _find_playback_list_node(p_playback);
	if (playback_node) {
		_delete_stream_playback_list_node(playback_node);
	}
}

void AudioServer::_delete_stream_playback_list_node(AudioStreamPlaybackListNode *p_playback_node) {
	playbacks.erase(p_playback_node, &_delete_playback_list_node_fn);
}

void AudioServer::start_sample_playback(const Ref<AudioSamplePlayback> &p_playback) {
	ERR_FAIL_COND_MSG(p_playback.is_null(), "Parameter p_playback is null.");
	AudioDriver::get_singleton()->start_sample_playback(p_playback);
	MutexLock guard(sample_playbacks_mutex);
	sample_playbacks.push_back(p_playback);
}

void AudioServer::stop_sample_playback(const Ref<AudioSamplePlayback> &p_playback) {
	ERR_FAIL_COND_MSG(p_playback.is_null(), "Parameter p_playback is null.");
	{
		MutexLock guard(sample_playbacks_mutex);
		const int64_t index = sample_playbacks.find(p_playback);
		if (index < 0) {
			return;
		}
		sample_playbacks.remove_at(index);
	}
	AudioDriver::get_singleton()->stop_sample_playback(p_playback);
	if (p_playback->source_playback.is_valid()) {
		// Held here: the stop below may release the record's own reference.
		const Ref<AudioStreamPlayback> source_playback = p_playback->source_playback;
		source_playback->set_sample_playback(nullptr);
		stop_playback_stream(source_playback);
	}
}

void AudioServer::set_sample_playback_pause(const Ref<AudioSamplePlayback> &p_playback, bool p_paused) {
	ERR_FAIL_COND_MSG(p_playback.is_null(), "Parameter p_playback is null.");
	AudioDriver::get_singleton()->set_sample_playback_pause(p_playback, p_paused);
}

bool AudioServer::is_sample_playback_active(const Ref<AudioSamplePlayback> &p_playback) {
	ERR_FAIL_COND_V_MSG(p_playback.is_null(), false, "Parameter p_playback is null.");
	MutexLock guard(sample_playbacks_mutex);
	return sample_playbacks.find(p_playback) >= 0;
}

double AudioServer::get_sample_playback_position(const Ref<AudioSamplePlayback> &p_playback) {
	ERR_FAIL_COND_V_MSG(p_playback.is_null(), false, "Parameter p_playback is null.");
	return AudioDriver::get_singleton()->get_sample_playback_position(p_playback);
}

void AudioServer::update_sample_playback_pitch_scale(const Ref<AudioSamplePlayback> &p_playback, float p_pitch_scale) {
	ERR_FAIL_COND_MSG(p_playback.is_null(), "Parameter p_playback is null.");
	AudioDriver::get_singleton()->update_sample_playback_pitch_scale(p_playback, p_pitch_scale);
}

bool AudioServer::is_stream_registered_as_sample(const Ref<AudioStream> &p_stream) {
	ERR_FAIL_COND_V_MSG(p_stream.is_null(), false, "Parameter p_stream is null.");
	return AudioDriver::get_singleton()->is_stream_registered_as_sample(p_stream);
}

void AudioServer::register_stream_as_sample(const Ref<AudioStream> &p_stream) {
	ERR_FAIL_COND_MSG(p_stream.is_null(), "Parameter p_stream is null.");
	ERR_FAIL_COND_MSG(!(p_stream->can_be_sampled()), "Parameter p_stream cannot be sampled.");
	Ref<AudioSample> sample = p_stream->generate_sample();
	register_sample(sample);
}

void AudioServer::register_sample(const Ref<AudioSample> &p_sample) {
	ERR_FAIL_COND_MSG(p_sample.is_null(), "Parameter p_sample is null.");
	ERR_FAIL_COND_MSG(p_sample->stream.is_null(), "Parameter p_sample->stream is null.");
	ERR_FAIL_COND_MSG(!(p_sample->stream->can_be_sampled()), "Parameter p_stream cannot be sampled.");
	AudioDriver::get_singleton()->register_sample(p_sample);
}

AudioServer::PlaybackType AudioServer::get_default_playback_type() const {
	const int playback_type = GLOBAL_GET_CACHED(int, "audio/general/default_playback_type");
	ERR_FAIL_COND_V_MSG(
			playback_type < 0 || playback_type >= PlaybackType::PLAYBACK_TYPE_MAX,
			PlaybackType::PLAYBACK_TYPE_STREAM,
			vformat("Project settings value (%s) for \"audio/general/default_playback_type\" is not supported", playback_type));

	switch (playback_type) {
		case 1: {
			return PlaybackType::PLAYBACK_TYPE_SAMPLE;
		} break;
		default: {
			return PlaybackType::PLAYBACK_TYPE_STREAM;
		} break;
	}
}
