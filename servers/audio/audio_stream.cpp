#include "servers/audio/audio_stream.h"

#include "core/math/math_funcs.h"
#include "core/math/vector2.h"
#include "core/object/class_db_binding.h"
#include "core/os/mutex.h"
#include "core/variant/dictionary.h"
#include "servers/audio/audio_server.h"

#include <cmath>

/* AudioStreamPlayback */

void AudioStreamPlayback::start(double p_from_pos) {
	_ovvirtual__start_call(p_from_pos);
}

void AudioStreamPlayback::stop() {
	_ovvirtual__stop_call();
}

bool AudioStreamPlayback::is_playing() const {
	bool ret = false;
	_ovvirtual__is_playing_call(ret);
	return ret;
}

int AudioStreamPlayback::get_loop_count() const {
	int ret = 0;
	_ovvirtual__get_loop_count_call(ret);
	return ret;
}

double AudioStreamPlayback::get_playback_position() const {
	double ret = 0.0;
	_ovvirtual__get_playback_position_call(ret);
	return ret;
}

void AudioStreamPlayback::seek(double p_time) {
	_ovvirtual__seek_call(p_time);
}

void AudioStreamPlayback::tag_used_streams() {
	_ovvirtual__tag_used_streams_call();
}

void AudioStreamPlayback::set_parameter(const StringName &p_name, const Variant &p_value) {
	_ovvirtual__set_parameter_call(p_name, p_value);
}

Variant AudioStreamPlayback::get_parameter(const StringName &p_name) const {
	Variant ret;
	_ovvirtual__get_parameter_call(p_name, ret);
	return ret;
}

int AudioStreamPlayback::mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) {
	int ret = 0;
	_ovvirtual__mix_call(p_buffer, p_rate_scale, p_frames, ret);
	return ret;
}

Ref<AudioSamplePlayback> AudioStreamPlayback::get_sample_playback() const {
	return Ref<AudioSamplePlayback>();
}

PackedVector2Array AudioStreamPlayback::mix_audio(float p_rate_scale, int p_frames) {
	Vector<AudioFrame> frames;
	frames.resize(MAX(p_frames, 0));
	const int mixed = mix(frames.ptrw(), p_rate_scale, p_frames);
	PackedVector2Array result;
	// A hook may claim more frames than were asked for; only those written count.
	const int count = CLAMP(mixed, 0, (int)frames.size());
	result.resize(count);
	Vector2 *w = result.ptrw();
	const AudioFrame *r = frames.ptr();
	for (int i = 0; i < count; i++) {
		w[i] = Vector2(r[i].left, r[i].right);
	}
	return result;
}

void AudioStreamPlayback::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_sample_playback"), &AudioStreamPlayback::set_sample_playback);
	ClassDB::bind_method(D_METHOD("get_sample_playback"), &AudioStreamPlayback::get_sample_playback);
	ClassDB::bind_method(D_METHOD("mix_audio"), &AudioStreamPlayback::mix_audio);
	ClassDB::bind_method(D_METHOD("start"), &AudioStreamPlayback::_bound_start, DEFVAL(0.0));
	ClassDB::bind_method(D_METHOD("seek"), &AudioStreamPlayback::_bound_seek, DEFVAL(0.0));
	ClassDB::bind_method(D_METHOD("stop"), &AudioStreamPlayback::_bound_stop);
	ClassDB::bind_method(D_METHOD("get_loop_count"), &AudioStreamPlayback::get_loop_count);
	ClassDB::bind_method(D_METHOD("get_playback_position"), &AudioStreamPlayback::get_playback_position);
	ClassDB::bind_method(D_METHOD("is_playing"), &AudioStreamPlayback::is_playing);
}

AudioStreamPlayback::AudioStreamPlayback() {}

AudioStreamPlayback::~AudioStreamPlayback() {}

/* AudioStream */

Ref<AudioStreamPlayback> AudioStream::instantiate_playback() {
	Ref<AudioStreamPlayback> ret;
	_ovvirtual__instantiate_playback_call(ret);
	return ret;
}

String AudioStream::get_stream_name() const {
	String ret;
	_ovvirtual__get_stream_name_call(ret);
	return ret;
}

double AudioStream::get_bpm() const {
	double ret = 0.0;
	_ovvirtual__get_bpm_call(ret);
	return ret;
}

bool AudioStream::has_loop() const {
	bool ret = false;
	_ovvirtual__has_loop_call(ret);
	return ret;
}

int AudioStream::get_bar_beats() const {
	int ret = 0;
	_ovvirtual__get_bar_beats_call(ret);
	return ret;
}

int AudioStream::get_beat_count() const {
	int ret = 0;
	_ovvirtual__get_beat_count_call(ret);
	return ret;
}

Dictionary AudioStream::get_tags() const {
	Dictionary ret;
	_ovvirtual__get_tags_call(ret);
	return ret;
}

double AudioStream::get_length() const {
	double ret = 0.0;
	_ovvirtual__get_length_call(ret);
	return ret;
}

bool AudioStream::is_monophonic() const {
	bool ret = true;
	_ovvirtual__is_monophonic_call(ret);
	return ret;
}

void AudioStream::get_parameter_list(List<StreamParameter> *r_parameters) {
	TypedArray<Dictionary> ret;
	_ovvirtual__get_parameter_list_call(ret);
	for (int i = 0; i < ret.size(); i++) {
		const Dictionary d = ret[i];
		ERR_CONTINUE(!d.has("default_value"));
		StreamParameter param;
		param.info = PropertyInfo::from_dictionary(d);
		param.default_value = d["default_value"];
		r_parameters->push_back(param);
	}
}

Ref<AudioSample> AudioStream::generate_sample() const {
	ERR_FAIL_COND_V_MSG(!can_be_sampled(), nullptr, "Cannot generate a sample for a stream that cannot be sampled.");
	Ref<AudioSample> sample;
	sample.instantiate();
	sample->stream = Ref<AudioStream>(const_cast<AudioStream *>(this));
	return sample;
}

void AudioStream::mark_in_use(float p_offset) {
	const AudioServer *server = AudioServer::get_singleton();
	const uint64_t mix_frame = server != nullptr ? server->get_mixed_frame_total() : 0;
	if (mix_frame != tag_mix_frame) {
		tag_count = 0;
		tag_mix_frame = mix_frame;
	}
	if (tag_count < MAX_TAGGED_OFFSETS) {
		tag_offsets[tag_count++] = p_offset;
	}
}

void AudioStream::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_length"), &AudioStream::get_length);
	ClassDB::bind_method(D_METHOD("is_monophonic"), &AudioStream::is_monophonic);
	ClassDB::bind_method(D_METHOD("instantiate_playback"), &AudioStream::instantiate_playback);
	ClassDB::bind_method(D_METHOD("can_be_sampled"), &AudioStream::can_be_sampled);
	ClassDB::bind_method(D_METHOD("generate_sample"), &AudioStream::generate_sample);
	ClassDB::bind_method(D_METHOD("is_meta_stream"), &AudioStream::is_meta_stream);

	ADD_SIGNAL(MethodInfo("parameter_list_changed"));
}

AudioStream::AudioStream() {}

AudioStream::~AudioStream() {}

/* AudioStreamPlaybackResampled */

int AudioStreamPlaybackResampled::mix_resampled(AudioFrame *p_buffer, int p_frames) {
	int ret = 0;
	_ovvirtual__mix_resampled_call(p_buffer, p_frames, ret);
	return ret;
}

float AudioStreamPlaybackResampled::get_stream_sampling_rate() const {
	float ret = 0.0f;
	_ovvirtual__get_stream_sampling_rate_call(ret);
	return ret;
}

void AudioStreamPlaybackResampled::begin_resample() {
	for (int i = 0; i < CUBIC_INTERP_HISTORY; i++) {
		source_frames[i] = AudioFrame(0, 0);
	}
	// A playback restarted after its source ended plays again: the end marker
	// of the previous run is dropped with the old block.
	block_frames_valid = -1;
	mix_resampled(&source_frames[CUBIC_INTERP_HISTORY], INTERNAL_BUFFER_LEN);
	source_position = 0;
}

int AudioStreamPlaybackResampled::mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) {
	const AudioServer *server = AudioServer::get_singleton();
	ERR_FAIL_NULL_V(server, 0);
	const float mix_rate = server->get_mix_rate();
	const float speed_scale = server->get_playback_speed_scale();
	const float source_rate = get_stream_sampling_rate();

	if (p_frames == 0) {
		return 0;
	}
	if (p_frames < 0) {
		return -1;
	}

	const float scaled = speed_scale * (p_rate_scale * source_rate);
	const double increment_fp = (double)scaled / (double)mix_rate * (double)FP_LEN;
	// Negative, not-a-number or zero rates leave the position where it is.
	uint64_t increment = 0;
	if (increment_fp > 0.0) {
		increment = increment_fp >= 18446744073709551615.0 ? UINT64_MAX : (uint64_t)increment_fp;
	}

	constexpr uint64_t block_fp = (uint64_t)INTERNAL_BUFFER_LEN << FP_BITS;
	int end = -1;
	for (int i = 0; i < p_frames; i++) {
		const uint32_t pos = (uint32_t)(source_position >> FP_BITS);
		const float mu = (float)(source_position & FP_MASK) / (float)FP_LEN;
		if (end == -1 && pos + 4 >= (uint32_t)block_frames_valid) {
			end = i;
		}

		const AudioFrame y0 = source_frames[pos + 1];
		const AudioFrame y1 = source_frames[pos + 2];
		const AudioFrame y2 = source_frames[pos + 3];
		const AudioFrame y3 = source_frames[pos + 4];

		const float mu2 = mu * mu;
		const float h11 = mu2 * (mu - 1.0f);
		const float z = mu2 - h11;
		const float h01 = z - h11;
		const float h10 = mu - z;

		p_buffer[i] = AudioFrame(
				y1.left + (y2.left - y1.left) * h01 + ((y2.left - y0.left) * h10 + (y3.left - y1.left) * h11) * 0.5f,
				y1.right + (y2.right - y1.right) * h01 + ((y2.right - y0.right) * h10 + (y3.right - y1.right) * h11) * 0.5f);

		source_position += increment;
		while (source_position >= block_fp) {
			for (int j = 0; j < CUBIC_INTERP_HISTORY; j++) {
				source_frames[j] = source_frames[INTERNAL_BUFFER_LEN + j];
			}
			const int mixed = mix_resampled(&source_frames[CUBIC_INTERP_HISTORY], INTERNAL_BUFFER_LEN);
			block_frames_valid = mixed == INTERNAL_BUFFER_LEN ? -1 : mixed;
			source_position -= block_fp;
		}
	}

	return end == -1 ? p_frames : end;
}

void AudioStreamPlaybackResampled::_bind_methods() {
	ClassDB::bind_method(D_METHOD("begin_resample"), &AudioStreamPlaybackResampled::begin_resample);
}

AudioStreamPlaybackResampled::AudioStreamPlaybackResampled() {}

/* AudioStreamMicrophone */

namespace {

// The audio input is one switch for the whole server: it stays on while any
// microphone playback is active, so it is counted across all of them.
BinaryMutex microphone_switch_mutex;
int microphone_active_count = 0;

} // namespace

Ref<AudioStreamPlayback> AudioStreamMicrophone::instantiate_playback() {
	Ref<AudioStreamPlaybackMicrophone> playback;
	playback.instantiate();
	{
		MutexLock lock(live_playbacks_mutex);
		live_playbacks.insert(playback.ptr());
	}
	playback->owner_stream = Ref<AudioStreamMicrophone>(this);
	playback->is_active = false;
	return playback;
}

String AudioStreamMicrophone::get_stream_name() const {
	return "Microphone";
}

double AudioStreamMicrophone::get_length() const {
	return 0.0;
}

bool AudioStreamMicrophone::is_monophonic() const {
	return true;
}

AudioStreamMicrophone::AudioStreamMicrophone() {}

AudioStreamMicrophone::~AudioStreamMicrophone() {}

int AudioStreamPlaybackMicrophone::mix_resampled(AudioFrame *p_buffer, int p_frames) {
	AudioDriver *driver = AudioDriver::get_singleton();
	if (driver == nullptr) {
		for (int i = 0; i < p_frames; i++) {
			p_buffer[i] = AudioFrame(0, 0);
		}
		return p_frames;
	}

	driver->lock();

	const Vector<int32_t> buf = driver->get_input_buffer();
	const uint32_t fill = driver->get_input_size();
	const int input_rate = driver->get_input_mix_rate();
	const int64_t size = buf.size();
	// 50 ms of stereo samples, at most half the ring.
	const int64_t delay = MIN((int64_t)(input_rate / 20) * 2, size / 2);

	if (fill < (uint32_t)delay) {
		for (int i = 0; i < p_frames; i++) {
			p_buffer[i] = AudioFrame(0, 0);
		}
		read_index = 0;
	} else {
		const int32_t *r = buf.ptr();
		for (int i = 0; i < p_frames; i++) {
			if (read_index < fill && (int64_t)read_index < size) {
				const float l = (float)(int16_t)((uint32_t)r[read_index] >> 16) / 32768.0f;
				read_index++;
				if ((int64_t)read_index >= size) {
					read_index = 0;
				}
				const float rr = (float)(int16_t)((uint32_t)r[read_index] >> 16) / 32768.0f;
				read_index++;
				if ((int64_t)read_index >= size) {
					read_index = 0;
				}
				p_buffer[i] = AudioFrame(l, rr);
			} else {
				p_buffer[i] = AudioFrame(0, 0);
			}
		}
	}

	driver->unlock();
	return p_frames;
}

float AudioStreamPlaybackMicrophone::get_stream_sampling_rate() const {
	const AudioDriver *driver = AudioDriver::get_singleton();
	return driver != nullptr ? (float)driver->get_input_mix_rate() : 0.0f;
}

void AudioStreamPlaybackMicrophone::start(double p_from_pos) {
	if (is_active) {
		return;
	}
	read_index = 0;
	{
		MutexLock lock(microphone_switch_mutex);
		AudioServer *server = AudioServer::get_singleton();
		ERR_FAIL_NULL(server);
		if (server->set_input_device_active(true) != OK) {
			return;
		}
		microphone_active_count++;
		is_active = true;
	}
	begin_resample();
}

void AudioStreamPlaybackMicrophone::stop() {
	if (!is_active) {
		return;
	}
	MutexLock lock(microphone_switch_mutex);
	is_active = false;
	microphone_active_count--;
	// The input goes off with the last active microphone playback only.
	if (microphone_active_count == 0) {
		AudioServer *server = AudioServer::get_singleton();
		if (server != nullptr) {
			server->set_input_device_active(false);
		}
	}
}

int AudioStreamPlaybackMicrophone::get_active_count() {
	MutexLock lock(microphone_switch_mutex);
	return microphone_active_count;
}

bool AudioStreamPlaybackMicrophone::is_playing() const {
	return is_active;
}

int AudioStreamPlaybackMicrophone::get_loop_count() const {
	return 0;
}

double AudioStreamPlaybackMicrophone::get_playback_position() const {
	return 0.0;
}

void AudioStreamPlaybackMicrophone::seek(double p_time) {
}

void AudioStreamPlaybackMicrophone::tag_used_streams() {
	owner_stream->mark_in_use(0);
}

AudioStreamPlaybackMicrophone::~AudioStreamPlaybackMicrophone() {
	if (owner_stream.is_valid()) {
		MutexLock lock(owner_stream->live_playbacks_mutex);
		owner_stream->live_playbacks.erase(this);
	}
	stop();
}

/* AudioStreamRandomizer */

void AudioStreamRandomizer::add_stream(int p_index, const Ref<AudioStream> &p_stream, float p_weight) {
	if (p_index < 0) {
		p_index = audio_stream_pool.size();
	}
	ERR_FAIL_COND(p_index > audio_stream_pool.size());
	RandomizerEntry entry;
	entry.stream = p_stream;
	entry.weight = p_weight;
	audio_stream_pool.insert(p_index, entry);
	emit_changed();
	notify_property_list_changed();
}

void AudioStreamRandomizer::move_stream(int p_index_from, int p_index_to) {
	ERR_FAIL_INDEX(p_index_from, audio_stream_pool.size());
	ERR_FAIL_COND(p_index_to < 0);
	ERR_FAIL_COND(p_index_to > audio_stream_pool.size());
	const RandomizerEntry entry = audio_stream_pool[p_index_from];
	audio_stream_pool.insert(p_index_to, entry);
	// The copy now stands at p_index_to; the original moved one place back
	// when the copy went in front of it.
	audio_stream_pool.remove_at(p_index_from > p_index_to ? p_index_from + 1 : p_index_from);
	emit_changed();
	notify_property_list_changed();
}

void AudioStreamRandomizer::remove_stream(int p_index) {
	ERR_FAIL_INDEX(p_index, audio_stream_pool.size());
	audio_stream_pool.remove_at(p_index);
	emit_changed();
	notify_property_list_changed();
}

void AudioStreamRandomizer::set_stream(int p_index, const Ref<AudioStream> &p_stream) {
	ERR_FAIL_INDEX(p_index, audio_stream_pool.size());
	audio_stream_pool.write[p_index].stream = p_stream;
	emit_changed();
}

Ref<AudioStream> AudioStreamRandomizer::get_stream(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, audio_stream_pool.size(), nullptr);
	return audio_stream_pool[p_index].stream;
}

void AudioStreamRandomizer::set_stream_probability_weight(int p_index, float p_weight) {
	ERR_FAIL_INDEX(p_index, audio_stream_pool.size());
	audio_stream_pool.write[p_index].weight = p_weight;
	emit_changed();
}

float AudioStreamRandomizer::get_stream_probability_weight(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, audio_stream_pool.size(), 0);
	return audio_stream_pool[p_index].weight;
}

void AudioStreamRandomizer::set_streams_count(int p_count) {
	audio_stream_pool.resize(p_count);
}

int AudioStreamRandomizer::get_streams_count() const {
	return audio_stream_pool.size();
}

void AudioStreamRandomizer::set_random_pitch(float p_pitch_scale) {
	random_pitch = MAX(p_pitch_scale, 1.0f);
}

float AudioStreamRandomizer::get_random_pitch() const {
	return random_pitch;
}

void AudioStreamRandomizer::set_random_pitch_semitones(float p_semitones) {
	random_pitch = std::exp2(p_semitones * 0.08333333f);
}

float AudioStreamRandomizer::get_random_pitch_semitones() const {
	return 12.0f * std::log2(MAX(random_pitch, 1.0f));
}

void AudioStreamRandomizer::set_random_volume_offset_db(float p_volume_offset_db) {
	random_volume_offset_db = MAX(p_volume_offset_db, 0.0f);
}

float AudioStreamRandomizer::get_random_volume_offset_db() const {
	return random_volume_offset_db;
}

void AudioStreamRandomizer::set_playback_mode(PlaybackMode p_playback_mode) {
	playback_mode = p_playback_mode;
}

AudioStreamRandomizer::PlaybackMode AudioStreamRandomizer::get_playback_mode() const {
	return playback_mode;
}

Ref<AudioStreamPlaybackRandomizer> AudioStreamRandomizer::_new_playback() {
	Ref<AudioStreamPlaybackRandomizer> playback;
	playback.instantiate();
	{
		MutexLock lock(live_playbacks_mutex);
		live_playbacks.insert(playback.ptr());
	}
	playback->owner_stream = Ref<AudioStreamRandomizer>(this);
	return playback;
}

Ref<AudioStreamPlayback> AudioStreamRandomizer::instance_playback_random() {
	Ref<AudioStreamPlaybackRandomizer> playback = _new_playback();

	LocalVector<const RandomizerEntry *> eligible;
	double total = 0.0;
	for (const RandomizerEntry &entry : audio_stream_pool) {
		if (entry.stream.is_valid() && entry.weight > 0) {
			eligible.push_back(&entry);
			total += entry.weight;
		}
	}
	if (eligible.is_empty()) {
		return playback;
	}

	const double chosen = Math::random(0.0, total);
	double sum = 0.0;
	for (const RandomizerEntry *entry : eligible) {
		sum += (double)entry->weight;
		if (sum > chosen) {
			playback->chosen_playback = entry->stream->instantiate_playback();
			last_chosen_stream = entry->stream;
			break;
		}
	}
	if (playback->chosen_playback.is_null()) {
		last_chosen_stream = eligible[eligible.size() - 1]->stream;
		playback->chosen_playback = last_chosen_stream->instantiate_playback();
	}
	return playback;
}

Ref<AudioStreamPlayback> AudioStreamRandomizer::instance_playback_no_repeats() {
	LocalVector<const RandomizerEntry *> eligible;
	double total = 0.0;
	for (const RandomizerEntry &entry : audio_stream_pool) {
		if (entry.stream.is_valid() && entry.weight > 0 && entry.stream != last_chosen_stream) {
			eligible.push_back(&entry);
			total += entry.weight;
		}
	}
	if (eligible.is_empty()) {
		return instance_playback_random();
	}

	Ref<AudioStreamPlaybackRandomizer> playback = _new_playback();
	const double chosen = Math::random(0.0, total);
	double sum = 0.0;
	for (const RandomizerEntry *entry : eligible) {
		sum += (double)entry->weight;
		if (sum > chosen) {
			last_chosen_stream = entry->stream;
			playback->chosen_playback = last_chosen_stream->instantiate_playback();
			break;
		}
	}
	if (playback->chosen_playback.is_null()) {
		last_chosen_stream = eligible[eligible.size() - 1]->stream;
		playback->chosen_playback = last_chosen_stream->instantiate_playback();
	}
	return playback;
}

Ref<AudioStreamPlayback> AudioStreamRandomizer::instance_playback_sequential() {
	Ref<AudioStreamPlaybackRandomizer> playback = _new_playback();

	LocalVector<Ref<AudioStream>> streams;
	for (const RandomizerEntry &entry : audio_stream_pool) {
		if (entry.stream.is_null()) {
			continue;
		}
		bool duplicate = false;
		for (const Ref<AudioStream> &listed : streams) {
			duplicate = duplicate || listed == entry.stream;
		}
		if (duplicate) {
			WARN_PRINT("Duplicate stream in sequential playback pool");
			continue;
		}
		streams.push_back(entry.stream);
	}
	if (streams.is_empty()) {
		return playback;
	}

	bool found_last = false;
	for (uint32_t i = 0; i < streams.size(); i++) {
		if (found_last) {
			last_chosen_stream = streams[i];
			playback->chosen_playback = last_chosen_stream->instantiate_playback();
			break;
		}
		if (streams[i] == last_chosen_stream) {
			found_last = true;
		}
	}
	if (playback->chosen_playback.is_null()) {
		last_chosen_stream = streams[0];
		playback->chosen_playback = last_chosen_stream->instantiate_playback();
	}
	return playback;
}

Ref<AudioStreamPlayback> AudioStreamRandomizer::instantiate_playback() {
	switch (playback_mode) {
		case PLAYBACK_RANDOM_NO_REPEATS:
			return instance_playback_no_repeats();
		case PLAYBACK_RANDOM:
			return instance_playback_random();
		case PLAYBACK_SEQUENTIAL:
			return instance_playback_sequential();
	}
	ERR_FAIL_V_MSG(nullptr, "Unhandled playback mode.");
}

String AudioStreamRandomizer::get_stream_name() const {
	return "Randomizer";
}

double AudioStreamRandomizer::get_length() const {
	if (last_chosen_stream.is_null()) {
		return 0.0;
	}
	return last_chosen_stream->get_length();
}

bool AudioStreamRandomizer::is_monophonic() const {
	for (const RandomizerEntry &entry : audio_stream_pool) {
		if (entry.stream.is_valid() && entry.stream->is_monophonic()) {
			return true;
		}
	}
	return false;
}

bool AudioStreamRandomizer::_parse_entry_property(const StringName &p_name, int &r_index, bool &r_weight) const {
	const String name = p_name;
	if (!name.begins_with("stream_")) {
		return false;
	}
	const int slash = name.find_char('/');
	if (slash < 0) {
		return false;
	}
	const String index = name.substr(7, slash - 7);
	if (index.is_empty() || !index.is_valid_int() || index.begins_with("-") || index.begins_with("+")) {
		return false;
	}
	const String field = name.substr(slash + 1);
	if (field == "stream") {
		r_weight = false;
	} else if (field == "weight") {
		r_weight = true;
	} else {
		return false;
	}
	const int64_t value = index.to_int();
	if (value > INT32_MAX) {
		return false;
	}
	r_index = (int)value;
	return true;
}

bool AudioStreamRandomizer::_set(const StringName &p_name, const Variant &p_value) {
	int index = 0;
	bool weight = false;
	if (!_parse_entry_property(p_name, index, weight)) {
		return false;
	}
	if (weight) {
		set_stream_probability_weight(index, p_value);
	} else {
		set_stream(index, VariantCaster<Ref<AudioStream>>::cast(p_value));
	}
	return true;
}

bool AudioStreamRandomizer::_get(const StringName &p_name, Variant &r_ret) const {
	int index = 0;
	bool weight = false;
	if (!_parse_entry_property(p_name, index, weight)) {
		return false;
	}
	if (weight) {
		r_ret = get_stream_probability_weight(index);
	} else {
		r_ret = VariantCaster<Ref<AudioStream>>::to_variant(get_stream(index));
	}
	return true;
}

void AudioStreamRandomizer::_get_property_list(List<PropertyInfo> *p_list) const {
	for (int i = 0; i < audio_stream_pool.size(); i++) {
		const String prefix = "stream_" + String::num_int64(i) + "/";
		p_list->push_back(PropertyInfo(Variant::OBJECT, prefix + "stream", PROPERTY_HINT_RESOURCE_TYPE, "AudioStream"));
		p_list->push_back(PropertyInfo(Variant::FLOAT, prefix + "weight", PROPERTY_HINT_RANGE, "0,100,0.001,or_greater"));
	}
}

bool AudioStreamRandomizer::_property_can_revert(const StringName &p_name) const {
	int index = 0;
	bool weight = false;
	return _parse_entry_property(p_name, index, weight) && index < audio_stream_pool.size();
}

bool AudioStreamRandomizer::_property_get_revert(const StringName &p_name, Variant &r_property) const {
	int index = 0;
	bool weight = false;
	if (!_parse_entry_property(p_name, index, weight) || index >= audio_stream_pool.size()) {
		return false;
	}
	r_property = weight ? Variant(1.0) : Variant();
	return true;
}

void AudioStreamRandomizer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("add_stream"), &AudioStreamRandomizer::add_stream, DEFVAL(1.0));
	ClassDB::bind_method(D_METHOD("move_stream"), &AudioStreamRandomizer::move_stream);
	ClassDB::bind_method(D_METHOD("remove_stream"), &AudioStreamRandomizer::remove_stream);

	ClassDB::bind_method(D_METHOD("set_stream"), &AudioStreamRandomizer::set_stream);
	ClassDB::bind_method(D_METHOD("get_stream"), &AudioStreamRandomizer::get_stream);
	ClassDB::bind_method(D_METHOD("set_stream_probability_weight"), &AudioStreamRandomizer::set_stream_probability_weight);
	ClassDB::bind_method(D_METHOD("get_stream_probability_weight"), &AudioStreamRandomizer::get_stream_probability_weight);

	ClassDB::bind_method(D_METHOD("set_streams_count"), &AudioStreamRandomizer::set_streams_count);
	ClassDB::bind_method(D_METHOD("get_streams_count"), &AudioStreamRandomizer::get_streams_count);

	ClassDB::bind_method(D_METHOD("set_random_pitch"), &AudioStreamRandomizer::set_random_pitch);
	ClassDB::bind_method(D_METHOD("get_random_pitch"), &AudioStreamRandomizer::get_random_pitch);
	ClassDB::bind_method(D_METHOD("set_random_pitch_semitones"), &AudioStreamRandomizer::set_random_pitch_semitones);
	ClassDB::bind_method(D_METHOD("get_random_pitch_semitones"), &AudioStreamRandomizer::get_random_pitch_semitones);

	ClassDB::bind_method(D_METHOD("set_random_volume_offset_db"), &AudioStreamRandomizer::set_random_volume_offset_db);
	ClassDB::bind_method(D_METHOD("get_random_volume_offset_db"), &AudioStreamRandomizer::get_random_volume_offset_db);

	ClassDB::bind_method(D_METHOD("set_playback_mode"), &AudioStreamRandomizer::set_playback_mode);
	ClassDB::bind_method(D_METHOD("get_playback_mode"), &AudioStreamRandomizer::get_playback_mode);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "playback_mode", PROPERTY_HINT_ENUM, "Random (Avoid Repeats),Random,Sequential"), "set_playback_mode", "get_playback_mode");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "random_pitch", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "set_random_pitch", "get_random_pitch");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "random_pitch_semitones", PROPERTY_HINT_RANGE, "0,24,0.001,or_greater,suffix:Semitones", PROPERTY_USAGE_EDITOR), "set_random_pitch_semitones", "get_random_pitch_semitones");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "random_volume_offset_db", PROPERTY_HINT_RANGE, "0,40,0.01,suffix:dB"), "set_random_volume_offset_db", "get_random_volume_offset_db");
	ADD_ARRAY("streams", "stream_");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "streams_count", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "set_streams_count", "get_streams_count");

	BIND_ENUM_CONSTANT(PLAYBACK_RANDOM_NO_REPEATS);
	BIND_ENUM_CONSTANT(PLAYBACK_RANDOM);
	BIND_ENUM_CONSTANT(PLAYBACK_SEQUENTIAL);
}

AudioStreamRandomizer::AudioStreamRandomizer() {}

AudioStreamRandomizer::~AudioStreamRandomizer() {}

/* AudioStreamPlaybackRandomizer */

void AudioStreamPlaybackRandomizer::start(double p_from_pos) {
	active_playback = chosen_playback;

	// A pitch factor log-uniform between 1/s and s, so raising and lowering
	// are equally likely; a volume offset uniform in [-d, d] decibels.
	const float range_pitch = owner_stream->random_pitch;
	const float range_pitch_low = std::log(1.0f / range_pitch);
	const float range_pitch_high = std::log(range_pitch);
	const float r_pitch = (float)Math::rand() * (1.0f / 4294967296.0f);
	drawn_pitch = std::exp(range_pitch_low + r_pitch * (range_pitch_high - range_pitch_low));

	const float range_db = owner_stream->random_volume_offset_db;
	const float r_db = (float)Math::rand() * (1.0f / 4294967296.0f);
	const float offset_db = (range_db + range_db) * r_db - range_db;
	drawn_gain = std::exp(offset_db * 0.115129255f);

	if (active_playback.is_valid()) {
		active_playback->start(p_from_pos);
	}
}

void AudioStreamPlaybackRandomizer::stop() {
	if (active_playback.is_valid()) {
		active_playback->stop();
	}
}

bool AudioStreamPlaybackRandomizer::is_playing() const {
	if (active_playback.is_valid()) {
		return active_playback->is_playing();
	}
	return false;
}

int AudioStreamPlaybackRandomizer::get_loop_count() const {
	if (active_playback.is_valid()) {
		return active_playback->get_loop_count();
	}
	return 0;
}

double AudioStreamPlaybackRandomizer::get_playback_position() const {
	if (active_playback.is_valid()) {
		return active_playback->get_playback_position();
	}
	return 0.0;
}

void AudioStreamPlaybackRandomizer::seek(double p_time) {
	if (active_playback.is_valid()) {
		active_playback->seek(p_time);
	}
}

void AudioStreamPlaybackRandomizer::tag_used_streams() {
	if (active_playback.is_valid()) {
		active_playback->tag_used_streams();
	}
	owner_stream->mark_in_use(0);
}

int AudioStreamPlaybackRandomizer::mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) {
	if (active_playback.is_null()) {
		for (int i = 0; i < p_frames; i++) {
			p_buffer[i] = AudioFrame(0, 0);
		}
		return p_frames;
	}
	const int mixed = active_playback->mix(p_buffer, p_rate_scale * drawn_pitch, p_frames);
	const int sounding = MIN(mixed, p_frames);
	for (int i = 0; i < sounding; i++) {
		p_buffer[i] *= drawn_gain;
	}
	return mixed;
}

AudioStreamPlaybackRandomizer::~AudioStreamPlaybackRandomizer() {
	if (owner_stream.is_valid()) {
		MutexLock lock(owner_stream->live_playbacks_mutex);
		owner_stream->live_playbacks.erase(this);
	}
}
