#include "servers/audio/effects/audio_stream_generator.h"

#include "core/math/vector2.h"
#include "core/object/class_db_binding.h"
#include "servers/audio/audio_server.h"

#include <cmath>

/* AudioStreamGenerator */

void AudioStreamGenerator::set_mix_rate_mode(AudioStreamGeneratorMixRate p_mix_rate_mode) {
	ERR_FAIL_INDEX(p_mix_rate_mode, AudioStreamGeneratorMixRate::MIX_RATE_MAX);
	mix_rate_mode.store(p_mix_rate_mode);
}

AudioStreamGenerator::AudioStreamGeneratorMixRate AudioStreamGenerator::get_mix_rate_mode() const {
	return mix_rate_mode.load();
}

void AudioStreamGenerator::set_mix_rate(float p_mix_rate) {
	mix_rate.store(p_mix_rate);
}

float AudioStreamGenerator::get_mix_rate() const {
	return mix_rate.load();
}

void AudioStreamGenerator::set_buffer_length(float p_seconds) {
	buffer_length = p_seconds;
}

float AudioStreamGenerator::get_buffer_length() const {
	return buffer_length;
}

float AudioStreamGenerator::get_target_rate() const {
	switch (mix_rate_mode.load()) {
		case MIX_RATE_OUTPUT:
			return AudioServer::get_singleton()->get_mix_rate();
		case MIX_RATE_INPUT:
			return AudioServer::get_singleton()->get_input_mix_rate();
		default:
			return mix_rate.load();
	}
}

Ref<AudioStreamPlayback> AudioStreamGenerator::instantiate_playback() {
	// The target sizes a buffer from script-set values: anything that is not
	// a number or would need 2^27 frames or more is refused, and a target
	// below one frame (zero or negative included) gives the one-slot buffer.
	const float target_buffer_size = get_target_rate() * buffer_length;
	ERR_FAIL_COND_V(!(target_buffer_size < (float)MAX_BUFFER_FRAMES), Ref<AudioStreamPlayback>());
	const uint32_t frames = target_buffer_size < 1.0f ? 0u : (uint32_t)target_buffer_size;
	int bits = 0;
	for (uint32_t v = frames; v != 0; v >>= 1) {
		bits++;
	}

	Ref<AudioStreamGeneratorPlayback> playback;
	playback.instantiate();
	playback->generator = Ref<AudioStreamGenerator>(this);
	playback->buffer.resize(bits);
	playback->buffer.clear();
	return playback;
}

String AudioStreamGenerator::get_stream_name() const {
	return "UserFeed";
}

double AudioStreamGenerator::get_length() const {
	return 0.0;
}

bool AudioStreamGenerator::is_monophonic() const {
	return true;
}

void AudioStreamGenerator::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_mix_rate"), &AudioStreamGenerator::set_mix_rate);
	ClassDB::bind_method(D_METHOD("get_mix_rate"), &AudioStreamGenerator::get_mix_rate);
	ClassDB::bind_method(D_METHOD("set_mix_rate_mode"), &AudioStreamGenerator::set_mix_rate_mode);
	ClassDB::bind_method(D_METHOD("get_mix_rate_mode"), &AudioStreamGenerator::get_mix_rate_mode);
	ClassDB::bind_method(D_METHOD("set_buffer_length"), &AudioStreamGenerator::set_buffer_length);
	ClassDB::bind_method(D_METHOD("get_buffer_length"), &AudioStreamGenerator::get_buffer_length);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "mix_rate_mode", PROPERTY_HINT_ENUM, "System Output Rate,System Input Rate,Custom Rate"), "set_mix_rate_mode", "get_mix_rate_mode");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "mix_rate", PROPERTY_HINT_RANGE, "20,192000,1,suffix:Hz"), "set_mix_rate", "get_mix_rate");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "buffer_length", PROPERTY_HINT_RANGE, "0.01,10,0.01,suffix:s"), "set_buffer_length", "get_buffer_length");

	BIND_ENUM_CONSTANT(MIX_RATE_OUTPUT);
	BIND_ENUM_CONSTANT(MIX_RATE_INPUT);
	BIND_ENUM_CONSTANT(MIX_RATE_CUSTOM);
	BIND_ENUM_CONSTANT(MIX_RATE_MAX);
}

/* AudioStreamGeneratorPlayback */

int AudioStreamGeneratorPlayback::mix_resampled(AudioFrame *p_buffer, int p_frames) {
	if (!active.load() || generator.is_null()) {
		return 0;
	}
	const int avail = buffer.data_left();
	const int read = buffer.read(p_buffer, MIN(p_frames, avail));
	if (read < p_frames) {
		for (int i = read; i < p_frames; i++) {
			p_buffer[i] = AudioFrame(0, 0);
		}
		skips.fetch_add(1);
	}
	const float rate = generator->get_target_rate();
	if (rate > 0.0f) {
		mixed_seconds.store(mixed_seconds.load() + (float)p_frames / rate);
	}
	return p_frames;
}

float AudioStreamGeneratorPlayback::get_stream_sampling_rate() const {
	return generator.is_valid() ? generator->get_target_rate() : 0.0f;
}

void AudioStreamGeneratorPlayback::start(double p_from_pos) {
	if (mixed_seconds.load() == 0.0f) {
		begin_resample();
	}
	skips.store(0);
	active.store(true);
	mixed_seconds.store(0.0f);
}

void AudioStreamGeneratorPlayback::stop() {
	active.store(false);
}

bool AudioStreamGeneratorPlayback::is_playing() const {
	return active.load();
}

int AudioStreamGeneratorPlayback::get_loop_count() const {
	return 0;
}

double AudioStreamGeneratorPlayback::get_playback_position() const {
	return mixed_seconds.load();
}

void AudioStreamGeneratorPlayback::seek(double p_time) {
}

void AudioStreamGeneratorPlayback::tag_used_streams() {
	if (generator.is_valid()) {
		generator->mark_in_use(0.0f);
	}
}

bool AudioStreamGeneratorPlayback::push_frame(const Vector2 &p_frame) {
	if (buffer.space_left() < 1) {
		return false;
	}
	const AudioFrame frame(p_frame.x, p_frame.y);
	buffer.write(&frame, 1);
	return true;
}

bool AudioStreamGeneratorPlayback::can_push_buffer(int p_frames) const {
	return buffer.space_left() >= p_frames;
}

bool AudioStreamGeneratorPlayback::push_buffer(const PackedVector2Array &p_frames) {
	const int count = p_frames.size();
	if (buffer.space_left() < count) {
		return false;
	}
	const Vector2 *r = p_frames.ptr();
	AudioFrame chunk[256];
	int done = 0;
	while (done < count) {
		const int n = MIN(256, count - done);
		for (int i = 0; i < n; i++) {
			chunk[i] = AudioFrame(r[done + i].x, r[done + i].y);
		}
		buffer.write(chunk, n);
		done += n;
	}
	return true;
}

int AudioStreamGeneratorPlayback::get_frames_available() const {
	return buffer.space_left();
}

int AudioStreamGeneratorPlayback::get_skips() const {
	return skips.load();
}

void AudioStreamGeneratorPlayback::clear_buffer() {
	ERR_FAIL_COND(active);
	buffer.clear();
	mixed_seconds.store(0.0f);
}

void AudioStreamGeneratorPlayback::_bind_methods() {
	ClassDB::bind_method(D_METHOD("push_frame"), &AudioStreamGeneratorPlayback::push_frame);
	ClassDB::bind_method(D_METHOD("can_push_buffer"), &AudioStreamGeneratorPlayback::can_push_buffer);
	ClassDB::bind_method(D_METHOD("push_buffer"), &AudioStreamGeneratorPlayback::push_buffer);
	ClassDB::bind_method(D_METHOD("get_frames_available"), &AudioStreamGeneratorPlayback::get_frames_available);
	ClassDB::bind_method(D_METHOD("get_skips"), &AudioStreamGeneratorPlayback::get_skips);
	ClassDB::bind_method(D_METHOD("clear_buffer"), &AudioStreamGeneratorPlayback::clear_buffer);
}
