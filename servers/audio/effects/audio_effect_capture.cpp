#include "servers/audio/effects/audio_effect_capture.h"

#include "core/math/vector2.h"
#include "core/object/class_db_binding.h"
#include "servers/audio/audio_server.h"

#include <cmath>

namespace {

// The number of significant bits of p_value: the power of the smallest
// power of two above it.
int capture_significant_bits(uint32_t p_value) {
	int bits = 0;
	while (p_value != 0) {
		bits++;
		p_value >>= 1;
	}
	return bits;
}

} // namespace

void AudioEffectCaptureInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	for (int i = 0; i < p_frame_count; i++) {
		p_dst_frames[i] = p_src_frames[i];
	}
	if (effect.is_null()) {
		return;
	}
	RingBuffer<AudioFrame> &buffer = effect->buffer;
	if (buffer.space_left() >= p_frame_count) {
		// A block is stored whole or not at all.
		const int ret = buffer.write(p_src_frames, p_frame_count);
		ERR_FAIL_COND_MSG(ret != p_frame_count, "Failed to add data to effect capture ring buffer despite sufficient space.");
		effect->pushed_frames.fetch_add(p_frame_count, std::memory_order_acq_rel);
	} else {
		effect->discarded_frames.fetch_add(p_frame_count, std::memory_order_acq_rel);
	}
}

Ref<AudioEffectInstance> AudioEffectCapture::instantiate() {
	if (!buffer_initialized) {
		const float target_buffer_size = AudioServer::get_singleton()->get_mix_rate() * buffer_length;
		ERR_FAIL_COND_V(std::isnan(target_buffer_size), Ref<AudioEffectInstance>());
		ERR_FAIL_COND_V(target_buffer_size <= 0 || target_buffer_size >= (1 << 27), Ref<AudioEffectInstance>());
		buffer.resize(capture_significant_bits((uint32_t)target_buffer_size));
		buffer_initialized = true;
	}
	clear_buffer();

	Ref<AudioEffectCaptureInstance> instance;
	instance.instantiate();
	instance->effect = Ref<AudioEffectCapture>(this);
	return instance;
}

void AudioEffectCapture::set_buffer_length(float p_buffer_length_seconds) {
	buffer_length = p_buffer_length_seconds;
}

float AudioEffectCapture::get_buffer_length() {
	return buffer_length;
}

bool AudioEffectCapture::can_get_buffer(int p_frames) const {
	return buffer.data_left() >= p_frames;
}

PackedVector2Array AudioEffectCapture::get_buffer(int p_frames) {
	ERR_FAIL_COND_V(!buffer_initialized, PackedVector2Array());
	ERR_FAIL_INDEX_V(p_frames, buffer.size(), PackedVector2Array());
	PackedVector2Array ret;
	if (p_frames == 0 || buffer.data_left() < p_frames) {
		return ret;
	}
	ret.resize(p_frames);
	// Read in small chunks through a stack block so the main thread needs
	// no second heap array.
	AudioFrame chunk[256];
	Vector2 *w = ret.ptrw();
	int done = 0;
	while (done < p_frames) {
		const int n = buffer.read(chunk, MIN(256, p_frames - done));
		for (int i = 0; i < n; i++) {
			w[done + i] = Vector2(chunk[i].left, chunk[i].right);
		}
		done += n;
	}
	return ret;
}

void AudioEffectCapture::clear_buffer() {
	buffer.advance_read(buffer.data_left());
}

int AudioEffectCapture::get_frames_available() const {
	ERR_FAIL_COND_V(!buffer_initialized, 0);
	return buffer.data_left();
}

int64_t AudioEffectCapture::get_discarded_frames() const {
	return (int64_t)discarded_frames.load(std::memory_order_acquire);
}

int AudioEffectCapture::get_buffer_length_frames() const {
	ERR_FAIL_COND_V(!buffer_initialized, 0);
	return buffer.size();
}

int64_t AudioEffectCapture::get_pushed_frames() const {
	return (int64_t)pushed_frames.load(std::memory_order_acquire);
}

void AudioEffectCapture::_bind_methods() {
	ClassDB::bind_method(D_METHOD("can_get_buffer"), &AudioEffectCapture::can_get_buffer);
	ClassDB::bind_method(D_METHOD("get_buffer"), &AudioEffectCapture::get_buffer);
	ClassDB::bind_method(D_METHOD("clear_buffer"), &AudioEffectCapture::clear_buffer);
	ClassDB::bind_method(D_METHOD("set_buffer_length"), &AudioEffectCapture::set_buffer_length);
	ClassDB::bind_method(D_METHOD("get_buffer_length"), &AudioEffectCapture::get_buffer_length);
	ClassDB::bind_method(D_METHOD("get_frames_available"), &AudioEffectCapture::get_frames_available);
	ClassDB::bind_method(D_METHOD("get_discarded_frames"), &AudioEffectCapture::get_discarded_frames);
	ClassDB::bind_method(D_METHOD("get_buffer_length_frames"), &AudioEffectCapture::get_buffer_length_frames);
	ClassDB::bind_method(D_METHOD("get_pushed_frames"), &AudioEffectCapture::get_pushed_frames);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "buffer_length", PROPERTY_HINT_RANGE, "0.01,10,0.01,suffix:s"), "set_buffer_length", "get_buffer_length");
}
