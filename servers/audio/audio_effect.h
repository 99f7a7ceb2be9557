#pragma once

// Bus effects in two halves: AudioEffect is the shareable resource that holds
// an effect's settings; AudioEffectInstance is its running state on one
// channel pair of one bus. Concrete effects override instantiate() and
// process(); scripts and native extensions supply the underscore hooks.

#include "core/io/resource.h"
#include "core/object/ovvirtual.h"
#include "servers/audio/audio_frame_pointer.h"

class AudioEffectInstance : public RefCounted {
	OVCLASS(AudioEffectInstance, RefCounted);

protected:
	static void _bind_methods() {}

	OVVIRTUAL_REQUIRED(_process, OVExtensionConstPtr<void>, OVExtensionPtr<AudioFrame>, int)
	OVVIRTUAL_RC(bool, _process_silence)

public:
	// Reads p_frame_count frames from p_src_frames and writes as many to
	// p_dst_frames; the two buffers never overlap. Audio thread only.
	virtual void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count);
	// True when the instance must keep running while its channel pair is silent.
	virtual bool process_silence() const;
};

class AudioEffect : public Resource {
	OVCLASS(AudioEffect, Resource);

protected:
	static void _bind_methods() {}

	OVVIRTUAL_R_REQUIRED(Ref<AudioEffectInstance>, _instantiate)

public:
	// A new instance for one channel pair; called by the server under its lock.
	virtual Ref<AudioEffectInstance> instantiate();
};
