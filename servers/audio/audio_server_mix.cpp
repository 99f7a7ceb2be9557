// The mixing pipeline: 512-frame steps on the driver's thread.

#include "servers/audio/audio_server.h"

#include "servers/audio/audio_effect.h"
#include "servers/audio/audio_server_playback_node.h"

#include "core/error/error_macros.h"

#include <cmath>
#include <cstring>

// Clamped to [-1, 1], scaled to 20 bits, truncated, then shifted into the top
// of a signed 32-bit sample; full scale is +-2147481600 and NaN gives 0.
static _FORCE_INLINE_ int32_t _audio_sample_to_driver(float p_sample) {
	if (std::isnan(p_sample)) {
		return 0;
	}
	if (p_sample > 1.0f) {
		p_sample = 1.0f;
	} else if (p_sample < -1.0f) {
		p_sample = -1.0f;
	}
	const int32_t v = int32_t(p_sample * 1048575.0f);
	// |v| < 2^20, so the product is sign(v) * (|v| << 11) without overflow.
	return v * 2048;
}

void AudioServer::_driver_process(int p_frames, int32_t *p_buffer) {
	driver_call_count++;
	if (get_channel_count() != channel_count) {
		resize_mix_buffers();
	}

	int todo = p_frames;

	ERR_FAIL_COND_MSG(buses.is_empty() && todo, "AudioServer bus count is less than 1.");

	while (todo > 0) {
		if (frames_left_in_step <= 0) {
			_mix_step();
			if (frames_left_in_step <= 0) {
				// No step could be mixed (the server was never initialised):
				// the rest of the request is silence, and the loop ends.
				memset(p_buffer, 0, sizeof(int32_t) * (size_t)todo * channel_count * 2);
				return;
			}
		}

		const int to_copy = MIN(frames_left_in_step, todo);
		const int from = mix_step_frames - frames_left_in_step;

		Bus *master = buses[0];
		const int cs = master->channels.size();

		for (int k = 0; k < cs; k++) {
			int32_t *dst = p_buffer + k * 2;
			if (master->channels[k].active) {
				const AudioFrame *buf = master->channels[k].buffer.ptr() + from;
				for (int j = 0; j < to_copy; j++) {
					dst[j * cs * 2] = _audio_sample_to_driver(buf[j].left);
					dst[j * cs * 2 + 1] = _audio_sample_to_driver(buf[j].right);
				}
			} else {
				for (int j = 0; j < to_copy; j++) {
					dst[j * cs * 2] = 0;
					dst[j * cs * 2 + 1] = 0;
				}
			}
		}

		todo -= to_copy;
		frames_left_in_step -= to_copy;
		p_buffer += (size_t)to_copy * cs * 2;
	}
}

void AudioServer::_mix_step() {
	if (mix_step_frames == 0 || buses.is_empty()) {
		return;
	}

	_mix_playbacks();
	_mix_buses();

	mixed_frames_total += mix_step_frames;
	frames_left_in_step = mix_step_frames;
}

// The bus that p_bus sends to: the bus named by its send when that bus comes
// earlier in the list, else the master bus. Index caches of the buses before
// p_bus are fresh when this runs.
static _FORCE_INLINE_ AudioServer::Bus *_send_target(const HashMap<StringName, AudioServer::Bus *> &p_bus_by_name, const Vector<AudioServer::Bus *> &p_buses, AudioServer::Bus *p_bus) {
	AudioServer::Bus *const *target = p_bus_by_name.getptr(p_bus->send);
	if (target && (*target)->index_cache < p_bus->index_cache && p_buses[(*target)->index_cache] == *target) {
		return *target;
	}
	return p_buses[0];
}

void AudioServer::_mix_playbacks() {
	const int B = mix_step_frames;

	// Phase 1: solo chains.
	solo_mode = false;
	for (int i = 0; i < buses.size(); i++) {
		Bus *bus = buses[i];
		bus->index_cache = i;
		for (int k = 0; k < bus->channels.size(); k++) {
			bus->channels.write[k].written_this_step = false;
		}

		if (bus->solo) {
			solo_mode = true;
			bus->in_solo_chain = true;
			while (bus != buses[0]) {
				bus = _send_target(bus_by_name, buses, bus);
				bus->in_solo_chain = true;
			}
		} else {
			bus->in_solo_chain = false;
		}
	}

	// Phase 2: callbacks.
	for (CallbackItem *ci : mix_callbacks) {
		ci->callback(ci->user_data);
	}

	// Phase 3: playbacks, newest first.
	for (AudioStreamPlaybackListNode *playback : playbacks) {
		const PlaybackNodeState state = playback->state.load(std::memory_order_acquire);
		if (state == STATE_PAUSED) {
			continue;
		}
		if (playback->stream_playback->get_is_sample()) {
			continue; // The driver plays it.
		}

		AudioStreamPlaybackBusDetails *bus_details_ptr = playback->bus_details.load(std::memory_order_acquire);
		if (bus_details_ptr == nullptr) {
			// Only this playback is skipped; the step goes on.
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"bus_details_ptr\" is null.");
			continue;
		}

		const bool fading_out = state == STATE_FADING_TO_STOP || state == STATE_FADING_TO_PAUSE;

		AudioFrame *buf = playback_mix_buffer.ptrw();
		memcpy(buf, playback->lookahead, sizeof(AudioFrame) * LOOKAHEAD_FRAMES);

		int mixed_frames = playback->stream_playback->mix(buf + LOOKAHEAD_FRAMES, playback->pitch_scale.load(std::memory_order_acquire), B);

		if (tagging_enabled && playback->stream_playback->is_playing()) {
			playback->stream_playback->tag_used_streams();
		}

		if (mixed_frames == B) {
			memcpy(playback->lookahead, buf + B, sizeof(AudioFrame) * LOOKAHEAD_FRAMES);
		} else {
			// The stream ended: its last frames fade instead of stopping dead.
			mixed_frames = CLAMP(mixed_frames, 0, B);
			float mult = 1.0f;
			for (int i = mixed_frames; i < B; i++) {
				mult *= 0.94f;
				buf[i] *= mult;
			}
			playback->state.store(STATE_ENDED, std::memory_order_release);
		}

		AudioStreamPlaybackBusDetails bus_details = *bus_details_ptr;
		AudioStreamPlaybackBusDetails *prev = playback->previous_bus_details;
		const float cutoff = playback->highshelf_cutoff_hz.load(std::memory_order_acquire);
		const float gain = playback->highshelf_gain.load(std::memory_order_acquire);

		for (int idx = 0; idx < MAX_BUSES_PER_PLAYBACK; idx++) {
			if (!bus_details.bus_active[idx]) {
				continue;
			}
			const int bus_idx = thread_bus_index_by_name(bus_details.bus_names[idx]);

			int prev_idx = -1;
			for (int search_idx = 0; search_idx < MAX_BUSES_PER_PLAYBACK; search_idx++) {
				if (prev->bus_active[search_idx] && prev->bus_names[search_idx] == bus_details.bus_names[idx]) {
					prev_idx = search_idx;
					break;
				}
			}

			for (int channel_idx = 0; channel_idx < channel_count; channel_idx++) {
				AudioFrame *channel_buf = thread_get_channel_mix_buffer(bus_idx, channel_idx);
				if (fading_out) {
					bus_details.volumes[idx][channel_idx] = AudioFrame(0, 0);
				}
				const AudioFrame channel_vol = bus_details.volumes[idx][channel_idx];
				const AudioFrame prev_channel_vol = prev_idx >= 0 ? prev->volumes[prev_idx][channel_idx] : channel_vol;
				if (channel_buf) {
					_mix_step_for_channel(channel_buf, buf, prev_channel_vol, channel_vol, cutoff, gain, &playback->filter_processors[channel_idx * 2], &playback->filter_processors[channel_idx * 2 + 1]);
				}
			}
		}

		// Fade out of the buses that the playback has left.
		for (int prev_idx = 0; prev_idx < MAX_BUSES_PER_PLAYBACK; prev_idx++) {
			if (!prev->bus_active[prev_idx]) {
				continue;
			}
			bool found = false;
			for (int idx = 0; idx < MAX_BUSES_PER_PLAYBACK; idx++) {
				if (bus_details.bus_names[idx] == prev->bus_names[prev_idx]) {
					found = true;
					break;
				}
			}
			if (found) {
				continue;
			}
			const int bus_idx = thread_bus_index_by_name(prev->bus_names[prev_idx]);
			for (int channel_idx = 0; channel_idx < channel_count; channel_idx++) {
				AudioFrame *channel_buf = thread_get_channel_mix_buffer(bus_idx, channel_idx);
				if (channel_buf) {
					_mix_step_for_channel(channel_buf, buf, prev->volumes[prev_idx][channel_idx], AudioFrame(0, 0), cutoff, gain, &playback->filter_processors[channel_idx * 2], &playback->filter_processors[channel_idx * 2 + 1]);
				}
			}
		}

		*prev = bus_details;

		switch (playback->state.load(std::memory_order_acquire)) {
			case STATE_FADING_TO_STOP:
			case STATE_ENDED:
				playbacks.erase(playback, &AudioServer::_delete_playback_list_node_fn);
				break;
			case STATE_FADING_TO_PAUSE: {
				// A state set by a control operation since the read stays.
				PlaybackNodeState expected = STATE_FADING_TO_PAUSE;
				playback->state.compare_exchange_strong(expected, STATE_PAUSED, std::memory_order_acq_rel);
			} break;
			default:
				break;
		}
	}
}

void AudioServer::_mix_buses() {
	const int B = mix_step_frames;

	// Phase 4: buses, last to first, each sending into an earlier one.
	for (int i = buses.size() - 1; i >= 0; i--) {
		Bus *bus = buses[i];
		const int cs = bus->channels.size();

		for (int k = 0; k < cs; k++) {
			Bus::Channel &ch = bus->channels.write[k];
			if (ch.active && !ch.written_this_step) {
				AudioFrame *buf = ch.buffer.ptrw();
				for (int j = 0; j < B; j++) {
					buf[j] = AudioFrame(0, 0);
				}
			}
		}

		if (!bus->bypass_effects) {
			for (int j = 0; j < bus->effects.size(); j++) {
				if (!bus->effects[j].enabled) {
					continue;
				}

				bool processed[MAX_CHANNELS_PER_BUS] = {};
				for (int k = 0; k < cs && k < MAX_CHANNELS_PER_BUS; k++) {
					Bus::Channel &ch = bus->channels.write[k];
					if (j >= ch.effect_instances.size() || ch.effect_instances[j].is_null()) {
						continue;
					}
					AudioEffectInstance *fx = ch.effect_instances[j].ptr();
					if (!(ch.active || fx->process_silence())) {
						continue;
					}
					fx->process(ch.buffer.ptr(), effect_scratch_buffers.write[k].ptrw(), B);
					processed[k] = true;
				}

				// The channels now hold the effect's output.
				for (int k = 0; k < cs && k < MAX_CHANNELS_PER_BUS; k++) {
					if (processed[k]) {
						SWAP(bus->channels.write[k].buffer, effect_scratch_buffers.write[k]);
					}
				}
			}
		}

		Bus *send = i > 0 ? _send_target(bus_by_name, buses, bus) : nullptr;

		for (int k = 0; k < cs; k++) {
			Bus::Channel &ch = bus->channels.write[k];
			if (!ch.active) {
				ch.peak_volume_db = AudioFrame(-200, -200);
				continue;
			}

			float volume = expf(bus->volume_db * 0.115129255f);
			if (solo_mode) {
				if (!bus->in_solo_chain) {
					volume = 0.0f;
				}
			} else if (bus->mute) {
				volume = 0.0f;
			}

			AudioFrame peak = AudioFrame(0, 0);
			AudioFrame *buf = ch.buffer.ptrw();
			for (int j = 0; j < B; j++) {
				buf[j] *= volume;
				const float l = fabsf(buf[j].left);
				if (l > peak.left) {
					peak.left = l;
				}
				const float r = fabsf(buf[j].right);
				if (r > peak.right) {
					peak.right = r;
				}
			}

			ch.peak_volume_db = AudioFrame(logf(peak.left + 1e-10f) * 8.685889f, logf(peak.right + 1e-10f) * 8.685889f);

			if (!ch.written_this_step) {
				if (MAX(peak.left, peak.right) > expf(channel_disable_threshold_db * 0.115129255f)) {
					ch.last_mix_with_audio = mixed_frames_total;
				} else if (uint64_t(mixed_frames_total - ch.last_mix_with_audio) > channel_disable_frames) {
					ch.active = false;
					continue;
				}
			}

			if (send) {
				AudioFrame *target_buf = thread_get_channel_mix_buffer(send->index_cache, k);
				if (target_buf) {
					for (int j = 0; j < B; j++) {
						target_buf[j] += buf[j];
					}
				}
			}
		}
	}
}

void AudioServer::_mix_step_for_channel(AudioFrame *p_out_buf, AudioFrame *p_source_buf, AudioFrame p_vol_start, AudioFrame p_vol_final, float p_attenuation_filter_cutoff_hz, float p_highshelf_gain, AudioBiquadFilter::Processor *p_processor_l, AudioBiquadFilter::Processor *p_processor_r) {
	const int B = mix_step_frames;
	if (p_highshelf_gain != 0) {
		ERR_FAIL_NULL(p_processor_l);
		ERR_FAIL_NULL(p_processor_r);

		AudioBiquadFilter filter;
		filter.set_mode(AudioBiquadFilter::HIGH_SHELF);
		filter.set_sampling_rate(AudioServer::get_singleton()->get_mix_rate());
		filter.set_cutoff(p_attenuation_filter_cutoff_hz);
		filter.set_resonance(1);
		filter.set_stage_count(1);
		filter.set_gain(p_highshelf_gain);

		AudioBiquadFilter::Processor *processor_l = p_processor_l;
		AudioBiquadFilter::Processor *processor_r = p_processor_r;

		// A playback that starts from silence starts with a clean history.
		const bool is_just_started = p_vol_start.left == 0 && p_vol_start.right == 0;
		processor_l->set_filter(&filter, is_just_started);
		processor_l->update_coefficients(B);
		processor_r->set_filter(&filter, is_just_started);
		processor_r->update_coefficients(B);

		for (int i = 0; i < B; i++) {
			const float t = float(i) / float(B);
			AudioFrame mixed = (p_vol_final * t + p_vol_start * (1.0f - t)) * p_source_buf[i];
			processor_l->filter_sample_ramped(mixed.left);
			processor_r->filter_sample_ramped(mixed.right);
			p_out_buf[i] += mixed;
		}
	} else {
		for (int i = 0; i < B; i++) {
			const float t = float(i) / float(B);
			p_out_buf[i] += (p_vol_final * t + p_vol_start * (1.0f - t)) * p_source_buf[i];
		}
	}
}

int AudioServer::get_channel_count() const {
	switch (get_speaker_mode()) {
		case SPEAKER_MODE_STEREO:
			return 1;
		case SPEAKER_SURROUND_31:
			return 2;
		case SPEAKER_SURROUND_51:
			return 3;
		case SPEAKER_SURROUND_71:
			return 4;
		default:
			ERR_FAIL_V(1);
	}
}

void AudioServer::resize_mix_buffers() {
	lock();
	channel_count = get_channel_count();

	effect_scratch_buffers.resize(channel_count);
	for (int i = 0; i < channel_count; i++) {
		effect_scratch_buffers.write[i].resize(mix_step_frames);
	}

	playback_mix_buffer.resize(mix_step_frames + LOOKAHEAD_FRAMES);

	for (int i = 0; i < buses.size(); i++) {
		buses[i]->channels.resize(channel_count);
		for (int j = 0; j < channel_count; j++) {
			buses[i]->channels.write[j].buffer.resize(mix_step_frames);
		}
		rebuild_bus_effect_instances(i);
	}
	unlock();
}

AudioFrame *AudioServer::thread_get_channel_mix_buffer(int p_bus, int p_buffer) {
	ERR_FAIL_INDEX_V(p_bus, buses.size(), nullptr);
	ERR_FAIL_INDEX_V(p_buffer, buses[p_bus]->channels.size(), nullptr);

	Bus::Channel &ch = buses[p_bus]->channels.write[p_buffer];
	AudioFrame *data = ch.buffer.ptrw();

	if (!ch.written_this_step) {
		// The first write of the step starts from silence.
		ch.written_this_step = true;
		ch.active = true;
		ch.last_mix_with_audio = mixed_frames_total;
		for (uint32_t i = 0; i < mix_step_frames; i++) {
			data[i] = AudioFrame(0, 0);
		}
	}

	return data;
}

int AudioServer::thread_bus_index_by_name(const StringName &p_name) {
	Bus *const *bus = bus_by_name.getptr(p_name);
	if (!bus) {
		return 0;
	}
	return (*bus)->index_cache;
}
