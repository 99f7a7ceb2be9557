// The record effect and the sample encoders it uses: recording through the
// pull-mode server, the four output formats decoded back, the ring's room
// check, and the recording's lifecycle.

#include "audio_effects_io_fixture.h"

#include "core/io/qoa.h"

#include <chrono>
#include <cmath>
#include <thread>

// Reaches the instance's state: the I/O thread is joined or bypassed so the
// tests see every frame.
struct AudioEffectRecordTestAccess {
	static Ref<AudioEffectRecordInstance> current(const Ref<AudioEffectRecord> &p_fx) { return p_fx->current_instance; }
	static void finish(const Ref<AudioEffectRecord> &p_fx) { p_fx->current_instance->stop_recording(); }
	static Vector<float> data(const Ref<AudioEffectRecord> &p_fx) { return p_fx->current_instance->get_recording_data(); }
	static void arm_without_thread(AudioEffectRecordInstance *p_instance) { p_instance->recording.store(true); }
	static void drain(AudioEffectRecordInstance *p_instance) { p_instance->_io_store_buffer(); }
	static uint32_t ring_length(AudioEffectRecordInstance *p_instance) { return p_instance->ring_mask + 1; }
};

namespace {

const int16_t record_ima_steps[89] = {
	7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143,
	157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411,
	1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493,
	10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767
};
const int record_ima_index[16] = { -1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8 };

// Decodes channel p_channel of stereo IMA ADPCM data as playback does: from
// predictor 0 and step index 0, codes n at byte (n / 2) * 2 + channel.
std::vector<float> record_decode_ima(const Vector<uint8_t> &p_data, int p_channel) {
	std::vector<float> out;
	int predictor = 0;
	int index = 0;
	const int codes = p_data.size(); // Two codes per byte, half the bytes per channel.
	for (int n = 0; n < codes; n++) {
		const uint8_t byte = p_data[(n / 2) * 2 + p_channel];
		const int code = (n & 1) ? byte >> 4 : byte & 0xf;
		const int step = record_ima_steps[index];
		index = std::clamp(index + record_ima_index[code], 0, 88);
		int diff = step >> 3;
		if (code & 1) {
			diff += step >> 2;
		}
		if (code & 2) {
			diff += step >> 1;
		}
		if (code & 4) {
			diff += step;
		}
		predictor = std::clamp(predictor + ((code & 8) ? -diff : diff), -32768, 32767);
		out.push_back(float(predictor / 32767.0));
	}
	return out;
}

// Decodes a whole QOA stream into interleaved floats.
std::vector<float> record_decode_qoa(const Vector<uint8_t> &p_data, QOADescription *r_desc) {
	std::vector<float> out;
	if (qoa_decode_header(p_data.ptr(), p_data.size(), r_desc) != 8) {
		return out;
	}
	std::vector<int16_t> frame(QOA_FRAME_LEN * r_desc->channels);
	uint32_t pos = 8;
	while (pos < (uint32_t)p_data.size()) {
		uint32_t len = 0;
		const uint32_t used = qoa_decode_frame(p_data.ptr() + pos, p_data.size() - pos, r_desc, frame.data(), &len);
		if (used == 0) {
			break;
		}
		for (uint32_t i = 0; i < len * r_desc->channels; i++) {
			out.push_back(frame[i] / 32767.0f);
		}
		pos += used;
	}
	return out;
}

// Signal-to-noise ratio of p_got against p_want, in dB.
double record_snr_db(const std::vector<float> &p_want, const std::vector<float> &p_got) {
	double signal = 0.0;
	double noise = 0.0;
	for (size_t i = 0; i < p_want.size(); i++) {
		signal += double(p_want[i]) * p_want[i];
		noise += (double(p_want[i]) - p_got[i]) * (double(p_want[i]) - p_got[i]);
	}
	return 10.0 * std::log10(signal / std::max(noise, 1e-30));
}

// A sine sweep from 100 Hz to 8 kHz on the left and a slower sine on the right.
std::vector<AudioFrame> record_sweep(int p_frames) {
	std::vector<AudioFrame> f;
	double phase = 0.0;
	for (int i = 0; i < p_frames; i++) {
		const double hz = 100.0 * std::pow(80.0, double(i) / p_frames);
		phase += 2.0 * M_PI * hz / 44100.0;
		f.push_back(AudioFrame(float(0.6 * std::sin(phase)), float(0.4 * std::sin(2.0 * M_PI * 220.0 * i / 44100.0))));
	}
	return f;
}

class RecordEffectTest : public AudioEffectsIOTest {
protected:
	// Records p_frames frames on the master bus and finishes the recording.
	Ref<AudioEffectRecord> record_frames(const std::vector<AudioFrame> &p_frames, AudioStreamWAV::Format p_format) {
		Ref<AudioEffectRecord> fx;
		fx.instantiate();
		fx->set_format(p_format);
		server->add_bus_effect(0, fx);
		Ref<AudioEffectRecordInstance> instance = AudioEffectRecordTestAccess::current(fx);
		fx->set_recording_active(true);
		std::vector<AudioFrame> dst(p_frames.size());
		instance->process(p_frames.data(), dst.data(), (int)p_frames.size());
		fx->set_recording_active(false);
		AudioEffectRecordTestAccess::finish(fx);
		return fx;
	}
};

} // namespace

TEST_F(RecordEffectTest, RecordsTheBusUnchanged) {
	const std::vector<AudioFrame> src = ramp_frames(3000);
	Ref<AudioEffectRecord> fx;
	fx.instantiate();
	server->add_bus_effect(0, fx);
	EXPECT_EQ(AudioEffectRecordTestAccess::ring_length(AudioEffectRecordTestAccess::current(fx).ptr()), 131072u);
	fx->set_recording_active(true);
	EXPECT_TRUE(fx->is_recording_active());
	io_play(src);
	const std::vector<int32_t> out = pull(2048);
	fx->set_recording_active(false);
	EXPECT_FALSE(fx->is_recording_active());
	AudioEffectRecordTestAccess::finish(fx);

	const Vector<float> data = AudioEffectRecordTestAccess::data(fx);
	ASSERT_EQ(data.size(), 4096);
	for (int i = 0; i < 2048; i++) {
		const AudioFrame heard = io_heard(src, i);
		ASSERT_EQ(out[i * 2], audio_driver_sample(heard.left)) << i;
		ASSERT_EQ(data[i * 2], heard.left) << i;
		ASSERT_EQ(data[i * 2 + 1], heard.right) << i;
	}

	// Stopping keeps the data; the stream describes it.
	Ref<AudioStreamWAV> wav = fx->get_recording();
	ASSERT_TRUE(wav.is_valid());
	EXPECT_EQ(wav->get_format(), AudioStreamWAV::FORMAT_16_BITS);
	EXPECT_TRUE(wav->is_stereo());
	EXPECT_EQ(wav->get_mix_rate(), 44100);
	EXPECT_EQ(wav->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	EXPECT_EQ(wav->get_loop_begin(), 0);
	EXPECT_EQ(wav->get_loop_end(), 0);
	EXPECT_EQ(wav->get_data().size(), 8192);
	EXPECT_DOUBLE_EQ(wav->get_length(), 2048.0 / 44100.0);
}

TEST_F(RecordEffectTest, PcmFormatsQuantiseEachSample) {
	const std::vector<AudioFrame> src = { AudioFrame(1.0f, -1.0f), AudioFrame(0.5f, -0.3f), AudioFrame(2.0f, -0.004f) };
	struct Case {
		AudioStreamWAV::Format format;
		std::vector<int> samples;
	};
	const Case cases[] = {
		{ AudioStreamWAV::FORMAT_8_BITS, { 127, -128, 64, -38, 127, 0 } },
		{ AudioStreamWAV::FORMAT_16_BITS, { 32767, -32768, 16384, -9830, 32767, -131 } },
	};
	for (const Case &c : cases) {
		Ref<AudioStreamWAV> wav = record_frames(src, c.format)->get_recording();
		ASSERT_TRUE(wav.is_valid());
		const Vector<uint8_t> d = wav->get_data();
		const int width = c.format == AudioStreamWAV::FORMAT_8_BITS ? 1 : 2;
		ASSERT_EQ(d.size(), 6 * width);
		for (int i = 0; i < 6; i++) {
			const int v = width == 1 ? (int)(int8_t)d[i] : (int)(int16_t)(d[i * 2] | (d[i * 2 + 1] << 8));
			EXPECT_EQ(v, c.samples[i]) << "format " << c.format << " sample " << i;
		}
		EXPECT_EQ(wav->get_length(), 3.0 / 44100.0);
	}
}

TEST_F(RecordEffectTest, ImaAdpcmInterleavesTheChannelsAndDecodesBack) {
	// Three frames: each channel is 4 zero bytes and two code bytes.
	Ref<AudioStreamWAV> small = record_frames({ AudioFrame(0.5f, -1.0f), AudioFrame(0, 0), AudioFrame(0, 0) }, AudioStreamWAV::FORMAT_IMA_ADPCM)->get_recording();
	const Vector<uint8_t> d = small->get_data();
	ASSERT_EQ(d.size(), 12);
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(d[i], 0) << i;
	}
	EXPECT_EQ(d[8] & 0xf, 0x7); // 0.5 after silence: 16383 against step 7.
	EXPECT_EQ(d[9] & 0xf, 0xf); // -1.0 after silence: sign and all magnitude bits.
	// Two codes per byte, halved for stereo: the zero bytes count as frames.
	EXPECT_DOUBLE_EQ(small->get_length(), 12.0 / 44100.0);

	const std::vector<AudioFrame> sweep = record_sweep(8000);
	Ref<AudioStreamWAV> wav = record_frames(sweep, AudioStreamWAV::FORMAT_IMA_ADPCM)->get_recording();
	ASSERT_EQ(wav->get_data().size(), 2 * (4000 + 4));
	for (int c = 0; c < 2; c++) {
		const std::vector<float> decoded = record_decode_ima(wav->get_data(), c);
		std::vector<float> want;
		std::vector<float> got;
		for (int i = 0; i < 8000; i++) {
			want.push_back(c == 0 ? sweep[i].left : sweep[i].right);
			got.push_back(decoded[i + 8]); // The zero bytes decode as eight silent samples.
		}
		EXPECT_GT(record_snr_db(want, got), 25.0) << "channel " << c;
	}
}

TEST_F(RecordEffectTest, QoaStreamDecodesBackToTheRecording) {
	// Two frames and a short last slice: 12345 frames at 44100 Hz.
	const std::vector<AudioFrame> sweep = record_sweep(12345);
	Ref<AudioStreamWAV> wav = record_frames(sweep, AudioStreamWAV::FORMAT_QOA)->get_recording();
	ASSERT_TRUE(wav.is_valid());
	const Vector<uint8_t> d = wav->get_data();
	EXPECT_EQ((uint32_t)d.size(), 8u + 3u * (8u + 32u) + 618u * 16u);
	EXPECT_EQ(d[0], 'q');
	EXPECT_EQ(d[3], 'f');
	EXPECT_DOUBLE_EQ(wav->get_length(), 12345.0 / 44100.0);

	QOADescription desc;
	const std::vector<float> decoded = record_decode_qoa(d, &desc);
	EXPECT_EQ(desc.channels, 2u);
	EXPECT_EQ(desc.samplerate, 44100u);
	EXPECT_EQ(desc.samples, 12345u);
	ASSERT_EQ(decoded.size(), 2u * 12345u);
	std::vector<float> want;
	for (const AudioFrame &f : sweep) {
		want.push_back(f.left);
		want.push_back(f.right);
	}
	EXPECT_GT(record_snr_db(want, decoded), 40.0) << "QOA";
}

TEST_F(RecordEffectTest, QoaCodecSizesAndRefusals) {
	// Mono, 10000 samples: two frames, 500 slices.
	Vector<float> mono;
	for (int i = 0; i < 10000; i++) {
		mono.push_back(float(0.3 * std::sin(i * 0.05)));
	}
	Vector<uint8_t> bytes;
	AudioStreamWAV::_compress_qoa(mono, bytes, 1, 22050, 10000);
	ASSERT_EQ(bytes.size(), 4056);
	// The first frame is full-sized, so the second starts at 8 + 2072.
	EXPECT_EQ((bytes[8 + 6] << 8) | bytes[8 + 7], 8 + 16 + 256 * 8);
	EXPECT_EQ((bytes[8 + 2072 + 4] << 8) | bytes[8 + 2072 + 5], 4880);

	struct Case {
		const char *name;
		int size;
		uint32_t channels;
		uint32_t rate;
	};
	const Case cases[] = {
		{ "truncated frame", 2000, 1, 22050 },
		{ "other channel count", 4056, 2, 22050 },
		{ "other rate", 4056, 1, 44100 },
	};
	std::vector<int16_t> out(QOA_FRAME_LEN * 2, 7);
	for (const Case &c : cases) {
		QOADescription desc;
		desc.channels = c.channels;
		desc.samplerate = c.rate;
		uint32_t len = 99;
		EXPECT_EQ(qoa_decode_frame(bytes.ptr() + 8, c.size - 8, &desc, out.data(), &len), 0u) << c.name;
		EXPECT_EQ(len, 99u) << c.name;
		EXPECT_EQ(out[0], 7) << c.name;
	}

	// A frame whose size holds fewer slices than its sample count needs on
	// every channel: 21 samples need two slices per channel, four in all,
	// and the frame holds three.
	{
		const uint32_t frame_size = 8 + 2 * 16 + 3 * 8;
		std::vector<uint8_t> short_frame(frame_size, 0);
		const uint64_t header = (uint64_t(2) << 56) | (uint64_t(22050) << 32) | (uint64_t(21) << 16) | frame_size;
		for (int i = 0; i < 8; i++) {
			short_frame[i] = uint8_t(header >> (56 - 8 * i));
		}
		QOADescription desc;
		desc.channels = 2;
		desc.samplerate = 22050;
		uint32_t len = 99;
		EXPECT_EQ(qoa_decode_frame(short_frame.data(), frame_size, &desc, out.data(), &len), 0u);
		EXPECT_EQ(len, 99u);
	}

	// Data that is no QOA stream has no length.
	Ref<AudioStreamWAV> wav;
	wav.instantiate();
	wav->set_format(AudioStreamWAV::FORMAT_QOA);
	Vector<uint8_t> short_data = bytes;
	short_data.resize(15);
	wav->set_data(short_data);
	EXPECT_EQ(wav->get_length(), 0.0);
	Vector<uint8_t> bad_magic = bytes;
	bad_magic.write[0] = 'x';
	wav->set_data(bad_magic);
	EXPECT_EQ(wav->get_length(), 0.0);
	wav->set_data(bytes);
	EXPECT_DOUBLE_EQ(wav->get_length(), 10000.0 / 44100.0);
	errors->clear();
	wav->set_mix_rate(0);
	EXPECT_EQ(wav->get_mix_rate(), 44100);
	EXPECT_EQ(errors->texts(), std::vector<std::string>{ "Condition \"p_hz == 0\" is true." });
}

TEST_F(RecordEffectTest, AFullRingDropsBlocksInsteadOfOverwritingThem) {
	Ref<AudioEffectRecord> fx;
	fx.instantiate();
	server->add_bus_effect(0, fx);
	AudioEffectRecordInstance *instance = AudioEffectRecordTestAccess::current(fx).ptr();
	const uint32_t ring = AudioEffectRecordTestAccess::ring_length(instance);
	// Recording without its I/O thread, so nothing moves frames out.
	AudioEffectRecordTestAccess::arm_without_thread(instance);
	std::vector<AudioFrame> block(512);
	std::vector<AudioFrame> dst(512);
	const int blocks = (int)(ring / 512) + 3;
	for (int b = 0; b < blocks; b++) {
		for (int i = 0; i < 512; i++) {
			block[i] = AudioFrame(float(b * 512 + i), float(b));
		}
		instance->process(block.data(), dst.data(), 512);
		ASSERT_EQ(dst[511], block[511]); // The bus is passed through either way.
	}
	AudioEffectRecordTestAccess::drain(instance);
	// The frames that fitted, in order, none overwritten; the rest reported.
	const Vector<float> data = instance->get_recording_data();
	ASSERT_EQ((uint32_t)data.size(), ring * 2);
	for (uint32_t i = 0; i < ring; i++) {
		ASSERT_EQ(data[i * 2], float(i)) << i;
	}
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(errors->errors[0].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(errors->shown()[0], "Recording fell behind: 1536 frames were dropped.");

	// With room made, recording goes on.
	instance->process(block.data(), dst.data(), 512);
	AudioEffectRecordTestAccess::drain(instance);
	EXPECT_EQ((uint32_t)instance->get_recording_data().size(), (ring + 512) * 2);
	fx->set_recording_active(false);
}

TEST_F(RecordEffectTest, SwitchingOnAndOffAndRebuilding) {
	Ref<AudioEffectRecord> fx;
	fx.instantiate();
	// Before any instance: a warning, and nothing to convert.
	fx->set_recording_active(true);
	EXPECT_FALSE(fx->is_recording_active());
	EXPECT_TRUE(fx->get_recording().is_null());
	EXPECT_EQ(errors->texts(), (std::vector<std::string>{
									   "Recording should not be set as active before Orvex has initialized.",
									   "Condition \"current_instance.is_null()\" is true. Returning: nullptr",
							   }));
	errors->clear();

	server->add_bus_effect(0, fx);
	EXPECT_TRUE(fx->get_recording().is_null());
	EXPECT_EQ(errors->texts(), std::vector<std::string>{ "Condition \"current_instance->recording_data.is_empty()\" is true. Returning: nullptr" });

	fx->set_recording_active(true);
	pull(1024); // A silent bus is recorded too.
	// Switching on again starts from empty data.
	fx->set_recording_active(true);
	pull(512);
	fx->set_recording_active(false);
	AudioEffectRecordTestAccess::finish(fx);
	EXPECT_EQ(AudioEffectRecordTestAccess::data(fx).size(), 1024);

	// A rebuilt bus makes a new instance that takes over a running recording.
	fx->set_recording_active(true);
	Ref<AudioEffectRecordInstance> old_instance = AudioEffectRecordTestAccess::current(fx);
	pull(512);
	server->add_bus_effect(0, fx);
	EXPECT_NE(AudioEffectRecordTestAccess::current(fx), old_instance);
	EXPECT_TRUE(fx->is_recording_active());
	fx->set_recording_active(false);
	AudioEffectRecordTestAccess::finish(fx);
	EXPECT_TRUE(AudioEffectRecordTestAccess::data(fx).is_empty()); // The new instance was never processed.

	// A format outside the four: reported, and a stream with no data.
	fx->set_recording_active(true);
	pull(512);
	fx->set_recording_active(false);
	AudioEffectRecordTestAccess::finish(fx);
	fx->set_format((AudioStreamWAV::Format)7);
	errors->clear();
	Ref<AudioStreamWAV> wav = fx->get_recording();
	ASSERT_TRUE(wav.is_valid());
	EXPECT_TRUE(wav->get_data().is_empty());
	EXPECT_EQ(errors->texts(), std::vector<std::string>{ "Format not implemented." });
}

TEST_F(RecordEffectTest, ConvertingWhileRecordingReadsAConsistentSnapshot) {
	Ref<AudioEffectRecord> fx;
	fx.instantiate();
	server->add_bus_effect(0, fx);
	fx->set_recording_active(true);
	io_play(ramp_frames(40000));
	int converted = 0;
	for (int i = 0; i < 60; i++) {
		pull(512);
		std::this_thread::sleep_for(std::chrono::microseconds(700));
		Ref<AudioStreamWAV> wav = fx->get_recording();
		if (wav.is_valid()) {
			// Whole frames only: two 16-bit samples each.
			ASSERT_EQ(wav->get_data().size() % 4, 0);
			converted++;
		}
	}
	fx->set_recording_active(false);
	AudioEffectRecordTestAccess::finish(fx);
	EXPECT_EQ(AudioEffectRecordTestAccess::data(fx).size(), 60 * 512 * 2);
	EXPECT_GT(converted, 0);
}
