#include "servers/audio/audio_driver_dummy.h"

#include "core/error/error_macros.h"
#include "core/os/os.h"

#include <cstring>

AudioDriverDummy *AudioDriverDummy::singleton = nullptr;

Error AudioDriverDummy::init() {
	active.clear();
	stop_requested.clear();
	if (mix_block) {
		memdelete_arr(mix_block);
		mix_block = nullptr;
	}

	if (mix_rate == -1) {
		mix_rate = _get_configured_mix_rate();
	}

	samples_per_frame = get_samples_per_frame();
	mix_block = memnew_arr(int32_t, (size_t)block_frames * samples_per_frame);

	if (use_threads) {
		thread.start(AudioDriverDummy::thread_func, this);
	}

	return OK;
}

void AudioDriverDummy::thread_func(void *p_udata) {
	AudioDriverDummy *ad = static_cast<AudioDriverDummy *>(p_udata);
	if (ad->stop_requested.is_set()) {
		return;
	}

	const uint64_t usdelay = (uint64_t)((float(ad->block_frames) / float(ad->mix_rate)) * 1000000.0f);

	while (true) {
		if (ad->active.is_set()) {
			ad->lock();
			ad->pull_from_server(ad->block_frames, ad->mix_block);
			ad->unlock();
		}
		OS::get_singleton()->delay_usec(usdelay);
		if (ad->stop_requested.is_set()) {
			break;
		}
	}
}

void AudioDriverDummy::start() {
	active.set();
}

int AudioDriverDummy::get_mix_rate() const {
	return mix_rate;
}

AudioServer::SpeakerMode AudioDriverDummy::get_speaker_mode() const {
	return speaker_mode;
}

void AudioDriverDummy::lock() {
	mutex.lock();
}

void AudioDriverDummy::unlock() {
	mutex.unlock();
}

void AudioDriverDummy::set_use_threads(bool p_use_threads) {
	use_threads = p_use_threads;
}

void AudioDriverDummy::set_speaker_mode(AudioServer::SpeakerMode p_mode) {
	speaker_mode = p_mode;
}

void AudioDriverDummy::set_mix_rate(int p_rate) {
	mix_rate = p_rate;
}

uint32_t AudioDriverDummy::get_channels() const {
	switch (speaker_mode) {
		case AudioServer::SPEAKER_MODE_STEREO:
			return 1;
		case AudioServer::SPEAKER_SURROUND_31:
			return 2;
		case AudioServer::SPEAKER_SURROUND_51:
			return 3;
		case AudioServer::SPEAKER_SURROUND_71:
			return 4;
	}
	return 1;
}

void AudioDriverDummy::mix_audio(int p_frames, int32_t *p_buffer) {
	ERR_FAIL_COND(!active.is_set()); // Not started.
	ERR_FAIL_COND(use_threads == true); // The thread mixes on its own.

	int todo = p_frames;
	while (todo > 0) {
		const int to_mix = MIN((int)block_frames, todo);
		lock();
		pull_from_server(to_mix, mix_block);
		unlock();
		memcpy(p_buffer, mix_block, sizeof(int32_t) * (size_t)to_mix * samples_per_frame);
		p_buffer += (size_t)to_mix * samples_per_frame;
		todo -= to_mix;
	}
}

void AudioDriverDummy::finish() {
	// A finished driver mixes no more: mix_audio then reports instead of
	// reading the freed block.
	active.clear();
	if (use_threads) {
		stop_requested.set();
		if (thread.is_started()) {
			thread.wait_to_finish();
		}
	}

	if (mix_block) {
		memdelete_arr(mix_block);
		mix_block = nullptr;
	}
}

AudioDriverDummy::AudioDriverDummy() {
	// The first instance is the registry's; later ones never replace it.
	if (singleton == nullptr) {
		singleton = this;
	}
}

AudioDriverDummy::~AudioDriverDummy() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
