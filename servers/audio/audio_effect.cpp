#include "servers/audio/audio_effect.h"

void AudioEffectInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	_ovvirtual__process_call(p_src_frames, p_dst_frames, p_frame_count);
}

bool AudioEffectInstance::process_silence() const {
	bool ret = false;
	_ovvirtual__process_silence_call(ret);
	return ret;
}

Ref<AudioEffectInstance> AudioEffect::instantiate() {
	Ref<AudioEffectInstance> ret;
	_ovvirtual__instantiate_call(ret);
	return ret;
}
