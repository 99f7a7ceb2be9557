#include "scene/resources/audio_stream_wav.h"

#include "core/io/qoa.h"
#include "core/object/class_db_binding.h"
#include "servers/audio/audio_server.h"

namespace {

constexpr int16_t ima_adpcm_step_table[89] = {
	7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143,
	157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411,
	1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493,
	10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767
};

constexpr int8_t ima_adpcm_index_table[16] = { -1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8 };

// A float sample as a 16-bit value: scaled by 32767 in double precision,
// clamped, truncated toward zero.
inline int32_t wav_to_s16(float p_x) {
	double v = (double)p_x * 32767.0;
	v = v < -32768.0 ? -32768.0 : (v > 32767.0 ? 32767.0 : v);
	return (int32_t)v;
}

} // namespace

void AudioStreamWAV::set_data(const Vector<uint8_t> &p_data) {
	AudioServer *server = AudioServer::get_singleton();
	if (server != nullptr) {
		server->lock();
	}
	data = p_data;
	data_bytes = (uint32_t)p_data.size();
	if (server != nullptr) {
		server->unlock();
	}
}

Vector<uint8_t> AudioStreamWAV::get_data() const {
	return data;
}

void AudioStreamWAV::set_format(Format p_format) {
	format = p_format;
}

AudioStreamWAV::Format AudioStreamWAV::get_format() const {
	return format;
}

void AudioStreamWAV::set_loop_mode(LoopMode p_loop_mode) {
	loop_mode = p_loop_mode;
}

AudioStreamWAV::LoopMode AudioStreamWAV::get_loop_mode() const {
	return loop_mode;
}

void AudioStreamWAV::set_loop_begin(int p_frame) {
	loop_begin = p_frame;
}

int AudioStreamWAV::get_loop_begin() const {
	return (int)loop_begin;
}

void AudioStreamWAV::set_loop_end(int p_frame) {
	loop_end = p_frame;
}

int AudioStreamWAV::get_loop_end() const {
	return (int)loop_end;
}

void AudioStreamWAV::set_mix_rate(int p_hz) {
	ERR_FAIL_COND(p_hz == 0);
	mix_rate = p_hz;
}

int AudioStreamWAV::get_mix_rate() const {
	return mix_rate;
}

void AudioStreamWAV::set_stereo(bool p_enable) {
	stereo = p_enable;
}

bool AudioStreamWAV::is_stereo() const {
	return stereo;
}

void AudioStreamWAV::set_tags(const Dictionary &p_tags) {
	tags = p_tags;
}

Dictionary AudioStreamWAV::get_tags() const {
	return tags;
}

uint64_t AudioStreamWAV::get_frame_count() const {
	uint64_t frames = 0;
	switch (format) {
		case FORMAT_8_BITS:
			frames = data_bytes;
			break;
		case FORMAT_16_BITS:
			frames = data_bytes / 2;
			break;
		case FORMAT_IMA_ADPCM:
			frames = (uint64_t)data_bytes * 2;
			break;
		case FORMAT_QOA: {
			QOADescription desc;
			if (qoa_decode_header(data.ptr(), data_bytes, &desc) == 8) {
				frames = (uint64_t)desc.samples * desc.channels;
			}
		} break;
	}
	return stereo ? frames >> 1 : frames;
}

double AudioStreamWAV::get_length() const {
	return double(get_frame_count()) / (uint32_t)mix_rate;
}

void AudioStreamWAV::_compress_ima_adpcm(const Vector<float> &p_data, Vector<uint8_t> &r_dst_data) {
	const int n = p_data.size();
	const int even = (n + 1) & ~1;
	r_dst_data.resize(even / 2 + 4);
	uint8_t *w = r_dst_data.ptrw();
	for (int i = 0; i < even / 2 + 4; i++) {
		w[i] = 0;
	}
	const float *src = p_data.ptr();
	int prev = 0;
	int index = 0;
	for (int i = 0; i < even; i++) {
		const int sample = i < n ? wav_to_s16(src[i]) : 0;
		int diff = sample - prev;
		const int step = ima_adpcm_step_table[index];
		uint8_t code = 0;
		int vpdiff = step >> 3;
		if (diff < 0) {
			code = 8;
			diff = -diff;
		}
		if (diff >= step) {
			code |= 4;
			diff -= step;
			vpdiff += step;
		}
		const int half = step >> 1;
		if (diff >= half) {
			code |= 2;
			diff -= half;
			vpdiff += half;
		}
		const int quarter = step >> 2;
		if (diff >= quarter) {
			code |= 1;
			vpdiff += quarter;
		}
		prev += (code & 8) ? -vpdiff : vpdiff;
		prev = prev < -32768 ? -32768 : (prev > 32767 ? 32767 : prev);
		index += ima_adpcm_index_table[code];
		index = index < 0 ? 0 : (index > 88 ? 88 : index);
		if ((i & 1) == 0) {
			w[4 + i / 2] = code;
		} else {
			w[4 + i / 2] |= code << 4;
		}
	}
}

void AudioStreamWAV::_compress_ima_adpcm_stereo(const Vector<float> &p_data, Vector<uint8_t> &r_dst_data) {
	const int frames = p_data.size() / 2;
	Vector<float> left;
	Vector<float> right;
	left.resize(frames);
	right.resize(frames);
	const float *src = p_data.ptr();
	for (int i = 0; i < frames; i++) {
		left.ptrw()[i] = src[i * 2];
		right.ptrw()[i] = src[i * 2 + 1];
	}
	Vector<uint8_t> left_bytes;
	Vector<uint8_t> right_bytes;
	_compress_ima_adpcm(left, left_bytes);
	_compress_ima_adpcm(right, right_bytes);
	const int len = left_bytes.size();
	r_dst_data.resize(len * 2);
	uint8_t *w = r_dst_data.ptrw();
	for (int i = 0; i < len; i++) {
		w[i * 2] = left_bytes[i];
		w[i * 2 + 1] = right_bytes[i];
	}
}

void AudioStreamWAV::_compress_qoa(const Vector<float> &p_data, Vector<uint8_t> &r_dst_data, uint32_t p_channels, uint32_t p_rate, uint32_t p_frames) {
	ERR_FAIL_COND(p_channels == 0 || p_channels > QOA_MAX_CHANNELS);
	ERR_FAIL_COND((uint64_t)p_frames * p_channels > (uint64_t)p_data.size());
	QOADescription desc;
	desc.channels = p_channels;
	desc.samplerate = p_rate;
	desc.samples = p_frames;
	for (uint32_t c = 0; c < p_channels; c++) {
		desc.lms[c] = QOALMS();
		desc.lms[c].weights[2] = -(1 << 13);
		desc.lms[c].weights[3] = 1 << 14;
	}
	r_dst_data.resize(qoa_stream_size(p_channels, p_frames));
	uint8_t *w = r_dst_data.ptrw();
	Vector<int16_t> scratch;
	scratch.resize(QOA_FRAME_LEN * p_channels);
	int16_t *s = scratch.ptrw();
	const float *src = p_data.ptr();
	uint32_t pos = qoa_encode_header(desc, w);
	for (uint32_t start = 0; start < p_frames; start += QOA_FRAME_LEN) {
		const uint32_t n = MIN(QOA_FRAME_LEN, p_frames - start);
		for (uint32_t i = 0; i < n * p_channels; i++) {
			s[i] = (int16_t)wav_to_s16(src[(size_t)start * p_channels + i]);
		}
		pos += qoa_encode_frame(s, &desc, n, w + pos);
	}
}

void AudioStreamWAV::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_data"), &AudioStreamWAV::set_data);
	ClassDB::bind_method(D_METHOD("get_data"), &AudioStreamWAV::get_data);
	ClassDB::bind_method(D_METHOD("set_format"), &AudioStreamWAV::set_format);
	ClassDB::bind_method(D_METHOD("get_format"), &AudioStreamWAV::get_format);
	ClassDB::bind_method(D_METHOD("set_loop_mode"), &AudioStreamWAV::set_loop_mode);
	ClassDB::bind_method(D_METHOD("get_loop_mode"), &AudioStreamWAV::get_loop_mode);
	ClassDB::bind_method(D_METHOD("set_loop_begin"), &AudioStreamWAV::set_loop_begin);
	ClassDB::bind_method(D_METHOD("get_loop_begin"), &AudioStreamWAV::get_loop_begin);
	ClassDB::bind_method(D_METHOD("set_loop_end"), &AudioStreamWAV::set_loop_end);
	ClassDB::bind_method(D_METHOD("get_loop_end"), &AudioStreamWAV::get_loop_end);
	ClassDB::bind_method(D_METHOD("set_mix_rate"), &AudioStreamWAV::set_mix_rate);
	ClassDB::bind_method(D_METHOD("get_mix_rate"), &AudioStreamWAV::get_mix_rate);
	ClassDB::bind_method(D_METHOD("set_stereo"), &AudioStreamWAV::set_stereo);
	ClassDB::bind_method(D_METHOD("is_stereo"), &AudioStreamWAV::is_stereo);
	ClassDB::bind_method(D_METHOD("set_tags"), &AudioStreamWAV::set_tags);
	ClassDB::bind_method(D_METHOD("get_tags"), &AudioStreamWAV::get_tags);

	ADD_PROPERTY(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "set_data", "get_data");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "format", PROPERTY_HINT_ENUM, "8-Bit,16-Bit,IMA ADPCM,Quite OK Audio"), "set_format", "get_format");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "loop_mode", PROPERTY_HINT_ENUM, "Disabled,Forward,Ping-Pong,Backward"), "set_loop_mode", "get_loop_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "loop_begin"), "set_loop_begin", "get_loop_begin");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "loop_end"), "set_loop_end", "get_loop_end");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "mix_rate"), "set_mix_rate", "get_mix_rate");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "stereo"), "set_stereo", "is_stereo");
	ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "tags", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "set_tags", "get_tags");

	BIND_ENUM_CONSTANT(FORMAT_8_BITS);
	BIND_ENUM_CONSTANT(FORMAT_16_BITS);
	BIND_ENUM_CONSTANT(FORMAT_IMA_ADPCM);
	BIND_ENUM_CONSTANT(FORMAT_QOA);

	BIND_ENUM_CONSTANT(LOOP_DISABLED);
	BIND_ENUM_CONSTANT(LOOP_FORWARD);
	BIND_ENUM_CONSTANT(LOOP_PINGPONG);
	BIND_ENUM_CONSTANT(LOOP_BACKWARD);
}
